// Both message browses driven headless on small databases written through the tables: a
// stand-in frame on thread 1 records what the browse posts to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "library/tables/window_pos.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "program/frame/actions.h"
#include "program/frame/frame.h"
#include "runtime/core/keys.h"
#include "runtime/core/picture.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"
#include "tests/support/tool_window.h"

namespace {

using namespace browsetest;
using namespace qy::browse;
namespace hl = rt::headless;
namespace key = rt::key;

constexpr long kKeep = 8388608;  // display items 24 and 25 as set by default
constexpr long kDelete = 255;

TEST(RowColourTest, AKeepProtectsAgainstTheDeleteOfEveryWiderLevel) {
    const struct {
        const char* name;
        // RowColour goes through the levels from the message outwards, and the first one that is
        // not 0 decides: 1 keeps, 2 deletes. {0, 1, 2} skips the unmarked message and takes the
        // keep; {0, 0, 0, 0} reaches the end and gives -1, no colour of its own. Mail has three
        // levels here, a forum four.
        std::vector<std::uint8_t> levels;  // message first, database last
        long colour;
    } cases[] = {
        {"mail keep, partner delete", {1, 2, 0}, kKeep},
        {"a database marked for deletion", {0, 0, 2}, kDelete},
        {"partner keep in a database to delete", {0, 1, 2}, kKeep},
        {"the message's own delete beats a wider keep", {2, 1, 0}, kDelete},
        {"a partner's delete beats the database's keep", {0, 2, 1}, kDelete},
        {"forum: thread keep, section delete", {0, 1, 2, 0}, kKeep},
        {"forum: section keep, database delete", {0, 0, 1, 2}, kKeep},
        {"forum: thread delete, section keep", {0, 2, 1, 0}, kDelete},
        {"forum: database keep", {0, 0, 0, 1}, kKeep},
        {"forum: message keep", {1, 0, 0, 0}, kKeep},
        {"nothing marked", {0, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowColour(c.levels, kKeep, kDelete), c.colour);
    }
}

class MessageBrowseTest : public BrowseTest {
  protected:
    void TearDown() override {
        // The base class clears up first; the recorded events go last, so that a test which calls
        // TearDown and SetUp between its cases counts from nothing again.
        BrowseTest::TearDown();
        std::lock_guard lock(guard_);
        frameEvents_.clear();
    }

    void setDisplay(std::uint8_t item, std::int32_t value) {
        ASSERT_EQ(Konfig(7, item, value), 1);
        ASSERT_EQ(Konfig(9), 1);
    }

    // Persons: 500 the owner, 501 with both names, 502 without a last name, 503 without a first.
    void mailDatabase(std::uint8_t status = 0) {
        activate(2, status);
        addPerson(500, "Owner", "Olga", "me@home.org", 0, 2, 3);
        addPerson(501, "Smith", "Ann", "ann@x.org", 0, 2, 1);
        addPerson(502, "", "", "bob@y.org");
        addPerson(503, "Jones", "", "jo@z.org");
        // Dates, identifiers and subjects run in different orders: by date the newest is 604, then
        // 602, 603, 601, 605, while by subject 602 comes first. A view sorted by the wrong key
        // therefore shows a different row order.
        addMail(601, 80'001, "Roses", 501, "SMITH", 500, "OWNER", 501, "Smith");
        addMail(602, 80'003, "Apples", 500, "OWNER", 502, "", 502, "");
        addMail(603, 80'002, "Beans", 503, "JONES", 500, "OWNER", 503, "Jones");
        addMail(604, 80'004, "Carrots", 500, "OWNER", 501, "SMITH", 501, "Smith");
        addMail(605, 80'000, "Dahlias", 501, "SMITH", 500, "OWNER", 501, "Smith");
        for (std::uint32_t id = 601; id <= 605; ++id) addText(id, "Text of mail " + std::to_string(id));
    }
    // Sections 31 and 32, threads 21 and 22 in 31 and 23 in 32.
    void forumDatabase(std::uint8_t type = 1) {
        activate(type);
        addPerson(501, "Smith", "Ann", "ann@x.org", 0, 2, 1);
        addPerson(502, "Gardener", "Gus", "76543.210@compuserve.com", 0, 2, 2);
        addSection(31, 1, "General", 0, 3);
        addSection(32, 2, "Roses", 0, 1);
        addThread(21, 31, "PRUNING   Pruning in spring", 0, 2);
        addThread(22, 31, "APPLES    Apple trees", 0, 1);
        addThread(23, 32, "CLIMBERS  Climbing roses", 0, 1);
        // Message 702 has a later date than 703, so the view by number (704, 703, 702, 701) and
        // the view by date (704, 702, 703, 701) differ. Message 703 has the receiver identifier 0,
        // for which no person was added.
        addMsg(701, 31, 21, "PRUNING", 501, "SMITH", 502, "GARDENER", 80'001);
        addMsg(702, 31, 22, "APPLES", 502, "GARDENER", 501, "SMITH", 80'003);
        addMsg(703, 32, 23, "CLIMBERS", 502, "GARDENER", 0, "", 80'002);
        addMsg(704, 31, 21, "PRUNING", 501, "SMITH", 502, "GARDENER", 80'004);
        for (std::uint32_t n = 701; n <= 704; ++n) addText(n, "Text of message " + std::to_string(n));
    }

    void startFrame() {
        ASSERT_EQ(rt::start([this] {
                      rt::Window win(rt::build::window("Quillery", {0, 0, 500, 300}).application());
                      win.open();
                      while (win.accept()) {
                          // CloseDown ends the loop before it is recorded. For the other events
                          // the lock is taken after accept() returns, so the test thread can read
                          // the list while the frame waits for its next event.
                          if (rt::EVENT() == rt::event::CloseDown) break;
                          std::lock_guard lock(guard_);
                          frameEvents_.push_back(rt::EVENT());
                      }
                  }),
                  1);
        hl::waitForWindow(1);
    }
    int frameGot(int event) {
        std::lock_guard lock(guard_);
        return static_cast<int>(std::count(frameEvents_.begin(), frameEvents_.end(), event));
    }
    int lastFrameEvent() {
        std::lock_guard lock(guard_);
        // Searching backwards finds which of the two events came last; 0 means that neither has
        // arrived.
        for (auto it = frameEvents_.rbegin(); it != frameEvents_.rend(); ++it)
            if (*it == EVENT::BrowseHasRows || *it == EVENT::BrowseEmpty) return *it;
        return 0;
    }

    rt::WindowId open(bool mail) {
        // A list of ten rows: the stored default has four.
        ColumnWidths geometry;
        // A height of 110 gives (110 - 10) / 10 = 10 rows. ListCol stores it before the browse
        // starts, because the browse takes its list height from there when it opens.
        geometry.width[0] = 110;
        ListCol(2, mail ? 2 : 1, 0, geometry, 5);
        startFrame();
        thread_ = rt::start(mail ? BrowseMail : BrowseMsgNmbr);
        window_ = hl::waitForWindow(thread_);
        // A browse told to delete its database ends during the opening, so a finished thread is
        // accepted as well as an idle one.
        EXPECT_TRUE(idle() || !rt::threadRunning(thread_)) << "idle, or closed at once";
        return window_;
    }
    bool idle() { return hl::waitIdle(thread_); }
    bool closed() {
        return hl::waitFor([&] { return !rt::threadRunning(thread_); });
    }
    std::string title() const { return rt::getProp(window_, 0, rt::prop::Text).text(); }
    std::vector<std::string> column(std::size_t cell) const {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(window_, kList)) out.push_back(r.cells.at(cell).text);
        return out;
    }
    // Tab n is control kFirstTab + n - 1. The helper also waits until the browse is idle, so the
    // rows read next belong to the new view.
    bool tab(std::uint8_t n) { return hl::chooseTab(window_, kSheet, kFirstTab + n - 1) && idle(); }
    bool row(int n) { return hl::chooseRow(window_, kList, n) && idle(); }
    bool press(int keycode) { return hl::pressKey(window_, kList, keycode) && idle(); }
    std::string text() const { return rt::getProp(window_, kText, rt::prop::Value).text(); }

    int thread_ = 0;
    rt::WindowId window_{};
    // Guards frameEvents_, which the frame's thread fills and the test's thread reads.
    std::mutex guard_;
    std::vector<int> frameEvents_;
};

using Rows = std::vector<std::string>;

TEST_F(MessageBrowseTest, MailTabsShowTheirViewsInKeyOrderWithTheirCounts) {
    mailDatabase();
    open(true);
    EXPECT_EQ(title(), " Mail database: Garden club [5]");
    EXPECT_EQ(column(2), (Rows{"Carrots", "Apples", "Beans", "Roses", "Dahlias"})) << "newest first";
    EXPECT_EQ(rt::getProp(window_, kCaption, rt::prop::Text).text(), "Find Date");
    EXPECT_EQ(text(), "Text of mail 604");
    const struct {
        std::uint8_t tab;
        // The tabs are visited in one window, and a filter tab takes its value from the row that
        // is current at that moment. The order of the cases matters: row 3 of the subject view is
        // Carrots, so tab 3 filters on its partner Smith.
        int rowFirst;  // the row chosen before the tab changes (0: as it stands)
        Rows subjects;
        const char* title;
        const char* caption;
    } cases[] = {
        {2, 0, {"Apples", "Beans", "Carrots", "Dahlias", "Roses"}, " Mail database: Garden club [5]", ""},
        // The partner of the current mail (Carrots: Smith): sent plus received.
        {3, 3, {"Carrots", "Roses", "Dahlias"}, " Mail database: Garden club [3]", "Filter Partner"},
        {4, 1, {"Carrots", "Apples"}, " Mail database: Garden club [2]", "Filter Sender"},
        {1,
         0,
         {"Carrots", "Apples", "Beans", "Roses", "Dahlias"},
         " Mail database: Garden club [5]",
         "Find Date"},
        {5, 2, {"Apples"}, " Mail database: Garden club [0]", "Filter Receiver"},
        {8, 0, {}, " Mail database: Garden club [0]", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tab));
        if (c.rowFirst) {
            ASSERT_TRUE(row(c.rowFirst));
        }
        ASSERT_TRUE(tab(c.tab));
        EXPECT_EQ(column(2), c.subjects);
        // On the person tabs the number in the title comes from the counts stored with the person,
        // not from the rows. Smith has 2 sent and 1 received, so [3]; person 502 was added without
        // counts, so tab 5 shows one mail under [0].
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(rt::getProp(window_, kCaption, rt::prop::Text).text(), c.caption);
        // MailContext is called with 3 to read the stored context back; the browse must have
        // written it during the tab change.
        MailBrowseContext stored;
        MailContext(3, stored);
        EXPECT_EQ(stored.SORTORDER, c.tab) << "the context follows the tab";
    }
    EXPECT_EQ(lastFrameEvent(), EVENT::BrowseEmpty) << "the empty Search tab";
}

TEST_F(MessageBrowseTest, MailRowsNameSendersByWhatTheyHave) {
    mailDatabase();
    open(true);
    ASSERT_TRUE(tab(2));  // by subject: Apples, Beans, Carrots, Dahlias, Roses
    // A name is last and first joined by a comma, then the address. Jones has no first name, so
    // the comma goes too.
    EXPECT_EQ(column(3), (Rows{"Owner,Olga me@home.org", "Jones jo@z.org", "Owner,Olga me@home.org",
                               "Smith,Ann ann@x.org", "Smith,Ann ann@x.org"}));
    EXPECT_EQ(column(4).at(0), "bob@y.org") << "no last name: the address alone";
    ASSERT_TRUE(row(4));
    EXPECT_EQ(text(), "Text of mail 605");
    MailBrowseContext stored;
    MailContext(3, stored);
    EXPECT_EQ(stored.XMAILID, 605u) << "published with the row change";
    EXPECT_EQ(stored.MAXNUMBER, 5u);
}

TEST_F(MessageBrowseTest, DatesAndTimesShowInThePicturesOfTheSettings) {
    mailDatabase();
    std::int32_t date = 10, time = 1;  // yyyy-mm-dd, hh:mm
    ASSERT_EQ(Konfig(2, 10, date), 1);
    ASSERT_EQ(Konfig(2, 13, time), 1);
    open(true);
    EXPECT_EQ(rt::getProp(window_, kList, rt::prop::ColumnPicture, 1).text(), "@D10-");
    EXPECT_EQ(rt::getProp(window_, kList, rt::prop::ColumnPicture, 2).text(), "@T1");
    EXPECT_EQ(rt::getProp(window_, kDateEntry, rt::prop::Picture).text(), "@D10-");
    EXPECT_EQ(column(0).at(0), rt::FORMAT(80'004, "@D10-"));
    EXPECT_EQ(column(1).at(0), "1:00") << "@T1, as the list shows it";
    for (int feq :
         {kMsgDateField, kMsgNumberField, kRefMsgField, kMsgDatePrompt, kMsgNumberPrompt, kRefMsgPrompt})
        EXPECT_FALSE(rt::hasControl(window_, feq)) << "the forum's message fields: " << feq;
    // The fonts of the display settings, by their defaults.
    for (const auto& [control, item] :
         {std::pair{kList, 33}, std::pair{kText, 34}, std::pair{kPairEntry, 35}}) {
        rt::Str<30> face;
        std::int32_t size = 0;
        // The expected face and size are read from the settings rather than written here, so the
        // check holds whatever the defaults are.
        Konfig(8, static_cast<std::uint8_t>(item), size, face);
        EXPECT_EQ(rt::getProp(window_, control, rt::prop::FontName).text(), face.str()) << item;
        EXPECT_EQ(rt::getProp(window_, control, rt::prop::FontSize).num(), size) << item;
    }
}

TEST_F(MessageBrowseTest, StatusKeysMarkTheMailAndRecolourItsRow) {
    mailDatabase();
    open(true);
    // Each key after the first works on the state left by the one before: Shift+N has a delete
    // mark to clear, and Shift+D then sets it again. The current row is Carrots, mail 604, the
    // newest, throughout.
    const struct {
        int keycode;
        std::uint8_t status;
        long colour;
    } cases[] = {{key::shift(key::letter('K')), 1, kKeep},
                 {key::kDelete, 2, kDelete},
                 {key::shift(key::letter('N')), 0, -1},
                 {key::shift(key::letter('D')), 2, kDelete}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keycode);
        ASSERT_TRUE(press(c.keycode));
        // The browse's thread is still running and uses the same tables, so the record and the
        // rows are read under the runtime lock.
        rt::RuntimeLockGuard lock;
        MAI = MailBuffer{};
        MAI.MAILID = 604;
        Mail.get(MailBuffer::IdKey);
        EXPECT_EQ(MAI.DUMMY, c.status);
        const rt::RowView first = rt::listRows(window_, kList).at(0);
        for (const rt::CellView& cell : first.cells) {
            // A status colour goes to the text and to the background of the selected row; the
            // ordinary background stays at -1. The mark therefore remains visible while the row is
            // selected.
            EXPECT_EQ(cell.fg, c.colour);
            EXPECT_EQ(cell.selectedBg, c.colour);
            EXPECT_EQ(cell.bg, -1);
        }
    }
}

TEST_F(MessageBrowseTest, RowsTakeTheColourOfEveryStatusLevel) {
    mailDatabase();
    {
        // Carrots kept with its partner marked; Dahlias unmarked in a partner marked for deletion.
        MAI = MailBuffer{};
        MAI.MAILID = 604;
        // get() comes before put(): the record is fetched whole, so that writing it back changes
        // nothing but the mark.
        Mail.get(MailBuffer::IdKey);
        MAI.DUMMY = 1;
        Mail.put();
        PER = PersonBuffer{};
        PER.PERSONID = 501;
        Person.get(PersonBuffer::PersonKey);
        PER.DUMMY = 2;
        Person.put();
    }
    open(true);
    // Levels from the mail outwards: Carrots {1, 2, 0} keeps, Roses {0, 2, 0} takes the partner's
    // delete, and Beans {0, 0, 0} has no mark, its partner being Jones.
    const auto rows = rt::listRows(window_, kList);
    EXPECT_EQ(rows.at(0).cells.at(0).fg, kKeep) << "Carrots: its keep beats the partner's delete";
    EXPECT_EQ(rows.at(3).cells.at(0).fg, kDelete) << "Roses: its partner's delete";
    EXPECT_EQ(rows.at(2).cells.at(0).fg, -1) << "Beans";
}

TEST_F(MessageBrowseTest, ForumTabsTakeTheirFilterFromTheCurrentRow) {
    forumDatabase();
    open(false);
    EXPECT_EQ(title(), " Forum database: Garden club Messages [4]");
    EXPECT_EQ(column(0), (Rows{"PRUNING   Pruning in spring", "CLIMBERS  Climbing roses",
                               "APPLES    Apple trees", "PRUNING   Pruning in spring"}))
        << "the highest number first";
    EXPECT_EQ(column(1).at(0), "Smith,Ann ann@x.org");
    EXPECT_EQ(column(2).at(1), "") << "a receiver who is not there";
    EXPECT_EQ(column(3).at(1), "02 Roses");
    EXPECT_EQ(column(1).at(1), std::string("Gardener,Gus 76543.210@compuserve.com").substr(0, 50));
    // Message 704 is current, in thread 21 of section 31. The thread tab therefore holds 704 and
    // 701, and the section tab after it 702 as well, sorted by thread so that APPLES comes before
    // PRUNING.
    ASSERT_TRUE(tab(2));
    EXPECT_EQ(column(0).size(), 2u) << "the thread of message 704";
    EXPECT_EQ(title(), " Forum database: Garden club Messages [2]");
    EXPECT_EQ(rt::getProp(window_, kThreadEntry, rt::prop::Value).text(), "PRUNING   Pruning in spring");
    ASSERT_TRUE(tab(3));
    EXPECT_EQ(column(0),
              (Rows{"APPLES    Apple trees", "PRUNING   Pruning in spring", "PRUNING   Pruning in spring"}))
        << "section 31 by thread";
    EXPECT_EQ(title(), " Forum database: Garden club Messages [3]");
    ASSERT_TRUE(tab(6));
    EXPECT_EQ(column(0).size(), 4u);
    EXPECT_EQ(rt::getProp(window_, kCaption, rt::prop::Text).text(), " Find Date ");
    MsgBrowseContext stored;
    Context(3, stored);
    EXPECT_EQ(stored.SORTORDER, 6);
    EXPECT_EQ(stored.XSECSYSID, 31u) << "other tabs keep their values";
    EXPECT_EQ(stored.XTHREADNUMBER, 21u);
    // Newest first: 704, 702, 703, 701. The sender of 704 and the receiver of 702: Smith.
    ASSERT_TRUE(tab(4));
    EXPECT_EQ(column(0), (Rows{"PRUNING   Pruning in spring", "PRUNING   Pruning in spring"}));
    EXPECT_EQ(title(), " Forum database: Garden club Messages [2]") << "Smith's sent count";
    EXPECT_EQ(rt::getProp(window_, kSenderEntry, rt::prop::Value).text(), "Smith");
    // Tab 5 needs a row whose receiver is known. Going back to the date view and choosing row 2
    // makes 702 current; its receiver is Smith, with a received count of 1.
    ASSERT_TRUE(tab(6));
    ASSERT_TRUE(row(2));
    ASSERT_TRUE(tab(5));
    EXPECT_EQ(column(0), Rows{"APPLES    Apple trees"});
    EXPECT_EQ(title(), " Forum database: Garden club Messages [1]") << "Smith's received count";
    EXPECT_EQ(text(), "Text of message 702");
}

TEST_F(MessageBrowseTest, TheForumShowsTheCurrentMessageAboveItsText) {
    forumDatabase();
    // The last argument is the number of the message this one replies to, 704. 705 has the highest
    // number and is current when the browse opens.
    addMsg(705, 31, 21, "PRUNING", 502, "GARDENER", 501, "SMITH", 80'005, 0, 704);
    addText(705, "Text of message 705");
    std::int32_t date = 10;  // yyyy-mm-dd
    ASSERT_EQ(Konfig(2, 10, date), 1);
    open(false);
    std::int32_t readOnly = 0;
    // Konfig(8, 23, ...) reads the colour these read-only fields must have, so the test does not
    // fix a value of its own.
    Konfig(8, 23, readOnly);
    const struct {
        int field;
        const char* tip;
    } fields[] = {{kMsgDateField, "Message date"},
                  {kMsgNumberField, "Message number"},
                  {kRefMsgField, "Reply to this message number"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        EXPECT_TRUE(rt::getProp(window_, f.field, rt::prop::ReadOnly).on());
        EXPECT_EQ(rt::getProp(window_, f.field, rt::prop::Color).num(), readOnly);
        EXPECT_EQ(rt::getProp(window_, f.field, rt::prop::Tip).text(), f.tip);
    }
    EXPECT_EQ(rt::getProp(window_, kMsgDateField, rt::prop::Picture).text(), "@D10-");
    EXPECT_EQ(rt::getProp(window_, kMsgDatePrompt, rt::prop::Text).text(), "Date:");
    EXPECT_EQ(rt::getProp(window_, kMsgNumberPrompt, rt::prop::Text).text(), "Msg:");
    EXPECT_EQ(rt::getProp(window_, kRefMsgPrompt, rt::prop::Text).text(), "Ref.Msg:");
    // The three fields are read afresh on each call, so the same lambda serves after a change of
    // row or tab.
    const auto shown = [&] {
        return std::vector<std::string>{rt::getProp(window_, kMsgDateField, rt::prop::Value).text(),
                                        rt::getProp(window_, kMsgNumberField, rt::prop::Value).text(),
                                        rt::getProp(window_, kRefMsgField, rt::prop::Value).text()};
    };
    EXPECT_EQ(shown(), (Rows{rt::FORMAT(80'005, "@D10-"), "705", "704"})) << "the reply, at open";
    // MsgNo tab, highest first: 705, 704, 703, 702, 701.
    ASSERT_TRUE(row(3));
    EXPECT_EQ(text(), "Text of message 703");
    EXPECT_EQ(shown(), (Rows{rt::FORMAT(80'002, "@D10-"), "703", "0"})) << "a message that replies to none";
    // The search tab has no rows here and so no current message. The fields must then be blank,
    // not keep message 703.
    ASSERT_TRUE(tab(9));  // the search result went at open
    ASSERT_EQ(rt::listRows(window_, kList).size(), 0u);
    EXPECT_EQ(shown(), (Rows{"", "", ""})) << "no rows";
    ASSERT_TRUE(tab(1));
    ASSERT_GE(rt::listRows(window_, kList).size(), 1u);
    const long current = rt::getProp(window_, kList, rt::prop::Selected).num();
    ASSERT_GE(current, 1);
    // Which row becomes current again is left open. Rows run from 705 down to 701, so row 1 is 706
    // - 1 = 705 and row 5 is 701; fields and text must agree with whichever row it is.
    const std::uint32_t number = 706 - static_cast<std::uint32_t>(current);
    EXPECT_EQ(shown().at(1), std::to_string(number)) << "the row's message again";
    EXPECT_EQ(text(), "Text of message " + std::to_string(number));
    // The row of fields sits between the splitter and the text box.
    const long splitterBottom = rt::getProp(window_, kSplitter, rt::prop::Ypos).num() +
                                rt::getProp(window_, kSplitter, rt::prop::Height).num();
    EXPECT_GE(rt::getProp(window_, kMsgNumberField, rt::prop::Ypos).num(), splitterBottom);
    EXPECT_EQ(rt::getProp(window_, kText, rt::prop::Ypos).num(), splitterBottom + kMessageFieldsHeight);
}

TEST_F(MessageBrowseTest, ANewsgroupHasNoSectionTab) {
    forumDatabase(3);
    setDisplay(38, 3);  // the Section tab: not there, so tab 1
    open(false);
    EXPECT_EQ(title(), " Newsgroup database: Garden club Messages [4]");
    // The forum list's fourth column is the section; without it three remain.
    EXPECT_EQ(rt::getProp(window_, kList, rt::prop::Columns).num(), 3);
    EXPECT_EQ(rt::getProp(window_, kSheet, rt::prop::Selected).num(), 1);
    EXPECT_FALSE(hl::chooseTab(window_, kSheet, kFirstTab + 2));
    EXPECT_EQ(rt::getProp(window_, 0, rt::prop::Help).text(), "~Browsing_Usenet_Newsgroup_Messages");
}

TEST_F(MessageBrowseTest, TheOpeningTabComesFromTheSettings) {
    // A stored value opens its tab if the browse can start there; 0, -1 and the mail browse's 6 or
    // the forum's 8 fall back to tab 1.
    const struct {
        bool mail;
        std::int32_t item;
        std::uint8_t tab;
    } cases[] = {{true, 0, 1},  {true, 3, 3},  {true, 5, 5},  {true, 6, 1},
                 {false, 6, 6}, {false, 8, 1}, {false, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mail) + " " + std::to_string(c.item));
        c.mail ? mailDatabase() : forumDatabase();
        setDisplay(c.mail ? 39 : 38, c.item);
        open(c.mail);
        EXPECT_EQ(rt::getProp(window_, kSheet, rt::prop::Selected).num(), c.tab);
        // One test runs several browses here. The tear-down, the cleared scratch_ and a new SetUp
        // give the next case a fresh start; the framework's own TearDown then ends the last round.
        TearDown();
        scratch_.clear();
        SetUp();
    }
}

TEST_F(MessageBrowseTest, AnEmptyDatabaseTellsTheFrameItHasNoRows) {
    activate(2);
    OP_CLOSE(1, TABLE::Search);
    // The leftover result is in the table before the browse opens. If opening did not remove it,
    // the count at the end would be 1.
    SEA.ID = 601;  // a search result of an earlier browse
    Search.add();
    OP_CLOSE(0, TABLE::Search);
    open(true);
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::BrowseEmpty) >= 1; }));
    EXPECT_EQ(frameGot(EVENT::BrowseHasRows), 0) << "the frame's message commands stay disabled";
    EXPECT_EQ(title(), " Mail database: Garden club [0]");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(Search.records(), 0) << "deleted at open";
}

TEST_F(MessageBrowseTest, ClosingWaitsForTheWindowsBesideIt) {
    mailDatabase();
    open(true);
    std::atomic<int> finderClosed{0};
    testsupport::ToolWindow finder{"MailFind", "FindGroup"};
    // The finder turns the first two requests to close down, so the browse has to ask again
    // instead of giving up or closing first.
    finder.refusals = 2;  // still busy twice
    finder.onClose = [&] { ++finderClosed; };
    const int finderThread = testsupport::startToolWindow(finder);
    ASSERT_NE(hl::waitForWindow(finderThread), rt::WindowId{});
    ASSERT_TRUE(hl::resize(window_, 450, 280));
    ASSERT_TRUE(hl::move(window_, 12, 9));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(hl::closeBox(window_));
    ASSERT_TRUE(closed());
    EXPECT_EQ(finderClosed, 1) << "the finder went first";
    EXPECT_EQ(TmGetId("BrowseMail"), 0);
    EXPECT_TRUE(hl::waitFor([&] { return lastFrameEvent() == EVENT::BrowseEmpty; }));
    WindowPosition at;
    ASSERT_EQ(WindowPos(3, Mem.ScrRes == 1 ? 22 : 23, at), 1);
    EXPECT_EQ(at.left, 12);
    EXPECT_EQ(at.top, 9);
    EXPECT_EQ(at.width, 450);
    EXPECT_EQ(at.height, 280);
    ColumnWidths geometry;
    ListCol(3, 2, 0, geometry, 5);
    EXPECT_EQ(geometry.width[0], 110) << "the list's height";
    EXPECT_EQ(geometry.width[1], kListTop + 110) << "the splitter's top";
    // With the list kept at 110, the text box takes what the new height of 280 leaves: from the
    // splitter's bottom, kListTop + 110 + kSplitterHeight, down to kBelowText above the window's
    // end.
    EXPECT_EQ(geometry.width[2], 280 - kBelowText - (kListTop + 110 + kSplitterHeight)) << "the text box's";
}

TEST_F(MessageBrowseTest, TheSplitterSharesTheHeightBetweenListAndText) {
    for (bool mail : {true, false}) {
        SCOPED_TRACE(mail ? "mail" : "forum");
        mail ? mailDatabase() : forumDatabase();
        open(mail);
        const long height = rt::getProp(window_, 0, rt::prop::Height).num();
        const int fields = mail ? 0 : kMessageFieldsHeight;  // the forum's row above the text
        // The first drag is within the limits and the list ends at y. The second would make the
        // list 10 high and stops at kMinList; the third would squeeze the text box and stops where
        // kMinText is left, with the row of fields also kept in a forum. A limit reached is told
        // by a beep.
        const struct {
            int y;
            long list;
            bool beeps;
        } cases[] = {{120, 120 - kListTop, false},
                     {kListTop + 10, kMinList, true},
                     {static_cast<int>(height) - 10,
                      height - kBelowText - kMinText - fields - kSplitterHeight - kListTop, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.y);
            // The recorded beeps add up over the cases, so the comparison is with the number
            // before this drag.
            const std::size_t beepsBefore = hl::beeps().size();
            ASSERT_TRUE(hl::drag(window_, kSplitter, 0, window_, kList, 10, c.y));
            ASSERT_TRUE(idle());
            EXPECT_EQ(rt::getProp(window_, kList, rt::prop::Height).num(), c.list);
            EXPECT_EQ(hl::beeps().size() > beepsBefore, c.beeps);
            const long textTop = rt::getProp(window_, kText, rt::prop::Ypos).num();
            EXPECT_EQ(textTop, kListTop + c.list + kSplitterHeight + fields);
            EXPECT_GE(rt::getProp(window_, kText, rt::prop::Height).num(), kMinText);
            if (!mail) {
                EXPECT_EQ(rt::getProp(window_, kMsgNumberField, rt::prop::Ypos).num(), textTop - fields);
            }
            // The page holds (height - 10) / 10 rows, cut to what the database has: five mails or
            // four messages.
            EXPECT_EQ(rt::listRows(window_, kList).size(),
                      std::min<std::size_t>(mail ? 5 : 4, (c.list - 10) / 10))
                << "rows per page follow";
        }
        TearDown();
        scratch_.clear();
        SetUp();
    }
}

TEST_F(MessageBrowseTest, ADatabaseMarkedForDeletionIsDeletedOnlyOnYes) {
    for (int answer : {rt::button::No, rt::button::Yes}) {
        SCOPED_TRACE(answer);
        mailDatabase(2);
        // The answer is laid ready before the browse opens, since open() waits for the browse and
        // the box comes up during the opening.
        hl::answerMessageBox(answer);
        open(true);
        ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
        const auto box = hl::messageBoxes().at(0).box;
        EXPECT_EQ(box.buttons, rt::button::Yes | rt::button::No);
        EXPECT_EQ(box.defaultButton, rt::button::No);
        if (answer == rt::button::Yes) {
            EXPECT_TRUE(closed());
            EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::DeleteDatabase) == 1; }));
        } else {
            EXPECT_TRUE(idle());
            EXPECT_TRUE(rt::threadRunning(thread_));
            EXPECT_EQ(frameGot(EVENT::DeleteDatabase), 0);
            EXPECT_EQ(Mem.ForumCheck, 2) << "the mark stays";
        }
        TearDown();
        scratch_.clear();
        SetUp();
    }
}

// The whole road: the frame activates the marked database, its browse asks, and on Yes the frame
// deletes it with its directory; on No it stays listed with its mark.
TEST_F(MessageBrowseTest, TheFrameDeletesAMarkedDatabaseWhenTheBrowseIsToldYes) {
    for (int answer : {rt::button::No, rt::button::Yes}) {
        SCOPED_TRACE(answer);
        mailDatabase(2);
        // The test closes its own tables and forgets the active database first, so that the frame
        // itself has to activate the marked one.
        closeAll();
        Mem.ForumNumber = 0;
        hl::answerMessageBox(answer);
        ASSERT_EQ(rt::start(Main), 1);
        ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
        const bool deleted = answer == rt::button::Yes;
        const std::string dir = data_ + "/F4";
        if (deleted) {
            EXPECT_TRUE(hl::waitFor([&] { return !std::filesystem::exists(dir); })) << "its directory went";
            EXPECT_TRUE(hl::waitFor([] { return TmGetId("BrowseMail") == 0 && Mem.ForumNumber == 0; }));
        } else {
            // Deletion would come after the answer. The directory is checked once the browse is
            // registered and both threads are idle, so it is not merely seen before the frame got
            // round to it.
            ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseMail") != 0; }));
            ASSERT_TRUE(hl::waitIdle(static_cast<int>(TmGetId("BrowseMail"))));
            ASSERT_TRUE(hl::waitIdle(1));
            EXPECT_TRUE(std::filesystem::exists(dir));
        }
        rt::post(rt::event::CloseDown, 0, 1);
        ASSERT_TRUE(hl::waitFor([] { return !rt::threadRunning(1); }));
        rt::waitForAllThreads();
        {
            // With the frame ended, the list of databases is read directly. A successful get for
            // 300 means the entry exists; after No it must still carry the mark 2.
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 300;
            Forums.get(ForumsBuffer::ForumKey);
            EXPECT_EQ(rt::errorCode() == 0, !deleted) << "its list entry";
            if (!deleted) {
                EXPECT_EQ(FOR.DUMMY, 2);
            }
            OP_CLOSE(0, TABLE::Forums);
        }
        for (const auto& b : hl::messageBoxes())
            EXPECT_EQ(b.box.buttons, rt::button::Yes | rt::button::No) << "no other box: " << b.box.text;
        TearDown();
        scratch_.clear();
        SetUp();
    }
}

TEST_F(MessageBrowseTest, ATabChangeOpensAtTheCurrentMessage) {
    activate(2);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    // 40 mails, one a day; subjects run the other way round.
    for (std::uint32_t i = 0; i < 40; ++i) {
        // Mail 700 is the oldest and is S39, mail 739 the newest and is S00. By date and by
        // subject 739 thus comes first, and a view that simply opened at its start would show S00.
        char subject[16];
        std::snprintf(subject, sizeof subject, "S%02u", 39 - i);
        addMail(700 + i, 80'000 + static_cast<std::int32_t>(i), subject, 501, "SMITH", 501, "SMITH", 501,
                "Smith");
        addText(700 + i, "Mail " + std::to_string(700 + i));
    }
    open(true);
    ASSERT_TRUE(hl::pressKey(window_, kList, key::kPageDown) && idle());
    ASSERT_TRUE(row(4));
    const std::string chosen = column(2).at(3);
    const std::string shown = text();
    ASSERT_NE(chosen, "S00") << "a mail off the first page";
    ASSERT_TRUE(tab(2));
    // The chosen mail may stand on another row of the page in the new view, so its row is looked
    // up through Selected, which counts from 1.
    const long current = rt::getProp(window_, kList, rt::prop::Selected).num();
    ASSERT_GE(current, 1);
    EXPECT_EQ(column(2).at(static_cast<std::size_t>(current - 1)), chosen);
    EXPECT_EQ(text(), shown) << "the same message";
    EXPECT_NE(column(2).at(0), "S00") << "not the start of the view";
    // The frame's first-message button, forwarded to the browse.
    rt::post(rt::event::Accepted, 2005, thread_);
    ASSERT_TRUE(idle());
    EXPECT_EQ(column(2).at(0), "S00");
    EXPECT_EQ(text(), "Mail 739");
}

TEST_F(MessageBrowseTest, TheSearchTabShowsTheResultsWhoseMailsAreThere) {
    mailDatabase();
    addMail(606, 0, "Undated", 501, "SMITH", 500, "OWNER", 501, "Smith");
    open(true);
    {
        // A result written after the browse opened, one of whose mails has gone.
        rt::RuntimeLockGuard lock;
        // Opening a browse deletes earlier results, so these are added afterwards, and under the
        // runtime lock because the browse's thread is running.
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Search));
        for (std::uint32_t id : {601u, 999u, 603u, 606u}) {
            SEA.ID = id;
            Search.add();
        }
        OP_CLOSE(0, TABLE::Search);
    }
    ASSERT_TRUE(tab(8));
    EXPECT_EQ(column(2), (Rows{"Undated", "Beans", "Roses"})) << "the highest identifier first";
    EXPECT_EQ(title(), " Mail database: Garden club [4]") << "the gone one still counts";
    EXPECT_EQ(column(0).at(0), "") << "date 0 shows blank";
    EXPECT_EQ(column(1).at(0), "") << "time 0 shows blank";
    EXPECT_EQ(lastFrameEvent(), EVENT::BrowseHasRows);
}

TEST_F(MessageBrowseTest, ActionSevenTwiceStartsOneBrowse) {
    forumDatabase();
    setDisplay(40, 1);  // no thread tree: it would take the ended caller's thread number
    startFrame();
    const int caller = rt::start([] {
        DoAction(7);
        DoAction(7);
    });
    // Both conditions are needed: the caller's end means that both actions were given, the
    // registration that a browse has begun.
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(caller) && TmGetId("BrowseMsgNmbr") != 0; }));
    EXPECT_EQ(rt::tm::matching("BrowseMsgNmbr", "", "NotToolsGroup").size(), 1u);
    EXPECT_EQ(TmGetId("BrowseMail"), 0);
}

}  // namespace
