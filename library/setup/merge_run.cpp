// The merge worker's steps: the source converted into NewHR, then NewHR written into the target.

#include "library/setup/merge_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "library/import/engine_state.h"
#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_services.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

namespace qy::setup {

// Copies the messages of one database into another in two passes, a slice of rows per timer tick:
// source rows become NewHR rows, then NewHR rows go into the target. step() dispatches on state,
// and each step sets the state that follows it. The member kind and the active-database globals
// are set by useDatabase(), first for the source and later for the target, so the source's tables
// have to be closed before the target is named. Writing runs in batches between begin() and
// commit(). Failures go through fail(), and close() releases whatever the ownership flags say is
// still held.
MergeCountersGroup MergeCounters;
rt::Str<100> MergeFromField;
rt::Str<100> MergeToField;
void (*g_mergeCommitHook)(bool committed) = nullptr;

namespace {

constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;
// The limit is tested once per tick, after a slice: 400 stored rows keep the transaction open and
// 401 commit it, so a batch can run past the limit by part of a slice.
constexpr long kAddsPerCommit = 400;

// The tables a writing transaction covers. A table that storing a message writes to has to be
// listed here, or its rows would not be rolled back with the others.
std::vector<rt::File*> transactionFiles(std::uint8_t kind) {
    // PLINK too: AddPers deletes an alias whose person is gone.
    if (kind == kMail) return {&Mail, &MsgText, &Person, &PLINK, &Control};
    if (kind == kNews)
        return {&MsgNmbr, &MsgText, &Person, &PLINK, &Sections, &Threads, &Control, &MsgString};
    return {&MsgNmbr, &MsgText, &Person, &PLINK, &Sections, &Threads, &Control, &SaveFile};
}

rt::File& messageTable(std::uint8_t kind) { return kind == kMail ? Mail : MsgNmbr; }

}  // namespace

// No is the preselected button, so a stray Enter lets the merge go on. A view without a window can
// override this to answer by itself.
bool MergeView::confirmAbort(std::string_view text) {
    return rt::MESSAGE(text, "Import process interrupted", rt::icon::Exclamation,
                       rt::button::Yes | rt::button::No, rt::button::No) == rt::button::Yes;
}

MergeRun::MergeRun(MergeView& view) : view_(view) {}

// A run dropped halfway is closed as well, which commits an open batch instead of discarding it.
MergeRun::~MergeRun() { close(); }

void MergeRun::start() {
    GlobalRequest = 0;
    StashMergeParams(3, sizeof params, &params);
    MergeCounters = MergeCountersGroup{};
    MergeFromField = params.FORUMFROM;
    MergeToField = "Temporary File";
    startDate = static_cast<std::int32_t>(rt::TODAY());
    startTime = static_cast<std::int32_t>(rt::CLOCK());
    sliceSize = SpeedVal(3, 30);
    // Zero or a negative value would end the row loops after a single row per tick.
    if (sliceSize <= 0) sliceSize = 30;
    state = merge_step::kOpen;
}

// The active-database globals name database `id`, whose tables open next.
bool MergeRun::useDatabase(std::uint32_t id) {
    FOR = ForumsBuffer{};
    FOR.ID = id;
    Forums.get(ForumsBuffer::ForumKey);
    // The globals are set only after this test, so an unknown or zero id leaves the previous
    // database active. The FOR buffer has been overwritten either way.
    if (rt::errorCode() != 0 || id == 0) return false;
    Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
    Mem.Description = FOR.DESCRIPTION;
    Mem.ForumNumber = FOR.ID;
    Mem.ForumType = FOR.TYPE;
    // closeKindTables() picks its tables by this value, so it may change only while no kind tables
    // are open.
    kind = FOR.TYPE;
    return true;
}

bool MergeRun::openKindTables() {
    // A table open already on another database's files would take that database's rows.
    const bool elsewhere = kind == kMail
                               ? database_list_detail::openElsewhere(
                                     {TABLE::Mail, TABLE::MsgText, TABLE::PLINK, TABLE::CCR, TABLE::Person})
                               : database_list_detail::openElsewhere(
                                     {TABLE::MsgNmbr, TABLE::MsgText, TABLE::PLINK, TABLE::Threads,
                                      TABLE::Sections, TABLE::Person, TABLE::MsgString});
    // An unattended run has nobody to answer a box, so it fails silently.
    if (elsewhere) {
        if (!Unattended()) database_list_detail::refuseOpenElsewhere(" Merging databases");
        return false;
    }
    if (kind == kMail) {
        OP_CLOSE(1, TABLE::Mail, TABLE::MsgText, TABLE::PLINK, TABLE::CCR, TABLE::Person);
    } else {
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::PLINK, TABLE::Threads, TABLE::Sections,
                 TABLE::Person);
        if (kind == kNews) OP_CLOSE(1, TABLE::MsgString);
    }
    // Set only once the tables are open, so the refusal above leaves nothing for closeKindTables()
    // to release.
    tablesOpen_ = true;
    return true;
}

void MergeRun::closeKindTables() {
    // OP_CLOSE counts its users. A second release would take away a count that another window
    // holds, so the flag lets one open be matched by one close.
    if (!tablesOpen_) return;
    tablesOpen_ = false;
    if (kind == kMail) {
        OP_CLOSE(0, TABLE::Mail, TABLE::MsgText, TABLE::PLINK, TABLE::CCR, TABLE::Person);
    } else {
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::PLINK, TABLE::Threads, TABLE::Sections,
                 TABLE::Person);
        if (kind == kNews) OP_CLOSE(0, TABLE::MsgString);
    }
}

MergeResult MergeRun::openSource() {
    OP_CLOSE(1, TABLE::Forums, TABLE::Control);
    // Set before the first possible failure, so that fail() already gives both tables back through
    // close().
    baseOpen_ = true;
    if (!useDatabase(params.SAVEFFORUMNO)) return fail();
    MergeFromField = FOR.DESCRIPTION;
    if (!openKindTables()) return fail();
    sourceOpen_ = true;
    state = merge_step::kCount;
    view_.redisplay();
    return MergeResult::More;
}

// CalcMax turns the total into a bar maximum of 16 bits and the divisor that goes with it;
// progressStep() divides by the same divisor.
void MergeRun::progressTotal(double total) {
    std::int16_t scaled = 0;
    CalcMax(total, divisor_, scaled);
    progressTotal_ = total;
    progressDone_ = 0;
    progressShown_ = 0;
    view_.progressRange(scaled);
}

// Counts one row and moves the bar when a hundredth of the total has passed since the last redraw.
// With a total of 200000 and a divisor of 10, the bar first moves at row 2000, to 200, and next at
// row 4000, to 400.
void MergeRun::progressStep() {
    progressDone_ += 1;
    // Redrawn only after a hundredth of the total.
    if (progressDone_ - static_cast<double>(progressShown_) * divisor_ < progressTotal_ / 100) return;
    progressShown_ = static_cast<long>(progressDone_ / divisor_);
    view_.progressValue(progressShown_);
}

MergeResult MergeRun::countStep() {
    rt::File& source = messageTable(kind);
    MergeCounters.existing = static_cast<std::uint32_t>(source.records());
    progressTotal(MergeCounters.existing);
    source.set();
    if (ImportLock(1, counter) == 0) return fail();
    // Both flags wait for ImportLock to succeed; from here close() has the locked counter and the
    // temporary tables to release.
    counterTaken_ = true;
    tempOpen_ = true;
    if (UpdateForumCount(24) == 0) return fail();
    idsStaged.clear();
    sourceStarted_ = true;
    view_.caption("Pre-merge message conversion");
    state = merge_step::kConvert;
    return MergeResult::More;
}

// Reads the next slice of source rows. The position in the source table carries over from tick to
// tick, so nothing else may reposition that table between ticks.
MergeResult MergeRun::convertStep() {
    rt::File& source = messageTable(kind);
    std::int32_t handled = 0;
    for (;;) {
        source.next();
        if (rt::errorCode() != 0) {
            // The source has to be closed here, while kind and the globals still describe it; the
            // next step points them at the target.
            closeKindTables();
            sourceOpen_ = false;
            state = merge_step::kOpenTarget;
            break;
        }
        progressStep();
        MergeToNewHR(*this);
        ++MergeCounters.converted;
        if (MergeCounters.converted % 100 == 0) view_.redisplay();
        if (++handled >= sliceSize) break;
    }
    view_.redisplay();
    return MergeResult::More;
}

MergeResult MergeRun::openTargetStep() {
    view_.caption("Building Temporary File Index!");
    // Cleared before the call because ImportLock(2) ends the hold on the counter. With the flag
    // still set, close() would release Control and Forums once too often.
    counterTaken_ = false;
    // Its box said why; the merge window comes back rather than closing as if nothing was to merge.
    if (ImportLock(2, counter) == 0) return fail();
    if (!useDatabase(params.SAVETFORUMNO)) return fail();
    // Kept in a local because FOR is a shared buffer that later reads may overwrite.
    const std::uint32_t owner = FOR.PERSONID;
    MergeFromField = "TemporaryFile";
    MergeToField = FOR.DESCRIPTION;
    if (!openKindTables()) return fail();
    if (kind == kMail) {
        PER = PersonBuffer{};
        PER.PERSONID = owner;
        Person.get(PersonBuffer::PersonKey);
        // A mail target whose owner has no person row is refused here, before any message is
        // written.
        if (rt::errorCode() != 0) return fail();
        ownerPerson = owner;
        MergeCounters.existing = static_cast<std::uint32_t>(Mail.records());
    } else {
        MergeCounters.existing = static_cast<std::uint32_t>(MsgNmbr.records());
        sections.clear();
        Sections.set();
        // emplace keeps the first entry of a key, so if two target sections share number and
        // description, new messages go to the one read first.
        for (Sections.next(); rt::errorCode() == 0; Sections.next())
            sections.emplace(std::make_pair(SEC.SECTIONNUMBER, rt::CLIP(SEC.DESCRIPTION.view())),
                             SEC.SECSYSID);
    }
    // The merge counts nothing: the count process recounts the target once the flag says so.
    bool wasSet = false;
    if (qy::import::MarkCountsStale(params.SAVETFORUMNO, wasSet) == 0) return fail();
    targetStarted_ = true;
    progressTotal(static_cast<double>(NewHR.records()));
    view_.prompts(" Merging from: ", " Merging to: ");
    view_.enableImported();
    view_.caption("Merging messages");
    // A merge always treats a message present as a duplicate, whatever the last import allowed.
    savedReimport_ = ImpReimport;
    // The user's own setting is put back by close(), which relies on targetStarted_ to know that a
    // value was saved.
    ImpReimport = 0;
    NHR = NewHRBuffer{};
    NHR.INTERNAL = 1;
    NHR.MSGNUMBER = 0;
    // Places the read just before the rows with INTERNAL 1, which writeStep() then takes in key
    // order.
    NewHR.setFromBuffer(NewHRBuffer::MSGKEY);
    state = merge_step::kWrite;
    view_.redisplay();
    return MergeResult::More;
}

// Goes on with the open batch, or starts a new one after a commit. Both the member and the runtime
// are asked, because a failing service can roll back without the member knowing.
bool MergeRun::begin() {
    if (inTransaction && rt::inTransaction()) return true;
    rt::LOGOUT(5, transactionFiles(kind));
    if (CheckTransaction() != 0) return false;
    inTransaction = true;
    commitCounter = 0;
    return true;
}

// Succeeds at once when no batch is open, so callers need not check. The member is cleared first:
// whatever happens next, this batch is not committed twice. If the runtime has no transaction any
// more, the rows are gone and the result is false.
bool MergeRun::commit() {
    if (!inTransaction) return true;
    inTransaction = false;
    commitCounter = 0;
    if (!rt::inTransaction()) return false;
    if (g_mergeCommitHook) g_mergeCommitHook(false);
    rt::COMMIT();
    if (rt::errorCode() != 0) {
        if (!Unattended()) rt::MESSAGE(rt::errorText(), "Warning!", rt::icon::Exclamation);
        return false;
    }
    if (g_mergeCommitHook) g_mergeCommitHook(true);
    return true;
}

MergeResult MergeRun::writeStep() {
    // From now on abortRequested() asks before it stops, since the target may be partly filled.
    writingStarted = true;
    if (!begin()) return fail();
    std::int32_t handled = 0;
    bool exhausted = false;
    for (;;) {
        NewHR.next();
        // A row with another INTERNAL value lies past the merged rows in the key and ends the pass
        // just like the end of the table.
        if (rt::errorCode() != 0 || NHR.INTERNAL != 1) {
            exhausted = true;
            break;
        }
        progressStep();
        switch (MergeStoreMessage(*this)) {
            case 0:
                ++MergeCounters.imported;
                ++commitCounter;
                break;
            case 1:
                ++MergeCounters.skipped;
                break;
            default:
                // Result 2 means that the transaction has been rolled back already. With the flag
                // cleared, neither fail() nor close() tries to end it again.
                inTransaction = false;
                return fail();
        }
        if ((MergeCounters.imported + MergeCounters.skipped) % 11 == 0) view_.redisplay();
        if (++handled > sliceSize) break;
    }
    if (commitCounter > kAddsPerCommit && !commit()) return fail();
    if (exhausted) {
        view_.caption("Merge complete");
        state = merge_step::kCodes;
        view_.redisplay();
        // Commits the last batch, which is usually below the limit. Without this the final rows
        // would stay uncommitted while codesStep() runs.
        if (!commit()) return fail();
    }
    return MergeResult::More;
}

MergeResult MergeRun::codesStep() {
    // Another database's open Codes would lose its dates instead.
    if (!database_list_detail::openElsewhere({TABLE::Codes})) {
        OP_CLOSE(1, TABLE::Codes);
        Codes.lock(1);
        Codes.set();
        // Runs after the last commit, outside any transaction, and clears the date and time of
        // each row under one table lock.
        for (Codes.next(); rt::errorCode() == 0; Codes.next()) {
            COD.DATE = 0;
            COD.TIME = 0;
            UppDat(Codes, 2, 7);
        }
        Codes.unlock();
        OP_CLOSE(0, TABLE::Codes);
    }
    closeKindTables();
    state = merge_step::kFinish;
    return MergeResult::More;
}

MergeResult MergeRun::finishStep() {
    // Skipped rows do not count here: a merge that met nothing but duplicates also reports that
    // there was nothing to merge.
    view_.caption(MergeCounters.imported > 0 ? "The merging process has finished!" : "No messages to merge!");
    view_.redisplay();
    close();
    return MergeResult::Finished;
}

MergeResult MergeRun::step() {
    // The step values are labels without order, so states may be compared for equality but not by
    // size. An unknown value fails the run.
    switch (state) {
        case merge_step::kOpen:
            return openSource();
        case merge_step::kCount:
            return countStep();
        case merge_step::kConvert:
            return convertStep();
        case merge_step::kOpenTarget:
            return openTargetStep();
        case merge_step::kWrite:
            return writeStep();
        case merge_step::kCodes:
            return codesStep();
        case merge_step::kFinish:
            return finishStep();
        default:
            return fail();
    }
}

MergeResult MergeRun::fail() {
    // What the failing service held is rolled back; earlier commits stay.
    if (rt::inTransaction() && inTransaction) rt::ROLLBACK();
    // Has to be false before close(), which commits an open batch; a failed one must not reach
    // that commit.
    inTransaction = false;
    close();
    return MergeResult::Failed;
}

// Before writing starts the target holds no merged rows, so no question is asked. This ends only
// the transaction; tables and locks stay held until close().
bool MergeRun::abortRequested() {
    if (writingStarted && state == merge_step::kWrite) {
        const bool mail = kind == kMail;
        const std::string text =
            std::string("Stopping at this stage will cause message counts \r\n") +
            (mail ? "per mailpartner" : "per section, thread and person") +
            " to be incorrect.\r\nIf you do quit, please run the Count Messages process to correct the "
            "numbers! Are you sure you want to quit?";
        if (!view_.confirmAbort(text)) return false;
    }
    // What was written stays: the open transaction is committed.
    if (!commit()) {
        if (rt::inTransaction()) rt::ROLLBACK();
    }
    return true;
}

void MergeRun::close() {
    if (closed_) return;
    closed_ = true;
    // A close during writing keeps what was written, as Abort does.
    if (inTransaction) {
        if (!commit() && rt::inTransaction()) rt::ROLLBACK();
    }
    inTransaction = false;
    if (counterTaken_) {
        // Given up before the conversion ended: the identifiers handed out are never stored, and
        // the stored counter stays as it was.
        counterTaken_ = false;
        // Lets go of the counter held since countStep(). The Forums and Control counts released
        // here are separate from those of openSource(), which baseOpen_ covers below.
        qy::import::SetLockedCounter(nullptr);
        Control.unlock();
        OP_CLOSE(0, TABLE::Forums, TABLE::Control);
    }
    if (targetStarted_) ImpReimport = savedReimport_;
    closeKindTables();
    sourceOpen_ = false;
    if (tempOpen_) {
        NewHR.unlock();
        OP_CLOSE(0, TABLE::SaveFile);
        // The staged rows and id strings go with the run, so a later merge starts from empty
        // temporary tables.
        OP_CLOSE(6, TABLE::NewHR, TABLE::CCT, TABLE::TempID);
        tempOpen_ = false;
    }
    if (baseOpen_) {
        OP_CLOSE(0, TABLE::Forums, TABLE::Control);
        baseOpen_ = false;
    }
    sections.clear();
}

}  // namespace qy::setup
