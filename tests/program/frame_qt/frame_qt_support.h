#pragma once
// What the frame's Qt tests share: a per-user directory of the test's own, the program's first
// start made in it with the mail database "Office mail" (1) listed, and the frame started on
// thread 1 as the program starts it.

#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/runtime/qt/qt_support.h"

namespace frameqt {

class FrameQtTest : public qttest::QtTest {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        prepare();
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // Before the Qt session: a start-up box would otherwise wait for the thread that shows it.
    void prepare() {
        rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
        // A listed mail database, so that every command shows enabled.
        EXPECT_NE(InitProgram(), 0);
        for (const auto& b : rt::headless::messageBoxes()) ADD_FAILURE() << b.box.title << ": " << b.box.text;
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
        FOR = ForumsBuffer{};
        FOR.ID = 1;
        FOR.DESCRIPTION = "Office mail";
        FOR.DIRNUMBER = 1;
        FOR.TYPE = 2;
        Forums.add();
        EXPECT_EQ(rt::errorCode(), 0);
        OP_CLOSE(0, TABLE::Forums);
        std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
        Mem.ForumNumber = 0;
    }
    // The frame, shown with its database active and settled; none when it does not come.
    static rt::WindowId startFrame() {
        EXPECT_EQ(rt::start(Main), 1);
        const rt::WindowId frame = qttest::waitForWindow(1, "Quillery [Office mail]");
        EXPECT_NE(frame, rt::WindowId{});
        EXPECT_TRUE(qttest::settle(1));
        return frame;
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace frameqt
