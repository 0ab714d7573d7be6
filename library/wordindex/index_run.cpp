// The indexer's preparation, its reading of the messages, its flushes with their rollbacks and
// its end.

#include "library/wordindex/index_run.h"

#include <algorithm>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/lexer.h"
#include "library/wordindex/text_rules.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

namespace qy::wordindex {

namespace {

constexpr long kPostingsBeforeFlush = 50'000;
constexpr long kUnreadAtTheEnd = 50;
constexpr long kPostingsPerWrite = 2'000;
constexpr std::size_t kWordsPerWrite = 1'000;
constexpr std::uint32_t kAutoStopAfter = 10'000;
constexpr int kRefreshEvery = 50;

// With Mem.DoTask 2 no box appears, so a step that reports an error carries on without waiting for
// an answer.
void box(std::string_view text, std::string_view title, std::string_view icon = rt::icon::Hand) {
    if (Mem.DoTask == 2) return;
    rt::MESSAGE(text, title, icon);
}

std::string clip(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// A slice below 1 becomes 1: with 0, indexStepTick would read nothing, never reach the end, and
// the run would go on for ever. The three references are the caller's variables, so assigning to
// them takes effect there at once.
IndexRun::IndexRun(IndexView& view, std::uint8_t mode_, std::int32_t slice_, std::uint32_t& lastMsgId,
                   std::uint8_t databaseType, std::int32_t& keyFlag, std::uint32_t& recsLastTime)
    : mode(mode_),
      slice(slice_ < 1 ? 1 : slice_),
      view_(view),
      lastMsgId_(lastMsgId),
      databaseType_(databaseType),
      keyFlag_(keyFlag),
      recsLastTime_(recsLastTime) {}

bool IndexRun::readSettings() {
    std::int32_t values[6] = {};
    // The order fixes the indexes used below: the stop flag is item 53 for type 1, 55 for type 2
    // and 54 otherwise; the footer flag is item 51 for type 1 and 52 otherwise.
    const std::uint8_t items[6] = {49, 53, 54, 55, 51, 52};
    for (int i = 0; i < 6; ++i) {
        if (!WSVars(3, items[i], values[i])) {
            box("Unable to read configuration file.|Indexing Skipped", "Index Problem",
                rt::icon::Exclamation);
            return false;
        }
    }
    numbers = (values[0] & 0xFF) != 0;
    const std::int32_t stopFlag = databaseType_ == 1 ? values[1] : databaseType_ == 2 ? values[3] : values[2];
    autoStop = (stopFlag & 0xFF) != 0;
    const std::int32_t footers = databaseType_ == 1 ? values[4] : values[5];
    indexFooters = (footers & 0xFF) != 0;
    return true;
}

bool IndexRun::open() {
    StartWordHash[static_cast<unsigned char>('^')] = 1;
    // Portions per flush tick grow with the slice: a slice of 4 gives 4,000 postings or 1,000
    // words a tick.
    postingSlice_ = 1000L * slice;
    wordSlice_ = 250L * slice;
    OP_CLOSE(4, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList, TABLE::StopWords, TABLE::Purge);
    OP_CLOSE(2, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList, TABLE::StopWords, TABLE::Purge);
    // The question is put only when a full run would discard earlier work: with recsLastTime 0,
    // with both tables empty or with Mem.DoTask 2 the run goes ahead unasked.
    if (mode == 1 && Mem.DoTask != 2 && recsLastTime_ != 0 &&
        (WordList.records() > 0 || MasIdx.records() > 0)) {
        const int answer = rt::MESSAGE(
            "This will DELETE the current Wordlist & Master Index.|All messages in the file will be indexed.|"
            "Are you SURE you want to continue?",
            "Warning", rt::icon::Exclamation, rt::button::Yes | rt::button::No, rt::button::No);
        if (answer != rt::button::Yes) {
            OP_CLOSE(4, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList, TABLE::StopWords, TABLE::Purge);
            return false;
        }
    }
    // Words marked in Purge are dealt with first. A full run must not delete its files yet in that
    // case, because deleteIndexFiles takes Purge along; prepareStep does it later, as
    // filesDeleted_ is still false.
    if (Purge.records() > 0) {
        indexStep = step::kMoveMarked;
    } else {
        indexStep = step::kPrepare;
        if (mode == 1) deleteIndexFiles();
    }
    return true;
}

void IndexRun::deleteIndexFiles() {
    OP_CLOSE(6, TABLE::WordList, TABLE::MasIdx, TABLE::Purge);
    OP_CLOSE(2, TABLE::WordList, TABLE::MasIdx, TABLE::Purge);
    filesDeleted_ = true;
}

StepResult IndexRun::step() {
    switch (indexStep) {
        case step::kMoveMarked:
            return moveMarkedStep();
        case step::kCopyKept:
            return copyKeptStep();
        case step::kRestore:
            return restoreStep();
        case step::kDeletePostings:
            return deletePostingsStep();
        case step::kDeleteWords:
            return deleteWordsStep();
        case step::kPrepare:
            return prepareStep();
        case step::kIndex:
            return indexStepTick();
        default:
            return StepResult::Finished;
    }
}

// A refused request is not remembered, so the user has to ask again. A flush, a rewrite of the
// master index and pending dropped words must reach their end first, or postings and word counts
// could disagree.
bool IndexRun::breakRequested() {
    if (flushPhase != 0 || indexStep == step::kCopyKept || indexStep == step::kRestore ||
        !droppedWords.empty())
        return false;
    return true;
}

// For example, 30 of 40 gives 75, and 50 of 40 is held at 100.
void IndexRun::showProgress(long done, long of) {
    // After purges the range can be 0 or below: the bar is then full.
    view_.progress(of <= 0 ? 100 : static_cast<int>(std::min<long>(100, done * 100 / of)));
}

// --- step 8

StepResult IndexRun::prepareStep() {
    view_.status("Preparing for Word Indexing");
    if (mode == 1 && !filesDeleted_) deleteIndexFiles();
    if (databaseType_ == 2) {
        OP_CLOSE(4, TABLE::Mail);
        OP_CLOSE(2, TABLE::Mail);
    } else {
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::Threads);
        OP_CLOSE(2, TABLE::MsgNmbr, TABLE::Threads);
    }

    words.clear();
    queue_.clear();
    stopWords.clear();
    StopWords.set();
    // Trailing blanks go because indexWords looks a word up here by exact match.
    for (StopWords.next(); rt::errorCode() == 0; StopWords.next()) stopWords.insert(clip(STO.THEWORD.view()));

    // A full run forgets the caller's resume point at once, so if it ends before its first
    // checkpoint the next run starts from the beginning. Any other run takes the old point as its
    // saved one and hands that back if it gets no further.
    if (mode == 1) {
        clearResumePoint();
        indexed = 0;
    } else {
        indexed = recsLastTime_;
        savedCount = recsLastTime_;
        savedPosition = lastMsgId_;
    }
    const long texts = MsgText.records();
    if (mode != 1 && lastMsgId_ != 0) {
        // Positions only grow: what follows the resume point lies after its position, even when
        // its own record has been purged since.
        MsgText.setFrom(static_cast<rt::RecordPosition>(lastMsgId_) + 1);
        range = texts - static_cast<long>(recsLastTime_);
    } else {
        MsgText.set();
        range = texts;
    }

    // A new word's id lies above every id in use, postings left by a failed deletion included.
    highestWordId = 0;
    // Stepping back from the end of the id key gives the largest id; with both tables empty the 0
    // stays, and the first new word gets id 1.
    WordList.set(WordListBuffer::by_WordId);
    WordList.previous();
    if (rt::errorCode() == 0) highestWordId = static_cast<std::uint32_t>(WOR.WORDID);
    MasIdx.set(MasIdxBuffer::by_WordId);
    MasIdx.previous();
    if (rt::errorCode() == 0) highestWordId = std::max(highestWordId, MAS.WORDID);
    lookupWordList_ = WordList.records() > 0;

    // The flag stays 1 until finish() has rebuilt the count key, so a run cut short leaves it set
    // for the caller.
    keyFlag_ = 1;
    flushPhase = 0;
    read = 0;
    view_.redisplay(read, range);
    view_.status("Indexing messages");
    indexStep = step::kIndex;
    return StepResult::More;
}

// --- step 9

StepResult IndexRun::indexStepTick() {
    // While a flush is under way no messages are read; each tick writes one portion. If words were
    // dropped, the clean-up follows the flush in place of a checkpoint.
    if (flushPhase != 0) {
        const bool done = flushTick(false);
        if (error) return StepResult::Finished;
        if (done) {
            if (droppedWords.empty()) {
                checkpoint();
                view_.status("Indexing messages");
            } else {
                enterCleanUp();
            }
        }
        return StepResult::More;
    }

    // The run has these tables to itself: read inside a stream, a look-up takes no lock round
    // of its own. Closing the tables or the next flush ends the streams.
    MasIdx.stream();
    MsgText.stream();
    if (databaseType_ == 2) {
        Mail.stream();
    } else {
        MsgNmbr.stream();
        Threads.stream();
    }
    bool atEnd = false;
    for (std::int32_t i = 0; i < slice; ++i) {
        MsgText.next();
        if (rt::errorCode() != 0) {
            atEnd = true;
            break;
        }
        ++read;
        if (read % kRefreshEvery == 0 || read == range) {
            view_.redisplay(read, range);
            showProgress(read, range);
        }
        message_ = TXT.MSGNUMBER;
        // Kept so that a message whose look-up fails does not move the resume point past itself.
        const std::uint32_t before = lastPosition_;
        lastPosition_ = static_cast<std::uint32_t>(MsgText.currentPosition());
        indexMessage();
        if (lookupFailed) {
            // The message is taken back whole: the next run reads it again from the start.
            undoMessage();
            lastPosition_ = before;
            return StepResult::Finished;
        }
    }
    if (atEnd && droppedWords.empty()) return StepResult::Finished;
    // With 50,000 postings queued and 51 texts left the flush starts; with 50 left it is spared,
    // since finish() flushes anyway. Dropped words force one at any size, even at the end of the
    // texts, because their clean-up follows a completed flush.
    if ((static_cast<long>(pendingPostings.size()) >= kPostingsBeforeFlush &&
         range - read > kUnreadAtTheEnd) ||
        !droppedWords.empty()) {
        startFlush();
    }
    return StepResult::More;
}

void IndexRun::indexMessage() {
    const std::uint32_t n = TXT.MSGNUMBER;
    // Word ids start at 1, so the position (n, 0) lies before the postings of message n. For n =
    // 812, a next row of (812, 5) means the message is already indexed: it is skipped and not
    // counted in `indexed`. A next row of (813, 1) means it is not.
    MAS.SYSID = n;
    MAS.WORDID = 0;
    MasIdx.setFromBuffer(MasIdxBuffer::by_SysID);
    MasIdx.next();
    if (rt::errorCode() == 0 && MAS.SYSID == n) return;

    // Starts at 1, so a PendingWord whose lastText is 0 has met no text yet.
    ++text_;
    messageQueue_ = queue_.size();
    messageRaised_.clear();
    messagePostings_ = pendingPostings.size();
    const std::string_view text = TXT.MsgText.clipped();
    if (databaseType_ == 2) {
        MAI.MAILID = n;
        Mail.get(MailBuffer::IdKey);
        if (rt::errorCode() != 0) return;
        indexWords(MAI.SUBJECT.clipped());
        if (lookupFailed) return;
        // first and last are 1-based and inclusive: 121 and 500 give 380 characters from offset
        // 120. Without a part only the subject is indexed.
        if (const auto part = SkipMailHeaders(text))
            indexWords(text.substr(part->first - 1, part->last - part->first + 1));
    } else {
        MSG.MSGNUMBER = n;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
        if (rt::errorCode() != 0) return;
        THR.THREADNUMBER = MSG.THREADNUMBER;
        Threads.get(ThreadsBuffer::ThreadKey);
        // A missing thread costs only the heading, while a missing message row above leaves the
        // whole text out.
        if (rt::errorCode() == 0) indexWords(THR.HEADING.clipped());
        if (lookupFailed) return;
        indexWords(indexFooters ? text : text.substr(0, TrimFooter(text)));
    }
    if (lookupFailed) return;
    ++indexed;
}

// Takes back the message's postings, the counts it raised on words queued earlier, and the words
// it queued itself. highestWordId is not lowered, so the ids of its new words are simply left
// unused.
void IndexRun::undoMessage() {
    pendingPostings.resize(messagePostings_);
    for (PendingWord* w : messageRaised_) --w->count;
    // The words this message queued: a new one goes, a known one is again as WordList holds it.
    for (std::size_t i = messageQueue_; i < queue_.size(); ++i) {
        PendingWord& w = queue_[i]->second;
        if (w.dirty == 2) {
            // The queue's pointer to this entry dangles from here until the resize below drops it,
            // so it must not be read again.
            words.erase(words.find(queue_[i]->first));
        } else {
            w.count = w.oldCount;
            w.dirty = 0;
        }
    }
    queue_.resize(messageQueue_);
    messageRaised_.clear();
}

// Needs more than 10,000 indexed messages and a count above a quarter of them: at 12,000 messages
// a word with 3,001 passes the limit and one with 3,000 does not.
bool IndexRun::autoStopApplies(std::int32_t count) const {
    return autoStop && indexed > kAutoStopAfter && count > static_cast<std::int32_t>(indexed / 4);
}

// Each distinct word of a message gives one posting and raises its count by one, however often it
// occurs. A word is sought in the stop words, then in `words`, then in WordList, and gets a new id
// only when all three miss.
void IndexRun::indexWords(std::string_view text) {
    Lexer lexer(text);
    Token t;
    rt::Str<kWordSize> upper;
    std::string word;
    while (lexer.next(t)) {
        const std::string_view token = text.substr(t.first - 1, t.size());
        if (!AcceptToken(token, numbers)) continue;
        word.assign(upper.data(), UpperWord(token, upper));
        if (stopWords.count(word)) continue;

        auto it = words.find(word);
        bool created = false;
        if (it != words.end()) {
            if (autoStopApplies(it->second.count)) {
                moveWordToStopList(word, it->second.id, it->second.count);
                continue;
            }
        } else {
            bool found = false;
            if (lookupWordList_) {
                WOR.THEWORD = word;
                WordList.get(WordListBuffer::by_theWord);
                const int code =
                    FaultAt(lookupsInRun_, faults.lookup) ? rt::err::kDriverError : rt::errorCode();
                // Not found is the usual answer for a new word. After another error it is unknown
                // whether the word exists, and a new id could give it a second row, so indexing
                // stops.
                if (code == 0) {
                    found = true;
                } else if (code != rt::err::kNotFound) {
                    const std::string why = rt::errorText();
                    box("Unexpected file error:Wordlist(Get)|" + why + "|on Message#" +
                            std::to_string(message_) + "|Word=" + word,
                        "Unexpected Error");
                    box("There is unwritten data in memory.|The data set is corrupt.|Please restore from a "
                        "backup.",
                        "Corrupt Data");
                    lookupFailed = true;
                    return;
                }
            }
            if (found) {
                if (autoStopApplies(WOR.WORDCOUNT)) {
                    moveWordToStopList(word, static_cast<std::uint32_t>(WOR.WORDID), WOR.WORDCOUNT);
                    continue;
                }
                it = words
                         .emplace(word, PendingWord{static_cast<std::uint32_t>(WOR.WORDID), WOR.WORDCOUNT,
                                                    WOR.WORDCOUNT, 0})
                         .first;
            } else {
                it = words.emplace(word, PendingWord{++highestWordId, 0, 0, 2}).first;
                // The queue holds pointers into the map. An unordered_map keeps its elements in
                // place when it grows, so they hold until the entry is erased.
                queue_.push_back(&*it);
                created = true;
            }
        }
        PendingWord& w = it->second;
        if (w.lastText == text_) continue;  // the word occurred earlier in this message
        w.lastText = text_;
        pendingPostings.push_back({message_, w.id});
        // A known word joins the queue at its first new posting only. If WordList has 40 and three
        // messages add theirs, count is 43 and oldCount 40, the value a rollback writes back.
        if (w.dirty == 0) {
            w.dirty = 1;
            queue_.push_back(&*it);
        } else if (!created) {
            messageRaised_.push_back(&w);  // queued before this message
        }
        ++w.count;
    }
}

// The word's entry in `words` and its queued postings remain. The stop word set keeps it from
// being taken again, and its id in droppedWords makes indexStepTick start a flush, then the
// clean-up, after the current slice.
void IndexRun::moveWordToStopList(const std::string& word, std::uint32_t id, std::int32_t count) {
    view_.status("Moving Word to Stop List...");
    STO.THEWORD = word;
    StopWords.add();
    stopWords.insert(word);
    droppedWords.insert(id);
    movedPostings += count;
}

// --- the flush

void IndexRun::startFlush() {
    view_.status("Flushing Buffers/Building Indexes");
    // Postings sort by message, then by word id, which also brings equal ones together for unique
    // to remove.
    std::sort(pendingPostings.begin(), pendingPostings.end());
    pendingPostings.erase(std::unique(pendingPostings.begin(), pendingPostings.end()), pendingPostings.end());
    std::sort(queue_.begin(), queue_.end(),
              [](const WordEntry* a, const WordEntry* b) { return a->first < b->first; });
    flushPhase = 1;
    postingsDone_ = 0;
    wordsDone_ = 0;
    MasIdx.stream();
}

// A tick that finishes the postings goes straight on to the first words, since flushPostings moves
// flushPhase to 2. False means either more to do or a failure, so callers test `error` as well.
bool IndexRun::flushTick(bool toCompletion) {
    if (flushPhase == 1 && !flushPostings(toCompletion)) return false;
    if (error) return false;
    if (flushPhase == 2) return flushWords(toCompletion);
    return false;
}

// 50,000 postings at a slice of 4 take twelve ticks of 4,000 and a thirteenth that writes 2,000
// and rebuilds the keys. With toCompletion the portion size is ignored and one call does it all.
bool IndexRun::flushPostings(bool toCompletion) {
    long appended = 0;
    while (postingsDone_ < pendingPostings.size() && (toCompletion || appended < postingSlice_)) {
        MAS.SYSID = pendingPostings[postingsDone_].sysId;
        MAS.WORDID = pendingPostings[postingsDone_].wordId;
        if (!FaultAt(appendsInRun_, faults.append)) MasIdx.append();
        if (rt::errorCode() != 0 || appendsInRun_ == faults.append) {
            error = true;
            rollback(false);
            return false;
        }
        ++postingsDone_;
        ++appended;
        if (postingsDone_ % kPostingsPerWrite == 0) {
            // A flush ends buffered writing: it starts again for the next rows.
            MasIdx.flush();
            MasIdx.stream();
        }
    }
    if (postingsDone_ < pendingPostings.size()) return false;

    MasIdx.flush();
    MasIdx.build();
    if (rt::errorCode() != 0 || FaultAt(buildsInRun_, faults.build)) {
        const std::string why = rt::errorCode() != 0 ? rt::errorText() : std::string("Build failed");
        error = true;
        box("Unexpected file error:MASIDX(Build)|" + why + "|on Message#" + std::to_string(message_),
            "Unexpected Error");
        box("Will try to rollback changes.", "Rollback", rt::icon::Exclamation);
        rollback(true);
        return false;
    }
    // Set only after the build has succeeded: rollback() reads the phase to decide whether words
    // have to be undone too.
    flushPhase = 2;
    WordList.stream();
    return true;
}

// Entries with dirty 1 get a new count in their existing row; those with dirty 2 are added.
// wordsDone_ moves on only after a successful write, so the entry that failed is not part of the
// rollback.
bool IndexRun::flushWords(bool toCompletion) {
    long written = 0;
    while (wordsDone_ < queue_.size() && (toCompletion || written < wordSlice_)) {
        const PendingWord& w = queue_[wordsDone_]->second;
        if (FaultAt(wordWritesInRun_, faults.wordWrite)) {
            error = true;
            WordList.flush();
            rollback(false);
            return false;
        }
        if (w.dirty == 1) {
            WOR.WORDID = static_cast<std::int32_t>(w.id);
            WordList.get(WordListBuffer::by_WordId);
            if (rt::errorCode() == 0) {
                WOR.WORDCOUNT = w.count;
                WordList.put();
            }
        } else {
            WOR.WORDID = static_cast<std::int32_t>(w.id);
            WOR.THEWORD = queue_[wordsDone_]->first;
            WOR.WORDCOUNT = w.count;
            WordList.add();
        }
        if (rt::errorCode() != 0) {
            error = true;
            WordList.flush();
            rollback(false);
            return false;
        }
        ++wordsDone_;
        ++written;
        // Written out as they go, so that a scan of the file by its own handle sees them.
        if (wordsDone_ % kWordsPerWrite == 0 && wordsDone_ < queue_.size()) WordList.writeOut();
    }
    if (wordsDone_ < queue_.size()) {
        // The end of a tick writes out what it buffered.
        if (wordsDone_ % kWordsPerWrite != 0) WordList.writeOut();
        return false;
    }
    WordList.flush();
    // WordList now holds what the queue held: the words stay known with their counts, so that
    // none is looked up there again.
    for (WordEntry* e : queue_) {
        e->second.dirty = 0;
        e->second.oldCount = e->second.count;
    }
    queue_.clear();
    pendingPostings.clear();
    flushPhase = 0;
    return true;
}

// Postings go first; words follow only if that succeeded and the flush had reached its second
// phase. If either part fails, the tables no longer match the last checkpoint, so the resume point
// is cleared and finish() leaves it at 0.
void IndexRun::rollback(bool afterBuild) {
    const bool wordsToo = flushPhase == 2;
    bool ok = rollbackPostings();
    if (ok && wordsToo) ok = rollbackWords();
    flushPhase = 0;
    if (!ok) {
        box("Unable to rollback changes.|The data set is corrupt.|Please restore from a backup.",
            "Corrupt Data");
        clearResumePoint();
        return;
    }
    if (afterBuild) box("Rollback was sucessfull.", "Rollback Complete", rt::icon::Exclamation);
}

// Relies on appended rows lying at the end of the table: walking back from there, the last
// postingsDone_ rows are the ones this flush added.
bool IndexRun::rollbackPostings() {
    MasIdx.flush();
    MasIdx.set();
    for (std::size_t i = 0; i < postingsDone_; ++i) {
        MasIdx.previous();
        bool ok = rt::errorCode() == 0 && !FaultAt(rollbackRows_, faults.rollback);
        if (ok) {
            MasIdx.erase();
            ok = rt::errorCode() == 0;
        }
        if (!ok) {
            box("Unexpected file error:MASIDX||on Message#" + std::to_string(message_), "Unexpected Error");
            return false;
        }
    }
    MasIdx.flush();
    MasIdx.build();
    return true;
}

bool IndexRun::rollbackWords() {
    // The rows written before the failure, newest first.
    for (std::size_t i = wordsDone_; i-- > 0;) {
        const PendingWord& w = queue_[i]->second;
        WOR.WORDID = static_cast<std::int32_t>(w.id);
        WordList.get(WordListBuffer::by_WordId);
        bool ok = rt::errorCode() == 0 && !FaultAt(rollbackRows_, faults.rollback);
        if (ok) {
            if (w.dirty == 2) {
                WordList.erase();
            } else {
                // The count it had before this flush: an inflated count would mislead the search
                // and the automatic stop list.
                WOR.WORDCOUNT = w.oldCount;
                WordList.put();
            }
            ok = rt::errorCode() == 0;
        }
        if (!ok) {
            WordList.flush();
            box("Unexpected file error:Wordlist||on Message#" + std::to_string(message_), "Unexpected Error");
            return false;
        }
    }
    WordList.flush();
    return true;
}

// Position and count must move together, and only once the queued postings and words are written.
// Whatever was read after the last checkpoint is read again by the next run if this one fails.
void IndexRun::checkpoint() {
    if (lastPosition_ == 0) return;  // nothing read yet
    savedPosition = lastPosition_;
    savedCount = indexed;
}

void IndexRun::clearResumePoint() {
    lastMsgId_ = 0;
    recsLastTime_ = 0;
    savedPosition = 0;
    savedCount = 0;
}

// --- the end

std::uint8_t IndexRun::finish() {
    view_.redisplay(read, range);
    showProgress(read, range);
    // After an error the flush has already been rolled back or given up, so nothing more is
    // written. After a failed look-up the queues are still flushed, because undoMessage has
    // removed the half-read message from them.
    if (!error && (!pendingPostings.empty() || !queue_.empty())) {
        view_.status("Flushing Buffers/Building Indexes");
        // A flush already under way is continued; starting it again would reset postingsDone_ and
        // append its rows twice.
        if (flushPhase == 0) startFlush();
        while (!error && !flushTick(true)) {
        }
    }
    if (!error) checkpoint();
    view_.status("Indexing finished!");
    // 0 means that there is neither a checkpoint nor an earlier point, and the caller's values
    // stay as they are.
    if (savedPosition != 0) {
        lastMsgId_ = savedPosition;
        recsLastTime_ = savedCount;
    }
    rt::SETCURSOR(rt::cursor::Wait);
    WordList.build(WordListBuffer::by_WordCount);
    if (rt::errorCode() == 0) keyFlag_ = 0;
    rt::SETCURSOR();
    closeTables();
    view_.status("");
    const bool failed = error || lookupFailed || deletionFailed;
    // A run without errors still gives 2 when the count key could not be rebuilt.
    return !failed && keyFlag_ == 0 ? 1 : 2;
}

void IndexRun::closeTables() {
    OP_CLOSE(4, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList, TABLE::StopWords, TABLE::Purge,
             TABLE::MsgNmbr, TABLE::Threads, TABLE::Mail);
}

}  // namespace qy::wordindex
