// The "Database Selection" window and the rename window, driven headless against a scratch data
// directory: a stand-in frame on thread 1 records what the window posts to it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/actions.h"
#include "program/frame/database_selection.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace {

using namespace frame;
namespace hl = rt::headless;
namespace key = rt::key;

// Runs the real ChangeForum procedure without a screen and checks what it leaves in the forum
// table, in Mem and GlobalResponse, and among the events sent to the frame. A test first stores
// its records with add, then calls startFrame so that the frame gets thread 1, then open, which
// sets the thread and window the other helpers act on. The helpers wait for the window's thread to
// go idle before a test reads its rows. Table buffers are global, so the tests take the runtime
// lock when they touch them beside a running window.
constexpr long kDay = 82'000;
// Time counts in hundredths of a second with 1 at midnight, so nine o'clock is 9 * 360000 + 1 =
// 3240001.
constexpr long kMorning = 9 * 360000 + 1;
constexpr long kKeep = 8388608;  // display items 24 and 25, 22 as set by default
constexpr long kDelete = 255;
constexpr long kCurrentTab = 255;

// One row for the forum table, filled by position: {11, "Alpha", 2, 3, 1} is id 11, type 2,
// directory F3, status 1. Types 1, 2 and 3 are listed as Forum, Mail and Newsgroup.
struct Db {
    std::uint32_t id;
    const char* name;
    std::uint8_t type;
    std::uint32_t dir;
    // 0 is normal, 1 is keep and 2 is marked for deletion. It is stored in the DUMMY field.
    std::uint8_t status = 0;
    // This flag and countFlag work in reverse: 1 shows as "No" in its column and 0 as "Yes".
    std::uint8_t noImport = 0;
    std::uint8_t countFlag = 0;
    std::uint32_t messages = 0;
    // False stores the record without making its F directory, for the test of a database that has
    // lost its files.
    bool withDirectory = true;
};

class ChangeForumTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/qy-forum-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        // These globals outlive a test in the same process, so what an earlier one left has to be
        // cleared before the program starts.
        Mem = MemGroup{};
        GlobalRequest = GlobalResponse = 0;
        hl::reset();
        rt::clearError();
        rt::setTestClock(rt::TestClock{kDay, kMorning});
        frameEvents_.clear();
        ASSERT_NE(InitProgram(), 0);
        data_ = dir_ + "/quillery";
    }
    void TearDown() override {
        // Any window a test left open is asked to close. Threads have to end before the clock, the
        // headless state and the directory they use are taken away.
        for (int t = 1; t <= 8; ++t)
            if (rt::threadRunning(t)) rt::post(rt::event::CloseDown, 0, t);
        rt::waitForAllThreads();
        rt::setTestClock(std::nullopt);
        hl::reset();
        // With an error code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        ::unsetenv("XDG_DATA_HOME");
    }

    // The tests call this before they start any thread, which is why it fills the global FOR
    // buffer without taking the lock.
    void add(const Db& d) {
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
        FOR = ForumsBuffer{};
        FOR.ID = d.id;
        FOR.DESCRIPTION = d.name;
        FOR.TYPE = d.type;
        FOR.DIRNUMBER = d.dir;
        FOR.DUMMY = d.status;
        FOR.NOIMPORT = d.noImport;
        FOR.COUNTFLAG = d.countFlag;
        FOR.MSGCOUNT = d.messages;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
        if (d.withDirectory) std::filesystem::create_directories(data_ + "/F" + std::to_string(d.dir));
    }
    // Reads a record back from the table, not from the window, and gives an empty buffer if the id
    // is not there. The lock keeps the window's thread off FOR meanwhile.
    ForumsBuffer stored(std::uint32_t id) {
        rt::RuntimeLockGuard lock;
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        // The error code belongs to the get above, so it is read before the table is closed. The
        // copy stays valid when FOR is used again.
        const ForumsBuffer f = rt::errorCode() == 0 ? FOR : ForumsBuffer{};
        OP_CLOSE(0, TABLE::Forums);
        return f;
    }

    // The stand-in frame: an application window on thread 1 that keeps every event posted to it.
    void startFrame(const std::string& title = "Quillery") {
        // The window posts to thread 1, so the frame must be the first thread started, and the
        // ASSERT checks that it was. The title is captured by value because the thread outlives
        // this call.
        ASSERT_EQ(rt::start([this, title] {
                      rt::Window win(rt::build::window(title, {0, 0, 400, 200}).application());
                      win.open();
                      while (win.accept()) {
                          if (rt::EVENT() == rt::event::CloseDown) break;
                          // Held for one pass of the loop only, so frameGot can read the events
                          // while the frame waits for the next one.
                          std::lock_guard lock(guard_);
                          frameEvents_.push_back(rt::EVENT());
                      }
                  }),
                  1);
        frame_ = hl::waitForWindow(1);
    }
    int frameGot(int event) {
        std::lock_guard lock(guard_);
        return static_cast<int>(std::count(frameEvents_.begin(), frameEvents_.end(), event));
    }

    // Returns once the list has been filled, and sets thread_ and window_, without which the
    // helpers below have nothing to act on.
    rt::WindowId open() {
        thread_ = rt::start(ChangeForum);
        const rt::WindowId w = hl::waitForWindow(thread_);
        EXPECT_TRUE(hl::waitIdle(thread_));
        window_ = w;
        return w;
    }
    bool idle() { return hl::waitIdle(thread_); }
    bool closed() {
        return hl::waitFor([&] { return !rt::threadRunning(thread_); });
    }

    std::vector<rt::RowView> rows() const { return rt::listRows(window_, kForumList); }
    std::vector<std::string> column(std::size_t cell) const {
        std::vector<std::string> out;
        for (const rt::RowView& r : rows()) out.push_back(r.cells.at(cell).text);
        return out;
    }
    long current() const { return rt::getProp(window_, kForumList, rt::prop::Selected).num(); }
    // Rows count from 1 and a value below 1 means none is selected, which gives an empty text.
    // Cell 2 is the directory column.
    std::string currentDirectory() const {
        const long row = current();
        return row < 1 ? "" : rows().at(static_cast<std::size_t>(row - 1)).cells.at(2).text;
    }
    // Matches the name exactly, case included, and gives false if it is not listed. Index 0 in the
    // vector is row 1 in the list.
    bool choose(const char* name) {
        const std::vector<std::string> names = column(0);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return hl::chooseRow(window_, kForumList, static_cast<int>(i + 1)) && idle();
        return false;
    }
    // Shares its name with the namespace alias; key::kHome still works because a name before :: is
    // not looked up among functions. Use it for keys that leave the window open, as it waits for
    // idle.
    bool key(int keycode) { return hl::pressKey(window_, kForumList, keycode) && idle(); }
    // A fresh start: Alpha (kept) and Beta listed, the window open on Alpha.
    void restartOnAlphaKeptAndBeta() {
        // Run by hand so that each case of a loop has its own directory and no message boxes from
        // the case before. The test framework's own TearDown then clears up the last case.
        TearDown();
        SetUp();
        add({11, "Alpha", 2, 3, 1});
        add({12, "Beta", 1, 7});
        startFrame();
        open();
        ASSERT_TRUE(choose("Alpha"));
    }
    std::vector<std::string> boxTitles() const {
        std::vector<std::string> out;
        for (const auto& b : hl::messageBoxes()) out.push_back(b.box.title);
        return out;
    }

    std::string dir_, data_;
    rt::WindowId frame_{}, window_{};
    int thread_ = 0;
    // Guards frameEvents_, which the frame's thread appends to while the test thread counts.
    std::mutex guard_;
    std::vector<int> frameEvents_;
};

TEST_F(ChangeForumTest, ListsEveryDatabaseInItsStatusColourByNameOrDirectory) {
    add({10, "Beta news", 3, 12, 1, 0, 0, 1234});
    add({11, "alpha mail", 2, 3, 0, 1, 1, 7});
    add({12, "Gamma forum", 1, 7, 2});
    startFrame();
    const rt::WindowId w = open();
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Database Selection [3]");
    // Sorting ignores case: "alpha mail" comes before "Beta news", although capitals come first in
    // plain character order.
    EXPECT_EQ(column(0), (std::vector<std::string>{"alpha mail", "Beta news", "Gamma forum"}));
    const rt::RowView beta = rows().at(1);
    // Record 10 as displayed: type 3 is "Newsgroup", directory 12 is "F12", 1234 gets a thousands
    // separator, and both flags at 0 read "Yes".
    const std::vector<std::string> texts = {"Beta news", "Newsgroup", "F12", "1,234", "Yes", "Yes"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(beta.cells.at(i).text, texts[i]);
        EXPECT_EQ(beta.cells.at(i).fg, kKeep) << "the keep colour";
        // -1 means that no colour is set. The status changes just the text colour, and does so in
        // all six cells of the row.
        EXPECT_EQ(beta.cells.at(i).bg, -1);
        EXPECT_EQ(beta.cells.at(i).selectedFg, -1);
        EXPECT_EQ(beta.cells.at(i).selectedBg, -1);
        EXPECT_EQ(rows().at(0).cells.at(i).fg, -1) << "normal";
        EXPECT_EQ(rows().at(2).cells.at(i).fg, kDelete) << "marked for deletion";
    }
    EXPECT_EQ(column(1), (std::vector<std::string>{"Mail", "Newsgroup", "Forum"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"No", "Yes", "Yes"})) << "counted";
    EXPECT_EQ(column(5), (std::vector<std::string>{"No", "Yes", "Yes"})) << "import";
    EXPECT_EQ(rt::getProp(w, kByNameTab, rt::prop::FontColor).num(), kCurrentTab);
    EXPECT_EQ(rt::getProp(w, kByDirectoryTab, rt::prop::FontColor).num(), -1);

    ASSERT_TRUE(hl::chooseTab(w, kSortSheet, kByDirectoryTab));
    ASSERT_TRUE(idle());
    // Directories sort by number. As text, F12 would come before F3.
    EXPECT_EQ(column(2), (std::vector<std::string>{"F3", "F7", "F12"}));
    EXPECT_EQ(rt::getProp(w, kByDirectoryTab, rt::prop::FontColor).num(), kCurrentTab);
    EXPECT_EQ(rt::getProp(w, kByNameTab, rt::prop::FontColor).num(), -1);
}

TEST_F(ChangeForumTest, TypingADirectoryLocatesItWithOrWithoutItsF) {
    // F12 and F120 begin alike, so typing 12 must stop at the shorter one. The temporary string
    // lives until add returns, which is long enough for the pointer in Db.
    for (std::uint32_t n : {3u, 7u, 12u, 120u}) add({n, ("Forum " + std::to_string(n)).c_str(), 1, n});
    startFrame();
    const rt::WindowId w = open();
    ASSERT_TRUE(hl::chooseTab(w, kSortSheet, kByDirectoryTab));
    ASSERT_TRUE(idle());
    for (const char* typed : {"f12", "12"}) {
        SCOPED_TRACE(typed);
        // Back to the first row, so the second spelling has to find F12 anew instead of already
        // standing on it.
        ASSERT_TRUE(key(key::kHome));
        ASSERT_EQ(currentDirectory(), "F3");
        // A pause first: the type-ahead starts a new text.
        rt::setTestClock(rt::TestClock{kDay, rt::CLOCK() + 1000});
        // Letters go in as capital key codes, so 'f' (102) becomes 'F' (70), and digits go in
        // unchanged.
        for (const char* c = typed; *c; ++c) ASSERT_TRUE(key(*c >= 'a' ? *c - 'a' + 'A' : *c));
        EXPECT_EQ(currentDirectory(), "F12");
    }
}

TEST_F(ChangeForumTest, StatusKeysMarkTheDatabaseAndDeleteActivatesIt) {
    const struct {
        int keycode;
        std::uint8_t status;
        bool activatesAndCloses;
    } cases[] = {
        {key::shift(key::letter('K')), 1, false},
        {key::shift(key::letter('N')), 0, false},
        {key::kDelete, 2, true},
        {key::shift(key::letter('D')), 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keycode);
        // An ASSERT that fails inside the helper only leaves the helper. This wrapper stops the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(restartOnAlphaKeptAndBeta());
        // Sent without the key helper because two of these keys end the window's thread, and the
        // next line waits for either outcome.
        ASSERT_TRUE(hl::pressKey(window_, kForumList, c.keycode));
        ASSERT_TRUE(c.activatesAndCloses ? closed() : idle());
        EXPECT_EQ(stored(11).DUMMY, c.status);
        if (c.activatesAndCloses) {
            EXPECT_EQ(Mem.ForumNumber, 11u);
            EXPECT_EQ(Mem.ForumCheck, 2);
            EXPECT_EQ(std::string(Mem.Dirnamn.clipped()), "F3");
            // 1 tells the caller that a database was activated. Closing without a choice gives 2,
            // as the empty-list test shows.
            EXPECT_EQ(GlobalResponse, 1);
            EXPECT_TRUE(std::filesystem::exists(data_ + "/F3/IDX022.DAT")) << "its self-description";
            // The frame takes the event on its own thread, possibly after the window has gone, so
            // the count is waited for.
            EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::DatabaseSelected) == 1; }));
        } else {
            EXPECT_EQ(rows().at(0).cells.at(0).fg, c.status == 1 ? kKeep : -1);
            EXPECT_TRUE(rt::threadRunning(thread_));
            EXPECT_EQ(Mem.ForumNumber, 0u);
        }
    }
}

TEST_F(ChangeForumTest, AStatusThatCannotBeWrittenLeavesTheDatabaseAsItWas) {
    const struct {
        int keycode;
        std::size_t boxes;  // the hold's report; for Delete then the stop box of the activation
    } cases[] = {{key::shift(key::letter('N')), 1}, {key::kDelete, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keycode);
        ASSERT_NO_FATAL_FAILURE(restartOnAlphaKeptAndBeta());
        {
            // Someone else takes the database off the list while the window shows it.
            rt::RuntimeLockGuard lock;
            OP_CLOSE(1, TABLE::Forums);
            FOR = ForumsBuffer{};
            FOR.ID = 11;
            Forums.get(ForumsBuffer::ForumKey);
            Forums.erase();
            OP_CLOSE(0, TABLE::Forums);
        }
        ASSERT_TRUE(key(c.keycode));
        const auto boxes = hl::messageBoxes();
        // The restart emptied the list of boxes, so the count covers this case alone.
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes == 2) {
            EXPECT_EQ(boxes[1].box.buttons, rt::button::Yes | rt::button::No);
            EXPECT_EQ(boxes[1].answer, rt::button::No) << "the program goes on unless told to end";
        }
        EXPECT_EQ(Mem.ForumNumber, 0u);
        EXPECT_TRUE(rt::threadRunning(thread_));
        // The list was read again after the failure, so the erased Alpha has gone from it and Beta
        // remains.
        EXPECT_EQ(column(0), std::vector<std::string>{"Beta"});
    }
}

TEST_F(ChangeForumTest, YesInTheStopBoxOfAFailedActivationEndsTheProgram) {
    // Runs the death test in a freshly started copy of the test program instead of a bare fork,
    // which matters because this one uses several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Success is exit code 1 with "quillery: " on the error output. The block's own codes mark
    // other endings: 3 if Alpha could not be chosen, 4 if the program was still running after the
    // wait.
    EXPECT_EXIT(
        {
            add({11, "Alpha", 2, 3});
            startFrame();
            open();
            if (!choose("Alpha")) ::_exit(3);
            {
                rt::RuntimeLockGuard lock;
                OP_CLOSE(1, TABLE::Forums);
                FOR = ForumsBuffer{};
                FOR.ID = 11;
                Forums.get(ForumsBuffer::ForumKey);
                Forums.erase();
                OP_CLOSE(0, TABLE::Forums);
            }
            hl::answerMessageBox(rt::button::Yes);
            // The halt leaves no TearDown to remove it; the open tables read on without it.
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            hl::pressKey(window_, kForumList, key::kEnter);
            hl::waitFor([] { return false; });
            ::_exit(4);
        },
        ::testing::ExitedWithCode(1), "quillery: ");
}

TEST_F(ChangeForumTest, OnlyANameTheRebuildGaveOffersARename) {
    // The rename is offered only if the name is exactly "Unknown:F" plus the record's own
    // directory number. Text after it, another number or a small first letter each rule it out.
    const struct {
        const char* name;
        std::uint32_t dir;
        bool offered;
    } cases[] = {
        {"Unknown:F7", 7, true},
        {"Unknown:F7 old", 7, false},
        {"Unknown:F8", 7, false},
        {"unknown:F7", 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        add({12, c.name, 1, c.dir});
        startFrame();
        open();
        // The answer has to be set before the right click, which opens the popup and takes the
        // answer at once. 0 chooses nothing, so only the menu text is tested.
        hl::answerPopup(0);
        ASSERT_TRUE(key(key::kMouseRight));
        ASSERT_EQ(hl::popups().size(), 1u);
        EXPECT_EQ(hl::popups()[0].menu.menu, c.offered ? "Allow import|Disallow import|-|Change database name"
                                                       : "Allow import|Disallow import");
    }
}

TEST_F(ChangeForumTest, ThePopupSwitchesImportOnlyWhenItChanges) {
    add({12, "Beta", 1, 7});
    startFrame();
    open();
    // Beta starts with import allowed, so the choices run: no change, disallow, no change, allow.
    // Each state thus also meets the choice that repeats it.
    for (int choice : {1, 2, 2, 1}) {
        SCOPED_TRACE(choice);
        hl::answerPopup(choice);
        ASSERT_TRUE(key(key::kMouseRight));
        EXPECT_EQ(stored(12).NOIMPORT, choice == 2 ? 1 : 0);
        EXPECT_EQ(column(5).at(0), choice == 2 ? "No" : "Yes");
    }
    EXPECT_TRUE(hl::messageBoxes().empty());
}

TEST_F(ChangeForumTest, ARenameIsSavedInTheListAndInTheSelfDescription) {
    add({11, "Alpha mail", 2, 3});
    add({12, "Unknown:F7", 1, 7});
    // Makes the database to be renamed the active one, so the rename also has to reach Mem and the
    // name in the frame's title.
    SetActiveDatabase(stored(12));
    startFrame("Quillery [Unknown:F7]");
    open();
    ASSERT_TRUE(choose("Unknown:F7"));

    // A name another database has, whatever its case, is refused, and the window stays for another.
    hl::answerPopup(3);
    // Choice 3 is "Change database name": the separator in the menu does not count, and the two
    // import entries are 1 and 2.
    ASSERT_TRUE(key(key::kMouseRight));
    rt::WindowId rename = hl::waitForWindow(thread_, " Change Database Name");
    ASSERT_NE(rename, rt::WindowId{});
    ASSERT_TRUE(hl::type(rename, kNameEntry, "ALPHA MAIL"));
    ASSERT_TRUE(hl::press(rename, kNameOk));
    ASSERT_TRUE(idle());
    EXPECT_EQ(hl::messageBoxes().size(), 1u);
    // The rename window is still on top after the refusal, so a second name can be typed without
    // opening it again.
    EXPECT_EQ(rt::topWindow(thread_), rename);
    ASSERT_TRUE(hl::type(rename, kNameEntry, "Garden"));
    ASSERT_TRUE(hl::press(rename, kNameOk));
    ASSERT_TRUE(idle());
    EXPECT_EQ(rt::topWindow(thread_), window_);

    EXPECT_EQ(std::string(stored(12).DESCRIPTION.clipped()), "Garden");
    EXPECT_EQ(column(0), (std::vector<std::string>{"Alpha mail", "Garden"}));
    EXPECT_EQ(std::string(Mem.Description.clipped()), "Garden") << "the active database's name";
    EXPECT_EQ(rt::getProp(frame_, 0, rt::prop::Text).text(), "Quillery [Garden]");
    EXPECT_EQ(std::string(Mem.Dirnamn.clipped()), "F7");
    // What a rebuild of the list reads.
    rt::RuntimeLockGuard lock;
    ASSERT_TRUE(OP_CLOSE(1, TABLE::DbRef));
    // set goes to the start of the table and next reads its first record, which holds the
    // self-description. The lock taken above lasts to the end of the test body and is released
    // before TearDown waits for the threads.
    DbRef.set();
    DbRef.next();
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(std::string(REF.DESCRIPTION.clipped()), "Garden");
    OP_CLOSE(0, TABLE::DbRef);
}

TEST_F(ChangeForumTest, ADatabaseWithoutItsDirectoryIsNotActivated) {
    add({11, "Alpha", 2, 3});
    add({12, "Gone", 1, 7, 0, 0, 0, 0, false});
    startFrame();
    open();
    ASSERT_TRUE(choose("Gone"));
    ASSERT_TRUE(key(key::kEnter));
    const auto boxes = hl::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message must name the missing directory, and the next check wants the menu command that
    // rebuilds the list.
    EXPECT_NE(boxes[0].box.text.find("F7"), std::string::npos) << boxes[0].box.text;
    EXPECT_NE(boxes[0].box.text.find("Run File/Rebuild."), std::string::npos) << boxes[0].box.text;
    EXPECT_EQ(Mem.ForumNumber, 0u);
    EXPECT_TRUE(rt::threadRunning(thread_)) << "another can be chosen";

    // Row 1 is Alpha, whose directory exists. Activating it from the same window shows that the
    // refusal left the window usable.
    ASSERT_TRUE(hl::doubleClickRow(window_, kForumList, 1));
    ASSERT_TRUE(closed());
    EXPECT_EQ(Mem.ForumNumber, 11u);
}

TEST_F(ChangeForumTest, AnEmptyListActivatesNothingAndClosingStillTellsTheFrame) {
    startFrame();
    const rt::WindowId w = open();
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Database Selection [0]");
    // With no row to act on, Enter and Delete do nothing: no box appears and the window stays
    // open.
    ASSERT_TRUE(key(key::kEnter));
    ASSERT_TRUE(key(key::kDelete));
    EXPECT_TRUE(boxTitles().empty());
    EXPECT_TRUE(rt::threadRunning(thread_));
    ASSERT_TRUE(hl::closeBox(w));
    ASSERT_TRUE(closed());
    EXPECT_EQ(GlobalResponse, 2);
    // The frame gets the event even though nothing was chosen, and GlobalResponse tells it which
    // case it is.
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::DatabaseSelected) == 1; }));
}

TEST_F(ChangeForumTest, ActionTwoTwiceStartsOneWindow) {
    add({11, "Alpha", 2, 3});
    startFrame();
    // Both calls come from one program thread, one straight after the other, so the second may run
    // before the first window has opened.
    const int caller = rt::start([] {
        DoAction(2);
        DoAction(2);
    });
    ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(caller) && TmGetId("ChangeForum") != 0; }));
    EXPECT_EQ(rt::tm::matching("ChangeForum", "", "NotToolsGroup").size(), 1u);
    // Each call sends this event to the frame, so it arrives twice although only one window was
    // started.
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::DisableToolbar) == 2; }));
}

}  // namespace
