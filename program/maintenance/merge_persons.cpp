// MergePersons: " Merge duplicate persons", the persons dragged in from the person list, one of
// them kept; Merge re-points the others' messages and aliases to it and deletes them, one
// transaction per person.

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

namespace {

// Runs the merge window on one event loop: drop() fills the queue, keepRow() and remove() see to
// it that one row is marked "Keep", and merge() works through the other rows. The window, its rows
// and the database type travel together in MergeWin. PER is the record buffer shared by all reads
// of Person, so a step that loads a person overwrites what an earlier one left there; merge()
// therefore copies the kept record before it calls mergeOne(). The type is read once at opening
// and decides between Mail and MsgNmbr until the tables are closed.
constexpr std::uint8_t kWindowSlot = 18;
constexpr std::uint8_t kMail = 2;

// Borrows the window and the queue from MergePersons, whose locals outlive it. The two colours
// stay -1 unless Konfig delivers a value; -1 is also what colour() puts into the cells it does not
// tint.
struct MergeWin {
    rt::Window& win;
    rt::Queue<MergeRow>& rows;
    std::uint8_t type = 1;
    long keepColour = -1, deleteColour = -1;
};

rt::File& messageTable(std::uint8_t type) { return type == kMail ? Mail : MsgNmbr; }

void colour(MergeWin& m, MergeRow& r) {
    const long c = r.STATUS == "Keep" ? m.keepColour : m.deleteColour;
    for (long* cell : {&r.S_NFG, &r.N_NFG, &r.A_NFG, &r.S_SBG, &r.N_SBG, &r.A_SBG}) *cell = c;
    for (long* cell : {&r.S_NBG, &r.N_NBG, &r.A_NBG, &r.S_SFG, &r.N_SFG, &r.A_SFG}) *cell = -1;
}

// Has to run whenever the number of rows changes. A single row can be kept or removed, but Merge
// needs two: the kept person and at least one other.
void buttons(MergeWin& m) {
    const std::size_t n = m.rows.records();
    m.win.setProp(kMergeKeep, rt::prop::Disable, n == 0 ? 1 : 0);
    m.win.setProp(kMergeRemove, rt::prop::Disable, n == 0 ? 1 : 0);
    m.win.setProp(kMergeMerge, rt::prop::Disable, n < 2 ? 1 : 0);
    rt::DISPLAY();
}

// Makes row `keep` the kept person, every other row one to merge.
void keepRow(MergeWin& m, std::size_t keep) {
    // Rows count from 1. get() brings a row into rows.buf and put() writes it back; without put()
    // the new status and colours would stay in the buffer.
    for (std::size_t i = 1; i <= m.rows.records(); ++i) {
        m.rows.get(i);
        m.rows.buf.STATUS = i == keep ? "Keep" : "Merge";
        colour(m, m.rows.buf);
        m.rows.put();
    }
}

// Looks for the status, not a remembered position, because drop() adds rows in PERSONID order:
// with person 20 kept in row 1, dropping person 10 moves 20 to row 2. Returns 0 when no row is
// kept.
std::size_t keptRow(MergeWin& m) {
    for (std::size_t i = 1; i <= m.rows.records(); ++i)
        if (m.rows[i].STATUS == "Keep") return i;
    return 0;
}

void drop(MergeWin& m, std::string_view data) {
    const long id = rt::toLong(data);
    // Dropped text that is not a positive number is ignored without a message, and so are a person
    // already in the list and one whose record cannot be read.
    if (id <= 0 || !rt::NUMERIC(data)) return;
    for (std::size_t i = 1; i <= m.rows.records(); ++i)
        if (m.rows[i].PERSONID == static_cast<std::uint32_t>(id)) return;
    PER = PersonBuffer{};
    PER.PERSONID = static_cast<std::uint32_t>(id);
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() != 0) return;
    MergeRow r{};
    r.STATUS = m.rows.records() == 0 ? "Keep" : "Merge";
    if (PER.FIRSTNAME.blank()) {
        r.NAME = PER.LASTNAME.str();
    } else if (PER.LASTNAME.blank()) {
        r.NAME = PER.FIRSTNAME.str();
    } else {
        r.NAME = PER.LASTNAME.str() + "," + PER.FIRSTNAME.str();
    }
    r.ADDRESS = PER.ADDRESS;
    r.PERSONID = PER.PERSONID;
    r.LASTNAME = PER.LASTNAME;
    r.PERSONSTRING = PER.PERSONSTRING;
    colour(m, r);
    m.rows.buf = r;
    m.rows.add(rt::asc(&MergeRow::PERSONID));
    buttons(m);
}

void remove(MergeWin& m) {
    const long row = rt::CHOICE(kMergeList);
    if (row < 1 || static_cast<std::size_t>(row) > m.rows.records()) return;
    // Read before the erase, since afterwards the same index means the following row or none. If
    // the kept row goes, row 1 takes its place, so a list that still has rows also has a person to
    // keep.
    const bool wasKept = m.rows[static_cast<std::size_t>(row)].STATUS == "Keep";
    m.rows.erase(static_cast<std::size_t>(row));
    if (wasKept && m.rows.records() > 0) keepRow(m, 1);
    buttons(m);
}

// One merged person's transaction; false when the merge must stop (reported, rolled back).
bool mergeOne(MergeWin& m, const MergeRow& row, const PersonBuffer& kept) {
    rt::LOGOUT(5, {&messageTable(m.type), &PLINK, &Person});
    if (SemaFore(212) != 0) return false;
    long written = 0;
    if (!RepointMessages(m.type, row.PERSONID, row.LASTNAME.view(), kept.PERSONID, kept.LASTNAME.view(),
                         SortNameMatch::Required, 8, written))
        return false;
    if (!MoveAliases(row.PERSONID, kept.PERSONID, row.PERSONSTRING.view(), 8, written)) return false;
    // Loads the merged person just before UppDat, so that PER holds this person's record and not
    // whatever the steps above left in it.
    PER = PersonBuffer{};
    PER.PERSONID = row.PERSONID;
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() != 0) {
        // Copied before the rollback, so that the message tells why the read failed whatever
        // ROLLBACK does to the error state.
        const std::string cause = rt::errorText();
        rt::ROLLBACK();
        rt::MESSAGE("Transaction Frame Error!|" + cause, "Transaction Frame Error!", rt::icon::Exclamation);
        return false;
    }
    if (!UppDat(Person, 3, 8)) return false;
    rt::COMMIT();
    return true;
}

// True when every row was merged or refused and the window may close.
bool merge(MergeWin& m) {
    if (m.rows.records() < 2) return false;
    const std::size_t keep = keptRow(m);
    if (keep == 0) return false;
    PER = PersonBuffer{};
    PER.PERSONID = m.rows[keep].PERSONID;
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() != 0) return false;
    const PersonBuffer kept = PER;
    // The index moves on only past rows that stay. With persons 10 (kept), 20 and 30, row 1 is
    // skipped, 20 is merged at i = 2 and erased, 30 slides into row 2 and is merged there, and the
    // loop ends with one row left.
    for (std::size_t i = 1; i <= m.rows.records();) {
        const MergeRow row = m.rows[i];
        if (row.PERSONID == kept.PERSONID) {
            ++i;
            continue;
        }
        // In a mail database the person in Mem.PersonID may be the kept one but not a merged one.
        // Its row is passed over, the remaining rows are still merged, and merge() can still
        // return true.
        if (m.type == kMail && row.PERSONID == Mem.PersonID) {
            rt::MESSAGE("You are not allowed to change the mail default address!", "Warning!",
                        rt::icon::Exclamation);
            ++i;
            continue;
        }
        if (!mergeOne(m, row, kept)) {
            buttons(m);
            return false;
        }
        // A merged person is gone: its row leaves the list, so that a second Merge after a stop
        // does not try it again.
        m.rows.erase(i);
    }
    // PER may hold a merged person by now, so the kept one is addressed anew and held for the
    // recount. A result of 2 leads to a write; otherwise the hold is released here.
    PER = PersonBuffer{};
    PER.PERSONID = kept.PERSONID;
    if (HoldRec(Person, PersonBuffer::PersonKey, 1, {})) {
        if (RecountPerson(m.type, true) == 2) {
            UppDat(Person, 2, 7);
        } else {
            Person.release();
        }
    }
    if (const long list = TmGetId("BrowsePerson")) rt::post(EVENT::PersonsChanged, 0, static_cast<int>(list));
    return true;
}

}  // namespace

}  // namespace qy::maintenance

void MergePersons() {
    using namespace qy::maintenance;
    GlobalRequest = 0;
    GlobalResponse = 0;
    const std::uint8_t type = Mem.ForumType;
    OP_CLOSE(1, TABLE::Person, type == kMail ? TABLE::Mail : TABLE::MsgNmbr, TABLE::PLINK);
    rt::Queue<MergeRow> rows;
    rt::Window win(MergePersonsWindow(rows));
    MergeWin m{win, rows, type};
    win.open();
    win.setProp(0, rt::prop::Help, personHelp(type));
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, false);
    applyFont(win, 33, {kMergeList});
    std::int32_t c = 0;
    if (Konfig(8, 24, c)) m.keepColour = c;
    if (Konfig(8, 25, c)) m.deleteColour = c;
    buttons(m);

    bool closing = false;
    // The flag makes a second call harmless, as both personWindowEvent and a finished merge can
    // ask for the close. The place is stored first, while the window still exists.
    const auto close = [&] {
        if (closing) return;
        closing = true;
        qy::tables::storeWindowPlace(win, 2, kWindowSlot);
        win.close();
    };
    while (win.accept()) {
        if (personWindowEvent(win, "MergePersons", close)) continue;
        switch (rt::EVENT()) {
            case rt::event::Sized:
                followSize(win, kMergeGroup, kMergeList, {kMergeKeep, kMergeRemove, kMergeMerge});
                break;
            case rt::event::Drop:
                if (rt::FIELD() == kMergeList) drop(m, rt::DROPID());
                break;
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kMergeKeep:
                        if (const long row = rt::CHOICE(kMergeList);
                            row >= 1 && row <= static_cast<long>(rows.records()))
                            keepRow(m, static_cast<std::size_t>(row));
                        rt::DISPLAY();
                        break;
                    case kMergeRemove:
                        remove(m);
                        break;
                    case kMergeMerge:
                        if (merge(m)) close();
                        break;
                }
                break;
        }
    }
    TmDestroy(rt::THREAD());
    rows.free();
    OP_CLOSE(0, TABLE::Person, type == kMail ? TABLE::Mail : TABLE::MsgNmbr, TABLE::PLINK);
    GlobalResponse = 2;
}
