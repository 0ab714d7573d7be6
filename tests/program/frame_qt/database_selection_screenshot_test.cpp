// The database selection window and the rename window as Qt shows them, with a list of four
// databases, drawn on the offscreen platform into the build tree (screenshots/change_forum.png,
// screenshots/change_db_name.png).

#include <stdlib.h>

#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/database_selection.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/ui/thread_registry.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

// Sample databases are written to the tables before the Qt session starts; then the real windows
// are opened on their own threads, checked, and saved as pictures. Each Listed entry becomes one
// Forums row and one data directory. The selection window is reached through the frame's menu
// action, while the rename window is started directly. A last test needs no window and checks that
// the help topics lead to their pages.
struct Listed {
    std::uint32_t id;
    const char* name;
    std::uint8_t type;
    std::uint32_t messages;
    // Stored in the row's DUMMY field; the samples use 0, 1 and 2 so that the picture shows
    // different states.
    std::uint8_t status;
    std::uint8_t noImport;
    std::uint8_t countFlag;
};

class DatabaseSelectionScreenshot : public qttest::QtTest {
  protected:
    // The order matters: the directory is named in the environment first, prepare() fills it, and
    // only then does the Qt session start.
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        prepare();
        qttest::QtTest::SetUp();
    }
    // Before the Qt session: a start-up box would otherwise wait for the thread that shows it.
    void prepare() {
        rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
        EXPECT_NE(InitProgram(), 0);
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
        // The rows differ in type, size, status and flags so that one picture covers several
        // looks. The id is also the directory number, which gives F1 to F4.
        for (const Listed& d :
             {Listed{1, "Office mail", 2, 15230, 0, 0, 0}, Listed{2, "CIS:GARDEN", 1, 812, 1, 0, 0},
              Listed{3, "comp.lang.c++", 3, 40213, 0, 1, 1}, Listed{4, "Unknown:F4", 1, 57, 2, 0, 1}}) {
            FOR = ForumsBuffer{};
            FOR.ID = d.id;
            FOR.DESCRIPTION = d.name;
            FOR.DIRNUMBER = d.id;
            FOR.TYPE = d.type;
            FOR.MSGCOUNT = d.messages;
            FOR.DUMMY = d.status;
            FOR.NOIMPORT = d.noImport;
            FOR.COUNTFLAG = d.countFlag;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F" +
                                                std::to_string(d.id));
        }
        OP_CLOSE(0, TABLE::Forums);
        // No database is chosen in advance, yet the frame is expected to come up on "Office mail",
        // the first row.
        Mem.ForumNumber = 0;
    }
    void TearDown() override {
        // The Qt session ends before the variable is removed; the directory itself goes with the
        // fixture.
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // The picture is written to a temporary directory that vanishes on return, so it has to be
    // published before that. If saving fails, nothing is published.
    static void shoot(rt::WindowId window, const char* name) {
        QTemporaryDir out;
        const QPixmap shot = rt::qt::windowWidget(window)->grab();
        ASSERT_TRUE(shot.save(out.filePath(name), "PNG"));
        qttest::publish(out.filePath(name), name);
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(DatabaseSelectionScreenshot, TheSelectionWindowInTheFrame) {
    // Declared first and so destroyed last, even when a failed ASSERT leaves the test early.
    qttest::JoinOnExit join;
    ASSERT_EQ(rt::start(Main), 1);
    const rt::WindowId frame = qttest::waitForWindow(1, "Quillery [Office mail]");
    ASSERT_NE(frame, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(1));
    // The frame's command is a Qt action, so it is triggered directly without opening a menu.
    rt::qt::itemAction(frame, frame::kChangeDatabase)->trigger();
    ASSERT_TRUE(qttest::waitFor([] { return TmGetId("ChangeForum") != 0; }));
    const int thread = static_cast<int>(TmGetId("ChangeForum"));
    const rt::WindowId w = qttest::waitForWindow(thread, " Database Selection [4]");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    // The title can be right before the rows are there, so the picture waits for all four.
    EXPECT_TRUE(qttest::waitFor([&] { return rt::listRows(w, frame::kForumList).size() == 4; }));
    shoot(w, "change_forum.png");
}

TEST_F(DatabaseSelectionScreenshot, TheRenameWindow) {
    qttest::JoinOnExit join;
    // Number 4 is the row named "Unknown:F4", the text expected in the entry field.
    const int thread = rt::start([] { ChangeDbName(4); });
    const rt::WindowId w = qttest::waitForWindow(thread, " Change Database Name");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    EXPECT_EQ(qttest::widget<QLineEdit>(w, frame::kNameEntry)->text(), "Unknown:F4");
    shoot(w, "change_db_name.png");
}

TEST(DatabaseSelectionHelp, EveryTopicOfTheWindowsHasItsPage) {
    for (const char* topic : {"~Selecting_a_database", "~Rebuilding_the_database_lists"}) {
        const std::string page = rt::qt::helpPage(topic);
        // topic + 1 skips the leading "~", and stem() drops the extension: "~Selecting_a_database"
        // must lead to a file named Selecting_a_database.
        EXPECT_EQ(std::filesystem::path(page).stem(), std::string(topic + 1)) << topic;
    }
}

}  // namespace
