#pragma once
// The table catalogue: every record file of the system by its number (1-43). The number fixes the
// record layout, the driver, the directory and the file name; the table manager (OP_CLOSE) opens,
// closes, empties, packs and deletes tables through it.
//
// The File objects and their definitions are process-wide and live as long as the library; each
// table's record buffer is thread_local (tables.h).

#include <cstddef>
#include <span>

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
    const char* name;    // "MsgNmbr"
    const char* prefix;  // "MSG"
    rt::DriverKind driver;
    TableDir dir;
    const char* fileName;  // "IDX003.TPS"; nullptr for the source tables
    std::size_t recordSize;
    OwnerPassword password;
    rt::File* file;
};

// The table numbers under the tables' names; code names a table by these, never by its number.
namespace TABLE {
constexpr int Codes = 1;
constexpr int Forums = 2;
constexpr int MsgNmbr = 3;
constexpr int MsgText = 4;
constexpr int Person = 5;
constexpr int Sections = 6;
constexpr int Threads = 7;
constexpr int Control = 8;
constexpr int SIndex = 9;
constexpr int NewHR = 10;
constexpr int HRE = 11;
constexpr int DOS = 12;
constexpr int Mail = 13;
constexpr int CCR = 17;
constexpr int SaveFile = 18;
constexpr int CCT = 19;
constexpr int CCO = 20;
constexpr int CMA = 21;
constexpr int DbRef = 22;
constexpr int PLINK = 23;
constexpr int TempID = 24;
constexpr int MsgString = 25;
constexpr int Task = 26;
constexpr int BatchFile = 27;
constexpr int WordList = 28;
constexpr int MasIdx = 29;
constexpr int StopWords = 30;
constexpr int TOC = 31;
constexpr int Search = 32;
constexpr int Purge = 33;
constexpr int Batch = 34;
constexpr int TaskBatch = 35;
constexpr int WordSets = 39;
constexpr int OUI = 40;
constexpr int TaskLog = 41;
constexpr int TaskLogItem = 42;
constexpr int Neo = 43;
}  // namespace TABLE

// The catalogue row of a table number, nullptr for a number outside the catalogue (0, 14-16,
// 36-38, above 43).
const TableEntry* TableCatalogue(int number);
// Every row, in table-number order.
std::span<const TableEntry> TableCatalogue();
