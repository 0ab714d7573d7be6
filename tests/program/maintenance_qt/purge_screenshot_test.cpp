// The purge and the count window as Qt shows them, drawn on the offscreen platform into the build
// tree (screenshots/purge.png, screenshots/count.png).

#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/ui/thread_registry.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

// Draws the one window procedure PurgeMess in both of its forms, purge for request 1 and count for
// request 2. SetUp fills a forum database in a temporary data folder with twelve messages, three
// threads and one person, and closes the tables before the Qt part starts. shoot() then sets the
// request, starts the procedure, draws its window and waits until it has gone, so the two runs
// never overlap.
class PurgeScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            EXPECT_NE(InitProgram(), 0);
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 1;
            FOR.DESCRIPTION = "Garden forum";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 1;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Threads, TABLE::Person);
            for (std::uint32_t i = 0; i < 12; ++i) {
                MSG = MsgNmbrBuffer{};
                MSG.MSGNUMBER = 1000 + i;
                // Whole-number division puts four messages in each thread: 1000 to 1003 in 100,
                // 1004 to 1007 in 101, 1008 to 1011 in 102.
                MSG.THREADNUMBER = 100 + i / 4;
                // i = 0, 5 and 10 get the value 2, that is messages 1000, 1005 and 1010, one in
                // each of the three threads.
                MSG.DUMMY = i % 5 == 0 ? 2 : 0;
                MsgNmbr.add();
            }
            // Adds a row for each thread number the messages refer to, 100 to 102.
            for (std::uint32_t t = 0; t < 3; ++t) {
                THR = ThreadsBuffer{};
                THR.THREADNUMBER = 100 + t;
                Threads.add();
            }
            PER = PersonBuffer{};
            PER.PERSONID = 1;
            Person.add();
            OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Threads, TABLE::Person, TABLE::Forums);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // Opens the window with `request` and draws it into `name`.
    void shoot(std::uint8_t request, std::string_view title, const QString& name) {
        {
            rt::RuntimeLockGuard lock;
            GlobalRequest = request;
        }
        const int thread = rt::start(PurgeMess, 50'000);
        // Both requests start the same procedure, so the caption is what shows that the request
        // took effect.
        const rt::WindowId w = qttest::waitForWindow(thread, title);
        ASSERT_NE(w, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shootWindow(w, name);
        rt::requestClose(thread);
        // The next call looks for a window of the same procedure, so this one must be gone first.
        ASSERT_TRUE(qttest::waitFor([] { return TmGetId("PurgeMess") == 0; }));
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(PurgeScreenshot, ThePurgeAndTheCountWindow) {
    qttest::JoinOnExit join;
    shoot(1, " Message Purging ", "purge.png");
    shoot(2, " Message Counting ", "count.png");
}

TEST(PurgeHelp, TheWindowsTopicHasItsPage) {
    const std::string page = rt::qt::helpPage("~Purging_Deleted_Messages");
    // Compares the exact page name, so falling back to some other page would fail.
    EXPECT_EQ(std::filesystem::path(page).stem(), "Purging_Deleted_Messages");
}

}  // namespace
