#pragma once
// The word indexer as a step machine: one run over the message texts of the active database.
// INDEXFILE1's window calls step() from its timer; tests call it tick by tick without a window
// and watch what the window would show through an IndexView. Private to library/wordindex and
// its tests.
//
// Steps: 8 prepares, 9 reads a slice of messages (and runs the flushes that write the queued
// postings and words out over several ticks), 1 to 5 remove the words that leave the index
// (marked in Purge before the run, or moved to the stop list during it). finish() ends the run.
//
// The run owns its tables from open() to finish(): MsgText, MasIdx, WordList, StopWords, Purge and
// the header tables, opened exclusively. Only saved values (the last checkpoint) ever reach the
// caller's resume point.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/core/str.h"

namespace qy::wordindex {

namespace step {
constexpr std::uint8_t kMoveMarked = 1;
constexpr std::uint8_t kCopyKept = 2;
constexpr std::uint8_t kRestore = 3;
constexpr std::uint8_t kDeletePostings = 4;
constexpr std::uint8_t kDeleteWords = 5;
constexpr std::uint8_t kPrepare = 8;
constexpr std::uint8_t kIndex = 9;
}  // namespace step

// The percentage that decides how dropped words leave the index: postings deleted one by one up
// to it, the master index rewritten above it.
constexpr long kShareThresholdHundredths = 2000;

// What the window shows of a run. Every call is a notice; the defaults ignore it.
class IndexView {
  public:
    virtual ~IndexView() = default;
    virtual void status(std::string_view) {}
    // The caption line ("Word delete cleanup process"), hidden while messages are indexed.
    virtual void caption(bool /*shown*/) {}
    // The read count and its range, hidden during the clean-up.
    virtual void counters(bool /*shown*/) {}
    virtual void redisplay(long /*read*/, long /*range*/) {}
    virtual void progress(int /*percent*/) {}
    virtual void breakEnabled(bool) {}
};

enum class StepResult { More, Finished };

// Where a test makes a write fail (counted from 1 within the run; 0 never).
struct IndexFaults {
    long append = 0;        // the n-th posting appended in a flush
    long build = 0;         // the n-th key rebuild of MasIdx after a flush
    long wordWrite = 0;     // the n-th word written in a flush
    long rollback = 0;      // the n-th row a rollback deletes or writes back
    long rewriteBuild = 0;  // the n-th key rebuild after the master index was rewritten
    long deletion = 0;      // the n-th posting or word the clean-up deletes
    long lookup = 0;        // the n-th look-up of a word in WordList while indexing
};

// True at the n-th call for a fault at `at` (never for 0).
inline bool FaultAt(long& counter, long at) { return ++counter == at && at != 0; }

struct PendingWord {
    std::uint32_t id = 0;
    std::int32_t count = 0;      // after the flush
    std::int32_t oldCount = 0;   // in WordList before it (DIRTY 1)
    std::uint8_t dirty = 0;      // 0 as WordList holds it, 1 the word exists and gets its count, 2 a new word
    std::uint32_t lastText = 0;  // the text that last gave it a posting
};

struct Posting {
    std::uint32_t sysId;
    std::uint32_t wordId;
    friend auto operator<=>(const Posting&, const Posting&) = default;
};

class IndexRun {
  public:
    IndexRun(IndexView& view, std::uint8_t mode, std::int32_t slice, std::uint32_t& lastMsgId,
             std::uint8_t databaseType, std::int32_t& keyFlag, std::uint32_t& recsLastTime);
    IndexRun(const IndexRun&) = delete;
    IndexRun& operator=(const IndexRun&) = delete;

    // The settings of the run; false after the "Index Problem" box (the result is then 2).
    bool readSettings();
    // Opens the tables and chooses the first step; false when the user declined the full-index
    // warning (nothing changed, the tables closed again).
    bool open();
    // One timer tick; Finished: the window closes and finish() follows.
    StepResult step();
    // The Break button: true when the run ends now, false while it may not be broken off.
    bool breakRequested();
    // The end of the run: the last flush, the resume point handed back, the count key rebuilt,
    // the tables closed. The run's result: 1 or 2.
    std::uint8_t finish();

    // --- state, read by the window and the tests
    std::uint8_t mode;
    std::int32_t slice;
    std::uint8_t indexStep = step::kPrepare;
    std::uint8_t flushPhase = 0;  // 0 none, 1 postings, 2 words
    bool error = false;           // a file error that ends the run without its last flush
    bool lookupFailed = false;    // a word-list read error: the queues are still flushed
    bool deletionFailed = false;  // a word or posting that the clean-up could not delete
    long read = 0;
    long range = 0;
    std::uint32_t indexed = 0;
    std::uint32_t highestWordId = 0;
    std::uint32_t savedPosition = 0;
    std::uint32_t savedCount = 0;
    long movedPostings = 0;
    bool numbers = true;
    bool autoStop = true;
    bool indexFooters = false;
    IndexFaults faults;

    // Every word this run has met: those with DIRTY form PendingWordQ (in `queue_`), the others
    // are what WordList holds, so that a word is looked up there once a run.
    std::unordered_map<std::string, PendingWord> words;
    std::vector<Posting> pendingPostings;
    std::unordered_set<std::string> stopWords;
    std::set<std::uint32_t> droppedWords;

  private:
    // Indexing (index_run.cpp).
    StepResult prepareStep();
    StepResult indexStepTick();
    void indexMessage();
    void indexWords(std::string_view text);
    void undoMessage();
    bool autoStopApplies(std::int32_t count) const;
    void moveWordToStopList(const std::string& word, std::uint32_t id, std::int32_t count);
    void startFlush();
    // One portion of the running flush; true when the flush has completed.
    bool flushTick(bool toCompletion);
    bool flushPostings(bool toCompletion);
    bool flushWords(bool toCompletion);
    bool rollbackPostings();
    bool rollbackWords();
    void rollback(bool afterBuild);
    void checkpoint();
    void clearResumePoint();
    void showProgress(long done, long of);
    void closeTables();

    // The clean-up (cleanup.cpp).
    StepResult moveMarkedStep();
    StepResult copyKeptStep();
    StepResult restoreStep();
    StepResult deletePostingsStep();
    StepResult deleteWordsStep();
    void enterCleanUp();
    void toDeletePostings();
    void toCopyKept();
    void toDeleteWords(std::string_view status);
    void rebuildInFull();
    void deleteIndexFiles();

    IndexView& view_;
    std::uint32_t& lastMsgId_;
    std::uint8_t databaseType_;
    std::int32_t& keyFlag_;
    std::uint32_t& recsLastTime_;

    long postingSlice_ = 4000;
    long wordSlice_ = 1000;
    bool lookupWordList_ = false;
    bool filesDeleted_ = false;
    std::uint32_t message_ = 0;       // TXT.MSGNUMBER of the message being indexed
    std::uint32_t lastPosition_ = 0;  // its record position
    std::uint32_t text_ = 0;          // counts the texts read, for lastText
    // PendingWordQ: the words with DIRTY, in the order met; sorted by word when a flush starts.
    using WordEntry = std::pair<const std::string, PendingWord>;
    std::vector<WordEntry*> queue_;
    // What that message did, to be taken back when its indexing fails halfway: where its queued
    // words and its postings begin, and the words queued before it whose count it raised.
    std::size_t messageQueue_ = 0;
    std::size_t messagePostings_ = 0;
    std::vector<PendingWord*> messageRaised_;

    // The running flush.
    std::size_t postingsDone_ = 0;
    std::size_t wordsDone_ = 0;
    long appendsInRun_ = 0;
    long buildsInRun_ = 0;
    long wordWritesInRun_ = 0;
    long rollbackRows_ = 0;
    long rewriteBuildsInRun_ = 0;
    long deletionsInRun_ = 0;
    long lookupsInRun_ = 0;

    // The clean-up.
    bool cleanUpDuringIndexing_ = false;
    long savedRead_ = 0;
    long savedRange_ = 0;
    long cleanDone_ = 0;
    long cleanRange_ = 0;
    std::set<std::uint32_t>::iterator dropAt_;
    std::uint32_t copyWord_ = 0;
    bool copyDropped_ = false;
};

}  // namespace qy::wordindex
