// The window of ImportMeny, the Import Wizard: six pages of a sheet without tabs.

#include "library/setup/setup_windows.h"
#include "library/tables/import_request.h"
#include "runtime/ui/list.h"

namespace qy::setup {

namespace {

// Describes the wizard's window as data: six pages in a sheet and, outside it, the logo, an
// instruction box and Cancel. Controls are bound to the fields of v or straight to the shared Imp
// variables, so a click changes the request at once. Nothing here reacts to events; the caller
// opens the description and then switches, hides and retitles the controls by their numbers.
rt::ControlDesc next(int feq, rt::Rect at) {
    return rt::build::button(feq, "&Next", at).tip("Proceed to next step");
}
rt::ControlDesc back(int feq, rt::Rect at) {
    return rt::build::button(feq, "&Back", at).tip("Go back to previous step");
}

// Back ends at 128 + 45 = 173, five units before Next begins at 178. The pages share these places,
// so the buttons do not move from step to step.
constexpr rt::Rect kBackAt{128, 110, 45, 14};
constexpr rt::Rect kNextAt{178, 110, 45, 14};

}  // namespace

// The description keeps references to v, so v must outlive the window made from it. It is returned
// unopened, which lets the caller still hide it for a scheduled run.
rt::WindowDesc ImportMenyWindow(WizardVars& v) {
    using namespace rt::build;
    rt::WindowDesc w =
        window("Import Wizard", {0, 0, 300, 210}).system().help("~Using_the_ImportWizard_to_import");
    w.add(image(kLogo, "~Quillery", {4, 6, 64, 64}));

    // The first page has no Back. The tick goes into ImpSaveSession, which has its effect at
    // Start.
    rt::ControlDesc page1 = tab(kPage1, "Welcome");
    page1
        .add(string(kWelcome, "Welcome to the Import Wizard!", {74, 6, 150, 12})
                 .font("", 10, rt::color::None, rt::font::Bold))
        .add(textBox(kWelcomeText, {74, 22, 220, 70}).readOnly().vscroll().use(v.welcome))
        .add(check(kSaveSession, "Save this session for use in the Task Manager", {74, 96, 200, 10})
                 .use(ImpSaveSession))
        .add(next(kNext1, kNextAt));

    // The list shows and stores the 22-character name, so the code has to be looked up from it
    // afterwards.
    rt::ControlDesc page2 = tab(kPage2, "File type");
    page2
        .add(group(kTypeGroup, "Import file type", {74, 6, 150, 30})
                 .boxed()
                 .add(list(kTypeList, {80, 18, 138, 12}, "88L@s22@")
                          .from(v.types, rt::fields(&FileTypeRow::TYPESTRING))
                          .drop(31)
                          .use(v.typeName)
                          .tip("Type of message file to import from")))
        .add(back(kBack2, kBackAt))
        .add(next(kNext2, kNextAt));

    // The type's preset opens, closes and hides controls on this page. The option yields 0 or 2,
    // with 0 as the starting value.
    rt::ControlDesc page3 = tab(kPage3, "Message types");
    page3.add(check(kMailCheck, "Mail import to:", {74, 8, 90, 10}).use(ImpMailMsg))
        .add(entry(kMailName, {166, 7, 110, 11}, "@s40").use(v.mailName).tip("Target mail database"))
        .add(button(kMailLookup, "...", {278, 6, 14, 13}).tip("Lookup mail database"))
        .add(check(kForumCheck, "Forum message import", {74, 24, 90, 10}).use(ImpForumMsg))
        .add(entry(kForumName, {166, 23, 110, 11}, "@s100")
                 .use(v.forumName)
                 .tip("Enter name of CompuServe Forum"))
        .add(button(kForumLookup, "...", {278, 22, 14, 13}).tip("Look up Forum name"))
        .add(check(kNewsCheck, "Newsgroup message import", {74, 40, 150, 10}).use(ImpNewsMsg))
        .add(option(kNoMsgOption, "", {74, 54, 218, 30})
                 .boxed()
                 .use(ImpNoMessages)
                 .add(radio(kAllMsgRadio, "Import all messages", {80, 60, 200, 10}).value("0"))
                 .add(radio(kNoMsgRadio, "Import no messages (database creation only)", {80, 71, 200, 10})
                          .value("2")))
        .add(back(kBack3, kBackAt))
        .add(next(kNext3, kNextAt));

    // The radio values go into ImpSelMethod and serve as row numbers in methodFiles, so the two
    // must change together.
    rt::ControlDesc page4 = tab(kPage4, "Selection method");
    page4
        .add(option(kMethodOption, "Preferred selection method", {74, 6, 160, 50})
                 .boxed()
                 .use(ImpSelMethod)
                 .add(radio(kTreeRadio, "Directory Tree Selection", {80, 18, 140, 10}).value("0"))
                 .add(radio(kDirRadio, "Directory Selection", {80, 29, 140, 10})
                          .value("1")
                          .tip("Import all WinCIM/DOSCIM/CSNav files in selected directory"))
                 .add(radio(kFileRadio, "File selection", {80, 40, 140, 10})
                          .value("2")
                          .tip("Select import file(s)")))
        .add(back(kBack4, kBackAt))
        .add(next(kNext4, kNextAt));

    // The entries are read-only because they show the result of the Select dialog. Titles and tips
    // are defaults that the type or method replaces. Select runs from 74 to 119 and so fits left
    // of Back.
    rt::ControlDesc page5 = tab(kPage5, "Files");
    page5
        .add(group(kDirGroup, "Directory for import files", {74, 6, 220, 28})
                 .boxed()
                 .add(entry(kDirShown, {80, 17, 208, 11}, "@s254")
                          .readOnly()
                          .use(v.dirShown)
                          .tip("Name of import file(s) directory")))
        .add(group(kFilesGroup, "Import messages from file(s)", {74, 38, 220, 28})
                 .boxed()
                 .add(entry(kFilesShown, {80, 49, 208, 11}, "@s254").readOnly().use(v.filesShown)))
        .add(button(kSelect, "&Select", {74, 110, 45, 14}).tip("Select import file(s) directory"))
        .add(back(kBack5, kBackAt))
        .add(next(kNext5, kNextAt));

    // Start takes the place of Next. The tick is kept in v.attachTopic and the entry holds the
    // topic's name; its number goes separately into ImpMailTopic.
    rt::ControlDesc page6 = tab(kPage6, "Options");
    page6
        .add(check(kReimport, "Allow reimport", {74, 8, 150, 10})
                 .use(ImpReimport)
                 .tip("Update existing messages"))
        .add(check(kAttach, "Attach a topic to all imported mail messages", {74, 22, 200, 10})
                 .use(v.attachTopic)
                 .tip("Attach a topic"))
        .add(group(kTopicGroup, "Topic", {74, 36, 220, 28})
                 .boxed()
                 .add(entry(kTopicName, {80, 47, 190, 11}, "@s40").use(v.topicName).tip("Selected topic"))
                 .add(button(kTopicLookup, "...", {274, 46, 14, 13}).tip("Lookup topic")))
        .add(back(kBack6, kBackAt))
        .add(button(kStart, "S&tart", kNextAt).tip("Start the import batch process"));

    // Without tabs the user moves by Next and Back and cannot jump past a page's checks. The sheet
    // ends at 2 + 128 = 130, just above the instruction box at 132.
    w.add(sheet(kSheet, {70, 2, 228, 128})
              .noSheet()
              .add(std::move(page1))
              .add(std::move(page2))
              .add(std::move(page3))
              .add(std::move(page4))
              .add(std::move(page5))
              .add(std::move(page6)));
    // One box outside the sheet serves the pages in turn. It starts hidden because the welcome
    // page has no instructions; 68 and 53 are the heights the wizard restores after page 3.
    w.add(group(kInstrGroup, "Instructions for import", {74, 132, 220, 68})
              .boxed()
              .hide()
              .add(textBox(kInstr, {80, 143, 208, 53}).readOnly().vscroll().use(v.instructions)));
    // Being outside the sheet, Cancel does not change with the page.
    w.add(button(kCancel, "Cancel", {4, 190, 45, 14}).tip("Quit the Import Wizard"));
    return w;
}

}  // namespace qy::setup
