// Topics and key words: the lookup by typed name, the select list and the topic form, on a
// database's Codes and SIndex tables written through the tables.

#include "library/tables/topics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/sema_fore.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/topics_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"

namespace {

using namespace dblisttest;
using namespace topics_detail;
namespace hl = rt::headless;

// Gives each test a database with two topics (TYPE 2), two key words (TYPE 1) and four links to
// messages. Lookup and form run on threads of their own while the test thread drives their
// windows. The test keeps Codes and SIndex open throughout, so it can check rows at any moment.
class TopicsTest : public DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        makeDir("data/F1");
        useDirectory("F1");
        // This description appears in the titles of the lists.
        Mem.Description = "Garden club";
        OP_CLOSE(1, TABLE::Codes, TABLE::SIndex);
        // The stored COUNT is independent of the links: Apple carries COUNT 2 but gets three link
        // rows below, so tests of deletion count the rows themselves.
        addCode(2, "Apple", 101, 2);
        addCode(2, "Apricot", 102, 1);
        addCode(1, "Apple", 201, 5);  // a key word of the same name
        addCode(1, "Zebra", 202, 0);
        for (std::uint32_t msg : {7u, 8u, 9u}) addLink(101, msg);
        // Message 8 is linked to both topics, so deleting Apple's links by message number alone
        // would also take this one.
        addLink(102, 8);
    }
    void TearDown() override {
        // The windows' threads must be finished before the tables they use are closed.
        rt::waitForAllThreads();
        OP_CLOSE(0, TABLE::Codes, TABLE::SIndex);
        OP_CLOSE(4, TABLE::Codes, TABLE::SIndex);
        DatabaseListTest::TearDown();
    }
    static void addCode(std::uint8_t type, const char* name, std::uint32_t id, std::uint32_t count) {
        // Clearing the whole buffer first keeps fields of the previous row out of the new one.
        COD = CodesBuffer{};
        COD.TYPE = type;
        COD.INDEX = name;
        COD.ID = id;
        COD.COUNT = count;
        COD.DATE = 80'000;
        Codes.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    static void addLink(std::uint32_t id, std::uint32_t msg) {
        SIN = SIndexBuffer{};
        SIN.ID = id;
        SIN.MSGNUMBER = msg;
        SIndex.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    // Counts the link rows of one ID by walking IdKey from the highest possible message number.
    // This relies on the key giving message numbers from high to low within an ID: for 101 it
    // meets 9, 8 and 7, then stops at another ID or the end of the table.
    static long links(std::uint32_t id) {
        long n = 0;
        SIN = SIndexBuffer{};
        SIN.ID = id;
        SIN.MSGNUMBER = 0xFFFF'FFFFu;
        SIndex.setFromBuffer(SIndexBuffer::IdKey);
        for (SIndex.next(); rt::errorCode() == 0 && SIN.ID == id; SIndex.next()) ++n;
        return n;
    }
    // The row of `type` and `name`; ID 0 when there is none.
    static CodesBuffer code(std::uint8_t type, const char* name) {
        // Reads through COD, so it replaces what that buffer held.
        COD = CodesBuffer{};
        COD.TYPE = type;
        COD.INDEX = name;
        Codes.get(CodesBuffer::ClassKey);
        if (rt::errorCode() != 0) return CodesBuffer{};
        return COD;
    }
    // The window `thread` shows, once it waits.
    static rt::WindowId shown(int thread, std::string_view title = {}) {
        const rt::WindowId win = hl::waitForWindow(thread, title);
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(win, rt::WindowId{});
        EXPECT_TRUE(hl::waitIdle(thread));
        return win;
    }
    static std::vector<std::string> names(rt::WindowId win) {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(win, kCodeList)) out.push_back(r.cells.at(0).text);
        return out;
    }
    static std::string current(rt::WindowId win) {
        const std::vector<std::string> n = names(win);
        // Selected counts from 1; a row outside the list gives an empty name instead of a read
        // past the vector.
        const long row = rt::getProp(win, kCodeList, rt::prop::Selected).num();
        return row >= 1 && static_cast<std::size_t>(row) <= n.size() ? n[static_cast<std::size_t>(row) - 1]
                                                                     : "";
    }
    // Runs the topic form on a procedure thread over the row of `name`, request `request`.
    static int form(std::uint8_t request, const char* name) {
        // Captures name as a pointer, so the text must outlive the thread; the callers pass
        // literals.
        return rt::start([=] {
            OP_CLOSE(1, TABLE::Codes);
            COD = CodesBuffer{};
            COD.TYPE = 2;
            // Request 1 adds and starts from a cleared row of TYPE 2. Requests 2 (change) and 3
            // (delete) need the row read into COD before the form starts.
            if (request != 1) {
                COD.INDEX = name;
                Codes.get(CodesBuffer::ClassKey);
            }
            GlobalRequest = request;
            SemaFore(210);
            OP_CLOSE(0, TABLE::Codes);
        });
    }
};

TEST_F(TopicsTest, LookupResolvesAUniquePrefixOfItsKindOrOpensTheList) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        const char* typed;
        std::uint8_t always;
        bool opens;
        const char* current;
        std::uint8_t result;  // the list left with Escape
        std::uint32_t id;
        const char* text;
    };
    // A unique prefix answers without a window. Otherwise the list opens on the nearest row, and
    // leaving it with Escape returns 0 but still hands back a row: "ap" gives 101. For "Aa" no key
    // word comes before it, so the ID becomes 0 although the list highlights Apple.
    const Case cases[] = {
        {"unique prefix", 2, "apr", 0, false, "", 1, 102, "Apricot"},
        {"ambiguous prefix: the first match", 2, "ap", 0, true, "Apple", 0, 101, "Apple"},
        {"nothing begins with it: the name before", 2, "b", 0, true, "Apricot", 0, 102, "Apricot"},
        {"always list", 2, "apr", 1, true, "Apricot", 0, 102, "Apricot"},
        {"empty text", 2, "", 0, false, "", 1, 99, ""},
        {"empty text, always list", 2, "", 1, true, "Apple", 0, 99, ""},
        {"the key word of the same name", 1, "apple", 0, false, "", 1, 201, "Apple"},
        {"no key word before it: a cleared row", 1, "Aa", 0, true, "Apple", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> result{-1};
        // 99 belongs to no row, so finding it afterwards shows that the lookup left the ID alone,
        // as it does for empty text.
        std::uint32_t id = 99, count = 99;
        rt::Str<40> text = c.typed;
        const int thread = rt::start([&] { result = Lkup1(id, 0, c.kind, count, c.always, text); });
        rt::WindowId win{};
        // Polls for either outcome with no wait inside, because a lookup that resolves at once
        // ends its thread without ever showing a window.
        hl::waitFor([&] {
            win = hl::waitForWindow(thread, {}, std::chrono::milliseconds(0));
            return win != rt::WindowId{} || !rt::threadRunning(thread);
        });
        EXPECT_EQ(win != rt::WindowId{}, c.opens);
        if (win != rt::WindowId{}) {
            ASSERT_TRUE(hl::waitIdle(thread));
            EXPECT_EQ(current(win), c.current);
            // Apricot exists only as a topic, so seeing it in a key-word list would mean the kinds
            // are mixed.
            for (const std::string& n : names(win)) EXPECT_TRUE(c.kind == 2 || n != "Apricot");
            hl::pressKey(win, 0, rt::key::kEsc);
        }
        // The thread writes id, count and text through references, so they may be read only after
        // it has ended.
        rt::waitForAllThreads();
        EXPECT_EQ(result.load(), c.result);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(text.str(), c.text);
        // The lookup must undo its own opening of the table on each way out, with or without the
        // list.
        EXPECT_EQ(TableReferenceCount(TABLE::Codes), 1);  // the test's own
    }
}

// The number in the title counts the rows of that kind, not the four rows of the table.
TEST_F(TopicsTest, ListsShowTheirKindWithCountsAndEnterTakesTheRow) {
    struct Case {
        std::uint8_t kind;
        const char* title;
        std::vector<std::string> rows;
        bool insertShown;
    };
    const Case cases[] = {
        {1, " Garden club Key Words [2]", {"Apple", "Zebra"}, false},
        {2, " Garden club Topics [2]", {"Apple", "Apricot"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::atomic<int> result{-1};
        std::uint32_t id = 0, count = 0;
        rt::Str<40> text;
        // The key-word list is asked for insertion too: it never offers it.
        const int thread = rt::start([&] { result = Lkup1(id, 1, c.kind, count, 1, text); });
        const rt::WindowId win = shown(thread);
        EXPECT_EQ(rt::getProp(win, 0, rt::prop::Text).text(), c.title);
        EXPECT_EQ(names(win), c.rows);
        EXPECT_EQ(!rt::getProp(win, kCodeInsert, rt::prop::Hide).on(), c.insertShown);
        // Row 2 is Zebra (202) for key words and Apricot (102) for topics.
        ASSERT_TRUE(hl::chooseRow(win, kCodeList, 2));
        ASSERT_TRUE(hl::waitIdle(thread));
        ASSERT_TRUE(hl::pressKey(win, kCodeList, rt::key::kEnter));
        rt::waitForAllThreads();
        EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(text.str(), c.rows[1]);
        EXPECT_EQ(id, c.kind == 1 ? 202u : 102u);
        EXPECT_EQ(GlobalResponse, 1);
    }
}

TEST_F(TopicsTest, InsertAddsATopicWithCountAndDateZeroAndTheTitleCountGrows) {
    // Read before the insertion, since the new topic must get exactly this identifier.
    const std::uint32_t next = counter();
    std::uint32_t id = 0, count = 0;
    rt::Str<40> text;
    const int thread = rt::start([&] { Lkup1(id, 1, 2, count, 1, text); });
    const rt::WindowId list = shown(thread);
    ASSERT_TRUE(hl::press(list, kCodeInsert));
    // The form opens on the list's own thread, so only its title tells the two windows apart.
    const rt::WindowId form = shown(thread, " Add New Topic");
    ASSERT_TRUE(hl::type(form, kTopicName, "Banana"));
    ASSERT_TRUE(hl::press(form, kTopicOk));
    // The title changes once the list has taken in the new row, so waiting for [3] keeps the next
    // check from seeing the old list.
    ASSERT_TRUE(hl::waitFor(
        [&] { return rt::getProp(list, 0, rt::prop::Text).text() == " Garden club Topics [3]"; }));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(current(list), "Banana");
    // Leaving the list with Escape does not take back the topic, which was stored when the form
    // closed.
    hl::pressKey(list, 0, rt::key::kEsc);
    rt::waitForAllThreads();
    const CodesBuffer added = code(2, "Banana");
    EXPECT_EQ(added.ID, next);
    EXPECT_EQ(added.COUNT, 0u);
    EXPECT_EQ(added.DATE, 0);
    EXPECT_EQ(added.CHARCASE, 0);
}

TEST_F(TopicsTest, AnAddWithoutAnIdentifierIsRefused) {
    // The counter stands at the largest 32-bit value; one more would wrap to 0, which code()
    // reports as no row.
    setCounter(0xFFFF'FFFFu);
    const int thread = form(1, "");
    const rt::WindowId win = shown(thread, " Add New Topic");
    ASSERT_TRUE(hl::type(win, kTopicName, "Cherry"));
    ASSERT_TRUE(hl::press(win, kTopicOk));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_TRUE(rt::threadRunning(thread)) << "the form stays open";
    hl::pressKey(win, 0, rt::key::kEsc);
    rt::waitForAllThreads();
    EXPECT_EQ(code(2, "Cherry").ID, 0u);
}

TEST_F(TopicsTest, DeleteRemovesTheTopicAndItsLinksAndTellsClassify) {
    // Guards the vector, which the window's thread fills while the test thread counts.
    std::mutex guard;
    std::vector<int> classifyEvents;
    const int classify = rt::start([&] {
        rt::Window win(rt::build::window("Classify", {0, 0, 100, 50}));
        win.open();
        // Registration needs the window's id, so it follows the opening.
        TmCreate(rt::THREAD(), static_cast<long>(win.id()), "Classify", "", "FindGroup");
        while (win.accept()) {
            if (rt::EVENT() == rt::event::CloseWindow) break;
            std::lock_guard lock(guard);
            classifyEvents.push_back(rt::EVENT());
        }
        TmDestroy(rt::THREAD());
    });
    hl::waitForWindow(classify);
    // Ends the window's thread on every way out, a failed ASSERT included. It is declared after
    // the mutex and the vector, so it is destroyed first and the thread is gone before they are.
    struct Closer {
        int thread;
        ~Closer() {
            rt::post(rt::event::CloseWindow, 0, thread);
            hl::waitFor([this] { return !rt::threadRunning(thread); });
        }
    } closer{classify};
    const int thread = form(3, "Apple");
    const rt::WindowId win = shown(thread, " Delete Topic");
    EXPECT_TRUE(rt::getProp(win, kTopicName, rt::prop::Disable).on());
    ASSERT_TRUE(hl::press(win, kTopicOk));
    // Waits for the form's thread alone; waiting for all threads would hang, as the Classify
    // window is still open.
    hl::waitFor([&] { return !rt::threadRunning(thread); });
    // Turns an unexpected message box into a failure that shows its text, which explains the
    // checks failing below.
    for (const auto& b : hl::messageBoxes()) ADD_FAILURE() << b.box.title << ": " << b.box.text;
    EXPECT_EQ(GlobalResponse, 1);
    EXPECT_EQ(code(2, "Apple").ID, 0u);
    EXPECT_EQ(links(101), 0);
    EXPECT_EQ(links(102), 1) << "another topic's link stays";
    EXPECT_EQ(code(1, "Apple").ID, 201u) << "the key word of that name stays";
    // The event is posted to another thread and may arrive after the form has ended, so the count
    // is polled.
    ASSERT_TRUE(hl::waitFor([&] {
        std::lock_guard lock(guard);
        return std::count(classifyEvents.begin(), classifyEvents.end(), EVENT::TopicsChanged) == 1;
    }));
}

TEST_F(TopicsTest, AChangeByAnotherThreadDeletesNothing) {
    for (std::uint8_t request : {std::uint8_t{3}, std::uint8_t{2}}) {
        SCOPED_TRACE(request == 3 ? "delete" : "rename");
        // The list of boxes keeps growing over both rounds, so the check compares with its size at
        // the start.
        const std::size_t boxes = hl::messageBoxes().size();
        const int thread = form(request, "Apple");
        // The form must have read its row before the change below; otherwise it would see the new
        // COUNT and find no conflict.
        const rt::WindowId win = shown(thread, request == 3 ? " Delete Topic" : " Update Topic");
        // Another user counts a new link meanwhile.
        COD = code(2, "Apple");
        // COUNT goes from 2 to 3 in the first round and to 4 in the second, so each form holds an
        // outdated row.
        ++COD.COUNT;
        Codes.put();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        if (request == 2) {
            ASSERT_TRUE(hl::type(win, kTopicName, "Apples"));
        }
        ASSERT_TRUE(hl::press(win, kTopicOk));
        ASSERT_TRUE(hl::waitIdle(thread));
        ASSERT_EQ(hl::messageBoxes().size(), boxes + 1);
        EXPECT_EQ(hl::messageBoxes().back().box.title, "Warning!");
        EXPECT_TRUE(rt::threadRunning(thread)) << "the form stays open";
        // Finding 101 under the old name shows that neither the delete nor the rename went
        // through.
        EXPECT_EQ(code(2, "Apple").ID, 101u);
        EXPECT_EQ(links(101), 3);
        hl::pressKey(win, 0, rt::key::kEsc);
        rt::waitForAllThreads();
        EXPECT_EQ(GlobalResponse, 2);
    }
}

// The row keeps its ID 102 under the new name and is no longer found under the old one.
TEST_F(TopicsTest, RenameWritesTheNewName) {
    const int thread = form(2, "Apricot");
    const rt::WindowId win = shown(thread, " Update Topic");
    ASSERT_TRUE(hl::type(win, kTopicName, "Apricots"));
    ASSERT_TRUE(hl::press(win, kTopicOk));
    rt::waitForAllThreads();
    EXPECT_EQ(GlobalResponse, 1);
    EXPECT_EQ(code(2, "Apricots").ID, 102u);
    EXPECT_EQ(code(2, "Apricot").ID, 0u);
}

TEST_F(TopicsTest, AnEmptyNameIsRefusedWithABeep) {
    const int thread = form(1, "");
    const rt::WindowId win = shown(thread, " Add New Topic");
    ASSERT_TRUE(hl::press(win, kTopicOk));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(hl::beeps().size(), 1u);
    EXPECT_TRUE(rt::threadRunning(thread));
    hl::pressKey(win, 0, rt::key::kEsc);
    rt::waitForAllThreads();
    // Still the four rows of SetUp, so nothing was added.
    EXPECT_EQ(Codes.records(), 4);
}

}  // namespace

namespace {

// A link that cannot be deleted (another thread holds it) takes nothing with it.
TEST_F(TopicsTest, AFailingLinkDeleteDeletesNothing) {
    std::atomic<bool> release{false};
    const int holder = rt::start([&] {
        OP_CLOSE(1, TABLE::SIndex);
        SIN = SIndexBuffer{};
        SIN.ID = 101;
        // Link 8 lies between Apple's links 7 and 9, so in either key order one link comes before
        // the held one. Three links at the end mean that any deletion made before the failure was
        // undone.
        SIN.MSGNUMBER = 8;
        SIndex.hold(1);
        SIndex.get(SIndexBuffer::IdKey);
        while (!release) rt::sleep(10);
        SIndex.release();
        OP_CLOSE(0, TABLE::SIndex);
    });
    hl::waitFor([&] { return rt::threadRunning(holder); });
    const int thread = form(3, "Apple");
    const rt::WindowId win = shown(thread, " Delete Topic");
    ASSERT_TRUE(hl::press(win, kTopicOk));
    // The longer limit leaves time for the form to give up on the held row.
    hl::waitFor([&] { return !rt::threadRunning(thread); }, std::chrono::seconds(15));
    // Set only after the form has ended, so the link stays held for the whole attempt, and before
    // the wait below, which would otherwise never return.
    release = true;
    rt::waitForAllThreads();
    // The form closes by itself here, with 2, the same response as after Escape.
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_EQ(code(2, "Apple").ID, 101u);
    EXPECT_EQ(links(101), 3);
}

}  // namespace
