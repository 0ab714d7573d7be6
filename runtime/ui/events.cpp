#include "runtime/ui/events.h"

#include <map>
#include <mutex>

#include "runtime/ui/model.h"

namespace rt {
namespace detail {
namespace {

struct Queues {
    std::mutex mutex;
    std::map<int, std::shared_ptr<ThreadQueue>> byThread;
};

Queues& queues() {
    static Queues* q = new Queues;  // outlives every thread
    return *q;
}

struct IdleState {
    std::mutex mutex;
    std::shared_ptr<Procedure> procedure;
    int thread = 0;
    Clock::duration interval{};
    Clock::time_point last{};
};

IdleState& idleState() {
    static IdleState* s = new IdleState;
    return *s;
}

thread_local CurrentEvent t_current;

}  // namespace

std::shared_ptr<ThreadQueue> attachThread(int thread) {
    Queues& q = queues();
    std::lock_guard lock(q.mutex);
    auto& slot = q.byThread[thread];
    if (!slot) slot = std::make_shared<ThreadQueue>();
    slot->point.update([&] { ++slot->windows; });
    return slot;
}

void detachThread(int thread) {
    Queues& q = queues();
    std::lock_guard lock(q.mutex);
    auto it = q.byThread.find(thread);
    if (it == q.byThread.end()) return;
    bool last = false;
    it->second->point.update([&] { last = --it->second->windows <= 0; });
    // Events left for a thread without windows would reach the next thread given its number.
    if (last) q.byThread.erase(it);
}

std::shared_ptr<ThreadQueue> queueOf(int thread) {
    Queues& q = queues();
    std::lock_guard lock(q.mutex);
    auto it = q.byThread.find(thread);
    return it == q.byThread.end() ? nullptr : it->second;
}

bool enqueue(int thread, QueuedEvent e) {
    auto q = queueOf(thread);
    if (!q) return false;
    e.posted = Clock::now();
    q->point.update([&] { q->events.push_back(std::move(e)); });
    return true;
}

void wakeThread(int thread) {
    if (auto q = queueOf(thread)) q->point.update([&] { ++q->wakes; });
}

bool threadWaiting(int thread) {
    auto q = queueOf(thread);
    if (!q) return false;
    return q->point.read([&] { return q->waiting && q->events.empty(); });
}

CurrentEvent& current() { return t_current; }

std::shared_ptr<Procedure> dueIdle(Clock::time_point now, Clock::time_point* next) {
    IdleState& s = idleState();
    std::lock_guard lock(s.mutex);
    if (!s.procedure || s.thread != THREAD()) return nullptr;
    const Clock::time_point due = s.last + s.interval;
    if (now < due) {
        if (next) *next = due;
        return nullptr;
    }
    s.last = now;
    return s.procedure;
}

}  // namespace detail

bool post(int event, int control, int thread) {
    const int self = THREAD();
    if (thread == 0) thread = self;
    detail::QueuedEvent e;
    e.event = event;
    e.control = control;
    // A post to oneself while handling a post to oneself is a retry: the accept loop holds it
    // back briefly (events.h, kRepostDelay).
    e.depth = thread == self ? detail::current().depth + 1 : 0;
    return detail::enqueue(thread, std::move(e));
}

bool requestClose(int thread) { return post(event::CloseWindow, 0, thread); }

int EVENT() { return detail::current().event; }
int FIELD() { return detail::current().control; }
int KEYCODE() { return detail::current().keycode; }
int MOUSEX() { return detail::current().mouseX; }
int MOUSEY() { return detail::current().mouseY; }
std::string DRAGID() { return detail::current().dragId; }
std::string DROPID() { return detail::current().dropData; }
void SETDROPID(std::string_view data) { detail::current().setDropData = std::string(data); }

void setIdle(Procedure procedure, long seconds) {
    detail::IdleState& s = detail::idleState();
    auto p = std::make_shared<Procedure>(std::move(procedure));
    std::lock_guard lock(s.mutex);
    s.procedure = std::move(p);
    s.thread = THREAD();
    // No interval would run it at every idle moment of its thread; a tenth of a second is enough.
    s.interval =
        seconds > 0 ? detail::Clock::duration(std::chrono::seconds(seconds)) : std::chrono::milliseconds(100);
    s.last = detail::Clock::now();
    detail::wakeThread(s.thread);
}

void clearIdle() {
    detail::IdleState& s = detail::idleState();
    std::shared_ptr<Procedure> old;
    std::lock_guard lock(s.mutex);
    old.swap(s.procedure);
}

}  // namespace rt
