// The preferences window: one sheet of tabs over the settings; OK stores them all, Escape and the
// close box nothing.

#include <span>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/user_panel.h"
#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/thread.h"
#include "runtime/ui/list.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

namespace {

constexpr std::uint8_t kSlot = 13;

struct MailDbRow {
    rt::Str<100> DESCRIPTION;
    std::uint32_t ID = 0;
};

constexpr int kMainTabs[] = {kUpTabDefaults, kUpTabDirectories, kUpTabColors,   kUpTabFonts,
                             kUpTabTree,     kUpTabTasks,       kUpTabOptimize, kUpTabMisc};
constexpr int kSampleTabs[] = {kUpSampleTab1, kUpSampleTab2, kUpSampleTab3, kUpSampleTab4};
// What shows the read-only colour: the sample field and the read-only texts of the tabs.
constexpr int kReadOnlyPreviews[] = {kUpReadOnlySample, kUpTempText, kUpFileText, kUpIndexText, kUpTasksText};

struct PanelVars {
    Preferences p;
    rt::Queue<MailDbRow> mailDbs;
    rt::Queue<SampleTreeRow> tree;
    rt::Str<2500> page11, page12, page13, page38;
    rt::Str<40> readOnlySample = "Read only field text";
    rt::Str<40> entrySample = "Entry field content";
    rt::Str<200> textSample =
        "This text shows how the message/mail text will look like with the chosen font type and size";
};

std::string mailRows(rt::Queue<MailDbRow>& dbs) {
    std::string all;
    for (std::size_t i = 1; i <= dbs.records(); ++i) {
        dbs.get(i);
        all += (all.empty() ? "" : "|") + rt::CLIP(dbs.buf.DESCRIPTION.view());
    }
    return all;
}

// With tool tips off the window carries none but the mail-database list's, which it always has.
void dropTips(std::vector<rt::ControlDesc>& controls) {
    for (rt::ControlDesc& c : controls) {
        if (c.feq != kUpMailDb)
            std::erase_if(c.props, [](const rt::PropSetting& s) { return s.prop == rt::prop::Tip; });
        dropTips(c.children);
    }
}

rt::WindowDesc panelWindow(PanelVars& v) {
    using namespace rt::build;
    Preferences& p = v.p;
    const auto dirEntry = [](int feq, rt::Rect at, rt::Str<254>& var, std::string_view tip) {
        return entry(feq, at, "@s254").use(var).tip(tip);
    };
    rt::ControlDesc defaults = tab(kUpTabDefaults, " Defaults ");
    defaults.help("~Default_Settings")
        .add(group(0, " Default database ", {8, 20, 180, 26})
                 .boxed()
                 .add(entry(kUpDefaultDb, {14, 30, 150, 11}, "@s100")
                          .use(p.defaultDbName)
                          .tip("Deafult Forum to show at startup"))
                 .add(button(kUpDefaultDbLookup, "...", {168, 29, 14, 13})))
        .add(group(0, " Default TAB on message browse ", {196, 20, 180, 26})
                 .boxed()
                 .add(list(kUpMessageTab, {202, 30, 168, 11}, "80L@s20@")
                          .from(DropRows(MessageTabChoices()))
                          .drop(6)
                          .use(p.messageTab)
                          .tip("Deafult TAB to select when opening message browse")))
        .add(group(0, " Default Mail Database ", {8, 52, 180, 26})
                 .boxed()
                 .add(list(kUpMailDb, {14, 62, 168, 11}, "160L@s100@")
                          .from(mailRows(v.mailDbs))
                          .drop(static_cast<int>(v.mailDbs.records()))
                          .use(p.mailDbName)
                          .tip("Default mail database to show in the ImportWizard")))
        .add(group(0, " Default TAB on mail browse ", {196, 52, 180, 26})
                 .boxed()
                 .add(list(kUpMailTab, {202, 62, 168, 11}, "80L@s20@")
                          .from(DropRows(MailTabChoices()))
                          .drop(5)
                          .use(p.mailTab)
                          .tip("Deafult TAB to select when opening mail browse")))
        .add(group(0, " Default message file type", {8, 84, 180, 26})
                 .boxed()
                 .add(list(kUpFileType, {14, 94, 168, 11}, "80L@s22@")
                          .from(DropRows(p.types))
                          .drop(31)
                          .use(p.typeName)
                          .tip("Default message file type for import")))
        .add(group(0, " Default path to import files ", {8, 116, 368, 26})
                 .boxed()
                 .add(dirEntry(kUpImportPath, {14, 126, 336, 11}, p.importPath,
                               "Default path to import files"))
                 .add(button(kUpImportPathButton, "...", {356, 125, 14, 13})));

    rt::ControlDesc directories = tab(kUpTabDirectories, " Directories ");
    directories.help("~Default_Settings")
        .add(group(0, " Directory for temporary import files", {8, 20, 368, 48})
                 .boxed()
                 .add(dirEntry(kUpTempDir, {14, 30, 336, 11}, p.tempDir,
                               "Directory where temporary files will be created"))
                 .add(button(kUpTempDirButton, "...", {356, 29, 14, 13}))
                 .add(textBox(kUpTempText, {14, 44, 356, 20}).readOnly().vscroll().use(v.page11)))
        .add(group(0, " Top directory for database files ", {8, 72, 368, 48})
                 .boxed()
                 .add(dirEntry(kUpFileDir, {14, 82, 336, 11}, p.fileDir,
                               "Directory under which to place database directory tree"))
                 .add(button(kUpFileDirButton, "...", {356, 81, 14, 13}))
                 .add(textBox(kUpFileText, {14, 96, 356, 20}).readOnly().vscroll().use(v.page12)))
        .add(group(0, " Top directory for Lexiscan index files", {8, 124, 368, 48})
                 .boxed()
                 .add(dirEntry(kUpIndexDir, {14, 134, 336, 11}, p.indexDir,
                               "Directory where Lexiscan index files will be created"))
                 .add(button(kUpIndexDirButton, "...", {356, 133, 14, 13}))
                 .add(textBox(kUpIndexText, {14, 148, 356, 20}).readOnly().vscroll().use(v.page13)));

    rt::ControlDesc sampleSheet = sheet(kUpSampleSheet, {8, 20, 280, 44}).tip("TAB sheet coloring");
    for (int n = 1; n <= 4; ++n) sampleSheet.add(tab(kSampleTabs[n - 1], "Tab " + std::to_string(n)));
    rt::ControlDesc colors = tab(kUpTabColors, " Colors ");
    colors.help("~User_Interface")
        .add(std::move(sampleSheet))
        .add(string(kUpSampleSheetText, "TAB sheet colors", {16, 42, 200, 10}))
        .add(button(kUpTabColorButton, "Current TAB", {296, 35, 80, 14}).tip("Change default TAB colors"))
        .add(group(0, " ReadOnly fields", {8, 70, 368, 26})
                 .boxed()
                 .add(entry(kUpReadOnlySample, {14, 80, 200, 11}, "@s40")
                          .use(v.readOnlySample)
                          .readOnly()
                          .tip("Coloring of read only fields"))
                 .add(button(kUpReadOnlyButton, "Color...", {300, 79, 60, 13})
                          .tip("Change default colors for read only fields")))
        .add(group(0, " Message status colors ", {8, 102, 368, 60})
                 .boxed()
                 .tip("Listbox line coloring")
                 .add(prompt(0, "Normal", {14, 114, 40, 10}))
                 .add(string(kUpNormalLine, "List box line with normal status", {60, 114, 200, 10}))
                 .add(prompt(0, "Keep", {14, 128, 40, 10}))
                 .add(string(kUpKeepLine, "List box line with keep status", {60, 128, 200, 10}))
                 .add(button(kUpKeepButton, "Color...", {300, 126, 60, 13})
                          .tip("Change default colors for keep status messages"))
                 .add(prompt(0, "Delete", {14, 142, 40, 10}))
                 .add(string(kUpDeleteLine, "Listbox line with delete status", {60, 142, 200, 10}))
                 .add(button(kUpDeleteButton, "Color...", {300, 140, 60, 13})
                          .tip("Change default colors for delete status messages")));

    rt::ControlDesc fonts = tab(kUpTabFonts, " Fonts ");
    fonts.help("~User_Interface")
        .add(group(0, " List boxes ", {8, 20, 180, 82})
                 .boxed()
                 .tip("Sample listbox")
                 .add(list(kUpListSample, {14, 30, 168, 52}, "160L@s30@")
                          .from("This shows a listbox line|This shows a listbox line|This shows a listbox "
                                "line|This shows a listbox line|This shows a listbox line"))
                 .add(button(kUpListFontButton, "Font...", {14, 85, 60, 13}).tip("Change listbox fonts")))
        .add(
            group(0, " Thread Tree ", {196, 20, 180, 82})
                .boxed()
                .tip("Sample thread tree")
                .add(list(kUpTreeSample, {202, 30, 168, 52}, "160LIT@s60@")
                         .from(v.tree,
                               rt::fields(&SampleTreeRow::TEXT, &SampleTreeRow::ICON, &SampleTreeRow::LEVEL))
                         .iconList({"~File.ico", "~Folder.ico"}))
                .add(button(kUpTreeFontButton, "Font...", {202, 85, 60, 13}).tip("Change thread tree fonts")))
        .add(group(0, " Entry fields ", {8, 104, 368, 24})
                 .boxed()
                 .tip("Sample entry field")
                 .add(entry(kUpEntrySample, {14, 114, 200, 11}, "@s40").use(v.entrySample))
                 .add(button(kUpEntryFontButton, "Font...", {310, 113, 60, 13})
                          .tip("Change fonts for entry fields and drop boxes")))
        .add(group(0, " Message/Mail Text box  ", {8, 130, 368, 48})
                 .boxed()
                 .tip("Sample textbox")
                 .add(textBox(kUpTextSample, {14, 140, 290, 34}).readOnly().use(v.textSample))
                 .add(button(kUpTextFontButton, "Font...", {310, 140, 60, 13}).tip("Change textbox fonts")));

    rt::ControlDesc tree = tab(kUpTabTree, " Thread Tree ");
    tree.help("~User_interface")
        .add(group(0, " Thread Tree format", {8, 20, 200, 26})
                 .boxed()
                 .add(list(kUpTreeFormat, {14, 30, 188, 11}, "120L@s40@")
                          .from(DropRows(TreeFormatChoices()))
                          .drop(5)
                          .use(p.treeFormat)
                          .tip("Format of thread tree items")))
        .add(option(kUpTreeStrategy, " Window opening strategy ", {8, 52, 260, 36})
                 .boxed()
                 .use(p.treeSeparate)
                 .tip("Tree window opening strategy")
                 .add(radio(kUpTreeSeparate, " Open Thread Tree window separately ", {14, 62, 240, 10})
                          .value("1"))
                 .add(radio(kUpTreeWithBrowse, " Open Thread Tree window with message browse ",
                            {14, 74, 240, 10})
                          .value("0")))
        .add(group(0, " Window behaviour ", {8, 94, 200, 24})
                 .boxed()
                 .add(check(kUpFloating, " Always floating on top", {14, 104, 180, 10})
                          .use(p.floating)
                          .tip("Tree Window floating or not")));

    const std::string timePic = TimePicture(p.timeNumber);
    rt::ControlDesc tasks = tab(kUpTabTasks, "Tasks");
    tasks.help("~Default_Settings")
        .add(group(0, " Task closing behaviour ", {8, 20, 368, 24})
                 .boxed()
                 .add(check(kUpExitAfterTask, " Exit Quillery after task has finished", {14, 30, 240, 10})
                          .use(p.exitAfterTask)))
        .add(group(0, " Task start restriction", {8, 50, 180, 48})
                 .boxed()
                 .add(prompt(0, "Never start a delayed", {14, 60, 90, 10}))
                 .add(prompt(0, "task during this time", {14, 70, 90, 10}))
                 .add(prompt(0, "period:", {14, 80, 90, 10}))
                 .add(prompt(0, "From:", {108, 60, 24, 10}))
                 .add(entry(kUpTaskFrom, {134, 59, 46, 11}, timePic)
                          .use(p.taskFrom)
                          .tip("Task restriction time period"))
                 .add(prompt(0, "To:", {108, 76, 24, 10}))
                 .add(entry(kUpTaskTo, {134, 75, 46, 11}, timePic)
                          .use(p.taskTo)
                          .tip("Task restriction time period")))
        .add(group(0, " Task deactivation ", {196, 50, 180, 24})
                 .boxed()
                 .add(check(kUpTasksOff, " Deactivate tasks", {202, 60, 160, 10})
                          .use(p.tasksOff)
                          .tip("Deactivate all tasks")))
        .add(textBox(kUpTasksText, {8, 104, 368, 60}).readOnly().vscroll().use(v.page38));

    rt::ControlDesc optimize = tab(kUpTabOptimize, " Optimize ");
    optimize.help("~User_interface")
        .add(string(0, " Batch transaction speed versus keyboard response", {8, 20, 368, 10}))
        .add(prompt(0, "Transaction speed", {120, 32, 80, 10}))
        .add(prompt(0, "Low", {120, 42, 30, 10}))
        .add(prompt(0, "High", {330, 42, 30, 10}));
    const char* rowNames[] = {"Duplicate elimination", "Count / Purge", "Keyword indexing", "Find text",
                              "Import / Merge"};
    const char* rowTips[] = {"Speed options for duplicate elimination", "Speed options for count/purge",
                             "Speed options for keyword indexing", "Speed options for find text",
                             "Speed options for import/merge"};
    for (int r = 0; r < 5; ++r) {
        const int y = 54 + r * 16;
        const int base = kUpSpeedFirst + r * 9;
        rt::ControlDesc row = option(base, "", {120, y - 2, 250, 14}).use(p.speeds[r]).tip(rowTips[r]);
        for (int c = 0; c < 7; ++c)
            row.add(radio(base + 1 + c, "", {126 + c * 34, y, 12, 10}).value(std::to_string(c + 1)));
        optimize.add(prompt(0, rowNames[r], {8, y, 110, 10})).add(std::move(row));
    }
    optimize.add(prompt(0, "Keyboard response", {120, 136, 80, 10}))
        .add(prompt(0, "Fast", {120, 146, 30, 10}))
        .add(prompt(0, "Slow ", {330, 146, 30, 10}))
        .add(prompt(0, "Show time used to ", {8, 160, 80, 10}))
        .add(prompt(0, "complete transaction", {8, 170, 80, 10}))
        .add(option(kUpShowTime, "", {96, 158, 100, 20})
                 .use(p.showTime)
                 .add(radio(kUpShowTime + 1, " Yes", {100, 162, 40, 10}).value("1"))
                 .add(radio(kUpShowTime + 2, " No", {144, 162, 40, 10}).value("0")));

    rt::ControlDesc misc = tab(kUpTabMisc, " Miscellaneous ");
    misc.help("~User_Interface")
        .add(group(0, " Incremental locator ", {8, 20, 180, 30})
                 .boxed()
                 .add(prompt(0, "Delay time", {14, 32, 50, 10}))
                 .add(entry(kUpDelay, {66, 31, 30, 11}, "@n4.2")
                          .use(p.delay)
                          .tip("Delay after last keypress until locator string is reset"))
                 .add(prompt(0, "for reset", {100, 32, 50, 10})))
        .add(group(0, " Tool tips ", {196, 20, 180, 30})
                 .boxed()
                 .add(check(kUpShowTips, " Show Tool Tips", {202, 32, 160, 10})
                          .use(p.showTips)
                          .tip("Should tool tips be shown or not?")))
        .add(group(0, " Date format ", {8, 56, 180, 26})
                 .boxed()
                 .add(list(kUpDate, {14, 66, 168, 11}, "80L@s20@")
                          .from(DropRows(DateChoices()))
                          .drop(4)
                          .use(p.dateText)
                          .tip("Date format")))
        .add(group(0, " Time format ", {196, 56, 180, 26})
                 .boxed()
                 .add(list(kUpTime, {202, 66, 168, 11}, "80L@s20@")
                          .from(DropRows(TimeChoices()))
                          .drop(3)
                          .use(p.timeText)
                          .tip("Time format")))
        .add(group(0, " Application Frame Window ", {8, 88, 180, 24})
                 .boxed()
                 .add(check(kUpOpenMaximized, " Open maximized", {14, 98, 160, 10})
                          .use(p.openMaximized)
                          .tip("Open mode for application frame window")))
        .add(group(0, " Window positions and sizes ", {196, 88, 180, 30})
                 .boxed()
                 .add(button(kUpResetDefaults, "Reset defaults", {202, 98, 80, 14})
                          .tip("Reset all window positions to default - windows must be closed")));

    rt::ControlDesc sheetDesc = sheet(kUpSheet, {2, 2, 385, 180});
    sheetDesc.add(std::move(defaults))
        .add(std::move(directories))
        .add(std::move(colors))
        .add(std::move(fonts))
        .add(std::move(tree))
        .add(std::move(tasks))
        .add(std::move(optimize))
        .add(std::move(misc));
    rt::WindowDesc desc = window(" User Preferences", {0, 0, 389, 202})
                              .system()
                              .add(std::move(sheetDesc))
                              .add(button(kUpOk, "OK", {334, 184, 50, 14}).tip("Save changes"));
    if (!v.p.showTips) dropTips(desc.controls);
    return desc;
}

void fillMailDbs(PanelVars& v) {
    v.mailDbs.free();
    FOR = ForumsBuffer{};
    FOR.TYPE = 2;
    Forums.setFromBuffer(ForumsBuffer::TypeKey);
    for (Forums.next(); rt::errorCode() == 0 && FOR.TYPE == 2; Forums.next()) {
        v.mailDbs.buf.DESCRIPTION = FOR.DESCRIPTION;
        v.mailDbs.buf.ID = FOR.ID;
        v.mailDbs.add();
    }
    v.mailDbs.sort(rt::asc(&MailDbRow::DESCRIPTION));
    bool found = false;
    for (std::size_t i = 1; i <= v.mailDbs.records(); ++i) {
        v.mailDbs.get(i);
        if (v.mailDbs.buf.ID == v.p.mailDb) {
            found = true;
            v.p.mailDbName = v.mailDbs.buf.DESCRIPTION;
        }
    }
    if (!found && v.mailDbs.records() > 0) {
        v.mailDbs.get(1);
        v.p.mailDb = v.mailDbs.buf.ID;
        v.p.mailDbName = v.mailDbs.buf.DESCRIPTION;
    }
}

// The sheet's current tab in `colour`, the others in the sheet's own.
void paintCurrentTab(rt::Window& win, int sheet, std::span<const int> tabs, long colour) {
    const long current = win.prop(sheet, rt::prop::Selected).num();
    long n = 0;
    for (int tab : tabs) win.setProp(tab, rt::prop::FontColor, ++n == current ? colour : rt::color::None);
}

void applyFont(rt::Window& win, int feq, const PrefFont& f) {
    if (f.face.blank() && f.size <= 0) return;  // nothing chosen: the control's own font
    win.setProp(feq, rt::prop::FontName, rt::CLIP(f.face.view()));
    win.setProp(feq, rt::prop::FontSize, static_cast<long>(f.size));
}

// The entry font goes to the sample entry and the sample lines, and to every entry and drop list
// of the window, so that the user sees it where it will be used.
void applyEntryFont(rt::Window& win, const PrefFont& f) {
    for (int feq : {kUpEntrySample, kUpNormalLine, kUpKeepLine, kUpDeleteLine}) applyFont(win, feq, f);
    for (int feq : rt::controls(win.id())) {
        const auto kind = static_cast<rt::ControlKind>(win.prop(feq, rt::prop::Kind).num());
        const bool dropList = kind == rt::ControlKind::List && win.prop(feq, rt::prop::Drop).num() > 0;
        if ((kind == rt::ControlKind::Entry || kind == rt::ControlKind::Combo || dropList) &&
            feq != kUpEntrySample)
            applyFont(win, feq, f);
    }
}

void showReadOnlyColor(rt::Window& win, long colour) {
    for (int feq : kReadOnlyPreviews) win.setProp(feq, rt::prop::Color, colour);
}

void buildSampleTree(PanelVars& v) {
    const Preferences& p = v.p;
    BuildSampleTree(v.tree, ChoiceNumber(TreeFormatChoices(), p.treeFormat.view(), p.treeFormatNumber),
                    ChoiceNumber(DateChoices(), p.dateText.view(), p.dateNumber));
    rt::DISPLAY(kUpTreeSample);
}

}  // namespace

}  // namespace qy::setup

void UserPanel() {
    using namespace qy::setup;
    NextTask(12);
    PanelVars v;
    LoadPreferences(v.p);
    OP_CLOSE(1, TABLE::Forums);
    fillMailDbs(v);
    v.page11 = GetMenuText(11);
    v.page12 = GetMenuText(12);
    v.page13 = GetMenuText(13);
    v.page38 = GetMenuText(38);
    rt::Window win(panelWindow(v));
    win.open();
    win.setProp(0, rt::prop::Text, "Changing program setup");
    qy::tables::fetchWindowPlace(win, 1, kSlot, false);
    if (v.mailDbs.records() == 0) rt::DISABLE(kUpMailDb);
    Preferences& p = v.p;
    // The previews, in the order the items load: the fonts with the tree, then the colours.
    buildSampleTree(v);
    applyFont(win, kUpListSample, p.listFont);
    applyFont(win, kUpTreeSample, p.treeFont);
    applyFont(win, kUpTextSample, p.textFont);
    applyEntryFont(win, p.entryFont);
    showReadOnlyColor(win, p.readOnlyColor);
    win.setProp(kUpKeepLine, rt::prop::FontColor, p.keepColor);
    win.setProp(kUpDeleteLine, rt::prop::FontColor, p.deleteColor);
    paintCurrentTab(win, kUpSheet, kMainTabs, p.tabColor);
    paintCurrentTab(win, kUpSampleSheet, kSampleTabs, p.tabColor);
    std::int32_t lastFrom = p.taskFrom, lastTo = p.taskTo;
    bool closing = false;

    const auto chooseDir = [&](rt::Str<254>& path, std::uint8_t mode, std::string_view title, int feq) {
        rt::Str<254> chosen = path;
        rt::Str<254> masks;
        if (DirSelect(mode, chosen, masks, 2, title) == 1) path = chosen;  // cancelled: as it was
        rt::DISPLAY(feq);
    };
    const auto chooseColor = [&](std::int32_t& colour, std::string_view title) {
        long c = colour;
        if (rt::COLORDIALOG(title, c)) colour = static_cast<std::int32_t>(c);
    };
    // True when a font was chosen; it is only shown until OK stores it.
    const auto chooseFont = [&](PrefFont& f, std::string_view title) {
        rt::FontChoice choice;
        choice.name = rt::CLIP(f.face.view());
        choice.size = f.size;
        if (!rt::FONTDIALOG(title, choice)) return false;
        f.face = choice.name;
        f.size = static_cast<std::int32_t>(choice.size);
        return true;
    };

    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "UserPanel", "", "NotToolsGroup");
                break;
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kUpDefaultDb:
                    case kUpDefaultDbLookup: {
                        std::uint8_t kind = 0;
                        const std::uint32_t before = p.defaultDb;
                        if (ForumLup(p.defaultDb, p.defaultDbName, 0,
                                     rt::FIELD() == kUpDefaultDbLookup ? 1 : 0, kind) == 1) {
                            rt::SELECT(kUpOk);
                        } else {
                            p.defaultDb = before;  // no choice keeps the stored database
                            p.defaultDbName = "";
                            rt::SELECT(kUpDefaultDb);
                        }
                        rt::DISPLAY(kUpDefaultDb);
                        break;
                    }
                    case kUpMailDb: {
                        p.mailDb = 0;
                        for (std::size_t i = 1; i <= v.mailDbs.records(); ++i) {
                            v.mailDbs.get(i);
                            if (rt::CLIP(v.mailDbs.buf.DESCRIPTION.view()) == rt::CLIP(p.mailDbName.view()))
                                p.mailDb = v.mailDbs.buf.ID;
                        }
                        if (p.mailDb == 0) p.mailDbName = "";
                        break;
                    }
                    case kUpImportPathButton:
                        chooseDir(p.importPath, 1, " Default directory for import files", kUpImportPath);
                        break;
                    case kUpTempDirButton:
                        chooseDir(p.tempDir, 1, " Directory for temporary files", kUpTempDir);
                        break;
                    case kUpFileDirButton:
                        chooseDir(p.fileDir, 0, " Path to database files", kUpFileDir);
                        break;
                    case kUpIndexDirButton:
                        chooseDir(p.indexDir, 0, " Path to Lexiscan index files", kUpIndexDir);
                        break;
                    case kUpTabColorButton:
                        chooseColor(p.tabColor, "Choose Current TAB Color");
                        paintCurrentTab(win, kUpSampleSheet, kSampleTabs, p.tabColor);
                        break;
                    case kUpReadOnlyButton:
                        chooseColor(p.readOnlyColor, "Choose ReadOnly field background");
                        showReadOnlyColor(win, p.readOnlyColor);
                        break;
                    case kUpKeepButton:
                        chooseColor(p.keepColor, "Choose Keep status color");
                        win.setProp(kUpKeepLine, rt::prop::FontColor, p.keepColor);
                        break;
                    case kUpDeleteButton:
                        chooseColor(p.deleteColor, "Choose Delete status color");
                        win.setProp(kUpDeleteLine, rt::prop::FontColor, p.deleteColor);
                        break;
                    case kUpListFontButton:
                        if (chooseFont(p.listFont, "Choose ListBox font type and size"))
                            applyFont(win, kUpListSample, p.listFont);
                        break;
                    case kUpTreeFontButton:
                        if (chooseFont(p.treeFont, "Choose Thread Tree font type and size"))
                            applyFont(win, kUpTreeSample, p.treeFont);
                        break;
                    case kUpEntryFontButton:
                        if (chooseFont(p.entryFont, "Choose Entry field font type and size"))
                            applyEntryFont(win, p.entryFont);
                        break;
                    case kUpTextFontButton:
                        if (chooseFont(p.textFont, "Choose TextBox font type and size"))
                            applyFont(win, kUpTextSample, p.textFont);
                        break;
                    case kUpTreeFormat:
                    case kUpDate:
                        buildSampleTree(v);
                        break;
                    case kUpTime: {
                        const std::int32_t format =
                            ChoiceNumber(TimeChoices(), p.timeText.view(), p.timeNumber);
                        win.setProp(kUpTaskFrom, rt::prop::Picture, TimePicture(format));
                        win.setProp(kUpTaskTo, rt::prop::Picture, TimePicture(format));
                        break;
                    }
                    case kUpTaskFrom:
                        lastFrom = p.taskFrom;
                        break;
                    case kUpTaskTo:
                        if (!TaskPeriodAccepted(p.taskFrom, p.taskTo)) {
                            rt::BEEP();
                            rt::SELECT(kUpTaskTo);
                        } else {
                            lastTo = p.taskTo;
                        }
                        break;
                    case kUpResetDefaults:
                        // At once: Escape afterwards does not undo it.
                        WindowPos(5);
                        WindowPos2(5);
                        ListCol(5);
                        break;
                    case kUpOk: {
                        if (!TaskPeriodAccepted(p.taskFrom, p.taskTo)) {
                            rt::BEEP();
                            rt::SELECT(kUpTaskTo);
                            break;
                        }
                        std::string why;
                        if (!StorePreferences(p, why)) {
                            rt::MESSAGE(why, " User Preferences", rt::icon::Exclamation);
                            break;
                        }
                        rt::requestClose(rt::THREAD());
                        break;
                    }
                    default:
                        break;
                }
                break;
            case rt::event::NewSelection:
                if (rt::FIELD() == kUpSheet) paintCurrentTab(win, kUpSheet, kMainTabs, p.tabColor);
                if (rt::FIELD() == kUpSampleSheet)
                    paintCurrentTab(win, kUpSampleSheet, kSampleTabs, p.tabColor);
                break;
            case rt::event::Rejected:
                rt::BEEP();
                if (rt::FIELD() == kUpTaskFrom) p.taskFrom = lastFrom;
                if (rt::FIELD() == kUpTaskTo) p.taskTo = lastTo;
                rt::DISPLAY(rt::FIELD());
                rt::SELECT(rt::FIELD());
                break;
            case rt::event::CloseWindow:
                if (closing) break;
                closing = true;
                rt::post(EVENT::ToolClosed, 0, 1);
                rt::post(rt::event::CloseDown);
                break;
            case rt::event::CloseDown:
                qy::tables::storeWindowPlace(win, 1, kSlot);
                win.close();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            default:
                break;
        }
    }
    TmDestroy(rt::THREAD());
    OP_CLOSE(0, TABLE::Forums);
    NextTask(14);
}
