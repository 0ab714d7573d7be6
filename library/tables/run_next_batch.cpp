#include <limits>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/task_state.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/ui/events.h"

namespace {

// Task 26, Batch 34, TaskBatch 35, TaskLog 41, TaskLogItem 42.

void closeTables() {
    OP_CLOSE(0, TABLE::Task, TABLE::Batch, TABLE::TaskLogItem, TABLE::TaskLog, TABLE::TaskBatch);
}

// Finishes the log item of a procedure that has reported: the run's latest import item of that
// procedure, unless it is finished already.
void finishImportItem(std::uint32_t run, std::uint32_t batchId, std::uint8_t result) {
    TaskLogItem.lock(5);
    const bool locked = rt::errorCode() == 0;
    TLI = TaskLogItemBuffer{};
    TLI.TASKLOGID = run;
    TLI.TYPE = TaskStep::Import;
    TLI.DATESTARTED = std::numeric_limits<std::int32_t>::max();
    TLI.TIMESTARTED = std::numeric_limits<std::int32_t>::max();
    TaskLogItem.setFromBuffer(TaskLogItemBuffer::IDKEY);
    for (;;) {
        TaskLogItem.previous();
        if (rt::errorCode() != 0 || TLI.TASKLOGID != run || TLI.TYPE != TaskStep::Import) break;
        if (TLI.BATCHID != batchId) continue;
        if (TLI.DATEFINISHED == 0) {
            TLI.DATEFINISHED = static_cast<std::int32_t>(rt::TODAY());
            TLI.TIMEFINISHED = static_cast<std::int32_t>(rt::CLOCK());
            TLI.RESULTCODE = result;
            UppDat(TaskLogItem, 2, 7);
        }
        break;
    }
    if (locked) TaskLogItem.unlock();
}

void addRunLog(std::uint32_t run, std::uint32_t taskId) {
    TLO = TaskLogBuffer{};
    TLO.TASKLOGID = run;
    TLO.TASKID = taskId;
    TLO.DATESTARTED = static_cast<std::int32_t>(rt::TODAY());
    TLO.TIMESTARTED = static_cast<std::int32_t>(rt::CLOCK());
    UppDat(TaskLog, 1, 7);
}

// The end of the import part: the task keeps the run's result and gets its next run.
void endImports(TaskBuffer task, std::uint32_t run, std::uint8_t result) {
    task.RESULTCODE = result;
    if (task.RUNNOWDATE != 0 && task.RUNNOWTIME != 0) {
        // A run-now request leaves the schedule as it was; a task with no next run had its only run.
        if (task.RUNNEXTDATE == 0) {
            task.RUNNEXTTIME = 0;
            task.ACTIVE = 0;
        }
        task.RUNNOWDATE = 0;
        task.RUNNOWTIME = 0;
        TLO = TaskLogBuffer{};
        TLO.TASKLOGID = run;
        TaskLog.get(TaskLogBuffer::IDKEY);
        const bool logged = rt::errorCode() == 0;
        task.LASTRUNDATE = logged ? TLO.DATESTARTED : 0;
        task.LASTRUNTIME = logged ? TLO.TIMESTARTED : 0;
        WriteTaskRow(task);
    } else {
        PlanNextRun(task);
    }
    NextTask(11);
    rt::post(EVENT::TaskImportsDone, 0, 1);
}

}  // namespace

void RunNextBatch() {
    if (Mem.DoTask == 6) return;
    TaskBuffer task{};
    NextTask(16, task);
    // After the imports the run state holds no task: a late event must not plan a blank one.
    if (task.ID == 0) return;
    const std::uint32_t run = CurrentTaskRun();
    OP_CLOSE(1, TABLE::Task, TABLE::Batch, TABLE::TaskLogItem, TABLE::TaskLog, TABLE::TaskBatch);

    std::uint8_t result = 0;
    bool first = true;
    TIM = TaskBatchBuffer{};
    TIM.TASKID = task.ID;
    TaskBatch.setFromBuffer(TaskBatchBuffer::TASKKEY);
    for (;; first = false) {
        TaskBatch.next();
        if (rt::errorCode() != 0 || TIM.TASKID != task.ID) break;
        TaskBatchBuffer row = TIM;
        if (row.RESULTCODE != 0) {
            result = FoldResult(result, row.RESULTCODE);
            finishImportItem(run, row.BATCHID, row.RESULTCODE);
            continue;
        }
        if (first) addRunLog(run, task.ID);
        BAT = BatchBuffer{};
        BAT.ID = row.BATCHID;
        Batch.get(BatchBuffer::IDKEY);
        // A procedure deleted after it joined the task ends the imports here; no log item is
        // started for it, since none would ever be finished.
        if (rt::errorCode() != 0) break;
        BatchBuffer procedure = BAT;
        AddTaskLogItem(TaskStep::Import, row.BATCHID);
        NextTask(17, procedure);
        NextTask(19, row);
        rt::post(EVENT::RunImportWizard, 0, 1);
        closeTables();
        return;
    }
    endImports(task, run, result);
    closeTables();
}

void FailBatch() {
    TaskBatchBuffer row{};
    NextTask(20, row);
    if (row.TASKID == 0) return;
    OP_CLOSE(1, TABLE::TaskBatch, TABLE::TaskLogItem);
    TIM = row;
    if (HoldRec(TaskBatch, TaskBatchBuffer::TASKKEY, 1, {})) {
        TIM.RESULTCODE = 2;
        TIM.EVENTTIME = 0;
        UppDat(TaskBatch, 2, 7);
    }
    finishImportItem(CurrentTaskRun(), row.BATCHID, 2);
    OP_CLOSE(0, TABLE::TaskBatch, TABLE::TaskLogItem);
}
