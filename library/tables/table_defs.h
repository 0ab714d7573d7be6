#pragma once
// Shorthands for the record definitions of tables.h (message_tables.cpp, config_tables.cpp,
// source_tables.cpp). Private to library/tables.

#include <cstddef>

#include "library/tables/tables.h"
#include "runtime/file/record.h"

namespace tables_detail {

// addKey's flags, named at each key.
constexpr bool kUnique = true;
constexpr bool kDuplicates = false;
constexpr bool kNoCase = true;

}  // namespace tables_detail
