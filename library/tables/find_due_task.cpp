/*
 * Finds the first task that should run now and hands its record to the caller. The scan passes
 * over inactive tasks, tasks without a batch record and tasks whose time has not come, and stops
 * at the first one left. It works through the shared record buffers TAS and TIM and overwrites
 * both.
 */
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/task_state.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"

namespace {

// Looks for one TaskBatch record of the task: the buffer is cleared except for the id, the key is
// positioned there, and the next record read is the task's own if it has any.
bool hasProcedures(std::uint32_t taskId) {
    TIM = TaskBatchBuffer{};
    TIM.TASKID = taskId;
    TaskBatch.setFromBuffer(TaskBatchBuffer::TASKKEY);
    TaskBatch.next();
    // Both tests are needed: without records for this task the read can succeed on a record of
    // another task.
    return rt::errorCode() == 0 && TIM.TASKID == taskId;
}

// A run-now request of today or yesterday decides alone, before the regular schedule is looked at;
// an older one is ignored and the next run date and time count.
bool due(const TaskBuffer& t, long today, long now) {
    // A run-now request is honoured on the day it was made and the day after, at once.
    if (t.RUNNOWDATE != 0 && (t.RUNNOWDATE == today || t.RUNNOWDATE == today - 1)) return t.RUNNOWTIME != 0;
    if (today < t.RUNNEXTDATE) return false;
    // The time matters only on the planned day itself. With a next run today at 500, a clock of
    // 499 is too early and 500 is due; from the following day on the task is due at any time.
    return !(today == t.RUNNEXTDATE && now < t.RUNNEXTTIME);
}

}  // namespace

// Returns 1 with the task copied to the buffer, or 0 with the buffer untouched. When several tasks
// are due, only the first in reading order is reported; the others have to wait for a later call.
std::uint8_t FindDueTask(void* buffer, std::size_t length) {
    OP_CLOSE(1, TABLE::Task, TABLE::TaskBatch);
    // Date and time are read once before the scan, so that all tasks are measured against the same
    // moment.
    const long today = rt::TODAY();
    const long now = rt::CLOCK();
    std::uint8_t found = 0;
    Task.set();
    for (;;) {
        Task.next();
        // The end of the table and a failed read both leave the loop here, and the tables are
        // still closed below.
        if (rt::errorCode() != 0) break;
        if (TAS.ACTIVE == 0) continue;
        // A copy of the record, so that the tests and the final CopyOut work on the same values
        // whatever happens to the shared buffer in between.
        const TaskBuffer task = TAS;
        // The batch lookup comes first, so a task with nothing to run is passed over even when its
        // time has come.
        if (!hasProcedures(task.ID) || !due(task, today, now)) continue;
        CopyOut(task, buffer, length);
        found = 1;
        break;
    }
    OP_CLOSE(0, TABLE::Task, TABLE::TaskBatch);
    return found;
}
