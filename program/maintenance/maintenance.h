#pragma once
// Maintenance of the active database in bulk: purging and recounting, persons and their aliases,
// message sets (export, printing, topics and status over the messages related to the current one),
// topics and the address book export. Each window runs on a thread of its own; the engines behind
// them are structs whose step() tests drive without a window.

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
