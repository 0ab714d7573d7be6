// The topic list, the topic tree and the address-book export window as Qt shows them, drawn on
// the offscreen platform into the build tree (screenshots/topic_list.png, topic_tree.png,
// address_export.png), and their help pages.

#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "program/maintenance/address_export.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/topic_list.h"
#include "program/maintenance/topic_tree.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/qt/qt.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace browsetest;

// Draws the topic list, the topic tree and the address export window over a small forum database.
// SetUp writes one message, five topics with their links and one person, then leaves a browse
// context on the message for the windows to use. shoot() runs one window from start to close, and
// can check how many rows a control shows before the picture is taken.
class TopicsScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            EXPECT_NE(InitProgram(), 0);
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 1;
            FOR.DESCRIPTION = "Garden forum";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 1;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Codes, TABLE::SIndex, TABLE::Person);
            addMsg(701, 31, 21, "PRUNING", 0, "", 0, "", 82'001);
            // The number of links differs from topic to topic, and two topics have none, so used
            // and unused ones both appear in the pictures.
            const struct {
                const char* name;
                std::uint32_t id;
                int links;
            } topics[] = {{"Apple trees", 11, 3},
                          {"Climbing roses", 12, 1},
                          {"Garden show", 13, 0},
                          {"Pruning", 14, 2},
                          {"Seed swap", 15, 0}};
            for (const auto& t : topics) {
                COD = CodesBuffer{};
                COD.TYPE = 2;
                COD.INDEX = t.name;
                COD.ID = t.id;
                Codes.add();
                for (int i = 0; i < t.links; ++i) {
                    // Links count down from message 701: Apple trees gets 701, 700 and 699,
                    // Pruning 701 and 700, Climbing roses just 701. Only 701 has a message row of
                    // its own.
                    SIN = SIndexBuffer{t.id, 701u - static_cast<std::uint32_t>(i)};
                    SIndex.add();
                }
            }
            addPerson(501, "Smith", "Ann", "76543,210");
            OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Codes, TABLE::SIndex, TABLE::Person, TABLE::Forums);
            MsgBrowseContext c;
            c.SORTORDER = 1;
            c.XMSGID = 701;
            Context(2, c);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // Takes a plain procedure without arguments, so one helper serves all three windows. Passing 0
    // as rowsControl skips the row check, and rows is then ignored.
    void shoot(void (*procedure)(), int rowsControl, std::size_t rows, const char* file) {
        const int thread = rt::start(procedure);
        const rt::WindowId w = qttest::waitForWindow(thread);
        ASSERT_NE(w, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        if (rowsControl) {
            // Read only after the thread has settled, when the window has had time to fill its
            // rows.
            EXPECT_EQ(rt::listRows(w, rowsControl).size(), rows);
        }
        qttest::shootWindow(w, file);
        rt::requestClose(thread);
        // Lets the thread finish before the next window is started, so that waitForWindow meets
        // one procedure at a time.
        qttest::waitFor([&] { return !rt::threadRunning(thread); });
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(TopicsScreenshot, TheTopicListTheTreeAndTheExportWindow) {
    qttest::JoinOnExit join;
    // Five rows are expected in the list and in the tree alike, so a topic without links must be
    // shown in both.
    shoot(BrowseTopics, qy::maintenance::topics::kTopicList, 5, "topic_list.png");
    shoot(Classify, qy::maintenance::tree::kTopicTree, 5, "topic_tree.png");
    // This window has no rows to count, hence the two zeros.
    shoot(AddressExport, 0, 0, "address_export.png");
}

TEST(TopicsHelp, TheWindowsHaveTheirPages) {
    for (const char* topic : {"~Classify_Messages", "~Attach_Topics", "~Export_Address_Book"}) {
        SCOPED_TRACE(topic);
        // Names the topic in a failure through the trace above, and accepts any page but the
        // contents page.
        EXPECT_NE(std::filesystem::path(rt::qt::helpPage(topic)).stem(), "Contents");
    }
}

}  // namespace
