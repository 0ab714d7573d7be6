// The import window as Qt shows it in each phase, drawn on the offscreen platform into the build
// tree (screenshots/import_it_converting.png, import_it_no_messages.png, import_it_finished.png).

#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "library/import/import.h"
#include "library/import/import_it_window.h"
#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/library/import/import_run_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace qy::import;

// Stages "CIS:GARDEN" messages numbered by the lines of its file, all of them in one call.
ReaderEntry gardenReader() {
    // Only the raw entry is filled in. This reader invents its messages from the file's size and
    // does not look at the bytes, so the test controls their number by the length of the file it
    // writes.
    ReaderEntry e;
    e.raw = [](std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t&, double& position) {
        // The call with sub-state 199 comes before the reading and stages nothing. Returning false
        // says that the file is not finished.
        if (subState == 199) return false;
        // One message for every two bytes: the 24 bytes of garden.txt give the numbers 1 to 12.
        for (std::uint32_t n = 1; n <= InFileSize / 2; ++n) {
            // The record is cleared before FindOrAddForum is handed its INTERNAL field. Clearing
            // it any later would wipe out the forum number.
            NHR = NewHRBuffer{};
            std::uint8_t kind = 1, allowed = 0;
            FindOrAddForum(5, "CIS:GARDEN", queue, NHR.INTERNAL, kind, allowed);
            NHR.MSGNUMBER = n;
            NHR.FOR_DESCRIPTION = "CIS:GARDEN";
            UppDat(NewHR, 4, 7);
        }
        // The position is set to the whole size together with the result true, so the file counts
        // as read to its end after this single call.
        position = InFileSize;
        return true;
    };
    return e;
}

// The import window runs on a thread started with rt::start, while the test body stays on the main
// thread that belongs to Qt. For that reason the helpers take the runtime lock whenever they touch
// library globals, and they wait for windows and boxes instead of expecting them at once.
class ImportItScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        prepare();
        qttest::QtTest::SetUp();
    }
    // Before the Qt session, under the lock: this main thread is the window system's.
    void prepare() {
        rt::RuntimeLockGuard lock;
        ResetLibraryGlobals();
        dir_ = std::make_unique<QTemporaryDir>();
        const std::string root = dir_->path().toStdString();
        // "data/F1" is the folder of the forum stored below with directory number 1, and "in"
        // holds the file to import.
        for (const char* d : {"CFG", "TEMP", "data/F1", "in"})
            std::filesystem::create_directories(root + "/" + d);
        std::ofstream(root + "/in/garden.txt") << std::string(24, 'x');
        Mem.Net = root;
        Mem.FileDir = root + "/data";
        Mem.TempDir = root + "/TEMP";
        MasIdxPath = root + "/data";
        ASSERT_EQ(Konfig(1), 1);
        ASSERT_EQ(Konfig(6), 1);
        ASSERT_EQ(WindowPos(1), 1);
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = 1;
        // The same name that gardenReader passes to FindOrAddForum, so its messages belong to a
        // forum that is already stored.
        FOR.DESCRIPTION = "CIS:GARDEN";
        FOR.DIRNUMBER = 1;
        FOR.TYPE = 1;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
        // Must be the name under which plug puts its test reader, or the import would run with
        // another reader.
        ImpFileType = "Unix Mail";
        ImpSelMethod = 2;
        ImpPath = root + "/in";
        ImpFileNames = "garden.txt";
        ImpForumMsg = 1;
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        // An empty entry takes the place of the test reader, so that it does not stay plugged in
        // after this test.
        PlugReader("Unix Mail", {});
        OP_CLOSE(4, TABLE::Forums, TABLE::Control);
        ResetLibraryGlobals();
    }
    // Switches on the setting behind the completion time. The Finished test needs it before the
    // import starts, as it waits for a box with that text.
    static void showTime() {
        rt::RuntimeLockGuard lock;
        std::int32_t on = 1;
        Konfig(7, 32, on);
    }
    // Has to be called before the import thread starts, which looks the reader up by this type
    // name.
    static void plug(ReaderEntry reader) {
        rt::RuntimeLockGuard lock;
        PlugReader("Unix Mail", std::move(reader));
    }
    static std::string caption(rt::WindowId win) {
        return rt::getProp(win, kImpCaption, rt::prop::Text).text();
    }
    // Shoots the window while the box holds it, then answers the box.
    void shootUnderBox(rt::WindowId win, const char* text, const QString& name,
                       const std::function<void()>& meanwhile = {}) {
        QMessageBox* box = qttest::waitForMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QString::fromUtf8(text))) << box->text().toStdString();
        // Handles the pending paint events first, so that the picture shows the window in its
        // current state.
        QCoreApplication::processEvents();
        qttest::shootWindow(win, name);
        // Runs while the box is still open. The import waits for the answer, so the window's
        // fields can be checked here before the click lets it go on and close.
        if (meanwhile) meanwhile();
        box->button(QMessageBox::Ok)->click();
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(ImportItScreenshot, Converting) {
    // Declared before the thread is started, so its destructor also runs when a failed ASSERT
    // leaves the test early.
    qttest::JoinOnExit join;
    plug(importtest::endlessReader());
    const int thread = rt::start(ImportIt, 50'000);
    const rt::WindowId win = qttest::waitForWindow(thread, " Import Wizard");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::waitFor([&] { return caption(win) == "Pre-import message conversion"; }));
    // Waits until the bar has moved past 5, so that the picture shows a conversion under way. The
    // endless reader cannot finish in the meantime, and the test ends it with the abort button.
    ASSERT_TRUE(qttest::waitFor([&] { return rt::getProp(win, kImpProgress, rt::prop::Value).num() > 5; }));
    qttest::shootWindow(win, "import_it_converting.png");
    ASSERT_TRUE(rt::input::press(win, kImpAbort));
    EXPECT_TRUE(qttest::waitFor([&] { return !rt::threadRunning(thread); }));
}

TEST_F(ImportItScreenshot, NoMessages) {
    qttest::JoinOnExit join;
    plug(importtest::endlessReader());
    {
        // The braces limit the lock to this one assignment, so it is free again before the import
        // thread is started and waited for.
        rt::RuntimeLockGuard lock;
        ImpFileNames = "gone.txt";
    }
    const int thread = rt::start(ImportIt, 50'000);
    const rt::WindowId win = qttest::waitForWindow(thread, " Import Wizard");
    ASSERT_NE(win, rt::WindowId{});
    // The two boxes come one after the other: the missing file is reported first, and only after
    // that answer does the import find that it has no messages.
    shootUnderBox(win, "does not exist", "import_it_missing_file.png");
    shootUnderBox(win, "No messages found", "import_it_no_messages.png");
    EXPECT_TRUE(qttest::waitFor([&] { return !rt::threadRunning(thread); }));
}

TEST_F(ImportItScreenshot, Finished) {
    qttest::JoinOnExit join;
    plug(gardenReader());
    showTime();
    const int thread = rt::start(ImportIt, 50'000);
    const rt::WindowId win = qttest::waitForWindow(thread, " Import Wizard");
    ASSERT_NE(win, rt::WindowId{});
    shootUnderBox(win, "The time for completion was: ", "import_it_finished.png", [&] {
        EXPECT_FALSE(rt::getProp(win, kImpImported, rt::prop::Disable).on())
            << "storing enabled its counters";
        EXPECT_EQ(rt::getProp(win, kImpFilePrompt, rt::prop::Text).text(), " Importing from: ");
    });
    EXPECT_TRUE(qttest::waitFor([&] { return !rt::threadRunning(thread); }));
}

}  // namespace
