// The record writes that the engine's procedures share.

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/task_state.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"

std::uint8_t AddTaskLogItem(std::uint32_t type, std::uint32_t batchId) {
    TLI = TaskLogItemBuffer{};
    TLI.TASKLOGID = RunState().run;
    TLI.TYPE = type;
    TLI.BATCHID = batchId;
    TLI.DATESTARTED = static_cast<std::int32_t>(rt::TODAY());
    TLI.TIMESTARTED = static_cast<std::int32_t>(rt::CLOCK());
    // Only items started in the same hundredth collide, so a few tries are enough.
    for (int tries = 0; tries < 100; ++tries) {
        TaskLogItem.add();
        if (rt::errorCode() != rt::err::kDuplicateKey) break;
        ++TLI.TIMESTARTED;
    }
    if (rt::errorCode() == 0) return 1;
    // Once more through the shared service, which reports the failure.
    return UppDat(TaskLogItem, 1, 7);
}

std::uint8_t WriteTaskRow(const TaskBuffer& task) {
    TAS = task;
    if (!HoldRec(Task, TaskBuffer::IDKEY, 1, {})) return 0;
    TAS = task;
    return UppDat(Task, 2, 7);
}
