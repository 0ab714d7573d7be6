// The views of import source files (other readers' dBase/FoxPro tables and raw blocks): their
// definitions, buffers and files. Fields meet the columns by name; only a memo's block-number
// field is named apart from its column, whose name its memo carries.

#include "library/tables/tables.h"

using enum rt::FieldType;

namespace {

// The definition is built on the first call and shared by later ones. As a function-local static
// it is complete by the time the File object below is constructed from it, whatever its place in
// the source.
const rt::RecordDef& dosDef() {
    static const rt::RecordDef def = [] {
        // There are no memos here, so the record is the whole buffer and CHAR is its one field.
        rt::RecordDef d("DOS", sizeof(DOSBuffer));
        QY_FIELD(d, DOSBuffer, CHAR, String);
        return d;
    }();
    return def;
}

// Same shape as dosDef, but the record length comes from TOCBuffer, so the two block sizes can
// differ.
const rt::RecordDef& tocDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TOC", sizeof(TOCBuffer));
        QY_FIELD(d, TOCBuffer, CHAR, String);
        return d;
    }();
    return def;
}

const rt::RecordDef& hreDef() {
    static const rt::RecordDef def = [] {
        // The record ends where the first memo begins. The row's fields must therefore all lie
        // before MSG_TEXT in HREBuffer, and the memos from there on; a field placed after it would
        // fall outside the record length.
        rt::RecordDef d("HRE", offsetof(HREBuffer, MSG_TEXT));
        QY_FIELD(d, HREBuffer, IS_MAIL, String);
        QY_FIELD(d, HREBuffer, FORUM_NAME, String);
        QY_FIELD(d, HREBuffer, INTERNAL, Real);
        QY_FIELD(d, HREBuffer, SEC_NUMBER, Real);
        QY_FIELD(d, HREBuffer, SEC_NAME, String);
        QY_FIELD(d, HREBuffer, SUBJECT, String);
        QY_FIELD(d, HREBuffer, SEND_ID, String);
        QY_FIELD(d, HREBuffer, FROMNET, Real);
        QY_FIELD(d, HREBuffer, SEND_NAME, String);
        QY_FIELD(d, HREBuffer, RECV_ID, String);
        QY_FIELD(d, HREBuffer, RECV_NAME, String);
        QY_FIELD(d, HREBuffer, MSG_NUMBER, Real);
        QY_FIELD(d, HREBuffer, MSG_PARENT, Real);
        QY_FIELD(d, HREBuffer, RECEIVED, String);
        QY_FIELD(d, HREBuffer, IS_PRIVATE, String);
        QY_FIELD(d, HREBuffer, REPLIED, String);
        QY_FIELD(d, HREBuffer, SAVED, String);
        QY_FIELD(d, HREBuffer, REPLIES, String);
        QY_FIELD(d, HREBuffer, RECEIPT, String);
        QY_FIELD(d, HREBuffer, BINARY, String);
        QY_FIELD(d, HREBuffer, DL, String);
        QY_FIELD(d, HREBuffer, BFILENAME, String);
        QY_FIELD(d, HREBuffer, KEEP, String);
        QY_FIELD(d, HREBuffer, IS_DELETE, String);
        QY_FIELD(d, HREBuffer, MSG_DATE, String);
        QY_FIELD(d, HREBuffer, MSG_TIME, String);
        QY_FIELD(d, HREBuffer, TIME_ZONE, String);
        // The field holds the memo's block number, not its text. The buffer needs two different
        // members, so the number takes the _PTR name and is tied to the column MSG_TEXT here.
        // Without the external name, the lookup would search for a column called MSG_TEXT_PTR.
        d.setExternalName(QY_FIELD(d, HREBuffer, MSG_TEXT_PTR, Long), "MSG_TEXT");
        QY_FIELD(d, HREBuffer, IS_NAVCIS, String);
        d.setExternalName(QY_FIELD(d, HREBuffer, NAV_CODES_PTR, Long), "NAV_CODES");
        QY_FIELD(d, HREBuffer, SESSION, Real);
        QY_FIELD(d, HREBuffer, REC_DATE, String);
        QY_FIELD(d, HREBuffer, REC_TIME, String);
        QY_FIELD(d, HREBuffer, GROUP_CNT, Real);
        d.setExternalName(QY_FIELD(d, HREBuffer, GROUP_LIST_PTR, Long), "GROUP_LIST");
        // The memos carry the column names that the three _PTR fields above were given, which
        // pairs each text with its block number. A new memo needs both entries, and its buffer
        // member must not come before MSG_TEXT.
        QY_MEMO(d, HREBuffer, MSG_TEXT);
        QY_MEMO(d, HREBuffer, NAV_CODES);
        QY_MEMO(d, HREBuffer, GROUP_LIST);
        return d;
    }();
    return def;
}

// Column types differ from those in hreDef even where the names agree: MSG_NUMBER is a String here
// and a Real there, MSG_DATE a Date here and a String there. Code that copies from both views has
// to convert each in its own way.
const rt::RecordDef& ccoDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("CCO", offsetof(CCOBuffer, MSG_TEXT));
        QY_FIELD(d, CCOBuffer, MSG_NUMBER, String);
        QY_FIELD(d, CCOBuffer, MSG_DATE, Date);
        QY_FIELD(d, CCOBuffer, MSG_TIME, String);
        // dBase column names hold at most ten characters, so the short spelling is part of the
        // match by name; completing the word would lose the column.
        QY_FIELD(d, CCOBuffer, MSG_SUBJEC, String);
        QY_FIELD(d, CCOBuffer, MSG_SENDER, String);
        QY_FIELD(d, CCOBuffer, MSG_SENDID, String);
        QY_FIELD(d, CCOBuffer, MSG_RECVR, String);
        QY_FIELD(d, CCOBuffer, MSG_RECVID, String);
        QY_FIELD(d, CCOBuffer, MSG_PARENT, String);
        QY_FIELD(d, CCOBuffer, MSG_NXTSIB, Real);
        QY_FIELD(d, CCOBuffer, MSG_FSTCHD, Real);
        QY_FIELD(d, CCOBuffer, MSG_THRDID, Real);
        QY_FIELD(d, CCOBuffer, MSG_SECTNO, String);
        QY_FIELD(d, CCOBuffer, MSG_SECT, String);
        // The block number sits in the middle of the row while the memo itself lies behind the
        // last field, which is why the record length is taken from the memo and not from this
        // position.
        d.setExternalName(QY_FIELD(d, CCOBuffer, MSG_TEXT_PTR, Long), "MSG_TEXT");
        QY_FIELD(d, CCOBuffer, MSG_FLAGS, String);
        QY_FIELD(d, CCOBuffer, MSG_SEQ, Real);
        QY_FIELD(d, CCOBuffer, MSG_ISFROM, String);
        QY_FIELD(d, CCOBuffer, MSG_ISTO, String);
        QY_FIELD(d, CCOBuffer, MSG_TAGGED, String);
        QY_FIELD(d, CCOBuffer, MSG_MARKED, String);
        QY_FIELD(d, CCOBuffer, MSG_UNREAD, String);
        QY_FIELD(d, CCOBuffer, MSG_ISROOT, String);
        QY_MEMO(d, CCOBuffer, MSG_TEXT);
        return d;
    }();
    return def;
}

const rt::RecordDef& cmaDef() {
    static const rt::RecordDef def = [] {
        // The first memo here is MSG_SENDID, not MSG_TEXT, so the record length is measured to it.
        // Putting another memo in front of it in CMABuffer means changing this offset too.
        rt::RecordDef d("CMA", offsetof(CMABuffer, MSG_SENDID));
        QY_FIELD(d, CMABuffer, MSG_NUMBER, String);
        QY_FIELD(d, CMABuffer, MSG_DATE, Date);
        QY_FIELD(d, CMABuffer, MSG_TIME, String);
        QY_FIELD(d, CMABuffer, MSG_SUBJEC, String);
        QY_FIELD(d, CMABuffer, MSG_SENDER, String);
        // The sender's and receiver's ids are memos in this table, whereas ccoDef reads them as
        // plain String columns. The row itself holds only their block numbers.
        d.setExternalName(QY_FIELD(d, CMABuffer, MSG_SENDID_PTR, Long), "MSG_SENDID");
        QY_FIELD(d, CMABuffer, MSG_RECVR, String);
        d.setExternalName(QY_FIELD(d, CMABuffer, MSG_RECVID_PTR, Long), "MSG_RECVID");
        QY_FIELD(d, CMABuffer, MSG_PARENT, String);
        d.setExternalName(QY_FIELD(d, CMABuffer, MSG_TEXT_PTR, Long), "MSG_TEXT");
        QY_FIELD(d, CMABuffer, MSG_FLAGS, String);
        QY_FIELD(d, CMABuffer, MSG_SEQ, Real);
        QY_FIELD(d, CMABuffer, MSG_ISFROM, String);
        QY_FIELD(d, CMABuffer, MSG_ISTO, String);
        QY_FIELD(d, CMABuffer, MSG_TAGGED, String);
        QY_FIELD(d, CMABuffer, MSG_MARKED, String);
        QY_FIELD(d, CMABuffer, MSG_UNREAD, String);
        QY_MEMO(d, CMABuffer, MSG_SENDID);
        QY_MEMO(d, CMABuffer, MSG_RECVID);
        QY_MEMO(d, CMABuffer, MSG_TEXT);
        return d;
    }();
    return def;
}

const rt::RecordDef& ouiDef() {
    static const rt::RecordDef def = [] {
        // RECV_ID is the first of five memos in OUIBuffer and so marks the end of the record.
        rt::RecordDef d("OUI", offsetof(OUIBuffer, RECV_ID));
        QY_FIELD(d, OUIBuffer, IDENTIFIER, String);
        QY_FIELD(d, OUIBuffer, INSTANCE, Real);
        QY_FIELD(d, OUIBuffer, READ, String);
        QY_FIELD(d, OUIBuffer, MSG_NUMBER, String);
        QY_FIELD(d, OUIBuffer, MSG_PARENT, String);
        QY_FIELD(d, OUIBuffer, ID_TOPMOST, String);
        QY_FIELD(d, OUIBuffer, SECT_NUMB, Real);
        QY_FIELD(d, OUIBuffer, SECT_NAME, String);
        QY_FIELD(d, OUIBuffer, SUBJECT, String);
        QY_FIELD(d, OUIBuffer, SESSION, Real);
        QY_FIELD(d, OUIBuffer, REPLIES, String);
        QY_FIELD(d, OUIBuffer, PARENT, String);
        QY_FIELD(d, OUIBuffer, REPLY_NUM, Real);
        QY_FIELD(d, OUIBuffer, KEEP, String);
        QY_FIELD(d, OUIBuffer, DELETE, String);
        QY_FIELD(d, OUIBuffer, MSG_DATE, Date);
        QY_FIELD(d, OUIBuffer, MSG_TIME, String);
        QY_FIELD(d, OUIBuffer, MSG_ZONE, String);
        QY_FIELD(d, OUIBuffer, RECV_DATE, Date);
        QY_FIELD(d, OUIBuffer, RECV_TIME, String);
        QY_FIELD(d, OUIBuffer, STATUS, Real);
        QY_FIELD(d, OUIBuffer, NETWORK, String);
        QY_FIELD(d, OUIBuffer, EXTRA, Real);
        // RECV_IDPAR and SEND_IDPAR are ordinary text columns within the row; the RECV_ID and
        // SEND_ID columns next to them hold block numbers of memos.
        QY_FIELD(d, OUIBuffer, RECV_IDPAR, String);
        d.setExternalName(QY_FIELD(d, OUIBuffer, RECV_ID_PTR, Long), "RECV_ID");
        QY_FIELD(d, OUIBuffer, SEND_IDPAR, String);
        d.setExternalName(QY_FIELD(d, OUIBuffer, SEND_ID_PTR, Long), "SEND_ID");
        d.setExternalName(QY_FIELD(d, OUIBuffer, MSG_BODY_PTR, Long), "MSG_BODY");
        d.setExternalName(QY_FIELD(d, OUIBuffer, MSG_EXTRA_PTR, Long), "MSG_EXTRA");
        d.setExternalName(QY_FIELD(d, OUIBuffer, MSG_ATTACH_PTR, Long), "MSG_ATTACH");
        QY_MEMO(d, OUIBuffer, RECV_ID);
        QY_MEMO(d, OUIBuffer, SEND_ID);
        QY_MEMO(d, OUIBuffer, MSG_BODY);
        QY_MEMO(d, OUIBuffer, MSG_EXTRA);
        QY_MEMO(d, OUIBuffer, MSG_ATTACH);
        return d;
    }();
    return def;
}

}  // namespace

// Each thread has its own copy of these buffers, so rows read on one thread do not overwrite
// another's. A row to be used on a different thread has to be handed over by copying.
thread_local HREBuffer HRE;
thread_local DOSBuffer DOS;
thread_local CCOBuffer CCO;
thread_local CMABuffer CMA;
thread_local TOCBuffer TOC;
thread_local OUIBuffer OUI;

using rt::DriverKind;

// The buffer is passed as a function, not as an address, because HRE is thread_local: the lambda
// yields the buffer of whichever thread calls it. A plain &HRE would be evaluated once and tie the
// file to the thread that ran this initialisation.
rt::File HREFile(hreDef(), DriverKind::DBase, [] { return static_cast<void*>(&HRE); });
// DOSFile and TOCFile use the raw block driver with their one-field definitions; the other four
// views are read as dBase tables with named columns.
rt::File DOSFile(dosDef(), DriverKind::RawBlock, [] { return static_cast<void*>(&DOS); });
rt::File CCOFile(ccoDef(), DriverKind::DBase, [] { return static_cast<void*>(&CCO); });
rt::File CMAFile(cmaDef(), DriverKind::DBase, [] { return static_cast<void*>(&CMA); });
rt::File TOCFile(tocDef(), DriverKind::RawBlock, [] { return static_cast<void*>(&TOC); });
rt::File OUIFile(ouiDef(), DriverKind::DBase, [] { return static_cast<void*>(&OUI); });
