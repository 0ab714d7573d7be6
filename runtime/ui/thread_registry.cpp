#include "runtime/ui/thread_registry.h"

#include <algorithm>
#include <mutex>

#include "runtime/core/thread.h"
#include "runtime/ui/events.h"
#include "runtime/ui/window.h"

namespace rt::tm {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<Entry> rows;  // in the order they registered
};

Registry& registry() {
    static Registry r;
    return r;
}

// Window numbers are never given twice, so an open window proves its row is the one its thread
// made, even when the thread number belonged to an ended thread before.
bool running(const Entry& e) {
    if (!threadRunning(static_cast<int>(e.thread))) return false;
    return e.window == 0 || isOpen(WindowId{static_cast<int>(e.window)});
}

// An empty pattern matches any text.
bool matches(std::string_view pattern, const std::string& text) {
    return CLIP(pattern).empty() || comparePadded(pattern, text) == 0;
}

// Forgets the rows of windows that went without TmDestroy; the caller holds the registry's lock.
void prune(Registry& r) {
    std::erase_if(r.rows, [](const Entry& e) { return !running(e); });
}

}  // namespace

std::vector<Entry> matching(std::string_view name, std::string_view reference, std::string_view group) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    prune(r);
    std::vector<Entry> out;
    for (const Entry& e : r.rows)
        if (matches(name, e.name) && matches(reference, e.reference) && matches(group, e.group))
            out.push_back(e);
    return out;
}

}  // namespace rt::tm

void TmCreate(long thread, long window, std::string_view name, std::string_view reference,
              std::string_view group) {
    rt::tm::Registry& r = rt::tm::registry();
    std::lock_guard lock(r.mutex);
    rt::tm::prune(r);
    r.rows.push_back({thread, window, rt::CLIP(name), rt::CLIP(reference), rt::CLIP(group)});
}

void TmDestroy(long thread) {
    rt::tm::Registry& r = rt::tm::registry();
    std::lock_guard lock(r.mutex);
    auto newest = std::find_if(r.rows.rbegin(), r.rows.rend(),
                               [&](const rt::tm::Entry& e) { return e.thread == thread; });
    if (newest != r.rows.rend()) r.rows.erase(std::next(newest).base());
}

long TmGetId(std::string_view name, std::string_view reference, std::string_view group) {
    // An empty name would find any window; the callers always ask for one by name.
    if (rt::CLIP(name).empty()) return 0;
    const std::vector<rt::tm::Entry> found = rt::tm::matching(name, reference, group);
    return found.empty() ? 0 : found.front().thread;
}

void TmDestroyGroup(std::string_view group) {
    if (rt::CLIP(group).empty()) return;  // not "every window"
    // Posted outside the registry's lock: a close request only queues an event, and the windows
    // remove themselves when they get to it.
    std::vector<long> threads;
    for (const rt::tm::Entry& e : rt::tm::matching("", "", group))
        if (std::find(threads.begin(), threads.end(), e.thread) == threads.end()) threads.push_back(e.thread);
    for (long t : threads) rt::requestClose(static_cast<int>(t));
}
