#pragma once
// The table catalogue: every record file of the system by its number (1-43). The number fixes the
// record layout, the driver, the directory and the file name; the table manager (OP_CLOSE) opens,
// closes, empties, packs and deletes tables through it.
//
// The File objects and their definitions are process-wide and live as long as the library; each
// table's record buffer is thread_local (tables.h).

#include <cstddef>

#include "runtime/file/file.h"

enum class TableDir {
    Cfg,  // Mem.Net + "\CFG"
    Db,   // Mem.FileDir + "\" + Mem.Dirnamn
    Tmp,  // Mem.TempDir
    Wi,   // MasIdxPath + "\" + Mem.Dirnamn
    Src,  // FileTmpName, the import source file
};

enum class OwnerPassword { None, A, B };

struct TableEntry {
    int number;
    const char* name;      // "MsgNmbr"
    const char* prefix;    // "MSG"
    rt::DriverKind driver;
    TableDir dir;
    const char* fileName;  // "IDX003.TPS"; nullptr for the source tables
    std::size_t recordSize;
    OwnerPassword password;
    rt::File* file;
};

// The catalogue row of a table number, nullptr for a number outside the catalogue (0, 14-16,
// 36-38, above 43).
const TableEntry* TableCatalogue(int number);
