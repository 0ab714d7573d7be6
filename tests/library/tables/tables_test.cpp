// The record layouts, keys and catalogue of every table, and the keys at work: records written in
// scrambled order through the real drivers into a temporary directory and walked back.

#include "library/tables/tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library/tables/catalogue.h"
#include "runtime/core/date.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using rt::DriverKind;
using rt::FieldType;

// ---------------------------------------------------------------------------------------------
// The catalogue: what the table manager relies on.

TEST(Catalogue, NumbersAscendAndEachFindsItsRow) {
    // This overload lists the whole catalogue; the one that takes a number, used below, returns a
    // pointer to one row, or null when the number has no row.
    const auto rows = TableCatalogue();
    ASSERT_FALSE(rows.empty());
    // Starting from 0 makes the first number at least 1, and the strict comparison against the
    // previous number rules out duplicates as well as disorder.
    int last = 0;
    for (const TableEntry& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_GT(row.number, last) << "ascending and unique";
        EXPECT_LE(row.number, 43);
        // Addresses are compared, so the lookup has to return the very element the listing
        // iterates and not an equal copy. That is also why the loop binds each row by reference: a
        // copied row would have an address of its own.
        EXPECT_EQ(TableCatalogue(row.number), &row);
        last = row.number;
    }
    // The ascending check accepts gaps, so absent numbers are asked for here: below the first row,
    // inside the two gaps 14 to 16 and 36 to 38, and above the upper limit of 43. A number that is
    // added to the catalogue later must be taken out of this list.
    for (int n : {-1, 0, 14, 15, 16, 36, 37, 38, 44, 255}) EXPECT_EQ(TableCatalogue(n), nullptr) << n;
}

// Rows fall into two kinds. Those in the Src directory have no fixed name, and the others must
// have exactly the name that can be built from their number and driver.
TEST(Catalogue, FileNamesFollowTheNumberAndTheFormat) {
    for (const TableEntry& row : TableCatalogue()) {
        SCOPED_TRACE(row.name);
        if (row.dir == TableDir::Src) {
            // Another program's file, named by FileTmpName.
            EXPECT_EQ(row.fileName, nullptr);
            // The Keyed and Fixed formats are kept for the rows with a built name, so a Src row
            // has to use some other driver.
            EXPECT_NE(row.driver, DriverKind::Keyed);
            EXPECT_NE(row.driver, DriverKind::Fixed);
            continue;
        }
        // A name takes 10 characters and the terminator, for example IDX007.TPS, so 16 bytes are
        // enough; the catalogue test above limits the number to 43.
        char expected[16];
        // The number is padded with zeros to three digits: number 7 gives IDX007.DAT with the
        // Fixed driver and IDX007.TPS otherwise.
        std::snprintf(expected, sizeof expected, "IDX%03d.%s", row.number,
                      row.driver == DriverKind::Fixed ? "DAT" : "TPS");
        ASSERT_NE(row.fileName, nullptr);
        EXPECT_STREQ(row.fileName, expected);
        // The name built above gives TPS to whatever is not Fixed, so a row with a third driver
        // could still match by name. This check is what excludes it.
        EXPECT_TRUE(row.driver == DriverKind::Keyed || row.driver == DriverKind::Fixed);
    }
}

// The catalogue repeats the driver, record size and prefix that the table object knows from its
// own definition. Both copies have to agree, so a change to a table's record must be carried over
// to its row.
TEST(Catalogue, EachRowIsItsTablesDefinition) {
    for (const TableEntry& row : TableCatalogue()) {
        SCOPED_TRACE(row.name);
        // A fatal check, because the lines after it go through the pointer.
        ASSERT_NE(row.file, nullptr);
        EXPECT_EQ(row.file->driver(), row.driver);
        EXPECT_EQ(row.file->def().size(), row.recordSize);
        EXPECT_EQ(row.file->def().prefix(), row.prefix);
        // Only the keyed format stores a table encrypted.
        if (row.password != OwnerPassword::None) {
            EXPECT_EQ(row.driver, DriverKind::Keyed);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Layouts: every field in stored order with its type and width ("S40" a 40-character string,
// "UL" ULONG, "G50" a group, "x10" an array, "->COL" the outside column), then the memos.

std::string typeCode(const rt::FieldDef& f) {
    // Only strings, groups and decimals carry their size in the code, since their width varies
    // from field to field; for the other types the letter alone stands for the width. There is no
    // default label, so a compiler can warn when a new field type is not handled.
    switch (f.type) {
        case FieldType::Byte:
            return "B";
        case FieldType::Short:
            return "SH";
        case FieldType::UShort:
            return "US";
        case FieldType::Long:
            return "L";
        case FieldType::ULong:
            return "UL";
        case FieldType::Real:
            return "R";
        case FieldType::Decimal:
            return "DEC" + std::to_string(f.size);
        case FieldType::String:
            return "S" + std::to_string(f.size);
        case FieldType::CString:
            return "C" + std::to_string(f.size);
        case FieldType::Date:
            return "D";
        case FieldType::Time:
            return "T";
        case FieldType::Group:
            return "G" + std::to_string(f.size);
    }
    // Reached only by a value that none of the cases handles. The question mark matches none of
    // the expected layouts, so such a field makes the comparison fail instead of passing
    // unnoticed.
    return "?";
}

// Turns a record definition into one line of text, so that a single comparison covers names,
// types, widths, array counts, outside columns and their order, and a failure prints both layouts
// side by side.
std::string describe(const rt::RecordDef& def) {
    std::string out;
    for (const rt::FieldDef& f : def.fields()) {
        if (!out.empty()) out += ", ";
        out += f.name + " " + typeCode(f);
        // The size in the type code is that of one element, so ten addresses of 60 characters read
        // S60x10 and not S600. A plain field has a count of 1 and gets no suffix.
        if (f.count > 1) out += "x" + std::to_string(f.count);
        // Present where the column in the outside file is named differently from the field:
        // MSG_TEXT_PTR takes its value from the column MSG_TEXT and reads "MSG_TEXT_PTR
        // L->MSG_TEXT".
        if (!f.external.empty()) out += "->" + f.external;
    }
    // The separator is written without a test because the memos follow at least one field in the
    // tables listed here. MsgText therefore ends in ", memo MsgText 64000".
    for (const rt::MemoDef& m : def.memos()) out += ", memo " + m.name + " " + std::to_string(m.capacity);
    return out;
}

// Pairs a table with the exact text that describe() must produce for it, down to the commas and
// spaces.
struct LayoutRow {
    rt::File* file;
    const char* layout;
};

// This list has two uses: the layout test compares the texts, and the key test walks it to find
// tables that have more keys than expected. A table left out here gets neither check. The order of
// the rows does not matter, but the order of the fields within a text does.
const LayoutRow kLayouts[] = {
    {&Codes, "TYPE B, INDEX S40, ID UL, COUNT UL, DATE L, TIME L, CHARCASE B, WORDONLY B"},
    {&Forums,
     "ID UL, DESCRIPTION S100, DIRNUMBER UL, TYPE B, NOIMPORT B, MSGCOUNT UL, COUNTFLAG B, DUMMY B, "
     "CREATED L, LOWDATE L, MAILADDRESS S60, PERSONID UL, ALTADDRESS S60x10, LASTMSGID UL, "
     "RECSLASTTIME UL, WORDLISTINDEXNEEDSUPDATE L, INDEXTYPE B"},
    {&MsgNmbr,
     "MSGNUMBER UL, SECSYSID UL, REFNUMBER UL, THREADNUMBER UL, THREADALPHA S10, FROMID UL, "
     "FROMALPHA S10, TOID UL, TOALPHA S10, DATE L, DUMMY B, FG B"},
    {&MsgText, "MSGNUMBER UL, DATE L, TIME L, memo MsgText 64000"},
    {&Person,
     "PERSONID UL, PERSONSTRING S100, LASTNAME S25, FIRSTNAME S25, ADDRESS S60, FROMCOUNT UL, "
     "TOCOUNT UL, LASTDATE L, DUMMY B"},
    {&Sections, "SECTIONNUMBER B, SECSYSID UL, DESCRIPTION S30, MSGCOUNT UL, DUMMY B"},
    {&Threads, "THREADNUMBER UL, SECSYSID UL, HEADING G50, ALPHA S10, BETA S40, MSGCOUNT UL, DUMMY B"},
    {&Control, "ID B, NEXTNUMBER UL, CTLGROUP G200, CTLFIELD Bx200"},
    {&SIndex, "ID UL, MSGNUMBER UL"},
    {&NewHR,
     "INTERNAL UL, MSGNUMBER UL, REFNUMBER UL, FOR_DESCRIPTION S100, SECTIONNUMBER B, "
     "SEC_DESCRIPTION S30, HEADING S100, S_CISADRESS S60, S_NAME S60, R_CISADRESS S60, R_NAME S60, "
     "DUMMY B, DATE L, TIME L, MAILTYPE B, RECIPTYPE S2, IMPDATE L, IMPTIME L, memo MSGTEXT 64000"},
    {&HREFile,
     "IS_MAIL S1, FORUM_NAME S20, INTERNAL R, SEC_NUMBER R, SEC_NAME S20, SUBJECT S60, SEND_ID S60, "
     "FROMNET R, SEND_NAME S40, RECV_ID S60, RECV_NAME S40, MSG_NUMBER R, MSG_PARENT R, RECEIVED S1, "
     "IS_PRIVATE S1, REPLIED S1, SAVED S1, REPLIES S1, RECEIPT S1, BINARY S1, DL S1, BFILENAME S128, "
     "KEEP S1, IS_DELETE S1, MSG_DATE S10, MSG_TIME S10, TIME_ZONE S5, MSG_TEXT_PTR L->MSG_TEXT, "
     "IS_NAVCIS S1, NAV_CODES_PTR L->NAV_CODES, SESSION R, REC_DATE S8, REC_TIME S8, GROUP_CNT R, "
     "GROUP_LIST_PTR L->GROUP_LIST, memo MSG_TEXT 65280, memo NAV_CODES 65280, memo GROUP_LIST 65280"},
    {&DOSFile, "CHAR S10000"},
    {&Mail,
     "DATE L, TIME L, SUBJECT S50, MAILID UL, FROMID UL, FROMALPHA S10, TOID UL, TOALPHA S10, "
     "PAIRID UL, PAIRALPHA S25, RECIPTYPE S2, CCR B, DUMMY B, FG B"},
    {&CCRFile, "MAILID UL, R_NAME S40, R_CISADRESS S60, RECIPTYPE S2"},
    {&SaveFile, "FORUMNUMBER UL, MSGNUMBER UL"},
    {&CCTFile, "MAILID UL, R_NAME S40, R_CISADRESS S60, RECIPTYPE S2"},
    {&CCOFile,
     "MSG_NUMBER S10, MSG_DATE D, MSG_TIME S5, MSG_SUBJEC S24, MSG_SENDER S25, MSG_SENDID S11, "
     "MSG_RECVR S25, MSG_RECVID S11, MSG_PARENT S10, MSG_NXTSIB R, MSG_FSTCHD R, MSG_THRDID R, "
     "MSG_SECTNO S2, MSG_SECT S20, MSG_TEXT_PTR L->MSG_TEXT, MSG_FLAGS S2, MSG_SEQ R, MSG_ISFROM S1, "
     "MSG_ISTO S1, MSG_TAGGED S1, MSG_MARKED S1, MSG_UNREAD S1, MSG_ISROOT S1, memo MSG_TEXT 65280"},
    {&CMAFile,
     "MSG_NUMBER S10, MSG_DATE D, MSG_TIME S5, MSG_SUBJEC S40, MSG_SENDER S25, "
     "MSG_SENDID_PTR L->MSG_SENDID, MSG_RECVR S25, MSG_RECVID_PTR L->MSG_RECVID, MSG_PARENT S10, "
     "MSG_TEXT_PTR L->MSG_TEXT, MSG_FLAGS S2, MSG_SEQ R, MSG_ISFROM S1, MSG_ISTO S1, MSG_TAGGED S1, "
     "MSG_MARKED S1, MSG_UNREAD S1, memo MSG_SENDID 65280, memo MSG_RECVID 65280, memo MSG_TEXT 65280"},
    {&DbRef, "TYPE B, DESCRIPTION S100, PERSONID L, MAILADDRESS S60, ALTADDRESS S60x10"},
    {&PLINK, "PERSONSTRING S100, PERSONID UL"},
    {&TempID, "IDSTRING S60, MSGNUMBER UL"},
    {&MsgString, "IDSTRING S60, MSGNUMBER UL"},
    {&Task,
     "ID UL, DESCRIPTION S50, RUNNOWDATE L, RUNNOWTIME L, RUNNEXTDATE L, RUNNEXTTIME L, "
     "LASTRUNDATE L, LASTRUNTIME L, DAILYREPEAT G7, DAYS Bx7, MONTHLYREPEAT G5, MONTHDAYS Bx5, "
     "DODUPELIM B, DOPURGE B, DOCOUNT B, DOINDEX B, RESULTCODE B, ACTIVE B"},
    {&BatchFile, "ID UL, FILESPEC S100"},
    {&WordList, "WORDID L, THEWORD S40, WORDCOUNT L"},
    {&MasIdx, "SYSID UL, WORDID UL"},
    {&StopWords, "THEWORD S40"},
    {&TOCFile, "CHAR S10000"},
    {&Search, "ID UL"},
    {&Purge, "SYSID L, WORDID L"},
    {&Batch,
     "ID UL, TYPE UL, DESCRIPTION S50, DATABASE UL, FILETYPE B, IMPPATH S100, SELMETHOD B, "
     "MAILBOX UL, MAILMSG B, FORUMMSG B, NEWSGROUPMSG B, MSGFILTER B, ALLOWREIMP B, MAILTOPIC UL"},
    {&TaskBatch, "TASKID UL, BATCHID UL, EVENTTIME L, RESULTCODE B"},
    {&WordSets, "SETNAME S40, ID B, STARTWORD B, INWORD B, ENDWORD B"},
    {&OUIFile,
     "IDENTIFIER S10, INSTANCE R, READ S1, MSG_NUMBER S40, MSG_PARENT S40, ID_TOPMOST S40, "
     "SECT_NUMB R, SECT_NAME S20, SUBJECT S80, SESSION R, REPLIES S1, PARENT S1, REPLY_NUM R, KEEP S1, "
     "DELETE S1, MSG_DATE D, MSG_TIME S14, MSG_ZONE S5, RECV_DATE D, RECV_TIME S14, STATUS R, "
     "NETWORK S5, EXTRA R, RECV_IDPAR S10, RECV_ID_PTR L->RECV_ID, SEND_IDPAR S10, "
     "SEND_ID_PTR L->SEND_ID, MSG_BODY_PTR L->MSG_BODY, MSG_EXTRA_PTR L->MSG_EXTRA, "
     "MSG_ATTACH_PTR L->MSG_ATTACH, memo RECV_ID 65280, memo SEND_ID 65280, memo MSG_BODY 65280, "
     "memo MSG_EXTRA 65280, memo MSG_ATTACH 65280"},
    {&TaskLog,
     "TASKLOGID UL, TASKID UL, DATESTARTED L, DATEFINISHED L, TIMESTARTED L, TIMEFINISHED L, "
     "RESULTCODE B"},
    {&TaskLogItem,
     "TASKLOGID UL, TYPE UL, BATCHID UL, DATESTARTED L, DATEFINISHED L, TIMESTARTED L, "
     "TIMEFINISHED L, RESULTCODE B"},
    {&Neo, "ID UL, NEOGROUP G100, NEOFIELD Bx100"},
    {&ASCFile, "LINE S64000"},
    {&EXPFile, "LINE S64000"},
};

// Because the fields are compared in stored order, swapping two of them fails even when their
// types and widths are the same. The checks are not fatal, so one run reports every table that
// differs.
TEST(Layouts, EveryFieldHasItsTypeAndWidthInStoredOrder) {
    for (const LayoutRow& row : kLayouts) {
        SCOPED_TRACE(row.file->def().prefix());
        EXPECT_EQ(describe(row.file->def()), row.layout);
    }
}

// Groups and the fields over them are one set of bytes; a new thread's buffers start cleared.
TEST(Layouts, OverlaidFieldsShareTheirGroupsBytes) {
    // HEADING is a group of 50 bytes with ALPHA over the first 10 and BETA over the other 40.
    // "Subject 12" is exactly 10 characters long, so the text divides right after it.
    THR.HEADING = "Subject 12an overlaid heading";
    EXPECT_EQ(THR.ALPHA, "Subject 12");
    EXPECT_EQ(THR.BETA, "an overlaid heading");
    // The new value is shorter than the old one. HEADING then ends in "rest", which shows that an
    // assignment also blanks the remainder of the field and leaves nothing of "an overlaid
    // heading" behind.
    THR.BETA = "rest";
    EXPECT_EQ(THR.HEADING, "Subject 12rest");
    // A copied buffer must have its overlays on its own bytes. If the copy's ALPHA still referred
    // to the original, the next assignment would change THR, which the last check of this group
    // would catch.
    ThreadsBuffer copy = THR;
    copy.ALPHA = "other";
    // "other" has five characters and ALPHA has ten, so five spaces stand before the text that
    // BETA holds.
    EXPECT_EQ(copy.HEADING, "other     rest");
    EXPECT_EQ(THR.ALPHA, "Subject 12");

    // Two letters go into a group of 200 bytes, and the array over it sees the padding: element 2
    // is a space, not zero.
    CTL.CTLGROUP = "AB";
    EXPECT_EQ(CTL.CTLFIELD[0], 'A');
    EXPECT_EQ(CTL.CTLFIELD[2], ' ');
    // The overlay is also checked in the other direction: a number stored in the last of the seven
    // day bytes must appear as the seventh character of the group.
    TAS.DAYS[6] = 1;
    EXPECT_EQ(TAS.DAILYREPEAT.view()[6], '\1');
    NEO.NEOGROUP = "text";
    EXPECT_EQ(NEO.NEOFIELD[3], 't');

    // The buffers exist once per thread, so this thread must not see the values the test has just
    // put into THR, CTL and TAS. Text fields have to start blank and the byte arrays at zero,
    // unlike the spaces that a short assignment to the group leaves in them.
    std::thread([] {
        EXPECT_TRUE(THR.HEADING.blank());
        EXPECT_TRUE(THR.ALPHA.blank() && THR.BETA.blank());
        EXPECT_EQ(THR.THREADNUMBER, 0u);
        for (std::uint8_t b : CTL.CTLFIELD) EXPECT_EQ(b, 0);
        for (std::uint8_t b : TAS.DAYS) EXPECT_EQ(b, 0);
        // The join must follow at once, because destroying a std::thread that is still joinable
        // ends the program. It also means the checks made in the new thread are finished before
        // the test returns.
        EXPECT_TRUE(TXT.MsgText.blank());
    }).join();
}

// ---------------------------------------------------------------------------------------------
// Keys: components in order ("-" descending), unique or with duplicates, with or without case.

constexpr bool kUnique = true, kDup = false, kNoCase = true, kCase = false;

// The expected definition of one key. The component text has the form that componentsOf() builds,
// with commas but no spaces between the names.
struct KeyRow {
    rt::File* file;
    std::size_t index;  // the buffer's key constant
    const char* name;
    const char* components;
    bool unique;
    bool noCase;
};

// Rows of the same table must stand in the order of its key constants, because the test takes the
// number of earlier rows for that table as the expected index. TypeKey is the fourth row for
// Forums, so its constant has to be 3. A new key therefore goes behind the existing rows of its
// table, or the constants after it have to move too.
const KeyRow kKeys[] = {
    {&Codes, CodesBuffer::ClassKey, "ClassKey", "TYPE,INDEX", kUnique, kNoCase},
    {&Forums, ForumsBuffer::ForumKey, "ForumKey", "ID", kUnique, kCase},
    {&Forums, ForumsBuffer::AlphaKey, "AlphaKey", "DESCRIPTION", kUnique, kNoCase},
    {&Forums, ForumsBuffer::DirKey, "DirKey", "DIRNUMBER", kUnique, kCase},
    {&Forums, ForumsBuffer::TypeKey, "TypeKey", "TYPE", kDup, kCase},
    {&MsgNmbr, MsgNmbrBuffer::IdKey, "IdKey", "-MSGNUMBER", kUnique, kCase},
    {&MsgNmbr, MsgNmbrBuffer::Threadkey, "Threadkey", "THREADALPHA,THREADNUMBER,MSGNUMBER", kDup, kNoCase},
    {&MsgNmbr, MsgNmbrBuffer::SECkey, "SECkey", "SECSYSID,THREADALPHA,THREADNUMBER,MSGNUMBER", kDup, kNoCase},
    {&MsgNmbr, MsgNmbrBuffer::FromKey, "FromKey", "FROMALPHA,FROMID,-MSGNUMBER", kDup, kNoCase},
    {&MsgNmbr, MsgNmbrBuffer::ToKey, "ToKey", "TOALPHA,TOID,-MSGNUMBER", kDup, kNoCase},
    {&MsgNmbr, MsgNmbrBuffer::DateKey, "DateKey", "-DATE,-MSGNUMBER", kDup, kCase},
    {&MsgNmbr, MsgNmbrBuffer::StatusKey, "StatusKey", "DUMMY", kDup, kCase},
    {&MsgText, MsgTextBuffer::IdKey, "IdKey", "MSGNUMBER", kUnique, kCase},
    {&MsgText, MsgTextBuffer::DateKey, "DateKey", "DATE", kDup, kCase},
    {&Person, PersonBuffer::PersonKey, "PersonKey", "PERSONID", kUnique, kCase},
    {&Person, PersonBuffer::StringKey, "StringKey", "PERSONSTRING", kUnique, kNoCase},
    {&Person, PersonBuffer::AddressKey, "AddressKey", "ADDRESS", kDup, kNoCase},
    {&Person, PersonBuffer::NameKey, "NameKey", "LASTNAME,FIRSTNAME", kDup, kNoCase},
    {&Sections, SectionsBuffer::SysIdKey, "SysIdKey", "SECSYSID", kUnique, kCase},
    {&Sections, SectionsBuffer::SectionKey, "SectionKey", "SECTIONNUMBER", kDup, kCase},
    {&Threads, ThreadsBuffer::ThreadKey, "ThreadKey", "THREADNUMBER", kUnique, kCase},
    {&Threads, ThreadsBuffer::SecKey, "SecKey", "SECSYSID,ALPHA", kDup, kNoCase},
    {&Threads, ThreadsBuffer::AlphaKey, "AlphaKey", "ALPHA", kDup, kNoCase},
    {&Threads, ThreadsBuffer::StatusKey, "StatusKey", "DUMMY", kDup, kCase},
    {&Control, ControlBuffer::IdKey, "IdKey", "ID", kUnique, kCase},
    {&SIndex, SIndexBuffer::IdKey, "IdKey", "ID,-MSGNUMBER", kUnique, kCase},
    {&SIndex, SIndexBuffer::MsgKey, "MsgKey", "MSGNUMBER", kDup, kCase},
    {&NewHR, NewHRBuffer::MSGKEY, "MSGKEY", "INTERNAL,MSGNUMBER", kUnique, kCase},
    {&Mail, MailBuffer::IdKey, "IdKey", "-MAILID", kUnique, kCase},
    {&Mail, MailBuffer::DateKey, "DateKey", "-DATE,-TIME,-MAILID", kDup, kCase},
    {&Mail, MailBuffer::PairKey, "PairKey", "PAIRALPHA,PAIRID,-DATE,-TIME,-MAILID", kDup, kNoCase},
    {&Mail, MailBuffer::FromKey, "FromKey", "FROMALPHA,FROMID,-DATE,-TIME,-MAILID", kDup, kNoCase},
    {&Mail, MailBuffer::ToKey, "ToKey", "TOALPHA,TOID,-DATE,-TIME,-MAILID", kDup, kNoCase},
    {&Mail, MailBuffer::SubjectKey, "SubjectKey", "SUBJECT,-DATE,-TIME,-MAILID", kDup, kNoCase},
    {&Mail, MailBuffer::StatusKey, "StatusKey", "DUMMY", kDup, kCase},
    {&CCRFile, CCRBuffer::IdKey, "IdKey", "MAILID,R_CISADRESS,R_NAME", kUnique, kNoCase},
    {&SaveFile, SaveFileBuffer::IDKEY, "IDKEY", "FORUMNUMBER,MSGNUMBER", kUnique, kCase},
    {&CCTFile, CCTBuffer::IDKEY, "IDKEY", "MAILID,R_CISADRESS,R_NAME", kUnique, kNoCase},
    {&PLINK, PLINKBuffer::StringKey, "StringKey", "PERSONSTRING", kUnique, kNoCase},
    {&PLINK, PLINKBuffer::PersonKey, "PersonKey", "PERSONID", kDup, kCase},
    {&TempID, TempIDBuffer::IDKEY, "IDKEY", "MSGNUMBER", kUnique, kCase},
    {&MsgString, MsgStringBuffer::IDStringKey, "IDStringKey", "IDSTRING", kUnique, kNoCase},
    {&MsgString, MsgStringBuffer::IDKey, "IDKey", "MSGNUMBER", kUnique, kCase},
    {&Task, TaskBuffer::IDKEY, "IDKEY", "ID", kUnique, kCase},
    {&BatchFile, BatchFileBuffer::IDKEY, "IDKEY", "ID,FILESPEC", kUnique, kNoCase},
    {&WordList, WordListBuffer::by_WordId, "by_WordId", "WORDID", kUnique, kCase},
    {&WordList, WordListBuffer::by_theWord, "by_theWord", "THEWORD", kUnique, kNoCase},
    {&WordList, WordListBuffer::by_WordCount, "by_WordCount", "WORDCOUNT", kDup, kCase},
    {&MasIdx, MasIdxBuffer::by_SysID, "by_SysID", "SYSID,WORDID", kUnique, kCase},
    {&MasIdx, MasIdxBuffer::by_WordId, "by_WordId", "WORDID", kDup, kCase},
    {&StopWords, StopWordsBuffer::BY_THEWORD, "BY_THEWORD", "THEWORD", kUnique, kNoCase},
    {&Search, SearchBuffer::IdKey, "IdKey", "-ID", kUnique, kCase},
    {&Batch, BatchBuffer::IDKEY, "IDKEY", "ID", kUnique, kCase},
    {&Batch, BatchBuffer::TYPEKEY, "TYPEKEY", "TYPE", kDup, kCase},
    {&TaskBatch, TaskBatchBuffer::TASKKEY, "TASKKEY", "TASKID,BATCHID", kUnique, kCase},
    {&TaskBatch, TaskBatchBuffer::BATCHKEY, "BATCHKEY", "BATCHID", kDup, kCase},
    {&WordSets, WordSetsBuffer::BY_SETNAME, "BY_SETNAME", "SETNAME,ID", kUnique, kNoCase},
    {&TaskLog, TaskLogBuffer::IDKEY, "IDKEY", "TASKLOGID", kUnique, kCase},
    {&TaskLog, TaskLogBuffer::BYTASK, "BYTASK", "TASKID,TASKLOGID", kUnique, kCase},
    {&TaskLogItem, TaskLogItemBuffer::IDKEY, "IDKEY", "TASKLOGID,TYPE,DATESTARTED,TIMESTARTED", kUnique,
     kCase},
    {&Neo, NeoBuffer::IDKey, "IDKey", "ID", kUnique, kCase},
};

// A key component holds only a field number and a direction, so the names are looked up in the
// record definition the key belongs to. The DateKey of Mail becomes "-DATE,-TIME,-MAILID".
std::string componentsOf(const rt::RecordDef& def, const rt::KeyDef& key) {
    std::string out;
    for (const rt::KeyComponent& c : key.components) {
        if (!out.empty()) out += ",";
        out += (c.descending ? "-" : "") + def.fields()[c.field].name;
    }
    return out;
}

TEST(Keys, EveryTableHasItsKeysInOrder) {
    // Counts the rows met so far for each table. Looking up a table that has no entry yet creates
    // one at zero, and both uses below depend on that.
    std::map<const rt::File*, std::size_t> listed;
    for (const KeyRow& row : kKeys) {
        const rt::RecordDef& def = row.file->def();
        SCOPED_TRACE(def.prefix() + ":" + row.name);
        // Has to be fatal, as the index is used on the key list in the next step.
        ASSERT_LT(row.index, def.keys().size());
        const rt::KeyDef& key = def.keys()[row.index];
        EXPECT_EQ(key.name, row.name);
        EXPECT_EQ(componentsOf(def, key), row.components);
        EXPECT_EQ(key.unique, row.unique);
        EXPECT_EQ(key.noCase, row.noCase);
        // The count before the increment is compared: the first row of a table must have index 0,
        // the second 1, and so on. This finds a key that is listed twice or skipped, and leaves
        // the total in the map for the loop below.
        EXPECT_EQ(listed[row.file]++, row.index) << "keys out of order";
    }
    // No table has a key beyond those listed; the tables without keys have none.
    for (const LayoutRow& t : kLayouts) {
        // A table without rows in the key list, such as DOSFile, gets a zero from the map here and
        // so must have no keys at all.
        EXPECT_EQ(t.file->def().keys().size(), listed[t.file]) << t.file->def().prefix();
    }
}

// ---------------------------------------------------------------------------------------------
// The keys at work, through the real drivers.

// Records are written as "FIELD=value;FIELD=value", the first field naming the record.
void setField(const rt::RecordDef& def, void* record, std::string_view name, const std::string& value) {
    // An unknown name gives a negative index. The fatal check leaves only this function, so fill()
    // still goes on with the next item of the record.
    const int i = def.fieldIndex(name);
    ASSERT_GE(i, 0) << name;
    const rt::FieldDef& f = def.fields()[i];
    char* p = static_cast<char*>(record) + f.offset;
    // The bytes are copied because a field can start at any offset in the record, where writing
    // through a typed pointer might be misaligned. The size copied is that of the argument, so
    // each caller casts to exactly the width of the field; a wider type would overwrite the field
    // behind it.
    const auto put = [p](auto v) { std::memcpy(p, &v, sizeof v); };
    switch (f.type) {
        case FieldType::String:
        case FieldType::Group: {
            // A value longer than the field is cut, and a shorter one is padded with spaces as the
            // assignments to text fields do: "beta" in a field of 10 characters is followed by six
            // spaces. Without the padding the rest of the field would not compare as blank in a
            // key.
            const std::size_t n = std::min(value.size(), f.size);
            std::memcpy(p, value.data(), n);
            std::memset(p + n, ' ', f.size - n);
            break;
        }
        case FieldType::Byte:
            // The cast keeps the low eight bits, so test values for byte fields must lie between 0
            // and 255. Text that is not a number makes the conversion throw.
            put(static_cast<std::uint8_t>(std::stoul(value)));
            break;
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            // Dates and times are stored as signed 32-bit numbers, so test records give them as
            // plain numbers, such as DATE=72687, and not as calendar text.
            put(static_cast<std::int32_t>(std::stol(value)));
            break;
        case FieldType::ULong:
            // Parsed as unsigned because the records include message number 4000000000, which is
            // more than a signed 32-bit value can hold. Read as signed, it would sort below 1
            // instead of above 900.
            put(static_cast<std::uint32_t>(std::stoul(value)));
            break;
        default:
            // Types that no test record uses end up here, so a record that names such a field
            // fails with a message instead of leaving the field cleared.
            FAIL() << "no test values for field " << f.name;
    }
}

// For "MSGNUMBER=1;DATE=72687" this gives MSGNUMBER, the field whose value identifies the record
// when it is read back.
std::string firstFieldOf(std::string_view text) { return std::string(text.substr(0, text.find('='))); }

// Builds a whole record in a table's buffer from its text form. The buffer is cleared first, since
// it still holds the record before it and fields not named in the text would otherwise keep those
// values.
void fill(const rt::RecordDef& def, void* record, std::string_view text) {
    def.clear(record);
    while (!text.empty()) {
        // The last item has no semicolon after it; find() then returns npos, and the minimum turns
        // that into the end of the text.
        const auto end = std::min(text.find(';'), text.size());
        const std::string_view item = text.substr(0, end);
        const auto eq = item.find('=');
        // Only the first equals sign divides name and value. Items are stored from left to right,
        // and a group writes the bytes of the fields over it: HEADING=apple also gives ALPHA the
        // value "apple", which is how some Threads records set their sort name.
        setField(def, record, item.substr(0, eq), std::string(item.substr(eq + 1)));
        // Removing more than is left would be undefined, hence the minimum. With "ID=1;TYPE=2" the
        // first round removes 5 characters, and the second finds its end at 6, removes 6 rather
        // than 7, and leaves the text empty, which ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// The counterpart of setField() for reading back. The name must be a field of this definition,
// since the index is used as it comes.
std::string valueOf(const rt::RecordDef& def, const void* record, std::string_view name) {
    const int i = def.fieldIndex(name);
    const rt::FieldDef& f = def.fields()[i];
    if (f.type == FieldType::String) return def.textOf(record, i);
    // The cast gives whole-number text without decimals and has room for unsigned 32-bit values,
    // so message number 4000000000 reads back as "4000000000".
    return std::to_string(static_cast<long long>(def.numberOf(record, i)));
}

using BufferOf = void* (*)();

// Gives a test a directory of its own and closes the tables it has opened. The table objects are
// globals that outlive the test, so one left open would carry its state into the next.
class TableFiles : public ::testing::Test {
  protected:
    void TearDown() override {
        // This also runs when a fatal check has left a test before its own close. A table used by
        // several cases is listed several times and may be closed already, so close() is called
        // here on closed tables too.
        for (rt::File* f : opened_) f->close();
    }

    // The table created empty under a fresh name and opened for writing.
    void createAndOpen(rt::File& file, std::string_view ext) {
        // Many cases use the same global table object, so whatever it still has open is closed
        // before it is given another name.
        file.close();
        // The counter gives t1.TPS, t2.TPS and so on, so a case never meets records that an
        // earlier case wrote to the same table.
        file.setName(dir_ + "/t" + std::to_string(++files_) + std::string(ext));
        file.create();
        // A failure here returns from this helper only. The calling test goes on and meets the
        // consequences in its own error checks.
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText() << " " << file.fileErrorText();
        file.open(rt::access::kReadWriteDenyNone);
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText() << " " << file.fileErrorText();
        // Noted only after a successful open. DbRef is opened a second time without being added
        // again, which works because the pointer is already in the list.
        opened_.push_back(&file);
    }

    // Must stay ahead of dir_: members are initialised in the order of their declaration, and dir_
    // takes its path from this object. The scratch directory is also destroyed after TearDown()
    // has closed the tables in it.
    testsupport::ScratchDir scratch_{"tables"};
    std::string dir_ = scratch_.path();
    int files_ = 0;
    std::vector<rt::File*> opened_;
};

// One walk through one key. The records must all begin with the same field, because the name of
// that field is taken from the first record and then used to read back the others.
struct OrderCase {
    const char* name;
    rt::File* file;
    BufferOf buffer;
    std::size_t key;
    std::vector<const char*> records;  // in the order they are added
    std::vector<const char*> order;    // the first field of each record, in key order
};

// The calling thread's buffer: a thread_local has no constant address, so each is named in a lambda.
#define QY_BUF(b) [] { return static_cast<void*>(&(b)); }

// Some records carry fields that the tested key does not use, because the table's other unique
// keys apply as well. The Person cases by address and by name give each record its own
// PERSONSTRING, and the Forums case gives each its own DIRNUMBER; left blank or zero, the second
// record would be refused as a duplicate. Records are listed out of key order, so a walk in the
// order of adding fails.
const OrderCase kOrders[] = {
    {"MsgNmbr IdKey: highest number first",
     &MsgNmbr,
     QY_BUF(MSG),
     MsgNmbrBuffer::IdKey,
     {"MSGNUMBER=5", "MSGNUMBER=4000000000", "MSGNUMBER=1", "MSGNUMBER=900"},
     {"4000000000", "900", "5", "1"}},
    {"MsgNmbr Threadkey: by thread name without case, number, message",
     &MsgNmbr,
     QY_BUF(MSG),
     MsgNmbrBuffer::Threadkey,
     {"MSGNUMBER=1;THREADALPHA=beta;THREADNUMBER=2", "MSGNUMBER=4;THREADALPHA=alpha;THREADNUMBER=3",
      "MSGNUMBER=2;THREADALPHA=Alpha;THREADNUMBER=9", "MSGNUMBER=3;THREADALPHA=ALPHA;THREADNUMBER=3"},
     {"3", "4", "2", "1"}},
    {"MsgNmbr SECkey: by section, then as Threadkey",
     &MsgNmbr,
     QY_BUF(MSG),
     MsgNmbrBuffer::SECkey,
     {"MSGNUMBER=1;SECSYSID=2;THREADALPHA=a;THREADNUMBER=1",
      "MSGNUMBER=2;SECSYSID=1;THREADALPHA=b;THREADNUMBER=1",
      "MSGNUMBER=4;SECSYSID=1;THREADALPHA=a;THREADNUMBER=5",
      "MSGNUMBER=3;SECSYSID=1;THREADALPHA=A;THREADNUMBER=5"},
     {"3", "4", "2", "1"}},
    {"MsgNmbr FromKey: by sender, newest message first",
     &MsgNmbr,
     QY_BUF(MSG),
     MsgNmbrBuffer::FromKey,
     {"MSGNUMBER=1;FROMALPHA=smith;FROMID=7", "MSGNUMBER=2;FROMALPHA=SMITH;FROMID=7",
      "MSGNUMBER=3;FROMALPHA=Smith;FROMID=3", "MSGNUMBER=4;FROMALPHA=adams;FROMID=9"},
     {"4", "3", "2", "1"}},
    {"MsgNmbr ToKey: by receiver, newest message first",
     &MsgNmbr,
     QY_BUF(MSG),
     MsgNmbrBuffer::ToKey,
     {"MSGNUMBER=10;TOALPHA=jones;TOID=2", "MSGNUMBER=11;TOALPHA=JONES;TOID=2",
      "MSGNUMBER=12;TOALPHA=Jones;TOID=1", "MSGNUMBER=13;TOALPHA=brown;TOID=5"},
     {"13", "12", "11", "10"}},
    {"MsgNmbr DateKey: newest date first, highest number within a date",
     &MsgNmbr,
     QY_BUF(MSG),
     MsgNmbrBuffer::DateKey,
     {"MSGNUMBER=1;DATE=72687", "MSGNUMBER=2;DATE=72690", "MSGNUMBER=4;DATE=72000", "MSGNUMBER=3;DATE=72690"},
     {"3", "2", "1", "4"}},
    {"Person StringKey: without case",
     &Person,
     QY_BUF(PER),
     PersonBuffer::StringKey,
     {"PERSONSTRING=JOHN DOE;PERSONID=1", "PERSONSTRING=ann lee;PERSONID=2",
      "PERSONSTRING=Bob Ray;PERSONID=3"},
     {"ann lee", "Bob Ray", "JOHN DOE"}},
    {"Person AddressKey: without case, shared addresses in the order added",
     &Person,
     QY_BUF(PER),
     PersonBuffer::AddressKey,
     {"PERSONID=1;ADDRESS=b@x;PERSONSTRING=1", "PERSONID=2;ADDRESS=A@x;PERSONSTRING=2",
      "PERSONID=3;ADDRESS=a@X;PERSONSTRING=3", "PERSONID=4;ADDRESS=C@x;PERSONSTRING=4"},
     {"2", "3", "1", "4"}},
    {"Person NameKey: last then first name, without case",
     &Person,
     QY_BUF(PER),
     PersonBuffer::NameKey,
     {"PERSONID=1;LASTNAME=smith;FIRSTNAME=anna;PERSONSTRING=1",
      "PERSONID=2;LASTNAME=Smith;FIRSTNAME=Bob;PERSONSTRING=2",
      "PERSONID=3;LASTNAME=ADAMS;FIRSTNAME=zed;PERSONSTRING=3",
      "PERSONID=4;LASTNAME=adams;FIRSTNAME=Carl;PERSONSTRING=4"},
     {"4", "3", "1", "2"}},
    {"Threads SecKey: by section, then sort name without case",
     &Threads,
     QY_BUF(THR),
     ThreadsBuffer::SecKey,
     {"THREADNUMBER=1;SECSYSID=2;HEADING=apple pie", "THREADNUMBER=2;SECSYSID=1;HEADING=Zebra",
      "THREADNUMBER=3;SECSYSID=1;HEADING=apple", "THREADNUMBER=4;SECSYSID=1;HEADING=BANANA"},
     {"3", "4", "2", "1"}},
    {"Threads AlphaKey: sort name without case",
     &Threads,
     QY_BUF(THR),
     ThreadsBuffer::AlphaKey,
     {"THREADNUMBER=1;ALPHA=delta", "THREADNUMBER=2;ALPHA=Charlie", "THREADNUMBER=3;ALPHA=ALPHA"},
     {"3", "2", "1"}},
    {"SIndex IdKey: by topic, newest message first",
     &SIndex,
     QY_BUF(SIN),
     SIndexBuffer::IdKey,
     {"MSGNUMBER=5;ID=2", "MSGNUMBER=7;ID=1", "MSGNUMBER=9;ID=1", "MSGNUMBER=6;ID=2"},
     {"9", "7", "6", "5"}},
    {"Mail IdKey: highest identifier first",
     &Mail,
     QY_BUF(MAI),
     MailBuffer::IdKey,
     {"MAILID=3", "MAILID=10", "MAILID=7"},
     {"10", "7", "3"}},
    {"Mail DateKey: newest date and time first",
     &Mail,
     QY_BUF(MAI),
     MailBuffer::DateKey,
     {"MAILID=1;DATE=100;TIME=6001", "MAILID=2;DATE=100;TIME=12001", "MAILID=4;DATE=101;TIME=1",
      "MAILID=3;DATE=100;TIME=12001"},
     {"4", "3", "2", "1"}},
    {"Mail PairKey: by partner name and partner, newest first within each",
     &Mail,
     QY_BUF(MAI),
     MailBuffer::PairKey,
     {"MAILID=1;PAIRALPHA=smith;PAIRID=8;DATE=100", "MAILID=2;PAIRALPHA=Smith;PAIRID=5;DATE=100",
      "MAILID=3;PAIRALPHA=SMITH;PAIRID=8;DATE=200", "MAILID=4;PAIRALPHA=smith;PAIRID=5;DATE=300",
      "MAILID=5;PAIRALPHA=adams;PAIRID=9;DATE=50"},
     {"5", "4", "2", "3", "1"}},
    {"Mail FromKey: by sender, newest first",
     &Mail,
     QY_BUF(MAI),
     MailBuffer::FromKey,
     {"MAILID=1;FROMALPHA=lee;FROMID=2;DATE=10", "MAILID=2;FROMALPHA=LEE;FROMID=2;DATE=20",
      "MAILID=3;FROMALPHA=kim;FROMID=1;DATE=5"},
     {"3", "2", "1"}},
    {"Mail ToKey: by receiver, newest first",
     &Mail,
     QY_BUF(MAI),
     MailBuffer::ToKey,
     {"MAILID=1;TOALPHA=b;TOID=1;DATE=1", "MAILID=2;TOALPHA=A;TOID=1;DATE=1",
      "MAILID=3;TOALPHA=a;TOID=1;DATE=2"},
     {"3", "2", "1"}},
    {"Mail SubjectKey: by subject without case, newest first",
     &Mail,
     QY_BUF(MAI),
     MailBuffer::SubjectKey,
     {"MAILID=1;SUBJECT=re: x;DATE=5", "MAILID=2;SUBJECT=RE: X;DATE=9", "MAILID=3;SUBJECT=Hello;DATE=1"},
     {"3", "2", "1"}},
    {"CCR IdKey: mail, address, name, without case",
     &CCRFile,
     QY_BUF(CCR),
     CCRBuffer::IdKey,
     {"R_NAME=zed;MAILID=1;R_CISADRESS=b@x", "R_NAME=amy;MAILID=1;R_CISADRESS=B@y",
      "R_NAME=Bob;MAILID=1;R_CISADRESS=a@x", "R_NAME=cat;MAILID=0;R_CISADRESS=z"},
     {"cat", "Bob", "zed", "amy"}},
    {"CCT IDKEY: mail, address, name, without case",
     &CCTFile,
     QY_BUF(CCT),
     CCTBuffer::IDKEY,
     {"R_NAME=Zed;MAILID=1;R_CISADRESS=x", "R_NAME=amy;MAILID=1;R_CISADRESS=X"},
     {"amy", "Zed"}},
    {"PLINK StringKey: without case",
     &PLINK,
     QY_BUF(PLI),
     PLINKBuffer::StringKey,
     {"PERSONSTRING=zulu", "PERSONSTRING=Alpha", "PERSONSTRING=bravo"},
     {"Alpha", "bravo", "zulu"}},
    {"MsgString IDStringKey: without case",
     &MsgString,
     QY_BUF(MST),
     MsgStringBuffer::IDStringKey,
     {"IDSTRING=<c@x>;MSGNUMBER=1", "IDSTRING=<B@x>;MSGNUMBER=2", "IDSTRING=<a@x>;MSGNUMBER=3"},
     {"<a@x>", "<B@x>", "<c@x>"}},
    {"Codes ClassKey: by kind, then name without case",
     &Codes,
     QY_BUF(COD),
     CodesBuffer::ClassKey,
     {"INDEX=zip;TYPE=1", "INDEX=Apple;TYPE=2", "INDEX=banana;TYPE=1", "INDEX=APPLES;TYPE=1"},
     {"APPLES", "banana", "zip", "Apple"}},
    {"Forums AlphaKey: database names without case",
     &Forums,
     QY_BUF(FOR),
     ForumsBuffer::AlphaKey,
     {"DESCRIPTION=Beta Forum;ID=1;DIRNUMBER=1", "DESCRIPTION=alpha mail;ID=2;DIRNUMBER=2",
      "DESCRIPTION=Gamma;ID=3;DIRNUMBER=3"},
     {"alpha mail", "Beta Forum", "Gamma"}},
    {"BatchFile IDKEY: by procedure, then file spec without case",
     &BatchFile,
     QY_BUF(FLI),
     BatchFileBuffer::IDKEY,
     {"FILESPEC=*.TXT;ID=2", "FILESPEC=b.msg;ID=1", "FILESPEC=A.MSG;ID=1"},
     {"A.MSG", "b.msg", "*.TXT"}},
    {"WordList by_theWord: without case, in the fixed-record file",
     &WordList,
     QY_BUF(WOR),
     WordListBuffer::by_theWord,
     {"THEWORD=zeta;WORDID=1", "THEWORD=Alpha;WORDID=2", "THEWORD=beta;WORDID=3"},
     {"Alpha", "beta", "zeta"}},
    {"StopWords BY_THEWORD: without case",
     &StopWords,
     QY_BUF(STO),
     StopWordsBuffer::BY_THEWORD,
     {"THEWORD=the", "THEWORD=And", "THEWORD=of"},
     {"And", "of", "the"}},
    {"Search IdKey: highest identifier first",
     &Search,
     QY_BUF(SEA),
     SearchBuffer::IdKey,
     {"ID=5", "ID=70000", "ID=12"},
     {"70000", "12", "5"}},
    {"WordSets BY_SETNAME: name without case, then set code",
     &WordSets,
     QY_BUF(WD),
     WordSetsBuffer::BY_SETNAME,
     {"SETNAME=default;ID=2", "SETNAME=Default;ID=1", "SETNAME=CUSTOM;ID=9"},
     {"CUSTOM", "Default", "default"}},
    {"TaskBatch TASKKEY: a task's procedures in procedure order",
     &TaskBatch,
     QY_BUF(TIM),
     TaskBatchBuffer::TASKKEY,
     {"BATCHID=30;TASKID=1", "BATCHID=5;TASKID=2", "BATCHID=10;TASKID=1", "BATCHID=20;TASKID=1"},
     {"10", "20", "30", "5"}},
    {"TaskLogItem IDKEY: a run's steps by type, then start date and time",
     &TaskLogItem,
     QY_BUF(TLI),
     TaskLogItemBuffer::IDKEY,
     {"BATCHID=1;TASKLOGID=1;TYPE=5;DATESTARTED=100;TIMESTARTED=1",
      "BATCHID=2;TASKLOGID=1;TYPE=1;DATESTARTED=100;TIMESTARTED=500",
      "BATCHID=3;TASKLOGID=1;TYPE=1;DATESTARTED=99;TIMESTARTED=900",
      "BATCHID=4;TASKLOGID=1;TYPE=1;DATESTARTED=100;TIMESTARTED=200"},
     {"3", "4", "2", "1"}},
};

// Suits only the library's own two table formats, since whatever is not Fixed gets .TPS. These are
// the same endings the catalogue names must have.
std::string extensionOf(const rt::File& file) { return file.driver() == DriverKind::Fixed ? ".DAT" : ".TPS"; }

// Take the Threadkey case: alpha, Alpha and ALPHA are equal without case, so the thread number
// decides and puts the two records with 3 ahead of the one with 9. Between those two, message 3
// comes before 4, and beta follows at the end, which gives 3, 4, 2, 1.
TEST_F(TableFiles, KeysReadRecordsInTheirOrder) {
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        const rt::RecordDef& def = c.file->def();
        createAndOpen(*c.file, extensionOf(*c.file));
        // Asked for while the test runs, so it is the buffer of the thread that also calls the
        // driver. add() stores what fill() has put there, and next() places the record it reads in
        // the same bytes, where valueOf() finds it.
        void* buffer = c.buffer();
        for (const char* r : c.records) {
            fill(def, buffer, r);
            c.file->add();
            ASSERT_EQ(rt::errorCode(), 0) << r << ": " << rt::errorText();
        }
        // The field may lie outside the tested key, as R_NAME does not lead the CCR key and
        // BATCHID is no part of the TaskLogItem key. It only has to differ between the records.
        const std::string label = firstFieldOf(c.records.front());
        std::vector<std::string> read;
        // Selects the key for the walk, from its beginning; the calls to next() then follow that
        // key's order, whatever order the records were added in.
        c.file->set(c.key);
        // next() reports through the error code, so a value is taken only after a call that
        // succeeded. The call that runs past the last record ends the loop without adding
        // anything.
        for (c.file->next(); rt::errorCode() == 0; c.file->next())
            read.push_back(valueOf(def, buffer, label));
        // The loop stops at any error. Only this code means that the records ran out, so a read
        // failure halfway is not taken for the end.
        EXPECT_EQ(rt::errorCode(), rt::err::kNotAvailable);
        // The expected order is converted to strings so that texts are compared and not pointers.
        // The comparison covers the length too, which catches a record that was left out or
        // returned twice.
        EXPECT_EQ(read, std::vector<std::string>(c.order.begin(), c.order.end()));
        c.file->close();
    }
}

// Two records added one after the other to an empty table. The first must be accepted; the error
// tells what becomes of the second, with 0 meaning that it is accepted too.
struct DuplicateCase {
    const char* name;
    rt::File* file;
    BufferOf buffer;
    const char* first;
    const char* second;
    int error;  // of adding the second
};

// In the refused pairs only one unique key collides, so the result can be put down to that key:
// the two databases named My Mail differ in ID and DIRNUMBER. The pairs with 0 show how far a key
// reaches. Tips may occur under TYPE 1 and TYPE 2 because TYPE is part of the key, and two persons
// may share address and name because those keys allow duplicates.
const DuplicateCase kDuplicates[] = {
    {"a key word whose name differs only in case", &Codes, QY_BUF(COD), "TYPE=1;INDEX=Tips;ID=1",
     "TYPE=1;INDEX=TIPS;ID=2", rt::err::kDuplicateKey},
    {"a key word and a topic of one name", &Codes, QY_BUF(COD), "TYPE=1;INDEX=Tips;ID=1",
     "TYPE=2;INDEX=tips;ID=2", 0},
    {"a database whose name differs only in case", &Forums, QY_BUF(FOR),
     "ID=1;DIRNUMBER=1;DESCRIPTION=My Mail", "ID=2;DIRNUMBER=2;DESCRIPTION=MY MAIL", rt::err::kDuplicateKey},
    {"two databases in one directory", &Forums, QY_BUF(FOR), "ID=1;DIRNUMBER=7;DESCRIPTION=One",
     "ID=2;DIRNUMBER=7;DESCRIPTION=Two", rt::err::kDuplicateKey},
    {"a person text that differs only in case", &Person, QY_BUF(PER), "PERSONID=1;PERSONSTRING=ANN LEE",
     "PERSONID=2;PERSONSTRING=ann lee", rt::err::kDuplicateKey},
    {"two persons of one address and name", &Person, QY_BUF(PER),
     "PERSONID=1;PERSONSTRING=A;ADDRESS=x@y;LASTNAME=Lee",
     "PERSONID=2;PERSONSTRING=B;ADDRESS=X@Y;LASTNAME=LEE", 0},
    {"a further recipient repeated", &CCRFile, QY_BUF(CCR), "MAILID=4;R_CISADRESS=a@b;R_NAME=Ann",
     "MAILID=4;R_CISADRESS=A@B;R_NAME=ann", rt::err::kDuplicateKey},
    {"a further recipient of another mail", &CCRFile, QY_BUF(CCR), "MAILID=4;R_CISADRESS=a@b;R_NAME=Ann",
     "MAILID=5;R_CISADRESS=a@b;R_NAME=Ann", 0},
    {"a staged recipient repeated", &CCTFile, QY_BUF(CCT), "MAILID=4;R_CISADRESS=a@b;R_NAME=Ann",
     "MAILID=4;R_CISADRESS=a@B;R_NAME=ANN", rt::err::kDuplicateKey},
    {"a person link that differs only in case", &PLINK, QY_BUF(PLI), "PERSONSTRING=ann;PERSONID=1",
     "PERSONSTRING=ANN;PERSONID=2", rt::err::kDuplicateKey},
    {"a message id that differs only in case", &MsgString, QY_BUF(MST), "IDSTRING=<a@B>;MSGNUMBER=1",
     "IDSTRING=<A@b>;MSGNUMBER=2", rt::err::kDuplicateKey},
    {"a file spec of a procedure that differs only in case", &BatchFile, QY_BUF(FLI), "ID=1;FILESPEC=*.txt",
     "ID=1;FILESPEC=*.TXT", rt::err::kDuplicateKey},
    {"a stop word that differs only in case", &StopWords, QY_BUF(STO), "THEWORD=the", "THEWORD=THE",
     rt::err::kDuplicateKey},
    {"an indexed word that differs only in case", &WordList, QY_BUF(WOR), "WORDID=1;THEWORD=Word",
     "WORDID=2;THEWORD=WORD", rt::err::kDuplicateKey},
    {"a rule set of one name and code", &WordSets, QY_BUF(WD), "SETNAME=Mine;ID=1", "SETNAME=MINE;ID=1",
     rt::err::kDuplicateKey},
    {"one procedure twice in a task", &TaskBatch, QY_BUF(TIM), "TASKID=1;BATCHID=2", "TASKID=1;BATCHID=2",
     rt::err::kDuplicateKey},
    {"one message number twice", &MsgNmbr, QY_BUF(MSG), "MSGNUMBER=8", "MSGNUMBER=8", rt::err::kDuplicateKey},
};

// Each pair starts in a new, empty table, so a refusal can only come from the pair's own first
// record.
TEST_F(TableFiles, UniqueKeysRefuseASecondRecordOfTheirValue) {
    for (const DuplicateCase& c : kDuplicates) {
        SCOPED_TRACE(c.name);
        createAndOpen(*c.file, extensionOf(*c.file));
        void* buffer = c.buffer();
        fill(c.file->def(), buffer, c.first);
        c.file->add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        fill(c.file->def(), buffer, c.second);
        c.file->add();
        EXPECT_EQ(rt::errorCode(), c.error);
        // A refused record must not be counted, so the table still holds one; an accepted one
        // brings it to two. The count is taken before the table is closed.
        EXPECT_EQ(c.file->records(), c.error ? 1 : 2);
        c.file->close();
    }
}

// DbRef has no keys, so unlike the cases above it is read in stored order. The test also covers an
// array field, which the text form of the records does not provide for.
TEST_F(TableFiles, DbRefHoldsOneRecordWithItsAlternativeAddressesInOrder) {
    createAndOpen(DbRef, ".DAT");
    // The buffer belongs to the thread and may hold values from earlier use. An empty one is
    // assigned so that the seven addresses not set below are really blank.
    REF = DbRefBuffer{};
    REF.TYPE = 2;
    REF.DESCRIPTION = "Mailbox";
    REF.PERSONID = 17;
    REF.MAILADDRESS = "me@home";
    REF.ALTADDRESS[0] = "first@alt";
    REF.ALTADDRESS[1] = "second@alt";
    REF.ALTADDRESS[2] = "third@alt";
    DbRef.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    // Closing and opening again makes the test read what is in the file, and the second opening is
    // read-only because nothing more is written. TearDown() closes it.
    DbRef.close();

    DbRef.open(rt::access::kReadOnlyDenyNone);
    ASSERT_EQ(rt::errorCode(), 0) << DbRef.fileErrorText();
    EXPECT_EQ(DbRef.records(), 1);
    // The buffer still holds the record just added. Without this step the comparisons below would
    // succeed even if next() had loaded nothing.
    REF = DbRefBuffer{};
    // Called without a key, set() starts a walk in stored order.
    DbRef.set();
    DbRef.next();
    ASSERT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(REF.TYPE, 2);
    EXPECT_EQ(REF.DESCRIPTION, "Mailbox");
    EXPECT_EQ(REF.PERSONID, 17);
    EXPECT_EQ(REF.MAILADDRESS, "me@home");
    // The seven addresses that were not filled must come back blank, and a blank field compares
    // equal to an empty text.
    const char* alt[10] = {"first@alt", "second@alt", "third@alt", "", "", "", "", "", "", ""};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(REF.ALTADDRESS[i], alt[i]) << i;
}

// ---------------------------------------------------------------------------------------------
// Other readers' dBase tables: a table written with every column of the view in reverse order,
// behind a column the view does not know, read back through the view.

struct Column {
    // For a column that the view knows, this is the name it is found by: the field's own name, or
    // the outside name for a memo. The name is written into the first 11 bytes of a descriptor,
    // ahead of the type letter, so it must stay short enough to leave a zero behind it.
    std::string name;
    char type;
    // Stored in a single byte of the descriptor, so it cannot exceed 255; the widest column in
    // these tables has 128 characters.
    std::size_t length;
    // The text of the cell, except for a memo column, where it is the memo's own text and
    // writeDBase() puts the block number into the cell.
    std::string value;
};

// Writes the low byte first, whatever the byte order of the machine: le(1, 4) gives the bytes 1,
// 0, 0, 0. Bits above the requested number of bytes are dropped.
std::string le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A dBase III table of one row and its .DBT, one 512-byte block per memo (memo values are texts).
void writeDBase(const std::string& path, const std::vector<Column>& columns) {
    // The header is a block of 32 bytes that starts as zeros; the fields set below are overwritten
    // in place, so its length does not change before the column descriptors are appended.
    std::string head(32, '\0');
    head[0] = static_cast<char>(0x83);
    head[1] = 124;
    head[2] = 1;
    head[3] = 1;
    // Starts at 1 for the byte that stands before the first column in each row, the space that
    // marks the row as not deleted.
    std::size_t rowLength = 1;
    for (const Column& c : columns) rowLength += c.length;
    head.replace(4, 4, le(1, 4));
    // The distance from the start of the file to the first row: the 32-byte header, 32 bytes for
    // each column, and the closing byte 0x0D. Two columns give 32 + 64 + 1 = 97. The reader finds
    // the row by this number, so it has to match what is written.
    head.replace(8, 2, le(static_cast<std::uint32_t>(32 + 32 * columns.size() + 1), 2));
    head.replace(10, 2, le(static_cast<std::uint32_t>(rowLength), 2));
    std::string row = " ";
    // Block 0 of the memo file is its header, so the first memo goes into block 1, which starts at
    // byte 512. A block number of 0 can then stand for no memo.
    std::string memo(512, '\0');
    std::uint32_t block = 1;
    for (const Column& c : columns) {
        std::string d(32, '\0');
        // The name replaces as many zeros as it has characters, which keeps the descriptor at 32
        // bytes and leaves zeros after the name.
        d.replace(0, c.name.size(), c.name);
        d[11] = c.type;
        d[16] = static_cast<char>(c.length);
        head += d;
        std::string cell = c.value;
        if (c.type == 'M') {
            // The table row holds only the number of the block, and the text goes to the other
            // file. The counter moves on by one for each memo because each fills exactly one
            // block.
            cell = std::to_string(block++);
            // Two 0x1A bytes mark the end of the text. Text and marks must fit into 512 bytes,
            // since the next line cuts off whatever exceeds the block; the short texts used here
            // are far below that.
            std::string text = c.value + "\x1A\x1A";
            text.resize(512, '\0');
            memo += text;
        }
        // Numbers and block numbers are aligned to the right: "20" in a column of 8 gets six
        // spaces in front. The value must not be longer than the column, because the subtraction
        // is unsigned.
        if (c.type == 'N' || c.type == 'M') cell.insert(0, c.length - cell.size(), ' ');
        // Pads texts on the right. Cells that were aligned above already have their full length
        // and stay as they are.
        cell.resize(c.length, ' ');
        row += cell;
    }
    // Ends the list of column descriptors and is the one extra byte counted in the header length.
    head += '\x0D';
    // After the loop the counter is the next free block, which belongs at the start of the memo
    // header. With three memos in blocks 1 to 3 it is 4.
    memo.replace(0, 4, le(block, 4));
    std::ofstream(path, std::ios::binary) << head << row;
    // The memo file has the table's name with other last letters, so the path has to end in a
    // three-letter extension: srcX.DBF gives srcX.DBT. Both streams are temporaries, closed at the
    // end of their statements, so the files are complete when the function returns.
    std::ofstream(path.substr(0, path.size() - 3) + "DBT", std::ios::binary) << memo;
}

// A view of another program's table, together with what its definition cannot tell about the
// columns.
struct SourceCase {
    rt::File* file;
    BufferOf buffer;
    std::vector<std::string> logical;  // the view's one-character fields that are logical columns
};

// The view holds a logical column as a one-character string, just like a text column of that
// width. The names listed here tell the writer which of them get type L; the others become type C.
const SourceCase kSources[] = {
    {&HREFile, QY_BUF(HRE), {}},
    {&CCOFile,
     QY_BUF(CCO),
     {"MSG_ISFROM", "MSG_ISTO", "MSG_TAGGED", "MSG_MARKED", "MSG_UNREAD", "MSG_ISROOT"}},
    {&CMAFile, QY_BUF(CMA), {"MSG_ISFROM", "MSG_ISTO", "MSG_TAGGED", "MSG_MARKED", "MSG_UNREAD"}},
    {&OUIFile, QY_BUF(OUI), {}},
};

// The expected values come from the written columns, not from the view, so each column must arrive
// in the field that belongs to its name. Reversed order and the unknown column in front mean that
// a reader going by position would put values into the wrong fields.
TEST_F(TableFiles, ReaderTablesMeetTheirColumnsByName) {
    for (const SourceCase& c : kSources) {
        const rt::RecordDef& def = c.file->def();
        SCOPED_TRACE(def.prefix());
        // Each column holds a value of its own: texts name their field, numbers count.
        std::vector<Column> columns;
        for (std::size_t i = 0; i < def.fields().size(); ++i) {
            const rt::FieldDef& f = def.fields()[i];
            const bool logical = std::find(c.logical.begin(), c.logical.end(), f.name) != c.logical.end();
            switch (f.type) {
                case FieldType::String:
                    if (logical) {
                        columns.push_back({f.name, 'L', 1, "T"});
                    } else {
                        // The field's name and number, cut to the width of the column: FORUM_NAME
                        // at index 1 holds "FORUM_NAME|1", while a one-character column keeps only
                        // the first letter of its name.
                        columns.push_back(
                            {f.name, 'C', f.size, (f.name + "|" + std::to_string(i)).substr(0, f.size)});
                    }
                    break;
                case FieldType::Real:
                    // The index times ten, so INTERNAL at index 2 of HREFile holds 20. These are
                    // whole numbers, and the comparison as floating point further down is
                    // therefore exact.
                    columns.push_back({f.name, 'N', 8, std::to_string(i * 10)});
                    break;
                case FieldType::Date:
                    // Gives 30 or 31 January 2024, depending on whether the index is even or odd,
                    // so two neighbouring date fields never hold the same day.
                    columns.push_back({f.name, 'D', 8, "2024013" + std::to_string(i % 2)});
                    break;
                case FieldType::Long:
                    // In these views a Long is the block number of a memo and is read from a
                    // column with another name. Without that outside name there would be no column
                    // to write.
                    ASSERT_FALSE(f.external.empty()) << f.name;
                    columns.push_back({f.external, 'M', 10, "memo of " + f.external});
                    break;
                default:
                    FAIL() << f.name;
            }
        }
        std::reverse(columns.begin(), columns.end());
        columns.insert(columns.begin(), Column{"UNKNOWN", 'C', 3, "zzz"});
        // The prefix keeps the files of the four views apart, and the extension must have three
        // letters because writeDBase() derives the name of the memo file from it.
        const std::string path = dir_ + "/src" + def.prefix() + ".DBF";
        writeDBase(path, columns);

        c.file->setName(path);
        c.file->open(rt::access::kReadOnlyDenyNone);
        ASSERT_EQ(rt::errorCode(), 0) << c.file->fileErrorText();
        opened_.push_back(c.file);
        c.file->set();
        c.file->next();
        ASSERT_EQ(rt::errorCode(), 0) << c.file->fileErrorText();
        const char* buffer = static_cast<const char*>(c.buffer());
        for (const Column& col : columns) {
            if (col.name == "UNKNOWN") continue;
            if (col.type == 'M') {
                // The memo is looked up by the column's name, which is the outside name of its
                // block-number field: the column MSG_TEXT belongs to the memo MSG_TEXT and the
                // field MSG_TEXT_PTR.
                const auto m = std::find_if(def.memos().begin(), def.memos().end(),
                                            [&](const rt::MemoDef& d) { return d.name == col.name; });
                ASSERT_NE(m, def.memos().end()) << col.name;
                // The memo's text lies in the record buffer itself, in an area as large as its
                // capacity. Clipping removes the blanks behind the text, and the comparison fails
                // if the end marks from the file are still there.
                EXPECT_EQ(rt::CLIP({buffer + m->offset, m->capacity}), col.value);
                continue;
            }
            const int i = def.fieldIndex(col.name);
            ASSERT_GE(i, 0) << col.name;
            const rt::FieldDef& f = def.fields()[i];
            if (col.type == 'C' || col.type == 'L') {
                EXPECT_EQ(def.textOf(buffer, i), col.value) << f.name;
            } else if (col.type == 'N') {
                EXPECT_EQ(def.numberOf(buffer, i), std::stod(col.value)) << f.name;
            } else {
                // The arguments are month, day and year. The last digit of the written text is 0
                // or 1, so "20240131" must read back as the day 30 + 1.
                EXPECT_EQ(def.numberOf(buffer, i), rt::DATE(1, 30 + (col.value.back() - '0'), 2024))
                    << f.name;
            }
        }
        // Every block-number field met its memo column.
        for (std::size_t i = 0; i < def.fields().size(); ++i) {
            if (def.fields()[i].type == FieldType::Long) {
                // Blocks are numbered from 1 in the written file, so a zero here would mean that
                // the field never found its column.
                EXPECT_GT(def.numberOf(buffer, i), 0) << def.fields()[i].name;
            }
        }
        c.file->close();
    }
}

// Both views read the same file. The first line is longer than a record can hold, to show what
// happens to the surplus.
TEST_F(TableFiles, TextLineFilesHoldLinesOfUpTo64000Characters) {
    struct {
        rt::File* file;
        // Each table is paired with the line field of its own buffer, where next() leaves the
        // record that was read.
        const rt::Str<64000>* line;
    } files[] = {{&ASCFile, &ASC.LINE}, {&EXPFile, &EXP.LINE}};
    const std::string path = dir_ + "/lines.txt";
    // Binary mode keeps the line ends exactly as given. The first line is 10 characters longer
    // than the field.
    std::ofstream(path, std::ios::binary) << std::string(64'010, 'x') << "\r\nnext\r\n";
    for (auto& f : files) {
        f.file->setName(path);
        f.file->open(rt::access::kReadOnlyDenyNone);
        ASSERT_EQ(rt::errorCode(), 0) << f.file->fileErrorText();
        opened_.push_back(f.file);
        f.file->set();
        f.file->next();
        ASSERT_EQ(rt::errorCode(), 0);
        // The line is cut at the field's width without an error, and the 10 surplus characters are
        // dropped.
        EXPECT_EQ(f.line->clipped(), std::string(64'000, 'x'));
        f.file->next();
        ASSERT_EQ(rt::errorCode(), 0);
        // The second read must start after the line end and not return the 10 characters left over
        // from the first line. It also has to blank the rest of the field, or the earlier
        // characters would still follow "next".
        EXPECT_EQ(f.line->clipped(), "next");
        f.file->close();
    }
}

}  // namespace
