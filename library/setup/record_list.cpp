/*
 * Drives a page-loaded list and its three buttons by feeding window events to TC_BROWSE and
 * carrying out the actions it returns. The buttons do no work themselves: handle posts a list
 * event, which comes back through handle into fill, and fill calls the form. The form and its
 * caller exchange request and response through GlobalRequest and GlobalResponse. start has to run
 * before other events are passed in, as it binds the list.
 */
#include "library/setup/record_list.h"

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "runtime/core/error.h"
#include "runtime/ui/events.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

// `call_` is built from `parts_`, not from the moved-from parameter, which relies on `parts_`
// being declared before it.
RecordList::RecordList(rt::Window& win, RecordListParts parts, rt::BrowseRows rows)
    : win_(win), parts_(std::move(parts)), call_{parts_.file, parts_.key, parts_.buffer, nullptr, rows, {}} {}

void RecordList::start() {
    rt::TC_INITBROWSE(parts_.list);
    // Runs while `filled_` is still false, so it just places the controls and the page is loaded
    // once, by fill.
    layout();
    fill();
}

void RecordList::callForm(std::uint8_t request) {
    if (request == 1) {
        parts_.clear();
    } else {
        const long row = rt::CHOICE(parts_.list);
        // Without a highlighted row there is nothing to change or delete, and the form is not
        // opened.
        if (row < 1 || static_cast<std::size_t>(row) > parts_.rows()) return;
        parts_.file->reget(parts_.positionOf(static_cast<std::size_t>(row)));
        // A row whose record went meanwhile: the page shows what is there now.
        if (rt::errorCode() != 0) {
            rt::TC_PROP_BRW(parts_.list, rt::brw::Redisplay, 1);
            return;
        }
    }
    GlobalRequest = request;
    parts_.form();
    // After a save these properties steer the next pass of the loop in fill, which reloads the
    // page. A cancelled form leaves them alone.
    if (GlobalResponse == 1) {
        parts_.retitle();
        rt::TC_PROP_BRW(parts_.list, rt::brw::Action, 0);
        rt::TC_PROP_BRW(parts_.list, rt::brw::StartAt, 2);
    }
}

void RecordList::fill(int event, int field) {
    for (;;) {
        const int action = rt::TC_BROWSE(parts_.list, call_, event, field);
        // The event belongs to the first pass; left set, it would be handled again on each turn,
        // reopening the form after an insert.
        event = field = 0;
        if (action == rt::brw::Record) {
            parts_.addRow(call_.position);
        } else if (action == rt::brw::Insert) {
            callForm(1);
        } else if (action == rt::brw::Change) {
            callForm(2);
        } else if (action == rt::brw::Delete) {
            callForm(3);
        } else {
            break;
        }
    }
    filled_ = true;
    rt::DISPLAY(parts_.list);
    win_.setProp(parts_.list, rt::prop::Selected, rt::TC_PROP_BRW(parts_.list, rt::brw::CurrentRow));
    const bool any = parts_.rows() > 0;
    // Insert is left enabled, since an empty list can still take a first row.
    for (int feq : {parts_.update, parts_.remove}) any ? rt::ENABLE(feq) : rt::DISABLE(feq);
}

void RecordList::reload() {
    rt::TC_PROP_BRW(parts_.list, rt::brw::Redisplay, 1);
    fill();
}

void RecordList::layout() {
    const long width = win_.prop(0, rt::prop::Width).num();
    const long height = win_.prop(0, rt::prop::Height).num();
    win_.setProp(parts_.list, rt::prop::Width, width - 8);
    win_.setProp(parts_.list, rt::prop::Height, height - 24);
    // The three buttons are set 46 apart from the right: a width of 300 puts them at 158, 204 and
    // 250.
    long x = width - 4 - 3 * 46;
    for (int feq : {parts_.insert, parts_.update, parts_.remove}) {
        win_.setProp(feq, rt::prop::Xpos, x);
        win_.setProp(feq, rt::prop::Ypos, height - 18);
        x += 46;
    }
    if (filled_) {
        rt::TC_PROP_BRW(parts_.list, rt::brw::StartAt, 3);
        fill();
    }
}

// A button click returns false although it posts an event, because the click itself was not the
// list's.
bool RecordList::handle(int event, int field) {
    switch (event) {
        case rt::event::Accepted:
            if (field == parts_.insert) rt::post(rt::event::ListInsert, parts_.list);
            if (field == parts_.update) rt::post(rt::event::ListChange, parts_.list);
            if (field == parts_.remove) rt::post(rt::event::ListDelete, parts_.list);
            // A double click changes the row.
            if (field == parts_.list) rt::post(rt::event::ListChange, parts_.list);
            return field == parts_.list;
        case rt::event::Sized:
            layout();
            return false;
        case rt::event::NewSelection:
        case rt::event::ScrollUp:
        case rt::event::ScrollDown:
        case rt::event::PageUp:
        case rt::event::PageDown:
        case rt::event::ScrollTop:
        case rt::event::ScrollBottom:
        case rt::event::ListInsert:
        case rt::event::ListChange:
        case rt::event::ListDelete:
            if (field != parts_.list) return false;
            fill(event, field);
            return true;
        default:
            return false;
    }
}

void PaintCurrentTab(rt::Window& win, int sheet, std::initializer_list<int> tabs) {
    std::int32_t colour = 0;
    Konfig(8, 22, colour);
    const long current = win.prop(sheet, rt::prop::Selected).num();
    long n = 0;
    // Tabs are counted from 1 in the order given, which must match the sheet's: with Selected at
    // 2, the second tab gets the colour.
    for (int tab : tabs) win.setProp(tab, rt::prop::FontColor, ++n == current ? colour : rt::color::None);
}

}  // namespace qy::setup
