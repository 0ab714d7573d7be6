// The mail browse's Search tab after a word-index search, its hits marked in the text, drawn on
// the offscreen platform into the build tree (screenshots/search_tab.png).

#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/pro_search_windows.h"
#include "program/browse/browse_window.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"
#include "tests/support/index_in_full.h"

namespace {

using namespace browsetest;
using namespace qy::browse;

class WordSearchScreenshot : public qttest::QtTest {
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
            FOR.DESCRIPTION = "Office mail";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 2;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::Person, TABLE::MsgText, TABLE::Mail);
            addPerson(500, "Owner", "Olga", "olga@home.example");
            addPerson(501, "Smith", "Ann", "ann.smith@garden.example");
            const char* subjects[] = {"Spring newsletter", "Pruning the climbers", "Apple tree order",
                                      "Garden show tickets", "Seed catalogue"};
            for (std::uint32_t i = 0; i < std::size(subjects); ++i) {
                addMail(601 + i, 82'000 - static_cast<std::int32_t>(i), subjects[i], 501, "SMITH", 500,
                        "OWNER", 501, "Smith");
                addText(601 + i, i % 2 ? std::string("Apples only in ") + subjects[i] + "."
                                       : std::string("The roses, the climbing roses and ") + subjects[i] +
                                             ": roses again.");
            }
            OP_CLOSE(0, TABLE::Person, TABLE::MsgText, TABLE::Mail);
            testsupport::IndexInFull(2);
            OP_CLOSE(0, TABLE::Forums);
            Mem.ForumNumber = 0;
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(WordSearchScreenshot, TheSearchTabMarksTheFoundWord) {
    using namespace qy::wordindex;
    qttest::JoinOnExit join;
    ASSERT_EQ(rt::start(Main), 1);
    ASSERT_TRUE(qttest::waitFor([&] { return TmGetId("BrowseMail") != 0; }));
    const int browse = static_cast<int>(TmGetId("BrowseMail"));
    const rt::WindowId b = rt::topWindow(browse);
    ASSERT_TRUE(qttest::settle(browse));
    rt::post(EVENT::StartProSearch, 0, browse);
    const rt::WindowId finder = qttest::waitForWindow(browse, "Find one or more Indexed Words");
    ASSERT_NE(finder, rt::WindowId{});
    ASSERT_TRUE(rt::input::type(finder, kFwText, "roses"));
    ASSERT_TRUE(rt::input::press(finder, kFwOk));
    const rt::WindowId search = qttest::waitForWindow(browse, " Professional Search ");
    ASSERT_NE(search, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(browse));
    ASSERT_TRUE(rt::input::press(search, kPsAnd));
    ASSERT_TRUE(qttest::settle(browse));
    ASSERT_TRUE(rt::input::press(search, kPsGetMsgs));
    ASSERT_TRUE(qttest::waitFor([&] { return rt::topWindow(browse) == b; }));
    ASSERT_TRUE(qttest::settle(browse));
    EXPECT_EQ(rt::getProp(b, kSheet, rt::prop::Selected).num(), 8);
    EXPECT_FALSE(rt::getProp(b, kNextHit, rt::prop::Disable).on());
    qttest::shootWindow(b, "search_tab.png");
}

}  // namespace
