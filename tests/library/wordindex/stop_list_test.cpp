// The Ignore list, headless: additions stored in upper case, a duplicate and a change conflict
// keeping the form open, the title count, the Delete button, and the refusal while indexing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables/sema_fore.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/stop_list_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

namespace hl = rt::headless;
using namespace qy::wordindex;

class StopListTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        useDatabase(7, 3, 1, "Garden");
    }
    // Writes straight to the table and bypasses the form, so callers pass words in upper case, as
    // the form would store them.
    static void addStopWord(const char* word) {
        OP_CLOSE(1, TABLE::StopWords);
        STO.THEWORD = word;
        StopWords.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::StopWords);
    }
    // Reads the table itself, in key order, and not what the window shows. The loop ends at the
    // first error code, which is how the end of the table is reported, and the padding blanks are
    // clipped from each word.
    static std::vector<std::string> stored() {
        std::vector<std::string> out;
        OP_CLOSE(1, TABLE::StopWords);
        StopWords.set(StopWordsBuffer::BY_THEWORD);
        for (StopWords.next(); rt::errorCode() == 0; StopWords.next())
            out.push_back(rt::CLIP(STO.THEWORD.view()));
        OP_CLOSE(0, TABLE::StopWords);
        return out;
    }
    // Waits for the window and then for its thread to be idle, so the caller can read lists and
    // fields that have finished loading.
    static rt::WindowId shown(int thread, std::string_view title = {}) {
        const rt::WindowId win = hl::waitForWindow(thread, title);
        EXPECT_NE(win, rt::WindowId{});
        EXPECT_TRUE(hl::waitIdle(thread));
        return win;
    }
    static std::vector<std::string> words(rt::WindowId win) {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(win, kStopList)) out.push_back(r.cells.at(0).text);
        return out;
    }
    // Control 0 is the window itself, so its text is the title with the word count.
    static std::string title(rt::WindowId win) { return rt::getProp(win, 0, rt::prop::Text).text(); }
    static bool deleteDisabled(rt::WindowId win) {
        return rt::getProp(win, kStopDelete, rt::prop::Disable).on();
    }
    // Presses `button` and waits for the form it opens.
    static rt::WindowId formOf(int thread, rt::WindowId list, int button, const char* formTitle) {
        EXPECT_TRUE(hl::press(list, button));
        return shown(thread, formTitle);
    }
};

TEST_F(StopListTest, AdditionsAreStoredInUpperCaseAndADuplicateKeepsTheFormOpen) {
    addStopWord("THE");
    const int thread = wordindextest::startByDispatcher(211, "StopList");
    const rt::WindowId list = shown(thread, " Garden Ignore List [1]");
    EXPECT_EQ(words(list), std::vector<std::string>{"THE"});
    EXPECT_FALSE(deleteDisabled(list));

    rt::WindowId form = formOf(thread, list, kStopInsert, " Add New Non Index Word");
    ASSERT_TRUE(hl::type(form, kStopWord, "and"));
    ASSERT_TRUE(hl::press(form, kStopOk));
    // The new count in the title shows that the insert has reached the list. Reading the rows
    // before that could still give the old ones.
    ASSERT_TRUE(hl::waitFor([&] { return title(list) == " Garden Ignore List [2]"; }));
    ASSERT_TRUE(hl::waitIdle(thread));
    // The rows follow the key, so AND stands before THE although it was added later.
    EXPECT_EQ(words(list), (std::vector<std::string>{"AND", "THE"}));

    // "the" is "THE" once stored: the key refuses it, the form stays, the count stays.
    form = formOf(thread, list, kStopInsert, " Add New Non Index Word");
    ASSERT_TRUE(hl::type(form, kStopWord, "the"));
    ASSERT_TRUE(hl::press(form, kStopOk));
    ASSERT_TRUE(hl::waitIdle(thread));
    ASSERT_FALSE(boxes().empty());
    EXPECT_NE(boxes().back().box.text.find("identical key"), std::string::npos) << boxes().back().box.text;
    // The form must stay on top after a refused word, so that the user can correct it.
    EXPECT_EQ(rt::topWindow(thread), form);
    // An empty word beeps.
    ASSERT_TRUE(hl::type(form, kStopWord, ""));
    ASSERT_TRUE(hl::press(form, kStopOk));
    ASSERT_TRUE(hl::waitIdle(thread));
    // One beep in all: the duplicate raised a message box, and only the empty word beeped.
    EXPECT_EQ(hl::beeps().size(), 1u);
    hl::pressKey(form, 0, rt::key::kEsc);
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread) == list; }));
    EXPECT_EQ(title(list), " Garden Ignore List [2]");
    hl::pressKey(list, 0, rt::key::kEsc);
    // The window's thread must have ended before the table is read and its open count compared
    // with 0, or its own use of the table would still be counted.
    rt::waitForAllThreads();
    EXPECT_EQ(stored(), (std::vector<std::string>{"AND", "THE"}));
    EXPECT_EQ(TableReferenceCount(TABLE::StopWords), 0);
}

TEST_F(StopListTest, ChangesAndDeletionsFollowTheHighlightedRowAndTheLastDeletionDisablesDelete) {
    addStopWord("AND");
    addStopWord("THE");
    const int thread = rt::start(StopList);
    const rt::WindowId list = shown(thread, " Garden Ignore List [2]");
    // Row 2 is THE. The form must open on the highlighted word and not on the first one.
    ASSERT_TRUE(hl::chooseRow(list, kStopList, 2));
    ASSERT_TRUE(hl::waitIdle(thread));

    rt::WindowId form = formOf(thread, list, kStopChange, " Update Non Index Word");
    EXPECT_EQ(rt::getProp(form, kStopWord, rt::prop::Value).text(), "THE");
    ASSERT_TRUE(hl::type(form, kStopWord, "them"));
    ASSERT_TRUE(hl::press(form, kStopOk));
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread) == list; }));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(words(list), (std::vector<std::string>{"AND", "THEM"}));
    EXPECT_EQ(title(list), " Garden Ignore List [2]");

    // Row 1 is deleted twice. The first pass removes AND, THEM moves up into its place, and the
    // second pass removes that.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(hl::chooseRow(list, kStopList, 1));
        ASSERT_TRUE(hl::waitIdle(thread));
        form = formOf(thread, list, kStopDelete, " Delete Non Index Word");
        // The word cannot be edited in the delete form, and OK confirms the deletion.
        EXPECT_TRUE(rt::getProp(form, kStopWord, rt::prop::Disable).on());
        ASSERT_TRUE(hl::press(form, kStopOk));
        ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread) == list; }));
        ASSERT_TRUE(hl::waitIdle(thread));
    }
    EXPECT_EQ(title(list), " Garden Ignore List [0]");
    EXPECT_TRUE(words(list).empty());
    // With no rows left there is nothing to delete, so the button goes off together with the last
    // word.
    EXPECT_TRUE(deleteDisabled(list));
    hl::pressKey(list, 0, rt::key::kEsc);
    rt::waitForAllThreads();
    EXPECT_TRUE(stored().empty());
}

TEST_F(StopListTest, AChangeOverAnotherUsersChangeWarnsAndKeepsTheForm) {
    addStopWord("THE");
    const int thread = rt::start(StopList);
    const rt::WindowId list = shown(thread, " Garden Ignore List [1]");
    // The form has to be open, with THE already read, before the other change is made. Otherwise
    // it would load the new word and there would be no conflict.
    const rt::WindowId form = formOf(thread, list, kStopChange, " Update Non Index Word");
    // Another user renames the word while the form is open.
    rt::start([] {
        OP_CLOSE(1, TABLE::StopWords);
        STO.THEWORD = "THE";
        // Finds the record by its old word, so that the put below renames that record and does not
        // add a second one.
        StopWords.get(StopWordsBuffer::BY_THEWORD);
        STO.THEWORD = "THEY";
        StopWords.put();
        OP_CLOSE(0, TABLE::StopWords);
    });
    // A count of 1 means that only the list's thread is left, so the rename is finished before OK
    // is pressed.
    ASSERT_TRUE(hl::waitFor([] { return rt::threadCount() == 1; }));
    ASSERT_TRUE(hl::type(form, kStopWord, "them"));
    ASSERT_TRUE(hl::press(form, kStopOk));
    ASSERT_TRUE(hl::waitIdle(thread));
    ASSERT_FALSE(boxes().empty());
    EXPECT_NE(boxes().back().box.text.find("changed by another user"), std::string::npos)
        << boxes().back().box.text;
    EXPECT_EQ(rt::topWindow(thread), form);
    // After the warning the form shows the other user's word. The typed "them" is dropped and has
    // to be entered again.
    EXPECT_EQ(rt::getProp(form, kStopWord, rt::prop::Value).text(), "THEY");
    hl::pressKey(form, 0, rt::key::kEsc);
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread) == list; }));
    hl::pressKey(list, 0, rt::key::kEsc);
    rt::waitForAllThreads();
    // Leaving with Esc writes nothing, so the other user's change is what remains.
    EXPECT_EQ(stored(), std::vector<std::string>{"THEY"});
}

TEST_F(StopListTest, RefusedWhileIndexing) {
    IndexingInProgress = 1;
    const int thread = rt::start(StopList);
    // The list ends its own thread when it is refused, without waiting for a key.
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread); }));
    IndexingInProgress = 0;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].box.text.find("being built"), std::string::npos);
    // A refused start must not leave the table open, so its count is back at 0.
    EXPECT_EQ(TableReferenceCount(TABLE::StopWords), 0);
}

}  // namespace
