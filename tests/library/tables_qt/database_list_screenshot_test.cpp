// The windows of the database list as Qt shows them, with values in them, drawn on the offscreen
// platform into the build tree (screenshots/select_forum.png, add_forum.png,
// mail_database_form.png).

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace database_list_detail;

// Opens three windows of the database list, each on a thread of its own, and saves a picture of
// each over a throwaway data directory that holds three forums. The fixture stores those rows
// before the Qt session starts, so the list has them to show. Each window test starts its thread,
// waits on the main thread for a window with the right title, lets it settle and only then shoots
// it. The last test stands outside the fixture and checks the help page of the mail form.
class DatabaseListScreenshot : public qttest::QtTest {
  protected:
    // prepare() is a function of its own so that its lock is released on return, before
    // QtTest::SetUp runs.
    void SetUp() override {
        prepare();
        qttest::QtTest::SetUp();
    }
    // Before the Qt session, under the lock: this main thread is the window system's.
    void prepare() {
        rt::RuntimeLockGuard lock;
        dir_ = std::make_unique<QTemporaryDir>();
        const std::string root = dir_->path().toStdString();
        for (const char* d : {"CFG", "TEMP", "data/F1", "data/F2", "data/F3"})
            std::filesystem::create_directories(root + "/" + d);
        Mem = MemGroup{};
        Mem.Net = root;
        Mem.FileDir = root + "/data";
        Mem.TempDir = root + "/TEMP";
        MasIdxPath = root + "/data";
        ASSERT_EQ(Konfig(1), 1);
        ASSERT_EQ(Konfig(6), 1);
        ASSERT_EQ(WindowPos(1), 1);
        ASSERT_EQ(WindowPos2(1), 1);
        ASSERT_EQ(ListCol(1), 1);
        OP_CLOSE(1, TABLE::Forums);
        // The ids 1 to 3 also become DIRNUMBER, matching data/F1 to data/F3 made above. The number
        // of rows comes back in the title " Database Selection [3]" and in the row check of
        // SelectForum, so a fourth row here changes both.
        const struct {
            std::uint32_t id;
            const char* name;
            std::uint8_t type;
            std::uint32_t count;
            std::uint8_t noImport;
        } rows[] = {{1, "CIS:GARDEN", 1, 1234, 0}, {2, "Home", 2, 567, 1}, {3, "comp.lang.c", 3, 89012, 0}};
        for (const auto& r : rows) {
            // A fresh buffer for each row keeps fields that are not set below from carrying over.
            FOR = ForumsBuffer{};
            FOR.ID = r.id;
            FOR.DESCRIPTION = r.name;
            FOR.DIRNUMBER = r.id;
            FOR.TYPE = r.type;
            FOR.MSGCOUNT = r.count;
            FOR.NOIMPORT = r.noImport;
            Forums.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        OP_CLOSE(0, TABLE::Forums);
    }
    // The Qt session ends before the tables close and the globals are reset. The directory is
    // deleted with dir_ when the fixture is destroyed, so it still exists while the tables in it
    // are being closed.
    void TearDown() override {
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        OP_CLOSE(4, TABLE::Forums, TABLE::Person, TABLE::PLINK, TABLE::DbRef, TABLE::Control);
        Mem = MemGroup{};
        MasIdxPath = "";
    }
    // Draws the thread's window into screenshots/<name>.
    static void shoot(rt::WindowId win, const QString& name) { qttest::shootWindow(win, name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(DatabaseListScreenshot, SelectForum) {
    qttest::JoinOnExit join;
    const int thread = rt::start([] {
        FOR = ForumsBuffer{};
        rt::Str<100> name;
        std::uint32_t id = 0;
        std::uint8_t kind = 0;
        SelectForum(0, name, id, kind);
    });
    const rt::WindowId win = qttest::waitForWindow(thread, " Database Selection [3]");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    EXPECT_EQ(rt::listRows(win, kSelList).size(), 3u);
    shoot(win, "select_forum.png");
}

TEST_F(DatabaseListScreenshot, AddForum) {
    qttest::JoinOnExit join;
    const int thread = rt::start([] {
        GlobalRequest = 1;
        AddForum();
    });
    const rt::WindowId win = qttest::waitForWindow(thread, " Add New Forum");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(rt::input::type(win, kAddName, "CIS:ASTRONOMY"));
    ASSERT_TRUE(qttest::settle(thread));
    shoot(win, "add_forum.png");
}

TEST_F(DatabaseListScreenshot, MailDatabaseForm) {
    qttest::JoinOnExit join;
    // One above the three directory numbers the fixture stores, so the new database does not share
    // a number with a stored row.
    std::uint32_t dirNumber = 4;
    const int thread = rt::start([&dirNumber] {
        FOR = ForumsBuffer{};
        FOR.DESCRIPTION = "Office";
        FOR.MAILADDRESS = "jane.doe@example.org";
        FOR.ALTADDRESS[0] = "jdoe@example.net";
        // Entry 1 is left as the fresh buffer has it, so the picture shows a gap between two
        // filled addresses.
        FOR.ALTADDRESS[2] = "76543.210";
        GlobalRequest = 1;
        UpDateBox(dirNumber);
    });
    const rt::WindowId win = qttest::waitForWindow(thread, "Add New Mail Database");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    shoot(win, "mail_database_form.png");
}

TEST(MailDatabaseFormHelp, ItsTopicHasItsPage) {
    const std::string page = rt::qt::helpPage("~Mail_Database_Setup");
    // stem() drops both directory and extension, so the check holds wherever the page lies. The
    // topic's leading tilde is not part of the page name.
    EXPECT_EQ(std::filesystem::path(page).stem(), "Mail_Database_Setup");
}

}  // namespace
