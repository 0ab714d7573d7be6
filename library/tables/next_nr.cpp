#include <limits>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/settings_group.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

namespace {

std::uint32_t failed(int code, const std::string& text) {
    if (!Unattended()) rt::MESSAGE(text + "\r\nNext ID cannot be generated!", "Control File Error");
    rt::setError(code, text);
    return 0;
}

// Draws under Control's lock, which the caller's thread must not hold itself.
std::uint32_t draw() {
    using settings_detail::kCounterFloor;
    CTL = ControlBuffer{};
    CTL.ID = settings_detail::kGeneralRecord;
    Control.get(ControlBuffer::IdKey);
    const bool missing = rt::errorCode() == rt::err::kNotFound;
    if (!missing && rt::errorCode() != 0) return failed(rt::errorCode(), rt::errorText());
    if (missing) {
        CTL = ControlBuffer{};
        CTL.ID = settings_detail::kGeneralRecord;
    }
    if (CTL.NEXTNUMBER < kCounterFloor) CTL.NEXTNUMBER = kCounterFloor;
    const std::uint32_t id = CTL.NEXTNUMBER;
    // Raising the last number would wrap to the floor and hand out every identifier again.
    if (id == std::numeric_limits<std::uint32_t>::max()) {
        return failed(rt::err::kDriverError, "The identifier counter has reached its end.");
    }
    CTL.NEXTNUMBER = id + 1;
    if (missing) {
        Control.add();
    } else {
        Control.put();
    }
    if (rt::errorCode() != 0) return failed(rt::errorCode(), rt::errorText());
    return id;
}

}  // namespace

std::uint32_t NextNr() {
    // The caller has Control open; counting it once more costs nothing and keeps a caller that
    // forgot from failing.
    OP_CLOSE(1, TABLE::Control);
    std::uint32_t id = 0;
    Control.lock(settings_detail::kCounterLockWait);
    if (rt::errorCode() != 0) {
        failed(rt::errorCode(), rt::errorText());
    } else {
        id = draw();
        const int code = rt::errorCode();
        const std::string text = rt::errorText();
        Control.unlock();
        rt::setError(code, text);
    }
    // The caller may still ask why it got 0.
    const int code = rt::errorCode();
    const std::string text = rt::errorText();
    OP_CLOSE(0, TABLE::Control);
    rt::setError(code, text);
    return id;
}
