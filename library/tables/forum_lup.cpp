#include "library/tables/database_list.h"

std::uint8_t ForumLup(std::uint32_t&, std::size_t, char*, std::uint8_t, std::uint8_t, std::uint8_t&) {
    return 0;
}
