#pragma once
// The pair of Control records behind WindowPos, WindowPos2 and ListCol: a defaults record, written
// once from the built-in table, and a user record that holds the working copy between runs.
// Private to those three services.

#include <array>
#include <cstdint>

// 100 signed 16-bit values, 200 bytes as CTL.CTLGROUP stores them (low byte first).
using LayoutValues = std::array<std::int16_t, 100>;

struct LayoutStore {
    std::uint8_t defaultsRecord;  // CTL.ID of the defaults record
    std::uint8_t userRecord;      // CTL.ID of the user record
    const LayoutValues& builtIn;
    LayoutValues defaults{};  // filled by every load
    LayoutValues working{};   // 0 until the first load
};

// Opens Control, writes a missing defaults record, reads the user record into the working copy or,
// when it is missing, creates it from the defaults; closes Control. 1 on success; 0 (after the
// failure box) when the user record could be neither read nor created.
std::uint8_t LoadLayout(LayoutStore& store);
// Holds and reads the user record, writes the working copy into it, closes Control. 1 on success
// and when the record could not be held (HoldRec has told the user); 0 after the failure box when
// the write failed.
std::uint8_t SaveLayout(LayoutStore& store);
