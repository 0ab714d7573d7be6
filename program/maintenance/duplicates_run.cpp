// The slices of duplicate merging, step by step: address repair, suspects, their counts, the
// survivors, re-pointing, deletion and the recount.

#include "program/maintenance/duplicates_run.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "library/import/kit/kit_headers.h"
#include "library/tables/file_utils.h"
#include "library/tables/persons.h"
#include "library/tables/record_io.h"
#include "library/tables/sema_fore.h"
#include "library/tables/tables.h"
#include "library/tables/text_search.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace qy::maintenance {

namespace {

constexpr std::uint8_t kMail = 2;
// Compared after each slice and not after each write, so a transaction can grow beyond this number
// by what one slice writes.
constexpr long kChangesPerCommit = 400;
constexpr std::uint64_t kFreeBytes = 5'000'000;
// The recount ends a slice after this many times the slice size of recounted messages.
constexpr long kRecountFactor = 10;

// Behind the entries of the same address.
void insertSorted(std::vector<DuplicateEntry>& queue, DuplicateEntry entry) {
    // Entries that arrive in address order are simply appended. Only one that is smaller than the
    // last has to be searched for and inserted, and the queue must already be sorted for that.
    if (queue.empty() || queue.back().address <= entry.address) {
        queue.push_back(std::move(entry));
        return;
    }
    auto at = std::upper_bound(queue.begin(), queue.end(), entry.address,
                               [](const std::string& a, const DuplicateEntry& e) { return a < e.address; });
    queue.insert(at, std::move(entry));
}

// Needs a queue sorted by address and returns the first match, or null. The pointer holds only
// until the queue is changed.
const DuplicateEntry* findAddress(const std::vector<DuplicateEntry>& queue, const std::string& address) {
    auto at = std::lower_bound(queue.begin(), queue.end(), address,
                               [](const DuplicateEntry& e, const std::string& a) { return e.address < a; });
    return at != queue.end() && at->address == address ? &*at : nullptr;
}

DuplicateEntry entryOf(const PersonBuffer& p) {
    DuplicateEntry e;
    // Folded to upper case so that addresses which differ only in case count as the same one.
    e.address = rt::UPPER(p.ADDRESS.clipped());
    e.personId = p.PERSONID;
    e.alpha = p.LASTNAME.str();
    return e;
}

// The sent messages of a suspect and the date of the newest.
long countSent(std::uint8_t type, DuplicateEntry& e) {
    e.fromCount = 0;
    e.lastDate = 0;
    // The sort name is cut to ten characters to fit the key field it is compared with.
    const rt::Str<10> sortName(e.alpha);
    const std::string folded = rt::UPPER(sortName.clipped());
    if (type != kMail) {
        MSG = MsgNmbrBuffer{};
        MSG.FROMALPHA = sortName;
        MSG.FROMID = e.personId;
        MSG.MSGNUMBER = std::numeric_limits<std::uint32_t>::max();
        MsgNmbr.setFromBuffer(MsgNmbrBuffer::FromKey);
        for (MsgNmbr.next(); rt::errorCode() == 0 && MSG.FROMID == e.personId; MsgNmbr.next()) {
            ++e.fromCount;
            // The maximum is taken over all messages, so the date does not depend on the order in
            // which they are read.
            e.lastDate = std::max(e.lastDate, MSG.DATE);
        }
    } else {
        MAI = MailBuffer{};
        MAI.FROMALPHA = sortName;
        MAI.FROMID = e.personId;
        MAI.DATE = MAI.TIME = std::numeric_limits<std::int32_t>::max();
        MAI.MAILID = std::numeric_limits<std::uint32_t>::max();
        Mail.setFromBuffer(MailBuffer::FromKey);
        // Unlike the branch above, this one also stops when the folded sort name changes under the
        // same person.
        for (Mail.next();
             rt::errorCode() == 0 && MAI.FROMID == e.personId && rt::UPPER(MAI.FROMALPHA.clipped()) == folded;
             Mail.next()) {
            ++e.fromCount;
            e.lastDate = std::max(e.lastDate, MAI.DATE);
        }
    }
    return static_cast<long>(e.fromCount);
}

}  // namespace

// Needs databaseType, owner, slice and dataDirectory to be set by the caller. The transaction flag
// is cleared before next(), which would otherwise commit.
void DuplicatesRun::start() {
    existing = Person.records();
    removed = merged = 0;
    suspects.clear();
    survivors.clear();
    merges.clear();
    // Stays 2 until the recount has gone through to its end and sets 1, so a run that stops
    // earlier reports 2.
    result = 2;
    work_ = changes_ = 0;
    inTransaction_ = false;
    havePrevious_ = inRun_ = false;
    next(kRepair, existing, "Correcting non wellformed CIS addresses");
}

// True for the steps that change tables; the window asks before it breaks one of these off.
bool DuplicatesRun::writing() const {
    return stepCode == kRepair || stepCode == kRepoint || stepCode == kDelete || stepCode == kRecount;
}

// Commits first, because begin() picks the tables of a transaction by step, so none may reach into
// the next step. position_ and started_ are reset here, so a caller that wants other values sets
// them afterwards.
void DuplicatesRun::next(std::uint8_t code, long total, std::string_view caption) {
    commitOpen();
    stepCode = code;
    progressTotal = total;
    progress = 0;
    position_ = 0;
    started_ = false;
    caption_ = caption;
}

// Does nothing without an open transaction, so the window can call it on closing whatever the step
// was.
void DuplicatesRun::commitOpen() {
    if (!inTransaction_) return;
    rt::COMMIT();
    inTransaction_ = false;
    changes_ = 0;
}

// Opens a transaction if none is open, so each slice of a writing step can simply call it first.
// The repair includes the message table because a corrected last name is also changed in the
// messages.
bool DuplicatesRun::begin() {
    if (inTransaction_) return true;
    switch (stepCode) {
        case kRepair:
            rt::LOGOUT(5, {&Person, databaseType == kMail ? &Mail : &MsgNmbr});
            break;
        case kRepoint:
            rt::LOGOUT(5, {databaseType == kMail ? &Mail : &MsgNmbr});
            break;
        default:  // deletion and the recount, which takes a deleted person's aliases along
            rt::LOGOUT(5, {&Person, &PLINK});
            break;
    }
    if (SemaFore(212) != 0) return false;
    inTransaction_ = true;
    return true;
}

DuplicatesTick DuplicatesRun::endOfTick() {
    // work_ measures one tick, while changes_ grows over several ticks until a commit. With a
    // slice of 50 the repair reads 51 persons per tick; if no messages are renamed, the changes
    // reach 408 in the eighth tick and are committed.
    work_ = 0;
    if (inTransaction_ && changes_ > kChangesPerCommit) {
        commitOpen();
        // Tested only after the commit, so running short of space does not cost the changes
        // already made.
        if (CheckSpace(kFreeBytes, dataDirectory) != 0) return DuplicatesTick::Failed;
    }
    return DuplicatesTick::More;
}

DuplicatesTick DuplicatesRun::step() {
    const DuplicatesTick tick = runSlice();
    // A failure was reported and its transaction rolled back: nothing is left to commit.
    if (tick == DuplicatesTick::Failed) inTransaction_ = false;
    return tick;
}

// Runs one slice of the current step. Each step method works until its slice is used up or its
// data ends, and then moves to the following step through next(). What has to survive between
// ticks is kept in the members and in the position of the open table.
DuplicatesTick DuplicatesRun::runSlice() {
    switch (stepCode) {
        case kRepair:
            return repair();
        case kSuspects:
            return findSuspects();
        case kCounts:
            return countSuspects();
        case kSurvivors:
            return chooseSurvivors();
        case kRepoint:
            return repoint();
        case kDelete:
            return deleteMerged();
        case kRecount:
            return recount();
        default:
            return DuplicatesTick::Done;
    }
}

DuplicatesTick DuplicatesRun::repair() {
    if (!begin()) return DuplicatesTick::Failed;
    // The table is placed at its start only in the first slice; later ones go on from the record
    // where the last one stopped.
    if (!started_) {
        Person.set();
        started_ = true;
    }
    for (Person.next(); rt::errorCode() == 0; Person.next()) {
        ++progress;
        // Each person read counts as a change, even when nothing is written, so a transaction also
        // ends after long stretches without corrections.
        ++changes_;
        // Saved before ParseName overwrites it, because the messages are still filed under the old
        // name.
        const rt::Str<25> oldLast = PER.LASTNAME;
        // Mode 0 keeps address and name as they are. A blank address gives 2 in a mail database
        // and 1 in any other; mail persons can also get 2 through the marks tested below.
        int mode = 0;
        if (PER.ADDRESS.blank()) {
            mode = databaseType == kMail ? 2 : 1;
        } else if (databaseType == kMail && (AISINB(1, "VAVERO", PER.PERSONSTRING.clipped()) != 0 ||
                                             PER.ADDRESS.clipped().find('\xB3') != std::string_view::npos)) {
            mode = 2;
        }
        bool write = false;
        if (mode != 0) {
            const qy::kit::AddressParts parts = FindCISAdress(mode, PER.PERSONSTRING.clipped(), 60, 40);
            PER.ADDRESS = parts.address;
            ParseName(parts.name, PER.LASTNAME, PER.FIRSTNAME);
            write = true;
        }
        // Called for persons that were not parsed again as well, so either correction alone is
        // enough to cause a write.
        if (FixCISAddress()) write = true;
        if (write && !UppDat(Person, 2, 8)) return DuplicatesTick::Failed;
        // Messages carry the sort name too, so a changed last name has to be carried over to them.
        if (mode != 0 && !(PER.LASTNAME == oldLast)) {
            long written = 0;
            if (!RenameSortNames(databaseType, PER.PERSONID, oldLast.view(), PER.LASTNAME.view(), 8, written))
                return DuplicatesTick::Failed;
            changes_ += written;
        }
        if (++work_ > slice) return endOfTick();
    }
    next(kSuspects, Person.records(), "Identifying duplicate Forum Members");
    // The transaction was already committed in next(), so this only resets the work counter.
    return endOfTick();
}

// Compares each person with the one before in address order. For the addresses A, A, A, B the
// second and third A each store their predecessor, and B stores the last A. That makes three
// suspects, and B is not among them. previous_ and inRun_ carry the comparison across ticks.
DuplicatesTick DuplicatesRun::findSuspects() {
    if (!started_) {
        Person.set(PersonBuffer::AddressKey);
        started_ = true;
    }
    for (Person.next(); rt::errorCode() == 0; Person.next()) {
        ++progress;
        // Without this, all persons without an address would look like one group of duplicates.
        if (PER.ADDRESS.blank()) continue;
        DuplicateEntry person = entryOf(PER);
        if (!havePrevious_) {
            previous_ = std::move(person);
            havePrevious_ = true;
            continue;
        }
        if (person.address == previous_.address) {
            insertSorted(suspects, previous_);
            inRun_ = true;
            work_ += 6;
            // Moved on before the possible return, so the next tick compares with the right
            // person.
            previous_ = std::move(person);
            if (work_ > slice) return endOfTick();
        } else {
            if (inRun_) {
                insertSorted(suspects, previous_);
                work_ += 5;
                inRun_ = false;
            }
            previous_ = std::move(person);
        }
    }
    // A group at the end of the table has no different address after it to close it, so its last
    // person is added here.
    if (inRun_) insertSorted(suspects, previous_);
    inRun_ = havePrevious_ = false;
    next(kCounts, static_cast<long>(suspects.size()), "Updating count for suspected duplicates");
    position_ = suspects.size();
    return endOfTick();
}

DuplicatesTick DuplicatesRun::countSuspects() {
    if (!started_) {
        position_ = suspects.size();
        started_ = true;
    }
    while (position_ > 0) {
        // The position is lowered before the work, so a slice that ends here goes on with the
        // entry below.
        DuplicateEntry& e = suspects[--position_];
        // The extra 1 makes persons without messages use up some of the slice as well.
        work_ += countSent(databaseType, e) + 1;
        ++progress;
        if (work_ > slice) return endOfTick();
    }
    next(kSurvivors, static_cast<long>(suspects.size()), "Processing Step 1");
    return endOfTick();
}

// Splits the suspects into survivors and persons to merge, all in one tick. Afterwards each entry
// in merges knows the person that takes its place, and the later steps rely on that.
DuplicatesTick DuplicatesRun::chooseSurvivors() {
    const bool ownerRule = databaseType == kMail && owner != 0;
    for (DuplicateEntry& d : suspects) {
        ++progress;
        const bool isOwner = ownerRule && d.personId == owner;
        // Persons who sent nothing are put with the merges at first; the owner of a mail database
        // is exempt.
        if (d.fromCount == 0 && !isOwner) {
            insertSorted(merges, std::move(d));
            continue;
        }
        // The suspects come in address order, so a survivor of this address is the last one.
        if (survivors.empty() || survivors.back().address != d.address) {
            survivors.push_back(std::move(d));
            continue;
        }
        DuplicateEntry& c = survivors.back();
        const bool cIsOwner = ownerRule && c.personId == owner;
        // The owner is never replaced and replaces anybody else. Otherwise a survivor without a
        // sort name gives way, or a named person with the newer date wins. With dates 100 and 200
        // the second takes over; with equal dates the first stays.
        const bool replace =
            !cIsOwner && (isOwner || c.alpha.empty() || (!d.alpha.empty() && d.lastDate > c.lastDate));
        if (replace) {
            // The old survivor is moved out before its place is overwritten, so it is merged and
            // not lost.
            insertSorted(merges, std::move(c));
            c = std::move(d);
        } else {
            insertSorted(merges, std::move(d));
        }
    }
    suspects.clear();
    caption_ = "Processing Step 3";
    progressTotal = static_cast<long>(merges.size());
    progress = 0;

    // An address whose persons sent nothing keeps the last of them in address order. The merge
    // queue runs in address order, so such a group is met as a whole, from its last entry.
    std::vector<DuplicateEntry> silent;
    std::vector<bool> leaves(merges.size(), false);
    for (std::size_t i = merges.size(); i-- > 0;) {
        DuplicateEntry& m = merges[i];
        ++progress;
        // A survivor who sent messages comes first. With none, two silent persons at one address
        // are met from the back: the second is kept, and the first then finds it and takes its id.
        const DuplicateEntry* s = findAddress(survivors, m.address);
        if (!s && !silent.empty() && silent.back().address == m.address) s = &silent.back();
        if (s) {
            m.newId = s->personId;
            m.newAlpha = s->alpha;
        } else {
            silent.push_back(m);
            leaves[i] = true;
        }
    }
    if (!silent.empty()) {
        std::vector<DuplicateEntry> kept;
        kept.reserve(merges.size() - silent.size());
        for (std::size_t i = 0; i < merges.size(); ++i)
            if (!leaves[i]) kept.push_back(std::move(merges[i]));
        merges = std::move(kept);
        // The silent ones were gathered from the back and so are in falling order; std::merge
        // needs both inputs rising.
        std::reverse(silent.begin(), silent.end());
        std::vector<DuplicateEntry> all;
        all.reserve(survivors.size() + silent.size());
        std::merge(std::make_move_iterator(survivors.begin()), std::make_move_iterator(survivors.end()),
                   std::make_move_iterator(silent.begin()), std::make_move_iterator(silent.end()),
                   std::back_inserter(all),
                   [](const DuplicateEntry& a, const DuplicateEntry& b) { return a.address < b.address; });
        survivors = std::move(all);
    }
    next(kRepoint, static_cast<long>(merges.size()), "Recoding Message Receiver ID");
    // Set after next(), which zeroes it, since repoint works from the end down.
    position_ = merges.size();
    started_ = true;
    return endOfTick();
}

DuplicatesTick DuplicatesRun::repoint() {
    if (!begin()) return DuplicatesTick::Failed;
    while (position_ > 0) {
        // The entry stays in the queue after its messages are moved, because the deletion still
        // needs both ids.
        const DuplicateEntry& m = merges[position_ - 1];
        long written = 0;
        if (!RepointMessages(databaseType, m.personId, m.alpha, m.newId, m.newAlpha, SortNameMatch::Ignored,
                             8, written))
            return DuplicatesTick::Failed;
        --position_;
        ++progress;
        changes_ += written;
        work_ += written + 1;
        if (work_ > slice) return endOfTick();
    }
    next(kDelete, static_cast<long>(merges.size()), "Deleting duplicate persons");
    return endOfTick();
}

// Begins only when the messages of all merged persons have been moved, so breaking off before this
// step leaves no message without its person. Finished entries leave the queue, which therefore
// also serves as the position between ticks.
DuplicatesTick DuplicatesRun::deleteMerged() {
    if (!begin()) return DuplicatesTick::Failed;
    while (!merges.empty()) {
        const DuplicateEntry& m = merges.back();
        PER = PersonBuffer{};
        PER.PERSONID = m.personId;
        Person.get(PersonBuffer::PersonKey);
        // A person who is no longer found is passed over and not counted as merged.
        if (rt::errorCode() == 0) {
            const rt::Str<100> text = PER.PERSONSTRING;
            // Its own aliases go along, so that none is left naming a deleted person.
            long written = 0;
            if (!MoveAliases(m.personId, m.newId, text.view(), 8, written)) return DuplicatesTick::Failed;
            if (!UppDat(Person, 3, 8)) return DuplicatesTick::Failed;
            ++merged;
            changes_ += written + 1;
        }
        // m refers to this last entry, so it is removed only after its final use.
        merges.pop_back();
        ++progress;
        if (++work_ > slice) return endOfTick();
    }
    next(kRecount, Person.records(), "Updating message counts per person");
    return endOfTick();
}

DuplicatesTick DuplicatesRun::recount() {
    if (!begin()) return DuplicatesTick::Failed;
    if (!started_) {
        Person.set();
        started_ = true;
    }
    for (Person.next(); rt::errorCode() == 0; Person.next()) {
        ++progress;
        ++changes_;
        // Copied because the aliases are deleted by this id after the person's own row.
        const std::uint32_t id = PER.PERSONID;
        // Result 3 deletes the person together with its aliases, 2 writes the new counts, and
        // anything else leaves the row alone.
        switch (RecountPerson(databaseType, databaseType == kMail && id == owner)) {
            case 3: {
                if (!UppDat(Person, 3, 8)) return DuplicatesTick::Failed;
                long deleted = 0;
                if (!DeleteAliases(id, 8, deleted)) return DuplicatesTick::Failed;
                changes_ += deleted;
                ++removed;
                break;
            }
            case 2:
                if (!UppDat(Person, 2, 8)) return DuplicatesTick::Failed;
                break;
            default:
                break;
        }
        work_ += static_cast<long>(PER.FROMCOUNT + PER.TOCOUNT);
        // Work is measured by the messages of each person, so a slice of 50 ends once more than
        // 500 have been counted.
        if (work_ > kRecountFactor * slice) return endOfTick();
    }
    // Forums is not among the tables of the recount's transaction, so that one is closed before
    // the Forums row is held and written.
    commitOpen();
    result = 1;
    if (databaseType == kMail) {
        const long mails = Mail.records();
        FOR = ForumsBuffer{};
        FOR.ID = database;
        if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) {
            FOR.MSGCOUNT = static_cast<std::uint32_t>(mails);
            FOR.COUNTFLAG = 0;
            UppDat(Forums, 2, 7);
        }
    }
    // Leaves the counters in place for the window, which ends the run when its next tick finds
    // this code.
    next(kFinished, 0, "The Duplicate Removal Process has finished!");
    return DuplicatesTick::Done;
}

}  // namespace qy::maintenance
