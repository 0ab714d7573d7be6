// The window of AddForum.

#include "library/tables/database_list_windows.h"
#include "runtime/core/keys.h"

namespace database_list_detail {

rt::WindowDesc AddForumWindow(rt::Str<100>& name) {
    using namespace rt::build;
    const DisplayFont entryFont = displayFont(35);
    rt::ControlDesc nameEntry = entry(kAddName, {6, 21, 150, 11}, "@s100").use(name).tip("Forum name");
    if (!entryFont.face.empty()) nameEntry.font(entryFont.face, entryFont.size);
    return window(" Add New Forum", {0, 0, 162, 64})
        .system()
        .modal()
        .alert(rt::key::kEsc)
        .add(prompt(kAddPrompt, "Forum name", {6, 9, 150, 10}))
        .add(std::move(nameEntry))
        .add(button(kAddSave, "Save new Forum", {86, 42, 70, 14}).defaultButton());
}

}  // namespace database_list_detail
