// The steps every run ends with: orphaned links, postings and aliases, the word counts, the
// receivers of newsgroup replies and the recounts of persons, threads, sections and the database.

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "library/import/import.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "program/maintenance/purge_run.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace qy::maintenance {

namespace {

// Brings links, word index, aliases and counts back in line after deletions. The step methods walk
// a table and return More when the slice is spent; the next tick goes on from the table's cursor
// or from a member, and setStep() decides what follows. Forums go from links to postings, word
// counts, aliases, persons, threads and sections; mail takes aliases and postings before links and
// ends with its own person recount. Sections add up thread counts, so threads must be right first.
// The constant is the message number from which one code's links are read.
constexpr std::uint32_t kHighest = std::numeric_limits<std::uint32_t>::max();

// The lookup fills MAI or MSG, so whatever the caller had in that buffer is gone afterwards. A
// lookup that ends in an error counts as a missing message.
bool messageExists(std::uint8_t type, std::uint32_t id) {
    if (type == kMailDb) {
        MAI.MAILID = id;
        Mail.get(MailBuffer::IdKey);
    } else {
        MSG.MSGNUMBER = id;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
    }
    return rt::errorCode() == 0;
}

}  // namespace

using namespace purge_step;

// --- step 11: links of vanished messages, then of vanished codes

PurgeResult PurgeRun::linksStep() {
    // Forgotten at each tick, so the first link of a tick looks its message up again. Within a
    // tick, successive links to the same message share one lookup through orphan_.
    remembered_ = 0;
    while (!codePass_) {
        SIndex.next();
        // The end of the table ends the first pass. Its deletions are committed and the table is
        // set to its start again, in IdKey order, for gathering codes. codePass_ carries this over
        // to later ticks, which then skip the first loop.
        if (rt::errorCode() != 0) {
            if (!commitPurge()) return PurgeResult::Failed;
            codePass_ = true;
            codes_.clear();
            SIndex.set(SIndexBuffer::IdKey);
            break;
        }
        const std::uint32_t message = SIN.MSGNUMBER;
        if (message != remembered_ || remembered_ == 0) {
            remembered_ = message;
            const SIndexBuffer link = SIN;
            orphan_ = !messageExists(type, message);
            SIN = link;
        }
        if (orphan_) {
            if (!begin({&SIndex})) return PurgeResult::Failed;
            if (!UppDat(SIndex, 3, 8)) return PurgeResult::Failed;
        }
        ++changes;
        if (count()) return PurgeResult::More;
    }
    // The codes the links name, in slices of links read.
    for (;;) {
        SIndex.next();
        if (rt::errorCode() != 0) break;
        // emplace keeps one entry for each code, false until codeLinkPass() finds the code in
        // Codes. Links with code 0 are not gathered and so are not judged there.
        if (SIN.ID != 0) codes_.emplace(SIN.ID, false);
        if (++sliceCount > slice) return PurgeResult::More;
    }
    codePass_ = false;
    setStep(kLinkCounts);
    if (!codeLinkPass()) return PurgeResult::Failed;
    Codes.set();
    progressTotal(static_cast<double>(Codes.records()));
    view_.caption(lastCaption = "Updating key word index counts");
    return PurgeResult::More;
}

// The links of codes that no longer exist go, each code's in a transaction of its own.
bool PurgeRun::codeLinkPass() {
    std::map<std::uint32_t, bool>& codes = codes_;
    if (codes.empty()) return true;
    Codes.set();
    // One walk over Codes ticks off the codes that exist. An entry still false afterwards has
    // links but no code.
    for (Codes.next(); rt::errorCode() == 0; Codes.next())
        if (auto it = codes.find(COD.ID); it != codes.end()) it->second = true;
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        if (it->second) continue;
        // LOGOUT is called directly and not through begin(), so txOpen knows nothing of this
        // transaction. That works because linksStep() committed before it started gathering codes,
        // and nothing has been written since.
        rt::LOGOUT(5, {&SIndex});
        if (CheckTransaction()) return false;
        SIN.ID = it->first;
        SIN.MSGNUMBER = kHighest;
        SIndex.setFromBuffer(SIndexBuffer::IdKey);
        for (SIndex.next(); rt::errorCode() == 0 && SIN.ID == it->first; SIndex.next())
            if (!UppDat(SIndex, 3, 8)) return false;
        rt::COMMIT();
        if (rt::errorCode() != 0) return false;
    }
    return true;
}

// --- step 12: the link count of every topic and key word

PurgeResult PurgeRun::linkCountsStep() {
    for (;;) {
        Codes.next();
        if (rt::errorCode() != 0) break;
        const CodesBuffer code = COD;
        std::uint32_t links = 0;
        // Reading starts at the highest message number and goes on while the code stays the same.
        // The walk uses SIN only, so the cursor of Codes keeps its place.
        SIN.ID = code.ID;
        SIN.MSGNUMBER = kHighest;
        SIndex.setFromBuffer(SIndexBuffer::IdKey);
        for (SIndex.next(); rt::errorCode() == 0 && SIN.ID == code.ID; SIndex.next()) {
            ++links;
            // Links count towards the slice like codes do, but the slice is tested only between
            // codes: a code with very many links is still counted in one go.
            ++sliceCount;
        }
        COD = code;
        // Only a wrong count is written: with 7 stored and 5 links read, COUNT becomes 5. A code
        // without links is kept with a count of 0, unlike words, threads and sections, which are
        // deleted at 0.
        if (links != code.COUNT) {
            if (!begin({&Codes})) return PurgeResult::Failed;
            COD.COUNT = links;
            if (!UppDat(Codes, 2, 8)) return PurgeResult::Failed;
        }
        ++changes;
        if (count()) return PurgeResult::More;
    }
    if (!commitPurge()) return PurgeResult::Failed;
    // Mail has done its aliases and postings by now and goes to its last recount. The other types
    // still have their postings ahead.
    if (type == kMailDb) {
        toPersonRecount();
        setStep(kMailRecount);
    } else {
        setStep(kPostings);
        progressTotal(static_cast<double>(PurgeWork().records()));
        view_.caption(lastCaption = "Purging orphaned word indexes");
    }
    return PurgeResult::More;
}

// --- step 13: the postings of the deleted messages

// The counts the removed postings owe stay in memory: before the first posting goes the work table
// takes a mark, and a purge that finds it counts every word again from its postings.
bool PurgeRun::markPostingsOwed() {
    if (postingsMarked_) return true;
    rt::File& work = PurgeWork();
    PWK = PurgeWorkBuffer{};
    PWK.KIND = 3;
    work.get(PurgeWorkBuffer::KindKey);
    // A mark already on file is enough. The member then saves the lookup in later ticks, until
    // clearWork() removes the mark and resets it.
    if (rt::errorCode() != 0) {
        PWK = PurgeWorkBuffer{};
        PWK.KIND = 3;
        if (!UppDat(work, 1, 7)) return false;
    }
    postingsMarked_ = true;
    return true;
}

void PurgeRun::toWordCounts() {
    setStep(kWordCounts);
    // The iterator can be set only now, when owed_ takes no more words from postingsStep().
    owedAt_ = owed_.begin();
    progressTotal(static_cast<double>(owed_.size()));
    view_.caption(lastCaption = "Updating index counts per indexed word");
}

PurgeResult PurgeRun::postingsStep() {
    rt::File& work = PurgeWork();
    MasIdx.lock(5);
    if (rt::errorCode() != 0) {
        // Without the lock nothing is deleted: the next run finishes the work.
        if (owed_.empty()) {
            // With nothing removed yet, the step is passed over and the work table keeps its
            // identifiers, which recover() reads at the start of the next purge.
            toAliases();
        } else {
            toWordCounts();
        }
        return PurgeResult::More;
    }
    // The identifiers after those of the last tick, and their postings, up to a slice of postings.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> postings;
    bool atEnd = true;
    // The walk is set up afresh in each tick from postingsFrom_, the number after the last
    // identifier read. It can't rely on the cursor, because markPostingsOwed() uses the same table
    // and buffer.
    PWK.KIND = 1;
    PWK.ID = postingsFrom_;
    work.setFromBuffer(PurgeWorkBuffer::KindKey);
    for (work.next(); rt::errorCode() == 0 && PWK.KIND == 1; work.next()) {
        const std::uint32_t id = PWK.ID;
        postingsFrom_ = id + 1;
        MAS.SYSID = id;
        MAS.WORDID = 0;
        MasIdx.setFromBuffer(MasIdxBuffer::by_SysID);
        for (MasIdx.next(); rt::errorCode() == 0 && MAS.SYSID == id; MasIdx.next()) {
            postings.emplace_back(id, MAS.WORDID);
            ++sliceCount;
        }
        tick();
        // The slice is tested after a whole message, so a message's postings are never split
        // between ticks. With a slice of 300 and messages of 120 postings, each adds 121: the sum
        // goes 121, 242, 363, and the tick stops after the third.
        if (++sliceCount > slice) {
            atEnd = false;
            break;
        }
    }
    if (!postings.empty()) {
        // The mark has to be on file before the first posting is deleted. From then on the stored
        // word counts are too high by an amount known only in memory, and a run killed here leaves
        // no other sign of it.
        if (!markPostingsOwed()) {
            MasIdx.unlock();
            return PurgeResult::Failed;
        }
        if (g_purgeHook) g_purgeHook("step13-counted");
        MasIdx.stream();
        std::uint32_t skipping = 0;
        for (const auto& [id, word] : postings) {
            if (id == skipping) continue;
            MAS.SYSID = id;
            MAS.WORDID = word;
            MasIdx.get(MasIdxBuffer::by_SysID);
            // After a failed read or delete the word is set apart for a recount. The later
            // postings of the message are not touched and add nothing to owed_, so their words
            // still match.
            if (rt::errorCode() != 0 || !UppDat(MasIdx, 3, 7)) {
                // The rest of this message's postings stay: their words are counted again instead.
                skipping = id;
                recountWords_.insert(word);
                continue;
            }
            ++owed_[word];
            ++postingsRemoved_;
        }
        MasIdx.flush();
    }
    MasIdx.unlock();
    if (!atEnd) return PurgeResult::More;
    // wordCountsStep() visits only the words in owed_, so words to be recounted need an entry too.
    // emplace leaves an existing debt alone: a word that owes 3 still owes 3.
    for (std::uint32_t word : recountWords_) owed_.emplace(word, 0);
    if (!owed_.empty()) {
        toWordCounts();
        return PurgeResult::More;
    }
    // Nothing owed: the identifiers are done with.
    if (!clearWork()) return PurgeResult::Failed;
    toAliases();
    return PurgeResult::More;
}

bool PurgeRun::clearWork() {
    // Identifiers and mark go in one transaction, so a kill leaves either the whole table or an
    // empty one. begin() first commits a transaction open on other files.
    rt::File& work = PurgeWork();
    if (!begin({&work})) return false;
    work.set(PurgeWorkBuffer::KindKey);
    for (work.next(); rt::errorCode() == 0; work.next())
        if (!UppDat(work, 3, 8)) return false;
    postingsMarked_ = false;
    return commitPurge();
}

// --- step 10: the word counts lowered

PurgeResult PurgeRun::wordCountsStep() {
    for (; owedAt_ != owed_.end(); ++owedAt_) {
        // Asked for at each word, because the commit at the end of a tick may have closed the
        // transaction. While it is open on the same file, the call changes nothing.
        if (!begin({&WordList})) return PurgeResult::Failed;
        const auto [word, owed] = *owedAt_;
        WOR.WORDID = static_cast<std::int32_t>(word);
        WordList.get(WordListBuffer::by_WordId);
        if (rt::errorCode() == 0) {
            // With 12 stored and 5 owed, 7 is written back; with 5 stored and 5 owed nothing is
            // left and the word is deleted. A word missing from the list is passed over.
            std::int32_t left = WOR.WORDCOUNT - owed;
            // For these words the subtraction is dropped and the postings still on file are
            // counted, since the number removed is not certain.
            if (recountWords_.count(word)) {
                left = 0;
                MAS.WORDID = word;
                MasIdx.setFromBuffer(MasIdxBuffer::by_WordId);
                for (MasIdx.next(); rt::errorCode() == 0 && MAS.WORDID == word; MasIdx.next()) ++left;
            }
            if (left <= 0) {
                if (!UppDat(WordList, 3, 8)) return PurgeResult::Failed;
            } else {
                WOR.WORDCOUNT = left;
                if (!UppDat(WordList, 2, 8)) return PurgeResult::Failed;
            }
        }
        ++changes;
        if (count()) {
            // The return skips the loop's own increment. Without this one the next tick would
            // lower the same word again, from 12 to 7 and then to 2.
            ++owedAt_;
            return PurgeResult::More;
        }
    }
    owed_.clear();
    recountWords_.clear();
    setStep(kWordKey);
    view_.caption(lastCaption = "Flushing buffers");
    if (!commitPurge()) return PurgeResult::Failed;
    if (g_purgeHook) g_purgeHook("step10-committed");
    view_.caption(lastCaption = "Rebuilding word list");
    return PurgeResult::More;
}

// --- step 14: the count key of the word list

PurgeResult PurgeRun::wordKeyStep() {
    // The identifiers and the mark go only here, after the lowered counts have been committed. A
    // run killed before this point leaves them for recover(), which counts the words from their
    // postings.
    if (!clearWork()) return PurgeResult::Failed;
    WordList.lock(5);
    if (rt::errorCode() == 0) {
        WordList.build(WordListBuffer::by_WordCount);
        // The flag in memory and the one in the forum record are cleared only after a successful
        // build. Without the lock, or with a failed build, both keep their value and the run still
        // goes on.
        if (rt::errorCode() == 0) {
            Mem.WordListIndexNeedsUpdate = 0;
            FOR.ID = Mem.ForumNumber;
            if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, "")) {
                FOR.WORDLISTINDEXNEEDSUPDATE = 0;
                UppDat(Forums, 2, 7);
            }
        }
        WordList.unlock();
    }
    toAliases();
    return PurgeResult::More;
}

// Forum and newsgroup databases go on with the aliases, mail databases with the links.
void PurgeRun::toAliases() {
    if (type == kMailDb) {
        toLinks();
        return;
    }
    setStep(kAliasesForum);
    PLINK.set();
    progressTotal(static_cast<double>(PLINK.records()));
    view_.caption(lastCaption = "Removing orphan duplicates");
}

// --- steps 9 and 21: aliases of vanished persons

PurgeResult PurgeRun::aliasesStep() {
    for (;;) {
        PLINK.next();
        if (rt::errorCode() != 0) break;
        // An alias belongs to the person named in PERSONID. When that person can't be read, the
        // alias is deleted; a person with several aliases is looked up once for each.
        PER.PERSONID = PLI.PERSONID;
        Person.get(PersonBuffer::PersonKey);
        if (rt::errorCode() != 0) {
            if (!begin({&PLINK})) return PurgeResult::Failed;
            if (!UppDat(PLINK, 3, 8)) return PurgeResult::Failed;
        }
        ++changes;
        if (count()) return PurgeResult::More;
    }
    if (!commitPurge()) return PurgeResult::Failed;
    // Mail comes through here before its postings, the other types after them, so the same walk
    // leads to three different steps.
    if (type == kNewsDb) {
        setStep(kReceivers);
        MsgNmbr.set();
        progressTotal(static_cast<double>(MsgNmbr.records()));
        view_.caption(lastCaption = "Updating message receiver information");
    } else if (type == kMailDb) {
        setStep(kPostings);
        progressTotal(static_cast<double>(PurgeWork().records()));
        view_.caption(lastCaption = "Purging orphaned word indexes");
    } else {
        toPersonRecount();
        setStep(kPersonRecount);
    }
    return PurgeResult::More;
}

void PurgeRun::toPersonRecount() {
    // Rewinds the table and the bar but sets no step: mail and the other types share this start
    // and go on with different steps, which the callers set.
    Person.set();
    progressTotal(static_cast<double>(Person.records()));
    view_.caption(lastCaption = "Updating message counts per person");
}

// --- step 22: the receivers of newsgroup replies

PurgeResult PurgeRun::receiversStep() {
    for (;;) {
        MsgNmbr.next();
        if (rt::errorCode() != 0) break;
        if (MSG.REFNUMBER != 0) {
            // The message replied to is read from the same table into the same buffer, so the
            // reply's place and fields are kept aside first and the reply is fetched again before
            // it is changed.
            const std::string position = MsgNmbr.position();
            const MsgNmbrBuffer reply = MSG;
            MSG.MSGNUMBER = reply.REFNUMBER;
            MsgNmbr.get(MsgNmbrBuffer::IdKey);
            // The reply must be addressed to the author of the message it refers to. If reply 8
            // refers to message 5, written by person 12, but has TOID 30, it gets TOID 12 and that
            // author's name. If message 5 no longer exists, the reply stays as it is.
            const bool repair = rt::errorCode() == 0 && MSG.FROMID != reply.TOID;
            const std::uint32_t from = MSG.FROMID;
            const rt::Str<10> fromAlpha = MSG.FROMALPHA;
            MsgNmbr.reget(position);
            if (repair && rt::errorCode() == 0) {
                if (!begin({&MsgNmbr})) return PurgeResult::Failed;
                MSG.TOID = from;
                MSG.TOALPHA = fromAlpha;
                if (!UppDat(MsgNmbr, 2, 8)) return PurgeResult::Failed;
            }
        }
        ++changes;
        if (count()) return PurgeResult::More;
    }
    if (!commitPurge()) return PurgeResult::Failed;
    toPersonRecount();
    setStep(kPersonRecount);
    return PurgeResult::More;
}

// --- steps 18 and 7: messages per person

bool PurgeRun::deletePersonAliases(std::uint32_t person) {
    // Opens no transaction itself; storeRecount() has begun one that covers PLINK. PER is not used
    // here, but PLI is overwritten.
    PLI.PERSONID = person;
    PLINK.setFromBuffer(PLINKBuffer::PersonKey);
    for (PLINK.next(); rt::errorCode() == 0 && PLI.PERSONID == person; PLINK.next())
        if (!UppDat(PLINK, 3, 8)) return false;
    return true;
}

// One person's counts as the recount answered them: 2 written back, 3 deleted with its aliases.
bool PurgeRun::storeRecount(std::uint8_t answer) {
    if (answer == 2 || answer == 3) {
        // Both files are named for either answer, although a count needs only Person. With the
        // same list each time, begin() keeps one transaction going instead of committing whenever
        // the answer changes.
        if (!begin({&PLINK, &Person})) return false;
        if (answer == 2 && !UppDat(Person, 2, 8)) return false;
        if (answer == 3) {
            const PersonBuffer gone = PER;
            // The aliases go before the person, so a failure between the two doesn't leave aliases
            // without their person.
            if (!deletePersonAliases(gone.PERSONID)) return false;
            PER = gone;
            if (!UppDat(Person, 3, 8)) return false;
        }
    }
    ++changes;
    // A person costs the reads of its messages.
    sliceCount += static_cast<long>(PER.FROMCOUNT + PER.TOCOUNT) / 20;
    return true;
}

PurgeResult PurgeRun::personRecountStep() {
    for (;;) {
        Person.next();
        if (rt::errorCode() != 0) break;
        if (!storeRecount(CountPersMsg())) return PurgeResult::Failed;
        if (count()) return PurgeResult::More;
    }
    if (!commitPurge()) return PurgeResult::Failed;
    setStep(kThreadRecount);
    Threads.set();
    progressTotal(static_cast<double>(Threads.records()));
    view_.caption(lastCaption = "Updating message counts per thread");
    return PurgeResult::More;
}

PurgeResult PurgeRun::mailRecountStep() {
    for (;;) {
        Person.next();
        if (rt::errorCode() != 0) break;
        // The owner is never deleted.
        const bool isOwner = PER.PERSONID == owner;
        std::uint8_t answer = CFromToMail(isOwner ? 1 : 0);
        // An answer of 0 makes storeRecount() write nothing, so the owner's record stays even when
        // the recount would have it deleted.
        if (answer == 3 && isOwner) answer = 0;
        if (!storeRecount(answer)) return PurgeResult::Failed;
        if (count()) return PurgeResult::More;
    }
    return finishDatabaseCount(Mail) ? PurgeResult::More : PurgeResult::Failed;
}

// --- step 19: messages per thread

PurgeResult PurgeRun::threadRecountStep() {
    if (g_purgeHook) g_purgeHook("step19");
    for (;;) {
        Threads.next();
        if (rt::errorCode() != 0) break;
        const std::uint32_t number = THR.THREADNUMBER;
        const std::string alpha = THR.ALPHA.str();
        // The thread's name is compared in upper case, so messages that spell it with other
        // capitals still count. The number has to match as well.
        const std::string upper = rt::UPPER(alpha);
        std::uint32_t messages = 0;
        MSG.THREADALPHA = alpha;
        MSG.THREADNUMBER = number;
        MSG.MSGNUMBER = 0;
        MsgNmbr.setFromBuffer(MsgNmbrBuffer::Threadkey);
        for (MsgNmbr.next(); rt::errorCode() == 0 && MSG.THREADNUMBER == number &&
                             rt::UPPER(MSG.THREADALPHA.clipped()) == upper;
             MsgNmbr.next()) {
            ++messages;
            ++sliceCount;
        }
        // The first test is for a thread with 0 stored and 0 counted: the numbers agree, but the
        // empty thread still has to be deleted. Otherwise only a difference is written.
        if (messages == 0 || messages != THR.MSGCOUNT) {
            if (!begin({&Threads})) return PurgeResult::Failed;
            THR.MSGCOUNT = messages;
            if (!UppDat(Threads, messages == 0 ? 3 : 2, 8)) return PurgeResult::Failed;
        }
        ++changes;
        if (count()) return PurgeResult::More;
    }
    if (!commitPurge()) return PurgeResult::Failed;
    setStep(kSectionRecount);
    Sections.set();
    progressTotal(static_cast<double>(Sections.records()));
    view_.caption(lastCaption = "Updating message counts per section");
    return PurgeResult::More;
}

// --- step 20: messages per section, and the database's count

PurgeResult PurgeRun::sectionRecountStep() {
    for (;;) {
        Sections.next();
        if (rt::errorCode() != 0) break;
        const std::uint32_t section = SEC.SECSYSID;
        std::uint32_t sum = 0;
        // Clearing the whole buffer leaves no values of an earlier thread in other key fields, so
        // the walk starts at the section's first thread.
        THR = ThreadsBuffer{};
        THR.SECSYSID = section;
        Threads.setFromBuffer(ThreadsBuffer::SecKey);
        for (Threads.next(); rt::errorCode() == 0 && THR.SECSYSID == section; Threads.next()) {
            // Adds the thread counts that the step before has just corrected, without reading
            // messages: threads of 4 and 9 messages give a section 13. A section with a sum of 0
            // is deleted.
            sum += THR.MSGCOUNT;
            ++sliceCount;
        }
        if (sum == 0 || sum != SEC.MSGCOUNT) {
            if (!begin({&Sections})) return PurgeResult::Failed;
            SEC.MSGCOUNT = sum;
            if (!UppDat(Sections, sum == 0 ? 3 : 2, 8)) return PurgeResult::Failed;
        }
        ++changes;
        if (count()) return PurgeResult::More;
    }
    return finishDatabaseCount(MsgNmbr) ? PurgeResult::More : PurgeResult::Failed;
}

}  // namespace qy::maintenance
