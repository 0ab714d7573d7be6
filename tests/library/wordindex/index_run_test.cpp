// The indexer's step machine driven tick by tick without a window, on databases whose message
// texts the tests write.

#include "library/wordindex/index_run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "library/tables/record_io.h"
#include "runtime/ui/dialogs.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

using namespace qy::wordindex;

// Stands in for the window and keeps the status texts, by which the tests tell which path a run
// took when the tables end up the same.
struct RecordingView : IndexView {
    std::vector<std::string> statuses;
    void status(std::string_view s) override {
        // A text repeated tick after tick is stored once, but it is stored again if another came
        // between.
        if (statuses.empty() || statuses.back() != s) statuses.emplace_back(s);
    }
    bool saw(std::string_view s) const {
        for (const auto& x : statuses)
            if (x == s) return true;
        return false;
    }
};

// Keeps the resume point, key flag and message count between runs, as the engine takes them from
// here and leaves its results in them. A second run() in a test therefore continues where the
// first ended.
class IndexRunTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        useDatabase(7, 3, 1);
    }

    struct Run {
        std::uint8_t result = 0;
        long ticks = 0;
        long read = 0;
        std::uint32_t indexed = 0;
        RecordingView view;
    };

    // One whole run as the window drives it: open, ticks until the window closes, the end.
    Run run(std::uint8_t mode, IndexFaults faults = {}, std::uint8_t type = 1) {
        Run r;
        // The 4 is the number of messages handled per indexing step; BreakIsIgnored uses 2 to stop
        // between batches.
        IndexRun engine(r.view, mode, 4, lastMsgId, type, keyFlag, recsLastTime);
        engine.faults = faults;
        EXPECT_TRUE(engine.readSettings());
        // A run that does not open, for example because the user answers No, counts as result 2,
        // and finish() is not called.
        if (!engine.open()) {
            r.result = 2;
            return r;
        }
        while (engine.step() == StepResult::More) {
            // The limit turns a step machine that never reports its end into a failed test instead
            // of a hang.
            if (++r.ticks > 100'000) {
                ADD_FAILURE() << "the run does not end";
                break;
            }
        }
        r.read = engine.read;
        r.indexed = engine.indexed;
        // finish() writes what is still queued, so the tables and the resume point may be checked
        // only after it.
        r.result = engine.finish();
        return r;
    }

    // WordList as word -> count, and the postings as word -> message ids.
    static std::map<std::string, std::int32_t> words() {
        std::map<std::string, std::int32_t> out;
        OP_CLOSE(1, TABLE::WordList);
        WordList.set(WordListBuffer::by_theWord);
        // The walk ends at the first error code, which is normally the end of the table.
        for (WordList.next(); rt::errorCode() == 0; WordList.next()) out[WOR.THEWORD.str()] = WOR.WORDCOUNT;
        OP_CLOSE(0, TABLE::WordList);
        return out;
    }
    // Gives 0 for a word that is not in the list. Tests that check postings after a deletion must
    // therefore fetch the id before the run.
    static std::uint32_t idOf(const std::string& word) {
        OP_CLOSE(1, TABLE::WordList);
        WOR.THEWORD = word;
        WordList.get(WordListBuffer::by_theWord);
        const std::uint32_t id = rt::errorCode() == 0 ? static_cast<std::uint32_t>(WOR.WORDID) : 0;
        OP_CLOSE(0, TABLE::WordList);
        return id;
    }
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> postings() {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        OP_CLOSE(1, TABLE::MasIdx);
        MasIdx.set(MasIdxBuffer::by_SysID);
        for (MasIdx.next(); rt::errorCode() == 0; MasIdx.next()) out.emplace_back(MAS.SYSID, MAS.WORDID);
        OP_CLOSE(0, TABLE::MasIdx);
        return out;
    }
    static long postingsOf(std::uint32_t wordId) {
        long n = 0;
        for (const auto& p : postings()) n += p.second == wordId;
        return n;
    }
    static std::vector<std::string> stopWords() {
        std::vector<std::string> out;
        OP_CLOSE(1, TABLE::StopWords);
        StopWords.set(StopWordsBuffer::BY_THEWORD);
        for (StopWords.next(); rt::errorCode() == 0; StopWords.next()) out.push_back(STO.THEWORD.str());
        OP_CLOSE(0, TABLE::StopWords);
        return out;
    }
    // The count is stored as given and not compared with the postings, so a test has to keep the
    // two in step itself.
    static void addWord(std::int32_t id, const std::string& word, std::int32_t count) {
        OP_CLOSE(1, TABLE::WordList);
        WOR.WORDID = id;
        WOR.THEWORD = word;
        WOR.WORDCOUNT = count;
        WordList.add();
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // table still open.
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::WordList);
    }
    // Gives one word a posting in each of count consecutive messages, beginning with firstSysId.
    // The rows are appended as a stream and the keys built once at the end, which keeps thousands
    // of rows quick.
    static void addPostings(std::uint32_t wordId, std::uint32_t firstSysId, long count) {
        OP_CLOSE(1, TABLE::MasIdx);
        MasIdx.stream();
        for (long i = 0; i < count; ++i) {
            MAS.SYSID = firstSysId + static_cast<std::uint32_t>(i);
            MAS.WORDID = wordId;
            MasIdx.append();
        }
        MasIdx.flush();
        MasIdx.build();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::MasIdx);
    }
    // A word is marked by a Purge row with its id and message id 0; the next run's clean-up takes
    // it from there.
    static void markForDeletion(std::int32_t wordId) {
        OP_CLOSE(1, TABLE::Purge);
        PUR.SYSID = 0;
        PUR.WORDID = wordId;
        Purge.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Purge);
    }
    static long purgeRows() {
        OP_CLOSE(1, TABLE::Purge);
        const long n = Purge.records();
        OP_CLOSE(0, TABLE::Purge);
        return n;
    }
    // Item 51 governs the footers of messages and item 53 the automatic stop list.
    static void setOption(std::uint8_t item, std::int32_t value) { ASSERT_EQ(WSVars(2, item, value), 1); }

    std::uint32_t lastMsgId = 0;
    std::int32_t keyFlag = 0;
    std::uint32_t recsLastTime = 0;
};

// WORDCOUNT counts messages, not occurrences: APPLE stands five times in message 100 and once in
// 101, which gives 2. Case does not matter, and the words of the subject are indexed with the
// text.
TEST_F(IndexRunTest, AWordFiveTimesInAMessageGivesOnePostingAndOneCount) {
    addMessage(100, "apple apple Apple APPLE apple pear", "Fruit salad", 1);
    addMessage(101, "apple again", "Fruit salad", 1);
    const Run r = run(0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{
                           {"AGAIN", 1}, {"APPLE", 2}, {"FRUIT", 2}, {"PEAR", 1}, {"SALAD", 2}}));
    EXPECT_EQ(postingsOf(idOf("APPLE")), 2);
    EXPECT_EQ(recsLastTime, 2u);
    EXPECT_NE(lastMsgId, 0u);
    EXPECT_EQ(keyFlag, 0);
}

TEST_F(IndexRunTest, APartialRunWithNothingNewReadsNothing) {
    addMessage(100, "first words", "", 0);
    ASSERT_EQ(run(0).result, 1);
    const std::uint32_t position = lastMsgId;
    const Run again = run(0);
    EXPECT_EQ(again.result, 1);
    // The run still succeeds, and neither the position nor the message count moves.
    EXPECT_EQ(again.read, 0);
    EXPECT_EQ(lastMsgId, position);
    EXPECT_EQ(recsLastTime, 1u);

    // A message added later is read from the resume point on.
    addMessage(101, "second words", "", 0);
    const Run third = run(0);
    EXPECT_EQ(third.read, 1);
    // WORDS stands in both messages, so the new posting is added to the old count instead of
    // replacing it.
    EXPECT_EQ(words()["WORDS"], 2);
    EXPECT_EQ(recsLastTime, 2u);
}

TEST_F(IndexRunTest, IndexedMessagesAndMessagesWithoutHeaderArePassedOver) {
    addMessage(100, "kept text", "", 0);
    // This text has no message header, so there is nothing to index it under.
    addText(101, "orphan text");
    addPostings(999, 100, 1);  // 100 counts as indexed already
    addWord(999, "OLDWORD", 1);
    const Run r = run(0);
    // Both texts are read and neither is indexed, so read and indexed must not be taken for the
    // same number.
    EXPECT_EQ(r.read, 2);
    EXPECT_EQ(r.indexed, 0u);
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{{"OLDWORD", 1}}));
}

TEST_F(IndexRunTest, MailTextsBeginAfterTheirHeadersAndFootersFollowTheSetting) {
    useDatabase(8, 4, 2, "Mail");
    // The blank line ends the mail's headers, so Message-ID and From give no words. CLOSING shows
    // that a last paragraph of a mail is kept, unlike the one of a forum message below.
    addMail(200, "Subject words", "Message-ID: <a@b>\r\nFrom: x\r\n\r\nbody mailtext\r\n\r\nclosing");
    run(0, {}, 2);
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{
                           {"BODY", 1}, {"CLOSING", 1}, {"MAILTEXT", 1}, {"SUBJECT", 1}, {"WORDS", 1}}));

    useDatabase(9, 5, 1, "Forum");
    addMessage(300, "body text\r\n\r\nsignature", "", 0);
    run(0);
    EXPECT_EQ(words().count("SIGNATURE"), 0u);
    setOption(51, 1);
    // Message 300 is already indexed, so the position is zeroed and a full run made to read it
    // again under the new setting.
    lastMsgId = recsLastTime = 0;
    run(1);
    EXPECT_EQ(words().count("SIGNATURE"), 1u);
}

TEST_F(IndexRunTest, TheAutomaticStopListMovesAWordOnlyAfterTenThousandMessages) {
    // The database counts 10,000 messages indexed; COMMON is in 3,000 of them.
    addWord(1, "COMMON", 3000);
    addPostings(1, 1, 3000);
    addWord(2, "RARE", 3);
    addPostings(2, 5000, 3);
    // The count alone makes the database look this large; no such messages are needed.
    recsLastTime = 10'000;
    // The ids lie above the seeded postings, since a message that already has a posting would be
    // passed over.
    addMessage(20'001, "common first", "", 0);   // at 10,000 indexed: nothing moves
    addMessage(20'002, "common second", "", 0);  // above: a quarter is 2,500, COMMON moves
    const Run r = run(0);
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.view.saw("Moving Word to Stop List..."));
    EXPECT_EQ(stopWords(), std::vector<std::string>{"COMMON"});
    // All three traces of COMMON must go together: its row in the word list, its postings and its
    // place among the counted words. RARE keeps its three postings.
    EXPECT_EQ(idOf("COMMON"), 0u);
    EXPECT_EQ(postingsOf(1), 0);
    EXPECT_EQ(postingsOf(2), 3);
    EXPECT_EQ(words()["SECOND"], 1);
    EXPECT_EQ(recsLastTime, 10'002u);
}

TEST_F(IndexRunTest, BreakIsIgnoredDuringAFlushAndItsCleanUpThenEndsTheRun) {
    addWord(1, "COMMON", 3000);
    addPostings(1, 1, 3000);
    recsLastTime = 10'000;
    addMessage(20'001, "common first", "", 0);
    addMessage(20'002, "common second", "", 0);
    addMessage(20'003, "third words", "", 0);
    RecordingView view;
    // With two messages per step, the second indexing step is left with just the third message.
    IndexRun engine(view, 0, 2, lastMsgId, 1, keyFlag, recsLastTime);
    ASSERT_TRUE(engine.readSettings());
    ASSERT_TRUE(engine.open());
    engine.step();  // prepare
    engine.step();  // two messages, COMMON dropped: the flush starts
    ASSERT_EQ(engine.flushPhase, 1);
    EXPECT_FALSE(engine.breakRequested());
    // A flush and the clean-up of dropped words take several ticks. The loop leaves when indexing
    // is current again, no flush is under way and no dropped word is waiting.
    while (engine.indexStep != step::kIndex || engine.flushPhase != 0 || !engine.droppedWords.empty()) {
        ASSERT_EQ(engine.step(), StepResult::More);
        if (engine.indexStep != step::kIndex) {
            EXPECT_FALSE(engine.breakRequested());
        }
    }
    // Now a break is accepted, while the third message is still unread.
    EXPECT_TRUE(engine.breakRequested());
    engine.step();  // the third message, queued only
    EXPECT_EQ(engine.finish(), 1);
    // The end's flush wrote what was queued.
    EXPECT_EQ(words()["THIRD"], 1);
    EXPECT_EQ(recsLastTime, 10'003u);
}

TEST_F(IndexRunTest, TheAutomaticStopListIsOffByItsSetting) {
    setOption(53, 0);
    addWord(1, "COMMON", 3000);
    addPostings(1, 1, 3000);
    recsLastTime = 10'000;
    addMessage(20'001, "common first", "", 0);
    addMessage(20'002, "common second", "", 0);
    run(0);
    EXPECT_TRUE(stopWords().empty());
    // The 3,000 seeded messages and the two new ones: the word goes on being counted.
    EXPECT_EQ(words()["COMMON"], 3002);
}

TEST_F(IndexRunTest, MarkedWordsLeaveTheIndexAndUnknownIdsAreDiscarded) {
    addMessage(100, "alpha beta gamma", "", 0);
    addMessage(101, "alpha beta", "", 0);
    ASSERT_EQ(run(0).result, 1);
    markForDeletion(static_cast<std::int32_t>(idOf("BETA")));
    // No word has this id. Its mark must still be removed, or it would come back at each clean-up.
    markForDeletion(4711);
    const std::uint32_t beta = idOf("BETA");
    const Run r = run(2);
    EXPECT_EQ(r.result, 1);
    // Mode 2 cleans up and reads no messages as long as the index holds postings.
    EXPECT_EQ(r.read, 0);
    EXPECT_EQ(stopWords(), std::vector<std::string>{"BETA"});
    EXPECT_EQ(idOf("BETA"), 0u);
    EXPECT_EQ(postingsOf(beta), 0);
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{{"ALPHA", 2}, {"GAMMA", 1}}));
    EXPECT_EQ(purgeRows(), 0);
}

TEST_F(IndexRunTest, AMarkedStopWordGetsNoSecondRow) {
    addMessage(100, "alpha beta", "", 0);
    run(0);
    // BETA is put on the stop list before the clean-up does it, so the run has to find the row and
    // skip the second one.
    OP_CLOSE(1, TABLE::StopWords);
    STO.THEWORD = "BETA";
    StopWords.add();
    OP_CLOSE(0, TABLE::StopWords);
    markForDeletion(static_cast<std::int32_t>(idOf("BETA")));
    run(2);
    EXPECT_EQ(stopWords(), std::vector<std::string>{"BETA"});
    EXPECT_EQ(idOf("BETA"), 0u);
}

// With no postings at all there is nothing to clean up in the master index, and the mode 2 run
// reads message 100 like a partial one. The marked word still leaves the list.
TEST_F(IndexRunTest, ACleanUpOnlyRunWithoutPostingsGoesOnAsAPartialRun) {
    addWord(5, "LONELY", 0);
    markForDeletion(5);
    addMessage(100, "fresh words", "", 0);
    const Run r = run(2);
    EXPECT_EQ(r.read, 1);
    EXPECT_EQ(idOf("LONELY"), 0u);
    EXPECT_EQ(words()["FRESH"], 1);
}

TEST_F(IndexRunTest, AShareAtTheThresholdDeletesMarkedWordsOneByOne) {
    // 2 of 10 postings: exactly 20%.
    addWord(1, "MARKED", 2);
    addPostings(1, 1, 2);
    addWord(2, "OTHER", 8);
    addPostings(2, 1, 8);
    markForDeletion(1);
    Run r = run(2);
    EXPECT_TRUE(r.view.saw("Deleting orphaned word indexes"));
    EXPECT_FALSE(r.view.saw("Purging orphaned word indexes"));
    EXPECT_EQ(postingsOf(1), 0);
    EXPECT_EQ(postingsOf(2), 8);

    // 3 of 11 is above it: the master index is rewritten.
    addWord(3, "MARKED", 3);
    // OTHER's 8 postings are left from the first run, so 3 more make 11 and a share of about 27%.
    addPostings(3, 1, 3);
    markForDeletion(3);
    r = run(2);
    EXPECT_TRUE(r.view.saw("Purging orphaned word indexes"));
    EXPECT_TRUE(r.view.saw("Rebuilding index file"));
    EXPECT_EQ(postingsOf(3), 0);
    EXPECT_EQ(postingsOf(2), 8);
    EXPECT_EQ(purgeRows(), 0);
}

TEST_F(IndexRunTest, AShareAtTheThresholdRewritesTheIndexForWordsMovedDuringIndexing) {
    // COMMON moves at the second message with 3,001 postings; 1 posting comes with it (SECOND).
    // 5 x 3,001 postings in all after the flush is exactly 20%.
    addWord(1, "COMMON", 3000);
    addPostings(1, 1, 3000);
    // FILLER comes to 12,001 postings, which leaves COMMON about a fifth of the index. FILLER is
    // itself above a quarter of the messages, but it stands in neither new text and is not moved.
    addWord(2, "FILLER", 15'005 - 3000 - 3 - 1);
    addPostings(2, 1, 15'005 - 3000 - 3 - 1);
    recsLastTime = 10'000;
    addMessage(20'001, "common first", "", 0);
    addMessage(20'002, "common second", "", 0);
    const Run r = run(0);
    // The status text is what proves the rewrite; the postings left would be the same after single
    // deletions.
    EXPECT_TRUE(r.view.saw("Purging orphaned word indexes"));
    EXPECT_EQ(postingsOf(1), 0);
    EXPECT_EQ(postingsOf(2), 15'005 - 3000 - 3 - 1);
}

TEST_F(IndexRunTest, ADeletedHighestWordIdIsNotReused) {
    addMessage(100, "alpha omega", "", 0);
    run(0);
    const std::uint32_t omega = idOf("OMEGA");
    ASSERT_EQ(omega, 2u);
    // The word went, but a posting of it stayed behind (a failed deletion).
    OP_CLOSE(1, TABLE::WordList);
    WOR.WORDID = static_cast<std::int32_t>(omega);
    WordList.get(WordListBuffer::by_WordId);
    WordList.erase();
    OP_CLOSE(0, TABLE::WordList);
    addMessage(101, "newword", "", 0);
    run(0);
    // A new id has to lie above those in the postings too. If 2 were given out again, NEWWORD
    // would take over OMEGA's posting and be found in message 100.
    EXPECT_EQ(idOf("NEWWORD"), omega + 1);
}

TEST_F(IndexRunTest, AFailedAppendRollsBackAndKeepsTheResumePoint) {
    addMessage(100, "alpha beta", "", 0);
    ASSERT_EQ(run(0).result, 1);
    const std::uint32_t position = lastMsgId;
    const auto before = postings();
    addMessage(101, "alpha gamma", "", 0);
    IndexFaults f;
    // A fault's number says which call of its kind fails: here the first posting is appended and
    // the second is refused.
    f.append = 2;
    const Run r = run(0, f);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(lastMsgId, position);
    EXPECT_EQ(recsLastTime, 1u);
    // The posting that was written is taken back as well, so the tables equal those before the run
    // and message 101 can be read again.
    EXPECT_EQ(postings(), before);
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{{"ALPHA", 1}, {"BETA", 1}}));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(IndexRunTest, AFailedKeyBuildRollsBackWithItsBoxes) {
    addMessage(100, "alpha beta", "", 0);
    IndexFaults f;
    f.build = 1;
    const Run r = run(0, f);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(lastMsgId, 0u);
    EXPECT_TRUE(postings().empty());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].box.title, "Unexpected Error");
    // Only the beginning and the message number are compared, since the error's own text stands
    // between them.
    EXPECT_EQ(shown[0].box.text.rfind("Unexpected file error:MASIDX(Build)|", 0), 0u);
    EXPECT_NE(shown[0].box.text.find("|on Message#100"), std::string::npos);
    EXPECT_EQ(shown[1].box.title, "Rollback");
    EXPECT_EQ(shown[2].box.title, "Rollback Complete");
    EXPECT_EQ(shown[2].box.text, "Rollback was sucessfull.");
}

TEST_F(IndexRunTest, AFailedWordWriteRestoresTheOldCounts) {
    addMessage(100, "alpha beta", "", 0);
    ASSERT_EQ(run(0).result, 1);
    addMessage(101, "alpha beta delta", "", 0);
    IndexFaults f;
    f.wordWrite = 3;  // ALPHA and BETA written with their new counts, then DELTA fails
    const Run r = run(0, f);
    EXPECT_EQ(r.result, 2);
    // ALPHA and BETA had already been raised to 2, so the rollback must put back the old counts
    // and not merely remove new rows.
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{{"ALPHA", 1}, {"BETA", 1}}));
    EXPECT_EQ(recsLastTime, 1u);
}

TEST_F(IndexRunTest, AFailedRollbackClearsTheResumePoint) {
    addMessage(100, "alpha beta", "", 0);
    ASSERT_EQ(run(0).result, 1);
    addMessage(101, "alpha gamma", "", 0);
    IndexFaults f;
    // The append fails first and then the rollback it starts, so the tables may hold half a batch.
    f.append = 2;
    f.rollback = 1;
    const Run r = run(0, f);
    EXPECT_EQ(r.result, 2);
    // A position kept here would let the next partial run build on tables that no longer match it.
    EXPECT_EQ(lastMsgId, 0u);
    EXPECT_EQ(recsLastTime, 0u);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].box.text, "Unexpected file error:MASIDX||on Message#101");
    EXPECT_EQ(shown[1].box.title, "Corrupt Data");
}

TEST_F(IndexRunTest, AFailureWhileTheIndexIsRewrittenBuildsItInFull) {
    addMessage(100, "alpha beta", "", 0);
    addMessage(101, "alpha beta gamma", "", 0);
    ASSERT_EQ(run(0).result, 1);
    // A share of 40% takes the rewriting path, the one in which the fault below can strike.
    markForDeletion(static_cast<std::int32_t>(idOf("BETA")));  // 2 of 5 postings
    IndexFaults f;
    f.rewriteBuild = 1;
    const Run r = run(0, f);
    // The failure does not end the run. Both messages are read again, and BETA stays out although
    // it stands in both texts.
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.read, 2);
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{{"ALPHA", 2}, {"GAMMA", 1}}));
    EXPECT_EQ(recsLastTime, 2u);
}

// The run goes on past either failure, and says so by its result.
TEST_F(IndexRunTest, AFailedDeletionOrWordListReadMakesTheResultTwo) {
    addMessage(100, "alpha beta", "", 0);
    addMessage(101, "alpha beta gamma", "", 0);
    ASSERT_EQ(run(0).result, 1);
    // GAMMA has 1 of 5 postings, exactly 20%, so it is deleted singly and the deletion fault
    // applies.
    markForDeletion(static_cast<std::int32_t>(idOf("GAMMA")));
    IndexFaults f;
    f.deletion = 1;  // GAMMA's posting stays
    Run r = run(2, f);
    EXPECT_EQ(r.result, 2);
    // The word still leaves the list and joins the stop words; the result alone reports the
    // posting left behind.
    EXPECT_EQ(idOf("GAMMA"), 0u);
    EXPECT_EQ(stopWords(), std::vector<std::string>{"GAMMA"});

    addMessage(102, "alpha delta", "", 0);
    addMessage(103, "epsilon", "", 0);
    f = {};
    f.lookup = 2;  // ALPHA is queued, DELTA fails
    r = run(0, f);
    EXPECT_EQ(r.result, 2);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].box.title, "Unexpected Error");
    EXPECT_EQ(shown[0].box.text.rfind("Unexpected file error:Wordlist(Get)|", 0), 0u);
    EXPECT_NE(shown[0].box.text.find("|on Message#102|Word=DELTA"), std::string::npos) << shown[0].box.text;
    EXPECT_EQ(shown[1].box.title, "Corrupt Data");
    // The window closed at once; the failed message was taken back whole and is read again.
    EXPECT_EQ(words()["ALPHA"], 2);
    EXPECT_EQ(recsLastTime, 2u);
    EXPECT_EQ(run(0).result, 1);
    // The repeated run counts message 102 once, which gives 3; a leftover from the failed run
    // would make it 4.
    EXPECT_EQ(words()["ALPHA"], 3);
    EXPECT_EQ(postingsOf(idOf("ALPHA")), 3);
    EXPECT_EQ(words()["DELTA"], 1);
    EXPECT_EQ(words()["EPSILON"], 1);
    EXPECT_EQ(recsLastTime, 4u);
}

TEST_F(IndexRunTest, AFullRunOverAnIndexAsksFirst) {
    addMessage(100, "alpha", "", 0);
    ASSERT_EQ(run(0).result, 1);
    const auto before = words();
    // The answer is queued before the run because the question comes up while the engine opens.
    rt::headless::answerMessageBox(rt::button::No);
    EXPECT_EQ(run(1).result, 2);
    EXPECT_EQ(words(), before);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Warning");

    addMessage(101, "beta", "", 0);
    rt::headless::answerMessageBox(rt::button::Yes);
    const Run r = run(1);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.read, 2);
    // ALPHA is 1 and not 2: after Yes the old index is emptied before both messages are read.
    EXPECT_EQ(words(), (std::map<std::string, std::int32_t>{{"ALPHA", 1}, {"BETA", 1}}));
}

}  // namespace
