#pragma once
// The owner passwords under which the encrypted tables are stored. They are fixed settings of the
// installation, the same for every database and every run, and never edited by the user: the
// shipped Neo table was written under password A, so changing A makes it unreadable.
//
// This is the one place that knows them. They are never written to a log, a message or a file.

#include <string_view>

#include "library/tables/catalogue.h"

// The password of a catalogue entry's `password`; empty for OwnerPassword::None.
std::string_view OwnerPasswordOf(OwnerPassword which);
