// The message browses on a mail and a forum database of 1,000,000 messages each: one page of 30
// rows built and handed to the list per tab, at the start, at the end, a page down, and the page a
// tab change opens at the current message; and the text pager on a 64,000-character text. The
// databases are written once (appended, keys built after) and kept in build-bench/ between runs.
//
//   browse_bench [scratch] [messages]

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"

namespace {

namespace hl = rt::headless;
using qy::browse::kFirstTab;
using qy::browse::kList;
using qy::browse::kSheet;

constexpr int kRepeat = 20;
constexpr int kRows = 30;

double ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::string tag(std::uint32_t n, const char* stem) { return std::string(stem) + std::to_string(n); }

template <class F>
void appendAll(rt::File& f, std::uint32_t n, F fill) {
    f.stream();
    for (std::uint32_t i = 0; i < n; ++i) {
        fill(i);
        f.append();
        if (i % 400 == 399) f.flush();
    }
    f.flush();
    f.build();
}

// One database of `n` messages: persons, threads, sections, postings of one word and links of one
// topic to every tenth message.
void generate(bool mail, std::uint32_t n) {
    const std::uint32_t persons = std::max(10u, n / 100), threads = std::max(10u, n / 20);
    OP_CLOSE(1, TABLE::Person, TABLE::MsgText, TABLE::Mail, TABLE::MsgNmbr, TABLE::Threads, TABLE::Sections,
             TABLE::MasIdx, TABLE::SIndex);
    appendAll(Person, persons, [&](std::uint32_t i) {
        PER = PersonBuffer{};
        PER.PERSONID = 1'000 + i;
        PER.PERSONSTRING = tag(i, "person");
        PER.LASTNAME = tag(i * 7919 % persons, "Name");
        PER.FIRSTNAME = "Ann";
        PER.ADDRESS = tag(i, "user") + "@example.org";
        PER.FROMCOUNT = PER.TOCOUNT = n / persons;
    });
    auto alphaOf = [&](std::uint32_t person) { return tag((person - 1'000) * 7919 % persons, "NAME"); };
    if (mail) {
        appendAll(Mail, n, [&](std::uint32_t i) {
            MAI = MailBuffer{};
            MAI.MAILID = 300'000 + i;
            MAI.DATE = 70'000 + static_cast<std::int32_t>(i * 2654435761u % 9'000);
            MAI.TIME = 1 + static_cast<std::int32_t>(i % 8'000'000);
            MAI.SUBJECT = tag(i * 40503u % n, "Subject ");
            const std::uint32_t from = 1'000 + i % persons, to = 1'000 + (i / 3) % persons;
            MAI.FROMID = from;
            MAI.FROMALPHA = alphaOf(from);
            MAI.TOID = to;
            MAI.TOALPHA = alphaOf(to);
            MAI.PAIRID = from;
            MAI.PAIRALPHA = alphaOf(from);
            MAI.DUMMY = static_cast<std::uint8_t>(i % 17 == 0 ? 1 : i % 19 == 0 ? 2 : 0);
        });
    } else {
        appendAll(Sections, 20, [&](std::uint32_t i) {
            SEC = SectionsBuffer{};
            SEC.SECSYSID = 100 + i;
            SEC.SECTIONNUMBER = static_cast<std::uint8_t>(i + 1);
            SEC.DESCRIPTION = tag(i, "Section ");
            SEC.MSGCOUNT = n / 20;
        });
        appendAll(Threads, threads, [&](std::uint32_t i) {
            THR = ThreadsBuffer{};
            THR.THREADNUMBER = 10'000 + i;
            THR.SECSYSID = 100 + i % 20;
            // The sort name is the heading's first 10 characters, as the import keeps it.
            THR.ALPHA = tag(i * 7919 % threads, "T");
            THR.BETA = "A thread about roses";
            THR.MSGCOUNT = n / threads;
        });
        appendAll(MsgNmbr, n, [&](std::uint32_t i) {
            MSG = MsgNmbrBuffer{};
            MSG.MSGNUMBER = 300'000 + i;
            const std::uint32_t thread = i % threads;
            MSG.THREADNUMBER = 10'000 + thread;
            MSG.SECSYSID = 100 + thread % 20;
            MSG.THREADALPHA = tag(thread * 7919 % threads, "T");
            const std::uint32_t from = 1'000 + i % persons, to = 1'000 + (i / 3) % persons;
            MSG.FROMID = from;
            MSG.FROMALPHA = alphaOf(from);
            MSG.TOID = to;
            MSG.TOALPHA = alphaOf(to);
            MSG.DATE = 70'000 + static_cast<std::int32_t>(i * 2654435761u % 9'000);
        });
    }
    appendAll(MasIdx, n / 10, [&](std::uint32_t i) {
        MAS.SYSID = 300'000 + i * 10;
        MAS.WORDID = 7;
    });
    appendAll(SIndex, n / 10, [&](std::uint32_t i) {
        SIN.ID = 8;
        SIN.MSGNUMBER = 300'000 + i * 10;
    });
    OP_CLOSE(0, TABLE::Person, TABLE::MsgText, TABLE::Mail, TABLE::MsgNmbr, TABLE::Threads, TABLE::Sections,
             TABLE::MasIdx, TABLE::SIndex);
}

// The two databases, written unless a run before left them.
bool prepare(const std::string& data, std::uint32_t n) {
    const std::string marker = data + "/written-" + std::to_string(n);
    const bool written = std::filesystem::exists(marker);
    if (!written) std::filesystem::remove_all(data);  // databases of another size go
    std::filesystem::create_directories(data);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    if (!InitProgram()) return false;
    OP_CLOSE(1, TABLE::Forums);
    for (std::uint8_t type : {2, 1}) {
        FOR = ForumsBuffer{};
        FOR.ID = type;
        FOR.DESCRIPTION = type == 2 ? "Bench mail" : "Bench forum";
        FOR.DIRNUMBER = type;
        FOR.TYPE = type;
        if (!written) Forums.add();
        std::filesystem::create_directories(data + "/quillery/F" + std::to_string(type));
    }
    OP_CLOSE(0, TABLE::Forums);
    if (!written) {
        for (bool mail : {true, false}) {
            const auto t = std::chrono::steady_clock::now();
            OP_CLOSE(1, TABLE::Forums);
            FOR.ID = mail ? 2 : 1;
            Forums.get(ForumsBuffer::ForumKey);
            SetActiveDatabase(FOR);
            OP_CLOSE(0, TABLE::Forums);
            generate(mail, n);
            std::printf("%s database of %u messages written in %.1f s\n", mail ? "mail" : "forum", n,
                        ms(t) / 1000);
        }
        std::ofstream(marker) << n;
    }
    return true;
}

struct Figure {
    std::string what;
    double msPerPage;
};

// Posts what the user does kRepeat times and waits once until the browse has filled the last
// page, so that the wait's own granularity spreads over the pages.
double timed(int thread, const std::function<bool()>& act) {
    hl::waitIdle(thread);
    const auto t = std::chrono::steady_clock::now();
    for (int r = 0; r < kRepeat; ++r)
        if (!act()) return -1;
    hl::waitIdle(thread);
    return ms(t) / kRepeat;
}

// One round at a time after an untimed `prepare`, less what a wait costs for an event the browse
// does nothing on: for steps that read the window's state as they run (a tab change reads the tab
// chosen).
double timedEach(int thread, const std::function<void()>& prepare, const std::function<bool()>& act) {
    double total = 0, floor = 0;
    for (int r = 0; r < kRepeat; ++r) {
        prepare();
        hl::waitIdle(thread);
        auto t = std::chrono::steady_clock::now();
        rt::post(rt::event::User + 999, 0, thread);
        hl::waitIdle(thread);
        floor += ms(t);
        t = std::chrono::steady_clock::now();
        if (!act()) return -1;
        hl::waitIdle(thread);
        total += ms(t);
    }
    return std::max(0.0, total - floor) / kRepeat;
}

void browse(bool mail, std::uint32_t n, std::vector<Figure>& figures) {
    {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = mail ? 2 : 1;
        Forums.get(ForumsBuffer::ForumKey);
        SetActiveDatabase(FOR);
        OP_CLOSE(0, TABLE::Forums);
        ColumnWidths geometry;
        geometry.width[0] = kRows * 10 + 10;  // a list of 30 rows
        ListCol(2, mail ? 2 : 1, 0, geometry, 5);
    }
    const int thread = rt::start(mail ? BrowseMail : BrowseMsgNmbr);
    const rt::WindowId w = hl::waitForWindow(thread);
    hl::resize(w, 500, kRows * 10 + 200);
    hl::waitIdle(thread);
    // The splitter below row 30.
    hl::drag(w, qy::browse::kSplitter, 0, w, kList, 10, qy::browse::kListTop + kRows * 10 + 10);
    hl::waitIdle(thread);
    {
        // A search result written after the browse opened (it deletes the last one).
        OP_CLOSE(1, TABLE::Search);
        Search.stream();
        for (std::uint32_t i = 0; i < 10'000; ++i) {
            SEA.ID = 300'000 + i * 37 % n;
            Search.append();
        }
        Search.flush();
        Search.build();
        OP_CLOSE(0, TABLE::Search);
    }
    const qy::browse::Twin& twin = mail ? qy::browse::kMailTwin : qy::browse::kForumTwin;
    for (std::size_t i = 0; i < twin.tabs.size(); ++i) {
        const qy::browse::TabDef& tab = twin.tabs[i];
        const std::string name = std::string(mail ? "mail " : "forum ") + tab.text;
        const int feq = kFirstTab + static_cast<int>(i);
        // A tab change opens at the current message, with the tab's filter taken from it.
        const int other = feq == kFirstTab ? kFirstTab + 1 : kFirstTab;
        figures.push_back({name + " tab change", timedEach(
                                                     thread, [&] { hl::chooseTab(w, kSheet, other); },
                                                     [&] { return hl::chooseTab(w, kSheet, feq); })});
        for (const auto& [step, key] : {std::pair{"start", rt::key::kHome}, std::pair{"end", rt::key::kEnd},
                                        std::pair{"page down", rt::key::kPageDown}}) {
            if (std::string(step) == "page down") {
                hl::pressKey(w, kList, rt::key::kHome);
                hl::waitIdle(thread);
            }
            figures.push_back(
                {name + " " + step, timed(thread, [&] { return hl::pressKey(w, kList, key); })});
        }
        std::printf("%-26s %zu rows\n", name.c_str(), rt::listRows(w, kList).size());
    }
    rt::requestClose(thread);
    hl::waitFor([&] { return !rt::threadRunning(thread); });
}

void pager(std::vector<Figure>& figures) {
    OP_CLOSE(1, TABLE::MsgText);
    // A 100 KB body as the import stores it: the first 64,000 characters, in lines.
    std::string body;
    while (body.size() < 64'000) body += "A line of a long message about the garden show and its roses.\r\n";
    TXT = MsgTextBuffer{};
    TXT.MSGNUMBER = 999'999;
    MsgText.get(MsgTextBuffer::IdKey);
    const bool there = rt::errorCode() == 0;
    TXT.MSGNUMBER = 999'999;
    TXT.MsgText = body;
    there ? MsgText.put() : MsgText.add();
    static rt::Str<kPageChars> pageText;
    std::uint8_t pages = 0;
    std::int32_t end = 0, start = 0, offset = 0;
    const std::pair<const char*, std::uint8_t> modes[] = {
        {"load, page 1", 1}, {"page 2", 3}, {"page 3", 4}, {"back to page 1", 2}};
    for (const auto& [what, mode] : modes) {
        double total = 0;
        for (int r = 0; r < kRepeat; ++r) {
            if (mode != 1) ShowMsgText(1, 999'999, pages, pageText, end, start, offset, "");
            const auto t = std::chrono::steady_clock::now();
            ShowMsgText(mode, 999'999, pages, pageText, end, start, offset, "Subject of a long message");
            total += ms(t);
        }
        figures.push_back({std::string("ShowMsgText ") + what, total / kRepeat});
    }
    OP_CLOSE(0, TABLE::MsgText);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string data = QY_BENCH_DATA;
    const std::uint32_t n = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 1'000'000;
    std::filesystem::create_directories(data);
    // Held as a procedure holds it between its waits; the headless waits give it up.
    rt::RuntimeLockGuard lock;
    if (!prepare(data, n)) return 1;
    // A frame for the browses to open in.
    rt::start([] {
        rt::Window win(rt::build::window("Quillery", {0, 0, 600, 500}).application());
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseDown || rt::EVENT() == rt::event::CloseWindow) break;
    });
    hl::waitForWindow(1);
    std::vector<Figure> figures;
    browse(true, n, figures);
    browse(false, n, figures);
    pager(figures);
    rt::requestClose(1);
    rt::waitForAllThreads();
    double slowestPage = 0, slowestText = 0;
    for (const Figure& f : figures) {
        std::printf("%-40s %8.3f ms\n", f.what.c_str(), f.msPerPage);
        (f.what.rfind("ShowMsgText", 0) == 0 ? slowestText : slowestPage) =
            std::max(f.what.rfind("ShowMsgText", 0) == 0 ? slowestText : slowestPage, f.msPerPage);
    }
    std::printf(
        "RESULT browse_bench messages=%u slowest_page_ms=%.3f goal_ms=1 slowest_text_ms=%.3f goal_ms=2\n", n,
        slowestPage, slowestText);
    return 0;
}
