#pragma once
// Procedure threads and the one runtime lock.
//
// Every procedure runs on an operating-system thread of its own, numbered from 1 (the frame's).
// The runtime lock makes those threads cooperative: a procedure runs only while it holds the lock
// and gives it up only where it waits (an accept loop, a message box, a held record, rt::sleep,
// WaitPoint::wait). Between two waits its code runs alone, so the runtime's and the system's
// globals need no locks of their own.
//
// Threads the runtime did not start (the process's main thread, the window system's thread) have
// the number 0 and hold the lock only inside a RuntimeLockGuard.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

namespace rt {

using Procedure = std::function<void()>;

// Every procedure thread gets at least this much stack: texts of 64,000 characters live on stacks.
constexpr std::size_t kMinStack = 8u << 20;

// Starts `procedure` on a new thread and returns its number, the lowest one free. The lock passes
// to the new thread at once: it runs up to its first wait (or its end) before start() returns, so
// it reads whatever request its starter set up. `stack` is a minimum in bytes. Returns 0 when the
// system cannot create a thread.
int start(Procedure procedure, std::size_t stack = 0);

// The caller's thread number; 0 for a thread the runtime did not start.
int THREAD();

// True while the thread with that number is running; a number freed by an ended thread is false
// until it is given to a new one.
bool threadRunning(int number);
std::size_t threadCount();

// Waits, without the lock, until every procedure thread has ended.
void waitForAllThreads();

// Gives up the lock for `hundredths` of a second.
void sleep(long hundredths);
// Gives up the lock and takes it back after the threads already waiting for it have had a turn.
void yield();

bool holdsRuntimeLock();

// Adds a hook that runs on every procedure thread as it ends: after its procedure returned, on that
// thread, while it holds the runtime lock, in the order the hooks were added. What the runtime keeps
// per thread (holds, locks, an open transaction, sequences, page-loaded lists) is cleared here, so
// that a thread number given again starts clean. Threads numbered 0 never run the hooks.
void atThreadEnd(std::function<void()> hook);

// Holds the runtime lock for a scope on a thread that does not hold it yet; does nothing on one
// that does.
class RuntimeLockGuard {
  public:
    RuntimeLockGuard();
    ~RuntimeLockGuard();
    RuntimeLockGuard(const RuntimeLockGuard&) = delete;
    RuntimeLockGuard& operator=(const RuntimeLockGuard&) = delete;

  private:
    bool taken_;
};

namespace detail {
void acquireRuntimeLock();
void releaseRuntimeLock();
// Reports a call made without the runtime lock and aborts.
[[noreturn]] void lockMissing(const char* where);
}  // namespace detail

// A place where one thread waits for a condition that another thread makes true. State that the
// condition reads is changed inside update() (from any thread, with or without the runtime lock);
// a waiting procedure thread gives up the runtime lock while it waits and takes it back before
// wait() returns.
class WaitPoint {
  public:
    template <class F>
    void update(F&& change) {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        cv_.notify_all();
    }

    // Returns true when `ready` holds, false when the timeout ran out first.
    template <class Pred>
    bool wait(Pred ready, std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
        std::unique_lock lock(mutex_);
        if (ready()) return true;
        const bool held = holdsRuntimeLock();
        if (held) detail::releaseRuntimeLock();
        bool ok = true;
        if (timeout) {
            ok = cv_.wait_for(lock, *timeout, ready);
        } else {
            cv_.wait(lock, ready);
        }
        lock.unlock();
        if (held) detail::acquireRuntimeLock();
        return ok;
    }

    // Reads state under the same guard as update().
    template <class F>
    auto read(F&& f) {
        std::lock_guard lock(mutex_);
        return f();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
};

}  // namespace rt

// Put at the entry of what may run only with the runtime lock; on in builds with QY_LOCK_CHECKS.
#if QY_LOCK_CHECKS
#define QY_REQUIRE_RUNTIME_LOCK() \
    ((void)(::rt::holdsRuntimeLock() || (::rt::detail::lockMissing(__PRETTY_FUNCTION__), false)))
#else
#define QY_REQUIRE_RUNTIME_LOCK() ((void)0)
#endif
