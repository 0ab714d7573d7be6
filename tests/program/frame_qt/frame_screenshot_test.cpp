// The program's frame as Qt shows it: started as the program starts it, with a database active,
// drawn on the offscreen platform into the build tree (screenshots/quillery_frame.png).

#include <stdlib.h>

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <filesystem>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

class FrameScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        prepare();
        qttest::QtTest::SetUp();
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
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(FrameScreenshot, TheFrameWithItsMenusToolbarAndStatusBarIsDrawnAsPng) {
    qttest::JoinOnExit join;
    ASSERT_EQ(rt::start(Main), 1);
    const rt::WindowId frame = qttest::waitForWindow(1, "Quillery [Office mail]");
    ASSERT_NE(frame, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(1));

    for (int feq : {frame::kImportButton, frame::kCopyButton, frame::kExitButton, frame::kFirstPage,
                    frame::kNextFilter}) {
        auto* button = qobject_cast<QAbstractButton*>(rt::qt::controlWidget(frame, feq));
        ASSERT_NE(button, nullptr) << feq;
        EXPECT_FALSE(button->icon().isNull()) << "every toolbar button has its drawing: " << feq;
    }
    EXPECT_EQ(rt::qt::controlWidget(frame, frame::kExitButton)->toolTip(), "Exit Quillery");

    QTemporaryDir out;
    const QPixmap shot = rt::qt::windowWidget(frame)->window()->grab();
    ASSERT_TRUE(shot.save(out.filePath("quillery_frame.png"), "PNG"));
    EXPECT_EQ(QImage(out.filePath("quillery_frame.png")).size(), shot.size());
    qttest::publish(out.filePath("quillery_frame.png"), "quillery_frame.png");

    // Exit from the menu ends the frame's thread, and with it the program.
    QAction* exit = rt::qt::itemAction(frame, frame::kExit);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), "E&xit Quillery");
    exit->trigger();
    EXPECT_TRUE(qttest::waitFor([] { return !rt::threadRunning(1); }));
}

}  // namespace

namespace {

TEST(FrameHelp, EveryTopicTheFrameNamesHasItsPage) {
    for (const char* topic :
         {"~What_is_Quillery_", "~What_s_new_in_Quillery_3.9_", "~Support_and_future_updates"}) {
        const std::string page = rt::qt::helpPage(topic);
        EXPECT_EQ(std::filesystem::path(page).stem(), std::string(topic + 1)) << topic;
    }
}

}  // namespace
