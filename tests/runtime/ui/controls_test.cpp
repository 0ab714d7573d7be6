// What controls give their variables, the keys of lists, and which windows take input.

#include <gtest/gtest.h>

#include "runtime/core/keys.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace rt::build;
using uitest::Log;
namespace hl = rt::headless;

class Controls : public uitest::UiTest {};

enum { kCheck = 1, kOption, kRadioA, kRadioB, kNumbers, kRadio1, kRadio2, kRadio3 };

TEST_F(Controls, CheckBoxesAndOptionsGiveTheirVariablesTheirOwnValues) {
    rt::Str<1> allowed = "N";
    rt::Str<1> method = "A";
    long filter = 1;
    Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(
            window("Options", {0, 0, 200, 100})
                .add(check(kCheck, " Allow reimport", {5, 5, 80, 10}).values("Y", "N").use(allowed))
                .add(option(kOption, " Method ", {5, 20, 90, 40})
                         .use(method)
                         .add(radio(kRadioA, " Directory", {10, 30, 70, 10}).value("A"))
                         .add(radio(kRadioB, " Files", {10, 42, 70, 10}).value("B")))
                .add(option(kNumbers, " Filter ", {100, 20, 90, 50})
                         .use(filter)
                         .add(radio(kRadio1, "All", {105, 30, 70, 10}))
                         .add(radio(kRadio2, "None", {105, 42, 70, 10}))
                         .add(radio(kRadio3, "Some", {105, 54, 70, 10}))));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Accepted)
                log.add(std::to_string(rt::FIELD()) + " " + allowed.str() + method.str() +
                        std::to_string(filter));
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Options");
    EXPECT_EQ(rt::getProp(win, kOption, rt::prop::Selected).num(), 1);
    EXPECT_EQ(rt::getProp(win, kNumbers, rt::prop::Selected).num(), 1);
    const struct {
        int pressed;
        const char* logged;  // the control accepted and the three variables after it
    } cases[] = {
        {kCheck, "1 YA1"},  {kCheck, "1 NA1"},  {kRadioB, "2 NB1"},
        {kRadio3, "5 NB3"}, {kRadioA, "2 NA3"}, {kCheck, "1 YA3"},
    };
    for (const auto& c : cases) {
        const std::size_t before = log.size();
        ASSERT_TRUE(hl::press(win, c.pressed));
        ASSERT_TRUE(hl::waitFor([&] { return log.size() == before + 1; }));
        EXPECT_EQ(log.read().back(), c.logged);
    }
    EXPECT_EQ(rt::getProp(win, kNumbers, rt::prop::Selected).num(), 3);
    EXPECT_EQ(rt::getProp(win, kCheck, rt::prop::Value).text(), "Y");
    rt::requestClose(t);
    rt::waitForAllThreads();
}

TEST_F(Controls, ListKeysScrollALoadedPageAlertAndLocate) {
    constexpr int kList = 1;
    Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Browse", {0, 0, 200, 100})
                           .add(list(kList, {4, 4, 190, 90}, "100L~Subject~@s50@")
                                    .from("one|two|three")
                                    .imm()
                                    .alert(rt::key::kDelete)
                                    .alert(rt::key::shift('D'))));
        win.open();
        while (win.accept()) {
            if (rt::FIELD() == kList)
                log.add(uitest::eventName(rt::EVENT(), rt::FIELD()) + " " + std::to_string(rt::KEYCODE()));
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Browse");
    const int keys[] = {rt::key::kDown,   rt::key::kPageDown,  rt::key::kCtrlHome,
                        rt::key::kDelete, rt::key::shift('D'), 'A',
                        rt::key::kEnter};
    for (int k : keys) ASSERT_TRUE(hl::pressKey(win, kList, k));
    ASSERT_TRUE(hl::waitFor([&] { return log.size() == 7; }));
    EXPECT_EQ(log.read(), (std::vector<std::string>{
                              "4 1 40",          // scroll down
                              "6 1 34",          // page down
                              "7 1 548",         // to the top
                              "AlertKey 1 46",   // Delete
                              "AlertKey 1 324",  // Shift+D
                              "9 1 65",          // a locator character
                              "Accepted 1 13",
                          }));
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::Selected).num(), 1)
        << "the program scrolls a loaded page itself";
    rt::requestClose(t);
    rt::waitForAllThreads();
}

TEST_F(Controls, EscIsTheCloseRequestUnlessTheWindowAlertsIt) {
    constexpr int kEntry = 1;
    for (const bool alerted : {false, true}) {
        SCOPED_TRACE(alerted);
        Log log;
        uitest::JoinOnExit join;
        const int t = rt::start([&] {
            rt::WindowDesc desc = window("Form", {0, 0, 100, 40}).add(entry(kEntry, {4, 4, 60, 10}));
            if (alerted) desc.alert(rt::key::kEsc);
            rt::Window win(desc);
            win.open();
            while (win.accept()) {
                if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::AlertKey) {
                    log.add(uitest::eventName(rt::EVENT(), rt::FIELD()) + " " +
                            std::to_string(rt::KEYCODE()));
                    win.close();
                }
            }
        });
        const rt::WindowId win = hl::waitForWindow(t, "Form");
        ASSERT_TRUE(hl::pressKey(win, kEntry, rt::key::kEsc));
        rt::waitForAllThreads();
        EXPECT_EQ(log.read(), std::vector<std::string>{alerted ? "AlertKey 1 27" : "CloseWindow 27"});
    }
}

TEST_F(Controls, SpinBoxHoldsATypedNumberToItsRange) {
    constexpr int kSpin = 1;
    const struct {
        const char* picture;
        long low, high;
        const char* typed;
        const char* shown;  // the spin box's text afterwards
        long value;         // its variable's
    } cases[] = {
        {"", 1, 50, "75", "50", 50},         {"", 1, 50, "-3", "1", 1},
        {"", 1, 50, "20", "20", 20},         {"@n3", 10, 200, "5", "10", 10},
        {"@n3", 10, 200, "999", "200", 200}, {"@n3", 10, 200, "", "0", 0},  // cleared: nothing to hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
        long value = 30;
        Log log;
        uitest::JoinOnExit join;
        const int t = rt::start([&] {
            rt::Window win(window("Spin", {0, 0, 100, 40})
                               .add(spin(kSpin, {4, 4, 40, 10}, c.picture, c.low, c.high).use(value)));
            win.open();
            while (win.accept()) {
                if (rt::EVENT() == rt::event::Accepted) log.add(std::to_string(value));
                if (rt::EVENT() == rt::event::CloseWindow) win.close();
            }
        });
        const rt::WindowId win = hl::waitForWindow(t, "Spin");
        ASSERT_TRUE(hl::type(win, kSpin, c.typed));
        ASSERT_TRUE(hl::waitFor([&] { return log.size() == 1; }));
        EXPECT_EQ(log.read()[0], std::to_string(c.value));
        EXPECT_EQ(rt::getProp(win, kSpin, rt::prop::Value).text(), c.shown);
        rt::requestClose(t);
        rt::waitForAllThreads();
    }
}

TEST_F(Controls, ModalAndHiddenWindowsAndTheMinimumSize) {
    constexpr int kButton = 1;
    Log hiddenLog;
    uitest::JoinOnExit join;
    auto plain = [](const char* title) {
        return [title] {
            rt::Window win(window(title, {0, 0, 100, 50}).add(button(kButton, "OK", {5, 5, 30, 12})));
            win.open();
            while (win.accept())
                if (rt::EVENT() == rt::event::CloseWindow) win.close();
        };
    };
    const int mainThread = rt::start(plain("Main"));
    const int hidden = rt::start([&] {
        rt::Window win(
            window("Unattended", {0, 0, 100, 50}).hide().add(button(kButton, "OK", {5, 5, 30, 12})));
        win.open();
        while (win.accept()) {
            hiddenLog.event();
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId mainWin = hl::waitForWindow(mainThread, "Main");
    const rt::WindowId hiddenWin = hl::waitForWindow(hidden, "Unattended");
    EXPECT_EQ(rt::activeWindow(), mainWin) << "a hidden window is never the active one";
    EXPECT_FALSE(hl::press(hiddenWin, kButton));
    ASSERT_TRUE(rt::post(1400, 0, hidden));
    ASSERT_TRUE(hl::waitFor([&] { return !uitest::only(hiddenLog.read(), {"1400"}).empty(); }));

    const int modal = rt::start([] {
        rt::Window win(window("Warning", {0, 0, 100, 50}).modal().minSize(80, 40));
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
    });
    const rt::WindowId modalWin = hl::waitForWindow(modal, "Warning");
    EXPECT_FALSE(hl::press(mainWin, kButton)) << "behind a modal window";
    ASSERT_TRUE(hl::resize(modalWin, 50, 60));
    EXPECT_EQ(rt::getProp(modalWin, 0, rt::prop::Width).num(), 80);
    EXPECT_EQ(rt::getProp(modalWin, 0, rt::prop::Height).num(), 60);
    ASSERT_TRUE(hl::closeBox(modalWin));
    ASSERT_TRUE(hl::waitFor([&] { return !rt::isOpen(modalWin); }));
    EXPECT_TRUE(hl::press(mainWin, kButton));
    rt::requestClose(mainThread);
    rt::requestClose(hidden);
    rt::waitForAllThreads();
}

}  // namespace
