#pragma once
// What the online service's readers share in staging a record.

#include <cstdint>

#include "library/import/import.h"

namespace qy::import {

// Finds or adds the database NHR.FOR_DESCRIPTION names for a message of `kind` (1 forum, 2 mail)
// and puts its id in NHR.INTERNAL. False when the message cannot go there: no such mail database, a forum
// message naming none, no id to draw, a database closed to imports, or a request that only makes databases.
bool StageDatabase(ImportDbQueue& queue, std::uint8_t kind);

}  // namespace qy::import
