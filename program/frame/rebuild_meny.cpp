// RebuildMeny: the "Rebuild Utility" window. It explains the utility and starts the rebuild
// worker in one of its two modes; it keeps out of sight while the worker runs, and when it has
// closed the frame lets go of the active database and checks it again, since the list may have
// changed.

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/frame/frame.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {
enum RebuildMenyControl : int {
    kLogoPanel = 1,
    kLogo = 2,
    kInstructions = 5,
    kNextId = 6,
    kRebuild = 7,
    kAbort = 8,
};
constexpr std::uint8_t kWindowSlot = 5;
constexpr std::uint8_t kInstructionPage = 10;
constexpr std::uint8_t kRebuildWorker = 215;

rt::WindowDesc RebuildMenyWindow(rt::Str<2500>& instructions) {
    using namespace rt::build;
    return window(" Rebuild Utility ", {0, 0, 300, 170})
        .system()
        .icon("QUI7.ICO")
        .help("~Rebuilding_the_database_lists")
        .add(panel(kLogoPanel, {4, 4, 72, 72}))
        .add(image(kLogo, "QYLOGO6", {8, 8, 64, 64}))
        .add(textBox(kInstructions, {82, 4, 214, 140}).use(instructions).set(rt::prop::ReadOnly, 1).vscroll())
        .add(button(kNextId, "Next ID", {82, 150, 50, 14})
                 .tip("Check for highest ID and bump next ID generator"))
        .add(button(kRebuild, "Rebuild", {138, 150, 50, 14}).tip("Start the rebuild procedure"))
        .add(button(kAbort, "Abort", {246, 150, 50, 14})
                 .tip("Quit the rebuild procedure")
                 .set(rt::prop::Hide, 1));
}

bool groupRuns(std::string_view group) {
    rt::Queue<TmQueueRow> rows;
    const bool any = TmQuery(rows, "", "", group) != 0;
    rows.free();
    return any;
}

}  // namespace

}  // namespace frame

void RebuildMeny() {
    using namespace frame;
    GlobalRequest = 0;
    GlobalResponse = 0;
    rt::Str<2500> instructions = GetMenuText(kInstructionPage);
    rt::Window win(RebuildMenyWindow(instructions));
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, false);
    rt::SETCURSOR();
    std::int32_t readOnlyColor = 0;
    Konfig(8, 23, readOnlyColor);
    win.setProp(kInstructions, rt::prop::Color, readOnlyColor);
    rt::DISPLAY();

    bool focused = false;
    // Every worker started holds the task engine off once, until this window has closed.
    int workersStarted = 0;
    const auto startWorker = [&](std::uint8_t request) {
        rt::SETCURSOR(rt::cursor::Wait);
        if (const long running = TmGetId("RebuildIt")) {
            rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
            rt::SETCURSOR();
            return;
        }
        NextTask(12);
        ++workersStarted;
        rt::DISABLE(kLogoPanel, kAbort);
        win.setProp(0, rt::prop::Hide, 1);
        GlobalRequest = request;
        SemaFore(kRebuildWorker);
        rt::HIDE(kNextId, kRebuild);
        rt::UNHIDE(kAbort);
    };

    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "RebuildMeny", "", "NotToolsGroup");
                break;
            case rt::event::GainFocus:
                if (focused) rt::post(EVENT::Refocus);
                focused = true;
                break;
            case EVENT::Refocus:
                rt::DISPLAY();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case EVENT::WorkerDone:
                rt::ENABLE(kLogoPanel, kAbort);
                win.setProp(0, rt::prop::Hide, 0);
                break;
            case rt::event::Accepted:
                if (rt::FIELD() == kNextId) startWorker(50);
                if (rt::FIELD() == kRebuild) startWorker(51);
                if (rt::FIELD() == kAbort) rt::post(rt::event::CloseWindow);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                rt::post(EVENT::MenuAction);
                break;
            case EVENT::MenuAction:
                // The window waits for the worker: it closes only once "ImportGroup" is empty.
                if (!groupRuns("ImportGroup")) {
                    qy::tables::storeWindowPlace(win, 2, kWindowSlot);
                    win.close();
                } else {
                    TmDestroyGroup("ImportGroup");
                    rt::post(rt::event::CloseDown);
                }
                break;
        }
    }
    TmDestroy(rt::THREAD());
    for (; workersStarted > 0; --workersStarted) NextTask(14);
    // Only now: the frame's reset of the open jobs must not let a task start beside the worker.
    rt::post(EVENT::CloseDatabase, 0, 1);
}
