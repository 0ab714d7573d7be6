#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/date.h"
#include "runtime/core/queue.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"

std::int32_t TaskPostponeDate = 0;
std::int32_t TaskPostponeTime = 0;

namespace {

// Display settings: the daily period in which no task starts, and the task manager switched off.
constexpr std::uint8_t kTaskBlockFrom = 46;
constexpr std::uint8_t kTaskBlockTo = 47;
constexpr std::uint8_t kTasksDeactivated = 48;

std::int32_t displayItem(std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(8, item, value);
    return value;
}

// The open-job count is reset whenever the frame lets its database go, so it alone would let a
// run start under an open form, an import or a merge: the windows that hold a job are asked too.
bool jobWindowRegistered() {
    static constexpr const char* kJobWindows[] = {"ImportMeny", "UserPanel",   "BrowseTasks", "BrowseBatch",
                                                  "MergeMeny",  "RebuildMeny", "ChangeForum", "BrowseBox"};
    for (const char* name : kJobWindows)
        if (TmGetId(name) != 0) return true;
    rt::Queue<TmQueueRow> rows;
    const bool importing = TmQuery(rows, "", "", "ImportGroup") != 0;
    rows.free();
    return importing;
}

}  // namespace

void CheckTaskDue() {
    if (Mem.DoTask != 0 || NextTask(13) != 0 || jobWindowRegistered()) return;
    if (displayItem(kTasksDeactivated) != 0) return;
    const long today = rt::TODAY();
    const long now = rt::CLOCK();
    if (TaskPostponeDate > today || (TaskPostponeDate == today && TaskPostponeTime > now)) return;
    if (const std::int32_t from = displayItem(kTaskBlockFrom); from != 0) {
        // A period that does not end after it starts blocks nothing.
        const std::int32_t to = displayItem(kTaskBlockTo);
        if (to > from && from < now && now < to) return;
    }
    // Reading the settings may have waited: another thread may have claimed a run meanwhile.
    if (Mem.DoTask != 0) return;
    TaskBuffer due{};
    if (FindDueTask(due)) {
        Mem.DoTask = 1;
        rt::post(EVENT::StartTask, 0, 1);
    }
}
