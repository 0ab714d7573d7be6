// The application frame's window: menus, toolbar and status bar.

#include "program/frame/frame_controls.h"
#include "program/frame/frame_private.h"

namespace frame {

namespace {

using namespace rt::build;

// Builds the frame's window as one nested description: small helpers each return a menu or the
// toolbar, and FrameWindow joins them under the window itself. Nothing here reacts to the user.
// Controls are tied to their behaviour only by their numbers, which the frame's procedure enables,
// disables and relabels, often as a range from a first to a last number. An item therefore has to
// carry a number inside the range it should switch with, wherever it stands in its menu. The code
// keeps no state, so each call describes the window anew.
rt::ControlDesc menuItem(int feq, std::string_view text, std::string_view message) {
    return item(feq, text).msg(message);
}

// The items run from -1 to -13 in menu order, with the submenu, -7, just before its own items, -8
// to -10. Without a database, NoDatabaseMenus switches -5 to -11 back on as one range: the rebuild
// utility, the mail setup, the task manager with its three items and the word index wizard.
rt::ControlDesc fileMenu() {
    // The File menu's own number, -70, lies outside the ranges that get disabled, unlike those of
    // the Persons, Messages and Indexing menus, so switching off its items leaves the menu itself
    // alone.
    return menu(kFileMenu, "&File")
        .add(menuItem(kChangeDatabase, "&Change Active Database", "Change to another database"))
        .add(menuItem(kImportWizard, "&Import Wizard", "Import Messages"))
        .add(menuItem(kPreferences, "&Preferences", "User definable settings"))
        .add(menuItem(kMergeDatabases, "Merge &Databases", "Merge two databases"))
        .add(menuItem(kRebuildUtility, "&Rebuild Utility",
                      "Rebuild the database list and check next ID number"))
        .add(separator())
        .add(menuItem(kMailDatabaseSetup, "&Mail Database Setup", "Set up a Mail Database"))
        .add(separator())
        .add(menu(kTaskManager, "&Task Manager")
                 .msg("Automating the import process")
                 .add(menuItem(kDefineImportProcedures, "Define Import Procedures",
                               "Define import procedures"))
                 .add(menuItem(kScheduleTasks, "Schedule Tasks", "Set up scheduled tasks"))
                 .add(menuItem(kShowTaskLog, "Show Task Log", "Show task log")))
        .add(menuItem(kWordIndexWizard, "Word Index &SetUp Wizard",
                      "Wizard to set up Word Indexing preferences"))
        .add(separator())
        .add(menuItem(kPrintSetup, "Print &Setup ...", "Setup printer").stdAction(rt::stdaction::PrintSetup))
        .add(separator())
        .add(menuItem(kExit, "E&xit Quillery", "Exit Quillery"));
}

// The two items without a message get both text and message from SetPersonMenuTexts, while the
// address book item is the same for all database types. With the menu's own number, -14,
// DisableFrameMenus begins its second range, just past kExit.
rt::ControlDesc personsMenu() {
    // "Replace" stands until the first database is active and names the persons of its type.
    return menu(kPersonsMenu, "Replace")
        .add(item(kBrowsePersons, "Replace"))
        .add(item(kMergePersons, "Replace"))
        .add(separator())
        .add(menuItem(kExportAddressBook, "&Export Address Book ", "Export Address Book"));
}

// The stretch from kStandardSearch, -22, to kCopyToClipboard, -31, is switched as a block when the
// message browse reports rows or none. Browse, count and purge before it and the thread tree after
// it are left out of that block, so a new item's number decides whether it follows the browse.
rt::ControlDesc messagesMenu() {
    return menu(kMessagesMenu, "&Messages")
        .add(menuItem(kBrowseMessages, "&Browse Messages", "Show Messages browse list"))
        .add(menuItem(kCountMessages, "&Count Messages", "Show Count Messages starting window"))
        .add(menuItem(kPurgeMessages, "Purge &Deleted Messages",
                      "Show Purge Deleted Messages starting window"))
        .add(separator())
        .add(menuItem(kStandardSearch, "&Standard Search", "Standard search"))
        .add(menuItem(kProfessionalSearch, "&Professional Search", "Professional search"))
        .add(separator())
        .add(menu(kClassifyMenu, "Classify &Messages")
                 .msg("Automating the import process")
                 .add(menuItem(kTopics, "Topics", "Edit Message Topics list"))
                 .add(menuItem(kAttachTopics, "Attach Topics", "Associate messages with Topics"))
                 .add(menuItem(kClassifySets, "Classify Message Sets", "Classify sets of messages"))
                 .add(menuItem(kMessageStatus, "Message Stat&us", "Set message status codes")))
        .add(menuItem(kExportMessages, "&Export Messages", "Export messages"))
        .add(menuItem(kPrintMessages, "P&rint Messages", "Print messages"))
        .add(menuItem(kCopyToClipboard, "C&opy to Clip-board", "Copy to clip-board"))
        .add(separator())
        .add(menuItem(kThreadTree, "Show T&hread Tree", "Show thread tree"));
}

// kWordIndexStatus, -37, is the end of the range used to switch the menus as a whole. An item
// numbered beyond it, such as -38, would no longer be enabled or disabled with the others.
rt::ControlDesc indexingMenu() {
    return menu(kIndexingMenu, "&Indexing")
        .add(menuItem(kIndexedWords, "&Indexed Words", "List of indexed Words"))
        .add(menuItem(kNonIndexedWords, "&Non Indexed Words", "List of non indexed Words"))
        .add(menuItem(kBuildWordIndex, "&Build Word Index", "Show Build Word Index starting window"))
        .add(menuItem(kWordIndexStatus, "&Word Index Status", "Toggle Auto Indexing"));
}

// These numbers, from -38 on, lie past the menu ranges that the frame disables, so help stays
// available with no database and during a deletion. Three items carry a standard action; the other
// three have none and depend on the frame's handling of their numbers.
rt::ControlDesc helpMenu() {
    return menu(kHelpMenu, "&Help")
        .add(menuItem(kHelpContents, "&Contents", "View the Contents of the Help File")
                 .stdAction(rt::stdaction::HelpIndex))
        .add(menuItem(kHelpSearch, "&Search for Help On...", "Search for Help on a Subject")
                 .stdAction(rt::stdaction::HelpSearch))
        .add(menuItem(kHelpOnHelp, "How to &Use Help", "How to Use Windows Help")
                 .stdAction(rt::stdaction::HelpOnHelp))
        .add(menuItem(kWhatIsNew, "What is new?", "What is new in version 3.9?"))
        .add(menuItem(kSupport, "Su&pport", "Where to find support on Quillery"))
        .add(menuItem(kAbout, "&About..", "About this program"));
}

// One toolbar position, either a button or a gap. The strings are plain pointers to literals, so
// the table can be constexpr and owns nothing.
struct ToolButton {
    // Zero is free to mark a gap because the frame's property calls use control 0 for the window
    // itself, never for a button.
    int feq;
    const char* message;  // nullptr: none
    // The two person buttons have neither tip nor message here because both depend on the database
    // type; SetPersonMenuTexts supplies them.
    const char* tip;
    // Passed on without a null test, so each row with a nonzero feq needs an icon; only gap rows
    // may leave it null.
    const char* icon;
};

// Left to right; a zero feq leaves a gap between groups.
constexpr ToolButton kToolButtons[] = {
    {kImportButton, "Import messages", "Import messages", "IMPORT.ICO"},
    {kDatabaseButton, "Change active database", "Change active database", "TIDNING.ICO"},
    {kPreferencesButton, "User definable settings", "User defineable settings", "SETUP.ICO"},
    {kTasksButton, "Schedule Tasks", "Schedule tasks", "TASK.ICO"},
    {0, nullptr, nullptr, nullptr},
    {kPersonsButton, nullptr, nullptr, "PERS2.ICO"},
    {kMergePersonsButton, nullptr, nullptr, "DUPL.ICO"},
    {kAddressBookButton, "Export address book", "Export Address Book", "EXPADR.ICO"},
    {0, nullptr, nullptr, nullptr},
    {kCountButton, "Count messages", "Count messages", "COUNT.ICO"},
    {kPurgeButton, "Show Purge Deleted Messages starting window", "Purge Deleted Messages", "TRASH1.ICO"},
    {kClassifyButton, "Classify Messages", "Classify messages", "ATTACH.ICO"},
    {kExportButton, "Export Messages", "Export messages", "EXPMSG.ICO"},
    {kPrintButton, "Print messages", "Print messages", "SKRIV7.ICO"},
    {kCopyButton, "Copy to clip-board", "Copy to clip-board", "~COPY"},
    {0, nullptr, nullptr, nullptr},
    {kIndexedWordsButton, "Indexed words", "Indexed Words", "KONTROLL.ICO"},
    {kBuildIndexButton, "Show Build Word Index starting window", "Build Word Index", "ADMIN.ICO"},
    {kSearchButton, "Standard search", "Standard search", "SEARCH2.ICO"},
    {kProSearchButton, "Professional search", "Pro search", "SEARCH3.ICO"},
    {0, nullptr, nullptr, nullptr},
    {kExitButton, "Exit Quillery", "Exit Quillery", "EXIT1.ICO"},
    {0, nullptr, nullptr, nullptr},
    {kFirstPage, "First Page", "First Page", "VCRFIRST.ICO"},
    {kPriorPage, "Prior Page", "Prior Page", "VCRPRIOR.ICO"},
    {kPriorRecord, "Prior Record", "Prior Record", "VCRUP.ICO"},
    {kNextRecord, "Next Record", "Next Record", "VCRDOWN.ICO"},
    {kNextPage, "Next Page", "Next Page", "VCRNEXT.ICO"},
    {kLastPage, "Last Page", "Last Page", "VCRLAST.ICO"},
    {0, nullptr, nullptr, nullptr},
    {kPrevFilter, nullptr, nullptr, "PREVFILT.ICO"},
    {kFilterByRow, nullptr, nullptr, "FILTER.ICO"},
    {kNextFilter, nullptr, nullptr, "NEXTFILT.ICO"},
};

// The bar is 2 units higher than a button, and buttons start at y 1, which leaves 1 unit free
// above and below.
constexpr int kButtonSize = 14;
constexpr int kGroupGap = 4;

// Places the buttons in table order with a running x. The first four stand at 2, 16, 30 and 44,
// the gap moves x from 58 to 62, and the persons button starts there. All 27 buttons and 6 gaps
// end at 404, inside the frame's design width of 479; the width only sizes the bar and nothing
// wraps or clips against it.
rt::ControlDesc toolButtons(int width) {
    rt::ControlDesc bar = toolbar({0, 0, width, kButtonSize + 2});
    int x = 2;
    for (const ToolButton& b : kToolButtons) {
        if (b.feq == 0) {
            x += kGroupGap;
            continue;
        }
        // The full qualification is needed: inside its own initialiser the name button already
        // means the local variable, not the builder function.
        rt::ControlDesc button = rt::build::button(b.feq, "", {x, 1, kButtonSize, kButtonSize}).icon(b.icon);
        // Null texts are skipped here and for the tip, since a string or string view must not be
        // made from a null pointer.
        if (b.message) button.msg(b.message);
        if (b.tip) button.tip(b.tip);
        bar.add(std::move(button));
        x += kButtonSize;
    }
    return bar;
}

}  // namespace

// The size given here is only the design size, as the window is described as maximised; OpenFrame
// may replace both with the stored place. The four status widths match the zone numbers, so the
// date in zone 3 gets 60 and the time in zone 4 gets 40. The hidden one-unit button exists to give
// kTaskRetry a control, whose number RunTaskAction posts when a step has to wait.
rt::WindowDesc FrameWindow() {
    // Shared by the window and the toolbar, so that the bar spans the full design width.
    constexpr int kWidth = 479;
    constexpr int kHeight = 210;
    return window(kProductTitle, {0, 0, kWidth, kHeight})
        .application()
        .font("MS Sans Serif", 8)
        .help("~What_is_Quillery_")
        .icon("~AASYSTEM.ICO")
        .system()
        .resizable()
        .maxBox()
        .maximize()
        .status({-1, 80, 60, 40})
        .add(menubar()
                 .add(fileMenu())
                 .add(personsMenu())
                 .add(messagesMenu())
                 .add(indexingMenu())
                 .add(menu(kWindowMenu, "&Window")
                          .msg("Create and Arrange Windows")
                          .stdAction(rt::stdaction::WindowList))
                 .add(helpMenu()))
        .add(toolButtons(kWidth))
        .add(rt::build::button(kTaskRetry, "", {0, 0, 1, 1}).hide());
}

}  // namespace frame
