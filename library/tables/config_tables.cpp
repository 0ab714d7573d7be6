// The configuration tables, the work tables of the import, the merge and the search, the word
// index, and the two text-line files: their definitions, buffers and files.

#include "library/tables/table_defs.h"

using namespace tables_detail;
using enum rt::FieldType;

namespace {

// Built by the first call and kept for the life of the process, so the reference stays valid. The
// File object further down calls it during its own construction, and a static inside a function is
// ready then, whatever order the globals are set up in. The definitions below follow the same
// pattern.
const rt::RecordDef& forumsDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("FOR", sizeof(ForumsBuffer));
        QY_FIELD(d, ForumsBuffer, ID, ULong);
        QY_FIELD(d, ForumsBuffer, DESCRIPTION, String);
        QY_FIELD(d, ForumsBuffer, DIRNUMBER, ULong);
        QY_FIELD(d, ForumsBuffer, TYPE, Byte);
        QY_FIELD(d, ForumsBuffer, NOIMPORT, Byte);
        QY_FIELD(d, ForumsBuffer, MSGCOUNT, ULong);
        QY_FIELD(d, ForumsBuffer, COUNTFLAG, Byte);
        QY_FIELD(d, ForumsBuffer, DUMMY, Byte);
        QY_FIELD(d, ForumsBuffer, CREATED, Long);
        QY_FIELD(d, ForumsBuffer, LOWDATE, Long);
        QY_FIELD(d, ForumsBuffer, MAILADDRESS, String);
        QY_FIELD(d, ForumsBuffer, PERSONID, ULong);
        QY_ARRAY(d, ForumsBuffer, ALTADDRESS, String, 10);
        QY_FIELD(d, ForumsBuffer, LASTMSGID, ULong);
        QY_FIELD(d, ForumsBuffer, RECSLASTTIME, ULong);
        QY_FIELD(d, ForumsBuffer, WORDLISTINDEXNEEDSUPDATE, Long);
        // CleanUp plans an index step only for a forum whose value here is not 0; a forum it
        // cannot read counts as 0.
        QY_FIELD(d, ForumsBuffer, INDEXTYPE, Byte);
        d.addKey("ForumKey", {"ID"});
        // Descriptions clash regardless of case: with "Sales" in the table, "SALES" cannot be
        // added. kUnique has to be written out because the case flag comes after it.
        d.addKey("AlphaKey", {"DESCRIPTION"}, kUnique, kNoCase);
        d.addKey("DirKey", {"DIRNUMBER"});
        d.addKey("TypeKey", {"TYPE"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& controlDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("CTL", sizeof(ControlBuffer));
        QY_FIELD(d, ControlBuffer, ID, Byte);
        QY_FIELD(d, ControlBuffer, NEXTNUMBER, ULong);
        QY_GROUP(d, ControlBuffer, CTLGROUP);
        QY_ARRAY(d, ControlBuffer, CTLFIELD, Byte, 200);
        d.addKey("IdKey", {"ID"});
        return d;
    }();
    return def;
}

const rt::RecordDef& newHRDef() {
    static const rt::RecordDef def = [] {
        // The record ends where the memo begins, so its length is the offset of MSGTEXT and not
        // the size of the struct. MSGTEXT must therefore stay the last member: a field placed
        // after it would lie outside the record.
        rt::RecordDef d("NHR", offsetof(NewHRBuffer, MSGTEXT));
        QY_FIELD(d, NewHRBuffer, INTERNAL, ULong);
        QY_FIELD(d, NewHRBuffer, MSGNUMBER, ULong);
        QY_FIELD(d, NewHRBuffer, REFNUMBER, ULong);
        QY_FIELD(d, NewHRBuffer, FOR_DESCRIPTION, String);
        QY_FIELD(d, NewHRBuffer, SECTIONNUMBER, Byte);
        QY_FIELD(d, NewHRBuffer, SEC_DESCRIPTION, String);
        QY_FIELD(d, NewHRBuffer, HEADING, String);
        QY_FIELD(d, NewHRBuffer, S_CISADRESS, String);
        QY_FIELD(d, NewHRBuffer, S_NAME, String);
        QY_FIELD(d, NewHRBuffer, R_CISADRESS, String);
        QY_FIELD(d, NewHRBuffer, R_NAME, String);
        QY_FIELD(d, NewHRBuffer, DUMMY, Byte);
        QY_FIELD(d, NewHRBuffer, DATE, Long);
        QY_FIELD(d, NewHRBuffer, TIME, Long);
        QY_FIELD(d, NewHRBuffer, MAILTYPE, Byte);
        QY_FIELD(d, NewHRBuffer, RECIPTYPE, String);
        QY_FIELD(d, NewHRBuffer, IMPDATE, Long);
        QY_FIELD(d, NewHRBuffer, IMPTIME, Long);
        QY_MEMO(d, NewHRBuffer, MSGTEXT);
        // Neither number needs to be unique alone: message 100 can stand under INTERNAL 1 and
        // again under INTERNAL 2.
        d.addKey("MSGKEY", {"INTERNAL", "MSGNUMBER"});
        return d;
    }();
    return def;
}

const rt::RecordDef& saveFileDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("IMP", sizeof(SaveFileBuffer));
        QY_FIELD(d, SaveFileBuffer, FORUMNUMBER, ULong);
        QY_FIELD(d, SaveFileBuffer, MSGNUMBER, ULong);
        // The key spans the entire record, so a row says nothing more than that the pair is
        // present. Message 100 of forum 5 and message 100 of forum 6 are two entries.
        d.addKey("IDKEY", {"FORUMNUMBER", "MSGNUMBER"});
        return d;
    }();
    return def;
}

const rt::RecordDef& cctDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("CCT", sizeof(CCTBuffer));
        QY_FIELD(d, CCTBuffer, MAILID, ULong);
        QY_FIELD(d, CCTBuffer, R_NAME, String);
        QY_FIELD(d, CCTBuffer, R_CISADRESS, String);
        QY_FIELD(d, CCTBuffer, RECIPTYPE, String);
        // MAILID leads, which keeps the recipients of one mail together. The same name under two
        // addresses gives two rows, while a repeat that differs just in case is refused.
        d.addKey("IDKEY", {"MAILID", "R_CISADRESS", "R_NAME"}, kUnique, kNoCase);
        return d;
    }();
    return def;
}

const rt::RecordDef& tempIDDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TID", sizeof(TempIDBuffer));
        QY_FIELD(d, TempIDBuffer, IDSTRING, String);
        QY_FIELD(d, TempIDBuffer, MSGNUMBER, ULong);
        d.addKey("IDKEY", {"MSGNUMBER"});
        return d;
    }();
    return def;
}

const rt::RecordDef& taskDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TAS", sizeof(TaskBuffer));
        QY_FIELD(d, TaskBuffer, ID, ULong);
        QY_FIELD(d, TaskBuffer, DESCRIPTION, String);
        QY_FIELD(d, TaskBuffer, RUNNOWDATE, Long);
        QY_FIELD(d, TaskBuffer, RUNNOWTIME, Long);
        QY_FIELD(d, TaskBuffer, RUNNEXTDATE, Long);
        QY_FIELD(d, TaskBuffer, RUNNEXTTIME, Long);
        QY_FIELD(d, TaskBuffer, LASTRUNDATE, Long);
        QY_FIELD(d, TaskBuffer, LASTRUNTIME, Long);
        QY_GROUP(d, TaskBuffer, DAILYREPEAT);
        QY_ARRAY(d, TaskBuffer, DAYS, Byte, 7);
        QY_GROUP(d, TaskBuffer, MONTHLYREPEAT);
        QY_ARRAY(d, TaskBuffer, MONTHDAYS, Byte, 5);
        // These four switches become the steps of a run, for each of its databases. DOPURGE
        // overrides DOCOUNT: with both set, buildSteps adds a purge step and no count step, since
        // purging counts too.
        QY_FIELD(d, TaskBuffer, DODUPELIM, Byte);
        QY_FIELD(d, TaskBuffer, DOPURGE, Byte);
        QY_FIELD(d, TaskBuffer, DOCOUNT, Byte);
        QY_FIELD(d, TaskBuffer, DOINDEX, Byte);
        QY_FIELD(d, TaskBuffer, RESULTCODE, Byte);
        QY_FIELD(d, TaskBuffer, ACTIVE, Byte);
        d.addKey("IDKEY", {"ID"});
        return d;
    }();
    return def;
}

const rt::RecordDef& batchFileDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("FLI", sizeof(BatchFileBuffer));
        QY_FIELD(d, BatchFileBuffer, ID, ULong);
        QY_FIELD(d, BatchFileBuffer, FILESPEC, String);
        // One ID can own several file specs, so the spec is part of the key. Under the same ID,
        // "*.txt" and "*.TXT" are one entry.
        d.addKey("IDKEY", {"ID", "FILESPEC"}, kUnique, kNoCase);
        return d;
    }();
    return def;
}

const rt::RecordDef& wordListDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("WOR", sizeof(WordListBuffer));
        QY_FIELD(d, WordListBuffer, WORDID, Long);
        QY_FIELD(d, WordListBuffer, THEWORD, String);
        QY_FIELD(d, WordListBuffer, WORDCOUNT, Long);
        d.addKey("by_WordId", {"WORDID"});
        d.addKey("by_theWord", {"THEWORD"}, kUnique, kNoCase);
        d.addKey("by_WordCount", {"WORDCOUNT"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& masIdxDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MAS", sizeof(MasIdxBuffer));
        QY_FIELD(d, MasIdxBuffer, SYSID, ULong);
        QY_FIELD(d, MasIdxBuffer, WORDID, ULong);
        d.addKey("by_SysID", {"SYSID", "WORDID"});
        // The opposite direction, from a word to the SYSIDs that have it; a common word has many
        // rows here, hence the duplicates.
        d.addKey("by_WordId", {"WORDID"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& stopWordsDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("STO", sizeof(StopWordsBuffer));
        QY_FIELD(d, StopWordsBuffer, THEWORD, String);
        // Case is ignored, so "The" and "the" are the same stop word.
        d.addKey("BY_THEWORD", {"THEWORD"}, kUnique, kNoCase);
        return d;
    }();
    return def;
}

const rt::RecordDef& searchDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("SEA", sizeof(SearchBuffer));
        QY_FIELD(d, SearchBuffer, ID, ULong);
        // The minus sign makes the order descending: of the IDs 1, 2 and 3, reading forward from
        // the start gives 3 first.
        d.addKey("IdKey", {"-ID"});
        return d;
    }();
    return def;
}

// No key at all: rows can repeat and are reached in file order or by position, not looked up by
// SYSID or WORDID.
const rt::RecordDef& purgeDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("PUR", sizeof(PurgeBuffer));
        QY_FIELD(d, PurgeBuffer, SYSID, Long);
        QY_FIELD(d, PurgeBuffer, WORDID, Long);
        return d;
    }();
    return def;
}

const rt::RecordDef& batchDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("BAT", sizeof(BatchBuffer));
        QY_FIELD(d, BatchBuffer, ID, ULong);
        // CleanUp borrows this record to carry its current step: startNextStep hands TYPE and
        // DATABASE to NextTask(17), and ReportTaskStep takes them from the buffer it gave
        // NextTask(18), narrowing TYPE to one byte. A step type must therefore stay within 0 to
        // 255, although the field is wider.
        QY_FIELD(d, BatchBuffer, TYPE, ULong);
        QY_FIELD(d, BatchBuffer, DESCRIPTION, String);
        QY_FIELD(d, BatchBuffer, DATABASE, ULong);
        QY_FIELD(d, BatchBuffer, FILETYPE, Byte);
        QY_FIELD(d, BatchBuffer, IMPPATH, String);
        QY_FIELD(d, BatchBuffer, SELMETHOD, Byte);
        QY_FIELD(d, BatchBuffer, MAILBOX, ULong);
        QY_FIELD(d, BatchBuffer, MAILMSG, Byte);
        QY_FIELD(d, BatchBuffer, FORUMMSG, Byte);
        QY_FIELD(d, BatchBuffer, NEWSGROUPMSG, Byte);
        QY_FIELD(d, BatchBuffer, MSGFILTER, Byte);
        QY_FIELD(d, BatchBuffer, ALLOWREIMP, Byte);
        QY_FIELD(d, BatchBuffer, MAILTOPIC, ULong);
        d.addKey("IDKEY", {"ID"});
        d.addKey("TYPEKEY", {"TYPE"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& taskBatchDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TIM", sizeof(TaskBatchBuffer));
        QY_FIELD(d, TaskBatchBuffer, TASKID, ULong);
        QY_FIELD(d, TaskBatchBuffer, BATCHID, ULong);
        QY_FIELD(d, TaskBatchBuffer, EVENTTIME, Long);
        QY_FIELD(d, TaskBatchBuffer, RESULTCODE, Byte);
        // Ties tasks to batches. TASKID comes first, so the batches of one task are read as a run
        // of neighbouring rows.
        d.addKey("TASKKEY", {"TASKID", "BATCHID"});
        d.addKey("BATCHKEY", {"BATCHID"}, kDuplicates);
        return d;
    }();
    return def;
}

const rt::RecordDef& wordSetsDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("WD", sizeof(WordSetsBuffer));
        QY_FIELD(d, WordSetsBuffer, SETNAME, String);
        QY_FIELD(d, WordSetsBuffer, ID, Byte);
        QY_FIELD(d, WordSetsBuffer, STARTWORD, Byte);
        QY_FIELD(d, WordSetsBuffer, INWORD, Byte);
        QY_FIELD(d, WordSetsBuffer, ENDWORD, Byte);
        // A set can be spread over rows that share SETNAME and differ in ID. As ID is one byte, a
        // set has at most 256 rows, 0 to 255.
        d.addKey("BY_SETNAME", {"SETNAME", "ID"}, kUnique, kNoCase);
        return d;
    }();
    return def;
}

const rt::RecordDef& taskLogDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TLO", sizeof(TaskLogBuffer));
        QY_FIELD(d, TaskLogBuffer, TASKLOGID, ULong);
        QY_FIELD(d, TaskLogBuffer, TASKID, ULong);
        QY_FIELD(d, TaskLogBuffer, DATESTARTED, Long);
        QY_FIELD(d, TaskLogBuffer, DATEFINISHED, Long);
        QY_FIELD(d, TaskLogBuffer, TIMESTARTED, Long);
        QY_FIELD(d, TaskLogBuffer, TIMEFINISHED, Long);
        QY_FIELD(d, TaskLogBuffer, RESULTCODE, Byte);
        d.addKey("IDKEY", {"TASKLOGID"});
        d.addKey("BYTASK", {"TASKID", "TASKLOGID"});
        return d;
    }();
    return def;
}

const rt::RecordDef& taskLogItemDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TLI", sizeof(TaskLogItemBuffer));
        QY_FIELD(d, TaskLogItemBuffer, TASKLOGID, ULong);
        QY_FIELD(d, TaskLogItemBuffer, TYPE, ULong);
        QY_FIELD(d, TaskLogItemBuffer, BATCHID, ULong);
        QY_FIELD(d, TaskLogItemBuffer, DATESTARTED, Long);
        QY_FIELD(d, TaskLogItemBuffer, DATEFINISHED, Long);
        QY_FIELD(d, TaskLogItemBuffer, TIMESTARTED, Long);
        QY_FIELD(d, TaskLogItemBuffer, TIMEFINISHED, Long);
        QY_FIELD(d, TaskLogItemBuffer, RESULTCODE, Byte);
        // findItem depends on this order of fields. With start date and time at 0, a forward read
        // lands on the first item of a run and type; with both at their maximum, a backward read
        // lands on the latest. For items of run 12, type 2 started on dates 100 and 101, stepping
        // back from (12, 2, max, max) gives the one of 101. finishRunLog fixes just the run and
        // reads on until TASKLOGID changes.
        d.addKey("IDKEY", {"TASKLOGID", "TYPE", "DATESTARTED", "TIMESTARTED"});
        return d;
    }();
    return def;
}

const rt::RecordDef& neoDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("NEO", sizeof(NeoBuffer));
        QY_FIELD(d, NeoBuffer, ID, ULong);
        QY_GROUP(d, NeoBuffer, NEOGROUP);
        QY_ARRAY(d, NeoBuffer, NEOFIELD, Byte, 100);
        d.addKey("IDKey", {"ID"});
        return d;
    }();
    return def;
}

const rt::RecordDef& ascDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("ASC", sizeof(ASCBuffer));
        QY_FIELD(d, ASCBuffer, LINE, String);
        return d;
    }();
    return def;
}

// The same shape as ASC but with its own buffer, so a line read into one survives while the other
// is being filled.
const rt::RecordDef& expDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("EXP", sizeof(EXPBuffer));
        QY_FIELD(d, EXPBuffer, LINE, String);
        return d;
    }();
    return def;
}

}  // namespace

// Each thread works on its own current record. Clearing or filling FOR leaves the FOR of other
// threads alone, and a record read on one thread has to be handed to another as a copy.
thread_local ForumsBuffer FOR;
thread_local ControlBuffer CTL;
thread_local NewHRBuffer NHR;
thread_local SaveFileBuffer IMP;
thread_local CCTBuffer CCT;
thread_local TempIDBuffer TID;
thread_local TaskBuffer TAS;
thread_local BatchFileBuffer FLI;
thread_local WordListBuffer WOR;
thread_local MasIdxBuffer MAS;
thread_local StopWordsBuffer STO;
thread_local SearchBuffer SEA;
thread_local PurgeBuffer PUR;
thread_local BatchBuffer BAT;
thread_local TaskBatchBuffer TIM;
thread_local WordSetsBuffer WD;
thread_local TaskLogBuffer TLO;
thread_local TaskLogItemBuffer TLI;
thread_local NeoBuffer NEO;
thread_local ASCBuffer ASC;
thread_local EXPBuffer EXP;

using rt::DriverKind;

// The File is shared by all threads while its buffer is not, so it is given a function and not an
// address. &FOR is evaluated at each call and yields the calling thread's buffer; a pointer taken
// once here would tie every thread to the buffer of the constructing one.
rt::File Forums(forumsDef(), DriverKind::Keyed, [] { return static_cast<void*>(&FOR); });
rt::File Control(controlDef(), DriverKind::Keyed, [] { return static_cast<void*>(&CTL); });
rt::File NewHR(newHRDef(), DriverKind::Keyed, [] { return static_cast<void*>(&NHR); });
rt::File SaveFile(saveFileDef(), DriverKind::Keyed, [] { return static_cast<void*>(&IMP); });
rt::File CCTFile(cctDef(), DriverKind::Keyed, [] { return static_cast<void*>(&CCT); });
rt::File TempID(tempIDDef(), DriverKind::Keyed, [] { return static_cast<void*>(&TID); });
rt::File Task(taskDef(), DriverKind::Keyed, [] { return static_cast<void*>(&TAS); });
rt::File BatchFile(batchFileDef(), DriverKind::Keyed, [] { return static_cast<void*>(&FLI); });
rt::File WordList(wordListDef(), DriverKind::Fixed, [] { return static_cast<void*>(&WOR); });
rt::File MasIdx(masIdxDef(), DriverKind::Keyed, [] { return static_cast<void*>(&MAS); });
rt::File StopWords(stopWordsDef(), DriverKind::Keyed, [] { return static_cast<void*>(&STO); });
rt::File Search(searchDef(), DriverKind::Keyed, [] { return static_cast<void*>(&SEA); });
rt::File Purge(purgeDef(), DriverKind::Fixed, [] { return static_cast<void*>(&PUR); });
rt::File Batch(batchDef(), DriverKind::Keyed, [] { return static_cast<void*>(&BAT); });
rt::File TaskBatch(taskBatchDef(), DriverKind::Keyed, [] { return static_cast<void*>(&TIM); });
rt::File WordSets(wordSetsDef(), DriverKind::Keyed, [] { return static_cast<void*>(&WD); });
rt::File TaskLog(taskLogDef(), DriverKind::Keyed, [] { return static_cast<void*>(&TLO); });
rt::File TaskLogItem(taskLogItemDef(), DriverKind::Keyed, [] { return static_cast<void*>(&TLI); });
rt::File Neo(neoDef(), DriverKind::Keyed, [] { return static_cast<void*>(&NEO); });

// TABLE has no number for these two, so OP_CLOSE, which works by number, does not reach them. The
// suffix File keeps them apart from their buffers ASC and EXP.
rt::File ASCFile(ascDef(), DriverKind::TextLine, [] { return static_cast<void*>(&ASC); });
rt::File EXPFile(expDef(), DriverKind::TextLine, [] { return static_cast<void*>(&EXP); });
// Unlike the record buffers, the two names are one per process: a name set by one thread is what
// every other thread sees.
rt::Str<254> ASCFileName;
rt::Str<254> EXPFileName;
