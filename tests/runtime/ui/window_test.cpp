// Windows and controls, driven headless as a user would drive them.

#include "runtime/ui/window.h"

#include <gtest/gtest.h>

#include <atomic>

#include "runtime/core/date.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace rt::build;
using uitest::Log;
namespace hl = rt::headless;

// Runs real window procedures on threads of their own while the test thread plays the user. A test
// starts a procedure with rt::start, waits for its window by title, sends presses, typing or tab
// choices through the headless calls, and checks control properties or a Log that the accept loop
// filled. Input is handled on the other thread, so effects that come later are awaited with
// waitFor or waitIdle before they are checked. Variables the threads capture by reference stand
// before JoinOnExit, which ends the threads first when an assertion leaves the test early.
class Windows : public uitest::UiTest {};

// ---- A form called from a window.

enum { kOpenForm = 1, kCloseCaller = 2, kName = 10, kOk = 11 };

// Shared by reference between the caller's loop and the form. Both run on one thread, so the
// caller can read the answer as soon as the form returns.
struct Request {
    int request = 0;   // what the caller asks of the form
    int response = 0;  // 1 done, 2 cancelled
    rt::Str<20> name;
};

// Runs a second accept loop inside the caller's event handling and returns once its window has
// closed. The entry works on the local typed, so r.name changes only when OK is accepted.
void NameForm(Request& r, Log& log) {
    rt::Str<20> typed;
    rt::Window win(window("Form", {0, 0, 120, 40})
                       .add(entry(kName, {5, 5, 80, 10}, "@s20").use(typed))
                       .add(button(kOk, "OK", {90, 5, 25, 12}).defaultButton()));
    win.open();
    // Cancelled is the answer from the start. Only the OK branch replaces it with 1, so leaving
    // through the close box needs no code of its own.
    r.response = 2;
    while (win.accept()) {
        log.add("form " + uitest::eventName(rt::EVENT(), rt::FIELD()));
        if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kOk) {
            r.name = typed;
            r.response = 1;
            win.close();
        }
        if (rt::EVENT() == rt::event::CloseWindow) win.close();
    }
}

TEST_F(Windows, FormCalledFromAWindowReturnsItsAnswerWhileTheCallerReceivesNothing) {
    Log log;
    Request r;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Caller", {0, 0, 200, 100})
                           .add(button(kOpenForm, "Form", {5, 5, 40, 12}))
                           .add(button(kCloseCaller, "Close", {50, 5, 40, 12})));
        win.open();
        while (win.accept()) {
            log.add("caller " + uitest::eventName(rt::EVENT(), rt::FIELD()));
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kOpenForm) {
                r.request = 2;
                // The caller's loop stands still until the form is closed, so the response and
                // name logged next are final.
                NameForm(r, log);
                log.add("answer " + std::to_string(r.response) + " " + r.name.str());
            }
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kCloseCaller) win.close();
        }
    });
    const rt::WindowId caller = hl::waitForWindow(t, "Caller");
    ASSERT_TRUE(hl::press(caller, kOpenForm));
    const rt::WindowId form = hl::waitForWindow(t, "Form");
    ASSERT_NE(form, rt::WindowId{});
    EXPECT_FALSE(hl::press(caller, kCloseCaller)) << "a window below a called one takes no input";
    EXPECT_EQ(rt::activeWindow(), form);
    // The number 1500 has no name in eventName, so the log shows it as "1500 0". Its "form" prefix
    // proves which of the two loops received it.
    rt::post(1500, 0, t);  // posts go to the thread's top window
    ASSERT_TRUE(hl::type(form, kName, "Smith"));
    ASSERT_TRUE(hl::pressKey(form, kName, rt::key::kEnter));  // Enter presses the default button
    // The form closes on its own thread after the key press returns. The caller takes input again
    // only once it is the top window, so the next press has to wait for that.
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(t) == caller; }));
    EXPECT_EQ(rt::activeWindow(), caller);
    ASSERT_TRUE(hl::press(caller, kCloseCaller));
    rt::waitForAllThreads();

    // The whole order is fixed. "answer" stands before the caller's second GainFocus because
    // NameForm must return before the caller's loop can take another event. The refused press left
    // no trace: "caller Accepted 2" appears once, from the press after the form had gone.
    EXPECT_EQ(log.read(), (std::vector<std::string>{
                              "caller OpenWindow",
                              "caller GainFocus",
                              "caller Accepted 1",
                              "form OpenWindow",
                              "form GainFocus",
                              "form 1500 0",
                              "form Accepted 10",
                              "form Accepted 11",
                              "answer 1 Smith",
                              "caller GainFocus",
                              "caller Selected 2",
                              "caller Accepted 2",
                          }));
}

// ---- An entry with a date picture.

TEST_F(Windows, EntryWithADatePictureAcceptsAndRefusesTypedText) {
    constexpr int kDate = 1;
    Log log;
    // DATE takes month, day, year, while the picture shows the day first: DATE(12, 24, 1999)
    // appears as 24/12/1999.
    long date = rt::DATE(12, 24, 1999);
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Dates", {0, 0, 100, 30}).add(entry(kDate, {5, 5, 50, 10}, "@D6").use(date)));
        win.open();
        while (win.accept()) {
            // The value of date is logged together with the event, so the test compares what the
            // variable held at that moment, on the window's own thread.
            if (rt::EVENT() == rt::event::Accepted || rt::EVENT() == rt::event::Rejected)
                log.add(uitest::eventName(rt::EVENT(), rt::FIELD()) + " " + std::to_string(date));
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Dates");
    EXPECT_EQ(rt::getProp(win, kDate, rt::prop::Value).text(), "24/12/1999") << "the variable shows at open";
    // The cases run in order on one entry and build on each other. A rejected text leaves the
    // variable alone, so both Rejected cases expect 3 April 2001 from the case before them, while
    // the entry goes on showing the text as typed.
    struct Case {
        const char* name;
        const char* typed;
        const char* event;
        long date;
        const char* shown;
    };
    const Case cases[] = {
        {"FullDate", "11/02/2000", "Accepted", rt::DATE(2, 11, 2000), "11/02/2000"},
        {"ShortFormIsShownThroughThePicture", "03/4/2001", "Accepted", rt::DATE(4, 3, 2001), "3/04/2001"},
        {"DayPastTheMonthsEnd", "31/02/2002", "Rejected", rt::DATE(4, 3, 2001), "31/02/2002"},
        {"NoDateAtAll", "tomorrow", "Rejected", rt::DATE(4, 3, 2001), "tomorrow"},
        {"ClearedEntryIsNoDate", "", "Accepted", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting from here ties the awaited entry to this case: each typing must add one event,
        // accepted or rejected, and back() is then that event.
        const std::size_t before = log.size();
        ASSERT_TRUE(hl::type(win, kDate, c.typed));
        ASSERT_TRUE(hl::waitFor([&] { return log.size() == before + 1; }));
        EXPECT_EQ(log.read().back(), std::string(c.event) + " 1 " + std::to_string(c.date));
        // The event is logged inside the loop, before the window has finished with it. Only an
        // idle thread is sure to show the final text, such as 3/04/2001 for the typed 03/4/2001.
        ASSERT_TRUE(hl::waitIdle(t));
        EXPECT_EQ(rt::getProp(win, kDate, rt::prop::Value).text(), c.shown);
    }
    rt::setProp(win, kDate, rt::prop::ReadOnly, 1);
    EXPECT_FALSE(hl::type(win, kDate, "01/01/2000")) << "a read-only entry takes no typing";
    rt::requestClose(t);
    rt::waitForAllThreads();
}

// ---- Tabs.

enum { kSheet = 1, kTab1, kTab2, kTab3, kTab4, kOnTab1, kOnTab4, kShowTab2, kNext };

// The sheet's variable receives the position of the chosen tab, and hidden or disabled tabs count
// too: choosing the fourth gives page 4 although the second and third cannot be chosen.
TEST_F(Windows, HiddenAndDisabledTabsCannotBeChosenAndTheirControlsAreOutOfReach) {
    Log log;
    long page = 0;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(
            window("Tabs", {0, 0, 200, 120})
                .add(sheet(kSheet, {0, 0, 200, 100})
                         .use(page)
                         .add(tab(kTab1, "&One").add(button(kOnTab1, "On one", {5, 20, 40, 12})))
                         .add(tab(kTab2, "&Two").hide())
                         .add(tab(kTab3, "T&hree").disable())
                         .add(tab(kTab4, "&Four").add(button(kOnTab4, "On four", {5, 20, 40, 12}))))
                .add(button(kShowTab2, "Show two", {5, 105, 40, 12})));
        win.open();
        while (win.accept()) {
            log.event();
            // By the time NewSelection arrives, page already holds the new tab's number, so it can
            // be logged at once.
            if (rt::EVENT() == rt::event::NewSelection) log.add("page " + std::to_string(page));
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kShowTab2) {
                // The colour is set while the tab is still hidden. The test waits for Hide to go
                // off and then reads FontColor, so the reverse order could let it read too early.
                rt::setProp(kTab2, rt::prop::FontColor, rt::color::Red);
                rt::UNHIDE(kTab2);
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Tabs");
    // The variable starts at 0, which names no tab, yet the sheet opens with its first tab chosen.
    EXPECT_EQ(rt::getProp(win, kSheet, rt::prop::Selected).num(), 1);
    EXPECT_TRUE(hl::press(win, kOnTab1));
    EXPECT_FALSE(hl::press(win, kOnTab4)) << "a control on a tab not chosen";
    EXPECT_FALSE(hl::chooseTab(win, kSheet, kTab2)) << "hidden";
    EXPECT_FALSE(hl::chooseTab(win, kSheet, kTab3)) << "disabled";
    ASSERT_TRUE(hl::chooseTab(win, kSheet, kTab4));
    ASSERT_TRUE(hl::waitFor([&] { return !uitest::only(log.read(), {"page"}).empty(); }));
    EXPECT_EQ(uitest::only(log.read(), {"page"}).back(), "page 4");
    EXPECT_TRUE(hl::press(win, kOnTab4));
    EXPECT_FALSE(hl::press(win, kOnTab1));
    ASSERT_TRUE(hl::press(win, kShowTab2));
    ASSERT_TRUE(hl::waitFor([&] { return !rt::getProp(win, kTab2, rt::prop::Hide).on(); }));
    EXPECT_EQ(rt::getProp(win, kTab2, rt::prop::FontColor).num(), rt::color::Red);
    ASSERT_TRUE(hl::chooseTab(win, kSheet, kTab2));
    // Two page entries for two successful choices: the refused choices of the hidden and the
    // disabled tab sent no NewSelection that changed the count.
    ASSERT_TRUE(hl::waitFor([&] { return uitest::only(log.read(), {"page"}).size() == 2; }));
    EXPECT_EQ(uitest::only(log.read(), {"page"}).back(), "page 2");
    rt::requestClose(t);
    rt::waitForAllThreads();
}

// With noSheet the tabs still exist and hold pages, but the user has nothing to click. SELECT on a
// tab's number, called in the window's thread, is what turns the page here.
TEST_F(Windows, WizardSheetWithoutVisibleTabsMovesOnlyByTheProgram) {
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Wizard", {0, 0, 200, 120})
                           .add(sheet(kSheet, {0, 0, 200, 100})
                                    .noSheet()
                                    .add(tab(kTab1, "Welcome"))
                                    .add(tab(kTab2, "File type")))
                           .add(button(kNext, "&Next", {150, 105, 40, 12})));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kNext) rt::SELECT(kTab2);
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Wizard");
    EXPECT_FALSE(hl::chooseTab(win, kSheet, kTab2)) << "the user sees no tabs";
    ASSERT_TRUE(hl::press(win, kNext));
    EXPECT_TRUE(hl::waitFor([&] { return rt::getProp(win, kSheet, rt::prop::Selected).num() == 2; }));
    rt::requestClose(t);
    rt::waitForAllThreads();
}

// ---- A progress bar made at run time.

enum { kStartJob = 1, kStopJob = 2 };

TEST_F(Windows, ProgressBarCreatedAtRunTimeShowsItsRangeAndPositionAndGoesAgain) {
    // Written by the window's thread and polled by the test's, hence atomic. 0 means that no bar
    // has been made yet.
    std::atomic<int> bar{0};
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        // Declared before the window because the bar is bound to it by USE: locals are destroyed
        // in reverse order, so the variable outlives the window that shows it.
        short value = 0;
        rt::Window win(window("Search", {0, 0, 167, 40})
                           .add(button(kStartJob, "Next", {5, 5, 40, 12}))
                           .add(button(kStopJob, "Stop", {50, 5, 40, 12})));
        win.open();
        while (win.accept()) {
            switch (rt::EVENT()) {
                case rt::event::Accepted:
                    if (rt::FIELD() == kStartJob) {
                        // Number 0 asks for a free one. Buttons 1 and 2 are taken, so the bar
                        // becomes 3, and every later call must use the returned number.
                        bar = rt::CREATE(0, rt::ControlKind::Progress);
                        rt::setProp(bar, rt::prop::Xpos, 5);
                        rt::setProp(bar, rt::prop::Ypos, 28);
                        rt::setProp(bar, rt::prop::Width, 104);
                        rt::setProp(bar, rt::prop::Height, 7);
                        rt::setProp(bar, rt::prop::RangeLow, 0);
                        rt::setProp(bar, rt::prop::RangeHigh, 50);
                        rt::USE(bar, value);
                        // Shown only after position, size, range and variable are in place, so the
                        // bar never appears half set up.
                        rt::UNHIDE(bar);
                        // The timer starts last because the Timer branch displays the bar, which
                        // must exist by then.
                        win.setProp(0, rt::prop::Timer, 1);
                    }
                    if (rt::FIELD() == kStopJob) rt::DESTROY(bar);
                    break;
                case rt::event::Timer:
                    // Changing the variable does not redraw the bar, so DISPLAY follows. From 0 in
                    // steps of 10, the fifth tick reaches 50, the top of the range, and the timer
                    // is switched off there.
                    value += 10;
                    rt::DISPLAY(bar);
                    if (value >= 50) win.setProp(0, rt::prop::Timer, 0);
                    break;
                case rt::event::CloseWindow:
                    win.close();
                    break;
            }
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Search");
    ASSERT_TRUE(hl::press(win, kStartJob));
    // The test for 0 must come first: control 0 stands for the window itself, so without it the
    // property would be asked of the wrong thing.
    ASSERT_TRUE(hl::waitFor([&] { return bar != 0 && rt::getProp(win, bar, rt::prop::Value).num() == 50; }));
    EXPECT_EQ(bar.load(), kStopJob + 1) << "the next free number";
    EXPECT_EQ(rt::getProp(win, bar, rt::prop::Kind).num(), static_cast<long>(rt::ControlKind::Progress));
    EXPECT_FALSE(rt::getProp(win, bar, rt::prop::Hide).on());
    const int geometry[] = {rt::prop::Xpos, rt::prop::Ypos, rt::prop::Width, rt::prop::Height};
    const long expected[] = {5, 28, 104, 7};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rt::getProp(win, bar, geometry[i]).num(), expected[i]);
    EXPECT_EQ(rt::getProp(win, bar, rt::prop::RangeHigh).num(), 50);
    ASSERT_TRUE(hl::press(win, kStopJob));
    EXPECT_TRUE(hl::waitFor([&] { return !rt::hasControl(win, bar); }));
    rt::requestClose(t);
    rt::waitForAllThreads();
}

// ---- A child window switches the frame's toolbar and gets the buttons the frame forwards.

enum { kFirstNav = 2000, kLastNav = 2012, kChildList = 1 };

TEST_F(Windows, ChildWindowSwitchesTheFramesToolbarAndReceivesTheButtonsTheFrameForwards) {
    Log frameLog, childLog;
    // The frame's thread captures this by reference and starts before it is set. It is read only
    // when a button is pressed, and the test presses none until the second rt::start has returned.
    int childThread = 0;
    uitest::JoinOnExit join;
    const int frame = rt::start([&] {
        auto desc = window("Quillery", {0, 0, 479, 210}).application().status({-1, 60, 60, 40});
        rt::ControlDesc bar = toolbar({0, 0, 479, 16});
        for (int b = kFirstNav; b <= kLastNav; ++b)
            bar.add(button(b, "", {b - kFirstNav, 0, 14, 14}).disable());
        desc.add(bar);
        rt::Window win(desc);
        win.open();
        while (win.accept()) {
            frameLog.event();
            const int f = rt::FIELD();
            // The frame does nothing with the button itself. It passes the same event and number
            // on, so the child's loop sees Accepted 2008 as if the button were its own.
            if (rt::EVENT() == rt::event::Accepted && f >= kFirstNav && f <= kLastNav)
                rt::post(rt::event::Accepted, f, childThread);
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    childThread = rt::start([&] {
        rt::Window win(window("Browse", {0, 20, 300, 150}).child());
        win.open();
        // The child owns none of these buttons; the numbers reach the frame's toolbar from the
        // child's thread. The whole range is enabled first and three are taken back, leaving 2000
        // to 2002 off and 2003 to 2012 on. The reverse order would enable all thirteen.
        rt::ENABLE(kFirstNav, kLastNav);
        rt::DISABLE(kFirstNav, kFirstNav + 2);
        while (win.accept()) {
            childLog.event();
            // CloseDown has to end the loop as well: it is what the child gets when the frame
            // closes, and waitForAllThreads returns only after this thread has ended.
            if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
        }
    });
    const rt::WindowId frameWin = hl::waitForWindow(frame, "Quillery");
    ASSERT_NE(hl::waitForWindow(childThread, "Browse"), rt::WindowId{});
    // The window can be found as soon as it is open, before ENABLE and DISABLE have run. An idle
    // thread has passed both.
    ASSERT_TRUE(hl::waitIdle(childThread));
    EXPECT_TRUE(rt::getProp(frameWin, kFirstNav, rt::prop::Disable).on());
    EXPECT_FALSE(rt::getProp(frameWin, kFirstNav + 3, rt::prop::Disable).on());
    EXPECT_FALSE(rt::getProp(frameWin, kLastNav, rt::prop::Disable).on());
    EXPECT_FALSE(hl::press(frameWin, kFirstNav));
    ASSERT_TRUE(hl::press(frameWin, 2008));
    ASSERT_TRUE(hl::waitFor([&] { return !uitest::only(childLog.read(), {"Accepted 2008"}).empty(); }));
    rt::requestClose(frame);
    // Closing the frame sends CloseDown to the windows of every other thread.
    rt::waitForAllThreads();
    EXPECT_EQ(uitest::only(childLog.read(), {"CloseDown"}), std::vector<std::string>{"CloseDown"});
    // The press on the disabled 2000 reached not even the frame, so 2008 is the only Accepted in
    // its log.
    EXPECT_EQ(uitest::only(frameLog.read(), {"Accepted"}), std::vector<std::string>{"Accepted 2008"});
}

}  // namespace

namespace {

TEST_F(Windows, MovesAndStateChangesOfTheUserReachTheModelAndTheWindow) {
    Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Moved", {10, 10, 100, 60}).resizable().maxBox());
        win.open();
        while (win.accept()) {
            // Compares event numbers as a range, so moves and state changes are logged and opening
            // or focus events are left out.
            if (rt::EVENT() >= rt::event::Sized && rt::EVENT() <= rt::event::Restored) log.event();
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = hl::waitForWindow(t, "Moved");
    ASSERT_TRUE(hl::move(w, 30, 40));
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Xpos).num(), 30);
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Ypos).num(), 40);
    const struct {
        rt::input::WindowState state;
        bool maximized, minimized;
    } states[] = {
        {rt::input::WindowState::Maximized, true, false},
        {rt::input::WindowState::Minimized, false, true},
        {rt::input::WindowState::Normal, false, false},
    };
    // Each state is entered from the one before it, so the second round also checks that
    // minimizing clears Maximize.
    for (const auto& s : states) {
        ASSERT_TRUE(hl::setState(w, s.state));
        EXPECT_EQ(rt::getProp(w, 0, rt::prop::Maximize).on(), s.maximized);
        EXPECT_EQ(rt::getProp(w, 0, rt::prop::Iconize).on(), s.minimized);
    }
    // The properties can be read as soon as the headless call returns, but the events pass through
    // the window's loop and may lag. Four are due: one for the move and one for each state.
    ASSERT_TRUE(hl::waitFor([&] { return log.size() == 4; }));
    // eventName has no names for these events, so they appear as number and field, in the order
    // the user's actions caused them.
    EXPECT_EQ(log.read(), (std::vector<std::string>{"531 0", "532 0", "533 0", "534 0"}));
}

}  // namespace
