#include "library/tables/database_list.h"

void AddForum() {}
