// The topic list: the recount, and the window over an empty and a filled topic table with the
// topic form, type-ahead and a second start.

#include "program/maintenance/topic_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/topics_windows.h"
#include "program/frame/actions.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/date.h"
#include "runtime/core/keys.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"
#include "tests/program/maintenance/topic_list_support.h"

namespace {

using namespace browsetest;
using namespace topictest;
using namespace qy::maintenance::topics;
namespace hl = rt::headless;

// The list runs on its own thread and the test works it through keys, presses and row choices,
// reading back the title, the rows and the selected row. Since input is handled on that other
// thread, the helpers wait for it to be idle before anything is read.
class TopicListTest : public BrowseTest {
  protected:
    rt::WindowId open() {
        thread_ = rt::start(BrowseTopics, 50'000);
        const rt::WindowId win = hl::waitForWindow(thread_);
        // A visible window is not enough: the wait for the registry entry and then for an idle
        // thread makes sure the list is filled before its rows are read.
        EXPECT_TRUE(hl::waitFor([] { return TmGetId("BrowseTopics", "", "NotToolsGroup") != 0; }));
        EXPECT_TRUE(hl::waitIdle(thread_));
        return win;
    }
    // Joins name and count with one blank after trimming both cells, so topic Apples with one link
    // reads "Apples 1". Only the rows the list holds at the moment are returned, which for a long
    // table is one page.
    std::vector<std::string> rows(rt::WindowId win) {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(win, kTopicList))
            out.push_back(rt::CLIP(r.cells.at(0).text) + " " + rt::CLIP(r.cells.at(1).text));
        return out;
    }
    std::string title(rt::WindowId win) { return rt::getProp(win, 0, rt::prop::Text).text(); }
    bool disabled(rt::WindowId win, int feq) { return rt::getProp(win, feq, rt::prop::Disable).num() != 0; }
    // The selected row counts from 1 while the vector counts from 0. With an empty list or no
    // selection the range check fails and the answer is an empty string, not a read outside the
    // vector.
    std::string current(rt::WindowId win) {
        const long row = rt::getProp(win, kTopicList, rt::prop::Selected).num();
        const auto r = rt::listRows(win, kTopicList);
        return row >= 1 && row <= long(r.size()) ? rt::CLIP(r[std::size_t(row - 1)].cells.at(0).text) : "";
    }
    // The topic form of `title`, answered with `name` (OK) or cancelled (null).
    void form(rt::WindowId win, int button, const char* formTitle, const char* name) {
        // Three cases depend on `name`: null goes straight to Cancel, an empty string presses OK
        // without typing, as the delete form needs, and any other text is typed before OK.
        ASSERT_TRUE(rt::input::press(win, button));
        const rt::WindowId f = hl::waitForWindow(thread_, formTitle);
        ASSERT_NE(f, rt::WindowId{});
        ASSERT_TRUE(hl::waitIdle(thread_));
        if (name) {
            if (*name) {
                ASSERT_TRUE(rt::input::type(f, topics_detail::kTopicName, name));
            }
            ASSERT_TRUE(rt::input::press(f, topics_detail::kTopicOk));
            ASSERT_TRUE(hl::waitIdle(thread_));
        }
        // A form that refused the name stays for another one.
        if (name == nullptr ||
            hl::waitForWindow(thread_, formTitle, std::chrono::milliseconds(50)) != rt::WindowId{}) {
            ASSERT_TRUE(rt::input::press(f, topics_detail::kTopicCancel));
        }
        // The list updates after the form has closed, so callers may read rows and title as soon
        // as this returns.
        ASSERT_TRUE(hl::waitIdle(thread_));
    }
    void close(rt::WindowId win) {
        rt::input::pressKey(win, 0, rt::key::kEsc);
        // Waits until the registry entry is gone, so that the test does not end with the list
        // still running.
        EXPECT_TRUE(hl::waitFor([] { return TmGetId("BrowseTopics") == 0; }));
    }
    int thread_ = 0;
};

TEST_F(TopicListTest, TheRecountCorrectsTopicsAndLeavesKeyWords) {
    activate(1);
    addCode(2, "Roses", 11, 5);    // two links
    addCode(2, "Apples", 12, 0);   // one
    addCode(1, "compost", 13, 9);  // a key word: its count is not the topics'
    addLink(11, 701);
    addLink(11, 702);
    addLink(12, 702);
    addLink(13, 701);
    addLink(10, 703);  // the identifiers next to a topic's are not its links
    addLink(14, 703);
    // The result is the number of topics looked at, not of those corrected: it is 2 here, where
    // both counts were wrong, and 2 again on the second run, where both are right.
    EXPECT_EQ(RecountTopics(), 2u);
    EXPECT_EQ(countOf(2, "Roses"), 2u);
    EXPECT_EQ(countOf(2, "Apples"), 1u);
    // Key word 13 has one link but keeps its 9, so rows of type 1 are passed over.
    EXPECT_EQ(countOf(1, "compost"), 9u);
    EXPECT_EQ(RecountTopics(), 2u) << "a second run finds nothing to change";
    EXPECT_EQ(countOf(2, "Roses"), 2u);
}

TEST_F(TopicListTest, AnEmptyDatabaseShowsNoTopicsAndNothingToChange) {
    activate(1);
    const rt::WindowId win = open();
    EXPECT_EQ(title(win), " Garden club Topics [0]");
    EXPECT_TRUE(rows(win).empty());
    EXPECT_TRUE(disabled(win, kTopicUpdate));
    EXPECT_TRUE(disabled(win, kTopicDelete));
    // Adding is the one change that needs no row, so it stays enabled on an empty list.
    EXPECT_FALSE(disabled(win, kTopicInsert));
    close(win);
    EXPECT_EQ(GlobalResponse, 2) << "closed without a choice";
}

TEST_F(TopicListTest, OpeningRecountsAndTheFormChangesTheCounterOnlyWhenItDid) {
    activate(1);
    // Both stored counts are wrong on purpose: Roses has 7 and no link, Apples 0 and one link. The
    // rows below show 0 and 1, so the recount ran before the list was filled.
    addCode(2, "Roses", 11, 7);
    addCode(2, "Apples", 12, 0);
    addLink(12, 701);
    const rt::WindowId win = open();
    EXPECT_EQ(title(win), " Garden club Topics [2]");
    EXPECT_EQ(rows(win), (std::vector<std::string>{"Apples 1", "Roses 0"}));
    EXPECT_FALSE(disabled(win, kTopicUpdate));

    form(win, kTopicInsert, " Add New Topic", nullptr);
    EXPECT_EQ(title(win), " Garden club Topics [2]") << "a cancelled form";
    form(win, kTopicInsert, " Add New Topic", "Pruning");
    EXPECT_EQ(title(win), " Garden club Topics [3]");
    // The new topic stands in its place by name, between Apples and Roses, and not at the end; the
    // selection goes with it.
    EXPECT_EQ(rows(win), (std::vector<std::string>{"Apples 1", "Pruning 0", "Roses 0"}));
    EXPECT_EQ(current(win), "Pruning");
    // Differs from the existing topic only in case and is still refused. form() then cancels the
    // form that stayed open.
    form(win, kTopicInsert, " Add New Topic", "pruning");
    EXPECT_EQ(title(win), " Garden club Topics [3]") << "a name that is there already";

    ASSERT_TRUE(hl::chooseRow(win, kTopicList, 1));
    ASSERT_TRUE(hl::waitIdle(thread_));
    form(win, kTopicUpdate, " Update Topic", "Apple trees");
    // The renamed topic keeps its count of 1, because links hold the topic's identifier and not
    // its name.
    EXPECT_EQ(rows(win), (std::vector<std::string>{"Apple trees 1", "Pruning 0", "Roses 0"}));
    EXPECT_EQ(title(win), " Garden club Topics [3]");

    ASSERT_TRUE(hl::chooseRow(win, kTopicList, 1));
    ASSERT_TRUE(hl::waitIdle(thread_));
    form(win, kTopicDelete, " Delete Topic", nullptr);
    EXPECT_EQ(title(win), " Garden club Topics [3]") << "a cancelled delete";
    // An empty name means OK without typing, which confirms the delete.
    form(win, kTopicDelete, " Delete Topic", "");
    EXPECT_EQ(title(win), " Garden club Topics [2]");
    EXPECT_EQ(rows(win), (std::vector<std::string>{"Pruning 0", "Roses 0"}));
    EXPECT_EQ(current(win), "Roses") << "the second row after a delete";
    // Row 1 is chosen anew in each pass because a delete moves the selection. Two passes take
    // Pruning and then Roses, and the last one leaves the list empty.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(hl::chooseRow(win, kTopicList, 1));
        ASSERT_TRUE(hl::waitIdle(thread_));
        form(win, kTopicDelete, " Delete Topic", "");
    }
    EXPECT_EQ(title(win), " Garden club Topics [0]");
    EXPECT_TRUE(rows(win).empty());
    EXPECT_TRUE(disabled(win, kTopicUpdate));
    EXPECT_TRUE(disabled(win, kTopicDelete));
    close(win);
}

TEST_F(TopicListTest, ATopicChangeElsewhereIsRecountedAndShown) {
    activate(1);
    addCode(2, "Roses", 11, 0);
    const rt::WindowId win = open();
    EXPECT_EQ(rows(win), (std::vector<std::string>{"Roses 0"}));
    // The links are written straight to the table, so the stored count stays 0 until the event
    // makes the window recount.
    addLink(11, 701);
    addLink(11, 702);
    rt::post(EVENT::TopicsChanged, 0, thread_);
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(rows(win), (std::vector<std::string>{"Roses 2"}));
    close(win);
}

TEST_F(TopicListTest, TypingFindsATopicByItsFirstLettersAndStartsAfreshAfterTheDelay) {
    activate(1);
    // The identifiers are built from the first and third letters, which keeps them apart even for
    // the two names that begin with Cl: C and i give 6805, C and o give 6811.
    for (const char* name : {"Apples", "Climbing roses", "Clover", "Garden show", "Pruning"})
        addCode(2, name, static_cast<std::uint32_t>(name[0]) * 100 + static_cast<std::uint32_t>(name[2]), 0);
    const rt::WindowId win = open();
    const auto type = [&](char c) {
        ASSERT_TRUE(rt::input::pressKey(win, kTopicList, c));
        ASSERT_TRUE(hl::waitIdle(thread_));
    };
    type('C');
    EXPECT_EQ(current(win), "Climbing roses");
    // The letters add up to CLO. Climbing roses no longer fits that, so the selection moves on to
    // Clover.
    type('L');
    type('O');
    EXPECT_EQ(current(win), "Clover");
    // The clock counts hundredths, so 500 is five seconds. Without this step the G would be added
    // to CLO instead of starting a new search.
    rt::setTestClock(rt::TestClock{kDay, kMorning + 500});  // five seconds on
    type('G');
    EXPECT_EQ(current(win), "Garden show");
    // The clock has not moved since the G, so the search text is now GX. No topic begins with it,
    // and the selection goes to the next name in order: Garden show sorts before GX, Pruning after
    // it.
    type('X');
    EXPECT_EQ(current(win), "Pruning") << "the first after GX";
    close(win);
}

TEST_F(TopicListTest, ASecondStartBringsTheListToTheFront) {
    activate(1);
    const rt::WindowId win = open();
    const long first = TmGetId("BrowseTopics");
    ASSERT_TRUE(hl::setState(win, hl::WindowState::Minimized));
    ASSERT_TRUE(hl::waitIdle(thread_));
    ASSERT_TRUE(rt::getProp(win, 0, rt::prop::Iconize).on());
    // Starts the list by its action number on another thread. That thread must end by itself,
    // having brought the minimized window back instead of opening one more.
    const int again = rt::start([] { DoAction(26); });
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(again); }));
    EXPECT_TRUE(hl::waitFor([&] { return !rt::getProp(win, 0, rt::prop::Iconize).on(); }));
    // The registry returns the thread number, so an equal value means the first list is still the
    // one running.
    EXPECT_EQ(TmGetId("BrowseTopics"), first) << "no second list";
    close(win);
}

TEST_F(TopicListTest, ChoosingARowAnswersOneAndThousandsOfTopicsPage) {
    activate(1);
    // Starting at 10000 gives every name five digits, so that order by text and order by number
    // agree. The names run from Topic 10000 to Topic 12999.
    for (std::uint32_t i = 0; i < 3000; ++i)
        addCode(2, ("Topic " + std::to_string(10'000 + i)).c_str(), 100 + i, 0);
    const rt::WindowId win = open();
    // The title gives the full 3000 although the list holds only one page of them.
    EXPECT_EQ(title(win), " Garden club Topics [3000]");
    const std::vector<std::string> page = rows(win);
    ASSERT_FALSE(page.empty());
    EXPECT_LT(page.size(), 100u) << "one page of rows";
    EXPECT_EQ(page.front(), "Topic 10000 0");
    ASSERT_TRUE(hl::doubleClickRow(win, kTopicList, 2));
    EXPECT_TRUE(hl::waitFor([] { return TmGetId("BrowseTopics") == 0; }));
    // The answer is read only after the thread has ended. It is 1 for a chosen row, where leaving
    // with Esc gives 2.
    EXPECT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread_); }));
    EXPECT_EQ(GlobalResponse, 1);
}

}  // namespace
