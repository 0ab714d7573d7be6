// The purge steps of forum and newsgroup databases: aged threads, marked threads and messages,
// and the sections to empty.

#include <cstdint>
#include <limits>

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "program/maintenance/purge_run.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace qy::maintenance {

namespace {

// Empties a forum database in slices: a step does a bounded amount of work, returns More and is
// entered again until it has moved the run on with setStep. Aged threads are found and given
// status 2, then threads with status 2 go with their messages, then single messages with status 2,
// then the threads of the queued sections, after which toLinks prepares the index step. A row with
// status 1 in DUMMY is kept. Between slices the table cursors and the members hold the place, so
// other code must not move a cursor while its walk is under way.
constexpr std::uint32_t kHighest = std::numeric_limits<std::uint32_t>::max();

// The message in the MSG buffer belongs to the thread in the THR buffer.
bool inThread(std::uint32_t number, std::string_view alpha) {
    // Both the number and the name have to match; letter case does not count, so Help and HELP
    // under one number are the same thread.
    return MSG.THREADNUMBER == number && rt::UPPER(MSG.THREADALPHA.clipped()) == rt::UPPER(alpha);
}

}  // namespace

using namespace purge_step;

// In slices: first the threads of the messages dated on or before the cutoff, then each of them
// tested.
PurgeResult PurgeRun::agedFindStep() {
    if (!walkStarted_) {
        walkStarted_ = true;
        checking_ = false;
        view_.caption(lastCaption = "Marking aged threads for deletion");
        aged_.clear();
        // With weeks at 4 the cutoff lies 28 days before today; weeks at 0 makes it today itself.
        cutoff_ = static_cast<std::int32_t>(rt::TODAY()) - 7 * static_cast<std::int32_t>(weeks);
        MSG.DATE = cutoff_;
        MSG.MSGNUMBER = kHighest;
        MsgNmbr.setFromBuffer(MsgNmbrBuffer::DateKey);
    }
    // The loop tests no date and ends with the first read that fails, so it relies on DateKey
    // leading from the cutoff back to the oldest message.
    while (!checking_) {
        MsgNmbr.next();
        if (rt::errorCode() != 0) {
            checking_ = true;
            agedAt_ = aged_.begin();
            if (!aged_.empty()) progressTotal(static_cast<double>(aged_.size()));
            break;
        }
        aged_.insert(MSG.THREADNUMBER);
        if (count()) return PurgeResult::More;
    }
    // A thread is aged when its highest-numbered message is dated on or before the cutoff.
    while (agedAt_ != aged_.end()) {
        THR.THREADNUMBER = *agedAt_;
        Threads.get(ThreadsBuffer::ThreadKey);
        // Only status 0 stays a candidate: a protected thread, one already marked and a number
        // without a thread row drop out here.
        bool keep = rt::errorCode() == 0 && THR.DUMMY == 0;
        if (keep) {
            const std::string alpha = THR.ALPHA.str();
            MSG.THREADALPHA = alpha;
            MSG.THREADNUMBER = THR.THREADNUMBER;
            MSG.MSGNUMBER = kHighest;
            MsgNmbr.setFromBuffer(MsgNmbrBuffer::Threadkey);
            // Stepping back from the highest possible number lands on the thread's last message.
            // For a thread without messages the read fails or gives another thread's row, and the
            // test below then drops it.
            MsgNmbr.previous();
            keep = rt::errorCode() == 0 && inThread(THR.THREADNUMBER, alpha) && MSG.DATE <= cutoff_;
        }
        // erase returns the following element, so the iterator kept for the next slice stays
        // valid.
        agedAt_ = keep ? std::next(agedAt_) : aged_.erase(agedAt_);
        if (count()) return PurgeResult::More;
    }
    walkStarted_ = false;
    if (aged_.empty()) {
        setStep(kThreadsCount);
        return PurgeResult::More;
    }
    setStep(kAgedMark);
    if (!checkPurgeSpace()) return PurgeResult::Failed;
    progressTotal(static_cast<double>(aged_.size()));
    view_.caption(lastCaption = "Setting delete status to aged threads");
    return PurgeResult::More;
}

PurgeResult PurgeRun::agedMarkStep() {
    while (!aged_.empty()) {
        if (!begin({&Threads})) return PurgeResult::Failed;
        // A number leaves the set before its row is written, so the shrinking set itself records
        // how far the marking has come.
        const std::uint32_t number = *aged_.rbegin();
        aged_.erase(number);
        ++changes;
        THR.THREADNUMBER = number;
        Threads.get(ThreadsBuffer::ThreadKey);
        if (rt::errorCode() == 0) {
            THR.DUMMY = 2;
            if (!UppDat(Threads, 2, 8)) return PurgeResult::Failed;
        }
        if (count()) return PurgeResult::More;
    }
    setStep(kThreadsCount);
    return commitPurge() ? PurgeResult::More : PurgeResult::Failed;
}

PurgeResult PurgeRun::threadsCountStep() {
    long marked = 0;
    THR.DUMMY = 2;
    Threads.setFromBuffer(ThreadsBuffer::StatusKey);
    for (Threads.next(); rt::errorCode() == 0 && THR.DUMMY == 2; Threads.next()) ++marked;
    progressTotal(static_cast<double>(marked));
    // Counting has moved the cursor past the marked rows. It is set again because threadsStep
    // begins straight with next().
    THR.DUMMY = 2;
    Threads.setFromBuffer(ThreadsBuffer::StatusKey);
    setStep(kThreads);
    view_.caption(lastCaption = "Deleting messages in obsolete threads");
    return PurgeResult::More;
}

// Walks the messages of the thread in THR from the lowest number up. Of messages 10, 11 and 12
// with status 1 on 11, it deletes 10 and 12 and sets keep to true. A false result means a deletion
// failed and the walk stopped there.
bool PurgeRun::emptyThread(bool& keep) {
    keep = false;
    const std::uint32_t number = THR.THREADNUMBER;
    const std::string alpha = THR.ALPHA.str();
    MSG.THREADALPHA = alpha;
    MSG.THREADNUMBER = number;
    MSG.MSGNUMBER = 0;
    MsgNmbr.setFromBuffer(MsgNmbrBuffer::Threadkey);
    for (MsgNmbr.next(); rt::errorCode() == 0 && inThread(number, alpha); MsgNmbr.next()) {
        if (MSG.DUMMY == 1) {
            keep = true;
            continue;
        }
        if (!deleteMessage(MsgNmbr, MSG.MSGNUMBER)) return false;
    }
    return true;
}

// Needs the thread's row in THR, because the row itself is removed after its messages. A thread
// with a protected message keeps its row and adds nothing to changes, yet the result is still
// true.
bool PurgeRun::purgeThread() {
    bool keep = false;
    if (!emptyThread(keep)) return false;
    if (keep) return true;
    ++changes;
    return UppDat(Threads, 3, 8) == 1;
}

PurgeResult PurgeRun::threadsStep() {
    for (;;) {
        Threads.next();
        if (rt::errorCode() != 0 || THR.DUMMY != 2) break;
        if (!begin({&PurgeWork(), &MsgText, &MsgNmbr, &Threads})) return PurgeResult::Failed;
        if (g_purgeHook) g_purgeHook("step16");
        if (!purgeThread()) return PurgeResult::Failed;
        if (count()) return PurgeResult::More;
    }
    toMarkedMessages();
    // toMarkedMessages returns nothing, so a failure inside it is read from failed_.
    return failed_ ? PurgeResult::Failed : PurgeResult::More;
}

void PurgeRun::toMarkedMessages() {
    setStep(kMarkedMessages);
    if (!commitPurge()) return;
    long marked = 0;
    MSG.DUMMY = 2;
    MsgNmbr.setFromBuffer(MsgNmbrBuffer::StatusKey);
    for (MsgNmbr.next(); rt::errorCode() == 0 && MSG.DUMMY == 2; MsgNmbr.next()) ++marked;
    progressTotal(static_cast<double>(marked));
    MSG.DUMMY = 2;
    MsgNmbr.setFromBuffer(MsgNmbrBuffer::StatusKey);
    view_.caption(lastCaption = "Deleting obsolete messages");
}

PurgeResult PurgeRun::markedMessagesStep() {
    for (;;) {
        MsgNmbr.next();
        if (rt::errorCode() != 0 || MSG.DUMMY != 2) break;
        if (!begin({&PurgeWork(), &MsgText, &MsgNmbr})) return PurgeResult::Failed;
        if (!deleteMessage(MsgNmbr, MSG.MSGNUMBER)) return PurgeResult::Failed;
        if (sliceCount > slice) return PurgeResult::More;
    }
    toSections();
    return failed_ ? PurgeResult::Failed : PurgeResult::More;
}

void PurgeRun::toSections() {
    setStep(kSections);
    if (!commitPurge()) return;
    view_.caption(lastCaption = "Deleting messages in obsolete sections");
}

PurgeResult PurgeRun::sectionsStep() {
    progressTotal(32767);
    sections_.clear();
    Sections.set();
    for (Sections.next(); rt::errorCode() == 0; Sections.next()) {
        // A database marked for deletion (only ever purged in a scheduled run) loses every
        // section not marked keep.
        if (SEC.DUMMY == 1 || (SEC.DUMMY == 0 && forumCheck != 2)) continue;
        // Status 2 queues a section in any database, status 0 only when forumCheck is 2.
        sections_.push_back(SEC.SECSYSID);
    }
    changes = 0;
    if (sections_.empty()) {
        toLinks();
        return PurgeResult::More;
    }
    sectionIndex_ = 0;
    setStep(kNextSection);
    return PurgeResult::More;
}

void PurgeRun::toLinks() {
    setStep(kLinks);
    if (!commitPurge()) return;
    SIndex.set(SIndexBuffer::MsgKey);
    progressTotal(static_cast<double>(SIndex.records()));
    view_.caption(lastCaption = "Removing orphaned search indexes");
    // carbonCopiesStep uses the same two members to remember its last lookup, so a new walk has to
    // start them from zero.
    remembered_ = 0;
    orphan_ = false;
}

PurgeResult PurgeRun::nextSectionStep() {
    if (sectionIndex_ >= sections_.size()) {
        toLinks();
        return failed_ ? PurgeResult::Failed : PurgeResult::More;
    }
    sectionId_ = sections_[sectionIndex_];
    setStep(kEmptySection);
    long threads = 0;
    // The buffer is blanked first so that values left from an earlier row cannot shift the
    // starting point within the section.
    THR = ThreadsBuffer{};
    THR.SECSYSID = sectionId_;
    Threads.setFromBuffer(ThreadsBuffer::SecKey);
    for (Threads.next(); rt::errorCode() == 0 && THR.SECSYSID == sectionId_; Threads.next())
        if (THR.DUMMY != 1) ++threads;
    progressTotal(static_cast<double>(threads));
    THR = ThreadsBuffer{};
    THR.SECSYSID = sectionId_;
    Threads.setFromBuffer(ThreadsBuffer::SecKey);
    return PurgeResult::More;
}

PurgeResult PurgeRun::emptySectionStep() {
    for (;;) {
        Threads.next();
        if (rt::errorCode() != 0 || THR.SECSYSID != sectionId_) break;
        if (THR.DUMMY == 1) continue;
        if (!begin({&PurgeWork(), &MsgText, &MsgNmbr, &Threads})) return PurgeResult::Failed;
        if (!purgeThread()) return PurgeResult::Failed;
        if (count()) return PurgeResult::More;
    }
    // The index moves on only after the section has been walked to its end; a slice that stops
    // midway resumes in the same section through the cursor.
    ++sectionIndex_;
    setStep(kNextSection);
    return PurgeResult::More;
}

}  // namespace qy::maintenance
