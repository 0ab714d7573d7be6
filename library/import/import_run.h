#pragma once
// The import process as a step machine: one request from its input files to the stored messages
// and their counts. The window calls step() from its timer; tests call it tick by tick without a
// window and watch what the window would show through an ImportView.
//
// Conversion (states 105, 104, 101, 10) reads every input file through the reader of its type into
// the staging tables; storing (102, 0, 22, 1, 6, 12, 88) writes the staged records database by
// database and brings the counts up to date; 7 finishes. Private to library/import and its tests.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/import/import.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"

namespace qy::import {

// The file types an import reads, by the name ImpFileType holds.
enum class ReaderForm : std::uint8_t { Raw = 1, Capture = 2, OneMessage = 3, Record = 4 };
enum class DriverGroup : std::uint8_t { Raw, Text, DBase };
enum class ProgressBasis : std::uint8_t { AllFiles, FileSize, Records, None };
struct FileType {
    int code;
    std::string_view name;
    ReaderForm form;
    DriverGroup driver;
    ProgressBasis progress;
};
std::span<const FileType> FileTypes();
// The row of a type (trailing blanks ignored, case counts); nullptr for an unknown name.
const FileType* FindFileType(std::string_view name);

namespace state {
constexpr std::uint8_t kSetup = 105;
constexpr std::uint8_t kNextDirectory = 104;
constexpr std::uint8_t kNextFile = 101;
constexpr std::uint8_t kConvert = 10;
constexpr std::uint8_t kNextDatabase = 102;
constexpr std::uint8_t kStore = 0;
constexpr std::uint8_t kCarbonCopies = 22;
constexpr std::uint8_t kCountPersons = 1;
constexpr std::uint8_t kCountThreads = 6;
constexpr std::uint8_t kCountSections = 12;
constexpr std::uint8_t kSaveFileIndex = 88;
constexpr std::uint8_t kFinish = 7;
}  // namespace state

// What the window shows of a run. Every call is a notice; the defaults ignore it.
class ImportView {
  public:
    virtual ~ImportView() = default;
    virtual void caption(std::string_view) {}
    virtual void prompts(std::string_view /*file*/, std::string_view /*target*/) {}
    virtual void enableCounters() {}
    // The fields and counters changed.
    virtual void redisplay() {}
    // The progress bar re-created with a new range, and its position.
    virtual void progressRange(long /*high*/) {}
    virtual void progressValue(long /*value*/) {}
};

struct DirectoryRow {
    rt::Str<254> DIRNAME;
    std::uint8_t EXPANDED = 0;
};
struct FileRow {
    rt::Str<100> DOSNAME;
    std::uint32_t SIZE = 0;
};
struct SectionRow {
    std::uint8_t SECTIONNUMBER = 0;
    std::uint32_t SECSYSID = 0;
    rt::Str<30> DESCRIPTION;
};

enum class StepResult { More, Finished, Aborted };

// A test hook, process-wide: the storing phase calls it on the import's thread right before each
// of its commits (false) and right after one that succeeded (true). Crash tests stop the process
// there; it is nullptr in every other run.
extern void (*g_storingCommitHook)(bool committed);

class ImportRun {
  public:
    explicit ImportRun(ImportView& view);
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // The start before the first tick: the request's NavCIS code taken, fields and counters
    // cleared, the import stamp and the settings read.
    void start();
    // One timer tick. More: call again; Finished: state 7 ran; Aborted: the run ended on a write
    // error or its lock, and close() already ran.
    StepResult step();
    // The Abort button: false when the user chose to go on.
    bool abortRequested();
    // A close request of the window (or the frame's): a scheduled run still short of its result
    // is marked cancelled.
    void closeRequested();
    // Frees everything the run holds and deletes the staging tables; safe to call twice.
    void close();
    // The end of storing short of its SaveFile step (an abort, a close, too little space): builds
    // SaveFile's key over the pairs appended and closes the current database's tables. close()
    // calls it; safe to call twice.
    void endStoring();

    std::uint8_t state = state::kSetup;
    std::uint8_t result = 2;  // for the task engine: 1 once the SaveFile step has run

    // --- conversion
    std::uint8_t subState = 199;
    std::uint8_t kind = 0;  // of a capture file: 1 forum, 2 mail
    std::uint8_t navcisVersion = 0;
    std::uint32_t counter = 0;  // the private identifier counter, between ImportLock 1 and 2
    double position = 0;
    double bytesDone = 0;
    std::uint32_t fileSize = 0;
    std::uint32_t recordPosition = 0;
    std::uint32_t recordCount = 0;
    ImportDbQueue databases;
    rt::Queue<DirectoryRow> directories;
    rt::Queue<FileRow> files;
    long flushMark = 0;
    std::int32_t sliceSize = 30;
    std::int32_t progressDivisor = 1;

    // --- storing
    std::uint32_t database = 0;     // the current target database
    std::uint8_t databaseKind = 0;  // 1 forum, 2 mail, 3 newsgroup; 0 while no kind's tables are open
    rt::Queue<SectionRow> sections;
    bool inTransaction = false;
    std::uint32_t changes = 0;
    bool abortAsks = false;  // set when storing begins

    // --- the stamp of the run and its clock
    std::int32_t importDate = 0;
    std::int32_t importTime = 0;
    bool showTime = false;
    std::int32_t elapsedSeconds = 0;

  private:
    const FileType* type_ = nullptr;
    const ReaderEntry* reader_ = nullptr;
    bool firstPass_ = false;     // a CompuServe 3.x file's object pass
    bool counterTaken_ = false;  // ImportLock 1 holds Forums, Control and the counter
    bool stagingOpen_ = false;   // the staging tables and SaveFile are open
    bool clockRunning_ = false;  // stopwatch 2
    bool closed_ = false;
    int sourceTable_ = 0;  // the open input table, 0 for none (text files: -1)
    double progressDone_ = 0;
    long progressTotal_ = 0;
    long progressSteps_ = 0;
    // What a reader's call moved, so that a call that moves nothing ends its file.
    struct Mark {
        double position;
        long staged;
        std::uint32_t skipped;
        long long record;
        bool operator==(const Mark&) const = default;
    };
    Mark mark() const;

    // Conversion and the end (conversion.cpp).
    StepResult setupStep();
    StepResult nextDirectoryStep();
    StepResult nextFileStep();
    StepResult convertStep();
    StepResult finishStep();
    // The end on a write error or a failed start: tells the wizard and closes at once.
    StepResult abortRun();
    // The first call of the type's reader on a file just opened; false when the file is skipped.
    bool startReader(const std::string& path);
    bool openSource(const std::string& path);
    void closeSource();
    StepResult readRecords();
    void flushTempFiles();
    void checkTempSpace();
    // The free space changes little between two slices a few milliseconds apart, and asking the
    // file system for it after every slice cost a quarter of a small reader's time.
    std::chrono::steady_clock::time_point nextSpaceCheck_{};
    // A box of the conversion; none in an unattended run.
    int box(std::string_view text, std::string_view title, std::string_view icon, int buttons = 0,
            int defaultButton = 0) const;

    // The progress bar: a new total re-creates it; a step adds one unit of the total.
    void progressTotal(double total);
    void showProgress(double done);
    void progressStep();

    // Storing and the counts (storing.cpp).
    StepResult nextDatabaseStep();
    StepResult storeSliceStep();
    StepResult carbonCopiesStep();
    StepResult countPersonsStep();
    StepResult countThreadsStep();
    StepResult countSectionsStep();
    StepResult saveFileIndexStep();
    bool storeOne();
    bool sectionOf(std::uint32_t& section);
    void queueCounts(std::uint32_t sender, std::uint32_t receiver, std::uint32_t thread,
                     std::uint32_t section);
    StepResult countPass(std::uint8_t pass);
    void recountDatabase();
    bool begin(std::uint8_t which);
    bool commit();
    StepResult storingAbort();
    void checkImportSpace();
    void openKindTables();
    void closeKindTables();
    void deferKeys();
    bool buildDeferredKeys();

    // The counts queued for the current database, by record id; written once per record by the
    // count passes (replacing the stored counts after a full recount).
    struct PersonCount {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
    };
    std::map<std::uint32_t, PersonCount> personCounts_;
    std::map<std::uint32_t, std::uint32_t> threadCounts_;
    std::map<std::uint32_t, std::uint32_t> sectionCounts_;
    std::uint64_t countNext_ = 0;  // the id a count pass goes on from
    bool countsFreed_ = false;     // a queue ran out of memory: this database's counts are left
    bool recount_ = false;         // an earlier run left the counts stale
    bool recounted_ = false;
    std::uint8_t openKind_ = 0;  // the kind whose tables are open, 0 none
    // The files whose other keys wait for the end of the database's messages, with the keys kept.
    std::vector<std::pair<rt::File*, std::vector<std::size_t>>> deferred_;
    bool saveFileAppended_ = false;
    bool ccrLocked_ = false;
    std::optional<std::uint32_t> ccMail_;  // the mail of the carbon copies being added
    bool ccFound_ = false;
    std::uint32_t committedImported_ = 0;
    std::uint32_t committedSkipped_ = 0;

    ImportView& view_;
};

}  // namespace qy::import
