// Exports the whole of a generated database (scope 6) through CopyMsg's phases, once per format:
// mail in formats 1 to 4, forum in formats 1 and 4, newsgroup in its one form; each with wrapping
// off and on (width 78). 100,000 messages per database by default (a second argument makes a short
// run), texts of 1 to 8 KiB with lines of 40 to 140 characters, every 5,000th text 64,000 bytes.
// Prints messages/s and MB/s (of the files written) per run.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/export.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"

namespace {

// Measures export speed on generated databases, one for each of three types. A database is built
// once and serves all consecutive runs of its type, each format being exported without and then
// with wrapping. The parts communicate through global state: generate sets Mem and leaves the
// tables open, and exportAll stores format, wrapping and width through Konfig before it drives
// CopyMsg. The message count must therefore be final before the first generate, as the rates are
// computed from it too. Random choices come from generators with a fixed seed, so repeated runs
// work on the same data.
std::uint32_t messageCount = 100'000;
constexpr std::uint32_t kPersons = 1'000;
constexpr std::uint32_t kThreads = 5'000;
// Lies outside the ordinary person numbers 1 to 999, so the owner's id cannot collide with another
// person's.
constexpr std::uint32_t kOwner = 500'000;
constexpr std::uint32_t kFirstId = 1'000'000;

// A 64-bit xorshift generator that hands out the low half of its state. The state must never be
// zero, since shifts and xors would keep it zero for good.
struct Rng {
    std::uint64_t s = 88172645463325252ull;
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s: %d %s\n", what, rt::errorCode(), rt::errorText().c_str());
    std::exit(1);
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A pool of texts to pick from: lines of words ended by CR LF, some starting with "From ".
std::vector<std::string> makeTexts() {
    // The escapes are single bytes above 127, so the texts are not plain ASCII. A hex escape takes
    // in every hex digit that follows; it ends properly here because v is not one.
    static const char* words[] = {"the",   "modem", "settings", "from",     "time",   "archive", "message",
                                  "reply", "forum", "caf\xE9",  "na\xEFve", "thread", "section", "export"};
    Rng rng;
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) {
        // Entry 0 is the one large text; the other 63 have 1,024 to 8,191 bytes. generate relies
        // on this split when it picks an index.
        const std::size_t size = i == 0 ? 64'000 : 1'024 + rng.below(7 * 1'024);
        std::string t;
        while (t.size() < size) {
            const std::size_t lineLength = 40 + rng.below(100);
            std::string line = rng.below(20) == 0 ? "From " : "";
            while (line.size() < lineLength) {
                line += words[rng.below(sizeof words / sizeof *words)];
                line += ' ';
            }
            t += line + "\r\n";
        }
        // Cuts the overshoot of the last line to reach the exact size, so a text may end in the
        // middle of a word or without its line end.
        t.resize(size);
        texts.push_back(t);
    }
    return texts;
}

void setUp(const std::string& dir) {
    if (!bench::UseProgramDirectory(dir)) fail("Konfig");
}

// Shared by generate, which opens these tables, and main, which closes them, so that both work on
// the same set.
const int kTables[] = {TABLE::MsgNmbr, TABLE::Mail,     TABLE::MsgText,  TABLE::Person,
                       TABLE::Threads, TABLE::Sections, TABLE::MsgString};

// A database of `type` in data/F<type>, its tables left open as the message-set window has them.
void generate(const std::string& dir, std::uint8_t type, const std::vector<std::string>& texts) {
    const std::string name = "F" + std::to_string(type);
    std::filesystem::create_directories(dir + "/data/" + name);
    Mem.Dirnamn = name;
    Mem.ForumType = type;
    Mem.Description = type == 1 ? "CIS:MODEMS" : type == 2 ? "Home" : "comp.os.linux";
    Mem.PersonID = kOwner;
    OP_CLOSE(1, std::span<const int>(kTables));
    Rng rng;
    rt::LOGOUT(5, {&Person, &Threads, &Sections});
    for (std::uint32_t p = 0; p < kPersons; ++p) {
        PER = PersonBuffer{};
        // Person 0 is stored under the owner's id, the others under their own index; the mail
        // branch below translates 0 in the same way.
        PER.PERSONID = p == 0 ? kOwner : p;
        PER.PERSONSTRING = "PERSON " + std::to_string(p);
        PER.FIRSTNAME = p % 7 == 0 ? "" : "First";
        PER.LASTNAME = "Last" + std::to_string(p);
        PER.ADDRESS =
            p % 2 ? "user" + std::to_string(p) + "@example.org" : std::to_string(70000 + p) + ",123";
        Person.add();
    }
    for (std::uint32_t s = 1; s <= 10; ++s) {
        SEC = SectionsBuffer{};
        SEC.SECSYSID = s;
        SEC.SECTIONNUMBER = static_cast<std::uint8_t>(s);
        SEC.DESCRIPTION = "Section " + std::to_string(s);
        Sections.add();
    }
    for (std::uint32_t t = 1; t <= kThreads; ++t) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = t;
        THR.SECSYSID = 1 + t % 10;
        THR.HEADING = "Thread heading number " + std::to_string(t);
        Threads.add();
    }
    rt::COMMIT();
    if (rt::errorCode() != 0) fail("persons");
    const long firstDay = rt::DATE(1, 1, 1998);
    rt::LOGOUT(5, {type == 2 ? &Mail : &MsgNmbr, &MsgText, &MsgString});
    for (std::uint32_t i = 0; i < messageCount; ++i) {
        const std::uint32_t id = kFirstId + i;
        const std::uint32_t from = rng.below(kPersons);
        const std::uint32_t to = rng.below(kPersons);
        // Fifty messages fall on each day, so 100,000 messages span 2,000 days.
        const long date = firstDay + i / 50;
        if (type == 2) {
            MAI = MailBuffer{};
            MAI.MAILID = id;
            MAI.DATE = static_cast<std::int32_t>(date);
            // Division and multiplication run left to right, rounding down to a multiple of 6,000
            // before 1 is added: a draw of 13,000 becomes 12,001.
            MAI.TIME = static_cast<std::int32_t>(1 + rng.below(8'640'000) / 6'000 * 6'000);
            MAI.SUBJECT = "Subject of mail " + std::to_string(id);
            MAI.FROMID = from == 0 ? kOwner : from;
            MAI.TOID = to == 0 ? kOwner : to;
            MAI.FROMALPHA = "LAST" + std::to_string(from);
            MAI.TOALPHA = "LAST" + std::to_string(to);
            Mail.add();
        } else {
            const std::uint32_t thread = 1 + rng.below(kThreads);
            MSG = MsgNmbrBuffer{};
            MSG.MSGNUMBER = id;
            // The same formula that gave the thread its section above, so message and thread
            // agree: thread 9 is in section 10, thread 10 in section 1.
            MSG.SECSYSID = 1 + thread % 10;
            // Makes chains of three: message 3 refers to nothing, 4 to 3, 5 to 4, and 6 starts
            // afresh.
            MSG.REFNUMBER = i % 3 ? id - 1 : 0;
            MSG.THREADNUMBER = thread;
            MSG.THREADALPHA = "Thread hea";
            MSG.FROMID = from;
            MSG.FROMALPHA = "LAST" + std::to_string(from);
            MSG.TOID = to;
            MSG.TOALPHA = "LAST" + std::to_string(to);
            MSG.DATE = static_cast<std::int32_t>(date);
            MsgNmbr.add();
            if (type == 3) {
                MST.MSGNUMBER = id;
                MST.IDSTRING = "<" + std::to_string(id) + "@news.example.org>";
                MsgString.add();
            }
        }
        TXT.MSGNUMBER = id;
        TXT.MsgText = i % 5'000 == 0 ? texts[0] : texts[1 + rng.below(63)];
        MsgText.add();
        if (rt::errorCode() != 0) fail("messages");
        // Commits after 2,000 messages, first at i = 1,999, and begins the next batch at once. The
        // COMMIT after the loop ends whichever batch is then open, even an empty one.
        if (i % 2'000 == 1'999) {
            rt::COMMIT();
            rt::LOGOUT(5, {type == 2 ? &Mail : &MsgNmbr, &MsgText, &MsgString});
        }
    }
    rt::COMMIT();
    if (rt::errorCode() != 0) fail("commit");
}

struct Figures {
    double msgPerS = 0;
    double mbPerS = 0;
};

Figures exportAll(const std::string& dir, std::uint8_t type, int format, bool wrap) {
    std::int32_t code = format;
    // Each type keeps its format under a number of its own, so the number has to follow the type
    // or the export would not see the chosen format.
    Konfig(24, type == 2 ? 61 : type == 3 ? 63 : 62, code);
    std::int32_t wrapFlag = wrap ? 1 : 0;
    std::int32_t width = 78;
    // Written for both values of wrap, so that a run with wrapping does not leave it on for the
    // next format.
    Konfig(7, 60, wrapFlag);
    Konfig(7, 58, width);
    const auto start = std::chrono::steady_clock::now();
    // Phase 1 is called once and phase 2 repeatedly until CopyMsg returns nonzero, all with the
    // same request object. If phase 1 already reports the end, the loop is skipped.
    CopyMsgRequest r{.operation = 1, .scope = 6, .phase = 1, .messageId = kFirstId};
    std::uint8_t done = CopyMsg(r);
    r.phase = 2;
    while (!done) done = CopyMsg(r);
    // Taken before the files are measured and deleted, so that work does not count as export time.
    const double s = seconds(start);
    std::uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/TEMP")) {
        const std::string name = e.path().filename().string();
        // Files with this prefix are neither counted nor deleted. All others are removed after
        // counting, or the next run would add their bytes to its own.
        if (name.starts_with("IDX")) continue;
        bytes += e.file_size();
        std::filesystem::remove(e.path());
    }
    return {messageCount / s, bytes / 1e6 / s};
}

}  // namespace

int main(int argc, char** argv) {
    rt::RuntimeLockGuard lock;
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    if (argc > 2) messageCount = static_cast<std::uint32_t>(std::stoul(argv[2]));
    const auto texts = makeTexts();
    setUp(dir);
    struct Run {
        const char* name;
        std::uint8_t type;
        int format;
    };
    // Runs of one type must stay next to each other: main keeps only the latest database, and a
    // type that came back later would be generated again.
    const Run runs[] = {{"mail1", 2, 1},  {"mail2", 2, 2},  {"mail3", 2, 3}, {"mail4", 2, 4},
                        {"forum1", 1, 1}, {"forum4", 1, 4}, {"news", 3, 3}};
    std::string result = "RESULT export_bench";
    double slowest = 1e300;
    std::uint8_t generated = 0;
    for (const Run& run : runs) {
        if (run.type != generated) {
            if (generated) {
                // The tables still belong to the previous type's directory, so they are closed
                // before it is deleted and before generate opens the new ones.
                OP_CLOSE(4, std::span<const int>(kTables));
                std::filesystem::remove_all(dir + "/data/F" + std::to_string(generated));
            }
            const auto start = std::chrono::steady_clock::now();
            generate(dir, run.type, texts);
            std::printf("generated %u messages of type %u in %.1f s\n", messageCount, run.type,
                        seconds(start));
            generated = run.type;
        }
        for (bool wrap : {false, true}) {
            const Figures f = exportAll(dir, run.type, run.format, wrap);
            std::printf("%-7s wrap %-3s %9.0f msg/s %8.1f MB/s\n", run.name, wrap ? "on" : "off", f.msgPerS,
                        f.mbPerS);
            char part[96];
            std::snprintf(part, sizeof part, " %s%s_msg_s=%.0f %s%s_mb_s=%.1f", run.name, wrap ? "_wrap" : "",
                          f.msgPerS, run.name, wrap ? "_wrap" : "", f.mbPerS);
            result += part;
            // Keeps the lowest rate over all formats and both wrap settings, so the goal printed
            // at the end is held against the worst case, not an average.
            if (f.msgPerS < slowest) slowest = f.msgPerS;
        }
    }
    OP_CLOSE(4, std::span<const int>(kTables));
    std::printf("%s slowest_msg_s=%.0f goal_msg_s=50000\n", result.c_str(), slowest);
    return 0;
}
