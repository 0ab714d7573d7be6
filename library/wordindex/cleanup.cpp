// The indexer's clean-up: the words marked in Purge before the run, or moved to the stop list
// during it, leave the master index (one by one through the key, or by rewriting it without them)
// and the word list.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/index_run.h"
#include "runtime/core/error.h"

namespace qy::wordindex {

namespace {

// These limits bound the work of one step call, so that control returns to the caller between
// portions.
constexpr long kRowsPerTick = 2'001;
constexpr long kWordsPerTick = 1'001;
constexpr long kDeletionsPerWrite = 500;
constexpr int kLockWait = 5;

// The share of `postings` in the master index, in hundredths of a percent; 0 for an empty index.
long shareOf(long postings) {
    // 250 postings of 100,000 give 25, a quarter of a percent. The product is formed in long long
    // because 300,000 * 10,000 no longer fits a 32-bit long.
    const long all = MasIdx.records();
    return all <= 0 ? 0 : static_cast<long>(static_cast<long long>(postings) * 10'000 / all);
}

}  // namespace

// --- step 1

StepResult IndexRun::moveMarkedStep() {
    view_.status("Moving deleted index words to Ignore list");
    movedPostings = 0;
    Purge.set();
    for (Purge.next(); rt::errorCode() == 0; Purge.next()) {
        const PurgeBuffer row = PUR;
        WOR.WORDID = row.WORDID;
        WordList.get(WordListBuffer::by_WordId);
        // A mark whose word is no longer in the word list is passed over.
        if (rt::errorCode() != 0) continue;
        // The stored word count serves as the number of postings; the sum decides below how the
        // master index is cleaned.
        movedPostings += WOR.WORDCOUNT;
        droppedWords.insert(static_cast<std::uint32_t>(WOR.WORDID));
        STO.THEWORD = WOR.THEWORD;
        // Looks the word up first so that one already on the stop list is not added again. The
        // word is set anew before the insertion, which then does not depend on what the failed
        // read left in the buffer.
        StopWords.get(StopWordsBuffer::BY_THEWORD);
        if (rt::errorCode() != 0) {
            STO.THEWORD = WOR.THEWORD;
            UppDat(StopWords, 1, 7);
        }
    }
    OP_CLOSE(6, TABLE::Purge);
    OP_CLOSE(2, TABLE::Purge);

    cleanUpDuringIndexing_ = false;
    // There are no postings to remove, so the clean-up steps are skipped.
    if (movedPostings == 0 || MasIdx.records() == 0) {
        // A full run builds new ids: the old ones would name other words.
        if (mode == 1) droppedWords.clear();
        indexStep = step::kPrepare;
        return StepResult::More;
    }
    view_.caption(true);
    view_.counters(false);
    if (mode == 1) {
        // The postings go with the old master index when the full run deletes it.
        toDeleteWords("Moving deleted index words to Ignore list");
    } else if (shareOf(movedPostings) <= kShareThresholdHundredths) {
        // A small share is deleted row by row through the key; a larger one is removed by copying
        // the kept rows out and back.
        toDeletePostings();
    } else {
        toCopyKept();
    }
    return StepResult::More;
}

// A flush of step 9 completed with words dropped meanwhile.
void IndexRun::enterCleanUp() {
    // Tells deleteWordsStep() to return to indexing at the end. The run's read and range are saved
    // here and put back there.
    cleanUpDuringIndexing_ = true;
    savedRead_ = read;
    savedRange_ = range;
    view_.breakEnabled(false);
    view_.counters(false);
    view_.caption(true);
    if (shareOf(movedPostings) < kShareThresholdHundredths) {
        toDeletePostings();
    } else {
        toCopyKept();
    }
}

void IndexRun::toDeletePostings() {
    cleanDone_ = 0;
    cleanRange_ = movedPostings;
    view_.status("Deleting orphaned word indexes");
    view_.breakEnabled(false);
    MasIdx.lock(kLockWait);
    // dropAt_ keeps its place between step calls, so droppedWords must not change until the walk
    // is over. The same holds for the walk in deleteWordsStep().
    dropAt_ = droppedWords.begin();
    indexStep = step::kDeletePostings;
}

void IndexRun::toCopyKept() {
    cleanDone_ = 0;
    cleanRange_ = MasIdx.records();
    view_.status("Purging orphaned word indexes");
    view_.breakEnabled(false);
    OP_CLOSE(6, TABLE::Purge);
    OP_CLOSE(2, TABLE::Purge);
    MasIdx.lock();
    Purge.lock();
    // Key order brings all rows of a word together, so copyKeptStep() looks each word up once,
    // when the id changes.
    MasIdx.set(MasIdxBuffer::by_WordId);
    copyWord_ = 0;
    copyDropped_ = false;
    Purge.stream();
    indexStep = step::kCopyKept;
}

// The last clean-up phase, reached from all three ways of dealing with the postings. It goes by
// the ids in droppedWords, which must still be complete here.
void IndexRun::toDeleteWords(std::string_view status) {
    cleanDone_ = 0;
    cleanRange_ = static_cast<long>(droppedWords.size());
    view_.status(status);
    WordList.lock(kLockWait);
    dropAt_ = droppedWords.begin();
    indexStep = step::kDeleteWords;
}

// --- step 4

StepResult IndexRun::deletePostingsStep() {
    if (dropAt_ != droppedWords.end()) {
        const std::uint32_t id = *dropAt_++;
        MasIdx.stream();
        MAS.WORDID = id;
        // Starting from system id 0 places the read before the word's first posting; the loop then
        // runs until the word id changes.
        MAS.SYSID = 0;
        MasIdx.setFromBuffer(MasIdxBuffer::by_WordId);
        long deleted = 0;
        for (MasIdx.next(); rt::errorCode() == 0 && MAS.WORDID == id; MasIdx.next()) {
            // A posting that cannot be deleted is reported and passed over.
            if (FaultAt(deletionsInRun_, faults.deletion) || !UppDat(MasIdx, 3, 7)) deletionFailed = true;
            // A word with 1,200 postings is flushed after 500 and 1,000, and the last 200 go with
            // the flush after the loop. One call handles one word, however many postings it has.
            if (++deleted % kDeletionsPerWrite == 0) {
                MasIdx.flush();
                MasIdx.stream();
            }
            showProgress(++cleanDone_, cleanRange_);
        }
        MasIdx.flush();
        return StepResult::More;
    }
    MasIdx.unlock();
    toDeleteWords("Purging deleted index words");
    return StepResult::More;
}

// --- step 2

StepResult IndexRun::copyKeptStep() {
    long copied = 0;
    while (copied < kRowsPerTick) {
        MasIdx.next();
        if (rt::errorCode() != 0) {
            // The kept rows must be written out before the master index is closed and reopened
            // below, since step 3 fills it from Purge alone.
            Purge.flush();
            MasIdx.unlock();
            Purge.unlock();
            OP_CLOSE(6, TABLE::MasIdx);
            OP_CLOSE(2, TABLE::MasIdx);
            cleanDone_ = 0;
            // Progress starts again, now measured against the rows that were kept.
            cleanRange_ = Purge.records();
            view_.status("Rebuilding index file");
            MasIdx.lock();
            Purge.lock();
            Purge.set();
            MasIdx.stream();
            indexStep = step::kRestore;
            return StepResult::More;
        }
        if (MAS.WORDID != copyWord_) {
            copyWord_ = MAS.WORDID;
            copyDropped_ = droppedWords.count(copyWord_) != 0;
        }
        ++cleanDone_;
        // Dropped rows do not count towards the limit, so one call can read more than 2,001 rows;
        // the progress count includes them.
        if (copyDropped_) continue;
        // Purge takes the ids as signed numbers; restoreStep() casts them back, so an id above
        // 2,147,483,647 comes back unchanged.
        PUR.SYSID = static_cast<std::int32_t>(MAS.SYSID);
        PUR.WORDID = static_cast<std::int32_t>(MAS.WORDID);
        Purge.add();
        if (rt::errorCode() != 0) {
            rebuildInFull();
            return StepResult::More;
        }
        ++copied;
    }
    showProgress(cleanDone_, cleanRange_);
    return StepResult::More;
}

// --- step 3

StepResult IndexRun::restoreStep() {
    long restored = 0;
    while (restored < kRowsPerTick) {
        Purge.next();
        if (rt::errorCode() != 0) {
            MasIdx.flush();
            MasIdx.unlock();
            Purge.unlock();
            OP_CLOSE(6, TABLE::Purge);
            OP_CLOSE(2, TABLE::Purge);
            view_.status("Rebuilding index keys");
            // The rows came back through append(), and the keys are built over all of them at
            // once. A failure here still leads to a full rebuild, as droppedWords is cleared only
            // later.
            MasIdx.build();
            if (rt::errorCode() != 0 || FaultAt(rewriteBuildsInRun_, faults.rewriteBuild)) {
                rebuildInFull();
                return StepResult::More;
            }
            view_.breakEnabled(true);
            toDeleteWords("Deleting index words");
            return StepResult::More;
        }
        MAS.SYSID = static_cast<std::uint32_t>(PUR.SYSID);
        MAS.WORDID = static_cast<std::uint32_t>(PUR.WORDID);
        MasIdx.append();
        if (rt::errorCode() != 0) {
            rebuildInFull();
            return StepResult::More;
        }
        ++restored;
        showProgress(++cleanDone_, cleanRange_);
    }
    return StepResult::More;
}

// A failure while the master index is rewritten: the whole index is built again.
void IndexRun::rebuildInFull() {
    // Called from the copying and the restoring step, where both tables are locked; the locks go
    // before the index files are deleted. The dropped ids are forgotten because a full run gives
    // out new ones, and the view returns to its indexing state.
    MasIdx.unlock();
    Purge.unlock();
    deleteIndexFiles();
    mode = 1;
    droppedWords.clear();
    movedPostings = 0;
    view_.breakEnabled(true);
    view_.caption(false);
    view_.counters(true);
    indexStep = step::kPrepare;
}

// --- step 5

StepResult IndexRun::deleteWordsStep() {
    long done = 0;
    while (dropAt_ != droppedWords.end() && done < kWordsPerTick) {
        WOR.WORDID = static_cast<std::int32_t>(*dropAt_++);
        WordList.get(WordListBuffer::by_WordId);
        // A word that is not found needs no deletion and does not count as a failure.
        if (rt::errorCode() == 0 && (FaultAt(deletionsInRun_, faults.deletion) || !UppDat(WordList, 3, 7)))
            deletionFailed = true;
        ++done;
        showProgress(++cleanDone_, cleanRange_);
    }
    if (dropAt_ != droppedWords.end()) return StepResult::More;

    // Only now may the set be emptied, since dropAt_ pointed into it until here.
    droppedWords.clear();
    WordList.flush();
    WordList.unlock();
    view_.caption(false);
    view_.counters(true);
    view_.breakEnabled(true);
    // Back to the interrupted indexing: the sum starts again at 0 for words dropped later, and the
    // display shows the run's own progress again.
    if (cleanUpDuringIndexing_) {
        movedPostings = 0;
        read = savedRead_;
        range = savedRange_;
        view_.redisplay(read, range);
        view_.status("Indexing messages");
        indexStep = step::kIndex;
        return StepResult::More;
    }
    WordList.build(WordListBuffer::by_WordCount);
    if (rt::errorCode() != 0) {
        // If the key cannot be built, the run goes on and both flags record that the word list's
        // keys still need an update.
        Mem.WordListIndexNeedsUpdate = 1;
        keyFlag_ = 1;
    }
    // In mode 2 the run ends with this clean-up; the other modes go on to prepare the indexing.
    if (mode == 2) return StepResult::Finished;
    indexStep = step::kPrepare;
    return StepResult::More;
}

}  // namespace qy::wordindex
