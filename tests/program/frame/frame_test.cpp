// The application frame, driven headless: Main runs on thread 1 as in the program, against a
// scratch per-user directory, and the tests do what the user and the other windows do.

#include "program/frame/frame.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "library/library.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "program/frame/frame_controls.h"
#include "program/frame/startup.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/task_support.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_window.h"

namespace {

using namespace frame;
namespace hl = rt::headless;

constexpr long kDay = 82'000;              // a day number of the test clock
// Times count hundredths of a second from midnight, starting at 1, so an hour is 360000 and 09:00
// is 3240001.
constexpr long kMorning = 9 * 360000 + 1;  // 09:00

// Library state, the runtime and the table buffers are globals shared by the whole process, so the
// fixture resets them around each test. The helpers have an order: prepareSettings, then
// setGeneral, setDisplay or addDatabase, then startFrame. A test that skips prepareSettings gets
// the program's first start, start-up wizard included.
class FrameTest : public ::testing::Test {
  protected:
    // The data directory is redirected before anything else, so that whatever the test opens lands
    // under the scratch directory. The clock is fixed last, which makes the texts of the date and
    // time zones predictable.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        ResetLibraryGlobals();
        hl::reset();
        rt::clearError();
        rt::setTestClock(rt::TestClock{kDay, kMorning});
    }
    // The order matters. The indexing flag goes first, because the frame refuses to close while it
    // is set and the wait for the threads would then not end. The clock, the headless state and
    // the directory go only after the threads that use them.
    void TearDown() override {
        IndexingInProgress = 0;
        // Many tests end the frame themselves, so thread 1 may already be gone here.
        if (rt::threadRunning(1)) rt::post(rt::event::CloseDown, 0, 1);
        rt::waitForAllThreads();
        rt::setTestClock(std::nullopt);
        hl::reset();
        ::unsetenv("XDG_DATA_HOME");
        scratch_.clear();  // a test of several cases starts each one afresh
    }

    // The settings as the program's first start leaves them, so that a test can change them
    // before the frame starts.
    void prepareSettings() {
        ASSERT_NE(InitProgram(), 0);
        // Blanked so that a name or directory found here later was put there after this point and
        // is not left over from InitProgram.
        Mem.Description = "";
        Mem.Dirnamn = "";
    }
    // A change takes two calls, one to give the item its value and Konfig(4) to complete it; both
    // answer 1 on success. A failing ASSERT in a helper leaves only the helper, so the test itself
    // goes on with the failure recorded.
    void setGeneral(std::uint8_t item, std::int32_t value) {
        ASSERT_EQ(Konfig(2, item, value), 1);
        ASSERT_EQ(Konfig(4), 1);
    }
    // The same pair of calls for another set of items, with 7 and 9 in place of 2 and 4. It also
    // works while the frame runs: the scheduled-run test changes item 57 between two events.
    void setDisplay(std::uint8_t item, std::int32_t value) {
        ASSERT_EQ(Konfig(7, item, value), 1);
        ASSERT_EQ(Konfig(9), 1);
    }
    // A listed database whose directory exists; status 2 marks it for deletion.
    void addDatabase(std::uint32_t id, const char* name, std::uint8_t type, bool withDirectory = true,
                     std::uint8_t status = 0) {
        // A first argument of 1 opens the table and 0 gives that use back, so the two calls must
        // stay paired. An open left over would keep the table in use for the rest of the test.
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
        // FOR is the one shared record buffer of this table. Without the reset, fields left by an
        // earlier row would go into the new one.
        FOR = ForumsBuffer{};
        FOR.ID = id;
        FOR.DESCRIPTION = name;
        // The directory number equals the id, so database 7 lives in F7, the directory created
        // below.
        FOR.DIRNUMBER = id;
        FOR.TYPE = type;
        FOR.DUMMY = status;
        Forums.add();
        // add() reports through the runtime's error code, so it is read before the next table call
        // can change it.
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
        if (withDirectory) std::filesystem::create_directories(dir_ + "/quillery/F" + std::to_string(id));
    }

    // Returns once the window exists and the frame has handled its start-up events. The tests post
    // to thread 1 and wait on it by number, so Main has to be the first thread running. The checks
    // are EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    rt::WindowId startFrame() {
        EXPECT_EQ(rt::start(Main), 1) << "the frame is thread 1";
        const rt::WindowId w = hl::waitForWindow(1);
        EXPECT_NE(w, rt::WindowId{});
        EXPECT_TRUE(hl::waitIdle(1));
        // title(), zone() and enabled() read this handle, so they need a startFrame() first. After
        // a second start they refer to the newer window.
        frame_ = w;
        return w;
    }
    // Closing happens on the frame's own thread, so its end has to be waited for; false means it
    // was still running when the wait gave up.
    bool frameEnds() {
        return hl::waitFor([] { return !rt::threadRunning(1); });
    }

    // Control number 0 stands for the window itself, which is why title() and zone() use it and
    // enabled() takes the number of a control.
    std::string title() const { return rt::getProp(frame_, 0, rt::prop::Text).text(); }
    std::string zone(int z) const { return rt::getProp(frame_, 0, rt::prop::StatusText, z).text(); }
    bool enabled(int feq) const { return !rt::getProp(frame_, feq, rt::prop::Disable).on(); }

    // Must stay above dir_: members are initialised in the order of declaration, and dir_ takes
    // its value from scratch_.path().
    testsupport::ScratchDir scratch_{"frame"};
    std::string dir_ = scratch_.path();
    rt::WindowId frame_{};
};

struct MenuState {
    int feq;
    bool enabled;
};

// prepareSettings() is left out on purpose: with no settings in the directory this counts as a
// first start, and that is what brings up the wizard.
TEST_F(FrameTest, FirstStartOpensTheFrameInTheNoDatabaseState) {
    startFrame();
    // A first start opens the start-up wizard; it goes before the test goes on.
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StartUpWizard") != 0; }));
    // TmGetId gives the number of the thread registered under a name and 0 when there is none, so
    // it serves both to address a window and to see that it has gone.
    rt::requestClose(static_cast<int>(TmGetId("StartUpWizard")));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StartUpWizard") == 0; }));
    EXPECT_EQ(title(), "Quillery [No Active Database]");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/quillery/CFG"));
    // Only what creates or repairs a database stays; help and the Exit button always do.
    for (const MenuState& m : std::initializer_list<MenuState>{{kChangeDatabase, false},
                                                               {kImportWizard, true},
                                                               {kPreferences, true},
                                                               {kMergeDatabases, false},
                                                               {kRebuildUtility, true},
                                                               {kMailDatabaseSetup, true},
                                                               {kTaskManager, true},
                                                               {kScheduleTasks, true},
                                                               {kWordIndexWizard, true},
                                                               {kPrintSetup, false},
                                                               {kExit, true},
                                                               {kPersonsMenu, false},
                                                               {kBrowseMessages, false},
                                                               {kWordIndexStatus, false},
                                                               {kHelpContents, true},
                                                               {kAbout, true},
                                                               {kImportButton, true},
                                                               {kDatabaseButton, false},
                                                               {kPreferencesButton, true},
                                                               {kTasksButton, false},
                                                               {kProSearchButton, false},
                                                               {kExitButton, true}})
        EXPECT_EQ(enabled(m.feq), m.enabled) << "control " << m.feq;
    // The menu's text follows the active database. With none it reads "Replace", type 2 makes it
    // "Mail &Partners" and type 1 "Forum Mem&bers".
    EXPECT_EQ(rt::getProp(frame_, kPersonsMenu, rt::prop::Text).text(), "Replace");
    // Nothing above waits for a message box, so one shown during the start would otherwise pass
    // unnoticed.
    for (const auto& b : hl::messageBoxes())
        ADD_FAILURE() << "unexpected box " << b.box.title << ": " << b.box.text;
}

TEST_F(FrameTest, AnActiveDatabaseTitlesTheFrameAndNamesItsPersons) {
    prepareSettings();
    addDatabase(7, "Office mail", 2);
    startFrame();
    EXPECT_EQ(title(), "Quillery [Office mail]");
    EXPECT_EQ(Mem.ForumNumber, 7u);
    EXPECT_TRUE(enabled(kChangeDatabase));
    EXPECT_TRUE(enabled(kPersonsMenu));
    // Its message browse opens on it and, with no messages to show, disables the message commands.
    EXPECT_TRUE(hl::waitFor(
        [&] { return TmGetId("BrowseMail") != 0 && hl::waitIdle(1, std::chrono::milliseconds(0)); }));
    // A wait and not a plain check: the browse runs on its own thread, and the frame disables the
    // commands only when it handles what the browse reports.
    EXPECT_TRUE(hl::waitFor([&] { return !enabled(kProSearchButton); }));
    EXPECT_EQ(rt::getProp(frame_, kPersonsMenu, rt::prop::Text).text(), "Mail &Partners");
    EXPECT_EQ(rt::getProp(frame_, kMergePersons, rt::prop::Msg).text(),
              "Show Merge Duplicate Mail Partners starting window");
    EXPECT_EQ(rt::getProp(frame_, kPersonsButton, rt::prop::Tip).text(), "Browse mail partners");
}

// Each pressed command must end with the frame usable again: same title, menus and toolbar
// enabled, thread 1 still running.
TEST_F(FrameTest, CommandsWhoseWindowsAreNotThereLeaveTheFrameAsItWas) {
    prepareSettings();
    addDatabase(7, "Office mail", 2);
    const rt::WindowId w = startFrame();
    for (int feq : {kPurgeButton, kAbout, kCountButton}) {
        SCOPED_TRACE(feq);
        ASSERT_TRUE(hl::press(w, feq));
        // The frame has to be idle and enabled at the same moment. A zero time limit turns
        // waitIdle into a single look, so the surrounding waitFor alone decides how long to go on
        // trying.
        ASSERT_TRUE(hl::waitFor(
            [&] { return hl::waitIdle(1, std::chrono::milliseconds(0)) && enabled(kChangeDatabase); }));
        ASSERT_TRUE(hl::waitIdle(1));
        EXPECT_EQ(title(), "Quillery [Office mail]");
        EXPECT_TRUE(enabled(kImportButton));
        // The cursor belongs to the system object and not to the frame, so one left set would show
        // over the other windows too.
        EXPECT_EQ(rt::getProp(rt::kSystem, 0, rt::prop::Cursor).text(), "") << "no wait cursor left behind";
    }
    EXPECT_TRUE(rt::threadRunning(1));
}

TEST_F(FrameTest, ImportOpensTheImportWizardOnce) {
    prepareSettings();
    addDatabase(7, "Office mail", 2);
    const rt::WindowId w = startFrame();
    ASSERT_TRUE(hl::press(w, kImportWizard));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("ImportMeny") != 0; }));
    // The number is kept while the wizard runs, because the name gives 0 once the wizard has
    // closed.
    const int wizard = static_cast<int>(TmGetId("ImportMeny"));
    EXPECT_EQ(rt::getProp(hl::waitForWindow(wizard), 0, rt::prop::Text).text(), "Import Wizard");
    ASSERT_TRUE(hl::waitIdle(wizard));
    rt::requestClose(wizard);
    // Its thread's number may go to the browse the frame opens again at once.
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("ImportMeny") == 0; }));
    // Closed, it hands the active database back to the frame.
    ASSERT_TRUE(
        hl::waitFor([&] { return hl::waitIdle(1, std::chrono::milliseconds(0)) && enabled(kImportButton); }));
}

TEST_F(FrameTest, BuildWordIndexOpensTheIndexingWindowAndItsCloseGivesTheFrameBack) {
    prepareSettings();
    addDatabase(7, "Office mail", 2);
    const rt::WindowId w = startFrame();
    ASSERT_TRUE(hl::press(w, kBuildWordIndex));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("AutoIndex") != 0; }));
    const int thread = static_cast<int>(TmGetId("AutoIndex"));
    // The window is picked by its full title, leading space included, so another window of the
    // same thread would not be taken for it.
    const rt::WindowId indexing = hl::waitForWindow(thread, " Indexing of Mail database [Office mail]");
    ASSERT_NE(indexing, rt::WindowId{});
    ASSERT_TRUE(hl::waitIdle(thread));
    // The close goes through the window's close box, as a user would do it. The frame must then
    // notice by itself that the tool has gone and enable its commands again.
    ASSERT_TRUE(hl::closeBox(indexing));
    // Its thread's number may go to the browse the frame opens again at once.
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("AutoIndex") == 0; }));
    ASSERT_TRUE(hl::waitFor(
        [&] { return hl::waitIdle(1, std::chrono::milliseconds(0)) && enabled(kChangeDatabase); }));
    EXPECT_EQ(title(), "Quillery [Office mail]");
    EXPECT_TRUE(enabled(kImportButton));
}

// The commands pressed here would either open tables the indexer is using or close its window.
// Each press has to leave the indexer running and the toolbar enabled.
TEST_F(FrameTest, WhileIndexingNoCommandOpensTheIndexersTablesOrClosesItsWindow) {
    prepareSettings();
    addDatabase(7, "Office mail", 2);
    const rt::WindowId w = startFrame();
    const int indexing = testsupport::startToolWindow({"AutoIndex", "NotToolsGroup"});
    IndexingInProgress = 1;
    ASSERT_TRUE(hl::waitIdle(1));
    const auto threads = rt::threadCount();  // the frame, the indexer and the browse the frame opened
    for (int feq :
         {kBuildWordIndex, kPreferences, kPurgeButton, kIndexedWords, kBrowseMessages, kChangeDatabase}) {
        SCOPED_TRACE(feq);
        ASSERT_TRUE(hl::press(w, feq));
        ASSERT_TRUE(hl::waitIdle(1));
        EXPECT_TRUE(rt::threadRunning(indexing));
        EXPECT_TRUE(enabled(kImportButton));
    }
    // The count shows that no press started or ended a window. By itself it could hide one closed
    // and another opened, which is why the indexer's own thread is checked after each press.
    EXPECT_EQ(rt::threadCount(), threads);
    IndexingInProgress = 0;
}

TEST_F(FrameTest, ChangeActiveDatabaseActivatesTheChosenOneAndGivesTheFrameBack) {
    prepareSettings();
    addDatabase(7, "Office mail", 2);
    addDatabase(8, "Forum", 1);
    const rt::WindowId w = startFrame();
    ASSERT_TRUE(hl::press(w, kDatabaseButton));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("ChangeForum") != 0; }));
    const int thread = static_cast<int>(TmGetId("ChangeForum"));
    const rt::WindowId selection = hl::waitForWindow(thread);
    ASSERT_TRUE(hl::waitIdle(thread));
    ASSERT_TRUE(hl::waitIdle(1));
    EXPECT_FALSE(enabled(kImportButton)) << "the toolbar waits for the selection";
    // The list is sorted by name, so "Forum" (id 8) stands above "Office mail" (id 7) although it
    // was added later.
    ASSERT_TRUE(hl::doubleClickRow(selection, 1, 1));  // "Forum", first by name
    // Its thread's number may go to the browse of the new database at once.
    ASSERT_TRUE(hl::waitFor([&] { return TmGetId("ChangeForum") == 0; }));
    // Title and toolbar are waited for together, since the new title alone would not show that the
    // toolbar has been given back.
    ASSERT_TRUE(hl::waitFor([&] { return title() == "Quillery [Forum]" && enabled(kImportButton); }))
        << title();
    EXPECT_EQ(Mem.ForumNumber, 8u);
    EXPECT_EQ(rt::getProp(frame_, kPersonsMenu, rt::prop::Text).text(), "Forum Mem&bers");
}

TEST_F(FrameTest, ClockZonesShowTheChosenFormatsAndFollowTheTimer) {
    // Each row gives the two settings and the pictures they should lead to. Date format 6 shows
    // the day through "@D6-", while format 5 leaves the zone untouched, so it stays empty before
    // and after the clock moves.
    const struct {
        std::int32_t dateFormat;
        std::int32_t timeFormat;
        const char* datePicture;  // nullptr: the zone keeps its text
        const char* timePicture;
    } cases[] = {
        {6, 1, "@D6-", "@T1"},
        {10, 3, "@D10-", "@T3"},
        {5, 1, nullptr, "@T1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dateFormat);
        // The fixture is run again by hand for each case, the first one included, which gives it
        // an empty directory and fresh globals. gtest's own TearDown then cleans up after the last
        // case.
        TearDown();
        SetUp();
        prepareSettings();
        // Items 10 and 13 hold the date and time formats. They are set before startFrame() because
        // the zones are checked as soon as the frame has started.
        setGeneral(10, c.dateFormat);
        setGeneral(13, c.timeFormat);
        startFrame();
        EXPECT_EQ(zone(kZoneDate), c.datePicture ? rt::FORMAT(kDay, c.datePicture) : "");
        EXPECT_EQ(zone(kZoneTime), rt::FORMAT(kMorning, c.timePicture));
        // 3240001 + 720000 + 180000 = 4140001, which is 11:30 on a scale where a minute is 6000.
        const long later = kMorning + 2 * 360000 + 30 * 6000;  // 11:30
        // No event is posted with the new time. The zones can follow only through the frame's own
        // timer, and the changed day shows that the date is refreshed as well as the time.
        rt::setTestClock(rt::TestClock{kDay + 1, later});
        EXPECT_TRUE(hl::waitFor([&] { return zone(kZoneTime) == rt::FORMAT(later, c.timePicture); }))
            << zone(kZoneTime);
        EXPECT_EQ(zone(kZoneDate), c.datePicture ? rt::FORMAT(kDay + 1, c.datePicture) : "");
        rt::post(rt::event::CloseDown, 0, 1);
        ASSERT_TRUE(frameEnds());
    }
}

TEST_F(FrameTest, ExitSavesTheFramePosition) {
    prepareSettings();
    setDisplay(42, 1);  // open at the saved size, not maximised
    const rt::WindowId w = startFrame();
    ASSERT_TRUE(hl::resize(w, 400, 180));
    ASSERT_TRUE(hl::move(w, 12, 8));
    ASSERT_TRUE(hl::waitIdle(1));
    ASSERT_TRUE(hl::press(w, kExit));
    // The position is checked only after the frame's thread has ended, since the exit is what
    // saves it.
    ASSERT_TRUE(frameEnds());

    ASSERT_EQ(WindowPos(1), 1);
    WindowPosition at;
    // The frame's place is record 2. The WindowPos(1) call comes before each read, here and after
    // the second run.
    ASSERT_EQ(WindowPos(3, 2, at), 1);
    EXPECT_EQ(at.left, 12);
    EXPECT_EQ(at.top, 8);
    EXPECT_EQ(at.width, 400);
    EXPECT_EQ(at.height, 180);

    // The next start opens there; a frame minimised at exit keeps the place it had.
    const rt::WindowId again = startFrame();
    EXPECT_EQ(rt::getProp(again, 0, rt::prop::Xpos).num(), 12);
    EXPECT_EQ(rt::getProp(again, 0, rt::prop::Width).num(), 400);
    EXPECT_EQ(rt::getProp(again, 0, rt::prop::Height).num(), 180);
    ASSERT_TRUE(hl::move(again, 50, 50));
    // The move to 50,50 is followed by minimising, so the frame closes with no normal place on
    // screen to save.
    ASSERT_TRUE(hl::setState(again, hl::WindowState::Minimized));
    ASSERT_TRUE(hl::closeBox(again));
    ASSERT_TRUE(frameEnds());
    ASSERT_EQ(WindowPos(1), 1);
    ASSERT_EQ(WindowPos(3, 2, at), 1);
    // Still the 12 of the first exit: neither the 50 of the last move nor a minimised place has
    // replaced it.
    EXPECT_EQ(at.left, 12);
}

// What a tool window received, kept while it runs.
struct WindowLog {
    // The tool window's thread appends while the test's thread reads, so both go through read().
    std::mutex guard;
    std::vector<int> accepted;                 // the controls of its Accepted events
    std::vector<int> events;                   // BringToFront and the system's events, in order
    std::vector<std::uint32_t> closeRequests;  // the active database at each close request

    template <class F>
    auto read(F f) {
        // The lock is held while f runs, and its result is returned by value, so a caller gets a
        // copy that stays valid after the lock is gone. f must not call read() on the same log, as
        // the mutex is not recursive.
        std::lock_guard lock(guard);
        return f(*this);
    }
};

// A tool window of a thread group inside the frame, turning down the first `refusals` close
// requests (a window that is still busy); `onClose` runs as it closes.
int startToolWindow(const char* name, const char* group, WindowLog* log = nullptr, int refusals = 0,
                    std::function<void()> onClose = {}) {
    // The handler keeps the bare log pointer, so a log has to live as long as its window can still
    // receive recorded events. A null log gives a window that records nothing.
    return testsupport::startToolWindow({
        .name = name,
        .group = group,
        .child = true,
        .onEvent =
            [log] {
                // Event and field are fetched first and then captured by value, so the lambdas
                // under the lock work on plain numbers.
                const int event = rt::EVENT();
                const int field = rt::FIELD();
                // Only these touch the log: a test may let its log go before the window's close-down.
                if (!log) return;
                // Whatever matches none of the three branches is dropped, which lets the tests
                // compare whole lists exactly. For a close request the active database is recorded
                // in place of the event, to show whether the frame had already switched.
                if (event == rt::event::CloseWindow)
                    log->read([](WindowLog& l) { l.closeRequests.push_back(Mem.ForumNumber); });
                else if (event == rt::event::Accepted)
                    log->read([field](WindowLog& l) { l.accepted.push_back(field); });
                else if (event == EVENT::BringToFront || event >= rt::event::User)
                    log->read([event](WindowLog& l) { l.events.push_back(event); });
            },
        .refusals = refusals,
        .onClose = std::move(onClose),
    });
}

TEST_F(FrameTest, ExitClosesEachToolGroupFirstAndThenEnds) {
    const rt::WindowId w = startFrame();
    const int search = startToolWindow("StandardSearch", "FindGroup");
    const int import = startToolWindow("ImportMeny", "ImportGroup");
    const int browse = startToolWindow("BrowseMail", "NotToolsGroup");
    ASSERT_TRUE(hl::waitIdle(browse));
    ASSERT_TRUE(hl::closeBox(w));
    ASSERT_TRUE(frameEnds());
    // There is no wait here. The frame has ended, so all three must already be gone; a frame that
    // merely asked them to close and left could fail these checks.
    EXPECT_FALSE(rt::threadRunning(search));
    EXPECT_FALSE(rt::threadRunning(import));
    EXPECT_FALSE(rt::threadRunning(browse));
}

TEST_F(FrameTest, WhileAnImportRunsNoWindowOfTheActiveDatabaseStarts) {
    prepareSettings();
    addDatabase(7, "Office mail", 2);
    const rt::WindowId w = startFrame();
    WindowLog persons;
    // An empty group name puts the list in no tool group, and its log shows each time the frame
    // brings it forward.
    ASSERT_TRUE(hl::waitIdle(startToolWindow("BrowsePerson", "", &persons)));
    const auto fronted = [&] { return persons.read([](WindowLog& l) { return l.events.size(); }); };
    // No import: the running list comes forward.
    ASSERT_TRUE(hl::press(w, kPersonsButton));
    // The first press proves that the command works at all, so an unchanged count later means it
    // was held back.
    ASSERT_TRUE(hl::waitFor([&] { return fronted() == 1; }));
    for (const char* group : {"NotToolsGroup", "ImportGroup"}) {
        SCOPED_TRACE(group);
        // Two ways for an import to be present: the wizard's name outside the import group, and
        // another name inside it. Either one has to stop the command.
        const int import = startToolWindow(group[0] == 'N' ? "ImportMeny" : "ImportIt", group);
        ASSERT_TRUE(hl::waitIdle(import));
        ASSERT_TRUE(hl::press(w, kPersonsButton));
        ASSERT_TRUE(hl::waitIdle(1));
        EXPECT_EQ(fronted(), 1u);
        rt::requestClose(import);
        ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(import); }));
    }
    // With both imports gone the same press works again, the count going from 1 to 2. So it was
    // the imports that held it back.
    ASSERT_TRUE(hl::press(w, kPersonsButton));
    ASSERT_TRUE(hl::waitFor([&] { return fronted() == 2; }));
}

TEST_F(FrameTest, DeletingTheActiveDatabaseClosesItsWindowsThenItsFilesGo) {
    prepareSettings();
    // The trailing 2 is the status that marks the database for deletion. Being marked does not
    // keep it from being the active one at the start, which is checked before the event is posted.
    addDatabase(3, "Old forum", 1, true, 2);
    addDatabase(5, "New forum", 1);
    const std::string old = dir_ + "/quillery/F3";
    for (const char* name : {"IDX001.TPS", "WORDS.DAT", "WORDS.KEY", "INDEX.IX1"})
        std::ofstream(old + "/" + name) << "x";
    startFrame();
    ASSERT_EQ(Mem.ForumNumber, 3u);
    const int browse = startToolWindow("BrowseMsgNmbr", "NotToolsGroup");
    ASSERT_TRUE(hl::waitIdle(browse));

    rt::post(EVENT::DeleteDatabase, 0, 1);
    ASSERT_TRUE(hl::waitFor([&] { return !std::filesystem::exists(old); })) << "files and directory removed";
    // Checked without waiting: once the directory is gone the browse must have ended, since files
    // may go only after the windows using them.
    EXPECT_FALSE(rt::threadRunning(browse)) << "the browse was asked to close first";
    ASSERT_TRUE(hl::waitFor([&] { return title() == "Quillery [New forum]"; })) << title();
    EXPECT_EQ(Mem.ForumNumber, 5u);
    EXPECT_TRUE(enabled(kChangeDatabase));
    EXPECT_TRUE(enabled(kExit));
}

// Database 3, marked, with real tables, a file of an older key format, a word-index directory
// apart and an import procedure naming it, and database 5: each case changes one thing, asks for
// the deletion while the browse of 3 still runs, and finds 3 deleted whole or not at all.
TEST_F(FrameTest, OnlyTheMarkedDatabaseIsDeletedAndOnlyWhenEveryCheckPasses) {
    // Wraps a change so that it runs under the runtime lock, because the frame's thread is using
    // the same globals by then. The inner lambda holds its own copy of the change and can be kept
    // in the table of cases.
    const auto withLock = [](std::function<void()> change) {
        return [change] {
            rt::RuntimeLockGuard lock;
            change();
        };
    };
    // Either makes the given database active or clears its deletion mark. The cases run it as the
    // browse closes, which is after the frame has taken the request and while it still waits to
    // carry it out.
    const auto setStatus = [](std::uint32_t id, bool activate) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        // The lookup goes by the id just put in the buffer and fills in the rest of the row, so
        // the code below works on a whole record and not on a blank one.
        Forums.get(ForumsBuffer::ForumKey);
        if (activate) {
            SetActiveDatabase(FOR);
        } else {
            FOR.DUMMY = 0;
            Forums.put();
        }
        OP_CLOSE(0, TABLE::Forums);
    };
    // A row sets at most one of the two hooks, so a refusal can be traced to a single change. The
    // reason is looked for as part of the message text, and tablesIn says where the tables must
    // still be found after a refusal.
    struct Case {
        const char* name;
        std::function<void()> before;          // once the frame runs, before the deletion is asked
        std::function<void()> asBrowseCloses;  // while the frame waits for the windows to close
        const char* reason;                    // nullptr: deleted
        const char* tablesIn = "/quillery/F3";
        const char* survivor = nullptr;  // a file that is no database's
    };
    // In the third row database 5 becomes active during the wait, and still 3 is the one deleted:
    // the request belongs to the database it was made for, not to the one active when the files
    // go.
    const Case cases[] = {
        {"marked", nullptr, nullptr, nullptr},
        {"unmarked meanwhile", nullptr, [&] { setStatus(3, false); }, "no longer marked for deletion"},
        {"another database activated between the retries", nullptr, [&] { setStatus(5, true); }, nullptr},
        {"blank directory name", withLock([] { Mem.Dirnamn = ""; }), nullptr, "not \"F\" and a number"},
        {"F0", withLock([this] {
             // F0 really exists and holds a file, so the refusal has to come from the name. The
             // file must survive, and so must the tables of F3.
             std::filesystem::create_directories(dir_ + "/quillery/F0");
             std::ofstream(dir_ + "/quillery/F0/IDX001.TPS") << "x";
             Mem.Dirnamn = "F0";
         }),
         nullptr, "not \"F\" and a number", "/quillery/F3", "/quillery/F0/IDX001.TPS"},
        {"relative data directory", withLock([] { Mem.FileDir = "quillery"; }), nullptr,
         "is not an absolute path"},
        {"F3 a link outside",
         [this] {
             // The real tables move to F3.real and a link to another directory takes the place of
             // F3. Following the link would delete the file outside, so both that file and the
             // moved tables are checked afterwards.
             std::filesystem::create_directories(dir_ + "/outside");
             std::ofstream(dir_ + "/outside/IDX003.TPS") << "x";
             std::filesystem::rename(dir_ + "/quillery/F3", dir_ + "/F3.real");
             std::filesystem::create_directory_symlink(dir_ + "/outside", dir_ + "/quillery/F3");
         },
         nullptr, "a link or a file", "/F3.real", "/outside/IDX003.TPS"},
        {"import worker registered", [] { startToolWindow("ImportMeny", "ImportGroup"); }, nullptr,
         "An import is running"},
        {"one table file open", withLock([] { OP_CLOSE(1, TABLE::MsgString); }), nullptr,
         "IDX025.TPS is in use"},
    };
    // Collects the texts of the refusal boxes shown since the last reset, so other boxes do not
    // count as a refusal.
    const auto refusals = [] {
        std::vector<std::string> texts;
        for (const auto& b : hl::messageBoxes())
            if (b.box.title == "Database Not Deleted") texts.push_back(b.box.text);
        return texts;
    };
    const auto listed = [](std::uint32_t id) {
        rt::RuntimeLockGuard lock;
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        // The outcome is saved before the table is closed, since closing may change the error
        // code.
        const bool found = rt::errorCode() == 0;
        OP_CLOSE(0, TABLE::Forums);
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prepareSettings();
        const std::string words = dir_ + "/words";
        std::filesystem::create_directories(words);
        rt::Str<100> wordTop = words;
        // The word index gets a top directory apart from the databases, in the stored settings
        // and, two lines down, in the running global too.
        ASSERT_EQ(WSVars(2, 44, wordTop), 1);
        ASSERT_EQ(WSVars(4), 1);
        MasIdxPath = words;
        addDatabase(3, "Old forum", 1, true, 2);
        addDatabase(5, "New forum", 1);
        // Set before the tables are opened, so that they are created in F3. prepareSettings() had
        // left the name blank.
        Mem.Dirnamn = "F3";
        // Opening is what creates the files the checks look for, such as IDX025.TPS for MsgString
        // in F3 and IDX029.TPS for MasIdx in the word-index directory.
        ASSERT_TRUE(OP_CLOSE(1, TABLE::MsgNmbr, TABLE::DbRef, TABLE::MsgString,
                             TABLE::MasIdx));  // tables of the database and of its word index
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::DbRef, TABLE::MsgString, TABLE::MasIdx);
        std::ofstream(dir_ + "/quillery/F3/WORDS.K01") << "x";
        ASSERT_TRUE(std::filesystem::exists(words + "/F3/IDX029.TPS"));
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Batch));
        BAT = BatchBuffer{};
        BAT.ID = 77;
        // The procedure names database 3 for its forum messages. After the deletion its row must
        // still be there with DATABASE and FORUMMSG at 0, because the newsgroup part gives it a
        // reason to stay.
        BAT.DATABASE = 3;
        BAT.FORUMMSG = 1;
        BAT.NEWSGROUPMSG = 1;  // still imports newsgroups: the procedure stays
        Batch.add();
        OP_CLOSE(0, TABLE::Batch);

        startFrame();
        ASSERT_EQ(Mem.ForumNumber, 3u);
        const int browse = startToolWindow("BrowseMsgNmbr", "NotToolsGroup", nullptr, 0, c.asBrowseCloses);
        ASSERT_TRUE(hl::waitIdle(browse));
        if (c.before) c.before();
        rt::post(EVENT::DeleteDatabase, 0, 1);

        // Either outcome ends the wait, a refusal box or the row gone from the list, so an
        // unexpected result fails at the checks below and not by running out of time.
        ASSERT_TRUE(hl::waitFor([&] { return !refusals().empty() || !listed(3); }));
        ASSERT_TRUE(
            hl::waitFor([&] { return hl::waitIdle(1, std::chrono::milliseconds(0)) && enabled(kExit); }));
        EXPECT_FALSE(rt::threadRunning(browse));
        if (!c.reason) {
            EXPECT_TRUE(refusals().empty());
            EXPECT_EQ(Mem.ForumNumber, 5u);
            EXPECT_FALSE(std::filesystem::exists(dir_ + "/quillery/F3")) << "its files and directory";
            EXPECT_FALSE(std::filesystem::exists(words + "/F3")) << "its word-index directory";
            EXPECT_TRUE(std::filesystem::exists(dir_ + "/quillery/F5"));
            EXPECT_TRUE(listed(5));
            rt::RuntimeLockGuard lock;
            OP_CLOSE(1, TABLE::Batch);
            BAT = BatchBuffer{};
            BAT.ID = 77;
            Batch.get(BatchBuffer::IDKEY);
            // No error means the row was found, so the zeros read next come from the table and not
            // from the blank buffer.
            EXPECT_EQ(rt::errorCode(), 0);
            EXPECT_EQ(BAT.DATABASE, 0u) << "the procedure no longer names it";
            EXPECT_EQ(BAT.FORUMMSG, 0);
            OP_CLOSE(0, TABLE::Batch);
        } else {
            const std::vector<std::string> texts = refusals();
            // Exactly one box: a refused request must not be tried and refused again.
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
            EXPECT_TRUE(listed(3));
            for (const char* file : {"/IDX003.TPS", "/IDX022.DAT", "/IDX025.TPS", "/WORDS.K01"})
                EXPECT_TRUE(std::filesystem::exists(dir_ + c.tablesIn + file)) << file;
            EXPECT_TRUE(std::filesystem::exists(words + "/F3/IDX029.TPS"));
            if (c.survivor) {
                EXPECT_TRUE(std::filesystem::exists(dir_ + c.survivor)) << c.survivor;
            }
        }
        rt::RuntimeLockGuard lock;
        // The case that opens MsgString, table 25, leaves it open. It is closed here so that the
        // next case can clear the directory and start without it.
        if (TableReferenceCount(25)) OP_CLOSE(4, TABLE::MsgString);
    }
}

TEST_F(FrameTest, NoExitWhileIndexing) {
    const rt::WindowId w = startFrame();
    IndexingInProgress = 1;
    ASSERT_TRUE(hl::closeBox(w));
    ASSERT_TRUE(hl::waitIdle(1));
    // The close-down event is a second way to end the frame and has to meet the same refusal as
    // the close box.
    rt::post(rt::event::CloseDown, 0, 1);
    ASSERT_TRUE(hl::waitIdle(1));
    const auto boxes = hl::messageBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "one for the close request, one for the close-down event";
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box.title, "Exit Not Allowed");
        EXPECT_EQ(b.box.text, "You May NOT Exit until Indexing Is Done.|This is to Avoid Corruption.");
    }
    EXPECT_TRUE(rt::threadRunning(1));
    // Only the flag changes before the same close box is used again, so the flag alone was what
    // kept the frame open.
    IndexingInProgress = 0;
    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(frameEnds());
}

TEST_F(FrameTest, NavigationButtonsGoToTheActiveWindow) {
    const rt::WindowId w = startFrame();
    // A first start opens the start-up wizard; it goes before the test goes on.
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StartUpWizard") != 0; }));
    rt::requestClose(static_cast<int>(TmGetId("StartUpWizard")));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StartUpWizard") == 0; }));
    WindowLog log;
    const int browse = startToolWindow("BrowseMail", "NotToolsGroup", &log);
    const rt::WindowId child = hl::waitForWindow(browse);
    ASSERT_TRUE(hl::activate(child));
    // The buttons belong to the frame, yet the child has to receive them as its own Accepted
    // events, with the same control numbers and in the order pressed.
    for (int feq : {kNextPage, kFirstPage, kPrevFilter}) ASSERT_TRUE(hl::press(w, feq));
    ASSERT_TRUE(hl::waitFor([&] { return log.read([](WindowLog& l) { return l.accepted.size() == 3; }); }));
    EXPECT_EQ(log.read([](WindowLog& l) { return l.accepted; }),
              (std::vector<int>{kNextPage, kFirstPage, kPrevFilter}));
}

TEST_F(FrameTest, BrowseRowEventsSwitchTheMessageCommands) {
    prepareSettings();
    addDatabase(3, "Forum", 1);
    startFrame();
    const int switched[] = {kStandardSearch, kMessageStatus, kCopyToClipboard,
                            kClassifyButton, kCopyButton,    kProSearchButton};
    // The events are posted directly, so the switching is tested without any messages in the
    // database.
    rt::post(EVENT::BrowseEmpty, 0, 1);
    ASSERT_TRUE(hl::waitIdle(1));
    for (int feq : switched) EXPECT_FALSE(enabled(feq)) << feq;
    EXPECT_TRUE(enabled(kThreadTree)) << "outside the range";
    EXPECT_TRUE(enabled(kImportButton));
    rt::post(EVENT::BrowseHasRows, 0, 1);
    ASSERT_TRUE(hl::waitIdle(1));
    for (int feq : switched) EXPECT_TRUE(enabled(feq)) << feq;
}

TEST_F(FrameTest, EndOfAScheduledRunExitsOrLetsTheDatabaseGo) {
    prepareSettings();
    addDatabase(3, "Forum", 1);
    // Item 57 decides what the end of a scheduled run does: with 0 the frame stays and takes its
    // database back, with 1 it exits.
    setDisplay(57, 0);
    startFrame();
    Mem.DoTask = 2;
    rt::post(EVENT::TasksDone, 0, 1);
    ASSERT_TRUE(hl::waitIdle(1));
    EXPECT_EQ(Mem.DoTask, 0);
    EXPECT_TRUE(rt::threadRunning(1)) << "item 57 = 0 stays";
    EXPECT_EQ(Mem.ForumNumber, 3u) << "the database was let go and activated again";

    // Changed while the frame runs, so the setting has to be read when the run ends and not just
    // at the start.
    setDisplay(57, 1);
    rt::post(EVENT::TasksDone, 0, 1);
    EXPECT_TRUE(frameEnds());
}

TEST_F(FrameTest, ATaskStepRunsOnItsOwnDatabase) {
    prepareSettings();
    addDatabase(3, "Forum", 1);
    addDatabase(5, "Newsgroup", 3, false);  // listed, directory gone: the step still runs on it
    startFrame();
    ASSERT_EQ(Mem.ForumNumber, 3u);

    BatchBuffer step{};
    step.DATABASE = 5;
    // NextTask(17) hands over the step and the event makes the frame take it up, so the step must
    // be in place before the post.
    NextTask(17, step);
    rt::post(EVENT::TaskCount, 0, 1);
    ASSERT_TRUE(hl::waitIdle(1));
    EXPECT_EQ(Mem.ForumNumber, 5u);
    EXPECT_EQ(std::string(Mem.Description.clipped()), "Newsgroup");
    // The title does not name database 5 although it is active in Mem. Activating a database for a
    // step is kept apart from giving the menus back to the user.
    EXPECT_EQ(title(), "Quillery [No Active Database]") << "the menus stay off while the step runs";
    EXPECT_FALSE(enabled(kChangeDatabase));
}

TEST_F(FrameTest, ATaskStepRetriesThroughTheHiddenControlUntilTheToolWindowsAreGone) {
    prepareSettings();
    addDatabase(3, "Forum", 1);
    addDatabase(5, "Newsgroup", 3);
    startFrame();
    WindowLog browse, purge;
    // This browse turns down two close requests and accepts the third, which forces the frame to
    // come back to the step instead of waiting in place.
    const int browseThread = startToolWindow("BrowseMsgNmbr", "NotToolsGroup", &browse, 2);
    // In no tool group, so closing the groups leaves it running. Its name makes the frame bring it
    // forward for the step, and that shows up in the log.
    const int purgeThread = startToolWindow("PurgeMess", "", &purge);
    ASSERT_TRUE(hl::waitIdle(browseThread));
    ASSERT_TRUE(hl::waitIdle(purgeThread));
    {
        // The lock is confined to this block, so that it is free again when the frame's thread
        // takes up the event.
        rt::RuntimeLockGuard guard;
        BatchBuffer step{};
        step.TYPE = TaskStep::Count;
        step.DATABASE = 5;
        NextTask(17, step);
    }
    rt::post(EVENT::TaskCount, 0, 1);
    ASSERT_TRUE(hl::waitFor([&] { return purge.read([](WindowLog& l) { return !l.events.empty(); }); }))
        << "the step's window was asked for";
    EXPECT_FALSE(rt::threadRunning(browseThread));
    // Asked again on every retry, and the step's database made active only once the browse had gone.
    EXPECT_EQ(browse.read([](WindowLog& l) { return l.closeRequests; }),
              (std::vector<std::uint32_t>{3, 3, 3}));
    ASSERT_TRUE(hl::waitIdle(1));
    EXPECT_EQ(purge.read([](WindowLog& l) { return l.events; }), std::vector<int>{EVENT::BringToFront});
    EXPECT_EQ(Mem.ForumNumber, 5u);
    // Counting and purging share one window, so the event in its log cannot tell them apart; the
    // request value does.
    EXPECT_EQ(GlobalRequest, 2) << "the count, not the purge";
}

TEST_F(FrameTest, AStepForAnUnlistedDatabaseFailsAndTheRunGoesOnToItsEnd) {
    // Arbitrary ids that tie the rows together: the link row carries both, and the log is later
    // checked for the task's id.
    constexpr std::uint32_t kTaskId = 260100, kProcedure = 300;
    const struct {
        const char* name;
        std::vector<std::uint32_t> touched;  // database 3 is listed, 1 and 99 are not
        bool listedStepRuns;
    } cases[] = {
        {"TheOnlyStep", {99}, false},
        {"AStepFollowsIt", {3, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prepareSettings();
        // With item 57 at 0 the frame outlives the run, so its title and menus can be checked at
        // the end.
        setDisplay(57, 0);
        addDatabase(3, "Forum", 1);
        TaskBuffer task{};
        task.ID = kTaskId;
        task.DESCRIPTION = "nightly";
        task.ACTIVE = 1;
        // This flag gives the task a duplicates step after its procedure, which is why two log
        // items are expected below.
        task.DODUPELIM = 1;
        tasktest::addRow(26, TAS, task);
        BatchBuffer procedure{};
        procedure.ID = kProcedure;
        procedure.TYPE = 1;
        tasktest::addRow(34, BAT, procedure);
        TaskBatchBuffer row{};
        row.TASKID = kTaskId;
        row.BATCHID = kProcedure;
        tasktest::addRow(35, TIM, row);
        startFrame();
        WindowLog duplicates;
        const int duplicatesThread = startToolWindow("Duplicates", "", &duplicates);
        ASSERT_TRUE(hl::waitIdle(duplicatesThread));
        // The wizard's part is played below: the frame brings this one forward instead.
        WindowLog wizard;
        ASSERT_TRUE(hl::waitIdle(startToolWindow("ImportMeny", "", &wizard)));

        {
            rt::RuntimeLockGuard guard;
            Mem.DoTask = 2;  // as the countdown leaves it
            // DoTask and the task are set under one lock, so the frame cannot see the one without
            // the other.
            NextTask(15, task);
        }
        // The Import Wizard's part: the procedure runs, touches the databases and reports.
        ASSERT_TRUE(hl::waitFor([] {
            rt::RuntimeLockGuard guard;
            BatchBuffer current{};
            // NextTask(18) reads back the current step. It is polled until the procedure's id
            // turns up, since reporting a result before that would belong to no step.
            NextTask(18, current);
            return current.ID == kProcedure;
        }));
        ASSERT_TRUE(hl::waitIdle(1));
        {
            rt::RuntimeLockGuard guard;
            // The databases are recorded before the result is reported, because the report lets
            // the run go on and the duplicates step works through them.
            for (std::uint32_t db : c.touched) CleanUp(2, 0, 0, 0, db);
            SetBatchResult(1, 5);
        }
        if (c.listedStepRuns) {
            ASSERT_TRUE(
                hl::waitFor([&] { return duplicates.read([](WindowLog& l) { return !l.events.empty(); }); }));
            rt::RuntimeLockGuard guard;
            EXPECT_EQ(Mem.ForumNumber, 3u);
            EXPECT_EQ(Mem.DoTask, 2);
            // Ends the step for database 3, after which the run meets database 1, which is not
            // listed. In the other case 99 is the only database, so no window is asked for and
            // nothing has to be reported.
            ReportTaskStep(1, 4);  // the merge window's end
        }
        ASSERT_TRUE(hl::waitFor([] {
            // The lock is taken anew for each look and released in between, so the frame's thread
            // can get on with ending the run.
            rt::RuntimeLockGuard guard;
            return Mem.DoTask == 0;
        })) << "the run ended";
        ASSERT_TRUE(hl::waitIdle(1));
        EXPECT_EQ(duplicates.read([](WindowLog& l) { return l.events; }),
                  c.listedStepRuns ? std::vector<int>{EVENT::BringToFront} : std::vector<int>{});

        std::vector<TaskLogBuffer> logged;
        std::vector<TaskLogItemBuffer> items;
        {
            rt::RuntimeLockGuard guard;
            logged = tasktest::rows(41, TLO, TaskLogBuffer::IDKEY);
            items = tasktest::rows(42, TLI, TaskLogItemBuffer::IDKEY);
        }
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(+logged[0].TASKID, kTaskId);
        EXPECT_NE(+logged[0].DATEFINISHED, 0);
        // Both cases end with 2. In the second one the good step for database 3 does not hide the
        // failure for database 1.
        EXPECT_EQ(+logged[0].RESULTCODE, 2);
        // The first item is the procedure and the second the duplicates step. Two databases still
        // give one item, so the step is logged once and not per database.
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(+items[1].TYPE, std::uint32_t{TaskStep::Duplicates});
        EXPECT_EQ(+items[1].RESULTCODE, 2);
        // The frame is free again: the database active, its menus on.
        EXPECT_EQ(title(), "Quillery [Forum]");
        EXPECT_TRUE(enabled(kChangeDatabase));
        EXPECT_TRUE(enabled(kImportButton));
    }
}

// A window started before the frame, which must still be thread 1: a stand-in holds thread 1
// while the window takes the next number.
int startBeforeTheFrame(const char* name, WindowLog& log) {
    const int standIn = startToolWindow("StandIn", "");
    EXPECT_EQ(standIn, 1);
    const int thread = startToolWindow(name, "", &log);
    hl::waitIdle(thread);
    rt::requestClose(standIn);
    EXPECT_TRUE(hl::waitFor([&] { return !rt::threadRunning(standIn); }));
    return thread;
}

TEST_F(FrameTest, TheStartUpWizardIsAskedForOnceOnAFirstRunWithoutADatabase) {
    // The wizard is due only when both conditions hold, a first run and no database, so one row
    // expects a request and the other two none.
    const struct {
        const char* name;
        bool firstRun;
        bool database;
        std::size_t asked;
    } cases[] = {
        {"FirstRunWithoutADatabase", true, false, 1},
        {"LaterRunWithoutADatabase", false, false, 0},
        {"FirstRunWithADatabase", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (!c.firstRun || c.database) prepareSettings();
        if (c.database) {
            addDatabase(3, "Forum", 1);
            // The settings go, the database list stays: the next start is a first run.
            OP_CLOSE(4, TABLE::Control);
            for (const char* side : {"", "-wal", "-shm"})
                std::filesystem::remove(dir_ + "/quillery/CFG/IDX008.TPS" + side);
        }
        WindowLog wizard;
        const int wizardThread = startBeforeTheFrame("StartUpWizard", wizard);
        startFrame();
        EXPECT_EQ(Mem.ForumNumber, c.database ? 3u : 0u);
        // Every later check that finds no database leaves the wizard alone.
        for (int event : {EVENT::ToolClosed, EVENT::CloseDatabase, EVENT::DatabaseChanged}) {
            rt::post(event, 0, 1);
            ASSERT_TRUE(hl::waitIdle(1));
        }
        ASSERT_TRUE(hl::waitIdle(wizardThread));
        // Parentheses and not braces: this builds a list of c.asked copies of the event, so 1
        // gives one entry and 0 an empty list.
        EXPECT_EQ(wizard.read([](WindowLog& l) { return l.events; }),
                  std::vector<int>(c.asked, EVENT::BringToFront));
        rt::post(rt::event::CloseDown, 0, 1);
        ASSERT_TRUE(frameEnds());
    }
}

TEST_F(FrameTest, MessageCommandsGoToTheBrowseOfTheActiveDatabasesType) {
    // Types 1 and 3 use the forum browse and type 2 the mail browse. The empty list matters as
    // much as the filled one, as it shows that the other browse was left alone.
    const struct {
        const char* name;
        std::uint8_t type;
        std::vector<int> forumBrowse, mailBrowse;  // what each receives
    } cases[] = {
        {"Forum", 1, {EVENT::BringToFront, EVENT::ShowThreadTree, EVENT::StartStandardSearch}, {}},
        {"Mail", 2, {}, {EVENT::BringToFront, EVENT::StartStandardSearch}},  // mail has no thread tree
        {"Newsgroup", 3, {EVENT::BringToFront, EVENT::ShowThreadTree, EVENT::StartStandardSearch}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prepareSettings();
        addDatabase(3, c.name, c.type);
        const rt::WindowId w = startFrame();
        // The frame's own browse of the (empty) database gives way to the stand-ins.
        ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseMsgNmbr") != 0 || TmGetId("BrowseMail") != 0; }));
        TmDestroyGroup("NotToolsGroup");
        ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseMsgNmbr") == 0 && TmGetId("BrowseMail") == 0; }));
        ASSERT_TRUE(hl::waitIdle(1));
        // The empty browse had switched the message commands off. This event turns them on again,
        // without which the search command would stay disabled.
        rt::post(EVENT::BrowseHasRows, 0, 1);
        ASSERT_TRUE(hl::waitIdle(1));
        WindowLog forum, mail;
        const int forumThread = startToolWindow("BrowseMsgNmbr", "NotToolsGroup", &forum);
        const int mailThread = startToolWindow("BrowseMail", "NotToolsGroup", &mail);
        // Three presses give three events for a forum or newsgroup. For mail the thread-tree press
        // adds nothing, which leaves two.
        for (int feq : {kBrowseMessages, kThreadTree, kStandardSearch}) {
            ASSERT_TRUE(hl::press(w, feq));
            // Letting the frame finish each command before the next press keeps the order of the
            // logged events fixed.
            ASSERT_TRUE(hl::waitIdle(1));
        }
        ASSERT_TRUE(hl::waitIdle(forumThread));
        ASSERT_TRUE(hl::waitIdle(mailThread));
        EXPECT_EQ(forum.read([](WindowLog& l) { return l.events; }), c.forumBrowse);
        EXPECT_EQ(mail.read([](WindowLog& l) { return l.events; }), c.mailBrowse);
        rt::post(rt::event::CloseDown, 0, 1);
        ASSERT_TRUE(frameEnds());
    }
}

}  // namespace
