// The advice check and the indexing window, headless: the advice table, the recount, the buttons
// a user presses, and the scheduled step.

#include <gtest/gtest.h>

#include <string>

#include "library/tables/events.h"
#include "library/tables/task_engine.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/task_support.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

using namespace qy::wordindex;

// Checks how the indexing window and its advice check judge a word index, and what a run leaves
// behind, on one database with id 7. Some tests build the index state by hand, from texts,
// postings, deletion marks and a resume point, and ask WSIndexFixup for its advice directly.
// Others start AutoIndex on a thread, press its buttons and read the result from the Forums row,
// the tables and the posted events. The task engine is cleared before and after each test because
// its state would otherwise reach the next one.
class AutoIndexTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        useDatabase(7, 3, 1, "Garden");
        clearEngine();
    }
    void TearDown() override {
        // The window threads have to end before the engine is cleared and the tables they work on
        // are closed.
        rt::waitForAllThreads();
        clearEngine();
        OP_CLOSE(4, TABLE::Task, TABLE::Batch, TABLE::TaskBatch, TABLE::TaskLog, TABLE::TaskLogItem);
        WordIndexTest::TearDown();
    }
    static void clearEngine() { tasktest::ClearTaskEngine(); }

    // The advice check on the list's row of the database, as AutoIndex calls it.
    static std::uint8_t fixup(std::uint8_t adviseOnly = 1, std::uint8_t force = 0) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = 7;
        Forums.get(ForumsBuffer::ForumKey);
        // LASTMSGID holds a record position in MsgText, not a message number, and RECSLASTTIME the
        // number of texts indexed so far. Together they are the resume point that setResumePoint
        // writes.
        std::uint32_t position = FOR.LASTMSGID;
        std::uint32_t count = FOR.RECSLASTTIME;
        // 255 is none of the values the tests expect (0, 1, 2 and 99), so a check that sets no
        // advice makes them fail.
        std::uint8_t advice = 255;
        // Even with adviseOnly 1 a recount is stored in the Forums row, as
        // ACountBelowHalfIsRecounted shows, so a call to fixup() can move the resume point.
        WSIndexFixup(advice, position, count, adviseOnly, force);
        OP_CLOSE(0, TABLE::Forums);
        return advice;
    }
    static void setResumePoint(std::uint32_t position, std::uint32_t count) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = 7;
        // The row is read before two of its fields change, so put() writes the other columns back
        // as they were.
        Forums.get(ForumsBuffer::ForumKey);
        FOR.LASTMSGID = position;
        FOR.RECSLASTTIME = count;
        Forums.put();
        OP_CLOSE(0, TABLE::Forums);
    }
    // The record position of a message text.
    static std::uint32_t positionOf(std::uint32_t number) {
        OP_CLOSE(1, TABLE::MsgText);
        TXT.MSGNUMBER = number;
        MsgText.get(MsgTextBuffer::IdKey);
        const auto p = static_cast<std::uint32_t>(MsgText.currentPosition());
        OP_CLOSE(0, TABLE::MsgText);
        return p;
    }
    static void deleteText(std::uint32_t number) {
        OP_CLOSE(1, TABLE::MsgText);
        TXT.MSGNUMBER = number;
        // erase() removes the record that get() has just made current.
        MsgText.get(MsgTextBuffer::IdKey);
        MsgText.erase();
        OP_CLOSE(0, TABLE::MsgText);
    }
    // One posting ties a message number to a word number. The word needs no row in WordList for
    // the advice check, so tests can use any number.
    static void addPosting(std::uint32_t sysId, std::uint32_t wordId) {
        OP_CLOSE(1, TABLE::MasIdx);
        MAS.SYSID = sysId;
        MAS.WORDID = wordId;
        MasIdx.add();
        OP_CLOSE(0, TABLE::MasIdx);
    }
    static void markForDeletion(std::int32_t wordId) {
        OP_CLOSE(1, TABLE::Purge);
        PUR.WORDID = wordId;
        Purge.add();
        OP_CLOSE(0, TABLE::Purge);
    }

    // Starts the window and waits for it to show its advice.
    static int startWindow(rt::WindowId& win) {
        const int thread = rt::start(AutoIndex);
        // The name in brackets is the one SetUp gave to useDatabase. Callers compare win with an
        // empty WindowId to learn whether the window came up.
        win = rt::headless::waitForWindow(thread, " Indexing of Forum database [Garden]");
        rt::headless::waitIdle(thread);
        return thread;
    }
    static std::string advice(rt::WindowId win) {
        return rt::getProp(win, kAutoAdvice, rt::prop::Text).text();
    }
    static bool disabled(rt::WindowId win, int feq) { return rt::getProp(win, feq, rt::prop::Disable).on(); }
    static bool closes(int thread) {
        // An empty WindowId from topWindow means that the thread has no window left, so a message
        // box still open also counts as not closed.
        return rt::headless::waitFor([&] { return rt::topWindow(thread) == rt::WindowId{}; });
    }
};

TEST_F(AutoIndexTest, TheAdviceTable) {
    // No message texts.
    EXPECT_EQ(fixup(), 99);
    // Texts, no postings.
    addMessage(100, "alpha", "", 0);
    addMessage(101, "beta", "", 0);
    addMessage(102, "gamma", "", 0);
    EXPECT_EQ(fixup(), 1);
    // Indexed up to 101 with 2 of 3 counted: partial.
    addPosting(100, 1);
    addPosting(101, 2);
    // 2 of 3 is above half, so the check takes the stored count as it is and does not recount.
    setResumePoint(positionOf(101), 2);
    EXPECT_EQ(fixup(), 0);
    // Nothing new, nothing pending.
    addPosting(102, 3);
    setResumePoint(positionOf(102), 3);
    EXPECT_EQ(fixup(), 99);
    // Nothing new, but a word marked for deletion.
    markForDeletion(2);
    EXPECT_EQ(fixup(), 2);
    // Advising the clean-up leaves the resume point where it was.
    EXPECT_EQ(database(7).LASTMSGID, positionOf(102));
}

TEST_F(AutoIndexTest, ACountBelowHalfIsRecounted) {
    for (std::uint32_t n = 100; n < 104; ++n) addMessage(n, "text", "", 0);
    // Both postings are for the same word, so the 2 expected below counts texts and not words.
    addPosting(100, 1);
    addPosting(101, 1);
    // 1 of 4 is below half: recounted from the newest posting, 101.
    setResumePoint(positionOf(101), 1);
    EXPECT_EQ(fixup(), 0);
    // Texts 100 and 101 have postings, which makes the stored 1 a 2 and keeps the position at 101.
    EXPECT_EQ(database(7).RECSLASTTIME, 2u);
    EXPECT_EQ(database(7).LASTMSGID, positionOf(101));
    // 2 of 4 is enough, unless a recount is forced.
    setResumePoint(positionOf(100), 2);
    EXPECT_EQ(fixup(), 0);
    // The stored position stays at 100 although a posting for 101 exists, which shows that no
    // recount took place. The forced call below moves it to 101.
    EXPECT_EQ(database(7).LASTMSGID, positionOf(100));
    EXPECT_EQ(fixup(0, 1), 0);
    EXPECT_EQ(database(7).LASTMSGID, positionOf(101));
}

TEST_F(AutoIndexTest, APurgedResumeRecordIsRecountedFromTheNewestSurvivingPosting) {
    for (std::uint32_t n = 100; n < 104; ++n) addMessage(n, "text", "", 0);
    addPosting(100, 1);
    addPosting(101, 1);
    addPosting(102, 1);
    addPosting(102, 2);
    // The position of 102 has to be read while its text still exists, hence before deleteText.
    setResumePoint(positionOf(102), 3);
    const std::uint32_t survivor = positionOf(101);
    deleteText(102);
    EXPECT_EQ(fixup(), 0);
    EXPECT_EQ(database(7).LASTMSGID, survivor);
    // The two postings of 102 are still in the index but no longer count, as their text is gone.
    // Texts 100 and 101 remain, which gives 2.
    EXPECT_EQ(database(7).RECSLASTTIME, 2u);
}

TEST_F(AutoIndexTest, FullThenPartialFromTheWindow) {
    tasktest::Frame frame;
    addMessage(100, "alpha beta", "", 0);
    rt::WindowId win{};
    int thread = startWindow(win);
    ASSERT_NE(win, rt::WindowId{});
    EXPECT_EQ(advice(win), "Full indexing needed!");
    // Without an index there is nothing to continue from, so only the full run is offered.
    EXPECT_TRUE(disabled(win, kAutoPartial));
    EXPECT_FALSE(disabled(win, kAutoFull));
    ASSERT_TRUE(rt::headless::press(win, kAutoFull));
    ASSERT_TRUE(closes(thread));
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::DatabaseSelected});
    EXPECT_NE(database(7).LASTMSGID, 0u);
    // One text with two words counts as 1.
    EXPECT_EQ(database(7).RECSLASTTIME, 1u);
    EXPECT_EQ(database(7).WORDLISTINDEXNEEDSUPDATE, 0);
    EXPECT_EQ(IndexingInProgress, 0);
    EXPECT_EQ(NextTask(13), 0);

    addMessage(101, "gamma", "", 0);
    thread = startWindow(win);
    EXPECT_EQ(advice(win), "Partial indexing recommended!");
    EXPECT_FALSE(disabled(win, kAutoPartial));
    ASSERT_TRUE(rt::headless::press(win, kAutoPartial));
    ASSERT_TRUE(closes(thread));
    EXPECT_EQ(database(7).RECSLASTTIME, 2u);
    // Neither run asked anything: the question of a full run comes up only over an existing index,
    // as the next test shows.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AutoIndexTest, FullOverAnIndexAsksAndNoChangesNothing) {
    tasktest::Frame frame;
    addMessage(100, "alpha", "", 0);
    rt::WindowId win{};
    int thread = startWindow(win);
    rt::headless::press(win, kAutoFull);
    ASSERT_TRUE(closes(thread));
    // A copy of the row after the first run, for comparison once the second has been declined.
    const ForumsBuffer before = database(7);

    thread = startWindow(win);
    EXPECT_EQ(advice(win), "No indexing needed!");
    // The answer is set before the press that brings up the box, so that it is ready when the
    // question comes. Declining still closes the window.
    rt::headless::answerMessageBox(rt::button::No);
    rt::headless::press(win, kAutoFull);
    ASSERT_TRUE(closes(thread));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Warning");
    EXPECT_EQ(database(7).LASTMSGID, before.LASTMSGID);
    EXPECT_EQ(database(7).RECSLASTTIME, before.RECSLASTTIME);
}

TEST_F(AutoIndexTest, RecountShowsItsAdviceAndCancelPostsDatabaseSelected) {
    tasktest::Frame frame;
    addMessage(100, "alpha", "", 0);
    addMessage(101, "beta", "", 0);
    addPosting(100, 1);
    rt::WindowId win{};
    const int thread = startWindow(win);
    ASSERT_TRUE(rt::headless::press(win, kAutoRecount));
    rt::headless::waitIdle(thread);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Recommended Action");
    EXPECT_EQ(boxes()[0].box.text, "Partial indexing recommended!");
    // Only text 100 has a posting, so the recount stores 1 of 2. Unlike a finished run, which
    // leaves WORDLISTINDEXNEEDSUPDATE at 0, it leaves the flag at 1, and the window stays open.
    EXPECT_EQ(database(7).RECSLASTTIME, 1u);
    EXPECT_EQ(database(7).WORDLISTINDEXNEEDSUPDATE, 1);
    ASSERT_TRUE(rt::headless::press(win, kAutoCancel));
    ASSERT_TRUE(closes(thread));
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::DatabaseSelected});
}

// The scheduled step: the main window has made the database active and started the window with
// Mem.DoTask 2; it runs hidden, reports its result and posts what comes next.
TEST_F(AutoIndexTest, ScheduledStepsReportTheirResult) {
    // The pass with nothing to do has to come first, as the text added in the second pass stays in
    // the database.
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "nothing to do" : "a run");
        clearEngine();
        tasktest::Frame frame;
        if (!indexed) addMessage(200, "fresh text", "", 0);
        Mem.DoTask = 2;
        TaskBuffer t{};
        t.ID = 260700;
        t.ACTIVE = 1;
        t.DOINDEX = 1;
        NextTask(15, t);
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = 7;
        Forums.get(ForumsBuffer::ForumKey);
        FOR.INDEXTYPE = 1;
        Forums.put();
        OP_CLOSE(0, TABLE::Forums);
        CleanUp(2, 0, 0, 0, 7);
        // The engine must name the index step as the next one before the window is started, since
        // the window reports to that step.
        ASSERT_EQ(CleanUp(3), TaskStep::Index);
        // Drops the events posted so far, so the check below sees only those of the step itself.
        frame.take();

        const int thread = rt::start(AutoIndex);
        ASSERT_TRUE(closes(thread));
        EXPECT_EQ(frame.take(), std::vector<int>{EVENT::TasksDone});
        const auto logged = tasktest::rows(TABLE::TaskLogItem, TLI, TaskLogItemBuffer::IDKEY);
        // Without this flag a log with no index item would pass, as the loop would then check
        // nothing.
        bool found = false;
        for (const auto& item : logged)
            if (item.TYPE == TaskStep::Index) {
                found = true;
                // The plus promotes a small integer type to int, so a failure prints a number and
                // not a character.
                EXPECT_EQ(+item.RESULTCODE, 1);
            }
        EXPECT_TRUE(found);
        EXPECT_TRUE(boxes().empty());
        Mem.DoTask = 0;
        if (!indexed) {
            EXPECT_EQ(database(7).RECSLASTTIME, 1u);
        }
    }
}

// A word marked for deletion advises the clean-up, which Partial runs: the word leaves the index.
TEST_F(AutoIndexTest, AMarkedWordAdvisesTheCleanUpThatPartialRuns) {
    tasktest::Frame frame;
    addMessage(100, "alpha beta", "", 0);
    rt::WindowId win{};
    int thread = startWindow(win);
    ASSERT_TRUE(rt::headless::press(win, kAutoFull));
    ASSERT_TRUE(closes(thread));
    OP_CLOSE(1, TABLE::WordList);
    WOR.THEWORD = "BETA";
    WordList.get(WordListBuffer::by_theWord);
    // WORDID is used only once the lookup has succeeded. The text has the word in small letters,
    // and the lookup in capitals must still find it.
    ASSERT_EQ(rt::errorCode(), 0);
    const std::int32_t beta = WOR.WORDID;
    OP_CLOSE(0, TABLE::WordList);
    markForDeletion(beta);

    thread = startWindow(win);
    EXPECT_EQ(advice(win), "Partial indexing recommended!");
    EXPECT_FALSE(disabled(win, kAutoPartial));
    ASSERT_TRUE(rt::headless::press(win, kAutoPartial));
    ASSERT_TRUE(closes(thread));
    OP_CLOSE(1, TABLE::WordList, TABLE::MasIdx, TABLE::Purge);
    EXPECT_EQ(Purge.records(), 0);
    // Of alpha and beta only alpha is left.
    EXPECT_EQ(WordList.records(), 1);
    MasIdx.set(MasIdxBuffer::by_SysID);
    // set() starts the walk in key order, and the first next() fetches the first record. The error
    // code ends the loop after the last one.
    for (MasIdx.next(); rt::errorCode() == 0; MasIdx.next())
        EXPECT_NE(MAS.WORDID, static_cast<std::uint32_t>(beta));
    OP_CLOSE(0, TABLE::WordList, TABLE::MasIdx, TABLE::Purge);
    // The mark is used up along with the word, so the advice falls from clean-up back to nothing
    // to do.
    EXPECT_EQ(fixup(), 99);
}

// Break pressed while a flush runs is ignored: the run goes on to the last text. The press is
// made while the window waits between two ticks, so it comes before the next one.
TEST_F(AutoIndexTest, BreakDuringAFlushIsIgnored) {
    tasktest::Frame frame;
    // 350 texts of the same 200 words: the flush after 250 of them, with 100 still unread.
    std::string text;
    // The two leading letters come from the remainder and the quotient of i by 26, so no word
    // repeats: 0 gives "aaxy", 27 gives "bbxy" and 199 gives "rhxy".
    for (int i = 0; i < 200; ++i) {
        text += static_cast<char>('a' + i % 26);
        text += static_cast<char>('a' + i / 26);
        text += "xy ";
    }
    constexpr std::uint32_t kTexts = 350;
    // The tables stay open over the whole loop instead of being opened again for each of the 350
    // texts. Both records of a text carry the same number.
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText);
    for (std::uint32_t n = 1; n <= kTexts; ++n) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = n;
        MsgNmbr.add();
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = n;
        TXT.MsgText = text;
        MsgText.add();
    }
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText);

    rt::WindowId win{};
    const int thread = startWindow(win);
    ASSERT_TRUE(rt::headless::press(win, kAutoFull));
    const rt::WindowId progress = rt::headless::waitForWindow(thread, " PRO Word Indexing [Garden]");
    ASSERT_NE(progress, rt::WindowId{});
    bool pressed = false;
    const bool seen = rt::headless::waitFor([&] {
        // The lock is held from reading the status to the press, so the window cannot go on to its
        // next tick in between.
        rt::RuntimeLockGuard lock;
        // Ends the wait with pressed still false, so a run that finishes without a visible flush
        // fails at the second ASSERT with its own message, and not as a timeout.
        if (rt::topWindow(thread) != progress) return true;  // the run is over
        if (rt::getProp(progress, kIdxStatus, rt::prop::Text).text() != "Flushing Buffers/Building Indexes")
            return false;
        EXPECT_EQ(IndexingInProgress, 1);
        pressed = rt::headless::press(progress, kIdxBreak);
        return true;
    });
    ASSERT_TRUE(seen);
    ASSERT_TRUE(pressed) << "no flush was seen";
    ASSERT_TRUE(closes(thread));
    EXPECT_EQ(database(7).RECSLASTTIME, kTexts);
    EXPECT_EQ(database(7).WORDLISTINDEXNEEDSUPDATE, 0);
    OP_CLOSE(1, TABLE::MasIdx);
    // 350 texts of 200 words make 70,000 postings. A run that stopped at the flush after 250 texts
    // would have left 50,000.
    EXPECT_EQ(MasIdx.records(), 200L * kTexts);
    OP_CLOSE(0, TABLE::MasIdx);
    EXPECT_EQ(IndexingInProgress, 0);
}

}  // namespace
