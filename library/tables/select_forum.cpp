/*
 * Lets the user pick a database from a list that can be limited to one kind, and returns its name,
 * id and kind. SelectForum translates window events into requests to the list, and browse answers
 * the resulting actions: it fills rows from the FOR buffer, rejects rows of another kind, and runs
 * insert or choose. Moving in the list takes key values in FOR plus a test in want, which
 * markCurrent applies when the page is complete. The user can also add a database or switch import
 * on and off for a row without leaving the list.
 */
#include <cstring>
#include <functional>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/ui.h"

using namespace database_list_detail;

namespace {
constexpr std::uint8_t kSlot = 7;  // window slot of the first set and list slot

// State of one open list. response and result start as "nothing chosen" (2 and 0), and choose
// changes both together once the record has been read.
struct Selection {
    std::uint8_t kindFilter;  // 0 every database, else the kind shown
    rt::Queue<SelectRow> rows;
    rt::BrowseCall call;
    rt::Str<30> typed;
    bool byDir = false;
    std::uint8_t response = 2;
    std::uint8_t result = 0;
    // After a repositioning: the row to make current once the page is there. A page that reaches
    // the end of the list is filled from before, so the row asked for need not be its first.
    std::function<bool(const SelectRow&)> want;
};

// Rows are tested in page order and the first match wins, which is what the "at or after" tests of
// reposition rely on. want is used once, so later paging does not jump back.
void markCurrent(Selection& s) {
    if (s.want) {
        for (std::size_t i = 1; i <= s.rows.records(); ++i) {
            if (s.want(s.rows[i])) {
                rt::TC_PROP_BRW(kSelList, rt::brw::SetRow, static_cast<int>(i));
                break;
            }
        }
        s.want = nullptr;
    }
    rt::setProp(kSelList, rt::prop::Selected, rt::TC_PROP_BRW(kSelList, rt::brw::CurrentRow));
}

void wantId(Selection& s, std::uint32_t id) {
    s.want = [id](const SelectRow& r) { return r.ID == id; };
}

void fillRow(Selection& s) {
    SelectRow& r = s.rows.buf;
    r = SelectRow{};
    r.NAME = FOR.DESCRIPTION;
    // Stored with a leading "F", so number 12 shows as "F12"; reposition strips that letter to
    // compare numbers.
    r.DIRNAME = "F" + std::to_string(FOR.DIRNUMBER);
    r.MSGCOUNT = FOR.MSGCOUNT;
    // Both flags are stored as exclusions, so zero reads "Yes".
    r.COUNTED = FOR.COUNTFLAG == 0 ? "Yes" : "No";
    r.IMPORT = FOR.NOIMPORT == 0 ? "Yes" : "No";
    r.NOIMPORT = FOR.NOIMPORT;
    r.POSITION = s.call.position;
    r.ID = FOR.ID;
    s.rows.add();
}

// The current row of the page, nullptr when the page is empty.
const SelectRow* currentRow(Selection& s) {
    const int row = rt::TC_PROP_BRW(kSelList, rt::brw::CurrentRow);
    if (row < 1 || static_cast<std::size_t>(row) > s.rows.records()) return nullptr;
    return &s.rows[static_cast<std::size_t>(row)];
}

// Allow or disallow import into the row's database; an unchanged flag is not written.
void setImport(const SelectRow& row, std::uint8_t noImport) {
    if (!HoldRec(Forums, 0, 0, rt::CLIP(row.POSITION.view()))) return;
    // HoldRec has read the record afresh, so the test is against the stored flag and not the one
    // on the page. The early return must release the record, or it would stay held.
    if (FOR.NOIMPORT == noImport) {
        Forums.release();
        return;
    }
    FOR.NOIMPORT = noImport;
    UppDat(Forums, 2, 7);
}

void insert(Selection& s) {
    GlobalRequest = 1;
    // The mail list creates its database through UpDateBox, which is given a directory number
    // first; other lists go through AddForum. The page is requested again only when GlobalResponse
    // reports success.
    if (s.kindFilter == 2) {
        FOR = ForumsBuffer{};
        std::uint32_t dirNumber = NextDirNumber();
        UpDateBox(dirNumber);
    } else {
        AddForum();
    }
    if (GlobalResponse == 1) {
        rt::TC_PROP_BRW(kSelList, rt::brw::Action, 0);
        rt::TC_PROP_BRW(kSelList, rt::brw::StartAt, 1);
    }
}

// The chosen row, re-read by its position.
void choose(Selection& s, std::size_t length, char* name, std::uint32_t& id, std::uint8_t& kind) {
    const SelectRow* row = currentRow(s);
    if (!row) return;
    // A record that can no longer be read leaves the outputs and result as they were, so browse
    // reports no choice and the window stays open.
    Forums.reget(rt::CLIP(row->POSITION.view()));
    if (rt::errorCode() != 0) return;
    putText(FOR.DESCRIPTION.view(), length, name);
    id = FOR.ID;
    kind = FOR.TYPE;
    s.response = 1;
    s.result = 1;
}

// The paging loop of the list for the current event. True when a row was chosen.
bool browse(Selection& s, std::size_t length, char* name, std::uint32_t& id, std::uint8_t& kind) {
    // Bounds the work done for one event, should the list never report a complete page.
    for (int guard = 0; guard < 10'000; ++guard) {
        const int action = rt::TC_BROWSE(kSelList, s.call);
        switch (action) {
            case rt::brw::Record:
                // The browse has no key range, so the kind is filtered row by row. Reject tells
                // the list that the record was not added to the queue.
                if (s.kindFilter != 0 && FOR.TYPE != s.kindFilter) {
                    rt::TC_PROP_BRW(kSelList, rt::brw::Reject, 1);
                } else {
                    fillRow(s);
                }
                break;
            case rt::brw::Insert:
                insert(s);
                break;
            case rt::brw::Chosen:
                // Enter and a double click come as this action in selection mode.
                choose(s, length, name, id, kind);
                return s.result == 1;
            case rt::brw::PageComplete:
            default:
                markCurrent(s);
                return false;
        }
    }
    return false;
}

void reposition(Selection& s) {
    if (s.byDir) {
        const std::uint32_t number = TypedDirNumber(s.typed.view());
        FOR.DIRNUMBER = number;
        s.want = [number](const SelectRow& r) {
            // Numbers are compared, not text: for a typed 12, the rows F3, F7 and F15 make F15
            // current, whereas as text "F7" would already sort after "F12".
            return rt::toLong(std::string_view(r.DIRNAME.view()).substr(1)) >= static_cast<long>(number);
        };
    } else {
        FOR.DESCRIPTION = s.typed;
        const std::string typed = rt::UPPER(rt::CLIP(s.typed.view()));
        s.want = [typed](const SelectRow& r) { return rt::UPPER(rt::CLIP(r.NAME.view())) >= typed; };
    }
    rt::TC_PROP_BRW(kSelList, rt::brw::Reposition, 1);
}

void sortBy(Selection& s, bool byDir) {
    // Choosing the order already shown must not restart the list.
    if (byDir == s.byDir) return;
    s.byDir = byDir;
    // The database of the current row stays in view.
    if (const SelectRow* row = currentRow(s)) {
        // The re-read fills FOR with the row's values for both keys, so the reposition under the
        // new key starts at the same database. With an empty page FOR is used as it stands.
        Forums.reget(rt::CLIP(row->POSITION.view()));
        wantId(s, row->ID);
    }
    s.call.key = byDir ? ForumsBuffer::DirKey : ForumsBuffer::AlphaKey;
    rt::TC_PROP_BRW(kSelList, rt::brw::Reposition, 1);
}

}  // namespace

// Returns 1 when a database was chosen; otherwise 0, with name, id and kind unchanged. A
// kindFilter other than 1 or 2 shows every database.
std::uint8_t SelectForum(std::uint8_t kindFilter, std::size_t length, char* name, std::uint32_t& id,
                         std::uint8_t& kind) {
    OP_CLOSE(1, TABLE::Forums);
    Selection s;
    s.kindFilter = kindFilter == 1 || kindFilter == 2 ? kindFilter : 0;
    // The list opens at the database in the buffer (the lookup's proposal).
    const ForumsBuffer start = FOR;

    std::string title;
    std::string header;
    if (s.kindFilter == 1) {
        title = " Forum Database Selection ";
        header = "List of Forum databases";
    } else if (s.kindFilter == 2) {
        title = " Mail Database Selection ";
        header = "List of mail databases";
    } else {
        // Only the unfiltered title carries a count, because records() counts the whole table
        // regardless of kind.
        title = " Database Selection [" + std::to_string(Forums.records()) + "]";
    }
    rt::Window win(SelectForumWindow(title, header, s.rows));
    win.open();
    if (s.kindFilter == 0) rt::HIDE(kSelInsert);
    qy::tables::fetchWindowPlace(win, 1, kSlot, true);
    ColumnWidths widths;
    ListCol(3, kSlot, kSelList, widths, 5);
    rt::TC_INITBROWSE(kSelList);
    rt::TC_PROP_BRW(kSelList, rt::brw::Selection, 1);
    s.call = rt::BrowseCall{&Forums, ForumsBuffer::AlphaKey, &FOR, nullptr, rt::BrowseRows::of(s.rows), {}};
    // Puts the caller's record back as the starting point, whatever the setup above left in FOR;
    // wantId then marks that same database.
    FOR = start;
    wantId(s, start.ID);
    rt::TC_PROP_BRW(kSelList, rt::brw::Reposition, 1);

    // Widths and place are read from the window, so they are stored before it closes.
    const auto closeWindow = [&] {
        ColumnWidths columns;
        ListCol(2, kSlot, kSelList, columns, 5);
        qy::tables::storeWindowPlace(win, 1, kSlot);
        win.close();
    };
    while (win.accept()) {
        bool chosen = false;
        switch (rt::EVENT()) {
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) {
                    closeWindow();
                    // Bypasses browse, since the list's window is now closed.
                    continue;
                }
                if (rt::FIELD() == kSelList && rt::KEYCODE() == rt::key::kMouseRight) {
                    if (const SelectRow* row = currentRow(s)) {
                        const int choice = rt::POPUP("Allow import|Disallow import");
                        // Any other result of the menu leaves the flag alone. "Disallow" is the
                        // second entry and sets NOIMPORT to 1.
                        if (choice == 1 || choice == 2) {
                            setImport(*row, choice == 2 ? 1 : 0);
                            // The queue row still holds the old "Yes" or "No" until the page is
                            // read again.
                            rt::TC_PROP_BRW(kSelList, rt::brw::Redisplay, 1);
                        }
                    }
                }
                break;
            case rt::event::Locate:
                if (rt::FIELD() == kSelList && IncrementStep(s.typed.size(), s.typed.data(), rt::KEYCODE())) {
                    reposition(s);
                }
                break;
            case rt::event::NewSelection:
                if (rt::FIELD() == kSelSheet) {
                    // The second tab sorts by directory number, any other by name.
                    sortBy(s, rt::CHOICE(kSelSheet) == 2);
                }
                break;
            case rt::event::Accepted:
                if (rt::FIELD() == kSelInsert) rt::post(rt::event::ListInsert, kSelList);
                break;
            case rt::event::CloseWindow:
                closeWindow();
                continue;
            default:
                break;
        }
        // Runs after every event that did not close the window, so requests made in the switch are
        // carried out here.
        chosen = browse(s, length, name, id, kind);
        if (chosen) closeWindow();
    }
    OP_CLOSE(0, TABLE::Forums);
    // Assigned last because the forms opened by insert report through the same global.
    GlobalResponse = s.response;
    return s.result;
}
