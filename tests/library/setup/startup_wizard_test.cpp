// The first-run wizard driven headless: a first run stores the type and path, makes the new mail
// database the default and asks the frame for the Import Wizard; Cancel stores nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <source_location>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/library/tables/task_support.h"

namespace {

namespace hl = rt::headless;
using namespace database_list_detail;

// Reads a number from the settings in memory. To check what was really saved, call Konfig(1) first
// to load the store again.
std::int32_t general(std::uint8_t item) {
    std::int32_t v = 0;
    Konfig(3, item, v);
    return v;
}

// The `n`-th control (from 1) that shows `text`.
int nth(rt::WindowId win, std::string_view text, int n) {
    // Controls of all pages are searched, including pages not on show, so buttons with the same
    // text are told apart by their position: the "&Next" of page two is number 2. The count goes
    // down only on a text match.
    for (int feq : rt::controls(win))
        if (rt::getProp(win, feq, rt::prop::Text).text() == text && --n == 0) return feq;
    ADD_FAILURE() << "no control " << text;
    // No control has this number, so the press that follows fails as well.
    return -1;
}

// Each test gets a freshly started wizard, already idle on its first page, and ends it with a
// button of its own choice.
class StartUpWizardTest : public dblisttest::DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        // The wizard is given this directory as its input path, so it has to exist.
        makeDir("in");
        frame_ = std::make_unique<tasktest::Frame>();
        // The frame must be in place as thread 1 before the wizard starts, so that the events sent
        // to it are collected.
        ASSERT_EQ(frame_->thread(), 1);
        thread_ = rt::start(StartUpWizard);
        win_ = hl::waitForWindow(thread_, "StartUp Wizard");
        ASSERT_NE(win_, rt::WindowId{});
        idle();
    }
    void TearDown() override {
        // Needed only when a test stopped early; normally the wizard has already ended by its own
        // button.
        if (rt::threadRunning(thread_)) rt::requestClose(thread_);
        // The wizard must be gone from the registry before the frame and the database tables are
        // taken down.
        hl::waitFor([] { return TmGetId("StartUpWizard") == 0; });
        frame_.reset();
        DatabaseListTest::TearDown();
    }
    // The default argument is evaluated where idle() is called, so a failure names the caller's
    // line. press() hands its own caller's location on for the same reason.
    void idle(std::source_location at = std::source_location::current()) {
        ASSERT_TRUE(hl::waitIdle(thread_)) << "line " << at.line() << ", boxes " << hl::messageBoxes().size();
    }
    void press(std::string_view text, int n = 1, std::source_location at = std::source_location::current()) {
        ASSERT_TRUE(hl::press(win_, nth(win_, text, n))) << text;
        idle(at);
    }
    // Pages 1 to 3: "Unix Mail", the input directory, and the mail database "Home".
    void throughThePages() {
        press("&Next");
        // The list and the entry have no shared constants to name them, so the first control of
        // each kind is taken. Another list or entry placed earlier in the wizard would break this.
        int list = -1, entry = -1;
        for (int feq : rt::controls(win_)) {
            const long kind = rt::getProp(win_, feq, rt::prop::Kind).num();
            if (kind == static_cast<long>(rt::ControlKind::List) && list < 0) list = feq;
            if (kind == static_cast<long>(rt::ControlKind::Entry) && entry < 0) entry = feq;
        }
        const auto rows = rt::listRows(win_, list);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].cells.at(0).text == "Unix Mail") {
                // Rows are numbered from 1 for choosing, while the vector counts from 0.
                ASSERT_TRUE(hl::chooseRow(win_, list, static_cast<int>(i + 1)));
            }
        ASSERT_TRUE(hl::type(win_, entry, sys("in")));
        idle();
        press("&Next", 2);
        // The second "..." button opens the form for a new mail database on the wizard's own
        // thread.
        ASSERT_TRUE(hl::press(win_, nth(win_, "...", 2)));
        const rt::WindowId form = hl::waitForWindow(thread_, "Add New Mail Database");
        ASSERT_NE(form, rt::WindowId{});
        idle();
        // home() looks the database up by this name, so both must stay the same.
        ASSERT_TRUE(hl::type(form, kMailName, "Home"));
        ASSERT_TRUE(hl::type(form, kMailAddress, "me@home.example"));
        idle();
        ASSERT_TRUE(hl::press(form, kMailOk));
        // The form has to be closed before the wizard's next button can be pressed.
        ASSERT_TRUE(hl::waitFor([&] { return !rt::isOpen(form); }));
        idle();
        press("&Next", 3);
    }
    static ForumsBuffer home() {
        OP_CLOSE(1, TABLE::Forums);
        // Clears the shared buffer so that only the description serves as the key.
        FOR = ForumsBuffer{};
        FOR.DESCRIPTION = "Home";
        Forums.get(ForumsBuffer::AlphaKey);
        // The error code is read and the row copied before the table is closed. If nothing is
        // found, an empty row with ID 0 is returned, which the tests take as missing.
        const ForumsBuffer row = rt::errorCode() == 0 ? FOR : ForumsBuffer{};
        OP_CLOSE(0, TABLE::Forums);
        return row;
    }

    std::unique_ptr<tasktest::Frame> frame_;
    int thread_ = 0;
    rt::WindowId win_{};
};

TEST_F(StartUpWizardTest, AFirstRunStoresTheDefaultsAndOpensTheImportWizard) {
    throughThePages();
    ASSERT_TRUE(hl::press(win_, nth(win_, "S&tart", 1)));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StartUpWizard") == 0; }));
    const std::vector<int> events = frame_->take();
    // Other events may arrive too, so only this one is counted, and it must come exactly once.
    EXPECT_EQ(std::count(events.begin(), events.end(), EVENT::RunImportWizard), 1);
    const ForumsBuffer db = home();
    ASSERT_NE(db.ID, 0u);
    EXPECT_EQ(db.TYPE, 2);
    ASSERT_EQ(Konfig(1), 1);  // what the store holds
    // Item 19 holds the ID of the default database, which must be the one just added.
    EXPECT_EQ(general(19), static_cast<std::int32_t>(db.ID));
    // 17 is the value found while no first run has been completed; the Cancel test expects it to
    // remain.
    EXPECT_NE(general(12), 17);
    rt::Str<254> path;
    std::int32_t unused = 0;
    // Item 14 is text and comes back in the last argument; the number is only there to fill its
    // place.
    Konfig(3, 14, unused, path);
    EXPECT_EQ(path.str(), sys("in"));
}

TEST_F(StartUpWizardTest, CancelStoresNothingAndTheDatabaseStays) {
    throughThePages();
    ASSERT_TRUE(hl::press(win_, nth(win_, "Cancel", 1)));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("StartUpWizard") == 0; }));
    const std::vector<int> events = frame_->take();
    EXPECT_EQ(std::count(events.begin(), events.end(), EVENT::RunImportWizard), 0);
    // The database was saved by its own form when OK was pressed there, so cancelling the wizard
    // does not take it back.
    EXPECT_NE(home().ID, 0u);
    // Loads the store again, so that the checks below see what was saved and not what the wizard
    // held in memory.
    ASSERT_EQ(Konfig(1), 1);
    EXPECT_EQ(general(12), 17);
    rt::Str<254> path;
    std::int32_t unused = 0;
    Konfig(3, 14, unused, path);
    EXPECT_TRUE(path.blank());
}

}  // namespace
