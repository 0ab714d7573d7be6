#pragma once
// The import engine: the target databases of an import, the lock on the identifier counter, the
// staging tables' set-up and the counts, and the message-table services the writer and the merge
// share (threads, message ids, person counts).
//
// Everything here runs on the calling procedure thread and works on that thread's record
// buffers; module state (the touched databases, the owner address set, the bad-record counter,
// the private identifier counter) is process-wide and belongs to the one import (or merge) that
// runs at a time. Boxes are not shown in unattended runs (Mem.DoTask 2 or 6); results are the same.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit_mime.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"

// One candidate target database of an import, kept by DESCUPR (names are looked up without regard
// to case).
struct ImportDbEntry {
    std::uint32_t ID = 0;
    rt::Str<100> DESCRIPTION;
    rt::Str<100> DESCUPR;
    std::uint32_t DIRNUMBER = 0;
    std::uint8_t NEWITEM = 0;      // added by this import, no Forums record yet
    std::uint8_t ALLOWIMPORT = 0;  // FOR.NOIMPORT is 0; new entries always 1
    std::uint8_t FORUMTYPE = 0;    // 1 forum, 2 mail, 3 newsgroup
};
using ImportDbQueue = rt::Queue<ImportDbEntry>;

// The import database queue. Modes: 0 frees it and the touched databases; 2 loads it from the
// database list; 5 finds a name or adds a new entry for a staged message (kind in: 3 newsgroup,
// 2 mail, else forum) and sets id, kind and allowed, marking an allowed database as touched;
// 6 tests a name; 4 keeps only the touched databases (registering each for a scheduled run's
// clean-up), false when none is left; 1 makes the named database the current one, adding its
// Forums record and directory when it is new. Mode 5 fails when no identifier can be drawn, and
// for a mail whose name finds no mail database: mail goes only into a mail database. While the
// identifier counter is taken (ImportLock 1) new ids come from the import's private counter.
std::uint8_t FindOrAddForum(std::uint8_t mode, std::string_view name, ImportDbQueue& queue, std::uint32_t& id,
                            std::uint8_t& kind, std::uint8_t& allowed);

// The mail owner's address set. Mode 2 loads it from the Forums row of `id` (an owner without a
// row is empty). Mode 3 classifies a mail by its sender address `b`: result 1 received (`a`
// becomes the owner's main address, `b` lower-cased), 2 sent (`a` lower-cased, `b` the owner's
// main address). Mode 1 tests `a`: result 1 when it is none of the owner's addresses, else 0.
// A blank address is never the owner's.
void OwnAddress(std::uint8_t mode, std::uint32_t id, std::uint8_t& result, std::size_t aLength, char* a,
                std::size_t bLength, char* b);
template <std::size_t N, std::size_t M>
void OwnAddress(std::uint8_t mode, std::uint32_t id, std::uint8_t& result, rt::Str<N>& a, rt::Str<M>& b) {
    OwnAddress(mode, id, result, N, a.data(), M, b.data());
}

namespace qy::import {
// The owner address set as the last OwnAddress(2) loaded it.
struct OwnerSet {
    rt::Str<60> mainAddress;  // lower case
    rt::Str<60> altAddress[10];
    rt::Str<100> name;    // the mail database's name
    rt::Str<60> address;  // the main address as stored
};
const OwnerSet& Owner();
}  // namespace qy::import

// True when SaveFile holds the pair: the forum message was imported into that database before.
bool InSaveFile(std::uint32_t database, std::uint32_t message);

// Mode 1 takes the identifier counter: reads it into `counter` and locks Control, so that no
// other process draws identifiers while the import hands them out from `counter` (which must
// outlive the lock). 0, after a box, when the counter cannot be read or locked. Mode 2 gives it
// back, writing the larger of `counter` and the stored value, then flushes NewHR and TempID and
// builds their keys; 0 when the counter could not be written back or a key build failed: the
// import then stores nothing.
std::uint8_t ImportLock(std::uint8_t mode, std::uint32_t& counter);

// Mode 24 deletes and re-opens the staging tables NewHR, CCT and TempID (buffered writing, NewHR
// locked until ImportLock 2) and opens SaveFile. Modes 23 and 25 set the current database's
// FOR.MSGCOUNT to the records of MsgNmbr or Mail and clear FOR.COUNTFLAG. 1 when done; 0 when
// NewHR could not be locked or set to buffered writing, when the record could not be held or
// written (the counts stay as they were), or for another mode.
std::uint8_t UpdateForumCount(std::uint8_t mode);

namespace qy::import {
// Sets FOR.COUNTFLAG of `database` before its first storing commit, so that counts left half
// added by a kill are recounted; `wasSet` tells that an earlier run left them so. 1 when the flag
// is stored.
std::uint8_t MarkCountsStale(std::uint32_t database, bool& wasSet);
}  // namespace qy::import

// The bad-record counter of a dBase source file. Mode 0 resets it (true); mode 1 counts one: true
// up to the fourth, false from the fifth, when the caller ends the file. The NavCIS and OUI types
// then get a box saying how far (`position` of `records`) the file was read; `readError` is the
// text of the failed read, its title.
bool CheckBadRecords(std::uint8_t mode, std::uint32_t position = 0, std::uint32_t records = 0,
                     std::string_view readError = {});

// The thread of a forum message without a known parent: the thread of `section` whose heading
// equals the first 50 characters of `heading`, or a new one. Fills `thread` and `sortName` (the
// first 10 characters). 0 done, 1 failed (reported; the open transaction rolled back). The
// caller's transaction lists Threads.
std::uint8_t FindThread(std::uint32_t section, std::string_view heading, std::uint32_t& thread,
                        std::size_t sortLength, char* sortName);
template <std::size_t N>
std::uint8_t FindThread(std::uint32_t section, std::string_view heading, std::uint32_t& thread,
                        rt::Str<N>& sortName) {
    return FindThread(section, heading, thread, N, sortName.data());
}

// The message-id registry of a newsgroup database (MsgString), inside the caller's transaction
// (TempID, MsgString, MsgNmbr and Person open). `number` is a TempID number.
// Mode 1, the message's own id: `flag` 1 new, 0 stored already; `number` becomes the number to
// store it under (a reply's placeholder gives its number). Result 1 store it, 0 do not (no id, or
// a duplicate without re-import).
// Mode 2, the referenced id: `flag` 1 when the parent is not stored; otherwise its thread, sort
// name, and its author's name and address as the receiver. `number` becomes the parent's number
// (a placeholder is registered for a parent still to come); 0 when there is no reference.
// Result 1 go on, 0 no reference. Both modes give 2 when a read or write failed: the write was
// reported and the transaction rolled back.
std::uint8_t MsgIdLup(std::uint8_t mode, std::uint32_t& number, std::uint8_t& flag, std::uint32_t& thread,
                      rt::Str<60>& address, rt::Str<60>& name, rt::Str<10>& sortName);
std::uint8_t MsgIdLup(std::uint8_t mode, std::uint32_t& number, std::uint8_t& flag);

// Writes the staged record in the NewHR buffer into the current database's tables, inside the
// caller's transaction: `kind` 1 forum, 2 mail, 3 newsgroup; `section` the message's SECSYSID (0
// for mail). Finds or adds the persons and the thread, tests for a duplicate, adds or updates the
// header and text (texts carry the import stamp), and for forum messages the SaveFile pair
// (appended without its key unless ImpReimport). `isNew` (forum, newsgroup) tells whether the
// header was added or updated. 0 stored, 1 duplicate (nothing written), 2 failed (reported, the
// transaction rolled back). Sender, receiver and thread are handed back on every result.
std::uint8_t StoreMessage(std::uint8_t kind, std::uint32_t section, std::uint8_t& isNew,
                          std::uint32_t& sender, std::int32_t importTime, std::int32_t importDate,
                          std::uint32_t& thread, std::uint32_t& receiver);

// Recounts the person in the Person buffer over MsgNmbr (CountPersMsg) or Mail (CFromToMail):
// 3 no messages (counts untouched), 0 the stored counts are right, 2 the buffer's counts were
// changed (the caller writes the record). CFromToMail mode 1 sets the counts of a person without
// mails to 0 (2); another mode than 0 and 1 returns 0 then.
std::uint8_t CountPersMsg();
std::uint8_t CFromToMail(std::uint8_t mode);

// ---------------------------------------------------------------------------------------------
// The raw input window: the readers that read their file byte by byte see it through two
// consecutive 10,000-byte records of the raw source table DOS (positions 1 to 10,000 the earlier,
// 10,001 to 20,000 the later; what lies beyond the file's end is blank). The import process opens
// DOS and sets InFileSize before a reader's first call; one raw file is open at a time. The window,
// the size and the LastTwoBytes register are process-wide and serve one reader at a time.
//
// Each reader keeps its own pair of positions, both 1 at the first byte: the window position (of
// the current byte in InWindow) and the input position (its number in the file).

extern rt::Str<20000> InWindow;
extern std::uint32_t InFileSize;

namespace qy::import {
// The window start of a reader's initialise call: the window blank, the first record (and the
// second when the file is longer than one) read into it, both positions 1. False when a record
// could not be read, an empty file included: the reader ends the file at once.
bool StartInWindow(std::uint16_t& windowPos, std::int32_t& inputPos);
}  // namespace qy::import

// Moves to the next byte of the file, reading the next record into the window once the current
// byte lies in its later half and the file goes on beyond it: a reader may look up to 10,000 bytes
// ahead of the current byte without reading. False, and nothing moved, at the last byte or when
// the record could not be read.
bool NextByte(std::uint16_t& windowPos, std::int32_t& inputPos);

// The two-byte look-back register (two blanks at first): operation 2 notes the current byte (at
// input position 1 the register becomes a blank and the first byte), operation 3 returns the two
// bytes noted last; operation 2 and every other operation return two blanks.
rt::Str<2> LastTwoBytes(std::uint8_t operation, std::uint16_t& windowPos, std::int32_t& inputPos);

// One entry of the text readers' line queue TQ: up to 400 bytes of a line, their number, and
// SPLITLINE 1 when the line goes on in the next entry.
struct TQEntry {
    rt::Str<400> LINE;
    std::int32_t LEN = 0;
    std::uint8_t SPLITLINE = 0;
};
using TQQueue = rt::Queue<TQEntry>;

// Appends a line to the queue: cut at 1,200 bytes, in up to three entries of 400.
void AddSplitLine(TQQueue& queue, std::string_view line);

// ---------------------------------------------------------------------------------------------
// Header blocks into the staged record. The mail and news readers hand the line queue of one
// message (entries of at most 400 bytes, 0-based indices) to these; they fill NHR's header fields
// (the reader cleared the record before), number message ids and references into TempID rows (a
// failed append is reported, mode 7, and the parse goes on), and say where the body begins and how
// its text is built: `body` takes the content kind (0 plain, 1 HTML, 2 enriched), the kept MIME
// part's marks and the transfer encoding that BuildMessageText decodes.

using LineQueue = std::vector<qy::kit::MimeLine>;

// A further recipient of a mail, staged as a CCT row.
struct FurtherRecipient {
    std::string address;  // lower case
    std::string name;
    std::string_view type;  // "TO" or "CC"
};

// A mailbox message's header block from `first` to its first blank line: date, subject, sender and
// receiver, and MAILTYPE with the owner on its side as OwnAddress 3 decides. `next` becomes the
// line after the blank line. The To line's further addresses and the Cc line's addresses, the
// owner's excepted, go to `further`. False for a news article or a multipart message without a
// boundary: the reader skips it.
bool ParseMailHeaders(qy::kit::MimeBody& body, LineQueue& lines, std::size_t first, std::size_t& next,
                      std::vector<FurtherRecipient>* further = nullptr);

namespace qy::import {
// The text with its encoded words decoded, cut at `size`. The header parsers decode before a text is
// cut to its field, so that a long encoded word still decodes.
std::string DecodedField(std::string_view text, std::size_t size);
}  // namespace qy::import

// Appends the CCT rows of the staged mail numbered `mailId` (append, report mode 7).
void AppendFurtherRecipients(std::uint32_t mailId, const std::vector<FurtherRecipient>& further);

// The overview record of the index-based news readers (710 bytes).
struct NewsIndexEntry {
    rt::Str<60> MSGID;
    rt::Str<50> SUBJECT;
    rt::Str<100> SENDER;
    rt::Str<400> REFERENCES;
    rt::Str<100> NEWSGROUPS;
};

// The header block of a news, forum or mixed file from `first`, with the overview record of the
// article or none. Returns the kind: 1 forum (a block that opens with "Subject:"), 2 mail, 3
// newsgroup (a Newsgroups line, or an overview record). The message id and the last reference
// take numbers from `counter`; a newsgroup takes what its lines lack from the overview record
// unless the ids differ. `linesCount` is the Lines header's number, `next` the first non-blank
// line behind the block.
std::uint8_t ParseHeaderBlock(qy::kit::MimeBody& body, ImportDbQueue& queue, LineQueue& lines,
                              const NewsIndexEntry* overview, std::uint32_t& linesCount,
                              std::uint32_t& counter, std::size_t& next, std::size_t first);

// Stores a sender (mode 2) or receiver (mode 1) text of a message of `kind` into NHR's fields. A
// mail's sender decides MAILTYPE (OwnAddress 3); the owner then stands on the receiver's side of a
// received mail and on the sender's side of a sent one, with the mail database's name.
void ParseAddressLine(std::uint8_t mode, std::uint8_t kind, std::string_view text);

// ---------------------------------------------------------------------------------------------
// The import process (import_run.h drives it) and its readers.

// What the import window shows, process-wide: the file being converted and the database being
// written ("Temporary File" before and between them), and the four counters, all 0 at a start.
// Readers and the writer add to `skipped`.
struct ImportCountersGroup {
    std::uint32_t existing = 0;   // messages in the target table when it was opened
    std::uint32_t skipped = 0;    // messages passed over by a reader or found duplicate
    std::uint32_t converted = 0;  // staged records (NewHR's record count)
    std::uint32_t imported = 0;   // messages stored
};
extern ImportCountersGroup ImportCounters;
extern rt::Str<254> ImportFileField;
extern rt::Str<100> ImportTargetField;

// The reader of a file type, in the call form of its type. A reader parses, chooses each
// message's database through FindOrAddForum (5, 6) and appends staged records; the process owns
// the input file, the tables and the timer. `subState` is 199 at a file's first call, 171 in a
// first pass, 99 in the work calls, and 99 again at every return; `counter` is the import's next
// number; a raw reader leaves the byte position reached in `position`. Done is true at the end of
// the file (for the first call of a CompuServe 3.x file: not such a file). A work call that
// returns false having moved nothing (its position, the input file's record, the staged and the
// skipped counts) ends its file, so that a reader stuck on damaged input never holds the import.
// The process reads a dBase reader's record before each call; a capture file is read again from
// its first line after the first call.
struct ReaderEntry {
    // Multi-message raw files.
    std::function<bool(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter,
                       double& position)>
        raw;
    // Raw files whose kind (1 forum, 2 mail) the request gives.
    std::function<bool(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter,
                       std::uint8_t kind, double& position)>
        rawWithKind;
    // Capture (text-line) files, and the test that tells their kind (0 none, 1 forum, 2 mail).
    std::function<bool(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter,
                       std::uint8_t kind)>
        capture;
    std::function<std::uint8_t()> captureType;
    // One call per file.
    std::function<void(ImportDbQueue& queue, std::uint32_t& counter)> oneMessage;
    // One call per dBase record, read into the table's buffer by the process.
    std::function<void(ImportDbQueue& queue, std::uint32_t& counter)> record;
};

namespace qy::import {
// The reader of a file type named as ImpFileType names it (trailing blanks ignored, case
// counts); nullptr when the type has no reader yet or is unknown.
const ReaderEntry* Reader(std::string_view fileType);
// True when the type's reader has landed, so that the wizard may offer an import of it.
bool ReaderLanded(std::string_view fileType);
// Puts `entry` in the type's place and returns what was there (tests plug in their readers).
ReaderEntry PlugReader(std::string_view fileType, ReaderEntry entry);
}  // namespace qy::import

// The reader of "Unix Mail", "Becky Mail" and "Agent Mail" files: Internet mails one after the
// other, with or without mbox "From " separator lines; one message per work call.
bool ImpUnixMail(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);

// The readers of dBase/FoxPro message tables, one record per call (read by the process into the
// table's buffer): CISCOMM's forum (CCO) or mail (CMA) table as ImpTargetKind says, NavCIS's HRE
// table (`version` 62 for 1.6x, 76 for 1.7x), OUI's table. Each stages at most one message or
// counts it as skipped.
void ImpCISCOMM(ImportDbQueue& queue, std::uint32_t& counter);
void ImpNavCIS(std::int32_t version, ImportDbQueue& queue, std::uint32_t& counter);
void ImpOUI(ImportDbQueue& queue, std::uint32_t& counter);
// The text (at most 60 characters) without one trailing CR LF.
std::string TrimCrLf(std::string_view text);

// The kind of the open capture file of the type named (OzWin, OzCIS, TAPCIS, AUTOSIG, NavCIS
// Save): 1 forum, 2 mail, 0 none. Reads from the first line and leaves the file anywhere.
std::uint8_t ImpCaptureType(std::string_view typeName);
// The capture-file reader of the OzWin, OzCIS, TAPCIS and AUTOSIG types (ImpFileType names it):
// sub-state 199 starts a file; each work call stages the messages of up to 2,500 queued rows,
// `kind` as ImpCaptureType gave it. True at the file's end.
bool ImpCapture(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, std::uint8_t kind);
// The reader of "VirtualAccess", "Agent News" and "Unix News" export files: messages opened by
// separator lines, forum, mail or newsgroup as their header blocks say; each work call stages one
// message more than the last, up to the import's messages-per-call setting.
bool ImpNewsFile(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);

// The reader of "IE News" and "Outlook Express News" files: newsgroup articles apart by NUL runs,
// found at their binary index entries or header lines; sliced as ImpNewsFile.
bool ImpIENews(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);
// What starts at the first of `bytes` (the bytes from a position on, as far as the file goes):
// mode 1 gives 1 for an index entry (0xBC, and "<" 22 bytes on), 2 for a header line ("From:",
// "Date:", or "Newsg", "Subje" or "Messa" with a ":" within the next 50 bytes), else 0; mode 2
// gives 1 for an index entry only, else 0.
std::uint8_t ClassifyNewsStart(std::uint8_t mode, std::string_view bytes);

// The reader of "Eudora" mailboxes; sliced as ImpNewsFile. Every message is a mail of the owner's
// mail database, sent when it has no Date line.
bool ImpEudora(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);
// The 1-based offsets of the mails that the table of contents of the open mailbox (FileTmpName,
// its extension replaced by "TOC") lists, sorted; empty without one.
void ReadEudoraToc(std::vector<std::int64_t>& offsets);
// The header lines of one Eudora mail from `first` (its separator line) into NHR: sender,
// receiver, subject, date and time, and MAILTYPE (1 received with a Date line, 2 sent without).
// `contentKind` 0 plain, 1 HTML or multipart/alternative, 2 enriched; `firstBody` the line after
// the blank line (the queue's size without one). Always true.
bool ParseEudoraHeaders(unsigned char& contentKind, LineQueue& lines, std::size_t first,
                        std::size_t& firstBody);
// The reader of "NavCIS Save format" files (forum messages or mails under labelled line blocks),
// and the test of such a file's kind: 1 forum, 2 mail, 0 neither.
bool ImpNavSave(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, std::uint8_t kind);
std::uint8_t NavSaveType();

// The reader of "GoldenCompass" message files, read as forum messages (kind 1, into ImpTargetName)
// or as mails (kind 2).
bool ImpGoldenCompass(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, std::uint8_t kind,
                      double& position);

// The reader of the "WinCIM", "DOSCIM" and "CSNav" message files, one call a file: a mail, a forum
// message or a forum thread. True when the file was read to its end.
bool ImpCimFile(ImportDbQueue& queue, std::uint32_t& counter);

// The reader of the "CompuServe 3.x" filing cabinet: sub-state 199 tests the file (true: not a
// filing cabinet), 171 lists its objects a slice at a time (true when done), 99 decodes them.
bool ImpCS3(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);

// The reader of "IE Mail" and "Outlook Express Mail" files (messages separated by 7F 00 7F) and of
// "Netscape Mail" files (messages beginning at "From - "): one message per work call.
bool ImpMailbox(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);

// The reader of "Pegasus" folders: mails each ended by 1A behind a line end; one per work call.
bool ImpPegasus(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);

// The reader of "Netscape News" files: news articles separated by NUL runs, each a newsgroup
// message; a work call stages as many as its number within the file, at most SpeedVal(3, 31).
bool ImpNetscapeNews(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter,
                     double& position);

// The reader of "Gravity" files: news articles one after the other without separators, each
// beginning at a header block of From, Date, Subject, Newsgroups and Message-ID; one per work call.
bool ImpGravity(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position);

// The import process of the current request (import_request.h): the window that converts the
// input files and stores their messages. The Import Wizard starts it on a thread of its own
// (rt::start(ImportIt, 50'000)) when no "ImportIt" is registered, and posts EVENT::BringToFront
// to the running one otherwise. It takes GlobalRequest (the NavCIS version) and clears it. At a
// normal end it sends the close request to "ImportMeny"; when it stops early (Abort, a close
// request, a refused type, a write error) it posts EVENT::WorkerDone there instead.
void ImportIt();
