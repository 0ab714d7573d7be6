#pragma once
// How many records a table's file holds when the file's record layout is not the table's
// definition, so that the file cannot be opened to count them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "library/tables/catalogue.h"

// The live records of the file `fileName` (a system path) of `table`; std::nullopt when the file
// cannot tell: not readable, damaged, or of a format whose count needs the layout to read.
std::optional<std::uint64_t> StoredRecords(const TableEntry& table, std::string_view fileName);
