#include <cstdio>
#include <string>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/halt_box.h"
#include "library/tables/table_manager.h"
#include "runtime/core/str.h"

namespace {

bool oneOf(int n, std::initializer_list<int> set) {
    for (int m : set)
        if (m == n) return true;
    return false;
}

std::string idx(int n, const char* extension) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\\IDX%03d%s", n, extension);
    return buf;
}

}  // namespace

bool IsSourceTable(int table) { return oneOf(table, {11, 12, 20, 21, 31, 40}); }

rt::Str<254> TableFileName(int n) {
    std::string name;
    const std::string wordIndexDir = rt::CLIP(MasIdxPath) + "\\" + rt::CLIP(Mem.Dirnamn);
    if (oneOf(n, {2, 8, 18, 26, 27, 30, 34, 35, 41, 42, 43})) {
        name = rt::CLIP(Mem.Net) + "\\CFG" + idx(n, ".TPS");
    } else if (oneOf(n, {10, 19, 24, 32})) {
        name = rt::CLIP(Mem.TempDir) + idx(n, ".TPS");
    } else if (IsSourceTable(n)) {
        name = std::string(FileTmpName.view());
    } else if (oneOf(n, {29, 39})) {
        name = wordIndexDir + idx(n, ".TPS");
    } else if (oneOf(n, {28, 33})) {
        name = wordIndexDir + idx(n, ".DAT");
    } else if (n == 22) {
        name = rt::CLIP(Mem.FileDir) + "\\" + rt::CLIP(Mem.Dirnamn) + "\\IDX022.DAT";
    } else {
        name = rt::CLIP(Mem.FileDir) + "\\" + rt::CLIP(Mem.Dirnamn) + idx(n, ".TPS");
    }

    // A longer path would be cut short in FileName and name another file.
    if (rt::CLIP(name).empty() || name.size() > FileName.size()) {
        HaltAfterBox("The file " + rt::CLIP(name) + " cannot be opened.\r\n" +
                         "The filename is not a valid DOS file name or the path does not exist \r\n" +
                         "Quillery will terminate.",
                     "Invalid File Name Error");
    }

    // With the word index kept beside the data the database's directory exists already.
    if (oneOf(n, {28, 29, 33}) && rt::UPPER(rt::CLIP(Mem.FileDir)) != rt::UPPER(rt::CLIP(MasIdxPath))) {
        ExistPath(3, 0, 1, wordIndexDir);
    }
    return rt::Str<254>(name);
}
