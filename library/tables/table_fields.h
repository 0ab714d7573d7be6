#pragma once
// Text filters name a table's fields ("MSG:DATE >= 72687"): the table manager makes them known to
// the runtime's expression evaluator when it first opens the table.

#include "library/tables/catalogue.h"

// Registers every field of the table as PREFIX:NAME, read from the calling thread's buffer.
void RegisterTableFields(const TableEntry& table);
