/*
 * Keeps a table of 100 signed 16-bit values in two Control records and moves it through the shared
 * CTL buffer. Loading makes sure that both records exist and fills the store's working copy;
 * saving writes that copy back to the user record. Both routes put the record's ID into a cleared
 * CTL before they read, and both close Control and pass their outcome through Reported.
 */
#include "library/tables/layout_store.h"

#include <cstddef>

#include "library/tables/record_io.h"
#include "library/tables/settings_group.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace {

// Explicit byte order, so that the stored records read the same on any machine.
void toGroup(const LayoutValues& values) {
    // The cast to unsigned comes first, so that the shift brings in no sign bits: -2 becomes
    // 0xFFFE and is stored as 0xFE, 0xFF; 300 is stored as 0x2C, 0x01.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(values[i]);
        CTL.CTLFIELD[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        CTL.CTLFIELD[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
}

LayoutValues fromGroup() {
    LayoutValues values{};
    // The two bytes join to an int from 0 to 65535, and the narrowing cast brings the sign back:
    // 0xFE, 0xFF gives 65534, then -2.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::int16_t>(CTL.CTLFIELD[2 * i] | (CTL.CTLFIELD[2 * i + 1] << 8));
    return values;
}

std::uint8_t addRecord(std::uint8_t id, const LayoutValues& values) {
    CTL = ControlBuffer{};
    CTL.ID = id;
    CTL.NEXTNUMBER = 1;
    toGroup(values);
    return UppDat(Control, 1, 7);
}

}  // namespace

std::uint8_t LoadLayout(LayoutStore& store) {
    OP_CLOSE(1, TABLE::Control);
    store.defaults = store.builtIn;

    CTL = ControlBuffer{};
    CTL.ID = store.defaultsRecord;
    Control.get(ControlBuffer::IdKey);
    if (rt::errorCode() == rt::err::kNotFound) addRecord(store.defaultsRecord, store.defaults);

    std::uint8_t ok = 1;
    CTL = ControlBuffer{};
    CTL.ID = store.userRecord;
    Control.get(ControlBuffer::IdKey);
    const int code = rt::errorCode();
    if (code == 0) {
        store.working = fromGroup();
    } else if (code == rt::err::kNotFound) {
        ok = addRecord(store.userRecord, store.defaults);
        store.working = store.defaults;
    } else {
        ok = 0;
    }
    OP_CLOSE(0, TABLE::Control);
    return settings_detail::Reported(ok);
}

std::uint8_t SaveLayout(LayoutStore& store) {
    OP_CLOSE(1, TABLE::Control);
    std::uint8_t ok = 1;
    CTL = ControlBuffer{};
    CTL.ID = store.userRecord;
    if (HoldRec(Control, ControlBuffer::IdKey, 1, {})) {
        // Comes after HoldRec, whose read fills CTL; set earlier, the values would be overwritten
        // by the stored ones.
        toGroup(store.working);
        ok = UppDat(Control, 2, 7);
    }
    OP_CLOSE(0, TABLE::Control);
    return settings_detail::Reported(ok);
}
