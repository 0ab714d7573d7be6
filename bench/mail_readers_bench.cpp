// Times the conversion phase of the mail and news client readers: for each of "Outlook Express
// Mail", "IE Mail", "Netscape Mail", "Pegasus", "Netscape News" and "Gravity", a file of at least
// 50 MB of generated mail (tests/fixtures/mail_gen) in that format is read through the import
// process up to the end of conversion; storing is not run. Prints MB/s per type of the reader's
// ticks (reading and staging), and the run's set-up and key building apart.
//
// MAIL_READERS_BENCH_MB sets another size per file; MAIL_READERS_BENCH_ONLY names the one type to
// time.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/fixtures/gravity_gen.h"
#include "tests/fixtures/mailbox_gen.h"
#include "tests/fixtures/netscape_news_gen.h"
#include "tests/fixtures/pegasus_gen.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kHome = 13;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "mail_readers_bench: %s: %d %s\n", what.c_str(), rt::errorCode(),
                 rt::errorText().c_str());
    std::exit(2);
}

void setUpPrograms(const std::string& dir) {
    // The speed settings as the program loads them at its start.
    if (!bench::UseProgramDirectory(dir, "data/F3") || !SpeedVal(2)) fail("Konfig");
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = kHome;
    FOR.DESCRIPTION = "Home";
    FOR.DIRNUMBER = 3;
    FOR.TYPE = 2;
    FOR.MAILADDRESS = "me@home.example";
    Forums.add();
    if (rt::errorCode() != 0) fail("Forums");
    OP_CLOSE(0, TABLE::Forums);
}

class NoView : public qy::import::ImportView {};

struct Figures {
    double setup = 0, reading = 0, keys = 0;  // seconds
    std::uint32_t staged = 0, skipped = 0;
};

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Converts the file `name` of `folder` as `type` and stops before storing. The reader's ticks are
// timed apart from the run's set-up (the staging tables made anew) and from the staging tables'
// keys built at the end.
Figures convert(const std::string& folder, const std::string& name, const char* type) {
    ImpFileType = type;
    ImpSelMethod = 2;
    ImpPath = folder;
    ImpFileNames = name;
    ImpMailMsg = ImpForumMsg = ImpNewsMsg = 1;
    ImpTargetName = "Home";
    ImpTargetKind = 2;
    std::uint8_t unused = 0;
    rt::Str<1> a, b;
    OwnAddress(2, kHome, unused, a, b);
    NoView view;
    qy::import::ImportRun run(view);
    Figures f;
    namespace st = qy::import::state;
    auto t = std::chrono::steady_clock::now();
    run.start();
    qy::import::StepResult r = qy::import::StepResult::More;
    const auto stepWhile = [&](auto more) {
        while (more() && r == qy::import::StepResult::More) r = run.step();
    };
    stepWhile([&] { return run.state != st::kConvert; });
    f.setup = since(t);
    t = std::chrono::steady_clock::now();
    stepWhile([&] { return run.state == st::kConvert; });
    f.reading = since(t);
    t = std::chrono::steady_clock::now();
    stepWhile([&] { return run.state != st::kNextDatabase; });
    f.keys = since(t);
    if (run.state != st::kNextDatabase) fail(std::string("the conversion of ") + type + " ended early");
    f.staged = ImportCounters.converted;
    f.skipped = ImportCounters.skipped;
    run.close();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    double megabytes = 50;
    if (const char* mb = std::getenv("MAIL_READERS_BENCH_MB")) megabytes = std::strtod(mb, nullptr);
    rt::RuntimeLockGuard lock;
    setUpPrograms(dir);

    // Enough mail for the smallest of the formats to reach the size.
    std::vector<fixtures::GeneratedMail> mails;
    {
        fixtures::MailGenerator gen(36);
        for (double bytes = 0; bytes < megabytes * 1e6;) {
            mails.push_back(gen.next());
            bytes += static_cast<double>(mails.back().bytes.size());
        }
    }
    struct Format {
        const char* type;
        const char* key;
        std::string bytes;
    };
    std::vector<Format> formats;
    formats.push_back({"Outlook Express Mail", "outlook", fixtures::OutlookMailbox(mails, 1)});
    formats.push_back({"IE Mail", "ie", fixtures::OutlookMailbox(mails, 2)});
    formats.push_back({"Netscape Mail", "netscape_mail", fixtures::NetscapeMailbox(mails)});
    formats.push_back({"Pegasus", "pegasus", fixtures::PegasusFolder(mails)});
    formats.push_back({"Netscape News", "netscape_news", fixtures::NetscapeNewsFile(mails)});
    formats.push_back({"Gravity", "gravity", fixtures::GravityFile(mails)});

    const fs::path in = fs::path(dir) / "in";
    fs::create_directories(in);
    std::string result = "RESULT mail_readers_bench";
    double slowest = 0;
    const char* only = std::getenv("MAIL_READERS_BENCH_ONLY");
    for (Format& f : formats) {
        if (only != nullptr && std::string_view(only) != f.type) continue;
        const std::string name = std::string(f.key) + ".in";
        std::ofstream(in / name, std::ios::binary) << f.bytes;
        const double mb = static_cast<double>(f.bytes.size()) / 1e6;
        f.bytes.clear();
        f.bytes.shrink_to_fit();
        const Figures r = convert(in.string(), name, f.type);
        const double rate = mb / r.reading;
        std::printf(
            "%-21s %5.1f MB  reading and staging %5.2f s: %6.1f MB/s  (set-up %.2f s, keys %.2f s)  %u "
            "staged, %u skipped of %zu\n",
            f.type, mb, r.reading, rate, r.setup, r.keys, r.staged, r.skipped, mails.size());
        std::fflush(stdout);
        result += " " + std::string(f.key) + "_mb_s=" + std::to_string(static_cast<long>(rate + 0.5));
        slowest = slowest == 0 ? rate : std::min(slowest, rate);
        fs::remove(in / name);
    }
    std::printf("%s slowest_mb_s=%ld messages=%zu goal_mb_s=100\n", result.c_str(),
                static_cast<long>(slowest + 0.5), mails.size());
    return 0;
}
