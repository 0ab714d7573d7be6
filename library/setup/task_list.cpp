// BrowseTasks, the Scheduled Tasks list: every Task row, each edited through the task form.

#include <string>

#include "library/setup/record_list.h"
#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

// Shown blank when 0.
std::string Formatted(std::int32_t value, const rt::Str<20>& picture) {
    return value == 0 ? std::string() : rt::FORMAT(value, picture.clipped());
}

// Leaves the list's own font alone, size included, when no face is set. Item 33 is the one the
// preferences load and store as `listFont`.
void ApplyListFont(rt::Window& win, int list) {
    const database_list_detail::DisplayFont font = database_list_detail::displayFont(33);
    if (font.face.empty()) return;
    win.setProp(list, rt::prop::FontName, font.face);
    win.setProp(list, rt::prop::FontSize, font.size);
}

}  // namespace qy::setup

namespace {

using namespace qy::setup;

constexpr std::uint8_t kSlot = 8, kColumnSlot = 19;

// The count comes from the table rather than from the rows loaded in the queue. Control 0
// addresses the window itself.
void retitle(rt::Window& win) {
    win.setProp(0, rt::prop::Text, " Scheduled Tasks [" + std::to_string(Task.records()) + "]");
}

}  // namespace

void BrowseTasks() {
    NextTask(12);
    OP_CLOSE(1, TABLE::Task, TABLE::Batch, TABLE::Control, TABLE::Forums, TABLE::TaskBatch, TABLE::BatchFile);
    rt::Str<20> label, datePicture, timePicture;
    SetDate(label, datePicture);
    SetTime(label, timePicture);
    rt::Queue<TaskListRow> rows;
    rt::Window win(BrowseTasksWindow(rows));
    // The callbacks below capture `rows`, `win` and the two pictures by reference. These are all
    // declared before `list`, so they outlive it.
    RecordListParts parts;
    parts.list = kTlList;
    parts.insert = kTlInsert;
    parts.update = kTlUpdate;
    parts.remove = kTlDelete;
    parts.file = &Task;
    parts.key = TaskBuffer::IDKEY;
    parts.buffer = &TAS;
    // Reads the global `TAS` buffer, so the record must already be loaded there when this runs.
    // The row is reset first so that nothing of the previous one stays in the queue buffer.
    parts.addRow = [&](const std::string& position) {
        TaskListRow& r = rows.buf;
        r = TaskListRow{};
        r.DESCRIPTION = TAS.DESCRIPTION;
        // Both texts are padded to six characters, the full width of `ACTIVE`.
        r.ACTIVE = TAS.ACTIVE != 0 ? " Yes  " : "  No  ";
        r.NEXTDATE = Formatted(TAS.RUNNEXTDATE, datePicture);
        r.NEXTTIME = Formatted(TAS.RUNNEXTTIME, timePicture);
        r.LASTDATE = Formatted(TAS.LASTRUNDATE, datePicture);
        r.LASTTIME = Formatted(TAS.LASTRUNTIME, timePicture);
        r.ID = TAS.ID;
        r.POSITION = position;
        rows.add();
    };
    parts.rows = [&] { return rows.records(); };
    // Hands back the position text that `addRow` stored in the row, without its padding.
    parts.positionOf = [&](std::size_t row) { return std::string(rows[row].POSITION.clipped()); };
    parts.clear = [] { TAS = TaskBuffer{}; };
    parts.form = [] { UpdateTask(); };
    parts.retitle = [&] { retitle(win); };
    RecordList list(win, parts, rt::BrowseRows::of(rows));
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kSlot, true);
    ColumnWidths widths;
    ListCol(3, kColumnSlot, kTlList, widths, 5);
    ApplyListFont(win, kTlList);
    retitle(win);
    list.start();
    rt::SETCURSOR();

    // The window is closed last because the steps before it still read its place, its iconized
    // state and its column widths. The widths are not stored while it is iconized. `TmDestroy`
    // undoes the `TmCreate` made on `OpenWindow`.
    const auto close = [&] {
        // The frame takes its database back once neither list is left.
        if (TmGetId("BrowseBatch") == 0) rt::post(EVENT::CloseDatabase, 0, 1);
        TmDestroy(rt::THREAD());
        qy::tables::storeWindowPlace(win, 2, kSlot);
        if (!win.prop(0, rt::prop::Iconize).on()) ListCol(2, kColumnSlot, kTlList, widths, 5);
        win.close();
    };
    while (win.accept()) {
        const int field = rt::FIELD();
        const int event = rt::EVENT();
        // The list gets each event first. Only those it does not report as handled reach the
        // switch.
        if (list.handle(event, field)) continue;
        switch (event) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseTasks", "", "NotToolsGroup");
                rt::SELECT(kTlList);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                close();
                break;
        }
    }
    // Runs once the accept loop has ended, while the tables are still open. The `OP_CLOSE` after
    // it must name the same six tables as the opening call.
    rt::releaseBrowses(rt::THREAD());
    OP_CLOSE(0, TABLE::Task, TABLE::Batch, TABLE::Control, TABLE::Forums, TABLE::TaskBatch, TABLE::BatchFile);
    NextTask(14);
    // Set on every exit, whatever was done in the list.
    GlobalResponse = 2;
}
