// The merge window and its worker, the preferences window's eight tabs and the start-up wizard's
// four pages as Qt shows them, drawn on the offscreen platform into the build tree
// (screenshots/merge_window.png, merge_worker.png, user_panel_1.png ... user_panel_8.png and
// user_panel_3_sample_tab3.png, startup_wizard_page1.png ... page4).

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "library/setup/merge_run.h"
#include "library/setup/setup.h"
#include "library/setup/user_panel.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

// Opens the set-up windows on runtime threads and saves what Qt draws for each state as an image.
// The fixture builds a small installation in a temporary directory, with loaded settings and one
// forum, before Qt is set up, and takes it down in the reverse order. A test starts the window's
// procedure, waits for its title, lets it settle, takes the picture and asks the thread to close.
// Global data is changed under the runtime lock, because the window threads use it too.
class SetupWindowsScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        {
            // The lock covers this block alone and is released before the base class's SetUp runs.
            rt::RuntimeLockGuard lock;
            dir_ = std::make_unique<QTemporaryDir>();
            root_ = dir_->path().toStdString();
            for (const char* d : {"CFG", "TEMP", "data"})
                std::filesystem::create_directories(root_ + "/" + d);
            // The directories go into a cleared Mem before the settings are loaded, so nothing
            // remains of an earlier test's installation.
            Mem = MemGroup{};
            Mem.Net = root_;
            Mem.FileDir = root_ + "/data";
            Mem.TempDir = root_ + "/TEMP";
            MasIdxPath = root_ + "/data";
            Konfig(1);
            Konfig(6);
            WindowPos(1);
            WindowPos2(1);
            ListCol(1);
            OP_CLOSE(1, TABLE::Forums);
            // The shared record buffer is cleared first, so fields not set here do not carry
            // values from an earlier record into the new one.
            FOR = ForumsBuffer{};
            FOR.ID = 12;
            FOR.DESCRIPTION = "Home";
            FOR.DIRNUMBER = 2;
            FOR.TYPE = 2;
            Forums.add();
            OP_CLOSE(0, TABLE::Forums);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        // The Qt side goes first; the tables are closed and the globals emptied after it, under
        // the lock.
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        OP_CLOSE(4, TABLE::Forums, TABLE::Control);
        Mem = MemGroup{};
        MasIdxPath = "";
    }
    // Made in SetUp and destroyed with the fixture, which is after TearDown has closed the tables
    // inside it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::string root_;
};

TEST_F(SetupWindowsScreenshot, MergeWindow) {
    // Declared before the thread starts, so its destructor also runs when a failed ASSERT leaves
    // the test early.
    qttest::JoinOnExit join;
    const int thread = rt::start(MergeMeny);
    const rt::WindowId win = qttest::waitForWindow(thread, " Merge databases");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shoot(rt::qt::windowWidget(win), "merge_window.png");
    rt::requestClose(thread);
}

TEST_F(SetupWindowsScreenshot, WorkerWindow) {
    qttest::JoinOnExit join;
    {
        rt::RuntimeLockGuard lock;
        // The names and counters are set before the thread starts, because no merge runs here to
        // fill them.
        qy::setup::MergeFromField = "TemporaryFile";
        qy::setup::MergeToField = "Home Mail";
        qy::setup::MergeCounters = {1234, 12, 1250, 1100};
    }
    // Opens the worker's window definition with a plain event loop instead of running a merge, so
    // the picture does not depend on timing or on databases.
    const int thread = rt::start([] {
        rt::Window win(qy::setup::MergeItWindow());
        win.open();
        win.setProp(17, rt::prop::Text, "Merging messages");
        while (win.accept()) {
            // Answers the close request at the end of the test; without it the loop would go on
            // and the thread would not finish.
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = qttest::waitForWindow(thread, " Merging databases");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shoot(rt::qt::windowWidget(win), "merge_worker.png");
    rt::requestClose(thread);
}

TEST_F(SetupWindowsScreenshot, PreferencesTabs) {
    {
        // A tree format with number and date, so that the sample tree shows both.
        rt::RuntimeLockGuard lock;
        // Tree format 4 is number then date and date number 10 is yyyy-mm-dd, so the sample reads
        // like "Mr White 123456 1995-12-06". Both are written before the panel starts, since it
        // shows what is stored when it opens.
        std::int32_t v = 4;
        Konfig(2, 16, v);
        v = 10;
        Konfig(2, 10, v);
    }
    qttest::JoinOnExit join;
    const int thread = rt::start(UserPanel);
    const rt::WindowId win = qttest::waitForWindow(thread, "Changing program setup");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    using namespace qy::setup;
    const int sheet = kUpSheet;
    // The order decides the file names: Colors is at index 2 and becomes user_panel_3.png.
    const std::vector<int> tabs = {kUpTabDefaults, kUpTabDirectories, kUpTabColors,   kUpTabFonts,
                                   kUpTabTree,     kUpTabTasks,       kUpTabOptimize, kUpTabMisc};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        ASSERT_TRUE(rt::input::chooseTab(win, sheet, tabs[i]));
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shoot(rt::qt::windowWidget(win), QString("user_panel_%1.png").arg(i + 1));
    }
    // The Colors tab again, with another tab of its sample sheet current.
    ASSERT_TRUE(rt::input::chooseTab(win, sheet, kUpTabColors));
    ASSERT_TRUE(rt::input::chooseTab(win, kUpSampleSheet, kUpSampleTab3));
    ASSERT_TRUE(qttest::settle(thread));
    // Checked before the picture, to be sure that the tab colour has followed the sample sheet to
    // its third tab.
    EXPECT_EQ(rt::getProp(win, kUpSampleTab3, rt::prop::FontColor).num(), 255);
    qttest::shoot(rt::qt::windowWidget(win), "user_panel_3_sample_tab3.png");
    rt::requestClose(thread);
}

TEST_F(SetupWindowsScreenshot, StartUpWizardPages) {
    qttest::JoinOnExit join;
    const int thread = rt::start(StartUpWizard);
    const rt::WindowId win = qttest::waitForWindow(thread, "StartUp Wizard");
    ASSERT_NE(win, rt::WindowId{});
    // The n-th "&Next" leads from page n to page n + 1.
    const auto next = [&](int n) {
        // The countdown runs on matching buttons alone: for n = 2 the first "&Next" lowers it to 1
        // and the second to 0, whose number is returned. With fewer buttons the result is -1.
        for (int feq : rt::controls(win))
            if (rt::getProp(win, feq, rt::prop::Text).text() == "&Next" && --n == 0) return feq;
        return -1;
    };
    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shoot(rt::qt::windowWidget(win), QString("startup_wizard_page%1.png").arg(page));
        // Four pages need three presses; the last page is only drawn.
        if (page < 4) {
            ASSERT_TRUE(rt::input::press(win, next(page)));
        }
    }
    rt::requestClose(thread);
}

}  // namespace
