// Times the conversion phase (reading the file and staging its messages, storing excluded) of the
// newsreader and mail client readers: for each type a generated file of 50 MB or more
// (tests/fixtures/news_gen) read by its reader as the import calls it, through the raw file
// driver, into the staging table. Prints MB/s per type; the goal is 100 MB/s each.
//
// NEWS_BENCH_MB sets another file size.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/fixtures/news_gen.h"

namespace fs = std::filesystem;

namespace {

// Ends the whole run with status 2. It prints the runtime's current error code and text, so call
// it straight after the step that went wrong, before another table call can replace them.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "news_readers_bench: %s failed: %d %s\n", what.c_str(), rt::errorCode(),
                 rt::errorText().c_str());
    std::exit(2);
}

// mb counts millions of bytes. seconds covers the reader's calls alone; flushSeconds covers
// ImportLock(2), which is timed apart and does not enter the rate.
struct Figures {
    double mb = 0, seconds = 0, flushSeconds = 0;
    long staged = 0;
    std::uint32_t skipped = 0;
};

// Runs once for each type, in turn, on the same box.mbx and the same global tables, so each call
// writes its input anew, sets the import globals and closes what it opened. A set-up step that
// fails ends the program through fail.
Figures convert(const std::string& dir, const char* type, fixtures::NewsFileKind kind, std::size_t bytes) {
    const fixtures::GeneratedFile f = fixtures::GenerateNewsFile(kind, bytes, 42);
    const std::string path = dir + "/in/box.mbx";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << f.bytes;
    // Removes the box.toc an earlier type may have left, as a new one is written only when f.toc
    // has content. fs::remove takes a missing file as no error.
    fs::remove(dir + "/in/box.toc");
    if (!f.toc.empty()) std::ofstream(dir + "/in/box.toc", std::ios::binary | std::ios::trunc) << f.toc;

    ImpFileType = type;
    ImpMailMsg = ImpForumMsg = ImpNewsMsg = 1;
    ImportDbQueue queue;
    std::uint32_t id = 0;
    std::uint8_t kindOut = 0, allowed = 0;
    if (FindOrAddForum(2, "", queue, id, kindOut, allowed) != 1) fail("the database list");
    std::uint8_t unused = 0;
    rt::Str<1> a, b;
    OwnAddress(2, 13, unused, a, b);
    if (UpdateForumCount(24) != 1) fail("the staging tables");
    std::uint32_t counter = 0;
    if (ImportLock(1, counter) != 1) fail("the identifier counter");
    FileTmpName = path;
    if (!OP_CLOSE(1, TABLE::DOS)) fail("the file");
    InFileSize = static_cast<std::uint32_t>(f.bytes.size());
    // Cleared for each type so that skipped counts this file's messages alone.
    ImportCounters = ImportCountersGroup{};
    const ReaderEntry* reader = qy::import::Reader(type);
    if (reader == nullptr || !reader->raw) fail(std::string("the reader of ") + type);

    Figures out;
    out.mb = static_cast<double>(f.bytes.size()) / 1e6;
    const auto t0 = std::chrono::steady_clock::now();
    double position = 0;
    std::uint8_t sub = 199;
    // The reader is called once with 199, its result not looked at, then repeatedly with 99 until
    // it returns true. queue, counter and position are the same variables throughout and must not
    // be reset in between.
    reader->raw(sub, queue, counter, position);
    for (sub = 99; !reader->raw(sub, queue, counter, position);) {
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Counted before ImportLock(2) and the closing of NewHR further down.
    out.staged = NewHR.records();
    out.skipped = ImportCounters.skipped;
    OP_CLOSE(0, TABLE::DOS);
    const auto t1 = std::chrono::steady_clock::now();
    if (ImportLock(2, counter) != 1) fail("the flush");
    out.flushSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
    FindOrAddForum(0, "", queue, id, kindOut, allowed);
    // A difference is reported on stderr, but the figures are still returned and the run goes on.
    if (out.staged != static_cast<long>(f.messages))
        std::fprintf(stderr, "%s: staged %ld of %u messages\n", type, out.staged, f.messages);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    std::size_t mb = 50;
    if (const char* n = std::getenv("NEWS_BENCH_MB")) mb = std::stoul(n);
    rt::RuntimeLockGuard lock;
    if (!bench::UseProgramDirectory(dir, "data/F3")) fail("Konfig");
    fs::create_directories(dir + "/in");
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    // convert passes this same 13 to OwnAddress, so change both together.
    FOR.ID = 13;
    FOR.DESCRIPTION = "Home Mail";
    FOR.DIRNUMBER = 3;
    FOR.TYPE = 2;
    FOR.MAILADDRESS = "me@home.org";
    Forums.add();
    if (rt::errorCode() != 0) fail("Forums");
    OP_CLOSE(0, TABLE::Forums);

    using fixtures::NewsFileKind;
    struct Type {
        const char* name;
        const char* key;
        NewsFileKind kind;
    };
    const Type types[] = {{"VirtualAccess", "virtualaccess", NewsFileKind::VirtualAccess},
                          {"Agent News", "agent_news", NewsFileKind::AgentNews},
                          {"Unix News", "unix_news", NewsFileKind::UnixNews},
                          {"IE News", "ie_news", NewsFileKind::IENews},
                          {"Outlook Express News", "outlook_express_news", NewsFileKind::IENews},
                          {"Eudora", "eudora", NewsFileKind::Eudora}};
    std::string result = "RESULT news_readers_bench";
    // Starts above any real rate, so the first type replaces it.
    double slowest = 1e18;
    for (const Type& t : types) {
        const Figures f = convert(dir, t.name, t.kind, mb * 1'000'000);
        // For example, 50 MB in 0.4 s gives 125 MB/s.
        const double mbs = f.mb / f.seconds;
        slowest = std::min(slowest, mbs);
        std::printf("%-22s %6.1f MB in %6.2f s: %7.1f MB/s, %ld messages staged, %u skipped (flush %.2f s)\n",
                    t.name, f.mb, f.seconds, mbs, f.staged, f.skipped, f.flushSeconds);
        std::fflush(stdout);
        char part[96];
        std::snprintf(part, sizeof part, " %s_mb_s=%.0f", t.key, mbs);
        result += part;
    }
    // The goal is printed, not compared: a slow reader still ends with status 0.
    std::printf("%s slowest_mb_s=%.0f file_mb=%zu goal_mb_s=100\n", result.c_str(), slowest, mb);
    return 0;
}
