#include "library/tables/globals.h"

MemGroup Mem;

rt::Str<254> MasIdxPath;
rt::Str<254> FileName;
rt::Str<254> FileTmpName;

std::uint8_t GlobalRequest = 0;
std::uint8_t GlobalResponse = 0;
std::uint8_t IndexingInProgress = 0;
