// BrowseBox: "Mail Database Setup", the list of mail databases, from which mail databases are
// added and their owner and alternative addresses edited through the mail database form.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/frame/frame.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {
// The window pages through the Forums table in type-key order, limited to the mail type, and
// copies each record it is handed into a queue row that the list shows. List events, button
// presses and reloads all end in fill, which drives the page-loaded list and opens the edit form
// when the list answers with an insert or a change. Records pass through the shared buffer FOR, so
// a call that reads Forums replaces what it held. GlobalRequest and GlobalResponse carry the
// request to the form and its outcome back. The table must be open before the first count or fill,
// and is closed after the browse is released.
enum BrowseBoxControl : int { kPanel = 1, kMailList = 2, kInsert = 3, kUpdate = 4 };
constexpr std::uint8_t kWindowSlot = 1;
constexpr std::uint8_t kListSlot = 17;
constexpr std::uint8_t kMailType = 2;

// The list shows the first three fields; the others travel with the row unseen. POSITION is what
// lets form read the full record again.
struct MailDbRow {
    rt::Str<100> NAME;
    rt::Str<60> ADDRESS;
    rt::Str<5> ALTERNATIVES;
    std::uint32_t ID;
    std::uint32_t DIRNUMBER;
    std::uint32_t PERSONID;
    std::uint32_t MSGCOUNT;
    std::uint8_t STATUS;
    rt::Str<512> POSITION;  // the record's position text, as the page-loaded list gives it
};

// The list is bound to the caller's queue, so the queue must outlive the window. The count in the
// title is a placeholder until retitle runs.
rt::WindowDesc BrowseBoxWindow(rt::Queue<MailDbRow>& rows) {
    using namespace rt::build;
    using R = MailDbRow;
    constexpr const char* kFormat =
        "100L(2)|M~Mail database name~@s40@"
        "150L(2)|M~Mail address~@s60@"
        "25L(2)|M~Alt address~@s5@";
    return window(" Mail Databases [0]", {0, 0, 300, 140})
        .child()
        .system()
        .resizable()
        .maxBox()
        .minSize(189, 66)
        .icon("QUI7.ICO")
        .help("~Mail_Database_Setup")
        .add(panel(kPanel, {2, 2, 296, 136}))
        .add(list(kMailList, {5, 5, 290, 114}, kFormat)
                 .from(rows, rt::fields(&R::NAME, &R::ADDRESS, &R::ALTERNATIVES))
                 .imm()
                 .vscroll()
                 .msg("List of Mail Databases"))
        .add(button(kInsert, "&Insert", {204, 122, 42, 14}).tip("Add a new Mail Database"))
        .add(button(kUpdate, "&Update", {250, 122, 42, 14}));
}

// The call holds the address of this object's own range, so a copy of a Box would still point at
// the range of the first one.
struct Box {
    Box(rt::Window& w, rt::Queue<MailDbRow>& r)
        : win(w), rows(r), call{&Forums, ForumsBuffer::TypeKey, &FOR, &range, rt::BrowseRows::of(r), {}} {}

    rt::Window& win;
    rt::Queue<MailDbRow>& rows;
    rt::BrowseRange range;
    rt::BrowseCall call;
    std::uint32_t nextDirNumber = 1;
    rt::Str<100> typeAhead;
    // False until the first fill has run; until then layout moves the controls without touching
    // the list's page.
    bool filled = false;
    bool focused = false;
};

MailDbRow rowOf(const ForumsBuffer& f, const std::string& position) {
    MailDbRow r{};
    r.NAME = f.DESCRIPTION;
    r.ADDRESS = f.MAILADDRESS;
    bool alternatives = false;
    // One alternative address that is not blank is enough for "Yes".
    for (const auto& a : f.ALTADDRESS) alternatives = alternatives || !a.clipped().empty();
    r.ALTERNATIVES = alternatives ? "Yes" : "No";
    r.ID = f.ID;
    r.DIRNUMBER = f.DIRNUMBER;
    r.PERSONID = f.PERSONID;
    r.MSGCOUNT = f.MSGCOUNT;
    r.STATUS = f.DUMMY;
    r.POSITION = position;
    return r;
}

// Counts by walking the type key from its first mail entry, so with types 1, 2, 2, 3 it reads
// three records and returns 2. It overwrites FOR: a caller must not expect a record there to
// survive this call or retitle.
long mailDatabaseCount() {
    long count = 0;
    FOR = ForumsBuffer{};
    FOR.TYPE = kMailType;
    Forums.setFromBuffer(ForumsBuffer::TypeKey);
    for (Forums.next(); rt::errorCode() == 0 && FOR.TYPE == kMailType; Forums.next()) ++count;
    return count;
}

void retitle(Box& b) {
    b.win.setProp(0, rt::prop::Text, " Mail Databases [" + std::to_string(mailDatabaseCount()) + "]");
}

// The form for a new mail database (request 1) or the current row's (2); after a change the page
// starts at the record written.
void form(Box& b, std::uint8_t request) {
    if (request == 1) {
        // A cleared buffer keeps values of the record read last out of the new database.
        FOR = ForumsBuffer{};
    } else {
        const long row = rt::CHOICE(kMailList);
        // Rows count from 1, so 0 means that no row is chosen; a row past the queue's end is
        // refused too.
        if (row < 1 || static_cast<std::size_t>(row) > b.rows.records()) return;
        // The row holds only part of the record, so the whole of it is read into FOR for the form.
        Forums.reget(b.rows[static_cast<std::size_t>(row)].POSITION.clipped());
        if (rt::errorCode() != 0) return;
    }
    GlobalRequest = request;
    UpDateBox(b.nextDirNumber);
    // Any other response leaves the page and the title as they were.
    if (GlobalResponse == 1) {
        rt::TC_PROP_BRW(kMailList, rt::brw::Action, 0);
        rt::TC_PROP_BRW(kMailList, rt::brw::StartAt, 1);
        retitle(b);
    }
}

// One pass of the page-loaded list for the event given (0: a reload the properties asked for).
void fill(Box& b, int event = 0, int field = 0) {
    for (;;) {
        const int action = rt::TC_BROWSE(kMailList, b.call, event, field);
        // The event is handed over once. Left set, a ListInsert would be passed again on the next
        // turn and could ask for the form anew.
        event = field = 0;
        if (action == rt::brw::Record) {
            b.rows.buf = rowOf(FOR, b.call.position);
            b.rows.add();
        } else if (action == rt::brw::Insert || action == rt::brw::Change) {
            // The loop goes on after the form, so the next call picks up the start position that
            // form has set and hands over the new page's records.
            form(b, action == rt::brw::Insert ? 1 : 2);
        } else {
            break;
        }
    }
    b.filled = true;
    rt::DISPLAY(kMailList);
    rt::setProp(b.win.id(), kMailList, rt::prop::Selected, rt::TC_PROP_BRW(kMailList, rt::brw::CurrentRow));
}

void reloadPage(Box& b) {
    rt::TC_PROP_BRW(kMailList, rt::brw::Redisplay, 1);
    fill(b);
}

// The offsets repeat the window's design: at 300 by 140 the list is 290 by 114, the panel 296 by
// 136, and the buttons stand at 204 and 250, 122 down. A change to the design must be made here as
// well.
void layout(Box& b) {
    const long width = b.win.prop(0, rt::prop::Width).num();
    const long height = b.win.prop(0, rt::prop::Height).num();
    b.win.setProp(kMailList, rt::prop::Width, width - 10);
    b.win.setProp(kMailList, rt::prop::Height, height - 26);
    b.win.setProp(kPanel, rt::prop::Width, width - 4);
    b.win.setProp(kPanel, rt::prop::Height, height - 4);
    b.win.setProp(kInsert, rt::prop::Xpos, width - 96);
    b.win.setProp(kUpdate, rt::prop::Xpos, width - 50);
    b.win.setProp(kInsert, rt::prop::Ypos, height - 18);
    b.win.setProp(kUpdate, rt::prop::Ypos, height - 18);
    if (b.filled) {
        rt::TC_PROP_BRW(kMailList, rt::brw::StartAt, 3);
        fill(b);
    }
}

// Type-ahead on the name. The list runs in the type key's order, which holds no name, so the
// page starts at the first mail database and the first row whose name begins with the text typed
// becomes the current one.
void typeAhead(Box& b) {
    if (!IncrementStep(b.typeAhead)) return;
    FOR = ForumsBuffer{};
    FOR.TYPE = kMailType;
    FOR.DESCRIPTION = b.typeAhead;
    rt::TC_PROP_BRW(kMailList, rt::brw::Reposition, 1);
    fill(b);
    // Both sides are put in upper case, so "sm" finds "Smith". When no loaded row matches, the
    // selection that fill made stays.
    const std::string typed = rt::UPPER(b.typeAhead.clipped());
    for (std::size_t row = 1; row <= b.rows.records(); ++row) {
        if (rt::UPPER(b.rows[row].NAME.clipped()).starts_with(typed)) {
            // The list's own current row and the visible selection are set together; fill copies
            // the first to the second, so setting the selection alone would be undone by the next
            // fill.
            rt::TC_PROP_BRW(kMailList, rt::brw::SetRow, static_cast<int>(row));
            rt::setProp(b.win.id(), kMailList, rt::prop::Selected, static_cast<int>(row));
            break;
        }
    }
}

void storeLayout(Box& b) {
    qy::tables::storeWindowPlace(b.win, 2, kWindowSlot);
    ColumnWidths widths;
    // The slot and the column count must be the same as in the ListCol call made on opening, or
    // widths would be read back for something else.
    ListCol(2, kListSlot, kMailList, widths, 2);
}

}  // namespace

}  // namespace frame

void BrowseBox() {
    using namespace frame;
    GlobalRequest = 0;
    GlobalResponse = 0;
    // Paired with the OP_CLOSE that passes 0 at the end; the count, the range and the paging
    // between them need the table open.
    OP_CLOSE(1, TABLE::Forums);
    rt::Queue<MailDbRow> rows;
    rt::Window win(BrowseBoxWindow(rows));
    Box b(win, rows);
    // The form gives a new mail database the directory after the highest of every database.
    b.nextDirNumber = NextDirNumber();
    {
        ForumsBuffer low{}, high{};
        low.TYPE = high.TYPE = kMailType;
        // Both bounds are equal and one key part is compared, which confines the list to the mail
        // type.
        b.range = rt::keyRange(Forums.def(), ForumsBuffer::TypeKey, &low, &high, 1);
    }
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, true);
    ColumnWidths widths;
    ListCol(3, kListSlot, kMailList, widths, 2);
    rt::Str<20> face;
    std::int32_t size = 0;
    Konfig(8, 33, size, face);
    // A blank font name or a size of 0 leaves the list's own font in place.
    if (!face.clipped().empty()) win.setProp(kMailList, rt::prop::FontName, face);
    if (size > 0) win.setProp(kMailList, rt::prop::FontSize, size);
    retitle(b);
    rt::TC_INITBROWSE(kMailList);
    // Nothing is filled yet, so this only sizes the controls and the page is loaded once, by the
    // fill that follows.
    layout(b);
    fill(b);
    rt::SETCURSOR();

    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseBox", "", "NotToolsGroup");
                reloadPage(b);
                rt::SELECT(kMailList);
                break;
            case rt::event::GainFocus:
                // The first gain of focus is not a return to the window and causes no reload.
                if (b.focused) rt::post(EVENT::Refocus);
                b.focused = true;
                break;
            case EVENT::Refocus:
                // Records may have changed while another window had the focus, so the count and
                // the page are both read again.
                retitle(b);
                reloadPage(b);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::Sized:
                layout(b);
                break;
            case rt::event::CloseWindow:
                storeLayout(b);
                // Posted to thread 1 when the user closes this window; CloseDown stores the layout
                // but does not post it.
                rt::post(EVENT::ToolClosed, 0, 1);
                win.close();
                break;
            case rt::event::CloseDown:
                storeLayout(b);
                win.close();
                break;
            case rt::event::Accepted:
                // The buttons post the list's own events instead of calling form, so an insert or
                // change takes the same path through fill whichever way it was asked for.
                if (field == kInsert) rt::post(rt::event::ListInsert, kMailList);
                if (field == kUpdate) rt::post(rt::event::ListChange, kMailList);
                if (field == kMailList) fill(b, rt::event::Accepted, field);
                break;
            case rt::event::Locate:
                if (field == kMailList) typeAhead(b);
                break;
            case rt::event::NewSelection:
            case rt::event::ScrollUp:
            case rt::event::ScrollDown:
            case rt::event::PageUp:
            case rt::event::PageDown:
            case rt::event::ScrollTop:
            case rt::event::ScrollBottom:
            case rt::event::ListInsert:
            case rt::event::ListChange:
                if (field == kMailList) fill(b, rt::EVENT(), field);
                break;
        }
    }
    TmDestroy(rt::THREAD());
    // The browse goes before its table is closed.
    rt::releaseBrowses(rt::THREAD());
    OP_CLOSE(0, TABLE::Forums);
    // Set last, over any response the form left behind.
    GlobalResponse = 2;
}
