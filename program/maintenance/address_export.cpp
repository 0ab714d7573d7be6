// AddressExport: the format and file name of an address book, and the writer started on Start.

#include "program/maintenance/address_export.h"

#include <string>

#include "library/tables/address_book.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/window_pos.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/topic_list.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance::address_export {

namespace {

// Lets the user pick an address book format and a file name, and hands both to CopyAddress. The
// table kFormats ties each list name to its code and proposed file name, and FormatsOf decides
// which of those names a database type offers. AddressExport turns the saved code into a list row
// through OfferedName, and a picked row back into a code through FormatNamed. The list and the
// entry field write straight into two local strings that the event loop reads, while the code is
// kept beside them and must follow the list.
constexpr std::uint8_t kForumType = 1, kMailType = 2, kNewsType = 3;
constexpr std::uint8_t kWindowSlot = 24;

struct Named {
    const char* name;
    Format format;
};
// The names must be spelled exactly as in the rows of FormatsOf, because both lookups compare
// whole names, case included. The file name does not identify a format: three of them propose the
// same one.
constexpr Named kFormats[] = {
    {"TAPCIS", {1, "Address.Txt"}},
    {"Eudora", {2, "Address.Txt"}},
    {"Unix RFC822", {3, "Address.Txt"}},
    {"OzWin II", {4, "Address.Ab"}},
};

}  // namespace

// The rows are one string parted by "|", and the start name must be one of them. A type other than
// mail or newsgroup gets the default rows.
Formats FormatsOf(std::uint8_t databaseType) {
    switch (databaseType) {
        case kMailType:
            return {"Eudora|OzWin II|TAPCIS|Unix RFC822", "TAPCIS"};
        case kNewsType:
            return {"Unix RFC822", "Unix RFC822"};
        default:
            return {"OzWin II|TAPCIS", "TAPCIS"};
    }
}

// Each item keeps its own last choice, so a format picked for mail does not replace the one for
// newsgroups. Types outside mail and news share item 61, just as they share the default rows.
std::uint8_t FormatItem(std::uint8_t databaseType) {
    return databaseType == kMailType ? 62 : databaseType == kNewsType ? 63 : 61;
}

Format FormatNamed(std::string_view name) {
    // The list variable has a fixed length, so trailing blanks are cut before the comparison.
    const std::string clipped = rt::CLIP(name);
    for (const Named& n : kFormats)
        if (clipped == n.name) return n.format;
    return {};
}

std::string_view OfferedName(std::uint8_t databaseType, std::int32_t code) {
    const std::string_view rows = FormatsOf(databaseType).rows;
    // A code can be known and still not be offered: code 1 is TAPCIS, but a newsgroup database
    // lists only Unix RFC822, so the result is empty and the caller falls back to the start
    // format.
    for (const Named& n : kFormats) {
        if (n.format.code != code) continue;
        // Compares row by row, so that part of a name cannot match. In "OzWin II|TAPCIS" the first
        // row ends at the bar at 8, the second runs from 9 to the end at 15, and the next start,
        // 16, ends the loop.
        for (std::size_t at = 0; at <= rows.size();) {
            std::size_t bar = rows.find('|', at);
            if (bar == std::string_view::npos) bar = rows.size();
            if (rows.substr(at, bar - at) == n.name) return n.name;
            at = bar + 1;
        }
    }
    return {};
}

bool PlainFileName(std::string_view name) {
    // Clipping first lets ".." followed by blanks be caught as well.
    const std::string clipped = rt::CLIP(name);
    if (clipped == "." || clipped == "..") return false;
    for (const char c : clipped) {
        // Where char is signed, an accented letter would be negative and fall below 32; the cast
        // keeps such letters allowed.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || b < 32 || b == 127) return false;
    }
    return true;
}

rt::WindowDesc AddressExportWindow(WindowVars vars) {
    using namespace rt::build;
    return window(" Export Address Book", {0, 0, 170, 100})
        .system()
        .help("~Export_Address_Book")
        .icon("QUI7.ICO")
        .add(group(kFormatGroup, " Output address book format", {4, 4, 162, 28})
                 .boxed()
                 .add(list(kFormatList, {10, 15, 150, 12}, "88L@s22@").drop(4).use(vars.formatName)))
        .add(group(kNameGroup, " Address book file name in \\TEMP directory ", {4, 36, 162, 28})
                 .boxed()
                 .add(entry(kNameEntry, {10, 47, 150, 11}, "@s40").use(vars.fileName)))
        .add(panel(kPanel, {4, 68, 162, 26}).add(button(kStart, "Start", {62, 74, 46, 14}).defaultButton()));
}

}  // namespace qy::maintenance::address_export

void AddressExport() {
    using namespace qy::maintenance::address_export;
    GlobalRequest = 0;
    GlobalResponse = 0;
    const std::uint8_t type = Mem.ForumType;
    const std::uint8_t item = FormatItem(type);
    std::int32_t code = 0;
    Konfig(25, item, code);
    // Zero means that no choice is stored. Newsgroups then begin with code 3 and the other types
    // with code 1, which are the start formats of FormatsOf.
    if (code == 0) code = type == 3 ? 3 : 1;

    rt::Str<22> formatName;
    rt::Str<40> fileName;
    rt::Window win(AddressExportWindow({formatName, fileName}));
    win.open();
    OP_CLOSE(1, TABLE::Person);

    const Formats formats = FormatsOf(type);
    win.from(kFormatList, formats.rows);
    // Brings code and proposed file name in line with the list. A name typed earlier is
    // overwritten, so picking a format again restores its proposal.
    const auto apply = [&] {
        const Format f = FormatNamed(formatName.view());
        code = f.code;
        fileName = f.fileName;
    };
    formatName = formats.start;
    // The saved code counts only if this database type offers it. Otherwise the start format
    // stands and the file name stays blank, which leaves the naming to the writer.
    if (const std::string_view offered = OfferedName(type, code); !offered.empty()) {
        formatName = offered;
        apply();
    } else {
        // The writer writes what the list shows.
        code = FormatNamed(formats.start).code;
    }
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, false);
    for (const int control : {kNameEntry, kFormatList})
        qy::maintenance::topics::SetDisplayFont(win, control, 35);
    rt::DISPLAY();

    bool focused = false;
    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "AddressExport", "", "FindGroup");
                rt::DISPLAY();
                break;
            case rt::event::GainFocus:
                if (focused)
                    rt::post(EVENT::Refocus);
                else
                    rt::DISPLAY();
                focused = true;
                break;
            case EVENT::Refocus:
                // An iconized window is not redrawn.
                if (!win.prop(0, rt::prop::Iconize).num()) rt::DISPLAY();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::Rejected:
                rt::BEEP();
                rt::DISPLAY();
                rt::SELECT(field);
                break;
            case rt::event::Accepted:
            case rt::event::NewSelection:
                if (field == kFormatList) {
                    apply();
                    // Code 0 marks an unknown name; storing it would erase the saved choice, since
                    // 0 is read as nothing stored.
                    if (code != 0) Konfig(24, item, code);
                    rt::DISPLAY();
                } else if (field == kNameEntry && rt::EVENT() == rt::event::Accepted) {
                    // Checked when the entry is accepted, not at each change. A refused name is
                    // cleared, and the blank that remains is itself valid.
                    if (!PlainFileName(fileName.view())) {
                        rt::MESSAGE("Do not include the path, just the filename!", "Filename error",
                                    rt::icon::Asterisk);
                        fileName = "";
                        rt::DISPLAY(kNameEntry);
                    }
                } else if (field == kStart && rt::EVENT() == rt::event::Accepted) {
                    // The window stays open, so another format can be exported right after this
                    // one.
                    CopyAddress(code, fileName);
                }
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                // The place is read from the window and so must be stored before it closes.
                qy::tables::storeWindowPlace(win, 2, kWindowSlot);
                TmDestroy(rt::THREAD());
                win.close();
                break;
            default:
                break;
        }
    }
    OP_CLOSE(0, TABLE::Person);
}
