#pragma once
// The shared globals of QYFIL32 that the program and every subsystem read and write by name: the
// directories, the active database, the run mode, the request handed to a started procedure and
// the file name of the table about to be opened.
//
// All of them are process-wide, not per thread: a window sets the active database and every other
// window's next table open names its files from it. They have no lock of their own; the runtime
// lock gives them to one procedure thread at a time. Loading the library clears them.

#include <cstdint>

#include "runtime/core/str.h"

// The `Mem` group: directories, the active database and the run mode.
struct MemGroup {
    rt::Str<254> Net;               // program directory; "CFG" and "TEMP" lie below it
    rt::Str<254> FileDir;           // top directory of the database directories
    rt::Str<254> Dirnamn;           // "F" and the active database's directory number
    rt::Str<254> TempDir;           // directory of the work tables
    std::uint32_t ForumNumber = 0;  // FOR.ID of the active database, 0 when none is active
    rt::Str<100> Description;       // its name
    std::uint8_t ForumType = 0;     // 1 forum, 2 mail, 3 newsgroup
    std::uint8_t ForumCheck = 0;    // its status byte: 0 normal, 1 keep, 2 marked for deletion
    std::uint32_t PersonID = 0;     // owner of a mail database
    std::int32_t WordListIndexNeedsUpdate = 0;
    // Run mode: 0 interactive, 1 a due task's countdown is opening, 2 a scheduled run, 6 a scheduled
    // step was cancelled or cannot run.
    std::uint8_t DoTask = 0;
    std::uint8_t ScrRes = 0;  // 1 when the frame opened large enough for the wide window slots
};

extern MemGroup Mem;

struct ForumsBuffer;
// Makes the database of a Forums record the active one: every active-database global of Mem.
void SetActiveDatabase(const ForumsBuffer& database);

extern rt::Str<254> MasIdxPath;   // top directory of the word-index directories
extern rt::Str<254> FileName;     // path of the table last opened, created, emptied, packed or deleted
extern rt::Str<254> FileTmpName;  // path of the import source file (tables 11, 12, 20, 21, 31, 40)

extern std::uint8_t GlobalRequest;       // the request a started or called procedure reads at its start
extern std::uint8_t GlobalResponse;      // its answer
extern std::uint8_t IndexingInProgress;  // not 0 while the word indexer runs

// Scheduled runs (Mem.DoTask 2 or 6) show no boxes of the shared services: failures only reach
// the caller.
inline bool Unattended() { return Mem.DoTask == 2 || Mem.DoTask == 6; }
