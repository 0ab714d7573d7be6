// Message boxes, popup menus and the desktop's other services, answered headless.

#include "runtime/ui/dialogs.h"

#include <gtest/gtest.h>

#include "tests/runtime/ui/ui_support.h"

namespace {

namespace hl = rt::headless;

class Dialogs : public uitest::UiTest {};

TEST_F(Dialogs, MessageBoxShowsItsTextAndButtonsAndAnswersWithTheButtonChosen) {
    struct Case {
        const char* name;
        std::optional<int> scripted;
        int buttons;
        int defaultButton;
        int answer;
        int shownDefault;
    };
    const Case cases[] = {
        {"ScriptedAnswer", rt::button::Yes, rt::button::Yes | rt::button::No, rt::button::No, rt::button::Yes,
         rt::button::No},
        {"NoScriptTakesTheDefault", std::nullopt, rt::button::Yes | rt::button::No, rt::button::No,
         rt::button::No, rt::button::No},
        {"AButtonTheBoxHasNotIsNoAnswer", rt::button::Retry, rt::button::Ok | rt::button::Cancel,
         rt::button::Cancel, rt::button::Cancel, rt::button::Cancel},
        {"WithoutADefaultTheFirstButtonIsIt", std::nullopt, rt::button::Ok | rt::button::Cancel, 0,
         rt::button::Ok, rt::button::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        if (c.scripted) hl::answerMessageBox(*c.scripted);
        int answer = 0;
        const int t = rt::start([&] {
            rt::Window win(rt::build::window("Import", {0, 0, 100, 50}));
            win.open();
            answer = rt::MESSAGE("You May NOT Exit until Indexing Is Done.|This is to Avoid Corruption.",
                                 "Exit Not Allowed", rt::icon::Exclamation, c.buttons, c.defaultButton);
        });
        rt::waitForAllThreads();
        EXPECT_EQ(answer, c.answer);
        const auto boxes = hl::messageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        const rt::MessageBoxRequest& box = boxes[0].box;
        EXPECT_EQ(box.title, "Exit Not Allowed");
        EXPECT_EQ(box.lines(), (std::vector<std::string>{"You May NOT Exit until Indexing Is Done.",
                                                         "This is to Avoid Corruption."}));
        EXPECT_EQ(box.icon, rt::icon::Exclamation);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.defaultButton, c.shownDefault);
        EXPECT_EQ(box.thread, t);
        EXPECT_NE(box.owner, rt::WindowId{});
        EXPECT_EQ(boxes[0].answer, c.answer);
    }
}

TEST_F(Dialogs, MessageBoxTextBreaksAtBarsAndAtCarriageReturnLineFeeds) {
    rt::MessageBoxRequest r;
    r.text = "The record has just been changed by another user!\r\nTry again!";
    EXPECT_EQ(r.lines(),
              (std::vector<std::string>{"The record has just been changed by another user!", "Try again!"}));
    r.text = "one line";
    EXPECT_EQ(r.lines(), std::vector<std::string>{"one line"});
}

TEST_F(Dialogs, PopupMenuReturnsTheChoiceCountingNoSeparators) {
    struct Case {
        const char* name;
        const char* menu;
        std::optional<int> scripted;
        int answer;
    };
    const Case cases[] = {
        {"FirstItem", "Topics|Attach Topics|Classify Message sets", 1, 1},
        {"ItemAfterASeparator", "Allow import|Disallow import|-|Change database name", 3, 3},
        {"Dismissed", "Allow import|Disallow import", std::nullopt, 0},
        {"DisabledItemCannotBeChosen", "Allow import|~Disallow import", 2, 0},
        {"NoSuchItem", "Allow import|Disallow import", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        if (c.scripted) hl::answerPopup(*c.scripted);
        EXPECT_EQ(rt::POPUP(c.menu), c.answer);
        ASSERT_EQ(hl::popups().size(), 1u);
        EXPECT_EQ(hl::popups()[0].menu.menu, c.menu);
    }
    const auto items = hl::popups()[0].menu.items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, "Disallow import");
}

TEST_F(Dialogs, PopupItemsKeepTheirTextsAndMarks) {
    rt::POPUP("+Allow import|~Disallow import|-|Change database name");
    const auto items = hl::popups().at(0).menu.items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Allow import");
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].enabled);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].choice, 3);
}

TEST_F(Dialogs, ColourFontAndPrinterDialogsChangeOnlyWhatWasChosen) {
    long colour = rt::color::Yellow;
    EXPECT_FALSE(rt::COLORDIALOG("Choose Keep status color", colour));
    EXPECT_EQ(colour, rt::color::Yellow);
    hl::answerColorDialog(rt::color::Green);
    EXPECT_TRUE(rt::COLORDIALOG("Choose Delete status color", colour));
    EXPECT_EQ(colour, rt::color::Green);
    ASSERT_EQ(hl::colorDialogs().size(), 2u);
    EXPECT_EQ(hl::colorDialogs()[1].title, "Choose Delete status color");
    EXPECT_EQ(hl::colorDialogs()[1].color, rt::color::Yellow) << "the dialog opens at the old colour";

    rt::FontChoice font{"MS Sans Serif", 8, rt::color::None, 0};
    hl::answerFontDialog(rt::FontChoice{"Arial", 10, rt::color::Black, rt::font::Bold});
    EXPECT_TRUE(rt::FONTDIALOG("Choose ListBox font type and size", font));
    EXPECT_EQ(font, (rt::FontChoice{"Arial", 10, rt::color::Black, rt::font::Bold}));

    EXPECT_FALSE(rt::PRINTERDIALOG());
    hl::answerPrinterDialog(true);
    EXPECT_TRUE(rt::PRINTERDIALOG("Setup printer"));
    EXPECT_EQ(hl::printerDialogs().size(), 2u);
}

TEST_F(Dialogs, ClipboardCursorSoundsAndHelpReachTheBackend) {
    hl::putOnClipboard("from elsewhere");
    EXPECT_EQ(rt::CLIPBOARD(), "from elsewhere");
    rt::SETCLIPBOARD("Subject: Hello");
    EXPECT_EQ(hl::clipboard(), "Subject: Hello");

    rt::SETCURSOR(rt::cursor::Wait);
    EXPECT_EQ(rt::getProp(rt::kSystem, 0, rt::prop::Cursor).text(), rt::cursor::Wait);
    rt::SETCURSOR();
    EXPECT_EQ(rt::getProp(rt::kSystem, 0, rt::prop::Cursor).text(), "");

    rt::BEEP(rt::beep::Asterisk);
    rt::BEEP();
    EXPECT_EQ(hl::beeps(), (std::vector<int>{rt::beep::Asterisk, rt::beep::Default}));

    rt::HELP("~Standard_Search_and_Find");
    EXPECT_EQ(hl::helpTopics(), std::vector<std::string>{"~Standard_Search_and_Find"});
}

TEST_F(Dialogs, StandardPrintSetupItemRunsThePrinterDialogInsteadOfTheProcedure) {
    constexpr int kPrintSetup = -12, kExit = -13;
    uitest::Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        using namespace rt::build;
        rt::Window win(
            window("Quillery", {0, 0, 200, 100})
                .application()
                .help("~What_is_Quillery_")
                .add(menubar().add(
                    menu(-100, "&File")
                        .add(item(kPrintSetup, "Print &Setup ...").stdAction(rt::stdaction::PrintSetup))
                        .add(separator())
                        .add(item(kExit, "E&xit Quillery")))));
        win.open();
        while (win.accept()) {
            log.event();
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kExit) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Quillery");
    ASSERT_TRUE(hl::press(win, kPrintSetup));
    ASSERT_TRUE(hl::pressKey(win, 0, rt::key::kF1));
    ASSERT_TRUE(hl::press(win, kExit));
    rt::waitForAllThreads();
    EXPECT_EQ(uitest::only(log.read(), {"Accepted"}), std::vector<std::string>{"Accepted -13"});
    EXPECT_EQ(hl::printerDialogs().size(), 1u);
    EXPECT_EQ(hl::helpTopics(), std::vector<std::string>{"~What_is_Quillery_"});
}

}  // namespace
