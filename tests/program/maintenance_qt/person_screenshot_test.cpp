// The person windows as Qt shows them, drawn on the offscreen platform into the build tree
// (screenshots/duplicates.png ...), over a small forum database written through the tables.

#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace browsetest;

class PersonScreenshot : public qttest::QtTest {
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
            FOR.DESCRIPTION = "CIS:GARDEN";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 1;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::Person, TABLE::MsgNmbr);
            addPerson(501, "Smith", "Ann", "76543,210");
            addPerson(502, "Smith", "A.", "76543.210");
            addPerson(503, "Gardener", "Gus", "71234,567");
            addMsg(701, 31, 21, "PRUNING", 501, "Smith", 503, "Gardener", 82'000);
            OP_CLOSE(0, TABLE::Person, TABLE::MsgNmbr, TABLE::Forums);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(PersonScreenshot, DuplicateMerging) {
    qttest::JoinOnExit join;
    const int thread = rt::start(Duplicates, 50'000);
    const rt::WindowId w = qttest::waitForWindow(thread, " Duplicate Merging [CIS:GARDEN]");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(w, "duplicates.png");
    rt::post(rt::event::CloseWindow, 0, thread);
    EXPECT_TRUE(qttest::waitFor([] { return TmGetId("Duplicates") == 0; }));
}

}  // namespace
