// The merge window as Qt shows it, drawn on the offscreen platform into the build tree
// (screenshots/merge_window.png).

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "library/setup/merge_run.h"
#include "library/setup/setup.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

class MergeScreenshot : public qttest::QtTest {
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
            WindowPos2(1);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        OP_CLOSE(4, TABLE::Forums, TABLE::Control);
        Mem = MemGroup{};
    }
    std::unique_ptr<QTemporaryDir> dir_;
    std::string root_;
};

TEST_F(MergeScreenshot, MergeWindow) {
    qttest::JoinOnExit join;
    const int thread = rt::start(MergeMeny);
    const rt::WindowId win = qttest::waitForWindow(thread, " Merge databases");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shoot(rt::qt::windowWidget(win), "merge_window.png");
    rt::requestClose(thread);
}

TEST_F(MergeScreenshot, WorkerWindow) {
    qttest::JoinOnExit join;
    {
        rt::RuntimeLockGuard lock;
        qy::setup::MergeFromField = "TemporaryFile";
        qy::setup::MergeToField = "Home Mail";
        qy::setup::MergeCounters = {1234, 12, 1250, 1100};
    }
    const int thread = rt::start([] {
        rt::Window win(qy::setup::MergeItWindow());
        win.open();
        win.setProp(17, rt::prop::Text, "Merging messages");
        while (win.accept()) {
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = qttest::waitForWindow(thread, " Merging databases");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shoot(rt::qt::windowWidget(win), "merge_worker.png");
    rt::requestClose(thread);
}

}  // namespace
