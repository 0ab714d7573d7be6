#pragma once
// What the settings groups share: the memory copy of a group, item access at fixed offsets, the
// reads and writes of a group's Control record, and the reports. Private to library/tables.

#include <array>
#include <cstddef>
#include <cstdint>

namespace settings_detail {

constexpr std::size_t kGroupSize = 200;
using Group = std::array<std::uint8_t, kGroupSize>;

// Control's record numbers.
constexpr std::uint8_t kGeneralRecord = 1;
constexpr std::uint8_t kPathRecord = 4;
constexpr std::uint8_t kDisplayRecord = 9;
constexpr std::uint8_t kWordIndexRecord = 10;
constexpr std::uint8_t kExportRecord = 11;

// The identifier counter of record 1 never reads below this.
constexpr std::uint32_t kCounterFloor = 250000;

// Seconds a writer of record 1 waits for another thread's or process's lock of Control: the
// counter in it is only ever changed under that lock.
constexpr int kCounterLockWait = 5;

std::int32_t getLong(const Group& g, std::size_t offset);
void setLong(Group& g, std::size_t offset, std::int32_t value);
// A text item of `size` bytes: in, padded with blanks or cut; out, padded or cut to `length`.
void textIn(Group& g, std::size_t offset, std::size_t size, const char* text, std::size_t length);
void textOut(const Group& g, std::size_t offset, std::size_t size, char* text, std::size_t length);
void fillBlank(Group& g, std::size_t offset, std::size_t size);
// Whether a text item holds nothing: blanks only, or the zero bytes of a record created cleared.
bool textEmpty(const Group& g, std::size_t offset, std::size_t size);

// Loads a group of Konfig: creates its record cleared when it is missing, holds and reads it,
// lets `defaults` fill the items stored as 0 and writes the record back at once. 1 also when the
// record cannot be held (HoldRec has told the user); 0 when the creation or the write failed.
std::uint8_t LoadGroup(std::uint8_t id, Group& memory, void (*defaults)(Group&));

// Loads the group of AutoPath or WSVars: the first `bytes` bytes of the stored record, or of one
// created by `create` (from a cleared group) when it is missing. 0 when the creation failed (the
// memory copy then holds the new record's defaults) or the record cannot be read (the memory copy
// is left as it was).
std::uint8_t LoadOrCreateGroup(std::uint8_t id, Group& memory, std::size_t bytes, void (*create)(Group&));

// Holds the group's record and writes the whole memory copy over its group bytes. A missing
// record is not created. 1 also when the record cannot be held; 0 when the write failed.
std::uint8_t SaveGroup(std::uint8_t id, const Group& memory);

// A load's or save's result: a failure is shown with the shipped texts 27 and 28, except in
// unattended runs.
std::uint8_t Reported(std::uint8_t ok);

// An item number that the operation cannot serve: a programming error.
[[noreturn]] void InvalidItem();

}  // namespace settings_detail
