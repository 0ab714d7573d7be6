/*
 * Removes a database together with the references that procedures hold to it. RemoveDatabase opens
 * the tables, lets clearProcedures strip or delete Batch rows and, through deleteTaskRows, their
 * TaskBatch rows, and deletes the Forums row last. The helpers work in the global buffers BAT and
 * TIM, so whatever a caller had there is lost.
 */
#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace {
constexpr int kLockWait = 5;

void deleteTaskRows(std::uint32_t batch) {
    TIM = TaskBatchBuffer{};
    TIM.BATCHID = batch;
    TaskBatch.setFromBuffer(TaskBatchBuffer::BATCHKEY);
    for (;;) {
        TaskBatch.next();
        if (rt::errorCode() != 0 || TIM.BATCHID != batch) break;
        if (!UppDat(TaskBatch, 3, 7)) break;
    }
}

// Clears the procedures' references to the database; a procedure that then imports nothing goes,
// with its task rows. Procedures that never named it are left as they are.
void clearProcedures(std::uint32_t id) {
    Batch.set();
    for (;;) {
        Batch.next();
        if (rt::errorCode() != 0) break;
        bool named = false;
        if (BAT.DATABASE == id) {
            BAT.DATABASE = 0;
            BAT.FORUMMSG = 0;
            named = true;
        }
        if (BAT.MAILBOX == id) {
            BAT.MAILBOX = 0;
            BAT.MAILMSG = 0;
            named = true;
        }
        if (!named) continue;
        if (BAT.MAILMSG == 0 && BAT.FORUMMSG == 0 && BAT.NEWSGROUPMSG == 0) {
            const std::uint32_t batch = BAT.ID;
            // The cleared row is put back after deleteTaskRows, so the delete below works on this
            // procedure whatever the nested calls leave in BAT.
            const BatchBuffer row = BAT;
            deleteTaskRows(batch);
            BAT = row;
            UppDat(Batch, 3, 7);
        } else {
            UppDat(Batch, 2, 7);
        }
    }
}

}  // namespace

void RemoveDatabase(std::uint32_t id) {
    // Zero is what a cleared reference holds: without this return, id 0 would match every
    // procedure with an empty DATABASE or MAILBOX and could delete it.
    if (id == 0) return;
    OP_CLOSE(1, TABLE::Forums, TABLE::Batch, TABLE::TaskBatch);
    Batch.lock(kLockWait);
    // The error code is read before the second lock replaces it; only a lock that was obtained is
    // given back.
    const bool batchLocked = rt::errorCode() == 0;
    TaskBatch.lock(kLockWait);
    const bool taskLocked = rt::errorCode() == 0;
    Batch.stream();
    TaskBatch.stream();
    clearProcedures(id);
    Batch.flush();
    TaskBatch.flush();
    if (batchLocked) Batch.unlock();
    if (taskLocked) TaskBatch.unlock();

    FOR = ForumsBuffer{};
    FOR.ID = id;
    if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) UppDat(Forums, 3, 7);
    OP_CLOSE(0, TABLE::Forums, TABLE::Batch, TABLE::TaskBatch);
}

void RemoveDatabase() { RemoveDatabase(Mem.ForumNumber); }
