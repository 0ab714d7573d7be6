#pragma once
// The database list services: the lookup of a database by a typed name, the selection list, the
// forms that add a forum or a mail database (or change a mail database's alternative addresses),
// the removal of a database from the list and the database's self-description file IDX022.DAT,
// from which a lost list is rebuilt.
//
// The windows here are modal: they run on the caller's thread, which must be a procedure thread
// of the runtime with the settings loaded. The services work on the calling thread's Forums
// buffer; a typed name reaches the tables only as a key value. None of them changes the active
// database: after an add or an update the active-database globals (Mem) are as they were.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/str.h"

// The directory number the next new database gets: the highest FOR.DIRNUMBER of the list plus 1
// (1 for an empty list), passing over every number whose directory "F" + n is already there below
// the data directory or the word-index directory, so that no new database lands in a leftover
// directory. Every caller that creates a database takes its number here. Opens Forums itself.
std::uint32_t NextDirNumber();
// The directory number a user typed to find a database: "F12", "f12" and "12" give 12; the digits
// after the optional "F" up to the first other character (0 when there are none).
std::uint32_t TypedDirNumber(std::string_view typed);

// Finds a database by the name or name prefix typed (`length` bytes of `name`, compared without
// regard to case). `kindFilter` 1 looks only at databases of the kind `kind` gives (1 forum, 2 mail,
// 3 newsgroup); `alwaysList` 1 shows the selection list even when the text names one database.
// A unique match, or the database chosen in the list, fills `id`, `name` (the full name, cut or
// padded to `length`) and, without the filter, `kind`; the result is 1. 0 when the user cancelled
// the list (the out-parameters then hold the proposal the list started from, if any). An empty
// text without `alwaysList` returns 1 at once and leaves the out-parameters alone.
std::uint8_t ForumLup(std::uint32_t& id, std::size_t length, char* name, std::uint8_t kindFilter,
                      std::uint8_t alwaysList, std::uint8_t& kind);
template <std::size_t N>
std::uint8_t ForumLup(std::uint32_t& id, rt::Str<N>& name, std::uint8_t kindFilter, std::uint8_t alwaysList,
                      std::uint8_t& kind) {
    return ForumLup(id, N, name.data(), kindFilter, alwaysList, kind);
}

// The "Database Selection" list, positioned at the Forums record in the buffer. `kindFilter` 1 or
// 2 shows only forum or mail databases and offers the insert button (AddForum or UpDateBox); 0
// shows every database and no insert button. Returns 1 when the user chose a database, whose name,
// identifier and kind then fill the out-parameters, else 0; GlobalResponse 1 chosen, 2 cancelled.
std::uint8_t SelectForum(std::uint8_t kindFilter, std::size_t length, char* name, std::uint32_t& id,
                         std::uint8_t& kind);
template <std::size_t N>
std::uint8_t SelectForum(std::uint8_t kindFilter, rt::Str<N>& name, std::uint32_t& id, std::uint8_t& kind) {
    return SelectForum(kindFilter, N, name.data(), id, kind);
}

// The form " Add New Forum" (GlobalRequest 1): adds one forum database with the next directory
// number (NextDirNumber), its directory and its self-description. A name another database has in
// any case, NextNr failing, or DbRef open on another database's file keeps the form open.
// GlobalResponse 1 added, 2 cancelled.
void AddForum();

// The mail database form. GlobalRequest 1 adds a mail database in the directory `dirNumber`
// (raised by 1 after a success), with its owner as the first person of its Person table; 2
// changes the alternative addresses of the database whose Forums record is in the buffer. With
// `id` given the form starts from a cleared Forums buffer and after a success returns the new
// FOR.ID in `id`, FOR.DESCRIPTION cut to `nameLength` in `name`, and sets general settings item
// 19 to the identifier in memory. The write is refused (with a box, the form staying open) while
// Person, PLINK or DbRef is open already on another database's files: the table manager keeps a
// table on the files of its first open. Returns 1 when a database was added or updated, else 0;
// GlobalResponse 1 completed, 2 cancelled. NextNr failing fails the add.
std::uint8_t UpDateBox(std::uint32_t& dirNumber, std::uint32_t* id = nullptr, std::size_t nameLength = 0,
                       char* name = nullptr);
template <std::size_t N>
std::uint8_t UpDateBox(std::uint32_t& dirNumber, std::uint32_t& id, rt::Str<N>& name) {
    return UpDateBox(dirNumber, &id, N, name.data());
}

// Takes the database `id` off the list and out of the predefined import procedures: their
// references to it are cleared, and a procedure left with nothing to import is deleted with its
// task rows. The database's files are not touched. Identifier 0 does nothing (0 is no database,
// and every procedure without a mail or forum target holds it). Without an argument: the active
// database, Mem.ForumNumber (dispatcher code 209).
void RemoveDatabase(std::uint32_t id);
void RemoveDatabase();

// Writes the self-description of the database whose Forums record is in the buffer into the file
// IDX022.DAT of the directory Mem.Dirnamn (the caller makes the two the same database): its type,
// name and, for a mail database, owner, default address and the ten alternative addresses in their
// positions. A record equal to the stored one is not written again; a damaged or unreadable one is
// written over, and so is a file that is no self-description any more. Nothing is written while
// DbRef is open on another directory's file. `mode` is the UppDat report mode, 7 or 8 (8 rolls
// the transaction back on failure). 1 when the file holds the record.
std::uint8_t UpdREF(std::uint8_t mode);
