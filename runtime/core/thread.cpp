/*
 * Runs procedures on pthreads that take turns through one lock, made of a flag, ticket counters
 * and a queue of reserved turns behind a short-held mutex. start() claims a number, reserves the
 * next turn, creates the thread and hands its own turn over; threadMain() runs the procedure, then
 * the end hooks, and leaves its handle to be joined by a later start() or waitForAllThreads(). One
 * condition variable serves lock waiters, starters and waitForAllThreads(), so each state change
 * wakes all of them and each rechecks its own condition.
 */
#include "runtime/core/thread.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace rt {
namespace {

struct ThreadRecord {
    int number = 0;
    bool waited = false;  // reached its first wait: its starter may go on
    bool ended = false;
};

// The lock is a ticket lock so that a thread that yields lets every thread already waiting run
// first. A newly started thread jumps the queue: it is reserved the next turn.
struct RuntimeState {
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false;
    unsigned long nextTicket = 0;
    unsigned long serving = 0;
    std::deque<int> reserved;
    std::map<int, std::shared_ptr<ThreadRecord>> threads;
    std::vector<pthread_t> finished;  // ended threads not yet joined
};

RuntimeState& state() {
    static RuntimeState* s = new RuntimeState;  // outlives every thread, even at process exit
    return *s;
}

std::vector<std::function<void()>>& endHooks() {
    static auto* hooks = new std::vector<std::function<void()>>;  // as long-lived as the state
    return *hooks;
}

thread_local int t_number = 0;
thread_local bool t_holds = false;
thread_local std::shared_ptr<ThreadRecord> t_record;

// The caller holds the state mutex, which the wait gives up while blocked. `serving` advances when
// a ticket holder takes the lock, not when it releases it; `held` keeps the next one out until
// then. A reserved thread draws no ticket, so the ticket order is undisturbed.
void acquireLocked(std::unique_lock<std::mutex>& lock) {
    RuntimeState& s = state();
    if (t_number != 0 && std::find(s.reserved.begin(), s.reserved.end(), t_number) != s.reserved.end()) {
        s.cv.wait(lock, [&] { return !s.held && s.reserved.front() == t_number; });
        s.reserved.pop_front();
    } else {
        const unsigned long ticket = s.nextTicket++;
        s.cv.wait(lock, [&] { return !s.held && s.reserved.empty() && s.serving == ticket; });
        ++s.serving;
    }
    s.held = true;
    t_holds = true;
}

void releaseLocked() {
    RuntimeState& s = state();
    s.held = false;
    t_holds = false;
    // Every release marks the record, but only the first matters: it lets the starter blocked in
    // start() go on. Threads numbered 0 have no record.
    if (t_record) t_record->waited = true;
    s.cv.notify_all();
}

void joinFinished(std::vector<pthread_t> done) {
    for (pthread_t t : done) pthread_join(t, nullptr);
}

struct StartArgs {
    Procedure procedure;
    std::shared_ptr<ThreadRecord> record;
};

void* threadMain(void* raw) {
    std::unique_ptr<StartArgs> args(static_cast<StartArgs*>(raw));
    RuntimeState& s = state();
    t_number = args->record->number;
    t_record = args->record;
    {
        std::unique_lock lock(s.mutex);
        acquireLocked(lock);
    }
    try {
        args->procedure();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillery: thread %d ended by an error: %s\n", t_number, e.what());
    } catch (...) {
        std::fprintf(stderr, "quillery: thread %d ended by an unknown error\n", t_number);
    }
    args->procedure = nullptr;  // the procedure's captures are released while the lock is held
    // A procedure that threw between giving up the lock and taking it back arrives here without
    // it.
    if (!t_holds) detail::acquireRuntimeLock();
    // The hooks run while the number is still this thread's, so nothing of it passes to the next.
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(s.mutex);
        // The hooks run from a copy because the mutex is not recursive: a hook may itself call
        // threadRunning() or atThreadEnd().
        hooks = endHooks();
    }
    for (const auto& hook : hooks) hook();
    std::unique_lock lock(s.mutex);
    // These steps share one hold of the mutex, so whoever sees the number gone also finds the
    // handle in `finished`. The starter's own pointer keeps the record readable after the erase.
    t_record->ended = true;
    s.threads.erase(t_number);
    s.finished.push_back(pthread_self());
    releaseLocked();
    t_record.reset();
    return nullptr;
}

}  // namespace

namespace detail {

void acquireRuntimeLock() {
    std::unique_lock lock(state().mutex);
    acquireLocked(lock);
}

void releaseRuntimeLock() {
    std::lock_guard lock(state().mutex);
    releaseLocked();
}

}  // namespace detail

int start(Procedure procedure, std::size_t stack) {
    RuntimeState& s = state();
    auto record = std::make_shared<ThreadRecord>();
    std::vector<pthread_t> done;
    {
        std::lock_guard lock(s.mutex);
        // The lowest gap wins: with 1 and 3 in the map, the new thread gets 2. Entering it under
        // the same mutex hold keeps a concurrent start() from choosing it too.
        int number = 1;
        while (s.threads.count(number)) ++number;
        record->number = number;
        s.threads[number] = record;
        done.swap(s.finished);
    }
    joinFinished(std::move(done));

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::max(stack, kMinStack));
    auto* args = new StartArgs{std::move(procedure), record};
    pthread_t handle;
    const bool holding = t_holds;
    // Held across pthread_create: the new thread needs this mutex first, so on failure the last
    // reservation is still the one just added.
    std::unique_lock lock(s.mutex);
    s.reserved.push_back(record->number);
    const int rc = pthread_create(&handle, &attr, threadMain, args);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete args;
        s.reserved.pop_back();
        s.threads.erase(record->number);
        return 0;
    }
    // This also counts as the starter's own first wait, so a start() that is waiting for the
    // starter may return.
    if (holding) releaseLocked();
    s.cv.wait(lock, [&] { return record->waited || record->ended; });
    if (holding) acquireLocked(lock);
    return record->number;
}

int THREAD() { return t_number; }

bool threadRunning(int number) {
    std::lock_guard lock(state().mutex);
    return state().threads.count(number) != 0;
}

std::size_t threadCount() {
    std::lock_guard lock(state().mutex);
    return state().threads.size();
}

// Must not be called from a procedure thread: its own entry stays in the map until it ends, so the
// wait would never finish.
void waitForAllThreads() {
    RuntimeState& s = state();
    const bool holding = t_holds;
    std::vector<pthread_t> done;
    {
        std::unique_lock lock(s.mutex);
        if (holding) releaseLocked();
        s.cv.wait(lock, [&] { return s.threads.empty(); });
        done.swap(s.finished);
    }
    joinFinished(std::move(done));
    if (holding) detail::acquireRuntimeLock();
}

void sleep(long hundredths) {
    const bool holding = t_holds;
    if (holding) detail::releaseRuntimeLock();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0L, hundredths) * 10));
    if (holding) detail::acquireRuntimeLock();
}

void yield() {
    if (!t_holds) return;
    std::unique_lock lock(state().mutex);
    releaseLocked();
    // With tickets 4 and 5 waiting, the caller draws 6 and runs once both have had the lock.
    acquireLocked(lock);
}

bool holdsRuntimeLock() { return t_holds; }

void atThreadEnd(std::function<void()> hook) {
    std::lock_guard lock(state().mutex);
    endHooks().push_back(std::move(hook));
}

namespace detail {

void lockMissing(const char* where) {
    std::fprintf(stderr, "quillery: %s called without the runtime lock (thread %d)\n", where, t_number);
    std::abort();
}

}  // namespace detail

// Only the guard that took the lock gives it back, so a nested guard leaves it to the outer one.
RuntimeLockGuard::RuntimeLockGuard() : taken_(!t_holds) {
    if (taken_) detail::acquireRuntimeLock();
}

RuntimeLockGuard::~RuntimeLockGuard() {
    if (taken_) detail::releaseRuntimeLock();
}

}  // namespace rt
