/*
 * Keeps the installed backend in one atomic pointer that threads may read during a change; null
 * selects the headless backend.
 */
#include "runtime/ui/backend.h"

#include <atomic>

namespace rt {

namespace detail {
Backend& headlessBackend();  // runtime/headless
}

namespace {
std::atomic<Backend*> g_backend{nullptr};
}

void setBackend(Backend* b) { g_backend.store(b); }

void Backend::printReport(const ReportDocument&, std::string_view, std::shared_ptr<Reply<bool>> reply) {
    reply->answer(false);
}

Backend& backend() {
    Backend* b = g_backend.load();
    return b ? *b : detail::headlessBackend();
}

}  // namespace rt
