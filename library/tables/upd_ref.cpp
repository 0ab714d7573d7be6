#include "library/tables/database_list.h"

std::uint8_t UpdREF(std::uint8_t) { return 0; }
