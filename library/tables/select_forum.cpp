#include "library/tables/database_list.h"

std::uint8_t SelectForum(std::uint8_t, std::size_t, char*, std::uint32_t&, std::uint8_t&) { return 0; }
