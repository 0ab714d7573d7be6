// ClassifyMessages: topics and statuses over the messages of a set.

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"

namespace {

using qy::tables::MessageSetWalk;

// A walk of type 2 leaves its record in MAI; with any other type the code here uses MSG and
// MsgNmbr.
constexpr std::uint8_t kMail = 2;
constexpr int kFlushEvery = 400;

// Operations 4 and 5 add and remove topic links in SIndex. The others that firstPhase lets
// through, 6 to 8, write a status.
bool topicOperation(const ClassifyRun& run) { return run.operation == 4 || run.operation == 5; }

rt::File& messageTable(const ClassifyRun& run) { return run.walk.type() == kMail ? Mail : MsgNmbr; }

// The table the run writes in bulk: buffered only while the run has it locked, so that nobody
// else's writes fall between the buffered ones.
rt::File* lockedTable(ClassifyRun& run) {
    if (topicOperation(run)) return run.indexLocked ? &SIndex : nullptr;
    return run.messagesLocked ? &messageTable(run) : nullptr;
}

// Either locks the table and turns buffering on, or leaves it unlocked and returns false. A false
// result does not end a run: its writes then go out without the bulk buffering.
bool lockAndStream(rt::File& table, int wait) {
    table.lock(wait);
    if (rt::errorCode() != 0) return false;
    table.stream();
    if (rt::errorCode() != 0) {
        table.unlock();
        return false;
    }
    return true;
}

// The flag is the caller's own and is cleared here, so a second call does nothing. The flush comes
// before the unlock so that the buffered writes are out before others can get at the table.
void release(rt::File& table, bool& locked, ClassifyRun& run) {
    if (!locked) return;
    table.flush();
    ++run.flushes;
    table.unlock();
    locked = false;
}

// Can be called at any time: without an active run it touches no table. The result 1 tells the
// caller that the run is over.
std::uint8_t finish(ClassifyRun& run) {
    if (run.active) {
        release(SIndex, run.indexLocked, run);
        release(messageTable(run), run.messagesLocked, run);
    }
    run.active = false;
    run.walking = false;
    return 1;
}

// Applies the operation to the message in MSG or MAI.
void apply(ClassifyRun& run) {
    const bool mail = run.walk.type() == kMail;
    const std::uint32_t id = mail ? MAI.MAILID : MSG.MSGNUMBER;
    if (topicOperation(run)) {
        SIN.ID = run.topicId;
        SIN.MSGNUMBER = id;
        SIndex.get(SIndexBuffer::IdKey);
        const bool linked = rt::errorCode() == 0;
        // A link is added only where it is missing and removed only where it exists, so running
        // the same operation twice changes nothing the second time.
        if (run.operation == 4 && !linked) {
            // The key fields are filled again so that the new row does not depend on what the
            // failed read left in the buffer.
            SIN.ID = run.topicId;
            SIN.MSGNUMBER = id;
            UppDat(SIndex, 1, 7);
        } else if (run.operation == 5 && linked) {
            UppDat(SIndex, 3, 7);
        }
        return;
    }
    // Operations 6, 7 and 8 become the statuses 0, 1 and 2.
    const auto status = static_cast<std::uint8_t>(run.operation - 6);
    rt::File& table = messageTable(run);
    // The walk of scopes 2 to 6 goes on from the record it stands at: hold that one by its
    // position, so that the key order is not moved.
    const std::string at = table.position();
    // A message that cannot be held is passed over, and the run goes on with the next one.
    if (HoldRec(table, 0, 0, at) == 0) return;
    if (mail) {
        MAI.DUMMY = status;
    } else {
        MSG.DUMMY = status;
    }
    UppDat(table, 2, 7);
}

// A status of a whole thread, section, database or partner: its one row.
void markGroup(ClassifyRun& run, std::uint8_t scope) {
    const auto status = static_cast<std::uint8_t>(run.operation - 6);
    if (scope == 6) {
        FOR = ForumsBuffer{};
        FOR.ID = Mem.ForumNumber;
        if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {}) == 0) return;
        FOR.DUMMY = status;
        // The copy in Mem follows only when the row was really written, so the two stay equal.
        if (UppDat(Forums, 2, 7) == 1) Mem.ForumCheck = status;
        return;
    }
    // For mail the group is the partner in PAIRID of the message read last, so MAI must still hold
    // that message.
    if (run.walk.type() == kMail) {
        const std::uint32_t partner = MAI.PAIRID;
        PER = PersonBuffer{};
        PER.PERSONID = partner;
        if (HoldRec(Person, PersonBuffer::PersonKey, 1, {}) == 0) return;
        PER.DUMMY = status;
        UppDat(Person, 2, 7);
        return;
    }
    const std::uint32_t thread = MSG.THREADNUMBER;
    if (scope == 4) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = thread;
        if (HoldRec(Threads, ThreadsBuffer::ThreadKey, 1, {}) == 0) return;
        THR.DUMMY = status;
        UppDat(Threads, 2, 7);
        return;
    }
    // The message names only its thread, so the section is found by way of the thread's row.
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = thread;
    Threads.get(ThreadsBuffer::ThreadKey);
    if (rt::errorCode() != 0) return;
    const std::uint32_t section = THR.SECSYSID;
    SEC = SectionsBuffer{};
    SEC.SECSYSID = section;
    if (HoldRec(Sections, SectionsBuffer::SysIdKey, 1, {}) == 0) return;
    SEC.DUMMY = status;
    UppDat(Sections, 2, 7);
}

bool inRange(const ClassifyRun& run) {
    const long date = run.walk.type() == kMail ? MAI.DATE : MSG.DATE;
    return qy::tables::InMessageSetRange(run.useRange, date, run.fromDate, run.toDate);
}

// Counts the call; past the flush interval what was written so far is made durable.
void count(ClassifyRun& run) {
    // The comparison lets 400 calls pass, and the 401st flushes and starts again from zero.
    // Buffering is turned on again after the flush for the calls that follow.
    if (++run.calls <= kFlushEvery) return;
    run.calls = 0;
    if (rt::File* table = lockedTable(run)) {
        table->flush();
        ++run.flushes;
        table->stream();
    }
}

std::uint8_t firstPhase(ClassifyRun& run, std::uint8_t operation, std::uint8_t scope, std::uint32_t id,
                        long from, long to, std::uint8_t useRange, std::uint32_t topic) {
    // An unfinished run is closed before its state is overwritten; otherwise the flags that say
    // which tables are locked would be lost. Only lockWait is carried over into the new state.
    if (run.active) finish(run);
    const int wait = run.lockWait;
    run = ClassifyRun{};
    run.lockWait = wait;
    // Leaves before the run becomes active, so nothing has to be released.
    if (operation < 4 || operation > 8) return 1;
    run.operation = operation;
    run.useRange = useRange != 0;
    run.fromDate = from;
    run.toDate = to;
    run.topicId = topic;
    run.active = true;
    // The index is locked before the first message is read, because scope 1 already writes to it
    // below.
    if (topicOperation(run)) run.indexLocked = lockAndStream(SIndex, run.lockWait);
    if (!run.walk.readCurrent(Mem.ForumType, id)) return finish(run);
    if (scope == 1) {
        if (inRange(run)) apply(run);
        return finish(run);
    }
    // A status for a whole group is one row, so no walk is needed. With operation 7, scope 4 and
    // no date range, status 1 goes into the thread's row and the run is over. A date range picks
    // out single messages, and topic links belong to single messages, so both need the walk.
    const bool wholeGroup = (scope == 4 || scope == 6 || (scope == 5 && run.walk.type() != kMail));
    if (!topicOperation(run) && !run.useRange && wholeGroup) {
        markGroup(run, scope);
        return finish(run);
    }
    if (!topicOperation(run)) run.messagesLocked = lockAndStream(messageTable(run), run.lockWait);
    if (!run.walk.start(scope, MessageSetWalk::ThreadMatch::AlphaAndNumber)) return finish(run);
    run.walking = true;
    count(run);
    return 0;
}

// Handles one message per call. A message that has gone still counts as a call but does not end
// the walk.
std::uint8_t nextStep(ClassifyRun& run) {
    switch (run.walk.next()) {
        case MessageSetWalk::Step::End:
            return finish(run);
        case MessageSetWalk::Step::Gone:
            break;
        case MessageSetWalk::Step::Message:
            if (inRange(run)) apply(run);
            break;
    }
    count(run);
    return 0;
}

}  // namespace

// Phase 1 starts a run, phase 2 is repeated until the result is 1, and any other phase ends it
// early. Locks may be held between calls, so a caller that gives up has to send such a closing
// phase. The same run object must come with each call; the remaining arguments are read in phase 1
// only.
std::uint8_t ClassifyMessages(ClassifyRun& run, std::uint8_t operation, std::uint8_t scope,
                              std::uint8_t phase, std::uint32_t messageId, long fromDate, long toDate,
                              std::uint8_t useRange, std::uint32_t topicId) {
    switch (phase) {
        case 1:
            return firstPhase(run, operation, scope, messageId, fromDate, toDate, useRange, topicId);
        case 2:
            return run.walking ? nextStep(run) : finish(run);
        default:
            return finish(run);
    }
}
