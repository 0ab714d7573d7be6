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
#include <cstdint>

#include "library/tables/message_set_walk.h"

// The run state of one topic or status run over a message set; each message-set window owns its
// own, so that a topic run and a status run go on side by side.
struct ClassifyRun {
    qy::tables::MessageSetWalk walk;
    bool active = false;
    std::uint8_t operation = 0;
    bool useRange = false;
    long fromDate = 0;
    long toDate = 0;
    std::uint32_t topicId = 0;
    int calls = 0;  // since the last flush
    bool indexLocked = false;
    bool messagesLocked = false;
    bool walking = false;
    int flushes = 0;   // of the written table, during the run and at its end
    int lockWait = 5;  // seconds to wait for a table's lock
};

// Topics and statuses over a message set, one message per call: operation 4 attaches `topicId`,
// 5 removes it, 6 to 8 set the status byte to the operation minus 6. Phase 1 starts (scope 1 and
// a status of a whole thread, section, database or mail partner without a range are done in it),
// 2 takes the next message, 3 ends a run early. 1 when the run is over and its locks are let go,
// 0 when the caller is to call again with phase 2. The caller has the message tables open.
std::uint8_t ClassifyMessages(ClassifyRun& run, std::uint8_t operation, std::uint8_t scope,
                              std::uint8_t phase, std::uint32_t messageId, long fromDate, long toDate,
                              std::uint8_t useRange, std::uint32_t topicId);

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/report.h"

// The print lines of a message text, as the message-set printout shows them below the header:
// a blank line first, then the text (its first 33,000 characters) cut at CR LF and broken into
// lines of at most 99 characters at blanks.
std::vector<std::string> PrintLines(std::string_view text);

// A sender or receiver in the printout's mail and newsgroup forms (cut to 60 characters).
std::string MailPrintPerson(std::string_view first, std::string_view last, std::string_view address);
std::string NewsPrintPerson(std::string_view first, std::string_view last, std::string_view address);

// The run state of one printout of a message set, owned by its window.
struct PrintRun {
    qy::tables::MessageSetWalk walk;
    bool active = false;
    bool useRange = false;
    long fromDate = 0;
    long toDate = 0;
    bool msgStringOpen = false;
    std::string pdfFile;    // where the printout goes; empty: the printer set up last
    bool toPrinter = true;  // false keeps the document for the caller without printing it
    std::unique_ptr<rt::Report> report;
    rt::ReportDocument document;  // what the last run printed
    bool printed = false;         // and whether it reached the printer or file
    long messages = 0;
    // The values the bands show.
    rt::Str<168> title;
    rt::Str<60> from, to, messageId, parentId;
    rt::Str<50> subject, number;
    rt::Str<80> where;
    rt::Str<20> date;
    rt::Str<100> line;
};

// Prints a message set, one message per call (operation 3; phases and result as ClassifyMessages).
// At the end the report goes to the printer or into `run.pdfFile`.
std::uint8_t PrintMessages(PrintRun& run, std::uint8_t operation, std::uint8_t scope, std::uint8_t phase,
                           std::uint32_t messageId, long fromDate, long toDate, std::uint8_t useRange);

// ---------------------------------------------------------------------------------------------
// The message-set window: export (GlobalRequest 10), print (11), topics (12) and statuses (13) of
// the messages related to the browse's current one.
void ProcessMessages();

// The export formats the window offers a database type (1 forum, 2 mail, 3 newsgroup), in the
// list's order, and what picking one (by code) proposes; false for a code the type does not offer.
struct MessageSetFormat {
    std::string name;
    std::string file;        // the proposed file name
    std::string secondFile;  // the second (outbox) file name; kept when `keepSecond`
    bool keepSecond = false;
    bool showSecond = false;
};
std::vector<std::string> MessageSetFormatNames(std::uint8_t type);
bool MessageSetFormatOf(std::uint8_t type, std::uint32_t code, std::string_view databaseName,
                        MessageSetFormat& out);

// The date range check of Start: 0 valid, 1 no valid from date, 2 no valid to date, 3 the to date
// before the from date. Valid dates lie after 1 January 1965 and before 1 January 2099.
int MessageSetDateError(long fromDate, long toDate);

// The scopes 7 to 9 that the browse's current tab (its context's sort order) allows, and the scope
// in force after it: a scope no longer allowed falls back to 1.
struct MessageSetScopes {
    bool keyWord = false;
    bool topic = false;
    bool search = false;
    std::uint8_t scope = 1;
};
MessageSetScopes MessageSetScopesFor(std::uint8_t type, std::uint8_t sortOrder, std::uint8_t scope);
// PurgeMess: the purge (GlobalRequest 1) and count (GlobalRequest 2) window of the active database,
// on a thread of its own; in a scheduled run (Mem.DoTask 2) it runs at once and goes on over the
// task's next purge or count steps in the same window.
void PurgeMess();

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
