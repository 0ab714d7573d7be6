// The topic and key-word windows as Qt shows them, with rows, drawn on the offscreen platform into
// the build tree (screenshots/select_code_key_words.png, select_code_topics.png, update_topic.png).

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/topics.h"
#include "library/tables/topics_windows.h"
#include "library/tables/window_pos.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace topics_detail;

// Takes pictures of the key-word list, the topic list and the form for a new topic, over a
// temporary database with three key words and four topics. The fixture writes the rows to the
// Codes table before the Qt session starts. One test then opens the list once per kind, each time
// on a new thread, while the main thread waits, checks the row count and shoots. In the topic pass
// it also opens the form from the list, and closes it before the list.
class TopicsScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        {
            // The guard lives in an inner block, so it is released before QtTest::SetUp below. A
            // failed ASSERT in the block leaves SetUp itself, and the Qt session is then not
            // started.
            rt::RuntimeLockGuard lock;  // this main thread is the window system's
            dir_ = std::make_unique<QTemporaryDir>();
            const std::string root = dir_->path().toStdString();
            for (const char* d : {"CFG", "TEMP", "data/F1"})
                std::filesystem::create_directories(root + "/" + d);
            Mem = MemGroup{};
            Mem.Net = root;
            Mem.FileDir = root + "/data";
            Mem.TempDir = root + "/TEMP";
            // Names the same F1 that was created under data above; the two have to agree.
            Mem.Dirnamn = "F1";
            Mem.Description = "Garden club";
            MasIdxPath = root + "/data";
            ASSERT_EQ(Konfig(1), 1);
            ASSERT_EQ(Konfig(6), 1);
            ASSERT_EQ(WindowPos(1), 1);
            ASSERT_EQ(ListCol(1), 1);
            OP_CLOSE(1, TABLE::Codes);
            // Type 1 rows are the key words and type 2 rows the topics, the same numbers the test
            // passes to Lkup1 as kind. The test expects 3 and 4 rows, so a row added here changes
            // the count there.
            const struct {
                std::uint8_t type;
                const char* name;
                std::uint32_t id, count;
                std::uint8_t matchCase, word;
            } rows[] = {{2, "Apple trees", 11, 14, 0, 0},   {2, "Climbing roses", 12, 3, 0, 0},
                        {2, "Garden show", 13, 27, 0, 0},   {2, "Pruning", 14, 8, 0, 0},
                        {1, "compost", 21, 41, 0, 1},       {1, "RHS", 22, 6, 1, 1},
                        {1, "seed catalogue", 23, 12, 0, 0}};
            for (const auto& r : rows) {
                COD = CodesBuffer{};
                COD.TYPE = r.type;
                COD.INDEX = r.name;
                COD.ID = r.id;
                COD.COUNT = r.count;
                // The id makes each date different: id 11 gives 82011 and id 23 gives 82023.
                COD.DATE = 82'000 + static_cast<std::int32_t>(r.id);
                COD.CHARCASE = r.matchCase;
                COD.WORDONLY = r.word;
                Codes.add();
                ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
            }
            OP_CLOSE(0, TABLE::Codes);
        }
        qttest::QtTest::SetUp();
    }
    // The window system goes first, then the tables close under the lock, and dir_ deletes the
    // directory last, when the fixture is destroyed.
    void TearDown() override {
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        OP_CLOSE(4, TABLE::Codes, TABLE::SIndex, TABLE::Control);
        Mem = MemGroup{};
        MasIdxPath = "";
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(TopicsScreenshot, KeyWordsTopicsAndTheTopicForm) {
    qttest::JoinOnExit join;
    for (std::uint8_t kind : {std::uint8_t{1}, std::uint8_t{2}}) {
        std::uint32_t id = 0, count = 0;
        rt::Str<40> text;
        // The lookup runs until its window is closed, so it needs a thread of its own while this
        // one looks on and sends the keys.
        const int thread = rt::start([&] { Lkup1(id, 1, kind, count, 1, text); });
        const rt::WindowId w = qttest::waitForWindow(thread);
        ASSERT_NE(w, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        EXPECT_EQ(rt::listRows(w, kCodeList).size(), kind == 1 ? 3u : 4u);
        qttest::shootWindow(w, kind == 1 ? "select_code_key_words.png" : "select_code_topics.png");
        if (kind == 2) {
            ASSERT_TRUE(rt::input::press(w, kCodeInsert));
            // The form belongs to the same thread as the list, so it is awaited by its title;
            // without one, the wait could not tell it from the list.
            const rt::WindowId form = qttest::waitForWindow(thread, " Add New Topic");
            ASSERT_NE(form, rt::WindowId{});
            ASSERT_TRUE(rt::input::type(form, kTopicName, "Seed swap"));
            ASSERT_TRUE(qttest::settle(thread));
            qttest::shootWindow(form, "update_topic.png");
            // Esc goes to the form first, and the list gets its own only after the thread has
            // settled again.
            rt::input::pressKey(form, 0, rt::key::kEsc);
            ASSERT_TRUE(qttest::settle(thread));
        }
        rt::input::pressKey(w, 0, rt::key::kEsc);
        // The lambda holds id, count and text by reference and they belong to this pass, so the
        // thread's end is awaited before the next pass begins.
        qttest::waitFor([&] { return !rt::threadRunning(thread); });
    }
}

}  // namespace
