#pragma once
// The engine of duplicate merging: one run over the persons of the active database, cut into
// slices that the window's timer asks for one at a time (tests call step() directly). It works on
// the calling thread's buffers and sequences of Person, PLINK, MsgNmbr or Mail and Forums, which
// the caller has open; a writing step keeps its transaction open from slice to slice and commits
// every 400 changes and at its end.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qy::maintenance {

// One person of the working queues, all kept in address order (upper-cased PER.ADDRESS); an entry
// of an address already present goes behind the entries with that address.
struct DuplicateEntry {
    std::string address;
    std::uint32_t personId = 0;
    std::uint32_t fromCount = 0;
    std::int32_t lastDate = 0;
    std::string alpha;        // PER.LASTNAME
    std::uint32_t newId = 0;  // merge queue: the survivor
    std::string newAlpha;
};

enum class DuplicatesTick : std::uint8_t { More, Done, Failed };

struct DuplicatesRun {
    // Steps in their order of running; 7 is the end, 0 not started.
    static constexpr std::uint8_t kRepair = 50, kSuspects = 2, kCounts = 11, kSurvivors = 3, kRepoint = 4,
                                  kDelete = 5, kRecount = 1, kFinished = 7;

    std::uint8_t databaseType = 1;  // Mem.ForumType
    std::uint32_t database = 0;     // Mem.ForumNumber: a mail database's message count is renewed
    std::uint32_t owner = 0;        // FOR.PERSONID: a mail database's owner, never merged away
    std::int32_t slice = 50;        // SpeedVal 3 of item 26
    std::string dataDirectory;      // Mem.FileDir, whose drive must keep 5,000,000 bytes free

    std::uint8_t stepCode = 0;
    long existing = 0, removed = 0, merged = 0;
    long progressTotal = 0, progress = 0;
    std::uint8_t result = 2;  // 1 once the recount is done

    std::vector<DuplicateEntry> suspects, survivors, merges;

    // Counts the persons and positions the first step.
    void start();
    // One slice of the current step.
    DuplicatesTick step();
    // Commits the open transaction (a close mid-run keeps what was done).
    void commitOpen();
    // The steps whose stop leaves counts wrong: the window asks before it stops in them.
    bool writing() const;
    long remaining() const { return existing - removed - merged; }
    std::string_view caption() const { return caption_; }

  private:
    DuplicatesTick runSlice();
    DuplicatesTick repair();
    DuplicatesTick findSuspects();
    DuplicatesTick countSuspects();
    DuplicatesTick chooseSurvivors();
    DuplicatesTick repoint();
    DuplicatesTick deleteMerged();
    DuplicatesTick recount();
    bool begin();
    DuplicatesTick endOfTick();
    void next(std::uint8_t code, long total, std::string_view caption);

    long work_ = 0, changes_ = 0;
    bool inTransaction_ = false;
    std::size_t position_ = 0;
    bool started_ = false;  // the step's walk has its first record
    // Step 2: the person before, and whether it opened a run of equal addresses.
    bool havePrevious_ = false, inRun_ = false;
    DuplicateEntry previous_;
    std::string caption_;
};

}  // namespace qy::maintenance
