#include "library/tables/globals.h"

#include <string>

#include "library/tables/tables.h"

MemGroup Mem;

void SetActiveDatabase(const ForumsBuffer& database) {
    Mem.Description = database.DESCRIPTION;
    Mem.Dirnamn = "F" + std::to_string(database.DIRNUMBER);
    Mem.ForumNumber = database.ID;
    Mem.ForumCheck = database.DUMMY;
    Mem.ForumType = database.TYPE;
    Mem.PersonID = database.PERSONID;
    Mem.WordListIndexNeedsUpdate = database.WORDLISTINDEXNEEDSUPDATE;
}

rt::Str<254> MasIdxPath;
rt::Str<254> FileName;
rt::Str<254> FileTmpName;

std::uint8_t GlobalRequest = 0;
std::uint8_t GlobalResponse = 0;
std::uint8_t IndexingInProgress = 0;
