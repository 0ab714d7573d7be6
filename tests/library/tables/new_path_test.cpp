// The start-up dialog for a top directory that has gone, driven headless as the user would: the
// path typed is tested when the entry is left, "Save changes" stores it in the settings record,
// "Exit Quillery" leaves everything as it was. Settings in a scratch program directory.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/window_services.h"
#include "runtime/core/keys.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/tables_support.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

namespace hl = rt::headless;

// Runs the path dialog on a thread of its own, drives it from the test thread through the headless
// calls, and then checks the window, the paths in memory and the saved settings. Kind 1 is the top
// directory for database files, held in Mem.FileDir and saved through AutoPath; kind 2 is the one
// for Lexiscan index files, held in MasIdxPath and saved through WSVars. A run goes from open,
// through typing and pressing, to finish, which waits for the dialog's thread before reading its
// answer.
constexpr char kTitle[] = "Update file path";
constexpr char kNotThere[] = "This path does not exist!\r\nPlease enter a valid path\r\n";

// What a test needs to reach the open window: its handle, the thread running it and the control
// numbers, which are 0 until open fills them in. Properties are read through the handle, so they
// must be read before the dialog is left.
struct Dialog {
    rt::WindowId win{};
    int thread = 0;
    int entry = 0, save = 0, exit = 0, group = 0, prompt = 0, explanation = 0;

    bool saveEnabled() const { return !rt::getProp(win, save, rt::prop::Disable).on(); }
    bool saveIsDefault() const { return rt::getProp(win, save, rt::prop::Default).on(); }
    // Reads the Text property, which the tests use for the group and the prompt. The entry and the
    // explanation are read through value instead.
    std::string shown(int feq) const { return rt::getProp(win, feq, rt::prop::Text).text(); }
    std::string value(int feq) const { return rt::getProp(win, feq, rt::prop::Value).text(); }
    // Waits until the dialog's thread is idle, so the path test and its message box are over
    // before the caller looks. A failed ASSERT here leaves this function alone; the calling test
    // goes on.
    void type(const std::string& path) const {
        ASSERT_TRUE(hl::type(win, entry, path));
        ASSERT_TRUE(hl::waitIdle(thread));
    }
};

class NewPathDialog : public tablestest::TablesTest {
  protected:
    // Mem.Net and the CFG directory are set up before the settings calls, which keeps the settings
    // in the scratch program directory. AutoPath and WSVars are then called in the same order of
    // codes: 1, then 2 with the path to store, then 4.
    void SetUp() override {
        TablesTest::SetUp();
        Mem.Net = sys();
        makeDir("CFG");
        makeDir("data");
        makeDir("index");
        ASSERT_EQ(AutoPath(1), 1);
        // Neither gone nor gone-index is ever created, while data and index are. The dialog
        // therefore opens on a path that fails, and the tests have two real directories to type.
        rt::Str<100> gone = sys("gone");
        ASSERT_EQ(AutoPath(2, 18, gone), 1);
        ASSERT_EQ(AutoPath(4), 1);
        ASSERT_EQ(WSVars(1), 1);
        gone = sys("gone-index");
        ASSERT_EQ(WSVars(2, 44, gone), 1);
        ASSERT_EQ(WSVars(4), 1);
    }
    // The dialog's thread writes result_ in this object, so it must have ended before the fixture
    // is taken down.
    void TearDown() override {
        rt::waitForAllThreads();
        OP_CLOSE(4, TABLE::Control);
        TablesTest::TearDown();
    }

    // NewPath does not return until the dialog is answered, so it needs a thread of its own while
    // the test goes on to press buttons. Setting result_ to -1 first means that a later 0 or 1
    // comes from this run. The last wait lets the opening work finish before properties are read.
    Dialog open(std::uint8_t kind) {
        Dialog d;
        result_ = -1;
        // kind is captured by value because the thread outlives this call. result_ is a member for
        // the same reason, and atomic because two threads use it.
        d.thread = rt::start([this, kind] { result_ = NewPath(kind); });
        d.win = hl::waitForWindow(d.thread, kTitle);
        EXPECT_NE(d.win, rt::WindowId{});
        d.entry = uitest::control(d.win, {}, rt::ControlKind::Entry);
        d.save = uitest::control(d.win, "Save changes");
        d.exit = uitest::control(d.win, "Exit Quillery");
        d.group = uitest::control(d.win, {}, rt::ControlKind::Group);
        d.prompt = uitest::control(d.win, {}, rt::ControlKind::Prompt);
        d.explanation = uitest::control(d.win, {}, rt::ControlKind::Text);
        EXPECT_TRUE(hl::waitIdle(d.thread));
        return d;
    }
    // The dialog's answer once its window has closed and its thread ended.
    int finish() {
        rt::waitForAllThreads();
        return result_.load();
    }
    // Reads the path back through the settings calls and not from Mem.FileDir or MasIdxPath, so a
    // saved path can be told from one that is merely set in memory. Code 3 fills path by
    // reference.
    static std::string stored(std::uint8_t kind) {
        rt::Str<100> path;
        if (kind == 1) {
            AutoPath(1);
            AutoPath(3, 18, path);
        } else {
            WSVars(1);
            WSVars(3, 44, path);
        }
        return path.str();
    }

    std::atomic<int> result_{-1};
};

TEST_F(NewPathDialog, SaysWhatItAsksForAndStartsWithTheSavedPath) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        const char* group;
        const char* prompt;
        const char* explanationStart;
        const char* saved;
    };
    const Case cases[] = {
        {"DatabaseFiles", 1, " Top directory for database files ",
         "Directory under which to place database directory tree",
         "The previously saved path to your data files is no longer valid.", "gone"},
        {"WordIndexFiles", 2, " Top directory for Lexiscan index files",
         "Directory where Lexiscan index files will be created",
         "The previously saved path to your word index files is no longer valid.", "gone-index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both globals are cleared so that the check after the opening proves that the dialog
        // itself put the saved path there.
        Mem.FileDir = "";
        MasIdxPath = "";
        const Dialog d = open(c.kind);
        EXPECT_EQ(d.shown(d.group), c.group);
        EXPECT_EQ(d.shown(d.prompt), c.prompt);
        // rfind with position 0 can match at the very start alone, so a result of 0 means that the
        // text begins with the expected sentence.
        EXPECT_EQ(d.value(d.explanation).rfind(c.explanationStart, 0), 0u) << d.value(d.explanation);
        EXPECT_NE(d.value(d.explanation).find("press TAB to enable the OK button."), std::string::npos);
        EXPECT_EQ(d.value(d.entry), sys(c.saved));
        EXPECT_EQ((c.kind == 1 ? Mem.FileDir : MasIdxPath).str(), sys(c.saved)) << "set at the opening";
        EXPECT_FALSE(d.saveEnabled());
        EXPECT_FALSE(hl::press(d.win, d.save)) << "nothing to save before a path has been tested";
        ASSERT_TRUE(hl::press(d.win, d.exit));
        EXPECT_EQ(finish(), 0);
    }
    EXPECT_TRUE(boxes().empty());
}

// One dialog serves the whole table, so each step starts from the state the step before it left.
// The relative path after an existing one must disable Save again, and index after DATA must keep
// it enabled.
TEST_F(NewPathDialog, LeavingTheEntryTestsThePath) {
    struct Step {
        const char* name;
        std::string typed;
        bool exists;
    };
    // A plain "data" is refused although the directory exists under the program directory, because
    // the path has to be complete. DATA is accepted for data, so letter case does not count.
    const Step steps[] = {
        {"Missing", sys("missing"), false},
        {"Existing", sys("data"), true},
        {"RelativePathNeverExists", "data", false},
        {"FileIsNoDirectory", sys("CFG\\IDX008.TPS"), false},
        {"OtherCaseOfAnExistingOne", sys("DATA"), true},
        {"ExistingAgainAfterExisting", sys("index"), true},
    };
    const Dialog d = open(1);
    // Boxes seen so far. The list of boxes grows over the steps: a good path must leave its length
    // alone and a bad one adds exactly one, giving 1, 1, 2, 3, 3, 3.
    std::size_t shown = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        d.type(s.typed);
        EXPECT_EQ(d.saveEnabled(), s.exists);
        EXPECT_EQ(d.saveIsDefault(), s.exists);
        const auto all = boxes();
        if (s.exists) {
            EXPECT_EQ(all.size(), shown);
        } else {
            ASSERT_EQ(all.size(), shown + 1);
            EXPECT_EQ(all.back().box.title, s.typed);
            EXPECT_EQ(all.back().box.text, kNotThere);
            EXPECT_EQ(rt::getProp(d.win, 0, rt::prop::Focus).num(), d.entry) << "the entry is selected again";
            shown = all.size();
        }
    }
    ASSERT_TRUE(hl::press(d.win, d.exit));
    EXPECT_EQ(finish(), 0);
}

// The cases share one settings store. The second opens with data, saved by the first, and replaces
// it with index.
TEST_F(NewPathDialog, SaveChangesStoresThePathInItsSetting) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        const char* typed;
        bool byEnter;  // the default button
    };
    const Case cases[] = {
        {"DatabaseFilesByTheButton", 1, "data", false},
        {"DatabaseFilesByEnter", 1, "index", true},
        {"WordIndexFiles", 2, "index", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the dialog opens, so that a write to the other kind's setting would show.
        // Kind 1 is paired with 2 and the reverse.
        const std::string otherBefore = stored(c.kind == 1 ? 2 : 1);
        const Dialog d = open(c.kind);
        d.type(sys(c.typed));
        ASSERT_TRUE(d.saveEnabled());
        // Enter is sent to the entry and reaches Save because the tested path made that button the
        // default.
        if (c.byEnter) {
            ASSERT_TRUE(hl::pressKey(d.win, d.entry, rt::key::kEnter));
        } else {
            ASSERT_TRUE(hl::press(d.win, d.save));
        }
        EXPECT_EQ(finish(), 1);
        EXPECT_EQ((c.kind == 1 ? Mem.FileDir : MasIdxPath).str(), sys(c.typed));
        EXPECT_EQ(stored(c.kind), sys(c.typed)) << "saved in the settings record";
        EXPECT_EQ(stored(c.kind == 1 ? 2 : 1), otherBefore) << "the other directory is left alone";
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(NewPathDialog, ExitEscapeOrTheCloseBoxEndTheProgramWithNothingStored) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which lets the table
        // hold the way out of the dialog.
        bool (*leave)(const Dialog&);
    };
    const Case cases[] = {
        {"ExitQuillery", [](const Dialog& d) { return hl::press(d.win, d.exit); }},
        {"Escape", [](const Dialog& d) { return hl::pressKey(d.win, d.entry, rt::key::kEsc); }},
        {"CloseBox", [](const Dialog& d) { return hl::closeBox(d.win); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dialog d = open(1);
        // Save is possible at this point, so the unchanged values below show that leaving discards
        // the typed path and not merely that there was none to save.
        d.type(sys("data"));  // a path that could have been saved
        ASSERT_TRUE(c.leave(d));
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(Mem.FileDir.str(), sys("gone")) << "as the dialog set it at its opening";
        EXPECT_EQ(stored(1), sys("gone"));
    }
}

}  // namespace
