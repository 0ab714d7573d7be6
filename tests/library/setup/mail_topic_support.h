#pragma once
// Topics of a mail database written through its Codes table, for the import windows' topic
// lookups.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace setuptest {

// A row of `type` (2 a topic, 1 a key word) in the Codes table of database directory `dir` (as
// "F2"); the active-database globals stay as they are.
inline void addCode(const std::string& dir, std::uint8_t type, const char* name, std::uint32_t id) {
    const rt::Str<254> active = Mem.Dirnamn;
    Mem.Dirnamn = dir;
    OP_CLOSE(1, TABLE::Codes);
    COD = CodesBuffer{};
    COD.TYPE = type;
    COD.INDEX = name;
    COD.ID = id;
    Codes.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    OP_CLOSE(0, TABLE::Codes);
    Mem.Dirnamn = active;
}

}  // namespace setuptest
