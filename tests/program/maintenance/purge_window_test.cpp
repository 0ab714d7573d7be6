// The purge and count window, headless: interactive runs, a database marked for deletion, closing
// without a run, and scheduled runs over several databases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/task_engine.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/purge_windows.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread_registry.h"
#include "tests/library/tables/task_support.h"
#include "tests/program/maintenance/purge_support.h"

namespace {

using namespace purgetest;
namespace hl = rt::headless;
using namespace qy::maintenance;

class PurgeWindowTest : public PurgeTest {
  protected:
    void SetUp() override {
        PurgeTest::SetUp();
        g_purgeTimer = 1;
        tasktest::ClearTaskEngine();
        frame_ = std::make_unique<tasktest::Frame>();
        // The frame has to be the first thread of the run, so it is made here before any test
        // calls start(). If an earlier thread were still registered, the test would stop here
        // instead of failing later on missing events.
        ASSERT_EQ(frame_->thread(), 1);
    }
    // Runs in the reverse order of SetUp: the frame goes before the task engine is cleared, the
    // timer returns to 100, and the base fixture comes last.
    void TearDown() override {
        frame_.reset();
        tasktest::ClearTaskEngine();
        g_purgeTimer = 100;
        PurgeTest::TearDown();
    }
    // A forum database with one message marked for deletion.
    void forum(std::uint32_t id, std::uint32_t dir, std::uint8_t status = 0) {
        activate(kForumDb, status, id, dir);
        addSection(10);
        addThread(100, 10, "Roses");
        addPerson(1, "Ann");
        addPerson(2, "Bob");
        addMsg(1001, 10, 100, "Roses", 1, "Ann", 2, "Bob", kDay);
        // The trailing 2 is the deletion mark. Message 1001 leaves that argument out, so a purge
        // should take 1002 and keep 1001.
        addMsg(1002, 10, 100, "Roses", 2, "Bob", 1, "Ann", kDay, 2);
    }
    // Starts the window with `request`; its window.
    rt::WindowId start(std::uint8_t request) {
        // The request has to be in place before the thread starts, because PurgeMess takes no
        // argument. The tests pass 1 to purge and 2 to count.
        GlobalRequest = request;
        thread_ = rt::start(PurgeMess, 50'000);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. A
        // window that never registers is still reported as a failure.
        EXPECT_TRUE(hl::waitFor([] { return TmGetId("PurgeMess") != 0; }));
        return hl::waitForWindow(thread_);
    }
    // Polls the thread registry until PurgeMess has left it. The wait may last 20 seconds because
    // a whole run can lie between the press and the close; on a timeout it returns false, so
    // callers wrap it in ASSERT_TRUE.
    bool closed() {
        return hl::waitFor([] { return TmGetId("PurgeMess") == 0; }, std::chrono::milliseconds(20'000));
    }
    std::unique_ptr<tasktest::Frame> frame_;
    int thread_ = 0;
};

TEST_F(PurgeWindowTest, ClosingWithoutStartChangesNothing) {
    forum(300, 4);
    const rt::WindowId win = start(1);
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Text).text(), " Message Purging ");
    // Both messages of forum() are counted, the marked one included.
    EXPECT_EQ(rt::getProp(win, kPurgeCounter1, rt::prop::Text).text(), "2");
    EXPECT_EQ(rt::getProp(win, kPurgeAbort, rt::prop::Hide).num(), 1);
    ASSERT_TRUE(hl::closeBox(win));
    ASSERT_TRUE(closed());
    // The whole list is compared, so this also proves that no second event was sent. The event
    // comes even though nothing was purged.
    EXPECT_EQ(frame_->take(), std::vector<int>{EVENT::DatabaseChanged});
    EXPECT_TRUE(hasMsg(1002));
    // F4 follows from the directory number 4 given to forum(). No work file may be there when no
    // run took place.
    EXPECT_FALSE(std::filesystem::exists(data_ + "/F4/PURGEWRK.TPS"));
    EXPECT_EQ(database()->COUNTFLAG, 0);
    EXPECT_EQ(NextTask(13), 0) << "no job held, none released";
    EXPECT_EQ(GlobalResponse, 2);
}

TEST_F(PurgeWindowTest, StartPurgesAndTheCountersFollow) {
    forum(300, 4);
    const rt::WindowId win = start(1);
    ASSERT_TRUE(hl::press(win, kPurgeStart));
    ASSERT_TRUE(closed());
    EXPECT_FALSE(hasMsg(1002));
    EXPECT_TRUE(hasMsg(1001));
    EXPECT_EQ(faults(kForumDb), std::vector<std::string>{});
    EXPECT_EQ(frame_->take(), std::vector<int>{EVENT::DatabaseChanged});
    EXPECT_EQ(NextTask(13), 0) << "the job it held is released";
}

TEST_F(PurgeWindowTest, CountModeShowsTheCountTexts) {
    forum(300, 4);
    const rt::WindowId win = start(2);
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Text).text(), " Message Counting ");
    EXPECT_EQ(rt::getProp(win, kPurgePrompt2, rt::prop::Text).text(), "Number of threads:");
    // The age limit belongs to purging, so its box is hidden in count mode.
    EXPECT_EQ(rt::getProp(win, kPurgeAged, rt::prop::Hide).num(), 1);
    ASSERT_TRUE(hl::press(win, kPurgeStart));
    ASSERT_TRUE(closed());
    EXPECT_TRUE(hasMsg(1002)) << "counting deletes no message";
    // The message marked for deletion still counts: 1001 and 1002 make 2.
    EXPECT_EQ(database()->MSGCOUNT, 2u);
}

TEST_F(PurgeWindowTest, AgedBoxTicksToNineHundredNinetyNineWeeks) {
    forum(300, 4);
    const rt::WindowId win = start(1);
    ASSERT_TRUE(hl::press(win, kPurgeAged));
    // The press is handled on the window's thread, so the properties are read only once that
    // thread is idle.
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(rt::getProp(win, kPurgeWeeks, rt::prop::Value).num(), 999);
    EXPECT_EQ(rt::getProp(win, kPurgeWeeks, rt::prop::Disable).num(), 0);
    // The second press unticks the box: the weeks go from 999 back to 0 and the field is disabled
    // again.
    ASSERT_TRUE(hl::press(win, kPurgeAged));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(rt::getProp(win, kPurgeWeeks, rt::prop::Value).num(), 0);
    EXPECT_EQ(rt::getProp(win, kPurgeWeeks, rt::prop::Disable).num(), 1);
    ASSERT_TRUE(hl::closeBox(win));
    ASSERT_TRUE(closed());
}

TEST_F(PurgeWindowTest, MarkedDatabaseAsksFirstAndCancelIsTheDefault) {
    // Status 2 marks the whole database for deletion, not just a message in it.
    forum(300, 4, 2);
    rt::WindowId win = start(1);
    ASSERT_TRUE(hl::press(win, kPurgeStart));
    ASSERT_TRUE(hl::waitIdle(thread_));
    // No answer was prepared, so the box takes its default button, which the checks below show to
    // be cancel.
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.title, " Database marked for deletion!");
    // After the cancel, Start is disabled and Abort still hidden: no run is going and none can be
    // started from this window. It has to be closed and opened again for the second half.
    EXPECT_EQ(rt::getProp(win, kPurgeStart, rt::prop::Disable).num(), 1);
    EXPECT_EQ(rt::getProp(win, kPurgeAbort, rt::prop::Hide).num(), 1);
    EXPECT_TRUE(hasMsg(1002));
    ASSERT_TRUE(hl::closeBox(win));
    ASSERT_TRUE(closed());
    // Drops the events of the first window, so that the next take() holds only those of the
    // second.
    frame_->take();

    // The answer is set before the press, because the box comes up on the window's thread and does
    // not wait for the test.
    hl::answerMessageBox(rt::button::Ok);
    win = start(1);
    ASSERT_TRUE(hl::press(win, kPurgeStart));
    ASSERT_TRUE(closed());
    const std::vector<int> events = frame_->take();
    // Only the presence of this event is checked; others may stand beside it.
    EXPECT_NE(std::find(events.begin(), events.end(), EVENT::DeleteDatabase), events.end());
    EXPECT_TRUE(hasMsg(1002)) << "the frame deletes the database, the window nothing";
}

class PurgeScheduledTest : public PurgeWindowTest {
  protected:
    // Three forum databases touched by a task that purges (or counts); the first step's database
    // is active, as the frame leaves it.
    void chain(bool purge) {
        // Gives databases 301, 302 and 303 in directories 11, 12 and 13. Only the middle one, 302,
        // has status 2.
        for (std::uint32_t i = 0; i < 3; ++i) forum(301 + i, 11 + i, i == 1 ? 2 : 0);
        closeAll();
        // With the number at zero, the 301 asserted at the end can only have been set by the calls
        // below.
        Mem.ForumNumber = 0;
        TaskBuffer task{};
        task.ID = 260'001;
        task.DOPURGE = purge ? 1 : 0;
        task.DOCOUNT = purge ? 0 : 1;
        Mem.DoTask = 2;
        // The steps run on the frame's thread and in this order: CleanUp(1) takes the task,
        // CleanUp(2) is called once per database, CleanUp(3) ends the list, and then the first
        // database is selected.
        frame_->run([&] {
            CleanUp(1, task);
            for (std::uint32_t i = 0; i < 3; ++i) CleanUp(2, 0, 0, 0, 301 + i);
            CleanUp(3);
            SelectBatchDatabase();
        });
        ASSERT_EQ(frame_->take(), std::vector<int>{purge ? EVENT::TaskPurge : EVENT::TaskCount});
        ASSERT_EQ(Mem.ForumNumber, 301u);
    }
    // The database `id` made active for the test's own reads.
    void look(std::uint32_t id, std::uint32_t dir) {
        FOR = ForumsBuffer{};
        OP_CLOSE(1, TABLE::Forums);
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        OP_CLOSE(0, TABLE::Forums);
        SetActiveDatabase(FOR);
        // The fetch above has no error check of its own. A wrong or missing record shows up here,
        // by its directory number, before its tables are opened.
        ASSERT_EQ(FOR.DIRNUMBER, dir);
        ASSERT_TRUE(OP_CLOSE(1, std::span<const int>(kAllTables)));
        purgeOpen_ = true;
    }
};

TEST_F(PurgeScheduledTest, OneWindowPurgesEveryDatabaseOfTheTask) {
    chain(true);
    // Start is not pressed: with a task set up, the window begins by itself.
    start(1);
    ASSERT_TRUE(closed());
    EXPECT_EQ(frame_->take(), std::vector<int>{EVENT::TasksDone});
    // Database 302 is marked for deletion, yet a scheduled run puts up no question, unlike the
    // interactive one.
    EXPECT_TRUE(hl::messageBoxes().empty());
    EXPECT_EQ(NextTask(13), 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        look(301 + i, 11 + i);
        EXPECT_FALSE(hasMsg(1002));
        // The database marked for deletion loses its sections not marked keep.
        EXPECT_EQ(hasMsg(1001), i != 1);
        EXPECT_EQ(faults(kForumDb), std::vector<std::string>{});
        closeAll();
    }
}

TEST_F(PurgeScheduledTest, AbortWindsTheRunUp) {
    chain(false);
    const rt::WindowId win = start(2);
    ASSERT_TRUE(hl::press(win, kPurgeAbort));
    ASSERT_TRUE(closed());
    // chain() left this at 2; the abort moves it to 6, and the frame gets TaskCleanUpDone instead
    // of TasksDone.
    EXPECT_EQ(Mem.DoTask, 6);
    EXPECT_EQ(frame_->take(), std::vector<int>{EVENT::TaskCleanUpDone});
    // An aborted run has to give its job back just as a finished one does.
    EXPECT_EQ(NextTask(13), 0);
}

}  // namespace
