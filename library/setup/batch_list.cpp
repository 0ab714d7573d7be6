// BrowseBatch, the Predefined Import Procedures list: every Batch row, each edited through the
// procedure form, and dragged from here onto the task form's procedures.

#include <string>

#include "library/setup/record_list.h"
#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::setup {
void ApplyListFont(rt::Window& win, int list);
}  // namespace qy::setup

namespace {

using namespace qy::setup;

constexpr std::uint8_t kSlot = 15;

void retitle(rt::Window& win) {
    win.setProp(0, rt::prop::Text, " Predefined Import Procedures [" + std::to_string(Batch.records()) + "]");
}

}  // namespace

void BrowseBatch() {
    NextTask(12);
    OP_CLOSE(1, TABLE::Batch, TABLE::TaskBatch, TABLE::Control, TABLE::Forums, TABLE::BatchFile);
    rt::Queue<BatchListRow> rows;
    rt::Window win(BrowseBatchWindow(rows));
    RecordListParts parts;
    parts.list = kBlList;
    parts.insert = kBlInsert;
    parts.update = kBlUpdate;
    parts.remove = kBlDelete;
    parts.file = &Batch;
    parts.key = BatchBuffer::IDKEY;
    parts.buffer = &BAT;
    parts.addRow = [&](const std::string& position) {
        rows.buf = BatchListRow{};
        rows.buf.DESCRIPTION = BAT.DESCRIPTION;
        rows.buf.ID = BAT.ID;
        rows.buf.POSITION = position;
        rows.add();
    };
    parts.rows = [&] { return rows.records(); };
    parts.positionOf = [&](std::size_t row) { return std::string(rows[row].POSITION.clipped()); };
    parts.clear = [] { BAT = BatchBuffer{}; };
    parts.form = [] { UpdateBatch(); };
    parts.retitle = [&] { retitle(win); };
    RecordList list(win, parts, rt::BrowseRows::of(rows));
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kSlot, true);
    ApplyListFont(win, kBlList);
    retitle(win);
    list.start();
    rt::SETCURSOR();

    while (win.accept()) {
        const int field = rt::FIELD();
        const int event = rt::EVENT();
        if (list.handle(event, field)) continue;
        switch (event) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseBatch", "", "NotToolsGroup");
                rt::SELECT(kBlList);
                break;
            // A procedure goes only to a task form.
            case rt::event::Dragging:
                TmGetId("BrowseTasks") ? rt::SETCURSOR() : rt::SETCURSOR("~Key.cur");
                break;
            case rt::event::Drag:
                if (TmGetId("BrowseTasks") && rows.get(static_cast<std::size_t>(rt::CHOICE(kBlList))))
                    rt::SETDROPID(std::to_string(rows.buf.ID));
                else
                    rt::SETCURSOR();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                if (TmGetId("BrowseTasks") == 0) rt::post(EVENT::CloseDatabase, 0, 1);
                TmDestroy(rt::THREAD());
                qy::tables::storeWindowPlace(win, 2, kSlot);
                win.close();
                break;
        }
    }
    rt::releaseBrowses(rt::THREAD());
    OP_CLOSE(0, TABLE::Batch, TABLE::TaskBatch, TABLE::Control, TABLE::Forums, TABLE::BatchFile);
    NextTask(14);
    GlobalResponse = 2;
}
