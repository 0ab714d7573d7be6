// The import's storing phase and its count passes: the staged records database by database into
// the message tables, then the counts of the persons, threads and sections they touched.

#include <new>
#include <string>
#include <vector>

#include "library/import/import_run.h"
#include "library/tables/catalogue.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_services.h"
#include "runtime/core/error.h"
#include "runtime/core/picture.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

namespace qy::import {

// Called with false just before the COMMIT and with true once it has succeeded and the committed
// counters have moved on. A failed COMMIT gets only the first call. Null means no hook, so each
// call tests it.
void (*g_storingCommitHook)(bool committed) = nullptr;

namespace {

constexpr std::uint8_t kForum = 1;
constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;

// Compared at the end of a slice, not per message, so a transaction can grow past 400 by up to one
// slice. Only stored messages count towards it; skipped duplicates do not.
constexpr std::uint32_t kChangesPerCommit = 400;
constexpr std::uint64_t kLeastFreeBytes = 5'000'000;

// What each transaction lists. PLINK belongs to the persons (AddPers deletes stale aliases) and
// CCR to the mails, so both commit or roll back with the rows they go with.
enum Transaction : std::uint8_t { kStoring, kCarbonCopies, kPersons, kThreads, kSections };

// The files a phase logs out together. Only the storing phase depends on the kind: mail has no
// sections or threads, news lists MsgString where a forum lists SaveFile.
std::vector<rt::File*> transactionFiles(Transaction which, std::uint8_t kind) {
    switch (which) {
        case kStoring:
            if (kind == kMail) return {&Mail, &MsgText, &Person, &PLINK, &Control, &SIndex};
            if (kind == kNews)
                return {&MsgNmbr, &MsgText, &Person, &PLINK, &Sections, &Threads, &Control, &MsgString};
            return {&MsgNmbr, &MsgText, &Person, &PLINK, &Sections, &Threads, &Control, &SaveFile};
        case kCarbonCopies:
            return {&Mail, &CCRFile};
        case kPersons:
            return {&Person};
        case kThreads:
            return {&Threads};
        case kSections:
            return {&Sections};
    }
    return {};
}

// An unattended run shows no box, as nobody would be there to close it. The caller still learns of
// the failure from its own return value.
void warn(const std::string& text, std::string_view title) {
    if (!Unattended()) rt::MESSAGE(text, title, rt::icon::Exclamation);
}

// One tick of a count pass: reads each queued record by its id from `next` on, lets `apply` set
// its counts (false: they are right already) and writes it back; stops after more than `slice`
// rows, leaving `exhausted` false. A record gone since has nothing to count. False when a write
// failed (reported and rolled back).
template <class Counts, class Buffer, class Apply>
bool writeCounts(Counts& counts, std::uint64_t& next, std::int32_t slice, bool& exhausted, rt::File& file,
                 Buffer& buffer, std::size_t key, std::uint32_t Buffer::*id, Apply apply) {
    // One more than the largest 32-bit id. After id 4294967295 `next` becomes 4294967296, which
    // would be cast to 0 and start the pass over, so the test below ends it instead.
    constexpr std::uint64_t kPastLast = std::uint64_t{0xFFFFFFFFu} + 1;
    std::int32_t handled = 0;
    exhausted = true;
    if (next >= kPastLast) return true;
    // The place is kept as an id, not an iterator, so a tick can end here and a later one resume.
    // This relies on the map being ordered by id.
    for (auto it = counts.lower_bound(static_cast<std::uint32_t>(next)); it != counts.end(); ++it) {
        // The old value is compared, so a slice of 10 handles 11 rows and stops at the twelfth.
        // `next` has not moved for that row yet, so the following tick starts with it.
        if (handled++ > slice) {
            exhausted = false;
            return true;
        }
        // Moved on before the read, so a record that is gone or already right is passed over for
        // good and not met again on the next tick.
        next = std::uint64_t{it->first} + 1;
        buffer = Buffer{};
        buffer.*id = it->first;
        file.get(key);
        if (rt::errorCode() != 0) continue;
        if (apply(it->second) && UppDat(file, 2, 8) == 0) return false;
    }
    return true;
}

}  // namespace

// Remembers the kind it opened for, so that closeKindTables closes exactly this set. Opens and
// closes are paired.
void ImportRun::openKindTables() {
    openKind_ = databaseKind;
    if (databaseKind == kMail) {
        OP_CLOSE(1, TABLE::Mail, TABLE::MsgText, TABLE::SIndex, TABLE::PLINK, TABLE::CCR, TABLE::Person,
                 TABLE::Control);
    } else {
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::PLINK, TABLE::Threads, TABLE::Sections,
                 TABLE::Person, TABLE::Control);
        if (databaseKind == kNews) OP_CLOSE(1, TABLE::MsgString);
    }
}

// Can be called with nothing open: openKind_ is then 0 and no table is closed. It also zeroes
// databaseKind, so a new kind must be set after this call, not before it.
void ImportRun::closeKindTables() {
    // Left deferred, the keys would be built by the next open, after a box.
    if (!deferred_.empty() && !rt::inTransaction()) buildDeferredKeys();
    // carbonCopiesStep leaves CCRFile locked after building its keys. The lock is given back here,
    // while the table is still open.
    if (ccrLocked_) {
        CCRFile.unlock();
        ccrLocked_ = false;
    }
    if (openKind_ == kMail) {
        OP_CLOSE(0, TABLE::Mail, TABLE::MsgText, TABLE::SIndex, TABLE::PLINK, TABLE::CCR, TABLE::Person,
                 TABLE::Control);
    } else if (openKind_ != 0) {
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::PLINK, TABLE::Threads, TABLE::Sections,
                 TABLE::Person, TABLE::Control);
        if (openKind_ == kNews) OP_CLOSE(0, TABLE::MsgString);
    }
    openKind_ = 0;
    databaseKind = 0;
}

bool ImportRun::begin(std::uint8_t which) {
    // Both the run's flag and the runtime must agree that a transaction is open. Storing slices
    // then share one until enough changes have gathered, while one that was rolled back underneath
    // is replaced by a new one.
    if (inTransaction && rt::inTransaction()) return true;
    rt::LOGOUT(5, transactionFiles(static_cast<Transaction>(which), databaseKind));
    if (CheckTransaction() != 0) return false;
    inTransaction = true;
    changes = 0;
    return true;
}

// The counters say what is committed: they move on only here.
bool ImportRun::commit() {
    // Having nothing open counts as success, so a caller may commit again straight after a commit.
    if (!inTransaction) return true;
    inTransaction = false;
    changes = 0;
    // The run believed a transaction was open but the runtime has none, so it was rolled back
    // elsewhere. Returning false makes the caller abort, and its counters fall back to the last
    // commit.
    if (!rt::inTransaction()) return false;
    if (g_storingCommitHook) g_storingCommitHook(false);
    rt::COMMIT();
    if (rt::errorCode() != 0) {
        warn(rt::errorText(), "Warning!");
        return false;
    }
    committedImported_ = ImportCounters.imported;
    committedSkipped_ = ImportCounters.skipped;
    if (g_storingCommitHook) g_storingCommitHook(true);
    return true;
}

// The common way out of a failed step. With 400 messages committed and 25 more in the open
// transaction, the rollback drops the 25 and the counter shows 400 again. The counters are
// restored before the redisplay so that the window shows what is really in the tables.
StepResult ImportRun::storingAbort() {
    // What the failed transaction held is gone; the counters go back to what was committed.
    if (rt::inTransaction()) rt::ROLLBACK();
    inTransaction = false;
    ImportCounters.imported = committedImported_;
    ImportCounters.skipped = committedSkipped_;
    view_.redisplay();
    endStoring();
    return abortRun();
}

void ImportRun::endStoring() {
    // Rolls back only a transaction this run began. After storingAbort or a commit there is none
    // left and this does nothing.
    if (rt::inTransaction() && inTransaction) rt::ROLLBACK();
    inTransaction = false;
    if (saveFileAppended_) {
        // A later import skips by this key, so it is built even when the run ends early.
        saveFileAppended_ = false;
        SaveFile.lock();
        SaveFile.build();
        SaveFile.unlock();
    }
    // Comes after the rollback because closeKindTables builds the deferred keys only outside a
    // transaction.
    closeKindTables();
}

// --- 102: the next target database

StepResult ImportRun::nextDatabaseStep() {
    if (databases.records() == 0) {
        closeKindTables();
        state = state::kSaveFileIndex;
        return StepResult::More;
    }
    databases.get(1);
    // A copy, because the queue itself is handed to FindOrAddForum and its buffer is not relied on
    // afterwards.
    const ImportDbEntry entry = databases.buf;
    // The previous database's tables are closed while openKind_ still tells which they are;
    // databaseKind is set for the new one only afterwards.
    closeKindTables();
    std::uint32_t id = 0;
    std::uint8_t entryKind = 0, allowed = 0;
    if (FindOrAddForum(1, entry.DESCRIPTION.view(), databases, id, entryKind, allowed) == 0)
        return storingAbort();
    // The id that the staged headers carry in INTERNAL; it picks out this database's rows below.
    database = entry.ID;
    databaseKind = entry.FORUMTYPE;
    ImportTargetField = entry.DESCRIPTION;
    openKindTables();
    // Row 1 is fetched again so that the erase takes this entry, wherever the calls above left the
    // queue.
    databases.get(1);
    databases.erase();

    // The flag stays up until UpdateForumCount takes it down after the count passes. Finding it
    // already up means an earlier run did not get that far, so its counts may be half added and
    // are made anew.
    bool wasStale = false;
    if (MarkCountsStale(database, wasStale) == 0) return storingAbort();
    recount_ = wasStale;
    recounted_ = false;
    if (databaseKind == kMail) {
        // The carbon copies and the owner's persons are those of this mailbox.
        std::uint8_t unused = 0;
        rt::Str<1> a, b;
        OwnAddress(2, database, unused, a, b);
        ImportCounters.existing = static_cast<std::uint32_t>(Mail.records());
    } else {
        ImportCounters.existing = static_cast<std::uint32_t>(MsgNmbr.records());
        // A copy of the Sections table in memory, so that sectionOf need not read the table for
        // each message. The previous database's rows are dropped first.
        sections.free();
        Sections.set();
        for (Sections.next(); rt::errorCode() == 0; Sections.next()) {
            sections.buf = SectionRow{};
            sections.buf.SECTIONNUMBER = SEC.SECTIONNUMBER;
            sections.buf.SECSYSID = SEC.SECSYSID;
            sections.buf.DESCRIPTION = SEC.DESCRIPTION;
            sections.add();
        }
    }
    view_.redisplay();
    deferKeys();

    state = state::kStore;
    personCounts_.clear();
    threadCounts_.clear();
    sectionCounts_.clear();
    countsFreed_ = false;
    countNext_ = 0;
    // Starts the sequential read at message number 0 of this database, before its first header.
    // The slices only call next() and go on from wherever the file stands.
    NHR = NewHRBuffer{};
    NHR.INTERNAL = database;
    NHR.MSGNUMBER = 0;
    NewHR.setFromBuffer(NewHRBuffer::MSGKEY);
    return StepResult::More;
}

// --- 0: a slice of staged records

StepResult ImportRun::storeSliceStep() {
    abortAsks = true;
    if (!begin(kStoring)) return storingAbort();
    std::int32_t handled = 0;
    bool exhausted = false;
    for (;;) {
        NewHR.next();
        // The key keeps a database's headers together, so the first header with another INTERNAL
        // ends this one, just as the end of the file does.
        if (rt::errorCode() != 0 || NHR.INTERNAL != database) {
            exhausted = true;
            break;
        }
        progressStep();
        if (!storeOne()) return storingAbort();
        if (++handled > sliceSize) break;
    }

    if (exhausted) {
        state = state::kCountPersons;
        if (databaseKind == kMail) {
            CCTFile.flush();
            if (CCTFile.records() > 0) {
                CCTFile.lock();
                CCTFile.build();
                const int code = rt::errorCode();
                // Duplicate keys do not stop the copies from being read in order, so that code is
                // accepted. On another error the state stays at counting the persons.
                if (code == 0 || code == rt::err::kDuplicateKey) {
                    progressTotal(static_cast<double>(CCTFile.records()));
                    CCTFile.set(CCTBuffer::IDKEY);
                    // No mail has been looked up yet, so the first copy does its own lookup
                    // whatever its MAILID.
                    ccMail_.reset();
                    ccFound_ = false;
                    state = state::kCarbonCopies;
                }
                CCTFile.unlock();
            }
        }
        view_.caption(state == state::kCarbonCopies ? "Adding InBox CarbonCopies"
                                                    : "Counting messages per person");
    }

    view_.redisplay();
    // With 400 changes the transaction stays open for the next tick; with 401 it is committed
    // here.
    if (changes > kChangesPerCommit && !commit()) return storingAbort();
    if (state == state::kStore) {
        checkImportSpace();
    } else if (!commit() || !buildDeferredKeys()) {
        return storingAbort();
    }
    return StepResult::More;
}

// The writer reads the headers by number and, for mail, by date (the duplicate test), and the texts
// by number; the other keys of the two are built once, sorted, when the database's messages are in.
void ImportRun::deferKeys() {
    deferred_.clear();
    if (databaseKind == kMail) {
        deferred_ = {{&Mail, {MailBuffer::IdKey, MailBuffer::DateKey}}, {&MsgText, {MsgTextBuffer::IdKey}}};
    } else {
        deferred_ = {{&MsgNmbr, {MsgNmbrBuffer::IdKey}}, {&MsgText, {MsgTextBuffer::IdKey}}};
    }
    for (auto it = deferred_.begin(); it != deferred_.end();) {
        it->first->deferKeys(it->second);
        // Only speed is lost when a file keeps every key up.
        it = rt::errorCode() == 0 ? it + 1 : deferred_.erase(it);
    }
    // A refused deferral must not be taken for a failure by the next error test.
    rt::clearError();
}

// Goes through every deferred file even after a failure, but reports only the first one. The list
// is emptied either way, so closeKindTables does not build the keys a second time.
bool ImportRun::buildDeferredKeys() {
    bool built = true;
    for (auto& [file, kept] : deferred_) {
        file->build();
        const int code = rt::errorCode();
        if (code != 0 && code != rt::err::kDuplicateKey && built) {
            warn(rt::errorText() + "\r\n" + file->name(), "Key Build Error!");
            built = false;
        }
    }
    deferred_.clear();
    return built;
}

// Finds the section id for the current staged header, adding the section when it is new. Mail gets
// 0. False means the id or the record could not be made, and the caller aborts.
bool ImportRun::sectionOf(std::uint32_t& section) {
    section = 0;
    if (databaseKind == kMail) return true;
    if (databaseKind == kNews && sections.records() > 0) {
        sections.get(1);
        section = sections.buf.SECSYSID;
        return true;
    }
    if (databaseKind == kForum) {
        for (std::size_t row = 1; row <= sections.records(); ++row) {
            sections.get(row);
            // Number and description must both match. If the table has section 3 as "Help" and a
            // header brings section 3 as "General", a second section is added under its own id.
            if (sections.buf.SECTIONNUMBER == NHR.SECTIONNUMBER &&
                sections.buf.DESCRIPTION == NHR.SEC_DESCRIPTION) {
                section = sections.buf.SECSYSID;
                return true;
            }
        }
    }
    // A newsgroup database has one section, numbered 1.
    SEC = SectionsBuffer{};
    SEC.SECSYSID = databaseKind == kNews ? 1 : NextNr();
    if (SEC.SECSYSID == 0) {
        rt::ROLLBACK();
        return false;
    }
    SEC.SECTIONNUMBER = NHR.SECTIONNUMBER;
    SEC.DESCRIPTION = NHR.SEC_DESCRIPTION;
    // Starts at zero; the messages now being stored are added by the count pass, not here.
    SEC.MSGCOUNT = 0;
    SEC.DUMMY = 0;
    if (UppDat(Sections, 1, 8) == 0) return false;
    // Added to the copy in memory too, so the next message of this section finds it and does not
    // create another.
    sections.buf = SectionRow{};
    sections.buf.SECTIONNUMBER = SEC.SECTIONNUMBER;
    sections.buf.SECSYSID = SEC.SECSYSID;
    sections.buf.DESCRIPTION = SEC.DESCRIPTION;
    sections.add();
    section = SEC.SECSYSID;
    return true;
}

void ImportRun::queueCounts(std::uint32_t sender, std::uint32_t receiver, std::uint32_t thread,
                            std::uint32_t section) {
    // With a recount due, recountDatabase makes the numbers from the tables, and queueing them as
    // well would be wasted work.
    if (countsFreed_ || recount_) return;
    try {
        // A missing id starts at zero. Two messages from person 7 to person 9 leave `from` at 2
        // for 7 and `to` at 2 for 9.
        ++personCounts_[sender].from;
        ++personCounts_[receiver].to;
        if (databaseKind != kMail) {
            ++threadCounts_[thread];
            ++sectionCounts_[section];
        }
    } catch (const std::bad_alloc&) {
        rt::setError(rt::err::kNoMemory, "Insufficient memory!");
        QError(7);
        personCounts_.clear();
        threadCounts_.clear();
        sectionCounts_.clear();
        countsFreed_ = true;
    }
}

// Stores the current staged header. A skipped message is a success that only moves the skipped
// counter; it adds nothing to `changes` or to the counts.
bool ImportRun::storeOne() {
    std::uint32_t section = 0;
    if (!sectionOf(section)) return false;
    std::uint8_t isNew = 0;
    std::uint32_t sender = 0, thread = 0, receiver = 0;
    switch (StoreMessage(databaseKind, section, isNew, sender, importTime, importDate, thread, receiver)) {
        case 0:
            break;
        case 1:
            ++ImportCounters.skipped;
            return true;
        default:
            return false;
    }
    ++ImportCounters.imported;
    ++changes;
    if (ImportCounters.imported % 100 == 0) view_.redisplay();
    if (databaseKind == kForum && ImpReimport == 0) saveFileAppended_ = true;
    // For forums and news, a message that was stored but is not new is left out, as adding it
    // again would count it twice.
    if (databaseKind == kMail || isNew) queueCounts(sender, receiver, thread, section);
    return true;
}

// Lets the import go on when the space cannot be read or is at least 5,000,000 bytes. Below that
// the user decides, with Cancel as the default button, and an unattended run stops without asking.
void ImportRun::checkImportSpace() {
    std::uint64_t freeBytes = 0, totalBytes = 0;
    if (DiskSpace(Mem.FileDir.view(), freeBytes, totalBytes) == 0 || freeBytes >= kLeastFreeBytes) return;
    if (!Unattended()) {
        rt::BEEP();
        const std::string text =
            "You have only " + rt::FORMAT(freeBytes, "@N13") + " bytes free on disk  " +
            MountPointOf(Mem.FileDir.view()) + " " +
            "This may be too little to allow import. Running out of diskspace may corrupt the currently "
            "accessed "
            "data file(s).Press OK if you want to continue and Cancel if you want to abort the import!";
        if (rt::MESSAGE(text, "Warning", {}, rt::button::Ok | rt::button::Cancel, rt::button::Cancel) ==
            rt::button::Ok)
            return;
    }
    // Stopping here is not a failure: what has been stored so far is committed before endStoring,
    // which would otherwise roll it back.
    commit();
    endStoring();
    state = state::kFinish;
}

// --- 22: the carbon copies of the stored mails

StepResult ImportRun::carbonCopiesStep() {
    if (!begin(kCarbonCopies)) return storingAbort();
    std::int32_t handled = 0;
    bool exhausted = false;
    for (;;) {
        CCTFile.next();
        if (rt::errorCode() != 0) {
            exhausted = true;
            break;
        }
        progressStep();
        // The copies come in the order of IDKEY, so the mail is read once for a run of equal
        // MAILIDs and ccFound_ serves the rest, also across ticks.
        if (!ccMail_ || *ccMail_ != CCT.MAILID) {
            // A mail that was not stored (a duplicate) passes its copies over.
            ccMail_ = CCT.MAILID;
            MAI = MailBuffer{};
            MAI.MAILID = CCT.MAILID;
            Mail.get(MailBuffer::IdKey);
            ccFound_ = rt::errorCode() == 0;
            if (ccFound_) {
                MAI.CCR = 1;
                if (UppDat(Mail, 2, 8) == 0) return storingAbort();
            }
        }
        if (ccFound_) {
            rt::Str<60> address(CCT.R_CISADRESS.view());
            rt::Str<1> unused;
            std::uint8_t notOwners = 0;
            OwnAddress(1, 0, notOwners, address, unused);
            // OwnAddress sorts the recipients; a copy gets a row only when it comes back with 1.
            if (notOwners == 1) {
                CCR = CCRBuffer{};
                CCR.MAILID = CCT.MAILID;
                CCR.R_NAME = CCT.R_NAME;
                CCR.R_CISADRESS = CCT.R_CISADRESS;
                CCR.RECIPTYPE = CCT.RECIPTYPE;
                if (UppDat(CCRFile, 4, 8) == 0) return storingAbort();
            }
        }
        if (++handled > sliceSize) break;
    }
    if (!commit()) return storingAbort();
    if (exhausted) {
        // The rows are committed by now, so the keys are built in one go. The lock is kept until
        // closeKindTables, which ccrLocked_ tells to release it.
        CCRFile.lock();
        CCRFile.build();
        ccrLocked_ = true;
        state = state::kCountPersons;
        view_.caption("Counting messages per person");
    }
    return StepResult::More;
}

// --- 1, 6, 12: the count passes

// The stored counts of the database from its messages, replacing what an earlier run left half
// added: persons by their keys' walks, threads and sections over every header.
void ImportRun::recountDatabase() {
    personCounts_.clear();
    threadCounts_.clear();
    sectionCounts_.clear();
    Person.set();
    for (Person.next(); rt::errorCode() == 0; Person.next()) {
        const std::uint8_t counted = databaseKind == kMail ? CFromToMail(1) : CountPersMsg();
        // A return of 3 gives zero counts; otherwise the results are taken from PER. Nothing is
        // written here, as the count passes do that.
        personCounts_[PER.PERSONID] = counted == 3 ? PersonCount{} : PersonCount{PER.FROMCOUNT, PER.TOCOUNT};
    }
    if (databaseKind == kMail) return;
    Threads.set();
    // Each existing thread starts at 0, so one that has lost all its messages gets 0 written and
    // does not keep its old count. Sections are treated the same way below.
    for (Threads.next(); rt::errorCode() == 0; Threads.next()) threadCounts_[THR.THREADNUMBER] = 0;
    Sections.set();
    for (Sections.next(); rt::errorCode() == 0; Sections.next()) sectionCounts_[SEC.SECSYSID] = 0;
    MsgNmbr.set();
    for (MsgNmbr.next(); rt::errorCode() == 0; MsgNmbr.next()) {
        // Only ids with a record are counted; a header naming a missing thread or section adds no
        // entry.
        if (auto t = threadCounts_.find(MSG.THREADNUMBER); t != threadCounts_.end()) ++t->second;
        if (auto s = sectionCounts_.find(MSG.SECSYSID); s != sectionCounts_.end()) ++s->second;
    }
}

// One tick of any of the three passes; `pass` is also the Transaction that begin opens. Mail goes
// through persons only, news through persons and threads, a forum through persons, threads and
// sections.
StepResult ImportRun::countPass(std::uint8_t pass) {
    const std::uint8_t countedTable = databaseKind == kMail ? 25 : 23;
    auto toNextDatabase = [&] {
        UpdateForumCount(countedTable);
        personCounts_.clear();
        threadCounts_.clear();
        sectionCounts_.clear();
        state = state::kNextDatabase;
        view_.caption("Importing messages");
        return StepResult::More;
    };
    if (countsFreed_) return toNextDatabase();
    // Done once per database, on the first tick of the first pass. The later passes use the same
    // maps.
    if (recount_ && !recounted_) {
        try {
            recountDatabase();
        } catch (const std::bad_alloc&) {
            rt::setError(rt::err::kNoMemory, "Insufficient memory!");
            QError(7);
            countsFreed_ = true;
            return toNextDatabase();
        }
        recounted_ = true;
    }
    if (!begin(pass)) return storingAbort();

    bool exhausted = true;
    // After a recount the queued values replace the stored ones; otherwise they are added.
    auto counted = [this](std::uint32_t stored, std::uint32_t queued) {
        return recount_ ? queued : stored + queued;
    };
    bool written = true;
    switch (pass) {
        case kPersons:
            written =
                writeCounts(personCounts_, countNext_, sliceSize, exhausted, Person, PER,
                            PersonBuffer::PersonKey, &PersonBuffer::PERSONID, [&](const PersonCount& c) {
                                const std::uint32_t from = counted(PER.FROMCOUNT, c.from);
                                const std::uint32_t to = counted(PER.TOCOUNT, c.to);
                                if (from == PER.FROMCOUNT && to == PER.TOCOUNT) return false;
                                PER.FROMCOUNT = from;
                                PER.TOCOUNT = to;
                                return true;
                            });
            break;
        case kThreads:
            written =
                writeCounts(threadCounts_, countNext_, sliceSize, exhausted, Threads, THR,
                            ThreadsBuffer::ThreadKey, &ThreadsBuffer::THREADNUMBER, [&](std::uint32_t c) {
                                const std::uint32_t now = counted(THR.MSGCOUNT, c);
                                if (now == THR.MSGCOUNT) return false;
                                THR.MSGCOUNT = now;
                                return true;
                            });
            break;
        default:
            written = writeCounts(sectionCounts_, countNext_, sliceSize, exhausted, Sections, SEC,
                                  SectionsBuffer::SysIdKey, &SectionsBuffer::SECSYSID, [&](std::uint32_t c) {
                                      const std::uint32_t now = counted(SEC.MSGCOUNT, c);
                                      if (now == SEC.MSGCOUNT) return false;
                                      SEC.MSGCOUNT = now;
                                      return true;
                                  });
            break;
    }
    // Each tick is committed by itself. If the run ends between two ticks, the stale flag is still
    // up and the next import recounts, so a partly added pass does no lasting harm.
    if (!written || !commit()) return storingAbort();
    if (!exhausted) return StepResult::More;

    // The next pass walks another map and must start at its lowest id.
    countNext_ = 0;
    if (pass == kPersons && databaseKind != kMail) {
        state = state::kCountThreads;
        view_.caption("Counting messages per thread");
    } else if (pass == kThreads && databaseKind == kForum) {
        state = state::kCountSections;
        view_.caption("Counting messages per section");
    } else {
        return toNextDatabase();
    }
    return StepResult::More;
}

StepResult ImportRun::countPersonsStep() { return countPass(kPersons); }
StepResult ImportRun::countThreadsStep() { return countPass(kThreads); }
StepResult ImportRun::countSectionsStep() { return countPass(kSections); }

// --- 88: SaveFile's key

StepResult ImportRun::saveFileIndexStep() {
    // Set first, so the run finishes whether or not the key can be built; `result` becomes 1 only
    // on the way past the error test.
    state = state::kFinish;
    if (ImpReimport == 0) {
        view_.caption("Building SaveFile Index!\r\n");
        // The key is built right here, so endStoring need not build it again.
        saveFileAppended_ = false;
        SaveFile.lock();
        SaveFile.build();
        // Code and text are saved before the unlock, which may change the error state.
        const int code = rt::errorCode();
        const std::string text = rt::errorText();
        SaveFile.unlock();
        if (code != 0 && code != rt::err::kDuplicateKey) {
            warn(text + "\r\nMessage SaveFile can not be built!", "Key Build Error!");
            return StepResult::More;
        }
    }
    result = 1;
    return StepResult::More;
}

}  // namespace qy::import
