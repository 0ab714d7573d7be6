#pragma once
// The engine of a scheduled run. A task (Task, with its import procedures in TaskBatch and Batch)
// runs unattended: first each of its import procedures through the Import Wizard, then the
// clean-up steps for every database the imports touched, with a log of the run (TaskLog) and of
// each step (TaskLogItem). The windows that do the work are chained by the events of events.h,
// posted to the frame (thread 1), which starts the next link's window on each:
//
//   due check: FindDueTask -> Mem.DoTask 1, StartTask -> countdown -> Mem.DoTask 2, NextTask 15
//   RunNextBatch -> RunImportWizard -> import: CleanUp 2 per database, SetBatchResult -> RunNextBatch
//   ... no procedure left -> TaskImportsDone -> CleanUp 3 -> the first step's event
//   step window (or the frame, for a step whose database is no longer listed, with an error):
//     ReportTaskStep -> CleanUp 4 -> the next step's event, or TasksDone on 14
//   a cancelled step (Mem.DoTask 6): TaskCleanUpDone -> CleanUp 6 -> TasksDone -> Mem.DoTask 0
//
// Result codes everywhere: 0 not run, 1 OK, 2 error; folding keeps the first non-zero result and
// lets an error replace an OK. The run state is process-wide without a lock of its own: every
// link runs on thread 1 or on the one step window open at a time, under the runtime lock.
// Writes report through UppDat mode 7, which shows no box in a scheduled run.
//
// Records travel as (buffer, length): a copy in or out takes at most `length` bytes and at most
// the record's own size; a shorter copy in leaves the rest cleared.

#include <cstddef>
#include <cstdint>

#include "library/tables/tables.h"

// Step codes: TLI.TYPE, the step CleanUp hands out, and the event that starts each step.
namespace TaskStep {
constexpr std::uint8_t Import = 1;      // one import procedure: EVENT::RunImportWizard
constexpr std::uint8_t Purge = 2;       // TAS.DOPURGE: EVENT::TaskPurge
constexpr std::uint8_t Index = 4;       // TAS.DOINDEX, databases with FOR.INDEXTYPE: EVENT::TaskIndex
constexpr std::uint8_t Count = 5;       // TAS.DOCOUNT without purging: EVENT::TaskCount
constexpr std::uint8_t Duplicates = 6;  // TAS.DODUPELIM: EVENT::TaskDuplicates
constexpr std::uint8_t RunOver = 14;    // CleanUp's answer when no step is left
}  // namespace TaskStep

// The event that starts a step of that type; 0 for any other number.
int TaskStepEvent(std::uint8_t stepType);

// The run state. Operations:
//   10 post EVENT::RunNextBatch to thread 1, unless Mem.DoTask is 6
//   11 clear the current task, procedure and task-procedure row
//   12 open-job counter plus 1; 13 returns 1 while it is above 0; 14 minus 1, never below 0
//   15 start a run of the task in the buffer (its TaskBatch results cleared under a five-second
//      lock, the run number drawn from TaskLog, CleanUp 1, EVENT::RunNextBatch posted)
//   16 copy the current task out
//   17 set the current procedure (a Batch record; during clean-up TYPE and DATABASE describe the
//      step), 18 copy it out
//   19 set the current task-procedure row (a TaskBatch record), 20 copy it out
// The open-job counter counts the windows that must not run beside a task (the Import Wizard, the
// preferences, the task and procedure lists, the merge window, the database forms). Returns 0,
// except for operation 13.
std::uint8_t NextTask(std::uint8_t operation, void* buffer = nullptr, std::size_t length = 0);
template <class Record>
std::uint8_t NextTask(std::uint8_t operation, Record& record) {
    return NextTask(operation, &record, sizeof record);
}

// The run number of the current or last run (TLO.TASKLOGID), 0 before the first.
std::uint32_t CurrentTaskRun();

// The first task, in file order, that is due now (the test clock's now in tests): active, with at
// least one TaskBatch row, and either with a run-now request of today or yesterday (due when its
// time is set) or with its next run reached (a next run date of 0 counts as reached). Returns 1
// and copies it into the buffer, else 0. Opens and closes Task and TaskBatch.
std::uint8_t FindDueTask(void* buffer, std::size_t length);
inline std::uint8_t FindDueTask(TaskBuffer& task) { return FindDueTask(&task, sizeof task); }

// Moves the task to its next run after today: the earliest flagged weekday (never today itself),
// else the next of its month days (in the following month when none is still to come this month),
// else none, which deactivates it. The run-now request is cleared and the last run set to now. The
// buffer receives the result and the task's row is held and written with it.
void PlanNextRun(void* task, std::size_t length);
inline void PlanNextRun(TaskBuffer& task) { PlanNextRun(&task, sizeof task); }

// Starts the current task's next import procedure (posting EVENT::RunImportWizard), or, when none
// is left or the next one no longer exists, ends the import part: stores the run's result in the
// task, reschedules it, clears the run state and posts EVENT::TaskImportsDone. Nothing in mode 6,
// nor without a current task.
void RunNextBatch();

// Stores the result (1 OK, 2 error) and, for an OK, the seconds of the current procedure's import,
// then asks for the next procedure (NextTask 10). Called by the import when it ends in a scheduled
// run. Nothing in mode 6.
void SetBatchResult(std::uint8_t result, std::int32_t seconds);

// The current procedure could not run: its TaskBatch row gets result 2 and its import log item
// finishes with 2, so the run's log says Error. Posts nothing; the caller winds the run up.
void FailBatch();

// The clean-up steps. Returns 0 at once while Mem.DoTask is 0. Operations:
//   1 begin a run of the task in the buffer: both queues emptied
//   2 register `database` as touched by an import (each database once)
//   3 build the steps, once per run: for each database in order of its identifier, by the task's
//     flags, duplicate merging, purging, counting (only without purging, which counts as well) and
//     word indexing (only where FOR.INDEXTYPE is set); all merges run first, then the purges, the
//     counts and the indexing. Starts the first step and posts its event, or winds up and posts
//     EVENT::TasksDone.
//   4 the step `stepType` of `database` reports `result` and `seconds` (a report naming another
//     database counts for the step started last); starts the next step
//   5 passes the step started last by without a result and starts the next one
//   6 winds the run up and posts EVENT::TasksDone
// Starting a step makes it the current procedure (NextTask 17) and returns its type; the caller of
// 4 and 5 posts its event. Each step type gets one TaskLogItem per run, started with its first
// database and finished with its last. Winding up finishes the run's TaskLog row (the folded
// result of its items), deactivates the task in mode 6, clears the run state and returns 14.
std::uint8_t CleanUp(std::uint8_t operation, const void* task, std::size_t length, std::uint8_t result,
                     std::int32_t seconds, std::uint8_t stepType, std::uint32_t database);
inline std::uint8_t CleanUp(std::uint8_t operation, const TaskBuffer& task) {
    return CleanUp(operation, &task, sizeof task, 0, 0, 0, 0);
}
inline std::uint8_t CleanUp(std::uint8_t operation, std::uint8_t result = 0, std::int32_t seconds = 0,
                            std::uint8_t stepType = 0, std::uint32_t database = 0) {
    return CleanUp(operation, nullptr, 0, result, seconds, stepType, database);
}

// The end of a step's window in a scheduled run: reports `result` and `seconds` for the current
// step (CleanUp 4) and posts the next step's event to thread 1, or EVENT::TasksDone when the run is
// over. Nothing outside a run.
void ReportTaskStep(std::uint8_t result, std::int32_t seconds);

// Makes the database of the current procedure (during clean-up the step's database) the active
// database from its Forums row, without testing its directory; a missing row changes nothing.
void SelectBatchDatabase();
// The same, telling whether the row was found.
bool ActivateBatchDatabase();

// The due check, the runtime's idle procedure every 15 seconds on the frame's thread: unless a run
// is under way, a job window is open, the task manager is deactivated (display item 48), a
// postponement has not passed or the clock lies inside the blocked daily period (items 46 to 47),
// a due task sets Mem.DoTask to 1 and posts EVENT::StartTask to thread 1.
void CheckTaskDue();

// The postponement that the countdown window sets: no task starts before this date and time.
// 1 and 1 when there is none; 0 and 0 after loading.
extern std::int32_t TaskPostponeDate;
extern std::int32_t TaskPostponeTime;
