#include "library/tables/stored_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "runtime/sys/path.h"

namespace {

// The fixed-record header that outside readers parse: lead bytes "QF", the live record count at
// 5, the offset of the first record at 21, the format mark "QYFIXED\0" at 25, 85 bytes in all.
constexpr std::size_t kHeaderSize = 85;
constexpr std::size_t kAtRecords = 5;
constexpr std::size_t kAtRecordLength = 19;
constexpr std::size_t kAtDataOffset = 21;
constexpr std::size_t kAtMagic = 25;

std::uint32_t get32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint32_t get16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }

std::optional<std::uint64_t> fixedRecords(const std::string& osPath) {
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    unsigned char h[kHeaderSize];
    struct stat st {};
    const bool read = ::fstat(fd, &st) == 0 && ::pread(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
    ::close(fd);
    if (!read || h[0] != 'Q' || h[1] != 'F' || std::memcmp(h + kAtMagic, "QYFIXED", 8) != 0)
        return std::nullopt;
    const std::uint64_t records = get32(h + kAtRecords);
    const std::uint64_t length = get16(h + kAtRecordLength);
    const std::uint64_t offset = get32(h + kAtDataOffset);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A count the file cannot hold is damage, not an answer.
    if (length == 0 || offset > size || records > (size - offset) / length + 1) return std::nullopt;
    return records;
}

}  // namespace

std::optional<std::uint64_t> StoredRecords(const TableEntry& table, std::string_view fileName) {
    switch (table.driver) {
        case rt::DriverKind::Fixed:
            return fixedRecords(rt::sys::osPath(fileName));
        default:
            // The keyed format reads its records only through the layout it was written with.
            return std::nullopt;
    }
}
