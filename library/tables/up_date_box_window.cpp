// The window of UpDateBox, the mail database form.

#include <string>

#include "library/tables/database_list_windows.h"
#include "runtime/core/keys.h"

namespace database_list_detail {

// Builds the form over the caller's variables. The entries are bound to `vars`, so what it refers
// to must live as long as the window; UpDateBox reads the typed values from there after UPDATE.
rt::WindowDesc MailDatabaseWindow(std::uint8_t request, MailFormVars& vars) {
    using namespace rt::build;
    const DisplayFont entryFont = displayFont(35);
    const long readOnlyColor = displayColor(23);
    const bool update = request == 2;
    // Takes the control by value and returns it, so it can wrap an entry inside a chain of calls.
    // An empty face leaves the control its default font.
    const auto inFont = [&](rt::ControlDesc c) {
        if (!entryFont.face.empty()) c.font(entryFont.face, entryFont.size);
        return c;
    };

    rt::ControlDesc instructions = textBox(kMailInstructions, {6, 14, 150, 182})
                                       .readOnly()
                                       .vscroll()
                                       .set(rt::prop::Value, vars.instructions);
    // A colour of 0 or less leaves the box its own colour.
    if (readOnlyColor > 0) instructions.color(readOnlyColor);

    rt::ControlDesc namePrompt = prompt(kMailNamePrompt, " Mail database name ", {162, 4, 185, 10});
    rt::ControlDesc nameEntry =
        inFont(entry(kMailName, {162, 14, 185, 11}, "@s40").use(vars.name)).tip("Mail database name");
    rt::ControlDesc addressPrompt = prompt(kMailAddressPrompt, " Default mail address ", {162, 28, 185, 10});
    rt::ControlDesc addressEntry =
        inFont(entry(kMailAddress, {162, 38, 185, 11}, "@s60").use(vars.address)).tip("Default mail address");
    // An update may change only the alternative addresses; the name and default address are shown
    // for orientation.
    if (update) {
        namePrompt.disable();
        nameEntry.disable();
        addressPrompt.disable();
        addressEntry.disable();
    }

    // Escape reaches the accept loop as an AlertKey event only because it is alerted here. There
    // is no Cancel button, so Escape and closing the window are the ways to leave without saving.
    rt::WindowDesc w =
        window(update ? "Update alternative addresses" : "Add New Mail Database", {0, 0, 353, 215})
            .system()
            .modal()
            .help("~Mail_Database_Setup")
            .alert(rt::key::kEsc)
            .add(string(kMailHeading, " Instructions", {6, 4, 150, 10}))
            .add(std::move(instructions))
            .add(std::move(namePrompt))
            .add(std::move(nameEntry))
            .add(std::move(addressPrompt))
            .add(std::move(addressEntry))
            .add(prompt(kMailAltPrompt, " Alternative mail addresses ", {162, 52, 185, 10}));
    // Rows are 13 units apart: the first stands at 62, the tenth at 62 + 9 * 13 = 179 and ends at
    // 190, just above the OK button at 196. The ten control numbers from kMailAlt1 on must stay
    // consecutive.
    for (int i = 0; i < 10; ++i) {
        w.add(inFont(entry(kMailAlt1 + i, {162, 62 + i * 13, 185, 11}, "@s60").use(vars.alt[i]))
                  .tip("Alternative mail address"));
    }
    w.add(button(kMailOk, "OK", {297, 196, 50, 14})
              .defaultButton()
              .tip(update ? "Accept updated Mail Database" : "Accept new Mail Database"));
    return w;
}

}  // namespace database_list_detail
