#include "runtime/ui/signal_watch.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#include <thread>

#include "runtime/ui/events.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window.h"

namespace rt {
namespace {

sigset_t exitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

bool frameOpenOn(int thread) {
    const WindowId frame = applicationFrame();
    return frame != WindowId{} && getProp(frame, 0, prop::Thread).num() == thread;
}

// While a signal waits to be handed over, or the frame is acting on one, the watcher looks again
// this often; otherwise it sleeps in sigwait.
constexpr long kLookAgainNs = 20'000'000;

void watch(int event, int control, int thread) {
    const sigset_t set = exitSignals();
    bool pending = false;  // a signal not yet posted
    bool posted = false;   // posted, and the frame not yet back to waiting
    for (;;) {
        int signal = 0;
        if (pending || posted) {
            const timespec again{0, kLookAgainNs};
            signal = sigtimedwait(&set, nullptr, &again);
        } else if (sigwait(&set, &signal) != 0) {
            signal = -1;
        }
        if (posted && frameOpenOn(thread) && detail::threadWaiting(thread)) posted = false;
        if (signal > 0 && !posted) pending = true;
        if (pending && frameOpenOn(thread) && post(event, control, thread)) {
            pending = false;
            posted = true;
        }
    }
}

}  // namespace

void blockExitSignals() {
    const sigset_t set = exitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watchExitSignals(int event, int control, int thread) {
    // It lives as long as the process: the program ends with its last procedure, whatever the
    // watcher is doing.
    std::thread(watch, event, control, thread).detach();
}

}  // namespace rt
