#pragma once
// Message export: CopyMsg writes the messages of the active database to text files that other
// readers read (TAPCIS, Eudora, Unix mail readers, OzWin II, newsreaders), one message per call, or
// puts the current message on the clipboard; the header lines, person, date and time forms it
// writes; and the check of an export file name that every export window shares.
//
// Texts are code page 1252 bytes. Header builders return their lines each ended by CR LF, values
// with trailing blanks cut and any CR or LF in them turned into a blank, so that no value adds a
// header line of its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/str.h"

// ---------------------------------------------------------------------------------------------
// The writer.

// One call of CopyMsg.
//   operation  1 copy to new files (emptied when they exist), 2 append (created when missing);
//              it matters for scopes 1 to 9 only
//   scope      0 the current message to the clipboard, 1 to the file; relative to the current
//              message: 2 its sender's, 3 its receiver's, 4 its thread's or mail partner's,
//              5 its section's (forum and newsgroup), 6 the whole database; from the browse
//              context: 7 the messages of its indexed word, 8 of its topic or key word, 9 the
//              last search result
//   phase      1 set up (the whole job for scopes 0 and 1), 2 the next message, 3 stop early
//   messageId  the browse's current message (MSG.MSGNUMBER or MAI.MAILID)
//   fileName, secondFileName  names in the temporary directory, without a path; blank gives
//              the default of the database type and format ("SaveMsg.Txt", "SaveMail.Txt",
//              "InBox.Mbx" and "OutBox.Mbx" for the owner's own mails)
//   useDateRange, fromDate, toDate  skip messages dated outside fromDate..toDate (inclusive)
struct CopyMsgRequest {
    std::uint8_t operation = 0;
    std::uint8_t scope = 0;
    std::uint8_t phase = 0;
    std::uint32_t messageId = 0;
    rt::Str<40> fileName{};
    rt::Str<40> secondFileName{};
    std::uint8_t useDateRange = 0;
    long fromDate = 0;
    long toDate = 0;
};

// Returns 1 when the run is over (its files closed; the caller calls no more), 0 when the caller
// is to call again with phase 2. The caller has the message tables of the active database open
// (MsgNmbr or Mail, MsgText, Person, Threads, Sections; MasIdx, SIndex and Search for scopes 7 to
// 9); CopyMsg opens MsgString itself for a newsgroup database and closes it on every end.
//
// A run's state (names, count, context copies, key positions) belongs to the calling thread, so a
// clipboard copy on the browse's thread leaves an export running on another thread alone. The
// format comes from export settings item 61, 62 or 63 of the database type, the line width and
// wrapping from display items 58 and 60 (a width below 3 counts as 78).
//
// A refused name, equal mailbox names (Neo 35 and 36) and a file that cannot be created, opened
// or written end the run with a box (none in unattended runs) and 1; so does a current message
// that cannot be read, without a box. No file is created until a message is written.
std::uint8_t CopyMsg(const CopyMsgRequest& request);

// Replaces every byte of 128 or more by its value in the OEM code page table of format 1.
void AnsiToOem(std::string& text);

namespace qy::tables {

// The online service's mail domain, appended to its user identifiers (those without "@") where a
// format needs a mail address.
constexpr std::string_view kServiceMailDomain = "compuserve.com";

// True when `name` (trailing blanks cut) can name an export file in the temporary directory:
// not empty, no "\" or "/", no NUL or other control character, not "." or "..". Otherwise a box
// says so (none in unattended runs) and the answer is false.
bool CheckExportName(std::string_view name);

// The lines a message text is written as: split at CR LF (and at a lone LF), trailing blanks cut
// from the text first; an empty text gives none. With `wrap` each line longer than `width` (below
// 3 counts as 78) is broken at a blank into pieces of at most width - 1 characters, a word longer
// than the line into pieces of width - 2; the blank at a break is dropped, and one more when a
// non-blank follows it.
std::vector<std::string> ExportTextLines(std::string_view text, bool wrap, int width);

// ---------------------------------------------------------------------------------------------
// The formats.

// Day numbers and times in the header forms. A date or time of 0 gives zeros and "???" parts.
std::string ShortDate(long date);              // "03-Jan-00"
std::string LongDate(long date);               // " 3-Jan-2000"
std::string WeekdayName(long date);            // "Mon"
std::string MonthName(long date);              // "Jan"
std::string DayPadded(long date);              // " 3"
std::string TimeText(long time, bool padded);  // "09:05:00", padded: " 9:05:00"

// A sender or receiver as the Person row gives it.
struct HeaderPerson {
    std::string first;
    std::string last;
    std::string address;
};

enum class PersonForm {
    Forum,           // forum databases: sender and receiver, every format and the clipboard
    News,            // newsgroup databases: the sender
    Mailbox,         // mail formats 2 and 3
    Capture,         // mail format 1
    ReaderSender,    // mail format 4, the sender
    ReaderReceiver,  // mail format 4, the receiver
};
// `sent`: the mail is the mailbox owner's own (the reader forms only).
std::string PersonText(PersonForm form, const HeaderPerson& person, bool sent = false);

// The values of one message's header.
struct HeaderValues {
    std::uint32_t number = 0;  // MSG.MSGNUMBER or MAI.MAILID
    std::uint32_t parent = 0;  // MSG.REFNUMBER; 0 when none
    long date = 0;
    long time = 0;  // mail only
    std::string subject;
    HeaderPerson sender;
    HeaderPerson receiver;
    std::string database;  // Mem.Description
    std::uint8_t sectionNumber = 0;
    std::string sectionName;
    std::string messageId;  // newsgroups: MST.IDSTRING of the message and of its parent
    std::string parentId;
};

// Mail in format 1 to 4 (any other counts as 1), received or sent; the clipboard uses it too.
std::string MailHeader(int format, bool sent, const HeaderValues& v);
// A forum message in a file, format 4 or else format 1.
std::string ForumHeader(int format, const HeaderValues& v);
std::string ForumClipboardHeader(const HeaderValues& v);
// A newsgroup message in a file (whatever the format) or on the clipboard.
std::string NewsHeader(bool clipboard, const HeaderValues& v);

}  // namespace qy::tables
