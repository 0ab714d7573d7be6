// The windows of the database list: the selection list, the forum form and the mail database
// form, driven headless by the events a user causes, on lists and databases written through the
// tables.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_services.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace dblisttest;
using namespace database_list_detail;
namespace hl = rt::headless;

// Field 0 stands for the window itself, so text(win, 0) reads the title; other numbers name a
// control. The default property is the text; callers pass Value for the contents of an entry and
// Tip for its hint.
std::string text(rt::WindowId win, int feq, int p = rt::prop::Text) {
    return rt::getProp(win, feq, p).text();
}
bool on(rt::WindowId win, int feq, int p) { return rt::getProp(win, feq, p).on(); }

// Rows come in the order the list shows them, so comparing a column also checks the sort. Cells
// count from 0, and at() throws on a row too short for the cell asked for.
std::vector<std::string> column(rt::WindowId win, int feq, std::size_t cell) {
    std::vector<std::string> out;
    for (const rt::RowView& r : rt::listRows(win, feq)) out.push_back(r.cells.at(cell).text);
    return out;
}

// Until the window's thread waits for the next event, or the window has closed.
void settle(int thread, rt::WindowId win) {
    // Closure is tested first, since a closed window has no further event to wait for. The zero
    // timeout makes waitIdle a single look at the thread, and waitFor does the repeating.
    EXPECT_TRUE(
        hl::waitFor([&] { return !rt::isOpen(win) || hl::waitIdle(thread, std::chrono::milliseconds(0)); }));
}

// Looks through the recorded boxes, not just the last one. The looping tests that use it call
// hl::reset() before each case, so that a box of one case does not answer for the next.
bool anyBoxSays(const std::string& part) {
    for (const auto& b : hl::messageBoxes()) {
        if (b.box.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// The self-description of directory `dir`, read through the table.
std::vector<DbRefBuffer> selfDescription(const std::string& dir) {
    // Mem.Dirnamn decides which database's file the table opens, so it is changed before the open
    // and put back after the close. Without the restore, later steps would work on `dir` and the
    // checks that F1 stays active would fail.
    const rt::Str<254> active = Mem.Dirnamn;
    Mem.Dirnamn = dir;
    std::vector<DbRefBuffer> out;
    OP_CLOSE(1, TABLE::DbRef);
    DbRef.set();
    // Each row is copied out of the shared buffer REF, which the next read overwrites. Any error
    // ends the loop, the normal end of the table included, so an empty file gives an empty vector.
    for (DbRef.next(); rt::errorCode() == 0; DbRef.next()) out.push_back(REF);
    OP_CLOSE(0, TABLE::DbRef);
    Mem.Dirnamn = active;
    return out;
}

// Works like selfDescription, on the Person table and its buffer PER. A test that holds Person
// open itself gives it back before calling this, because the directory changes here.
std::vector<PersonBuffer> persons(const std::string& dir) {
    const rt::Str<254> active = Mem.Dirnamn;
    Mem.Dirnamn = dir;
    std::vector<PersonBuffer> out;
    OP_CLOSE(1, TABLE::Person);
    Person.set();
    for (Person.next(); rt::errorCode() == 0; Person.next()) out.push_back(PER);
    OP_CLOSE(0, TABLE::Person);
    Mem.Dirnamn = active;
    return out;
}

// Base of the three window fixtures. It starts from two listed databases, one of each kind, with
// the forum F1 active; tests count on these two rows when they expect databases() to be 2 or a new
// directory to be numbered from 3.
class FormsTest : public DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        makeDir("data/F1");
        makeDir("data/F2");
        // The arguments are identifier, name, directory number, kind (1 forum, 2 mail) and the
        // optional no-import flag. Home is thus a mail database in F2 with import disallowed,
        // while CIS:GARDEN allows it.
        addDatabase(11, "CIS:GARDEN", 1, 1);
        addDatabase(12, "Home", 2, 2, 1);
        Mem.Dirnamn = "F1";  // the active database
        Mem.ForumNumber = 11;
    }
    // A failed ASSERT can leave a window open with its thread still running, so windows are closed
    // before the base fixture takes its own state down.
    void TearDown() override {
        uitest::closeAll();
        DatabaseListTest::TearDown();
    }
};

// ---------------------------------------------------------------------------------------------
// SelectForum

struct Chosen {
    // Written by the window's thread and read by the test's thread, hence atomic. The value -1 is
    // neither of the results the tests expect, so it shows a call that has not returned.
    std::atomic<int> result{-1};
    std::atomic<int> response{-1};
    // These are plain fields filled in through references on the window's thread. They may be read
    // only after rt::waitForAllThreads().
    std::uint32_t id = 0;
    rt::Str<100> name;
    std::uint8_t kind = 0;
};

class SelectForumTest : public FormsTest {
  protected:
    // The windows go first, while the clock a test has set still holds; then the real clock
    // returns, so the set day does not reach the next test.
    void TearDown() override {
        FormsTest::TearDown();
        rt::setTestClock(std::nullopt);
    }
    // Runs the modal SelectForum on a thread of its own, since it returns only when the window
    // ends, and hands back the window once it waits for input. `c` is captured by reference and
    // must outlive that thread.
    rt::WindowId open(std::uint8_t filter, Chosen& c) {
        thread_ = rt::start([this, filter, &c] {
            FOR = ForumsBuffer{};
            c.result = SelectForum(filter, c.name, c.id, c.kind);
            // GlobalResponse is taken straight after the call, on the same thread, before other
            // code can set it.
            c.response = GlobalResponse;
        });
        const rt::WindowId win = hl::waitForWindow(thread_);
        EXPECT_TRUE(hl::waitIdle(thread_));
        return win;
    }
    void idle() { EXPECT_TRUE(hl::waitIdle(thread_)); }
    int thread_ = 0;
};

TEST_F(SelectForumTest, TitleHeaderAndInsertButtonFollowTheFilter) {
    struct Case {
        const char* name;
        std::uint8_t filter;
        std::string title;
        std::string header;
        bool insert;
        std::vector<std::string> rows;
    };
    // Filter 0 shows both databases and counts them in the title, and has no insert button.
    // Filters 1 and 2 keep the rows of that kind, so each leaves one of the two.
    const Case cases[] = {
        {"every database", 0, " Database Selection [2]", "", false, {"CIS:GARDEN", "Home"}},
        {"forums", 1, " Forum Database Selection ", "List of Forum databases", true, {"CIS:GARDEN"}},
        {"mail", 2, " Mail Database Selection ", "List of mail databases", true, {"Home"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chosen chosen;
        const rt::WindowId win = open(c.filter, chosen);
        EXPECT_EQ(text(win, 0), c.title);
        EXPECT_EQ(text(win, kSelHeader), c.header);
        EXPECT_EQ(on(win, kSelInsert, rt::prop::Hide), !c.insert);
        EXPECT_EQ(column(win, kSelList, 0), c.rows);
        EXPECT_EQ(rt::getProp(win, 0, rt::prop::MinWidth).num(), 180);
        EXPECT_EQ(rt::getProp(win, 0, rt::prop::MinHeight).num(), 85);
        // Esc cancels: SelectForum returns 0 with response 2, against 1 and 1 when a row is
        // chosen. The thread must have ended before `chosen` is read and goes out of scope.
        ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
        rt::waitForAllThreads();
        EXPECT_EQ(chosen.result.load(), 0);
        EXPECT_EQ(chosen.response.load(), 2);
    }
}

TEST_F(SelectForumTest, RowsShowDirectoryCountAndFlags) {
    Chosen chosen;
    const rt::WindowId win = open(0, chosen);
    const std::vector<rt::RowView> rows = rt::listRows(win, kSelList);
    ASSERT_EQ(rows.size(), 2u);
    // The list starts sorted by name, so CIS:GARDEN is rows[0] and Home rows[1]. Cell 4 shows the
    // reverse of NOIMPORT: Home was added with the flag 1 and reads "No".
    EXPECT_EQ(rows[1].cells.at(1).text, "F2");
    EXPECT_EQ(rows[1].cells.at(3).text, "Yes");
    EXPECT_EQ(rows[1].cells.at(4).text, "No");
    EXPECT_EQ(rows[0].cells.at(4).text, "Yes");
    // The window writes `chosen` as it ends: end it while `chosen` lives.
    ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
    rt::waitForAllThreads();
}

TEST_F(SelectForumTest, EnterAndDoubleClickReturnTheCurrentRow) {
    for (bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "Enter");
        Chosen chosen;
        const rt::WindowId win = open(0, chosen);
        // chooseRow counts from 1, unlike the vector of listRows, so 2 is Home. The wait lets the
        // window take in the new selection before the key or the double click acts on it.
        ASSERT_TRUE(hl::chooseRow(win, kSelList, 2));
        idle();
        if (doubleClick) {
            ASSERT_TRUE(hl::doubleClickRow(win, kSelList, 2));
        } else {
            ASSERT_TRUE(hl::pressKey(win, kSelList, rt::key::kEnter));
        }
        rt::waitForAllThreads();
        EXPECT_EQ(chosen.result.load(), 1);
        EXPECT_EQ(chosen.response.load(), 1);
        EXPECT_EQ(chosen.id, 12u);
        EXPECT_EQ(chosen.name.str(), "Home");
        EXPECT_EQ(chosen.kind, 2);
    }
}

TEST_F(SelectForumTest, TypingPositionsTheList) {
    // A third row after Home means that 'H' has to stop in the middle of the list: CIS:GARDEN,
    // Home, Zeta gives row 2, neither the first nor the last.
    addDatabase(13, "Zeta", 3, 1);
    // The type-ahead text is the process's: a day of its own starts a text of this test's keys.
    rt::setTestClock(rt::TestClock{80000, 100});
    Chosen chosen;
    const rt::WindowId win = open(0, chosen);
    ASSERT_TRUE(hl::pressKey(win, kSelList, 'H'));
    idle();
    EXPECT_EQ(rt::getProp(win, kSelList, rt::prop::Selected).num(), 2);
    ASSERT_TRUE(hl::pressKey(win, kSelList, rt::key::kEnter));
    rt::waitForAllThreads();
    EXPECT_EQ(chosen.id, 12u);
}

TEST_F(SelectForumTest, DirectoryTabSortsByNumberAndTakesTypedNumbers) {
    addDatabase(13, "Alpha", 3, 1);
    // A different day from the one in the test above, so that an 'H' typed there is not the start
    // of the text typed here.
    rt::setTestClock(rt::TestClock{79000, 100});
    Chosen chosen;
    const rt::WindowId win = open(0, chosen);
    EXPECT_EQ(column(win, kSelList, 0), (std::vector<std::string>{"Alpha", "CIS:GARDEN", "Home"}));
    // The tab changes the order of the rows, not just the columns. By name, Alpha in F3 comes
    // first and row 2 is CIS:GARDEN; by directory the order is F1, F2, F3 and row 2 is Home.
    ASSERT_TRUE(hl::chooseTab(win, kSelSheet, kSelByDir));
    idle();
    EXPECT_EQ(column(win, kSelList, 1), (std::vector<std::string>{"F1", "F2", "F3"}));
    // The two keys build one search text: "F" fits each of the three rows, and "F2" leaves only
    // row 2. Enter then returns identifier 12, which proves that the row was found in the
    // directory order.
    ASSERT_TRUE(hl::pressKey(win, kSelList, 'F'));
    ASSERT_TRUE(hl::pressKey(win, kSelList, '2'));
    idle();
    EXPECT_EQ(rt::getProp(win, kSelList, rt::prop::Selected).num(), 2);
    ASSERT_TRUE(hl::pressKey(win, kSelList, rt::key::kEnter));
    rt::waitForAllThreads();
    EXPECT_EQ(chosen.id, 12u);
}

TEST_F(SelectForumTest, PopupWritesImportFlagOnlyOnChange) {
    const std::string file = os("CFG/IDX002.TPS");
    struct Case {
        const char* name;
        int row;
        int choice;  // 1 allow, 2 disallow
        std::uint32_t id;
        std::uint8_t noImport;
        bool written;
    };
    // The cases build on each other and must keep their order, as the list is not reset between
    // them. The first sets the flag of 11 to 1, which is why the dismissed popup at the end still
    // expects 1; the third clears the flag of 12, which the second needs set.
    const Case cases[] = {
        {"disallow an allowed one", 1, 2, 11, 1, true},
        {"disallow a disallowed one", 2, 2, 12, 1, false},
        {"allow a disallowed one", 2, 1, 12, 0, true},
        {"dismissed", 1, 0, 11, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chosen chosen;
        const rt::WindowId win = open(0, chosen);
        ASSERT_TRUE(hl::chooseRow(win, kSelList, c.row));
        idle();
        // The list is written ahead into its log first: both files are backdated and watched.
        const auto before = std::filesystem::last_write_time(file) - std::chrono::hours(1);
        for (const std::string& f : {file, file + "-wal"}) {
            if (std::filesystem::exists(f)) std::filesystem::last_write_time(f, before);
        }
        // A log file that first appears after the backdating carries a current time and counts as
        // a change too. Either file is enough, because a write may so far have reached only the
        // log.
        const auto changed = [&] {
            for (const std::string& f : {file, file + "-wal"}) {
                if (std::filesystem::exists(f) && std::filesystem::last_write_time(f) != before) return true;
            }
            return false;
        };
        // The answer is set before the right click, because the popup is shown and answered while
        // that click is handled. 0 stands for a popup closed without a choice.
        hl::answerPopup(c.choice);
        ASSERT_TRUE(hl::pressKey(win, kSelList, rt::key::kMouseRight));
        idle();
        ASSERT_FALSE(hl::popups().empty());
        EXPECT_EQ(hl::popups().back().menu.menu, "Allow import|Disallow import");
        // This has to be checked while the window is still open: closing it could write to the
        // files for other reasons and blur the result.
        EXPECT_EQ(changed(), c.written);
        // c.row counts from 1 and the vector from 0. The list must already show the new flag
        // without being reopened.
        EXPECT_EQ(column(win, kSelList, 4)[static_cast<std::size_t>(c.row) - 1], c.noImport ? "No" : "Yes");
        ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
        rt::waitForAllThreads();
        EXPECT_EQ(database(c.id).NOIMPORT, c.noImport);
    }
}

TEST_F(SelectForumTest, InsertAddsThroughItsFormAndReloads) {
    struct Case {
        const char* name;
        std::uint8_t filter;
        std::string title;
        std::string added;
        std::uint8_t type;
    };
    const Case cases[] = {
        {"forum", 1, " Add New Forum", "CIS:NEW", 1},
        {"mail", 2, "Add New Mail Database", "Office", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chosen chosen;
        const rt::WindowId win = open(c.filter, chosen);
        ASSERT_TRUE(hl::press(win, kSelInsert));
        // The form runs on the same thread as the list, so the title is what tells the two windows
        // apart.
        const rt::WindowId form = hl::waitForWindow(thread_, c.title);
        ASSERT_NE(form, rt::WindowId{});
        idle();
        if (c.type == 1) {
            ASSERT_TRUE(hl::type(form, kAddName, c.added));
            ASSERT_TRUE(hl::press(form, kAddSave));
        } else {
            ASSERT_TRUE(hl::type(form, kMailName, c.added));
            // The mail form needs a default address as well as a name; with a blank one it would
            // beep and stay open, and the wait for its closing would fail.
            ASSERT_TRUE(hl::type(form, kMailAddress, "me@office"));
            ASSERT_TRUE(hl::press(form, kMailOk));
        }
        // First the form must be gone, then the list idle again: only then has the list read its
        // rows anew, and the added name can be looked for.
        ASSERT_TRUE(hl::waitFor([&] { return !rt::isOpen(form); }));
        idle();
        const std::vector<std::string> names = column(win, kSelList, 0);
        EXPECT_NE(std::find(names.begin(), names.end(), c.added), names.end());
        EXPECT_EQ(Mem.Dirnamn.str(), "F1");
        ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
        rt::waitForAllThreads();
    }
    // The two databases of SetUp and one added by each case.
    EXPECT_EQ(databases(), 4);
}

// ---------------------------------------------------------------------------------------------
// AddForum

class AddForumTest : public FormsTest {
  protected:
    rt::WindowId open() {
        // Set back for each call, since the looping test opens the form several times and an old
        // response could pass for the new one.
        response_ = -1;
        thread_ = rt::start([this] {
            // 1 asks for an add. It is set on the form's thread right before the call, so that no
            // other request comes between.
            GlobalRequest = 1;
            AddForum();
            response_ = GlobalResponse;
        });
        const rt::WindowId win = hl::waitForWindow(thread_, " Add New Forum");
        EXPECT_TRUE(hl::waitIdle(thread_));
        return win;
    }
    // Serves both outcomes: settle returns when the form has closed after a good save, and also
    // when it stays open and waits again after a refused one.
    void save(rt::WindowId win, const std::string& name) {
        ASSERT_TRUE(hl::type(win, kAddName, name));
        ASSERT_TRUE(hl::press(win, kAddSave));
        settle(thread_, win);
    }
    int thread_ = 0;
    std::atomic<int> response_{-1};
};

TEST_F(AddForumTest, AddsForumWithItsDirectoryAndSelfDescription) {
    makeDir("data/F3");  // left behind, unlisted
    const rt::WindowId win = open();
    EXPECT_EQ(text(win, kAddPrompt), "Forum name");
    EXPECT_EQ(text(win, kAddSave), "Save new Forum");
    save(win, "CIS:NEW");
    rt::waitForAllThreads();
    EXPECT_EQ(response_.load(), 1);
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    // Typed in lower case on purpose: the key ignores case and must still find "CIS:NEW". The same
    // rule makes "cis:garden" a duplicate in the next test.
    FOR.DESCRIPTION = "cis:new";
    Forums.get(ForumsBuffer::AlphaKey);
    ASSERT_EQ(rt::errorCode(), 0);
    // A copy is kept because selfDescription and the other table calls that follow may reuse the
    // shared buffer.
    const ForumsBuffer row = FOR;
    OP_CLOSE(0, TABLE::Forums);
    EXPECT_EQ(row.TYPE, 1);
    // The list alone would give 3, one above F1 and F2, but data/F3 already exists on disk. The
    // number moves on to 4, so the new forum does not take over files left there.
    EXPECT_EQ(row.DIRNUMBER, 4u);
    EXPECT_EQ(row.CREATED, rt::TODAY());
    EXPECT_EQ(row.WORDLISTINDEXNEEDSUPDATE, 1);
    EXPECT_NE(row.ID, 0u);
    EXPECT_TRUE(exists("data/F4"));
    const std::vector<DbRefBuffer> ref = selfDescription("F4");
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_EQ(ref[0].DESCRIPTION.str(), "CIS:NEW");
    EXPECT_EQ(ref[0].TYPE, 1);
    EXPECT_EQ(Mem.Dirnamn.str(), "F1");
    EXPECT_EQ(Mem.ForumNumber, 11u);
}

TEST_F(AddForumTest, FailedAddKeepsFormOpenAndAddsNothing) {
    struct Case {
        const char* name;
        std::string typed;
        bool noId;
        bool dbRefOpen;
        std::string boxSays;
    };
    const Case cases[] = {
        {"name in another case", "cis:garden", false, false, "A record with identical key already exists!"},
        {"no identifier", "CIS:OTHER", true, false, "Next ID cannot be generated!"},
        {"self-description of the active database open", "CIS:OTHER", false, true, "are open here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        // At the highest 32-bit value there is no next identifier, so the add must fail; 500000
        // leaves plenty of room for the other cases.
        setCounter(c.noId ? 0xFFFFFFFFu : 500000u);
        // Opened while F1 is active, so the table is tied to that database. The add would need it
        // in the new directory, and must refuse instead of writing its row into F1.
        if (c.dbRefOpen) OP_CLOSE(1, TABLE::DbRef);
        const rt::WindowId win = open();
        save(win, c.typed);
        EXPECT_TRUE(rt::isOpen(win));
        EXPECT_TRUE(anyBoxSays(c.boxSays));
        EXPECT_EQ(databases(), 2);
        EXPECT_EQ(Mem.Dirnamn.str(), "F1");
        ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
        rt::waitForAllThreads();
        EXPECT_EQ(response_.load(), 2);
        // Given back before selfDescription opens the table for itself. The empty result shows
        // that no row of the failed add landed in F1.
        if (c.dbRefOpen) OP_CLOSE(0, TABLE::DbRef);
        EXPECT_TRUE(selfDescription("F1").empty()) << "the active database's file untouched";
    }
}

// ---------------------------------------------------------------------------------------------
// UpDateBox

struct FormRun {
    std::atomic<int> result{-1};
    std::atomic<int> response{-1};
    // Goes in as the directory number for a new database and comes back as the next one: 3 becomes
    // 4 after a successful add, and stays 3 after a cancel, a failure or an update.
    std::uint32_t dirNumber = 3;
    std::uint32_t id = 0;
    rt::Str<40> name = "caller's";
};

class MailFormTest : public FormsTest {
  protected:
    // Request 1 from a cleared buffer; `withId` passes the identifier and name as the wizard does.
    rt::WindowId openAdd(FormRun& run, bool withId = false) {
        thread_ = rt::start([this, &run, withId] {
            FOR = ForumsBuffer{};
            GlobalRequest = 1;
            run.result = withId ? UpDateBox(run.dirNumber, run.id, run.name) : UpDateBox(run.dirNumber);
            run.response = GlobalResponse;
        });
        return waitForm("Add New Mail Database");
    }
    // Request 2 on the list's row of `id`, read as the callers read it.
    rt::WindowId openUpdate(FormRun& run, std::uint32_t id) {
        // Forums stays open until the form has returned, so the row read into FOR is still the
        // current one when the form saves it. An update takes its database from this buffer, not
        // from a parameter.
        thread_ = rt::start([this, &run, id] {
            OP_CLOSE(1, TABLE::Forums);
            FOR = ForumsBuffer{};
            FOR.ID = id;
            Forums.get(ForumsBuffer::ForumKey);
            GlobalRequest = 2;
            run.result = UpDateBox(run.dirNumber);
            run.response = GlobalResponse;
            OP_CLOSE(0, TABLE::Forums);
        });
        return waitForm("Update alternative addresses");
    }
    rt::WindowId waitForm(const char* title) {
        const rt::WindowId win = hl::waitForWindow(thread_, title);
        EXPECT_NE(win, rt::WindowId{});
        EXPECT_TRUE(hl::waitIdle(thread_));
        return win;
    }
    // An empty name or address leaves that field alone, which updates need because both are
    // disabled there. An empty alternative address is typed all the same, and so clears its field.
    // Alternatives are numbered from 1: {3, a} goes to kMailAlt1 + 2.
    void fill(rt::WindowId win, const std::string& name, const std::string& address,
              const std::vector<std::pair<int, std::string>>& alt) {
        if (!name.empty()) {
            ASSERT_TRUE(hl::type(win, kMailName, name));
        }
        if (!address.empty()) {
            ASSERT_TRUE(hl::type(win, kMailAddress, address));
        }
        for (const auto& [n, a] : alt) ASSERT_TRUE(hl::type(win, kMailAlt1 + n - 1, a));
        ASSERT_TRUE(hl::waitIdle(thread_));
    }
    void ok(rt::WindowId win) {
        ASSERT_TRUE(hl::press(win, kMailOk));
        settle(thread_, win);
    }
    static ForumsBuffer byName(const std::string& name) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.DESCRIPTION = name;
        Forums.get(ForumsBuffer::AlphaKey);
        ForumsBuffer row = FOR;
        // The error code is read before the close, while it still belongs to the get. ID 0 tells
        // the caller that there is no such name.
        if (rt::errorCode() != 0) row.ID = 0;
        OP_CLOSE(0, TABLE::Forums);
        return row;
    }
    int thread_ = 0;
};

TEST_F(MailFormTest, ShowsItsPartsForEachRequest) {
    FormRun add;
    rt::WindowId win = openAdd(add);
    EXPECT_EQ(text(win, kMailHeading), " Instructions");
    EXPECT_EQ(rt::CLIP(text(win, kMailInstructions, rt::prop::Value)), rt::CLIP(GetMenuText(9).view()));
    // Without this check the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(rt::CLIP(GetMenuText(9).view()).empty());
    EXPECT_TRUE(on(win, kMailInstructions, rt::prop::ReadOnly));
    EXPECT_EQ(text(win, kMailNamePrompt), " Mail database name ");
    EXPECT_EQ(text(win, kMailAddressPrompt), " Default mail address ");
    EXPECT_EQ(text(win, kMailAltPrompt), " Alternative mail addresses ");
    EXPECT_EQ(text(win, kMailOk, rt::prop::Tip), "Accept new Mail Database");
    EXPECT_EQ(text(win, kMailAlt1 + 9, rt::prop::Tip), "Alternative mail address");
    EXPECT_EQ(text(win, 0, rt::prop::Help), "~Mail_Database_Setup");
    EXPECT_FALSE(on(win, kMailName, rt::prop::Disable));
    ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
    rt::waitForAllThreads();
    EXPECT_EQ(add.result.load(), 0);
    EXPECT_EQ(add.response.load(), 2);
    EXPECT_EQ(add.dirNumber, 3u);
    EXPECT_EQ(databases(), 2);

    FormRun update;
    win = openUpdate(update, 12);
    // An update may change the alternative addresses only, so the name, the default address and
    // their prompts are disabled.
    for (int feq : {kMailName, kMailAddress, kMailNamePrompt, kMailAddressPrompt})
        EXPECT_TRUE(on(win, feq, rt::prop::Disable)) << feq;
    EXPECT_FALSE(on(win, kMailAlt1, rt::prop::Disable));
    EXPECT_EQ(text(win, kMailOk, rt::prop::Tip), "Accept updated Mail Database");
    ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
    rt::waitForAllThreads();
}

TEST_F(MailFormTest, AddCreatesDatabaseOwnerAndSelfDescriptionWithAddressesInPlace) {
    FormRun run;
    const rt::WindowId win = openAdd(run);
    // The second address is left out on purpose: the checks below want the third to stay third in
    // both the list and the self-description, not to move up into the gap.
    fill(win, "Office", "me@office", {{1, "one@office"}, {3, "three@office"}});
    ok(win);
    rt::waitForAllThreads();
    EXPECT_EQ(run.result.load(), 1);
    EXPECT_EQ(run.response.load(), 1);
    EXPECT_EQ(run.dirNumber, 4u);
    EXPECT_EQ(Mem.Dirnamn.str(), "F1") << "the active database stays";

    const ForumsBuffer row = byName("office");
    ASSERT_NE(row.ID, 0u);
    EXPECT_EQ(row.TYPE, 2);
    EXPECT_EQ(row.MSGCOUNT, 0u);
    EXPECT_EQ(row.DIRNUMBER, 3u);
    EXPECT_EQ(row.CREATED, rt::TODAY());
    EXPECT_EQ(row.WORDLISTINDEXNEEDSUPDATE, 1);
    EXPECT_EQ(row.ALTADDRESS[0].str(), "one@office");
    EXPECT_TRUE(row.ALTADDRESS[1].blank());
    EXPECT_EQ(row.ALTADDRESS[2].str(), "three@office");

    const std::vector<PersonBuffer> owners = persons("F3");
    ASSERT_EQ(owners.size(), 1u);
    // The owner, the list row and the self-description must carry the same person identifier, as
    // it is what links the three. The owner's search string is the name and the address in
    // capitals.
    EXPECT_EQ(owners[0].PERSONID, row.PERSONID);
    EXPECT_EQ(owners[0].PERSONSTRING.str(), "OFFICE ME@OFFICE");

    const std::vector<DbRefBuffer> ref = selfDescription("F3");
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_EQ(ref[0].TYPE, 2);
    EXPECT_EQ(ref[0].DESCRIPTION.str(), "Office");
    EXPECT_EQ(static_cast<std::uint32_t>(ref[0].PERSONID), row.PERSONID);
    EXPECT_EQ(ref[0].MAILADDRESS.str(), "me@office");
    EXPECT_EQ(ref[0].ALTADDRESS[0].str(), "one@office");
    EXPECT_TRUE(ref[0].ALTADDRESS[1].blank());
    EXPECT_EQ(ref[0].ALTADDRESS[2].str(), "three@office");
    // A count of 0 shows that each open was matched by a close, on the add's path and in the
    // helpers. A table left open would block a later change of directory.
    for (int t : {TABLE::Person, TABLE::PLINK, TABLE::DbRef, TABLE::Forums, TABLE::Control})
        EXPECT_EQ(TableReferenceCount(t), 0) << t;
}

TEST_F(MailFormTest, IdentifierOutParameterReturnsTheNewDatabase) {
    FormRun run;
    const rt::WindowId win = openAdd(run, true);
    // The name has 37 characters and so fits the 40 of run.name; it must come back whole,
    // replacing the text the caller had there.
    fill(win, "Private mail of the whole family here", "me@family", {});
    ok(win);
    rt::waitForAllThreads();
    ASSERT_EQ(run.result.load(), 1);
    const ForumsBuffer row = byName("Private mail of the whole family here");
    ASSERT_NE(row.ID, 0u);
    EXPECT_EQ(run.id, row.ID);
    EXPECT_EQ(run.name.str(), "Private mail of the whole family here");
    // The add also stores the new identifier as a setting, read back here; Konfig returns 1 when
    // it delivers a value.
    std::int32_t item = 0;
    ASSERT_EQ(Konfig(3, 19, item), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(item), row.ID);
}

TEST_F(MailFormTest, FailedAddKeepsFormOpenAndChangesNothing) {
    struct Case {
        const char* name;
        std::string typed;
        std::string address;
        std::uint32_t counter;  // the highest number fails NextNr
        bool personOpen;
        bool beeps;
        std::string boxSays;
    };
    // The two counter values show the order of work. At 0xFFFFFFFF the owner's number, taken
    // first, already fails. At 0xFFFFFFFE the owner gets the last number and the database's fails,
    // so an owner already written has to be taken back.
    const Case cases[] = {
        {"name in another case", "home", "me@home", 500000, false, false,
         "A record with identical key already exists!"},
        {"no identifier for the owner", "Office", "me@office", 0xFFFFFFFFu, false, false,
         "could not be generated"},
        {"no identifier for the database", "Office", "me@office", 0xFFFFFFFEu, false, false,
         "Next ID cannot be generated!"},
        {"active database's Person open", "Office", "me@office", 500000, true, false, "are open here"},
        {"blank default address", "Office", "", 500000, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        setCounter(c.counter);
        if (c.personOpen) OP_CLOSE(1, TABLE::Person);  // on F1, the active database
        FormRun run;
        const rt::WindowId win = openAdd(run);
        fill(win, c.typed, c.address, {{2, "two@x"}});
        ok(win);
        EXPECT_TRUE(rt::isOpen(win));
        if (c.beeps) {
            // Only the blank address is required to beep; the other cases are told by their
            // message boxes.
            EXPECT_FALSE(hl::beeps().empty());
        }
        if (!c.boxSays.empty()) {
            EXPECT_TRUE(anyBoxSays(c.boxSays));
        }
        EXPECT_EQ(Mem.Dirnamn.str(), "F1");
        EXPECT_EQ(run.dirNumber, 3u);
        EXPECT_EQ(databases(), 2);
        EXPECT_EQ(database(0).ID, 0u);
        ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
        rt::waitForAllThreads();
        EXPECT_EQ(run.result.load(), 0);
        EXPECT_EQ(run.response.load(), 2);
        if (c.personOpen) {
            // Counted through the table the test itself holds open on F1, before it is closed and
            // persons() opens it again by directory.
            EXPECT_EQ(Person.records(), 0) << "the active database's persons untouched";
            OP_CLOSE(0, TABLE::Person);
        }
        EXPECT_TRUE(persons("F3").empty()) << "the owner was rolled back";
        EXPECT_TRUE(persons("F1").empty());
    }
}

TEST_F(MailFormTest, UpdateWritesAlternativeAddressesOnly) {
    // The row of Home as an add leaves it.
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = 12;
    Forums.get(ForumsBuffer::ForumKey);
    // Home comes from SetUp without a default address, and an update of such a row is refused, so
    // one is written first. The old alternative address is there to be cleared.
    FOR.MAILADDRESS = "me@home";
    FOR.ALTADDRESS[0] = "old@home";
    Forums.put();
    ASSERT_EQ(rt::errorCode(), 0);
    OP_CLOSE(0, TABLE::Forums);

    FormRun run;
    const rt::WindowId win = openUpdate(run, 12);
    EXPECT_EQ(text(win, kMailAlt1, rt::prop::Value), "old@home");
    EXPECT_FALSE(hl::type(win, kMailName, "Renamed")) << "disabled";
    // The entries cover the three outcomes: the first address is emptied, the second is new, and
    // the tenth is the last field of the form.
    fill(win, "", "", {{1, ""}, {2, "two@home"}, {10, "ten@home"}});
    ok(win);
    rt::waitForAllThreads();
    EXPECT_EQ(run.result.load(), 1);
    EXPECT_EQ(run.dirNumber, 3u);
    EXPECT_EQ(Mem.Dirnamn.str(), "F1");
    const ForumsBuffer row = database(12);
    EXPECT_EQ(row.DESCRIPTION.str(), "Home");
    EXPECT_TRUE(row.ALTADDRESS[0].blank());
    EXPECT_EQ(row.ALTADDRESS[1].str(), "two@home");
    EXPECT_EQ(row.ALTADDRESS[9].str(), "ten@home");
    // F2 has no self-description before this, so the update must create the row, in Home's own
    // directory although F1 is active.
    const std::vector<DbRefBuffer> ref = selfDescription("F2");
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_TRUE(ref[0].ALTADDRESS[0].blank());
    EXPECT_EQ(ref[0].ALTADDRESS[1].str(), "two@home");
    EXPECT_EQ(ref[0].ALTADDRESS[9].str(), "ten@home");
}

TEST_F(MailFormTest, UpdateOfDatabaseWithoutDefaultAddressOnlyBeeps) {
    FormRun run;
    const rt::WindowId win = openUpdate(run, 12);
    // The missing default address cannot be typed, as its field is disabled in an update. The form
    // can only be left with Esc, and neither the list nor F2 may have taken the new address.
    fill(win, "", "", {{1, "new@home"}});
    ok(win);
    EXPECT_TRUE(rt::isOpen(win));
    EXPECT_FALSE(hl::beeps().empty());
    ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kEsc));
    rt::waitForAllThreads();
    EXPECT_EQ(run.result.load(), 0);
    EXPECT_TRUE(database(12).ALTADDRESS[0].blank());
    EXPECT_TRUE(selfDescription("F2").empty());
}

}  // namespace
