/*
 * Looks up the DATABASE of the procedure obtained through NextTask and activates it. When no
 * Forums row is found, SetActiveDatabase is not called and the result is false.
 */
#include <string>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/error.h"

bool ActivateBatchDatabase() {
    BatchBuffer current{};
    NextTask(18, current);
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = current.DATABASE;
    Forums.get(ForumsBuffer::ForumKey);
    const bool found = rt::errorCode() == 0;
    if (found) SetActiveDatabase(FOR);
    OP_CLOSE(0, TABLE::Forums);
    return found;
}

void SelectBatchDatabase() { ActivateBatchDatabase(); }
