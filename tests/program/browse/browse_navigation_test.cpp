// The browses' navigation driven headless by the events a user and the windows beside the browse
// cause: a stand-in frame with the navigation buttons on thread 1, the browse on its own thread.

#include "program/browse/browse_navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "library/tables/topics_windows.h"
#include "library/tables/window_pos.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "program/browse/standard_search.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "runtime/core/keys.h"
#include "runtime/core/picture.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using namespace qy::browse;
namespace hl = rt::headless;
namespace key = rt::key;

using Rows = std::vector<std::string>;

// What the windows beside the browse heard, by name, and the request they started with.
std::mutex g_heardGuard;
// Written by the threads of the windows beside the browse and read by the test's thread, so each
// access holds g_heardGuard.
std::vector<std::pair<std::string, int>> g_heard;
std::vector<int> g_requests;

void heard(const std::string& name, int event) {
    std::lock_guard lock(g_heardGuard);
    g_heard.emplace_back(name, event);
}
// Counts exact pairs of name and event, so a test can tell a notice heard once from one heard
// twice.
int heardCount(const std::string& name, int event) {
    std::lock_guard lock(g_heardGuard);
    return static_cast<int>(std::count(g_heard.begin(), g_heard.end(), std::pair{name, event}));
}

// A window beside the browse as the coming ones behave: it registers in "FindGroup" under its
// name and closes when asked.
void besideWindow(const std::string& name) {
    rt::Window win(rt::build::window(name, {10, 10, 100, 50}));
    win.open();
    // Registered once the window is open. The tests look for it by this name and group, and its
    // thread number lets them wait for it.
    TmCreate(rt::THREAD(), static_cast<long>(win.id()), name, "", "FindGroup");
    while (win.accept()) {
        // Noted before the event is acted on, so the event that closes the window is recorded too.
        heard(name, rt::EVENT());
        if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) {
            // The registration goes before the window does, so that nobody finds a window that has
            // already closed.
            TmDestroy(rt::THREAD());
            win.close();
        }
    }
}
void classifyWindow() { besideWindow("Classify"); }
void messageSetWindow() {
    // Requests 10 to 13 pick the name by request - 10: request 12 gives kNames[2], ClassifyProc.
    // Another request registers as "Unknown", which a test waiting for one of the four names would
    // notice as a timeout.
    static const char* const kNames[] = {"ExportProc", "PrintProc", "ClassifyProc", "StatusProc"};
    {
        // The lock ends with this block. besideWindow() takes the same mutex for each event it
        // notes, and std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(g_heardGuard);
        g_requests.push_back(GlobalRequest);
    }
    besideWindow(GlobalRequest >= 10 && GlobalRequest <= 13 ? kNames[GlobalRequest - 10] : "Unknown");
}

class BrowseNavigationTest : public BrowseTest {
  protected:
    void TearDown() override {
        BrowseTest::TearDown();
        // The table is shared by the whole process. Left filled, it would let windows start in a
        // test that expects none to be held yet.
        auxiliaryProcedures() = {};
        std::lock_guard lock(g_heardGuard);
        g_heard.clear();
        g_requests.clear();
    }

    // Partners in sort order Adams (2 mails), Jones, Smith (2), Smythe; Olga Owner is the owner.
    void mailDatabase() {
        activate(2);
        addPerson(500, "Owner", "Olga", "me@home.org", 0, 2, 4);
        addPerson(501, "Smith", "Ann", "ann@x.org", 0, 1, 1);
        addPerson(503, "Jones", "", "jo@z.org", 0, 1, 0);
        addPerson(504, "Adams", "Al", "al@a.org", 0, 1, 1);
        addPerson(505, "Smythe", "Sam", "sam@s.org", 0, 1, 0);
        // The days do not follow the ids. Newest first gives 604 (80004), 606 and 602 (both 80003,
        // the higher id first), 603 (80002), 601 (80001) and 605 (80000).
        addMail(601, 80'001, "Roses", 501, "SMITH", 500, "OWNER", 501, "Smith");
        addMail(602, 80'003, "Apples", 500, "OWNER", 504, "ADAMS", 504, "Adams");
        addMail(603, 80'002, "Beans", 503, "JONES", 500, "OWNER", 503, "Jones");
        addMail(604, 80'004, "Carrots", 500, "OWNER", 501, "SMITH", 501, "Smith");
        addMail(605, 80'000, "Dahlias", 505, "SMYTHE", 500, "OWNER", 505, "Smythe");
        addMail(606, 80'003, "Endive", 504, "ADAMS", 500, "OWNER", 504, "Adams");
        for (std::uint32_t id = 601; id <= 606; ++id) addText(id, "Text of mail " + std::to_string(id));
    }
    // Section 31 holds the threads APPLES, PRUNING and ZINNIAS, section 32 CLIMBERS.
    void forumDatabase() {
        activate(1);
        addPerson(501, "Smith", "Ann", "ann@x.org", 0, 3, 1);
        addPerson(502, "Gardener", "Gus", "76543.210@compuserve.com", 0, 2, 3);
        addSection(31, 1, "General", 0, 4);
        addSection(32, 2, "Roses", 0, 1);
        // Thread numbers and names sort differently: by name APPLES 22, CLIMBERS 23, PRUNING 21,
        // ZINNIAS 24. CLIMBERS lies in section 32 between two threads of section 31, so a step
        // within the section has to pass over it.
        addThread(21, 31, "PRUNING   Pruning in spring", 0, 2);
        addThread(22, 31, "APPLES    Apple trees", 0, 1);
        addThread(23, 32, "CLIMBERS  Climbing roses", 0, 1);
        addThread(24, 31, "ZINNIAS   Zinnias from seed", 0, 1);
        // Four messages fall in section 31 (701, 702, 704, 705) and one in section 32, matching
        // the counts given to addSection(). PRUNING is the one thread with two messages.
        addMsg(701, 31, 21, "PRUNING", 501, "SMITH", 502, "GARDENER", 80'001);
        addMsg(702, 31, 22, "APPLES", 502, "GARDENER", 501, "SMITH", 80'003);
        addMsg(703, 32, 23, "CLIMBERS", 502, "GARDENER", 502, "GARDENER", 80'002);
        addMsg(704, 31, 21, "PRUNING", 501, "SMITH", 502, "GARDENER", 80'004);
        addMsg(705, 31, 24, "ZINNIAS", 501, "SMITH", 502, "GARDENER", 80'002);
        for (std::uint32_t n = 701; n <= 705; ++n) addText(n, "Text of message " + std::to_string(n));
    }

    // The frame stands in with the navigation buttons that the browse switches.
    rt::WindowId open(bool mail) {
        ColumnWidths geometry;
        geometry.width[0] = 110;  // a list of ten rows
        // The column widths are stored before the browse starts, separately for mail and forum.
        ListCol(2, mail ? 2 : 1, 0, geometry, 5);
        // The frame has to be the first thread started, since the browse's buttons are looked for
        // on thread 1; the EXPECT checks the number.
        EXPECT_EQ(rt::start([] {
                      rt::WindowDesc desc = rt::build::window("Quillery", {0, 0, 500, 300}).application();
                      rt::ControlDesc bar = rt::build::toolbar({0, 0, 500, 16});
                      // One button for each forwarded number, so the browse finds them all when it
                      // switches them or sets their tips.
                      for (int b = frame::kFirstForwarded; b <= frame::kLastForwarded; ++b)
                          bar.add(rt::build::button(b, "", {b - 2000, 0, 10, 10}));
                      desc.add(std::move(bar));
                      rt::Window win(desc);
                      win.open();
                      while (win.accept())
                          if (rt::EVENT() == rt::event::CloseDown) break;
                  }),
                  1);
        frame_ = hl::waitForWindow(1);
        thread_ = rt::start(mail ? BrowseMail : BrowseMsgNmbr);
        window_ = hl::waitForWindow(thread_);
        EXPECT_TRUE(idle());
        return window_;
    }
    // The database of a case of a table, opened when the case before had the other kind.
    void openFor(bool mail) {
        // Cases of the same kind share one browse and begin where the case before left it. A test
        // that needs a known starting point has to choose its tab and row itself.
        if (thread_ && mail == mail_) return;
        if (thread_) {
            // A change of kind takes the whole fixture down and builds it again within one test,
            // scratch data included, so the two databases do not mix.
            TearDown();
            scratch_.clear();
            SetUp();
        }
        mail ? mailDatabase() : forumDatabase();
        open(mail);
        // Kept here and not in open(): a test that calls open() directly leaves mail_ at false, so
        // the two ways of opening should not be mixed in one test.
        mail_ = mail;
    }
    bool idle() { return hl::waitIdle(thread_); }
    // The wait is skipped when the event could not be posted, and the result is then false.
    bool post(int event, int field = 0) { return rt::post(event, field, thread_) && idle(); }
    // A press on a frame button reaches the browse as an Accepted event whose field is the
    // button's number; this sends that event without the frame.
    bool button(int frameButton) { return post(rt::event::Accepted, frameButton); }
    // Tabs count from 1, so tab 3 is control kFirstTab + 2.
    bool tab(std::uint8_t n) { return hl::chooseTab(window_, kSheet, kFirstTab + n - 1) && idle(); }
    bool row(int n) { return hl::chooseRow(window_, kList, n) && idle(); }
    bool press(int keycode) { return hl::pressKey(window_, kList, keycode) && idle(); }
    bool type(int entry, const std::string& text) { return hl::type(window_, entry, text) && idle(); }
    // The text of one cell for each row the list holds now. The mail tests read cell 2, the
    // subject, and the forum tests cell 0, the thread.
    Rows column(std::size_t cell) const {
        Rows out;
        for (const rt::RowView& r : rt::listRows(window_, kList)) out.push_back(r.cells.at(cell).text);
        return out;
    }
    std::string current(std::size_t cell) const {
        const long selected = rt::getProp(window_, kList, rt::prop::Selected).num();
        const auto rows = rt::listRows(window_, kList);
        // Selected counts from 1. No selection, or one past the rows, gives an empty string
        // instead of an access outside the list.
        if (selected < 1 || static_cast<std::size_t>(selected) > rows.size()) return "";
        return rows[static_cast<std::size_t>(selected - 1)].cells.at(cell).text;
    }
    std::string title() const { return rt::getProp(window_, 0, rt::prop::Text).text(); }
    std::string text() const { return rt::getProp(window_, kText, rt::prop::Value).text(); }
    std::string value(int control) const { return rt::getProp(window_, control, rt::prop::Value).text(); }
    long selectedTab() const { return rt::getProp(window_, kSheet, rt::prop::Selected).num(); }
    // The total so far, so tests take it before and after an action and compare the two.
    std::size_t beeps() const { return hl::beeps().size(); }
    // A pause longer than the type-ahead delay: the next key starts a new text.
    // The type-ahead text is the process's: every test goes on later in the day than the last.
    void pause() {
        // Static, so the time runs on across tests: the second pause sets kMorning + 200'000
        // whichever test makes it. A clock begun anew for each test would go back.
        static long clock = kMorning;
        clock += 100'000;
        rt::setTestClock(rt::TestClock{kDay, clock});
    }

    // Stays 0 until open() has run, which openFor() takes to mean that nothing is open yet.
    int thread_ = 0;
    bool mail_ = false;
    rt::WindowId window_{}, frame_{};
};

// Subjects of the mail browse's views (date tab newest first): Carrots 604, Endive 606, Apples
// 602, Beans 603, Roses 601, Dahlias 605.

TEST_F(BrowseNavigationTest, PartnersStepInSortOrderFromTheCurrentRowAndBeepAtTheEnds) {
    mailDatabase();
    open(true);
    // The tab takes its filter from the current row. Carrots, the newest mail, has Smith as
    // partner, and Smith's other mail is Roses.
    ASSERT_TRUE(tab(3));
    EXPECT_EQ(column(2), (Rows{"Carrots", "Roses"})) << "the partner of Carrots";
    // Without a filter (typing dropped it) the step starts from the current row's partner.
    pause();
    ASSERT_TRUE(press(key::letter('J')));
    EXPECT_EQ(current(2), "Beans");
    EXPECT_EQ(title(), " Mail database: Garden club [6]") << "no filter";
    // The walk starts at Jones and goes through Adams, Jones, Smith, Smythe: down to Smith and
    // Smythe, a beep at the end, then up through Smith and Jones to Adams and a beep there. A step
    // that beeps leaves filter, rows and title as they were. Keys and frame buttons take turns to
    // show that both do the same.
    const struct {
        int keycode;  // or a frame button
        Rows subjects;
        const char* entry;
        const char* title;
        bool beeps;
    } steps[] = {
        {key::kCtrlDown, {"Carrots", "Roses"}, "Smith", " Mail database: Garden club [2]", false},
        {frame::kNextFilter, {"Dahlias"}, "Smythe", " Mail database: Garden club [1]", false},
        {key::kCtrlDown, {"Dahlias"}, "Smythe", " Mail database: Garden club [1]", true},
        {key::kCtrlUp, {"Carrots", "Roses"}, "Smith", " Mail database: Garden club [2]", false},
        {frame::kPrevFilter, {"Beans"}, "Jones", " Mail database: Garden club [1]", false},
        {key::kCtrlUp, {"Endive", "Apples"}, "Adams", " Mail database: Garden club [2]", false},
        {key::kCtrlUp, {"Endive", "Apples"}, "Adams", " Mail database: Garden club [2]", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.entry);
        const std::size_t before = beeps();
        // Key codes lie below the first forwarded button number here, so one field can carry
        // either.
        ASSERT_TRUE(s.keycode >= frame::kFirstForwarded ? button(s.keycode) : press(s.keycode));
        EXPECT_EQ(column(2), s.subjects);
        EXPECT_EQ(current(2), s.subjects.at(0)) << "from the partner's newest";
        EXPECT_EQ(value(kPairEntry), s.entry);
        EXPECT_EQ(title(), s.title);
        EXPECT_EQ(beeps() > before, s.beeps);
    }
    MailBrowseContext stored;
    // The browse publishes its position for other windows. After the last step that is partner
    // 504, Adams, with mail 606, the newest of the two.
    MailContext(3, stored);
    EXPECT_EQ(stored.XPAIRID, 504u);
    EXPECT_EQ(stored.XMAILID, 606u);
}

TEST_F(BrowseNavigationTest, ForumThreadsStepByNameAndWithinTheirSectionOnly) {
    forumDatabase();
    open(false);
    ASSERT_EQ(current(0), "ZINNIAS   Zinnias from seed") << "message 705 first";
    // The section comes from the current row: message 705 belongs to section 31.
    ASSERT_TRUE(tab(3));
    EXPECT_EQ(column(0).size(), 4u) << "section 31";
    const std::string apples = "APPLES    Apple trees", climbers = "CLIMBERS  Climbing roses",
                      pruning = "PRUNING   Pruning in spring", zinnias = "ZINNIAS   Zinnias from seed";
    const Rows section{apples, pruning, pruning, zinnias};
    // The two tabs step differently. On tab 3 the whole section stays in the list and the current
    // row moves, while on tab 2 each step filters the list to one thread. The first step starts at
    // ZINNIAS, the section's last thread; the tab 2 steps go on from APPLES, where tab 3 ended,
    // and include CLIMBERS.
    const struct {
        std::uint8_t tab;
        int keycode;
        Rows threads;  // the page; a short one shows the whole view
        std::string current;
        bool beeps;
    } steps[] = {
        // The last thread of section 31, though section 32 follows.
        {3, key::kCtrlDown, section, zinnias, true},
        {3, key::kCtrlUp, section, pruning, false},
        {3, key::kCtrlUp, section, apples, false},
        {3, key::kCtrlUp, section, apples, true},
        // All threads of the database: APPLES, CLIMBERS, PRUNING, ZINNIAS.
        {2, key::kCtrlDown, {climbers}, climbers, false},
        {2, key::kCtrlDown, {pruning, pruning}, pruning, false},
        {2, key::kCtrlDown, {zinnias}, zinnias, false},
        {2, key::kCtrlDown, {zinnias}, zinnias, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.current);
        // Each step begins where the one before ended, so the tab is chosen only when it changes.
        if (selectedTab() != s.tab) {
            ASSERT_TRUE(tab(s.tab));
        }
        const std::size_t beepsBefore = beeps();
        ASSERT_TRUE(press(s.keycode));
        EXPECT_EQ(column(0), s.threads);
        EXPECT_EQ(current(0), s.current) << "the thread's first message";
        // A step that beeps goes nowhere, so the entry is compared only after a step that moved.
        if (!s.beeps) {
            EXPECT_EQ(value(kThreadEntry), s.current);
        }
        EXPECT_EQ(beeps() > beepsBefore, s.beeps);
    }
    EXPECT_EQ(title(), " Forum database: Garden club Messages [1]") << "the thread's count";
}

TEST_F(BrowseNavigationTest, TypingOnTheListDropsTheFilterAndMovesToTheTypedName) {
    mailDatabase();
    open(true);
    ASSERT_TRUE(row(5));  // Roses, from Smith
    ASSERT_TRUE(tab(4));
    // Carrots has Smith as partner too, but the owner sent it, so the sender filter leaves Roses
    // alone.
    ASSERT_EQ(column(2), Rows{"Roses"});
    pause();
    ASSERT_TRUE(press(key::letter('S')));
    // No pause before this key: it joins the S to make SM. With a pause it would start a new text
    // and look for a name beginning with M.
    ASSERT_TRUE(press(key::letter('M')));
    // All mails by sender, at the first sort name beginning with SM; the page, short from there,
    // shows the whole view.
    EXPECT_EQ(column(2), (Rows{"Endive", "Beans", "Carrots", "Apples", "Roses", "Dahlias"}));
    EXPECT_EQ(current(2), "Roses");
    EXPECT_EQ(title(), " Mail database: Garden club [6]");
    EXPECT_EQ(value(kSenderEntry), "");
    MailBrowseContext stored;
    MailContext(3, stored);
    EXPECT_EQ(stored.XSENDID, 0u) << "the filter went";
    EXPECT_EQ(stored.SORTORDER, 4);
    EXPECT_EQ(stored.XMAILID, 601u);
    // Without the pause the blank would be added to SM instead of starting a text of its own.
    pause();
    ASSERT_TRUE(press(key::kSpace));  // a blank sorts first: the start of the view
    EXPECT_EQ(current(2), "Endive");
    pause();
    ASSERT_TRUE(press(key::letter('Z')));  // past every name: the view's end
    EXPECT_EQ(current(2), "Dahlias");
    // Tab 1 takes no typing.
    ASSERT_TRUE(tab(1));
    const Rows dates = column(2);
    pause();
    ASSERT_TRUE(press(key::letter('R')));
    EXPECT_EQ(column(2), dates);
}

TEST_F(BrowseNavigationTest, TypingOnTheSectionTabKeepsTheSection) {
    forumDatabase();
    open(false);
    ASSERT_TRUE(tab(3));
    pause();
    ASSERT_TRUE(press(key::letter('P')));
    // On this tab the section is not dropped by typing as a person or thread filter is: the list
    // and the title keep the section's four messages and only the current row moves.
    EXPECT_EQ(column(0).size(), 4u) << "the section's messages";
    EXPECT_EQ(current(0), "PRUNING   Pruning in spring");
    EXPECT_EQ(title(), " Forum database: Garden club Messages [4]");
}

TEST_F(BrowseNavigationTest, DateAndNumberEntriesOpenTheListAtWhatWasTyped) {
    // A date leads to the newest message of that day or earlier: 80003 gives 606 before 602, 80005
    // falls back to 80004, and 79000, older than all, gives the last row. A number leads to the
    // highest one not above it: 9999 gives 705, and 700, below all, gives 701. On day 80002 the
    // forum has 703 and 705, and the higher number comes first. Text that is no date or number
    // beeps.
    const struct {
        bool mail;
        std::uint8_t tab;
        int entry;
        std::string typed;
        std::size_t cell;
        const char* current;  // empty: the list did not move
        bool beeps;
    } cases[] = {
        {true, 1, kDateEntry, rt::FORMAT(80'003, "@D17"), 2, "Endive", false},  // the newest of the day
        {true, 1, kDateEntry, rt::FORMAT(80'005, "@D17"), 2, "Carrots", false},
        {true, 1, kDateEntry, rt::FORMAT(79'000, "@D17"), 2, "Dahlias", false},  // none older: the last
        {true, 1, kDateEntry, "no date", 2, "", true},
        {false, 6, kDateEntry, rt::FORMAT(80'002, "@D17"), 0, "ZINNIAS   Zinnias from seed", false},
        {false, 1, kMsgNoEntry, "703", 0, "CLIMBERS  Climbing roses", false},
        {false, 1, kMsgNoEntry, "9999", 0, "ZINNIAS   Zinnias from seed", false},  // the highest
        {false, 1, kMsgNoEntry, "700", 0, "PRUNING   Pruning in spring", false},   // none lower: the last
        {false, 1, kMsgNoEntry, "7o3", 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        openFor(c.mail);
        ASSERT_TRUE(tab(c.tab));
        // Puts the list on a row of its own, so that a refused entry has a place it must keep.
        ASSERT_TRUE(row(3));
        const std::string before = current(c.cell);
        const std::size_t beepsBefore = beeps();
        ASSERT_TRUE(type(c.entry, c.typed));
        // An empty expectation stands for the row noted before the typing.
        EXPECT_EQ(current(c.cell), *c.current ? c.current : before);
        EXPECT_EQ(beeps() > beepsBefore, c.beeps);
        if (!c.beeps) {
            // The message text must have followed the list to the new row.
            EXPECT_EQ(text().substr(0, 8), "Text of ");
        }
    }
}

TEST_F(BrowseNavigationTest, TheBookmarkReturnsToTheTabFilterAndMessageOfItsSetting) {
    mailDatabase();
    open(true);
    ASSERT_TRUE(tab(3));
    ASSERT_TRUE(row(2));  // Smith's Roses
    EXPECT_EQ(rt::getProp(window_, kBookmark, rt::prop::Icon).text(), "~ALERTNO.ICO");
    EXPECT_EQ(rt::getProp(window_, kBookmark, rt::prop::Tip).text(), "Set BookMark");
    // The first press stores tab, filter and message; icon and tip then change to announce the way
    // back. The second press, further down, returns there and empties the bookmark, so the button
    // again offers to set one.
    ASSERT_TRUE(hl::press(window_, kBookmark) && idle());
    EXPECT_EQ(rt::getProp(window_, kBookmark, rt::prop::Icon).text(), "~ALERT.ICO");
    EXPECT_EQ(rt::getProp(window_, kBookmark, rt::prop::Tip).text(), "Reset to BookMark");
    // Moves away in tab, filter and row, so that all three have to be restored.
    ASSERT_TRUE(tab(4));
    ASSERT_TRUE(tab(1));
    ASSERT_TRUE(row(4));  // Beans
    ASSERT_TRUE(hl::press(window_, kBookmark) && idle());
    EXPECT_EQ(selectedTab(), 3);
    EXPECT_EQ(column(2), (Rows{"Carrots", "Roses"}));
    EXPECT_EQ(current(2), "Roses");
    EXPECT_EQ(text(), "Text of mail 601");
    EXPECT_EQ(title(), " Mail database: Garden club [2]");
    EXPECT_EQ(rt::getProp(window_, kBookmark, rt::prop::Icon).text(), "~ALERTNO.ICO");
    EXPECT_EQ(rt::getProp(window_, kBookmark, rt::prop::Tip).text(), "Set BookMark");
    MailBrowseContext stored;
    MailContext(3, stored);
    // The return is published to other windows like a move made by hand.
    EXPECT_EQ(stored.SORTORDER, 3) << "published";
    EXPECT_EQ(stored.XMAILID, 601u);
}

TEST_F(BrowseNavigationTest, AStoredContextSetsTheBookmarkBeforeTheBrowseGoesThere) {
    // Mail 603 on the sender tab is filtered to its sender Jones, and message 703 on the thread
    // tab to its thread. Mail 999 does not exist, so the tab is shown without a filter, with all
    // six mails.
    const struct {
        bool mail;
        std::uint32_t message;
        std::uint8_t tab;
        Rows shown;
        const char* text;
    } cases[] = {
        {true, 603, 4, {"Beans"}, "Text of mail 603"},                         // the person list's "Show msg"
        {false, 703, 2, {"CLIMBERS  Climbing roses"}, "Text of message 703"},  // the thread tree
        {true, 999, 4, {"Endive", "Beans", "Carrots", "Apples", "Roses", "Dahlias"}, ""},  // gone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        c.mail ? mailDatabase() : forumDatabase();
        open(c.mail);
        const std::size_t cell = c.mail ? 2 : 0;
        const std::string first = current(cell);
        {
            // The test's thread writes shared state while the browse's thread runs, so it holds
            // the lock; the block releases it before post() waits for the browse.
            rt::RuntimeLockGuard lock;
            if (c.mail) {
                MailBrowseContext context;
                context.SORTORDER = c.tab;
                context.XMAILID = c.message;
                // The message is named both in the context and in Find, and both are set before
                // the event tells the browse to go there.
                Find.MsgId = c.message;
                MailContext(2, context);
            } else {
                MsgBrowseContext context;
                context.SORTORDER = c.tab;
                context.XMSGID = c.message;
                Find.MsgId = c.message;
                Context(2, context);
            }
        }
        ASSERT_TRUE(post(EVENT::GoToContext));
        EXPECT_EQ(selectedTab(), c.tab);
        EXPECT_EQ(column(cell), c.shown);
        if (*c.text) {
            EXPECT_NE(text().find(c.text), std::string::npos) << text();
        }
        if (!c.mail) {
            EXPECT_EQ(value(kMsgNoEntry), std::to_string(c.message));
        }
        // Nobody pressed the button: the browse set the bookmark itself before moving, so a press
        // leads back to tab 1 and the row it had.
        EXPECT_EQ(rt::getProp(window_, kBookmark, rt::prop::Tip).text(), "Reset to BookMark");
        ASSERT_TRUE(hl::press(window_, kBookmark) && idle());
        EXPECT_EQ(selectedTab(), 1);
        EXPECT_EQ(current(cell), first) << "back where it stood";
        // Each case gets a fresh fixture. SetUp() comes last in the loop, so gtest's own
        // TearDown() finds a fixture to take down after the final case as well.
        TearDown();
        scratch_.clear();
        SetUp();
    }
}

TEST_F(BrowseNavigationTest, TheFramesButtonsAndTheirTipsFollowTheTab) {
    // The tip and the status text of the filter button are the same except on the forum's section
    // tab, where the tip speaks of the section and the status text of the thread.
    const struct {
        bool mail;
        std::uint8_t tab;
        const char* previous;
        const char* filter;
        const char* filterStatus;
        const char* next;
    } cases[] = {
        {true, 3, "Previous Mail Partner", "Filter Mail Partner", "Filter Mail Partner", "Next Mail Partner"},
        {true, 4, "Previous Sender", "Filter Sender", "Filter Sender", "Next Sender"},
        {true, 5, "Previous Receiver", "Filter Receiver", "Filter Receiver", "Next Receiver"},
        {false, 2, "Previous Thread", "Filter Thread", "Filter Thread", "Next Thread"},
        {false, 3, "Previous Thread within Section", "Filter Section", "Filter Thread",
         "Next Thread within Section"},
        {false, 4, "Previous Sender", "Filter Sender", "Filter Sender", "Next Sender"},
        {false, 5, "Previous Receiver", "Filter Receiver", "Filter Receiver", "Next Receiver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mail) + " " + std::to_string(c.tab));
        // Runs at the first case of each kind, while the browse is still on tab 1: stepping is
        // disabled there, but paging is not.
        if (!thread_ || c.mail != mail_) {
            openFor(c.mail);
            EXPECT_TRUE(rt::getProp(frame_, frame::kPrevFilter, rt::prop::Disable).on())
                << "tab 1 steps nothing";
            EXPECT_FALSE(rt::getProp(frame_, frame::kLastPage, rt::prop::Disable).on());
        }
        ASSERT_TRUE(tab(c.tab));
        const std::pair<int, const char*> tips[] = {
            {frame::kPrevFilter, c.previous}, {frame::kFilterByRow, c.filter}, {frame::kNextFilter, c.next}};
        for (const auto& [b, tip] : tips) {
            EXPECT_EQ(rt::getProp(frame_, b, rt::prop::Tip).text(), tip);
            EXPECT_FALSE(rt::getProp(frame_, b, rt::prop::Disable).on());
        }
        EXPECT_EQ(rt::getProp(frame_, frame::kFilterByRow, rt::prop::Msg).text(), c.filterStatus);
    }
}

// The real frame: its toolbar buttons reach the browse, the active window.
TEST_F(BrowseNavigationTest, TheFrameForwardsItsNavigationButtonsToTheBrowse) {
    mailDatabase();
    closeAll();
    Mem.ForumNumber = 0;
    ASSERT_EQ(rt::start(Main), 1);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseMail") != 0; }));
    thread_ = static_cast<int>(TmGetId("BrowseMail"));
    window_ = hl::waitForWindow(thread_);
    ASSERT_TRUE(idle() && hl::waitIdle(1));
    frame_ = rt::applicationFrame();
    ASSERT_TRUE(tab(3));
    ASSERT_EQ(column(2), (Rows{"Carrots", "Roses"}));
    EXPECT_EQ(rt::getProp(frame_, frame::kNextFilter, rt::prop::Tip).text(), "Next Mail Partner");
    // Hides the fixture's press(), which sends keys to the list. The frame on thread 1 is waited
    // for first, since it passes the press on; only then does waiting for the browse cover the
    // forwarded event.
    const auto press = [&](int b) { return hl::press(frame_, b) && hl::waitIdle(1) && idle(); };
    // Smythe follows Smith in the partner order, with Dahlias as the one mail.
    ASSERT_TRUE(press(frame::kNextFilter));
    EXPECT_EQ(column(2), Rows{"Dahlias"});
    ASSERT_TRUE(press(frame::kPrevFilter));
    EXPECT_EQ(column(2), (Rows{"Carrots", "Roses"}));
    ASSERT_TRUE(press(frame::kLastPage));
    EXPECT_EQ(current(2), "Roses");
    ASSERT_TRUE(press(frame::kPriorRecord));
    EXPECT_EQ(current(2), "Carrots");
}

TEST_F(BrowseNavigationTest, FirstAndLastMessageOfEveryView) {
    // On the forum's date tab both ends read PRUNING although they are different messages: 704 is
    // the newest and 701 the oldest, and both belong to thread 21.
    const struct {
        bool mail;
        std::uint8_t tab;
        std::size_t cell;
        const char* first;
        const char* last;
    } cases[] = {
        {true, 1, 2, "Carrots", "Dahlias"},
        {true, 2, 2, "Apples", "Roses"},
        {true, 3, 2, "Carrots", "Roses"},   // Smith's
        {true, 4, 2, "Carrots", "Apples"},  // the owner's
        {false, 1, 0, "ZINNIAS   Zinnias from seed", "PRUNING   Pruning in spring"},
        {false, 3, 0, "APPLES    Apple trees", "ZINNIAS   Zinnias from seed"},
        {false, 6, 0, "PRUNING   Pruning in spring", "PRUNING   Pruning in spring"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mail) + " " + std::to_string(c.tab));
        openFor(c.mail);
        // A filtered tab takes its filter from the current row, and the case before left the list
        // elsewhere. Row 1 of tab 1 makes it the newest message: Carrots, from the owner to Smith,
        // or message 705 of section 31.
        ASSERT_TRUE(tab(1));
        ASSERT_TRUE(row(1));  // the filtered tabs take the newest message's
        ASSERT_TRUE(tab(c.tab));
        // The last message is asked for before the first, so that the second button has a way to
        // go back.
        ASSERT_TRUE(button(frame::kLastPage));
        EXPECT_EQ(current(c.cell), c.last);
        ASSERT_TRUE(button(frame::kFirstPage));
        EXPECT_EQ(current(c.cell), c.first);
        EXPECT_EQ(rt::getProp(window_, kList, rt::prop::Selected).num(), 1);
        ASSERT_TRUE(button(frame::kNextRecord));
        EXPECT_EQ(rt::getProp(window_, kList, rt::prop::Selected).num(), 2);
        // The buttons the browse has no use for.
        const Rows before = column(c.cell);
        for (int b : {2003, 2010, 2011, 2012}) {
            ASSERT_TRUE(button(b));
        }
        EXPECT_EQ(column(c.cell), before);
        EXPECT_EQ(rt::getProp(window_, kList, rt::prop::Selected).num(), 2);
    }
}

TEST_F(BrowseNavigationTest, LocateOnADateTabGoesToTheEntry) {
    forumDatabase();
    open(false);
    // On the number tab there is no filter to set, so Locate moves the focus to the entry. On tab
    // 6 the frame's filter button leads to the date entry in the same way.
    ASSERT_TRUE(press(key::ctrl(key::letter('F'))));
    EXPECT_EQ(rt::getProp(window_, 0, rt::prop::Focus).num(), kMsgNoEntry);
    ASSERT_TRUE(tab(6));
    ASSERT_TRUE(button(frame::kFilterByRow));
    EXPECT_EQ(rt::getProp(window_, 0, rt::prop::Focus).num(), kDateEntry);
}

TEST_F(BrowseNavigationTest, TheClipboardGetsTheCurrentRowsMessage) {
    mailDatabase();
    open(true);
    // By date the fourth row is Beans, mail 603. A row other than the first shows that the current
    // one is copied.
    ASSERT_TRUE(row(4));
    ASSERT_TRUE(post(EVENT::CopyToClipboard));
    const std::string clip = hl::clipboard();
    EXPECT_NE(clip.find("Beans"), std::string::npos) << clip;
    EXPECT_NE(clip.find("Text of mail 603"), std::string::npos) << clip;
}

TEST_F(BrowseNavigationTest, ChangesOfTheDatabaseAndOfStatusesShowAtOnce) {
    mailDatabase();
    open(true);
    {
        rt::RuntimeLockGuard lock;
        addMail(607, 80'006, "Figs", 501, "SMITH", 500, "OWNER", 501, "Smith");
        // The buffer is emptied and the key field set to find mail 604; put() then writes the
        // whole row back with the one change.
        MAI = MailBuffer{};
        MAI.MAILID = 604;
        Mail.get(MailBuffer::IdKey);
        MAI.DUMMY = 1;
        Mail.put();
    }
    ASSERT_TRUE(post(EVENT::DatabaseChanged));
    EXPECT_EQ(title(), " Mail database: Garden club [7]");
    // New rows and changed statuses are announced by separate events, each checked by itself: the
    // count in the title after the first, the colour after the second.
    ASSERT_TRUE(post(EVENT::StatusChanged));
    const auto rows = rt::listRows(window_, kList);
    // Searched by subject, since Figs, dated 80006, is newer than Carrots and may have moved its
    // row.
    const auto at = std::find_if(rows.begin(), rows.end(),
                                 [](const rt::RowView& r) { return r.cells.at(2).text == "Carrots"; });
    ASSERT_NE(at, rows.end());
    EXPECT_NE(at->cells.at(2).fg, -1) << "recoloured as kept";
}

TEST_F(BrowseNavigationTest, TheSectionTabIsSetUpAgainWhenTheForumChanged) {
    forumDatabase();
    open(false);
    ASSERT_TRUE(tab(3));
    {
        rt::RuntimeLockGuard lock;
        SEC = SectionsBuffer{};
        SEC.SECSYSID = 31;
        Sections.get(SectionsBuffer::SysIdKey);
        // No message is added, so the 9 in the title shows that the count is read anew from the
        // section's row and not taken from the list.
        SEC.MSGCOUNT = 9;
        Sections.put();
    }
    ASSERT_TRUE(post(EVENT::DatabaseChanged));
    EXPECT_EQ(title(), " Forum database: Garden club Messages [9]");
}

TEST_F(BrowseNavigationTest, WindowsBesideTheBrowseStartOnceAndFollowItsRow) {
    mailDatabase();
    open(true);
    // Not held yet: nothing starts.
    ASSERT_TRUE(post(EVENT::StartExport));
    EXPECT_EQ(TmGetId("ExportProc"), 0);
    auxiliaryProcedures() = {classifyWindow, messageSetWindow};
    // The first four events share one procedure and are told apart by the request it finds in
    // GlobalRequest. Classify has a procedure of its own that notes no request, which is why four
    // numbers are expected below and not five.
    const struct {
        int event;
        const char* name;
        int request;
    } starts[] = {{EVENT::StartExport, "ExportProc", 10},
                  {EVENT::StartPrint, "PrintProc", 11},
                  {EVENT::StartClassifySet, "ClassifyProc", 12},
                  {EVENT::StartStatusSet, "StatusProc", 13},
                  {EVENT::StartClassify, "Classify", 0}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(post(s.event));
        ASSERT_TRUE(hl::waitFor([&] { return TmGetId(s.name, "", "FindGroup") != 0; }));
        // The window is found by its registration: it hears BringToFront once, and the group still
        // holds one window of that name.
        ASSERT_TRUE(post(s.event));  // a second start brings it to the front
        ASSERT_TRUE(hl::waitFor([&] { return heardCount(s.name, EVENT::BringToFront) == 1; }));
        EXPECT_EQ(rt::tm::matching(s.name, "", "FindGroup").size(), 1u);
    }
    {
        std::lock_guard lock(g_heardGuard);
        EXPECT_EQ(g_requests, (std::vector<int>{10, 11, 12, 13}));
    }
    // A move in the list is passed on in two ways: the four message-set windows hear
    // MsgSetRowChanged, while Classify hears its own start event again.
    ASSERT_TRUE(row(2));
    for (const char* name : {"ExportProc", "PrintProc", "ClassifyProc", "StatusProc"})
        EXPECT_TRUE(hl::waitFor([&] { return heardCount(name, EVENT::MsgSetRowChanged) == 1; })) << name;
    EXPECT_TRUE(hl::waitFor([&] { return heardCount("Classify", EVENT::StartClassify) == 1; }));
    // Once they said they closed, a row change is not forwarded.
    ASSERT_TRUE(post(EVENT::MsgSetEnded));
    ASSERT_TRUE(post(EVENT::CloseClassify));
    ASSERT_TRUE(row(3));
    // A notice sent by mistake would need time to arrive, so the windows are left to finish their
    // events before the counts are read.
    for (const char* name : {"ExportProc", "Classify"}) hl::waitIdle(static_cast<int>(TmGetId(name)));
    EXPECT_EQ(heardCount("ExportProc", EVENT::MsgSetRowChanged), 1);
    EXPECT_EQ(heardCount("Classify", EVENT::StartClassify), 1);
    // Navigation keys forwarded by such a window give the list the focus back.
    ASSERT_TRUE(hl::focus(window_, kDateEntry) && idle());
    ASSERT_TRUE(post(EVENT::FocusList));
    EXPECT_EQ(rt::getProp(window_, 0, rt::prop::Focus).num(), kList);
}

}  // namespace

namespace {

// Adds the handling of the choice lists that lookup buttons and empty topic tabs open on the
// browse's own thread, above its window.
class BrowseEntriesTest : public BrowseNavigationTest {
  protected:
    // Leaves the list a lookup opened on the browse's thread: Escape, or Enter on its list control.
    bool leaveList(int keycode, int listControl = 0) {
        // The list shares the browse's thread, so it is recognised as a top window that exists and
        // is not the browse. The key is sent once the list is idle, and the second wait lets the
        // browse take in the result.
        rt::WindowId list{};
        if (!hl::waitFor([&] {
                list = rt::topWindow(thread_);
                return list != rt::WindowId{} && list != window_;
            }))
            return false;
        return idle() && hl::pressKey(list, listControl, keycode) && idle();
    }
    // Presses the lookup button and leaves the list the lookup opens without a choice.
    bool cancelLookup(int button) { return hl::press(window_, button) && leaveList(key::kEsc); }
};

TEST_F(BrowseEntriesTest, ALookupLeftWithoutAChoiceEndsAsEachTabSays) {
    // What remains after Escape depends on the tab: person and thread tabs stay and show
    // everything, the topic tab gives way to tab 1, and the section tab falls back to the first
    // section. Forum row 3 on tab 1 is message 703 of section 32, so "01 General" with four
    // messages shows that the section really changed.
    const struct {
        bool mail;
        int row;  // chosen on tab 1 first
        std::uint8_t tab;
        int button;
        int entry;
        const char* entryAfter;
        std::uint8_t tabAfter;
        const char* title;
    } cases[] = {
        // Persons and threads: the filter goes.
        {true, 1, 3, kPairLookup, kPairEntry, "", 3, " Mail database: Garden club [6]"},
        {true, 1, 4, kSenderLookup, kSenderEntry, "", 4, " Mail database: Garden club [6]"},
        {true, 1, 5, kReceiverLookup, kReceiverEntry, "", 5, " Mail database: Garden club [6]"},
        // Topics (and key words): back to tab 1. The empty tab asked for its topic first.
        {true, 1, 7, kTopicLookup, kTopicEntry, "", 1, " Mail database: Garden club [6]"},
        {false, 1, 2, kThreadLookup, kThreadEntry, "", 2, " Forum database: Garden club Messages [5]"},
        // A section: the first by number (from message 703's section 32).
        {false, 3, 3, kSectionLookup, kSectionEntry, "01 General", 3,
         " Forum database: Garden club Messages [4]"},
        {false, 1, 8, kTopicLookup, kTopicEntry, "", 1, " Forum database: Garden club Messages [5]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mail) + " " + std::to_string(c.tab));
        openFor(c.mail);
        ASSERT_TRUE(tab(1));
        ASSERT_TRUE(row(c.row));
        if (c.entry == kTopicEntry) {
            {
                rt::RuntimeLockGuard lock;
                // Code 9 is the topic Roses, and the SIndex row ties it to one message: mail 601
                // or forum message 703. Each kind of database has one topic case and openFor()
                // rebuilds between kinds, so the rows are added once to each.
                COD = CodesBuffer{};
                COD.TYPE = 2;
                COD.INDEX = "Roses";
                COD.ID = 9;
                COD.COUNT = 1;
                Codes.add();
                SIN = SIndexBuffer{};
                SIN.ID = 9;
                SIN.MSGNUMBER = c.mail ? 601 : 703;
                SIndex.add();
            }
            // Called without the fixture's tab(): the empty topic tab opens a list at once, and
            // leaveList() does the waiting for it.
            ASSERT_TRUE(hl::chooseTab(window_, kSheet, kFirstTab + c.tab - 1));
            ASSERT_TRUE(leaveList(key::kEnter, topics_detail::kCodeList));
            ASSERT_EQ(value(kTopicEntry), "Roses");
            ASSERT_EQ(column(0).size(), 1u) << "the topic's message";
        } else {
            ASSERT_TRUE(tab(c.tab));
        }
        ASSERT_TRUE(cancelLookup(c.button));
        // The list must be gone and the browse on top again before its entries are judged.
        EXPECT_EQ(rt::topWindow(thread_), window_);
        EXPECT_EQ(value(c.entry), c.entryAfter);
        EXPECT_EQ(selectedTab(), c.tabAfter);
        EXPECT_EQ(title(), c.title);
        EXPECT_FALSE(column(0).empty());
    }
}

TEST_F(BrowseEntriesTest, ATypedValueFiltersTheTabFromItsFirstMessage) {
    // A beginning is enough and case does not matter: "smy" passes over Smith and finds Smythe,
    // "CLIM" finds the thread, and "02" finds a section by its number. The case with the leading
    // blank lists all six mails by partner: Adams, Jones, Smith, Smythe.
    const struct {
        bool mail;
        std::uint8_t tab;
        int entry;
        const char* typed;
        const char* entryAfter;
        std::size_t cell;
        Rows shown;
    } cases[] = {
        {true, 3, kPairEntry, "Jo", "Jones", 2, {"Beans"}},
        {true, 4, kSenderEntry, "smy", "Smythe", 2, {"Dahlias"}},
        {true, 5, kReceiverEntry, "Adams", "Adams", 2, {"Apples"}},
        // A blank first character drops the partner filter; the page stays where it was.
        {true, 3, kPairEntry, " Jones", "", 2, {"Endive", "Apples", "Beans", "Carrots", "Roses", "Dahlias"}},
        {false, 2, kThreadEntry, "CLIM", "CLIMBERS  Climbing roses", 0, {"CLIMBERS  Climbing roses"}},
        {false, 3, kSectionEntry, "02", "02 Roses", 0, {"CLIMBERS  Climbing roses"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        openFor(c.mail);
        ASSERT_TRUE(tab(c.tab));
        ASSERT_TRUE(hl::focus(window_, c.entry) && idle());
        ASSERT_TRUE(type(c.entry, c.typed));
        // A text that finds its entry filters directly, without a list to choose from.
        EXPECT_EQ(rt::topWindow(thread_), window_) << "no list";
        EXPECT_EQ(value(c.entry), c.entryAfter);
        EXPECT_EQ(column(c.cell), c.shown);
        // The blank drops the filter without moving to the first row, so the current row is not
        // checked there.
        if (*c.typed != ' ') {
            EXPECT_EQ(current(c.cell), c.shown.at(0)) << "from the first message";
        }
    }
}

TEST_F(BrowseEntriesTest, LocateFiltersByTheCurrentRowsValue) {
    // The letter typed first drops the filter and moves to a name: J to Jones, S on the sender tab
    // to Smith's Roses, C to CLIMBERS. Locate then takes its filter from that row and not from the
    // one the tab was opened with.
    const struct {
        bool mail;
        std::uint8_t tab;
        int typed;  // on the list first, dropping the tab's filter (0: nothing typed)
        int entry;
        const char* entryAfter;  // nullptr: Locate does nothing on this tab
        Rows shown;
        const char* title;
    } cases[] = {
        {true, 3, 'J', kPairEntry, "Jones", {"Beans"}, " Mail database: Garden club [1]"},
        {true, 4, 'S', kSenderEntry, "Smith", {"Roses"}, " Mail database: Garden club [1]"},
        {true, 2, 0, 0, nullptr, {}, nullptr},
        {false,
         2,
         'C',
         kThreadEntry,
         "CLIMBERS  Climbing roses",
         {"CLIMBERS  Climbing roses"},
         " Forum database: Garden club Messages [1]"},
        {false, 3, 0, 0, nullptr, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mail) + " " + std::to_string(c.tab));
        openFor(c.mail);
        ASSERT_TRUE(tab(1));
        ASSERT_TRUE(row(1));
        ASSERT_TRUE(tab(c.tab));
        if (c.typed) {
            // The pause keeps the letter from joining the one typed in the case before.
            pause();
            ASSERT_TRUE(press(c.typed));
            ASSERT_EQ(value(c.entry), "") << "no filter";
        }
        const Rows before = column(c.mail ? 2 : 0);
        ASSERT_TRUE(press(key::ctrl(key::letter('F'))));
        // A null pointer marks a tab where Locate leaves the list alone; an empty string would
        // instead mean an entry that ends up empty.
        if (!c.entryAfter) {
            EXPECT_EQ(column(c.mail ? 2 : 0), before);
            continue;
        }
        EXPECT_EQ(value(c.entry), c.entryAfter);
        EXPECT_EQ(column(c.mail ? 2 : 0), c.shown);
        EXPECT_EQ(title(), c.title);
    }
}

}  // namespace
