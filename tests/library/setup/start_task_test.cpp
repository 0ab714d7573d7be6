// The countdown window before a scheduled run, driven headless over the task tables with the test
// clock: its titles, the options with and without OK, and the start of the run at the deadline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/task_support.h"

namespace {

using namespace tasktest;
using namespace qy::setup;
namespace hl = rt::headless;

// Converts a clock time to hundredths of a second since midnight plus 1, so midnight is 1 rather
// than 0. For example, hours(22, 30) is 22 * 360,000 + 30 * 6,000 + 1 = 8,100,001.
constexpr long hours(long h, long m = 0, long s = 0) { return h * 360'000 + m * 6'000 + s * 100 + 1; }
constexpr std::uint32_t kTaskId = 262000;

// A test sets the clock with at() and stores a task before open(), because the countdown looks for
// a due task as it starts. From then on the tests move the clock by hand and wait for the window's
// thread to react.
class Countdown : public TaskTest {
  protected:
    void SetUp() override {
        TaskTest::SetUp();
        // Loads the stored settings, so a value that an earlier test left only in memory does not
        // carry over.
        ASSERT_EQ(Konfig(6), 1);
        hl::reset();
        GlobalResponse = 0;
    }
    void TearDown() override {
        // The threads have to end before the headless state and the tables they use are reset.
        rt::waitForAllThreads();
        std::int32_t off = 0;
        // Setting 48 goes back to 0 in memory, since the case that deactivates the task manager
        // turns it on.
        Konfig(7, 48, off);
        hl::reset();
        TaskTest::TearDown();
    }

    // A weekly task on Mondays at 09:00 with one procedure, due at the clock's day.
    static TaskBuffer weekly(long day) {
        TaskBuffer t = task(kTaskId);
        t.DESCRIPTION = "Monday mail";
        t.RUNNEXTDATE = static_cast<std::int32_t>(day);
        t.RUNNEXTTIME = static_cast<std::int32_t>(kNine);
        // DAYS counts from Sunday at index 0, so index 1 is Monday.
        t.DAYS[1] = 1;
        return t;
    }
    void store(const TaskBuffer& t) {
        addTask(t);
        addTaskProcedure(t.ID, 300);
    }

    // The countdown opened by the due check's claim.
    rt::WindowId open() {
        // The countdown expects the claim to be made already. Tests see this value go on to 2 when
        // a run starts and back to 0 when none does.
        Mem.DoTask = 1;
        thread_ = rt::start(StartTask);
        const rt::WindowId win = hl::waitForWindow(thread_);
        EXPECT_TRUE(hl::waitIdle(thread_));
        return win;
    }
    std::string title(rt::WindowId win) const { return rt::getProp(win, 0, rt::prop::Text).text(); }
    bool titled(rt::WindowId win, const std::string& text) {
        // Polls, because the title follows a clock change only after the window's thread has
        // handled a tick. Use title() directly only once the thread is known to be idle.
        return hl::waitFor([&] { return title(win) == text; });
    }
    bool closed() {
        // Waits for the thread to end, not just for the window to go, so that the globals and
        // events checked next are final.
        return hl::waitFor([&] { return !rt::threadRunning(thread_); });
    }
    // For buttons that leave the window open. A button that ends the thread goes through
    // pressToClose(), which waits for the end instead of for idleness.
    void press(rt::WindowId win, int feq) {
        ASSERT_TRUE(hl::press(win, feq)) << feq;
        EXPECT_TRUE(hl::waitIdle(thread_));
    }
    // A press that closes the window.
    void pressToClose(rt::WindowId win, int feq) {
        ASSERT_TRUE(hl::press(win, feq)) << feq;
        EXPECT_TRUE(closed());
    }
    static std::string counting(int seconds) {
        // Seconds have two digits: counting(5) ends in "05 seconds".
        return " Task processing starts in " + std::string(seconds < 10 ? "0" : "") +
               std::to_string(seconds) + " seconds";
    }

    int thread_ = 0;
};

TEST_F(Countdown, CountsDownInStepsOfFiveAndStartsTheRunAtTheDeadline) {
    Frame frame;
    at(kMonday, kNine);
    store(weekly(kMonday));
    const rt::WindowId win = open();
    EXPECT_EQ(title(win), counting(60));
    const std::vector<rt::RowView> rows = rt::listRows(win, kCdList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells.at(0).text, "Monday mail");
    // The hours entry stays hidden until postponing is chosen.
    EXPECT_TRUE(rt::getProp(win, kCdHours, rt::prop::Hide).on());

    at(kMonday, kNine + 300);
    // Waiting for the expected title would prove nothing here, as it already shows 60. The thread
    // has to handle the new time first, and then the title must still be unchanged.
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(title(win), counting(60)) << "57 seconds are not shown";
    // The clock jumps from 45 seconds left straight to 5, so the title must come from the time
    // left and not from a count of ticks. For 55 the clock stands at kNine + 500.
    for (int left : {55, 50, 45, 5}) {
        at(kMonday, kNine + (60 - left) * 100);
        EXPECT_TRUE(titled(win, counting(left))) << left;
    }
    EXPECT_EQ(frame.take(), std::vector<int>{});
    // 6,000 hundredths are the full 60 seconds. No button was pressed, so running is what happens
    // by default.
    at(kMonday, kNine + 6'000);
    ASSERT_TRUE(closed());
    EXPECT_EQ(Mem.DoTask, 2) << "the frame drives the run now";
    EXPECT_EQ(GlobalResponse, 1);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::RunNextBatch});
    EXPECT_EQ(CurrentTaskRun(), 1u);
}

TEST_F(Countdown, ACountdownOpenedBeforeMidnightEndsAMinuteLater) {
    Frame frame;
    // Opened 30 seconds before midnight, the countdown has its deadline at 00:00:30 on the next
    // day. The time of day alone would run backwards here, so the date has to count too.
    at(kMonday, hours(23, 59, 30));
    store(weekly(kMonday));
    const rt::WindowId win = open();
    EXPECT_EQ(title(win), counting(60));
    // 30 seconds before midnight and 20 after it make 50 gone, which leaves 10.
    at(kMonday + 1, hours(0, 0, 20));
    EXPECT_TRUE(titled(win, counting(10)));
    EXPECT_TRUE(rt::threadRunning(thread_));
    at(kMonday + 1, hours(0, 0, 30));
    ASSERT_TRUE(closed());
    EXPECT_EQ(GlobalResponse, 1);
    EXPECT_EQ(Mem.DoTask, 2);
}

TEST_F(Countdown, PostponingSetsTheInstantAndTheDeadlineThenPassesWithoutARun) {
    Frame frame;
    const long day = kMonday + 2;
    // The task was due on Monday at 09:00 and the clock is two days later, so an overdue task is
    // offered as well. The late hour lets a postponement of three hours cross midnight.
    at(day, hours(22, 30));
    TaskBuffer t = weekly(kMonday);
    store(t);
    const rt::WindowId win = open();
    press(win, kCdPostpone);
    EXPECT_FALSE(rt::getProp(win, kCdHours, rt::prop::Hide).on());
    EXPECT_EQ(title(win), " Task processing postponed 1 hour(s)");
    EXPECT_EQ(TaskPostponeDate, day);
    // The default of one hour is applied as soon as the option is chosen, without OK.
    EXPECT_EQ(TaskPostponeTime, hours(23, 30));
    ASSERT_TRUE(hl::type(win, kCdHours, "3"));
    EXPECT_TRUE(titled(win, " Task processing postponed 3 hour(s)"));
    // 22:30 plus 3 hours is 25:30, which becomes 01:30 on the following day.
    EXPECT_EQ(TaskPostponeDate, day + 1);
    EXPECT_EQ(TaskPostponeTime, hours(1, 30));
    at(day, hours(22, 30, 20));
    ASSERT_TRUE(hl::waitIdle(thread_));
    // 20 seconds have passed, so a countdown title would show 40 by now.
    EXPECT_EQ(title(win), " Task processing postponed 3 hour(s)") << "no counting while postponing";

    // Another choice takes the postponement back; choosing it again sets it again.
    press(win, kCdRunNow);
    EXPECT_TRUE(rt::getProp(win, kCdHours, rt::prop::Hide).on());
    // A date and time of 1 mean that no postponement is set; Abort leaves the same pair.
    EXPECT_EQ(TaskPostponeDate, 1);
    EXPECT_EQ(TaskPostponeTime, 1);
    press(win, kCdPostpone);
    // One minute after the window opened. Choosing to postpone, even twice, does not move the
    // window's own deadline.
    at(day, hours(22, 31));
    ASSERT_TRUE(closed());
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_EQ(Mem.DoTask, 0);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::ToolClosed});
    EXPECT_EQ(TaskPostponeDate, day);
    // The second choice was made at 22:30:20 and starts from one hour again, not from the 3 typed
    // before, which gives 23:30:20.
    EXPECT_EQ(TaskPostponeTime, hours(23, 30, 20)) << "from the clock when it was chosen";
    // The postponement is kept in the two globals only; the stored task keeps its date.
    EXPECT_EQ(storedTask(kTaskId)->RUNNEXTDATE, t.RUNNEXTDATE);
}

TEST_F(Countdown, EachOptionWithOk) {
    const struct {
        const char* name;
        int option;
        bool runNowOnly;
        // A value of -1 stands for an expected date of 0 instead of an offset.
        std::int32_t nextDate;  // of the stored task afterwards, from Monday
        std::uint8_t active;
        std::int32_t tasksDeactivated;
    } cases[] = {
        {"SkipMovesAWeeklyTaskAWeek", kCdSkip, false, 7, 1, 0},
        {"SkipDeactivatesARunNowOnlyTask", kCdSkip, true, -1, 0, 0},
        {"DeactivateTask", kCdDeactivate, false, 0, 0, 0},
        {"DeactivateTheTaskManager", kCdDeactivateAll, false, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        // Empties both tables, because each case stores a task under the same ID.
        ASSERT_TRUE(OP_CLOSE(3, TABLE::Task, TABLE::TaskBatch));
        std::int32_t off = 0;
        Konfig(7, 48, off);
        // Half a second past the due time, so that the last run time can be told apart from the
        // planned time.
        at(kMonday, kNine + 50);
        TaskBuffer t = weekly(kMonday);
        if (c.runNowOnly) {
            t = task(kTaskId);
            // The request was made yesterday at 23:59. That time of day is later than the clock's
            // 09:00, so the task is due only if the date is compared first.
            t.RUNNOWDATE = static_cast<std::int32_t>(kMonday - 1);
            t.RUNNOWTIME = static_cast<std::int32_t>(hours(23, 59));
        }
        store(t);
        const rt::WindowId win = open();
        // Choosing an option has no effect on the task yet; OK carries it out.
        press(win, c.option);
        pressToClose(win, kCdOk);
        EXPECT_EQ(GlobalResponse, 2);
        EXPECT_EQ(Mem.DoTask, 0);
        EXPECT_EQ(frame.take(), std::vector<int>{EVENT::ToolClosed});
        const TaskBuffer stored = *storedTask(kTaskId);
        EXPECT_EQ(stored.RUNNEXTDATE, c.nextDate < 0 ? 0 : t.RUNNEXTDATE + c.nextDate);
        EXPECT_EQ(stored.ACTIVE, c.active);
        EXPECT_EQ(stored.RUNNOWDATE, 0);
        if (c.option == kCdSkip && !c.runNowOnly) {
            // A skip moves the date by a week, keeps the time of day, and records the current
            // clock as the last run although nothing ran.
            EXPECT_EQ(stored.RUNNEXTTIME, kNine);
            EXPECT_EQ(stored.LASTRUNDATE, kMonday);
            EXPECT_EQ(stored.LASTRUNTIME, kNine + 50);
        }
        // Starts at -1, a value no case expects, so a read that leaves the variable untouched
        // fails.
        std::int32_t deactivated = -1;
        Konfig(8, 48, deactivated);
        EXPECT_EQ(deactivated, c.tasksDeactivated);
        if (c.tasksDeactivated) {
            // Saved with the display group, not only in memory.
            ASSERT_EQ(Konfig(7, 48, off), 1);
            // The line before cleared the setting in memory, so the 1 read after this reload can
            // only come from the store.
            ASSERT_EQ(Konfig(6), 1);
            Konfig(8, 48, deactivated);
            EXPECT_EQ(deactivated, 1);
        }
    }
}

TEST_F(Countdown, ChoicesWithoutOkLetTheDeadlinePassWithoutEffect) {
    Frame frame;
    at(kMonday, kNine);
    const TaskBuffer t = weekly(kMonday);
    store(t);
    const rt::WindowId win = open();
    // Any option but running takes away the default start at the deadline, and without OK the
    // option itself is not carried out either.
    press(win, kCdSkip);
    at(kMonday, kNine + 6'000);
    ASSERT_TRUE(closed());
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_EQ(Mem.DoTask, 0);
    const TaskBuffer stored = *storedTask(kTaskId);
    EXPECT_EQ(stored.RUNNEXTDATE, t.RUNNEXTDATE);
    EXPECT_EQ(stored.LASTRUNDATE, 0);
    EXPECT_EQ(stored.ACTIVE, 1);
    TaskBuffer due{};
    EXPECT_EQ(FindDueTask(due), 1) << "offered again at the next check";
}

TEST_F(Countdown, RunNowWithAnOpenJobSaysSoAndStartsNothing) {
    Frame frame;
    at(kMonday, kNine);
    store(weekly(kMonday));
    const rt::WindowId win = open();
    // The job is opened after the countdown is up, so the conflict is met only when OK tries to
    // start the run.
    NextTask(12);
    // No option is pressed first, because running now is already selected when the window opens.
    pressToClose(win, kCdOk);
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "Another Task is already active!");
    EXPECT_EQ(hl::messageBoxes()[0].box.title, " Task Start Error ");
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_EQ(Mem.DoTask, 0);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::ToolClosed});
}

TEST_F(Countdown, RunNowWithOkStartsAtTheNextTickAndAbortStartsNothing) {
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "Abort" : "RunNow");
        Frame frame;
        at(kMonday, kNine);
        ASSERT_TRUE(OP_CLOSE(3, TABLE::Task, TABLE::TaskBatch));
        // The first pass leaves a started run behind, which would get in the way of the second.
        clearEngine();
        store(weekly(kMonday));
        // Set to 0 so that the 1 expected after Abort must have been written by the window.
        TaskPostponeDate = TaskPostponeTime = 0;
        const rt::WindowId win = open();
        // The clock is not moved, so the run starts without waiting for the deadline a minute
        // later.
        pressToClose(win, abort ? kCdAbort : kCdOk);
        EXPECT_EQ(GlobalResponse, abort ? 2 : 1);
        EXPECT_EQ(Mem.DoTask, abort ? 0 : 2);
        EXPECT_EQ(frame.take(), std::vector<int>{abort ? EVENT::ToolClosed : EVENT::RunNextBatch});
        if (abort) {
            EXPECT_EQ(TaskPostponeDate, 1);
            EXPECT_EQ(TaskPostponeTime, 1);
        }
    }
}

TEST_F(Countdown, ATaskNoLongerDueClosesTheWindowAtOnce) {
    Frame frame;
    at(kMonday, kNine);
    // Due on Tuesday while the clock says Monday, as if the task had changed between the due check
    // and the start of the window.
    store(weekly(kMonday + 1));
    Mem.DoTask = 1;
    // Started directly, because open() would wait for a window that is not meant to stay.
    thread_ = rt::start(StartTask);
    ASSERT_TRUE(closed());
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_EQ(Mem.DoTask, 0);
    // The frame is still told that the tool has closed, and the claim is released, even though
    // nothing was offered.
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::ToolClosed});
}

}  // namespace
