// The import's conversion phase and its end: the input files read through their readers into the
// staging tables, and what every way out of the run leaves behind.

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <string>

#include "library/import/engine_state.h"
#include "library/import/import_run.h"
#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/import_files.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_services.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/picture.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"

namespace qy::import {

namespace {

constexpr std::uint8_t kImportSlice = 30;  // SpeedVal kind: records per tick
constexpr std::uint8_t kShowTimeItem = 32;
constexpr std::uint8_t kStopwatch = 2;
// Staged records between two flushes of the temporary tables.
constexpr long kFlushEvery = 400;
// Free bytes on the temporary disk below which the user is warned, or an unattended run ends.
constexpr std::uint64_t kTempSpaceNeeded = 5'000'000;
constexpr double kFullBar = 32'767;
constexpr const char* kTemporaryFile = "Temporary File";
constexpr const char* kSkipped = "This file will be skipped!";

bool isCompuServe3(const FileType& t) { return t.name == "CompuServe 3.x"; }

// The dBase table of a record-form type: CISCOMM's by the request's target kind.
int recordTable(const FileType& t) {
    if (t.name == "CISCOMM") return ImpTargetKind == 2 ? TABLE::CMA : TABLE::CCO;
    if (t.name == "OUI") return TABLE::OUI;
    return TABLE::HRE;
}

// The file object belongs to the table catalogue; `table` must be a number the catalogue knows, as
// the result is dereferenced unchecked.
rt::File& sourceFile(int table) { return *TableCatalogue(table)->file; }

// Without a running wizard TmGetId gives 0 and nothing is posted.
void postToWizard(int event) {
    if (const long wizard = TmGetId("ImportMeny")) rt::post(event, 0, static_cast<int>(wizard));
}

}  // namespace

// An unattended run shows nothing and gets 0 back, so a caller that needs a real answer has to
// test Unattended() itself. `buttons` = 0 stands for a lone Ok button.
int ImportRun::box(std::string_view text, std::string_view title, std::string_view icon, int buttons,
                   int defaultButton) const {
    if (Unattended()) return 0;
    return rt::MESSAGE(text, title, icon, buttons == 0 ? rt::button::Ok : buttons, defaultButton);
}

void ImportRun::start() {
    navcisVersion = GlobalRequest;
    // The request is taken over once and cleared, so that it cannot be read again as a later
    // request.
    GlobalRequest = 0;
    ImportFileField = kTemporaryFile;
    ImportTargetField = kTemporaryFile;
    ImportCounters = ImportCountersGroup{};
    // Date and time are read once, so the whole run shares one stamp.
    importDate = static_cast<std::int32_t>(rt::TODAY());
    importTime = static_cast<std::int32_t>(rt::CLOCK());
    std::int32_t show = 0;
    Konfig(8, kShowTimeItem, show);
    showTime = show != 0;
    sliceSize = SpeedVal(3, kImportSlice);
    StartStop(1, kStopwatch);
    // finishStep() or close(), whichever comes first, stops the clock; the flag keeps the second
    // from stopping it again.
    clockRunning_ = true;
    state = state::kSetup;
    progressTotal_ = static_cast<long>(kFullBar);
}

// ---------------------------------------------------------------------------------------------
// Progress

void ImportRun::progressTotal(double total) {
    // CalcMax fits the total into the 16 bits of the bar and sets progressDivisor, the number of
    // units that make one step of the bar.
    std::int16_t scaled = 0;
    CalcMax(total, progressDivisor, scaled);
    progressTotal_ = std::max<long>(scaled, 0);
    progressDone_ = 0;
    progressSteps_ = 0;
    view_.progressRange(progressTotal_);
}

// `done` is in bar units, already divided by the divisor.
void ImportRun::showProgress(double done) {
    progressDone_ = done;
    view_.progressValue(static_cast<long>(done));
}

void ImportRun::progressStep() {
    // With a divisor of 4 each record moves the bar by 0.25, so the position is kept as a
    // fraction.
    progressDone_ += 1.0 / std::max(progressDivisor, 1);
    // The view is updated after every hundredth of the range, counted in steps: a range of 2,000
    // gives every 20th step. The floor of 1 keeps the modulo below from dividing by zero on a
    // short range.
    const long every = std::max<long>(progressTotal_ / 100, 1);
    if (++progressSteps_ % every == 0) view_.progressValue(static_cast<long>(progressDone_));
}

// ---------------------------------------------------------------------------------------------
// State 105

StepResult ImportRun::setupStep() {
    // Both the type's description and its reader are needed; later steps use these pointers
    // without testing them.
    type_ = FindFileType(ImpFileType.view());
    reader_ = Reader(ImpFileType.view());
    if (type_ == nullptr || reader_ == nullptr) {
        box(rt::CLIP(ImpFileType.view()) + " files cannot be imported yet.", "Import Wizard",
            rt::icon::Exclamation);
        return abortRun();
    }
    if (!ImportLock(1, counter)) return abortRun();
    // From here on the ways out must unlock Control; after a failed ImportLock the flag stays
    // false and close() leaves it alone.
    counterTaken_ = true;
    std::uint32_t id = 0;
    std::uint8_t k = 0, allowed = 0;
    FindOrAddForum(2, "", databases, id, k, allowed);
    // Set before the next check can fail, so that abortRun() closes the staging tables too.
    stagingOpen_ = true;
    if (!UpdateForumCount(24)) {
        box(rt::errorText() + "\r\nMessages will not be imported!", "Warning!", rt::icon::Exclamation);
        return abortRun();
    }

    kind = 0;
    fileSize = 0;
    // fileSize and bytesDone must both start at 0, because nextFileStep() adds the previous file's
    // size before it takes the next.
    bytesDone = 0;
    directories.free();
    files.free();
    directories.buf = DirectoryRow{};
    directories.buf.DIRNAME = ImpPath;
    // Method 0 searches a directory tree, so its root is marked for ScanDirTree; the other methods
    // stay in this one directory.
    directories.buf.EXPANDED = ImpSelMethod == 0 ? 1 : 0;
    directories.add();
    std::uint64_t total = 0;
    if (ImpSelMethod == 0) {
        ScanDirTree(directories, &DirectoryRow::DIRNAME, &DirectoryRow::EXPANDED, total);
    } else if (ImpSelMethod == 1) {
        // Without a match ImpFileNames still holds an earlier list: this directory gives no files.
        if (ListDirFiles(0, ImpMasks.view()))
            total = QueueImportFiles(files, &FileRow::DOSNAME, &FileRow::SIZE, ImpPath.view());
    } else {
        total = QueueImportFiles(files, &FileRow::DOSNAME, &FileRow::SIZE, ImpPath.view());
    }
    // Types measured by file or by record set their range when each file is opened.
    if (type_->progress == ProgressBasis::AllFiles) progressTotal(static_cast<double>(total));
    state = state::kNextDirectory;
    return StepResult::More;
}

// ---------------------------------------------------------------------------------------------
// State 104

StepResult ImportRun::nextDirectoryStep() {
    // One directory is taken per tick. When none is left the conversion is over, and the staged
    // messages are handed to the import proper.
    if (directories.records() > 0) {
        directories.get(1);
        // nextFileStep() joins the file names to ImpPath, so it must follow the directory being
        // worked on.
        ImpPath = directories.buf.DIRNAME;
        directories.erase();
        // The other methods queued their files at the set-up.
        if (ImpSelMethod == 0) {
            // A directory without a matching file is passed on the next tick.
            if (!ListDirFiles(0, ImpMasks.view())) return StepResult::More;
            QueueImportFiles(files, &FileRow::DOSNAME, &FileRow::SIZE, ImpPath.view());
        }
        state = state::kNextFile;
        return StepResult::More;
    }

    // Conversion is over.
    showProgress(progressTotal_);
    view_.caption("Building Temporary File Index!");
    // Cleared before the lock is given back, whether or not that succeeds, so neither
    // abortRequested() nor close() unlocks Control a second time.
    counterTaken_ = false;
    if (!ImportLock(2, counter)) {
        state = state::kFinish;
        return StepResult::More;
    }
    // NewHR's whole size, its log and journal included.
    const std::uint64_t staged = GetFSize(rt::CLIP(TableFileName(TABLE::NewHR).view()) + "*");
    // The staged data must fit on the disk of the message database before any of it is moved
    // there.
    if (CheckSpace(staged, Mem.FileDir.view()) != 0) {
        state = state::kFinish;
        return StepResult::More;
    }
    std::uint32_t id = 0;
    std::uint8_t k = 0, allowed = 0;
    if (!FindOrAddForum(4, "", databases, id, k, allowed)) {
        box("No messages found in selected file(s)!\r\nImport unsuccessful!", "Warning!",
            rt::icon::Exclamation);
        state = state::kFinish;
        return StepResult::More;
    }
    state = state::kNextDatabase;
    // Stopping from now on can leave the message counts wrong, so abortRequested() has to ask
    // first.
    abortAsks = true;
    // The bar starts over, now counting staged records instead of input.
    progressTotal(static_cast<double>(NewHR.records()));
    view_.prompts(" Importing from: ", " Importing to: ");
    ImportFileField = kTemporaryFile;
    view_.enableCounters();
    view_.caption("Importing messages");
    view_.redisplay();
    return StepResult::More;
}

// ---------------------------------------------------------------------------------------------
// State 101

StepResult ImportRun::nextFileStep() {
    // An empty queue leads back to the directories; with the methods other than 0 that ends the
    // conversion after the one directory.
    if (files.records() == 0) {
        state = state::kNextDirectory;
        return StepResult::More;
    }
    // The queue holds the names from the last of the list to the first.
    files.get(1);
    // Adds the size of the file before this one: sizes 100, 250 and 40 give bytesDone 0, 100 and
    // 350 as each file starts.
    bytesDone += fileSize;
    const std::string path = import_files_detail::JoinPath(ImpPath.clipped(), files.buf.DOSNAME.clipped());
    fileSize = files.buf.SIZE;
    // The row is removed before the file is tried, so a file that is missing or cannot be opened
    // is passed over and not met again on the next tick.
    files.erase();
    ImportFileField = path;
    view_.redisplay();
    if (!DOSFunc(5, {}, path)) {
        box("The file " + path + " does not exist and will be skipped!", " Import Error ",
            rt::icon::Asterisk);
        return StepResult::More;
    }
    // The state is unchanged after a failure, so the next tick takes the next file.
    if (!startReader(path)) return StepResult::More;
    // With the mark at 0 the first conversion tick already flushes if earlier files have staged
    // more than 400 records.
    flushMark = 0;
    state = state::kConvert;
    return StepResult::More;
}

bool ImportRun::openSource(const std::string& path) {
    // sourceTable_ tells what is open: -1 the text file, a positive number that table, 0 nothing.
    // The previous source is closed before the file names change.
    closeSource();
    bool opened = false;
    if (type_->driver == DriverGroup::Text) {
        ASCFileName = path;
        ASCFile.close();
        ASCFile.setName(path);
        ASCFile.open(rt::access::kReadOnlyDenyAll);
        opened = rt::errorCode() == 0;
        if (opened) sourceTable_ = -1;
    } else {
        const int table = type_->driver == DriverGroup::Raw ? TABLE::DOS : recordTable(*type_);
        // The record and raw tables get their file through FileTmpName, which must be set before
        // OP_CLOSE opens them.
        FileTmpName = path;
        opened = OP_CLOSE(1, table);
        if (opened) sourceTable_ = table;
    }
    if (!opened) {
        box(path + " cannot be opened\r\n" + rt::errorText() + "\r\n" + kSkipped, "Warning!",
            rt::icon::Exclamation);
    }
    return opened;
}

void ImportRun::closeSource() {
    if (sourceTable_ == -1) ASCFile.close();
    if (sourceTable_ > 0) OP_CLOSE(0, sourceTable_);
    // Back to 0, which makes a repeated call harmless.
    sourceTable_ = 0;
}

bool ImportRun::startReader(const std::string& path) {
    if (!openSource(path)) return false;
    const ReaderEntry& r = *reader_;
    // Tells the reader that this is its opening call; conversion calls use 99 and the first pass
    // 171.
    subState = 199;
    firstPass_ = false;
    switch (type_->form) {
        case ReaderForm::Raw: {
            InFileSize = fileSize;
            DOSFile.set();
            position = 0;
            if (type_->progress == ProgressBasis::FileSize) progressTotal(fileSize);
            if (r.rawWithKind) {
                kind = ImpTargetKind == 2 ? 2 : 1;
                r.rawWithKind(subState, databases, counter, kind, position);
            } else if (r.raw) {
                // The result of the opening call counts for CompuServe 3.x alone, where true
                // rejects the file; for other types it is ignored.
                const bool notOurs = r.raw(subState, databases, counter, position);
                if (isCompuServe3(*type_)) {
                    if (notOurs) {
                        box(path + " is not a CompuServe 3.x file!\r\n" + kSkipped, "Warning!",
                            rt::icon::Exclamation);
                        closeSource();
                        return false;
                    }
                    firstPass_ = true;
                }
            }
            subState = firstPass_ ? 171 : 99;
            showProgress((type_->progress == ProgressBasis::FileSize ? 0 : bytesDone) +
                         position / progressDivisor);
            return true;
        }
        case ReaderForm::OneMessage:
            // Nothing is read yet: convertStep() handles the whole file in a single tick.
            InFileSize = fileSize;
            return true;
        case ReaderForm::Capture: {
            if (r.capture) r.capture(subState, databases, counter, kind);
            // The type is asked for after the opening call, which has looked at the file; 0 means
            // it was not recognised.
            kind = r.captureType ? r.captureType() : 0;
            if (kind == 0) {
                box("Not a Forum message or mail file!\r\nMessages will not be imported!", "Warning!",
                    rt::icon::Exclamation);
                closeSource();
                return false;
            }
            subState = 99;
            // Sequential reading is set up afresh after the opening call.
            ASCFile.set();
            return true;
        }
        case ReaderForm::Record: {
            rt::File& table = sourceFile(sourceTable_);
            // Raised to 0 before the cast, since -1 would become 4,294,967,295 records.
            recordCount = static_cast<std::uint32_t>(std::max<long>(table.records(), 0));
            progressTotal(recordCount);
            // The tolerance for bad records applies per file, so the count starts again here.
            CheckBadRecords(0);
            recordPosition = 0;
            table.set();
            return true;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// State 10

ImportRun::Mark ImportRun::mark() const {
    // Gathers what a reader can move: its position, the staged and skipped counts and the place in
    // the source. convertStep() compares two marks to notice a reader that no longer advances.
    long long record = 0;
    if (sourceTable_ == -1) record = ASCFile.currentPosition();
    if (sourceTable_ > 0) record = sourceFile(sourceTable_).currentPosition();
    return {position, NewHR.records(), ImportCounters.skipped, record};
}

void ImportRun::flushTempFiles() {
    const long staged = NewHR.records();
    // With the mark at 0, 400 staged records do nothing; 401 flush and become the mark, so the
    // next flush comes at 802.
    if (staged <= flushMark + kFlushEvery) return;
    flushMark = staged;
    for (rt::File* f : {&NewHR, &CCTFile, &TempID}) {
        f->flush();
        // Flushing ends the buffered writing, so each file is put back into streaming.
        f->stream();
    }
}

void ImportRun::checkTempSpace() {
    const auto now = std::chrono::steady_clock::now();
    // The disk is queried at most four times a second, however short the ticks are.
    if (now < nextSpaceCheck_) return;
    nextSpaceCheck_ = now + std::chrono::milliseconds(250);
    std::uint64_t freeBytes = 0, totalBytes = 0;
    // If the free space cannot be read, the run goes on.
    if (!DiskSpace(Mem.TempDir.view(), freeBytes, totalBytes) || freeBytes >= kTempSpaceNeeded) return;
    // Nobody is there to answer: the run ends.
    if (Unattended()) {
        state = state::kFinish;
        return;
    }
    rt::BEEP();
    const std::string text =
        "You have only " + rt::FORMAT(freeBytes, "@N13") + " bytes free on disk  " +
        MountPointOf(Mem.TempDir.view()) + " " +
        "This may be too little for the temporary importfile. Running out of diskspace may corrupt the "
        "currently accessed data file(s).Press OK if you want to continue and Cancel if you want to abort "
        "the "
        "import!";
    // Cancel is the default, and any answer but Ok ends the run.
    if (rt::MESSAGE(text, "Warning", {}, rt::button::Ok | rt::button::Cancel, rt::button::Cancel) !=
        rt::button::Ok)
        state = state::kFinish;
}

StepResult ImportRun::convertStep() {
    flushTempFiles();
    const ReaderEntry& r = *reader_;
    // Taken after the flush and before the reader runs, so a difference comes from the reader.
    const Mark before = mark();
    bool done = false;
    switch (type_->form) {
        case ReaderForm::Raw:
            // Set again on every tick, so the call does not depend on what subState held after the
            // last one.
            subState = firstPass_ ? 171 : 99;
            if (firstPass_) view_.caption("Pre-import first pass");
            if (r.rawWithKind) {
                done = r.rawWithKind(subState, databases, counter, kind, position);
            } else {
                done = r.raw(subState, databases, counter, position);
            }
            // A call that moved nothing would be made again forever.
            if (!done && mark() == before) done = true;
            if (done && firstPass_) {
                // The source stays open: the conversion proper follows on the next tick, with the
                // same file.
                firstPass_ = false;
                subState = 99;
                view_.caption("Pre-import message conversion");
            } else if (done) {
                state = state::kNextFile;
                closeSource();
            } else {
                checkTempSpace();
            }
            showProgress((type_->progress == ProgressBasis::FileSize ? 0 : bytesDone) +
                         position / progressDivisor);
            break;
        case ReaderForm::OneMessage:
            if (r.oneMessage) r.oneMessage(databases, counter);
            closeSource();
            // The state is set before the space check, as the check may replace it with kFinish;
            // the other order would lose that decision.
            state = state::kNextFile;
            showProgress((bytesDone + fileSize) / progressDivisor);
            checkTempSpace();
            break;
        case ReaderForm::Capture:
            subState = 99;
            done = r.capture(subState, databases, counter, kind);
            // The same guard as for raw files; here the position within the text file counts as
            // movement too.
            if (!done && mark() == before) done = true;
            if (done) {
                state = state::kNextFile;
                closeSource();
            } else {
                checkTempSpace();
            }
            break;
        case ReaderForm::Record:
            // The returned step is not needed; the end of the file shows in the state.
            readRecords();
            break;
    }
    // The staged total covers all files read so far, not just this one.
    ImportCounters.converted = static_cast<std::uint32_t>(std::max<long>(NewHR.records(), 0));
    view_.redisplay();
    return StepResult::More;
}

StepResult ImportRun::readRecords() {
    rt::File& table = sourceFile(sourceTable_);
    const bool ciscomm = type_->name == "CISCOMM";
    bool ended = false;
    // At least one record is handled per tick even if sliceSize is 0, or the file would never end.
    for (std::int32_t handled = 0; !ended && handled < std::max(sliceSize, 1); ++handled) {
        table.next();
        // Kept in a variable because the calls below may change the runtime's error.
        const int code = rt::errorCode();
        if (code == 0) {
            progressStep();
            ++recordPosition;
            if (reader_->record) reader_->record(databases, counter);
        } else if (recordPosition >= recordCount || code == rt::err::kNotAvailable) {
            // An error after the counted number of records is the normal end, and a table that is
            // not available cannot be read further. Other errors concern a single record.
            ended = true;
        } else if (ciscomm) {
            ++recordPosition;
            // CISCOMM files may hold any number of unreadable records; they are counted as skipped
            // and never end the file.
            ++ImportCounters.skipped;
        } else {
            // Bad records advance the position too, so the loop reaches recordCount even if
            // reading keeps failing.
            ++recordPosition;
            ended = !CheckBadRecords(1, recordPosition, recordCount, rt::errorText());
        }
    }
    if (ended) {
        state = state::kNextFile;
        closeSource();
    } else {
        checkTempSpace();
    }
    return StepResult::More;
}

// ---------------------------------------------------------------------------------------------
// State 7 and the ends

StepResult ImportRun::finishStep() {
    // The clock stops before the message box, so the time the user takes to answer is not counted.
    if (clockRunning_) {
        elapsedSeconds = StartStop(2, kStopwatch);
        clockRunning_ = false;
    }
    view_.caption(ImportCounters.imported > 0 ? "The import process has finished!"
                                              : "No messages to import!");
    if (showTime) {
        abortAsks = false;
        if (!Unattended()) {
            rt::BEEP();
            box("The time for completion was: " + std::to_string(elapsedSeconds) + " seconds",
                " Import Processing ", rt::icon::Asterisk);
        }
    }
    // The wizard is told to close first, then this window's own thread gets its CloseDown.
    postToWizard(rt::event::CloseWindow);
    rt::post(rt::event::CloseDown);
    return StepResult::Finished;
}

// Used when the set-up fails: the wizard learns that the worker is done, and close() releases
// whatever the flags say was taken.
StepResult ImportRun::abortRun() {
    postToWizard(EVENT::WorkerDone);
    close();
    return StepResult::Aborted;
}

// Returns false when the user chooses to go on, and true once the run may be closed. Unattended
// runs are not asked, nor are runs still converting, where abortAsks is not yet set by the import
// phase.
bool ImportRun::abortRequested() {
    if (abortAsks && !Unattended()) {
        const int answer = rt::MESSAGE(
            "Stopping at this stage will cause message counts \r\nper section, thread and person to be "
            "incorrect.\r\nIf you do quit, please run the Count Messages process to correct the numbers! Are "
            "you "
            "sure you want to quit?",
            "Import process interrupted", rt::icon::Question, rt::button::Yes | rt::button::No,
            rt::button::No);
        if (answer != rt::button::Yes) return false;
    }
    if (stagingOpen_) {
        NewHR.flush();
        NewHR.unlock();
    }
    if (counterTaken_) {
        // Nothing staged is kept, so the numbers drawn meanwhile need not be stored.
        SetLockedCounter(nullptr);
        Control.unlock();
    }
    // What the slice stored so far is kept, and the counters say so.
    commit();
    // Must come before close(), whose endStoring() drops what is not committed.
    return true;
}

void ImportRun::closeRequested() {
    if (Mem.DoTask == 2 && result == 2) Mem.DoTask = 6;
    postToWizard(EVENT::WorkerDone);
}

void ImportRun::close() {
    // abortRun() already closes the run, so a later call has to find nothing left to do.
    if (closed_) return;
    closed_ = true;
    if (clockRunning_) {
        elapsedSeconds = StartStop(2, kStopwatch);
        clockRunning_ = false;
    }
    // Comes after the clock is stopped, as the batch result includes the elapsed time.
    if (Unattended()) SetBatchResult(result, elapsedSeconds);
    // What was committed stays; the rest of the slice goes, and SaveFile's key is built.
    endStoring();
    std::uint32_t id = 0;
    std::uint8_t k = 0, allowed = 0;
    FindOrAddForum(0, "", databases, id, k, allowed);
    files.free();
    directories.free();
    sections.free();
    // After an abort in the middle of a file the source is still open; otherwise this does
    // nothing.
    closeSource();
    // True if the run ends between the set-up and the end of the conversion, while the counter is
    // still locked.
    if (counterTaken_) {
        SetLockedCounter(nullptr);
        Control.unlock();
        OP_CLOSE(0, TABLE::Forums, TABLE::Control);
        counterTaken_ = false;
    }
    // Skipped when the set-up failed before the staging tables were opened.
    if (stagingOpen_) {
        NewHR.unlock();
        OP_CLOSE(0, TABLE::SaveFile);
        OP_CLOSE(6, TABLE::NewHR, TABLE::CCT, TABLE::TempID);
        stagingOpen_ = false;
    }
}

}  // namespace qy::import
