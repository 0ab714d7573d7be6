// Bounded waits for tests: the procedures run on their own threads, so a test waits for what
// it expects to see, never for a length of time.

#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window.h"

namespace rt::headless {

bool waitForChange(unsigned long seen, std::chrono::milliseconds timeout);  // headless.cpp

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // A caller with the runtime lock checks with it and lets the procedures run while it waits.
    const bool held = holdsRuntimeLock();
    for (;;) {
        const unsigned long seen = changes();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        // Events taken and threads going idle change no model: look again soon in any case.
        if (held) rt::detail::releaseRuntimeLock();
        waitForChange(seen, std::chrono::milliseconds(2));
        if (held) rt::detail::acquireRuntimeLock();
    }
}

WindowId waitForWindow(int thread, std::string_view title, std::chrono::milliseconds timeout) {
    WindowId found{};
    waitFor(
        [&] {
            const WindowId w = topWindow(thread);
            if (w == WindowId{} || (!title.empty() && getProp(w, 0, prop::Text).text() != title))
                return false;
            found = w;
            return true;
        },
        timeout);
    return found;
}

bool waitIdle(int thread, std::chrono::milliseconds timeout) {
    return waitFor([&] { return detail::threadWaiting(thread); }, timeout);
}

}  // namespace rt::headless
