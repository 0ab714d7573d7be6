#pragma once
// Every record layout of the system: one packed buffer struct per table whose fixed part is the
// stored record byte for byte (memos follow it), its keys as indexes into the definition, the
// calling thread's buffer under the table's prefix (MSG, TXT, MAI...) and the process-wide File
// under the table's name (MsgNmbr, MsgText, Mail...).
//
//   MSG.MSGNUMBER = 12;
//   MsgNmbr.set(MSG.IdKey);  // key order: the highest message number first
//   MsgNmbr.next();
//
// A table whose name is its own prefix (HRE, DOS, CCR, CCT, CCO, CMA, TOC, OUI, and the text-line
// files ASC and EXP) has its File named with "File" appended (HREFile), since the buffer holds
// the prefix's name.
//
// Buffers are thread_local (each thread starts with cleared ones); the File objects and their
// definitions are built when the library is loaded and live as long as it, so any thread may use
// them from the program's start on, but no static initialiser of another library may. Opening,
// naming and closing the numbered tables is the table manager's (OP_CLOSE, catalogue.h).
//
// A GROUP that other fields overlay is an anonymous union, so that both names address the same
// bytes: CTL.CTLGROUP and CTL.CTLFIELD[i], THR.HEADING and THR.ALPHA / THR.BETA.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/core/str.h"
#include "runtime/file/file.h"

// A text that shares its bytes with other fields: a GROUP that fields overlay, or a STRING(N) field
// that lies inside such a group after other fields. It reads, assigns and compares like
// rt::Str<N> (pass it on as std::string_view), but has no constructor: C++ allows none for members
// that share bytes in an anonymous struct. A new buffer holds zero bytes in it, unless the group
// is a text that starts blank (THR.HEADING).
template <std::size_t N>
struct OverlaidStr {
    char bytes[N];

    OverlaidStr& operator=(std::string_view s) {
        const std::size_t n = s.size() < N ? s.size() : N;
        std::memmove(bytes, s.data(), n);
        std::memset(bytes + n, ' ', N - n);
        return *this;
    }
    OverlaidStr& operator=(const char* s) { return *this = std::string_view(s); }
    OverlaidStr& operator=(const std::string& s) { return *this = std::string_view(s); }
    template <std::size_t M>
    OverlaidStr& operator=(const rt::Str<M>& s) {
        return *this = s.view();
    }
    template <std::size_t M>
    OverlaidStr& operator=(const OverlaidStr<M>& s) {
        return *this = s.view();
    }

    static constexpr std::size_t size() { return N; }
    char* data() { return bytes; }
    const char* data() const { return bytes; }
    std::string_view view() const { return {bytes, N}; }
    operator std::string_view() const { return view(); }  // NOLINT: as rt::Str converts
    std::string_view clipped() const {
        std::size_t n = N;
        while (n > 0 && bytes[n - 1] == ' ') --n;
        return {bytes, n};
    }
    std::string str() const { return std::string(clipped()); }
    bool blank() const { return clipped().empty(); }
    char& at(std::size_t pos) { return bytes[pos - 1]; }
    char at(std::size_t pos) const { return bytes[pos - 1]; }

    // Padded comparison, as rt::Str compares; one overload per kind of text keeps mixed
    // comparisons unambiguous.
    friend bool operator==(const OverlaidStr& a, std::string_view b) {
        return rt::comparePadded(a.view(), b) == 0;
    }
    friend std::strong_ordering operator<=>(const OverlaidStr& a, std::string_view b) {
        return rt::comparePadded(a.view(), b) <=> 0;
    }
    friend bool operator==(const OverlaidStr& a, const char* b) { return a == std::string_view(b); }
    friend std::strong_ordering operator<=>(const OverlaidStr& a, const char* b) {
        return a <=> std::string_view(b);
    }
    template <std::size_t M>
    friend bool operator==(const OverlaidStr& a, const rt::Str<M>& b) {
        return a == b.view();
    }
    template <std::size_t M>
    friend std::strong_ordering operator<=>(const OverlaidStr& a, const rt::Str<M>& b) {
        return a <=> b.view();
    }
    template <std::size_t M>
    friend bool operator==(const OverlaidStr& a, const OverlaidStr<M>& b) {
        return a == b.view();
    }
    template <std::size_t M>
    friend std::strong_ordering operator<=>(const OverlaidStr& a, const OverlaidStr<M>& b) {
        return a <=> b.view();
    }
};

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------------
// The tables of each database.

// 1: key words (TYPE 1) and topics (TYPE 2).
struct CodesBuffer {
    std::uint8_t TYPE;
    rt::Str<40> INDEX;
    std::uint32_t ID;
    std::uint32_t COUNT;
    std::int32_t DATE;
    std::int32_t TIME;
    std::uint8_t CHARCASE;
    std::uint8_t WORDONLY;

    static constexpr std::size_t ClassKey = 0;  // TYPE, INDEX; unique, no case
};
static_assert(sizeof(CodesBuffer) == 59);
static_assert(offsetof(CodesBuffer, INDEX) == 1 && offsetof(CodesBuffer, ID) == 41 &&
              offsetof(CodesBuffer, COUNT) == 45 && offsetof(CodesBuffer, DATE) == 49 &&
              offsetof(CodesBuffer, TIME) == 53 && offsetof(CodesBuffer, CHARCASE) == 57 &&
              offsetof(CodesBuffer, WORDONLY) == 58);

// 3: the message headers of forum and newsgroup databases.
struct MsgNmbrBuffer {
    std::uint32_t MSGNUMBER;
    std::uint32_t SECSYSID;
    std::uint32_t REFNUMBER;
    std::uint32_t THREADNUMBER;
    rt::Str<10> THREADALPHA;
    std::uint32_t FROMID;
    rt::Str<10> FROMALPHA;
    std::uint32_t TOID;
    rt::Str<10> TOALPHA;
    std::int32_t DATE;
    std::uint8_t DUMMY;
    std::uint8_t FG;

    static constexpr std::size_t IdKey = 0;      // -MSGNUMBER
    static constexpr std::size_t Threadkey = 1;  // THREADALPHA, THREADNUMBER, MSGNUMBER; dup, no case
    static constexpr std::size_t SECkey = 2;     // SECSYSID, THREADALPHA, THREADNUMBER, MSGNUMBER; dup
    static constexpr std::size_t FromKey = 3;    // FROMALPHA, FROMID, -MSGNUMBER; dup, no case
    static constexpr std::size_t ToKey = 4;      // TOALPHA, TOID, -MSGNUMBER; dup, no case
    static constexpr std::size_t DateKey = 5;    // -DATE, -MSGNUMBER; dup
    static constexpr std::size_t StatusKey = 6;  // DUMMY; dup
};
static_assert(sizeof(MsgNmbrBuffer) == 60);
static_assert(offsetof(MsgNmbrBuffer, SECSYSID) == 4 && offsetof(MsgNmbrBuffer, REFNUMBER) == 8 &&
              offsetof(MsgNmbrBuffer, THREADNUMBER) == 12 && offsetof(MsgNmbrBuffer, THREADALPHA) == 16 &&
              offsetof(MsgNmbrBuffer, FROMID) == 26 && offsetof(MsgNmbrBuffer, FROMALPHA) == 30 &&
              offsetof(MsgNmbrBuffer, TOID) == 40 && offsetof(MsgNmbrBuffer, TOALPHA) == 44 &&
              offsetof(MsgNmbrBuffer, DATE) == 54 && offsetof(MsgNmbrBuffer, DUMMY) == 58 &&
              offsetof(MsgNmbrBuffer, FG) == 59);

// 4: message texts, CR LF line ends, of forum, newsgroup and mail messages.
struct MsgTextBuffer {
    std::uint32_t MSGNUMBER;
    std::int32_t DATE;
    std::int32_t TIME;
    rt::Str<64000> MsgText;  // memo

    static constexpr std::size_t IdKey = 0;    // MSGNUMBER
    static constexpr std::size_t DateKey = 1;  // DATE; dup
};
static_assert(offsetof(MsgTextBuffer, MsgText) == 12);
static_assert(offsetof(MsgTextBuffer, DATE) == 4 && offsetof(MsgTextBuffer, TIME) == 8);

// 5: senders and receivers.
struct PersonBuffer {
    std::uint32_t PERSONID;
    rt::Str<100> PERSONSTRING;
    rt::Str<25> LASTNAME;
    rt::Str<25> FIRSTNAME;
    rt::Str<60> ADDRESS;
    std::uint32_t FROMCOUNT;
    std::uint32_t TOCOUNT;
    std::int32_t LASTDATE;
    std::uint8_t DUMMY;

    static constexpr std::size_t PersonKey = 0;   // PERSONID
    static constexpr std::size_t StringKey = 1;   // PERSONSTRING; no case
    static constexpr std::size_t AddressKey = 2;  // ADDRESS; dup, no case
    static constexpr std::size_t NameKey = 3;     // LASTNAME, FIRSTNAME; dup, no case
};
static_assert(sizeof(PersonBuffer) == 227);
static_assert(offsetof(PersonBuffer, PERSONSTRING) == 4 && offsetof(PersonBuffer, LASTNAME) == 104 &&
              offsetof(PersonBuffer, FIRSTNAME) == 129 && offsetof(PersonBuffer, ADDRESS) == 154 &&
              offsetof(PersonBuffer, FROMCOUNT) == 214 && offsetof(PersonBuffer, TOCOUNT) == 218 &&
              offsetof(PersonBuffer, LASTDATE) == 222 && offsetof(PersonBuffer, DUMMY) == 226);

// 6: forum sections (newsgroups: one).
struct SectionsBuffer {
    std::uint8_t SECTIONNUMBER;
    std::uint32_t SECSYSID;
    rt::Str<30> DESCRIPTION;
    std::uint32_t MSGCOUNT;
    std::uint8_t DUMMY;

    static constexpr std::size_t SysIdKey = 0;    // SECSYSID
    static constexpr std::size_t SectionKey = 1;  // SECTIONNUMBER; dup
};
static_assert(sizeof(SectionsBuffer) == 40);
static_assert(offsetof(SectionsBuffer, SECSYSID) == 1 && offsetof(SectionsBuffer, DESCRIPTION) == 5 &&
              offsetof(SectionsBuffer, MSGCOUNT) == 35 && offsetof(SectionsBuffer, DUMMY) == 39);

// 7: threads. HEADING is the 50-character heading; ALPHA, its first 10 characters, is the sort name.
struct ThreadsBuffer {
    std::uint32_t THREADNUMBER;
    std::uint32_t SECSYSID;
    union {
        rt::Str<50> HEADING{};  // blank, and so ALPHA and BETA
        struct {
            OverlaidStr<10> ALPHA;
            OverlaidStr<40> BETA;
        };
    };
    std::uint32_t MSGCOUNT;
    std::uint8_t DUMMY;

    static constexpr std::size_t ThreadKey = 0;  // THREADNUMBER
    static constexpr std::size_t SecKey = 1;     // SECSYSID, ALPHA; dup, no case
    static constexpr std::size_t AlphaKey = 2;   // ALPHA; dup, no case
    static constexpr std::size_t StatusKey = 3;  // DUMMY; dup
};
static_assert(sizeof(ThreadsBuffer) == 63);
static_assert(offsetof(ThreadsBuffer, SECSYSID) == 4 && offsetof(ThreadsBuffer, HEADING) == 8 &&
              offsetof(ThreadsBuffer, ALPHA) == 8 && offsetof(ThreadsBuffer, BETA) == 18 &&
              offsetof(ThreadsBuffer, MSGCOUNT) == 58 && offsetof(ThreadsBuffer, DUMMY) == 62);

// 9: the links of topics and key words (COD.ID) to messages.
struct SIndexBuffer {
    std::uint32_t ID;
    std::uint32_t MSGNUMBER;

    static constexpr std::size_t IdKey = 0;   // ID, -MSGNUMBER
    static constexpr std::size_t MsgKey = 1;  // MSGNUMBER; dup
};
static_assert(sizeof(SIndexBuffer) == 8 && offsetof(SIndexBuffer, MSGNUMBER) == 4);

// 13: the message headers of mail databases. TIME is cut to the minute.
struct MailBuffer {
    std::int32_t DATE;
    std::int32_t TIME;
    rt::Str<50> SUBJECT;
    std::uint32_t MAILID;
    std::uint32_t FROMID;
    rt::Str<10> FROMALPHA;
    std::uint32_t TOID;
    rt::Str<10> TOALPHA;
    std::uint32_t PAIRID;
    rt::Str<25> PAIRALPHA;
    rt::Str<2> RECIPTYPE;
    std::uint8_t CCR;
    std::uint8_t DUMMY;
    std::uint8_t FG;

    static constexpr std::size_t IdKey = 0;       // -MAILID
    static constexpr std::size_t DateKey = 1;     // -DATE, -TIME, -MAILID; dup
    static constexpr std::size_t PairKey = 2;     // PAIRALPHA, PAIRID, -DATE, -TIME, -MAILID; dup, no case
    static constexpr std::size_t FromKey = 3;     // FROMALPHA, FROMID, -DATE, -TIME, -MAILID; dup, no case
    static constexpr std::size_t ToKey = 4;       // TOALPHA, TOID, -DATE, -TIME, -MAILID; dup, no case
    static constexpr std::size_t SubjectKey = 5;  // SUBJECT, -DATE, -TIME, -MAILID; dup, no case
    static constexpr std::size_t StatusKey = 6;   // DUMMY; dup
};
static_assert(sizeof(MailBuffer) == 124);
static_assert(offsetof(MailBuffer, TIME) == 4 && offsetof(MailBuffer, SUBJECT) == 8 &&
              offsetof(MailBuffer, MAILID) == 58 && offsetof(MailBuffer, FROMID) == 62 &&
              offsetof(MailBuffer, FROMALPHA) == 66 && offsetof(MailBuffer, TOID) == 76 &&
              offsetof(MailBuffer, TOALPHA) == 80 && offsetof(MailBuffer, PAIRID) == 90 &&
              offsetof(MailBuffer, PAIRALPHA) == 94 && offsetof(MailBuffer, RECIPTYPE) == 119 &&
              offsetof(MailBuffer, CCR) == 121 && offsetof(MailBuffer, DUMMY) == 122 &&
              offsetof(MailBuffer, FG) == 123);

// 17: the further recipients of a mail.
struct CCRBuffer {
    std::uint32_t MAILID;
    rt::Str<40> R_NAME;
    rt::Str<60> R_CISADRESS;
    rt::Str<2> RECIPTYPE;

    static constexpr std::size_t IdKey = 0;  // MAILID, R_CISADRESS, R_NAME; no case
};
static_assert(sizeof(CCRBuffer) == 106);
static_assert(offsetof(CCRBuffer, R_NAME) == 4 && offsetof(CCRBuffer, R_CISADRESS) == 44 &&
              offsetof(CCRBuffer, RECIPTYPE) == 104);

// 22: the database's one-record self-description (fixed-record file, no keys).
struct DbRefBuffer {
    std::uint8_t TYPE;
    rt::Str<100> DESCRIPTION;
    std::int32_t PERSONID;
    rt::Str<60> MAILADDRESS;
    rt::Str<60> ALTADDRESS[10];
};
static_assert(sizeof(DbRefBuffer) == 765);
static_assert(offsetof(DbRefBuffer, DESCRIPTION) == 1 && offsetof(DbRefBuffer, PERSONID) == 101 &&
              offsetof(DbRefBuffer, MAILADDRESS) == 105 && offsetof(DbRefBuffer, ALTADDRESS) == 165);

// 23: further sender or receiver texts of a person.
struct PLINKBuffer {
    rt::Str<100> PERSONSTRING;
    std::uint32_t PERSONID;

    static constexpr std::size_t StringKey = 0;  // PERSONSTRING; no case
    static constexpr std::size_t PersonKey = 1;  // PERSONID; dup
};
static_assert(sizeof(PLINKBuffer) == 104 && offsetof(PLINKBuffer, PERSONID) == 100);

// 25: the message-id strings of newsgroup messages.
struct MsgStringBuffer {
    rt::Str<60> IDSTRING;
    std::uint32_t MSGNUMBER;

    static constexpr std::size_t IDStringKey = 0;  // IDSTRING; no case
    static constexpr std::size_t IDKey = 1;        // MSGNUMBER
};
static_assert(sizeof(MsgStringBuffer) == 64 && offsetof(MsgStringBuffer, MSGNUMBER) == 60);

// ---------------------------------------------------------------------------------------------
// Configuration tables, shared by all databases.

// 2: the database list.
struct ForumsBuffer {
    std::uint32_t ID;
    rt::Str<100> DESCRIPTION;
    std::uint32_t DIRNUMBER;
    std::uint8_t TYPE;
    std::uint8_t NOIMPORT;
    std::uint32_t MSGCOUNT;
    std::uint8_t COUNTFLAG;
    std::uint8_t DUMMY;
    std::int32_t CREATED;
    std::int32_t LOWDATE;
    rt::Str<60> MAILADDRESS;
    std::uint32_t PERSONID;
    rt::Str<60> ALTADDRESS[10];
    std::uint32_t LASTMSGID;
    std::uint32_t RECSLASTTIME;
    std::int32_t WORDLISTINDEXNEEDSUPDATE;
    std::uint8_t INDEXTYPE;

    static constexpr std::size_t ForumKey = 0;  // ID
    static constexpr std::size_t AlphaKey = 1;  // DESCRIPTION; no case
    static constexpr std::size_t DirKey = 2;    // DIRNUMBER
    static constexpr std::size_t TypeKey = 3;   // TYPE; dup
};
static_assert(sizeof(ForumsBuffer) == 801);
static_assert(offsetof(ForumsBuffer, DESCRIPTION) == 4 && offsetof(ForumsBuffer, DIRNUMBER) == 104 &&
              offsetof(ForumsBuffer, TYPE) == 108 && offsetof(ForumsBuffer, NOIMPORT) == 109 &&
              offsetof(ForumsBuffer, MSGCOUNT) == 110 && offsetof(ForumsBuffer, COUNTFLAG) == 114 &&
              offsetof(ForumsBuffer, DUMMY) == 115 && offsetof(ForumsBuffer, CREATED) == 116 &&
              offsetof(ForumsBuffer, LOWDATE) == 120 && offsetof(ForumsBuffer, MAILADDRESS) == 124 &&
              offsetof(ForumsBuffer, PERSONID) == 184 && offsetof(ForumsBuffer, ALTADDRESS) == 188 &&
              offsetof(ForumsBuffer, LASTMSGID) == 788 && offsetof(ForumsBuffer, RECSLASTTIME) == 792 &&
              offsetof(ForumsBuffer, WORDLISTINDEXNEEDSUPDATE) == 796 &&
              offsetof(ForumsBuffer, INDEXTYPE) == 800);

// 8: one record per settings group; record 1 also holds the global identifier counter.
struct ControlBuffer {
    std::uint8_t ID;
    std::uint32_t NEXTNUMBER;
    union {
        OverlaidStr<200> CTLGROUP;
        std::uint8_t CTLFIELD[200];
    };

    static constexpr std::size_t IdKey = 0;  // ID
};
static_assert(sizeof(ControlBuffer) == 205);
static_assert(offsetof(ControlBuffer, NEXTNUMBER) == 1 && offsetof(ControlBuffer, CTLGROUP) == 5 &&
              offsetof(ControlBuffer, CTLFIELD) == 5);

// 18: the forum messages already imported into each forum database.
struct SaveFileBuffer {
    std::uint32_t FORUMNUMBER;
    std::uint32_t MSGNUMBER;

    static constexpr std::size_t IDKEY = 0;  // FORUMNUMBER, MSGNUMBER
};
static_assert(sizeof(SaveFileBuffer) == 8 && offsetof(SaveFileBuffer, MSGNUMBER) == 4);

// 26: scheduled tasks.
struct TaskBuffer {
    std::uint32_t ID;
    rt::Str<50> DESCRIPTION;
    std::int32_t RUNNOWDATE;
    std::int32_t RUNNOWTIME;
    std::int32_t RUNNEXTDATE;
    std::int32_t RUNNEXTTIME;
    std::int32_t LASTRUNDATE;
    std::int32_t LASTRUNTIME;
    union {
        OverlaidStr<7> DAILYREPEAT;
        std::uint8_t DAYS[7];  // Sunday first
    };
    union {
        OverlaidStr<5> MONTHLYREPEAT;
        std::uint8_t MONTHDAYS[5];
    };
    std::uint8_t DODUPELIM;
    std::uint8_t DOPURGE;
    std::uint8_t DOCOUNT;
    std::uint8_t DOINDEX;
    std::uint8_t RESULTCODE;
    std::uint8_t ACTIVE;

    static constexpr std::size_t IDKEY = 0;  // ID
};
static_assert(sizeof(TaskBuffer) == 96);
static_assert(offsetof(TaskBuffer, DESCRIPTION) == 4 && offsetof(TaskBuffer, RUNNOWDATE) == 54 &&
              offsetof(TaskBuffer, RUNNOWTIME) == 58 && offsetof(TaskBuffer, RUNNEXTDATE) == 62 &&
              offsetof(TaskBuffer, RUNNEXTTIME) == 66 && offsetof(TaskBuffer, LASTRUNDATE) == 70 &&
              offsetof(TaskBuffer, LASTRUNTIME) == 74 && offsetof(TaskBuffer, DAILYREPEAT) == 78 &&
              offsetof(TaskBuffer, DAYS) == 78 && offsetof(TaskBuffer, MONTHLYREPEAT) == 85 &&
              offsetof(TaskBuffer, MONTHDAYS) == 85 && offsetof(TaskBuffer, DODUPELIM) == 90 &&
              offsetof(TaskBuffer, DOPURGE) == 91 && offsetof(TaskBuffer, DOCOUNT) == 92 &&
              offsetof(TaskBuffer, DOINDEX) == 93 && offsetof(TaskBuffer, RESULTCODE) == 94 &&
              offsetof(TaskBuffer, ACTIVE) == 95);

// 27: the file masks and names of each import procedure.
struct BatchFileBuffer {
    std::uint32_t ID;
    rt::Str<100> FILESPEC;

    static constexpr std::size_t IDKEY = 0;  // ID, FILESPEC; no case
};
static_assert(sizeof(BatchFileBuffer) == 104 && offsetof(BatchFileBuffer, FILESPEC) == 4);

// 30: the words the word index leaves out.
struct StopWordsBuffer {
    rt::Str<40> THEWORD;

    static constexpr std::size_t BY_THEWORD = 0;  // THEWORD; no case
};
static_assert(sizeof(StopWordsBuffer) == 40);

// 34: the predefined import procedures.
struct BatchBuffer {
    std::uint32_t ID;
    std::uint32_t TYPE;
    rt::Str<50> DESCRIPTION;
    std::uint32_t DATABASE;
    std::uint8_t FILETYPE;
    rt::Str<100> IMPPATH;
    std::uint8_t SELMETHOD;
    std::uint32_t MAILBOX;
    std::uint8_t MAILMSG;
    std::uint8_t FORUMMSG;
    std::uint8_t NEWSGROUPMSG;
    std::uint8_t MSGFILTER;
    std::uint8_t ALLOWREIMP;
    std::uint32_t MAILTOPIC;

    static constexpr std::size_t IDKEY = 0;    // ID
    static constexpr std::size_t TYPEKEY = 1;  // TYPE; dup
};
static_assert(sizeof(BatchBuffer) == 177);
static_assert(offsetof(BatchBuffer, TYPE) == 4 && offsetof(BatchBuffer, DESCRIPTION) == 8 &&
              offsetof(BatchBuffer, DATABASE) == 58 && offsetof(BatchBuffer, FILETYPE) == 62 &&
              offsetof(BatchBuffer, IMPPATH) == 63 && offsetof(BatchBuffer, SELMETHOD) == 163 &&
              offsetof(BatchBuffer, MAILBOX) == 164 && offsetof(BatchBuffer, MAILMSG) == 168 &&
              offsetof(BatchBuffer, FORUMMSG) == 169 && offsetof(BatchBuffer, NEWSGROUPMSG) == 170 &&
              offsetof(BatchBuffer, MSGFILTER) == 171 && offsetof(BatchBuffer, ALLOWREIMP) == 172 &&
              offsetof(BatchBuffer, MAILTOPIC) == 173);

// 35: the import procedures of each task, with their results in the current run.
struct TaskBatchBuffer {
    std::uint32_t TASKID;
    std::uint32_t BATCHID;
    std::int32_t EVENTTIME;
    std::uint8_t RESULTCODE;

    static constexpr std::size_t TASKKEY = 0;   // TASKID, BATCHID
    static constexpr std::size_t BATCHKEY = 1;  // BATCHID; dup
};
static_assert(sizeof(TaskBatchBuffer) == 13);
static_assert(offsetof(TaskBatchBuffer, BATCHID) == 4 && offsetof(TaskBatchBuffer, EVENTTIME) == 8 &&
              offsetof(TaskBatchBuffer, RESULTCODE) == 12);

// 41: one row per task run.
struct TaskLogBuffer {
    std::uint32_t TASKLOGID;
    std::uint32_t TASKID;
    std::int32_t DATESTARTED;
    std::int32_t DATEFINISHED;
    std::int32_t TIMESTARTED;
    std::int32_t TIMEFINISHED;
    std::uint8_t RESULTCODE;

    static constexpr std::size_t IDKEY = 0;   // TASKLOGID
    static constexpr std::size_t BYTASK = 1;  // TASKID, TASKLOGID
};
static_assert(sizeof(TaskLogBuffer) == 25);
static_assert(offsetof(TaskLogBuffer, TASKID) == 4 && offsetof(TaskLogBuffer, DATESTARTED) == 8 &&
              offsetof(TaskLogBuffer, DATEFINISHED) == 12 && offsetof(TaskLogBuffer, TIMESTARTED) == 16 &&
              offsetof(TaskLogBuffer, TIMEFINISHED) == 20 && offsetof(TaskLogBuffer, RESULTCODE) == 24);

// 42: one row per step of a task run.
struct TaskLogItemBuffer {
    std::uint32_t TASKLOGID;
    std::uint32_t TYPE;
    std::uint32_t BATCHID;
    std::int32_t DATESTARTED;
    std::int32_t DATEFINISHED;
    std::int32_t TIMESTARTED;
    std::int32_t TIMEFINISHED;
    std::uint8_t RESULTCODE;

    static constexpr std::size_t IDKEY = 0;  // TASKLOGID, TYPE, DATESTARTED, TIMESTARTED
};
static_assert(sizeof(TaskLogItemBuffer) == 29);
static_assert(offsetof(TaskLogItemBuffer, TYPE) == 4 && offsetof(TaskLogItemBuffer, BATCHID) == 8 &&
              offsetof(TaskLogItemBuffer, DATESTARTED) == 12 &&
              offsetof(TaskLogItemBuffer, DATEFINISHED) == 16 &&
              offsetof(TaskLogItemBuffer, TIMESTARTED) == 20 &&
              offsetof(TaskLogItemBuffer, TIMEFINISHED) == 24 &&
              offsetof(TaskLogItemBuffer, RESULTCODE) == 28);

// 43: the shipped message texts, only read.
struct NeoBuffer {
    std::uint32_t ID;
    union {
        OverlaidStr<100> NEOGROUP;
        std::uint8_t NEOFIELD[100];
    };

    static constexpr std::size_t IDKey = 0;  // ID
};
static_assert(sizeof(NeoBuffer) == 104 && offsetof(NeoBuffer, NEOGROUP) == 4 &&
              offsetof(NeoBuffer, NEOFIELD) == 4);

// ---------------------------------------------------------------------------------------------
// Work tables of the import, the merge and the professional search.

// 10: the staged messages of an import or a merge.
struct NewHRBuffer {
    std::uint32_t INTERNAL;
    std::uint32_t MSGNUMBER;
    std::uint32_t REFNUMBER;
    rt::Str<100> FOR_DESCRIPTION;
    std::uint8_t SECTIONNUMBER;
    rt::Str<30> SEC_DESCRIPTION;
    rt::Str<100> HEADING;
    rt::Str<60> S_CISADRESS;
    rt::Str<60> S_NAME;
    rt::Str<60> R_CISADRESS;
    rt::Str<60> R_NAME;
    std::uint8_t DUMMY;
    std::int32_t DATE;
    std::int32_t TIME;
    std::uint8_t MAILTYPE;
    rt::Str<2> RECIPTYPE;
    std::int32_t IMPDATE;
    std::int32_t IMPTIME;
    rt::Str<64000> MSGTEXT;  // memo

    static constexpr std::size_t MSGKEY = 0;  // INTERNAL, MSGNUMBER
};
static_assert(offsetof(NewHRBuffer, MSGTEXT) == 503);
static_assert(offsetof(NewHRBuffer, MSGNUMBER) == 4 && offsetof(NewHRBuffer, REFNUMBER) == 8 &&
              offsetof(NewHRBuffer, FOR_DESCRIPTION) == 12 && offsetof(NewHRBuffer, SECTIONNUMBER) == 112 &&
              offsetof(NewHRBuffer, SEC_DESCRIPTION) == 113 && offsetof(NewHRBuffer, HEADING) == 143 &&
              offsetof(NewHRBuffer, S_CISADRESS) == 243 && offsetof(NewHRBuffer, S_NAME) == 303 &&
              offsetof(NewHRBuffer, R_CISADRESS) == 363 && offsetof(NewHRBuffer, R_NAME) == 423 &&
              offsetof(NewHRBuffer, DUMMY) == 483 && offsetof(NewHRBuffer, DATE) == 484 &&
              offsetof(NewHRBuffer, TIME) == 488 && offsetof(NewHRBuffer, MAILTYPE) == 492 &&
              offsetof(NewHRBuffer, RECIPTYPE) == 493 && offsetof(NewHRBuffer, IMPDATE) == 495 &&
              offsetof(NewHRBuffer, IMPTIME) == 499);

// 19: the further recipients of the mails being imported.
struct CCTBuffer {
    std::uint32_t MAILID;
    rt::Str<40> R_NAME;
    rt::Str<60> R_CISADRESS;
    rt::Str<2> RECIPTYPE;

    static constexpr std::size_t IDKEY = 0;  // MAILID, R_CISADRESS, R_NAME; no case
};
static_assert(sizeof(CCTBuffer) == 106);
static_assert(offsetof(CCTBuffer, R_NAME) == 4 && offsetof(CCTBuffer, R_CISADRESS) == 44 &&
              offsetof(CCTBuffer, RECIPTYPE) == 104);

// 24: the message-id strings of the newsgroup messages being imported.
struct TempIDBuffer {
    rt::Str<60> IDSTRING;
    std::uint32_t MSGNUMBER;

    static constexpr std::size_t IDKEY = 0;  // MSGNUMBER
};
static_assert(sizeof(TempIDBuffer) == 64 && offsetof(TempIDBuffer, MSGNUMBER) == 60);

// 32: the hits of the last professional search.
struct SearchBuffer {
    std::uint32_t ID;

    static constexpr std::size_t IdKey = 0;  // -ID
};
static_assert(sizeof(SearchBuffer) == 4);

// ---------------------------------------------------------------------------------------------
// The word index of each database.

// 28: the indexed words (fixed-record file, also read directly by the word finder).
struct WordListBuffer {
    std::int32_t WORDID;
    rt::Str<40> THEWORD;
    std::int32_t WORDCOUNT;

    static constexpr std::size_t by_WordId = 0;     // WORDID
    static constexpr std::size_t by_theWord = 1;    // THEWORD; no case
    static constexpr std::size_t by_WordCount = 2;  // WORDCOUNT; dup
};
static_assert(sizeof(WordListBuffer) == 48);
static_assert(offsetof(WordListBuffer, THEWORD) == 4 && offsetof(WordListBuffer, WORDCOUNT) == 44);

// 29: the postings, one row per message and distinct word.
struct MasIdxBuffer {
    std::uint32_t SYSID;
    std::uint32_t WORDID;

    static constexpr std::size_t by_SysID = 0;   // SYSID, WORDID
    static constexpr std::size_t by_WordId = 1;  // WORDID; dup
};
static_assert(sizeof(MasIdxBuffer) == 8 && offsetof(MasIdxBuffer, WORDID) == 4);

// 33: message and word pairs to be taken out of the word index (fixed-record file, no keys).
struct PurgeBuffer {
    std::int32_t SYSID;
    std::int32_t WORDID;
};
static_assert(sizeof(PurgeBuffer) == 8 && offsetof(PurgeBuffer, WORDID) == 4);

// 39: saved sets of word-character rules.
struct WordSetsBuffer {
    rt::Str<40> SETNAME;
    std::uint8_t ID;
    std::uint8_t STARTWORD;
    std::uint8_t INWORD;
    std::uint8_t ENDWORD;

    static constexpr std::size_t BY_SETNAME = 0;  // SETNAME, ID; no case
};
static_assert(sizeof(WordSetsBuffer) == 44);
static_assert(offsetof(WordSetsBuffer, ID) == 40 && offsetof(WordSetsBuffer, STARTWORD) == 41 &&
              offsetof(WordSetsBuffer, INWORD) == 42 && offsetof(WordSetsBuffer, ENDWORD) == 43);

// ---------------------------------------------------------------------------------------------
// Views of the import source file (FileTmpName), read only.

// 12 and 31: any file as blocks of 10,000 bytes, the last one short.
struct DOSBuffer {
    rt::Str<10000> CHAR;
};
struct TOCBuffer {
    rt::Str<10000> CHAR;
};
static_assert(sizeof(DOSBuffer) == 10000 && sizeof(TOCBuffer) == 10000);

// dBase/FoxPro tables of other readers: each field reads the column of its name; numeric columns
// arrive as REAL, logical ones as their one stored character, and a memo column as its block
// number in the _PTR field with its text in the memo of the column's name.
constexpr std::size_t kSourceMemoSize = 65280;

// 11: a reader's message table.
struct HREBuffer {
    rt::Str<1> IS_MAIL;
    rt::Str<20> FORUM_NAME;
    double INTERNAL;
    double SEC_NUMBER;
    rt::Str<20> SEC_NAME;
    rt::Str<60> SUBJECT;
    rt::Str<60> SEND_ID;
    double FROMNET;
    rt::Str<40> SEND_NAME;
    rt::Str<60> RECV_ID;
    rt::Str<40> RECV_NAME;
    double MSG_NUMBER;
    double MSG_PARENT;
    rt::Str<1> RECEIVED;
    rt::Str<1> IS_PRIVATE;
    rt::Str<1> REPLIED;
    rt::Str<1> SAVED;
    rt::Str<1> REPLIES;
    rt::Str<1> RECEIPT;
    rt::Str<1> BINARY;
    rt::Str<1> DL;
    rt::Str<128> BFILENAME;
    rt::Str<1> KEEP;
    rt::Str<1> IS_DELETE;
    rt::Str<10> MSG_DATE;
    rt::Str<10> MSG_TIME;
    rt::Str<5> TIME_ZONE;
    std::int32_t MSG_TEXT_PTR;
    rt::Str<1> IS_NAVCIS;
    std::int32_t NAV_CODES_PTR;
    double SESSION;
    rt::Str<8> REC_DATE;
    rt::Str<8> REC_TIME;
    double GROUP_CNT;
    std::int32_t GROUP_LIST_PTR;
    rt::Str<kSourceMemoSize> MSG_TEXT;  // memos
    rt::Str<kSourceMemoSize> NAV_CODES;
    rt::Str<kSourceMemoSize> GROUP_LIST;
};
static_assert(offsetof(HREBuffer, MSG_TEXT) == 549);
static_assert(offsetof(HREBuffer, BFILENAME) == 349 && offsetof(HREBuffer, MSG_TEXT_PTR) == 504 &&
              offsetof(HREBuffer, NAV_CODES_PTR) == 509 && offsetof(HREBuffer, GROUP_LIST_PTR) == 545);

// 20: a reader's forum message table.
struct CCOBuffer {
    rt::Str<10> MSG_NUMBER;
    std::int32_t MSG_DATE;
    rt::Str<5> MSG_TIME;
    rt::Str<24> MSG_SUBJEC;
    rt::Str<25> MSG_SENDER;
    rt::Str<11> MSG_SENDID;
    rt::Str<25> MSG_RECVR;
    rt::Str<11> MSG_RECVID;
    rt::Str<10> MSG_PARENT;
    double MSG_NXTSIB;
    double MSG_FSTCHD;
    double MSG_THRDID;
    rt::Str<2> MSG_SECTNO;
    rt::Str<20> MSG_SECT;
    std::int32_t MSG_TEXT_PTR;
    rt::Str<2> MSG_FLAGS;
    double MSG_SEQ;
    rt::Str<1> MSG_ISFROM;
    rt::Str<1> MSG_ISTO;
    rt::Str<1> MSG_TAGGED;
    rt::Str<1> MSG_MARKED;
    rt::Str<1> MSG_UNREAD;
    rt::Str<1> MSG_ISROOT;
    rt::Str<kSourceMemoSize> MSG_TEXT;  // memo
};
static_assert(offsetof(CCOBuffer, MSG_TEXT) == 191);
static_assert(offsetof(CCOBuffer, MSG_NXTSIB) == 125 && offsetof(CCOBuffer, MSG_TEXT_PTR) == 171 &&
              offsetof(CCOBuffer, MSG_SEQ) == 177 && offsetof(CCOBuffer, MSG_ISFROM) == 185);

// 21: a reader's mail message table.
struct CMABuffer {
    rt::Str<10> MSG_NUMBER;
    std::int32_t MSG_DATE;
    rt::Str<5> MSG_TIME;
    rt::Str<40> MSG_SUBJEC;
    rt::Str<25> MSG_SENDER;
    std::int32_t MSG_SENDID_PTR;
    rt::Str<25> MSG_RECVR;
    std::int32_t MSG_RECVID_PTR;
    rt::Str<10> MSG_PARENT;
    std::int32_t MSG_TEXT_PTR;
    rt::Str<2> MSG_FLAGS;
    double MSG_SEQ;
    rt::Str<1> MSG_ISFROM;
    rt::Str<1> MSG_ISTO;
    rt::Str<1> MSG_TAGGED;
    rt::Str<1> MSG_MARKED;
    rt::Str<1> MSG_UNREAD;
    rt::Str<kSourceMemoSize> MSG_SENDID;  // memos
    rt::Str<kSourceMemoSize> MSG_RECVID;
    rt::Str<kSourceMemoSize> MSG_TEXT;
};
static_assert(offsetof(CMABuffer, MSG_SENDID) == 146);
static_assert(offsetof(CMABuffer, MSG_SENDID_PTR) == 84 && offsetof(CMABuffer, MSG_RECVID_PTR) == 113 &&
              offsetof(CMABuffer, MSG_TEXT_PTR) == 127 && offsetof(CMABuffer, MSG_SEQ) == 133);

// 40: a reader's message table.
struct OUIBuffer {
    rt::Str<10> IDENTIFIER;
    double INSTANCE;
    rt::Str<1> READ;
    rt::Str<40> MSG_NUMBER;
    rt::Str<40> MSG_PARENT;
    rt::Str<40> ID_TOPMOST;
    double SECT_NUMB;
    rt::Str<20> SECT_NAME;
    rt::Str<80> SUBJECT;
    double SESSION;
    rt::Str<1> REPLIES;
    rt::Str<1> PARENT;
    double REPLY_NUM;
    rt::Str<1> KEEP;
    rt::Str<1> DELETE;
    std::int32_t MSG_DATE;
    rt::Str<14> MSG_TIME;
    rt::Str<5> MSG_ZONE;
    std::int32_t RECV_DATE;
    rt::Str<14> RECV_TIME;
    double STATUS;
    rt::Str<5> NETWORK;
    double EXTRA;
    rt::Str<10> RECV_IDPAR;
    std::int32_t RECV_ID_PTR;
    rt::Str<10> SEND_IDPAR;
    std::int32_t SEND_ID_PTR;
    std::int32_t MSG_BODY_PTR;
    std::int32_t MSG_EXTRA_PTR;
    std::int32_t MSG_ATTACH_PTR;
    rt::Str<kSourceMemoSize> RECV_ID;  // memos
    rt::Str<kSourceMemoSize> SEND_ID;
    rt::Str<kSourceMemoSize> MSG_BODY;
    rt::Str<kSourceMemoSize> MSG_EXTRA;
    rt::Str<kSourceMemoSize> MSG_ATTACH;
};
static_assert(offsetof(OUIBuffer, RECV_ID) == 369);
static_assert(offsetof(OUIBuffer, MSG_DATE) == 267 && offsetof(OUIBuffer, RECV_ID_PTR) == 339 &&
              offsetof(OUIBuffer, SEND_ID_PTR) == 353 && offsetof(OUIBuffer, MSG_ATTACH_PTR) == 365);

// ---------------------------------------------------------------------------------------------
// Text-line files outside the catalogue: one line of up to 64,000 characters per record.

struct ASCBuffer {
    rt::Str<64000> LINE;
};
struct EXPBuffer {
    rt::Str<64000> LINE;
};

#pragma pack(pop)

// The calling thread's record buffers.
extern thread_local CodesBuffer COD;
extern thread_local ForumsBuffer FOR;
extern thread_local MsgNmbrBuffer MSG;
extern thread_local MsgTextBuffer TXT;
extern thread_local PersonBuffer PER;
extern thread_local SectionsBuffer SEC;
extern thread_local ThreadsBuffer THR;
extern thread_local ControlBuffer CTL;
extern thread_local SIndexBuffer SIN;
extern thread_local NewHRBuffer NHR;
extern thread_local HREBuffer HRE;
extern thread_local DOSBuffer DOS;
extern thread_local MailBuffer MAI;
extern thread_local CCRBuffer CCR;
extern thread_local SaveFileBuffer IMP;
extern thread_local CCTBuffer CCT;
extern thread_local CCOBuffer CCO;
extern thread_local CMABuffer CMA;
extern thread_local DbRefBuffer REF;
extern thread_local PLINKBuffer PLI;
extern thread_local TempIDBuffer TID;
extern thread_local MsgStringBuffer MST;
extern thread_local TaskBuffer TAS;
extern thread_local BatchFileBuffer FLI;
extern thread_local WordListBuffer WOR;
extern thread_local MasIdxBuffer MAS;
extern thread_local StopWordsBuffer STO;
extern thread_local TOCBuffer TOC;
extern thread_local SearchBuffer SEA;
extern thread_local PurgeBuffer PUR;
extern thread_local BatchBuffer BAT;
extern thread_local TaskBatchBuffer TIM;
extern thread_local WordSetsBuffer WD;
extern thread_local OUIBuffer OUI;
extern thread_local TaskLogBuffer TLO;
extern thread_local TaskLogItemBuffer TLI;
extern thread_local NeoBuffer NEO;
extern thread_local ASCBuffer ASC;
extern thread_local EXPBuffer EXP;

// The tables, by catalogue number.
extern rt::File Codes;        // 1
extern rt::File Forums;       // 2
extern rt::File MsgNmbr;      // 3
extern rt::File MsgText;      // 4
extern rt::File Person;       // 5
extern rt::File Sections;     // 6
extern rt::File Threads;      // 7
extern rt::File Control;      // 8
extern rt::File SIndex;       // 9
extern rt::File NewHR;        // 10
extern rt::File HREFile;      // 11
extern rt::File DOSFile;      // 12
extern rt::File Mail;         // 13
extern rt::File CCRFile;      // 17
extern rt::File SaveFile;     // 18
extern rt::File CCTFile;      // 19
extern rt::File CCOFile;      // 20
extern rt::File CMAFile;      // 21
extern rt::File DbRef;        // 22
extern rt::File PLINK;        // 23
extern rt::File TempID;       // 24
extern rt::File MsgString;    // 25
extern rt::File Task;         // 26
extern rt::File BatchFile;    // 27
extern rt::File WordList;     // 28
extern rt::File MasIdx;       // 29
extern rt::File StopWords;    // 30
extern rt::File TOCFile;      // 31
extern rt::File Search;       // 32
extern rt::File Purge;        // 33
extern rt::File Batch;        // 34
extern rt::File TaskBatch;    // 35
extern rt::File WordSets;     // 39
extern rt::File OUIFile;      // 40
extern rt::File TaskLog;      // 41
extern rt::File TaskLogItem;  // 42
extern rt::File Neo;          // 43

// The two text-line files, which the table manager does not handle. Their owner sets the name
// variable just before opening (ASCFile.setName(ASCFileName)); it stays readable for messages.
// Process-wide, like the table manager's FileName.
extern rt::File ASCFile;
extern rt::File EXPFile;
extern rt::Str<254> ASCFileName;
extern rt::Str<254> EXPFileName;
