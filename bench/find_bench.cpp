// The standard search over a mail database of 100,000 messages with generated texts of 1 to 8 KB
// (every 500th one 64,000 characters): a forward pass over subject and text for a word that is
// not there, case off, with "Word" off and on, by the walk without its window, and one whole pass
// through the window at speed choice 7; beside them the same records read without a test, what
// the record layer takes alone. The same texts written to one file are searched by `grep -F -c`
// in the same run, for the ratio of the two speeds.
//
//   find_bench [scratch] [messages]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/browse/standard_search.h"
#include "program/browse/standard_search_window.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"

namespace {

namespace hl = rt::headless;
using qy::browse::FindStep;
using qy::browse::FindWalk;

constexpr const char* kAbsent = "quixotry";

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Words of a garden club's letters, none of them holding the absent word.
constexpr const char* kWords[] = {"the",     "roses",   "apple",   "garden",  "show",   "and",     "of",
                                  "pruning", "spring",  "seed",    "climber", "order",  "tickets", "a",
                                  "compost", "Meeting", "Tuesday", "ANN",     "digest", "bulbs",   "2024"};

using Random = std::minstd_rand;

std::string letter(Random& r, std::size_t length) {
    std::string s;
    s.reserve(length + 16);
    std::size_t line = 0;
    while (s.size() < length) {
        const char* w = kWords[r() % std::size(kWords)];
        s += w;
        line += std::strlen(w) + 1;
        if (line > 70) {
            s += "\r\n";
            line = 0;
        } else {
            s += ' ';
        }
    }
    s.resize(length);
    return s;
}

// The mail database and the texts' file; returns the characters of text written.
std::uint64_t generate(const std::string& textFile, std::uint32_t n) {
    OP_CLOSE(1, TABLE::Mail, TABLE::MsgText);
    std::ofstream out(textFile, std::ios::binary);
    Random r;
    std::uint64_t chars = 0;
    Mail.stream();
    MsgText.stream();
    for (std::uint32_t i = 0; i < n; ++i) {
        MAI = MailBuffer{};
        MAI.MAILID = 100'000 + i;
        MAI.DATE = 70'000 + static_cast<std::int32_t>(i * 2654435761u % 9'000);
        MAI.TIME = 1 + static_cast<std::int32_t>(i % 8'000'000);
        MAI.SUBJECT = "Re: " + letter(r, 20 + r() % 25);
        MAI.FROMID = MAI.TOID = MAI.PAIRID = 1;
        Mail.append();
        const std::size_t length = i % 500 == 0 ? 64'000 : 1'024 + r() % (7 * 1'024);
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = MAI.MAILID;
        const std::string text = letter(r, length);
        TXT.MsgText = text;
        MsgText.append();
        out << text << '\n';
        chars += text.size();
        if (i % 400 == 399) {
            Mail.flush();
            MsgText.flush();
        }
    }
    Mail.flush();
    MsgText.flush();
    Mail.build();
    MsgText.build();
    OP_CLOSE(0, TABLE::Mail, TABLE::MsgText);
    return chars;
}

void publishContext(std::uint32_t n) {
    MailBrowseContext c;
    c.SORTORDER = 1;
    c.MAXNUMBER = n;
    MailContext(2, c);
}

// One forward pass of the walk alone; false when it hit something.
bool walkPass(std::uint8_t word, std::uint32_t n, double& took) {
    OP_CLOSE(1, TABLE::Mail, TABLE::MsgText, TABLE::Search, TABLE::SIndex, TABLE::MasIdx);
    publishContext(n);
    FindWalk walk(true);
    walk.openingDates();
    walk.fetchContext();
    walk.slice = 40;
    walk.restart();
    Find = FindGlobals{};
    Find.Text = kAbsent;
    Find.WholeWord = word;
    const auto t = std::chrono::steady_clock::now();
    walk.beginPass();
    FindStep r;
    while ((r = walk.step()) == FindStep::More) {
    }
    took = seconds(t);
    OP_CLOSE(0, TABLE::Mail, TABLE::MsgText, TABLE::Search, TABLE::SIndex, TABLE::MasIdx);
    return r == FindStep::Ended;
}

// The records a pass reads, in its order, without any test: what the record layer takes alone.
double readsOnly() {
    OP_CLOSE(1, TABLE::Mail, TABLE::MsgText);
    const auto t = std::chrono::steady_clock::now();
    Mail.set(MailBuffer::DateKey);
    for (Mail.next(); rt::errorCode() == 0; Mail.next()) {
        TXT.MSGNUMBER = MAI.MAILID;
        MsgText.get(MsgTextBuffer::IdKey);
    }
    const double took = seconds(t);
    OP_CLOSE(0, TABLE::Mail, TABLE::MsgText);
    return took;
}

// One pass of the window at speed choice 7, from Next to its end box.
double windowPass(std::uint32_t n) {
    std::int32_t choice = 7;
    Konfig(7, 29, choice);
    Konfig(9);
    SpeedVal(2);
    publishContext(n);
    const int thread = rt::start(MailFind);
    const rt::WindowId w = hl::waitForWindow(thread, " Standard Search ");
    hl::waitIdle(thread);
    hl::type(w, qy::browse::kFindTextEntry, kAbsent);
    hl::waitIdle(thread);
    const std::size_t boxes = hl::messageBoxes().size();
    const auto t = std::chrono::steady_clock::now();
    hl::press(w, qy::browse::kFindNext);
    hl::waitFor([&] { return hl::messageBoxes().size() > boxes; }, std::chrono::minutes(10));
    const double took = seconds(t);
    rt::requestClose(thread);
    hl::waitFor([&] { return !rt::threadRunning(thread); });
    return took;
}

double grepPass(const std::string& textFile) {
    const std::string command = std::string("grep -F -c ") + kAbsent + " " + textFile + " > /dev/null";
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        const auto t = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) == -1) return -1;
        best = std::min(best, seconds(t));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir =
        argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string() + "/find_bench";
    const std::uint32_t n = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 100'000;
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    rt::RuntimeLockGuard lock;
    if (!InitProgram()) return 1;
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = 2;
    FOR.DESCRIPTION = "Bench mail";
    FOR.DIRNUMBER = 2;
    FOR.TYPE = 2;
    Forums.add();
    std::filesystem::create_directories(dir + "/quillery/F2");
    SetActiveDatabase(FOR);
    OP_CLOSE(0, TABLE::Forums);

    const std::string textFile = dir + "/texts.txt";
    auto t = std::chrono::steady_clock::now();
    const std::uint64_t chars = generate(textFile, n);
    const double mb = static_cast<double>(chars) / 1e6;
    std::printf("%u mails, %.1f MB of text written in %.1f s\n", n, mb, seconds(t));

    double wordOff = 0, wordOn = 0;
    walkPass(0, n, wordOff);  // warms the file cache, as grep's first run does
    if (!walkPass(0, n, wordOff) || !walkPass(1, n, wordOn)) {
        std::printf("the absent word was found\n");
        return 1;
    }
    const double reads = readsOnly();
    rt::start([] {
        rt::Window win(rt::build::window("Quillery", {0, 0, 600, 500}).application());
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseDown || rt::EVENT() == rt::event::CloseWindow) break;
    });
    hl::waitForWindow(1);
    const double window = windowPass(n);
    rt::requestClose(1);
    rt::waitForAllThreads();
    const double grep = grepPass(textFile);

    std::printf("walk, word off      %7.2f s %8.1f MB/s\n", wordOff, mb / wordOff);
    std::printf("walk, word on       %7.2f s %8.1f MB/s\n", wordOn, mb / wordOn);
    std::printf("window, speed 7     %7.2f s %8.1f MB/s\n", window, mb / window);
    std::printf("reads alone         %7.2f s %8.1f MB/s\n", reads, mb / reads);
    std::printf("grep -F -c          %7.2f s %8.1f MB/s\n", grep, mb / grep);
    std::printf(
        "RESULT find_bench messages=%u text_mb=%.1f walk_mb_s=%.1f walk_word_mb_s=%.1f window_mb_s=%.1f "
        "reads_mb_s=%.1f grep_mb_s=%.1f ratio=%.3f goal_ratio=0.5\n",
        n, mb, mb / wordOff, mb / wordOn, mb / window, mb / reads, mb / grep, grep / wordOff);
    return 0;
}
