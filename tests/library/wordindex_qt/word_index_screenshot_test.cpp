// The indexing window and the indexer's progress window as Qt shows them, drawn on the offscreen
// platform into the build tree (screenshots/auto_index.png, indexing_progress.png).

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace qy::wordindex;

// One forum database with a single message that has not been indexed is enough for both windows:
// the indexing window reads its advice from it, and the progress window gets its figures from the
// test.
class WordIndexScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        // The directories, globals and tables must be in place before the Qt session starts. The
        // lock taken in prepare() is given up when it returns, before the base class goes on.
        prepare();
        qttest::QtTest::SetUp();
    }
    // Before the Qt session, under the lock: this main thread is the window system's.
    void prepare() {
        rt::RuntimeLockGuard lock;
        // The directory lives as long as the fixture, so it is removed after TearDown() has closed
        // the tables in it.
        dir_ = std::make_unique<QTemporaryDir>();
        const std::string root = dir_->path().toStdString();
        // data/F1 belongs to the database set up below, whose Dirnamn is F1 and whose DIRNUMBER is
        // 1.
        for (const char* d : {"CFG", "TEMP", "data/F1"}) std::filesystem::create_directories(root + "/" + d);
        Mem = MemGroup{};
        Mem.Net = root;
        Mem.FileDir = root + "/data";
        Mem.TempDir = root + "/TEMP";
        MasIdxPath = root + "/data";
        // The settings are loaded after Mem has been given its paths.
        ASSERT_EQ(Konfig(1), 1);
        ASSERT_EQ(Konfig(6), 1);
        ASSERT_EQ(WSVars(1), 1);
        Mem.Dirnamn = "F1";
        Mem.ForumNumber = 1;
        Mem.ForumType = 1;
        Mem.Description = "CIS:GARDEN";
        OP_CLOSE(1, TABLE::Forums, TABLE::MsgText);
        FOR = ForumsBuffer{};
        FOR.ID = 1;
        FOR.DESCRIPTION = "CIS:GARDEN";
        FOR.DIRNUMBER = 1;
        FOR.TYPE = 1;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = 100;
        TXT.MsgText = "Roses and tulips";
        MsgText.add();
        OP_CLOSE(0, TABLE::Forums, TABLE::MsgText);
    }
    void TearDown() override {
        // The Qt session ends first; the tables are then closed while Mem still names their
        // directories, and the globals are emptied last for the next test.
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        OP_CLOSE(4, TABLE::Forums, TABLE::MsgText, TABLE::MasIdx, TABLE::Control, TABLE::Purge);
        Mem = MemGroup{};
        MasIdxPath = "";
    }
    static void shoot(rt::WindowId win, const QString& name) { qttest::shootWindow(win, name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(WordIndexScreenshot, IndexingWindow) {
    qttest::JoinOnExit join;
    const int thread = rt::start(AutoIndex);
    const rt::WindowId win = qttest::waitForWindow(thread, " Indexing of Forum database [CIS:GARDEN]");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    // Message 100 has a text but has not been through the indexer, which leads to the advice for a
    // full run.
    EXPECT_EQ(rt::getProp(win, kAutoAdvice, rt::prop::Text).text(), "Full indexing needed!");
    shoot(win, "auto_index.png");
}

// The progress window in the middle of a run, as the indexer's notices leave it.
TEST_F(WordIndexScreenshot, ProgressWindow) {
    qttest::JoinOnExit join;
    const int thread = rt::start([] {
        rt::WindowDesc desc = IndexingWindow(IndexingTitle("CIS:GARDEN", false));
        // The window stands without an indexer behind it; with no timer events the values set
        // below stay as they are.
        desc.set(rt::prop::Timer, 0);
        rt::Window win(desc);
        win.open();
        // The figures agree with each other: 1250 of 3125 messages are 40 percent, the value of
        // the progress bar.
        win.setProp(kIdxRead, rt::prop::Text, "1250");
        win.setProp(kIdxRange, rt::prop::Text, "3125");
        win.setProp(kIdxProgress, rt::prop::Value, 40L);
        win.setProp(kIdxStatus, rt::prop::Text, "Indexing messages");
        while (win.accept()) {
            if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
        }
    });
    const rt::WindowId win = qttest::waitForWindow(thread, " PRO Word Indexing [CIS:GARDEN]");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    shoot(win, "indexing_progress.png");
}

}  // namespace

namespace {

TEST(WordIndexHelp, BothTopicsHaveTheirPages) {
    for (const char* topic : {"Word_Indexing", "Professional_Word_Indexing"}) {
        const std::string page = rt::qt::helpPage(std::string("~") + topic);
        // stem() drops the directory and the extension, leaving the bare topic. The tilde is part
        // of the name handed to helpPage() and not of the page's file name.
        EXPECT_EQ(std::filesystem::path(page).stem(), topic);
    }
}

}  // namespace
