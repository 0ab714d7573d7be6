/*
 * Moves settings groups between their memory copies and the Control table, and reads or writes
 * single items at byte offsets within a copy. Loads and saves open Control, work through the CTL
 * record buffer and close Control again on every path. LoadGroup writes the group back at once
 * with its defaults filled in, while LoadOrCreateGroup writes only when it has to create the
 * record.
 */
#include "library/tables/settings_group.h"

#include <algorithm>
#include <cstring>

#include "library/tables/globals.h"
#include "library/tables/halt_box.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

namespace settings_detail {

namespace {

// Record 1 also carries the identifier counter, which NextNr raises under Control's lock in any
// process. Writing the group back from a read taken outside that lock could put an old counter
// back, so every reader-and-writer of record 1 takes the lock as well.
class CounterGuard {
  public:
    // For an id other than record 1 no lock is taken and ok() is true, so callers can use the
    // guard for every group.
    explicit CounterGuard(std::uint8_t id) : wanted_(id == kGeneralRecord) {
        if (!wanted_) return;
        Control.lock(kCounterLockWait);
        // Read straight after the lock, before another call can change the code. After a failed
        // wait taken_ stays false, and the destructor does not release a lock it never got.
        taken_ = rt::errorCode() == 0;
    }
    ~CounterGuard() {
        if (taken_) Control.unlock();
    }
    CounterGuard(const CounterGuard&) = delete;
    CounterGuard& operator=(const CounterGuard&) = delete;

    bool ok() const { return !wanted_ || taken_; }

  private:
    bool wanted_;
    bool taken_ = false;
};

void clearRecord(std::uint8_t id) {
    CTL = ControlBuffer{};
    CTL.ID = id;
}

}  // namespace

std::int32_t getLong(const Group& g, std::size_t offset) {
    std::int32_t v;
    // Copied bytewise because an offset need not be aligned for a 32-bit integer. The caller keeps
    // offset + 4 within the group's 200 bytes.
    std::memcpy(&v, g.data() + offset, sizeof v);
    return v;
}

void setLong(Group& g, std::size_t offset, std::int32_t value) {
    std::memcpy(g.data() + offset, &value, sizeof value);
}

void textIn(Group& g, std::size_t offset, std::size_t size, const char* text, std::size_t length) {
    // A null text gives n = 0 and so blanks the whole item; a caller that wants the old text kept
    // must not call this.
    const std::size_t n = text ? std::min(size, length) : 0;
    if (n > 0) std::memmove(g.data() + offset, text, n);
    std::memset(g.data() + offset + n, ' ', size - n);
}

void textOut(const Group& g, std::size_t offset, std::size_t size, char* text, std::size_t length) {
    if (!text) return;
    const std::size_t n = std::min(size, length);
    std::memmove(text, g.data() + offset, n);
    std::memset(text + n, ' ', length - n);
}

void fillBlank(Group& g, std::size_t offset, std::size_t size) { std::memset(g.data() + offset, ' ', size); }

bool textEmpty(const Group& g, std::size_t offset, std::size_t size) {
    // A zero first byte decides alone; the bytes after it are not looked at.
    if (g[offset] == 0) return true;
    return std::all_of(g.begin() + offset, g.begin() + offset + size,
                       [](std::uint8_t c) { return c == ' '; });
}

std::uint8_t LoadGroup(std::uint8_t id, Group& memory, void (*defaults)(Group&)) {
    OP_CLOSE(1, TABLE::Control);
    std::uint8_t ok = 1;
    {
        // The guard's block ends before the closing OP_CLOSE, so the lock is released while
        // Control is still open.
        CounterGuard guard(id);
        if (!guard.ok()) {
            ok = 0;
        } else {
            clearRecord(id);
            Control.get(ControlBuffer::IdKey);
            bool present = true;
            if (rt::errorCode() == rt::err::kNotFound) {
                clearRecord(id);
                CTL.NEXTNUMBER = id == kGeneralRecord ? kCounterFloor : 0;
                // A record that could not be added cannot be held either: UppDat's report is
                // the one that says why.
                present = UppDat(Control, 1, 7) == 1;
                ok = present ? 1 : 0;
            }
            // The get or the add has used the buffer, so the key is set afresh for HoldRec. If the
            // hold fails, ok stays 1 and the memory copy keeps its values.
            clearRecord(id);
            if (present && HoldRec(Control, ControlBuffer::IdKey, 1, {})) {
                // A stored counter of 0 becomes 250000, while 300000 stays as it is.
                if (id == kGeneralRecord && CTL.NEXTNUMBER < kCounterFloor) CTL.NEXTNUMBER = kCounterFloor;
                std::memcpy(memory.data(), CTL.CTLFIELD, kGroupSize);
                defaults(memory);
                std::memcpy(CTL.CTLFIELD, memory.data(), kGroupSize);
                ok = UppDat(Control, 2, 7);
            }
        }
    }
    OP_CLOSE(0, TABLE::Control);
    return ok;
}

std::uint8_t LoadOrCreateGroup(std::uint8_t id, Group& memory, std::size_t bytes, void (*create)(Group&)) {
    OP_CLOSE(1, TABLE::Control);
    std::uint8_t ok = 1;
    clearRecord(id);
    Control.get(ControlBuffer::IdKey);
    const int code = rt::errorCode();
    if (code == 0) {
        std::memcpy(memory.data(), CTL.CTLFIELD, bytes);
    } else if (code == rt::err::kNotFound) {
        clearRecord(id);
        Group fresh{};
        create(fresh);
        std::memcpy(CTL.CTLFIELD, fresh.data(), kGroupSize);
        ok = UppDat(Control, 1, 7);
        // The copy is filled even when the add failed: the program then has the defaults to work
        // with, and ok still reports the failure.
        std::memcpy(memory.data(), fresh.data(), bytes);
    } else {
        // An unreadable record would give cleared (zero-byte) paths; the values of the last load,
        // or the blanks before the first, serve better.
        clearRecord(id);
        ok = 0;
    }
    OP_CLOSE(0, TABLE::Control);
    return ok;
}

std::uint8_t SaveGroup(std::uint8_t id, const Group& memory) {
    OP_CLOSE(1, TABLE::Control);
    std::uint8_t ok = 1;
    {
        CounterGuard guard(id);
        if (!guard.ok()) {
            ok = 0;
        } else {
            clearRecord(id);
            if (HoldRec(Control, ControlBuffer::IdKey, 1, {})) {
                // Only the group bytes are replaced in the record just held, so the counter that
                // came with it survives the save.
                std::memcpy(CTL.CTLFIELD, memory.data(), kGroupSize);
                ok = UppDat(Control, 2, 7);
            }
        }
    }
    OP_CLOSE(0, TABLE::Control);
    return ok;
}

std::uint8_t Reported(std::uint8_t ok) {
    if (!ok && !Unattended()) {
        const rt::Str<100> text = CallNeo(27);
        const rt::Str<100> title = CallNeo(28);
        rt::MESSAGE(text.clipped(), title.clipped());
    }
    return ok;
}

void InvalidItem() {
    HaltAfterBox("Internal Error - invalid xType", "Program Failure!", "Internal Error - invalid xType");
}

}  // namespace settings_detail
