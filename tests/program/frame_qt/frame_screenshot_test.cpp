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
#include "tests/program/frame_qt/frame_qt_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using FrameScreenshot = frameqt::FrameQtTest;

// The program runs on thread 1 while this thread looks at its widgets. The picture is taken before
// Exit is triggered, since that takes the frame away.
TEST_F(FrameScreenshot, TheFrameWithItsMenusToolbarAndStatusBarIsDrawnAsPng) {
    qttest::JoinOnExit join;
    const rt::WindowId frame = startFrame();
    // startFrame reports its failures with EXPECT and still returns, so the test has to stop here
    // before it looks up controls in a null window.
    ASSERT_NE(frame, rt::WindowId{});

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
    // Reading the file back shows that it decodes: an image that fails to load is null and has an
    // empty size.
    EXPECT_EQ(QImage(out.filePath("quillery_frame.png")).size(), shot.size());
    // This has to come before the test ends, when QTemporaryDir removes the directory with the
    // picture in it.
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
        // The page's name is the topic without its "~". stem() takes off just the last extension,
        // so the dot in "3.9_" stays part of the name when an extension follows it.
        EXPECT_EQ(std::filesystem::path(page).stem(), std::string(topic + 1)) << topic;
    }
}

}  // namespace
