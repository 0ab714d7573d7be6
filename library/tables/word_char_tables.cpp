/*
 * Fills four tables indexed by character code, plus an upper-case table, and keeps the four in
 * Control records 12 to 16. Loading writes the built-in entries first, lays the stored records
 * over them and creates a record that is not found; saving writes the tables back into the
 * records. Both directions find a table entry through streamStart() and tableOf(), so the stored
 * layout is decided there. UpperCaseTable is copied from the runtime at each load and is not
 * stored.
 */
#include <cstring>
#include <initializer_list>

#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/error.h"

std::uint8_t IsJunkHash[256];
std::uint8_t StartWordHash[256];
std::uint8_t InWordHash[256];
std::uint8_t EndWordHash[256];
std::uint8_t UpperCaseTable[256];

namespace {

constexpr std::uint8_t kFirstRecord = 12;
constexpr std::uint8_t kLastRecord = 16;
constexpr std::size_t kRecordBytes = 200;
constexpr std::size_t kTableBytes = 256;
constexpr std::size_t kStreamBytes = 4 * kTableBytes;

// The four tables are stored as one stream of 1,024 bytes (IsJunkHash, StartWordHash, InWordHash,
// EndWordHash), 200 bytes per record counted from record 11. Record 11 holds the export settings
// instead, so the first 200 entries of IsJunkHash are never stored, and its stored rest is never
// read back: its defaults are fixed.
std::uint8_t* tableOf(std::size_t streamIndex) {
    // Stream index 600 is entry 88 of the third table, InWordHash (600 / 256 = 2, remainder 88).
    // The index must be below 1,024.
    static std::uint8_t* const tables[] = {IsJunkHash, StartWordHash, InWordHash, EndWordHash};
    return tables[streamIndex / kTableBytes] + streamIndex % kTableBytes;
}

// Record 12 starts at 200 and record 16 at 1,000, so record 12 holds the last 56 entries of
// IsJunkHash and the first 144 of StartWordHash.
std::size_t streamStart(std::uint8_t record) { return (record - 11u) * kRecordBytes; }

void tablesToRecord(std::uint8_t record, std::uint8_t* group) {
    for (std::size_t b = 0; b < kRecordBytes; ++b) {
        const std::size_t i = streamStart(record) + b;
        // Only record 16 gets here: its first 24 bytes end the stream, and the rest of the group
        // is left as it is.
        if (i >= kStreamBytes) break;
        group[b] = *tableOf(i);
    }
}

void recordToTables(std::uint8_t record, const std::uint8_t* group) {
    for (std::size_t b = 0; b < kRecordBytes; ++b) {
        const std::size_t i = streamStart(record) + b;
        if (i >= kStreamBytes) break;
        // Skips bytes 0 to 55 of record 12, the stored end of IsJunkHash.
        if (i < kTableBytes) continue;
        *tableOf(i) = group[b];
    }
}

void markRange(std::uint8_t* table, int from, int to, std::uint8_t value = 1) {
    for (int c = from; c <= to; ++c) table[c] = value;
}

void markCodes(std::uint8_t* table, std::initializer_list<int> codes, std::uint8_t value = 1) {
    for (int c : codes) table[c] = value;
}

// Only the listed entries: the others keep what they hold.
void writeDefaults() {
    markCodes(IsJunkHash, {'+', '-', '.'}, 1);
    markRange(IsJunkHash, '0', '9', 1);
    markCodes(IsJunkHash, {':', 'M', 'P', 'X', '[', ']', 135, 160, 163, 180}, 2);
    markRange(IsJunkHash, 'A', 'F', 3);
    markCodes(IsJunkHash, {'H'}, 3);

    markRange(StartWordHash, 0, 47);
    markRange(StartWordHash, 58, 64);
    markCodes(StartWordHash, {91, 93, 95, 96});
    markRange(StartWordHash, 123, 126);
    markRange(StartWordHash, 133, 135);
    markRange(StartWordHash, 145, 148);
    markCodes(StartWordHash, {160, 180});

    // The two tables share these entries; the full stop, colon, underscore, tilde and codes 145 to
    // 148 are then marked in EndWordHash alone.
    for (std::uint8_t* t : {InWordHash, EndWordHash}) {
        markRange(t, 0, 45);
        markCodes(t, {47});
        markRange(t, 59, 64);
        markCodes(t, {91, 93, 96});
        markRange(t, 123, 125);
        markRange(t, 133, 135);
        markCodes(t, {160, 180});
    }
    markCodes(EndWordHash, {46, 58, 95, 126});
    markRange(EndWordHash, 145, 148);
}

}  // namespace

void LoadWordCharTables() {
    for (int c = 0; c < 256; ++c) UpperCaseTable[c] = rt::cp1252::upperTable()[static_cast<std::size_t>(c)];
    // Must come before the loop: a record that is not found is created from what the tables hold
    // at that moment.
    writeDefaults();

    OP_CLOSE(1, TABLE::Control);
    bool lastFailed = false;
    for (std::uint8_t r = kFirstRecord; r <= kLastRecord; ++r) {
        CTL = ControlBuffer{};
        CTL.ID = r;
        Control.get(ControlBuffer::IdKey);
        // Taken once, before the branches make further calls that could change the error code.
        const int code = rt::errorCode();
        if (code == 0) {
            recordToTables(r, CTL.CTLFIELD);
        } else if (code == rt::err::kNotFound) {
            CTL = ControlBuffer{};
            CTL.ID = r;
            tablesToRecord(r, CTL.CTLFIELD);
            UppDat(Control, 1, 7);
        } else {
            CTL = ControlBuffer{};
            // Only a failure on record 16 sets this. A failed read of records 12 to 15 leaves
            // their entries as the tables already have them.
            lastFailed = r == kLastRecord;
        }
    }
    // Record 16 is written last: when it cannot be read, the earlier ones are not trusted either.
    if (lastFailed) {
        // Clearing is needed because writeDefaults() sets only its listed entries; marks taken
        // from records 12 to 15 would otherwise stay.
        for (std::uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash})
            std::memset(t, 0, kTableBytes);
        writeDefaults();
    }
    OP_CLOSE(0, TABLE::Control);
}

void SaveWordCharTables() {
    OP_CLOSE(1, TABLE::Control);
    for (std::uint8_t r = kFirstRecord; r <= kLastRecord; ++r) {
        CTL = ControlBuffer{};
        CTL.ID = r;
        // A record that cannot be held is passed over and the others are still written. The caller
        // gets no result from this function.
        if (!HoldRec(Control, ControlBuffer::IdKey, 1, {})) continue;
        tablesToRecord(r, CTL.CTLFIELD);
        UppDat(Control, 2, 7);
    }
    OP_CLOSE(0, TABLE::Control);
}
