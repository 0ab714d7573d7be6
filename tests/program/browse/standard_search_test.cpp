// The standard search window beside a running browse, both driven headless by the events a user
// and the two windows cause, on small databases written through the tables.

#include "program/browse/standard_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "library/tables/window_pos.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "program/browse/standard_search_window.h"
#include "runtime/core/keys.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using namespace qy::browse;
namespace hl = rt::headless;

// A test here first writes a database, then calls open, then drives the windows. The browse and
// the search run on threads of their own, so the test reads a property or Find after a wait has
// shown the thread at rest. Find is one global that the search fills and the test reads directly.
class StandardSearchTest : public BrowseTest {
  protected:
    // Find outlives a single test. Without the reset, a text, match option or message id left by
    // an earlier test would steer the first pass of the next one.
    void SetUp() override {
        BrowseTest::SetUp();
        Find = FindGlobals{};
    }
    void TearDown() override {
        BrowseTest::TearDown();
        Find = FindGlobals{};
    }

    void setDisplay(std::uint8_t item, std::int32_t value) {
        ASSERT_EQ(Konfig(7, item, value), 1);
        ASSERT_EQ(Konfig(9), 1);
    }

    // The ids are out of step with the dates on purpose. Newest first, the rows are 604, 602, 603,
    // 601, so a walk that went by id would fail the row checks.
    void mailDatabase() {
        activate(2);
        addPerson(500, "Owner", "Olga", "me@home.org", 0, 2, 3);
        addPerson(501, "Smith", "Ann", "ann@x.org", 0, 3, 1);
        addMail(601, 80'001, "Roses", 501, "SMITH", 500, "OWNER", 501, "Smith");
        addMail(602, 80'003, "Apples", 500, "OWNER", 501, "SMITH", 501, "Smith");
        addMail(603, 80'002, "Beans", 501, "SMITH", 500, "OWNER", 501, "Smith");
        addMail(604, 80'004, "Carrots", 500, "OWNER", 501, "SMITH", 501, "Smith");
        // 603 gets a text without "mail", so a search for that word has a record to pass over
        // between 602 and 601.
        for (std::uint32_t id = 601; id <= 604; ++id)
            addText(id, id == 603 ? "No m-word here" : "Text of mail " + std::to_string(id));
    }
    // 702 is both the higher number and the later date, so it takes row 1 and 701 row 2. The
    // thread headings start with a ten-column upper-case key, followed by the readable subject.
    void forumDatabase() {
        activate(1);
        addPerson(501, "Smith", "Ann", "ann@x.org", 0, 2, 0);
        addSection(31, 1, "General", 0, 2);
        addThread(21, 31, "PRUNING   Pruning in spring", 0, 1);
        addThread(22, 31, "APPLES    Apple trees", 0, 1);
        addMsg(701, 31, 21, "PRUNING", 501, "SMITH", 0, "", 80'001);
        addMsg(702, 31, 22, "APPLES", 501, "SMITH", 0, "", 80'003);
        addText(701, "About pruning");
        addText(702, "About apples");
    }

    // A frame on thread 1 that takes what the browse posts to it, the browse, and its search.
    void open(bool mail) {
        ColumnWidths geometry;
        geometry.width[0] = 110;
        ListCol(2, mail ? 2 : 1, 0, geometry, 5);
        startStandInFrame();
        browseThread_ = rt::start(mail ? BrowseMail : BrowseMsgNmbr);
        browse_ = hl::waitForWindow(browseThread_);
        // The browse must rest before the event is posted, so that its opening work is done and it
        // is ready to start the search.
        ASSERT_TRUE(hl::waitIdle(browseThread_));
        rt::post(EVENT::StartStandardSearch, 0, browseThread_);
        const char* name = mail ? "MailFind" : "FindText";
        // The browse starts the search, so the test has no thread number from rt::start. It polls
        // the registry until the name gives a number other than 0. The name depends on the kind of
        // browse.
        ASSERT_TRUE(hl::waitFor([&] { return TmGetId(name) != 0; }));
        findThread_ = static_cast<int>(TmGetId(name));
        find_ = hl::waitForWindow(findThread_, " Standard Search ");
        ASSERT_TRUE(hl::waitIdle(findThread_));
    }

    // Types the text and presses Next; waits until the pass is over and both windows rest.
    void next(std::string_view text = {}) {
        // An empty argument leaves the entry alone, so next() goes on with the text of the pass
        // before.
        if (!text.empty()) {
            ASSERT_TRUE(hl::type(find_, kFindTextEntry, text));
        }
        // A failed ASSERT in this helper returns from the helper alone, not from the test. Checks
        // that follow in the test still run, and may then fail merely as a consequence.
        ASSERT_TRUE(hl::press(find_, kFindNext));
        // The order of the waits matters. Next being enabled again marks the end of the pass, then
        // the search's thread comes to rest, and the browse is last because a hit gives it work of
        // its own.
        ASSERT_TRUE(hl::waitFor([&] { return !disabled(find_, kFindNext); }));
        ASSERT_TRUE(hl::waitIdle(findThread_));
        ASSERT_TRUE(hl::waitIdle(browseThread_));
    }

    static bool disabled(rt::WindowId w, int feq) { return rt::getProp(w, feq, rt::prop::Disable).on(); }
    static bool hidden(rt::WindowId w, int feq) { return rt::getProp(w, feq, rt::prop::Hide).on(); }
    std::string text() const { return rt::getProp(browse_, kText, rt::prop::Value).text(); }
    long selectedRow() const { return rt::getProp(browse_, kList, rt::prop::Selected).num(); }
    // The selected text of the browse's text box.
    std::string selection() const {
        // Both ends count from 1 and the end is inclusive: start 10 and end 13 become substr(9,
        // 4), four characters. A start below 1 or an end before the start means that nothing is
        // marked.
        const long s = rt::getProp(browse_, kText, rt::prop::SelStart).num();
        const long e = rt::getProp(browse_, kText, rt::prop::SelEnd).num();
        if (s < 1 || e < s) return "";
        return text().substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s + 1));
    }
    // Title and text are joined with a bar, in the order of the list of boxes, so one string
    // comparison checks both and the index checks which box came first.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& b : hl::messageBoxes()) out.push_back(b.box.title + "|" + b.box.text);
        return out;
    }

    // These stay zero until open has filled them, so the helpers that take a window or thread from
    // here need open to have succeeded.
    int browseThread_ = 0, findThread_ = 0;
    rt::WindowId browse_{}, find_{};
};

TEST_F(StandardSearchTest, EachHitMovesTheBrowseAndMarksItsText) {
    mailDatabase();
    open(true);
    EXPECT_EQ(rt::getProp(find_, 0, rt::prop::Height).num(), kFindCollapsed);
    EXPECT_EQ(rt::getProp(find_, kFindNext, rt::prop::Tip).text(), "Find next occurance of text");
    EXPECT_TRUE(hidden(find_, kFindSheet));
    ASSERT_EQ(selectedRow(), 1) << "Carrots, the newest";

    // The browse's current mail is the first hit: its text is shown again, marked.
    next("mail");
    // Without case matching the search text is kept in upper case, while the mark below shows
    // "mail" as the letter itself spells it.
    EXPECT_EQ(Find.Text, "MAIL");
    EXPECT_EQ(Find.MsgId, 604u);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(selection(), "mail");
    EXPECT_NE(text().find("Subject: Carrots"), std::string::npos) << "found mode shows the subject line";
    EXPECT_FALSE(hidden(browse_, kHitCount));
    EXPECT_FALSE(disabled(browse_, kSheet));

    // The next hit is the next mail in date order.
    next();
    EXPECT_EQ(Find.MsgId, 602u);
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(selection(), "mail");

    // A hit in the subject marks the subject line; 603's text has no "mail".
    next("beans");
    EXPECT_EQ(Find.MsgId, 603u);
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(selection(), "Beans");
    // A new text does not restart the walk. It goes on behind 603 and reaches 601; a restart would
    // have stopped at 604 again.
    next("mail");
    EXPECT_EQ(Find.MsgId, 601u);
    EXPECT_EQ(selectedRow(), 4);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(StandardSearchTest, AHitOnTheSecondPageOfALongTextShowsThatPage) {
    mailDatabase();
    std::string letter;
    while (letter.size() < 30'000) letter += "A line about roses and apples in the garden.\r\n";
    // The loop adds 46 characters a round and stops after 653 rounds, at 30,038. The word searched
    // for stands behind all of that and nowhere else, so a hit has to turn the page.
    letter += "Last of all the zinnias.";
    addMail(605, 80'005, "Long letter", 501, "SMITH", 500, "OWNER", 501, "Smith");
    addText(605, letter);
    open(true);
    // This is the precondition for the check after the search: the button must start disabled, or
    // finding it enabled would not prove that the page changed.
    EXPECT_TRUE(disabled(browse_, kPrevPage)) << "page 1 of the newest mail";
    next("zinnia");
    EXPECT_EQ(Find.MsgId, 605u);
    EXPECT_FALSE(disabled(browse_, kPrevPage)) << "page 2";
    EXPECT_EQ(selection(), "zinnia");
}

TEST_F(StandardSearchTest, TheEndOfTheRangeShowsTheBoxesAndTheNextPassStartsAgain) {
    setDisplay(32, 1);
    mailDatabase();
    open(true);
    // "Roses" is the subject of 601, the oldest mail and so the last of the range. The following
    // pass has no record left and runs into the end at once.
    next("Roses");
    EXPECT_EQ(Find.MsgId, 601u);
    next();
    ASSERT_TRUE(hl::waitFor([&] { return boxes().size() == 2; }));
    EXPECT_EQ(boxes()[0], " Standard Search  |The time for completion was: 0 seconds");
    EXPECT_EQ(boxes()[1], " End of File!|No more messages in this direction!");
    EXPECT_EQ(hl::beeps(), std::vector<int>{rt::beep::Asterisk});
    EXPECT_FALSE(disabled(browse_, kSheet)) << "the browse's controls are back";
    // The entry still holds "Roses", and the pass begins at 604 again before it comes back to 601.
    next();
    EXPECT_EQ(Find.MsgId, 601u) << "from the start of the range again";
}

TEST_F(StandardSearchTest, OptionsExpandTheWindowAndStartAtTurnsTheWalkRound) {
    mailDatabase();
    open(true);
    ASSERT_TRUE(hl::press(find_, kFindOptions));
    ASSERT_TRUE(hl::waitIdle(findThread_));
    EXPECT_EQ(rt::getProp(find_, 0, rt::prop::Height).num(), kFindExpanded);
    EXPECT_FALSE(hidden(find_, kFindSheet));
    // The start option lies on this tab, so the tab is brought up before the option is pressed.
    ASSERT_TRUE(hl::chooseTab(find_, kFindSheet, kFindStartTab));
    ASSERT_TRUE(hl::press(find_, kFindStartOldest));
    ASSERT_TRUE(hl::waitIdle(findThread_));
    EXPECT_EQ(rt::getProp(find_, kFindStartNewest, rt::prop::Tip).text(),
              "Start search with oldest mail message");
    next("MAIL");
    EXPECT_EQ(rt::getProp(find_, 0, rt::prop::Height).num(), kFindCollapsed) << "a pass collapses it";
    EXPECT_EQ(Find.MsgId, 601u) << "the oldest mail first";
    EXPECT_EQ(selectedRow(), 4);

    // Case: the upper-case text left by the last pass finds nothing in the texts.
    ASSERT_TRUE(hl::press(find_, kFindOptions));
    ASSERT_TRUE(hl::waitIdle(findThread_));
    ASSERT_TRUE(hl::chooseTab(find_, kFindSheet, kFindMatchTab));
    ASSERT_TRUE(hl::press(find_, kFindCase));
    ASSERT_TRUE(hl::waitIdle(findThread_));
    EXPECT_EQ(Find.MatchCase, 1);
    // Behind 601 the walk still visits 603, 602 and 604. Their texts hold "mail" in lower case or
    // not at all and no subject holds "MAIL", so the pass ends without a hit.
    next();
    ASSERT_TRUE(hl::waitFor([&] { return !boxes().empty(); }));
    EXPECT_EQ(boxes().back(), " End of File!|No more messages in this direction!");
}

TEST_F(StandardSearchTest, FindEventsSwitchTheBrowsesFilterControls) {
    mailDatabase();
    open(true);
    // One control is disabled beforehand to show that the end of a pass puts back the former state
    // and does not simply enable everything.
    rt::setProp(browse_, kFirstTab + 7, rt::prop::Disable, 1);  // the Search tab, without a result
    // The event is posted by hand, without a pass, so the switched-off state stays in place long
    // enough to be checked.
    rt::post(EVENT::FindStarted, 0, browseThread_);
    ASSERT_TRUE(hl::waitIdle(browseThread_));
    for (int c : {int(kSheet), kFirstTab + 2, int(kPairEntry), int(kPrevPage), int(kNextHit), int(kHitCount)})
        EXPECT_TRUE(disabled(browse_, c)) << c;
    EXPECT_FALSE(disabled(browse_, kList));
    EXPECT_FALSE(disabled(browse_, kClose));
    rt::post(EVENT::FindEnded, 0, browseThread_);
    ASSERT_TRUE(hl::waitIdle(browseThread_));
    for (int c : {int(kSheet), kFirstTab + 2, int(kPairEntry)}) EXPECT_FALSE(disabled(browse_, c)) << c;
    EXPECT_TRUE(disabled(browse_, kNextHit)) << "as the text left it: no hits";
    EXPECT_TRUE(disabled(browse_, kFirstTab + 7)) << "disabled before the pass";
}

TEST_F(StandardSearchTest, EscClosesItAndTheBrowseStartsItOnce) {
    mailDatabase();
    open(true);
    rt::post(EVENT::StartStandardSearch, 0, browseThread_);
    ASSERT_TRUE(hl::waitIdle(browseThread_));
    ASSERT_TRUE(hl::waitIdle(findThread_));
    rt::Queue<TmQueueRow> rows;
    EXPECT_EQ(TmQuery(rows, "MailFind", "", "FindGroup"), 1u) << "brought to the front, not started again";
    rows.free();
    // The window is moved so that the stored left edge of 30 can be told from a default position.
    ASSERT_TRUE(hl::move(find_, 30, 20));
    ASSERT_TRUE(hl::pressKey(find_, kFindTextEntry, rt::key::kEsc));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("MailFind") == 0; }));
    WindowPosition at;
    // The position is read once the search has left the registry; an earlier read could come
    // before the closing window has stored it.
    ASSERT_EQ(WindowPos(3, 14, at), 1);
    EXPECT_EQ(at.left, 30);
    EXPECT_EQ(at.height, kFindCollapsed);
    EXPECT_FALSE(disabled(browse_, kSheet));
}

TEST_F(StandardSearchTest, AForumHitShowsItsNumberAndThreadSubjectsCount) {
    forumDatabase();
    open(false);
    // The heading of thread 22 begins with the key "APPLES", so the first match is in capitals.
    // The text "About apples" would match too, but the subject is tested before it.
    next("apple");
    EXPECT_EQ(Find.MsgId, 702u);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(rt::getProp(browse_, kMsgNoEntry, rt::prop::Value).text(), "702");
    EXPECT_EQ(selection(), "APPLE") << "the thread's heading on the subject line";
    next("pruning");
    EXPECT_EQ(Find.MsgId, 701u);
    EXPECT_EQ(selectedRow(), 2);
}

}  // namespace
