// The professional search window and the word finder driven as a user drives them, headless.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/window_pos.h"
#include "library/wordindex/pro_search.h"
#include "library/wordindex/pro_search_windows.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/wordindex/word_list_support.h"

namespace {

using namespace qy::wordindex;
namespace hl = rt::headless;

// Runs the search window on a thread of its own while the test presses its buttons and reads its
// lists from outside. The queues and the state belong to the fixture, so they outlive the window
// and can be handed to a second one.
class ProSearchWindowTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        useDatabase(4, 4, 1);
        // The texts come from a member and not from a local table, so a derived fixture can
        // replace them before this runs.
        for (auto [id, text] : texts_) addMessage(id, text);
        wordindextest::indexInFull();
        hl::reset();
    }
    void TearDown() override;
    std::vector<std::pair<std::uint32_t, const char*>> texts_{
        {1, "alpha beta"}, {2, "alpha gamma"}, {3, "beta gamma"}, {4, "alphabet soup"}};
    // Starts the search on its own thread; the finder opens by itself.
    rt::WindowId start() {
        // BUILDSEARCH works directly on the fixture's queues, so the fixture must not go away
        // while the thread still has a window open. TearDown sees to that.
        thread_ = rt::start([this] {
            BUILDSEARCH(ids, hitWords, orX, andX, phrase, 1, found, state);
            response = GlobalResponse;
        });
        // The finder opens on top at once.
        if (hl::waitForWindow(thread_, "Find one or more Indexed Words") == rt::WindowId{}) return {};
        // The finder lies on top, so the search window has to be picked from all open windows by
        // its title, which has a blank at each end.
        for (rt::WindowId w : rt::openWindows())
            if (rt::getProp(w, 0, rt::prop::Text).text() == " Professional Search ") win_ = w;
        return win_;
    }
    rt::WindowId finder() { return hl::waitForWindow(thread_, "Find one or more Indexed Words"); }
    // Goes through one use of the finder: type, press OK, wait until the search window is on top
    // again and its thread is idle. Without the waits a test could read the found words too early.
    // A failed ASSERT leaves only this helper, not the test that called it.
    void find(const std::string& text) {
        const rt::WindowId f = finder();
        ASSERT_NE(f, rt::WindowId{});
        ASSERT_TRUE(hl::type(f, kFwText, text));
        ASSERT_TRUE(hl::press(f, kFwOk));
        ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread_) == win_; }));
        hl::waitIdle(thread_);
    }
    // For buttons that leave the window open. Buttons that close it are pressed directly and
    // followed by ended().
    bool tap(rt::WindowId w, int feq) {
        const bool ok = hl::press(w, feq);
        hl::waitIdle(thread_);
        return ok;
    }
    // The thread counts as finished with its windows when it has no top window any more.
    bool ended() {
        return hl::waitFor([&] { return rt::topWindow(thread_) == rt::WindowId{}; });
    }
    std::vector<std::uint32_t> result() const {
        std::vector<std::uint32_t> out;
        for (std::size_t i = 1; i <= ids.records(); ++i) out.push_back(ids[i].SYSID);
        return out;
    }

    // The words of a search list as the window shows them.
    std::vector<std::string> words(int feq) const {
        std::vector<std::string> out;
        // Cell 0 shows the condition, such as NOT, and cell 1 the word.
        for (const rt::RowView& r : rt::listRows(win_, feq)) out.push_back(r.cells.at(1).text);
        return out;
    }

    // The marks of a search list as the window shows them.
    std::string shownMarks(int feq) const {
        std::string out;
        // Reads the marks from the background each row is drawn with, not from MARKFLAG, so it
        // tests what the user sees.
        for (const rt::RowView& r : rt::listRows(win_, feq)) out += r.cells.at(1).bg == 0x800000 ? '1' : '0';
        return out;
    }

    int thread_ = 0;
    rt::WindowId win_{};
    int response = 0;
    rt::Queue<SearchIdQRow> ids;
    rt::Queue<HitWordQRow> hitWords;
    rt::Queue<SearchListRow> orX, andX;
    rt::Queue<PhraseWordQRow> phrase;
    rt::Queue<FoundWordQRow> found;
    // Lives as long as the fixture, so a second start() in the same test finds the positions that
    // the first window saved.
    SearchState state;
};

// ALPHA on the AND list allows messages 1 and 2, and GAMMA on the OR list allows 2 and 3, so only
// 2 is left. "alphabet" in message 4 is a different word and does not count as ALPHA.
TEST_F(ProSearchWindowTest, FindMarkAndGetMessages) {
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    find("alpha");  // starts with: ALPHA and ALPHABET
    ASSERT_EQ(found.records(), 2u);
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Focus).num(), kPsFound) << "the found words take the focus";
    ASSERT_TRUE(hl::chooseRow(win, kPsFound, 1));
    hl::waitIdle(thread_);
    ASSERT_TRUE(tap(win, kPsAnd));
    // A second word through Insert, to the OR list.
    ASSERT_TRUE(tap(win, kPsInsert));
    find("gamma");
    ASSERT_EQ(found.records(), 1u);
    ASSERT_TRUE(tap(win, kPsOr));
    // Not on the OR list, then back again.
    ASSERT_TRUE(hl::chooseRow(win, kPsOrList, 1));
    hl::waitIdle(thread_);
    // Not switches the condition on and off. It also takes the mark from the row, so the row has
    // to be chosen again before the second press. After two presses CONDITION is blank.
    ASSERT_TRUE(tap(win, kPsNot));
    ASSERT_TRUE(hl::chooseRow(win, kPsOrList, 1));
    hl::waitIdle(thread_);
    ASSERT_TRUE(tap(win, kPsNot));
    ASSERT_TRUE(hl::press(win, kPsGetMsgs));
    ASSERT_TRUE(ended());
    EXPECT_EQ(response, 1);
    EXPECT_EQ(result(), std::vector<std::uint32_t>{2});
    ASSERT_EQ(andX.records(), 1u);
    EXPECT_EQ(andX[1].THEWORD.str(), "ALPHA");
    ASSERT_EQ(orX.records(), 1u);
    EXPECT_TRUE(orX[1].CONDITION.blank());
}

TEST_F(ProSearchWindowTest, CancelEmptiesTheCallersLists) {
    // The caller's list already has a word when the window opens, which lets the test see that
    // Cancel empties it.
    andX.buf.THEWORD = "ALPHA";
    andX.add();
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    // The finder opened by itself and has to be closed first; the search window's own Cancel can
    // be pressed only after that.
    ASSERT_TRUE(hl::press(finder(), kFwCancel));
    hl::waitIdle(thread_);
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Focus).num(), kPsInsert) << "no found words: Insert";
    ASSERT_TRUE(hl::press(win, kPsCancel));
    ASSERT_TRUE(ended());
    EXPECT_EQ(response, 2);
    EXPECT_EQ(andX.records(), 0u);
    EXPECT_EQ(state.DIRTYLIST, 1);
}

TEST_F(ProSearchWindowTest, APhraseRunsAtOnceAndClosesTheWindow) {
    // Has to be set before start(), as the window is given the state when it opens.
    state.PHRASEMODE = 1;
    ASSERT_NE(start(), rt::WindowId{});
    const rt::WindowId f = finder();
    ASSERT_TRUE(hl::type(f, kFwText, "alpha beta"));
    // OK in the finder is the only button pressed: the words go to the AND list, the search runs
    // and the search window closes by itself. Only message 1 has the two words in this order.
    ASSERT_TRUE(hl::press(f, kFwOk));
    ASSERT_TRUE(ended());
    EXPECT_EQ(response, 1);
    EXPECT_EQ(result(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(andX.records(), 2u);
}

// The marks of a queue's rows, "1" for a marked row.
template <class Row>
std::string marks(const rt::Queue<Row>& q) {
    std::string out;
    for (std::size_t i = 1; i <= q.records(); ++i) out += q[i].MARKFLAG ? '1' : '0';
    return out;
}

TEST_F(ProSearchWindowTest, KeysAndClicksMarkTheFoundWords) {
    namespace k = rt::key;
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    find("alpha beta gamma soup");
    ASSERT_EQ(found.records(), 5u);  // ALPHA ALPHABET BETA GAMMA SOUP
    // True only when the key was delivered and the thread came to rest, so a step cannot pass on
    // marks that are still changing.
    const auto key = [&](int code) { return hl::pressKey(win, kPsFound, code) && hl::waitIdle(thread_); };
    const auto click = [&](int row, int mods = 0) {
        // A plain click passes 0 as its key code. With Ctrl or Shift the code is made of the left
        // mouse button and those keys.
        return hl::chooseRow(win, kPsFound, row, mods ? k::kMouseLeft | mods : 0) && hl::waitIdle(thread_);
    };
    const auto at = [&] { return rt::getProp(win, kPsFound, rt::prop::Selected).num(); };
    // One action with the marks and the selected row expected after it. The steps build on each
    // other, so a step moved or left out changes what the later ones should give.
    struct Step {
        const char* what;
        std::function<bool()> act;
        const char* marks;
        long selected;
    };
    // A range runs from a fixed start to the selected row. The click fixes row 2, so Shift+Down
    // twice marks 2 to 4 and Shift+Up goes back to 2 to 3. Ctrl+click fixes row 5 without marking;
    // Ctrl+Shift+click on 4 then adds 4 to 5 to the marks already there, giving "01111". Ctrl+End
    // moves to row 5 in the same way, so Shift+click on 3 marks 3 to 5 and drops the old mark.
    const Step steps[] = {
        {"click", [&] { return click(2); }, "01000", 2},
        {"Shift+Down", [&] { return key(k::shift(k::kDown)); }, "01100", 3},
        {"Shift+Down from the run's end", [&] { return key(k::shift(k::kDown)); }, "01110", 4},
        {"Shift+Up shrinks from the run's start", [&] { return key(k::shift(k::kUp)); }, "01100", 3},
        {"Ctrl+click moves without marking", [&] { return click(5, k::kCtrl); }, "01100", 5},
        {"Ctrl+Shift+click adds a range", [&] { return click(4, k::kCtrl | k::kShift); }, "01111", 4},
        {"Down", [&] { return key(k::kDown); }, "00001", 5},
        {"Home", [&] { return key(k::kHome); }, "10000", 1},
        {"Ctrl+End", [&] { return key(k::kCtrlEnd); }, "10000", 5},
        {"Shift+click", [&] { return click(3, k::kShift); }, "00111", 3},
        {"G jumps to GAMMA", [&] { return key('G'); }, "00010", 4},
        {"A wraps to ALPHA", [&] { return key(k::shift('A')); }, "10000", 1},
        {"A again: the next A word", [&] { return key('A'); }, "01000", 2},
        {"Z: no word, a beep, the marks stay", [&] { return key('Z'); }, "01000", 2},
    };
    for (const Step& st : steps) {
        // Adds the name of the step to each failure message below, since the loop has the same
        // lines for all steps.
        SCOPED_TRACE(st.what);
        ASSERT_TRUE(st.act());
        EXPECT_EQ(marks(found), st.marks);
        EXPECT_EQ(at(), st.selected);
    }
    // Only the Z step beeps; the jumps that found a word did not.
    EXPECT_EQ(hl::beeps().size(), 1u);
    // Marked rows are drawn as selected ones.
    const auto rows = rt::listRows(win, kPsFound);
    // The rows shown are counted from 0 and the queue from 1, so at(1) is ALPHABET, which the last
    // steps left marked, and at(0) is ALPHA.
    EXPECT_EQ(rows.at(1).cells.at(1).bg, 0x800000);
    EXPECT_EQ(rows.at(0).cells.at(1).bg, -1);
}

void ProSearchWindowTest::TearDown() {
    // A test that stops early leaves its windows open.
    for (int i = 0; i < 5 && thread_ && rt::topWindow(thread_) != rt::WindowId{}; ++i) {
        const rt::WindowId top = rt::topWindow(thread_);
        hl::closeBox(top);
        // Waits until another window, or none, is on top, so that the next round does not send its
        // close to the same window again.
        hl::waitFor([&] { return rt::topWindow(thread_) != top; });
    }
    // Comes last, so the search windows are closed before the base fixture is taken down.
    WordIndexTest::TearDown();
}

TEST_F(ProSearchWindowTest, DeleteAndNotActOnTheListLastClicked) {
    namespace k = rt::key;
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    find("beta gamma");
    ASSERT_TRUE(hl::chooseRow(win, kPsFound, 1) && hl::waitIdle(thread_));
    ASSERT_TRUE(tap(win, kPsAnd));
    ASSERT_TRUE(hl::chooseRow(win, kPsFound, 2) && hl::waitIdle(thread_));
    ASSERT_TRUE(tap(win, kPsOr));
    // Returns the titles of the boxes shown since the last call and clears them, so each check
    // below sees only what its own button caused.
    const auto titles = [] {
        std::vector<std::string> out;
        for (const auto& b : hl::messageBoxes()) out.push_back(b.box.title);
        hl::reset();
        return out;
    };
    // A click on the AND list, then a key on the found words: no list to act on.
    ASSERT_TRUE(hl::chooseRow(win, kPsAndList, 1) && hl::waitIdle(thread_));
    ASSERT_TRUE(hl::pressKey(win, kPsFound, k::kUp) && hl::waitIdle(thread_));
    // The AND list still has its row, but the key on the found words has taken away its role as
    // the list to act on, so Not asks for a choice first.
    ASSERT_TRUE(tap(win, kPsNot));
    EXPECT_EQ(titles(), std::vector<std::string>{"Pick One First"});
    // A key that jumps to a word does not choose the list either.
    ASSERT_TRUE(hl::pressKey(win, kPsAndList, 'B') && hl::waitIdle(thread_));
    // The jump does mark BETA on the list, and Delete still refuses: a marked row alone does not
    // make this the list to act on.
    EXPECT_EQ(shownMarks(kPsAndList), "1");
    ASSERT_TRUE(tap(win, kPsDelete));
    EXPECT_EQ(titles(), std::vector<std::string>{"Pick One First"});
    // A scrolling key does.
    ASSERT_TRUE(hl::pressKey(win, kPsOrList, k::kHome) && hl::waitIdle(thread_));
    ASSERT_TRUE(tap(win, kPsNot));
    EXPECT_TRUE(titles().empty());
    // Not worked on the OR list without any click there, so the Home key was enough to choose it.
    EXPECT_EQ(rt::listRows(win, kPsOrList).at(0).cells.at(0).text, "NOT");
    EXPECT_EQ(shownMarks(kPsOrList), "0") << "Not unmarks";
}

TEST_F(ProSearchWindowTest, FoundWordsDraggedOntoAListAddTheMarkedOnes) {
    namespace k = rt::key;
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    find("alpha beta");
    ASSERT_EQ(found.records(), 3u);  // ALPHA ALPHABET BETA
    // Reads one of the list's drag cursors by index. Which ones are set depends on how many words
    // are marked, as the checks before and after the Shift+click show.
    const auto cursor = [&](int index) { return rt::getProp(win, kPsFound, rt::prop::Cursor, index).text(); };
    ASSERT_TRUE(hl::chooseRow(win, kPsFound, 2) && hl::waitIdle(thread_));
    EXPECT_EQ(cursor(1), "") << "one word: the system's drop cursor";
    EXPECT_EQ(cursor(2), "~Key.cur");
    // Extends the mark from row 2 to row 3, so two words will be dragged.
    ASSERT_TRUE(hl::chooseRow(win, kPsFound, 3, k::kMouseLeft | k::kShift) && hl::waitIdle(thread_));
    EXPECT_EQ(cursor(1), "~MultDrop.cur");
    EXPECT_EQ(cursor(2), "~MultKey.cur");
    // The drag starts on BETA, but both marked words are added, in list order. ALPHA is not marked
    // and stays behind.
    ASSERT_TRUE(hl::drag(win, kPsFound, 3, win, kPsAndList));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(words(kPsAndList), (std::vector<std::string>{"ALPHABET", "BETA"}));
    EXPECT_EQ(marks(found), "011") << "the marks stay";
    // With words on a list there is something to search for, so the button can be pressed.
    EXPECT_FALSE(rt::getProp(win, kPsGetMsgs, rt::prop::Disable).on());
    // Without marks a drop adds nothing: the OR button took the marks away, and the row dragged
    // is the one selected already.
    ASSERT_TRUE(tap(win, kPsOr));
    ASSERT_EQ(marks(found), "000");
    ASSERT_TRUE(hl::drag(win, kPsFound, 3, win, kPsAndList));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(words(kPsAndList), (std::vector<std::string>{"ALPHABET", "BETA"}));
}

TEST_F(ProSearchWindowTest, OpensWhereItWasWithTheListFontAndKeepsItsPlace) {
    WindowPosition place{30, 20, 340, 240};
    // Called with 2, WindowPos2 stores the place; called with 3, as further down, it reads the
    // stored place back into the variable. Both calls return 1 on success.
    ASSERT_EQ(WindowPos2(2, 10, place), 1);
    std::int32_t size = 11, colour = 0xC0C0C0;
    rt::Str<40> face = "Liberation Mono";
    // The font and the colour have to be stored before the window opens, as the test expects it to
    // show them from the start.
    ASSERT_EQ(Konfig(7, 33, size, face), 1);
    ASSERT_EQ(Konfig(7, 23, colour), 1);
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Xpos).num(), 30);
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Height).num(), 240);
    for (int feq : {kPsFound, kPsOrList, kPsAndList}) {
        EXPECT_EQ(rt::getProp(win, feq, rt::prop::FontName).text(), "Liberation Mono");
        EXPECT_EQ(rt::getProp(win, feq, rt::prop::FontSize).num(), 11);
    }
    for (int feq : {kPsStep1, kPsStep2, kPsStep3})
        EXPECT_EQ(rt::getProp(win, feq, rt::prop::Color).num(), 0xC0C0C0);
    ASSERT_TRUE(hl::press(finder(), kFwCancel));
    hl::waitIdle(thread_);
    // The finder is closed first, and the wait after the move lets the window take note of its new
    // place before Cancel closes it.
    ASSERT_TRUE(hl::move(win, 44, 55));
    hl::waitIdle(thread_);
    ASSERT_TRUE(hl::press(win, kPsCancel));
    ASSERT_TRUE(ended());
    // Read back from the store after the window is gone, which proves that closing with Cancel
    // saves the new place.
    ASSERT_EQ(WindowPos2(3, 10, place), 1);
    EXPECT_EQ(place.left, 44);
    EXPECT_EQ(place.top, 55);

    // Closed while minimised, the place stays as it was.
    const rt::WindowId again = start();
    ASSERT_NE(again, rt::WindowId{});
    ASSERT_TRUE(hl::press(finder(), kFwCancel));
    hl::waitIdle(thread_);
    // The window is moved to 60, 70 before it is minimised. The stored 44 must survive, so neither
    // this move nor the minimised place may be written on closing.
    ASSERT_TRUE(hl::move(again, 60, 70));
    ASSERT_TRUE(hl::setState(again, hl::WindowState::Minimized));
    hl::waitIdle(thread_);
    ASSERT_TRUE(hl::closeBox(again));
    ASSERT_TRUE(ended());
    ASSERT_EQ(WindowPos2(3, 10, place), 1);
    EXPECT_EQ(place.left, 44);
}

// Five messages of one word, searched in blocks of two postings.
class ProSearchBlocksTest : public ProSearchWindowTest {
  protected:
    // Runs before SetUp, so the replaced texts are the ones that get stored and indexed.
    ProSearchBlocksTest() { texts_ = {{1, "rose"}, {2, "rose"}, {3, "rose"}, {4, "rose"}, {5, "rose"}}; }
    void SetUp() override {
        ProSearchWindowTest::SetUp();
        // The number of postings in a block is stored as a setting, because the window takes no
        // such number from its caller. It has to be there before start().
        std::int32_t pause = 2;
        ASSERT_EQ(WSVars(2, 50, pause), 1);
    }
    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const auto& b : hl::messageBoxes())
            if (b.box.title == "Search More?") out.push_back(b.box.text.substr(0, b.box.text.find('|')));
        return out;
    }
};

TEST_F(ProSearchBlocksTest, YesReadsTheNextBlockInTheSameRun) {
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    find("rose");
    ASSERT_TRUE(tap(win, kPsAnd));
    // Answers are used up in the order they were queued: Yes for the first question, Cancel for
    // the second.
    hl::answerMessageBox(rt::button::Yes);
    hl::answerMessageBox(rt::button::Cancel);
    ASSERT_TRUE(hl::press(win, kPsGetMsgs));
    ASSERT_TRUE(ended());
    // The counter starts again after Yes: the second block holds two postings, not one.
    EXPECT_EQ(questions(), (std::vector<std::string>{"2 search hits found!", "4 search hits found!"}));
    // Cancel ends the reading but keeps what was found: 1 and 2 from the first block, 3 and 4 from
    // the second. Message 5 is left for later.
    EXPECT_EQ(result(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(state.ANDMASPOSITION.blank()) << "Cancel keeps the position for Next Block";
    EXPECT_TRUE(state.ORMASPOSITION.blank());
    // The word has not been read to its end, so the flag stays 0. It becomes 1 only after the last
    // block.
    EXPECT_EQ(state.ANDLISTINITIALLOADDONE, 0);
    EXPECT_EQ(state.DIRTYLIST, 0);
    EXPECT_EQ(response, 1);

    // Next Block brings the rest of the word only, and the positions are blank again.
    hl::reset();
    const rt::WindowId again = start();
    ASSERT_NE(again, rt::WindowId{});
    ASSERT_TRUE(hl::press(finder(), kFwCancel));
    hl::waitIdle(thread_);
    // The saved position is what makes this button available when the window opens again with the
    // same state.
    EXPECT_FALSE(rt::getProp(again, kPsNextBlock, rt::prop::Disable).on());
    ASSERT_TRUE(hl::press(again, kPsNextBlock));
    ASSERT_TRUE(ended());
    // The queue was emptied for the new block, so the four ids found before are not repeated.
    EXPECT_EQ(result(), std::vector<std::uint32_t>{5});
    EXPECT_TRUE(questions().empty());
    EXPECT_FALSE(state.positionSaved());
    EXPECT_EQ(state.ANDLISTINITIALLOADDONE, 1);
}

}  // namespace
