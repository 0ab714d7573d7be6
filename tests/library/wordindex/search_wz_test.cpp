// The word-index set-up wizard: the toggle rule, the rule sets, the settings its pages store, and
// "Save && Reindex" deleting each database's word index by its own directory, headless.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/file_utils.h"
#include "library/wordindex/search_wz_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/task_support.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

namespace hl = rt::headless;
using namespace qy::wordindex;

// In these rules 0 means allowed and 1 not allowed. A character barred inside a word is barred at
// its end too, so toggling column 2 from (0, 0, 0) gives (0, 1, 1). The way back frees only the
// inside, and column 3 does nothing while the inside is barred.
TEST(WordRuleToggle, TheToggleTable) {
    struct Case {
        const char* name;
        int column;
        std::uint8_t start, inside, end;          // before
        std::uint8_t wantStart, wantIn, wantEnd;  // after
    };
    const Case cases[] = {
        {"start allowed becomes not", 1, 0, 0, 0, 1, 0, 0},
        {"start back to allowed", 1, 1, 1, 1, 0, 1, 1},
        {"inside not allowed takes the end with it", 2, 0, 0, 0, 0, 1, 1},
        {"inside allowed again leaves the end", 2, 0, 1, 1, 0, 0, 1},
        {"end allowed becomes not", 3, 0, 0, 0, 0, 0, 1},
        {"end allowed again while inside is", 3, 0, 0, 1, 0, 0, 0},
        {"end stays while inside is not allowed", 3, 0, 1, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordRuleRow r;
        r.STARTWORD = c.start;
        r.INWORD = c.inside;
        r.ENDWORD = c.end;
        ToggleWordRule(r, c.column);
        EXPECT_EQ(r.STARTWORD, c.wantStart);
        EXPECT_EQ(r.INWORD, c.wantIn);
        EXPECT_EQ(r.ENDWORD, c.wantEnd);
        // Icon 1 stands for allowed and 2 for not allowed. Both are checked in every case, because
        // a click on the inside column can change the end icon as well.
        EXPECT_EQ(r.INWORDICO, c.wantIn == 0 ? 1 : 2);
        EXPECT_EQ(r.ENDWORDICO, c.wantEnd == 0 ? 1 : 2);
    }
}

// The wizard works on three global tables of 256 entries, one entry for each character code. The
// fixture copies them before each test and puts them back afterwards, so a saved rule change does
// not reach the next test.
class SearchWzTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        // Two databases are made, in directories F4 and F3. The one made last is active, so Garden
        // in F3 is the current database when the wizard opens.
        useDatabase(8, 4, 2, "Letters");
        useDatabase(7, 3, 1, "Garden");
        for (int c = 0; c < 256; ++c) {
            start_[c] = StartWordHash[c];
            in_[c] = InWordHash[c];
            end_[c] = EndWordHash[c];
        }
    }
    void TearDown() override {
        // A wizard thread that is still running could read or change the tables, so all threads
        // must end before the old values go back.
        rt::waitForAllThreads();
        for (int c = 0; c < 256; ++c) {
            StartWordHash[c] = start_[c];
            InWordHash[c] = in_[c];
            EndWordHash[c] = end_[c];
        }
        WordIndexTest::TearDown();
    }
    // A posting in the word index of the database in F<dir>, written as that database.
    static void indexDatabase(std::uint32_t dir) {
        // The directory name in Mem decides which database's files are opened. It has to be
        // changed before the open and put back after the close, so that the files are opened and
        // closed under the same name.
        const rt::Str<20> active = Mem.Dirnamn;
        Mem.Dirnamn = "F" + std::to_string(dir);
        OP_CLOSE(1, TABLE::MasIdx, TABLE::WordList);
        MAS.SYSID = 1;
        MAS.WORDID = 1;
        MasIdx.add();
        // Clears what an earlier record left in the shared buffer before the new fields are set.
        WOR = WordListBuffer{};
        WOR.WORDID = 1;
        WOR.THEWORD = "ROSE";
        WOR.WORDCOUNT = 1;
        WordList.add();
        OP_CLOSE(0, TABLE::MasIdx, TABLE::WordList);
        Mem.Dirnamn = active;
    }
    // Builds the path from the directory number and not from the active database, so files of
    // either database can be checked without a switch.
    static bool exists(std::uint32_t dir, const char* name) {
        return DOSFunc(5, "", WordIndexDirOf(dir) + "\\" + name) == 1;
    }
    // Copies the current rules into a stored set, apart from the start rule of code 65. With fewer
    // than 256 rows the set is incomplete, and with 65 rows or fewer startOf65 is never used. More
    // than 256 rows would repeat IDs, since ID is cast to eight bits.
    static void addSet(const char* name, int rows, std::uint8_t startOf65) {
        OP_CLOSE(1, TABLE::WordSets);
        for (int c = 0; c < rows; ++c) {
            WD = WordSetsBuffer{};
            WD.SETNAME = name;
            WD.ID = static_cast<std::uint8_t>(c);
            WD.STARTWORD = c == 65 ? startOf65 : StartWordHash[c];
            WD.INWORD = InWordHash[c];
            WD.ENDWORD = EndWordHash[c];
            WordSets.add();
        }
        OP_CLOSE(0, TABLE::WordSets);
    }
    // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. A failed
    // start is therefore reported and the test goes on with an empty window id.
    static int open(rt::WindowId& win) {
        const int thread = wordindextest::startByDispatcher(219, "SearchWz");
        win = rt::topWindow(thread);
        EXPECT_NE(win, rt::WindowId{});
        return thread;
    }
    // Waits after each press, so that the next one meets a page that has finished opening. A
    // failed ASSERT leaves only this helper, not the calling test.
    static void to(rt::WindowId win, int thread, int pages) {
        for (int i = 0; i < pages; ++i) {
            ASSERT_TRUE(hl::press(win, kWzNext));
            ASSERT_TRUE(hl::waitIdle(thread));
        }
    }
    // Item 50 is the pause and needs its full width: 2500 cut to a byte would be 196. The other
    // items are compared by their low byte alone.
    static std::int32_t item(std::uint8_t n) {
        std::int32_t v = -1;
        WSVars(3, n, v);
        return n == 50 ? v : v & 0xFF;
    }
    std::uint8_t start_[256], in_[256], end_[256];
};

TEST_F(SearchWzTest, ThePagesStoreTheirItemsAndAShortPauseIsRefused) {
    tasktest::Frame frame;
    rt::WindowId win{};
    const int thread = open(win);
    EXPECT_EQ(rt::getProp(win, kWzCount, rt::prop::Text).text(), "0");
    EXPECT_TRUE(rt::getProp(win, kWzBack, rt::prop::Hide).on());
    to(win, thread, 2);  // page 3: footers
    EXPECT_EQ(rt::getProp(win, kWzSheet, rt::prop::Selected).num(), 3);
    // Both ticked at first: footers are not indexed (items 0).
    EXPECT_EQ(rt::getProp(win, kWzForumFooter, rt::prop::Value).num(), 1);
    EXPECT_EQ(rt::getProp(win, kWzNewsFooter, rt::prop::Value).num(), 1);
    // One press on a ticked box unticks it, so both footers change from not indexed to indexed.
    for (int box : {kWzForumFooter, kWzNewsFooter}) {
        ASSERT_TRUE(hl::press(win, box));
        ASSERT_TRUE(hl::waitIdle(thread));
    }
    // Three more steps from page 3 reach the last page, where Finish takes the place of Next.
    to(win, thread, 3);  // page 6
    EXPECT_FALSE(rt::getProp(win, kWzFinish, rt::prop::Hide).on());
    EXPECT_TRUE(rt::getProp(win, kWzNext, rt::prop::Hide).on());
    ASSERT_TRUE(hl::type(win, kWzPause, "500"));
    ASSERT_TRUE(hl::waitIdle(thread));
    std::string pause = rt::getProp(win, kWzPause, rt::prop::Value).text();
    // The entry may show its number with thousands separators, so commas are removed before the
    // comparison.
    std::erase(pause, ',');
    EXPECT_EQ(pause, "10000") << "the value before";
    ASSERT_TRUE(hl::type(win, kWzPause, "2500"));
    ASSERT_TRUE(hl::waitIdle(thread));
    // Given a value other than 0 so that the check for 0 below proves that finishing the wizard
    // cleared it.
    Mem.ForumNumber = 7;
    ASSERT_TRUE(hl::press(win, kWzFinish));
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread); }));
    // Both boxes are unticked, but the stored values differ, 1 for the forums and 2 for the
    // newsgroups. The two items cannot be treated as the same flag.
    EXPECT_EQ(item(51), 1) << "unticked: forum footers are indexed";
    EXPECT_EQ(item(52), 2) << "unticked: newsgroup footers are indexed";
    EXPECT_EQ(item(50), 2500);
    EXPECT_EQ(Mem.ForumNumber, 0u);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::ToolClosed});
    // The short pause was turned down by restoring the old value, without a message.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SearchWzTest, AShortSetShowsTheCurrentRulesAndSaveWithoutIndexesAsksOnce) {
    addSet("Short", 10, 1);
    // This set is whole and differs from the current rules in one value, the start rule of code
    // 65, so choosing it is a real change.
    addSet("Letters start", 256, StartWordHash[65] ? 0 : 1);
    tasktest::Frame frame;
    rt::WindowId win{};
    const int thread = open(win);
    to(win, thread, 3);  // page 4
    const auto sets = rt::listRows(win, kWzSets);
    // The two stored sets come first and the current rules are added as the last row. The vector
    // counts from 0, while chooseRow counts from 1.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[2].cells[0].text, "Current Selection");
    ASSERT_TRUE(hl::chooseRow(win, kWzSets, 1));  // "Short": not whole
    ASSERT_TRUE(hl::waitIdle(thread));
    // An incomplete set leaves the current rules on show, so there is nothing to save and the
    // wizard says so.
    hl::press(win, kWzSaveReindex);
    ASSERT_TRUE(hl::waitIdle(thread));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "No Changes");

    const std::uint8_t before = StartWordHash[65];
    ASSERT_TRUE(hl::chooseRow(win, kWzSets, 2));  // "Letters start"
    ASSERT_TRUE(hl::waitIdle(thread));
    // The chosen set holds the opposite of the current rule, so a rule that was barred (1) now
    // shows the allowed icon, 1, and one that was allowed shows 2.
    EXPECT_EQ(rt::listRows(win, kWzRules)[65].cells[2].icon, before ? 1 : 2);
    // The answer is queued before the press, because the question comes up while the press is
    // being handled.
    hl::answerMessageBox(rt::button::Yes);
    hl::press(win, kWzSaveReindex);
    ASSERT_TRUE(hl::waitIdle(thread));
    // The count includes the "No Changes" box from before. With no index on disk, the second
    // question, about reindexing, is not asked.
    ASSERT_EQ(boxes().size(), 2u) << "no index: one question";
    EXPECT_EQ(boxes()[1].box.title, "Save Word Definition");
    EXPECT_NE(StartWordHash[65], before);
    hl::pressKey(win, 0, rt::key::kEsc);
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread); }));
}

TEST_F(SearchWzTest, SaveAndReindexDeletesEachIndexByItsDirectoryAndKeepsAHeldFile) {
    indexDatabase(3);
    indexDatabase(4);
    // Another window holds the active database's word list.
    OP_CLOSE(1, TABLE::WordList);
    tasktest::Frame frame;
    rt::WindowId win{};
    const int thread = open(win);
    EXPECT_EQ(rt::getProp(win, kWzCount, rt::prop::Text).text(), "2");
    to(win, thread, 3);
    // List rows count from 1, so row 66 is character code 65.
    ASSERT_TRUE(hl::clickCell(win, kWzRules, 66, kWzStartColumn));
    ASSERT_TRUE(hl::waitIdle(thread));
    // Read after the click and still the old value, because a click changes only the wizard's list
    // until the rules are saved.
    const std::uint8_t before = StartWordHash[65];
    // Indexes exist this time, so two questions follow, one for the word definition and one for
    // the reindex. Each needs its own queued answer.
    hl::answerMessageBox(rt::button::Yes);
    hl::answerMessageBox(rt::button::Yes);
    hl::press(win, kWzSaveReindex);
    ASSERT_TRUE(hl::waitIdle(thread));
    const auto shown = boxes();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].box.title, "Save Word Definition");
    EXPECT_EQ(shown[1].box.title, "Save and Reindex");
    // The third box names the file that could not be deleted. The wizard carries on after it and
    // still deletes the other three.
    EXPECT_NE(shown[2].box.text.find("IDX028.DAT"), std::string::npos) << shown[2].box.text;
    EXPECT_NE(StartWordHash[65], before);
    // The count falls to 0 although one held file remains, so it does not mean that every index
    // file is gone.
    EXPECT_EQ(rt::getProp(win, kWzCount, rt::prop::Text).text(), "0");
    EXPECT_EQ(Mem.Dirnamn.str(), "F3") << "never switched";
    EXPECT_TRUE(exists(3, "IDX028.DAT")) << "held: kept";
    EXPECT_FALSE(exists(3, "IDX029.TPS"));
    EXPECT_FALSE(exists(4, "IDX028.DAT"));
    EXPECT_FALSE(exists(4, "IDX029.TPS"));
    hl::press(win, kWzCancel);
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread); }));
    OP_CLOSE(0, TABLE::WordList);
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::ToolClosed});
}

// Each case a character of its own, its rules set before the wizard opens, and one click into
// its row: Start, Inside or End as the list's columns count them.
TEST_F(SearchWzTest, AClickIntoARulesCellTogglesThatRule) {
    struct Case {
        const char* name;
        int column;
        std::uint8_t start, inside, end;          // before, 0 = allowed
        std::uint8_t wantStart, wantIn, wantEnd;  // after
    };
    constexpr int S = kWzStartColumn, I = kWzStartColumn + 1, E = kWzStartColumn + 2;
    const Case cases[] = {
        {"start allowed becomes not", S, 0, 0, 0, 1, 0, 0},
        {"start back to allowed", S, 1, 0, 1, 0, 0, 1},
        {"inside not allowed takes the end with it", I, 0, 0, 0, 0, 1, 1},
        {"inside allowed again leaves the end not allowed", I, 1, 1, 1, 1, 0, 1},
        {"end allowed becomes not", E, 0, 0, 0, 0, 0, 1},
        {"end allowed again while inside is", E, 1, 0, 1, 1, 0, 0},
        {"end refused while inside is not allowed", E, 0, 1, 1, 0, 1, 1},
        {"the character's own cell changes nothing", 2, 0, 0, 0, 0, 0, 0},
    };
    // Case i uses code 200 + i, which is list row 201 + i. The eight cases take codes 200 to 207.
    constexpr int kFirstCode = 200;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        StartWordHash[kFirstCode + i] = cases[i].start;
        InWordHash[kFirstCode + i] = cases[i].inside;
        EndWordHash[kFirstCode + i] = cases[i].end;
    }
    // With eight cases this is row 209, for code 208, just after the rows of the table. Its start
    // rule is set to allowed so that the first click below must show icon 2.
    const int last = kFirstCode + static_cast<int>(std::size(cases)) + 1;  // a row of its own
    StartWordHash[last - 1] = 0;
    tasktest::Frame frame;
    rt::WindowId win{};
    const int thread = open(win);
    to(win, thread, 3);  // page 4
    // Takes a row number that counts from 1, as the clicks do, and turns rows and columns into
    // positions from 0. The at() calls throw if the list is shorter than expected.
    const auto icons = [&](int row) {
        const auto rows = rt::listRows(win, kWzRules);
        const auto& cells = rows.at(static_cast<std::size_t>(row - 1)).cells;
        return std::vector<long>{cells.at(S - 1).icon, cells.at(I - 1).icon, cells.at(E - 1).icon};
    };
    const auto icon = [](std::uint8_t value) { return value == 0 ? 1L : 2L; };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const int row = kFirstCode + i + 1;
        // Checks the starting icons first, so that a wrong load is not mistaken for a wrong
        // toggle.
        ASSERT_EQ(icons(row), (std::vector<long>{icon(c.start), icon(c.inside), icon(c.end)}));
        ASSERT_TRUE(hl::clickCell(win, kWzRules, row, c.column));
        ASSERT_TRUE(hl::waitIdle(thread));
        EXPECT_EQ(icons(row), (std::vector<long>{icon(c.wantStart), icon(c.wantIn), icon(c.wantEnd)}));
    }
    // A click into the chosen row counts again; choosing a row by the keyboard changes nothing.
    for (long want : {2, 1}) {
        ASSERT_TRUE(hl::clickCell(win, kWzRules, last, S));
        ASSERT_TRUE(hl::waitIdle(thread));
        EXPECT_EQ(icons(last)[0], want);
    }
    // Up and then Down leaves the row and returns to it, which selects it anew without a click.
    ASSERT_TRUE(hl::pressKey(win, kWzRules, rt::key::kUp));
    ASSERT_TRUE(hl::pressKey(win, kWzRules, rt::key::kDown));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(icons(last)[0], 1);
    EXPECT_EQ(StartWordHash[kFirstCode], 0) << "the tables wait for Save && Reindex";
    // Entering the page again drops the clicks.
    ASSERT_TRUE(hl::press(win, kWzBack));
    ASSERT_TRUE(hl::waitIdle(thread));
    to(win, thread, 1);
    EXPECT_EQ(icons(kFirstCode + 1)[0], 1);
    hl::press(win, kWzCancel);
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread); }));
}

// The wizard must end by itself after one message. The flag is global, so it is cleared before the
// message is checked, and a failure there cannot leave it set for later tests.
TEST_F(SearchWzTest, RefusedWhileIndexing) {
    IndexingInProgress = 1;
    rt::start(SearchWz);
    ASSERT_TRUE(hl::waitFor([] { return rt::threadCount() == 0; }));
    IndexingInProgress = 0;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].box.text.find("being built"), std::string::npos);
}

}  // namespace
