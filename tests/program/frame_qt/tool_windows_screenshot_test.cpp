// The frame's small windows as Qt shows them, drawn on the offscreen platform into the build tree:
// browse_box, set_index, rebuild_utility, rebuild_progress, address_progress and about.

#include <stdlib.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "library/tables/address_book.h"
#include "library/tables/globals.h"
#include "library/tables/rebuild.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/ui/thread_registry.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

// Prepares a data directory with two mail databases, then starts window procedures on threads of
// their own and shoots each window once it has settled. The tables are filled under the runtime
// lock before the Qt session begins. The directory belongs to the fixture, so it is still there
// while the base class tears the session down.
class ToolWindowsScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            // XDG_DATA_HOME has to be set by now, so that the program's first start makes its
            // files in the scratch directory.
            EXPECT_NE(InitProgram(), 0);
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            const struct {
                std::uint32_t id;
                const char* name;
                const char* address;
                bool alternative;
            } mail[] = {{1, "Office mail", "jane.doe@example.com", true}, {2, "Home", "71234,567", false}};
            for (const auto& m : mail) {
                // A fresh buffer for each record: without it the alternative address of database 1
                // would be carried into database 2, which has none.
                FOR = ForumsBuffer{};
                FOR.ID = m.id;
                FOR.DESCRIPTION = m.name;
                FOR.DIRNUMBER = m.id;
                FOR.TYPE = 2;
                FOR.MAILADDRESS = m.address;
                if (m.alternative) FOR.ALTADDRESS[3] = "jd@example.org";
                Forums.add();
                EXPECT_EQ(rt::errorCode(), 0);
                std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F" +
                                                    std::to_string(m.id));
            }
            OP_CLOSE(0, TABLE::Forums);
            // The active database has to agree with the records above: number 1 goes with the
            // directory F1 made for it.
            Mem.ForumNumber = 1;
            Mem.Dirnamn = "F1";
        }
        // The lock's block has closed, so this thread no longer holds the runtime lock when the
        // session starts.
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // Starts `procedure` and shoots its window titled `title` once it has settled.
    static void shootProcedure(void (*procedure)(), std::string_view title, const char* file) {
        // The thread number ties the wait to this procedure's window. A failed ASSERT leaves just
        // this helper, so the test goes on with its next window.
        const int thread = rt::start(procedure);
        const rt::WindowId w = qttest::waitForWindow(thread, title);
        ASSERT_NE(w, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shootWindow(w, file);
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(ToolWindowsScreenshot, TheWindowsOfTheFramesCommands) {
    // Nothing below closes the windows, so they stay open together until the scope ends and join
    // is destroyed.
    qttest::JoinOnExit join;
    shootProcedure(BrowseBox, " Mail Databases [2]", "browse_box.png");
    shootProcedure(SetIndex, " Word Index Status", "set_index.png");
    shootProcedure(RebuildMeny, " Rebuild Utility ", "rebuild_utility.png");
    shootProcedure(About, " About ..", "about.png");
}

TEST_F(ToolWindowsScreenshot, TheProgressWindowsOfTheRebuildAndTheAddressBook) {
    qttest::JoinOnExit join;
    // Their runs end at once here: the windows are shown as their runs open them, without the timer.
    const auto still = [](rt::WindowDesc desc) {
        // The description is captured by value because the returned function runs on another
        // thread, after this call's parameter is gone.
        return [desc] {
            rt::Window win(desc);
            win.open();
            // The loop stands in for the run: it does no work and waits for events until either
            // way of closing arrives.
            while (win.accept()) {
                if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
            }
        };
    };
    for (const auto& [desc, title, file] :
         {std::tuple{qy::tables::RebuildProgressWindow(51), " Rebuilding database list",
                     "rebuild_progress.png"},
          std::tuple{qy::tables::AddressProgressWindow(), " Copying ..", "address_progress.png"}}) {
        // The elements of the braced list are const, so the timer is taken out of a copy.
        rt::WindowDesc still_desc = desc;
        // remove_if moves the properties to keep to the front and erase cuts off the rest. With no
        // timer among them, nothing is erased.
        still_desc.props.erase(
            std::remove_if(still_desc.props.begin(), still_desc.props.end(),
                           [](const rt::PropSetting& p) { return p.prop == rt::prop::Timer; }),
            still_desc.props.end());
        const int thread = rt::start(still(still_desc));
        const rt::WindowId w = qttest::waitForWindow(thread, title);
        ASSERT_NE(w, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shootWindow(w, file);
    }
}

TEST(ToolWindowsHelp, EveryTopicOfTheWindowsHasItsPage) {
    for (const char* topic :
         {"~Mail_Database_Setup", "~String_Search_and_Word_Indexing_Engines",
          "~Rebuilding_the_database_lists", "~Support_and_future_updates", "~Export_Address_Book"}) {
        const std::string page = rt::qt::helpPage(topic);
        // The "~" that starts a topic is skipped, because the page's file name does not have it.
        EXPECT_EQ(std::filesystem::path(page).stem(), std::string(topic + 1)) << topic;
    }
}

}  // namespace
