// The tables of each database: their definitions, buffers and files.

#include "library/tables/table_defs.h"

using namespace tables_detail;
using enum rt::FieldType;

namespace {

// The definition is a function-local static, built on the first call and just once even with
// several threads; the rt::File objects at the end make that call as they are constructed. Keys
// name their fields as text, so a name in addKey has to match a registered field. A leading minus
// sorts that part downward. The other definitions follow the same pattern.
const rt::RecordDef& codesDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("COD", sizeof(CodesBuffer));
        QY_FIELD(d, CodesBuffer, TYPE, Byte);
        QY_FIELD(d, CodesBuffer, INDEX, String);
        QY_FIELD(d, CodesBuffer, ID, ULong);
        QY_FIELD(d, CodesBuffer, COUNT, ULong);
        QY_FIELD(d, CodesBuffer, DATE, Long);
        QY_FIELD(d, CodesBuffer, TIME, Long);
        QY_FIELD(d, CodesBuffer, CHARCASE, Byte);
        QY_FIELD(d, CodesBuffer, WORDONLY, Byte);
        // A key word and a topic may share a name; two of one kind may not, whatever the case.
        d.addKey("ClassKey", {"TYPE", "INDEX"}, kUnique, kNoCase);
        return d;
    }();
    return def;
}

const rt::RecordDef& msgNmbrDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MSG", sizeof(MsgNmbrBuffer));
        QY_FIELD(d, MsgNmbrBuffer, MSGNUMBER, ULong);
        QY_FIELD(d, MsgNmbrBuffer, SECSYSID, ULong);
        QY_FIELD(d, MsgNmbrBuffer, REFNUMBER, ULong);
        QY_FIELD(d, MsgNmbrBuffer, THREADNUMBER, ULong);
        QY_FIELD(d, MsgNmbrBuffer, THREADALPHA, String);
        QY_FIELD(d, MsgNmbrBuffer, FROMID, ULong);
        QY_FIELD(d, MsgNmbrBuffer, FROMALPHA, String);
        QY_FIELD(d, MsgNmbrBuffer, TOID, ULong);
        QY_FIELD(d, MsgNmbrBuffer, TOALPHA, String);
        QY_FIELD(d, MsgNmbrBuffer, DATE, Long);
        QY_FIELD(d, MsgNmbrBuffer, DUMMY, Byte);
        QY_FIELD(d, MsgNmbrBuffer, FG, Byte);
        // Sorts downward, so reading forward meets the highest message number first.
        d.addKey("IdKey", {"-MSGNUMBER"});
        // The sort name comes first, so threads stand in alphabetical order; THREADNUMBER keeps
        // two threads of one name apart, and the rising MSGNUMBER reads each from its lowest
        // message up.
        d.addKey("Threadkey", {"THREADALPHA", "THREADNUMBER", "MSGNUMBER"}, kDuplicates, kNoCase);
        d.addKey("SECkey", {"SECSYSID", "THREADALPHA", "THREADNUMBER", "MSGNUMBER"}, kDuplicates, kNoCase);
        // MessageSetWalk enters this key and ToKey at the highest number and reads forward.
        // Without the minus on MSGNUMBER it would start behind the group's messages and find none.
        d.addKey("FromKey", {"FROMALPHA", "FROMID", "-MSGNUMBER"}, kDuplicates, kNoCase);
        d.addKey("ToKey", {"TOALPHA", "TOID", "-MSGNUMBER"}, kDuplicates, kNoCase);
        d.addKey("DateKey", {"-DATE", "-MSGNUMBER"}, kDuplicates);
        // A key of one byte has at most 256 values, so many rows share each and duplicates have to
        // be allowed.
        d.addKey("StatusKey", {"DUMMY"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& msgTextDef() {
    static const rt::RecordDef def = [] {
        // The record ends where MsgText begins, since the memo is registered separately and is no
        // part of the fixed length. A fixed field placed behind MsgText in the buffer would fall
        // outside the record.
        rt::RecordDef d("TXT", offsetof(MsgTextBuffer, MsgText));
        QY_FIELD(d, MsgTextBuffer, MSGNUMBER, ULong);
        QY_FIELD(d, MsgTextBuffer, DATE, Long);
        QY_FIELD(d, MsgTextBuffer, TIME, Long);
        QY_MEMO(d, MsgTextBuffer, MsgText);
        // Rises, while the key of the same name in MsgNmbr falls: with messages 1, 2 and 3, this
        // one starts at 1 and that one at 3.
        d.addKey("IdKey", {"MSGNUMBER"});
        d.addKey("DateKey", {"DATE"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& personDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("PER", sizeof(PersonBuffer));
        QY_FIELD(d, PersonBuffer, PERSONID, ULong);
        QY_FIELD(d, PersonBuffer, PERSONSTRING, String);
        QY_FIELD(d, PersonBuffer, LASTNAME, String);
        QY_FIELD(d, PersonBuffer, FIRSTNAME, String);
        QY_FIELD(d, PersonBuffer, ADDRESS, String);
        QY_FIELD(d, PersonBuffer, FROMCOUNT, ULong);
        QY_FIELD(d, PersonBuffer, TOCOUNT, ULong);
        QY_FIELD(d, PersonBuffer, LASTDATE, Long);
        QY_FIELD(d, PersonBuffer, DUMMY, Byte);
        d.addKey("PersonKey", {"PERSONID"});
        // Unique whatever the case, so "Smith" and "SMITH" cannot both be stored; addresses and
        // last and first names may repeat.
        d.addKey("StringKey", {"PERSONSTRING"}, kUnique, kNoCase);
        d.addKey("AddressKey", {"ADDRESS"}, kDuplicates, kNoCase);
        d.addKey("NameKey", {"LASTNAME", "FIRSTNAME"}, kDuplicates, kNoCase);
        return d;
    }();
    return def;
}

const rt::RecordDef& sectionsDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("SEC", sizeof(SectionsBuffer));
        QY_FIELD(d, SectionsBuffer, SECTIONNUMBER, Byte);
        QY_FIELD(d, SectionsBuffer, SECSYSID, ULong);
        QY_FIELD(d, SectionsBuffer, DESCRIPTION, String);
        QY_FIELD(d, SectionsBuffer, MSGCOUNT, ULong);
        QY_FIELD(d, SectionsBuffer, DUMMY, Byte);
        d.addKey("SysIdKey", {"SECSYSID"});
        // SECTIONNUMBER may occur more than once, so it does not identify a row. Messages and
        // threads carry the SECSYSID instead.
        d.addKey("SectionKey", {"SECTIONNUMBER"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& threadsDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("THR", sizeof(ThreadsBuffer));
        QY_FIELD(d, ThreadsBuffer, THREADNUMBER, ULong);
        QY_FIELD(d, ThreadsBuffer, SECSYSID, ULong);
        QY_GROUP(d, ThreadsBuffer, HEADING);
        QY_FIELD(d, ThreadsBuffer, ALPHA, String);
        QY_FIELD(d, ThreadsBuffer, BETA, String);
        QY_FIELD(d, ThreadsBuffer, MSGCOUNT, ULong);
        QY_FIELD(d, ThreadsBuffer, DUMMY, Byte);
        // MessageSetWalk uses this key to get from a message's THREADNUMBER to the section of its
        // thread.
        d.addKey("ThreadKey", {"THREADNUMBER"});
        d.addKey("SecKey", {"SECSYSID", "ALPHA"}, kDuplicates, kNoCase);
        d.addKey("AlphaKey", {"ALPHA"}, kDuplicates, kNoCase);
        d.addKey("StatusKey", {"DUMMY"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& sIndexDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("SIN", sizeof(SIndexBuffer));
        QY_FIELD(d, SIndexBuffer, ID, ULong);
        QY_FIELD(d, SIndexBuffer, MSGNUMBER, ULong);
        // The pair makes the key, so one ID can have a row for each of its messages. MsgKey finds
        // the rows from the message's side and allows duplicates, as one message can stand under
        // several IDs.
        d.addKey("IdKey", {"ID", "-MSGNUMBER"});
        d.addKey("MsgKey", {"MSGNUMBER"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& mailDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MAI", sizeof(MailBuffer));
        QY_FIELD(d, MailBuffer, DATE, Long);
        QY_FIELD(d, MailBuffer, TIME, Long);
        QY_FIELD(d, MailBuffer, SUBJECT, String);
        QY_FIELD(d, MailBuffer, MAILID, ULong);
        QY_FIELD(d, MailBuffer, FROMID, ULong);
        QY_FIELD(d, MailBuffer, FROMALPHA, String);
        QY_FIELD(d, MailBuffer, TOID, ULong);
        QY_FIELD(d, MailBuffer, TOALPHA, String);
        QY_FIELD(d, MailBuffer, PAIRID, ULong);
        QY_FIELD(d, MailBuffer, PAIRALPHA, String);
        QY_FIELD(d, MailBuffer, RECIPTYPE, String);
        QY_FIELD(d, MailBuffer, CCR, Byte);
        QY_FIELD(d, MailBuffer, DUMMY, Byte);
        QY_FIELD(d, MailBuffer, FG, Byte);
        d.addKey("IdKey", {"-MAILID"});
        // MAILID settles the order of mails with the same date and time: 5 and 9 from one moment
        // stand as 9, 5, and reading backward gives 5 first.
        d.addKey("DateKey", {"-DATE", "-TIME", "-MAILID"}, kDuplicates);
        // PairKey, FromKey and ToKey end in the same three falling parts, and MessageSetWalk
        // relies on that: it sets DATE, TIME and MAILID to 0 to stand behind a group and reads
        // backward. A part added or turned round here needs a matching change in its start().
        d.addKey("PairKey", {"PAIRALPHA", "PAIRID", "-DATE", "-TIME", "-MAILID"}, kDuplicates, kNoCase);
        d.addKey("FromKey", {"FROMALPHA", "FROMID", "-DATE", "-TIME", "-MAILID"}, kDuplicates, kNoCase);
        d.addKey("ToKey", {"TOALPHA", "TOID", "-DATE", "-TIME", "-MAILID"}, kDuplicates, kNoCase);
        d.addKey("SubjectKey", {"SUBJECT", "-DATE", "-TIME", "-MAILID"}, kDuplicates, kNoCase);
        d.addKey("StatusKey", {"DUMMY"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& ccrDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("CCR", sizeof(CCRBuffer));
        QY_FIELD(d, CCRBuffer, MAILID, ULong);
        QY_FIELD(d, CCRBuffer, R_NAME, String);
        QY_FIELD(d, CCRBuffer, R_CISADRESS, String);
        QY_FIELD(d, CCRBuffer, RECIPTYPE, String);
        // MAILID in front keeps a mail's recipients together. The same address and name cannot be
        // entered twice for one mail, even with another RECIPTYPE, because that field is not in
        // the key.
        d.addKey("IdKey", {"MAILID", "R_CISADRESS", "R_NAME"}, kUnique, kNoCase);
        return d;
    }();
    return def;
}

const rt::RecordDef& dbRefDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("REF", sizeof(DbRefBuffer));
        QY_FIELD(d, DbRefBuffer, TYPE, Byte);
        QY_FIELD(d, DbRefBuffer, DESCRIPTION, String);
        QY_FIELD(d, DbRefBuffer, PERSONID, Long);
        QY_FIELD(d, DbRefBuffer, MAILADDRESS, String);
        // The count has to agree with the length of the array in DbRefBuffer.
        QY_ARRAY(d, DbRefBuffer, ALTADDRESS, String, 10);
        return d;
    }();
    return def;
}

const rt::RecordDef& plinkDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("PLI", sizeof(PLINKBuffer));
        QY_FIELD(d, PLINKBuffer, PERSONSTRING, String);
        QY_FIELD(d, PLINKBuffer, PERSONID, ULong);
        // Several strings may lead to one PERSONID, but a string leads to just one: this key is
        // unique, while PersonKey allows duplicates.
        d.addKey("StringKey", {"PERSONSTRING"}, kUnique, kNoCase);
        d.addKey("PersonKey", {"PERSONID"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& msgStringDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MST", sizeof(MsgStringBuffer));
        QY_FIELD(d, MsgStringBuffer, IDSTRING, String);
        QY_FIELD(d, MsgStringBuffer, MSGNUMBER, ULong);
        // Leads from a message's string to its number, and IDKey leads back. Strings that differ
        // only in case count as the same one.
        d.addKey("IDStringKey", {"IDSTRING"}, kUnique, kNoCase);
        d.addKey("IDKey", {"MSGNUMBER"});
        return d;
    }();
    return def;
}

}  // namespace

// Each thread has its own copy of these buffers, so a record read on one thread is not seen on
// another, and a pointer taken on one thread still refers to that thread's copy.
thread_local CodesBuffer COD;
thread_local MsgNmbrBuffer MSG;
thread_local MsgTextBuffer TXT;
thread_local PersonBuffer PER;
thread_local SectionsBuffer SEC;
thread_local ThreadsBuffer THR;
thread_local SIndexBuffer SIN;
thread_local MailBuffer MAI;
thread_local CCRBuffer CCR;
thread_local DbRefBuffer REF;
thread_local PLINKBuffer PLI;
thread_local MsgStringBuffer MST;

using rt::DriverKind;

// The lambda takes the buffer's address at the time of the call, because a thread_local has
// another address in each thread; an address fixed at construction would tie all threads to one
// buffer. Definition and buffer must be paired correctly, as the void pointer hides a mismatch
// from the compiler: codesDef holds the size and field places of CodesBuffer, so it goes with COD.
rt::File Codes(codesDef(), DriverKind::Keyed, [] { return static_cast<void*>(&COD); });
rt::File MsgNmbr(msgNmbrDef(), DriverKind::Keyed, [] { return static_cast<void*>(&MSG); });
rt::File MsgText(msgTextDef(), DriverKind::Keyed, [] { return static_cast<void*>(&TXT); });
rt::File Person(personDef(), DriverKind::Keyed, [] { return static_cast<void*>(&PER); });
rt::File Sections(sectionsDef(), DriverKind::Keyed, [] { return static_cast<void*>(&SEC); });
rt::File Threads(threadsDef(), DriverKind::Keyed, [] { return static_cast<void*>(&THR); });
rt::File SIndex(sIndexDef(), DriverKind::Keyed, [] { return static_cast<void*>(&SIN); });
rt::File Mail(mailDef(), DriverKind::Keyed, [] { return static_cast<void*>(&MAI); });
rt::File CCRFile(ccrDef(), DriverKind::Keyed, [] { return static_cast<void*>(&CCR); });
// Fixed instead of Keyed, in line with dbRefDef, which registers no keys.
rt::File DbRef(dbRefDef(), DriverKind::Fixed, [] { return static_cast<void*>(&REF); });
rt::File PLINK(plinkDef(), DriverKind::Keyed, [] { return static_cast<void*>(&PLI); });
rt::File MsgString(msgStringDef(), DriverKind::Keyed, [] { return static_cast<void*>(&MST); });
