// Prints a 1,000-message set of a generated forum database (scope 6, texts of 20 to 300 lines, some
// longer than a print line) into a PDF file through Qt's writer on the offscreen platform: the
// print engine's phases back to back, then the document written. Prints seconds, pages and the
// peak memory.

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/init.h"
#include "runtime/core/thread.h"
#include "runtime/qt/qt.h"

namespace {

// Together with kFirst this gives the message numbers 10,000 to 10,999.
constexpr std::uint32_t kMessages = 1'000;
constexpr std::uint32_t kFirst = 10'000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s: %d %s\n", what, rt::errorCode(), rt::errorText().c_str());
    std::exit(1);
}

const int kTables[] = {TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person, TABLE::Threads, TABLE::Sections};

// Global because benchMain is handed to rt::qt::run and takes no arguments; main must set it
// before that call.
std::string benchDir;

// Needs the program directory set up by benchMain first, and leaves the tables of kTables open for
// the printing; benchMain closes them at its end.
void generate() {
    std::filesystem::create_directories(benchDir + "/data/F1");
    Mem.Dirnamn = "F1";
    Mem.ForumType = 1;
    Mem.Description = "CIS:MODEMS";
    OP_CLOSE(1, std::span<const int>(kTables));
    // A fixed start makes each run produce the same texts. It must not be zero: the shifts and
    // XORs below would then give zero for ever. Adding or reordering calls of next changes all the
    // data after them.
    std::uint64_t seed = 88172645463325252ull;
    // Returns 0 to n - 1, so 1 + next(100) and 1 + next(50) below always hit one of the 100
    // threads and 50 persons added here.
    const auto next = [&seed](std::uint32_t n) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<std::uint32_t>(seed % n);
    };
    for (std::uint32_t p = 1; p <= 50; ++p) {
        PER = PersonBuffer{};
        PER.PERSONID = p;
        PER.PERSONSTRING = "P" + std::to_string(p);
        PER.FIRSTNAME = "First";
        PER.LASTNAME = "Last" + std::to_string(p);
        PER.ADDRESS = std::to_string(70000 + p) + ",123";
        Person.add();
    }
    SEC = SectionsBuffer{};
    SEC.SECSYSID = 1;
    SEC.SECTIONNUMBER = 1;
    SEC.DESCRIPTION = "General";
    Sections.add();
    for (std::uint32_t t = 1; t <= 100; ++t) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = t;
        THR.SECSYSID = 1;
        THR.HEADING = "Thread heading number " + std::to_string(t);
        Threads.add();
    }
    const char* words[] = {"the", "modem", "settings", "archive", "message", "reply", "forum", "thread"};
    for (std::uint32_t i = 0; i < kMessages; ++i) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = kFirst + i;
        MSG.SECSYSID = 1;
        MSG.THREADNUMBER = 1 + next(100);
        MSG.THREADALPHA = "Thread hea";
        MSG.FROMID = 1 + next(50);
        MSG.TOID = 1 + next(50);
        MSG.FROMALPHA = "LAST";
        MSG.TOALPHA = "LAST";
        // Makes chains of three: messages 10,000 and 10,003 refer to nothing, 10,001 refers to
        // 10,000 and 10,002 to 10,001.
        MSG.REFNUMBER = i % 3 ? kFirst + i - 1 : 0;
        // Ten messages a day, so the set spans 100 days, from 1 January to 10 April 1998.
        MSG.DATE = static_cast<std::int32_t>(rt::DATE(1, 1, 1998) + i / 10);
        MsgNmbr.add();
        std::string text;
        const std::uint32_t lines = 20 + next(281);
        for (std::uint32_t l = 0; l < lines && text.size() < 60'000; ++l) {
            const std::uint32_t length = l % 9 == 0 ? 100 + next(60) : 20 + next(70);
            std::string line;
            while (line.size() < length) line += std::string(words[next(8)]) + " ";
            text += line + "\r\n";
        }
        TXT.MSGNUMBER = kFirst + i;
        TXT.MsgText = text;
        MsgText.add();
        if (rt::errorCode() != 0) fail("messages");
    }
}

void benchMain() {
    const std::string dir = benchDir;
    if (!bench::UseProgramDirectory(dir)) fail("Konfig");
    generate();
    PrintRun run;
    run.pdfFile = dir + "/set.pdf";
    const auto start = std::chrono::steady_clock::now();
    // The first call passes 1 as its fourth argument, the later ones 2, until one returns nonzero.
    // run carries the state between them and must be the same object. If the first call already
    // returns nonzero, the loop is skipped and the RESULT line still appears.
    if (PrintMessages(run, 3, 6, 1, kFirst, 0, 0, 0) == 0)
        while (PrintMessages(run, 3, 6, 2, kFirst, 0, 0, 0) == 0) {
        }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The peak belongs to the whole process, so it includes generate, unlike the seconds. Linux
    // gives ru_maxrss in KiB, hence the division by 1024 below.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // file_size throws for a missing file, so a run that wrote no PDF reports 0 instead.
    const auto pdfBytes = std::filesystem::exists(run.pdfFile) ? std::filesystem::file_size(run.pdfFile) : 0;
    std::printf(
        "RESULT print_bench seconds=%.2f messages=%ld pages=%zu peak_mb=%.1f pdf_mb=%.1f printed=%d\n", s,
        run.messages, run.document.pages.size(), usage.ru_maxrss / 1024.0, pdfBytes / 1e6,
        run.printed ? 1 : 0);
    OP_CLOSE(0, std::span<const int>(kTables));
}

}  // namespace

int main(int argc, char** argv) {
    // The directory to work in: the first argument, else a fresh one in the temporary directory.
    benchDir =
        argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "quillery_print_bench").string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rt::initialise();
    if (!QyFil32Loaded()) return 1;
    // Qt reads QT_QPA_PLATFORM when its application object starts, so the variable has to be set
    // before this. The 0 passed to setenv keeps a platform the user has already chosen.
    return rt::qt::run(benchMain);
}
