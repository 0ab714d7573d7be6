// The start-up wizard's four pages as Qt shows them, drawn on the offscreen platform into the
// build tree (screenshots/startup_wizard_page1.png ... page4).

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "library/setup/setup.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "runtime/ui/ui.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

// Leads the start-up wizard from its first page to its last and saves a picture of each. The
// fixture gives it directories and loaded settings but adds no forum, then hands over to the Qt
// set-up once the runtime lock is released. The test finds the button that leads on by its text
// and its place among the controls, and closes the window by request after the last picture.
class StartUpScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        {
            rt::RuntimeLockGuard lock;
            dir_ = std::make_unique<QTemporaryDir>();
            root_ = dir_->path().toStdString();
            for (const char* d : {"CFG", "TEMP", "data"})
                std::filesystem::create_directories(root_ + "/" + d);
            Mem = MemGroup{};
            Mem.Net = root_;
            Mem.FileDir = root_ + "/data";
            Mem.TempDir = root_ + "/TEMP";
            Konfig(1);
            Konfig(6);
            WindowPos(1);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        // Qt is taken down before the tables are closed and Mem is cleared.
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        OP_CLOSE(4, TABLE::Forums, TABLE::Control);
        Mem = MemGroup{};
    }
    std::unique_ptr<QTemporaryDir> dir_;
    std::string root_;
};

TEST_F(StartUpScreenshot, EveryPage) {
    qttest::JoinOnExit join;
    const int thread = rt::start(StartUpWizard);
    const rt::WindowId win = qttest::waitForWindow(thread, "StartUp Wizard");
    ASSERT_NE(win, rt::WindowId{});
    // The n-th "&Next" leads from page n to page n + 1.
    const auto next = [&](int n) {
        // Counts down on "&Next" buttons alone, so n = 3 returns the third one, and -1 if there
        // are fewer.
        for (int feq : rt::controls(win))
            if (rt::getProp(win, feq, rt::prop::Text).text() == "&Next" && --n == 0) return feq;
        return -1;
    };
    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shoot(rt::qt::windowWidget(win), QString("startup_wizard_page%1.png").arg(page));
        // Page 4 is the last, so nothing is pressed after its picture.
        if (page < 4) {
            ASSERT_TRUE(rt::input::press(win, next(page)));
        }
    }
    rt::requestClose(thread);
}

}  // namespace
