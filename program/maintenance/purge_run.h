#pragma once
// The purge and count engine behind PurgeMess: one run over the active database as numbered
// steps. The window calls step() from its timer; tests call it tick by tick without a window and
// watch what the window would show through a PurgeView. Private to program/maintenance and its
// tests.
//
// Steps (the step byte names the routine of the next tick):
//   mail purge        97, 98, 3, 4, 5, 6, 9, 13, [10, 14], 11, 12, 7, 8
//   forum purge       [99, 100], 15, 16, 17, 23, [24, 25 per section], 11, 12, 13, [10, 14],
//                     21, 18, 19, 20, 8
//   newsgroup purge   as forum, with 22 between 21 and 18
//   count             forum 18, 19, 20, 8; newsgroup 22, 18, 19, 20, 8; mail 7, 8
// Step 8 is the end of the run: step() answers Finished there and the window does the rest.
//
// Kill safety: the identifiers of deleted messages live in a work table of the database directory
// (PURGEWRK.TPS), written in the transaction that deletes the message. A purge that finds it not
// empty first finishes the killed run (recover()): the postings of those messages go, and the
// words are counted again from their postings (all of them once postings had begun to go).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "library/tables/tables.h"
#include "runtime/file/file.h"

namespace qy::maintenance {

namespace purge_step {
constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kMailPersonsCount = 3, kMailPersons = 4, kMailMarked = 5, kCarbonCopies = 6;
constexpr std::uint8_t kMailRecount = 7, kEnd = 8, kAliases = 9, kWordCounts = 10, kLinks = 11;
constexpr std::uint8_t kLinkCounts = 12, kPostings = 13, kWordKey = 14, kThreadsCount = 15;
constexpr std::uint8_t kThreads = 16, kMarkedMessages = 17, kPersonRecount = 18, kThreadRecount = 19;
constexpr std::uint8_t kSectionRecount = 20, kAliasesForum = 21, kReceivers = 22, kSections = 23;
constexpr std::uint8_t kNextSection = 24, kEmptySection = 25;
constexpr std::uint8_t kMailTimes = 97, kDuplicates = 98, kAgedFind = 99, kAgedMark = 100;
}  // namespace purge_step

// What the window shows of a run. Every call is a notice; the defaults ignore it.
class PurgeView {
  public:
    virtual ~PurgeView() = default;
    virtual void caption(std::string_view) {}
    // A new progress bar for `range` steps (CalcMax of the records the step visits).
    virtual void newBar(long /*range*/) {}
    virtual void barValue(long) {}
    virtual void counters(long /*c1*/, long /*c2*/, long /*c3*/) {}
};

enum class PurgeResult { More, Finished, Failed };

// A test hook, process-wide: the engine calls it on its thread at named points ("step4",
// "step16", "commit", "step13-counted", "step10-committed", "step19").
extern void (*g_purgeHook)(std::string_view point);

// The window's timer period in hundredths: 100 (one step per second); tests run it at once (1).
extern long g_purgeTimer;

// The database kinds of Mem.ForumType.
constexpr std::uint8_t kForumDb = 1, kMailDb = 2, kNewsDb = 3;

// An entry of DupMailQ: a mail that shares subject, date and time with another.
struct DupMail {
    std::uint32_t mailId = 0;
    std::string subject;  // upper-cased
    std::int32_t date = 0;
    std::int32_t time = 0;
    std::uint32_t fromId = 0;
    std::uint32_t toId = 0;
    std::uint8_t dummy = 0;
    std::string initStr;  // the first 30 characters of the text, blank without one

    auto order() const { return std::tie(subject, date, time, fromId, toId, initStr); }
};

class PurgeRun {
  public:
    // `mode` 1 purge, 2 count.
    PurgeRun(PurgeView& view, std::uint8_t mode);
    PurgeRun(const PurgeRun&) = delete;
    PurgeRun& operator=(const PurgeRun&) = delete;
    ~PurgeRun();

    // OpenPurgeTables and InitPurge: counters, the first step, the database's status and owner.
    void open();
    // The run begins (Start, or at once in scheduled mode): the first step with the aged-threads
    // option, the progress of a count.
    void start(bool scheduled);
    // One timer tick.
    PurgeResult step();
    // Commits the open step transaction (what was done stays done).
    bool commitPurge();
    // ClosePurgeTables (this window's references only).
    void closeTables();

    // --- settings and state, read by the window and the tests
    std::uint8_t mode;
    std::uint8_t type = 0;
    std::uint8_t purgeStep = 0;
    bool txOpen = false;
    long changes = 0;
    long sliceCount = 0;
    long slice = 300;
    long counter1 = 0, counter2 = 0, counter3 = 0;
    long deletedCount = 0;
    bool agedOption = false;
    std::uint16_t weeks = 0;
    std::uint8_t runResult = 2;
    std::uint32_t owner = 0;
    std::uint8_t forumCheck = 0;
    bool tablesOpen = false;
    std::vector<std::uint8_t> trace;  // every step a tick ran, in order, once per step change
    std::string lastCaption;
    long lastTickRecords = 0;  // records counted in the last tick
    // The free-space check (CheckSpace(bytes, Mem.FileDir) unless a test replaces it): 0 to go on.
    std::function<std::uint64_t(std::uint64_t)> checkSpace;

  private:
    // Engine core (purge_run.cpp).
    bool begin(std::vector<rt::File*> files);
    bool commitIfDue();
    bool checkPurgeSpace();
    void setStep(std::uint8_t next);
    void progressTotal(double total);
    void tick();
    bool count();  // one record handled; true when the slice is full
    void showCounters();
    bool deleteMessage(rt::File& header, std::uint32_t id);
    bool queueDeleted(std::uint32_t id);
    void markCountFlag();
    bool recover();
    void reopenTables(rt::File& walked, std::size_t key, bool byKey);
    bool lowSpace(bool committedThisTick, std::uint8_t stepBefore, rt::File& walked, std::size_t key,
                  bool byKey);
    std::vector<int> tableNumbers() const;

    // Mail steps (purge_mail_steps.cpp).
    PurgeResult mailTimesStep();
    PurgeResult duplicatesStep();
    PurgeResult mailPersonsCountStep();
    PurgeResult mailPersonsStep();
    PurgeResult mailMarkedStep();
    PurgeResult carbonCopiesStep();
    void toMailMarked();
    void toCarbonCopies();

    // Forum and newsgroup steps (purge_forum_steps.cpp).
    PurgeResult agedFindStep();
    PurgeResult agedMarkStep();
    PurgeResult threadsCountStep();
    PurgeResult threadsStep();
    PurgeResult markedMessagesStep();
    PurgeResult sectionsStep();
    PurgeResult nextSectionStep();
    PurgeResult emptySectionStep();
    // Deletes the messages of the thread in the buffer that are not kept; false on a failure.
    // `keep` tells whether a status-1 message holds it.
    bool emptyThread(bool& keep);
    // The thread in the buffer emptied, and deleted unless a kept message holds it.
    bool purgeThread();
    void toLinks();
    void toMarkedMessages();
    void toSections();

    // Orphans and recounts (purge_recount_steps.cpp).
    PurgeResult linksStep();
    PurgeResult linkCountsStep();
    PurgeResult postingsStep();
    PurgeResult wordCountsStep();
    PurgeResult wordKeyStep();
    PurgeResult aliasesStep();
    PurgeResult receiversStep();
    PurgeResult personRecountStep();
    PurgeResult threadRecountStep();
    PurgeResult sectionRecountStep();
    PurgeResult mailRecountStep();
    bool deletePersonAliases(std::uint32_t person);
    bool storeRecount(std::uint8_t answer);
    bool markPostingsOwed();
    bool clearWork();
    void toWordCounts();
    bool codeLinkPass();
    void toAliases();
    void toPersonRecount();
    bool finishDatabaseCount(rt::File& messages);

    PurgeView& view_;
    bool started_ = false;
    bool failed_ = false;
    bool countFlagSet_ = false;
    bool recovered_ = false;
    std::vector<rt::File*> txFiles_;
    bool committedInTick_ = false;
    // Progress.
    double total_ = 0;
    std::int32_t divisor_ = 1;
    double value_ = 0;
    long sinceRedraw_ = 0;
    // Carried across ticks.
    std::uint32_t remembered_ = 0;  // steps 6 and 11: the message of the last rows read
    bool orphan_ = false;
    bool walkStarted_ = false;
    std::set<std::uint32_t> aged_;
    std::set<std::uint32_t>::iterator agedAt_;
    bool checking_ = false;
    std::int32_t cutoff_ = 0;
    std::vector<std::uint32_t> sections_;
    std::size_t sectionIndex_ = 0;
    std::uint32_t sectionId_ = 0;
    long postingsRemoved_ = 0;
    std::uint32_t postingsFrom_ = 0;  // step 13: the first identifier whose postings are left
    bool postingsMarked_ = false;
    std::map<std::uint32_t, std::int32_t> owed_;  // WordCountQ
    std::map<std::uint32_t, std::int32_t>::iterator owedAt_;
    std::set<std::uint32_t> recountWords_;  // words of postings a delete left: counted again
    std::vector<DupMail> dupMails_;
    bool codePass_ = false;
    long markedPersons_ = 0;
    std::map<std::uint32_t, bool> codes_;  // CodeQ: the codes linked, and whether each exists
    MailBuffer dupPrevious_{};
    bool dupRun_ = false;
};

}  // namespace qy::maintenance

#pragma pack(push, 1)
// A row of the work table: KIND 1 a deleted message or mail whose postings may be left, KIND 3 the
// mark that postings are being removed (the counts they owe are in memory only). COUNT and FLAG
// are spare.
struct PurgeWorkBuffer {
    std::uint8_t KIND;
    std::uint32_t ID;
    std::int32_t COUNT;
    std::uint8_t FLAG;

    static constexpr std::size_t KindKey = 0;  // KIND, ID
};
#pragma pack(pop)
extern thread_local PurgeWorkBuffer PWK;

namespace qy::maintenance {
// The work table of the active database, named and opened by the run.
rt::File& PurgeWork();
// Its file name for the active database.
std::string PurgeWorkName();
}  // namespace qy::maintenance
