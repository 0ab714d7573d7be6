#include "library/tables/persons.h"

std::uint8_t AddPers(std::string_view, std::string_view) { return 1; }
