// The thread tree beside the forum browse and the four selection lists of the lookups as Qt shows
// them, drawn on the offscreen platform into the build tree (screenshots/thread_tree.png,
// select_section.png, select_thread.png, select_indexed_word.png, select_person.png).

#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/browse/browse_window.h"
#include "program/browse/lookup_lists.h"
#include "program/browse/lookups.h"
#include "program/browse/thread_tree.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace browsetest;

// Fills a scratch data directory with one small forum and then starts the window system, so both
// picture tests draw from the same records. Program windows run on threads of their own, and the
// test thread waits for them to settle before it draws. The tree test starts the whole program
// through Main. The list test calls the lookups directly and so has to make the forum active
// itself. The help test needs no fixture, since it only asks which page a topic leads to.
class LookupsScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        // The directory has to exist and be named in the environment before InitProgram runs, so
        // that the program's files land in its quillery subdirectory.
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            EXPECT_NE(InitProgram(), 0);
            // OP_CLOSE opens the named tables when its first argument is 1 and closes them when it
            // is 0.
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 1;
            FOR.DESCRIPTION = "Garden forum";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 1;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            // The directory is F followed by DIRNUMBER, here F1, and is made before the forum
            // becomes active and its message tables are opened.
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::Person, TABLE::MsgText, TABLE::MsgNmbr, TABLE::Threads, TABLE::Sections,
                     TABLE::WordList);
            addPerson(501, "Smith", "Ann", "76543.210@compuserve.com", 0, 12, 4);
            addPerson(502, "Gardener", "Gus", "gus@garden.example", 1, 3, 9);
            addPerson(503, "Jones", "Bob", "bob@jones.example", 2, 1, 0);
            addSection(31, 1, "General", 0, 4);
            addSection(32, 2, "Roses and climbers", 1, 2);
            addSection(33, 7, "Fruit trees", 0, 1);
            addThread(21, 31, "PRUNING   Pruning in spring", 0, 4);
            addThread(22, 32, "CLIMBERS  Climbing roses", 2, 1);
            addThread(23, 33, "APPLES    Apple trees", 0, 1);
            // A ref of 0 starts a thread. In thread 21, 702 and 704 answer 701 and 703 answers
            // 702, which gives the tree both a branch and a second level.
            const struct {
                std::uint32_t n, thread, ref, from;
                const char* alpha;
            } msgs[] = {{701, 21, 0, 501, "PRUNING"},   {702, 21, 701, 502, "PRUNING"},
                        {703, 21, 702, 501, "PRUNING"}, {704, 21, 701, 503, "PRUNING"},
                        {705, 22, 0, 502, "CLIMBERS"},  {706, 23, 0, 501, "APPLES"}};
            for (const auto& m : msgs) {
                addMsg(m.n, 31, m.thread, m.alpha, m.from, "", 0, "",
                       82'000 + static_cast<std::int32_t>(m.n));
                // The reference goes into the MSG buffer after addMsg, and put writes the record
                // again. Another MsgNmbr access in between could change which record is written.
                MSG.REFNUMBER = m.ref;
                MsgNmbr.put();
                addText(m.n, "A note about pruning, roses and apples.");
            }
            const char* words[] = {"APPLE", "CLIMBER", "GARDEN", "PRUNING", "ROSES", "SPRING"};
            // For i = 3 this stores PRUNING with id 4 and count 5. Clearing the buffer each round
            // keeps one word's fields out of the next.
            for (std::int32_t i = 0; i < 6; ++i) {
                WOR = WordListBuffer{};
                WOR.WORDID = 1 + i;
                WOR.THEWORD = words[i];
                WOR.WORDCOUNT = 2 + i;
                WordList.add();
            }
            OP_CLOSE(0, TABLE::Person, TABLE::MsgText, TABLE::MsgNmbr, TABLE::Threads, TABLE::Sections,
                     TABLE::WordList, TABLE::Forums);
            // Zero means no database is active. The forum was active only so that its tables could
            // be filled.
            Mem.ForumNumber = 0;
        }
        // Comes after the block above, so the runtime lock is released and the records are written
        // before the window system starts.
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // Runs a lookup in list mode on a thread of its own and draws its list.
    void shootList(const std::function<void()>& lookup, const char* file) {
        const int thread = rt::start(lookup);
        const rt::WindowId w = qttest::waitForWindow(thread);
        // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
        // list.
        ASSERT_NE(w, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        EXPECT_GT(rt::listRows(w, qy::browse::lookup::kLookList).size(), 0u);
        qttest::shootWindow(w, file);
        rt::input::pressKey(w, 0, rt::key::kEsc);
        // The lookup writes to the caller's variables by reference, and the next lookup shares
        // some of them, so its thread should be gone before this returns.
        qttest::waitFor([&] { return !rt::threadRunning(thread); });
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(LookupsScreenshot, TheThreadTreeBesideTheForumBrowse) {
    qttest::JoinOnExit join;
    ASSERT_EQ(rt::start(Main), 1);
    // TmGetId gives 0 until a thread has registered under the name. The browse's id is then read
    // without a wait, relying on the browse being there once its tree is.
    ASSERT_TRUE(qttest::waitFor([&] { return TmGetId("ThreadTree") != 0; }));
    const int browse = static_cast<int>(TmGetId("BrowseMsgNmbr"));
    ASSERT_TRUE(qttest::settle(browse));
    const rt::WindowId bw = qttest::waitForWindow(browse);
    // The thread of 701, four messages deep.
    ASSERT_TRUE(rt::input::chooseRow(bw, qy::browse::kList, 3));
    ASSERT_TRUE(qttest::settle(browse));
    const int tree = static_cast<int>(TmGetId("ThreadTree"));
    const rt::WindowId w = qttest::waitForWindow(tree);
    // Five rows are the four messages of the thread and one more. Waiting for that count avoids
    // drawing the tree of a thread with a single message.
    ASSERT_TRUE(qttest::waitFor([&] { return rt::listRows(w, qy::browse::tree::kTreeList).size() == 5; }));
    ASSERT_TRUE(qttest::settle(tree));
    // Resizing makes the window lay itself out again, hence the second settle before the picture.
    rt::input::resize(w, 160, 90);
    ASSERT_TRUE(qttest::settle(tree));
    qttest::shootWindow(w, "thread_tree.png");
}

TEST_F(LookupsScreenshot, TheFourSelectionLists) {
    qttest::JoinOnExit join;
    {
        rt::RuntimeLockGuard lock;
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        // Only the key is set. get then fills in the rest of the record that SetActiveDatabase
        // needs, because the set-up left no database active.
        FOR.ID = 1;
        Forums.get(ForumsBuffer::ForumKey);
        SetActiveDatabase(FOR);
        OP_CLOSE(0, TABLE::Forums);
    }
    std::uint32_t id = 0, count = 0, sent = 0, received = 0;
    rt::Str<35> section;
    rt::Str<50> thread;
    rt::Str<40> word;
    rt::Str<25> last, first;
    shootList([&] { SectionLookup(id, section, count, 1); }, "select_section.png");
    shootList([&] { ThreadLookup(id, thread, count, 1); }, "select_thread.png");
    shootList([&] { WordLookup(id, word, count, 1); }, "select_indexed_word.png");
    shootList([&] { PersonLookup(id, last, first, sent, received, 1); }, "select_person.png");
}

}  // namespace

namespace {

TEST(LookupsHelp, TheListsAndTheTreeHaveTheirPages) {
    for (const char* topic : {"~The_Thread_Tree_Window", "~Word_Indexing", "Mail_Partners", "Forum_Members",
                              "Newsgroup_Participants", "~Browsing_CompuServe_Forum_Messages"}) {
        SCOPED_TRACE(topic);
        const std::string page = rt::qt::helpPage(topic);
        // Only the fallback to Contents counts as a failure. The check does not pin down which
        // page a topic opens.
        EXPECT_NE(std::filesystem::path(page).stem(), "Contents");
    }
}

}  // namespace
