// The " Change Database Name" window: one entry for the name the list rebuild could only guess.

#include "program/frame/database_selection.h"
#include "runtime/core/keys.h"

namespace frame {

rt::WindowDesc ChangeDbNameWindow(rt::Str<100>& name) {
    using namespace rt::build;
    return window(" Change Database Name", {0, 0, 160, 44})
        .system()
        .modal()
        .help("~Rebuilding_the_database_lists")
        .alert(rt::key::kEsc)
        .add(group(kNameGroup, " Database name ", {4, 3, 152, 36})
                 .boxed()
                 .add(entry(kNameEntry, {10, 16, 96, 11}, "@s20").use(name).tip("Database name"))
                 .add(button(kNameOk, " OK", {112, 15, 38, 14}).defaultButton().tip("Save new name")));
}

}  // namespace frame
