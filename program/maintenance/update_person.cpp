// UpdatePerson: the form that changes a person's last and first name, keeps the sort names of its
// messages in step and names a mail database after its owner.

#include <cstring>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance {

namespace {

constexpr std::uint8_t kWindowSlot = 20;
constexpr std::uint8_t kMail = 2;

// Saved means committed. StayOpen leaves the form up for another try, and End closes it with the
// answer still at 2.
enum class Save : std::uint8_t { Saved, StayOpen, End };

std::string ownerName() { return rt::CLIP(PER.FIRSTNAME.view()) + " " + rt::CLIP(PER.LASTNAME.view()); }

// Checks and writes everything inside one transaction: the person, for the owner of a mail
// database its description, and the sort names if the last name changed. `copy` is the row as last
// seen by the form and is replaced when someone else changed it. `renamedDatabase` matters only
// when the result is Saved.
Save save(PersonBuffer& copy, const std::string& position, const rt::Str<25>& oldLast,
          bool& renamedDatabase) {
    const std::uint8_t type = Mem.ForumType;
    // Forums joins the transaction only for mail, the one type whose description may be rewritten
    // below.
    if (type == kMail) {
        rt::LOGOUT(5, {&Mail, &Person, &Forums});
    } else {
        rt::LOGOUT(5, {&MsgNmbr, &Person});
    }
    if (SemaFore(212) != 0) return Save::End;

    // PER serves both the form and the table, so rereading the row would overwrite the typed names
    // without this copy.
    const PersonBuffer edited = PER;
    Person.reget(position);
    // If the row cannot be read again, `stored` stays blank, differs from the copy and is treated
    // like a change by another user.
    PersonBuffer stored{};
    if (rt::errorCode() == 0) stored = PER;
    if (std::memcmp(&stored, &copy, sizeof(PersonBuffer)) != 0) {
        rt::MESSAGE("The record has just been changed by another user!\r\nTry again!", "Warning!",
                    rt::icon::Exclamation);
        // Both take the stored row: the form shows the current values in place of the typed ones,
        // and the next OK compares against this newer state.
        copy = stored;
        PER = stored;
        Person.release();
        rt::ROLLBACK();
        rt::DISPLAY();
        return Save::StayOpen;
    }
    PER = edited;
    if (!UppDat(Person, 2, 8)) return Save::StayOpen;

    renamedDatabase = false;
    // A mail database bears its owner's name, so only the owner's own record renames it.
    if (type == kMail && PER.PERSONID == Mem.PersonID) {
        FOR = ForumsBuffer{};
        FOR.ID = Mem.ForumNumber;
        Forums.get(ForumsBuffer::ForumKey);
        if (rt::errorCode() == 0) {
            FOR.DESCRIPTION = ownerName();
            if (!UppDat(Forums, 2, 8)) return Save::StayOpen;
            renamedDatabase = true;
        }
    }
    // Sort names hold the last name, so a new first name alone skips this step.
    if (!(PER.LASTNAME == oldLast.view())) {
        long written = 0;
        const PersonBuffer person = PER;
        const bool ok =
            RenameSortNames(type, person.PERSONID, oldLast.view(), person.LASTNAME.view(), 8, written);
        // Puts the saved person back into PER, whatever the renaming left there.
        PER = person;
        if (!ok) return Save::StayOpen;
    }
    // Only here do the writes become final, so names, description and sort names change together.
    rt::COMMIT();
    return Save::Saved;
}

}  // namespace

}  // namespace qy::maintenance

// Expects the person to be changed in PER, with Person positioned on that row. Leaves 1 in
// GlobalResponse after a committed save and 2 after any other way out.
void UpdatePerson() {
    using namespace qy::maintenance;
    const std::int32_t request = GlobalRequest;
    (void)request;  // only the change request exists
    NextTask(12);
    // Taken before the window opens, because its entries edit PER directly and the old values
    // would be lost.
    PersonBuffer copy = PER;
    const std::string position = Person.position();
    const rt::Str<25> oldLast = PER.LASTNAME;
    std::uint8_t answer = 2;

    rt::Window win(UpdatePersonWindow(Mem.ForumType));
    win.open();
    qy::tables::fetchWindowPlace(win, 1, kWindowSlot, false);
    std::int32_t colour = 0;
    Konfig(8, 23, colour);
    applyFont(win, 35, {kUpdString, kUpdLast, kUpdFirst, kUpdAddress, kUpdSent, kUpdReceived});
    // The configured colour goes only to the four read-only entries, which sets them apart from
    // the two names; 0 keeps the default.
    if (colour > 0)
        for (int feq : {kUpdString, kUpdAddress, kUpdSent, kUpdReceived})
            win.setProp(feq, rt::prop::Color, colour);
    rt::SELECT(kUpdLast);

    const auto close = [&] {
        qy::tables::storeWindowPlace(win, 1, kWindowSlot);
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                if (rt::FIELD() != kUpdOk) break;
                // Brings text still standing in an entry into PER before save() reads it.
                rt::UPDATE();
                {
                    bool renamedDatabase = false;
                    switch (save(copy, position, oldLast, renamedDatabase)) {
                        case Save::Saved:
                            // Only a committed save names the database anew.
                            if (renamedDatabase) {
                                Mem.Description = FOR.DESCRIPTION;
                                UpdREF(7);
                            }
                            answer = 1;
                            close();
                            break;
                        case Save::StayOpen:
                            rt::SELECT(kUpdLast);
                            break;
                        case Save::End:
                            close();
                            break;
                    }
                }
                break;
            case rt::event::GainFocus:
            case rt::event::Sized:
                // A minimised window has nothing to redraw.
                if (!win.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) close();
                break;
            case rt::event::CloseWindow:
                close();
                break;
            case rt::event::CloseDown:
                close();
                // This loop has used up the event, so it is posted again for the shutdown to go on
                // after the form has closed.
                rt::post(rt::event::CloseDown);
                break;
        }
    }
    NextTask(14);
    GlobalResponse = answer;
}
