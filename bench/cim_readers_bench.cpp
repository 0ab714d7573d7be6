// The conversion phase of the online service's readers (reading and staging, storing excluded)
// over generated files of 50 MB or more of each type: NavCIS Save, GoldenCompass, the filing
// cabinet, and CIM thread files (also in files a second). The files are written before the clock
// starts; each reader is driven as the import process drives it, its file opened by the driver of
// its type.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/fixtures/cis_gen.h"

namespace {

// Measures how fast each reader turns generated input into staged records. main builds a program
// directory with a mail and a forum database, then hands each wanted type to rawFile, saveFile or
// cimFiles. These write their input first and pass timed a function that opens it, steps the
// reader to its end and calls flushNow along the way. The input is named through library globals
// such as FileTmpName and ASCFileName, so these are set before the file is opened. The resulting
// Timing goes to report and into the RESULT line.
constexpr std::size_t kTarget = 50u << 20;

// std::exit does not unwind main, so the removal of the directory there is skipped and the input
// stays on disk after a failure.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "cim_readers_bench: %s: %s\n", what, rt::errorText().c_str());
    std::exit(1);
}

// staged is the number of NewHR records after the reading; files is filled by cimFiles alone and
// stays 0 for the other types.
struct Timing {
    double seconds = 0;
    std::size_t bytes = 0, files = 0;
    long staged = 0;
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void write(const std::string& path, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Staging anew, and the flushes the import makes every 400 staged records.
void freshStaging() {
    if (UpdateForumCount(24) != 1) fail("staging");
}
void flushNow(long& mark) {
    // mark is the record count at the last flush. From 0, a count of 400 does nothing and 401
    // flushes; mark is then 401 and the next flush needs at least 802.
    if (NewHR.records() <= mark + 400) return;
    mark = NewHR.records();
    for (rt::File* f : {&NewHR, &CCTFile, &TempID}) {
        f->flush();
        f->stream();
    }
}

// Times `read` over fresh staging tables; `read` flushes them as the import does.
template <class Read>
Timing timed(std::size_t bytes, Read read) {
    // Done before the clock starts, so its cost is left out. Fresh tables also let mark begin at 0
    // and the final records() stand for this reading alone.
    freshStaging();
    Timing t;
    t.bytes = bytes;
    long mark = 0;
    const double start = now();
    read(mark);
    t.seconds = now() - start;
    t.staged = NewHR.records();
    return t;
}

Timing rawFile(const std::string& path, const std::string& sysPath, const std::string& bytes, bool cabinet,
               std::uint8_t kind, ImportDbQueue& queue, std::uint32_t& counter) {
    write(path, bytes);
    // Opening and closing the file happen inside the timed function and count in the figure; the
    // write above does not.
    return timed(bytes.size(), [&](long& mark) {
        FileTmpName = sysPath;
        if (!OP_CLOSE(1, TABLE::DOS)) fail("open");
        InFileSize = static_cast<std::uint32_t>(bytes.size());
        double position = 0;
        // 199 goes with the opening call and 99 with the reading calls, repeated until one returns
        // nonzero. A cabinet has a round of 171 calls in between, which sets sub to 171 before
        // each call, while the 99 loops set it once.
        std::uint8_t sub = 199;
        if (cabinet) {
            // Nonzero here means that the file was not taken as a cabinet; in the two loops below
            // it ends the phase.
            if (ImpCS3(sub, queue, counter, position)) fail("not a cabinet");
            for (sub = 171; !ImpCS3(sub, queue, counter, position); sub = 171) {
            }
            for (sub = 99; !ImpCS3(sub, queue, counter, position);) flushNow(mark);
        } else {
            ImpGoldenCompass(sub, queue, counter, kind, position);
            for (sub = 99; !ImpGoldenCompass(sub, queue, counter, kind, position);) flushNow(mark);
        }
        OP_CLOSE(0, TABLE::DOS);
    });
}

Timing saveFile(const std::string& path, const std::string& sysPath, const std::string& bytes,
                ImportDbQueue& queue, std::uint32_t& counter) {
    write(path, bytes);
    return timed(bytes.size(), [&](long& mark) {
        ASCFileName = sysPath;
        ASCFile.close();
        ASCFile.setName(sysPath);
        ASCFile.open(rt::access::kReadOnlyDenyAll);
        if (rt::errorCode() != 0) fail("open");
        std::uint8_t sub = 199;
        // The kind is not known yet, so this call gets 0. NavSaveType supplies it afterwards, and
        // each reading call is given it.
        ImpNavSave(sub, queue, counter, 0);
        const std::uint8_t kind = NavSaveType();
        ASCFile.set();
        for (sub = 99; !ImpNavSave(sub, queue, counter, kind);) flushNow(mark);
        ASCFile.close();
    });
}

Timing cimFiles(const std::string& dir, const std::string& sysDir, ImportDbQueue& queue,
                std::uint32_t& counter) {
    // Thread files of 20 messages of about 1,600 bytes each, written once and read in turn.
    std::vector<std::string> files;
    // Runs parallel to files, so that InFileSize is set from sizes[k] without asking the file
    // system while the clock runs.
    std::vector<std::uint32_t> sizes;
    std::size_t total = 0;
    // The last file takes total to kTarget or past it, so the rate is worked out from the real sum
    // of the file sizes.
    for (std::uint32_t f = 0; total < kTarget; ++f) {
        fixtures::CimThread t;
        t.forum = "CIS:GARDEN";
        t.section = static_cast<std::uint8_t>(1 + f % 20);
        t.sectionName = "Section";
        t.subject = "Thread " + std::to_string(f);
        for (std::uint32_t k = 0; k < 20; ++k) {
            std::string text;
            for (int l = 0; l < 30; ++l)
                text += "compost and mulch for the spring beds, line " + std::to_string(l) + "\n";
            // Numbers run on across the files, so none repeats: file 2 holds 1,000,040 to
            // 1,000,059. The second value is the message before it in the thread: 0 for 1,000,040,
            // and 1,000,040 for 1,000,041.
            t.messages.push_back({1'000'000 + f * 20 + k, k ? 1'000'000 + f * 20 + k - 1 : 0, 5, 3, 1996,
                                  "Ann", "76543,211", "All", "", text});
        }
        const std::string bytes = fixtures::CimThreadFile(t);
        total += bytes.size();
        const std::string name = "T" + std::to_string(f) + ".THD";
        write(dir + "/" + name, bytes);
        files.push_back(name);
        sizes.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    Timing t = timed(total, [&](long& mark) {
        for (std::size_t k = 0; k < files.size(); ++k) {
            FileTmpName = sysDir + "\\" + files[k];
            if (!OP_CLOSE(1, TABLE::DOS)) fail("open");
            InFileSize = sizes[k];
            ImpCimFile(queue, counter);
            OP_CLOSE(0, TABLE::DOS);
            // One ImpCimFile call is made per file, so the flush is checked between files. At one
            // record a message, the first flush comes after 21 files (420 records).
            flushNow(mark);
        }
    });
    t.files = files.size();
    return t;
}

double mbs(const Timing& t) {
    // MB here means 1,048,576 bytes. A type that was not run has 0 seconds and gives 0 instead of
    // a division by zero.
    return t.seconds > 0 ? static_cast<double>(t.bytes) / (1 << 20) / t.seconds : 0;
}

void report(const char* name, const Timing& t) {
    const double each = t.staged > 0 ? static_cast<double>(t.bytes) / static_cast<double>(t.staged) : 0;
    const double perSecond = t.seconds > 0 ? static_cast<double>(t.staged) / t.seconds : 0;
    std::printf("%-20s %6.1f MB %7ld staged (%5.0f bytes each) %6.2f s %7.1f MB/s %7.0f messages/s\n", name,
                static_cast<double>(t.bytes) / (1 << 20), t.staged, each, t.seconds, mbs(t), perSecond);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/cim_readers_bench";
    // The directory given on the command line is deleted with all it holds, here and at the end of
    // a full run, so it must be one kept for this benchmark.
    std::filesystem::remove_all(dir);
    rt::RuntimeLockGuard lock;
    if (!bench::UseProgramDirectory(dir, "in")) fail("settings");
    OP_CLOSE(1, TABLE::Forums);
    for (const auto& [id, name, type, dirNumber] :
         {std::tuple<std::uint32_t, const char*, std::uint8_t, std::uint32_t>{13, "Home Mail", 2, 3},
          {11, "GARDEN", 1, 1}}) {
        FOR = ForumsBuffer{};
        FOR.ID = id;
        FOR.DESCRIPTION = name;
        FOR.DIRNUMBER = dirNumber;
        FOR.TYPE = type;
        if (type == 2) FOR.MAILADDRESS = "me@home.org";
        Forums.add();
    }
    OP_CLOSE(0, TABLE::Forums);
    ImportDbQueue queue;
    std::uint32_t id = 0;
    std::uint8_t kind = 0, allowed = 0;
    if (FindOrAddForum(2, "", queue, id, kind, allowed) != 1) fail("databases");
    std::uint8_t result = 0;
    rt::Str<60> a, b;
    // 13 is the ID of Home Mail in the list above; the two have to change together.
    OwnAddress(2, 13, result, a, b);
    ImpMailMsg = 1;
    ImpForumMsg = 1;
    ImpReimport = 1;  // the generated numbers are new anyway; no SaveFile lookups distort the figure
    ImpTargetName = "GARDEN";
    std::uint32_t counter = 1'000'000;

    // Both name the same directory: the standard streams write through in, and the library opens
    // the files through inSys with its backslash.
    const std::string in = dir + "/in", inSys = dir + "\\in";
    // A second argument (save, compass, cs3, cim) times that type alone.
    const std::string only = argc > 2 ? argv[2] : "";
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    Timing save, compass, cabinet, cim;
    // Stages 140,000 records of 400 characters with no reader at work, which gives the cost of
    // staging alone to hold the other figures against. A run of 1.4 s prints as 10.00 us/record.
    if (only == "floor") {
        freshStaging();
        long mark = 0;
        const double start = now();
        for (int k = 0; k < 140000; ++k) {
            NHR = NewHRBuffer{};
            NHR.INTERNAL = 11;
            NHR.MSGNUMBER = 1 + k;
            NHR.HEADING = "subject";
            NHR.MSGTEXT = std::string(400, 'x');
            UppDat(NewHR, 4, 7);
            flushNow(mark);
        }
        std::printf("floor %.2f us/record\n", (now() - start) / 140000 * 1e6);
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        return 0;
    }
    if (wanted("save")) {
        ImpFileType = "NavCIS Save format";
        // The size arguments are fixed here and for GoldenCompass; the cabinet and the CIM files
        // take theirs from kTarget.
        save = saveFile(in + "/A.SAV", inSys + "\\A.SAV", fixtures::SaveFile(1, 37'000, 70), queue, counter);
        report("NavCIS Save format", save);
    }
    if (wanted("compass")) {
        ImpFileType = "GoldenCompass";
        compass = rawFile(in + "/A.MSG", inSys + "\\A.MSG", fixtures::CompassFile(1, 30'000, 1, 60), false, 1,
                          queue, counter);
        report("GoldenCompass", compass);
    }
    if (wanted("cs3")) {
        ImpFileType = "CompuServe 3.x";
        cabinet = rawFile(in + "/FCABINET.DAT", inSys + "\\FCABINET.DAT",
                          fixtures::CabinetFile(kTarget, 1, 60), true, 1, queue, counter);
        report("CompuServe 3.x", cabinet);
    }
    if (wanted("cim")) {
        ImpFileType = "WinCIM";
        cim = cimFiles(in, inSys, queue, counter);
        report("WinCIM threads", cim);
    }
    const double filesPerSecond = cim.seconds > 0 ? static_cast<double>(cim.files) / cim.seconds : 0;
    std::printf("%zu CIM files, %.0f files/s\n", cim.files, filesPerSecond);
    OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
    std::filesystem::remove_all(dir);
    std::printf(
        "RESULT cim_readers_bench navsave_mb_s=%.1f compass_mb_s=%.1f cs3_mb_s=%.1f cim_mb_s=%.1f "
        "cim_files_s=%.0f\n",
        mbs(save), mbs(compass), mbs(cabinet), mbs(cim), filesPerSecond);
    return 0;
}
