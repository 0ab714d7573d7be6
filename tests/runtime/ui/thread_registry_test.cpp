// The thread registry: windows on many threads register, are found by name and group, and close
// by group.

#include "runtime/ui/thread_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "library/tables/events.h"
#include "tests/runtime/ui/ui_support.h"
#include "tests/support/tool_window.h"

namespace {

using namespace rt::build;
using uitest::Log;
using uitest::only;

class ThreadRegistry : public uitest::UiTest {};

struct Registered {
    std::string name;
    std::string group;
};

// A window procedure as the system writes them: it registers once its window is open and removes
// itself when it closes. Everything it receives goes to `log` as "<name> <event>".
int startRegistered(const Registered& who, Log& log, bool destroyOnClose = true) {
    // The name is copied into the callback but the log is held by reference, so the log must
    // outlive the window's thread. The thread number returned is what the tests compare TmGetId
    // with. A log entry looks like "FindText CloseWindow".
    return testsupport::startToolWindow({.name = who.name,
                                         .group = who.group,
                                         .unregisters = destroyOnClose,
                                         .onEvent = [name = who.name, &log] {
                                             log.add(name + " " +
                                                     uitest::eventName(rt::EVENT(), rt::FIELD()));
                                         }});
}

// The rows of a query, as "name@group" in query order.
std::vector<std::string> query(std::string_view name, std::string_view reference, std::string_view group,
                               long* result = nullptr) {
    rt::Queue<TmQueueRow> q;
    const long r = TmQuery(q, name, reference, group);
    if (result) *result = r;
    std::vector<std::string> rows;
    // Queue rows count from 1, so the loop runs up to and including records().
    for (std::size_t i = 1; i <= q.records(); ++i) rows.push_back(q[i].NAME.str() + "@" + q[i].GROUPID.str());
    return rows;
}

// The close requests the windows received, sorted: threads take their events in no fixed order.
std::vector<std::string> closeRequests(const Log& log) {
    std::vector<std::string> out;
    for (const std::string& e : log.read())
        if (e.ends_with(" CloseWindow")) out.push_back(e);
    std::sort(out.begin(), out.end());
    return out;
}

// Three groups of two, two and one windows. The order matters: the group query below expects
// FindText before FindResults, as they registered, not sorted by name.
const std::vector<Registered> kWindows = {
    {"BrowseBox", "NotToolsGroup"}, {"BrowseMail", "NotToolsGroup"}, {"FindText", "FindGroup"},
    {"FindResults", "FindGroup"},   {"ImportWizard", "ImportGroup"},
};

TEST_F(ThreadRegistry, WindowsOnManyThreadsAreFoundByNameAndGroup) {
    Log log;
    // Locals are destroyed in reverse order, so this goes while the log, which the callbacks write
    // to, still exists. The other tests keep the same order.
    uitest::JoinOnExit join;
    std::map<std::string, int> thread;
    // The queries follow without a wait, so a window has to be registered by the time
    // startRegistered returns.
    for (const Registered& w : kWindows) thread[w.name] = startRegistered(w, log);

    struct QueryCase {
        const char* label;
        std::string name, reference, group;
        std::vector<std::string> rows;
    };
    // An empty argument does not restrict the search, so a group alone finds both its windows. The
    // arguments given must all match: BrowseBox exists, but asking for it within FindGroup finds
    // nothing.
    const std::vector<QueryCase> queries = {
        {"a group", "", "", "FindGroup", {"FindText@FindGroup", "FindResults@FindGroup"}},
        {"trailing blanks do not count", "", "", "ImportGroup   ", {"ImportWizard@ImportGroup"}},
        {"case counts", "", "", "findgroup", {}},
        {"a group nobody is in", "", "", "NoSuchGroup", {}},
        {"a name", "BrowseMail", "", "", {"BrowseMail@NotToolsGroup"}},
        {"a name within its group", "BrowseBox", "", "NotToolsGroup", {"BrowseBox@NotToolsGroup"}},
        {"a name in another group", "BrowseBox", "", "FindGroup", {}},
        {"a reference nobody gave", "", "Ref", "FindGroup", {}},
    };
    for (const QueryCase& c : queries) {
        long result = -1;
        EXPECT_EQ(query(c.name, c.reference, c.group, &result), c.rows) << c.label;
        // TmQuery returns non-zero exactly when it found rows, which lets callers use it as a
        // condition.
        EXPECT_EQ(result != 0, !c.rows.empty()) << c.label;
    }

    struct IdCase {
        const char* label;
        std::string name, group;
        int thread;
    };
    // Unlike a query, a lookup with an empty name finds nothing and gives 0, the same answer as
    // for a name nobody registered.
    const std::vector<IdCase> ids = {
        {"by name", "FindText", "", thread["FindText"]},
        {"trailing blanks do not count", "ImportWizard  ", "", thread["ImportWizard"]},
        {"within its group", "BrowseBox", "NotToolsGroup", thread["BrowseBox"]},
        {"in another group", "BrowseBox", "FindGroup", 0},
        {"case counts", "browsebox", "", 0},
        {"never registered", "Maintenance", "", 0},
        {"no name", "", "", 0},
    };
    for (const IdCase& c : ids) EXPECT_EQ(TmGetId(c.name, "", c.group), c.thread) << c.label;

    rt::Queue<TmQueueRow> q;
    ASSERT_NE(TmQuery(q, "FindResults", "", ""), 0);
    ASSERT_EQ(q.records(), 1u);
    const rt::WindowId findResults = rt::topWindow(thread["FindResults"]);
    EXPECT_EQ(q[1].ID, thread["FindResults"]);
    // HWND keeps only the low 16 bits of the window id: an id of 65537 would be stored as 1. The
    // id is cut the same way before comparing.
    EXPECT_EQ(q[1].HWND, static_cast<std::uint16_t>(findResults));
    EXPECT_TRUE(q[1].REFERENCE.blank());

    // Each window removes itself as it closes; the others stay.
    rt::requestClose(thread["FindText"]);
    // requestClose only asks; the window closes on its own thread. Once that thread has ended its
    // row is gone too, so the checks below need no further wait.
    ASSERT_TRUE(rt::headless::waitFor([&] { return !rt::threadRunning(thread["FindText"]); }));
    EXPECT_EQ(query("", "", "FindGroup"), std::vector<std::string>{"FindResults@FindGroup"});
    EXPECT_EQ(TmGetId("FindText"), 0);
    EXPECT_EQ(TmGetId("FindResults"), thread["FindResults"]);
}

TEST_F(ThreadRegistry, ReadersOnOtherThreadsSeeOnlyWholeRowsWhileWindowsComeAndGo) {
    constexpr int kRounds = 20;
    Log log;
    std::atomic<bool> stop{false};
    std::atomic<int> badRows{0};
    std::vector<std::thread> readers;
    uitest::JoinOnExit join;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                // No rows, one or both are all fine here, depending on the moment. Bad is a row
                // whose name and group do not belong together or are half written.
                for (const std::string& row : query("", "", "FindGroup"))
                    if (row != "FindText@FindGroup" && row != "FindResults@FindGroup") ++badRows;
                const long id = TmGetId("FindText", "", "FindGroup");
                // 0 is a valid answer, as FindText may be closed at this moment.
                if (id < 0) ++badRows;
            }
        });
    for (int round = 0; round < kRounds; ++round) {
        const int a = startRegistered({"FindText", "FindGroup"}, log);
        const int b = startRegistered({"FindResults", "FindGroup"}, log);
        EXPECT_EQ(query("", "", "FindGroup").size(), 2u);
        EXPECT_EQ(TmGetId("FindText"), a);
        rt::requestClose(a);
        rt::requestClose(b);
        // The readers are plain std::threads that threadCount leaves out, so it reaches 0 once
        // both windows' threads have ended. The next round then starts with an empty group.
        ASSERT_TRUE(rt::headless::waitFor([] { return rt::threadCount() == 0; }));
        EXPECT_TRUE(query("", "", "FindGroup").empty()) << "round " << round;
    }
    stop = true;
    for (std::thread& r : readers) r.join();
    // Read after the joins, so no reader can still add to it.
    EXPECT_EQ(badRows, 0);
}

TEST_F(ThreadRegistry, DestroyGroupClosesEachWindowOfTheGroupAsItsCloseBoxWouldAndReturnsAtOnce) {
    Log log;
    uitest::JoinOnExit join;
    for (const Registered& w : kWindows) startRegistered(w, log);
    const int browse = TmGetId("BrowseBox");
    {
        // The windows need the runtime lock to handle anything, so a TmDestroyGroup that waited
        // for them would never return here.
        rt::RuntimeLockGuard hold;
        TmDestroyGroup("FindGroup");
        EXPECT_EQ(query("", "", "FindGroup").size(), 2u) << "nothing closed before the call returned";
    }
    ASSERT_TRUE(rt::headless::waitFor([] { return query("", "", "FindGroup").empty(); }));
    // A window can leave the registry while its thread is still ending, so the empty query alone
    // is too early for counting threads. Five started and two closed leave three.
    ASSERT_TRUE(rt::headless::waitFor([] { return rt::threadCount() == 3; }));
    EXPECT_EQ(closeRequests(log),
              (std::vector<std::string>{"FindResults CloseWindow", "FindText CloseWindow"}))
        << "the group's windows, once each, and no other";
    EXPECT_EQ(TmGetId("BrowseBox"), browse);
    EXPECT_EQ(query("", "", "NotToolsGroup").size(), 2u);
}

TEST_F(ThreadRegistry, ACommandRetriedThroughItsOwnQueueRunsOnceTheGroupHasClosed) {
    constexpr int kNewSearch = 1100;
    Log log;
    uitest::JoinOnExit join;
    const int frame = rt::start([&] {
        rt::Window win(window("Frame", {0, 0, 200, 100}));
        win.open();
        while (win.accept()) {
            switch (rt::EVENT()) {
                case kNewSearch: {
                    rt::Queue<TmQueueRow> q;
                    // The command needs the group closed first: while windows are found it asks
                    // them to close and posts itself again, otherwise it runs. Going back to
                    // accept() between tries lets the frame handle other events instead of
                    // blocking.
                    if (TmQuery(q, "", "", "FindGroup")) {
                        q.free();
                        TmDestroyGroup("FindGroup");
                        log.add("retry");
                        // Without a thread number the event goes to the queue of the thread that
                        // posts it.
                        rt::post(kNewSearch);
                    } else {
                        log.add("run");
                    }
                    break;
                }
                case rt::event::CloseWindow:
                    win.close();
                    break;
            }
        }
    });
    startRegistered({"FindText", "FindGroup"}, log);
    startRegistered({"FindResults", "FindGroup"}, log);
    startRegistered({"BrowseBox", "NotToolsGroup"}, log);
    rt::post(kNewSearch, 0, frame);
    ASSERT_TRUE(rt::headless::waitFor([&] { return !only(log.read(), {"run"}).empty(); }));

    const std::vector<std::string> steps = only(log.read(), {"retry", "run"});
    // The number of retries depends on how fast the windows close, so only the minimum is checked:
    // one retry, then the run.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.front(), "retry");
    EXPECT_EQ(only(steps, {"run"}).size(), 1u);
    // However often the retries called TmDestroyGroup, each window received a single CloseWindow.
    EXPECT_EQ(closeRequests(log),
              (std::vector<std::string>{"FindResults CloseWindow", "FindText CloseWindow"}));
    EXPECT_TRUE(query("", "", "FindGroup").empty());
    EXPECT_NE(TmGetId("BrowseBox"), 0) << "another group is left open";
}

TEST_F(ThreadRegistry, AWindowGoneWithoutDestroyIsNotFound) {
    Log log;
    uitest::JoinOnExit join;
    // This window closes without removing its row, so the lookups themselves have to notice that
    // the thread is gone.
    const int t = startRegistered({"ImportWizard", "ImportGroup"}, log, /*destroyOnClose=*/false);
    ASSERT_EQ(TmGetId("ImportWizard"), t);
    rt::requestClose(t);
    ASSERT_TRUE(rt::headless::waitFor([&] { return !rt::threadRunning(t); }));
    EXPECT_EQ(TmGetId("ImportWizard"), 0) << "its thread has ended";
    EXPECT_TRUE(query("", "", "ImportGroup").empty());

    // The next thread gets the freed number; it is not the window that registered under it.
    const int other = rt::start([&] {
        rt::Window win(window("Other", {0, 0, 100, 50}));
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
    });
    // The checks below mean something only if the number is reused; with a different one, no
    // mix-up could happen.
    ASSERT_EQ(other, t);
    EXPECT_EQ(TmGetId("ImportWizard"), 0) << "its number runs another window";
    EXPECT_TRUE(query("", "", "ImportGroup").empty());
}

TEST_F(ThreadRegistry, ASecondStartBringsTheRunningWindowToTheFront) {
    constexpr int kOpenBrowse = 1200;
    Log log;
    uitest::JoinOnExit join;
    // The starter: a window that is already running is shown instead of started again.
    const int frame = rt::start([&] {
        rt::Window win(window("Frame", {0, 0, 200, 100}));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == kOpenBrowse) {
                if (const long running = TmGetId("BrowseBox")) {
                    rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
                } else {
                    // Returns with the window registered, so the next kOpenBrowse finds it rather
                    // than starting a second one.
                    startRegistered({"BrowseBox", "NotToolsGroup"}, log);
                }
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    // The first post starts the window; the second and third find it running and each post
    // BringToFront, which gives the two entries awaited below.
    for (int i = 0; i < 3; ++i) rt::post(kOpenBrowse, 0, frame);
    ASSERT_TRUE(rt::headless::waitFor([&] { return only(log.read(), {"BrowseBox 546"}).size() == 2; }));
    // The counts below are final only when the frame has handled everything posted to it.
    ASSERT_TRUE(rt::headless::waitIdle(frame));
    EXPECT_EQ(only(log.read(), {"BrowseBox OpenWindow"}).size(), 1u);
    EXPECT_EQ(query("BrowseBox", "", "").size(), 1u);
    EXPECT_EQ(rt::threadCount(), 2u);
}

}  // namespace
