// The thread tree: its levels and order, its row texts, the window against a browse that records
// what it is sent, and the forum browse with the tree beside it.

#include "program/browse/thread_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "program/browse/standard_search.h"
#include "program/frame/frame_controls.h"
#include "runtime/core/keys.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using namespace qy::browse::tree;
namespace hl = rt::headless;

using Shape = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // message, the one it answers
using Rows = std::vector<std::pair<std::uint32_t, std::int32_t>>;    // message, tree level

Rows treeOf(const Shape& shape) {
    std::vector<Node> nodes;
    for (auto [number, ref] : shape) {
        Node n;
        n.MSGNMBR = number;
        // A message naming itself is passed on as answering none, so {10, 10} reaches LevelNodes
        // as {10, 0}.
        n.REPLYNMBR = ref == number ? 0 : ref;
        nodes.push_back(n);
    }
    LevelNodes(nodes);
    rt::Queue<TreeRow> rows;
    BuildRows(nodes, rows, 2, 10);
    Rows out;
    EXPECT_GE(rows.records(), 1u);
    // Queue rows count from 1, and the empty row is there even for a thread without messages.
    EXPECT_EQ(rows[1].MSGNMBR, 0u) << "the empty first row";
    for (std::size_t i = 2; i <= rows.records(); ++i) {
        out.emplace_back(rows[i].MSGNMBR, rows[i].LEVEL);
        // Icon 1 stands at top messages, icon 2 at replies of whatever depth.
        EXPECT_EQ(rows[i].ICON, rows[i].LEVEL == 0 ? 1 : 2);
    }
    // RECORDNR must hold the node's row position, counted from 1 with the empty row included,
    // whatever order the nodes are now in.
    for (const Node& n : nodes) EXPECT_EQ(rows[static_cast<std::size_t>(n.RECORDNR)].MSGNMBR, n.MSGNMBR);
    rows.free();
    return out;
}

TEST(ThreadTreeRows, RepliesHangBelowTheirMessagesDepthFirst) {
    struct Case {
        const char* name;
        Shape shape;
        Rows rows;
    };
    // In the loop case 11 answers 12, 12 answers 13 and 13 answers 11. The lowest, 11, becomes a
    // top message at level 0; 13 answers it at level 1, 12 answers 13 at level 2, and 14 answers
    // 12 at level 3. In the purged case 11 is absent, so 12 moves to the top and 13 hangs below it
    // at level 1.
    const Case cases[] = {
        {"one message", {{10, 0}}, {{10, 0}}},
        {"replies in ascending number, each with its own",
         {{10, 0}, {11, 10}, {12, 11}, {13, 10}},
         {{10, 0}, {11, 1}, {12, 2}, {13, 1}}},
        {"a purged parent makes a top message", {{10, 0}, {12, 11}, {13, 12}}, {{10, 0}, {12, 0}, {13, 1}}},
        {"a message naming itself is a top message", {{10, 10}, {11, 10}}, {{10, 0}, {11, 1}}},
        {"a loop: its lowest message heads it",
         {{10, 0}, {11, 12}, {12, 13}, {13, 11}, {14, 12}},
         {{10, 0}, {11, 0}, {13, 1}, {12, 2}, {14, 3}}},
        {"a chain numbered with its replies",
         {{1, 0}, {2, 1}, {3, 2}, {4, 3}},
         {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
        {"a chain numbered against its replies",
         {{1, 2}, {2, 3}, {3, 4}, {4, 0}},
         {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
        {"an empty thread", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(treeOf(c.shape), c.rows);
    }
}

// Covers the two extremes of shape: a tree as deep as it has messages, and one with 4999 replies
// directly below a single message.
TEST(ThreadTreeRows, LongChainsAndFansKeepEveryMessage) {
    Shape chain, fan;
    for (std::uint32_t n = 1; n <= 5000; ++n) {
        // Message n answers n + 1, so the top message 5000 comes last in the input and message 1
        // ends up at level 4999.
        chain.emplace_back(n, n == 5000 ? 0 : n + 1);
        fan.emplace_back(n, n == 1 ? 0 : 1);
    }
    const Rows c = treeOf(chain);
    ASSERT_EQ(c.size(), 5000u);
    EXPECT_EQ(c.front(), (std::pair<std::uint32_t, std::int32_t>{5000, 0}));
    EXPECT_EQ(c.back(), (std::pair<std::uint32_t, std::int32_t>{1, 4999}));
    const Rows f = treeOf(fan);
    ASSERT_EQ(f.size(), 5000u);
    // Skips the first row, the top message at level 0; the other rows must all be direct replies.
    EXPECT_TRUE(std::all_of(f.begin() + 1, f.end(), [](const auto& r) { return r.second == 1; }));
}

TEST(ThreadTreeRows, TextsFollowTheItemAndDateFormats) {
    Node n;
    n.MSGNMBR = 4711;
    n.SENDERNAME = "Ann Smith";
    // 72'687 is 1 January 2000, and 40 days later is 10 February.
    n.DATE = 72'687 + 40;  // 10 February 2000
    struct Case {
        std::int32_t item, date;
        const char* text;
    };
    // The item picks the parts and their order, the date format the way the date is written. Item
    // 5 with format 6 puts the day first and the number last. Date format 3 yields no date here,
    // and items 0 and 6, outside 1 to 5, yield no text at all.
    const Case cases[] = {
        {1, 10, "Ann Smith"},
        {2, 10, "Ann Smith 4711"},
        {3, 2, "Ann Smith 02-10-2000"},
        {4, 10, "Ann Smith 4711 2000-02-10"},
        {5, 6, "Ann Smith 10-02-2000 4711"},
        {4, 3, "Ann Smith 4711 "},
        {0, 10, ""},
        {6, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.date));
        // Both sides are clipped, so trailing blanks, as after the missing date, make no
        // difference.
        EXPECT_EQ(rt::CLIP(NodeText(n, c.item, c.date)), rt::CLIP(c.text));
    }
}

// A forum database with two threads: 21 (701, answered by 702 and 704; 702 by 703) and 22 (705).
class ThreadTreeTest : public BrowseTest {
  protected:
    // Messages are added first and linked afterwards, because setRef reads each one back from the
    // table. The rising dates make 705 the newest, which the real browse shows on opening.
    void SetUp() override {
        BrowseTest::SetUp();
        activate(1);
        addPerson(501, "Smith", "Ann", "ann@x.org");
        addSection(31, 1, "General");
        addThread(21, 31, "PRUNING   Pruning");
        addThread(22, 31, "APPLES    Apples");
        addMsg(701, 31, 21, "PRUNING", 501, "SMITH", 0, "", 80'001);
        addMsg(702, 31, 21, "PRUNING", 501, "SMITH", 0, "", 80'002);
        // Without a sender, so its row shows the bare number.
        addMsg(703, 31, 21, "PRUNING", 0, "", 0, "", 80'003);
        addMsg(704, 31, 21, "PRUNING", 501, "SMITH", 0, "", 80'004);
        addMsg(705, 31, 22, "APPLES", 501, "SMITH", 0, "", 80'005);
        setRef(702, 701);
        setRef(703, 702);
        setRef(704, 701);
        for (std::uint32_t n = 701; n <= 705; ++n) addText(n, "Text of message " + std::to_string(n));
        std::int32_t format = 2;
        // The row texts expected below, such as "Ann Smith 701", are a name with a number, the
        // form text item 2 gives.
        Konfig(2, 16, format);
    }
    void TearDown() override {
        BrowseTest::TearDown();
        std::lock_guard lock(guard_);
        events_.clear();
    }
    // Reads the whole record before changing the one field, so the put keeps the rest. A failed
    // ASSERT ends this helper but not the test that called it.
    static void setRef(std::uint32_t number, std::uint32_t ref) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = number;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
        ASSERT_EQ(rt::errorCode(), 0);
        MSG.REFNUMBER = ref;
        MsgNmbr.put();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    static void setDisplay(std::uint8_t item, std::int32_t value) {
        ASSERT_EQ(Konfig(7, item, value), 1);
        ASSERT_EQ(Konfig(9), 1);
    }
    // Stores a fresh context holding just the tab and the message. An open tree does not show it
    // until follow() is called.
    static void current(std::uint32_t msg, std::uint8_t tab = 1) {
        MsgBrowseContext c;
        c.SORTORDER = tab;
        c.XMSGID = msg;
        Context(2, c);
    }
    // A stand-in browse that records its events as (event, control).
    void startBrowse() {
        browse_ = rt::start([this] {
            rt::Window win(rt::build::window("BrowseMsgNmbr", {0, 0, 100, 50}));
            win.open();
            // Registers the thread under the real browse's name, the name by which the program
            // looks up its windows.
            TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseMsgNmbr", "", "NotToolsGroup");
            while (win.accept()) {
                // Leaves before recording, so CloseDown does not appear in events_.
                if (rt::EVENT() == rt::event::CloseDown) break;
                // Held for one event and released before the next accept, so got() can count while
                // this thread waits.
                std::lock_guard lock(guard_);
                events_.emplace_back(rt::EVENT(), rt::FIELD());
            }
            TmDestroy(rt::THREAD());
        });
        hl::waitForWindow(browse_);
    }
    // Counts the matching events so far; a negative control accepts the event from any control.
    int got(int event, int control = -1) {
        std::lock_guard lock(guard_);
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) {
            return e.first == event && (control < 0 || e.second == control);
        }));
    }
    // Returns after the tree is idle, so its rows can be read at once. It returns a value, which
    // rules out ASSERT, hence the EXPECT.
    rt::WindowId openTree() {
        tree_ = rt::start(ThreadTree);
        treeWin_ = hl::waitForWindow(tree_);
        EXPECT_TRUE(hl::waitIdle(tree_));
        return treeWin_;
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(treeWin_, kTreeList))
            out.push_back(rt::CLIP(r.cells.at(0).text));
        return out;
    }
    // The row number counts from 1 and includes the empty row, so the first message is row 2.
    long selected() const { return rt::getProp(treeWin_, kTreeList, rt::prop::Selected).num(); }
    // Makes the tree read the stored context again, so current() has to come first.
    void follow() {
        rt::post(EVENT::ShowThreadTree, 0, tree_);
        ASSERT_TRUE(hl::waitIdle(tree_));
    }

    int browse_ = 0, tree_ = 0;
    rt::WindowId treeWin_{};
    std::mutex guard_;
    std::vector<std::pair<int, int>> events_;
};

TEST_F(ThreadTreeTest, ShowsTheCurrentThreadAndMovesOnlyTheSelectionWithinIt) {
    startBrowse();
    current(703);
    openTree();
    EXPECT_EQ(rt::getProp(treeWin_, 0, rt::prop::Text).text(), " Thread Tree");
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"", "Ann Smith 701", "Ann Smith 702", "703", "Ann Smith 704"}))
        << "a sender who is not there has a blank name";
    // Row 1 is empty, then come 701, 702 and 703, so 703 is row 4.
    EXPECT_EQ(selected(), 4);
    const std::vector<rt::RowView> shown = rt::listRows(treeWin_, kTreeList);
    // at() counts from 0, so this is row 4 again: 703 answers 702, which answers 701, hence level
    // 2.
    EXPECT_EQ(shown.at(3).cells.at(0).level, 2);
    current(704);
    follow();
    EXPECT_EQ(selected(), 5);
    EXPECT_EQ(rows().size(), 5u);
    // 705 belongs to thread 22, so here the rows themselves are replaced and not just the
    // selection.
    current(705);
    follow();
    EXPECT_EQ(rows(), (std::vector<std::string>{"", "Ann Smith 705"}));
    EXPECT_EQ(selected(), 2);
    current(999);
    follow();
    EXPECT_EQ(rows(), (std::vector<std::string>{""})) << "a message that has gone";
}

TEST_F(ThreadTreeTest, ADoubleClickMovesTheBrowseByItsTab) {
    startBrowse();
    struct Case {
        std::uint8_t tab;
        int event;
        std::uint8_t stored;
    };
    // Tabs 2 and 6 keep their place and get TreeSelect. From tab 4 the browse is sent GoToContext
    // instead, and the stored tab becomes 2.
    const Case cases[] = {{2, EVENT::TreeSelect, 2}, {6, EVENT::TreeSelect, 6}, {4, EVENT::GoToContext, 2}};
    current(703);
    openTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tab));
        // The previous double click left 704 in the context, so each case starts again from 703.
        current(703, c.tab);
        follow();
        // Events pile up over the cases, so the new one is measured against the count before the
        // click.
        const int before = got(c.event);
        ASSERT_TRUE(hl::doubleClickRow(treeWin_, kTreeList, 5));
        ASSERT_TRUE(hl::waitIdle(tree_));
        // The browse takes the event on its own thread, so an idle tree does not yet mean that it
        // was recorded.
        ASSERT_TRUE(hl::waitFor([&] { return got(c.event) == before + 1; }));
        MsgBrowseContext stored;
        Context(3, stored);
        EXPECT_EQ(stored.XMSGID, 704u);
        EXPECT_EQ(stored.SORTORDER, c.stored);
        EXPECT_EQ(Find.MsgId, 704u);
    }
    // The empty first row only passes the focus.
    current(703, 1);
    follow();
    const int moves = got(EVENT::TreeSelect) + got(EVENT::GoToContext);
    const int focus = got(EVENT::FocusList);
    ASSERT_TRUE(hl::doubleClickRow(treeWin_, kTreeList, 1));
    ASSERT_TRUE(hl::waitIdle(tree_));
    // Waiting for the focus event first makes sure the double click was handled before the moves
    // are counted.
    ASSERT_TRUE(hl::waitFor([&] { return got(EVENT::FocusList) > focus; }));
    EXPECT_EQ(got(EVENT::TreeSelect) + got(EVENT::GoToContext), moves);
    MsgBrowseContext stored;
    Context(3, stored);
    EXPECT_EQ(stored.XMSGID, 703u);
}

TEST_F(ThreadTreeTest, KeysGoToTheBrowsesThreadAsItsNavigationButtons) {
    startBrowse();
    current(701);
    openTree();
    const std::pair<int, int> keys[] = {
        {rt::key::kUp, frame::kPriorRecord},       {rt::key::kDown, frame::kNextRecord},
        {rt::key::kPageUp, frame::kPriorPage},     {rt::key::kPageDown, frame::kNextPage},
        {rt::key::kCtrlPageUp, frame::kFirstPage}, {rt::key::kCtrlPageDown, frame::kLastPage},
    };
    // Each key maps to a different button, so a count of exactly 1 also shows that no key was
    // passed on twice.
    for (auto [key, button] : keys) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(hl::pressKey(treeWin_, kTreeList, key));
        ASSERT_TRUE(hl::waitIdle(tree_));
        EXPECT_TRUE(hl::waitFor([&] { return got(rt::event::Accepted, button) == 1; }));
    }
    rt::post(rt::event::CloseWindow, 0, tree_);
    ASSERT_TRUE(hl::waitFor([&] { return got(EVENT::ThreadTreeClosed) == 1; }));
    EXPECT_EQ(TmGetId("ThreadTree"), 0);
}

// The forum browse with its tree: started at opening unless the setting says no, followed on a
// move to another thread, and moved by a double click.
TEST_F(ThreadTreeTest, TheBrowseStartsFollowsAndIsMovedByItsTree) {
    // With 1 the browse opens without a tree and has to be asked for one; with 0 it starts the
    // tree itself. The rest of the pass is the same for both.
    for (std::int32_t item40 : {1, 0}) {
        SCOPED_TRACE(item40);
        setDisplay(40, item40);
        const int browse = rt::start(BrowseMsgNmbr);
        const rt::WindowId win = hl::waitForWindow(browse);
        ASSERT_TRUE(hl::waitIdle(browse));
        if (item40 == 1) {
            EXPECT_EQ(TmGetId("ThreadTree"), 0) << "no tree";
            // Sent to the browse, this event starts the tree; sent to the tree, as in follow(), it
            // makes the tree read the context.
            rt::post(EVENT::ShowThreadTree, 0, browse);
            ASSERT_TRUE(hl::waitIdle(browse));
        }
        // The tree registers from its own thread, so its number is available only after a wait.
        ASSERT_TRUE(hl::waitFor([] { return TmGetId("ThreadTree") != 0; }));
        tree_ = static_cast<int>(TmGetId("ThreadTree"));
        treeWin_ = hl::waitForWindow(tree_);
        ASSERT_TRUE(hl::waitIdle(tree_));
        // Tab 1 lists the newest first: 705 of thread 22.
        EXPECT_EQ(rows(), (std::vector<std::string>{"", "Ann Smith 705"}));
        // Row 2 is 704, the second newest; its thread 21 has four messages, which with the empty
        // row makes five rows.
        ASSERT_TRUE(hl::chooseRow(win, qy::browse::kList, 2));
        ASSERT_TRUE(hl::waitIdle(browse));
        ASSERT_TRUE(hl::waitFor([&] { return rows().size() == 5; })) << "704's thread";
        ASSERT_TRUE(hl::waitIdle(tree_));
        EXPECT_EQ(selected(), 5);
        // Row 3 of the tree is 702, after the empty row and 701.
        ASSERT_TRUE(hl::doubleClickRow(treeWin_, kTreeList, 3));
        ASSERT_TRUE(hl::waitFor([&] {
            MsgBrowseContext c;
            Context(3, c);
            return c.XMSGID == 702;
        }));
        ASSERT_TRUE(hl::waitIdle(browse));
        ASSERT_TRUE(hl::waitIdle(tree_));
        EXPECT_EQ(selected(), 3) << "the tree follows the browse's new row";
        rt::post(rt::event::CloseDown, 0, browse);
        // Closing the browse ends its tree as well. Both must be gone before the next pass, which
        // looks up the same names.
        ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(browse) && !rt::threadRunning(tree_); }));
    }
}

}  // namespace
