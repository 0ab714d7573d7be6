#include <algorithm>
#include <limits>
#include <string>

#include "library/import/engine_state.h"
#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

namespace qy::import {

namespace {
std::uint32_t* lockedCounter = nullptr;
}

std::uint32_t* LockedCounter() { return lockedCounter; }
void SetLockedCounter(std::uint32_t* counter) { lockedCounter = counter; }

std::uint32_t DrawId() {
    if (lockedCounter == nullptr) return NextNr();
    // Raising the last number would wrap and hand out every identifier again.
    if (*lockedCounter == 0 || *lockedCounter == std::numeric_limits<std::uint32_t>::max()) {
        rt::setError(rt::err::kDriverError, "The identifier counter has reached its end.");
        return 0;
    }
    return (*lockedCounter)++;
}

}  // namespace qy::import

namespace {

void warn(const std::string& text, std::string_view title) {
    if (!Unattended()) rt::MESSAGE(text, title, rt::icon::Exclamation);
}

// Flushes and builds a staging table's keys; a duplicate key (40) is tolerated.
bool buildKeys(rt::File& table, std::string_view title) {
    table.build();
    const int code = rt::errorCode();
    if (code == 0 || code == rt::err::kDuplicateKey) return true;
    warn(rt::errorText() + "\r\nMessages will not be imported!", title);
    return false;
}

}  // namespace

std::uint8_t ImportLock(std::uint8_t mode, std::uint32_t& counter) {
    if (mode == 1) {
        OP_CLOSE(1, TABLE::Forums, TABLE::Control);
        CTL = ControlBuffer{};
        CTL.ID = 1;
        Control.get(ControlBuffer::IdKey);
        counter = rt::errorCode() == 0 ? CTL.NEXTNUMBER : 0;
        if (counter != 0) Control.lock(1);
        if (counter == 0 || rt::errorCode() != 0) {
            warn("No access to Control File!\r\nImport will not proceed!\r\n", "Warning!");
            OP_CLOSE(0, TABLE::Forums, TABLE::Control);
            counter = 0;
            return 0;
        }
        qy::import::SetLockedCounter(&counter);
        return 1;
    }
    if (mode != 2) return 0;

    std::uint8_t result = 1;
    qy::import::SetLockedCounter(nullptr);
    Control.unlock();
    CTL = ControlBuffer{};
    CTL.ID = 1;
    if (HoldRec(Control, ControlBuffer::IdKey, 1, {}) == 1) {
        // Another thread of this process may have drawn from the stored counter meanwhile.
        CTL.NEXTNUMBER = std::max(CTL.NEXTNUMBER, counter);
        if (UppDat(Control, 2, 7) == 0) result = 0;
    } else {
        result = 0;
    }
    if (result == 0) {
        // The staged messages carry identifiers the stored counter would hand out again.
        warn("The identifier counter could not be stored!\r\nMessages will not be imported!", "Warning!");
    }
    OP_CLOSE(0, TABLE::Forums, TABLE::Control);

    TempID.flush();
    NewHR.flush();
    if (!buildKeys(NewHR, "NewHR Key Build Error!")) result = 0;
    NewHR.unlock();
    TempID.lock();
    if (!buildKeys(TempID, "TempID Key Build Error!")) result = 0;
    TempID.unlock();
    return result;
}
