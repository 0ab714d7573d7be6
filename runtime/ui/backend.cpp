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

Backend& backend() {
    Backend* b = g_backend.load();
    return b ? *b : detail::headlessBackend();
}

}  // namespace rt
