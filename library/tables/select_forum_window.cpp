// The window of SelectForum.

#include "library/tables/database_list_windows.h"
#include "runtime/core/keys.h"
#include "runtime/ui/events.h"

namespace database_list_detail {

namespace {
// The five column groups pair by position with the five fields that SelectForumWindow binds to the
// list, so a column added, dropped or moved here needs the same change in that field list.
constexpr char kFormat[] =
    "120L(2)|M~Database~@s100@"
    "36L(2)|M~Directory~@s30@"
    "36R(2)|M~Msg~@n9@"
    "30C|M~Counted~@s3@"
    "30C|M~Import~@s3@";
}

// Builds the window's description from the title, the header line and the caller's row queue. The
// controls that depend on the display settings are made first, as locals, and are then moved into
// the window.
rt::WindowDesc SelectForumWindow(std::string_view title, std::string_view header,
                                 rt::Queue<SelectRow>& rows) {
    using namespace rt::build;
    const DisplayFont listFont = displayFont(33);
    const long tabColor = displayColor(22);
    rt::ControlDesc byName = tab(kSelByName, "By Name");
    rt::ControlDesc byDir = tab(kSelByDir, "By Directory");
    // The sort tabs' text, so that the order in use stands out.
    byName.set(rt::prop::FontColor, tabColor);
    // Both tabs get the same colour, so the text colour does not depend on which sort order is
    // active.
    byDir.set(rt::prop::FontColor, tabColor);
    rt::ControlDesc listControl =
        list(kSelList, {8, 32, 273, 100}, kFormat)
            .from(rows, rt::fields(&SelectRow::NAME, &SelectRow::DIRNAME, &SelectRow::MSGCOUNT,
                                   &SelectRow::COUNTED, &SelectRow::IMPORT))
            .vscroll()
            .imm()
            .alert(rt::key::kMouseRight)
            .tip("Enter or double click chooses the database");
    // With an empty face the call is skipped and the list gets no font of its own. This has to
    // happen before listControl is moved into the window below.
    if (!listFont.face.empty()) listControl.font(listFont.face, listFont.size);
    return window(title, {0, 0, 289, 158})
        .system()
        .resizable()
        .minSize(180, 85)
        .alert(rt::key::kEsc)
        .add(string(kSelHeader, header, {6, 4, 200, 10}))
        .add(sheet(kSelSheet, {4, 16, 281, 120}).add(std::move(byName)).add(std::move(byDir)))
        .add(std::move(listControl))
        .add(button(kSelInsert, "&Insert", {223, 140, 60, 14}).tip("Add a new database"));
}

}  // namespace database_list_detail
