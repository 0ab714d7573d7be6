// What the browse does with a word-index search's result: the no-index box, the narrowing, the
// Search table and the marking of the searched words.

#include "program/browse/word_search_tab.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/pro_search_windows.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"
#include "tests/support/index_in_full.h"

namespace {

using namespace browsetest;
using namespace qy::browse;
using Ids = std::vector<std::uint32_t>;
namespace hl = rt::headless;

// Hands made-up search results straight to the functions that store them, then reads back the
// Search table and the marked words. A result passes through a filter, replaces the table's
// contents and leaves its words in the marking, which the text display uses to find the hits. The
// second fixture goes the whole way instead: it indexes a small mail database and works the search
// windows over a running browse.
class WordSearchTabTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        activate(1);
        // Letters and digits get 0 in the start and in-word tables and every other character 1, so
        // blanks bound the words in the marking test.
        for (int c = 0; c < 256; ++c) {
            StartWordHash[c] = std::isalnum(c) ? 0 : 1;
            InWordHash[c] = std::isalnum(c) ? 0 : 1;
            EndWordHash[c] = 0;
        }
    }
    // Fills s as a finished search would leave it, replacing the ids and words of the call before.
    void result(const Ids& ids, std::vector<const char*> words = {"ZEBRA"}) {
        s.ids.free();
        for (std::uint32_t id : ids) {
            s.ids.buf = {};
            s.ids.buf.SYSID = id;
            s.ids.add();
        }
        s.hitWords.free();
        for (const char* w : words) {
            s.hitWords.buf.THEWORD = w;
            s.hitWords.add();
        }
    }
    // Opens Search for the walk and closes it again. The walk by IdKey gives the highest id first,
    // so inserting at the front returns them in ascending order.
    static Ids stored() {
        Ids out;
        OP_CLOSE(1, TABLE::Search);
        Search.set(SearchBuffer::IdKey);
        for (Search.next(); rt::errorCode() == 0; Search.next()) out.insert(out.begin(), SEA.ID);
        // The walk ends on an error code, which must not be left for the next check.
        rt::clearError();
        OP_CLOSE(0, TABLE::Search);
        return out;
    }
    WordSearch s;
    SearchMarking marking;
};

TEST_F(WordSearchTabTest, WithoutAnIndexOnlyTheBoxIsShown) {
    // Drops the boxes recorded earlier, so that the count of one belongs to this call.
    rt::headless::reset();
    EXPECT_EQ(RunWordSearch(s, 1, {}, false, marking), WordSearchEnd::NoIndex);
    EXPECT_EQ(rt::headless::messageBoxes().size(), 1u);
}

TEST_F(WordSearchTabTest, TheResultIsNarrowedAndStored) {
    result({5, 6, 7});
    EXPECT_EQ(StoreWordSearch(
                  s, [](std::uint32_t id) { return id != 6; }, false, marking),
              WordSearchEnd::Found);
    // The test closes Search after a Found, but not after a Nothing.
    OP_CLOSE(0, TABLE::Search);
    EXPECT_EQ(stored(), (Ids{5, 7}));
    // Storing uses up the ids, while the searched words move on into the marking.
    EXPECT_EQ(s.ids.records(), 0u);
    ASSERT_EQ(marking.words.records(), 1u);
    EXPECT_FALSE(marking.phraseMode);

    // On the Search tab a new result is narrowed to the previous one.
    result({5, 6});
    // Looks the id up in the table that is about to be replaced, so the filter has to run before
    // the old rows go. Of 5 and 6, only 5 is among the stored 5 and 7.
    const auto inPrevious = [](std::uint32_t id) {
        SEA.ID = id;
        Search.get(SearchBuffer::IdKey);
        return rt::errorCode() == 0;
    };
    EXPECT_EQ(StoreWordSearch(s, inPrevious, true, marking), WordSearchEnd::Found);
    OP_CLOSE(0, TABLE::Search);
    EXPECT_EQ(stored(), Ids{5});

    // Nothing left: another tab keeps the table, the Search tab empties it.
    result({9});
    EXPECT_EQ(StoreWordSearch(s, inPrevious, false, marking), WordSearchEnd::Nothing);
    EXPECT_EQ(stored(), Ids{5});
    result({9});
    EXPECT_EQ(StoreWordSearch(s, inPrevious, true, marking), WordSearchEnd::Nothing);
    EXPECT_EQ(stored(), Ids{});
}

TEST_F(WordSearchTabTest, TheSearchTabMarksTheSearchedWords) {
    addText(5, "a zebra and another zebra");
    result({5}, {"ZEBRA", "AND"});
    // An empty filter keeps the whole result.
    StoreWordSearch(s, {}, false, marking);
    OP_CLOSE(0, TABLE::Search);
    OP_CLOSE(1, TABLE::MsgText);
    TextDisplay d;
    d.show(5, "", HitSource::Search, marking);
    OP_CLOSE(0, TABLE::MsgText);
    // The hits are both zebras and "and"; "another" is no hit, as whole words are compared, and
    // the case of the letters does not matter.
    ASSERT_EQ(d.hits.records(), 3u);
    // Positions count from 1 and include the end: after "a" and a blank, "zebra" covers 3 to 7.
    EXPECT_EQ(d.hits[1].STARTPOS, 3);
    EXPECT_EQ(d.hits[1].ENDPOS, 7);
    EXPECT_TRUE(d.nextHitEnabled);
}

// The mail browse with its word index, driven as a user drives it.
class WordSearchBrowseTest : public BrowseTest {
  protected:
    // The order matters: the texts are written and the tables closed before the index is built,
    // and the index is there before the browse starts. All three mails contain "garden", but just
    // 601 and 603 come from Smith.
    void SetUp() override {
        BrowseTest::SetUp();
        activate(2);
        addPerson(500, "Owner", "Olga", "olga@home.example");
        addPerson(501, "Smith", "Ann", "ann@x.org");
        addPerson(503, "Jones", "", "jo@z.org");
        addMail(601, 80'001, "Roses", 501, "SMITH", 500, "OWNER", 501, "Smith");
        addMail(602, 80'002, "Beans", 503, "JONES", 500, "OWNER", 503, "Jones");
        addMail(603, 80'003, "Dahlias", 501, "SMITH", 500, "OWNER", 501, "Smith");
        addText(601, "garden roses");
        addText(602, "garden beans");
        addText(603, "garden dahlias");
        closeAll();
        testsupport::IndexInFull(2);
        startStandInFrame();
        thread_ = rt::start(BrowseMail);
        window_ = hl::waitForWindow(thread_);
        ASSERT_TRUE(hl::waitIdle(thread_));
    }
    // The word-index search for `word` into the AND list; true when the browse is back on top.
    bool search(const std::string& word) {
        rt::post(EVENT::StartProSearch, 0, thread_);
        const rt::WindowId finder = hl::waitForWindow(thread_, "Find one or more Indexed Words");
        // Each step has to succeed before the next one; a window that does not appear or a refused
        // press ends the search with false.
        if (finder == rt::WindowId{} || !hl::type(finder, qy::wordindex::kFwText, word) ||
            !hl::press(finder, qy::wordindex::kFwOk))
            return false;
        const rt::WindowId win = hl::waitForWindow(thread_, " Professional Search ");
        if (win == rt::WindowId{} || !hl::waitIdle(thread_) || !hl::press(win, qy::wordindex::kPsAnd) ||
            !hl::waitIdle(thread_) || !hl::press(win, qy::wordindex::kPsGetMsgs))
            return false;
        // The browse's window is on top again once both search windows have closed.
        return hl::waitFor([&] { return rt::topWindow(thread_) == window_; }) && hl::waitIdle(thread_);
    }
    std::string entry(int feq) const { return rt::getProp(window_, feq, rt::prop::Value).text(); }

    int thread_ = 0;
    rt::WindowId window_{};
};

TEST_F(WordSearchBrowseTest, TheResultTabStartsWithoutTheContextItWasFoundFrom) {
    // The Sender tab takes the sender of the newest mail, 603.
    ASSERT_TRUE(hl::chooseTab(window_, kSheet, kFirstTab + 3) && hl::waitIdle(thread_));
    MailBrowseContext context;
    MailContext(3, context);
    ASSERT_EQ(context.SORTORDER, 4);
    ASSERT_EQ(context.XSENDID, 501u);
    ASSERT_EQ(entry(kSenderEntry), "Smith");

    ASSERT_TRUE(search("garden"));
    MailContext(3, context);
    // The result is shown on tab 8, and the sender 501 must not stay behind as a filter there.
    EXPECT_EQ(context.SORTORDER, 8);
    EXPECT_EQ(context.XSENDID, 0u);
    EXPECT_TRUE(context.XSENDERALPHA.blank());
    EXPECT_EQ(entry(kSenderEntry), "") << "the filter values are cleared";
    // "garden" is in three mails, but the search began on Smith's tab, so 602 from Jones drops
    // out.
    EXPECT_EQ(rt::listRows(window_, kList).size(), 2u) << "narrowed to Smith's mails";

    // On the Search tab a search that finds nothing returns to tab 1, again from nothing.
    ASSERT_TRUE(search("beans"));
    MailContext(3, context);
    EXPECT_EQ(context.SORTORDER, 1);
    EXPECT_EQ(context.XSENDID, 0u);
    EXPECT_EQ(rt::getProp(window_, kSheet, rt::prop::Selected).num(), 1);
    // Tab 8, the result tab, is hidden again once it has nothing to show.
    EXPECT_TRUE(rt::getProp(window_, kFirstTab + 7, rt::prop::Hide).on());
}

}  // namespace
