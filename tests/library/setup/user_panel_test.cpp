// The preferences: what each display form stores, the directories' rules, and the window's close
// without storing, driven headless.

#include "library/setup/user_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/setup_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/library/tables/task_support.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace qy::setup;
namespace hl = rt::headless;

// Drives the preferences twice over: directly, through LoadPreferences, a changed Preferences
// record and StorePreferences, and through the UserPanel window on its own thread in the headless
// runtime. Either way the result is judged by reading the numbered settings back after a fresh
// load, with two small readers that differ in the Konfig action they use, 3 or 8. The tests share
// the settings store and the global Mem, so a stored value must be reloaded before it is compared.
// Window tests wait for the thread to be idle between steps and for the panel's name to leave the
// registry before they read or open again.
std::int32_t general(std::uint8_t item) {
    std::int32_t v = 0;
    Konfig(3, item, v);
    return v;
}
std::int32_t display(std::uint8_t item) {
    std::int32_t v = 0;
    Konfig(8, item, v);
    return v;
}

class UserPanelTest : public dblisttest::DatabaseListTest {
  protected:
    // What the store holds, loaded afresh.
    static void reload() {
        // Both loads are needed before a read-back: without them a comparison could see values
        // still in memory instead of those that were stored. A failing ASSERT here leaves this
        // helper, not the calling test.
        ASSERT_EQ(Konfig(1), 1);
        ASSERT_EQ(Konfig(6), 1);
    }
    bool store(Preferences& p) {
        std::string why;
        // The reason is collected in a fresh string, so why_ cannot still hold the text of an
        // earlier refusal. Tests print it when a store that should succeed fails, and check that
        // it is filled when one is refused.
        const bool ok = StorePreferences(p, why);
        why_ = why;
        return ok;
    }
    std::string why_;
};

TEST_F(UserPanelTest, EachDisplayFormStoresItsNumber) {
    Preferences p;
    LoadPreferences(p);
    EXPECT_EQ(p.dateText.str(), "Windows setting");  // the defaults: 17 and 7
    EXPECT_EQ(p.timeText.str(), "Windows setting");
    EXPECT_DOUBLE_EQ(p.delay, 1.5);
    EXPECT_EQ(p.openMaximized, 1);  // item 42 is 0
    EXPECT_EQ(p.typeName.str(), "WinCIM");

    struct Case {
        const char* date;
        std::int32_t dateNumber;
        const char* time;
        std::int32_t timeNumber;
        double delay;
        // Tenths of the entry's value, rounded: 2.5 gives 25 and 9.99 gives 100, where cutting off
        // would give 99. An entry of 0.0 does not come back as 0 but as 15, the same as the
        // default 1.5.
        std::int32_t delayStored;  // as the next load gives it
        std::uint8_t tips;
        // On is 1 and off is 2, so an unticked box is not stored as 0.
        std::int32_t tipsStored;
        std::uint8_t maximized;
        // The opposite of the tick: opening maximized stores 0, not doing so stores 1.
        std::int32_t item42;
    } cases[] = {
        {"mm-dd-yyyy", 2, "hh:mm", 1, 1.0, 10, 1, 1, 1, 0},
        {"dd-mm-yyyy", 6, "hh:mmXM", 3, 0.0, 15, 0, 2, 0, 1},  // 0.00 reloads as 15
        {"yyyy-mm-dd", 10, "Windows setting", 7, 9.99, 100, 1, 1, 1, 0},
        {"Windows setting", 17, "hh:mm", 1, 2.5, 25, 0, 2, 0, 1},
    };
    // The cases run on one store, each loading what the one before it left. The last one must stay
    // the "Windows setting" case, because the check after the loop expects 17 as the loaded date
    // number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        LoadPreferences(p);
        p.dateText = c.date;
        p.timeText = c.time;
        p.delay = c.delay;
        p.showTips = c.tips;
        p.openMaximized = c.maximized;
        p.messageTab = "By Sender";
        p.mailTab = "By MailPartner";
        p.treeFormat = "SenderName MsgDate MsgNumber";
        p.typeName = "Unix Mail";
        p.speeds[4] = 7;
        // Times count hundredths of a second from midnight, plus one: 360001 is 1 * 360000 + 1,
        // which is 01:00, and 720001 is 02:00.
        p.taskFrom = 360001;
        p.taskTo = 720001;
        ASSERT_TRUE(store(p)) << why_;
        reload();
        EXPECT_EQ(general(10), c.dateNumber);
        EXPECT_EQ(general(13), c.timeNumber);
        EXPECT_EQ(general(3), c.delayStored);
        EXPECT_EQ(general(2), c.tipsStored);
        EXPECT_EQ(display(42), c.item42);
        // The two tab names become 4 and 3, and the tree format text becomes 5: the texts are
        // looked up and their numbers stored, as with the date.
        EXPECT_EQ(display(38), 4);
        EXPECT_EQ(display(39), 3);
        EXPECT_EQ(general(16), 5);
        // Element 4 of speeds lands in display item 30.
        EXPECT_EQ(display(30), 7);
        EXPECT_EQ(display(46), 360001);
        EXPECT_EQ(display(47), 720001);
        EXPECT_NE(general(12), 17);
    }
    // A text that is in no list keeps the loaded number.
    LoadPreferences(p);
    // The load just before put 17 behind the text, from the last case of the loop. The store must
    // still succeed with an unknown text, and the number must come back as 17 rather than as 0 or
    // an error.
    p.dateText = "nonsense";
    ASSERT_TRUE(store(p));
    reload();
    EXPECT_EQ(general(10), 17);
}

// The format numbers mean: 1 name alone, 2 number, 3 date, 4 number then date, 5 date then number.
// The second value is the date's stored number, so 2 gives 12-06-1995, 6 gives 06-12-1995 and 10
// gives 1995-12-06 for the same day.
TEST(SampleTree, EachFormatShowsNumberAndDateInItsOrder) {
    struct Case {
        std::int32_t format, date;
        const char* white;
        const char* black;
    } cases[] = {
        {1, 10, "Mr White", "Mr Black"},
        {2, 10, "Mr White 123456", "Mr Black 123459"},
        {3, 10, "Mr White 1995-12-06", "Mr Black 1995-12-09"},
        {4, 2, "Mr White 123456 12-06-1995", "Mr Black 123459 12-09-1995"},
        {5, 6, "Mr White 06-12-1995 123456", "Mr Black 09-12-1995 123459"},
    };
    // One queue serves the five cases, so BuildSampleTree has to replace its rows: if it appended,
    // the second case would find 10 records instead of 5.
    rt::Queue<SampleTreeRow> tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.white);
        BuildSampleTree(tree, c.format, c.date);
        ASSERT_EQ(tree.records(), 5u);
        // The queue counts from 1. Row 1 is a root with no text and an icon of its own; the
        // senders follow in rows 2 to 5.
        EXPECT_EQ(tree[1].TEXT.str(), "");
        EXPECT_EQ(tree[1].ICON, 1);
        EXPECT_EQ(tree[2].TEXT.str(), c.white);
        EXPECT_EQ(tree[5].TEXT.str(), c.black);
        // Level equals row number, so the sample is a single chain of replies five levels deep,
        // not a list of siblings.
        for (std::size_t i = 1; i <= 5; ++i) {
            EXPECT_EQ(tree[i].LEVEL, static_cast<std::int32_t>(i)) << "each row a level deeper";
            if (i > 1) {
                EXPECT_EQ(tree[i].ICON, 2);
            }
        }
    }
}

// The window is opened three times: changed and closed without OK, changed and closed with OK,
// then opened again to see what was kept. The first part proves that the previews work from
// unsaved values, since the store still holds the defaults afterwards.
TEST_F(UserPanelTest, PreviewsFollowEachChoiceAndOnlyOkStoresThem) {
    tasktest::Frame frame;
    // Hands back the window and writes the thread number into the caller's variable. The wait for
    // idle matters because the previews are read right after opening.
    const auto open = [](int& thread) {
        thread = rt::start(UserPanel);
        const rt::WindowId win = hl::waitForWindow(thread, "Changing program setup");
        EXPECT_TRUE(hl::waitIdle(thread));
        return win;
    };
    const auto closeAndWait = [](int thread) {
        // The request returns before the panel has ended, so the test waits until its name is no
        // longer registered. Reading the store or opening the panel again earlier would race with
        // the closing thread.
        rt::requestClose(thread);
        ASSERT_TRUE(hl::waitFor([] { return TmGetId("UserPanel") == 0; }));
    };
    int thread = 0;
    rt::WindowId win = open(thread);
    ASSERT_NE(win, rt::WindowId{});
    // These helpers hold win and thread by reference, so the same lambdas serve the second and
    // third opening once win and thread are assigned anew.
    const auto num = [&](int feq, int prop) { return rt::getProp(win, feq, prop).num(); };
    const auto text = [&](int feq, int prop) { return rt::getProp(win, feq, prop).text(); };
    // An ASSERT inside a lambda leaves the lambda alone, so after a failed step the test goes on
    // and later checks may fail as well.
    const auto act = [&](auto&& step) {
        ASSERT_TRUE(step());
        ASSERT_TRUE(hl::waitIdle(thread));
    };
    const auto tab = [&](int sheet, int t) { act([&] { return hl::chooseTab(win, sheet, t); }); };
    const auto press = [&](int feq) { act([&] { return hl::press(win, feq); }); };
    const auto choose = [&](int feq, int row) { act([&] { return hl::chooseRow(win, feq, row); }); };
    // Counts from 0, while chooseRow counts from 1 and the tree's own queue too: treeRow(1) is the
    // tree's second row, Mr White.
    const auto treeRow = [&](std::size_t i) { return rt::listRows(win, kUpTreeSample).at(i).cells.at(0); };

    // At opening the previews show what is stored: the defaults.
    EXPECT_EQ(num(kUpTabDefaults, rt::prop::FontColor), 255);
    EXPECT_EQ(num(kUpSampleTab1, rt::prop::FontColor), 255);
    // The tab colour belongs to the current tab of a sheet; a tab that is not current has no
    // colour of its own.
    EXPECT_EQ(num(kUpSampleTab2, rt::prop::FontColor), rt::color::None);
    // 12632256 is 0xC0C0C0, and the same value is expected on the tasks text, which shares the
    // read-only colour.
    EXPECT_EQ(num(kUpReadOnlySample, rt::prop::Color), 12632256);
    EXPECT_EQ(num(kUpTasksText, rt::prop::Color), 12632256);
    EXPECT_EQ(num(kUpKeepLine, rt::prop::FontColor), 8388608);
    EXPECT_EQ(num(kUpDeleteLine, rt::prop::FontColor), 255);
    EXPECT_EQ(text(kUpListSample, rt::prop::FontName), "Arial");
    EXPECT_EQ(num(kUpDate, rt::prop::FontSize), 8) << "the entry font on the window's drop lists";
    ASSERT_EQ(rt::listRows(win, kUpTreeSample).size(), 5u);
    // Tree format 2, the default, gives name and number without a date.
    EXPECT_EQ(treeRow(1).text, "Mr White 123456");
    EXPECT_EQ(treeRow(0).icon, 1);
    EXPECT_EQ(treeRow(4).icon, 2);
    EXPECT_EQ(treeRow(4).level, 5);

    tab(kUpSheet, kUpTabColors);
    EXPECT_EQ(num(kUpTabColors, rt::prop::FontColor), 255);
    EXPECT_EQ(num(kUpTabDefaults, rt::prop::FontColor), rt::color::None) << "the tab left";
    // The dialog's answer is laid ready before the button is pressed, because the press opens the
    // dialog and then waits for the thread to be idle.
    hl::answerColorDialog(0x00AA00);
    press(kUpTabColorButton);
    EXPECT_EQ(num(kUpSampleTab1, rt::prop::FontColor), 0x00AA00);
    // The new colour must move with the sample sheet's current tab: sample tab 3 gets it and
    // sample tab 1 goes back to none.
    tab(kUpSampleSheet, kUpSampleTab3);
    EXPECT_EQ(num(kUpSampleTab3, rt::prop::FontColor), 0x00AA00);
    EXPECT_EQ(num(kUpSampleTab1, rt::prop::FontColor), rt::color::None);
    struct ColorCase {
        int button;
        long colour;
        int preview, prop;
    } colours[] = {
        {kUpReadOnlyButton, 0xEEDDCC, kUpReadOnlySample, rt::prop::Color},
        {kUpKeepButton, 0x123456, kUpKeepLine, rt::prop::FontColor},
        {kUpDeleteButton, 0x654321, kUpDeleteLine, rt::prop::FontColor},
    };
    for (const ColorCase& c : colours) {
        hl::answerColorDialog(c.colour);
        press(c.button);
        EXPECT_EQ(num(c.preview, c.prop), c.colour) << c.button;
    }
    // The read-only button was tested against one sample in the loop; this control shows that the
    // choice reaches other previews too.
    EXPECT_EQ(num(kUpIndexText, rt::prop::Color), 0xEEDDCC) << "every read-only preview";

    tab(kUpSheet, kUpTabFonts);
    struct FontCase {
        int button;
        const char* face;
        long size;
        // A list, because one font can reach several controls. The entry font changes its sample,
        // the keep line and live entries of the window such as the date drop list.
        std::vector<int> previews;
    } fonts[] = {
        {kUpListFontButton, "Courier New", 11, {kUpListSample}},
        {kUpTreeFontButton, "Times", 9, {kUpTreeSample}},
        {kUpEntryFontButton, "Verdana", 10, {kUpEntrySample, kUpKeepLine, kUpDate, kUpDelay, kUpDefaultDb}},
        {kUpTextFontButton, "Georgia", 14, {kUpTextSample}},
    };
    for (const FontCase& f : fonts) {
        hl::answerFontDialog(rt::FontChoice{f.face, f.size});
        press(f.button);
        for (int feq : f.previews) {
            EXPECT_EQ(text(feq, rt::prop::FontName), f.face) << feq;
            EXPECT_EQ(num(feq, rt::prop::FontSize), f.size) << feq;
        }
    }
    // The list font was set first and the entry font later, so checking after the loop would
    // reveal an entry font that also overwrote the list sample.
    EXPECT_EQ(text(kUpListSample, rt::prop::FontName), "Courier New") << "the entry font stays off the list";

    tab(kUpSheet, kUpTabTree);
    choose(kUpTreeFormat, 5);  // "SenderName MsgDate MsgNumber"
    tab(kUpSheet, kUpTabMisc);
    // Row 3 of the drop list, though the number stored for this text is 10. The sample tree sits
    // with another tab's choices, yet has to follow the date chosen here at once.
    choose(kUpDate, 3);  // "yyyy-mm-dd"
    EXPECT_EQ(treeRow(1).text, "Mr White 1995-12-06 123456");
    EXPECT_EQ(treeRow(3).text, "Mr Brown 1995-12-07 123458");

    // Escape: nothing of it is stored.
    closeAndWait(thread);
    reload();
    // Items 22 to 25 hold the tab, read-only, keep and delete colours, still at their defaults
    // although four colour dialogs were answered.
    for (auto [item, colour] : {std::pair{22, 255}, {23, 12632256}, {24, 8388608}, {25, 255}})
        EXPECT_EQ(display(static_cast<std::uint8_t>(item)), colour) << item;
    EXPECT_EQ(general(10), 17);
    EXPECT_EQ(general(16), 2);
    PrefFont stored;
    // Item 33 is the list font, a number and a text read in one call: the size and the face.
    Konfig(8, 33, stored.size, stored.face);
    EXPECT_EQ(stored.face.str(), "Arial");
    EXPECT_EQ(stored.size, 8);

    // OK stores what the previews showed, and the next opening shows it.
    win = open(thread);
    tab(kUpSheet, kUpTabColors);
    hl::answerColorDialog(0x00AA00);
    press(kUpTabColorButton);
    tab(kUpSheet, kUpTabFonts);
    hl::answerFontDialog(rt::FontChoice{"Courier New", 11});
    press(kUpListFontButton);
    // Pressed directly instead of through the helper, which would wait for idle on a thread that
    // OK is about to end.
    ASSERT_TRUE(hl::press(win, kUpOk));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("UserPanel") == 0; }));
    reload();
    EXPECT_EQ(display(22), 0x00AA00);
    Konfig(8, 33, stored.size, stored.face);
    EXPECT_EQ(stored.face.str(), "Courier New");
    EXPECT_EQ(stored.size, 11);
    win = open(thread);
    EXPECT_EQ(num(kUpTabDefaults, rt::prop::FontColor), 0x00AA00);
    EXPECT_EQ(text(kUpListSample, rt::prop::FontName), "Courier New");
    closeAndWait(thread);
}

// A From of 0 sets no limit; otherwise From may not lie after To, so a period across midnight is
// refused. 7920001 is 22 * 360000 + 1, or 22:00, and 2160001 is 6 * 360000 + 1, or 06:00.
TEST_F(UserPanelTest, TheTaskPeriodRule) {
    EXPECT_TRUE(TaskPeriodAccepted(0, 0));
    EXPECT_TRUE(TaskPeriodAccepted(0, 2160001));         // no From: any To
    EXPECT_FALSE(TaskPeriodAccepted(7920001, 2160001));  // 22:00 to 06:00
    EXPECT_TRUE(TaskPeriodAccepted(2160001, 7920001));
}

TEST_F(UserPanelTest, ANewDataDirectoryIsMadeAndTakenAtOnce) {
    Preferences p;
    LoadPreferences(p);
    // Neither level exists beforehand, so the store has to make the parent as well as the
    // directory itself.
    p.fileDir = sys("newdata/below");
    ASSERT_TRUE(store(p)) << why_;
    EXPECT_TRUE(std::filesystem::is_directory(os("newdata/below")));
    // Read without a reload: the running program must work with the new directory as soon as the
    // store returns.
    EXPECT_EQ(Mem.FileDir.str(), sys("newdata/below"));
    rt::Str<100> stored;
    AutoPath(3, 18, stored);
    EXPECT_EQ(stored.str(), sys("newdata/below"));
}

TEST_F(UserPanelTest, ABadDirectoryStoresNothing) {
    // An ordinary file, so that "afile/below" cannot become a directory.
    std::ofstream(os("afile")) << "x";
    struct Case {
        const char* what;
        std::string dir;
    } cases[] = {
        {"empty", ""},
        {"relative", "some/where"},
        {"too long", sys(std::string(120, 'd'))},
        {"cannot be made", sys("afile/below")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preferences p;
        LoadPreferences(p);
        const std::string before = Mem.TempDir.str();
        p.tempDir = c.dir;
        // A valid change beside the bad directory. If the store wrote items one by one before
        // checking the directories, the date number would become 10 instead of staying 17.
        p.dateText = "yyyy-mm-dd";
        EXPECT_FALSE(store(p));
        EXPECT_FALSE(why_.empty());
        reload();
        EXPECT_EQ(general(10), 17);
        EXPECT_EQ(Mem.TempDir.str(), before);
    }
}

TEST_F(UserPanelTest, TheWindowsTipsFollowTheSettingButTheMailDatabaseListKeepsItsOwn) {
    tasktest::Frame frame;
    for (std::int32_t item2 : {1, 2}) {
        SCOPED_TRACE(item2);
        // Action 2 writes an item. It is set before the window opens, and each pass starts a new
        // panel to see its effect.
        Konfig(2, 2, item2);
        const int thread = rt::start(UserPanel);
        const rt::WindowId win = hl::waitForWindow(thread, "Changing program setup");
        ASSERT_NE(win, rt::WindowId{});
        ASSERT_TRUE(hl::waitIdle(thread));
        // Gathers the controls that have a tip, so that the pass with tips off can demand exactly
        // one, the mail database list, and name any other by its number.
        std::vector<int> tipped;
        for (int feq : rt::controls(win))
            if (!rt::getProp(win, feq, rt::prop::Tip).empty()) tipped.push_back(feq);
        EXPECT_EQ(rt::getProp(win, kUpMailDb, rt::prop::Tip).text(),
                  "Default mail database to show in the ImportWizard");
        if (item2 == 1) {
            EXPECT_EQ(rt::getProp(win, kUpOk, rt::prop::Tip).text(), "Save changes");
            EXPECT_EQ(rt::getProp(win, kUpShowTips, rt::prop::Tip).text(),
                      "Should tool tips be shown or not?");
            EXPECT_GT(tipped.size(), 30u);
        } else {
            EXPECT_EQ(tipped, std::vector<int>{kUpMailDb});
        }
        rt::requestClose(thread);
        ASSERT_TRUE(hl::waitFor([] { return TmGetId("UserPanel") == 0; }));
    }
    // Puts tips back on, since the loop ends with the value 2.
    std::int32_t on = 1;
    Konfig(2, 2, on);
}

TEST_F(UserPanelTest, EscapeStoresNothingButTellsTheFrameAndResetStays) {
    tasktest::Frame frame;
    ASSERT_EQ(frame.thread(), 1);
    // A position that is easy to recognise is written for window 4 first, so that the reset can be
    // noticed later.
    WindowPosition moved{};
    moved.left = 77;
    moved.top = 66;
    ASSERT_EQ(WindowPos(2, 4, moved), 1);
    const int thread = rt::start(UserPanel);
    const rt::WindowId win = hl::waitForWindow(thread, "Changing program setup");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(hl::waitIdle(thread));
    const int sheet = uitest::control(win, "", rt::ControlKind::Sheet);
    ASSERT_TRUE(hl::chooseTab(win, sheet, uitest::control(win, " Miscellaneous ")));
    ASSERT_TRUE(hl::waitIdle(thread));
    const int reset = uitest::control(win, "Reset defaults");
    // The reset acts when pressed and does not wait for OK, which is why the position is changed
    // even though the window is closed without storing.
    ASSERT_TRUE(hl::press(win, reset));
    ASSERT_TRUE(hl::waitIdle(thread));
    // A cancelled directory dialog keeps the entry.
    ASSERT_TRUE(hl::chooseTab(win, sheet, uitest::control(win, " Directories ")));
    ASSERT_TRUE(hl::waitIdle(thread));
    // The button beside the entry that shows the temporary directory.
    int tempButton = -1;
    // Takes the first "..." button whose preceding control shows the temporary directory. This
    // relies on an entry and its button having neighbouring numbers; -1 means none was found yet.
    for (int feq : rt::controls(win))
        if (tempButton < 0 && rt::getProp(win, feq, rt::prop::Text).text() == "..." &&
            rt::CLIP(rt::getProp(win, feq - 1, rt::prop::Value).text()) == Mem.TempDir.str())
            tempButton = feq;
    ASSERT_GT(tempButton, 0);
    ASSERT_TRUE(hl::press(win, tempButton));
    rt::WindowId dialog{};
    // The dialog runs on the same thread, so it is recognised by the top window changing; the
    // condition keeps the new window while it tests for it.
    ASSERT_TRUE(hl::waitFor([&] { return (dialog = rt::topWindow(thread)) != win; }));
    ASSERT_TRUE(hl::waitIdle(thread));
    ASSERT_TRUE(hl::press(dialog, qy::setup::kDsCancel));
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread) == win; }));
    ASSERT_TRUE(hl::waitIdle(thread));
    EXPECT_EQ(rt::CLIP(rt::getProp(win, tempButton - 1, rt::prop::Value).text()), Mem.TempDir.str());

    rt::requestClose(thread);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("UserPanel") == 0; }));
    const std::vector<int> events = frame.take();
    // The frame must hear of the closing exactly once, even when nothing was stored.
    EXPECT_EQ(std::count(events.begin(), events.end(), EVENT::ToolClosed), 1);
    WindowPosition now{};
    WindowPos(3, 4, now);
    EXPECT_NE(now.left, 77);     // reset, though nothing was stored
    EXPECT_EQ(NextTask(13), 0);  // the open-job count is down again
}

}  // namespace
