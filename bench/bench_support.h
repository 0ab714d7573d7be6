#pragma once
// What the benchmarks that drive the library share: a program directory of their own.

#include <filesystem>
#include <string>

#include "library/library.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"

namespace bench {

// The program, temporary, data and word-index directories below `dir` (and `extra` below it),
// the library's globals pointing there, an unattended run (nobody answers a box) and the
// settings loaded. False when the settings could not be loaded.
inline bool UseProgramDirectory(const std::string& dir, const char* extra = nullptr) {
    ResetLibraryGlobals();
    for (const char* sub : {"CFG", "TEMP", "data", "index"})
        std::filesystem::create_directories(dir + "/" + sub);
    if (extra != nullptr) std::filesystem::create_directories(dir + "/" + extra);
    Mem.Net = dir;
    Mem.FileDir = dir + "/data";
    Mem.TempDir = dir + "/TEMP";
    MasIdxPath = dir + "/index";
    Mem.DoTask = 2;
    return Konfig(1) == 1 && Konfig(6) == 1;
}

}  // namespace bench
