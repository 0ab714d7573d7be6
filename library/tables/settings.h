#pragma once
// The settings store: the settings groups kept in the Control table (one record per group, its
// 200-byte CTL.CTLGROUP), the global identifier counter, the speed choices turned into slice
// sizes, the shipped message texts of the Neo table, and the word-character tables.
//
// Every group is loaded into a memory copy that lives as long as the process. Set and get work on
// that copy only; only a save writes it back. The copies are process-wide and have no lock of their
// own: the runtime lock gives them to one procedure thread at a time (every window reads them, the
// preferences window and the start-up code write them).
//
// Item numbers are the system's, shared by all groups:
//   Konfig  general group (record 1):  2, 3, 4, 6, 9, 10, 11, 12, 13, 14 (text), 16, 19
//           display group (record 9):  22-30, 32, 33-36 (font face as text, size as value),
//                                      37-40, 42, 46-48, 57-60
//           export group (record 11):  61-63
//   AutoPath (record 4):               17, 18 (texts)
//   WSVars   (record 10):              44 (text), 49-56
// A set or get of an item that the general group, AutoPath or WSVars does not know halts the
// program ("Internal Error - invalid xType"): a programming error. The display and export groups
// ignore unknown items.
//
// When a load or save of Konfig, AutoPath or WSVars fails, a box shows Neo text 27 under the title
// of Neo text 28 (not in unattended runs); the memory copy keeps its values.

#include <cstddef>
#include <cstdint>

#include "runtime/core/str.h"

// Operations: 1 load, 2 set, 3 get, 4 save the general group; 6 load, 7 set, 8 get, 9 save the
// display group; 23 load, 24 set, 25 get, 26 save the export group. Numeric items travel in
// `value`; text items in `text`, `length` bytes: a set copies them in, padded or cut to the item's
// size, a get copies the item out, padded or cut to `length`, and a null text leaves the text as
// it is. A font item carries its size in `value` as well. Returns 1 on success, 0 when a load or
// save failed (or the operation is none of these). A load creates the group's record when it is
// missing and gives items stored as 0 their defaults, writing them back at once; a save writes the
// whole group, reserved bytes as they were read, and creates nothing. The general group's record
// also carries the identifier counter, so its load and save run under Control's lock as NextNr
// does (a lock still held by another after five seconds fails them).
std::uint8_t Konfig(std::uint8_t operation, std::uint8_t item, std::int32_t& value, std::size_t length = 0,
                    char* text = nullptr);
// Loads and saves, which pass no item.
std::uint8_t Konfig(std::uint8_t operation, std::uint8_t item = 0);
template <std::size_t N>
std::uint8_t Konfig(std::uint8_t operation, std::uint8_t item, std::int32_t& value, rt::Str<N>& text) {
    return Konfig(operation, item, value, N, text.data());
}

// The two directories (record 4): item 17 the temporary directory, 18 the directory below which
// the database directories lie. Operations 1 load (creating the record from Mem.Net when it is
// missing), 2 set, 3 get, 4 save. `text` and `length` as for Konfig. Returns 1 on success.
std::uint8_t AutoPath(std::uint8_t operation, std::uint8_t item = 0, char* text = nullptr,
                      std::size_t length = 0);
template <std::size_t N>
std::uint8_t AutoPath(std::uint8_t operation, std::uint8_t item, rt::Str<N>& text) {
    return AutoPath(operation, item, text.data(), N);
}

// The word-index settings (record 10): item 44 the directory below which the word-index
// directories lie (text), 49 numbers are indexed, 50 postings read per block, 51/52 forum and
// newsgroup footers left out, 53-55 automatic stop words for forum, newsgroup and mail databases,
// 56 reserved. Items 49 and 51-56 are bytes and travel in the low byte of `value`. Operations 1 load
// (the word-character tables first), 2 set, 3 get, 4 save (the word-character tables after).
// Returns 1 on success.
std::uint8_t WSVars(std::uint8_t operation, std::uint8_t item, std::int32_t& value, std::size_t length = 0,
                    char* text = nullptr);
std::uint8_t WSVars(std::uint8_t operation, std::uint8_t item = 0);
template <std::size_t N>
std::uint8_t WSVars(std::uint8_t operation, std::uint8_t item, rt::Str<N>& text) {
    std::int32_t unused = 0;
    return WSVars(operation, item, unused, N, text.data());
}

// The next identifier of the one counter that numbers every table's and database's records (at
// least 250,000), or 0 after a box ("Control File Error"; none in unattended runs) when it cannot
// be drawn; the runtime error code then says why. The caller has Control open (NextNr counts it
// open once more itself). The counter is read and raised under Control's whole-file lock, waiting
// up to five seconds for another thread or process that has it, so no two draws give the same
// number. A thread that holds that lock itself (the import keeps the counter in memory meanwhile)
// must not call it: the draw ends with an unlock.
std::uint32_t NextNr();

// Operation 2 loads the slice sizes from the speed choices (Konfig 8, items 26-30) and returns 1;
// operation 3 returns the size of `kind`: 26 duplicate merging, 27 purging and counting, 28 word
// indexing, 29 standard search, 30 import and merge storing, 31 messages per import reader call;
// 0 for any other kind or operation.
std::int32_t SpeedVal(std::uint8_t operation, std::uint8_t kind = 0);

// The shipped message text `number` of the Neo table, 100 characters; blank when there is none.
rt::Str<100> CallNeo(std::uint32_t number);

// The word-character tables, indexed by character code, alive for the whole process.
//   IsJunkHash     number class of an upper-case character: 0 letter, 1 digit or sign, 2 time or
//                  bracket mark, 3 hexadecimal letter
//   StartWordHash  1: the character cannot start a word (skipped in front of one)
//   InWordHash     1: the character ends a word
//   EndWordHash    1: the character is trimmed from the end of a word
//   UpperCaseTable the upper-case form of each character, as words are upper-cased
// Written only by the loads and saves of WSVars and by the word-index set-up; read without a lock.
extern std::uint8_t IsJunkHash[256];
extern std::uint8_t StartWordHash[256];
extern std::uint8_t InWordHash[256];
extern std::uint8_t EndWordHash[256];
extern std::uint8_t UpperCaseTable[256];

// Builds UpperCaseTable, writes the defaults into the four tables and loads them from Control
// records 12 to 16; a missing record is created from the tables, an unreadable record 16 resets
// all four to their defaults. Called by WSVars 1.
void LoadWordCharTables();
// Writes the four tables into the existing Control records 12 to 16 (a record that cannot be
// held keeps its old contents). Called by WSVars 4.
void SaveWordCharTables();
