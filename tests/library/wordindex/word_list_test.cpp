// The indexed-word list, headless: the stale by-count key at opening, marks written to Purge as
// the window closes (and none left: no file), earlier marks coloured, the tab switch keeping the
// highlighted word, and the refusal while indexing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables/file_utils.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/wordindex/word_list_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

namespace hl = rt::headless;
using namespace qy::wordindex;

// The window runs on a thread of its own, started through the dispatcher, while the test drives it
// from outside: open() waits until it is ready, hl calls press keys and choose rows, close() waits
// for the thread to end, and marks() then reads what the window left in Purge. No words are added
// here, so a test that leaves out addWords() gets an empty list.
class WordListTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        // The database's id (7) and its directory number (3) differ: the Forums row is looked up
        // by 7, while the files lie in data/F3.
        useDatabase(7, 3, 1, "Garden");
        // Each typed key starts a text of its own, whatever the test before typed.
        std::int32_t delay = 0;
        Konfig(2, 3, delay);
    }
    // Ids 1 to 3: BETA in 5 messages, ALPHA in 9, GAMMA in 2.
    static void addWords() {
        OP_CLOSE(1, TABLE::WordList);
        // Ids, counts and alphabet give three different orders: by id BETA, ALPHA, GAMMA; by count
        // GAMMA 2, BETA 5, ALPHA 9; by word ALPHA, BETA, GAMMA. A list sorted by the wrong one
        // therefore shows up in words().
        const std::pair<const char*, std::int32_t> words[] = {{"BETA", 5}, {"ALPHA", 9}, {"GAMMA", 2}};
        std::int32_t id = 0;
        for (const auto& [word, count] : words) {
            // WOR is the table's shared buffer and still holds the row before; without the reset,
            // fields not set below would be carried into the next word.
            WOR = WordListBuffer{};
            WOR.WORDID = ++id;
            WOR.THEWORD = word;
            WOR.WORDCOUNT = count;
            WordList.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        OP_CLOSE(0, TABLE::WordList);
    }
    // A mark is one Purge row holding the word's id, so {3} marks GAMMA.
    static void setMarks(const std::vector<std::int32_t>& ids) {
        OP_CLOSE(1, TABLE::Purge);
        for (std::int32_t id : ids) {
            PUR = PurgeBuffer{};
            PUR.WORDID = id;
            Purge.add();
        }
        OP_CLOSE(0, TABLE::Purge);
    }
    // Goes by the file's name without opening the table, which lets marks() ask before its own
    // OP_CLOSE.
    static bool purgeFileExists() {
        return DOSFunc(5, "", rt::CLIP(TableFileName(TABLE::Purge).view())) == 1;
    }
    static std::vector<std::int32_t> marks() {
        std::vector<std::int32_t> out;
        // With no file the result is empty and the table stays closed. An empty result therefore
        // does not tell a missing file from one without rows; purgeFileExists() does.
        if (!purgeFileExists()) return out;
        OP_CLOSE(1, TABLE::Purge);
        Purge.set();
        // next() reports the end of the table through errorCode(), which ends the loop.
        for (Purge.next(); rt::errorCode() == 0; Purge.next()) out.push_back(PUR.WORDID);
        OP_CLOSE(0, TABLE::Purge);
        return out;
    }
    // The thread number goes out by reference because close() and hl::waitIdle() need it. The
    // check is an EXPECT, since gtest's ASSERT macros work only in functions that return void.
    static rt::WindowId open(int& thread) {
        thread = wordindextest::startByDispatcher(217, "WordList");
        EXPECT_NE(thread, 0);
        return rt::topWindow(thread);
    }
    static std::vector<std::string> words(rt::WindowId win) {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(win, kWordListBox)) out.push_back(r.cells.at(0).text);
        return out;
    }
    // Selected counts from 1, with 0 for no row. With the rows GAMMA, BETA, ALPHA and Selected at
    // 3 this gives w[2], ALPHA; a number outside the list gives an empty string.
    static std::string current(rt::WindowId win) {
        const auto w = words(win);
        const long row = rt::getProp(win, kWordListBox, rt::prop::Selected).num();
        return row >= 1 && static_cast<std::size_t>(row) <= w.size() ? w[static_cast<std::size_t>(row) - 1]
                                                                     : "";
    }
    static void close(rt::WindowId win, int thread) {
        hl::pressKey(win, 0, rt::key::kEsc);
        // Marks are written as the window closes, so reading Purge before the thread has ended
        // could still find the old state.
        ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread); }));
    }
};

TEST_F(WordListTest, AStaleCountKeyIsRebuiltBothFlagsClearedAndDigitsLocateACount) {
    addWords();
    OP_CLOSE(1, TABLE::Forums);
    // The key field is filled before get(); put() then writes back the row just read with one
    // field changed.
    FOR.ID = 7;
    Forums.get(ForumsBuffer::ForumKey);
    FOR.WORDLISTINDEXNEEDSUPDATE = 1;
    Forums.put();
    OP_CLOSE(0, TABLE::Forums);
    // The need for an update is held twice, in the database's row and in Mem. Both are set here,
    // and both have to be 0 once the window is open.
    Mem.WordListIndexNeedsUpdate = 1;

    int thread = 0;
    const rt::WindowId win = open(thread);
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Text).text(), " Garden Word List [3]");
    EXPECT_EQ(words(win), (std::vector<std::string>{"GAMMA", "BETA", "ALPHA"}));
    EXPECT_FALSE(rt::getProp(win, kWordDelete, rt::prop::Disable).on());
    EXPECT_EQ(Mem.WordListIndexNeedsUpdate, 0);
    EXPECT_EQ(database(7).WORDLISTINDEXNEEDSUPDATE, 0);
    // Digits typed on the count tab locate a count.
    ASSERT_TRUE(hl::pressKey(win, kWordListBox, '9'));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(current(win), "ALPHA");
    close(win, thread);
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_TRUE(marks().empty()) << "an untouched close writes no marks";
}

TEST_F(WordListTest, MarksAreWrittenAtCloseColouredAtTheNextOpeningAndNoneLeftRemovesPurge) {
    addWords();
    setMarks({3});
    // The expected colour is read from the settings, so the test does not depend on a fixed value.
    // A cell without a colour of its own reads -1, as the second row shows below.
    std::int32_t deleteColor = -1;
    Konfig(8, 25, deleteColor);

    int thread = 0;
    rt::WindowId win = open(thread);
    // GAMMA (3) was marked before: its word cell is in the delete colour.
    auto rows = rt::listRows(win, kWordListBox);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[0].fg, deleteColor);
    EXPECT_EQ(rows[1].cells[0].fg, -1);
    // Untouched: Purge stays as it was.
    close(win, thread);
    EXPECT_EQ(marks(), std::vector<std::int32_t>{3});

    win = open(thread);
    ASSERT_TRUE(hl::chooseRow(win, kWordListBox, 3));  // ALPHA
    ASSERT_TRUE(hl::waitIdle(thread));
    ASSERT_TRUE(hl::press(win, kWordDelete));
    ASSERT_TRUE(hl::waitIdle(thread));
    rows = rt::listRows(win, kWordListBox);
    // Marking changes two cells: the word's text colour and the background of the second cell when
    // its row is selected.
    EXPECT_EQ(rows[2].cells[0].fg, deleteColor);
    EXPECT_EQ(rows[2].cells[1].selectedBg, deleteColor);
    close(win, thread);
    // ALPHA has id 2. The marks come back as 2, 3 although 3 was marked first.
    EXPECT_EQ(marks(), (std::vector<std::int32_t>{2, 3}));

    // Unmarking both is a change too: no mark left, no Purge file.
    win = open(thread);
    // By count, rows 1 and 3 are GAMMA and ALPHA, the two marked words. The same Delete button
    // that set a mark takes it off again.
    for (int row : {1, 3}) {
        ASSERT_TRUE(hl::chooseRow(win, kWordListBox, row));
        ASSERT_TRUE(hl::waitIdle(thread));
        ASSERT_TRUE(hl::press(win, kWordDelete));
        ASSERT_TRUE(hl::waitIdle(thread));
    }
    for (const rt::RowView& r : rt::listRows(win, kWordListBox)) EXPECT_EQ(r.cells[0].fg, -1);
    close(win, thread);
    EXPECT_FALSE(purgeFileExists());
}

TEST_F(WordListTest, ATabSwitchKeepsTheHighlightedWordAndTypingLocates) {
    addWords();
    int thread = 0;
    const rt::WindowId win = open(thread);
    ASSERT_TRUE(hl::chooseRow(win, kWordListBox, 2));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(current(win), "BETA");
    ASSERT_TRUE(hl::chooseTab(win, kWordSheet, kWordByWord));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(current(win), "BETA");
    EXPECT_EQ(words(win), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
    // Letters typed on the word tab locate a word by its beginning.
    ASSERT_TRUE(hl::pressKey(win, kWordListBox, 'G'));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(current(win), "GAMMA");
    EXPECT_EQ(rt::getProp(win, kWordSheet, rt::prop::Selected).num(), 2);
    close(win, thread);
}

TEST_F(WordListTest, AnEmptyListCountsZeroAndDisablesDeleteAndIndexingRefusesIt) {
    int thread = 0;
    const rt::WindowId win = open(thread);
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Text).text(), " Garden Word List [0]");
    EXPECT_TRUE(rt::getProp(win, kWordDelete, rt::prop::Disable).on());
    close(win, thread);

    IndexingInProgress = 1;
    // The window must not open here, so there is no window to wait for; the end of all threads
    // tells that the refusal is over.
    rt::start([] { SemaFore(217); });
    ASSERT_TRUE(hl::waitFor([] { return rt::threadCount() == 0; }));
    // The flag is global and would make later openings of the list be refused too.
    IndexingInProgress = 0;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].box.text.find("being built"), std::string::npos);
    // A refused start must not leave the word list open.
    EXPECT_EQ(TableReferenceCount(TABLE::WordList), 0);
}

}  // namespace
