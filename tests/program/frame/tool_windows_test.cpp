// The frame's small windows: "Mail Database Setup", "Word Index Status", the "Rebuild Utility" and
// About, driven headless against a scratch data directory, a stand-in frame on thread 1 keeping
// what they post to it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace {

namespace hl = rt::headless;

// These tests run the real window procedures on threads of their own and look at them from the
// test thread through headless calls. A small frame on thread 1 records the events it receives,
// which shows what a window reports when it closes. Where a test needs the frame, it adds its
// rows, starts the frame, then opens the window; open() remembers the window's thread for idle()
// and gone(). Tables are reached through global record buffers, so the helpers hold the runtime
// lock while they use them.
class ToolWindowsTest : public ::testing::Test {
  protected:
    // The globals outlive a single test, so Mem and the two request fields are cleared by hand.
    // The environment must name the new directory before InitProgram runs, as the program's data
    // then goes into its quillery subdirectory.
    void SetUp() override {
        // A writable array, since mkdtemp replaces the six X characters in place.
        char tmpl[] = "/tmp/qy-tools-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        Mem = MemGroup{};
        GlobalRequest = GlobalResponse = 0;
        hl::reset();
        rt::clearError();
        ASSERT_NE(InitProgram(), 0);
        data_ = dir_ + "/quillery";
        events_.clear();
    }
    void TearDown() override {
        // Threads 1 to 12 are asked to close if they are running, which also ends windows left
        // open by a failed check.
        for (int t = 1; t <= 12; ++t)
            if (rt::threadRunning(t)) rt::post(rt::event::CloseDown, 0, t);
        // Only after this wait does the loop below drain the jobs still counted: it calls
        // NextTask(14) until NextTask(13) reports none, so that the next test starts from zero.
        rt::waitForAllThreads();
        while (NextTask(13)) NextTask(14);
        // The directory goes last, when no thread can have files open in it. The error code keeps
        // a failed removal from throwing.
        hl::reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        ::unsetenv("XDG_DATA_HOME");
    }

    // The directory number is separate from the id: add(11, "Work", 2, 3) makes row 11 with the
    // directory F3. Each pair in alternatives gives a zero-based slot and its address, so {9, ...}
    // fills the tenth.
    void add(std::uint32_t id, const char* name, std::uint8_t type, std::uint32_t dir,
             const std::vector<std::pair<int, const char*>>& alternatives = {}) {
        rt::RuntimeLockGuard lock;
        OP_CLOSE(1, TABLE::Forums);
        // The buffer is global and still holds the last record, so it is emptied first; otherwise
        // old addresses would be stored with the new row.
        FOR = ForumsBuffer{};
        FOR.ID = id;
        FOR.DESCRIPTION = name;
        FOR.TYPE = type;
        FOR.DIRNUMBER = dir;
        FOR.MAILADDRESS = std::string(name) + "@example.org";
        for (const auto& [i, a] : alternatives) FOR.ALTADDRESS[i] = a;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
        std::filesystem::create_directories(data_ + "/F" + std::to_string(dir));
    }
    // Gives an empty record if the id is not found. Its fields are then zero, so a caller that
    // expects 0 cannot tell a missing row from a stored zero.
    ForumsBuffer stored(std::uint32_t id) {
        rt::RuntimeLockGuard lock;
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        // Copied before the table is closed, because FOR is shared and the next table access may
        // overwrite it.
        const ForumsBuffer f = rt::errorCode() == 0 ? FOR : ForumsBuffer{};
        OP_CLOSE(0, TABLE::Forums);
        return f;
    }

    void startFrame() {
        // The windows post to thread 1, so this thread has to get that number and must be started
        // before any other.
        ASSERT_EQ(rt::start([this] {
                      rt::Window win(rt::build::window("Quillery", {0, 0, 400, 200}).application());
                      win.open();
                      while (win.accept()) {
                          // CloseDown, which TearDown posts, ends the loop and with it the thread;
                          // it is not recorded.
                          if (rt::EVENT() == rt::event::CloseDown) break;
                          // events_ is filled on the frame's thread and counted on the test's
                          // thread.
                          std::lock_guard lock(guard_);
                          events_.push_back(rt::EVENT());
                      }
                  }),
                  1);
        hl::waitForWindow(1);
    }
    // Counts what has arrived so far. A post may still be on its way, so callers poll this through
    // waitFor.
    int frameGot(int event) {
        std::lock_guard lock(guard_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), event));
    }
    // Keeps only the latest thread number: idle() and gone() refer to the window opened last.
    rt::WindowId open(void (*procedure)()) {
        thread_ = rt::start(procedure);
        const rt::WindowId w = hl::waitForWindow(thread_);
        EXPECT_TRUE(hl::waitIdle(thread_));
        return w;
    }
    bool idle() { return hl::waitIdle(thread_); }
    // Both conditions are needed, as the name can leave the registry before the thread has ended.
    bool gone(std::string_view name) {
        return hl::waitFor([&] { return TmGetId(name) == 0 && !rt::threadRunning(thread_); });
    }
    // Control 0 is the window itself, so text(w, 0) gives its title.
    static std::string text(rt::WindowId w, int feq) { return rt::getProp(w, feq, rt::prop::Text).text(); }
    static std::vector<std::string> column(rt::WindowId w, int feq, std::size_t cell) {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(w, feq)) out.push_back(r.cells.at(cell).text);
        return out;
    }

    std::string dir_, data_;
    int thread_ = 0;
    std::mutex guard_;
    std::vector<int> events_;
};

// ---------------------------------------------------------------------------------------------
// BrowseBox

constexpr int kMailList = 2, kInsert = 3, kUpdate = 4;

TEST_F(ToolWindowsTest, MailDatabaseListShowsOnlyMailDatabasesAndTheirAlternatives) {
    // The only alternative address sits in the last slot used here, so the "Yes" below shows that
    // the list looks beyond the first few slots.
    add(11, "Work", 2, 3, {{9, "tenth@example.org"}});
    add(12, "Home", 2, 4);
    // Type 1 is not a mail database: this row must be missing from the list and from the count in
    // the title.
    add(13, "A Forum", 1, 5);
    startFrame();
    const rt::WindowId w = open(BrowseBox);
    EXPECT_EQ(text(w, 0), " Mail Databases [2]");
    // In the type key's order: the order they were added.
    EXPECT_EQ(column(w, kMailList, 0), (std::vector<std::string>{"Work", "Home"}));
    EXPECT_EQ(column(w, kMailList, 1), (std::vector<std::string>{"Work@example.org", "Home@example.org"}));
    EXPECT_EQ(column(w, kMailList, 2), (std::vector<std::string>{"Yes", "No"}));

    // Type-ahead makes the first row whose name begins with the text typed the current one.
    ASSERT_TRUE(hl::pressKey(w, kMailList, 'H') && idle());
    // Rows are counted from 1, and "Home" is the second.
    EXPECT_EQ(rt::getProp(w, kMailList, rt::prop::Selected).num(), 2);

    // A second start brings the running one forward.
    rt::post(EVENT::BringToFront, 0, thread_);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(rt::isOpen(w));

    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(gone("BrowseBox"));
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::ToolClosed) == 1; }));
    EXPECT_EQ(GlobalResponse, 2);
}

TEST_F(ToolWindowsTest, InsertAndUpdateOpenTheMailDatabaseForm) {
    add(11, "Work", 2, 3);
    add(12, "Forum", 1, 9);
    std::filesystem::create_directories(data_ + "/F10");  // a leftover directory is passed over
    startFrame();
    const rt::WindowId w = open(BrowseBox);
    EXPECT_EQ(text(w, 0), " Mail Databases [1]");

    ASSERT_TRUE(hl::press(w, kInsert));
    // The form opens on the list's own thread, so it is told apart by its title.
    const rt::WindowId form = hl::waitForWindow(thread_, "Add New Mail Database");
    ASSERT_TRUE(rt::isOpen(form));
    EXPECT_TRUE(idle());
    EXPECT_EQ(rt::getProp(form, database_list_detail::kMailName, rt::prop::Value).text(), "");
    // Esc leaves the form without saving, and the list must be idle again before the next command.
    ASSERT_TRUE(hl::pressKey(form, 0, rt::key::kEsc) && idle());

    ASSERT_TRUE(hl::chooseRow(w, kMailList, 1) && idle());
    ASSERT_TRUE(hl::press(w, kUpdate));
    const rt::WindowId change = hl::waitForWindow(thread_, "Update alternative addresses");
    EXPECT_TRUE(idle());
    EXPECT_EQ(rt::getProp(change, database_list_detail::kMailName, rt::prop::Value).text(), "Work");
    ASSERT_TRUE(hl::pressKey(change, 0, rt::key::kEsc) && idle());
    // With the second form gone, the list is on top of its thread again.
    EXPECT_EQ(rt::topWindow(thread_), w);
}

TEST_F(ToolWindowsTest, NoMailDatabaseGivesAnEmptyListCountedZero) {
    // The table is not empty: its one row is of another type, so the zero comes from the filter.
    add(12, "Forum", 1, 9);
    startFrame();
    const rt::WindowId w = open(BrowseBox);
    EXPECT_EQ(text(w, 0), " Mail Databases [0]");
    EXPECT_TRUE(rt::listRows(w, kMailList).empty());
}

// ---------------------------------------------------------------------------------------------
// SetIndex

constexpr int kIndexedText = 3, kAutoText = 4, kToggle = 6, kOk = 7;

TEST_F(ToolWindowsTest, WordIndexStatusTellsAndSwitchesAutomaticIndexing) {
    add(11, "Forum", 1, 3);
    Mem.ForumNumber = 11;
    Mem.Dirnamn = "F3";
    struct Case {
        const char* name;
        bool tick;
        std::uint8_t before, after;
        const char* autoText;
        const char* toggleText;
    };
    // The cases share row 11 and depend on their order. Its INDEXTYPE goes from 0 to 1, back to 0,
    // and stays 0 when OK is pressed without the tick. The tick's text offers the opposite of the
    // current state.
    const Case cases[] = {
        {"on", true, 0, 1, "Auto indexing (in Task Manager) is deactivated",
         " Activate auto word indexing (in Task Manager)"},
        {"off again", true, 1, 0, "Auto indexing (in Task Manager) is activated",
         " Deactivate auto word indexing (in Task Manager)"},
        {"OK without the tick", false, 0, 0, "Auto indexing (in Task Manager) is deactivated",
         " Activate auto word indexing (in Task Manager)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rt::WindowId w = open(SetIndex);
        EXPECT_EQ(text(w, 0), " Word Index Status");
        EXPECT_EQ(text(w, kIndexedText), "The database is not word indexed");
        EXPECT_EQ(text(w, kAutoText), c.autoText);
        EXPECT_EQ(text(w, kToggle), c.toggleText);
        if (c.tick) {
            ASSERT_TRUE(hl::press(w, kToggle) && idle());
        }
        ASSERT_TRUE(hl::press(w, kOk));
        // The stored row is read only after the window's thread has ended, when its write is done.
        EXPECT_TRUE(gone("SetIndex"));
        EXPECT_EQ(stored(11).INDEXTYPE, c.after);
    }
}

TEST_F(ToolWindowsTest, WordIndexStatusOfAnIndexedDatabaseAndOfAMissingRow) {
    add(11, "Forum", 1, 3);
    Mem.ForumNumber = 11;
    Mem.Dirnamn = "F3";
    {
        rt::RuntimeLockGuard lock;
        OP_CLOSE(1, TABLE::MasIdx);
        MAS = MasIdxBuffer{};
        // A single row in the word index is enough to change the status text; the test above has
        // none and reads "not word indexed".
        MAS.WORDID = 1;
        MAS.SYSID = 7;
        MasIdx.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::MasIdx);
    }
    rt::WindowId w = open(SetIndex);
    EXPECT_EQ(text(w, kIndexedText), "The database is word indexed");
    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(gone("SetIndex"));

    // The window must open without its row, show the deactivated text, and accept the tick and OK.
    Mem.ForumNumber = 99;  // no row
    w = open(SetIndex);
    EXPECT_EQ(text(w, kAutoText), "Auto indexing (in Task Manager) is deactivated");
    ASSERT_TRUE(hl::press(w, kToggle) && idle());
    ASSERT_TRUE(hl::press(w, kOk));
    EXPECT_TRUE(gone("SetIndex"));
    // Row 11 still has 0, so the tick for the missing row 99 was not written to the row that does
    // exist.
    EXPECT_EQ(stored(11).INDEXTYPE, 0);
}

// ---------------------------------------------------------------------------------------------
// RebuildMeny

constexpr int kNextId = 6, kRebuild = 7, kAbort = 8;

// A stand-in worker registered as "RebuildIt" in "ImportGroup", which stays until it is asked to
// close, and counts what it is sent.
struct StandInWorker {
    int thread = 0;
    // Atomic because the worker's thread adds to it while the test polls it.
    std::atomic<int> broughtForward{0};
    // Returns once the name is registered, so that a utility opened next finds the worker. The
    // thread works on this object, which therefore has to outlive it.
    void start() {
        thread = rt::start([this] {
            rt::Window win(rt::build::window("worker", {0, 0, 50, 20}));
            win.open();
            while (win.accept()) {
                if (rt::EVENT() == rt::event::OpenWindow)
                    TmCreate(rt::THREAD(), static_cast<long>(win.id()), "RebuildIt", "", "ImportGroup");
                if (rt::EVENT() == EVENT::BringToFront) ++broughtForward;
                // Either event closes the window; the loop then ends and the name is taken out of
                // the registry.
                if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
            }
            TmDestroy(rt::THREAD());
        });
        hl::waitFor([] { return TmGetId("RebuildIt") != 0; });
    }
};

TEST_F(ToolWindowsTest, RebuildWhileAWorkerRunsBringsItForwardAndStartsNothing) {
    // The frame comes before the worker because it must be given thread number 1.
    startFrame();
    StandInWorker worker;
    worker.start();
    const rt::WindowId w = open(RebuildMeny);
    EXPECT_EQ(text(w, 0), " Rebuild Utility ");
    // A hidden abort button means that the utility does not consider itself to be rebuilding.
    EXPECT_TRUE(rt::getProp(w, kAbort, rt::prop::Hide).on());
    ASSERT_TRUE(hl::press(w, kRebuild) && idle());
    EXPECT_TRUE(hl::waitFor([&] { return worker.broughtForward == 1; }));
    // The utility and its rebuild button stay visible, unlike when it starts a worker of its own.
    EXPECT_FALSE(rt::getProp(w, 0, rt::prop::Hide).on());
    EXPECT_FALSE(rt::getProp(w, kRebuild, rt::prop::Hide).on());
    EXPECT_EQ(NextTask(13), 0) << "no worker of its own holds the tasks off";

    // Closing waits for the group: the worker is asked to close, then the frame hears of it.
    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(gone("RebuildMeny"));
    // Checked without waiting: by the time the utility's thread has ended, the worker must already
    // have left the registry.
    EXPECT_EQ(TmGetId("RebuildIt"), 0);
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::CloseDatabase) == 1; }));
    EXPECT_EQ(NextTask(13), 0);
}

TEST_F(ToolWindowsTest, ClosingTheRebuildUtilityWithoutAWorkerStillLetsGoOfTheDatabase) {
    startFrame();
    const rt::WindowId w = open(RebuildMeny);
    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(gone("RebuildMeny"));
    // The frame must hear this even if nothing was rebuilt, since the event is how it learns that
    // the database is free.
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::CloseDatabase) == 1; }));
}

TEST_F(ToolWindowsTest, NextIdRunsTheWorkerOutOfSightAndClosesWithIt) {
    add(11, "Forum", 1, 3);
    startFrame();
    const rt::WindowId w = open(RebuildMeny);
    // No wait for idle here, as the window goes away by itself once the worker is done.
    ASSERT_TRUE(hl::press(w, kNextId));
    // The worker ends on its own and closes the utility.
    EXPECT_TRUE(gone("RebuildMeny"));
    EXPECT_TRUE(hl::waitFor([] { return TmGetId("RebuildIt") == 0; }));
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::CloseDatabase) == 1; }));
    EXPECT_EQ(NextTask(13), 0) << "the open job ended with the window";
    // The worker's report shows that it really ran. Both spellings are accepted because file names
    // on this platform can be case-sensitive.
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/quillery/CFG/TestDB.Txt") ||
                std::filesystem::exists(dir_ + "/quillery/CFG/testdb.txt"));
}

// ---------------------------------------------------------------------------------------------
// About

TEST(VersionText, HundredthsOfTheVersionWithTwoDecimals) {
    // 394 splits into 3 and 94. The other two need padding: 400 must keep both zeros, and 5 must
    // become 0.05 and not 0.5.
    EXPECT_EQ(frame::VersionText(394), "3.94");
    EXPECT_EQ(frame::VersionText(400), "4.00");
    EXPECT_EQ(frame::VersionText(5), "0.05");
}

TEST_F(ToolWindowsTest, AboutShowsTheVersionAndAClickClosesIt) {
    // No frame is started here, so the window has to manage without one.
    const rt::WindowId w = open(About);
    EXPECT_EQ(text(w, 0), " About ..");
    EXPECT_EQ(text(w, 5), "Program version 3.94");
    EXPECT_EQ(text(w, 6), "32-bit");
    ASSERT_TRUE(hl::pressKey(w, 1, rt::key::kMouseLeft));
    EXPECT_TRUE(gone("About"));
}

}  // namespace
