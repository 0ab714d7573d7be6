/*
 * Writes a result code and a time into the TaskBatch row that NextTask(20) supplies, then calls
 * NextTask(10); with Mem.DoTask at 6 it does nothing.
 */
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"

void SetBatchResult(std::uint8_t result, std::int32_t seconds) {
    if (Mem.DoTask == 6) return;
    TaskBatchBuffer row{};
    NextTask(20, row);
    OP_CLOSE(1, TABLE::TaskBatch);
    // HoldRec finds the row through the key fields in TIM, so this copy must come first.
    TIM = row;
    if (HoldRec(TaskBatch, TaskBatchBuffer::TASKKEY, 1, {})) {
        TIM.RESULTCODE = result;
        // Only result 1 keeps its time: 90 seconds are stored as 90 with result 1, as 0 with
        // result 2.
        TIM.EVENTTIME = result == 1 ? seconds : 0;
        UppDat(TaskBatch, 2, 7);
    }
    OP_CLOSE(0, TABLE::TaskBatch);
    NextTask(10);
}
