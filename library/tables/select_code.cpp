/*
 * Shows a list of the Codes rows of one kind, key words or topics, and hands the id, text and
 * count of the chosen row to the caller. The accept loop in SelectCode turns window events into
 * requests to the list; browse then answers the list's actions until the page is complete, filling
 * the row queue from COD. A reposition needs two things: key values in COD, and a test in want
 * that markCurrent applies to the finished page. COD is global, so SelectCode saves it before
 * counting and leaves it blank on return.
 */
#include <functional>
#include <string>

#include "library/tables/database_list_windows.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/topics.h"
#include "library/tables/topics_windows.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/ui.h"

using namespace topics_detail;

namespace {

// State of one open list. kind is 1 for key words and 2 for topics; result stays 0 until take
// succeeds, so closing the window without a choice returns 0.
struct CodeList {
    std::uint8_t kind = 2;
    bool insert = false;
    rt::Queue<CodeRow> rows;
    rt::BrowseRange range;
    rt::BrowseCall call;
    rt::Str<40> typed;
    long count = 0;
    std::uint8_t result = 0;
    // After a repositioning: the row to make current once the page is there.
    std::function<bool(const CodeRow&)> want;
};

const char* picture(std::int32_t dateFormat) {
    switch (dateFormat) {
        case 2:
            return "@d2-";
        case 6:
            return "@d6-";
        case 10:
            return "@d10-";
        default:
            return "@D17";
    }
}

// Walks the key from the first row of this kind to the first row of another. It overwrites COD, so
// the caller must save the buffer beforehand.
long countOfKind(std::uint8_t kind) {
    long n = 0;
    COD = CodesBuffer{};
    COD.TYPE = kind;
    Codes.setFromBuffer(CodesBuffer::ClassKey);
    for (Codes.next(); rt::errorCode() == 0 && COD.TYPE == kind; Codes.next()) ++n;
    return n;
}

void setTitle(rt::Window& win, const CodeList& l) {
    const std::string title = " " + rt::CLIP(Mem.Description.view()) +
                              (l.kind == 1 ? " Key Words [" : " Topics [") + std::to_string(l.count) + "]";
    win.setProp(0, rt::prop::Text, title);
}

// Keeps the margins of the initial layout at any size. A topics window of 191 by 136 with Insert
// gives a list of 181 by 105 and the button at 137, 114; without the button the list grows to a
// height of 125.
void fit(rt::Window& win, const CodeList& l) {
    const int width = static_cast<int>(win.prop(0, rt::prop::Width).num());
    const int height = static_cast<int>(win.prop(0, rt::prop::Height).num());
    win.setProp(kCodeList, rt::prop::Width, width - 10);
    win.setProp(kCodeList, rt::prop::Height, height - (l.insert ? 31 : 11));
    win.setProp(kCodeInsert, rt::prop::Xpos, width - 54);
    win.setProp(kCodeInsert, rt::prop::Ypos, height - 22);
}

void wantId(CodeList& l, std::uint32_t id) {
    l.want = [id](const CodeRow& r) { return r.ID == id; };
}

// Makes the first row that passes want current, then drops want so that later pages keep the
// user's own position. When no row passes, the list's current row stands.
void markCurrent(CodeList& l) {
    if (l.want) {
        for (std::size_t i = 1; i <= l.rows.records(); ++i) {
            if (l.want(l.rows[i])) {
                rt::TC_PROP_BRW(kCodeList, rt::brw::SetRow, static_cast<int>(i));
                break;
            }
        }
        l.want = nullptr;
    }
    rt::setProp(kCodeList, rt::prop::Selected, rt::TC_PROP_BRW(kCodeList, rt::brw::CurrentRow));
}

void fillRow(CodeList& l) {
    CodeRow& r = l.rows.buf;
    r = CodeRow{};
    r.NAME = COD.INDEX;
    r.COUNT = COD.COUNT;
    r.CHARCASE = COD.CHARCASE ? "Yes" : "No";
    r.WORDONLY = COD.WORDONLY ? "Yes" : "No";
    r.DATE = COD.DATE;
    r.TYPE = COD.TYPE;
    r.ID = COD.ID;
    // The position lets take read the record again from the table.
    r.POSITION = l.call.position;
    l.rows.add();
}

const CodeRow* currentRow(CodeList& l) {
    const int row = rt::TC_PROP_BRW(kCodeList, rt::brw::CurrentRow);
    if (row < 1 || static_cast<std::size_t>(row) > l.rows.records()) return nullptr;
    return &l.rows[static_cast<std::size_t>(row)];
}

// The current row, read again by its position, into the outputs.
bool take(CodeList& l, std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count) {
    const CodeRow* row = currentRow(l);
    if (!row) return false;
    // The queue row may be older than the table. If the record cannot be read again, the outputs
    // stay untouched and the window stays open.
    Codes.reget(rt::CLIP(row->POSITION.view()));
    if (rt::errorCode() != 0) return false;
    id = COD.ID;
    count = COD.COUNT;
    database_list_detail::putText(COD.INDEX.view(), length, text);
    l.result = 1;
    return true;
}

void insertTopic(rt::Window& win, CodeList& l) {
    // Only topics are added here, whatever list the user is in.
    if (!l.insert) return;
    COD = CodesBuffer{};
    COD.TYPE = 2;
    GlobalRequest = 1;
    UpdateTopic();
    if (GlobalResponse != 1) return;
    // The count is raised by hand: countOfKind would overwrite COD, whose ID wantId needs two
    // lines below.
    ++l.count;
    setTitle(win, l);
    wantId(l, COD.ID);
    rt::TC_PROP_BRW(kCodeList, rt::brw::Action, 0);
    rt::TC_PROP_BRW(kCodeList, rt::brw::StartAt, 1);
}

// The paging loop for the current event. True when a row was taken.
bool browse(rt::Window& win, CodeList& l, std::uint32_t& id, std::size_t length, char* text,
            std::uint32_t& count) {
    // The bound ends the loop even if the list never reports a complete page.
    for (int guard = 0; guard < 10'000; ++guard) {
        switch (rt::TC_BROWSE(kCodeList, l.call)) {
            case rt::brw::Record:
                fillRow(l);
                break;
            case rt::brw::Insert:
                insertTopic(win, l);
                break;
            case rt::brw::Chosen:
                // Enter and a double click in selection mode: the current row is the choice.
                return take(l, id, length, text, count);
            case rt::brw::PageComplete:
            default:
                markCurrent(l);
                return false;
        }
    }
    return false;
}

}  // namespace

// Returns 1 when a row was taken and 0 otherwise, in which case id, text and count keep their
// values. Any kind other than 1 is treated as topics, and insertAllowed has an effect for topics
// only.
std::uint8_t SelectCode(std::uint32_t& id, std::uint8_t kind, std::size_t length, char* text,
                        std::uint32_t& count, std::uint8_t insertAllowed) {
    CodeList l;
    l.kind = kind == 1 ? 1 : 2;
    l.insert = insertAllowed != 0 && l.kind == 2;
    const std::uint8_t windowSlot = l.kind == 1 ? 9 : 4;
    const std::uint8_t listSlot = l.kind == 1 ? 9 : 18;
    const std::uint8_t columns = l.kind == 1 ? 5 : 2;
    // The caller's record decides where the list opens, and countOfKind is about to overwrite it.
    const CodesBuffer start = COD;
    l.count = countOfKind(l.kind);
    COD = start;

    std::int32_t dateFormat = 0;
    Konfig(3, 10, dateFormat);
    rt::Window win(SelectCodeWindow(l.kind == 1, picture(dateFormat), l.rows));
    win.open();
    if (!l.insert) rt::HIDE(kCodeInsert);
    qy::tables::fetchWindowPlace(win, 1, windowSlot, true);
    ColumnWidths widths;
    ListCol(3, listSlot, kCodeList, widths, columns);
    fit(win, l);
    setTitle(win, l);
    // Restricts the browse to rows whose leading key part, TYPE, equals the kind.
    CodesBuffer kindOnly{};
    kindOnly.TYPE = l.kind;
    l.range = rt::keyRange(Codes.def(), CodesBuffer::ClassKey, &kindOnly, 1);
    rt::TC_INITBROWSE(kCodeList);
    rt::TC_PROP_BRW(kCodeList, rt::brw::Selection, 1);
    l.call = rt::BrowseCall{&Codes, CodesBuffer::ClassKey, &COD, &l.range, rt::BrowseRows::of(l.rows), {}};
    COD = start;
    COD.TYPE = l.kind;
    wantId(l, start.ID);
    rt::TC_PROP_BRW(kCodeList, rt::brw::Reposition, 1);

    // Column widths and window place are stored before close, while the window and its list still
    // exist.
    const auto closeWindow = [&] {
        ColumnWidths stored;
        ListCol(2, listSlot, kCodeList, stored, columns);
        qy::tables::storeWindowPlace(win, 1, windowSlot);
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) {
                    closeWindow();
                    // Skips browse below, which must not page a list whose window is closed.
                    continue;
                }
                break;
            case rt::event::Locate:
                if (rt::FIELD() == kCodeList &&
                    IncrementStep(l.typed.size(), l.typed.data(), rt::KEYCODE())) {
                    COD = CodesBuffer{};
                    COD.TYPE = l.kind;
                    COD.INDEX = l.typed;
                    const std::string typed = rt::UPPER(l.typed.str());
                    // Picks the first row at or after the typed text, ignoring case: typing "ma"
                    // passes over "Linux" and stops at "Mail".
                    l.want = [typed](const CodeRow& r) { return rt::UPPER(r.NAME.str()) >= typed; };
                    rt::TC_PROP_BRW(kCodeList, rt::brw::Reposition, 1);
                }
                break;
            case rt::event::Accepted:
                // The button only posts to the list; insertTopic runs when browse receives the
                // Insert action.
                if (rt::FIELD() == kCodeInsert && l.insert) rt::post(rt::event::ListInsert, kCodeList);
                break;
            case rt::event::Sized:
                fit(win, l);
                rt::TC_PROP_BRW(kCodeList, rt::brw::StartAt, 3);
                break;
            case rt::event::CloseWindow:
                closeWindow();
                continue;
            default:
                break;
        }
        if (browse(win, l, id, length, text, count)) closeWindow();
    }
    // Set only at the end, because UpdateTopic uses the same global for its own outcome.
    GlobalResponse = l.result == 1 ? 1 : 2;
    COD = CodesBuffer{};
    return l.result;
}
