// The purge and count engine: tables, the step transaction, slices, progress, the work table and
// the finishing of a killed run.

#include "program/maintenance/purge_run.h"

#include <cstddef>
#include <limits>

#include "library/tables/catalogue.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_services.h"
#include "runtime/core/error.h"

// Drives a purge or a count in small ticks. open() opens the tables and picks the first step from
// mode and database type; step() then does one slice per call, passes control to the method of the
// current step and commits when enough has changed. begin() and commitPurge() hold the one
// transaction the steps share. Identifiers of deleted messages are kept in a work table until
// their postings are gone, and recover() uses what a killed run left there. PWK is that table's
// record buffer, one for each thread.
thread_local PurgeWorkBuffer PWK;

namespace qy::maintenance {

// Called, when set, at named points such as just before a commit, so that a caller can act at
// exactly that moment of a run.
void (*g_purgeHook)(std::string_view point) = nullptr;
long g_purgeTimer = 100;

namespace {

void hook(std::string_view point) {
    if (g_purgeHook) g_purgeHook(point);
}

const rt::RecordDef& purgeWorkDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("PWK", sizeof(PurgeWorkBuffer));
        QY_FIELD(d, PurgeWorkBuffer, KIND, rt::FieldType::Byte);
        QY_FIELD(d, PurgeWorkBuffer, ID, rt::FieldType::ULong);
        QY_FIELD(d, PurgeWorkBuffer, COUNT, rt::FieldType::Long);
        QY_FIELD(d, PurgeWorkBuffer, FLAG, rt::FieldType::Byte);
        // KIND comes before ID, so the identifiers, kind 1, stand together in rising order ahead
        // of the mark, kind 3. postingsStep() relies on this when it stops at the first other kind
        // and resumes from a number.
        d.addKey("KindKey", {"KIND", "ID"});
        return d;
    }();
    return def;
}

// Opening, closing and reopening all take their list from here by way of type, so type must not
// change while the tables are open.
constexpr int kForumTables[] = {TABLE::Threads, TABLE::MsgNmbr,  TABLE::MsgText,  TABLE::SIndex,
                                TABLE::Codes,   TABLE::Person,   TABLE::Sections, TABLE::Forums,
                                TABLE::PLINK,   TABLE::WordList, TABLE::MasIdx};
constexpr int kMailTables[] = {TABLE::Mail,  TABLE::MsgText, TABLE::Person, TABLE::CCR,      TABLE::Forums,
                               TABLE::PLINK, TABLE::SIndex,  TABLE::Codes,  TABLE::WordList, TABLE::MasIdx};

}  // namespace

rt::File& PurgeWork() {
    // The buffer is given as a function and not as an address, because PWK lies at a different
    // address in each thread.
    static rt::File file(purgeWorkDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&PWK); });
    return file;
}

std::string PurgeWorkName() {
    std::string name(TableFileName(TABLE::MsgNmbr).clipped());
    // The work table sits in the folder of the message table: D:\qy\MSG.TPS gives
    // D:\qy\PURGEWRK.TPS. A name without a folder gives the bare file name.
    const std::size_t cut = name.find_last_of("\\/");
    return (cut == std::string::npos ? std::string() : name.substr(0, cut + 1)) + "PURGEWRK.TPS";
}

PurgeRun::PurgeRun(PurgeView& view, std::uint8_t requestMode) : mode(requestMode), view_(view) {
    // Kept in a member so that it can be replaced. The folder is read from Mem at each check, not
    // when the object is made. An answer of 0 means there is room.
    checkSpace = [](std::uint64_t bytes) { return CheckSpace(bytes, Mem.FileDir.clipped()); };
}

PurgeRun::~PurgeRun() { closeTables(); }

std::vector<int> PurgeRun::tableNumbers() const {
    if (type == kMailDb) return {std::begin(kMailTables), std::end(kMailTables)};
    return {std::begin(kForumTables), std::end(kForumTables)};
}

void PurgeRun::open() {
    type = Mem.ForumType;
    const std::vector<int> tables = tableNumbers();
    OP_CLOSE(1, std::span<const int>(tables));
    // The work table is made only when a run begins: opening and closing changes nothing.
    rt::File& work = PurgeWork();
    work.setName(PurgeWorkName());
    // The open fails when no work table exists yet. That is not an error here: start() looks at
    // isOpen() and creates the table.
    work.open(rt::access::kReadWriteDenyNone);
    tablesOpen = true;
    rt::File& messages = type == kMailDb ? Mail : MsgNmbr;
    if (mode == 1) {
        // For a purge the counters mean messages before, deleted and remaining, so the third
        // starts equal to the first.
        counter1 = messages.records();
        counter2 = 0;
        counter3 = counter1;
        if (type == kMailDb) {
            purgeStep = purge_step::kMailTimes;
            progressTotal(static_cast<double>(Mail.records()));
            view_.caption(lastCaption = "Preparing for mail duplicate elimination");
            Mail.set();
        } else {
            purgeStep = purge_step::kThreadsCount;
        }
    } else {
        counter1 = messages.records();
        // Mail shows one less than the person records: 41 records give 40 here and 41 in the third
        // counter.
        counter2 = type == kMailDb ? Person.records() - 1 : Threads.records();
        counter3 = Person.records();
        purgeStep = type == kMailDb   ? purge_step::kMailRecount
                    : type == kNewsDb ? purge_step::kReceivers
                                      : purge_step::kPersonRecount;
    }
    view_.counters(counter1, counter2, counter3);
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() == 0) {
        Mem.ForumCheck = FOR.DUMMY;
        owner = FOR.PERSONID;
    } else {
        Mem.ForumCheck = 0;
    }
    forumCheck = Mem.ForumCheck;
    const long size = SpeedVal(3, 27);
    // Without a usable setting a tick handles about 300 records.
    slice = size > 0 ? size : 300;
}

void PurgeRun::start(bool scheduled) {
    started_ = true;
    rt::File& work = PurgeWork();
    if (!work.isOpen()) {
        work.create();
        work.open(rt::access::kReadWriteDenyNone);
    }
    if (mode == 1) {
        // The age option is read when the run begins and not in open(), so it can still be set
        // while the window waits. Mail ignores it.
        if (agedOption && type != kMailDb) purgeStep = purge_step::kAgedFind;
        return;
    }
    if (type == kNewsDb) {
        MsgNmbr.set();
        progressTotal(static_cast<double>(MsgNmbr.records()));
    } else {
        Person.set();
        progressTotal(static_cast<double>(Person.records()));
    }
    std::string caption = "Updating message counts per person";
    // scheduled changes nothing but the caption; the step was already chosen in open().
    if (scheduled && type == kMailDb) caption = "Updating message counts per mailpartner";
    if (scheduled && type == kNewsDb) caption = "Updating message receiver information";
    view_.caption(lastCaption = caption);
}

void PurgeRun::closeTables() {
    if (!tablesOpen) return;
    // Asks the runtime and not txOpen, since codeLinkPass() opens transactions that txOpen doesn't
    // show. Whatever was not committed is undone before the tables close.
    if (rt::inTransaction()) rt::ROLLBACK();
    txOpen = false;
    const std::vector<int> tables = tableNumbers();
    OP_CLOSE(0, std::span<const int>(tables));
    PurgeWork().close();
    tablesOpen = false;
}

PurgeResult PurgeRun::step() {
    lastTickRecords = 0;
    // A failure is final for this object: later calls answer Failed without touching a table.
    if (failed_) return PurgeResult::Failed;
    if (!started_) start(false);
    // The flag in the forum record goes up before the first change and comes down only in
    // finishDatabaseCount(), so a run that stops halfway leaves it set.
    if (!countFlagSet_) markCountFlag();
    if (mode == 1 && !recovered_) {
        // Set before the call, so recovery is tried once in a run. It has to come before the first
        // deletion, while the work table holds only what an earlier run left.
        recovered_ = true;
        if (!recover()) return PurgeResult::Failed;
    }
    const std::uint8_t before = purgeStep;
    // A step that takes many ticks is entered once, so trace shows the order of steps and not the
    // number of ticks.
    if (trace.empty() || trace.back() != before) trace.push_back(before);
    sliceCount = 0;
    committedInTick_ = false;
    PurgeResult r = PurgeResult::More;
    using namespace purge_step;
    switch (purgeStep) {
        case kMailTimes:
            r = mailTimesStep();
            break;
        case kDuplicates:
            r = duplicatesStep();
            break;
        case kMailPersonsCount:
            r = mailPersonsCountStep();
            break;
        case kMailPersons:
            r = mailPersonsStep();
            break;
        case kMailMarked:
            r = mailMarkedStep();
            break;
        case kCarbonCopies:
            r = carbonCopiesStep();
            break;
        case kAgedFind:
            r = agedFindStep();
            break;
        case kAgedMark:
            r = agedMarkStep();
            break;
        case kThreadsCount:
            r = threadsCountStep();
            break;
        case kThreads:
            r = threadsStep();
            break;
        case kMarkedMessages:
            r = markedMessagesStep();
            break;
        case kSections:
            r = sectionsStep();
            break;
        case kNextSection:
            r = nextSectionStep();
            break;
        case kEmptySection:
            r = emptySectionStep();
            break;
        case kLinks:
            r = linksStep();
            break;
        case kLinkCounts:
            r = linkCountsStep();
            break;
        case kPostings:
            r = postingsStep();
            break;
        case kWordCounts:
            r = wordCountsStep();
            break;
        case kWordKey:
            r = wordKeyStep();
            break;
        case kAliases:
        case kAliasesForum:
            r = aliasesStep();
            break;
        case kReceivers:
            r = receiversStep();
            break;
        case kPersonRecount:
            r = personRecountStep();
            break;
        case kThreadRecount:
            r = threadRecountStep();
            break;
        case kSectionRecount:
            r = sectionRecountStep();
            break;
        case kMailRecount:
            r = mailRecountStep();
            break;
        case kEnd:
            trace.back() == kEnd ? void() : trace.push_back(kEnd);
            return PurgeResult::Finished;
        default:
            return PurgeResult::Finished;
    }
    lastTickRecords = sliceCount;
    if (r == PurgeResult::Failed || failed_) {
        failed_ = true;
        return PurgeResult::Failed;
    }
    // Checked between ticks only; a step that changes much within one tick is not interrupted for
    // a commit.
    if (!commitIfDue()) return PurgeResult::Failed;
    if (before == kMailPersons || before == kMailMarked || before == kThreads || before == kMarkedMessages) {
        showCounters();
        // commitPurge() fails the run when the check on 5,000,000 bytes fails. Checking for twice
        // that here lets the tables be closed and reopened before it comes to that, and only while
        // the step has more to do.
        if (purgeStep == before && committedInTick_ && checkSpace(10'000'000) != 0) {
            rt::File& walked = before == kMailPersons  ? Person
                               : before == kMailMarked ? Mail
                               : before == kThreads    ? Threads
                                                       : MsgNmbr;
            // For kMailPersons the last choice is only a filler: that table is walked in file
            // order, byKey is false and the key is not used.
            const std::size_t key = before == kMailMarked ? MailBuffer::StatusKey
                                    : before == kThreads  ? ThreadsBuffer::StatusKey
                                                          : MsgNmbrBuffer::StatusKey;
            reopenTables(walked, key, before != kMailPersons);
        }
    } else if (before == kEmptySection) {
        showCounters();
    }
    if (purgeStep == kEnd && trace.back() != kEnd) trace.push_back(kEnd);
    return failed_ ? PurgeResult::Failed : PurgeResult::More;
}

// --- the step transaction

bool PurgeRun::begin(std::vector<rt::File*> files) {
    // A step may call this for each record. The lists are compared in order, so the same files
    // named in another order count as a different transaction and cause a commit.
    if (txOpen && files == txFiles_) return true;
    if (txOpen && !commitPurge()) return false;
    rt::LOGOUT(5, files);
    // A true answer means that the transaction did not start.
    if (CheckTransaction()) {
        failed_ = true;
        return false;
    }
    txFiles_ = std::move(files);
    txOpen = true;
    changes = 0;
    return true;
}

bool PurgeRun::commitPurge() {
    if (!txOpen) return true;
    // Cleared before the commit, so a failed commit is not tried a second time by a later call.
    txOpen = false;
    changes = 0;
    hook("commit");
    rt::COMMIT();
    if (rt::errorCode() != 0) {
        failed_ = true;
        return false;
    }
    committedInTick_ = true;
    // The result can be false although the commit succeeded: too little room ends the run here,
    // with the work so far stored.
    return checkPurgeSpace();
}

bool PurgeRun::commitIfDue() {
    // Because this runs once a tick, a transaction can grow past 400. With a slice of 300 and one
    // change per record it holds 301 after the first tick and stays open; after the second it
    // holds 602 and is committed.
    if (!txOpen || changes <= 400) return true;
    return commitPurge();
}

bool PurgeRun::checkPurgeSpace() {
    if (checkSpace(5'000'000) == 0) return true;
    failed_ = true;
    return false;
}

// Only this window's references go and come back: another window's tables stay open meanwhile.
void PurgeRun::reopenTables(rt::File& walked, std::size_t key, bool byKey) {
    using namespace purge_step;
    // Reads one record ahead, since the place to resume is the next record to handle; the current
    // one may just have been deleted.
    walked.next();
    // The walks by status key cover the records whose DUMMY is 2, so the first record with another
    // value ends them just as the end of the file does. Person has no such test.
    const bool atEnd = rt::errorCode() != 0 || (byKey && (&walked == &Mail      ? MAI.DUMMY != 2
                                                          : &walked == &Threads ? THR.DUMMY != 2
                                                                                : MSG.DUMMY != 2));
    const std::string position = atEnd ? std::string() : walked.position();
    const rt::RecordPosition filePosition = atEnd ? 0 : walked.currentPosition();
    const std::vector<int> tables = tableNumbers();
    OP_CLOSE(0, std::span<const int>(tables));
    OP_CLOSE(1, std::span<const int>(tables));
    // With no record left there is no position to return to, so the run goes straight on to what
    // follows the interrupted step.
    if (atEnd) {
        switch (purgeStep) {
            case kMailPersons:
                toMailMarked();
                break;
            case kMailMarked:
                toCarbonCopies();
                break;
            case kThreads:
                toMarkedMessages();
                break;
            default:
                toSections();
                break;
        }
        return;
    }
    // Both ways put the walk back at the record read ahead, so the step's next read gets it and
    // nothing is skipped.
    if (byKey) {
        walked.reset(key, position);
    } else {
        walked.setFrom(filePosition);
    }
}

// --- slices and progress

void PurgeRun::setStep(std::uint8_t next) { purgeStep = next; }

void PurgeRun::progressTotal(double total) {
    total_ = total;
    std::int16_t range = 0;
    CalcMax(total, divisor_, range);
    // tick() divides by this value, so it must not be 0.
    if (divisor_ < 1) divisor_ = 1;
    value_ = 0;
    sinceRedraw_ = 0;
    view_.newBar(range);
}

void PurgeRun::tick() {
    value_ += 1.0 / divisor_;
    // The bar is redrawn about a hundred times in all: a total of 5000 redraws on every 51st tick,
    // a total of 50 on each one. With a divisor of 4, four ticks move the value by one.
    if (++sinceRedraw_ > total_ / 100) {
        sinceRedraw_ = 0;
        view_.barValue(static_cast<long>(value_));
    }
}

bool PurgeRun::count() {
    ++sliceCount;
    tick();
    // With a slice of 300 this turns true at the 301st record. The record just counted is
    // finished, so callers return at once and the next tick starts with the one after it.
    return sliceCount > slice;
}

void PurgeRun::showCounters() {
    if (mode != 1) return;
    counter2 = deletedCount;
    // counter1 stays as read in open(): 1000 messages and 40 deleted show 960 remaining, without
    // asking the table again.
    counter3 = counter1 - deletedCount;
    view_.counters(counter1, counter2, counter3);
}

// --- deleting a message or mail with its text

bool PurgeRun::queueDeleted(std::uint32_t id) {
    PWK = PurgeWorkBuffer{};
    PWK.KIND = 1;
    PWK.ID = id;
    PurgeWork().get(PurgeWorkBuffer::KindKey);
    // An identifier already queued is left as it is, so one message can't appear twice. If it is
    // new, the record is filled in afresh, because the lookup used the same buffer.
    if (rt::errorCode() == 0) return true;
    PWK = PurgeWorkBuffer{};
    PWK.KIND = 1;
    PWK.ID = id;
    return UppDat(PurgeWork(), 1, 8) == 1;
}

bool PurgeRun::deleteMessage(rt::File& header, std::uint32_t id) {
    TXT.MSGNUMBER = id;
    MsgText.get(MsgTextBuffer::IdKey);
    // A message without a text is no error; the header is still deleted.
    if (rt::errorCode() == 0) {
        if (!UppDat(MsgText, 3, 8)) return false;
        ++sliceCount;
        ++changes;
    }
    // Queued before the header goes. recover() passes over an identifier whose message still
    // exists, but a header deleted without a queued identifier would leave postings that no later
    // step looks for.
    if (!queueDeleted(id)) return false;
    if (!UppDat(header, 3, 8)) return false;
    ++changes;
    ++deletedCount;
    count();
    return true;
}

void PurgeRun::markCountFlag() {
    // Set first, so the attempt is made once. If the forum record can't be read or held, the run
    // goes on without the flag.
    countFlagSet_ = true;
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() != 0 || FOR.COUNTFLAG == 1) return;
    if (!HoldRec(Forums, ForumsBuffer::ForumKey, 1, "")) return;
    FOR.COUNTFLAG = 1;
    UppDat(Forums, 2, 7);
}

bool PurgeRun::finishDatabaseCount(rt::File& messages) {
    // The steps' last changes are committed before the database's own count is stored. Only a
    // failure here gives false; a forum record that can't be held keeps its old count and flag,
    // and the run still ends.
    if (!commitPurge()) return false;
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() == 0 && HoldRec(Forums, ForumsBuffer::ForumKey, 1, "")) {
        FOR.MSGCOUNT = static_cast<std::uint32_t>(messages.records());
        FOR.COUNTFLAG = 0;
        UppDat(Forums, 2, 7);
    }
    runResult = 1;
    setStep(purge_step::kEnd);
    return true;
}

// --- a killed run finished

// The deleted identifiers whose message is gone lose their postings; the words they touch, or
// every word once the killed run had begun to remove postings, are counted again from their
// postings, so that no count is lowered twice.
bool PurgeRun::recover() {
    rt::File& work = PurgeWork();
    if (work.records() <= 0) return true;
    rt::File& messages = type == kMailDb ? Mail : MsgNmbr;
    std::set<std::uint32_t> words;
    std::vector<std::uint32_t> gone;
    bool everyWord = false;
    work.set(PurgeWorkBuffer::KindKey);
    for (work.next(); rt::errorCode() == 0; work.next()) {
        // A record of another kind is the mark from markPostingsOwed(): postings were already
        // being removed, and which words they belonged to is no longer known.
        if (PWK.KIND != 1) {
            everyWord = true;
            continue;
        }
        const std::uint32_t id = PWK.ID;
        if (type == kMailDb) {
            MAI.MAILID = id;
        } else {
            MSG.MSGNUMBER = id;
        }
        messages.get(type == kMailDb ? MailBuffer::IdKey : MsgNmbrBuffer::IdKey);
        // An identifier counts only when its message can't be read. If the message is still there,
        // its deletion was not completed and its postings must stay.
        if (rt::errorCode() != 0) gone.push_back(id);
    }
    MasIdx.lock(5);
    if (rt::errorCode() != 0) return true;  // the next run tries again
    MasIdx.stream();
    for (std::uint32_t id : gone) {
        MAS.SYSID = id;
        MAS.WORDID = 0;
        MasIdx.setFromBuffer(MasIdxBuffer::by_SysID);
        for (MasIdx.next(); rt::errorCode() == 0 && MAS.SYSID == id; MasIdx.next()) {
            // The word is noted before its posting goes, as the posting is the only link from the
            // message to the word. The set keeps a word once, however many messages share it.
            words.insert(MAS.WORDID);
            MasIdx.erase();
        }
    }
    MasIdx.flush();
    MasIdx.unlock();
    if (everyWord) {
        WordList.set();
        for (WordList.next(); rt::errorCode() == 0; WordList.next())
            words.insert(static_cast<std::uint32_t>(WOR.WORDID));
    }
    for (std::uint32_t word : words) {
        // Counted afresh and not lowered: if 9 was stored and the killed run had removed 3
        // postings, 6 are found here whether or not the count had been changed.
        long postings = 0;
        MAS.WORDID = word;
        MasIdx.setFromBuffer(MasIdxBuffer::by_WordId);
        for (MasIdx.next(); rt::errorCode() == 0 && MAS.WORDID == word; MasIdx.next()) ++postings;
        WOR.WORDID = static_cast<std::int32_t>(word);
        WordList.get(WordListBuffer::by_WordId);
        if (rt::errorCode() != 0) continue;  // a posting of a missing word
        // A word without postings is deleted, and a count that already agrees is not written.
        if (postings == 0) {
            UppDat(WordList, 3, 7);
        } else if (WOR.WORDCOUNT != postings) {
            WOR.WORDCOUNT = static_cast<std::int32_t>(postings);
            UppDat(WordList, 2, 7);
        }
    }
    if (!words.empty()) {
        WordList.lock(5);
        if (rt::errorCode() == 0) {
            WordList.build(WordListBuffer::by_WordCount);
            WordList.unlock();
        }
    }
    // The work table is emptied last, when the counts have been gone through, and is then ready
    // for the identifiers of this run.
    return clearWork();
}

}  // namespace qy::maintenance
