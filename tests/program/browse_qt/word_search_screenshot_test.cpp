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
#include "tests/program/browse_qt/mail_screenshot_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace browsetest;
using namespace qy::browse;

// Builds a word index over five mails, searches it for "roses" through the two search windows and
// draws the browse once it is back on top. The finder and the search window both run on the
// browse's thread, so the test tells them apart by title. Each press is followed by a wait,
// because the next step works on the state the last one left.
class WordSearchScreenshot : public MailScreenshotTest {
  protected:
    void SetUp() override {
        const std::vector<std::string> subjects = {"Spring newsletter", "Pruning the climbers",
                                                   "Apple tree order", "Garden show tickets",
                                                   "Seed catalogue"};
        setUpMails(
            subjects,
            [&](std::size_t i) {
                // Even i gives a text with "roses" three times, odd i one without it. Mails 601,
                // 603 and 605 are therefore hits, while 602 and 604 show that the search leaves
                // something out.
                return i % 2 ? "Apples only in " + subjects[i] + "."
                             : "The roses, the climbing roses and " + subjects[i] + ": roses again.";
            },
            true);
    }
};

TEST_F(WordSearchScreenshot, TheSearchTabMarksTheFoundWord) {
    using namespace qy::wordindex;
    qttest::JoinOnExit join;
    ASSERT_EQ(rt::start(Main), 1);
    ASSERT_TRUE(qttest::waitFor([&] { return TmGetId("BrowseMail") != 0; }));
    const int browse = static_cast<int>(TmGetId("BrowseMail"));
    // Kept from before the search windows open, so that the test can later recognise the browse as
    // the top window again.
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
    // The browse on top again means that both search windows have closed. Its tab and buttons are
    // read only after the settle that follows.
    ASSERT_TRUE(qttest::waitFor([&] { return rt::topWindow(browse) == b; }));
    ASSERT_TRUE(qttest::settle(browse));
    EXPECT_EQ(rt::getProp(b, kSheet, rt::prop::Selected).num(), 8);
    // An enabled Next Hit button shows that the browse has a marked hit to move to, beyond having
    // switched to the tab.
    EXPECT_FALSE(rt::getProp(b, kNextHit, rt::prop::Disable).on());
    qttest::shootWindow(b, "search_tab.png");
}

}  // namespace
