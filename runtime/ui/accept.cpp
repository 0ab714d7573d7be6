// The accept loop: a window's events in order, its timer when nothing else waits, the idle
// procedure, and the runtime's own work between two events.

#include <algorithm>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window.h"

namespace rt {

using detail::Clock;
using detail::QueuedEvent;
using detail::ThreadQueue;

namespace {

bool isRepost(const QueuedEvent& e) { return e.depth >= 2; }

// The next event to take: any arrival from elsewhere lets the queue run in order; a queue of
// nothing but reposts is held back until the first of them is kRepostDelay old.
std::optional<QueuedEvent> takeReady(ThreadQueue& q, Clock::time_point now, Clock::time_point* heldUntil) {
    return q.point.read([&]() -> std::optional<QueuedEvent> {
        if (q.events.empty()) return std::nullopt;
        const bool onlyReposts = std::all_of(q.events.begin(), q.events.end(), isRepost);
        if (onlyReposts && now < q.events.front().posted + kRepostDelay) {
            *heldUntil = q.events.front().posted + kRepostDelay;
            return std::nullopt;
        }
        QueuedEvent e = std::move(q.events.front());
        q.events.pop_front();
        return e;
    });
}

void setCurrent(const QueuedEvent& e) {
    detail::CurrentEvent& c = detail::current();
    c.event = e.event;
    c.control = e.control;
    c.keycode = e.keycode;
    c.depth = e.depth;
    c.mouseX = e.mouseX;
    c.mouseY = e.mouseY;
    c.dragId = e.dragId;
    c.dropData = e.dropData;
    c.setDropData.reset();
    c.pendingDrop = e.event == event::Drag ? e.drop : std::nullopt;
}

// Once the source has handled Drag, the drop goes to the target with what the source set.
void finishEvent() {
    detail::CurrentEvent& c = detail::current();
    if (!c.pendingDrop) return;
    const detail::DropTarget target = *c.pendingDrop;
    c.pendingDrop.reset();
    QueuedEvent drop;
    drop.event = event::Drop;
    drop.control = target.control;
    drop.window = target.window;
    drop.mouseX = target.x;
    drop.mouseY = target.y;
    drop.dragId = c.dragId;
    drop.dropData = c.setDropData.value_or(c.dragId);
    const int thread = static_cast<int>(getProp(target.window, 0, prop::Thread).num());
    if (isOpen(target.window)) detail::enqueue(thread, std::move(drop));
}

// A standard action of a button or menu item, done by the runtime instead of the procedure.
bool standardAction(WindowId window, int feq) {
    int action = 0;
    if (hasControl(window, feq)) {
        action = getProp(window, feq, prop::Std).num();
    } else if (const WindowId frame = applicationFrame(); frame != WindowId{} && hasControl(frame, feq)) {
        action = getProp(frame, feq, prop::Std).num();
    }
    switch (action) {
        case stdaction::Close: {
            QueuedEvent e;
            e.event = event::CloseWindow;
            e.window = window;
            detail::enqueue(THREAD(), std::move(e));
            return true;
        }
        case stdaction::PrintSetup:
            PRINTERDIALOG();
            return true;
        case stdaction::HelpIndex:
        case stdaction::HelpSearch:
        case stdaction::HelpOnHelp:
            HELP(getProp(window, 0, prop::Help).text());
            return true;
        case stdaction::WindowList:
            return true;
        default:
            return false;
    }
}

// What the loop does with an event before the procedure sees it; false when it is done with it.
bool prepare(WindowId window, QueuedEvent& e) {
    switch (e.event) {
        case event::Accepted:
            if (e.control && standardAction(window, e.control)) return false;
            if (e.control) e.event = detail::takeValue(window, e.control, e.event);
            return true;
        case event::NewSelection:
            if (e.control) e.event = detail::takeValue(window, e.control, e.event);
            return true;
        case event::Expanded:
        case event::Contracted:
            // A posted one (no row) is the procedure's own and changes nothing.
            if (!e.row) return true;
            return detail::toggleLevel(window, e.control, e.row, e.event == event::Expanded);
        default:
            return true;
    }
}

}  // namespace

bool Window::accept() {
    finishEvent();
    if (!open_) return false;
    if (getProp(id_, 0, prop::Auto).on()) {
        detail::displayRange(id_, 0, 0, true, accept_.get());
    } else {
        detail::refreshLists(id_, accept_.get());
    }
    if (!accept_->openDelivered) {
        accept_->openDelivered = true;
        QueuedEvent open;
        open.event = event::OpenWindow;
        setCurrent(open);
        return true;
    }
    // Every pass gives the other procedures their turn, even when an event is already waiting.
    yield();
    ThreadQueue& q = *accept_->queue;
    for (;;) {
        if (!open_) return false;
        const Clock::time_point now = Clock::now();
        Clock::time_point deadline = Clock::time_point::max();
        if (auto e = takeReady(q, now, &deadline)) {
            if (e->window != WindowId{} && e->window != id_) continue;
            if (!prepare(id_, *e)) continue;
            setCurrent(*e);
            return true;
        }
        const long period = std::max(0L, getProp(id_, 0, prop::Timer).num());
        if (period != accept_->timerPeriod) {
            accept_->timerPeriod = period;
            accept_->nextTimer = period == 1 ? now : now + std::chrono::milliseconds(period * 10);
        }
        if (period > 0) {
            if (now >= accept_->nextTimer) {
                accept_->nextTimer = period == 1 ? now : now + std::chrono::milliseconds(period * 10);
                QueuedEvent tick;
                tick.event = event::Timer;
                setCurrent(tick);
                return true;
            }
            deadline = std::min(deadline, accept_->nextTimer);
        }
        Clock::time_point idleAt = Clock::time_point::max();
        if (auto idle = detail::dueIdle(now, &idleAt)) {
            (*idle)();
            continue;
        }
        deadline = std::min(deadline, idleAt);
        unsigned long wakes = 0;
        q.point.update([&] {
            q.waiting = true;
            wakes = q.wakes;
        });
        const auto arrived = [&] {
            return q.wakes != wakes || std::any_of(q.events.begin(), q.events.end(),
                                                   [](const QueuedEvent& e) { return !isRepost(e); });
        };
        if (deadline == Clock::time_point::max()) {
            q.point.wait(arrived);
        } else {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() > 0) q.point.wait(arrived, left);
        }
        q.point.update([&] { q.waiting = false; });
    }
}

}  // namespace rt
