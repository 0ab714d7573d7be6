// The conversion phase of the online-service readers: for each type, a generated input of 50 MB or
// more (CIS_BENCH_MB sets another size, CIS_BENCH_ONLY names the one type to run) imported by the import
// process up to the end of its conversion (reading and staging; storing is not run), timed, in MB of input
// per second.
//
//   cis_readers_bench DIR

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/catalogue.h"
#include "library/tables/import_request.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/fixtures/capture_gen.h"
#include "tests/fixtures/dbase_gen.h"

namespace fs = std::filesystem;
namespace db = fixtures::dbase;
namespace cg = fixtures::capture;

namespace {

// Steps the import process itself over one generated input per entry of runs and times the
// conversion. For each entry main clears the directory, setUp creates the two databases, and the
// input is written either as a dBASE table filled by rows or as a text capture. convert then fills
// the Imp globals, steps an ImportRun through its states and returns the time and the staged
// count. The input is measured on disk, and the rates are gathered into a single RESULT line that
// ends with the slowest.
constexpr std::uint32_t kHome = 13;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "cis_readers_bench: %s (%d %s)\n", what.c_str(), rt::errorCode(),
                 rt::errorText().c_str());
    std::exit(2);
}

// A fresh program directory with the mail database "Home Mail" of me@home.org and the forum
// database "Forum".
void setUp(const std::string& dir) {
    // UseProgramDirectory makes one extra directory, so F4 follows separately. The digits match
    // the DIRNUMBER values 3 and 4 given to the databases below.
    if (!bench::UseProgramDirectory(dir, "data/F3")) fail("Konfig");
    fs::create_directories(dir + "/data/F4");
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = kHome;
    FOR.DESCRIPTION = "Home Mail";
    FOR.DIRNUMBER = 3;
    FOR.TYPE = 2;
    FOR.MAILADDRESS = "me@home.org";
    Forums.add();
    // Cleared again so that nothing of the mail database, its MAILADDRESS above all, carries over
    // into the forum record.
    FOR = ForumsBuffer{};
    FOR.ID = 14;
    FOR.DESCRIPTION = "Forum";
    FOR.DIRNUMBER = 4;
    FOR.TYPE = 1;
    Forums.add();
    if (rt::errorCode() != 0) fail("Forums");
    OP_CLOSE(0, TABLE::Forums);
    std::uint8_t unused = 0;
    rt::Str<60> a, b;
    OwnAddress(2, kHome, unused, a, b);
}

// ImportRun needs a view; this one overrides nothing, so the base class's own methods serve and
// nothing is added to the time.
class NoView : public qy::import::ImportView {};

struct Figures {
    double seconds = 0;
    long staged = 0;
};

// Runs the import of `name` in `folder` to the end of its conversion; the time is that of the
// reader's ticks (the file opened, read and staged).
Figures convert(const std::string& type, std::uint8_t targetKind, const std::string& folder,
                const std::string& name) {
    // The run takes its request from these globals, so they are all set before start().
    ImpFileType = type;
    ImpSelMethod = 2;
    ImpPath = folder;
    ImpFileNames = name;
    ImpMailMsg = ImpForumMsg = ImpNewsMsg = 1;
    ImpReimport = 1;
    ImpTargetKind = targetKind;
    // Has to match the DESCRIPTION that setUp gave the database of that kind.
    ImpTargetName = targetKind == 2 ? "Home Mail" : "Forum";
    // Declared before run, which refers to it, so that it is destroyed after run.
    NoView view;
    qy::import::ImportRun run(view);
    run.start();
    Figures f;
    // The reader's ticks alone: from the file's opening to its end.
    std::chrono::steady_clock::time_point t0{};
    bool converting = false;
    for (;;) {
        const qy::import::StepResult r = run.step();
        // The clock starts after the step that brings the run into kConvert, so the steps before
        // it are left out, while the step that leaves the state is still counted.
        if (!converting && run.state == qy::import::state::kConvert) {
            converting = true;
            t0 = std::chrono::steady_clock::now();
        }
        // Tested before the step's result, so the step that ends the conversion may return
        // something other than More. Anywhere earlier such a result means the import stopped, and
        // the loop would not end by itself.
        if (converting && run.state != qy::import::state::kConvert) break;
        if (r != qy::import::StepResult::More) fail(type + ": the import ended before storing");
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.staged = ImportCounters.converted;
    run.close();
    return f;
}

// A text of about `bytes` characters in lines of 70.
std::string text(std::size_t bytes, std::uint32_t n) {
    // Whole lines are added, so the text ends at or above the size asked: for n = 500 a line has
    // 66 characters, and 900 bytes become 14 lines or 924. The \x82 escapes end because t and the
    // space are not hex digits; a letter from a to f right behind one would be read into it.
    std::string t;
    while (t.size() < bytes)
        t += "Line of message " + std::to_string(n) +
             " with words to read, \x82t\x82 and more words here.\r\n";
    return t;
}

db::Row row(std::map<std::string, std::string> cells) {
    db::Row r;
    r.cells = std::move(cells);
    return r;
}

// Rows of a table of about `bytes` bytes, table and memo file together.
std::vector<db::Row> rows(const std::string& type, bool mail, std::size_t bytes) {
    std::vector<db::Row> out;
    // An estimate that only sets the row count: 50,000,000 bytes give 45,455 rows. The rate does
    // not depend on it, as main adds up the real file sizes.
    const std::size_t perRow = 1100;
    for (std::uint32_t n = 1; out.size() * perRow < bytes; ++n) {
        const std::string body = text(900, n), number = std::to_string(n);
        if (type == "CISCOMM" && !mail) {
            out.push_back(row({{"MSG_NUMBER", number},
                               {"MSG_DATE", "19920105"},
                               {"MSG_SUBJEC", "Subject " + number},
                               {"MSG_SENDER", "Joe Bloggs"},
                               {"MSG_SENDID", "76543,210"},
                               {"MSG_RECVR", "All"},
                               {"MSG_SECTNO", "3"},
                               {"MSG_SECT", "General"},
                               {"MSG_TEXT", body}}));
        } else if (type == "CISCOMM") {
            // Reached for CISCOMM mail alone, since the forum case was taken above. The cell names
            // have to fit the columns main picks for the same type and target.
            out.push_back(row({{"MSG_DATE", "19920105"},
                               {"MSG_TIME", "10:00"},
                               {"MSG_SUBJEC", "Subject " + number},
                               {"MSG_SENDER", "Joe Bloggs"},
                               {"MSG_SENDID", "joe@example.org"},
                               {"MSG_RECVR", "Me"},
                               {"MSG_RECVID", "me@home.org"},
                               {"MSG_TEXT", body}}));
        } else if (type == "OUI") {
            out.push_back(
                row({{"MSG_EXTRA", "From: Joe <joe@example.org>\r\nTo: me@home.org\r\nSubject: Subject " +
                                       number + "\r\nDate: Tue, 5 Jan 1999 10:20:30 +0100\r\n"},
                     {"MSG_BODY", body}}));
        } else {
            // Serves both NavCIS types. INTERNAL alternates between 5 for odd and 0 for even rows,
            // so both values occur in equal shares.
            out.push_back(row({{"INTERNAL", n % 2 == 0 ? "0" : "5"},
                               {"FORUM_NAME", "Forum"},
                               {"MSG_NUMBER", number},
                               {"SEC_NUMBER", "1"},
                               {"SEC_NAME", "General"},
                               {"SUBJECT", "Subject " + number},
                               {"SEND_ID", "joe@example.org"},
                               {"SEND_NAME", "Joe"},
                               {"RECV_ID", "me@home.org"},
                               {"MSG_DATE", "05-Jan-92"},
                               {"MSG_TIME", "9:15"},
                               {"MSG_TEXT", body}}));
        }
    }
    return out;
}

// label names the figure in RESULT and is what CIS_BENCH_ONLY is compared with; type goes to the
// import. targetKind is 2 for the mail database and 1 for the forum, and dbase chooses between the
// two ways of writing the input.
struct Run {
    const char* label;
    const char* type;
    std::uint8_t targetKind;
    bool dbase;
};

}  // namespace

int main(int argc, char** argv) {
    rt::RuntimeLockGuard lock;
    // The fixed name is always appended, so the removals below touch this subdirectory and not the
    // directory the caller named.
    const std::string dir = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/cis_readers_bench";
    const char* mb = std::getenv("CIS_BENCH_MB");
    // The cast applies before the multiplication, so only whole megabytes count: 2.5 gives
    // 2,000,000 bytes.
    const std::size_t bytes = static_cast<std::size_t>(mb != nullptr ? std::atof(mb) : 50.0) * 1'000'000;
    const Run runs[] = {
        {"ciscomm_forum", "CISCOMM", 1, true},
        {"ciscomm_mail", "CISCOMM", 2, true},
        {"navcis16", "NavCIS 1.6x", 1, true},
        {"navcis17", "NavCIS 1.7x-", 1, true},
        {"oui", "OUI", 1, true},
        {"ozcis_forum", "OzCIS", 1, false},
        {"ozwin1_mail", "OzWin I", 2, false},
        {"ozwin2_forum", "OzWin II", 1, false},
        {"tapcis5_mail", "TAPCIS 5.x", 2, false},
        {"tapcis6_forum", "TAPCIS 6.x", 1, false},
        {"autosig_mail", "AUTOSIG", 2, false},
    };
    std::string result = "RESULT";
    double slowest = 0;
    const char* only = std::getenv("CIS_BENCH_ONLY");
    for (const Run& r : runs) {
        if (only != nullptr && std::string(only) != r.label) continue;
        std::error_code ec;
        // Each type starts from new databases and an empty input folder, so earlier records cannot
        // weigh on its time and the size sum below covers its own files alone.
        fs::remove_all(dir, ec);
        fs::create_directories(dir + "/in");
        setUp(dir);
        std::string name;
        if (r.dbase) {
            // The memo format goes to both build and save, which have to agree on it.
            const db::Memo memo = std::string(r.type) == "NavCIS 1.6x" ? db::Memo::Dbt : db::Memo::Fpt;
            const std::string type = r.type;
            std::vector<db::Column> columns = type == "CISCOMM"
                                                  ? (r.targetKind == 2 ? db::cmaColumns() : db::ccoColumns())
                                              : type == "OUI" ? db::ouiColumns()
                                                              : db::hreColumns();
            db::save(db::build(memo, columns, rows(type, r.targetKind == 2, bytes)), memo, dir + "/in", "F");
            name = "F.DBF";
        } else {
            std::ofstream(dir + "/in/F.TXT", std::ios::binary) << cg::generate(r.type, r.targetKind, bytes);
            name = "F.TXT";
        }
        std::uintmax_t size = 0;
        // Adds the memo file to the table, as the conversion reads the message texts too.
        for (const auto& e : fs::directory_iterator(dir + "/in")) size += e.file_size();
        const Figures f = convert(r.type, r.targetKind, dir + "/in", name);
        const double rate = f.seconds > 0 ? static_cast<double>(size) / 1e6 / f.seconds : 0;
        std::printf("%-14s %7.1f MB in %6.2f s: %7.1f MB/s, %ld staged\n", r.label,
                    static_cast<double>(size) / 1e6, f.seconds, rate, f.staged);
        // Shows the line at once, even through a pipe, while the next input is still being
        // generated.
        std::fflush(stdout);
        // The rate is cut to a whole number here, so 12.9 is written as 12; slowest keeps the
        // fraction until it is printed.
        result += " " + std::string(r.label) + "_mb_s=" + std::to_string(static_cast<int>(rate));
        if (slowest == 0 || rate < slowest) slowest = rate;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("%s slowest_mb_s=%d\n", result.c_str(), static_cast<int>(slowest));
    return 0;
}
