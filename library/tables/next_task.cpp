#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/task_state.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"

namespace {

// Task 26, TaskBatch 35, TaskLog 41.

// A new run starts every procedure of the task afresh.
void clearResults(std::uint32_t taskId) {
    OP_CLOSE(1, TABLE::TaskBatch);
    TaskBatch.lock(5);
    const bool locked = rt::errorCode() == 0;
    TaskBatch.stream();
    TIM = TaskBatchBuffer{};
    TIM.TASKID = taskId;
    TaskBatch.setFromBuffer(TaskBatchBuffer::TASKKEY);
    for (;;) {
        TaskBatch.next();
        if (rt::errorCode() != 0 || TIM.TASKID != taskId) break;
        TIM.EVENTTIME = 0;
        TIM.RESULTCODE = 0;
        UppDat(TaskBatch, 2, 7);
    }
    TaskBatch.flush();
    if (locked) TaskBatch.unlock();
    OP_CLOSE(0, TABLE::TaskBatch);
}

std::uint32_t nextRunNumber() {
    OP_CLOSE(1, TABLE::TaskLog);
    TaskLog.set(TaskLogBuffer::IDKEY);
    TaskLog.previous();
    const std::uint32_t run = rt::errorCode() == 0 ? TLO.TASKLOGID + 1 : 1;
    OP_CLOSE(0, TABLE::TaskLog);
    return run;
}

}  // namespace

TaskRunState& RunState() {
    static TaskRunState state;
    return state;
}

std::uint32_t CurrentTaskRun() { return RunState().run; }

int TaskStepEvent(std::uint8_t stepType) {
    switch (stepType) {
        case TaskStep::Import:
            return EVENT::RunImportWizard;
        case TaskStep::Purge:
            return EVENT::TaskPurge;
        case TaskStep::Index:
            return EVENT::TaskIndex;
        case TaskStep::Count:
            return EVENT::TaskCount;
        case TaskStep::Duplicates:
            return EVENT::TaskDuplicates;
        default:
            return 0;
    }
}

std::uint8_t NextTask(std::uint8_t operation, void* buffer, std::size_t length) {
    QY_REQUIRE_RUNTIME_LOCK();
    TaskRunState& s = RunState();
    switch (operation) {
        case 10:
            if (Mem.DoTask != 6) rt::post(EVENT::RunNextBatch, 0, 1);
            break;
        case 11:
            s.task = TaskBuffer{};
            s.batch = BatchBuffer{};
            s.row = TaskBatchBuffer{};
            break;
        case 12:
            ++s.openJobs;
            break;
        case 13:
            return s.openJobs != 0 ? 1 : 0;
        case 14:
            if (s.openJobs > 0) --s.openJobs;
            break;
        case 15:
            if (!buffer) break;
            CopyIn(s.task, buffer, length);
            clearResults(s.task.ID);
            s.run = nextRunNumber();
            CleanUp(1, s.task);
            rt::post(EVENT::RunNextBatch, 0, 1);
            break;
        case 16:
            CopyOut(s.task, buffer, length);
            break;
        case 17:
            CopyIn(s.batch, buffer, length);
            break;
        case 18:
            CopyOut(s.batch, buffer, length);
            break;
        case 19:
            CopyIn(s.row, buffer, length);
            break;
        case 20:
            CopyOut(s.row, buffer, length);
            break;
        default:
            break;
    }
    return 0;
}
