// The due check that runs as the idle procedure on the frame's thread: each reason not to start a
// task, and the claim of a run when one is due.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/task_engine.h"
#include "tests/library/tables/task_support.h"
#include "tests/support/tool_window.h"

namespace {

using namespace tasktest;

// A time of day in hundredths of a second, counted from 1 at midnight: hours(0, 30) is 30 * 6,000
// + 1 = 180,001. The extra 1 keeps midnight apart from 0, which the settings use for no time at
// all.
constexpr long hours(long h, long m = 0) { return h * 360'000 + m * 6'000 + 1; }

class DueCheck : public TaskTest {
  protected:
    // The three display items used here are 46 and 47, the start and end of the blocked period,
    // and 48, which deactivates the task manager.
    static void setDisplayItem(std::uint8_t item, std::int32_t value) { Konfig(7, item, value); }
    void TearDown() override {
        // Puts the settings back to 0 before the base class cleans up, so that no blocked period
        // is left over from the last case.
        for (std::uint8_t item : {46, 47, 48}) setDisplayItem(item, 0);
        TaskTest::TearDown();
    }
};

TEST_F(DueCheck, StartsADueTaskUnlessSomethingStandsInTheWay) {
    Frame frame;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        long clock;
        bool dueTask;  // the task table holds a task that is due
        bool claims;
    };
    const long today = kMonday;
    // A postponement compares date and time together: tomorrow at 1:30 still blocks, although 1:30
    // today has passed. The blocked period begins just after its start, so 8:00 sharp claims the
    // run and 12:00 does not. A start later than the end, as 22:00 to 6:00, blocks nothing.
    const Case cases[] = {
        {"DueTaskClaimsTheRun", [] {}, kNine, true, true},
        {"NoTaskDue", [] {}, kNine, false, false},
        {"RunUnderWay", [] { Mem.DoTask = 2; }, kNine, true, false},
        {"CountdownOpening", [] { Mem.DoTask = 1; }, kNine, true, false},
        {"JobWindowOpen", [] { NextTask(12); }, kNine, true, false},
        {"JobWindowClosedAgain",
         [] {
             // 12 counts a job window in and 14 counts it out again, so the pair leaves the run
             // free to start.
             NextTask(12);
             NextTask(14);
         },
         kNine, true, true},
        {"TaskManagerDeactivated", [] { setDisplayItem(48, 1); }, kNine, true, false},
        {"PostponedUntilLaterToday",
         [&] {
             TaskPostponeDate = static_cast<std::int32_t>(today);
             TaskPostponeTime = static_cast<std::int32_t>(hours(10));
         },
         kNine, true, false},
        {"PostponedUntilTomorrowMorning",
         [&] {
             TaskPostponeDate = static_cast<std::int32_t>(today + 1);
             TaskPostponeTime = static_cast<std::int32_t>(hours(1, 30));
         },
         kNine, true, false},
        {"PostponementPassed",
         [&] {
             TaskPostponeDate = static_cast<std::int32_t>(today);
             TaskPostponeTime = static_cast<std::int32_t>(hours(1, 30));
         },
         kNine, true, true},
        {"NoPostponement",
         [] {
             TaskPostponeDate = 1;
             TaskPostponeTime = 1;
         },
         kNine, true, true},
        {"InsideTheBlockedPeriod",
         [] {
             setDisplayItem(46, hours(8));
             setDisplayItem(47, hours(17));
         },
         hours(12), true, false},
        {"AfterTheBlockedPeriod",
         [] {
             setDisplayItem(46, hours(8));
             setDisplayItem(47, hours(17));
         },
         hours(17, 1), true, true},
        {"AtTheStartOfTheBlockedPeriod",
         [] {
             setDisplayItem(46, hours(8));
             setDisplayItem(47, hours(17));
         },
         hours(8), true, true},
        {"PeriodOverMidnightBlocksNothing",
         [] {
             setDisplayItem(46, hours(22));
             setDisplayItem(47, hours(6));
         },
         hours(23), true, true},
        {"PeriodWithoutAStartBlocksNothing", [] { setDisplayItem(47, hours(17)); }, hours(12), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Task 261000 is added again in each round, so the former round's rows have to be gone
        // first.
        ASSERT_TRUE(OP_CLOSE(3, TABLE::Task, TABLE::TaskBatch));
        clearEngine();
        for (std::uint8_t item : {46, 47, 48}) setDisplayItem(item, 0);
        TaskBuffer t = task(261000);
        // A task that is not due is still in the table, with its next run set for tomorrow. The
        // case thus tests the comparison of dates and not an empty table.
        t.RUNNEXTDATE = static_cast<std::int32_t>(c.dueTask ? today : today + 1);
        // Half past midnight is earlier than the clock of each case, so a task dated today is due
        // by its time as well.
        t.RUNNEXTTIME = static_cast<std::int32_t>(hours(0, 30));
        addTask(t);
        addTaskProcedure(261000, 300);
        at(today, c.clock);
        // Taken after arrange, because some cases set DoTask themselves: a run under way must
        // still show 2 afterwards, not 0.
        const std::uint8_t before = [&] {
            c.arrange();
            return Mem.DoTask;
        }();
        frame.run([] { CheckTaskDue(); });
        // When a countdown is opening, DoTask is 1 with or without a claim. There only the event
        // list below tells whether a second start was posted.
        EXPECT_EQ(Mem.DoTask, c.claims ? 1 : before);
        EXPECT_EQ(frame.take(), c.claims ? std::vector<int>{EVENT::StartTask} : std::vector<int>{});
    }
}

}  // namespace

// The open-job count is reset on every CloseDatabase: the windows that hold a job stop a run by
// being registered, and so does any import worker.
TEST_F(DueCheck, NoRunStartsWhileAJobWindowOrAnImportIsRegistered) {
    Frame frame;
    const struct {
        const char* name;
        const char* group;
        bool claims;
    } cases[] = {
        {"ImportMeny", "NotToolsGroup", false},  {"BrowseTasks", "NotToolsGroup", false},
        {"BrowseBatch", "NotToolsGroup", false}, {"UserPanel", "NotToolsGroup", false},
        {"MergeMeny", "NotToolsGroup", false},   {"ImportIt", "ImportGroup", false},
        {"ShowLog", "NotToolsGroup", true},
    };
    // Clock and task are set once, since the cases differ only in the window that is open.
    at(kMonday, kNine);
    TaskBuffer t = task(261001);
    t.RUNNEXTDATE = static_cast<std::int32_t>(kMonday);
    t.RUNNEXTTIME = static_cast<std::int32_t>(hours(0, 30));
    addTask(t);
    addTaskProcedure(261001, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the engine for each case, so that a claim seen below was made in this round.
        clearEngine();
        const int window = testsupport::startToolWindow({.name = c.name, .group = c.group});
        // The window registers itself some time after its start. A check made before that would
        // find nothing in the way and claim the run.
        ASSERT_TRUE(rt::headless::waitFor([&] { return TmGetId(c.name) != 0; }));
        frame.run([] { CheckTaskDue(); });
        EXPECT_EQ(Mem.DoTask, c.claims ? 1 : 0);
        EXPECT_EQ(frame.take(), c.claims ? std::vector<int>{EVENT::StartTask} : std::vector<int>{});
        rt::requestClose(window);
        // Waits until the name is gone again, or this window could still stop the run in the next
        // case.
        ASSERT_TRUE(rt::headless::waitFor([&] { return TmGetId(c.name) == 0; }));
    }
}
