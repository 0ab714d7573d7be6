#include "library/tables/persons.h"

void ParseName(std::string_view, std::size_t, char*, std::size_t, char*) {}
