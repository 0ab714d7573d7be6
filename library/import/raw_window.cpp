#include <cstring>

#include "library/import/import.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

rt::Str<20000> InWindow;
std::uint32_t InFileSize = 0;

namespace {

constexpr std::size_t kRecord = 10000;

rt::Str<2> g_lastTwo;

bool readNextRecord() {
    DOSFile.next();
    return rt::errorCode() == 0;
}

// The record just read into the window at the 0-based `at`.
void placeRecord(std::size_t at) { std::memcpy(InWindow.data() + at, DOS.CHAR.data(), kRecord); }

}  // namespace

bool qy::import::StartInWindow(std::uint16_t& windowPos, std::int32_t& inputPos) {
    InWindow = rt::Str<20000>();
    windowPos = 1;
    inputPos = 1;
    DOSFile.set();
    if (!readNextRecord()) return false;
    placeRecord(0);
    if (InFileSize <= kRecord) return true;
    if (!readNextRecord()) return false;
    placeRecord(kRecord);
    return true;
}

bool NextByte(std::uint16_t& windowPos, std::int32_t& inputPos) {
    if (inputPos < 0 || static_cast<std::uint32_t>(inputPos) >= InFileSize) return false;
    if (windowPos > kRecord) {
        // The file number of the window's last byte.
        const std::int64_t lastInWindow = std::int64_t(inputPos) - windowPos + 2 * kRecord;
        if (InFileSize > lastInWindow) {
            // A failed read ends the stream on the current byte, window and positions unmoved.
            if (!readNextRecord()) return false;
            std::memmove(InWindow.data(), InWindow.data() + kRecord, kRecord);
            placeRecord(kRecord);
            windowPos -= kRecord;
        }
    }
    ++inputPos;
    ++windowPos;
    return true;
}

rt::Str<2> LastTwoBytes(std::uint8_t operation, std::uint16_t& windowPos, std::int32_t& inputPos) {
    if (operation == 3) return g_lastTwo;
    if (operation == 2) {
        char* r = g_lastTwo.data();
        if (inputPos == 1) {
            r[0] = ' ';
            r[1] = InWindow.data()[0];
        } else {
            r[0] = r[1];
            r[1] = InWindow.data()[windowPos - 1];
        }
    }
    return rt::Str<2>();
}
