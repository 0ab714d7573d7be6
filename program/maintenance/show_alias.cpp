// ShowAlias: " Show Alias Address Strings", the alias strings of the person the person list chose,
// one of which can become the person's own text and address in place of the current one.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance {

// Must be filled, together with AliasQueue, before ShowAlias runs. Swaps change the address and
// text here in memory only; save() writes the final pair, and ShowAlias blanks both globals at its
// end.
AliasOwner AliasPerson;
rt::Queue<AliasRow> AliasQueue;

namespace {

constexpr std::uint8_t kWindowSlot = 19;

void failedSwap() {
    rt::ROLLBACK();
    rt::MESSAGE("Failed to swap address!", "Warning!", rt::icon::Exclamation);
}

// OK: true when the window may close.
bool save(const rt::Str<100>& startString) {
    // Compared without case, so a swap that was later swapped back closes the window without a
    // write.
    if (rt::UPPER(AliasPerson.PERSONSTRING.clipped()) == rt::UPPER(startString.clipped())) return true;
    if (AliasPerson.PERSONID == Mem.PersonID && Mem.ForumType == 2) {
        rt::MESSAGE("You are not allowed to change the mail default address!", "Warning!",
                    rt::icon::Exclamation);
        return false;
    }
    // Person and PLINK exchange one string between them, so both writes belong to one transaction:
    // half of it would leave a string stored twice and the other lost.
    rt::LOGOUT(5, {&Person, &PLINK});
    if (SemaFore(212) != 0) return false;
    PER = PersonBuffer{};
    PER.PERSONID = AliasPerson.PERSONID;
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() != 0) {
        failedSwap();
        return false;
    }
    PER.ADDRESS = AliasPerson.ADDRESS;
    PER.PERSONSTRING = AliasPerson.PERSONSTRING;
    if (!UppDat(Person, 2, 8)) return false;
    // The link row of the chosen string takes the old one. With own text A and alias B, Person now
    // holds B and the row found under B becomes A. Only the first and last text count: A to B to C
    // turns row C into A and leaves B alone.
    PLI = PLINKBuffer{};
    PLI.PERSONSTRING = AliasPerson.PERSONSTRING;
    PLINK.get(PLINKBuffer::StringKey);
    if (rt::errorCode() != 0) {
        failedSwap();
        return false;
    }
    PLI.PERSONSTRING = startString;
    if (!UppDat(PLINK, 2, 8)) return false;
    rt::COMMIT();
    return true;
}

void swap(rt::Str<60>& shown) {
    const long row = rt::CHOICE(kAliasList);
    // CHOICE counts rows from 1. Without a selection 0 is passed, which matches no row; a negative
    // number would become a huge index.
    if (!AliasQueue.get(static_cast<std::size_t>(row < 1 ? 0 : row))) return;
    // Copied first, because the queue buffer is about to take the current address and go back into
    // the same row.
    const AliasRow chosen = AliasQueue.buf;
    AliasQueue.buf.ADDRESS = AliasPerson.ADDRESS;
    AliasQueue.buf.PERSONSTRING = AliasPerson.PERSONSTRING;
    AliasQueue.put();
    AliasPerson.ADDRESS = chosen.ADDRESS;
    AliasPerson.PERSONSTRING = chosen.PERSONSTRING;
    shown = AliasPerson.ADDRESS;
    rt::DISPLAY();
}

}  // namespace

}  // namespace qy::maintenance

void ShowAlias() {
    using namespace qy::maintenance;
    GlobalRequest = 0;
    GlobalResponse = 0;
    rt::Str<60> shown = AliasPerson.ADDRESS;
    // The text before any swap. save() needs it both to detect a change and as the new value of
    // the alias link.
    const rt::Str<100> startString = AliasPerson.PERSONSTRING;
    OP_CLOSE(1, TABLE::Person, TABLE::PLINK);
    rt::Window win(ShowAliasWindow(shown));
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, false);
    applyFont(win, 35, {kAliasAddress});
    applyFont(win, 33, {kAliasList});
    win.setProp(kAliasOwnerGroup, rt::prop::Text, " Current address for " + AliasPerson.NAME.str());
    if (AliasQueue.records() == 0) {
        win.setProp(kAliasSwap, rt::prop::Disable, 1);
        win.setProp(kAliasOk, rt::prop::Disable, 1);
    } else {
        win.setProp(kAliasList, rt::prop::Selected, 1);
    }
    rt::DISPLAY();

    bool closing = false;
    // The guard lets the place be stored and the window closed once, whether the shared event
    // handler or OK asks. The place is read while the window is still open.
    const auto close = [&] {
        if (closing) return;
        closing = true;
        qy::tables::storeWindowPlace(win, 2, kWindowSlot);
        win.close();
    };
    while (win.accept()) {
        if (personWindowEvent(win, "ShowAlias", close)) continue;
        if (rt::EVENT() == rt::event::Sized) {
            followSize(win, kAliasGroup, kAliasList, {kAliasSwap, kAliasOk});
            win.setProp(kAliasOwnerGroup, rt::prop::Width, win.prop(0, rt::prop::Width).num() - 8);
            win.setProp(kAliasAddress, rt::prop::Width, win.prop(0, rt::prop::Width).num() - 20);
            continue;
        }
        if (rt::EVENT() != rt::event::Accepted) continue;
        if (rt::FIELD() == kAliasSwap) swap(shown);
        // A refused or failed save leaves the window open with the swapped texts still shown.
        if (rt::FIELD() == kAliasOk && save(startString)) close();
    }
    TmDestroy(rt::THREAD());
    AliasQueue.free();
    AliasPerson = AliasOwner{};
    OP_CLOSE(0, TABLE::Person, TABLE::PLINK);
    // Set to 2 however the window closed, so the caller cannot tell from it whether an address was
    // swapped.
    GlobalResponse = 2;
}
