// The engine of scheduled runs on real task tables with the clock set by each test: which task is
// due, how the next run is planned, the open-job counter, a whole run with its imports and
// clean-up steps, the order of the steps, and the log rows each link writes.

#include "library/tables/task_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/sema_fore.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "tests/library/tables/task_support.h"

namespace {

using namespace tasktest;

// Clock values count hundredths of a second and start at 1 for midnight, so 0 stays free to mean
// that no time is set. Noon is 12 * 360,000 + 1 = 4,320,001.
constexpr long kNoon = 12 * 360'000 + 1;
// An hour is 360,000 hundredths and a minute 6,000, so hours(10, 30) is 3,600,000 + 180,000 + 1 =
// 3,780,001.
constexpr long hours(long h, long m = 0) { return h * 360'000 + m * 6'000 + 1; }

// The fixture is set up once per test, not once per row of a case table. Tests that loop over
// cases therefore call emptyTables() and clearEngine() themselves wherever rows or engine state of
// one case would reach the next.
class TaskEngine : public TaskTest {
  protected:
    // ASSERT_TRUE needs a void function and returns from this helper alone: a failure is recorded,
    // but the calling test goes on with its next line.
    void emptyTables() {
        ASSERT_TRUE(OP_CLOSE(3, TABLE::Forums, TABLE::Task, TABLE::Batch, TABLE::TaskBatch, TABLE::TaskLog,
                             TABLE::TaskLogItem));
    }

    // Runs CleanUp's steps to the end, each reporting `result`; the steps in the order they came.
    static std::vector<std::pair<int, std::uint32_t>> runSteps(std::uint8_t first, std::uint8_t result = 1) {
        std::vector<std::pair<int, std::uint32_t>> steps;
        // CleanUp answers RunOver after the last step, which ends the loop. The limit of 50 keeps
        // a step list that never ends from hanging the test; the comparison of the steps then
        // fails instead.
        for (std::uint8_t type = first; type != TaskStep::RunOver && steps.size() < 50;) {
            BatchBuffer step{};
            // Operation 18 copies the current step into the buffer. It has to be read before the
            // report below, because that report already moves the engine to the following step.
            NextTask(18, step);
            EXPECT_EQ(+step.TYPE, type);
            steps.emplace_back(type, +step.DATABASE);
            // Operation 4 reports the current step with its result and seconds and returns the
            // type of the next one. That type drives the loop and is checked against the buffer in
            // the next pass.
            type = CleanUp(4, result, 10, type, step.DATABASE);
        }
        return steps;
    }
};

// ---------------------------------------------------------------------------------------------
// The due check's rule

TEST_F(TaskEngine, FindDueTaskOnATableOfSchedules) {
    struct Case {
        const char* name;
        std::uint8_t active;
        bool procedures;
        long runNowDate, runNowTime, nextDate, nextTime;
        long clock;
        bool due;
    };
    const long today = kMonday;
    // A run-now request counts when its date is today or yesterday, whatever its time; an older
    // one is ignored and the next-run date decides. A request with a date but time 0 holds the
    // task back altogether: RunNowWithoutATimeIsSkipped has next date 0, which alone would be due
    // at once.
    const Case cases[] = {
        {"InactiveTaskIsNeverDue", 0, true, 0, 0, 0, 0, kNoon, false},
        {"TaskWithoutProceduresIsNeverDue", 1, false, 0, 0, 0, 0, kNoon, false},
        {"NextRunDateZeroIsDueAtOnce", 1, true, 0, 0, 0, 0, kNoon, true},
        {"NextRunTomorrowIsNotDue", 1, true, 0, 0, today + 1, kNine, kNoon, false},
        {"NextRunLaterTodayIsNotDue", 1, true, 0, 0, today, hours(13), kNoon, false},
        {"NextRunTodayAtThisMinuteIsDue", 1, true, 0, 0, today, kNoon, kNoon, true},
        {"NextRunYesterdayIsDue", 1, true, 0, 0, today - 1, hours(23), kNoon, true},
        {"RunNowOfTodayIsDueWhateverItsTime", 1, true, today, hours(23), today + 1, kNine, kNoon, true},
        {"RunNowOfYesterdayIsStillDue", 1, true, today - 1, hours(23, 59), today + 1, kNine, kNoon, true},
        {"RunNowOfTwoDaysAgoIsIgnored", 1, true, today - 2, kNine, today + 1, kNine, kNoon, false},
        {"RunNowOfTwoDaysAgoLeavesTheNextRun", 1, true, today - 2, kNine, today - 1, kNine, kNoon, true},
        {"RunNowWithoutATimeIsSkipped", 1, true, today, 0, 0, 0, kNoon, false},
        {"RunNowOfInactiveTaskIsNotDue", 0, true, today, kNine, 0, 0, kNoon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must leave exactly one task in the table, since the search stops at the first
        // due row and a task of an earlier case could answer instead.
        emptyTables();
        TaskBuffer t = task(260100);
        t.ACTIVE = c.active;
        t.RUNNOWDATE = static_cast<std::int32_t>(c.runNowDate);
        t.RUNNOWTIME = static_cast<std::int32_t>(c.runNowTime);
        t.RUNNEXTDATE = static_cast<std::int32_t>(c.nextDate);
        t.RUNNEXTTIME = static_cast<std::int32_t>(c.nextTime);
        addTask(t);
        // Another task's procedure must not count for this one.
        addTaskProcedure(c.procedures ? 260100 : 260101, 300);
        at(today, c.clock);
        // The buffer starts zeroed, so an ID of 0 afterwards also proves that a task looked at but
        // not due was not left in it.
        TaskBuffer found{};
        EXPECT_EQ(FindDueTask(found), c.due ? 1 : 0);
        EXPECT_EQ(+found.ID, c.due ? 260100u : 0u);
        // Whether or not a task was found, the search has to give back its use of both tables; a
        // count left over would keep them open after the check.
        EXPECT_EQ(TableReferenceCount(TABLE::Task) + TableReferenceCount(TABLE::TaskBatch), 0);
    }
}

// The rows are added as 260009, 260008, 260003. The first is planned for tomorrow and passed over,
// so 260008 wins although 260003 is due too and has the lower identifier: the order of adding
// decides, not the key.
TEST_F(TaskEngine, FindDueTaskTakesTheFirstDueTaskInFileOrder) {
    TaskBuffer later = task(260009);
    later.RUNNEXTDATE = static_cast<std::int32_t>(kMonday + 1);
    addTask(later);
    addTask(task(260008));
    addTask(task(260003));
    for (std::uint32_t id : {260003u, 260008u, 260009u}) addTaskProcedure(id, 300);
    at(kMonday, kNoon);
    TaskBuffer found{};
    ASSERT_EQ(FindDueTask(found), 1);
    EXPECT_EQ(+found.ID, 260008u);
    // The description shows that the whole row was copied out, not just its identifier.
    EXPECT_EQ(found.DESCRIPTION, "task 260008");
}

// ---------------------------------------------------------------------------------------------
// Planning the next run

TEST_F(TaskEngine, PlanNextRunOnWeeklyAndMonthlySchedules) {
    // The expected dates below are offsets from kMonday, so the test stops here if that day is not
    // a Monday.
    ASSERT_EQ(rt::weekday(kMonday), 1);
    struct Case {
        const char* name;
        std::vector<int> weekdays;  // 1 Sunday ... 7 Saturday
        std::vector<int> monthDays;
        long today;
        long next;  // 0: no next run, the task is deactivated
    };
    // The next run lies strictly after today: a task for Mondays finished on Monday goes to
    // kMonday + 7. Month days may stand in any order and with empty slots between them. A day the
    // month lacks runs over into the next one: from 10 April with days 31 and 5, the 31st becomes
    // 1 May, which comes before 5 May and is chosen.
    const Case cases[] = {
        {"MondayAndThursdayFinishedOnMonday", {2, 5}, {}, kMonday, kThursday},
        {"MondayAndThursdayFinishedOnThursday", {2, 5}, {}, kThursday, kMonday + 7},
        {"MondayOnlyFinishedOnMonday", {2}, {}, kMonday, kMonday + 7},
        {"SundayAndWednesdayPlannedOnWednesday", {1, 4}, {}, kMonday + 2, kSunday},
        {"SundayOnlyPlannedOnSunday", {1}, {}, kSunday, kSunday + 7},
        {"SaturdayPlannedOnSunday", {7}, {}, kSunday, kSunday + 6},
        {"Days15And1FinishedOnThe15th", {}, {15, 1}, rt::DATE(1, 15, 2024), rt::DATE(2, 1, 2024)},
        {"Days15And1FinishedOnThe10th", {}, {15, 1}, rt::DATE(1, 10, 2024), rt::DATE(1, 15, 2024)},
        {"Day31OnThe10thOfA30DayMonthCarriesOver", {}, {31, 5}, rt::DATE(4, 10, 2024), rt::DATE(5, 1, 2024)},
        {"Days3And15OnThe20thOfDecember", {}, {3, 15}, rt::DATE(12, 20, 2024), rt::DATE(1, 3, 2025)},
        {"EmptySlotsBetweenMonthDays", {}, {0, 20, 0, 0, 5}, rt::DATE(3, 5, 2024), rt::DATE(3, 20, 2024)},
        {"NoRepeatDeactivates", {}, {}, kMonday, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyTables();
        TaskBuffer t = task(260200);
        // Both a run-now request and a next run are filled in, so the checks can tell that
        // planning clears the first and replaces the second.
        t.RUNNOWDATE = static_cast<std::int32_t>(c.today);
        t.RUNNOWTIME = static_cast<std::int32_t>(kNine);
        t.RUNNEXTDATE = static_cast<std::int32_t>(c.today);
        t.RUNNEXTTIME = static_cast<std::int32_t>(kNine);
        // DAYS is indexed from 0 while the case table counts from 1 for Sunday, so Monday, 2 in
        // the table, sets DAYS[1].
        for (int d : c.weekdays) t.DAYS[d - 1] = 1;
        for (std::size_t i = 0; i < c.monthDays.size(); ++i)
            t.MONTHDAYS[i] = static_cast<std::uint8_t>(c.monthDays[i]);
        addTask(t);
        // Planning takes place at 10:30 while the schedule says kNine. The last run must take the
        // clock, and the next run must keep its own time of day.
        at(c.today, hours(10, 30));

        TaskBuffer copy = t;
        PlanNextRun(copy);
        const auto stored = storedTask(260200);
        ASSERT_TRUE(stored);
        // PlanNextRun changes the caller's buffer and the stored row alike, so both have to show
        // the same result. A caller that goes on with its buffer must not hold the old plan.
        for (const TaskBuffer* r : std::initializer_list<const TaskBuffer*>{&copy, &*stored}) {
            EXPECT_EQ(+r->RUNNEXTDATE, c.next);
            // Without a next date the time is cleared as well and the task is switched off. A date
            // of 0 on an active task would make it due at once, again and again.
            EXPECT_EQ(+r->RUNNEXTTIME, c.next ? kNine : 0);
            EXPECT_EQ(+r->ACTIVE, c.next ? 1 : 0);
            EXPECT_EQ(+r->RUNNOWDATE, 0);
            EXPECT_EQ(+r->RUNNOWTIME, 0);
            EXPECT_EQ(+r->LASTRUNDATE, c.today);
            EXPECT_EQ(+r->LASTRUNTIME, hours(10, 30));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The open-job counter

TEST_F(TaskEngine, OpenJobCounterCountsOpenWindowsAndNeverGoesBelowZero) {
    struct Case {
        const char* name;
        std::vector<int> operations;
        int open;  // what operation 13 answers after them
    };
    // Operation 12 adds an open window, 14 takes one away and 13 answers the count. In {14, 14,
    // 12} the two early closings stop at 0, so the opening gives 1; a plain sum would give -1.
    const Case cases[] = {
        {"NoneOpen", {}, 0},
        {"OneOpened", {12}, 1},
        {"OpenedAndClosed", {12, 14}, 0},
        {"TwoOpenedOneClosed", {12, 12, 14}, 1},
        {"ClosedBeforeAnyOpenedDoesNotCount", {14, 14, 12}, 1},
        {"ClosedMoreOftenThanOpened", {12, 14, 14}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter outlives a case, so it has to be reset before the next list of operations.
        clearEngine();
        for (int op : c.operations) EXPECT_EQ(NextTask(static_cast<std::uint8_t>(op)), 0);
        EXPECT_EQ(NextTask(13), c.open);
    }
}

// ---------------------------------------------------------------------------------------------
// A whole run

TEST_F(TaskEngine, ScheduledRunReplaysItsProceduresThenItsStepsAndLogsEachLink) {
    // The frame collects the events the engine posts. Each take() hands over those posted since
    // the one before, so the comparisons below check one link of the chain at a time.
    Frame frame;
    ASSERT_EQ(frame.thread(), 1);
    addDatabase(250010, 10, 0);
    // The last argument is the index type. It is set for 250005 and 0 for 250010, which is why a
    // single indexing step is expected at the end.
    addDatabase(250005, 5, 1);
    TaskBuffer t = task(260300, 1, 1, 1, 1);
    t.RUNNEXTDATE = static_cast<std::int32_t>(kMonday);
    t.RUNNEXTTIME = static_cast<std::int32_t>(kNine);
    t.DAYS[1] = 1;  // Mondays
    addTask(t);
    // The procedures go in as 301, 300 and later 302, so that running them as 300, 301, 302 proves
    // an order by identifier and not by position in the table.
    addProcedure(301, 250005);
    addProcedure(300, 250010);
    addTaskProcedure(260300, 301);
    addTaskProcedure(260300, 300);
    // Results of an earlier run, and an earlier run in the log.
    {
        // This row carries leftover values, 77 and 2, which the start of the run has to set back
        // to 0.
        TaskBatchBuffer old{260300, 302, 77, 2};
        addRow(TABLE::TaskBatch, TIM, old);
        addProcedure(302);
        TaskLogBuffer earlier{};
        // The highest log number so far is 6, so the new run has to be logged as 7.
        earlier.TASKLOGID = 6;
        earlier.TASKID = 260300;
        addRow(TABLE::TaskLog, TLO, earlier);
    }

    long clock = kNine + 100;
    // One tick moves the clock on by 1000 hundredths, ten seconds. The distinct times let the log
    // checks tell which call wrote which time.
    auto tick = [&] { at(kMonday, clock += 1000); };
    at(kMonday, clock);
    TaskBuffer due{};
    ASSERT_EQ(FindDueTask(due), 1);
    Mem.DoTask = 2;
    // The clock is moved on between the due check and the start, so the logged start can be told
    // apart from the time the task was found due.
    const long started = clock += 1000;
    at(kMonday, started);
    {
        rt::RuntimeLockGuard guard;
        // Operation 15 makes the task current, resets the results of its procedures, opens the log
        // row and posts the event for the first import.
        NextTask(15, due);
    }
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::RunNextBatch});
    EXPECT_EQ(CurrentTaskRun(), 7u);
    for (const TaskBatchBuffer& r : taskProcedures()) {
        EXPECT_EQ(+r.RESULTCODE, 0);
        EXPECT_EQ(+r.EVENTTIME, 0);
    }

    // The procedures in the order of their identifiers, each through the Import Wizard.
    std::vector<std::uint32_t> imported;
    const std::uint8_t results[] = {1, 2, 1};
    // Databases touched by each import, with 0 for none. 250010 is registered by two imports and
    // must still get one step of each type.
    const std::uint32_t touched[][2] = {{250010, 0}, {250005, 250010}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        // RunNextBatch makes a procedure current and asks for the wizard; SetBatchResult stores
        // its result and asks for RunNextBatch again. The test stands in for the wizard between
        // the two calls.
        RunNextBatch();
        EXPECT_EQ(frame.take(), std::vector<int>{EVENT::RunImportWizard});
        BatchBuffer current{};
        NextTask(18, current);
        imported.push_back(current.ID);
        tick();
        for (std::uint32_t db : touched[i])
            if (db) CleanUp(2, 0, 0, 0, db);
        SetBatchResult(results[i], 40 + i);
        EXPECT_EQ(frame.take(), std::vector<int>{EVENT::RunNextBatch});
        tick();
    }
    EXPECT_EQ(imported, (std::vector<std::uint32_t>{300, 301, 302}));
    const long importsDone = clock;
    // With no procedure left, the same call ends the imports: it plans the task, clears the
    // current one and posts TaskImportsDone.
    RunNextBatch();
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::TaskImportsDone});
    TaskBuffer current{};
    NextTask(16, current);
    EXPECT_EQ(+current.ID, 0u);
    // A late repeat finds no current task and does nothing.
    RunNextBatch();
    EXPECT_EQ(frame.take(), std::vector<int>{});

    // The task keeps the run's result and its next Monday.
    auto stored = storedTask(260300);
    ASSERT_TRUE(stored);
    // The imports reported 1, 2, 1. The 2 has to survive the later 1, so that one failed import
    // marks the whole task.
    EXPECT_EQ(+stored->RESULTCODE, 2);
    EXPECT_EQ(+stored->RUNNEXTDATE, kMonday + 7);
    EXPECT_EQ(+stored->RUNNEXTTIME, kNine);
    EXPECT_EQ(+stored->LASTRUNDATE, kMonday);
    // Without a run-now request the last run takes the clock at planning time, here the end of the
    // imports. RunNowRequestKeepsTheScheduleOrRunsOnce expects the logged start instead.
    EXPECT_EQ(+stored->LASTRUNTIME, importsDone);
    EXPECT_EQ(+stored->ACTIVE, 1);
    const auto rowsAfter = taskProcedures();
    ASSERT_EQ(rowsAfter.size(), 3u);
    EXPECT_EQ(+rowsAfter[0].RESULTCODE, 1);
    EXPECT_EQ(+rowsAfter[0].EVENTTIME, 40);
    EXPECT_EQ(+rowsAfter[1].RESULTCODE, 2);
    EXPECT_EQ(+rowsAfter[1].EVENTTIME, 0);  // seconds only count for an import that succeeded
    EXPECT_EQ(+rowsAfter[2].RESULTCODE, 1);

    // The steps: all merges, then all purges, then the indexing; counting is part of purging.
    tick();
    const long stepsStart = clock;
    // Operation 3 builds the step list from the task's flags and the registered databases, posts
    // the event of the first step and returns its type.
    const std::uint8_t first = CleanUp(3);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::TaskDuplicates});
    std::vector<std::pair<int, std::uint32_t>> steps;
    // The third report, the purge of 250005, gives 2 and the fourth, the purge of 250010, gives 1.
    // Both belong to one log item, which must keep the 2.
    const std::uint8_t stepResults[] = {1, 1, 2, 1, 1};
    // Indexed by step type, of which 6 is the highest here, so seven elements are needed.
    long lastOfType[7] = {};
    for (std::uint8_t type = first; type != TaskStep::RunOver && steps.size() < 10;) {
        BatchBuffer step{};
        NextTask(18, step);
        steps.emplace_back(type, +step.DATABASE);
        tick();
        lastOfType[type] = clock;
        type = CleanUp(4, stepResults[steps.size() - 1], 5, type, step.DATABASE);
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, std::uint32_t>>{
                         {6, 250005}, {6, 250010}, {2, 250005}, {2, 250010}, {4, 250005}}));
    EXPECT_EQ(frame.take(), std::vector<int>{});  // the step windows post the next step's event

    // One log item per procedure and one per step type, each finished with its last report.
    const auto logged = items();
    ASSERT_EQ(logged.size(), 6u);
    struct Item {
        std::uint32_t type, batch;
        long startTime, finishTime;
        std::uint8_t result;
    };
    // Every pass of the import loop ticks twice, so the starts lie 2000 apart. An item is finished
    // by the following RunNextBatch and not by SetBatchResult: the first runs from started to
    // started + 2000, although its result came at started + 1000.
    const long importStart[] = {started, started + 2000, started + 4000};
    // The items come sorted by type and procedure, not by time: type 6 stands last but ran before
    // 2 and 4. A step type starts at the moment the last report of the previous type arrives, so
    // type 2 begins at lastOfType[6].
    const Item want[] = {
        {1, 300, importStart[0], importStart[0] + 2000, 1},
        {1, 301, importStart[1], importStart[1] + 2000, 2},
        {1, 302, importStart[2], importStart[2] + 2000, 1},
        {2, 0, lastOfType[6], lastOfType[2], 2},
        {4, 0, lastOfType[2], lastOfType[4], 1},
        {6, 0, stepsStart, lastOfType[6], 1},
    };
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(+logged[i].TASKLOGID, 7u);
        EXPECT_EQ(+logged[i].TYPE, want[i].type);
        EXPECT_EQ(+logged[i].BATCHID, want[i].batch);
        EXPECT_EQ(+logged[i].DATESTARTED, kMonday);
        EXPECT_EQ(+logged[i].TIMESTARTED, want[i].startTime);
        EXPECT_EQ(+logged[i].DATEFINISHED, kMonday);
        EXPECT_EQ(+logged[i].TIMEFINISHED, want[i].finishTime);
        EXPECT_EQ(+logged[i].RESULTCODE, want[i].result);
    }
    const auto logRuns = runs();
    ASSERT_EQ(logRuns.size(), 2u);
    EXPECT_EQ(+logRuns[1].TASKLOGID, 7u);
    EXPECT_EQ(+logRuns[1].TASKID, 260300u);
    EXPECT_EQ(+logRuns[1].DATESTARTED, kMonday);
    EXPECT_EQ(+logRuns[1].TIMESTARTED, started);
    EXPECT_EQ(+logRuns[1].DATEFINISHED, kMonday);
    EXPECT_EQ(+logRuns[1].TIMEFINISHED, lastOfType[4]);
    // The run's own row also keeps the worst result, although the last step reported 1.
    EXPECT_EQ(+logRuns[1].RESULTCODE, 2);
    EXPECT_EQ(Mem.DoTask, 2);  // the frame sets it back on EVENT::TasksDone
}

TEST_F(TaskEngine, CleanUpStepsOnATableOfTasksAndDatabases) {
    Frame frame;
    struct Db {
        std::uint32_t id;
        int indexType;  // -1: not in the database list
    };
    struct Case {
        const char* name;
        std::uint8_t dupElim, purge, count, index;
        std::vector<Db> touched;  // in the order the imports register them
        std::vector<std::pair<int, std::uint32_t>> steps;
    };
    // The steps depend on the flags and on the set of touched databases, not on the order of
    // registering: 250020, 250010, 250020 gives 250010 and then 250020, once per type. Counting
    // becomes a step of its own when purging is off, and indexing needs a database that is listed
    // with an index type.
    const Case cases[] = {
        {"TwoDatabasesMergedThenPurgedInIdentifierOrder",
         1,
         1,
         0,
         0,
         {{250020, 0}, {250010, 0}, {250020, 0}},
         {{6, 250010}, {6, 250020}, {2, 250010}, {2, 250020}}},
        {"CountIsAStepWithoutPurging", 0, 0, 1, 0, {{250010, 0}}, {{5, 250010}}},
        {"CountIsNoStepBesidePurging", 0, 1, 1, 0, {{250010, 0}}, {{2, 250010}}},
        {"IndexOnlyWhereTheDatabaseIsIndexed", 0, 0, 0, 1, {{250010, 0}, {250020, 3}}, {{4, 250020}}},
        {"DatabaseMissingFromTheListIsNotIndexed", 1, 0, 0, 1, {{250030, -1}}, {{6, 250030}}},
        {"AllFourOverTwoDatabases",
         1,
         1,
         1,
         1,
         {{250020, 1}, {250010, 1}},
         {{6, 250010}, {6, 250020}, {2, 250010}, {2, 250020}, {4, 250010}, {4, 250020}}},
        {"NoFlagsNothingToDo", 0, 0, 0, 0, {{250010, 1}}, {}},
        {"NoDatabaseTouched", 1, 1, 1, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyTables();
        std::vector<std::uint32_t> listed;
        for (const Db& d : c.touched) {
            // A case may name a database twice, as a second import would, but its row in the list
            // may be added just once; those with -1 stay out of the list.
            if (d.indexType < 0 || std::find(listed.begin(), listed.end(), d.id) != listed.end()) continue;
            addDatabase(d.id, d.id - 250000, static_cast<std::uint8_t>(d.indexType));
            listed.push_back(d.id);
        }
        Mem.DoTask = 2;
        // The task is not added to the table here, so the flags can come only from the buffer
        // handed over at the start of the run.
        TaskBuffer t = task(260400, c.dupElim, c.purge, c.count, c.index);
        {
            rt::RuntimeLockGuard guard;
            NextTask(15, t);
        }
        frame.take();
        for (const Db& d : c.touched) CleanUp(2, 0, 0, 0, d.id);
        const std::uint8_t first = CleanUp(3);
        // With no steps to do, building the list ends the run itself: TasksDone is posted and
        // RunOver returned, and no step window is asked for.
        const int firstEvent = c.steps.empty() ? EVENT::TasksDone : TaskStepEvent(first);
        EXPECT_EQ(frame.take(), std::vector<int>{firstEvent});
        if (c.steps.empty()) {
            EXPECT_EQ(first, TaskStep::RunOver);
        } else {
            EXPECT_EQ(runSteps(first), c.steps);
        }
        // Building again in the same run does nothing.
        EXPECT_EQ(CleanUp(3), 0);
        EXPECT_EQ(frame.take(), std::vector<int>{});
        // One item per step type.
        std::vector<std::uint32_t> types;
        for (const TaskLogItemBuffer& i : items()) types.push_back(+i.TYPE);
        std::vector<std::uint32_t> wantTypes;
        for (const auto& s : c.steps)
            if (wantTypes.empty() || wantTypes.back() != static_cast<std::uint32_t>(s.first))
                wantTypes.push_back(static_cast<std::uint32_t>(s.first));
        // The steps run in the order 6, 2, 4 while the items come back by ascending type. Equal
        // types stand next to each other in the steps, so comparing with the last one is enough to
        // drop repeats.
        std::sort(wantTypes.begin(), wantTypes.end());
        EXPECT_EQ(types, wantTypes);
        clearEngine();
    }
}

TEST_F(TaskEngine, StepReportedForAnotherDatabaseDoesNotStartAgain) {
    Frame frame;
    Mem.DoTask = 2;
    TaskBuffer t = task(260500, 1);
    NextTask(15, t);
    CleanUp(2, 0, 0, 0, 250010);
    CleanUp(2, 0, 0, 0, 250020);
    ASSERT_EQ(CleanUp(3), TaskStep::Duplicates);
    // The step window could not make its database active and reports for the one that was.
    EXPECT_EQ(CleanUp(4, 1, 3, TaskStep::Duplicates, 1), TaskStep::Duplicates);
    BatchBuffer step{};
    NextTask(18, step);
    EXPECT_EQ(+step.DATABASE, 250020u);
    // A report without a result moves on as well.
    EXPECT_EQ(CleanUp(4, 0, 0, TaskStep::Duplicates, 250020), TaskStep::RunOver);
    // Going on without a report (5) passes the current step by.
    clearEngine();
    Mem.DoTask = 2;
    NextTask(15, t);
    CleanUp(2, 0, 0, 0, 250010);
    CleanUp(2, 0, 0, 0, 250020);
    ASSERT_EQ(CleanUp(3), TaskStep::Duplicates);
    EXPECT_EQ(CleanUp(5), TaskStep::Duplicates);
    NextTask(18, step);
    EXPECT_EQ(+step.DATABASE, 250020u);
    EXPECT_EQ(CleanUp(5), TaskStep::RunOver);
}

TEST_F(TaskEngine, AProcedureDeletedFromTheListEndsTheImports) {
    Frame frame;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> missing;
        std::vector<std::uint32_t> imported;
        bool logged;  // the run has its TaskLog row
    };
    // The deleted procedure is still assigned to the task. Meeting it ends the imports, so with
    // 301 gone 302 does not run either. With 300 gone nothing is imported, yet the run has its log
    // row.
    const Case cases[] = {
        {"SecondOfThreeDeleted", {301}, {300}, true},
        {"FirstDeleted", {300}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyTables();
        clearEngine();
        addTask(task(260600));
        for (std::uint32_t id : {300u, 301u, 302u}) {
            addProcedure(id);
            addTaskProcedure(260600, id);
        }
        for (std::uint32_t id : c.missing) removeProcedure(id);
        at(kMonday, kNoon);
        Mem.DoTask = 2;
        TaskBuffer t = task(260600);
        NextTask(15, t);
        frame.take();
        std::vector<std::uint32_t> imported;
        // Three procedures need at most four calls, the last of which ends the imports; the limit
        // of five stops a chain that does not end.
        for (int guard = 0; guard < 5; ++guard) {
            RunNextBatch();
            const std::vector<int> posted = frame.take();
            if (posted != std::vector<int>{EVENT::RunImportWizard}) {
                EXPECT_EQ(posted, std::vector<int>{EVENT::TaskImportsDone});
                break;
            }
            BatchBuffer b{};
            NextTask(18, b);
            imported.push_back(b.ID);
            SetBatchResult(1, 1);
            frame.take();
            at(kMonday, kNoon + 100 * (guard + 1));
        }
        EXPECT_EQ(imported, c.imported);
        EXPECT_EQ(items().size(), c.imported.size());
        // The last import has no successor to finish its item, so the call that ends the run early
        // has to do it.
        for (const TaskLogItemBuffer& i : items()) EXPECT_NE(+i.DATEFINISHED, 0);
        EXPECT_EQ(runs().size(), c.logged ? 1u : 0u);
        // The run ended normally: the task was planned (no repeat: deactivated).
        const auto stored = storedTask(260600);
        ASSERT_TRUE(stored);
        EXPECT_EQ(+stored->ACTIVE, 0);
        EXPECT_EQ(+stored->LASTRUNDATE, kMonday);
    }
}

TEST_F(TaskEngine, RunNowRequestKeepsTheScheduleOrRunsOnce) {
    Frame frame;
    struct Case {
        const char* name;
        long nextDate;
        std::uint8_t active;  // after the run
        long nextTime;
    };
    // A run-now request on Monday leaves the planned Thursday in place. Without a next date there
    // is nothing to go back to, and the task is switched off after this one run.
    const Case cases[] = {
        {"RunNowBesideASchedule", kThursday, 1, kNine},
        {"RunNowOnly", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyTables();
        clearEngine();
        TaskBuffer t = task(260700);
        t.RUNNOWDATE = static_cast<std::int32_t>(kMonday);
        t.RUNNOWTIME = static_cast<std::int32_t>(kNine);
        t.RUNNEXTDATE = static_cast<std::int32_t>(c.nextDate);
        t.RUNNEXTTIME = static_cast<std::int32_t>(c.nextDate ? kNine : 0);
        if (c.nextDate) t.DAYS[4] = 1;  // Thursdays
        addTask(t);
        addProcedure(300);
        addTaskProcedure(260700, 300);
        at(kMonday, hours(10));
        Mem.DoTask = 2;
        NextTask(15, t);
        RunNextBatch();
        at(kMonday, hours(11));
        SetBatchResult(1, 3600);
        RunNextBatch();
        // The events are taken once at the end, so this compares the whole chain: start, wizard,
        // result, end of the imports.
        EXPECT_EQ(frame.take(), (std::vector<int>{EVENT::RunNextBatch, EVENT::RunImportWizard,
                                                  EVENT::RunNextBatch, EVENT::TaskImportsDone}));
        const auto stored = storedTask(260700);
        ASSERT_TRUE(stored);
        EXPECT_EQ(+stored->RUNNOWDATE, 0);
        EXPECT_EQ(+stored->RUNNOWTIME, 0);
        EXPECT_EQ(+stored->RUNNEXTDATE, c.nextDate);
        EXPECT_EQ(+stored->RUNNEXTTIME, c.nextTime);
        EXPECT_EQ(+stored->ACTIVE, c.active);
        EXPECT_EQ(+stored->RESULTCODE, 1);
        // The last run is the run's logged start, not its end.
        EXPECT_EQ(+stored->LASTRUNDATE, kMonday);
        EXPECT_EQ(+stored->LASTRUNTIME, hours(10));
    }
}

TEST_F(TaskEngine, CancelledRunDeactivatesTheTaskAndFinishesItsLog) {
    Frame frame;
    TaskBuffer t = task(260800, 1, 1);
    t.RUNNOWDATE = static_cast<std::int32_t>(kMonday);
    t.RUNNOWTIME = static_cast<std::int32_t>(kNine);
    t.RUNNEXTDATE = static_cast<std::int32_t>(kThursday);
    t.RUNNEXTTIME = static_cast<std::int32_t>(kNine);
    t.DAYS[4] = 1;
    addTask(t);
    addProcedure(300);
    addTaskProcedure(260800, 300);
    at(kMonday, kNoon);
    Mem.DoTask = 2;
    NextTask(15, t);
    RunNextBatch();
    frame.take();

    // The wizard cannot run the procedure: mode 6. Nothing of the import chain goes on.
    Mem.DoTask = 6;
    at(kMonday, kNoon + 500);
    SetBatchResult(1, 9);
    NextTask(10);
    RunNextBatch();
    EXPECT_EQ(frame.take(), std::vector<int>{});
    EXPECT_EQ(+taskProcedures().at(0).RESULTCODE, 0);

    // Operation 6 closes the cancelled run: it switches the task off, drops the run-now request,
    // finishes the log row and posts TasksDone. The weekly schedule stays in the row but does not
    // keep the task active.
    EXPECT_EQ(CleanUp(6), TaskStep::RunOver);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::TasksDone});
    const auto stored = storedTask(260800);
    ASSERT_TRUE(stored);
    EXPECT_EQ(+stored->ACTIVE, 0);
    EXPECT_EQ(+stored->RUNNOWDATE, 0);
    EXPECT_EQ(+stored->RUNNOWTIME, 0);
    EXPECT_EQ(+stored->RUNNEXTDATE, kThursday);  // the rest of the row as it was
    const auto logRuns = runs();
    ASSERT_EQ(logRuns.size(), 1u);
    EXPECT_EQ(+logRuns[0].TIMEFINISHED, kNoon + 500);
    EXPECT_EQ(+logRuns[0].RESULTCODE, 0);  // nothing was reported
    BatchBuffer current{};
    NextTask(18, current);
    EXPECT_EQ(+current.ID, 0u);
}

TEST_F(TaskEngine, CleanUpDoesNothingOutsideARun) {
    Frame frame;
    ASSERT_EQ(Mem.DoTask, 0);
    // With DoTask at 0 no run is on, and each of the six operations has to return 0 without
    // posting or logging.
    for (int op = 1; op <= 6; ++op) EXPECT_EQ(CleanUp(static_cast<std::uint8_t>(op)), 0);
    EXPECT_EQ(frame.take(), std::vector<int>{});
    EXPECT_TRUE(items().empty());
}

TEST_F(TaskEngine, ImportItemsStartedInOneHundredthAreBothLogged) {
    addTask(task(260900));
    for (std::uint32_t id : {300u, 301u}) {
        addProcedure(id);
        addTaskProcedure(260900, id);
    }
    at(kMonday, kNoon);  // the clock stands still for the whole run
    Mem.DoTask = 2;
    TaskBuffer t = task(260900);
    NextTask(15, t);
    RunNextBatch();
    SetBatchResult(1, 0);
    RunNextBatch();
    SetBatchResult(1, 0);
    // This third call finds no procedure left and finishes the second item.
    RunNextBatch();
    const auto logged = items();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(+logged[0].BATCHID, 300u);
    EXPECT_EQ(+logged[0].TIMESTARTED, kNoon);
    EXPECT_EQ(+logged[1].BATCHID, 301u);
    // With the clock standing still both items would start at kNoon. The second is logged one
    // hundredth later, which keeps the two rows apart.
    EXPECT_EQ(+logged[1].TIMESTARTED, kNoon + 1);
    EXPECT_EQ(+logged[0].RESULTCODE, 1);
    EXPECT_EQ(+logged[1].RESULTCODE, 1);
}

TEST_F(TaskEngine, DispatcherCode208RunsTheNextProcedureOnTheCallersThread) {
    Frame frame;
    addTask(task(260001));
    addProcedure(300);
    addTaskProcedure(260001, 300);
    Mem.DoTask = 2;
    TaskBuffer t = task(260001);
    frame.run([&] { NextTask(15, t); });
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::RunNextBatch});
    // Called, not started: the procedure is current as soon as SemaFore returns.
    BatchBuffer current{};
    // Reading the current procedure inside the same call, before control returns to the frame,
    // shows that code 208 has already done its work.
    frame.run([&] {
        EXPECT_EQ(SemaFore(208), 0);
        NextTask(18, current);
    });
    EXPECT_EQ(+current.ID, 300u);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::RunImportWizard});
    // A single thread at the end confirms that the dispatcher started none for this code.
    EXPECT_EQ(rt::threadCount(), 1u);
}

}  // namespace
