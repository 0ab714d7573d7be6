#include "library/tables/stored_records.h"

#include <string>

std::optional<std::uint64_t> StoredRecords(const TableEntry& table, std::string_view fileName) {
    // The table manager asks right after its File failed to open under that name.
    rt::File& file = *table.file;
    if (file.name() != fileName) return std::nullopt;
    const long n = file.storedRecords();
    if (n < 0) return std::nullopt;
    return static_cast<std::uint64_t>(n);
}
