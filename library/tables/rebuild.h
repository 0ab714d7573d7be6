#pragma once
// The database list rebuild: the worker behind the "Rebuild Utility". It tests every listed
// database, corrects its list row, re-attaches database directories the list does not know from
// their self-description files, raises the identifier counter above every identifier in use, and
// writes what it found to the log CFG\TestDB.Txt.
//
// It never loses a database whose directory exists: a row whose kind cannot be told stays as it
// was, and only a row whose directory is missing goes, after the user's OK. Nothing here sets or
// clears IndexingInProgress.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables/tables.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::tables {

// The log, a text-line file made anew by each run. A line that cannot be written ends the run
// (with a box naming the file and the error), never the program.
class RebuildLog {
  public:
    RebuildLog();
    ~RebuildLog();
    RebuildLog(const RebuildLog&) = delete;
    RebuildLog& operator=(const RebuildLog&) = delete;

    // Creates Mem.Net + "\CFG\TestDB.Txt". False after its box.
    bool open();
    // One record; a text ending in CR LF is followed by an empty line. False once writing failed.
    bool line(std::string_view text);
    void close();
    bool failed() const { return failed_; }
    std::string path() const;

  private:
    bool open_ = false;
    bool failed_ = false;
};

// The 53 dashes that frame the log's headings.
inline constexpr std::string_view kRebuildDashes = "-----------------------------------------------------";

// The run, step by step: 1 the checks and the rebuild (request 51) or only the directory checks
// (request 50), 2 the next-identifier check, 7 finished. Each step runs to its end.
class RebuildRun {
  public:
    explicit RebuildRun(std::uint8_t request);
    ~RebuildRun();

    // Runs the current step; false once the run is over.
    bool step();
    std::uint8_t currentStep() const { return step_; }
    std::uint8_t request() const { return request_; }
    // The four progress lines the window shows.
    const std::array<std::string, 4>& progress() const { return progress_; }

  private:
    struct WorkRow {
        std::uint32_t id = 0;
        std::uint32_t dirNumber = 0;
        std::string name;
        std::uint8_t kind = 0;
        ForumsBuffer list{};
        DbRefBuffer self{};
    };

    void show(std::size_t line, std::string text);
    bool directoryChecks();
    bool listCheck();
    // Returns the step that follows.
    std::uint8_t attach();
    void nextIdentifierCheck();
    bool readSelfDescription(DbRefBuffer& self);
    bool addAttached(std::uint32_t number);
    void unrecognised(const std::string& name, const std::string& directory, bool listed);

    std::uint8_t request_;
    std::uint8_t step_ = 1;
    std::array<std::string, 4> progress_;
    RebuildLog log_;
    std::vector<WorkRow> rows_;
};

}  // namespace qy::tables

// The kind of the database directory Mem.Dirnamn below Mem.FileDir, told by the table files it
// holds and checked by probing them: 1 forum, 2 mail, 3 newsgroup, 0 not recognisable. What it
// finds goes to the log.
std::uint8_t DetectDatabaseType(qy::tables::RebuildLog& log);

// The worker's progress window for request 50 or 51.
namespace qy::tables {
rt::WindowDesc RebuildProgressWindow(std::uint8_t request);
}  // namespace qy::tables

// The worker's window procedure (dispatcher code 215), registered as "RebuildIt" in "ImportGroup":
// reads GlobalRequest 50 (next-identifier check only) or 51 (rebuild) and clears it. When done it
// closes "RebuildMeny"; after an Abort it sends it EVENT::WorkerDone instead.
void RebuildIt();
