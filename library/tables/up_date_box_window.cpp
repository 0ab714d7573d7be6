// The window of UpDateBox, the mail database form.

#include <string>

#include "library/tables/database_list_windows.h"
#include "runtime/core/keys.h"

namespace database_list_detail {

rt::WindowDesc MailDatabaseWindow(std::uint8_t request, MailFormVars& vars) {
    using namespace rt::build;
    const DisplayFont entryFont = displayFont(35);
    const long readOnlyColor = displayColor(23);
    const bool update = request == 2;
    const auto inFont = [&](rt::ControlDesc c) {
        if (!entryFont.face.empty()) c.font(entryFont.face, entryFont.size);
        return c;
    };

    rt::ControlDesc instructions = textBox(kMailInstructions, {6, 14, 140, 186})
                                       .readOnly()
                                       .vscroll()
                                       .set(rt::prop::Value, vars.instructions);
    if (readOnlyColor > 0) instructions.color(readOnlyColor);

    rt::ControlDesc namePrompt = prompt(kMailNamePrompt, " Mail database name ", {154, 4, 170, 10});
    rt::ControlDesc nameEntry =
        inFont(entry(kMailName, {154, 14, 170, 11}, "@s40").use(vars.name)).tip("Mail database name");
    rt::ControlDesc addressPrompt = prompt(kMailAddressPrompt, " Default mail address ", {154, 30, 170, 10});
    rt::ControlDesc addressEntry =
        inFont(entry(kMailAddress, {154, 40, 170, 11}, "@s60").use(vars.address)).tip("Default mail address");
    if (update) {
        namePrompt.disable();
        nameEntry.disable();
        addressPrompt.disable();
        addressEntry.disable();
    }

    rt::WindowDesc w =
        window(update ? "Update alternative addresses" : "Add New Mail Database", {0, 0, 330, 226})
            .system()
            .modal()
            .help("~Mail_Database_Setup")
            .alert(rt::key::kEsc)
            .add(string(kMailHeading, " Instructions", {6, 4, 140, 10}))
            .add(std::move(instructions))
            .add(std::move(namePrompt))
            .add(std::move(nameEntry))
            .add(std::move(addressPrompt))
            .add(std::move(addressEntry))
            .add(prompt(kMailAltPrompt, " Alternative mail addresses ", {154, 56, 170, 10}));
    for (int i = 0; i < 10; ++i) {
        w.add(inFont(entry(kMailAlt1 + i, {154, 66 + i * 13, 170, 11}, "@s60").use(vars.alt[i]))
                  .tip("Alternative mail address"));
    }
    w.add(button(kMailOk, "OK", {274, 206, 50, 14})
              .defaultButton()
              .tip(update ? "Accept updated Mail Database" : "Accept new Mail Database"));
    return w;
}

}  // namespace database_list_detail
