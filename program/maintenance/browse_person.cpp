// BrowsePerson: the persons of the active database by name or address, from which a person is
// renamed, its alias strings shown, persons dragged into the merge window, and the message browse
// moved to the person's newest message.

#include <limits>
#include <string>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/browse/standard_search.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance {

namespace {

// Shows the persons of the active database in a page-wise list, and runs the window's other
// actions from the selected row. TC_BROWSE delivers records through the PER buffer; fill copies
// them into the row queue together with their record position, and readSelected uses that position
// to get from a row back to its record. The helpers share one PersonList, which holds the window,
// the queue and the browse state. PER is overwritten by paging, sorting and searching, so an
// action has to call readSelected before it uses PER.
constexpr std::uint8_t kWindowSlot = 8;
constexpr std::uint8_t kListSlot = 8;
constexpr std::uint8_t kMail = 2;

// Mail databases keep their messages in other tables than the remaining types. closeTables must
// get the same type, or the opened and closed sets would differ.
void openTables(std::uint8_t type) {
    if (type == kMail) {
        OP_CLOSE(1, TABLE::Person, TABLE::Mail, TABLE::PLINK, TABLE::DbRef, TABLE::Forums);
    } else {
        OP_CLOSE(1, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK);
    }
}
void closeTables(std::uint8_t type) {
    if (type == kMail) {
        OP_CLOSE(0, TABLE::Person, TABLE::Mail, TABLE::PLINK, TABLE::DbRef, TABLE::Forums);
    } else {
        OP_CLOSE(0, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK);
    }
}

// The browse call keeps pointers to this object's own range and to the queue. The object must
// therefore stay where it was built for as long as the browse is in use; a copy would still point
// at the first one's range.
struct PersonList {
    PersonList(rt::Window& w, rt::Queue<PersonRow>& r)
        : win(w), rows(r), call{&Person, PersonBuffer::NameKey, &PER, &range, rt::BrowseRows::of(r), {}} {}

    rt::Window& win;
    rt::Queue<PersonRow>& rows;
    rt::BrowseRange range;
    rt::BrowseCall call;
    std::uint8_t type = 1;
    // 1 sorts by name and 2 by address, the same numbers as the tabs of the sheet.
    std::uint8_t sort = 1;
    // -1 stands for the default text colour and remains in force when no colour setting can be
    // read.
    long tabColour = -1;
    rt::Str<10> typeAhead;
    bool focused = false;
};

std::string nameOf(const PersonBuffer& p) {
    // A person without a last name shows an empty name, even if a first name is stored.
    if (p.LASTNAME.blank()) return {};
    return p.LASTNAME.str() + "," + p.FIRSTNAME.str();
}

PersonRow rowOf(const PersonBuffer& p, const std::string& position) {
    PersonRow r{};
    r.NAME = nameOf(p);
    r.ADDRESS = p.ADDRESS;
    r.FROMCOUNT = p.FROMCOUNT;
    r.TOCOUNT = p.TOCOUNT;
    r.PERSONID = p.PERSONID;
    // The position leads back to the exact record, which the visible columns could not do when two
    // persons look alike.
    r.POSITION = position;
    return r;
}

void retitle(PersonList& l) {
    const char* kind = l.type == kMail ? " Mail Partners ["
                       : l.type == 3   ? " Newsgroup Participants ["
                                       : " Forum Members [";
    // The count covers the whole table, not just the rows of the loaded page.
    l.win.setProp(0, rt::prop::Text,
                  " " + rt::CLIP(Mem.Description.view()) + kind + std::to_string(Person.records()) + "]");
}

// The selected row's person read again into the buffer; false when it is gone.
bool readSelected(PersonList& l) {
    const long row = rt::CHOICE(kPerList);
    // The queue counts from 1, so a choice below 1 means that no row is selected.
    if (row < 1 || static_cast<std::size_t>(row) > l.rows.records()) return false;
    // Reading again picks up changes made since the page was filled, and fails if the person has
    // been deleted meanwhile, for example by a merge.
    Person.reget(l.rows[static_cast<std::size_t>(row)].POSITION.clipped());
    return rt::errorCode() == 0;
}

void fill(PersonList& l, int event = 0, int field = 0);

void update(PersonList& l) {
    if (!readSelected(l)) return;
    // The request goes to UpdatePerson through a global and its result comes back through another,
    // so it must be set directly before the call.
    GlobalRequest = 2;
    UpdatePerson();
    l.win.setProp(0, rt::prop::Topmost, 0);
    // Only marks the page for reloading when the person was saved. The loop in fill, from which
    // this is called, then goes on asking TC_BROWSE, which delivers the fresh rows.
    if (GlobalResponse == 1) rt::TC_PROP_BRW(kPerList, rt::brw::Redisplay, 1);
}

void fill(PersonList& l, int event, int field) {
    bool changed = false;
    for (;;) {
        // TC_BROWSE is called until it has nothing more to ask for. Each Record answer means that
        // PER holds one more row to add, and the other answers ask for an edit.
        const int action = rt::TC_BROWSE(kPerList, l.call, event, field);
        // The event belongs to the first call only; passed again, a single page-down would be
        // carried out once per round.
        event = field = 0;
        if (action == rt::brw::Record) {
            l.rows.buf = rowOf(PER, l.call.position);
            l.rows.add();
        } else if (action == rt::brw::Change && !changed) {
            // One event opens the update window at most once; a further Change answer in the same
            // run is passed over.
            changed = true;
            update(l);
        } else if (action == rt::brw::Insert || action == rt::brw::Change || action == rt::brw::Delete) {
            // Persons are neither added nor deleted from this list, so these requests are passed
            // over and the browse goes on.
            continue;
        } else {
            break;
        }
    }
    // Without rows there is no person to update, so the button follows the row count after each
    // fill.
    if (l.rows.records() > 0) {
        l.win.setProp(kPerUpdate, rt::prop::Disable, 0);
    } else {
        l.win.setProp(kPerUpdate, rt::prop::Disable, 1);
    }
    rt::DISPLAY(kPerList);
    l.win.setProp(kPerList, rt::prop::Selected, rt::TC_PROP_BRW(kPerList, rt::brw::CurrentRow));
}

void reloadPage(PersonList& l) {
    rt::TC_PROP_BRW(kPerList, rt::brw::Redisplay, 1);
    fill(l);
}

// From the first person of the sort key at or after the buffer's key value.
void startAtBuffer(PersonList& l) {
    // The start point is taken from PER, so the caller must have set the field of the current sort
    // key beforehand.
    rt::TC_PROP_BRW(kPerList, rt::brw::Reposition, 1);
    fill(l);
}

void paintTabs(PersonList& l) {
    l.win.setProp(kPerNameTab, rt::prop::FontColor, l.sort == 1 ? l.tabColour : -1);
    l.win.setProp(kPerAddressTab, rt::prop::FontColor, l.sort == 2 ? l.tabColour : -1);
}

void changeTab(PersonList& l) {
    rt::SELECT(kPerList);
    const long chosen = rt::CHOICE(kPerSheet);
    if (chosen != 1 && chosen != 2) return;
    l.sort = static_cast<std::uint8_t>(chosen);
    // The key has to change before the list is filled again, or the new tab would show the old
    // order.
    l.call.key = l.sort == 1 ? PersonBuffer::NameKey : PersonBuffer::AddressKey;
    paintTabs(l);
    // A blank buffer sorts before the stored values, so the new order begins at its first person.
    PER = PersonBuffer{};
    startAtBuffer(l);
}

void typeAhead(PersonList& l) {
    // Goes on only when the keystroke has changed the search text.
    if (!IncrementStep(l.typeAhead)) return;
    PER = PersonBuffer{};
    if (l.sort == 1) {
        PER.LASTNAME = l.typeAhead;
    } else {
        PER.ADDRESS = l.typeAhead;
    }
    startAtBuffer(l);
    // A short table shows on one page from its start: the row at the text becomes the current one.
    const std::string typed = rt::UPPER(l.typeAhead.clipped());
    for (std::size_t row = 1; row <= l.rows.records(); ++row) {
        const PersonRow& r = l.rows[row];
        const std::string_view name = r.NAME.clipped();
        // Only the last name is compared, since the text before the comma is what the name search
        // looks for. With "SM" typed and the rows "Jones,Al" and "Smith,Ann", JONES sorts before
        // SM and SMITH does not, so row 2 is selected. If no row reaches the text, the selection
        // stays as fill left it.
        const std::string key = rt::UPPER(l.sort == 1 ? name.substr(0, name.find(',')) : r.ADDRESS.clipped());
        if (key >= typed) {
            rt::TC_PROP_BRW(kPerList, rt::brw::SetRow, static_cast<int>(row));
            l.win.setProp(kPerList, rt::prop::Selected, static_cast<int>(row));
            break;
        }
    }
}

void showAlias(PersonList& l) {
    // The alias window gets its data through the global AliasPerson and AliasQueue. While one is
    // running it is brought to the front instead, and its data is left alone.
    if (const long running = TmGetId("ShowAlias")) {
        rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
        return;
    }
    if (!readSelected(l)) {
        rt::BEEP();
        return;
    }
    AliasPerson = AliasOwner{};
    AliasQueue.free();
    AliasPerson.NAME = nameOf(PER);
    AliasPerson.ADDRESS = PER.ADDRESS;
    AliasPerson.PERSONSTRING = PER.PERSONSTRING;
    AliasPerson.PERSONID = PER.PERSONID;
    const std::string own = rt::LOWER(PER.ADDRESS.clipped());
    PLI = PLINKBuffer{};
    PLI.PERSONID = PER.PERSONID;
    PLINK.setFromBuffer(PLINKBuffer::PersonKey);
    // The links are read in person order, so the first one with another person id ends the walk.
    for (PLINK.next(); rt::errorCode() == 0 && PLI.PERSONID == AliasPerson.PERSONID; PLINK.next()) {
        const std::string_view text = PLI.PERSONSTRING.clipped();
        const std::size_t blank = text.rfind(' ');
        // The address is what follows the last blank, in lower case: "Ann Smith ASMITH" gives
        // "asmith". A string without a blank gives an empty address, and such strings end up in
        // one row.
        const std::string address =
            blank == std::string_view::npos ? std::string() : rt::LOWER(text.substr(blank + 1));
        // The person's main address is no alias.
        if (address == own) continue;
        AliasQueue.buf.ADDRESS = address;
        AliasQueue.buf.PERSONSTRING = PLI.PERSONSTRING;
        AliasQueue.add(rt::asc(&AliasRow::ADDRESS));  // behind the rows of the same address
    }
    // One row per address: the last of the equal ones.
    for (std::size_t i = AliasQueue.records(); i > 1; --i) {
        // Equal addresses are neighbours because the queue is sorted. For a, a, b the pass
        // compares rows 2 and 3, then rows 1 and 2, and erases row 1. Going from the end keeps the
        // indexes still to be visited valid.
        if (AliasQueue[i - 1].ADDRESS == AliasQueue[i].ADDRESS) AliasQueue.erase(i - 1);
    }
    if (AliasQueue.records() == 0) {
        rt::BEEP();
        return;
    }
    rt::start(ShowAlias, 30'000);
}

void merge() {
    // A second merge window is not started; the running one comes to the front.
    if (const long running = TmGetId("MergePersons")) {
        rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
        return;
    }
    rt::start(MergePersons, 30'000);
}

void showMessage(PersonList& l) {
    if (!readSelected(l)) return;
    // The message keys hold only a short form of the last name, so it is cut to ten characters:
    // "Christopherson" is searched as "Christophe".
    const rt::Str<10> sortName(PER.LASTNAME.view());
    const std::string folded = rt::UPPER(sortName.clipped());
    bool found = false;
    std::uint32_t message = 0;
    if (l.type != kMail) {
        MSG = MsgNmbrBuffer{};
        MSG.FROMALPHA = sortName;
        MSG.FROMID = PER.PERSONID;
        // The largest number places the search at the newest end of this person's messages, so the
        // first record read is the newest one.
        MSG.MSGNUMBER = std::numeric_limits<std::uint32_t>::max();
        MsgNmbr.setFromBuffer(MsgNmbrBuffer::FromKey);
        MsgNmbr.next();
        // If the person has sent nothing, the read lands on someone else's message or fails. Id
        // and name are therefore both checked before the record is used.
        found = rt::errorCode() == 0 && MSG.FROMID == PER.PERSONID &&
                rt::UPPER(MSG.FROMALPHA.clipped()) == folded;
        if (found) {
            MsgBrowseContext c;
            c.SORTORDER = 4;
            c.MAXNUMBER = 1;
            c.XMSGID = MSG.MSGNUMBER;
            c.XTHREADALPHA = MSG.THREADALPHA;
            c.XTHREADNUMBER = MSG.THREADNUMBER;
            c.XSECSYSID = MSG.SECSYSID;
            c.XSENDID = MSG.FROMID;
            c.XSENDERALPHA = MSG.FROMALPHA;
            c.XRECEIVEID = MSG.TOID;
            c.XRECEIVERALPHA = MSG.TOALPHA;
            // The context is stored before GoToContext is posted, because the message browse runs
            // on its own thread and may act on the event at once.
            Context(2, c);
            message = MSG.MSGNUMBER;
        }
    } else {
        MAI = MailBuffer{};
        MAI.FROMALPHA = sortName;
        MAI.FROMID = PER.PERSONID;
        // Mail is found by date and time, with the id last, so all three start at their largest
        // value to reach the newest mail.
        MAI.DATE = MAI.TIME = std::numeric_limits<std::int32_t>::max();
        MAI.MAILID = std::numeric_limits<std::uint32_t>::max();
        Mail.setFromBuffer(MailBuffer::FromKey);
        Mail.next();
        found = rt::errorCode() == 0 && MAI.FROMID == PER.PERSONID &&
                rt::UPPER(MAI.FROMALPHA.clipped()) == folded;
        if (found) {
            MailBrowseContext c;
            c.SORTORDER = 4;
            c.MAXNUMBER = 1;
            c.XMAILID = MAI.MAILID;
            c.XPAIRID = MAI.PAIRID;
            c.XPAIRALPHA = MAI.PAIRALPHA;
            c.XSENDID = MAI.FROMID;
            c.XSENDERALPHA = MAI.FROMALPHA;
            c.XRECEIVEID = MAI.TOID;
            c.XRECEIVERALPHA = MAI.TOALPHA;
            MailContext(2, c);
            message = MAI.MAILID;
        }
    }
    if (!found) {
        rt::MESSAGE("No messages from address " + PER.ADDRESS.str(), "Warning!", rt::icon::Exclamation);
        return;
    }
    // Keeps this list above the message browse while that one moves; the next focus gain or an
    // update lifts it again.
    l.win.setProp(0, rt::prop::Topmost, 1);
    Find.MsgId = message;
    // When the message browse is not running, no event is sent, but the stored context and
    // Find.MsgId remain.
    if (const long browse = TmGetId(l.type == kMail ? "BrowseMail" : "BrowseMsgNmbr"))
        rt::post(EVENT::GoToContext, 0, static_cast<int>(browse));
}

// Sizes and button places follow the window with fixed margins. A window of 300 by 200 gets a
// sheet of 296 by 176, a list of 288 by 156 and a button row at 182, with the two right-hand
// buttons at 178 and 238. The two left-hand buttons move only vertically.
void layout(PersonList& l) {
    const long width = l.win.prop(0, rt::prop::Width).num();
    const long height = l.win.prop(0, rt::prop::Height).num();
    l.win.setProp(kPerSheet, rt::prop::Width, width - 4);
    l.win.setProp(kPerSheet, rt::prop::Height, height - 24);
    l.win.setProp(kPerList, rt::prop::Width, width - 12);
    l.win.setProp(kPerList, rt::prop::Height, height - 44);
    for (int feq : {kPerShowAlias, kPerMerge, kPerShowMsg, kPerUpdate})
        l.win.setProp(feq, rt::prop::Ypos, height - 18);
    l.win.setProp(kPerShowMsg, rt::prop::Xpos, width - 122);
    l.win.setProp(kPerUpdate, rt::prop::Xpos, width - 62);
}

void storeLayout(PersonList& l) {
    qy::tables::storeWindowPlace(l.win, 1, kWindowSlot);
    ColumnWidths widths;
    // Slot and column count must match the ListCol call that loads the widths in BrowsePerson.
    ListCol(2, kListSlot, kPerList, widths, 4);
}

}  // namespace

}  // namespace qy::maintenance

void BrowsePerson() {
    using namespace qy::maintenance;
    GlobalRequest = 0;
    GlobalResponse = 0;
    // Kept in a local because the active database can change while the window is open, and the
    // tables must be closed for the type they were opened for.
    const std::uint8_t type = Mem.ForumType;
    openTables(type);
    rt::Queue<PersonRow> rows;
    rt::Window win(BrowsePersonWindow(rows));
    PersonList l(win, rows);
    l.type = type;
    win.open();
    qy::tables::fetchWindowPlace(win, 1, kWindowSlot, true);
    ColumnWidths widths;
    ListCol(3, kListSlot, kPerList, widths, 4);
    applyFont(win, 33, {kPerList});
    std::int32_t colour = -1;
    if (Konfig(8, 22, colour)) l.tabColour = colour;
    win.setProp(0, rt::prop::Help, personHelp(type));
    retitle(l);
    // The browse has to be initialised before the first fill, and the layout is set first so that
    // the page is loaded for the list's final height.
    rt::TC_INITBROWSE(kPerList);
    layout(l);
    paintTabs(l);
    rt::SELECT(kPerList);
    fill(l);

    bool closing = false;
    const auto close = [&] {
        // A second closing event must not store the layout again from a window that is already
        // closed.
        if (closing) return;
        closing = true;
        storeLayout(l);
        win.close();
    };
    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowsePerson", "", "NotToolsGroup");
                break;
            case rt::event::GainFocus:
                // The opening window has just been filled, so only later focus gains ask for a
                // reload.
                if (l.focused) rt::post(EVENT::Refocus);
                l.focused = true;
                win.setProp(0, rt::prop::Topmost, 0);
                break;
            case EVENT::Refocus:
                if (!win.prop(0, rt::prop::Iconize).on()) {
                    retitle(l);
                    // Persons may have been renamed or merged from other windows in the meantime,
                    // so the page is read again on return.
                    reloadPage(l);
                }
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case EVENT::PersonsChanged:
                // Only the count in the title is renewed here; the rows follow at the next
                // Refocus.
                retitle(l);
                break;
            case rt::event::Sized:
                layout(l);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                close();
                break;
            case rt::event::AlertKey:
                break;
            case rt::event::NewSelection:
                if (field == kPerSheet) {
                    changeTab(l);
                    break;
                }
                [[fallthrough]];
            case rt::event::ScrollUp:
            case rt::event::ScrollDown:
            case rt::event::PageUp:
            case rt::event::PageDown:
            case rt::event::ScrollTop:
            case rt::event::ScrollBottom:
            case rt::event::ListChange:
                // The browse works out paging, scrolling and selection itself from the event, so
                // these all take the same way through fill.
                if (field == kPerList) fill(l, rt::EVENT(), field);
                break;
            case rt::event::Locate:
                if (field == kPerList) typeAhead(l);
                break;
            case rt::event::Drag:
                // Dragging has a target only while the merge window runs. The person id travels as
                // text, which keeps it valid even if this list is reloaded before the drop.
                if (field == kPerList && TmGetId("MergePersons")) {
                    const long row = rt::CHOICE(kPerList);
                    if (row >= 1 && static_cast<std::size_t>(row) <= rows.records())
                        rt::SETDROPID(std::to_string(rows[static_cast<std::size_t>(row)].PERSONID));
                }
                break;
            case rt::event::Accepted:
                switch (field) {
                    case kPerList:
                    case kPerUpdate:
                        // The list and the Update button share one path: ListChange reaches fill,
                        // where a Change answer from TC_BROWSE calls update.
                        rt::post(rt::event::ListChange, kPerList);
                        break;
                    case kPerShowAlias:
                        showAlias(l);
                        break;
                    case kPerMerge:
                        merge();
                        break;
                    case kPerShowMsg:
                        showMessage(l);
                        break;
                }
                break;
        }
    }
    TmDestroy(rt::THREAD());
    // The browse is released before its tables are closed and before the list object it points to
    // goes out of scope.
    rt::releaseBrowses(rt::THREAD());
    closeTables(type);
    // Replaces whatever an update left in the global during the session.
    GlobalResponse = 2;
}
