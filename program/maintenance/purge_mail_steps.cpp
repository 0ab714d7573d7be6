// The purge steps of mail databases: mail times cut to the minute, duplicate mails marked,
// obsolete partners with their mails, marked mails and orphaned carbon-copy rows.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "library/tables/text_search.h"
#include "program/maintenance/purge_run.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace qy::maintenance {

namespace {

// Purges a mail database in slices, each step returning More until it has set the next one. Mail
// times are cut to a common value first, which lets the duplicate search compare them for equality
// and give later copies status 2. Partners with status 2 then go with their mails, followed by the
// remaining mails with status 2. The carbon-copy rows come last, because a row is an orphan only
// once its mail is gone. Table cursors, walkStarted_ and the queue carry the position from slice
// to slice.
constexpr std::uint32_t kHighest = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t kHighestLong = std::numeric_limits<std::int32_t>::max();

// Fetches the mail's text row by its id, which overwrites the TXT buffer. The subject is put in
// upper case so that letter case does not separate copies; a mail without a text row gets an empty
// start of text.
DupMail entryOf(const MailBuffer& m) {
    DupMail e;
    e.mailId = m.MAILID;
    e.subject = rt::UPPER(m.SUBJECT.view());
    e.date = m.DATE;
    e.time = m.TIME;
    e.fromId = m.FROMID;
    e.toId = m.TOID;
    e.dummy = m.DUMMY;
    TXT.MSGNUMBER = m.MAILID;
    MsgText.get(MsgTextBuffer::IdKey);
    rt::Str<30> init;
    if (rt::errorCode() == 0) init = TXT.MsgText.view().substr(0, 30);
    e.initStr = std::string(init.view());
    return e;
}

}  // namespace

using namespace purge_step;

// Sets no starting point of its own: it reads on from where the Mail cursor stands, so that has to
// be placed before the step begins.
PurgeResult PurgeRun::mailTimesStep() {
    for (;;) {
        Mail.next();
        if (rt::errorCode() != 0) break;
        // The second remainder keeps r between 0 and 5999 even for a negative TIME: -1 gives 5999.
        const std::int32_t r = ((MAI.TIME % 6000) + 6000) % 6000;
        if (r != 0) {
            if (!begin({&MsgText, &Mail})) return PurgeResult::Failed;
            // 1234567 has r 4567 and becomes 1230001; 1230500 has r 500 and becomes 1230001 too,
            // so duplicatesStep sees the same time in both.
            MAI.TIME = MAI.TIME - r + 1;
            if (!UppDat(Mail, 2, 8)) return PurgeResult::Failed;
        }
        // Counts the mails read, whether or not their time was changed.
        ++changes;
        if (count()) return PurgeResult::More;
    }
    setStep(kDuplicates);
    return commitPurge() ? PurgeResult::More : PurgeResult::Failed;
}

// In slices: the mails that share subject, date and time with another are queued with the start
// of their text; then the later ones of each group of equal mails are marked in one transaction.
PurgeResult PurgeRun::duplicatesStep() {
    std::vector<DupMail>& queue = dupMails_;
    if (!walkStarted_) {
        walkStarted_ = true;
        progressTotal(static_cast<double>(Mail.records()));
        view_.caption(lastCaption = "Identifying duplicate mail messages");
        queue.clear();
        dupPrevious_ = MailBuffer{};
        dupRun_ = false;
        Mail.set(MailBuffer::SubjectKey);
    }
    for (;;) {
        Mail.next();
        if (rt::errorCode() != 0) break;
        // A MAILID of 0 in dupPrevious_ stands for no mail read yet.
        const bool first = dupPrevious_.MAILID == 0;
        // A mail is compared only with the start of the current run, so the search depends on
        // SubjectKey placing equal mails side by side.
        if (!first && rt::UPPER(MAI.SUBJECT.view()) == rt::UPPER(dupPrevious_.SUBJECT.view()) &&
            MAI.DATE == dupPrevious_.DATE && MAI.TIME == dupPrevious_.TIME) {
            const MailBuffer mail = MAI;
            // dupPrevious_ stays on the first mail of a run and dupRun_ has it queued once: three
            // equal mails give three entries, not four.
            if (!dupRun_) queue.push_back(entryOf(dupPrevious_));
            queue.push_back(entryOf(mail));
            MAI = mail;
            dupRun_ = true;
        } else {
            dupPrevious_ = MAI;
            dupRun_ = false;
        }
        if (count()) return PurgeResult::More;
    }
    walkStarted_ = false;
    if (!queue.empty()) {
        // A stable sort leaves entries with equal order() in the sequence they were queued, which
        // settles which copy is kept.
        std::stable_sort(queue.begin(), queue.end(),
                         [](const DupMail& a, const DupMail& b) { return a.order() < b.order(); });
        const DupMail* kept = nullptr;
        std::vector<std::uint32_t> marked;
        for (DupMail& e : queue) {
            if (e.dummy == 2) continue;
            // An entry is held against the last kept one, and besides an equal order() DupString
            // has to return 1. If mails 5, 9 and 12 all match, 5 is kept while 9 and 12 are
            // marked.
            if (kept && e.order() == kept->order() && DupString(2, e.mailId, kept->mailId) == 1) {
                marked.push_back(e.mailId);
                continue;
            }
            kept = &e;
        }
        view_.caption(lastCaption = "Set delete status on duplicates");
        if (!marked.empty()) {
            if (!begin({&Mail})) return PurgeResult::Failed;
            for (std::uint32_t id : marked) {
                MAI.MAILID = id;
                Mail.get(MailBuffer::IdKey);
                // The row is read afresh, and any status other than 0 is left alone, so a
                // protected mail is not marked even when it is a copy.
                if (rt::errorCode() != 0 || MAI.DUMMY != 0) continue;
                MAI.DUMMY = 2;
                if (!UppDat(Mail, 2, 8)) return PurgeResult::Failed;
            }
            if (!commitPurge()) return PurgeResult::Failed;
        }
    }
    queue.clear();
    if (!checkPurgeSpace()) return PurgeResult::Failed;
    setStep(kMailPersonsCount);
    return PurgeResult::More;
}

PurgeResult PurgeRun::mailPersonsCountStep() {
    if (!walkStarted_) {
        walkStarted_ = true;
        markedPersons_ = 0;
        Person.set();
    }
    for (;;) {
        Person.next();
        if (rt::errorCode() != 0) break;
        if (PER.DUMMY == 2) ++markedPersons_;
        if (++sliceCount > slice) return PurgeResult::More;
    }
    walkStarted_ = false;
    progressTotal(static_cast<double>(markedPersons_));
    // The count has used up the cursor, and mailPersonsStep needs it back at the start.
    Person.set();
    setStep(kMailPersons);
    view_.caption(lastCaption = "Deleting obsolete messages");
    return PurgeResult::More;
}

PurgeResult PurgeRun::mailPersonsStep() {
    for (;;) {
        Person.next();
        if (rt::errorCode() != 0) break;
        if (PER.DUMMY != 2) continue;
        if (!begin({&PurgeWork(), &MsgText, &Mail, &Person})) return PurgeResult::Failed;
        if (g_purgeHook) g_purgeHook("step4");
        const std::uint32_t person = PER.PERSONID;
        const std::string alpha = rt::UPPER(PER.LASTNAME.clipped());
        bool keep = false;
        MAI.PAIRALPHA = PER.LASTNAME;
        MAI.PAIRID = person;
        // The highest date, time and id are meant to place the cursor ahead of all the partner's
        // mails, so the walk relies on PairKey running down from them.
        MAI.DATE = kHighestLong;
        MAI.TIME = kHighestLong;
        MAI.MAILID = kHighest;
        Mail.setFromBuffer(MailBuffer::PairKey);
        for (Mail.next();
             rt::errorCode() == 0 && MAI.PAIRID == person && rt::UPPER(MAI.PAIRALPHA.clipped()) == alpha;
             Mail.next()) {
            if (MAI.DUMMY == 1) {
                keep = true;
                continue;
            }
            if (!deleteMessage(Mail, MAI.MAILID)) return PurgeResult::Failed;
        }
        // One mail with status 1 is enough to keep the partner's row; its other mails are gone by
        // then.
        if (!keep) {
            if (!UppDat(Person, 3, 8)) return PurgeResult::Failed;
            ++changes;
        }
        // A slice can end only between two partners, so all mails of one partner are handled in a
        // single call.
        if (count()) return PurgeResult::More;
    }
    toMailMarked();
    return failed_ ? PurgeResult::Failed : PurgeResult::More;
}

void PurgeRun::toMailMarked() {
    setStep(kMailMarked);
    if (!commitPurge()) return;
    long marked = 0;
    MAI.DUMMY = 2;
    Mail.setFromBuffer(MailBuffer::StatusKey);
    for (Mail.next(); rt::errorCode() == 0 && MAI.DUMMY == 2; Mail.next()) ++marked;
    progressTotal(static_cast<double>(marked));
    // The counting loop has left the marked rows behind; mailMarkedStep begins with next() and
    // needs the cursor ahead of them again.
    MAI.DUMMY = 2;
    Mail.setFromBuffer(MailBuffer::StatusKey);
}

PurgeResult PurgeRun::mailMarkedStep() {
    for (;;) {
        Mail.next();
        if (rt::errorCode() != 0 || MAI.DUMMY != 2) break;
        if (!begin({&PurgeWork(), &MsgText, &Mail})) return PurgeResult::Failed;
        if (!deleteMessage(Mail, MAI.MAILID)) return PurgeResult::Failed;
        if (sliceCount > slice) return PurgeResult::More;
    }
    toCarbonCopies();
    return failed_ ? PurgeResult::Failed : PurgeResult::More;
}

void PurgeRun::toCarbonCopies() {
    setStep(kCarbonCopies);
    if (!commitPurge()) return;
    CCRFile.set(CCRBuffer::IdKey);
    progressTotal(static_cast<double>(CCRFile.records()));
    remembered_ = 0;
    orphan_ = false;
}

PurgeResult PurgeRun::carbonCopiesStep() {
    // Cleared on every entry, so the first row of a slice looks its mail up again instead of
    // reusing the previous slice's answer.
    remembered_ = 0;
    for (;;) {
        CCRFile.next();
        if (rt::errorCode() != 0) break;
        const std::uint32_t mail = CCR.MAILID;
        // One lookup serves a run of rows with the same mail: ids 7, 7, 9 cost two. Id 0 equals
        // the cleared value and is looked up for each row.
        if (mail != remembered_ || remembered_ == 0) {
            remembered_ = mail;
            const CCRBuffer row = CCR;
            MAI.MAILID = mail;
            Mail.get(MailBuffer::IdKey);
            orphan_ = rt::errorCode() != 0;
            CCR = row;
        }
        if (orphan_) {
            if (!begin({&CCRFile})) return PurgeResult::Failed;
            if (!UppDat(CCRFile, 3, 8)) return PurgeResult::Failed;
        }
        ++changes;
        if (count()) return PurgeResult::More;
    }
    if (!commitPurge()) return PurgeResult::Failed;
    setStep(kAliases);
    PLINK.set();
    progressTotal(static_cast<double>(PLINK.records()));
    view_.caption(lastCaption = "Removing orphan duplicates");
    return PurgeResult::More;
}

}  // namespace qy::maintenance
