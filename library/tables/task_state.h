#pragma once
// The run state of a scheduled run, shared by the engine's procedures (task_engine.h) and private
// to them. Process-wide, without a lock of its own (see task_engine.h).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/tables/tables.h"

struct TaskRunState {
    TaskBuffer task{};      // the current task
    BatchBuffer batch{};    // the current procedure, or during clean-up the current step
    TaskBatchBuffer row{};  // the current task-procedure row
    std::int32_t openJobs = 0;
    std::uint32_t run = 0;  // TLO.TASKLOGID of the current run
};

TaskRunState& RunState();

// Folds a result into a run's result: the first non-zero one stays, an error replaces an OK.
inline std::uint8_t FoldResult(std::uint8_t folded, std::uint8_t result) {
    if (folded == 0 || result == 2) return result == 0 ? folded : result;
    return folded;
}

// Copies at most `length` bytes in, clearing the rest of the record; null copies nothing.
template <class Record>
void CopyIn(Record& record, const void* buffer, std::size_t length) {
    if (!buffer) return;
    record = Record{};
    std::memcpy(&record, buffer, length < sizeof record ? length : sizeof record);
}
template <class Record>
void CopyOut(const Record& record, void* buffer, std::size_t length) {
    if (buffer) std::memcpy(buffer, &record, length < sizeof record ? length : sizeof record);
}

// Adds a TaskLogItem of the current run started now (TaskLogItem open). Two items of one type may
// start within the same hundredth of a second, which their unique key refuses: the later one then
// starts a hundredth later. 1 when it was added.
std::uint8_t AddTaskLogItem(std::uint32_t type, std::uint32_t batchId);

// Holds the task's row and writes `task` over it (Task open). 1 when written.
std::uint8_t WriteTaskRow(const TaskBuffer& task);
