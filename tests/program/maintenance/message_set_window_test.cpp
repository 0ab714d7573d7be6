// The message-set window, driven headless: its formats, bounds and scopes, Start's checks, and
// runs that end, are aborted or are closed under way.

#include "program/maintenance/message_set_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/topics_windows.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/maintenance/msgset_support.h"

namespace {

using namespace msgsettest;
using namespace qy::msgset;
namespace hl = rt::headless;

// The type decides which codes are offered: here a forum takes 1 and 4, news takes 3 and mail
// takes 1 to 4. A code outside its type's list makes MessageSetFormatOf return false.
TEST(MessageSetFormats, NamesAndFilesByType) {
    EXPECT_EQ(MessageSetFormatNames(kForum), (std::vector<std::string>{"OzWin II", "TAPCIS"}));
    EXPECT_EQ(MessageSetFormatNames(kNews), (std::vector<std::string>{"Unix RFC822"}));
    EXPECT_EQ(MessageSetFormatNames(kMail).size(), 4u);
    struct Case {
        std::uint8_t type;
        std::uint32_t code;
        std::string database;
        bool offered;
        std::string file, second;
    };
    // Code 4 builds a forum's file name from the database's name: the first eight characters,
    // without trailing blanks, slashes of both kinds turned into underscores, then .SAV. "Modem
    // Forum of all" is cut to "Modem Fo" and gives Modem Fo.SAV, while ".." stays as it is, so
    // three dots stand before SAV. Mail codes 2 to 4 fill a second file name as well.
    const std::vector<Case> cases = {
        {kForum, 4, "Modem Forum of all", true, "Modem Fo.SAV", ""},
        {kForum, 4, "Modem  ", true, "Modem.SAV", ""},
        {kForum, 4, "AB/CD\\EF", true, "AB_CD_EF.SAV", ""},
        {kForum, 4, "..", true, "...SAV", ""},
        {kForum, 1, "x", true, "SaveMsg.Txt", ""},
        {kForum, 2, "x", false, "", ""},  // a stored code the type does not offer
        {kForum, 3, "x", false, "", ""},
        {kMail, 1, "x", true, "SaveMail.Txt", ""},
        {kMail, 2, "x", true, "InBox.MBX", "OutBox.MBX"},
        {kMail, 3, "x", true, "InBox.MBX", "OutBox.MBX"},
        {kMail, 4, "x", true, "CISMAIL.IN", "CISMAIL.OUT"},
        {kNews, 3, "x", true, "SaveMsg.TXT", ""},
        {kNews, 1, "x", false, "", ""},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty format, because a refused code must leave both names
        // empty and a reused object could still carry the names of the case before.
        MessageSetFormat f;
        EXPECT_EQ(MessageSetFormatOf(c.type, c.code, c.database, f), c.offered) << c.database << c.code;
        EXPECT_EQ(f.file, c.file) << c.database;
        EXPECT_EQ(f.secondFile, c.second) << c.database;
    }
}

// The result tells which check failed first: 1 for a from date out of bounds, 2 for a to date out
// of bounds, 3 for a to date before the from date, and 0 for a usable range. An empty date, 0,
// counts as out of bounds.
TEST(MessageSetDates, BoundsAndOrder) {
    const long from = rt::DATE(3, 1, 2000);
    EXPECT_EQ(MessageSetDateError(rt::DATE(1, 1, 1965), from), 1);
    EXPECT_EQ(MessageSetDateError(rt::DATE(1, 1, 2099), from), 1);
    EXPECT_EQ(MessageSetDateError(0, from), 1);
    // The two bounds are themselves refused, but the days just inside them pass: 2 January 1965
    // and 31 December 2098. rt::DATE takes month, day, year.
    EXPECT_EQ(MessageSetDateError(rt::DATE(1, 2, 1965), rt::DATE(12, 31, 2098)), 0);
    EXPECT_EQ(MessageSetDateError(from, from), 0);
    EXPECT_EQ(MessageSetDateError(from, rt::DATE(1, 1, 2099)), 2);
    // Dates are day numbers, so one less than 1 March 2000 is 29 February 2000. Equal dates, as
    // checked above, are a valid range of one day.
    EXPECT_EQ(MessageSetDateError(from, from - 1), 3);
}

// Scopes 7, 8 and 9 depend on the browse's current tab, given as its sort order. The same three
// tabs are orders 7, 8 and 9 in a forum but 6, 7 and 8 in mail.
TEST(MessageSetScopes, TabsEnableTheirScopeAndOthersFallBack) {
    struct Case {
        std::uint8_t type, order, scope;
        bool word, topic, search;
        std::uint8_t after;
    };
    // A scope whose tab is not the current one falls back to 1, even when another of the three is
    // enabled: forum order 8 with scope 7 gives 1, not 8. Scope 4 depends on no tab and stays.
    // Order 9 enables nothing in mail, so scope 9 falls back there too.
    const std::vector<Case> cases = {
        {kForum, 7, 7, true, false, false, 7}, {kForum, 8, 8, false, true, false, 8},
        {kForum, 9, 9, false, false, true, 9}, {kForum, 2, 8, false, false, false, 1},
        {kForum, 8, 7, false, true, false, 1}, {kForum, 1, 4, false, false, false, 4},
        {kMail, 6, 7, true, false, false, 7},  {kMail, 7, 8, false, true, false, 8},
        {kMail, 8, 9, false, false, true, 9},  {kMail, 9, 9, false, false, false, 1},
    };
    for (const Case& c : cases) {
        const MessageSetScopes s = MessageSetScopesFor(c.type, c.order, c.scope);
        EXPECT_EQ(s.keyWord, c.word);
        EXPECT_EQ(s.topic, c.topic);
        EXPECT_EQ(s.search, c.search);
        // The casts make a failure print numbers; a std::uint8_t would be streamed as a character.
        EXPECT_EQ(s.scope, c.after) << int(c.type) << " " << int(c.order);
    }
}

// Runs the real window in a thread of its own while the test's thread presses, types and reads
// properties through the headless runtime. Since the two run side by side, a test has to wait for
// an effect or for an idle window before it checks anything.
class MessageSetWindowTest : public MsgSetTest {
  protected:
    void TearDown() override {
        // A zero thread means start was not reached, and a name no longer registered means the
        // test has closed the window itself. In both cases there is nothing to post to. Otherwise
        // the window must be gone before the runtime is reset and the base class closes the
        // tables.
        if (thread_ != 0 && TmGetId(name_, "", "FindGroup") != 0) {
            rt::post(rt::event::CloseWindow, 0, thread_);
            hl::waitFor([&] { return TmGetId(name_, "", "FindGroup") == 0; });
        }
        hl::reset();
        MsgSetTest::TearDown();
    }
    // The window of `request` beside a browse standing at `current`.
    void start(std::uint8_t request, std::uint32_t current, const char* name, const char* title) {
        MsgBrowseContext c;
        c.XMSGID = current;
        c.SORTORDER = 1;
        // The context and the request below are set before the thread starts, so the window finds
        // both as it opens.
        Context(2, c);
        name_ = name;
        // The request picks the window: the tests use 10 for export, 11 for print, 12 for classify
        // and 13 for status.
        GlobalRequest = request;
        thread_ = rt::start(ProcessMessages);
        win_ = hl::waitForWindow(thread_, title);
        // The window can be found by its title before its thread is registered, and the tests
        // detect a closed window by the loss of that registration. The idle wait after it lets the
        // opening events finish before controls are read.
        ASSERT_TRUE(hl::waitFor([&] { return TmGetId(name, "", "FindGroup") != 0; }));
        ASSERT_TRUE(hl::waitIdle(thread_));
    }
    // Control number 0 addresses the window itself. This name hides the base class's status(id),
    // which must be called as MsgSetTest::status.
    std::string status() const { return rt::getProp(win_, 0, rt::prop::StatusText).text(); }
    bool disabled(int feq) const { return rt::getProp(win_, feq, rt::prop::Disable).on(); }
    bool hidden(int feq) const { return rt::getProp(win_, feq, rt::prop::Hide).on(); }
    // Gives the boxes shown so far in the test, oldest first, each as title, bar, text. The list
    // grows, so a test that shows several boxes has to compare from a remembered length.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& b : hl::messageBoxes()) out.push_back(b.box.title + "|" + b.box.text);
        return out;
    }
    // Start is hidden while a run is under way, so its return marks the end of the run, whether
    // finished or aborted. The idle wait lets the window handle what is still queued before its
    // status text is read.
    void waitRunOver() {
        ASSERT_TRUE(hl::waitFor([&] { return !hidden(kStart); }));
        ASSERT_TRUE(hl::waitIdle(thread_));
    }

    const char* name_ = "";
    // Stays 0 until start has run; TearDown relies on that.
    int thread_ = 0;
    rt::WindowId win_{};
};

TEST_F(MessageSetWindowTest, ClassifyWithoutTopicRefusesToStart) {
    open(kForum);
    start(12, 1, "ClassifyProc", "Classify Messages");
    ASSERT_TRUE(hl::press(win_, kStart));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Selection error|No topic selected!"}));
    // Start still visible and the scopes still enabled show that no run began and that the user
    // can correct the choice.
    EXPECT_FALSE(hidden(kStart));
    EXPECT_FALSE(disabled(kScopeGroup));
}

TEST_F(MessageSetWindowTest, DeletingTheDatabaseAsksAndDefaultsToCancel) {
    open(kForum);
    start(13, 1, "StatusProc", "Set Message Status");
    ASSERT_TRUE(hl::press(win_, kStatus8));
    ASSERT_TRUE(hl::press(win_, kScope6));
    // The answer is set before Start is pressed, because that press brings up the box.
    hl::answerMessageBox(rt::button::Cancel);
    ASSERT_TRUE(hl::press(win_, kStart));
    ASSERT_TRUE(hl::waitIdle(thread_));
    const auto shown = hl::messageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].box.title, " Database marked for deletion!");
    EXPECT_EQ(shown[0].box.defaultButton, rt::button::Cancel);
    EXPECT_NE(TmGetId("StatusProc", "", "FindGroup"), 0);
    // Cancel must leave all five messages as they were, with the window still open for another
    // choice.
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 0, 0, 0}));
    // Keep status on the sender's messages runs and tells the browse's colours to change.
    ASSERT_TRUE(hl::press(win_, kStatus7));
    ASSERT_TRUE(hl::press(win_, kScope2));
    ASSERT_TRUE(hl::press(win_, kStart));
    waitRunOver();
    EXPECT_EQ(status(), "Message status recoded!");
    // The browse stands on message 1, sent by person 100, who also sent 3 and 5. Those three take
    // status 1, while 2 and 4, from other senders, keep 0.
    EXPECT_EQ(statuses(), (std::vector<int>{1, 0, 1, 0, 1}));
    // A completed run gives the choices back, unlike an aborted one, which leaves them disabled.
    EXPECT_FALSE(disabled(kScopeGroup));
}

TEST_F(MessageSetWindowTest, PrintAsksForThePrinterAndPrintsTheSet) {
    open(kForum);
    // The test database comes without message texts, so the one searched for in the print is added
    // here.
    text(2, "Second message");
    start(11, 1, "PrintProc", "Print Messages");
    hl::answerPrinterDialog(false);
    ASSERT_TRUE(hl::press(win_, kScope4));
    ASSERT_TRUE(hl::press(win_, kStart));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_TRUE(hl::printedReports().empty());  // Cancel starts nothing
    EXPECT_FALSE(hidden(kStart));
    // The same window is used again after the cancel, which shows that a cancelled printer dialog
    // leaves Start working.
    hl::answerPrinterDialog(true);
    ASSERT_TRUE(hl::press(win_, kStart));
    waitRunOver();
    EXPECT_EQ(status(), "Messages printed!");
    const auto printed = hl::printedReports();
    ASSERT_EQ(printed.size(), 1u);
    // The pages are joined first, so the search does not depend on where a page breaks.
    std::string all;
    for (const std::string& p : printed[0].pages) all += p;
    // The browse stands on message 1, which shares thread 10 with 2 and 5. Finding the text of 2
    // and the number of 5 shows that the set was printed and not just the current message.
    EXPECT_NE(all.find("Second message"), std::string::npos) << all;
    EXPECT_NE(all.find("MsgNo:    5"), std::string::npos) << all;
}

TEST_F(MessageSetWindowTest, AbortAndCloseDuringARunLetGoOfTheLocks) {
    open(kForum, false);
    // Adds 2995 messages to the five of the database, so that the run lasts long enough to be
    // interrupted. Messages 1, 4 and 5 also go to person 101, which makes 2998 of 3000 in the set.
    for (std::uint32_t n = 6; n <= 3000; ++n) message({n, day(6), 12, 102, 101});
    start(13, 1, "StatusProc", "Set Message Status");
    ASSERT_TRUE(hl::press(win_, kStatus7));
    ASSERT_TRUE(hl::press(win_, kScope3));  // receiver 101: nearly all of them
    // The counter is not reset for each test, so it is read before the run and only the difference
    // is compared.
    const int finished = detail::finishCalls.load();
    ASSERT_TRUE(hl::press(win_, kStart));
    // The text shows that the run is under way; an Abort pressed earlier would not test an
    // interruption.
    ASSERT_TRUE(hl::waitFor([&] { return status() == "Recoding message status ... please wait!"; }));
    ASSERT_TRUE(hl::press(win_, kAbort));
    waitRunOver();
    EXPECT_EQ(status(), "Process aborted!");
    // An aborted run must go through its finish once: not skipped, and not repeated by the abort.
    EXPECT_EQ(detail::finishCalls.load() - finished, 1);
    EXPECT_TRUE(disabled(kScopeGroup));  // Start repeats the run with the same choices
    EXPECT_TRUE(disabled(kBlockGroup));
    // The test's own thread can take this lock only if the window's thread has released the table.
    // It is unlocked again at once, as the second run needs the table.
    MsgNmbr.lock(0);
    EXPECT_EQ(rt::errorCode(), 0) << "the run still holds the table";
    MsgNmbr.unlock();
    // A second run closed under way finishes first.
    ASSERT_TRUE(hl::press(win_, kStart));
    ASSERT_TRUE(hl::waitFor([&] { return status() == "Recoding message status ... please wait!"; }));
    // The close is posted while the run is busy, so the window has to end the run and release its
    // locks before it goes.
    rt::post(rt::event::CloseWindow, 0, thread_);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StatusProc", "", "FindGroup") == 0; }));
    MsgNmbr.lock(0);
    EXPECT_EQ(rt::errorCode(), 0) << "the closed window still holds the table";
    MsgNmbr.unlock();
}

}  // namespace

namespace {

TEST_F(MessageSetWindowTest, ExportRefusesNamesOutsideTheDirectoryAndWritesTheShownFormat) {
    open(kForum);
    std::int32_t stored = 2;  // a code the forum list does not offer
    // Konfig with 24 stores entry 62 and with 25, further down, reads it back. The code must be
    // stored before the window opens, because the window chooses its format on opening and has to
    // fall back to the first one in the list.
    Konfig(24, 62, stored);
    start(10, 1, "ExportProc", "Export messages");
    EXPECT_EQ(rt::getProp(win_, kFormatList, rt::prop::Selected).num(), 1) << "OzWin II";
    EXPECT_EQ(rt::getProp(win_, kFileEntry, rt::prop::Value).text(), "");
    // Forum formats write a single file, so the second entry has no use here.
    EXPECT_TRUE(hidden(kSecondEntry));
    // Names with a slash of either kind and the two directory names are refused; each is cleared
    // from the entry and reported in one box, which makes the four boxes counted below.
    for (const char* bad : {"a/b", "..\\x", "..", "."}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(hl::type(win_, kFileEntry, bad));
        ASSERT_TRUE(hl::waitIdle(thread_));
        EXPECT_EQ(rt::getProp(win_, kFileEntry, rt::prop::Value).text(), "");
    }
    EXPECT_EQ(hl::messageBoxes().size(), 4u);
    ASSERT_TRUE(hl::type(win_, kFileEntry, "set.sav"));
    ASSERT_TRUE(hl::press(win_, kScope4));
    ASSERT_TRUE(hl::press(win_, kStart));
    waitRunOver();
    EXPECT_EQ(status(), "Messages exported!");
    // The writer took the format the window showed.
    std::int32_t code = 0;
    Konfig(25, 62, code);
    // Code 4 is OzWin II, the format shown in place of the stored 2, so the shown choice has
    // replaced the stored one.
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(exists("TEMP/set.sav"));
}

}  // namespace

namespace {

TEST_F(MessageSetWindowTest, TheBrowsesTabEnablesItsScopeAndAnotherFallsBack) {
    open(kForum);
    // The calls with 1 and 0 bracket this thread's use of the topic table, which is done before
    // the window starts. Rows of type 2 are the topic names.
    OP_CLOSE(1, TABLE::Codes);
    COD = CodesBuffer{};
    COD.TYPE = 2;
    COD.INDEX = "Roses";
    COD.ID = kTopic;
    Codes.add();
    ok();
    OP_CLOSE(0, TABLE::Codes);
    start(12, 1, "ClassifyProc", "Classify Messages");
    EXPECT_TRUE(disabled(kScope8));
    MsgBrowseContext c;
    c.XMSGID = 2;
    c.SORTORDER = 8;
    c.XTOPICSID = kTopic;
    Context(2, c);
    // The event carries no row, so the new context has to be stored before it is posted. The
    // window then reads the tab, the topic and the message from there.
    rt::post(EVENT::MsgSetRowChanged, 0, thread_);
    ASSERT_TRUE(hl::waitFor([&] { return !disabled(kScope8); }));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(rt::getProp(win_, kScopeValue8, rt::prop::Value).text(), "Roses");
    EXPECT_EQ(rt::getProp(win_, kScopeValue2, rt::prop::Value).text(), "Jane Doe");  // 2's sender
    EXPECT_TRUE(disabled(kScope7) && disabled(kScope9));
    // Selecting the topic scope sets up the fallback: once its tab is left, the scope may not stay
    // chosen.
    ASSERT_TRUE(hl::press(win_, kScope8));
    // Back on an ordinary tab the topic scope gives way to the message.
    c.SORTORDER = 1;
    Context(2, c);
    rt::post(EVENT::MsgSetRowChanged, 0, thread_);
    ASSERT_TRUE(hl::waitFor([&] { return disabled(kScope8); }));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(rt::getProp(win_, kScopeGroup, rt::prop::Value).text(), "1");
}

}  // namespace

namespace {

TEST_F(MessageSetWindowTest, TheBrowseHearsOfStatusesAndOfTheClose) {
    open(kForum);
    std::mutex guard;
    std::vector<int> heard;
    // Plays the part of the browse: a second thread with a window, registered as BrowseMsgNmbr,
    // that records the events it is sent. The list is shared with the test's thread, hence the
    // mutex around each access.
    const int browse = rt::start([&] {
        rt::Window win(rt::build::window("Browse", {0, 0, 100, 50}));
        win.open();
        TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseMsgNmbr", "", "NotToolsGroup");
        while (win.accept()) {
            if (rt::EVENT() == rt::event::CloseWindow) break;
            std::lock_guard lock(guard);
            // Events below User belong to the runtime itself and would disturb the exact
            // comparisons below.
            if (rt::EVENT() >= rt::event::User) heard.push_back(rt::EVENT());
        }
        TmDestroy(rt::THREAD());
    });
    hl::waitForWindow(browse);
    const auto events = [&] {
        std::lock_guard lock(guard);
        return heard;
    };
    start(13, 1, "StatusProc", "Set Message Status");
    ASSERT_TRUE(hl::press(win_, kStatus7));
    ASSERT_TRUE(hl::press(win_, kStart));
    waitRunOver();
    // No scope was chosen, so the run covers the browse's own message, 1. The qualified name
    // reaches the row's status byte and not the window's status text.
    EXPECT_EQ(MsgSetTest::status(1), 1);
    ASSERT_TRUE(hl::waitFor([&] { return events() == std::vector<int>{EVENT::StatusChanged}; }));
    rt::post(rt::event::CloseWindow, 0, thread_);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StatusProc", "", "FindGroup") == 0; }));
    ASSERT_TRUE(hl::waitFor([&] {
        // The whole list is compared, so a repeated event or a wrong order fails as well.
        return events() == std::vector<int>{EVENT::StatusChanged, EVENT::MsgSetEnded};
    }));
    // The browse's thread uses the mutex and the list by reference, so it must have ended before
    // the test returns and destroys them.
    rt::post(rt::event::CloseWindow, 0, browse);
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(browse); }));
}

}  // namespace

namespace {

// Adds two topics, Roses with id 5 and Tulips with id 6, and opens the classify window on message
// 1.
class MessageSetTopicTest : public MessageSetWindowTest {
  protected:
    void SetUp() override {
        MessageSetWindowTest::SetUp();
        open(kForum);
        OP_CLOSE(1, TABLE::Codes);
        for (const auto& [id, name] : {std::pair{kTopic, "Roses"}, {kTopic + 1, "Tulips"}}) {
            COD = CodesBuffer{};
            COD.TYPE = 2;
            COD.INDEX = name;
            COD.ID = id;
            Codes.add();
            ok();
        }
        OP_CLOSE(0, TABLE::Codes);
        start(12, 1, "ClassifyProc", "Classify Messages");
    }
    // The topic list the lookup opened over the window.
    rt::WindowId list() const {
        // The lookup may not have opened its list yet, so the front window is asked for without
        // waiting, again and again, until it is another than the test's own.
        rt::WindowId top{};
        hl::waitFor([&] {
            top = hl::waitForWindow(thread_, {}, std::chrono::milliseconds(0));
            return top != rt::WindowId{} && top != win_;
        });
        // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_NE(top, win_);
        EXPECT_TRUE(hl::waitIdle(thread_));
        return top;
    }
    std::string topicShown() const { return rt::getProp(win_, kTopicEntry, rt::prop::Value).text(); }
};

TEST_F(MessageSetTopicTest, ATypedNameIsLookedUpAndOneNotResolvedRefusesStart) {
    // A unique beginning takes the topic without a list.
    ASSERT_TRUE(hl::type(win_, kTopicEntry, "tul"));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(topicShown(), "Tulips");
    // A name nothing begins with opens the list; Escape chooses nothing and clears the name.
    ASSERT_TRUE(hl::type(win_, kTopicEntry, "Zinnia"));
    ASSERT_TRUE(hl::pressKey(list(), 0, rt::key::kEsc));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(topicShown(), "");
    ASSERT_TRUE(hl::press(win_, kStart));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Selection error|No topic selected!"}));
    // The database links Tulips to message 2 but not to 1, so a link to 1 could only come from a
    // run.
    EXPECT_FALSE(linked(kTopic + 1, 1));
}

TEST_F(MessageSetTopicTest, StartRightAfterTypingTakesTheTypedNameNotTheEarlierTopic) {
    ASSERT_TRUE(hl::type(win_, kTopicEntry, "Tulips"));
    ASSERT_TRUE(hl::waitIdle(thread_));
    // Start comes before the typed name's queued lookup: the name is looked up first.
    ASSERT_TRUE(hl::type(win_, kTopicEntry, "Zinnia"));
    // There is no idle wait before this press: waiting would let the queued lookup run first, and
    // the case would be lost. The Tulips resolved above is the earlier topic that the run must not
    // take.
    ASSERT_TRUE(hl::press(win_, kStart));
    ASSERT_TRUE(hl::pressKey(list(), 0, rt::key::kEsc));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Selection error|No topic selected!"}));
    EXPECT_FALSE(hidden(kStart));
    EXPECT_FALSE(linked(kTopic + 1, 1)) << "the run took the earlier topic";
}

TEST_F(MessageSetTopicTest, TheButtonAlwaysListsAndTheChosenTopicIsAttached) {
    ASSERT_TRUE(hl::type(win_, kTopicEntry, "Tulips"));
    ASSERT_TRUE(hl::waitIdle(thread_));
    ASSERT_TRUE(hl::press(win_, kTopicLookup));  // lists even for a name it resolves
    const rt::WindowId l = list();
    // Rows count from 1 and the names are in order, so row 2 is Tulips after Roses.
    ASSERT_TRUE(hl::chooseRow(l, topics_detail::kCodeList, 2));
    ASSERT_TRUE(hl::waitIdle(thread_));
    ASSERT_TRUE(hl::pressKey(l, topics_detail::kCodeList, rt::key::kEnter));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(topicShown(), "Tulips");
    ASSERT_TRUE(hl::press(win_, kStart));
    waitRunOver();
    EXPECT_EQ(status(), "Topics attached!");
    EXPECT_TRUE(linked(kTopic + 1, 1));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MessageSetWindowTest, AcceptedDatesShowTheirBoxesAndMoveTheFocus) {
    open(kForum);
    start(13, 1, "StatusProc", "Set Message Status");
    // The picture fixes how typed dates are read: day, month, year. So 02/01/1965 is 2 January,
    // the first day accepted.
    for (int c : {kFromDate, kToDate}) rt::setProp(win_, c, rt::prop::Picture, "@D6");
    ASSERT_TRUE(hl::press(win_, kRangeCheck));
    ASSERT_TRUE(hl::waitIdle(thread_));
    ASSERT_FALSE(disabled(kFromDate));
    const std::string from = "A valid From-date must be entered to apply a date range filter.";
    const std::string to = "A valid To-date must be entered to apply a date range filter.";
    struct Case {
        int control;
        const char* typed;
        std::string box;  // empty: none
        int focus;
    };
    // The rows run in order in one window and build on each other. The from date 31/12/2098 stays
    // in force for the to dates after it: 30/12/2098 is a day too early and is refused, while
    // 31/12/2098 gives a range of one day. A focus of -1 is not checked.
    const Case cases[] = {
        {kFromDate, "01/01/1965", from, kFromDate},
        {kFromDate, "01/01/2099", from, kFromDate},
        {kFromDate, "02/01/1965", "", kToDate},
        {kFromDate, "31/12/2098", "", kToDate},
        {kToDate, "01/01/2099", to, kToDate},
        {kToDate, "30/12/2098", "A negative date range cannot be allowed.", kToDate},
        {kToDate, "31/12/2098", "", -1},
        // A to date alone says nothing of the from date.
        {kFromDate, "01/01/1965", from, kFromDate},
        {kToDate, "05/05/2000", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.control == kFromDate ? " from" : " to"));
        // Boxes add up over the rows, so only those shown after this point are compared with the
        // row's own.
        const std::size_t seen = boxes().size();
        ASSERT_TRUE(hl::type(win_, c.control, c.typed));
        ASSERT_TRUE(hl::waitIdle(thread_));
        const std::vector<std::string> all = boxes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(seen), all.end()),
                  c.box.empty() ? std::vector<std::string>{}
                                : std::vector<std::string>{"Date range filter error|" + c.box});
        if (c.focus > 0) {
            EXPECT_EQ(rt::getProp(win_, 0, rt::prop::Focus).num(), c.focus);
        }
    }
}

TEST_F(MessageSetWindowTest, EventThreadTreeClosedClosesTheWindow) {
    open(kForum);
    start(13, 1, "StatusProc", "Set Message Status");
    // This event alone must close the window. TearDown then finds the name unregistered and posts
    // nothing more.
    rt::post(EVENT::ThreadTreeClosed, 0, thread_);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StatusProc", "", "FindGroup") == 0; }));
}

}  // namespace
