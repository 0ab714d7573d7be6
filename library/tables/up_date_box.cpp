/*
 * Runs the modal form that adds a mail database (request 1) or changes the alternative addresses
 * of an existing one (request 2). The name and default address are edited in the Forums buffer
 * itself, the ten alternatives in a local array that is copied into the buffer on OK. Each request
 * then runs as one transaction, which writes the Forums row first and its description in DbRef
 * after it; an add also creates the Person row. GlobalRequest is read and zeroed at entry, and
 * GlobalResponse is set just before the return.
 */
#include <cstring>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/persons.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/date.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"
#include "runtime/ui/ui.h"

using namespace database_list_detail;

namespace {
// Opening and closing the form must use the same slot, or the stored place is not found again.
constexpr std::uint8_t kSlot = 2;  // window slot of the second set
constexpr std::uint8_t kDefaultMailDatabaseItem = 19;
constexpr int kTransactionWait = 5;

// Request 1. False after the failing step's report; the tables it opened are closed again.
bool addMailDatabase(std::uint32_t& dirNumber) {
    // Number 12 gives the directory name "F12". Mem.Dirnamn keeps this name while the add runs;
    // complete() puts the active database back on success and failure alike.
    const std::string dirName = "F" + std::to_string(dirNumber);
    Mem.Dirnamn = dirName;
    if (openElsewhere({TABLE::Person, TABLE::PLINK, TABLE::DbRef})) {
        refuseOpenElsewhere("Mail Database");
        return false;
    }
    ExistPath(3, 0, 1, rt::CLIP(Mem.FileDir.view()) + "\\" + dirName);
    OP_CLOSE(1, TABLE::Person, TABLE::PLINK, TABLE::DbRef);
    // Only closes what was opened above. It does not roll back: UppDat and UpdREF in mode 8 have
    // done so before they return 0, and the NextNr branch does it by itself.
    const auto fail = [] {
        OP_CLOSE(0, TABLE::Person, TABLE::PLINK, TABLE::DbRef);
        return false;
    };
    rt::LOGOUT(kTransactionWait, {&Forums, &DbRef, &Person, &PLINK});
    if (CheckTransaction()) return fail();
    // Comes before the Forums row is filled, because PER.PERSONID of this person goes into
    // FOR.PERSONID below. A result other than 0 is a failure.
    if (AddPers(FOR.MAILADDRESS.view(), FOR.DESCRIPTION.view())) return fail();
    FOR.MSGCOUNT = 0;
    FOR.DUMMY = 0;
    FOR.ID = NextNr();
    if (FOR.ID == 0) {
        // NextNr has said why; no database may carry the identifier 0.
        rt::ROLLBACK();
        return fail();
    }
    FOR.DIRNUMBER = dirNumber;
    FOR.CREATED = static_cast<std::int32_t>(rt::TODAY());
    FOR.TYPE = 2;
    FOR.PERSONID = PER.PERSONID;
    FOR.WORDLISTINDEXNEEDSUPDATE = 1;
    if (!UppDat(Forums, 1, 8)) return fail();
    // UpdREF builds the description from the Forums buffer, so it runs only when all fields,
    // PERSONID and TYPE included, are set.
    if (!UpdREF(8)) return fail();
    // The caller's counter moves only after both writes have succeeded: a failed add with 12
    // leaves it at 12, and the next OK tries "F12" again.
    ++dirNumber;
    rt::COMMIT();
    OP_CLOSE(0, TABLE::Person, TABLE::PLINK, TABLE::DbRef);
    return true;
}

// Request 2: the alternative addresses of the database in the buffer.
bool updateMailDatabase() {
    Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
    if (openElsewhere({TABLE::DbRef})) {
        refuseOpenElsewhere("Mail Database");
        return false;
    }
    OP_CLOSE(1, TABLE::DbRef);
    const auto fail = [] {
        OP_CLOSE(0, TABLE::DbRef);
        return false;
    };
    rt::LOGOUT(kTransactionWait, {&Forums, &DbRef});
    if (CheckTransaction()) return fail();
    // Rewrites the record that complete() has just held, so this function must not be called
    // without that hold.
    if (!UppDat(Forums, 2, 8)) return fail();
    if (!UpdREF(8)) return fail();
    rt::COMMIT();
    OP_CLOSE(0, TABLE::DbRef);
    return true;
}

}  // namespace

std::uint8_t UpDateBox(std::uint32_t& dirNumber, std::uint32_t* id, std::size_t nameLength, char* name) {
    NextTask(12);
    // A caller that wants the identifier back starts with an empty form; without `id` the form
    // shows what the Forums buffer already holds.
    if (id) FOR = ForumsBuffer{};
    const rt::Str<254> activeDir = Mem.Dirnamn;
    const std::uint8_t request = GlobalRequest;
    GlobalRequest = 0;
    GlobalResponse = 0;
    // Every way out except a successful OK leaves response 2 and result 0.
    std::uint8_t response = 2;
    std::uint8_t result = 0;
    OP_CLOSE(1, TABLE::Control, TABLE::Forums);

    // The request 2 caller has read the record; writing it back needs it as the current one.
    const std::string position = request == 2 ? Forums.position() : std::string();
    // A working copy, so alternatives typed into a form that is then cancelled never reach the
    // Forums buffer.
    rt::Str<60> alt[10];
    for (int i = 0; i < 10; ++i) alt[i] = FOR.ALTADDRESS[i];
    MailFormVars vars{FOR.DESCRIPTION, FOR.MAILADDRESS, alt, rt::CLIP(GetMenuText(9).view())};
    rt::Window win(MailDatabaseWindow(request, vars));
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kSlot, false);
    // In an update the name and default address are disabled, so the first alternative address is
    // the first field that can be edited.
    rt::SELECT(request == 2 ? kMailAlt1 : kMailName);

    // The place is read from the live window, so it is stored before the close. Closing is also
    // what ends the accept loop.
    const auto closeWindow = [&] {
        qy::tables::storeWindowPlace(win, 2, kSlot);
        win.close();
    };
    const auto complete = [&]() -> bool {
        for (int i = 0; i < 10; ++i) FOR.ALTADDRESS[i] = alt[i];
        bool done = false;
        if (request == 1) {
            done = addMailDatabase(dirNumber);
        } else if (request == 2) {
            if (!position.empty()) {
                // The typed values are set aside across HoldRec and laid over whatever it leaves
                // in the buffer; the put then writes the user's version to the held record.
                const ForumsBuffer edited = FOR;
                if (HoldRec(Forums, 0, 0, position)) {
                    FOR = edited;
                    done = updateMailDatabase();
                    Forums.release();
                }
            }
        }
        // The active database stays what it was, after a success too.
        Mem.Dirnamn = activeDir;
        return done;
    };

    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                if (rt::FIELD() != kMailOk) break;
                rt::UPDATE();
                // UPDATE has just moved the field on screen into its variable, so the test sees
                // the latest typing. A request other than 1 or 2 can never be completed and only
                // beeps.
                if (FOR.DESCRIPTION.blank() || FOR.MAILADDRESS.blank() || (request != 1 && request != 2)) {
                    rt::BEEP();
                    rt::SELECT(kMailName);
                    break;
                }
                // The form stays open with its entries after a failure, so the user can try again
                // or leave.
                if (!complete()) {
                    rt::SELECT(kMailName);
                    break;
                }
                // Without `id` the name is not returned either and Konfig is not called.
                if (id) {
                    *id = FOR.ID;
                    if (name) putText(FOR.DESCRIPTION.view(), nameLength, name);
                    std::int32_t value = static_cast<std::int32_t>(FOR.ID);
                    Konfig(2, kDefaultMailDatabaseItem, value);
                }
                response = 1;
                result = 1;
                closeWindow();
                break;
            // A refused entry is shown again from its variable and keeps the focus.
            case rt::event::Rejected:
                rt::BEEP();
                rt::DISPLAY(rt::FIELD());
                rt::SELECT(rt::FIELD());
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) closeWindow();
                break;
            case rt::event::CloseWindow:
                closeWindow();
                break;
            case rt::event::GainFocus:
            case rt::event::Sized:
                rt::DISPLAY();
                break;
            default:
                break;
        }
    }
    OP_CLOSE(0, TABLE::Control, TABLE::Forums);
    NextTask(14);
    // Set after the closing calls, so the caller finds this form's answer whatever those calls do
    // to the global.
    GlobalResponse = response;
    return result;
}
