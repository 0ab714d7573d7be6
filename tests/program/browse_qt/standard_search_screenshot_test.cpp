// The standard search beside the mail browse as Qt shows it, collapsed after a hit and expanded
// with its options, drawn on the offscreen platform into the build tree
// (screenshots/standard_search.png, standard_search_options.png).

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
#include "program/browse/standard_search.h"
#include "program/browse/standard_search_window.h"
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

// Starts the program on five mails, opens the standard search from the mail browse and draws it
// twice, first after a hit and then expanded. The search runs on a thread of its own beside the
// browse, so the test settles both before the first picture. The mails get no word index. A
// separate test checks the search window's help page.
class StandardSearchScreenshot : public MailScreenshotTest {
  protected:
    void SetUp() override {
        const std::vector<std::string> subjects = {"Spring newsletter", "Re: Pruning the climbers",
                                                   "Apple tree order", "Garden show tickets",
                                                   "Seed catalogue"};
        // Every text contains "roses", so the search can stop at the first mail it reads. The
        // lambda may hold subjects by reference because setUpMails calls it before returning.
        setUpMails(
            subjects, [&](std::size_t i) { return "A short note about the roses and " + subjects[i] + "."; },
            false);
    }
};

TEST_F(StandardSearchScreenshot, CollapsedAfterAHitAndWithItsOptions) {
    qttest::JoinOnExit join;
    ASSERT_EQ(rt::start(Main), 1);
    ASSERT_TRUE(qttest::waitFor([&] { return TmGetId("BrowseMail") != 0; }));
    const int browse = static_cast<int>(TmGetId("BrowseMail"));
    ASSERT_TRUE(qttest::settle(browse));
    // The browse must have settled first, as it is the thread that receives this event and opens
    // the search.
    rt::post(EVENT::StartStandardSearch, 0, browse);
    ASSERT_TRUE(qttest::waitFor([&] { return TmGetId("MailFind") != 0; }));
    const int thread = static_cast<int>(TmGetId("MailFind"));
    const rt::WindowId w = qttest::waitForWindow(thread, " Standard Search ");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(rt::input::type(w, kFindTextEntry, "roses"));
    ASSERT_TRUE(rt::input::press(w, kFindNext));
    // 601 is the first and newest mail. Find Next being enabled again shows that the search has
    // finished, which the message number alone would not.
    ASSERT_TRUE(qttest::waitFor(
        [&] { return Find.MsgId == 601 && !rt::getProp(w, kFindNext, rt::prop::Disable).on(); }));
    ASSERT_TRUE(qttest::settle(thread));
    ASSERT_TRUE(qttest::settle(browse));
    qttest::shootWindow(w, "standard_search.png");

    ASSERT_TRUE(rt::input::press(w, kFindOptions));
    ASSERT_TRUE(qttest::settle(thread));
    ASSERT_TRUE(rt::input::chooseTab(w, kFindSheet, kFindStartTab));
    ASSERT_TRUE(qttest::settle(thread));
    // Control 0 stands for the window itself, so this reads the height of the whole window after
    // the options were opened.
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Height).num(), kFindExpanded);
    qttest::shootWindow(w, "standard_search_options.png");
}

}  // namespace

namespace {

TEST(StandardSearchHelp, TheWindowsTopicHasItsPage) {
    const std::string page = rt::qt::helpPage("~Standard_Search_and_Find");
    // The page's file name is the topic without its leading tilde.
    EXPECT_EQ(std::filesystem::path(page).stem(), "Standard_Search_and_Find");
}

}  // namespace
