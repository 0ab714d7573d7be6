#pragma once
// The table manager: the one way every procedure opens, closes, empties, packs, deletes or probes
// a table of the catalogue, by number. It keeps one reference count per table, so that a table
// several windows use is opened once per process and closed when the last of them lets go.
//
// Counts, file handles and FileName are process-wide and have no lock of their own: the runtime
// lock gives them to one procedure thread at a time. A table's file name is computed at its first
// open from the directory and active-database globals (globals.h), so an open table keeps pointing
// at the database that was active then until its count returns to 0.
//
// A table that cannot be opened ends the program after a box, except what is mended on the spot:
// a missing file is created, damaged keys are rebuilt, and a file whose record layout differs is
// re-created when it holds no records (the Search table always). The import source tables (11, 12,
// 20, 21, 31, 40) are other programs' files: they are only ever read, and an open that fails there
// goes back to the caller instead (see OP_CLOSE). A table number outside the catalogue halts with
// "Program Failure!".

#include <cstdint>
#include <span>
#include <type_traits>

#include "library/tables/catalogue.h"
#include "runtime/core/str.h"

// Applies `mode` to each table given, in the order given:
//   0 close: count minus 1; at 0 the file is closed (a count never goes below 0)
//   1 open shared: at the first open (count 0) FileName is set and the file opened read/write,
//     others allowed everything, and its fields registered for text filters; count plus 1
//   2 open exclusive: as 1, but the first open denies others all access; a table already open
//     only counts up and stays open the way it was opened
//   3 empty, 5 pack: closed, opened denying others writing, emptied or packed, closed; count 0
//   4 close at once: count 0 and the file closed
//   6 delete: count 0, file closed, FileName set, the file removed (DOSFunc 3, with its boxes)
//   7 probe: closed, opened once without the mending loop; a differing record layout sets
//     IndexingInProgress to 1 and shows nothing; closed; count 0
//   8 and above: nothing
// Modes 3 to 7 leave the table closed at count 0 even while other windows still count on it.
//
// Returns true when every table is in the state the mode asks for. False only for an import
// source table that cannot be opened, read or recognised (modes 1 and 2; an empty FileTmpName
// gives runtime error 45), or that would be written or removed (modes 3, 5 and 6, refused with
// error 5): the runtime error code and text then say why, its count stays 0, nothing was created
// or changed, and the tables after it in the list are not touched. The caller skips that source.
bool OP_CLOSE(std::uint8_t mode, std::span<const int> tables);

// OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person): one to ten table numbers after the mode.
template <class... T>
requires(sizeof...(T) >= 1 && sizeof...(T) <= 10 &&
         (std::is_integral_v<T> && ...)) bool OP_CLOSE(std::uint8_t mode, T... tables) {
    const int numbers[] = {static_cast<int>(tables)...};
    return OP_CLOSE(mode, std::span<const int>(numbers));
}

// The full path of the table's file, from the directory globals: the configuration directory
// (Mem.Net + "\CFG"), the temporary directory, the word-index directory of the active database
// (MasIdxPath + "\" + Mem.Dirnamn), the import source file (FileTmpName, unchanged) or the active
// database's directory. For the word-index tables 28, 29, 33 and 39 it creates the database's
// word-index directory quietly when it lies apart from the data directory. An empty result (a
// source table with an empty FileTmpName) halts after its box.
rt::Str<254> TableFileName(int table);

// The open loop of modes 1, 2, 3 and 5 on a table whose File has its name and owner set: opens
// with `accessCode`, mends what can be mended, halts on the rest; mode 3 empties and mode 5 packs
// the file once it is open. True when the file is open. False only for an import source table,
// which is never created or mended: the runtime error code of the failed open is kept.
bool OpenTableChecked(const TableEntry& table, int accessCode, int mode);

// Opens the table once as mode 7 does, leaving it closed at count 0, but changes no global: true
// when it opened; otherwise the runtime error code and text say why (a differing record layout
// among them). FileName names the file probed.
bool ProbeTable(int table);

// The table's reference count (0 when closed or outside the catalogue).
std::int32_t TableReferenceCount(int table);

// True for the import source tables 11, 12, 20, 21, 31 and 40.
bool IsSourceTable(int table);
