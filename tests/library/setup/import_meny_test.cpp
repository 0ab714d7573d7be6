// The Import Wizard driven headless by a user's events, and its unattended runs of a scheduled
// task's procedure, over a database list, a scratch directory of input files and the task tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/setup/setup.h"
#include "library/setup/setup_windows.h"
#include "library/tables/events.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/setup/mail_topic_support.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/library/tables/task_support.h"
#include "tests/runtime/ui/ui_support.h"
#include "tests/support/tool_window.h"

namespace {

using namespace qy::setup;
namespace hl = rt::headless;

// What the import saw when the wizard started it.
struct Started {
    // Counts the starts, so a test can tell no import from one and from a second one that should
    // not have come.
    int count = 0;
    std::string fileType, path, masks, names, target;
    std::uint8_t method = 0, mail = 0, forum = 0, news = 0;
    std::uint8_t request = 0;  // GlobalRequest
};
// Global because fakeImport takes no arguments; SetUp resets it before each test.
Started started;

// The import as the wizard starts it: it takes the request and ends at once.
void fakeImport() {
    // The request lives in globals that the wizard goes on using, so the values are copied at the
    // moment of the start and the tests compare the copies.
    ++started.count;
    started.fileType = ImpFileType.str();
    started.path = ImpPath.str();
    started.masks = ImpMasks.str();
    started.names = ImpFileNames.str();
    started.target = ImpTargetName.str();
    started.method = ImpSelMethod;
    started.mail = ImpMailMsg;
    started.forum = ImpForumMsg;
    started.news = ImpNewsMsg;
    started.request = GlobalRequest;
}

// Reads the caption by default; callers pass Value for what an entry field holds. Control 0 is the
// window itself, whose text is its title.
std::string text(rt::WindowId win, int feq, int p = rt::prop::Text) {
    return rt::getProp(win, feq, p).text();
}
bool on(rt::WindowId win, int feq, int p) { return rt::getProp(win, feq, p).on(); }
// The wizard's pages are the tabs of one sheet, counted from 1.
long page(rt::WindowId win) { return rt::getProp(win, kSheet, rt::prop::Selected).num(); }

// Runs the wizard on a thread of its own with the import replaced by fakeImport. Tests send an
// event, wait until the thread is idle and then look at the window and at the Imp globals.
class Wizard : public dblisttest::DatabaseListTest {
  protected:
    // Everything that the wizard reads when it opens has to be in place here: the import hook, the
    // readers, the databases, the settings and the message texts.
    void SetUp() override {
        DatabaseListTest::SetUp();
        started = Started{};
        // The wizard starts the import through this pointer, which lets a test record the request
        // without importing; TearDown puts ImportIt back.
        ImportProcedure = fakeImport;
        // The wizard refuses a type that has no reader, so the types used here get one that does
        // nothing.
        for (const char* type : {"AUTOSIG", "WinCIM", "OUI", "Unix Mail", "IE News", "NavCIS 1.7x-"}) {
            ReaderEntry reader;
            reader.oneMessage = [](ImportDbQueue&, std::uint32_t&) {};
            // Remembered so that TearDown unplugs exactly these types.
            plugged_.push_back(type);
            qy::import::PlugReader(type, reader);
        }
        makeDir("data/F1");
        makeDir("data/F2");
        makeDir("mail");
        writeFile("mail/a.mbx", 10);
        writeFile("mail/b.mbx", 20);
        writeFile("mail/c.THD", 5);
        // Database 11 has its files in F1, and 12, the mail database Home, has its files in F2.
        // The topic tests rely on these pairs.
        addDatabase(11, "CIS:GARDEN", 1, 1);
        addDatabase(12, "Home", 2, 2);
        setCounter(500);
        // 12 is the id given to Home above; the Autosig test finds Home as the target without
        // having chosen it.
        std::int32_t value = 12;
        Konfig(2, 19, value);
        // The directory with the three input files. The dialog opens there unless a test walks
        // elsewhere.
        rt::Str<100> path = os("mail");
        value = 0;
        Konfig(2, 14, value, path);
        writeNeo();
    }
    // The windows are closed and their threads waited for first, because a wizard still running
    // would use the readers, the hook and the tables that are taken away next.
    void TearDown() override {
        uitest::closeAll();
        rt::waitForAllThreads();
        // Plugging in an empty entry removes the reader.
        for (const std::string& type : plugged_) qy::import::PlugReader(type, {});
        ImportProcedure = ImportIt;
        OP_CLOSE(4, TABLE::BatchFile, TABLE::Neo);
        DatabaseListTest::TearDown();
    }
    // Gives the wizard's numbered messages texts that contain their own number. A box then reads
    // "neo 33" with the title "neo 34", and a test can tell which message was asked for.
    static void writeNeo() {
        OP_CLOSE(1, TABLE::Neo);
        for (std::uint32_t n = 29; n <= 41; ++n) {
            // Cleared for each row, so that a field not set here holds nothing from the row
            // before.
            NEO = NeoBuffer{};
            NEO.ID = n;
            NEO.NEOGROUP = "neo " + std::to_string(n);
            Neo.add();
        }
        OP_CLOSE(0, TABLE::Neo);
    }
    // Returns with the wizard on page 1 and waiting for events.
    rt::WindowId open() {
        thread_ = rt::start(ImportMeny);
        const rt::WindowId win = hl::waitForWindow(thread_, "Import Wizard");
        idle();
        return win;
    }
    // The wizard handles events on its own thread, so a property read before it is idle could
    // still be the old one.
    void idle() { EXPECT_TRUE(hl::waitIdle(thread_)); }
    // Waits for the thread to end rather than for it to be idle, since Cancel ends the wizard.
    void cancel(rt::WindowId win) {
        ASSERT_TRUE(hl::press(win, kCancel));
        EXPECT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread_); }));
    }
    // For events that the wizard itself finishes. A button that opens a dialog is pressed through
    // hl::press instead, followed by a wait for that dialog.
    void press(rt::WindowId win, int feq) {
        ASSERT_TRUE(hl::press(win, feq)) << feq;
        idle();
    }
    // Page 2 with the type of that name chosen.
    void chooseType(rt::WindowId win, const std::string& name) {
        // Leaves page 1 for page 2, so this works only on a wizard that is still on its first
        // page.
        press(win, kNext1);
        const std::vector<rt::RowView> rows = rt::listRows(win, kTypeList);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].cells.at(0).text == name) {
                // Rows are chosen by numbers from 1, while the vector starts at 0.
                ASSERT_TRUE(hl::chooseRow(win, kTypeList, static_cast<int>(i + 1)));
                idle();
                return;
            }
        }
        // Reached only if no row has the name, because a match returns from inside the loop.
        FAIL() << name;
    }
    // The dialog the wizard opens on page 5, answered with "&Select" after `marks` file rows.
    void selectInDialog(std::vector<int> marks) {
        // The dialog is a second window on the wizard's thread and comes up some time after the
        // button press, so it is waited for by its title.
        ASSERT_TRUE(hl::waitFor([&] {
            return rt::topWindow(thread_) != rt::WindowId{} &&
                   text(rt::topWindow(thread_), 0).find("Dialog") != std::string::npos;
        }));
        const rt::WindowId d = rt::topWindow(thread_);
        idle();
        // These are row numbers from 1. Each is a plain click, which replaces the earlier marks,
        // so only the last row given stays marked; an empty list marks nothing.
        for (int row : marks) {
            ASSERT_TRUE(hl::chooseRow(d, kDsFiles, row));
            idle();
        }
        ASSERT_TRUE(hl::press(d, kDsSelect));
        idle();
    }
    // Text and title joined with '/', so that one comparison covers the number of boxes, their
    // order and their contents.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : hl::messageBoxes()) out.push_back(b.box.text + "/" + b.box.title);
        return out;
    }

    int thread_ = 0;
    std::vector<std::string> plugged_;
};

// For this type mail and forum exclude each other: the preset starts with the forum, and ticking
// mail unticks it. Page 3 leads straight to page 5.
TEST_F(Wizard, AutosigAsksForItsForumAndSkipsTheMethodPage) {
    const rt::WindowId win = open();
    chooseType(win, "AUTOSIG");
    press(win, kNext2);
    EXPECT_EQ(page(win), 3);
    EXPECT_EQ(ImpTargetName.str(), "Home");
    EXPECT_EQ(text(win, kForumCheck), "Forum message import to:");
    EXPECT_EQ(ImpForumMsg, 1);
    EXPECT_EQ(ImpMailMsg, 0);
    EXPECT_TRUE(on(win, kNewsCheck, rt::prop::Disable));
    EXPECT_FALSE(on(win, kForumName, rt::prop::Hide));
    EXPECT_TRUE(on(win, kMailName, rt::prop::Disable));
    press(win, kNext3);
    // A forum import was asked for but no forum chosen, so the wizard shows its message and stays
    // on page 3.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"neo 33/neo 34"});
    EXPECT_EQ(page(win), 3);
    // Mail instead: the forum goes, and a typed prefix finds the mail database.
    press(win, kMailCheck);
    EXPECT_EQ(ImpMailMsg, 1);
    EXPECT_EQ(ImpForumMsg, 0);
    EXPECT_EQ(ImpTargetKind, 2);
    EXPECT_FALSE(on(win, kMailName, rt::prop::Disable));
    EXPECT_TRUE(on(win, kForumName, rt::prop::Disable));
    // A prefix is enough, and case does not matter: "ho" is completed to "Home".
    ASSERT_TRUE(hl::type(win, kMailName, "ho"));
    idle();
    EXPECT_EQ(text(win, kMailName, rt::prop::Value), "Home");
    press(win, kNext3);
    EXPECT_EQ(page(win), 5);
    // Page 5 cannot be left until files have been chosen.
    EXPECT_TRUE(on(win, kNext5, rt::prop::Disable));
    cancel(win);
    // An import started by mistake would run on another thread, so all threads are waited for
    // before the count is read.
    rt::waitForAllThreads();
    EXPECT_EQ(started.count, 0);
}

// WinCIM is the type already selected when page 2 opens, so none is chosen here.
TEST_F(Wizard, WinCimChoosesADirectoryWithItsMasks) {
    const rt::WindowId win = open();
    press(win, kNext1);
    const long typeRow = rt::getProp(win, kTypeList, rt::prop::Selected).num();
    ASSERT_GT(typeRow, 0);
    EXPECT_EQ(rt::listRows(win, kTypeList).at(static_cast<std::size_t>(typeRow - 1)).cells.at(0).text,
              "WinCIM");
    press(win, kNext2);
    press(win, kNext3);
    ASSERT_EQ(page(win), 4);
    // Method 1 is a directory with masks, method 2 a list of single files.
    EXPECT_EQ(ImpSelMethod, 1);
    press(win, kNext4);
    ASSERT_EQ(page(win), 5);
    EXPECT_EQ(text(win, kDirGroup), "Directory for import files: ");
    EXPECT_EQ(text(win, kFilesGroup), " Import WinCIM file(s) with extensions: ");
    // Only the press is checked here; the full title awaited next proves that it is the directory
    // dialog, which selectInDialog would not tell from the file dialog.
    ASSERT_TRUE(hl::press(win, kSelect));
    ASSERT_TRUE(hl::waitFor([&] {
        return text(rt::topWindow(thread_), 0) == " Directory Selection Dialog - WinCIM format file(s)";
    }));
    // No row is marked: a directory choice needs masks but no files.
    selectInDialog({});
    EXPECT_EQ(text(win, kFilesShown, rt::prop::Value), "*.THD;*.MSG;*.PLX");
    EXPECT_EQ(text(win, kDirShown, rt::prop::Value), os("mail"));
    EXPECT_FALSE(on(win, kNext5, rt::prop::Disable));
    press(win, kNext5);
    EXPECT_EQ(page(win), 6);
    // Back on page 4 the files must be chosen again.
    press(win, kBack6);
    press(win, kBack5);
    press(win, kNext4);
    // The button was enabled on the first visit, so this shows that passing page 4 again withdraws
    // the choice.
    EXPECT_TRUE(on(win, kNext5, rt::prop::Disable));
    cancel(win);
}

// This type has no choice of method, so page 4 is skipped in both directions: forward from 3 to 5
// and back from 5 to 3.
TEST_F(Wizard, OuiGoesBackFromItsFilesToTheMessageKinds) {
    const rt::WindowId win = open();
    chooseType(win, "OUI");
    press(win, kNext2);
    EXPECT_EQ(ImpMailMsg, 1);
    EXPECT_EQ(ImpNewsMsg, 1);
    EXPECT_TRUE(on(win, kForumCheck, rt::prop::Disable));
    press(win, kNext3);
    ASSERT_EQ(page(win), 5);
    press(win, kBack5);
    EXPECT_EQ(page(win), 3);
    cancel(win);
}

// The preset ticks news alone. The mail and forum controls are disabled, and their database names
// are hidden rather than just disabled.
TEST_F(Wizard, NewsgroupTypesImportOnlyNews) {
    const rt::WindowId win = open();
    chooseType(win, "IE News");
    press(win, kNext2);
    EXPECT_EQ(ImpNewsMsg, 1);
    EXPECT_EQ(ImpMailMsg, 0);
    EXPECT_EQ(ImpForumMsg, 0);
    EXPECT_TRUE(on(win, kMailCheck, rt::prop::Disable));
    EXPECT_TRUE(on(win, kForumCheck, rt::prop::Disable));
    EXPECT_TRUE(on(win, kMailName, rt::prop::Hide));
    EXPECT_TRUE(on(win, kForumName, rt::prop::Hide));
    // Unticked, nothing is left to import.
    press(win, kNewsCheck);
    press(win, kNext3);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"neo 29/neo 30"});
    cancel(win);
}

// Calls the check directly with one request per case. The parts are tested in order, kind of
// message first, then mail database, then forum: the case with neither database set reports only
// the mail one. A missing forum matters for type 15 but not for type 17.
TEST_F(Wizard, CheckImportRequestNamesTheFirstMissingPart) {
    const struct {
        const char* name;
        std::uint8_t mail, forum, news;
        std::uint32_t code, mailId, forumId;
        const char* box;  // nullptr: the request may go on
    } cases[] = {
        {"no kind", 0, 0, 0, 1, 12, 11, "neo 29/neo 30"},
        {"mail without its database", 1, 1, 0, 1, 0, 0, "neo 31/neo 32"},
        {"fixed-target forum without its database", 0, 1, 0, 15, 0, 0, "neo 33/neo 34"},
        {"other types need no forum", 0, 1, 0, 17, 0, 0, nullptr},
        {"news alone", 0, 0, 1, 9, 0, 0, nullptr},
        {"complete", 1, 1, 0, 1, 12, 11, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the boxes of the case before, so that boxTexts returns only those of this one.
        hl::reset();
        ImpMailMsg = c.mail;
        ImpForumMsg = c.forum;
        ImpNewsMsg = c.news;
        EXPECT_EQ(CheckImportRequest(c.code, c.mailId, c.forumId), c.box ? 0 : 1);
        EXPECT_EQ(boxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

TEST_F(Wizard, ATypeWithoutItsReaderStaysOnItsPage) {
    // The type's reader is taken out for the test and put back at its end.
    ReaderEntry landed = qy::import::PlugReader("Pegasus", {});
    const rt::WindowId win = open();
    chooseType(win, "Pegasus");
    press(win, kNext2);
    // The refusal comes when page 2 is left, before the user has filled in anything further.
    EXPECT_EQ(page(win), 2);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Pegasus files cannot be imported yet./Import Wizard"});
    cancel(win);
    qy::import::PlugReader("Pegasus", std::move(landed));
}

// A cancelled DirSelect blanks the path and masks it was given, so the wizard has to put its
// defaults back. The page must still count as having no choice: the shown files stay empty and
// Next stays disabled.
TEST_F(Wizard, ACancelledDialogRestoresTheDefaults) {
    const rt::WindowId win = open();
    press(win, kNext1);
    press(win, kNext2);
    press(win, kNext3);
    press(win, kNext4);
    ASSERT_TRUE(hl::press(win, kSelect));
    ASSERT_TRUE(
        hl::waitFor([&] { return text(rt::topWindow(thread_), 0).find("Dialog") != std::string::npos; }));
    idle();
    ASSERT_TRUE(hl::press(rt::topWindow(thread_), kDsCancel));
    idle();
    EXPECT_EQ(ImpPath.str(), os("mail"));
    EXPECT_EQ(ImpMasks.str(), "*.THD;*.MSG;*.PLX");
    EXPECT_EQ(text(win, kFilesShown, rt::prop::Value), "");
    EXPECT_TRUE(on(win, kNext5, rt::prop::Disable));
    cancel(win);
}

// Unix Mail by file selection, kept for the Task Manager.
class WizardStart : public Wizard {
  protected:
    // Walks the whole wizard with a.mbx picked and returns on page 6, one press before the import.
    // The session is marked for saving on page 1, so Start also stores a procedure.
    rt::WindowId toPage6() {
        const rt::WindowId win = open();
        press(win, kSaveSession);
        chooseType(win, "Unix Mail");
        press(win, kNext2);
        press(win, kNext3);
        // The radio button switches the method from directory to single files, which is why the
        // group on page 5 below has a caption without extensions.
        hl::press(win, kFileRadio);
        idle();
        press(win, kNext4);
        EXPECT_EQ(text(win, kFilesGroup), " Import Unix Mail file(s): ");
        EXPECT_TRUE(hl::press(win, kSelect));
        // Row 1 is a.mbx, the first of the files listed in the mail directory.
        selectInDialog({1});
        EXPECT_EQ(text(win, kFilesShown, rt::prop::Value), "a.mbx");
        press(win, kNext5);
        return win;
    }
    // All stored procedures in the order of their ids; empty when Start kept nothing.
    static std::vector<BatchBuffer> procedures() {
        return tasktest::rows(TABLE::Batch, BAT, BatchBuffer::IDKEY);
    }
    static std::vector<BatchFileBuffer> fileRows() {
        return tasktest::rows(TABLE::BatchFile, FLI, BatchFileBuffer::IDKEY);
    }
};

// Start stores the session as a procedure and its file list, starts the import and hides the
// wizard instead of closing it, so that it can come back if the import stops early.
TEST_F(WizardStart, StartKeepsTheSessionAndStartsTheImportHidden) {
    rt::setDesktopDateTimeFormats("dd/MM/yyyy", "HH:mm");
    // The time counts hundredths of a second from 1 at midnight. An hour is 360000 of them, so
    // 360001 is the "01:00" in the description expected below.
    rt::setTestClock(rt::TestClock{80000, 360001});
    const rt::WindowId win = toPage6();
    ASSERT_EQ(page(win), 6);
    press(win, kStart);
    // The press has waited for the wizard, so the description already has its time and the fixed
    // clock can be released.
    rt::setTestClock(std::nullopt);
    // The import runs on its own thread, so its start has to be waited for.
    ASSERT_TRUE(hl::waitFor([] { return started.count == 1; }));
    EXPECT_TRUE(on(win, 0, rt::prop::Hide));
    EXPECT_EQ(started.fileType, "Unix Mail");
    EXPECT_EQ(started.names, "a.mbx");
    EXPECT_EQ(started.method, 2);
    EXPECT_EQ(started.path, os("mail"));
    const std::vector<BatchBuffer> saved = procedures();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].DESCRIPTION.str(), "Saved from ImportWizard  " + rt::FORMAT(80000, "@D17") + " 01:00");
    EXPECT_EQ(saved[0].TYPE, 1u);
    // 26 is the number of Unix Mail in the type list, and 12 below is the id of Home.
    EXPECT_EQ(saved[0].FILETYPE, 26);
    EXPECT_EQ(saved[0].MAILBOX, 12u);
    EXPECT_EQ(saved[0].SELMETHOD, 2);
    const std::vector<BatchFileBuffer> files = fileRows();
    ASSERT_EQ(files.size(), 1u);
    // The file rows belong to a procedure through this shared id.
    EXPECT_EQ(files[0].ID, saved[0].ID);
    EXPECT_EQ(files[0].FILESPEC.str(), "a.mbx");
    // The import stopped early: the wizard comes back at its first page.
    rt::post(EVENT::WorkerDone, 0, thread_);
    idle();
    EXPECT_FALSE(on(win, 0, rt::prop::Hide));
    EXPECT_EQ(page(win), 1);
    EXPECT_FALSE(on(win, kNext1, rt::prop::Disable));
    cancel(win);
}

TEST_F(WizardStart, NavCisFilesArePickedOneByOneAndTellTheirRecordVariant) {
    // This file comes out as row 1 of the dialog although a.mbx lies in the same directory, so the
    // list is filtered by the type's own masks.
    writeFile("mail/HRECV.DBF", 10);
    const rt::WindowId win = open();
    chooseType(win, "NavCIS 1.7x-");
    press(win, kNext2);
    press(win, kNext3);
    // The type has a single method, file selection, so page 4 is skipped.
    ASSERT_EQ(page(win), 5);
    ASSERT_TRUE(hl::press(win, kSelect));
    ASSERT_TRUE(hl::waitFor([&] {
        return text(rt::topWindow(thread_), 0) == " File Selection Dialog - NavCIS 1.7x- format file(s)";
    }));
    selectInDialog({1});
    EXPECT_EQ(text(win, kFilesShown, rt::prop::Value), "HRECV.DBF");
    press(win, kNext5);
    press(win, kStart);
    ASSERT_TRUE(hl::waitFor([] { return started.count == 1; }));
    // The import learns the record variant from GlobalRequest; picking HRECV.DBF makes it 76.
    EXPECT_EQ(started.request, 76);
    EXPECT_EQ(started.names, "HRECV.DBF");
    // The wizard is hidden after the start, so it is asked to close instead of being cancelled
    // through its button.
    rt::requestClose(thread_);
}

// The path below the scratch directory alone has 126 characters, 5 for "mail/" and 60 + 1 + 60 for
// the rest. The dialog and the import can take it, but a stored procedure cannot, so only the
// saving is given up.
TEST_F(WizardStart, ADirectoryTooLongForAProcedureIsNotKept) {
    const std::string d = std::string(60, 'd'), e = std::string(60, 'e');
    makeDir("mail/" + d + "/" + e);
    writeFile("mail/" + d + "/" + e + "/a.mbx", 1);
    const rt::WindowId win = open();
    press(win, kSaveSession);
    chooseType(win, "Unix Mail");
    press(win, kNext2);
    press(win, kNext3);
    press(win, kFileRadio);
    press(win, kNext4);
    ASSERT_TRUE(hl::press(win, kSelect));
    ASSERT_TRUE(
        hl::waitFor([&] { return text(rt::topWindow(thread_), 0).find("Dialog") != std::string::npos; }));
    idle();
    const rt::WindowId dialog = rt::topWindow(thread_);
    // Down the tree: mail is opened, then its long subdirectories.
    for (const std::string& name : {std::string("mail"), d, e}) {
        // Read again for each level, because a directory's children become rows only once it has
        // been opened.
        const std::vector<rt::RowView> rows = rt::listRows(dialog, kDsTree);
        // 0 means not found. The search does not stop at a match, so the last row with the name is
        // taken if it occurs more than once.
        int row = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].cells.at(0).text == name) row = static_cast<int>(i + 1);
        ASSERT_GT(row, 0) << name;
        ASSERT_TRUE(hl::doubleClickRow(dialog, kDsTree, row));
        idle();
    }
    ASSERT_TRUE(hl::chooseRow(dialog, kDsFiles, 1));
    idle();
    ASSERT_TRUE(hl::press(dialog, kDsSelect));
    idle();
    press(win, kNext5);
    press(win, kStart);
    ASSERT_TRUE(hl::waitFor([] { return started.count == 1; }));
    // The import gets the whole path, not a shortened one.
    EXPECT_EQ(started.path, os("mail/" + d + "/" + e));
    EXPECT_TRUE(procedures().empty());
    // The wish to save is withdrawn along with the procedure, and a single box tells the user.
    EXPECT_EQ(ImpSaveSession, 0);
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.title, "Import Wizard");
    rt::requestClose(thread_);
}

TEST_F(WizardStart, ARunningImportIsBroughtToTheFrontAndNothingStored) {
    // Counted on the tool window's thread and read on the test's, hence atomic.
    std::atomic<int> fronted{0};
    // A window registered under the name ImportIt takes the place of a running import, since the
    // wizard recognises one by that name.
    testsupport::startToolWindow({.name = "ImportIt", .group = "ImportGroup", .onEvent = [&] {
                                      if (rt::EVENT() == EVENT::BringToFront) ++fronted;
                                  }});
    // The name must be registered before Start is pressed, or the wizard would see no import
    // running and start one.
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("ImportIt") != 0; }));
    const rt::WindowId win = toPage6();
    press(win, kStart);
    ASSERT_TRUE(hl::waitFor([&] { return fronted.load() == 1; }));
    EXPECT_EQ(started.count, 0);
    EXPECT_TRUE(procedures().empty());
    // Unlike after a successful start, the wizard stays visible and its page can be used again.
    EXPECT_FALSE(on(win, 0, rt::prop::Hide));
    // Closing waits for the import's group.
    cancel(win);
    // The tool window's handler refers to the local counter, so its thread must have ended before
    // the test returns.
    rt::waitForAllThreads();
    EXPECT_EQ(TmGetId("ImportIt"), 0);
}

TEST_F(WizardStart, ATopicOfTheMailDatabaseIsAttachedAndKept) {
    // The active database has a topic of the same name: the mail database's is the one taken.
    setuptest::addCode("F2", 2, "Family", 501);
    setuptest::addCode("F2", 1, "Famous", 502);  // a key word, never a topic
    setuptest::addCode("F2", 2, "Work", 503);
    setuptest::addCode("F1", 2, "Family", 601);
    // F1 is made the active database while the wizard imports into Home in F2. The lookup has to
    // search F2 and leave these two values as they were.
    Mem.Dirnamn = "F1";
    Mem.ForumNumber = 11;
    const rt::WindowId win = toPage6();
    ASSERT_EQ(page(win), 6);
    EXPECT_FALSE(on(win, kAttach, rt::prop::Disable));
    // The name can be typed only after the box has been ticked.
    EXPECT_TRUE(on(win, kTopicName, rt::prop::Disable));
    press(win, kAttach);
    EXPECT_FALSE(on(win, kTopicName, rt::prop::Disable));

    ASSERT_TRUE(hl::type(win, kTopicName, "fam"));
    idle();
    // Three codes begin with "fam". 502 is a key word and 601 belongs to F1, which leaves 501.
    EXPECT_EQ(ImpMailTopic, 501u);
    EXPECT_EQ(text(win, kTopicName, rt::prop::Value), "Family");
    EXPECT_EQ(rt::getProp(win, kAttach, rt::prop::Value).num(), 1);
    EXPECT_EQ(Mem.Dirnamn.str(), "F1");
    EXPECT_EQ(Mem.ForumNumber, 11u);

    // Nothing begins with the text: the list of the mail database's topics, left with Escape.
    ASSERT_TRUE(hl::type(win, kTopicName, "zz"));
    ASSERT_TRUE(hl::waitFor([&] { return text(rt::topWindow(thread_), 0) == " Home Topics [2]"; }));
    idle();
    EXPECT_EQ(Mem.Dirnamn.str(), "F1") << "only the table's open saw the mail database";
    hl::pressKey(rt::topWindow(thread_), 0, rt::key::kEsc);
    // Escape closes the list on the wizard's thread, so the wizard is looked at only once it is
    // the top window again.
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread_) == win; }));
    idle();
    // Leaving the list without a choice undoes the whole attachment: no topic, no tick, the name
    // disabled again and the focus back on the tick box.
    EXPECT_EQ(ImpMailTopic, 0u);
    EXPECT_EQ(text(win, kTopicName, rt::prop::Value), "");
    EXPECT_EQ(rt::getProp(win, kAttach, rt::prop::Value).num(), 0);
    EXPECT_TRUE(on(win, kTopicName, rt::prop::Disable));
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Focus).num(), kAttach);
    EXPECT_EQ(Mem.Dirnamn.str(), "F1");
    EXPECT_EQ(Mem.ForumNumber, 11u);

    // Ticked again, since the cancelled lookup took the tick away and disabled the name.
    press(win, kAttach);
    ASSERT_TRUE(hl::type(win, kTopicName, "w"));
    idle();
    EXPECT_EQ(ImpMailTopic, 503u);
    press(win, kStart);
    ASSERT_TRUE(hl::waitFor([] { return started.count == 1; }));
    const std::vector<BatchBuffer> saved = procedures();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].MAILTOPIC, 503u);
    // Each lookup has released the topics table, including the one left with Escape.
    EXPECT_EQ(TableReferenceCount(TABLE::Codes), 0);
    rt::requestClose(thread_);
}

// The table is already open on F1 when the wizard needs F2. Reading it would give 601, a topic of
// the wrong database, so the wizard shows a box and attaches nothing.
TEST_F(WizardStart, AnotherDatabasesOpenTopicsAreNeverTakenForTheMailDatabases) {
    setuptest::addCode("F2", 2, "Family", 501);
    setuptest::addCode("F1", 2, "Family", 601);
    // A window of the active database holds its topics open.
    Mem.Dirnamn = "F1";
    // Opened while F1 is active, which makes this reference hold F1's topics.
    OP_CLOSE(1, TABLE::Codes);
    const rt::WindowId win = toPage6();
    press(win, kAttach);
    ASSERT_TRUE(hl::type(win, kTopicName, "fam"));
    idle();
    EXPECT_EQ(ImpMailTopic, 0u);
    EXPECT_EQ(rt::getProp(win, kAttach, rt::prop::Value).num(), 0);
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.title, " Topic lookup");
    // The one reference is the test's own: the wizard has neither added one nor closed the table
    // under its user.
    EXPECT_EQ(TableReferenceCount(TABLE::Codes), 1);
    EXPECT_EQ(Mem.Dirnamn.str(), "F1");
    OP_CLOSE(0, TABLE::Codes);
    cancel(win);
}

// A topic belongs to one mail database and is of use only while mail is imported, so changing
// either on page 3 affects what page 6 offers.
TEST_F(WizardStart, WithoutMailImportOrOnAnotherMailDatabaseNoTopicIsAttached) {
    setuptest::addCode("F2", 2, "Family", 501);
    // A second mail database, so that there is another one to change to.
    addDatabase(13, "Office", 3, 2);
    const rt::WindowId win = toPage6();
    press(win, kAttach);
    ASSERT_TRUE(hl::type(win, kTopicName, "fam"));
    idle();
    ASSERT_EQ(ImpMailTopic, 501u);
    // Back to the message kinds: another mail database drops the topic.
    press(win, kBack6);
    press(win, kBack5);
    press(win, kBack4);
    ASSERT_EQ(page(win), 3);
    ASSERT_TRUE(hl::type(win, kMailName, "off"));
    idle();
    EXPECT_EQ(ImpMailTopic, 0u);
    EXPECT_EQ(rt::getProp(win, kAttach, rt::prop::Value).num(), 0);
    // Mail import off: the topic line cannot be used.
    press(win, kMailCheck);
    ASSERT_EQ(ImpMailMsg, 0);
    EXPECT_TRUE(on(win, kAttach, rt::prop::Disable));
    EXPECT_TRUE(on(win, kTopicName, rt::prop::Disable));
    EXPECT_TRUE(on(win, kTopicLookup, rt::prop::Disable));
    cancel(win);
}

// ---------------------------------------------------------------------------------------------
// Unattended

class Unattended : public Wizard {
  protected:
    // The frame goes first, then the task state and its tables, and the base fixture last. DoTask
    // is a global that would otherwise carry a half-finished run into the next test, and the loop
    // empties the task queue until NextTask(13) returns 0.
    void TearDown() override {
        frame_.reset();
        Mem.DoTask = 2;
        CleanUp(1, TaskBuffer{});
        Mem.DoTask = 0;
        NextTask(11);
        while (NextTask(13)) NextTask(14);
        OP_CLOSE(4, TABLE::Task, TABLE::TaskBatch, TABLE::TaskLog, TABLE::TaskLogItem);
        Wizard::TearDown();
    }
    // A run of task 1 whose current procedure is `b`, its import log item started.
    void runProcedure(const BatchBuffer& b, const std::string& files) {
        tasktest::addRow(TABLE::Batch, BAT, b);
        // Without files no list is stored at all, which is how a test gets a procedure whose file
        // list is missing.
        if (!files.empty()) {
            ImpFileNames = files;
            OP_CLOSE(1, TABLE::BatchFile);
            // SaveFileList reads ImpFileNames for method 2, the method that procedure() sets.
            ASSERT_EQ(SaveFileList(b.SELMETHOD, b.ID), 1);
            OP_CLOSE(0, TABLE::BatchFile);
        }
        TaskBuffer t{};
        t.ID = 1;
        t.ACTIVE = 1;
        t.DESCRIPTION = "nightly";
        tasktest::addRow(TABLE::Task, TAS, t);
        // Links the task to the procedure by their ids; without this row the task would have
        // nothing to run.
        TaskBatchBuffer row{};
        row.TASKID = 1;
        row.BATCHID = b.ID;
        tasktest::addRow(TABLE::TaskBatch, TIM, row);
        frame_ = std::make_unique<tasktest::Frame>();
        Mem.DoTask = 2;
        frame_->run([&] { NextTask(15, t); });
        frame_->take();  // RunNextBatch: the procedure is current, its wizard run asked for
        frame_->run([] { RunNextBatch(); });
        // Exactly one event is expected: the earlier take() has already removed those of the
        // task's own start.
        ASSERT_EQ(frame_->take(), std::vector<int>{EVENT::RunImportWizard});
    }
    // A procedure that imports mail from single files. The type number and the mailbox are left to
    // the test, as these are what the failing cases vary; IMPPATH stays empty unless the test sets
    // it.
    static BatchBuffer procedure(std::uint8_t type, std::uint32_t mailbox) {
        BatchBuffer b{};
        b.ID = 77;
        b.TYPE = 1;
        b.FILETYPE = type;
        b.MAILBOX = mailbox;
        b.MAILMSG = 1;
        b.SELMETHOD = 2;
        return b;
    }
    // The wizard gives the run up: the log says Error, no box was shown, no import started.
    void expectFailedRun(const BatchBuffer& b, const std::string& files) {
        runProcedure(b, files);
        thread_ = rt::start(ImportMeny);
        // In a failed run the wizard has to end by itself, since no user is there to close it.
        ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread_); }));
        // The same number is handed to CleanUp below, which finishes the run on the frame.
        EXPECT_EQ(Mem.DoTask, 6);
        const std::vector<int> events = frame_->take();
        // Searched for rather than compared, as the run may send other events as well.
        EXPECT_NE(std::find(events.begin(), events.end(), EVENT::TaskCleanUpDone), events.end());
        frame_->run([] { CleanUp(6); });
        const std::vector<TaskLogBuffer> log = tasktest::rows(TABLE::TaskLog, TLO, TaskLogBuffer::IDKEY);
        ASSERT_FALSE(log.empty());
        // The last log row by id is the one of this run, and 2 is the code for Error.
        EXPECT_EQ(log.back().RESULTCODE, 2);
        EXPECT_EQ(started.count, 0);
        EXPECT_TRUE(hl::messageBoxes().empty());
    }
    // Held by pointer so that runProcedure can create it once the rows are stored and TearDown can
    // end it before the task state is cleaned up.
    std::unique_ptr<tasktest::Frame> frame_;
};

// The counterpart of the failing runs: mailbox, file list and reader are all there, so the wizard
// reaches the import without a user's event.
TEST_F(Unattended, AGoodProcedureStartsTheImportHidden) {
    BatchBuffer b = procedure(26, 12);
    b.IMPPATH = os("mail");
    runProcedure(b, "a.mbx;b.mbx");
    thread_ = rt::start(ImportMeny);
    ASSERT_TRUE(hl::waitFor([] { return started.count == 1; }));
    EXPECT_EQ(started.fileType, "Unix Mail");
    EXPECT_EQ(started.names, "a.mbx;b.mbx");
    EXPECT_EQ(started.mail, 1);
    // The window exists even in an unattended run; it is merely hidden.
    const rt::WindowId win = rt::topWindow(thread_);
    EXPECT_TRUE(on(win, 0, rt::prop::Hide));
    EXPECT_TRUE(hl::messageBoxes().empty());
    rt::requestClose(thread_);
    EXPECT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread_); }));
}

// SetUp adds databases 11 and 12 only, so mailbox 99 stands for one deleted after the procedure
// was stored.
TEST_F(Unattended, ADeletedMailboxFailsTheRunWithoutABox) { expectFailedRun(procedure(26, 99), "a.mbx"); }

TEST_F(Unattended, AProcedureWithoutFileListFailsTheRun) { expectFailedRun(procedure(26, 12), ""); }

TEST_F(Unattended, ATypeWithoutReaderFailsTheRun) {
    // The type's reader is taken out for the test and put back at its end.
    ReaderEntry landed = qy::import::PlugReader("Pegasus", {});
    // Type 20 is Pegasus, whose reader has just been taken out; mailbox and file list are good, so
    // the reader is the only thing missing.
    expectFailedRun(procedure(20, 12), "a.mbx");
    qy::import::PlugReader("Pegasus", std::move(landed));
}

}  // namespace
