// The first-run wizard: the default import type and directory, the first mail database, then the
// Import Wizard.

#include <filesystem>
#include <string>
#include <system_error>

#include "library/setup/setup.h"
#include "library/setup/user_panel.h"
#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/thread.h"
#include "runtime/sys/path.h"
#include "runtime/ui/list.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

namespace {

// Walks the user through four pages and keeps the choices in one StartUpVars, which the window's
// controls edit in place. startUpWindow describes the controls; StartUpWizard loads the current
// defaults, opens the window and runs the event loop. Moves between pages go through the page
// helper, apart from the return to the first one. The type and the path are written to the
// settings at Start, so leaving earlier changes neither. Start and the close event both end in
// MenuAction, which stores the window's place and closes it.
constexpr std::uint8_t kSlot = 17;  // the Import Wizard's

// These numbers tie a control in startUpWindow to its case in the event loop, so they must be
// unique. Each page's controls begin at a fresh ten (20, 30, 40, 50), which leaves room to add one
// without renumbering another page.
enum StartUpControl {
    kSuLogo = 1,
    kSuSheet,
    kSuPage1,
    kSuPage2,
    kSuPage3,
    kSuPage4,
    kSuCancel,
    kSuInstrGroup,
    kSuInstr,
    kSuWelcome = 20,
    kSuWelcomeText,
    kSuNext1,
    kSuTypeGroup = 30,
    kSuTypeList,
    kSuPathGroup,
    kSuPath,
    kSuPathButton,
    kSuBack2,
    kSuNext2,
    kSuMailGroup = 40,
    kSuMailName,
    kSuMailButton,
    kSuBack3,
    kSuNext3,
    kSuBack4 = 50,
    kSuStart,
};

// Start stores typeCode, but the list edits typeName, so the code has to be looked up again after
// each selection. The text sizes equal the pictures in startUpWindow: 22 for the type, 254 for the
// path, 40 for the mail name.
struct StartUpVars {
    std::uint32_t typeCode = 0;
    rt::Str<22> typeName;
    FileTypeQueue types;
    rt::Str<254> importPath;
    std::uint32_t mailId = 0;
    rt::Str<40> mailName;
    rt::Str<2500> instructions;
    rt::Str<2500> welcome;
};

// Start takes this same rectangle on page 4, so the way forward stays in one place.
rt::ControlDesc next(int feq) {
    return rt::build::button(feq, "&Next", {178, 110, 45, 14}).tip("Proceed to next step");
}
// Ends at 128 + 45 = 173, five units left of Next at 178.
rt::ControlDesc back(int feq) {
    return rt::build::button(feq, "&Back", {128, 110, 45, 14}).tip("Go back to previous step");
}

// The controls are bound to the fields of v, so v has to outlive the window. StartUpWizard
// declares v before win, which means win is destroyed first.
rt::WindowDesc startUpWindow(StartUpVars& v) {
    using namespace rt::build;
    rt::WindowDesc w = window("StartUp Wizard", {0, 0, 300, 210}).system().help("~StartUp_Wizard");
    w.add(image(kSuLogo, "~Quillery", {4, 6, 64, 64}));
    rt::ControlDesc page1 = tab(kSuPage1, "Welcome");
    page1
        .add(string(kSuWelcome, "Welcome to the StartUpWizard!", {74, 6, 150, 12})
                 .font("", 10, rt::color::None, rt::font::Bold))
        .add(textBox(kSuWelcomeText, {74, 22, 220, 80}).readOnly().vscroll().use(v.welcome))
        .add(next(kSuNext1));
    rt::ControlDesc page2 = tab(kSuPage2, "Import defaults");
    page2
        .add(group(kSuTypeGroup, "Default import file type", {74, 6, 150, 30})
                 .boxed()
                 .add(list(kSuTypeList, {80, 18, 138, 12}, "88L@s22@")
                          .from(DropRows(v.types))
                          .drop(31)
                          .use(v.typeName)
                          .tip("Default import file type")))
        .add(group(kSuPathGroup, "Default path to import files", {74, 42, 220, 30})
                 .boxed()
                 .add(entry(kSuPath, {80, 54, 190, 11}, "@s254").use(v.importPath))
                 .add(button(kSuPathButton, "...", {274, 53, 14, 13})))
        .add(back(kSuBack2))
        .add(next(kSuNext2));
    rt::ControlDesc page3 = tab(kSuPage3, "Mail database");
    page3
        .add(group(kSuMailGroup, "Mail database name", {74, 6, 220, 30})
                 .boxed()
                 .add(entry(kSuMailName, {80, 18, 190, 11}, "@s40").use(v.mailName).tip("Mail database name"))
                 .add(button(kSuMailButton, "...", {274, 17, 14, 13}).tip("Specify mail database name")))
        .add(back(kSuBack3))
        .add(next(kSuNext3));
    rt::ControlDesc page4 = tab(kSuPage4, "Start");
    page4.add(back(kSuBack4))
        .add(button(kSuStart, "S&tart", {178, 110, 45, 14}).tip("Start the ImportWizard"));
    w.add(sheet(kSuSheet, {70, 2, 228, 128})
              .noSheet()
              .add(std::move(page1))
              .add(std::move(page2))
              .add(std::move(page3))
              .add(std::move(page4)));
    // Hidden at first because page 1 has a text box of its own; the page helper shows it for the
    // other three.
    w.add(group(kSuInstrGroup, "", {74, 132, 220, 68})
              .boxed()
              .hide()
              .add(textBox(kSuInstr, {80, 143, 208, 53}).readOnly().vscroll().use(v.instructions)));
    w.add(button(kSuCancel, "Cancel", {4, 190, 45, 14}).tip("Quit the StartUpWizard"));
    return w;
}

// An empty or relative path is refused before the file system is asked, so a value such as
// "mail/in" gives false whatever the current directory holds.
bool isDirectory(std::string_view path) {
    const std::string dir = rt::CLIP(path);
    if (dir.empty() || !rt::sys::isAbsolute(dir)) return false;
    // With an error code, a path that cannot be examined counts as no directory instead of
    // throwing out of the event loop.
    std::error_code ec;
    return std::filesystem::is_directory(rt::sys::osPath(dir), ec);
}

}  // namespace

}  // namespace qy::setup

void StartUpWizard() {
    using namespace qy::setup;
    GlobalRequest = GlobalResponse = 0;
    StartUpVars v;
    std::int32_t code = 0;
    // Settings 12 and 14 are the ones Start writes back, so an untouched page stores what was read
    // here.
    Konfig(3, 12, code);
    v.typeCode = static_cast<std::uint32_t>(code);
    Konfig(3, 14, code, v.importPath);
    FillFileTypes(v.typeCode, v.typeName, v.types);
    v.types.sort(rt::asc(&FileTypeRow::TYPESTRING));
    v.welcome = GetMenuText(28);
    rt::Window win(startUpWindow(v));
    win.open();
    qy::tables::fetchWindowPlace(win, 1, kSlot, false);
    std::int32_t readOnly = 0;
    Konfig(8, 23, readOnly);
    // A value of 0 leaves both text boxes in the window's own colour.
    if (readOnly > 0) {
        win.setProp(kSuWelcomeText, rt::prop::Color, readOnly);
        win.setProp(kSuInstr, rt::prop::Color, readOnly);
    }
    std::int32_t fontSize = 0;
    rt::Str<40> fontFace;
    Konfig(8, 35, fontSize, fontFace);
    // The size is applied together with the face: with a blank face, a stored size has no effect.
    if (!fontFace.blank()) {
        for (int feq : {kSuPath, kSuTypeList}) {
            win.setProp(feq, rt::prop::FontName, fontFace.clipped());
            win.setProp(feq, rt::prop::FontSize, fontSize);
        }
    }
    rt::SELECT(kSuNext1);

    // Brings up a page with its instructions. The text is set before DISPLAY so that the new one
    // is drawn, and the focus goes last because its control sits on the page just selected.
    const auto page = [&](int which, std::uint8_t text, std::string_view caption, int focus) {
        v.instructions = GetMenuText(text);
        win.setProp(kSuInstrGroup, rt::prop::Text, caption);
        rt::UNHIDE(kSuInstrGroup, kSuInstr);
        rt::SELECT(which);
        rt::DISPLAY();
        rt::SELECT(focus);
    };
    constexpr std::string_view kDefaultsCaption = " Instructions for setting import defaults ";
    constexpr std::string_view kMailCaption = " Instructions for setting up your mail database ";
    constexpr std::string_view kStartCaption = " Instructions for starting your first import ";
    // Lets the first CloseWindow post MenuAction and makes later ones do nothing, so the closing
    // steps are not queued twice.
    bool closing = false;

    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "StartUpWizard", "", "NotToolsGroup");
                break;
            case rt::event::NewSelection:
                // A new selection counts as an acceptance for the type list alone; from other
                // controls it is dropped here.
                if (rt::FIELD() != kSuTypeList) break;
                [[fallthrough]];
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kSuNext1:
                    case kSuBack3:
                        page(kSuPage2, 29, kDefaultsCaption, kSuTypeList);
                        break;
                    case kSuTypeList:
                        // Finds the code for the chosen name. Rows count from 1, both texts are
                        // clipped before comparing, and typeCode keeps its old value when no row
                        // matches.
                        for (std::size_t i = 1; i <= v.types.records(); ++i) {
                            v.types.get(i);
                            if (rt::CLIP(v.types.buf.TYPESTRING.view()) == rt::CLIP(v.typeName.view()))
                                v.typeCode = v.types.buf.TYPENUMBER;
                        }
                        break;
                    case kSuPathButton: {
                        rt::Str<254> masks;
                        // A cancelled dialog leaves the path empty: Start then keeps the old default.
                        DirSelect(1, v.importPath, masks, 2, " Default directory for import files");
                        rt::DISPLAY(kSuPath);
                        rt::SELECT(kSuNext2);
                        break;
                    }
                    case kSuBack2:
                        // Page 1 has no instructions below it, so this step does not go through
                        // the page helper.
                        rt::HIDE(kSuInstrGroup, kSuInstr);
                        rt::SELECT(kSuPage1);
                        rt::SELECT(kSuNext1);
                        break;
                    case kSuNext2:
                    case kSuBack4:
                        page(kSuPage3, 41, kMailCaption, kSuMailName);
                        break;
                    case kSuMailName:
                    case kSuMailButton: {
                        if (rt::EVENT() != rt::event::Accepted) break;
                        OP_CLOSE(1, TABLE::Forums);
                        std::uint32_t dir = NextDirNumber();
                        // Set to 1 just for the UpDateBox call and put back to 0 on both outcomes,
                        // so no later form finds a request left over.
                        GlobalRequest = 1;
                        if (UpDateBox(dir, v.mailId, v.mailName) != 1) {
                            // Without a database set up, the name and identifier are cleared
                            // together and the focus moves to Next, since the wizard can go on
                            // without one.
                            v.mailName = "";
                            v.mailId = 0;
                            rt::SELECT(kSuNext3);
                        }
                        GlobalRequest = 0;
                        OP_CLOSE(0, TABLE::Forums);
                        rt::DISPLAY(kSuMailName);
                        break;
                    }
                    case kSuNext3:
                        page(kSuPage4, 31, kStartCaption, kSuStart);
                        break;
                    case kSuStart: {
                        // Konfig takes a signed variable here, hence the copy of the unsigned
                        // code.
                        std::int32_t type = static_cast<std::int32_t>(v.typeCode);
                        Konfig(2, 12, type);
                        // Only a directory that exists becomes the default.
                        if (isDirectory(v.importPath.view())) {
                            // Setting 14 carries its value in the text argument; the number only
                            // fills its place.
                            std::int32_t unused = 0;
                            Konfig(2, 14, unused, v.importPath);
                        }
                        Konfig(4);
                        // Posted after the defaults are stored. This loop has no case for it; the
                        // MenuAction that follows is what ends this window.
                        rt::post(EVENT::RunImportWizard, 0, 1);
                        rt::post(EVENT::MenuAction);
                        break;
                    }
                    case kSuCancel:
                        // Neither default has been written by now, but a mail database already set
                        // up on page 3 is not undone.
                        rt::requestClose(rt::THREAD());
                        break;
                    default:
                        break;
                }
                break;
            case rt::event::CloseWindow:
                if (closing) break;
                closing = true;
                rt::post(EVENT::MenuAction);
                break;
            case EVENT::MenuAction:
                // The place has to be read while the window is still open.
                qy::tables::storeWindowPlace(win, 1, kSlot);
                win.close();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::GainFocus:
                // The redraw is queued as an event of its own, and Refocus skips it while the
                // window is iconized.
                rt::post(EVENT::Refocus);
                break;
            case EVENT::Refocus:
                if (!win.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
                break;
            default:
                break;
        }
    }
    // Pairs with the TmCreate made when the window opened.
    TmDestroy(rt::THREAD());
}
