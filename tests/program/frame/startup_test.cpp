// Start-up in a scratch program directory (XDG_DATA_HOME points into it): the directories and the
// settings table of a first start, the upgrade of older stored settings, directory settings that
// have gone (with the path dialog driven headless), and the database that becomes active.

#include "program/frame/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/tables_support.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

namespace hl = rt::headless;

// The box titles and texts are compared whole, so a change of wording in the start-up code has to
// be repeated here. The 3.94 of the title corresponds to the 394 kept in general item 11.
constexpr char kUpgradeTitle[] = "Upgrading to version 3.94";
constexpr char kUpgradeText[] =
    "This new version needs new default values! All window positions, window sizes and list box column "
    "widths will be reset to default!";
constexpr char kPathNotFoundTitle[] = "Path not found!";
constexpr char kDataDirGone[] =
    "The path to your data files cannot be found!\r\nUpdate file path on next screen\r\n";
constexpr char kWordIndexDirGone[] =
    "The path to your word indexing files cannot be found!\r\nUpdate file path on next screen\r\n";

// An environment variable set for one test and put back after it.
class ScopedEnv {
  public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; the fixture
    // passes string literals. The value is copied, because a later setenv may invalidate what
    // getenv returned.
    explicit ScopedEnv(const char* name) : name_(name) {
        // An unset variable leaves old_ without a value, which is different from a variable set to
        // an empty string. The destructor needs the difference to choose between setenv and
        // unsetenv.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // No value removes the variable, while an empty string keeps it set but empty; the program
    // directory cases test the two separately. The method can be const because it changes the
    // environment and not the remembered value.
    void set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The defaulted comparison of Layouts uses this operator and the next one, so both have to be
// declared before it.
bool operator==(const WindowPosition& a, const WindowPosition& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
bool operator==(const ColumnWidths& a, const ColumnWidths& b) {
    // Five is also the count passed to ListCol wherever these tests read or store column widths.
    for (int i = 0; i < 5; ++i)
        if (a.width[i] != b.width[i]) return false;
    return true;
}

// What a start leaves in the working copies of the window layouts: a slot of each set and the
// splitter values of list slot 1, which travel without a list.
struct Layouts {
    WindowPosition first, second;
    ColumnWidths columns;

    // Operation 3 copies out the working copies and loads nothing, so the result shows what the
    // last start left in memory. The three calls fill every member of the otherwise uninitialised
    // struct.
    static Layouts current() {
        Layouts l;
        WindowPos(3, 1, l.first);
        WindowPos2(3, 3, l.second);
        ListCol(3, 1, 0, l.columns, 5);
        return l;
    }
    bool operator==(const Layouts&) const = default;
};

// Reads an item from the working copy without going back to the table. Item 11 is the stored
// version and item 6 the identifier of the default database.
std::int32_t generalItem(std::uint8_t item) {
    // If the call leaves the variable alone, the result is 0 and not an indeterminate value.
    std::int32_t v = 0;
    Konfig(3, item, v);
    return v;
}

// Runs each test against its own program directory, data/quillery under the scratch root. The
// environment guards are members, so they put the variables back when the fixture is destroyed,
// after TearDown has finished.
class StartUp : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        // Set after the base fixture's set-up and before any test calls InitProgram, which derives
        // every directory from this variable.
        xdg_.set(os("data"));
        // Step 2 never reads the current directory; a test that finds it changed has caught a chdir.
        cwd_ = std::filesystem::current_path();
    }
    void TearDown() override {
        // A start may still be running on a thread of its own, so the threads have to end before
        // the tables are closed and the scratch directory is given up.
        rt::waitForAllThreads();
        OP_CLOSE(4, TABLE::Forums, TABLE::Control, TABLE::Neo);
        EXPECT_EQ(std::filesystem::current_path(), cwd_);
        TablesTest::TearDown();
    }

    // The program directory as the globals write it, and paths below it.
    std::string net() const { return os("data/quillery"); }
    // Settings and globals join names with a backslash, even behind a base that has forward
    // slashes, so TEMP is expected as ".../quillery\TEMP". existsBelow uses a forward slash
    // because it asks the host's file system.
    std::string below(const std::string& rel) const { return net() + "\\" + rel; }
    bool existsBelow(const std::string& rel) const { return std::filesystem::exists(net() + "/" + rel); }

    // A start whose settings table is there already, and a clean record of boxes for what follows.
    void startedBefore() {
        // 99 is the result of a first run, so this also checks that no settings table was there
        // yet.
        ASSERT_EQ(InitProgram(), 99);
        // Without the reset, boxes from this start would be counted by the tests that expect none
        // or exactly one.
        hl::reset();
    }

    // What a run of the program before this one stored.
    static void storeVersion(std::int32_t version) {
        // Operation 2 changes the working copy and operation 4 saves it. Both are needed for the
        // next InitProgram to meet the value as a stored one.
        ASSERT_EQ(Konfig(2, 11, version), 1);
        ASSERT_EQ(Konfig(4), 1);
    }
    static void storeDirectory(std::uint8_t item, const std::string& path) {
        rt::Str<100> text = path;
        // The word index directory, item 44, belongs to WSVars; the temporary directory, 17, and
        // the data directory, 18, belong to AutoPath. storedDirectory has to make the same split.
        if (item == 44) {
            ASSERT_EQ(WSVars(2, item, text), 1);
            ASSERT_EQ(WSVars(4), 1);
        } else {
            ASSERT_EQ(AutoPath(2, item, text), 1);
            ASSERT_EQ(AutoPath(4), 1);
        }
    }
    // A directory item as the settings table holds it.
    static std::string storedDirectory(std::uint8_t item) {
        // Operation 1 reloads the working copy before operation 3 reads it. Without that step a
        // value that was changed but not saved would pass as stored.
        rt::Str<100> text;
        if (item == 44) {
            WSVars(1);
            WSVars(3, item, text);
        } else {
            AutoPath(1);
            AutoPath(3, item, text);
        }
        return text.str();
    }
    // Reloads first, as storedDirectory does, so the working copy is replaced as a side effect.
    // Tests that check both copies therefore call generalItem before this.
    static std::int32_t storedGeneralItem(std::uint8_t item) {
        Konfig(1);
        return generalItem(item);
    }

    ScopedEnv xdg_{"XDG_DATA_HOME"};
    ScopedEnv home_{"HOME"};
    std::filesystem::path cwd_;
};

// ---------------------------------------------------------------------------------------------
// The program directory

TEST_F(StartUp, ProgramDirectoryFollowsXdgDataHomeElseHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // Trailing slashes go before "/quillery" is added: "/srv/xdg//" becomes "/srv/xdg", and "/"
    // becomes empty, which gives "/quillery". An empty or relative XDG_DATA_HOME counts as unset,
    // and HOME with ".local/share" takes its place.
    const Case cases[] = {
        {"AbsoluteXdgDataHome", "/srv/xdg", "/home/u", "/srv/xdg/quillery"},
        {"TrailingSlashesDropped", "/srv/xdg//", "/home/u", "/srv/xdg/quillery"},
        {"RelativeXdgDataHomeIsIgnored", "srv/xdg", "/home/u", "/home/u/.local/share/quillery"},
        {"EmptyXdgDataHome", "", "/home/u/", "/home/u/.local/share/quillery"},
        {"NoXdgDataHome", std::nullopt, "/home/u", "/home/u/.local/share/quillery"},
        {"RootAsXdgDataHome", "/", "/home/u", "/quillery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set anew for each case within one process, so ProgramDirectory has to
        // read the environment on every call and must not keep an earlier answer.
        xdg_.set(c.xdg);
        home_.set(c.home);
        EXPECT_EQ(ProgramDirectory(), c.expected);
    }
    EXPECT_FALSE(std::filesystem::exists("/srv/xdg/quillery")) << "nothing is created";
}

TEST_F(StartUp, FirstStartCreatesTheDirectoriesAndTheSettingsTable) {
    xdg_.set(os("new/xdg"));  // its parents are missing too
    NextTask(12);             // a job counted open before the start
    // InitProgram returns 99 for a first run, 1 for a later start that went through and 0 when the
    // start was stopped.
    ASSERT_EQ(InitProgram(), 99);

    const std::string program = os("new/xdg/quillery");
    EXPECT_EQ(Mem.Net.str(), program);
    EXPECT_EQ(Mem.TempDir.str(), program + "\\TEMP");
    EXPECT_EQ(Mem.FileDir.str(), program);
    EXPECT_EQ(MasIdxPath.str(), program);
    for (const char* rel : {"CFG", "CFG/IDX008.TPS", "TEMP"}) {
        EXPECT_TRUE(std::filesystem::exists(program + "/" + rel)) << rel;
    }
    EXPECT_TRUE(std::filesystem::is_directory(program + "/TEMP"));
    // A first start has no database to activate, so the name, directory and number of the active
    // one stay empty.
    EXPECT_TRUE(Mem.Dirnamn.blank());
    EXPECT_TRUE(Mem.Description.blank());
    EXPECT_EQ(Mem.ForumNumber, 0u);
    EXPECT_EQ(NextTask(13), 0) << "the open-job counter was lowered";
    // The working copy is checked first, because the next line reloads it from the table and would
    // hide a difference between the two.
    EXPECT_EQ(generalItem(11), 394);
    EXPECT_EQ(storedGeneralItem(11), 394) << "saved";
    EXPECT_EQ(storedDirectory(17), program + "\\TEMP");
    EXPECT_EQ(storedDirectory(18), program);
    EXPECT_EQ(storedDirectory(44), program);
    EXPECT_TRUE(boxes().empty());

    EXPECT_EQ(InitProgram(), 1) << "the second start is no first run";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(StartUp, AProgramDirectoryThatCannotBeHadStopsTheStart) {
    // A regular file takes the place of a parent directory, so creating "file/xdg" below it has to
    // fail.
    writeFile("file", 3);
    struct Case {
        const char* name;
        std::string xdg;
    };
    // In the second case the 90 letters and the nine characters of "/quillery" make 99 before the
    // scratch path in front is counted, which is too much for the 100 characters of a directory
    // setting.
    const Case cases[] = {
        {"AFileInTheWay", os("file/xdg")},
        {"LongerThanTheDirectorySettingsHold", os(std::string(90, 'd'))},
        {"ACharacterOutsideTheCodePage", os("\xe6\x97\xa5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the box of the previous case, so that exactly one box is expected each time.
        hl::reset();
        xdg_.set(c.xdg);
        EXPECT_EQ(InitProgram(), 0);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].box.title, "Program Directory");
        EXPECT_NE(shown[0].box.text.find("Quillery will end."), std::string::npos) << shown[0].box.text;
        EXPECT_FALSE(std::filesystem::exists(c.xdg + "/quillery/CFG"));
    }
}

// ---------------------------------------------------------------------------------------------
// Settings of an older version

TEST_F(StartUp, AnOlderStoredVersionResetsTheWindowLayouts) {
    struct Case {
        const char* name;
        std::int32_t stored;
        bool upgraded;
    };
    // The limit lies between 392 and 393: 392 and 0 reset the layouts, 393 and 400 leave them
    // alone. A stored 0 is an old version here and no first run, because the settings table
    // exists.
    const Case cases[] = {
        {"Version392", 392, true},
        {"VersionZeroWithASettingsTableIsNoFirstRun", 0, true},
        {"Version393KeepsThem", 393, false},
        {"ANewerVersionKeepsThem", 400, false},
    };
    startedBefore();
    // The defaults are taken from a real first start and not written out here, so the test still
    // holds when the default sizes change.
    const Layouts defaults = Layouts::current();
    Layouts moved = defaults;
    moved.first = {10, 20, 300, 200};
    moved.second = {30, 40, 250, 150};
    moved.columns = {{11, 22, 33, 44, 55}};
    // If a moved layout happened to equal its default, the checks below could not tell a reset
    // from layouts that were kept.
    ASSERT_FALSE(moved.first == defaults.first);
    ASSERT_FALSE(moved.second == defaults.second);
    ASSERT_FALSE(moved.columns == defaults.columns);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run of that version moved a window of each set and a list's columns and saved them.
        ASSERT_EQ(WindowPos(2, 1, moved.first), 1);
        // Stored again for every case, because an upgrade puts the defaults back; the 393 case
        // would otherwise begin with layouts already reset by the case before it.
        ASSERT_EQ(WindowPos2(2, 3, moved.second), 1);
        ASSERT_EQ(ListCol(2, 1, 0, moved.columns, 5), 1);
        ASSERT_EQ(WindowPos(4), 1);
        ASSERT_EQ(WindowPos2(4), 1);
        ASSERT_EQ(ListCol(4), 1);
        // The previous start left 394 in the table, so the old version has to be written back
        // before each start.
        storeVersion(c.stored);
        hl::reset();

        EXPECT_EQ(InitProgram(), 1);
        const auto shown = boxes();
        if (c.upgraded) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].box.title, kUpgradeTitle);
            EXPECT_EQ(shown[0].box.text, kUpgradeText);
            EXPECT_TRUE(Layouts::current() == defaults);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(Layouts::current() == moved);
        }
        // Every start ends with 394, whatever was stored. That holds for the newer 400 too, which
        // is lowered although no upgrade box appears.
        EXPECT_EQ(generalItem(11), 394);
        EXPECT_EQ(storedGeneralItem(11), 394);
    }
}

// ---------------------------------------------------------------------------------------------
// Directory settings

TEST_F(StartUp, ATemporaryDirectoryThatIsNotThereIsReplacedAndStored) {
    struct Case {
        const char* name;
        std::string stored;
        bool replaced;
    };
    startedBefore();
    makeDir("own-temp");
    // Only an absolute path to an existing directory is kept. "." exists but is relative, and
    // IDX008.TPS exists since the first start but is a file, so both are replaced.
    const Case cases[] = {
        {"RelativeEvenWhereItExists", ".", true},
        {"Missing", sys("gone"), true},
        {"Blank", "", true},
        {"AFileIsNoDirectory", below("CFG\\IDX008.TPS"), true},
        {"ExistingElsewhere", sys("own-temp"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeDirectory(17, c.stored);
        // An earlier case may have created TEMP. Removing it makes its presence after the start
        // show whether this start created it.
        std::filesystem::remove_all(net() + "/TEMP");
        EXPECT_EQ(InitProgram(), 1);
        const std::string expected = c.replaced ? below("TEMP") : c.stored;
        EXPECT_EQ(Mem.TempDir.str(), expected);
        EXPECT_EQ(existsBelow("TEMP"), c.replaced) << "created only when replaced";
        EXPECT_EQ(storedDirectory(17), expected);
        // The temporary directory is replaced without a word, unlike the data and word index
        // directories, whose loss brings up a box and a dialog.
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(StartUp, ATopDirectoryStoredElsewhereIsTakenWhenItExists) {
    struct Case {
        const char* name;
        std::uint8_t item;
    };
    startedBefore();
    makeDir("elsewhere");
    const Case cases[] = {{"DataFiles", 18}, {"WordIndexFiles", 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory on disk is "elsewhere". The globals are expected to keep the stored
        // spelling "ELSEWHERE", not the one found on disk.
        storeDirectory(c.item, sys("ELSEWHERE"));  // found whatever its case
        EXPECT_EQ(InitProgram(), 1);
        EXPECT_EQ(Mem.FileDir.str(), c.item == 18 ? sys("ELSEWHERE") : net());
        EXPECT_EQ(MasIdxPath.str(), c.item == 44 ? sys("ELSEWHERE") : net());
        EXPECT_TRUE(boxes().empty());
        // Puts the item back so that the next case moves only one directory; the word index case
        // expects Mem.FileDir to be the program directory again.
        storeDirectory(c.item, net());
    }
}

TEST_F(StartUp, ATopDirectoryThatHasGoneIsAskedForAgain) {
    struct Case {
        const char* name;
        std::uint8_t item;
        const char* text;
        bool save;  // else "Exit Quillery"
    };
    // Each exit case leaves its missing directory stored, so the save case for the same item has
    // to follow directly. With another item next, two directories would be missing at once and the
    // count of one box would fail.
    const Case cases[] = {
        {"DataFilesExit", 18, kDataDirGone, false},
        {"DataFilesSaved", 18, kDataDirGone, true},
        {"WordIndexFilesExit", 44, kWordIndexDirGone, false},
        {"WordIndexFilesSaved", 44, kWordIndexDirGone, true},
    };
    startedBefore();
    makeDir("new-top");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeDirectory(c.item, sys("gone"));
        hl::reset();

        // -1 is none of the results of InitProgram expected here, so a start that has not finished
        // cannot be taken for one that was stopped with 0.
        std::atomic<int> result{-1};
        // InitProgram waits inside the path dialog until it is answered, so it runs on its own
        // thread while the test operates the dialog.
        const int thread = rt::start([&result] { result = InitProgram(); });
        const rt::WindowId win = hl::waitForWindow(thread, "Update file path");
        ASSERT_NE(win, rt::WindowId{});
        ASSERT_TRUE(hl::waitIdle(thread));
        {
            // Read while the dialog is still open, which shows that the message came first and was
            // not added after the answer.
            const auto shown = boxes();
            ASSERT_EQ(shown.size(), 1u) << "told before the dialog opens";
            EXPECT_EQ(shown[0].box.title, kPathNotFoundTitle);
            EXPECT_EQ(shown[0].box.text, c.text);
        }
        if (c.save) {
            ASSERT_TRUE(hl::type(win, uitest::control(win, {}, rt::ControlKind::Entry), sys("new-top")));
            // The typed path has to be taken in before the button is pressed, or the dialog could
            // save the old text.
            ASSERT_TRUE(hl::waitIdle(thread));
            ASSERT_TRUE(hl::press(win, uitest::control(win, "Save changes")));
        } else {
            ASSERT_TRUE(hl::press(win, uitest::control(win, "Exit Quillery")));
        }
        // InitProgram has to return before its result, the globals and the stored settings are
        // looked at.
        rt::waitForAllThreads();

        if (c.save) {
            EXPECT_EQ(result.load(), 1);
            EXPECT_EQ(storedDirectory(c.item), sys("new-top"));
            EXPECT_EQ(MasIdxPath.str(), c.item == 44 ? sys("new-top") : net());
            EXPECT_EQ(Mem.FileDir.str(), c.item == 18 ? sys("new-top") : net());
            EXPECT_EQ(generalItem(11), 394) << "the start went on to its end";
            // Otherwise "new-top" would remain the data directory, and the later word index save
            // case, which expects Mem.FileDir to be the program directory, would fail.
            storeDirectory(c.item, net());
        } else {
            EXPECT_EQ(result.load(), 0);
            EXPECT_EQ(boxes().size(), 1u) << "the dialog's cancellation needs no box of its own";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The default database

struct Database {
    std::uint32_t id;
    std::uint32_t dirNumber;
    const char* description;
    // Says what the test puts on disk under the directory's name. The default lets a case with an
    // ordinary directory leave the field out.
    enum Dir { Present, PresentInLowerCase, Missing, AFile } dir = Present;
};

// A Forums record with every field that activation takes distinct from the others'.
ForumsBuffer recordOf(const Database& d) {
    // Ignores the dir field, so a database expected as active may be given with any state of its
    // directory.
    ForumsBuffer r{};
    r.ID = d.id;
    r.DIRNUMBER = d.dirNumber;
    r.DESCRIPTION = d.description;
    // Directory 19 gives TYPE 2 and DUMMY 2, directory 12 gives 1 and 1. TYPE stays within 1 to 3
    // and DUMMY within 1 to 2, so neither can equal the 9 that setActiveBefore puts in place.
    r.TYPE = static_cast<std::uint8_t>(1 + d.dirNumber % 3);
    r.DUMMY = static_cast<std::uint8_t>(d.dirNumber % 2 + 1);
    r.PERSONID = d.id + 1000;
    r.WORDLISTINDEXNEEDSUPDATE = static_cast<std::int32_t>(d.dirNumber) * 10;
    return r;
}

class DefaultDatabase : public StartUp {
  protected:
    void SetUp() override {
        StartUp::SetUp();
        // A first start creates the program directory and the settings table that the tests below
        // write to.
        startedBefore();
    }

    // Lists the databases in this file order and lays out their directories.
    void list(const std::vector<Database>& databases) {
        OP_CLOSE(1, TABLE::Forums);
        for (const Database& d : databases) {
            // Forums.add stores what is in the global buffer FOR, so the buffer is filled anew for
            // each record. The order of these calls is the file order that the tests rely on.
            FOR = recordOf(d);
            Forums.add();
            ASSERT_EQ(rt::errorCode(), 0) << d.description;
            const std::string dir = net() + "/F" + std::to_string(d.dirNumber);
            switch (d.dir) {
                case Database::Present:
                    std::filesystem::create_directories(dir);
                    break;
                case Database::PresentInLowerCase:
                    std::filesystem::create_directories(net() + "/f" + std::to_string(d.dirNumber));
                    break;
                case Database::Missing:
                    break;
                case Database::AFile:
                    // writeFile takes a path relative to the scratch root, so this names the same
                    // place as dir. A file there must not count as the database's directory.
                    writeFile("data/quillery/F" + std::to_string(d.dirNumber), 1);
                    break;
            }
        }
        // Ends the use of the table begun at the top, so that the reference count checked after
        // OpenDefaultDatabase does not include this helper's own.
        OP_CLOSE(0, TABLE::Forums);
    }

    // An active database that must stay untouched when none can be activated.
    static void setActiveBefore() {
        // These values differ from everything recordOf produces for the databases used here, so
        // any field that activation writes, or leaves out, shows up.
        Mem.Description = "Before";
        Mem.Dirnamn = "F1";
        Mem.ForumNumber = 7;
        Mem.ForumCheck = 9;
        Mem.ForumType = 9;
        Mem.PersonID = 77;
        Mem.WordListIndexNeedsUpdate = -5;
    }
    static void expectActive(const ForumsBuffer& r) {
        EXPECT_EQ(Mem.Description.str(), r.DESCRIPTION.str());
        EXPECT_EQ(Mem.Dirnamn.str(), "F" + std::to_string(r.DIRNUMBER));
        EXPECT_EQ(Mem.ForumNumber, r.ID);
        EXPECT_EQ(Mem.ForumCheck, r.DUMMY);
        EXPECT_EQ(Mem.ForumType, r.TYPE);
        EXPECT_EQ(Mem.PersonID, r.PERSONID);
        EXPECT_EQ(Mem.WordListIndexNeedsUpdate, r.WORDLISTINDEXNEEDSUPDATE);
    }
    // The description and directory name are left out on purpose: a failed attempt has already
    // overwritten them. After trying Zeta without a directory they read "Zeta" and "F19", while
    // the number is still 7.
    static void expectNothingElseChanged() {
        EXPECT_EQ(Mem.ForumNumber, 7u);
        EXPECT_EQ(Mem.ForumCheck, 9);
        EXPECT_EQ(Mem.ForumType, 9);
        EXPECT_EQ(Mem.PersonID, 77u);
        EXPECT_EQ(Mem.WordListIndexNeedsUpdate, -5);
    }
};

TEST_F(DefaultDatabase, TheDefaultElseTheFirstListedWhoseDirectoryExists) {
    // File order is neither identifier, directory nor name order.
    const Database zeta{300009, 19, "Zeta"};
    const Database alpha{300002, 12, "Alpha"};
    const Database mid{300005, 15, "Mid"};
    struct Case {
        const char* name;
        std::vector<Database> listed;
        std::uint32_t defaultId;
        std::optional<Database> active;  // none: OpenDefaultDatabase returns 1
    };
    // With Zeta, Alpha, Mid in the file, a search by identifier, directory number or name would
    // begin with Alpha, so expecting Zeta proves file order. The lower-case entry still expects
    // "F19" as the directory name, although "f19" is on disk.
    const Case cases[] = {
        {"TheDefault", {zeta, alpha, mid}, 300005, mid},
        {"NoDefaultTheFirstListed", {zeta, alpha, mid}, 0, zeta},
        {"DefaultNotListed", {zeta, alpha, mid}, 123456, zeta},
        {"DefaultsDirectoryGone", {zeta, alpha, {300005, 15, "Mid", Database::Missing}}, 300005, zeta},
        {"FirstListedWithoutDirectoryPassedOver",
         {{300009, 19, "Zeta", Database::Missing}, {300002, 12, "Alpha", Database::AFile}, mid},
         0,
         mid},
        {"DirectoryFoundWhateverItsCase", {{300009, 19, "Zeta", Database::PresentInLowerCase}}, 0, zeta},
        {"NoneListed", {}, 300005, std::nullopt},
        {"NoDirectoryExists",
         {{300009, 19, "Zeta", Database::Missing}, {300005, 15, "Mid", Database::Missing}},
         300005,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same identifiers, and NoneListed needs an empty table, so no record
        // of the previous case may be left. The directories are removed below for the same reason,
        // in both spellings.
        OP_CLOSE(3, TABLE::Forums);
        for (int n : {12, 15, 19}) {
            std::filesystem::remove_all(net() + "/F" + std::to_string(n));
            std::filesystem::remove_all(net() + "/f" + std::to_string(n));
        }
        list(c.listed);
        std::int32_t defaultId = static_cast<std::int32_t>(c.defaultId);
        ASSERT_EQ(Konfig(2, 6, defaultId), 1);
        ASSERT_EQ(Konfig(4), 1);
        // Comes last before the call, so each global has a known value that only
        // OpenDefaultDatabase can have changed.
        setActiveBefore();

        // The result is 0 when a database was activated and 1 when none could be, the reverse of
        // TryActivateDatabase, which returns true on success.
        EXPECT_EQ(OpenDefaultDatabase(), c.active ? 0 : 1);
        if (c.active) {
            expectActive(recordOf(*c.active));
        } else {
            expectNothingElseChanged();
            if (c.listed.empty()) {
                EXPECT_EQ(Mem.Description.str(), "Before");
                EXPECT_EQ(Mem.Dirnamn.str(), "F1");
            } else {
                // In NoDirectoryExists the default, Mid, fails, and the walk through the list
                // passes Zeta and ends at Mid again, so Mid's name is left behind. With an empty
                // list nothing is tried and "Before" remains.
                EXPECT_EQ(Mem.Description.str(), c.listed.back().description) << "the last one tried";
            }
        }
        // Falling back to another database does not change the setting: with 123456 stored and
        // Zeta activated, item 6 still holds 123456 in the working copy and in the table.
        EXPECT_EQ(generalItem(6), static_cast<std::int32_t>(c.defaultId));
        EXPECT_EQ(storedGeneralItem(6), static_cast<std::int32_t>(c.defaultId)) << "never written";
        EXPECT_EQ(TableReferenceCount(TABLE::Forums), 0) << "closed again";
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(DefaultDatabase, TryActivateDatabaseTakesTheCurrentRecordOnlyWhenItsDirectoryExists) {
    struct Case {
        const char* name;
        Database database;
        bool activated;
    };
    // The loop removes no directories between cases, so each case has a directory number of its
    // own: 12, 15, 19 and 21.
    const Case cases[] = {
        {"Present", {300002, 12, "Alpha"}, true},
        {"PresentInLowerCase", {300005, 15, "Mid", Database::PresentInLowerCase}, true},
        {"Missing", {300009, 19, "Zeta", Database::Missing}, false},
        {"AFile", {300011, 21, "Omega", Database::AFile}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list({c.database});
        setActiveBefore();
        // TryActivateDatabase works on the record in FOR, which list() has used as well, so the
        // buffer is set explicitly just before the call.
        FOR = recordOf(c.database);
        EXPECT_EQ(TryActivateDatabase(), c.activated);
        if (c.activated) {
            expectActive(FOR);
        } else {
            // The name and directory are written before the directory is checked, so a failed
            // attempt at Omega leaves "Omega" and "F21" while the other fields keep their old
            // values.
            EXPECT_EQ(Mem.Description.str(), c.database.description);
            EXPECT_EQ(Mem.Dirnamn.str(), "F" + std::to_string(c.database.dirNumber));
            expectNothingElseChanged();
        }
        EXPECT_TRUE(boxes().empty());
    }
}

}  // namespace
