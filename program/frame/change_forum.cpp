// ChangeForum: the "Database Selection" window. From the list of every database the user makes
// one the active database, allows or disallows imports into one, marks one Normal, Keep or
// Delete, and names one that the list rebuild could only call "Unknown:" and its directory. The
// frame checks the active database again when the window has closed.

#include <string>
#include <string_view>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/events.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/frame/database_selection.h"
#include "program/frame/frame.h"
#include "runtime/core/error.h"
#include "runtime/core/halt.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {
// The list pages through the whole Forums table, by name or by directory according to the sheet's
// tab, and rowOf turns each record in the shared buffer FOR into a coloured queue row. Keys and
// the popup write status, import flag or name back to the record, after which the page is
// reloaded. Accepting a row, or marking it Delete, activates its database and posts CloseWindow,
// so that closing runs through the event loop like any other. Selection carries the state of one
// run, and its colours and sort order must be set before the first fill. Its response becomes
// GlobalResponse at the end.
constexpr std::uint8_t kWindowSlot = 7;
constexpr std::uint8_t kListSlot = 7;
// Used for both fetching and storing the widths, which must agree.
constexpr std::uint8_t kStoredColumns = 5;
constexpr std::string_view kTitle = " Database Selection";

// The null range lets the list run over databases of every type; bindList replaces the key when
// the sort order changes.
struct Selection {
    Selection(rt::Window& w, rt::Queue<ForumRow>& r)
        : win(w), rows(r), call{&Forums, ForumsBuffer::AlphaKey, &FOR, nullptr, rt::BrowseRows::of(r), {}} {}

    rt::Window& win;
    rt::Queue<ForumRow>& rows;
    rt::BrowseCall call;
    std::uint8_t sortOrder = 1;  // 1 by name, 2 by directory
    std::int32_t tabColour = rt::color::None;
    std::int32_t keepColour = rt::color::None;
    std::int32_t deleteColour = rt::color::None;
    rt::Str<10> typeAhead;
    bool filled = false;
    bool focused = false;
    // Stays 2 unless ActivateDatabase succeeds, which sets 1. It is kept here because the
    // GlobalResponse variable is shared with other windows and is written only at the start and
    // end of this one.
    std::uint8_t response = 2;
};

// Gives 0 when Konfig leaves the value alone.
std::int32_t displayItem(std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(8, item, value);
    return value;
}

std::string directoryName(std::uint32_t number) { return "F" + std::to_string(number); }

const char* typeName(std::uint8_t type) {
    switch (type) {
        case 1:
            return "Forum";
        case 2:
            return "Mail";
        case 3:
            return "Newsgroup";
        default:
            return "";
    }
}

// Of the four colours a column has, only the NFG one takes the status colour; the other three are
// set to None. A new column must be added to both lists.
void colour(ForumRow& r, long foreground) {
    for (long* c : {&r.DESCRIPTION_NFG, &r.DBTYPE_NFG, &r.DIRNAMN_NFG, &r.MSGCOUNT_NFG, &r.COUNTSTRING_NFG,
                    &r.ALLOWIMPORT_NFG})
        *c = foreground;
    for (long* c : {&r.DESCRIPTION_NBG, &r.DESCRIPTION_SFG, &r.DESCRIPTION_SBG, &r.DBTYPE_NBG, &r.DBTYPE_SFG,
                    &r.DBTYPE_SBG, &r.DIRNAMN_NBG, &r.DIRNAMN_SFG, &r.DIRNAMN_SBG, &r.MSGCOUNT_NBG,
                    &r.MSGCOUNT_SFG, &r.MSGCOUNT_SBG, &r.COUNTSTRING_NBG, &r.COUNTSTRING_SFG,
                    &r.COUNTSTRING_SBG, &r.ALLOWIMPORT_NBG, &r.ALLOWIMPORT_SFG, &r.ALLOWIMPORT_SBG})
        *c = rt::color::None;
}

ForumRow rowOf(const Selection& s, const ForumsBuffer& f, const std::string& position) {
    ForumRow r{};
    r.DESCRIPTION = f.DESCRIPTION;
    r.DBTYPE = typeName(f.TYPE);
    r.DIRNAMN = directoryName(f.DIRNUMBER);
    r.MSGCOUNT = f.MSGCOUNT;
    // Both flags are negative ones, so a set flag reads "No".
    r.COUNTSTRING = f.COUNTFLAG ? "No" : "Yes";
    r.ALLOWIMPORT = f.NOIMPORT ? "No" : "Yes";
    r.ID = f.ID;
    r.DIRNUMBER = f.DIRNUMBER;
    r.NOIMPORT = f.NOIMPORT;
    r.STATUS = f.DUMMY;
    r.POSITION = position;
    // Status 2 takes the delete colour, 1 the keep colour, and anything else None. The colour is
    // copied into the row, so a new setting shows only after a reload.
    colour(r, f.DUMMY == 2 ? s.deleteColour : f.DUMMY == 1 ? s.keepColour : rt::color::None);
    return r;
}

// One pass of the page-loaded list for the event given (0: a reload the properties asked for).
void fill(Selection& s, int event = 0, int field = 0) {
    // Each Record answer means that FOR and the position text describe one more row; any other
    // answer ends the pass.
    while (rt::TC_BROWSE(kForumList, s.call, event, field) == rt::brw::Record) {
        s.rows.buf = rowOf(s, FOR, s.call.position);
        s.rows.add();
    }
    s.filled = true;
    rt::DISPLAY(kForumList);
    rt::setProp(s.win.id(), kForumList, rt::prop::Selected, rt::TC_PROP_BRW(kForumList, rt::brw::CurrentRow));
}

void reloadPage(Selection& s) {
    rt::TC_PROP_BRW(kForumList, rt::brw::Redisplay, 1);
    fill(s);
}

// The row the user stands on; nullptr in an empty list.
const ForumRow* currentRow(Selection& s) {
    const long row = rt::CHOICE(kForumList);
    if (row < 1 || static_cast<std::size_t>(row) > s.rows.records()) return nullptr;
    // The pointer goes into the queue that fill loads again, so it must not be used after a fill.
    return &s.rows[static_cast<std::size_t>(row)];
}

void paintTabs(Selection& s) {
    const bool byName = s.sortOrder == 1;
    rt::setProp(s.win.id(), byName ? kByDirectoryTab : kByNameTab, rt::prop::FontColor, rt::color::None);
    rt::setProp(s.win.id(), s.sortOrder == 1 ? kByNameTab : kByDirectoryTab, rt::prop::FontColor,
                s.tabColour);
}

// Needs sortOrder set first and a fill afterwards. Clearing filled keeps layout and
// followVisibleRows from asking for a page of the new order before it has been loaded.
void bindList(Selection& s) {
    rt::TC_INITBROWSE(kForumList);
    s.call.key = s.sortOrder == 1 ? ForumsBuffer::AlphaKey : ForumsBuffer::DirKey;
    s.filled = false;
}

// The margins are fixed: at a width of 300 the list gets 290 and the sheet 296.
void layout(Selection& s) {
    const long width = s.win.prop(0, rt::prop::Width).num();
    const long height = s.win.prop(0, rt::prop::Height).num();
    s.win.setProp(kForumList, rt::prop::Width, width - 10);
    s.win.setProp(kForumList, rt::prop::Height, height - 26);
    s.win.setProp(kSortSheet, rt::prop::Width, width - 4);
    s.win.setProp(kSortSheet, rt::prop::Height, height - 6);
    if (s.filled) {
        rt::TC_PROP_BRW(kForumList, rt::brw::StartAt, 3);  // rows per page from the new height
        fill(s);
    }
}

// The backend tells how many rows the list shows only once it has laid the list out, which may be
// after the last resize the window heard of: the page follows whenever the number changed.
void followVisibleRows(Selection& s) {
    const int visible = static_cast<int>(s.win.prop(kForumList, rt::prop::Items).num());
    // A count of 0 means that there is no layout to follow yet. When 12 rows are visible and the
    // page holds 10, the page is loaded again; once the two agree this returns at once, which
    // matters because it runs after each event.
    if (!s.filled || visible <= 0 || visible == rt::TC_PROP_BRW(kForumList, rt::brw::RowsPerPage)) return;
    rt::TC_PROP_BRW(kForumList, rt::brw::StartAt, 3);
    fill(s);
}

void retitle(Selection& s) {
    s.win.setProp(0, rt::prop::Text, std::string(kTitle) + " [" + std::to_string(Forums.records()) + "]");
}

// Makes the database of the current row the active one. False when nothing was activated.
bool ActivateDatabase(Selection& s) {
    const ForumRow* row = currentRow(s);
    if (!row) return false;
    // The row has no full record, so it is read again into FOR, from which the directory and the
    // activation below are taken.
    Forums.reget(row->POSITION.clipped());
    if (rt::errorCode() != 0) {
        const std::string why = rt::errorText();
        // No is the default button; answering it keeps the window open with the active database
        // unchanged.
        if (rt::MESSAGE(why + "|End Quillery now?", "Database Selection", rt::icon::Hand,
                        rt::button::Yes | rt::button::No, rt::button::No) == rt::button::Yes)
            rt::HALT(why);
        return false;
    }
    // The message browse would end the program on a table it cannot open there.
    const std::string dir = std::string(Mem.FileDir.clipped()) + "\\" + directoryName(FOR.DIRNUMBER);
    // Checked before anything is switched: with number 12 the path ends in "\F12", and if that is
    // missing the former database stays active.
    if (!ExistPath(1, 0, 0, dir, "Run File/Rebuild.")) return false;
    SetActiveDatabase(FOR);
    // Must follow the activation: UpdREF works on the active directory, as ChangeDbName shows by
    // setting Mem.Dirnamn around the same call.
    UpdREF(7);
    s.response = 1;
    return true;
}

void activateAndClose(Selection& s) {
    // Posted, not closed here, so that the loop stores the layout and tells the frame.
    if (ActivateDatabase(s)) rt::post(rt::event::CloseWindow);
}

// Marks the current row's database Normal (0), Keep (1) or Delete (2).
void markStatus(Selection& s, std::uint8_t status) {
    const ForumRow* row = currentRow(s);
    if (!row) return;
    // The record is looked up by its ID, the one field the key needs, and not by the position in
    // the row.
    FOR = ForumsBuffer{};
    FOR.ID = row->ID;
    // When the record cannot be held, nothing is written and the reload in keyOnList shows the old
    // status again.
    if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) {
        FOR.DUMMY = status;
        UppDat(Forums, 2, 7);
    }
    // Its browse asks whether to delete it now, whatever became of the write.
    if (status == 2) activateAndClose(s);
}

// Here the row's position finds the record. When the hold fails the flag stays as it was and no
// write is tried.
void setImport(const ForumRow& row, std::uint8_t noImport) {
    if (!HoldRec(Forums, ForumsBuffer::ForumKey, 0, row.POSITION.clipped())) return;
    FOR.NOIMPORT = noImport;
    UppDat(Forums, 2, 7);
}

void importPopup(Selection& s) {
    const ForumRow* row = currentRow(s);
    if (!row) return;
    // Only a name the list rebuild gave may be changed here.
    const bool guessed = row->DESCRIPTION.clipped() == "Unknown:" + directoryName(row->DIRNUMBER);
    const int choice = rt::POPUP(guessed ? "Allow import|Disallow import|-|Change database name"
                                         : "Allow import|Disallow import");
    // The separator takes no number, so the name item is choice 3. The calls below use a copy of
    // the row and do not depend on the queue.
    const ForumRow chosen = *row;
    // A choice that matches the present flag writes nothing.
    if (choice == 1 && chosen.NOIMPORT) setImport(chosen, 0);
    if (choice == 2 && !chosen.NOIMPORT) setImport(chosen, 1);
    if (choice == 3 && guessed) ChangeDbName(chosen.ID);
}

// Type-ahead: the list starts at the first database not below the text typed so far, and that
// one becomes the current row.
void typeAhead(Selection& s) {
    if (!IncrementStep(s.typeAhead)) return;
    FOR = ForumsBuffer{};
    std::uint32_t number = 0;
    const std::string typed = rt::UPPER(s.typeAhead.clipped());
    // The buffer gets the value for the key in use, name or directory number, and Reposition then
    // starts the page from it.
    if (s.sortOrder == 1) {
        FOR.DESCRIPTION = s.typeAhead;
    } else {
        number = TypedDirNumber(typed);
        FOR.DIRNUMBER = number;
    }
    rt::TC_PROP_BRW(kForumList, rt::brw::Reposition, 1);
    fill(s);
    // A page near the end of the list shows records before the one found as well.
    for (std::size_t row = 1; row <= s.rows.records(); ++row) {
        const ForumRow& r = s.rows[row];
        // Not below is enough, a matching beginning is not required: among "Forum A" and "News",
        // typing "k" picks "News". By directory, 12 among 3, 10 and 15 picks 15.
        if (s.sortOrder == 1 ? rt::UPPER(r.DESCRIPTION.clipped()) >= typed : r.DIRNUMBER >= number) {
            // Both the list's current row and the visible selection are moved, since fill derives
            // the second from the first.
            rt::TC_PROP_BRW(kForumList, rt::brw::SetRow, static_cast<int>(row));
            rt::setProp(s.win.id(), kForumList, rt::prop::Selected, static_cast<int>(row));
            break;
        }
    }
}

void keyOnList(Selection& s) {
    switch (rt::KEYCODE()) {
        case rt::key::kMouseRight:
            importPopup(s);
            break;
        case rt::key::kDelete:
        case rt::key::shift(rt::key::letter('D')):
            markStatus(s, 2);
            break;
        case rt::key::shift(rt::key::letter('K')):
            markStatus(s, 1);
            break;
        case rt::key::shift(rt::key::letter('N')):
            markStatus(s, 0);
            break;
    }
    // Done after every alerted key, so marks, import flags and new names show at once. A
    // CloseWindow posted by a Delete mark is handled after this.
    reloadPage(s);
}

void changeTab(Selection& s) {
    rt::SELECT(kForumList);
    // Any choice other than the second tab counts as by name. The order must be stored before
    // paintTabs and bindList, which both read it.
    s.sortOrder = rt::CHOICE(kSortSheet) == 2 ? 2 : 1;
    paintTabs(s);
    bindList(s);
    fill(s);
}

void storeLayout(Selection& s) {
    qy::tables::storeWindowPlace(s.win, 1, kWindowSlot);
    ColumnWidths widths;
    ListCol(2, kListSlot, kForumList, widths, kStoredColumns);
}

void open(Selection& s) {
    qy::tables::fetchWindowPlace(s.win, 1, kWindowSlot, true);
    ColumnWidths widths;
    ListCol(3, kListSlot, kForumList, widths, kStoredColumns);
    // Only sizes the controls, as the list has not been filled yet.
    layout(s);
    rt::Str<20> face;
    std::int32_t size = 0;
    Konfig(8, 33, size, face);
    if (!face.clipped().empty()) s.win.setProp(kForumList, rt::prop::FontName, face);
    if (size > 0) s.win.setProp(kForumList, rt::prop::FontSize, size);
    retitle(s);

    s.sortOrder = 1;
    s.win.setProp(kSortSheet, rt::prop::Selected, 1);
    // The colours are read before the first fill because rowOf copies them into the rows.
    s.tabColour = displayItem(22);
    s.keepColour = displayItem(24);
    s.deleteColour = displayItem(25);
    paintTabs(s);

    bindList(s);
    fill(s);
    rt::SETCURSOR();
}

}  // namespace

}  // namespace frame

void ChangeForum() {
    using namespace frame;
    GlobalRequest = 0;
    GlobalResponse = 0;
    OP_CLOSE(1, TABLE::Forums);
    rt::Queue<ForumRow> rows;
    rt::Window win(ChangeForumWindow(rows));
    win.open();
    Selection s(win, rows);
    open(s);
    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "ChangeForum", "", "NotToolsGroup");
                reloadPage(s);
                rt::SELECT(kForumList);
                break;
            case rt::event::GainFocus:
                // The first gain of focus only sets the flag; a later one leads to Refocus, which
                // reads the count and the page again.
                if (s.focused) rt::post(EVENT::Refocus);
                s.focused = true;
                break;
            case EVENT::Refocus:
                retitle(s);
                reloadPage(s);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::Sized:
                layout(s);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                // Posted to thread 1 on either way of closing, whether or not a database was
                // activated; GlobalResponse tells the two apart.
                rt::post(EVENT::DatabaseSelected, 0, 1);
                storeLayout(s);
                win.close();
                break;
            case rt::event::NewSelection:
                // The same event comes from the tabs and from the list: a new tab changes the
                // order and loads a new page, a new row is passed to the browse.
                if (field == kSortSheet) changeTab(s);
                if (field == kForumList) fill(s, rt::event::NewSelection, field);
                break;
            case rt::event::Accepted:
                if (field == kForumList) activateAndClose(s);
                break;
            case rt::event::AlertKey:
                if (field == kForumList) keyOnList(s);
                break;
            case rt::event::Locate:
                if (field == kForumList) typeAhead(s);
                break;
            case rt::event::ScrollUp:
            case rt::event::ScrollDown:
            case rt::event::PageUp:
            case rt::event::PageDown:
            case rt::event::ScrollTop:
            case rt::event::ScrollBottom:
                if (field == kForumList) fill(s, rt::EVENT(), field);
                break;
        }
        // The event just handled may have closed the window, whose properties must not be asked
        // for then.
        if (win.isOpen()) followVisibleRows(s);
    }
    TmDestroy(rt::THREAD());
    // The browse is released while its table is still open.
    rt::releaseBrowses(rt::THREAD());
    OP_CLOSE(0, TABLE::Forums);
    // Written after the loop, so a form or name change in between cannot overwrite it: 1 after an
    // activation, otherwise 2.
    GlobalResponse = s.response;
}
