#include "library/tables/database_list.h"

std::uint8_t UpDateBox(std::uint32_t&, std::uint32_t*, std::size_t, char*) { return 0; }
