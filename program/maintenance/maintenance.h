#pragma once
// Maintenance of the active database in bulk: purging and recounting, persons and their aliases,
// message sets (export, printing, topics and status over the messages related to the current one),
// topics and the address book export. Each window runs on a thread of its own; the engines behind
// them are structs whose step() tests drive without a window.

#include <cstddef>
#include <cstdint>
#include <string_view>

// ---------------------------------------------------------------------------------------------
// Persons (the calling thread's Person, PLINK, MsgNmbr and Mail buffers; the caller has the
// tables open and, where it writes, its transaction started).
//
// Messages name their persons by identifier and by a sort name, the person's last name: 10
// characters in MSG.FROMALPHA, MSG.TOALPHA, MAI.FROMALPHA and MAI.TOALPHA, all 25 in
// MAI.PAIRALPHA. The key walks below read a person's messages from (sort name, identifier) on and
// rewrite the very key they walk; the runtime visits every row of such a walk once.

// Duplicate merging's address normalisation of PER.ADDRESS in the Person buffer: an online-service
// id written with a point, a blank after the separator, in brackets or in the service's mail
// domain becomes "12345,678". 1 when the address changed (the caller writes the row), else 0.
std::uint8_t FixCISAddress();

// Duplicate merging (action 10, and the scheduled clean-up step of that type).
void Duplicates();

// The person name form over the calling thread's Person buffer (read from Person just before),
// called on the person list's thread with GlobalRequest 2. GlobalResponse 1 saved, 2 not saved.
void UpdatePerson();

namespace qy::maintenance {

// What a person walk stops at besides the identifier.
enum class SortNameMatch : std::uint8_t { Ignored, Required };

// Re-points every message of person `from` (read under its sort name `fromLast`) to person `to`
// with last name `toLast`: forum and newsgroup receiver and sender; mail partner, and sender and
// receiver of the mails where `from` is not the partner too, so that no mail names `from` any
// more. Each row is written with UppDat in `reportMode`; `written` counts the rows rewritten.
// False after a failed write (reported; mode 8 rolled back).
bool RepointMessages(std::uint8_t databaseType, std::uint32_t from, std::string_view fromLast,
                     std::uint32_t to, std::string_view toLast, SortNameMatch match, std::uint8_t reportMode,
                     long& written);

// Gives the messages of person `id` its new last name as their sort names: sender and receiver,
// and the mail partner where the person is sender or receiver of a mail. False after a failed
// write (reported in `reportMode`).
bool RenameSortNames(std::uint8_t databaseType, std::uint32_t id, std::string_view oldLast,
                     std::string_view newLast, std::uint8_t reportMode, long& written);

// Recounts the person in the Person buffer: CountPersMsg, or CFromToMail with 1 for the mail
// database's owner (who is kept without mail) and 0 for anyone else. 3 no messages, 2 changed, 0
// unchanged; the caller writes or deletes the row.
std::uint8_t RecountPerson(std::uint8_t databaseType, bool owner);

// Deletes every PLINK row of person `id` (a person deleted for having no messages). False after
// a failed delete (reported in `reportMode`).
bool DeleteAliases(std::uint32_t id, std::uint8_t reportMode, long& deleted);

// Moves the PLINK rows of person `from` to `to` and makes `fromString` an alias string of `to`
// unless a row holds it already. False after a failed write (reported in `reportMode`).
bool MoveAliases(std::uint32_t from, std::uint32_t to, std::string_view fromString, std::uint8_t reportMode,
                 long& written);

}  // namespace qy::maintenance

// The person list (action 8).
void BrowsePerson();
// The alias strings of the person the list chose.
void ShowAlias();
// The merge window that the person list drops persons into.
void MergePersons();

// The window " Export Address Book": the format and file name of an address book of the active
// database, written by CopyAddress on Start. Registers as "AddressExport" in "FindGroup".
void AddressExport();

// The window " Topics": the topics of the active database with their message counts, added,
// renamed and deleted through the topic form. Registers as "BrowseTopics" in "NotToolsGroup";
// recounts at open and on EVENT::TopicsChanged. GlobalResponse 1 after a row was chosen, else 2.
void BrowseTopics();

// The window " Topics" beside the message browse: every topic, tagged where the browse's current
// message carries it; a double click links or unlinks it. Follows the browse on
// EVENT::StartClassify, reloads on EVENT::TopicsChanged, hands the focus back to the browse and
// turns the navigation keys into the frame's navigation buttons for it. Registers as "Classify"
// in "FindGroup"; posts EVENT::CloseClassify to the browse when it closes.
void Classify();
