#include <algorithm>
#include <limits>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/task_state.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"

namespace {

struct Step {
    std::uint32_t database;
    std::uint8_t type;
    std::uint8_t order;  // the types' order in a run: merging, purging, counting, indexing
    bool reported = false;
    std::uint8_t result = 0;
    std::int32_t seconds = 0;
};

struct CleanUpState {
    TaskBuffer task{};
    bool built = false;
    std::vector<std::uint32_t> databases;  // sorted, each once
    std::vector<Step> steps;               // by order, then database
    std::size_t current = 0;               // the step started last, 1-based; 0 none
};

CleanUpState& state() {
    static CleanUpState s;
    return s;
}

std::uint8_t orderOf(std::uint8_t type) {
    switch (type) {
        case TaskStep::Duplicates:
            return 1;
        case TaskStep::Purge:
            return 2;
        case TaskStep::Count:
            return 3;
        default:
            return 4;
    }
}

void addStep(std::uint32_t database, std::uint8_t type) {
    std::vector<Step>& steps = state().steps;
    const Step step{database, type, orderOf(type)};
    auto at = std::upper_bound(steps.begin(), steps.end(), step, [](const Step& a, const Step& b) {
        return a.order != b.order ? a.order < b.order : a.database < b.database;
    });
    steps.insert(at, step);
}

void buildSteps() {
    CleanUpState& s = state();
    OP_CLOSE(1, TABLE::Forums);
    for (std::uint32_t id : s.databases) {
        FOR = ForumsBuffer{};
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        const std::uint8_t indexType = rt::errorCode() == 0 ? FOR.INDEXTYPE : 0;
        if (s.task.DODUPELIM) addStep(id, TaskStep::Duplicates);
        if (s.task.DOPURGE) addStep(id, TaskStep::Purge);
        if (s.task.DOCOUNT && !s.task.DOPURGE) addStep(id, TaskStep::Count);  // purging counts as well
        if (s.task.DOINDEX && indexType != 0) addStep(id, TaskStep::Index);
    }
    OP_CLOSE(0, TABLE::Forums);
    s.databases.clear();
}

// Sets TLI to the run's first (or, with `last`, its latest) item of a type; false when it has none.
bool findItem(std::uint32_t run, std::uint8_t type, bool last) {
    TLI = TaskLogItemBuffer{};
    TLI.TASKLOGID = run;
    TLI.TYPE = type;
    if (last) {
        TLI.DATESTARTED = std::numeric_limits<std::int32_t>::max();
        TLI.TIMESTARTED = std::numeric_limits<std::int32_t>::max();
    }
    TaskLogItem.setFromBuffer(TaskLogItemBuffer::IDKEY);
    if (last) {
        TaskLogItem.previous();
    } else {
        TaskLogItem.next();
    }
    return rt::errorCode() == 0 && TLI.TASKLOGID == run && TLI.TYPE == type;
}

// The run's log row gets its finish and the folded result of its items.
void finishRunLog(std::uint32_t run) {
    OP_CLOSE(1, TABLE::TaskLog, TABLE::TaskLogItem);
    std::uint8_t result = 0;
    TLI = TaskLogItemBuffer{};
    TLI.TASKLOGID = run;
    TaskLogItem.setFromBuffer(TaskLogItemBuffer::IDKEY);
    for (;;) {
        TaskLogItem.next();
        if (rt::errorCode() != 0 || TLI.TASKLOGID != run) break;
        result = FoldResult(result, TLI.RESULTCODE);
    }
    // A run cancelled before its first procedure started has no log row.
    TLO = TaskLogBuffer{};
    TLO.TASKLOGID = run;
    TaskLog.get(TaskLogBuffer::IDKEY);
    if (rt::errorCode() == 0 && HoldRec(TaskLog, TaskLogBuffer::IDKEY, 1, {})) {
        TLO.DATEFINISHED = static_cast<std::int32_t>(rt::TODAY());
        TLO.TIMEFINISHED = static_cast<std::int32_t>(rt::CLOCK());
        TLO.RESULTCODE = result;
        UppDat(TaskLog, 2, 7);
    }
    OP_CLOSE(0, TABLE::TaskLog, TABLE::TaskLogItem);
}

std::uint8_t windUp() {
    CleanUpState& s = state();
    if (Mem.DoTask == 6) {
        // A cancelled run leaves the task inactive, so that it does not start again at once.
        OP_CLOSE(1, TABLE::Task);
        TAS = TaskBuffer{};
        TAS.ID = s.task.ID;
        if (HoldRec(Task, TaskBuffer::IDKEY, 1, {})) {
            TAS.ACTIVE = 0;
            TAS.RUNNOWDATE = 0;
            TAS.RUNNOWTIME = 0;
            UppDat(Task, 2, 7);
        }
        OP_CLOSE(0, TABLE::Task);
    }
    finishRunLog(CurrentTaskRun());
    s.task = TaskBuffer{};
    s.databases.clear();
    s.steps.clear();
    s.current = 0;
    NextTask(11);
    return TaskStep::RunOver;
}

// Starts the first step without a result: it becomes the current procedure, and the first step of
// its type opens the type's log item. Winds up when none is left.
std::uint8_t startNextStep() {
    CleanUpState& s = state();
    auto it = std::find_if(s.steps.begin(), s.steps.end(), [](const Step& st) { return !st.reported; });
    if (it == s.steps.end()) return windUp();
    s.current = static_cast<std::size_t>(it - s.steps.begin()) + 1;
    BatchBuffer step{};
    step.TYPE = it->type;
    step.DATABASE = it->database;
    NextTask(17, step);
    OP_CLOSE(1, TABLE::TaskLogItem);
    if (!findItem(CurrentTaskRun(), it->type, false)) AddTaskLogItem(it->type, 0);
    OP_CLOSE(0, TABLE::TaskLogItem);
    return it->type;
}

void report(std::uint8_t result, std::int32_t seconds, std::uint8_t type, std::uint32_t database) {
    CleanUpState& s = state();
    auto it = std::find_if(s.steps.begin(), s.steps.end(),
                           [&](const Step& st) { return st.type == type && st.database == database; });
    // A step window that reports for another database than its step's (its database could not be
    // made active) still reports for the step it ran; else the same step would start again.
    if (it == s.steps.end() && s.current != 0)
        it = s.steps.begin() + static_cast<std::ptrdiff_t>(s.current - 1);
    if (it == s.steps.end()) return;
    // Reported even without a result (0), so that the step never starts again.
    it->reported = true;
    it->result = result;
    it->seconds = seconds;

    OP_CLOSE(1, TABLE::TaskLogItem);
    TaskLogItem.lock(5);
    const bool locked = rt::errorCode() == 0;
    if (findItem(CurrentTaskRun(), it->type, true)) {
        TLI.DATEFINISHED = static_cast<std::int32_t>(rt::TODAY());
        TLI.TIMEFINISHED = static_cast<std::int32_t>(rt::CLOCK());
        TLI.RESULTCODE = FoldResult(TLI.RESULTCODE, result);
        UppDat(TaskLogItem, 2, 7);
    }
    if (locked) TaskLogItem.unlock();
    OP_CLOSE(0, TABLE::TaskLogItem);
}

}  // namespace

std::uint8_t CleanUp(std::uint8_t operation, const void* task, std::size_t length, std::uint8_t result,
                     std::int32_t seconds, std::uint8_t stepType, std::uint32_t database) {
    QY_REQUIRE_RUNTIME_LOCK();
    if (Mem.DoTask == 0) return 0;
    CleanUpState& s = state();
    switch (operation) {
        case 1:
            CopyIn(s.task, task, length);
            s.built = false;
            s.databases.clear();
            s.steps.clear();
            s.current = 0;
            return 0;
        case 2: {
            auto at = std::lower_bound(s.databases.begin(), s.databases.end(), database);
            if (at == s.databases.end() || *at != database) s.databases.insert(at, database);
            return 0;
        }
        case 3: {
            if (s.built) return 0;
            s.built = true;
            buildSteps();
            const std::uint8_t type = startNextStep();
            rt::post(type == TaskStep::RunOver ? EVENT::TasksDone : TaskStepEvent(type), 0, 1);
            return type;
        }
        case 4:
            report(result, seconds, stepType, database);
            return startNextStep();
        case 5:
            // The current step is passed by; else it would be the next step again.
            if (s.current != 0) s.steps[s.current - 1].reported = true;
            return startNextStep();
        case 6: {
            const std::uint8_t over = windUp();
            rt::post(EVENT::TasksDone, 0, 1);
            return over;
        }
        default:
            return 0;
    }
}

void ReportTaskStep(std::uint8_t result, std::int32_t seconds) {
    BatchBuffer step{};
    NextTask(18, step);
    const std::uint8_t next =
        CleanUp(4, result, seconds, static_cast<std::uint8_t>(step.TYPE), step.DATABASE);
    if (next == TaskStep::RunOver) {
        rt::post(EVENT::TasksDone, 0, 1);
    } else if (next != 0) {
        rt::post(TaskStepEvent(next), 0, 1);
    }
}
