#include "library/tables/database_list.h"
#include "library/tables/globals.h"

void RemoveDatabase(std::uint32_t) {}
void RemoveDatabase() { RemoveDatabase(Mem.ForumNumber); }
