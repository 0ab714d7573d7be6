// The lookups of the filter entries and their selection lists, on a forum database written
// through the tables.

#include "program/browse/lookups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "library/tables/settings.h"
#include "library/tables/topics_windows.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"
#include "program/browse/lookup_lists.h"
#include "runtime/core/keys.h"
#include "runtime/ui/ui.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using qy::browse::lookup::kLookList;
namespace hl = rt::headless;

// What the list showed when it opened, and how it was left.
struct Shown {
    bool opened = false;
    std::string current;  // first cell of the current row
    std::string title;
    std::vector<std::string> rows;
};

// Runs `lookup` on a procedure thread. When a list opens it is read and then left with `key`
// (Escape, or Enter on the current row).
Shown run(const std::function<void()>& lookup, int key = rt::key::kEsc) {
    Shown shown;
    // The lookup blocks its thread while a list is open, so it gets a thread of its own and the
    // test stays free to read the list and press the key.
    const int thread = rt::start(lookup);
    rt::WindowId win{};
    // Two outcomes end the wait: a window appears, or the thread finishes because the lookup was
    // settled without a list. Waiting for the window alone would run into the time limit in the
    // second case, so waitForWindow is asked with a limit of 0 and the poll looks at both.
    hl::waitFor([&] {
        win = hl::waitForWindow(thread, {}, std::chrono::milliseconds(0));
        return win != rt::WindowId{} || !rt::threadRunning(thread);
    });
    if (win != rt::WindowId{}) {
        EXPECT_TRUE(hl::waitIdle(thread));
        shown.opened = true;
        shown.title = rt::getProp(win, 0, rt::prop::Text).text();
        const std::vector<rt::RowView> rows = rt::listRows(win, kLookList);
        for (const rt::RowView& r : rows) shown.rows.push_back(r.cells.at(0).text);
        // Selected counts rows from 1 while the vector starts at 0. A value outside the list
        // leaves current empty instead of reading past the rows.
        const long row = rt::getProp(win, kLookList, rt::prop::Selected).num();
        if (row >= 1 && static_cast<std::size_t>(row) <= rows.size())
            shown.current = shown.rows[static_cast<std::size_t>(row) - 1];
        // Escape goes to the window itself (control 0), other keys to the list control, whose
        // current row Enter then chooses.
        hl::pressKey(win, key == rt::key::kEsc ? 0 : kLookList, key);
    }
    // The lambda passed in writes to the caller's local variables by reference. Its thread must
    // have ended before run returns, or the caller would read them too early and could leave their
    // scope too soon.
    rt::waitForAllThreads();
    return shown;
}

class LookupsTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        activate(1);
        // The names decide the cases below: "be" begins both Beta and Bethel, "beth" only Bethel.
        // The last argument is the count that ThreadLookup hands back, 4 for Beta.
        addThread(501, 1, "Alpha", 0, 3);
        addThread(502, 1, "Beta", 0, 4);
        addThread(503, 1, "Bethel", 0, 5);
        addSection(1, 7, "Garden", 0, 12);
        addSection(2, 12, "Kitchen", 0, 8);
        // Smith and Smythe share "sm", and "smy" fits one of them. The last two numbers come back
        // as the sent and received counts.
        addPerson(11, "Smith", "John", "js@example.org", 0, 3, 4);
        addPerson(12, "Smythe", "Ann", "as@example.org", 0, 1, 2);
        addPerson(13, "Jones", "Bob", "bj@example.org", 0, 5, 6);
    }
};

TEST_F(LookupsTest, ThreadsResolveAUniquePrefixOrOpenTheListAtTheNearestHeading) {
    struct Case {
        const char* name;
        const char* typed;
        std::uint8_t listMode;
        bool opens;
        const char* current;  // the list's current row
        std::uint8_t result;  // the list left with Escape
        std::uint32_t id;
        const char* text;
    };
    // Leaving the list with Escape gives the result 0, yet the identifier and text may already
    // have changed: "be" comes back as 502 and "Beta", the row the list opened at. The two bracket
    // cases and the blank one leave both arguments as they were.
    const Case cases[] = {
        {"two headings begin with it", "be", 0, true, "Beta", 0, 502, "Beta"},
        {"one heading begins with it", "beth", 0, false, "", 1, 503, "Bethel"},
        {"nothing begins with it: the heading before", "Gamma", 0, true, "Bethel", 0, 503, "Bethel"},
        {"the button always lists", "beth", 1, true, "Bethel", 0, 503, "Bethel"},
        {"a bracket is a blank text", "(all threads)", 0, false, "", 1, 99, "(all threads)"},
        {"a bracket with the button lists", "(", 1, true, "Alpha", 0, 99, "("},
        {"blank", "", 0, false, "", 1, 99, ""},
        {"before every heading: a cleared record", "Aa", 0, true, "Alpha", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup's thread writes the result, hence the atomic. The start value -1 is not an
        // answer expected of a lookup, so one that failed to return would show.
        std::atomic<int> result{-1};
        // Starting from 99 tells an untouched identifier from a cleared one, which comes back as
        // 0.
        std::uint32_t id = 99, count = 99;
        rt::Str<50> text = c.typed;
        const Shown shown = run([&] { result = ThreadLookup(id, text, count, c.listMode); });
        EXPECT_EQ(shown.opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(shown.current, c.current);
            EXPECT_EQ(shown.title, " Garden club Threads [3]");
        }
        EXPECT_EQ(result.load(), c.result);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(text.str(), c.text);
        // Whether the case was settled by the text or by the list, the lookup must leave the
        // table's reference count as it found it.
        EXPECT_EQ(TableReferenceCount(TABLE::Threads), 1);  // the test's own
    }
}

TEST_F(LookupsTest, SectionsAreFoundByTheirTwoDigitNumber) {
    struct Case {
        const char* name;
        const char* typed;
        bool opens;
        std::uint8_t result;
        std::uint32_t id;
        const char* text;
        std::uint32_t count;
    };
    // The leading number finds the section, and the text is then rewritten in full: "12 kit" gives
    // section 2 and "12 Kitchen". Text without a number finds no section, so the list opens, and
    // after Escape the outputs are those of an empty record: 0, "00" and 0.
    const Case cases[] = {
        {"number", "07", false, 1, 1, "07 Garden", 12},
        {"number and description", "12 kit", false, 1, 2, "12 Kitchen", 8},
        {"description without number: the cleared record", "Garden", true, 0, 0, "00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> result{-1};
        std::uint32_t id = 99, count = 99;
        rt::Str<35> text = c.typed;
        const Shown shown = run([&] { result = SectionLookup(id, text, count, 0); });
        EXPECT_EQ(shown.opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(shown.rows, (std::vector<std::string>{"07 Garden", "12 Kitchen"}));
        }
        EXPECT_EQ(result.load(), c.result);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(LookupsTest, WordsAreLookedUpInTheWordList) {
    // The word list is opened here for the direct add() calls and closed at the end with the
    // matching OP_CLOSE(0, ...).
    ASSERT_TRUE(OP_CLOSE(1, TABLE::WordList));
    for (auto [id, word, n] : {std::tuple{1, "APPLE", 3}, {2, "APRICOT", 4}, {3, "BANANA", 5}}) {
        WOR = WordListBuffer{};
        WOR.WORDID = id;
        WOR.THEWORD = word;
        WOR.WORDCOUNT = n;
        WordList.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    std::uint32_t id = 0, count = 0;
    // APPLE shares only "AP" with the typed text, so "apr" is unique and no list opens.
    rt::Str<40> text = "apr";
    std::atomic<int> result{-1};
    EXPECT_FALSE(run([&] { result = WordLookup(id, text, count, 0); }).opened);
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(text.str(), "APRICOT");
    EXPECT_EQ(count, 4u);
    // A bracket is a word like any other here: nothing begins with it.
    text = "(";
    const Shown shown = run([&] { result = WordLookup(id, text, count, 0); });
    EXPECT_TRUE(shown.opened);
    EXPECT_EQ(shown.title, " Garden club Indexed Words [3]");
    EXPECT_EQ(result.load(), 0);
    OP_CLOSE(0, TABLE::WordList);
}

TEST_F(LookupsTest, PersonLookupTakesEveryPath) {
    struct Case {
        const char* name;
        std::uint32_t id;
        const char* last;
        const char* first;
        std::uint8_t listMode;
        bool opens;
        std::uint8_t result;  // with the list left by Escape
        std::uint32_t idOut;
        const char* lastOut;
        const char* firstOut;
    };
    // The identifier is looked at first. Where person 11 is known, matching names (in either case
    // of letters) settle it, blank names clear it to 0 without the button, and other names open
    // the list. With no identifier the last name is searched as a prefix; "smy" is settled even
    // with the button, unlike the thread lookup, where the button lists despite a unique prefix.
    const Case cases[] = {
        {"known identifier, names match", 11, "smith", "JOHN", 0, false, 1, 11, "Smith", "John"},
        {"known identifier, names match, button", 11, "Smith", "John", 1, true, 0, 11, "Smith", "John"},
        {"known identifier, another name", 11, "Jones", "", 0, true, 0, 11, "Jones", ""},
        {"known identifier, blank name", 11, "", "", 0, false, 1, 0, "", ""},
        {"known identifier, blank name, button", 11, "", "", 1, true, 0, 11, "", ""},
        {"unknown identifier, a name", 77, "Sm", "", 0, true, 0, 77, "Sm", ""},
        {"unknown identifier, blank", 77, "", "", 0, false, 1, 77, "", ""},
        {"no identifier, unique prefix, even with the button", 0, "smy", "", 1, false, 1, 12, "Smythe",
         "Ann"},
        {"no identifier, ambiguous prefix", 0, "sm", "", 0, true, 0, 11, "Smith", "John"},
        {"no identifier, nothing begins with it", 0, "Taylor", "", 0, true, 0, 12, "Smythe", "Ann"},
        {"no identifier, blank", 0, "", "", 0, false, 1, 0, "", ""},
        {"no identifier, blank, button", 0, "", "", 1, true, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> result{-1};
        // Identifier and names are both input and output, so each case loads its own copies from
        // the table and checks what came back.
        std::uint32_t id = c.id, sent = 0, received = 0;
        rt::Str<25> last = c.last, first = c.first;
        const Shown shown = run([&] { result = PersonLookup(id, last, first, sent, received, c.listMode); });
        EXPECT_EQ(shown.opened, c.opens);
        EXPECT_EQ(result.load(), c.result);
        EXPECT_EQ(id, c.idOut);
        EXPECT_EQ(last.str(), c.lastOut);
        EXPECT_EQ(first.str(), c.firstOut);
    }
}

TEST_F(LookupsTest, EnterInEachListReturnsItsCurrentRow) {
    ASSERT_TRUE(OP_CLOSE(1, TABLE::WordList));
    WOR = WordListBuffer{};
    WOR.WORDID = 8;
    WOR.THEWORD = "GARDEN";
    WOR.WORDCOUNT = 2;
    WordList.add();
    std::atomic<int> result{-1};
    {
        std::uint32_t id = 0, count = 0;
        rt::Str<50> text = "be";
        run([&] { result = ThreadLookup(id, text, count, 0); }, rt::key::kEnter);
        EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(id, 502u);
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(GlobalResponse, 1);
    }
    {
        std::uint32_t id = 0, count = 0;
        rt::Str<35> text = "12";
        // List mode 1 opens the list even though "12" names one section, since Enter needs a list
        // to act on.
        run([&] { result = SectionLookup(id, text, count, 1); }, rt::key::kEnter);
        EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(id, 2u);
        EXPECT_EQ(text.str(), "12 Kitchen");
    }
    {
        std::uint32_t id = 0, count = 0;
        rt::Str<40> text;
        run([&] { result = WordLookup(id, text, count, 1); }, rt::key::kEnter);
        EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(id, 8u);
        EXPECT_EQ(text.str(), "GARDEN");
        EXPECT_EQ(count, 2u);
    }
    {
        std::uint32_t id = 13, sent = 0, received = 0;
        rt::Str<25> last = "Jones", first = "Bob";
        // The counts start at 0 and come back as Jones's 5 and 6: the chosen row fills them, not
        // the caller.
        run([&] { result = PersonLookup(id, last, first, sent, received, 1); }, rt::key::kEnter);
        EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(id, 13u);
        EXPECT_EQ(sent, 5u);
        EXPECT_EQ(received, 6u);
    }
    OP_CLOSE(0, TABLE::WordList);
}

// The status keys of the person list mark persons only in a mail database.
TEST_F(LookupsTest, PersonStatusKeysOnlyInMailDatabases) {
    for (std::uint8_t type : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(type == 2 ? "mail" : "forum");
        activate(type, 0, 300 + type, 4 + type);
        addPerson(13, "Jones", "Bob", "bj@example.org");
        std::uint32_t id = 13, sent = 0, received = 0;
        rt::Str<25> last = "Jones", first = "Bob";
        // run() would leave the list at once; here a status key has to be pressed while it is
        // open, so the thread is started directly. It holds references to the locals above and is
        // waited for before they go out of scope.
        const int thread = rt::start([&] { PersonLookup(id, last, first, sent, received, 1); });
        const rt::WindowId win = hl::waitForWindow(thread);
        ASSERT_NE(win, rt::WindowId{});
        ASSERT_TRUE(hl::waitIdle(thread));
        EXPECT_NE(rt::getProp(win, 0, rt::prop::Text)
                      .text()
                      .find(type == 2 ? " Mail Partners [1]" : " Forum Members [1]"),
                  std::string::npos);
        ASSERT_TRUE(hl::pressKey(win, kLookList, rt::key::shift(rt::key::letter('K'))));
        ASSERT_TRUE(hl::waitIdle(thread));
        hl::pressKey(win, 0, rt::key::kEsc);
        rt::waitForAllThreads();
        PER = PersonBuffer{};
        PER.PERSONID = 13;
        Person.get(PersonBuffer::PersonKey);
        EXPECT_EQ(PER.DUMMY, type == 2 ? 1 : 0);
    }
}

}  // namespace

namespace {

// The browse's empty KeyWord and Topic tabs ask for their word or topic.
class EmptyTabLookupTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        activate(2);
        addPerson(500, "Owner", "Olga", "me@home.org");
        addMail(601, 80'001, "Roses", 500, "OWNER", 500, "OWNER", 500, "Owner");
        addMail(602, 80'002, "Apples", 500, "OWNER", 500, "OWNER", 500, "Owner");
        addText(601, "Text of mail 601");
        addText(602, "Text of mail 602");
        ASSERT_TRUE(OP_CLOSE(1, TABLE::WordList));
        WOR = WordListBuffer{};
        WOR.WORDID = 9;
        WOR.THEWORD = "ROSES";
        WOR.WORDCOUNT = 1;
        WordList.add();
        OP_CLOSE(0, TABLE::WordList);
        // This record ties word 9 to mail 601, so the KeyWord tab shows Roses for it.
        MAS = MasIdxBuffer{};
        MAS.SYSID = 601;
        MAS.WORDID = 9;
        MasIdx.add();
        COD = CodesBuffer{};
        COD.TYPE = 2;
        COD.INDEX = "Flowers";
        COD.ID = 77;
        COD.COUNT = 1;
        Codes.add();
        // Topic 77 is tied to mail 602 alone. Word and topic lead to different mails, so a view
        // filled from the wrong tab would show.
        SIN = SIndexBuffer{};
        SIN.ID = 77;
        SIN.MSGNUMBER = 602;
        SIndex.add();
    }
};

TEST_F(EmptyTabLookupTest, AChoiceOpensTheViewAndNoChoiceReturnsToTabOne) {
    struct Case {
        const char* name;
        std::uint8_t tab;
        const char* listTitle;
        int key;
        std::uint8_t endTab;
        std::vector<std::string> subjects;
    };
    // A cancelled choice leads back to tab 1, where both mails show newest first: Apples with date
    // 80,002, then Roses with 80,001.
    const Case cases[] = {
        {"key word chosen", 6, " Garden club Indexed Words [1]", rt::key::kEnter, 6, {"Roses"}},
        {"key word cancelled", 6, " Garden club Indexed Words [1]", rt::key::kEsc, 1, {"Apples", "Roses"}},
        {"topic chosen", 7, " Garden club Topics [1]", rt::key::kEnter, 7, {"Apples"}},
        {"topic cancelled", 7, " Garden club Topics [1]", rt::key::kEsc, 1, {"Apples", "Roses"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int browse = rt::start(BrowseMail);
        const rt::WindowId win = hl::waitForWindow(browse);
        ASSERT_TRUE(hl::waitIdle(browse));
        ASSERT_TRUE(hl::chooseTab(win, qy::browse::kSheet, qy::browse::kFirstTab + c.tab - 1));
        rt::WindowId list{};
        ASSERT_TRUE(hl::waitFor([&] {
            // The browse window belongs to the same thread, so the list is recognised by its
            // title.
            list = hl::waitForWindow(browse, c.listTitle, std::chrono::milliseconds(0));
            return list != rt::WindowId{};
        }));
        ASSERT_TRUE(hl::waitIdle(browse));
        const int control = c.tab == 6 ? int{kLookList} : int{topics_detail::kCodeList};
        ASSERT_TRUE(hl::pressKey(list, c.key == rt::key::kEsc ? 0 : control, c.key));
        // After the key the browse still has to take the answer and set its tab; the sheet is
        // polled for that before the rows are read.
        ASSERT_TRUE(hl::waitFor(
            [&] { return rt::getProp(win, qy::browse::kSheet, rt::prop::Selected).num() == c.endTab; }));
        ASSERT_TRUE(hl::waitIdle(browse));
        std::vector<std::string> subjects;
        for (const rt::RowView& r : rt::listRows(win, qy::browse::kList))
            subjects.push_back(r.cells.at(2).text);
        EXPECT_EQ(subjects, c.subjects);
        rt::post(rt::event::CloseDown, 0, browse);
        ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(browse); }));
    }
}

}  // namespace
