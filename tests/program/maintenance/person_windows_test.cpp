// The person list, the alias strings window and the merge window driven headless, as the user
// works with them side by side.

#include "program/maintenance/person_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/events.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "program/browse/standard_search.h"
#include "program/maintenance/maintenance.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/maintenance/person_support.h"
#include "tests/support/tool_window.h"

namespace {

using namespace persontest;
using namespace qy::maintenance;
namespace hl = rt::headless;

// Each window runs on a thread of its own while the test acts from outside. After every action a
// test therefore waits until the thread is idle, or polls for the result, before it reads
// controls, queues or tables.
class PersonWindowsTest : public PersonTest {
  protected:
    rt::WindowId startList() {
        list_ = rt::start(BrowsePerson, 50'000);
        const rt::WindowId w = hl::waitForWindow(list_);
        hl::waitIdle(list_);
        return w;
    }
    // For windows that another window opens, where the test has no thread number from rt::start.
    // TmGetId gives the number for a name, or 0 while none is running; if it never appears the
    // result is an empty WindowId, which callers compare against.
    rt::WindowId waitFor(const char* name) {
        if (!hl::waitFor([&] { return TmGetId(name) != 0; })) return {};
        const int thread = static_cast<int>(TmGetId(name));
        const rt::WindowId w = hl::waitForWindow(thread);
        hl::waitIdle(thread);
        return w;
    }
    // Cells count from 0 here, whereas the rows given to chooseRow and drag count from 1.
    static std::vector<std::string> column(rt::WindowId w, int list, std::size_t cell) {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(w, list)) out.push_back(r.cells.at(cell).text);
        return out;
    }
    // One drag or button can give work to several windows, so each of the three that is running is
    // waited for; those not open return 0 and are passed over.
    void idleAll() {
        for (const char* name : {"BrowsePerson", "ShowAlias", "MergePersons"})
            if (const long t = TmGetId(name)) hl::waitIdle(static_cast<int>(t));
    }
    // Closing is finished on the window's own thread, so the name is polled until it is no longer
    // registered.
    static bool gone(const char* name) {
        return hl::waitFor([&] { return TmGetId(name) == 0; });
    }
    // Forum persons: 501 Adams, 502 Smith, 503 Smythe, 504 without a last name, 505 Taylor.
    void forumPersons() {
        // Sorted by name the list rows are 504, 501, 502, 503, 505. The row numbers in the tests
        // depend on this: row 1 is the person without a last name, row 3 is Smith.
        open(1);
        addPerson(501, "Adams", "Ann", "ann@x.org");
        addPerson(502, "Smith", "Bob", "bob@x.org");
        addPerson(503, "Smythe", "", "sm@x.org");
        addPerson(504, "", "", "nobody@x.org");
        addPerson(505, "Taylor", "Tim", "tim@x.org");
    }

    int list_ = 0;
};

TEST_F(PersonWindowsTest, TheListShowsNamesAndTypingPositionsIt) {
    forumPersons();
    rt::setTestClock(rt::TestClock{81'000, 100});
    const rt::WindowId w = startList();
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Garden club Forum Members [5]");
    EXPECT_EQ(column(w, kPerList, 0),
              (std::vector<std::string>{"", "Adams,Ann", "Smith,Bob", "Smythe,", "Taylor,Tim"}));
    // Smith and Smythe both begin with SM; the first of them in list order is expected.
    ASSERT_TRUE(hl::pressKey(w, kPerList, 'S'));
    ASSERT_TRUE(hl::pressKey(w, kPerList, 'M'));
    hl::waitIdle(list_);
    const long current = rt::getProp(w, kPerList, rt::prop::Selected).num();
    // The selection counts from 1 and the vector from 0. Without this check a selection of 0 would
    // turn into a huge index after the subtraction.
    ASSERT_GE(current, 1);
    EXPECT_EQ(column(w, kPerList, 0).at(static_cast<std::size_t>(current - 1)), "Smith,Bob");
    ASSERT_TRUE(hl::chooseTab(w, kPerSheet, kPerAddressTab));
    hl::waitIdle(list_);
    EXPECT_EQ(column(w, kPerList, 1).at(0), "ann@x.org");
    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(gone("BrowsePerson"));
}

TEST_F(PersonWindowsTest, ShowMessageMovesTheBrowseToTheNewestSentMessageOrSaysThereIsNone) {
    forumPersons();
    addMsg(701, 31, 21, "PRUNING", 502, "Smith", 501, "Adams", 80'001);
    addMsg(705, 31, 22, "APPLES", 502, "Smith", 501, "Adams", 80'003);
    // Atomic because the tool window's thread counts while the test's thread reads.
    std::atomic<int> gotContext{0};
    // A bare window registered under the browse's name is enough for the list to find it and post
    // the event. The context can then be checked without a real browse consuming it.
    testsupport::startToolWindow({"BrowseMsgNmbr", "NotToolsGroup", false, true, [&] {
                                      if (rt::EVENT() == EVENT::GoToContext) ++gotContext;
                                  }});
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseMsgNmbr") != 0; }));
    const rt::WindowId w = startList();
    ASSERT_TRUE(hl::chooseRow(w, kPerList, 3));  // Smith
    ASSERT_TRUE(hl::press(w, kPerShowMsg));
    ASSERT_TRUE(hl::waitFor([&] { return gotContext == 1; }));
    MsgBrowseContext c;
    // The event carries no message number that the test could check; the target is read from the
    // stored context instead. Smith sent 701 and 705, so number, sender and thread 22 all have to
    // come from 705.
    Context(3, c);
    EXPECT_EQ(c.SORTORDER, 4);
    EXPECT_EQ(c.XMSGID, 705u);
    EXPECT_EQ(c.XSENDID, 502u);
    EXPECT_EQ(c.XTHREADNUMBER, 22u);
    EXPECT_EQ(Find.MsgId, 705u);
    EXPECT_TRUE(rt::getProp(w, 0, rt::prop::Topmost).on());

    // The search goes by sender. Adams appears in both messages, but only as the receiver, so a
    // message box comes up and the event count stays at 1.
    ASSERT_TRUE(hl::chooseRow(w, kPerList, 2));  // Adams only received
    ASSERT_TRUE(hl::press(w, kPerShowMsg));
    ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "No messages from address ann@x.org");
    EXPECT_EQ(gotContext, 1);
}

TEST_F(PersonWindowsTest, ShowMessageOfAMailPartnerStoresTheMailContext) {
    open(2, 500);
    addPerson(500, "Owner", "Olga", "me@home.org");
    addPerson(501, "Smith", "Ann", "ann@x.org");
    addMail(601, 80'001, "Old", 501, "Smith", 500, "Owner", 501, "Smith");
    addMail(602, 80'005, "New", 501, "Smith", 500, "Owner", 501, "Smith");
    // The newest mail with this partner, but sent by the owner. The expected target is therefore
    // 602, the newest one that Smith sent, with the owner 500 as its receiver.
    addMail(603, 80'009, "Reply", 500, "Owner", 501, "Smith", 501, "Smith");
    std::atomic<int> gotContext{0};
    testsupport::startToolWindow({"BrowseMail", "NotToolsGroup", false, true, [&] {
                                      if (rt::EVENT() == EVENT::GoToContext) ++gotContext;
                                  }});
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseMail") != 0; }));
    const rt::WindowId w = startList();
    // The count includes the owner, who sorts ahead of Smith and so takes row 1.
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Garden club Mail Partners [2]");
    ASSERT_TRUE(hl::chooseRow(w, kPerList, 2));  // Smith
    ASSERT_TRUE(hl::press(w, kPerShowMsg));
    ASSERT_TRUE(hl::waitFor([&] { return gotContext == 1; }));
    MailBrowseContext c;
    MailContext(3, c);
    EXPECT_EQ(c.SORTORDER, 4);
    EXPECT_EQ(c.MAXNUMBER, 1u);
    EXPECT_EQ(c.XMAILID, 602u);
    EXPECT_EQ(c.XPAIRID, 501u);
    EXPECT_EQ(c.XPAIRALPHA.str(), "Smith");
    EXPECT_EQ(c.XRECEIVEID, 500u);
    EXPECT_EQ(Find.MsgId, 602u);
}

TEST_F(PersonWindowsTest, TheForumBrowseOpensTheSenderTabAtTheChosenMessage) {
    forumPersons();
    addMsg(701, 31, 21, "PRUNING", 502, "Smith", 501, "Adams", 80'001);
    addMsg(705, 31, 22, "APPLES", 502, "Smith", 501, "Adams", 80'003);
    // Higher than 705 but sent by Adams, so a choice by number alone would land on the wrong
    // message.
    addMsg(706, 31, 22, "APPLES", 501, "Adams", 502, "Smith", 80'004);
    for (std::uint32_t n : {701u, 705u, 706u}) addText(n, "Text " + std::to_string(n));
    // The assertion on thread number 1 holds only if this starts ahead of the browse and the list.
    ASSERT_EQ(testsupport::startToolWindow({"Quillery", "", false, true, {}}), 1);  // the frame's thread
    const int browse = rt::start(BrowseMsgNmbr, 60'000);
    const rt::WindowId b = hl::waitForWindow(browse);
    hl::waitIdle(browse);
    const rt::WindowId w = startList();
    ASSERT_TRUE(hl::chooseRow(w, kPerList, 3));  // Smith
    ASSERT_TRUE(hl::press(w, kPerShowMsg));
    // The request passes from the list's thread to the browse's, so the tab is polled first; the
    // message number is read only once the browse has settled.
    EXPECT_TRUE(
        hl::waitFor([&] { return rt::getProp(b, qy::browse::kSheet, rt::prop::Selected).num() == 4; }));
    hl::waitIdle(browse);
    EXPECT_EQ(rt::getProp(b, qy::browse::kMsgNoEntry, rt::prop::Value).text(), "705");
}

TEST_F(PersonWindowsTest, TheAliasQueueKeepsOneRowPerForeignAddressAndAnEmptyOneOnlyBeeps) {
    forumPersons();
    addAlias("ANN ANN@X.ORG", 501);  // its own address
    addAlias("ANN A@Y.ORG", 501);
    addAlias("ANNIE A@Y.ORG", 501);  // a repeat: the last stays
    addAlias("ANNE B@Z.ORG", 501);
    addAlias("ANONYMOUS", 501);  // no blank: an empty alias address
    addAlias("BOB BOB@X.ORG", 502);
    const rt::WindowId w = startList();
    ASSERT_TRUE(hl::chooseRow(w, kPerList, 3));  // Smith: only its own address
    ASSERT_TRUE(hl::press(w, kPerShowAlias));
    hl::waitIdle(list_);
    // With nothing left for the queue the button beeps once and starts no window, so the check for
    // ShowAlias can follow as soon as the list is idle.
    EXPECT_EQ(hl::beeps().size(), 1u);
    EXPECT_EQ(TmGetId("ShowAlias"), 0);

    ASSERT_TRUE(hl::chooseRow(w, kPerList, 2));  // Adams
    ASSERT_TRUE(hl::press(w, kPerShowAlias));
    const rt::WindowId a = waitFor("ShowAlias");
    ASSERT_NE(a, rt::WindowId{});
    EXPECT_EQ(column(a, kAliasList, 0), (std::vector<std::string>{"", "a@y.org", "b@z.org"}));
    EXPECT_EQ(rt::getProp(a, kAliasOwnerGroup, rt::prop::Text).text(), " Current address for Adams,Ann");
    EXPECT_EQ(AliasQueue[2].PERSONSTRING.str(), "ANNIE A@Y.ORG");
    ASSERT_TRUE(hl::closeBox(a));
    EXPECT_TRUE(gone("ShowAlias"));
    // The queue is global and outlives the window, so it has to be emptied on closing; the wait
    // above makes sure the window's thread is done with it.
    EXPECT_EQ(AliasQueue.records(), 0u);
}

// Runs the alias window without the person list. AliasPerson and AliasQueue, which the list would
// otherwise fill, are set by the fixture and must agree with the records that persons() writes.
class ShowAliasTest : public PersonTest {
  protected:
    // The alias data as the list leaves them for person 501.
    rt::WindowId start(std::uint32_t id = 501) {
        // Both globals have to be complete before rt::start, because the window reads them on its
        // own thread.
        AliasPerson = AliasOwner{};
        AliasPerson.NAME = "Adams,Ann";
        AliasPerson.ADDRESS = "ann@x.org";
        AliasPerson.PERSONSTRING = "ANN ANN@X.ORG";
        AliasPerson.PERSONID = id;
        AliasQueue.free();
        for (const char* text : {"ANN A@Y.ORG", "ANNE B@Z.ORG"}) {
            const std::string s = text;
            AliasQueue.buf.ADDRESS = rt::LOWER(s.substr(s.rfind(' ') + 1));
            AliasQueue.buf.PERSONSTRING = s;
            AliasQueue.add();
        }
        thread_ = rt::start(ShowAlias, 30'000);
        const rt::WindowId w = hl::waitForWindow(thread_);
        hl::waitIdle(thread_);
        return w;
    }
    // For buttons that leave the window open. An OK that is expected to close it goes through
    // hl::press and closed() instead, as its thread ends.
    void press(rt::WindowId w, int feq) {
        ASSERT_TRUE(hl::press(w, feq));
        hl::waitIdle(thread_);
    }
    bool closed() {
        return hl::waitFor([] { return TmGetId("ShowAlias") == 0; });
    }
    // Needs open() first, since the aliases go into PLINK.
    void persons() {
        addPersonText(501, "ANN ANN@X.ORG", "Adams", "ann@x.org", "Ann");
        addAlias("ANN A@Y.ORG", 501);
        addAlias("ANNE B@Z.ORG", 501);
    }
    int thread_ = 0;
};

TEST_F(ShowAliasTest, SwappingTwiceAndOkWritesNothing) {
    open(1);
    persons();
    const rt::WindowId w = start();
    press(w, kAliasSwap);
    EXPECT_EQ(rt::getProp(w, kAliasAddress, rt::prop::Value).text(), "a@y.org");
    press(w, kAliasSwap);
    EXPECT_EQ(rt::getProp(w, kAliasAddress, rt::prop::Value).text(), "ann@x.org");
    ASSERT_TRUE(hl::press(w, kAliasOk));
    EXPECT_TRUE(closed());
    // Reads the record anew into PER, so the next check sees what the table holds and not what an
    // earlier add left in the buffer.
    ASSERT_TRUE(personExists(501));
    EXPECT_EQ(PER.PERSONSTRING.str(), "ANN ANN@X.ORG");
    EXPECT_EQ(aliases().count("ANN A@Y.ORG"), 1u);
}

TEST_F(ShowAliasTest, SwapAndOkMakeTheAliasThePersonsTextAndTheFormerTextAnAlias) {
    open(1);
    persons();
    const rt::WindowId w = start();
    ASSERT_TRUE(hl::chooseRow(w, kAliasList, 2));
    press(w, kAliasSwap);
    ASSERT_TRUE(hl::press(w, kAliasOk));
    EXPECT_TRUE(closed());
    ASSERT_TRUE(personExists(501));
    EXPECT_EQ(PER.PERSONSTRING.str(), "ANNE B@Z.ORG");
    EXPECT_EQ(PER.ADDRESS.str(), "b@z.org");
    EXPECT_EQ(PER.LASTNAME.str(), "Adams");
    EXPECT_EQ(aliases(),
              (std::map<std::string, std::uint32_t>{{"ANN A@Y.ORG", 501}, {"ANN ANN@X.ORG", 501}}));
}

TEST_F(ShowAliasTest, TheMailOwnerIsRefusedAndAVanishedAliasRollsBack) {
    // Person 501 is the owner here, which makes the very person shown in the window the protected
    // one.
    open(2, 501);
    persons();
    rt::WindowId w = start();
    press(w, kAliasSwap);
    // The refusal leaves the window open, so waiting for its thread to become idle works here
    // although the button is OK.
    press(w, kAliasOk);
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "You are not allowed to change the mail default address!");
    EXPECT_NE(TmGetId("ShowAlias"), 0);
    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(closed());

    // Clearing the copy in memory is enough to lift the refusal; the forum record still names 501
    // as owner.
    Mem.PersonID = 0;
    w = start();
    // The alias goes from the table while the window's queue still lists it, so the swap is
    // offered but cannot be carried out. get() comes first because erase() works on the record it
    // fetched.
    PLI = PLINKBuffer{};
    PLI.PERSONSTRING = "ANN A@Y.ORG";
    PLINK.get(PLINKBuffer::StringKey);
    PLINK.erase();
    press(w, kAliasSwap);
    press(w, kAliasOk);
    // Message boxes add up over the whole test, so the refusal from the first window is still
    // entry 0.
    ASSERT_EQ(hl::messageBoxes().size(), 2u);
    EXPECT_EQ(hl::messageBoxes()[1].box.text, "Failed to swap address!");
    ASSERT_TRUE(personExists(501));
    EXPECT_EQ(PER.PERSONSTRING.str(), "ANN ANN@X.ORG") << "rolled back";
    ASSERT_TRUE(hl::closeBox(w));
    EXPECT_TRUE(closed());
}

TEST_F(PersonWindowsTest, DraggedPersonsMergeIntoTheKeptOne) {
    forumPersons();
    addAlias("BOBBY BOB@X.ORG", 502);
    addMsg(701, 31, 21, "PRUNING", 502, "Smith", 501, "Adams", 80'001);
    addMsg(702, 31, 21, "PRUNING", 503, "Smythe", 502, "Smith", 80'002);
    addMsg(703, 31, 21, "PRUNING", 505, "Taylor", 503, "Smythe", 80'003);
    const rt::WindowId w = startList();
    ASSERT_TRUE(hl::press(w, kPerMerge));
    const rt::WindowId m = waitFor("MergePersons");
    ASSERT_NE(m, rt::WindowId{});
    // With no rows dropped yet there is nothing to merge.
    EXPECT_TRUE(rt::getProp(m, kMergeMerge, rt::prop::Disable).on());
    for (int row : {3, 4, 3, 5}) {  // Smith, Smythe, Smith again, Taylor
        ASSERT_TRUE(hl::drag(w, kPerList, row, m, kMergeList));
        idleAll();
    }
    // The first person dropped is kept and later ones are to be merged. Dropping Smith a second
    // time adds no row, so four drags give three.
    EXPECT_EQ(column(m, kMergeList, 0), (std::vector<std::string>{"Keep", "Merge", "Merge"}));
    EXPECT_EQ(column(m, kMergeList, 1), (std::vector<std::string>{"Smith,Bob", "Smythe", "Taylor,Tim"}));
    // Removing the kept row gives Keep to the lowest identifier left.
    ASSERT_TRUE(hl::chooseRow(m, kMergeList, 1));
    ASSERT_TRUE(hl::press(m, kMergeRemove));
    idleAll();
    EXPECT_EQ(column(m, kMergeList, 0), (std::vector<std::string>{"Keep", "Merge"}));
    // 503 is lower than 505, so Smythe takes over from the removed Smith.
    EXPECT_EQ(column(m, kMergeList, 1).at(0), "Smythe");
    // Smith has the lowest number of the three but comes back as a row to merge: a later drop does
    // not take Keep away from Smythe.
    ASSERT_TRUE(hl::drag(w, kPerList, 3, m, kMergeList));  // Smith back, to merge
    idleAll();
    ASSERT_TRUE(hl::press(m, kMergeMerge));
    EXPECT_TRUE(gone("MergePersons"));
    hl::waitIdle(list_);
    // Five persons less the merged 502 and 505; the list renews its title without being reopened.
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Garden club Forum Members [3]");

    EXPECT_EQ(personIds(), (std::set<std::uint32_t>{501, 503, 504}));
    const auto all = messages();
    // Sender and receiver are both rewritten. 703 went from Taylor to Smythe, so after the merge
    // it has 503 at both ends.
    EXPECT_EQ(all.at(701).from, 503u);
    EXPECT_EQ(all.at(702).to, 503u);
    EXPECT_EQ(all.at(703), (Names{503, "Smythe", 503, "Smythe", 0, {}}));
    EXPECT_EQ(aliases().at("BOBBY BOB@X.ORG"), 503u);
    EXPECT_EQ(aliases().at("bob@x.org 502"), 503u);
    ASSERT_TRUE(personExists(503));
    // The counts are those of the joined person: 701, 702 and 703 are sent by 503, and 702 and 703
    // are received.
    EXPECT_EQ(PER.FROMCOUNT, 3u);
    EXPECT_EQ(PER.TOCOUNT, 2u);
}

TEST_F(PersonWindowsTest, AFailureOnARowKeepsTheRowsBeforeItMerged) {
    forumPersons();
    addMsg(701, 31, 21, "PRUNING", 503, "Smythe", 501, "Adams", 80'001);
    addMsg(702, 31, 21, "PRUNING", 505, "Taylor", 501, "Adams", 80'002);
    const rt::WindowId w = startList();
    ASSERT_TRUE(hl::press(w, kPerMerge));
    const rt::WindowId m = waitFor("MergePersons");
    for (int row : {3, 4, 5}) {  // Smith (kept), Smythe, Taylor
        ASSERT_TRUE(hl::drag(w, kPerList, row, m, kMergeList));
        idleAll();
    }
    // Gone meanwhile: the one without a last name cannot be dropped, Taylor cannot be merged.
    for (std::uint32_t id : {504u, 505u}) {
        // More than a check: it loads the record that erase() then removes.
        ASSERT_TRUE(personExists(id));
        Person.erase();
    }
    // The list still shows row 1, since the record was erased behind its back. The drop looks the
    // person up again, finds nobody and adds no row.
    ASSERT_TRUE(hl::drag(w, kPerList, 1, m, kMergeList));
    idleAll();
    EXPECT_EQ(column(m, kMergeList, 1), (std::vector<std::string>{"Smith,Bob", "Smythe", "Taylor,Tim"}));
    // Rows are merged one at a time. Smythe goes through, then Taylor's missing record stops the
    // run with a message box.
    ASSERT_TRUE(hl::press(m, kMergeMerge));
    ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
    idleAll();
    EXPECT_NE(TmGetId("MergePersons"), 0) << "a stopped merge leaves the window open";
    EXPECT_FALSE(personExists(503));
    EXPECT_EQ(messages().at(701).from, 502u);
    EXPECT_EQ(messages().at(702).from, 505u) << "the failed row's changes are rolled back";
    // The finished row leaves the window, while the kept person and the failed row stay. This
    // agrees with the tables, where 503 is gone and 701 belongs to 502.
    EXPECT_EQ(column(m, kMergeList, 1), (std::vector<std::string>{"Smith,Bob", "Taylor,Tim"}));
}

TEST_F(PersonWindowsTest, TheMailOwnerIsNeverMergedAway) {
    open(2, 500);
    addPerson(500, "Owner", "Olga", "me@home.org");
    addPerson(501, "Owner", "O.", "me@home.org");
    addMail(601, 80'001, "A", 501, "Owner", 500, "Owner", 501, "Owner");
    const rt::WindowId w = startList();
    ASSERT_TRUE(hl::press(w, kPerMerge));
    const rt::WindowId m = waitFor("MergePersons");
    // Its controls follow the window's size.
    ASSERT_TRUE(hl::resize(m, 300, 200));
    idleAll();
    // The button keeps its distance from the right and bottom edges and the list grows with the
    // width: at 300 by 200 the button stands at 250, 182 and the list is 280 wide.
    EXPECT_EQ(rt::getProp(m, kMergeMerge, rt::prop::Xpos).num(), 300 - 5 - 45);
    EXPECT_EQ(rt::getProp(m, kMergeMerge, rt::prop::Ypos).num(), 200 - 18);
    EXPECT_EQ(rt::getProp(m, kMergeList, rt::prop::Width).num(), 300 - 20);
    // "Owner,O." sorts ahead of "Owner,Olga" because the full stop comes before the letter l, so
    // row 1 is 501 and row 2 the owner.
    ASSERT_TRUE(hl::drag(w, kPerList, 1, m, kMergeList));  // 501 ("Owner,O.") first: kept
    idleAll();
    ASSERT_TRUE(hl::drag(w, kPerList, 2, m, kMergeList));
    idleAll();
    // Normally the first drop keeps its place. The mail owner is the exception and takes Keep over
    // from 501 when dropped second.
    EXPECT_EQ(column(m, kMergeList, 0), (std::vector<std::string>{"Merge", "Keep"}));
    ASSERT_TRUE(hl::press(m, kMergeMerge));
    EXPECT_TRUE(gone("MergePersons"));
    // One message is expected by the end. Unlike a merge stopped by a failed row, this one closes
    // the window, and both persons are still there.
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "You are not allowed to change the mail default address!");
    EXPECT_EQ(personIds(), (std::set<std::uint32_t>{500, 501}));
}

}  // namespace
