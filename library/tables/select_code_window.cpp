// The window of SelectCode.

#include <string>

#include "library/tables/database_list_windows.h"
#include "library/tables/topics_windows.h"
#include "runtime/core/keys.h"

namespace topics_detail {

// Builds the window for either kind of list. datePicture is used for key words only, since the
// topics list has no date column.
rt::WindowDesc SelectCodeWindow(bool keyWords, std::string_view datePicture, rt::Queue<CodeRow>& rows) {
    using namespace rt::build;
    const database_list_detail::DisplayFont listFont = database_list_detail::displayFont(33);
    const std::string format =
        keyWords ? "62L(2)|M~Search string~C(0)@s40@45R(2)|M~Indexes~C(0)@N_6@50L(2)|M~Match case~C(0)@S3@"
                   "50L(2)|M~Match word~C(0)@S3@30L(2)|M~Updated~C(0)" +
                       std::string(datePicture) + "@"
                 : "62L(2)|M~Topic~C(0)@s40@45R(2)|M~Indexes~C(0)@N_6@";
    // Fields pair with the format's columns by position, so a column added, removed or moved there
    // needs the same change here. Key words show five columns and topics the first two.
    rt::ControlDesc listControl =
        keyWords ? list(kCodeList, {5, 9, 283, 125}, format)
                       .from(rows, rt::fields(&CodeRow::NAME, &CodeRow::COUNT, &CodeRow::CHARCASE,
                                              &CodeRow::WORDONLY, &CodeRow::DATE))
                 : list(kCodeList, {5, 9, 181, 105}, format)
                       .from(rows, rt::fields(&CodeRow::NAME, &CodeRow::COUNT));
    listControl.vscroll().imm().tip("Enter or double click takes the row");
    // An empty face leaves the list in the window's own font.
    if (!listFont.face.empty()) listControl.font(listFont.face, listFont.size);
    // Each width is the list's width plus 10, the same margin that fit keeps on resizing: 283 + 10
    // = 293 and 181 + 10 = 191.
    const int width = keyWords ? 293 : 191;
    return window(keyWords ? " Key Words" : " Topics", {0, 0, width, 136})
        .system()
        .resizable()
        .modal()
        .minSize(189, 66)
        .alert(rt::key::kEsc)
        .help(keyWords ? "Standard_Word_Indexing" : "Message_classification")
        .add(string(kCodeCaption, keyWords ? " List of Key Words" : " List of Topics", {5, 0, 180, 9}))
        .add(std::move(listControl))
        .add(button(kCodeInsert, "&Insert", {width - 54, 114, 50, 14}).tip("Add a new topic"));
}

}  // namespace topics_detail
