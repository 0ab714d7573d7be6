// The topic tree: its build on the browse context, the toggle of a link with the topic's count,
// hiding, and the window against a browse that records what it is sent.

#include "program/maintenance/topic_tree.h"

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
#include "program/frame/frame_controls.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/topic_list.h"
#include "runtime/core/keys.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"
#include "tests/program/maintenance/topic_list_support.h"

namespace {

using namespace browsetest;
using namespace topictest;
using namespace qy::maintenance::tree;
namespace hl = rt::headless;

// A forum database: messages 701 and 702, topics Apples (11, on 701), Pruning (12) and Roses (13,
// on 701 and 702), and a key word on 702.
class TopicTreeTest : public BrowseTest {
  protected:
    // The database must be active before rows are added. Topics go in out of name order, so a
    // sorted tree cannot come from the order of entry, and each stored count agrees with the links
    // below it.
    void SetUp() override {
        BrowseTest::SetUp();
        activate(1);
        addMsg(701, 31, 21, "PRUNING", 0, "", 0, "", 80'001);
        addMsg(702, 31, 21, "PRUNING", 0, "", 0, "", 80'002);
        addCode(2, "Roses", 13, 2);
        addCode(2, "Apples", 11, 1);
        addCode(2, "Pruning", 12, 0);
        addCode(1, "compost", 14, 1);
        addLink(11, 701);
        addLink(13, 701);
        addLink(13, 702);
        addLink(14, 702);
    }
    void TearDown() override {
        BrowseTest::TearDown();
        std::lock_guard lock(guard_);
        events_.clear();
    }
    // Looks for the exact pair of topic and message. It overwrites the SIndex buffer and the error
    // code, so a test must not rely on either across this call.
    static bool linked(std::uint32_t id, std::uint32_t message) {
        SIN = SIndexBuffer{id, message};
        SIndex.get(SIndexBuffer::IdKey);
        return rt::errorCode() == 0;
    }
    // Counts every link in the table, those of key words included, by reading from the start of
    // the key until next() reports an error. After SetUp the answer is 4.
    static std::size_t links() {
        std::size_t n = 0;
        SIndex.set(SIndexBuffer::IdKey);
        for (SIndex.next(); rt::errorCode() == 0; SIndex.next()) ++n;
        return n;
    }
    static std::uint32_t count(const char* name) { return countOf(2, name); }
    // Puts a message into the shared browse context, which is where the tree learns what is
    // current. Action 2 stores the context and action 3 reads it. An open tree window still has to
    // be sent an event before it looks again.
    static void current(std::uint32_t msg) {
        MsgBrowseContext c;
        c.SORTORDER = 1;
        c.XMSGID = msg;
        Context(2, c);
    }
    // The tree's rows as name and icon.
    static std::vector<std::pair<std::string, int>> shown(TopicTree& t) {
        std::vector<std::pair<std::string, int>> out;
        // The rows are numbered from 1, so the loop includes records() itself.
        for (std::size_t i = 1; i <= t.rows().records(); ++i)
            out.emplace_back(rt::CLIP(t.rows()[i].DISPLAY.view()), t.rows()[i].ICON);
        return out;
    }
    // A stand-in browse that records its events as (event, control).
    void startBrowse() {
        browse_ = rt::start([this] {
            rt::Window win(rt::build::window("BrowseMsgNmbr", {0, 0, 100, 50}));
            win.open();
            // Registers under the name of the real message browse, which is how the tree finds the
            // window it sends keys and focus to.
            TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseMsgNmbr", "", "NotToolsGroup");
            while (win.accept()) {
                // CloseDown ends the loop before it is recorded, so it never shows up in events_.
                if (rt::EVENT() == rt::event::CloseDown) break;
                // The lock is taken anew for each event and not held while accept() waits;
                // otherwise got() would block until the next event came.
                std::lock_guard lock(guard_);
                events_.emplace_back(rt::EVENT(), rt::FIELD());
            }
            TmDestroy(rt::THREAD());
        });
        hl::waitForWindow(browse_);
    }
    // Counts the recorded events of one kind; a negative control matches any. The counts only grow
    // during a test, so a check for something new compares with a value taken earlier.
    int got(int event, int control = -1) {
        std::lock_guard lock(guard_);
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) {
            return e.first == event && (control < 0 || e.second == control);
        }));
    }
    // Returns once the tree is registered and idle, so its first build is done and the rows can be
    // read.
    rt::WindowId openTree() {
        tree_ = rt::start(Classify, 50'000);
        const rt::WindowId win = hl::waitForWindow(tree_);
        EXPECT_TRUE(hl::waitFor([] { return TmGetId("Classify", "", "FindGroup") != 0; }));
        EXPECT_TRUE(hl::waitIdle(tree_));
        return win;
    }
    // Reads what the window really displays, where shown() reads the queue of a TopicTree without
    // a window. In the results icon 1 is a tagged topic and 2 an untagged one.
    std::vector<std::pair<std::string, int>> shownIn(rt::WindowId win) {
        std::vector<std::pair<std::string, int>> out;
        for (const rt::RowView& r : rt::listRows(win, kTopicTree))
            out.emplace_back(rt::CLIP(r.cells.at(0).text), r.cells.at(0).icon);
        return out;
    }
    int browse_ = 0, tree_ = 0;
    std::mutex guard_;
    std::vector<std::pair<int, int>> events_;
};

using Shown = std::vector<std::pair<std::string, int>>;

TEST_F(TopicTreeTest, TheTagsFollowTheCurrentMessageAndTheSameContextDoesNotRebuild) {
    TopicTree t(false);
    t.loadTopics();
    ASSERT_EQ(t.topics().records(), 3u) << "topics only, by name";
    current(701);
    EXPECT_TRUE(t.checkContext()) << "the first check builds";
    EXPECT_EQ(shown(t), (Shown{{"Apples", kTagged}, {"Pruning", kUntagged}, {"Roses", kTagged}}));
    // Each state entry points by RECORDNR to a row of the tree. The check makes sure that this row
    // carries the same topic, since a shifted number would tag the wrong one.
    for (std::size_t i = 1; i <= t.states().records(); ++i)
        EXPECT_EQ(t.rows()[std::size_t(t.states()[i].RECORDNR)].ID, t.states()[i].ID);
    // Nothing has changed since the last check, so no rebuild is reported.
    EXPECT_FALSE(t.checkContext());
    current(702);
    EXPECT_TRUE(t.checkContext());
    EXPECT_EQ(shown(t), (Shown{{"Apples", kUntagged}, {"Pruning", kUntagged}, {"Roses", kTagged}}))
        << "a key word on the message is no topic";
    MsgBrowseContext c;
    // The stored context is read first, so that only MAXNUMBER differs when it goes back. The
    // message is still 702, yet the check reports a rebuild.
    Context(3, c);
    c.MAXNUMBER = 7;  // any change of the context
    Context(2, c);
    EXPECT_TRUE(t.checkContext());
}

TEST_F(TopicTreeTest, AToggleLinksOrUnlinksOnceAndMovesTheCountByOne) {
    TopicTree t(false);
    t.loadTopics();
    current(702);
    t.checkContext();
    // Four links at this point; the first toggle makes them five and the second brings them back
    // to four.
    const std::size_t before = links();
    EXPECT_EQ(t.toggle(2), Toggle::Linked);  // Pruning
    EXPECT_TRUE(linked(12, 702));
    EXPECT_EQ(links(), before + 1);
    EXPECT_EQ(count("Pruning"), 1u);
    EXPECT_EQ(t.rows()[2].ICON, kTagged);
    EXPECT_EQ(t.toggle(3), Toggle::Unlinked);  // Roses
    EXPECT_FALSE(linked(13, 702));
    // Roses is linked to both messages. Only the link of the current one, 702, may go.
    EXPECT_TRUE(linked(13, 701));
    EXPECT_EQ(links(), before);
    EXPECT_EQ(count("Roses"), 1u);
    EXPECT_EQ(t.rows()[3].ICON, kUntagged);
    // Rows 0 and 4 lie just outside the three rows of the tree. Both must leave the table as it
    // is.
    EXPECT_EQ(t.toggle(0), Toggle::Nothing) << "no row";
    EXPECT_EQ(t.toggle(4), Toggle::Nothing);
    EXPECT_EQ(links(), before);
}

TEST_F(TopicTreeTest, ALinkChangedElsewhereLeavesTheCountAndTheIconShowsTheTable) {
    TopicTree t(false);
    t.loadTopics();
    current(702);
    t.checkContext();
    // Linked meanwhile: the add finds it there.
    addLink(11, 702);
    // The tree was built before the link was added, so row 1 still counts as untagged and the
    // toggle tries to add. The add fails on the existing link, the count stays at 1, and the icon
    // turns to tagged because the link is there.
    EXPECT_EQ(t.toggle(1), Toggle::Failed);
    EXPECT_EQ(count("Apples"), 1u);
    EXPECT_EQ(t.rows()[1].ICON, kTagged);
    // Unlinked meanwhile: the hold finds nothing.
    SIN = SIndexBuffer{13, 702};
    SIndex.get(SIndexBuffer::IdKey);
    SIndex.erase();
    ASSERT_EQ(rt::errorCode(), 0);
    // The opposite case: the row is shown as tagged, but its link is gone. The count stays at 2,
    // as a toggle that removed nothing may not lower it.
    EXPECT_EQ(t.toggle(3), Toggle::Failed);
    EXPECT_EQ(count("Roses"), 2u);
    EXPECT_EQ(t.rows()[3].ICON, kUntagged);
    EXPECT_EQ(hl::messageBoxes().size(), 2u) << "each failure told";
}

TEST_F(TopicTreeTest, WithoutACurrentMessageAToggleOnlyBeeps) {
    // Zero stands for no current message, and 999 is a number that is not in the table. Both must
    // behave alike, so that no link to a missing message is written.
    for (const std::uint32_t msg : {0u, 999u}) {
        SCOPED_TRACE(msg);
        TopicTree t(false);
        t.loadTopics();
        current(msg);
        t.checkContext();
        EXPECT_EQ(shown(t), (Shown{{"Apples", kUntagged}, {"Pruning", kUntagged}, {"Roses", kUntagged}}));
        const std::size_t before = links();
        // The list of beeps goes on growing through both passes, so the number before the toggle
        // is kept and one more is expected.
        const std::size_t beeps = hl::beeps().size();
        EXPECT_EQ(t.toggle(2), Toggle::Nothing);
        EXPECT_EQ(hl::beeps().size(), beeps + 1);
        EXPECT_EQ(links(), before);
        EXPECT_EQ(count("Pruning"), 0u);
    }
}

TEST_F(TopicTreeTest, AHiddenTopicStaysAwayUntilTheTopicsAreLoadedAgain) {
    TopicTree t(false);
    t.loadTopics();
    current(701);
    t.checkContext();
    // Takes row 1, Apples, out of the tree. The change to message 702 below rebuilds the rows, and
    // the topic has to stay away through that as well.
    t.hide(1);
    EXPECT_EQ(shown(t), (Shown{{"Pruning", kUntagged}, {"Roses", kTagged}}));
    current(702);
    t.checkContext();
    EXPECT_EQ(shown(t), (Shown{{"Pruning", kUntagged}, {"Roses", kTagged}}));
    // Loading forgets what was hidden, and the build after it makes the rows from the full list of
    // topics.
    t.loadTopics();
    t.build();
    EXPECT_EQ(shown(t).size(), 3u);
}

TEST_F(TopicTreeTest, ThousandsOfTopicsAllStandInTheTree) {
    for (std::uint32_t i = 0; i < 3000; ++i)
        addCode(2, ("Topic " + std::to_string(10'000 + i)).c_str(), 100 + i, 0);
    // Identifier 3099 belongs to the last topic added, Topic 12999, so the tag is expected on the
    // very last row.
    addLink(2999 + 100, 702);
    TopicTree t(false);
    t.loadTopics();
    current(702);
    t.checkContext();
    // The three topics of SetUp and the 3000 new ones; the key word is left out. Apples, Pruning
    // and Roses sort before every Topic name, which puts Roses in row 3 and Topic 12999 in row
    // 3003.
    ASSERT_EQ(t.rows().records(), 3003u);
    EXPECT_EQ(rt::CLIP(t.rows()[3].DISPLAY.view()), "Roses");
    EXPECT_EQ(t.rows()[3].ICON, kTagged);
    EXPECT_EQ(rt::CLIP(t.rows()[3003].DISPLAY.view()), "Topic 12999");
    EXPECT_EQ(t.rows()[3003].ICON, kTagged);
    // The row before the last has identifier 3098 and no link. It shows that the tag is not spread
    // to a neighbour.
    EXPECT_EQ(t.rows()[3002].ICON, kUntagged);
}

TEST_F(TopicTreeTest, TheWindowTogglesFollowsAndPassesTheKeysToTheBrowse) {
    startBrowse();
    current(701);
    const rt::WindowId win = openTree();
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Text).text(), " Topics");
    EXPECT_EQ(shownIn(win), (Shown{{"Apples", 1}, {"Pruning", 2}, {"Roses", 1}}));

    // A topic list is opened beside the tree, to see that a toggle in one window reaches the
    // other.
    const int list = rt::start(BrowseTopics);
    const rt::WindowId listWin = hl::waitForWindow(list);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseTopics", "", "NotToolsGroup") != 0; }));
    ASSERT_TRUE(hl::waitIdle(list));
    // Returns an empty string while the row is not there, so it can be polled during a refill of
    // the list without reading past its end.
    const auto listed = [&](std::size_t row) {
        const auto r = rt::listRows(listWin, qy::maintenance::topics::kTopicList);
        return r.size() < row ? std::string()
                              : rt::CLIP(r[row - 1].cells.at(0).text) + " " + r[row - 1].cells.at(1).text;
    };
    EXPECT_EQ(listed(2), "Pruning 0");

    ASSERT_TRUE(hl::doubleClickRow(win, kTopicTree, 2));
    ASSERT_TRUE(hl::waitIdle(tree_));
    EXPECT_TRUE(linked(12, 701));
    EXPECT_EQ(count("Pruning"), 1u);
    EXPECT_EQ(shownIn(win)[1].second, 1);
    // The list refreshes on its own thread after the tree has finished, so the new count is waited
    // for and not read at once.
    EXPECT_TRUE(hl::waitFor([&] { return listed(2) == "Pruning 1"; })) << "the topic list is told";
    rt::requestClose(list);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseTopics") == 0; }));
    EXPECT_TRUE(hl::waitFor([&] { return got(EVENT::FocusList) > 0; })) << "the focus goes back";

    current(702);
    // Sent to a tree that is already open, this event makes it take up the current message, now
    // 702.
    rt::post(EVENT::StartClassify, 0, tree_);
    ASSERT_TRUE(hl::waitIdle(tree_));
    EXPECT_EQ(shownIn(win), (Shown{{"Apples", 2}, {"Pruning", 2}, {"Roses", 1}}));

    // Right click hides, a right double click shows again.
    ASSERT_TRUE(hl::chooseRow(win, kTopicTree, 1));
    ASSERT_TRUE(hl::pressKey(win, kTopicTree, rt::key::kMouseRight));
    ASSERT_TRUE(hl::waitIdle(tree_));
    EXPECT_EQ(shownIn(win).size(), 2u);
    ASSERT_TRUE(hl::pressKey(win, kTopicTree, kMouseRight2));
    ASSERT_TRUE(hl::waitIdle(tree_));
    EXPECT_EQ(shownIn(win).size(), 3u);
    // A topic change elsewhere shows a hidden one again too.
    ASSERT_TRUE(hl::chooseRow(win, kTopicTree, 1));
    ASSERT_TRUE(hl::pressKey(win, kTopicTree, rt::key::kMouseRight));
    addCode(2, "Clover", 15, 0);
    rt::post(EVENT::TopicsChanged, 0, tree_);
    ASSERT_TRUE(hl::waitIdle(tree_));
    EXPECT_EQ(shownIn(win), (Shown{{"Apples", 2}, {"Clover", 2}, {"Pruning", 2}, {"Roses", 1}}));

    // Pairs each key pressed in the tree with the browse button it must arrive as.
    const struct {
        int key, button;
    } keys[] = {{rt::key::kUp, frame::kPriorRecord},       {rt::key::kDown, frame::kNextRecord},
                {rt::key::kPageUp, frame::kPriorPage},     {rt::key::kPageDown, frame::kNextPage},
                {rt::key::kCtrlPageUp, frame::kFirstPage}, {rt::key::kCtrlPageDown, frame::kLastPage}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.button);
        // Earlier steps have already sent FocusList, so only a count above this one proves that
        // this key gave the focus back.
        const int focus = got(EVENT::FocusList);
        ASSERT_TRUE(hl::pressKey(win, kTopicTree, k.key));
        ASSERT_TRUE(hl::waitIdle(tree_));
        // Exactly one press is expected per button. Each button appears once in the table, so the
        // total since the start of the test can be used.
        EXPECT_TRUE(hl::waitFor([&] { return got(rt::event::Accepted, k.button) == 1; }));
        EXPECT_TRUE(hl::waitFor([&] { return got(EVENT::FocusList) > focus; }));
    }

    hl::closeBox(win);
    EXPECT_TRUE(hl::waitFor([] { return TmGetId("Classify") == 0; }));
    EXPECT_TRUE(hl::waitFor([&] { return got(EVENT::CloseClassify) == 1; }));
}

// The forum browse starts the tree through its command, moves on the tree's keys and takes the
// tags along; closing the browse closes the tree.
TEST_F(TopicTreeTest, TheBrowseStartsItMovesOnItsKeysAndTheTagsFollow) {
    addSection(31, 1, "General");
    addThread(21, 31, "PRUNING   Pruning");
    for (std::uint32_t n = 701; n <= 702; ++n) addText(n, "Text of message " + std::to_string(n));
    std::int32_t noThreadTree = 1;
    // The setting is written before the browse starts, so that it is in force when the browse
    // opens.
    ASSERT_EQ(Konfig(7, 40, noThreadTree), 1);
    const int browse = rt::start(BrowseMsgNmbr);
    const rt::WindowId browseWin = hl::waitForWindow(browse);
    ASSERT_TRUE(hl::waitIdle(browse));
    rt::post(EVENT::StartClassify, 0, browse);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("Classify", "", "FindGroup") != 0; }));
    // The browse started the tree itself, so its thread number is not known from a call here. It
    // is taken from the registry and kept for the waits below.
    tree_ = static_cast<int>(TmGetId("Classify", "", "FindGroup"));
    const rt::WindowId win = hl::waitForWindow(tree_);
    ASSERT_TRUE(hl::waitIdle(tree_));
    // Tab 1 lists the newest first: 702.
    EXPECT_EQ(shownIn(win), (Shown{{"Apples", 2}, {"Pruning", 2}, {"Roses", 1}}));
    // The key goes to the tree, not to the browse. The browse has to move from 702 to the next
    // older message, 701, and store it in the context, which is polled here.
    ASSERT_TRUE(hl::pressKey(win, kTopicTree, rt::key::kDown));
    ASSERT_TRUE(hl::waitFor([] {
        MsgBrowseContext c;
        Context(3, c);
        return c.XMSGID == 701;
    }));
    ASSERT_TRUE(hl::waitIdle(browse));
    ASSERT_TRUE(hl::waitIdle(tree_));
    // The move passes through two threads before the tags change, so the rows are polled until
    // they show message 701.
    EXPECT_TRUE(hl::waitFor([&] {
        return shownIn(win) == Shown{{"Apples", 1}, {"Pruning", 2}, {"Roses", 1}};
    }));
    EXPECT_TRUE(hl::waitFor([&] { return rt::activeWindow() == browseWin; })) << "the browse has the focus";
    // Only the browse is told to close. The wait covers both, since the tree must leave without a
    // request of its own.
    rt::post(rt::event::CloseDown, 0, browse);
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(browse) && TmGetId("Classify") == 0; }));
}

}  // namespace
