#include <cstdio>
#include <string>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/halt_box.h"
#include "library/tables/table_manager.h"
#include "runtime/core/str.h"

bool IsSourceTable(int table) {
    const TableEntry* t = TableCatalogue(table);
    return t && t->dir == TableDir::Src;
}

rt::Str<254> TableFileName(int n) {
    const std::string wordIndexDir = rt::CLIP(MasIdxPath) + "\\" + rt::CLIP(Mem.Dirnamn);
    const TableEntry* t = TableCatalogue(n);
    const TableDir dir = t ? t->dir : TableDir::Db;
    // A number outside the catalogue still names a file in the database's directory.
    char own[16];
    std::snprintf(own, sizeof own, "IDX%03d.TPS", n);
    const std::string file = t && t->fileName ? t->fileName : own;
    std::string name;
    switch (dir) {
        case TableDir::Cfg:
            name = rt::CLIP(Mem.Net) + "\\CFG\\" + file;
            break;
        case TableDir::Tmp:
            name = rt::CLIP(Mem.TempDir) + "\\" + file;
            break;
        case TableDir::Src:
            name = std::string(FileTmpName.view());
            break;
        case TableDir::Wi:
            name = wordIndexDir + "\\" + file;
            break;
        case TableDir::Db:
            name = rt::CLIP(Mem.FileDir) + "\\" + rt::CLIP(Mem.Dirnamn) + "\\" + file;
            break;
    }

    // A longer path would be cut short in FileName and name another file.
    if (rt::CLIP(name).empty() || name.size() > FileName.size()) {
        HaltAfterBox("The file " + rt::CLIP(name) + " cannot be opened.\r\n" +
                         "The filename is not a valid DOS file name or the path does not exist \r\n" +
                         "Quillery will terminate.",
                     "Invalid File Name Error");
    }

    // With the word index kept beside the data the database's directory exists already.
    const bool makesWordIndexDir =
        n == TABLE::WordList || n == TABLE::MasIdx || n == TABLE::Purge || n == TABLE::WordSets;
    if (makesWordIndexDir && rt::UPPER(rt::CLIP(Mem.FileDir)) != rt::UPPER(rt::CLIP(MasIdxPath))) {
        ExistPath(3, 0, 1, wordIndexDir);
    }
    return rt::Str<254>(name);
}
