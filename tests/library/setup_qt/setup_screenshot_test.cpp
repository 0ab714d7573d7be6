// The Import Wizard's six pages and the directory dialog as Qt shows them, drawn on the offscreen
// platform into the build tree (screenshots/import_wizard_page1.png ... page6, the dialog in its
// three modes import_dir_select_mode0.png ... mode2, and import_not_yet.png).

#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/import/import.h"
#include "library/setup/setup.h"
#include "library/setup/setup_windows.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace qy::setup;

// Walks the import wizard and its directory dialog through their states and saves a picture of
// each. The fixture lays out an installation with a forum, two mail files and a reader for "Unix
// Mail" that does nothing, so that the wizard can be led through its pages without importing. Each
// test runs the window on its own runtime thread and drives it by presses and row choices,
// settling before it reads or draws. Which types have a reader is global state, so what a test or
// the fixture plugs in is taken out again.
class SetupScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        {
            rt::RuntimeLockGuard lock;
            dir_ = std::make_unique<QTemporaryDir>();
            root_ = dir_->path().toStdString();
            for (const char* d : {"CFG", "TEMP", "data/F2", "mail"})
                std::filesystem::create_directories(root_ + "/" + d);
            // Two files that match *.mbx, so the dialog's file list has rows to show and choose.
            for (const char* f : {"mail/inbox.mbx", "mail/sent.mbx"}) std::ofstream(root_ + "/" + f) << "x";
            Mem = MemGroup{};
            Mem.Net = root_;
            Mem.FileDir = root_ + "/data";
            Mem.TempDir = root_ + "/TEMP";
            MasIdxPath = root_ + "/data";
            Konfig(1);
            Konfig(6);
            WindowPos(1);
            WindowPos2(1);
            OP_CLOSE(1, TABLE::Forums);
            FOR = ForumsBuffer{};
            FOR.ID = 12;
            FOR.DESCRIPTION = "Home";
            FOR.DIRNUMBER = 2;
            FOR.TYPE = 2;
            Forums.add();
            OP_CLOSE(0, TABLE::Forums);
            // Item 19 gets 12, the ID of the forum added just above; the two must stay the same.
            std::int32_t v = 12;
            Konfig(2, 19, v);
            rt::Str<100> path = root_ + "/mail";
            v = 0;
            // Item 14 takes a number and a path in one call; the path is the directory with the
            // two mail files.
            Konfig(2, 14, v, path);
            ReaderEntry reader;
            // An empty function is enough to make the type count as readable. Without a reader the
            // wizard would answer with the message that the last test expects.
            reader.oneMessage = [](ImportDbQueue&, std::uint32_t&) {};
            qy::import::PlugReader("Unix Mail", reader);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        // Plugging in an empty entry removes the reader, so later tests do not find the one from
        // SetUp.
        qy::import::PlugReader("Unix Mail", {});
        OP_CLOSE(4, TABLE::Forums, TABLE::Control, TABLE::Person);
        Mem = MemGroup{};
        MasIdxPath = "";
    }
    static void shoot(rt::WindowId win, const QString& name) {
        qttest::shoot(rt::qt::windowWidget(win), name);
    }
    std::unique_ptr<QTemporaryDir> dir_;
    std::string root_;
};

TEST_F(SetupScreenshot, ImportWizardPagesAndDialog) {
    qttest::JoinOnExit join;
    const int thread = rt::start(ImportMeny);
    const rt::WindowId win = qttest::waitForWindow(thread, "Import Wizard");
    ASSERT_NE(win, rt::WindowId{});
    // Settles, draws the page, then presses the control that leads on. The picture is thus of the
    // page before the press, and 0 as control means draw without pressing.
    const auto step = [&](int feq, const QString& shot) {
        ASSERT_TRUE(qttest::settle(thread));
        shoot(win, shot);
        if (feq) {
            ASSERT_TRUE(rt::input::press(win, feq));
        }
    };
    step(kNext1, "import_wizard_page1.png");
    ASSERT_TRUE(qttest::settle(thread));
    const auto rows = rt::listRows(win, kTypeList);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].cells.at(0).text == "Unix Mail") {
            // The rows read here count from 0 and chooseRow counts from 1, hence the added one.
            ASSERT_TRUE(rt::input::chooseRow(win, kTypeList, static_cast<int>(i + 1)));
        }
    step(kNext2, "import_wizard_page2.png");
    step(kNext3, "import_wizard_page3.png");
    ASSERT_TRUE(qttest::settle(thread));
    // The choice is made before the step, so that page 4 is drawn with the file option set.
    ASSERT_TRUE(rt::input::press(win, kFileRadio));
    step(kNext4, "import_wizard_page4.png");
    // Draws page 5 while it is still empty; the press then opens the directory dialog over it.
    step(kSelect, "import_wizard_page5_empty.png");
    ASSERT_TRUE(qttest::settle(thread));
    // The settling before this lets the dialog open; read too early, the top window would still be
    // the wizard.
    const rt::WindowId dialog = rt::topWindow(thread);
    ASSERT_NE(dialog, win);
    ASSERT_TRUE(rt::input::chooseRow(dialog, kDsFiles, 1));
    ASSERT_TRUE(qttest::settle(thread));
    shoot(dialog, "import_dir_select_mode2.png");
    ASSERT_TRUE(rt::input::press(dialog, kDsSelect));
    // The dialog has been left with Select, so the wizard's page is drawn a second time, now after
    // a choice.
    step(0, "import_wizard_page5.png");
    ASSERT_TRUE(rt::input::press(win, kNext5));
    step(0, "import_wizard_page6.png");
    // Leaves by Cancel from the last page, so no import is started.
    ASSERT_TRUE(rt::input::press(win, kCancel));
}

TEST_F(SetupScreenshot, DirectoryDialogInTreeAndDirectoryMode) {
    const struct {
        std::uint8_t mode;
        const char* title;
        QString shot;
    } cases[] = {
        {0, " Directory Tree Selection Dialog - Unix Mail format file(s)", "import_dir_select_mode0.png"},
        {1, " Directory Selection Dialog - Unix Mail format file(s)", "import_dir_select_mode1.png"}};
    for (const auto& c : cases) {
        // Inside the loop, so that one dialog's thread is dealt with before the next case starts
        // its own.
        qttest::JoinOnExit join;
        const std::string start = root_ + "/mail";
        // DirSelect keeps its thread until the dialog is closed, so it needs one apart from the
        // test's. The title found below is made of the mode's own text and the description passed
        // as the last argument.
        const int thread = rt::start([&, mode = c.mode] {
            rt::Str<254> path = start;
            rt::Str<254> masks = "*.mbx";
            DirSelect(mode, path, masks, 0, "Unix Mail format file(s)");
        });
        const rt::WindowId dialog = qttest::waitForWindow(thread, c.title);
        ASSERT_NE(dialog, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        shoot(dialog, c.shot);
        ASSERT_TRUE(rt::input::press(dialog, kDsCancel));
    }
}

TEST_F(SetupScreenshot, ATypeWithoutReaderSaysSo) {
    // The type's reader is taken out for the test and put back at its end.
    struct NoReader {
        // PlugReader returns the entry it replaces, which is kept here. The destructor puts it
        // back even when an ASSERT ends the test early.
        ReaderEntry landed = qy::import::PlugReader("Pegasus", {});
        ~NoReader() { qy::import::PlugReader("Pegasus", std::move(landed)); }
    } noReader;
    // Declared after noReader and therefore destroyed before it: the reader is put back after the
    // join, not while the wizard may still be running.
    qttest::JoinOnExit join;
    const int thread = rt::start(ImportMeny);
    const rt::WindowId win = qttest::waitForWindow(thread, "Import Wizard");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    ASSERT_TRUE(rt::input::press(win, kNext1));
    ASSERT_TRUE(qttest::settle(thread));
    const auto rows = rt::listRows(win, kTypeList);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].cells.at(0).text == "Pegasus") {
            ASSERT_TRUE(rt::input::chooseRow(win, kTypeList, static_cast<int>(i + 1)));
        }
    }
    ASSERT_TRUE(qttest::settle(thread));
    ASSERT_TRUE(rt::input::press(win, kNext2));
    // The message box is a Qt window of its own and not a runtime window, so it is waited for and
    // answered through Qt.
    QMessageBox* box = qttest::waitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Pegasus files cannot be imported yet.");
    qttest::shoot(box, "import_not_yet.png");
    // The box must be dismissed before the wizard can settle and take the Cancel.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(qttest::settle(thread));
    ASSERT_TRUE(rt::input::press(win, kCancel));
}

}  // namespace
