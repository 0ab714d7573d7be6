#include "library/tables/database_list.h"

std::uint32_t NextDirNumber() { return 1; }
