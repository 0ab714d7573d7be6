#pragma once
// The merge as a step machine: every message of the source database converted into NewHR rows,
// then written into the target of the same kind. The worker window calls step() from its timer;
// tests call it tick by tick without a window and watch what the window would show through a
// MergeView. Private to library/setup and its tests.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "library/setup/setup.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::setup {

namespace merge_step {
constexpr std::uint8_t kCount = 225;
constexpr std::uint8_t kConvert = 10;
constexpr std::uint8_t kOpenTarget = 101;
constexpr std::uint8_t kWrite = 0;
constexpr std::uint8_t kCodes = 88;
constexpr std::uint8_t kFinish = 7;
constexpr std::uint8_t kOpen = 255;  // before the source is opened
}  // namespace merge_step

// What the worker window shows, process-wide: the two names and the four counters.
struct MergeCountersGroup {
    std::uint32_t existing = 0;
    std::uint32_t skipped = 0;
    std::uint32_t converted = 0;
    std::uint32_t imported = 0;
};
extern MergeCountersGroup MergeCounters;
extern rt::Str<100> MergeFromField;
extern rt::Str<100> MergeToField;

class MergeView {
  public:
    virtual ~MergeView() = default;
    virtual void caption(std::string_view) {}
    virtual void prompts(std::string_view /*from*/, std::string_view /*to*/) {}
    virtual void enableImported() {}
    virtual void redisplay() {}
    virtual void progressRange(long /*high*/) {}
    virtual void progressValue(long /*value*/) {}
    // The Abort question once writing began: true for Yes.
    virtual bool confirmAbort(std::string_view text);
};

enum class MergeResult { More, Finished, Failed };

// A test hook, process-wide: called right before each writing commit (false) and right after one
// that succeeded (true). Crash tests stop the process there; nullptr in every other run.
extern void (*g_mergeCommitHook)(bool committed);

class MergeRun {
  public:
    explicit MergeRun(MergeView& view);
    MergeRun(const MergeRun&) = delete;
    MergeRun& operator=(const MergeRun&) = delete;
    ~MergeRun();

    // Takes the parameters, clears the counters, reads the start stamp and the slice size.
    void start();
    // Opens the source (the window does it once it is open); Failed when it is gone.
    MergeResult openSource();
    // One timer tick.
    MergeResult step();
    // The Abort button: false when the user chose to go on. Commits what is open.
    bool abortRequested();
    // Frees everything, commits an open transaction, deletes the temporary tables; safe twice.
    void close();

    std::uint8_t state = merge_step::kOpen;
    MergeParams params;
    std::uint8_t kind = 0;  // of both databases
    std::int32_t startDate = 0;
    std::int32_t startTime = 0;
    std::int32_t sliceSize = 30;
    std::uint32_t counter = 0;  // the mail identifier counter, between ImportLock 1 and 2
    bool inTransaction = false;
    long commitCounter = 0;
    bool writingStarted = false;
    std::uint32_t ownerPerson = 0;
    // The target's sections by number and description.
    std::map<std::pair<std::uint8_t, std::string>, std::uint32_t> sections;
    // The source messages whose id string went into TempID.
    std::set<std::uint32_t> idsStaged;

  private:
    MergeResult countStep();
    MergeResult convertStep();
    MergeResult openTargetStep();
    MergeResult writeStep();
    MergeResult codesStep();
    MergeResult finishStep();
    MergeResult fail();
    bool useDatabase(std::uint32_t id);
    bool openKindTables();
    void closeKindTables();
    bool begin();
    bool commit();
    void progressTotal(double total);
    void progressStep();

    bool sourceOpen_ = false;
    bool counterTaken_ = false;
    bool tempOpen_ = false;
    bool tablesOpen_ = false;
    bool baseOpen_ = false;
    bool closed_ = false;
    bool sourceStarted_ = false;
    bool targetStarted_ = false;
    std::uint8_t savedReimport_ = 0;
    double progressDone_ = 0;
    long progressShown_ = 0;
    double progressTotal_ = 0;
    std::int32_t divisor_ = 1;
    MergeView& view_;
};

// The worker's window over MergeFromField, MergeToField and MergeCounters.
rt::WindowDesc MergeItWindow();

// Whether the merge window's Start may go on: both sides chosen, two databases, one kind.
bool MergeChoiceValid(const MergeParams& p);

// The source message in the buffer of MsgNmbr (forum, newsgroup) or Mail appended as one NewHR row.
void MergeToNewHR(MergeRun& run);
// The NewHR row in the buffer stored into the target inside the open transaction: 0 stored, 1 a
// duplicate (nothing written), 2 failed (reported, the transaction rolled back).
std::uint8_t MergeStoreMessage(MergeRun& run);

}  // namespace qy::setup
