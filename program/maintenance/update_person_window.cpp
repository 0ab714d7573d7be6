// The window of UpdatePerson, the person name form.

#include "library/tables/tables.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/keys.h"

namespace qy::maintenance {

// Ties the entries straight to the fields of PER, so whatever is typed changes that buffer and a
// caller that needs the old values must copy them first. PER must hold the person before the
// window opens.
rt::WindowDesc UpdatePersonWindow(std::uint8_t databaseType) {
    using namespace rt::build;
    // Type 2 is mail and type 3 a newsgroup; every other value gets the forum title.
    const char* title = databaseType == 2   ? " Update Mail Partner name"
                        : databaseType == 3 ? " Update Newsgroup Participant name"
                                            : " Update Forum Member name";
    // Only the last and first name lack readOnly(), and both take at most 25 characters. Esc is
    // alerted so that it reaches UpdatePerson as a key event, where it closes the form without
    // saving. OK is the default button, so Enter saves.
    return window(title, {0, 0, 230, 150})
        .system()
        .modal()
        .help(personWords(databaseType).help)
        .alert(rt::key::kEsc)
        .add(group(1, " Address string ", {4, 3, 222, 28}).boxed())
        .add(entry(kUpdString, {10, 14, 210, 11}, "@s100")
                 .use(PER.PERSONSTRING)
                 .readOnly()
                 .tip("Full address - cannot be changed"))
        .add(group(4, " Name and address ", {4, 34, 222, 58}).boxed())
        .add(prompt(5, "Lastname:", {10, 46, 50, 10}))
        .add(entry(kUpdLast, {64, 46, 120, 11}, "@s25").use(PER.LASTNAME).tip("Lastname - can be changed"))
        .add(prompt(7, "Firstname:", {10, 60, 50, 10}))
        .add(entry(kUpdFirst, {64, 60, 120, 11}, "@s25").use(PER.FIRSTNAME).tip("Firstname - can be changed"))
        .add(prompt(9, "Address:", {10, 74, 50, 10}))
        .add(entry(kUpdAddress, {64, 74, 156, 11}, "@s60")
                 .use(PER.ADDRESS)
                 .readOnly()
                 .tip("Address - cannot be changed"))
        .add(group(11, " Messages ", {4, 95, 222, 30}).boxed())
        .add(prompt(12, "Sent:", {10, 108, 30, 10}))
        .add(entry(kUpdSent, {44, 108, 50, 11}, "@n9")
                 .use(PER.FROMCOUNT)
                 .readOnly()
                 .tip("Messages sent - cannot be changed"))
        .add(prompt(14, "Received:", {110, 108, 40, 10}))
        .add(entry(kUpdReceived, {154, 108, 50, 11}, "@n9")
                 .use(PER.TOCOUNT)
                 .readOnly()
                 .tip("Messages received - cannot be changed"))
        .add(button(kUpdOk, "OK", {176, 130, 45, 14}).defaultButton().tip("Save changes"));
}

}  // namespace qy::maintenance
