// The standard search's walk: the records of the browse's view in key order, a slice at a time,
// each message's subject and text tested for the search text.

#include <algorithm>
#include <cstring>
#include <limits>

#include "library/tables/tables.h"
#include "library/tables/window_services.h"
#include "program/browse/standard_search.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

FindGlobals Find;

namespace qy::browse {

namespace {

// What a tab's records are: the messages themselves or rows that name them.
enum class Source { Messages, KeyWord, Topic, Search };

// The tabs of both twins by what their walk needs.
enum class Tab { Date, Subject, Pair, Sender, Receiver, KeyWord, Topic, Search, MsgNo, Thread, Section };

Tab tabOf(bool mail, std::uint8_t sortOrder) {
    static constexpr Tab kMail[] = {Tab::Date,     Tab::Subject, Tab::Pair,  Tab::Sender,
                                    Tab::Receiver, Tab::KeyWord, Tab::Topic, Tab::Search};
    static constexpr Tab kForum[] = {Tab::MsgNo, Tab::Thread,  Tab::Section, Tab::Sender, Tab::Receiver,
                                     Tab::Date,  Tab::KeyWord, Tab::Topic,   Tab::Search};
    if (mail) return sortOrder >= 1 && sortOrder <= std::size(kMail) ? kMail[sortOrder - 1] : Tab::Date;
    return sortOrder >= 1 && sortOrder <= std::size(kForum) ? kForum[sortOrder - 1] : Tab::MsgNo;
}

// Sets the thread's sequence of `file` by `key` at the first (forward) or last (backward) record
// whose first `leading` key components equal those in the thread's buffer `record`.
void positionIn(rt::File& file, void* record, std::size_t key, std::size_t leading, bool backward) {
    if (leading == 0) {
        file.set(key);
        return;
    }
    const rt::RecordDef& def = file.def();
    const rt::KeyDef& k = def.keys().at(key);
    for (std::size_t i = leading; i < k.components.size(); ++i) {
        // A descending component's first records are those of its highest value.
        const bool high = k.components[i].descending != backward;
        def.clearField(record, k.components[i].field, high ? rt::ClearTo::High : rt::ClearTo::Low);
    }
    file.setFromBuffer(key);
}

bool sameName(std::string_view a, std::string_view b) {
    a = a.substr(0, rt::LEN(a));
    b = b.substr(0, rt::LEN(b));
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (rt::cp1252::fold(a[i]) != rt::cp1252::fold(b[i])) return false;
    return true;
}

}  // namespace

struct FindWalk::Impl {
    Source source = Source::Messages;
    rt::File* file = nullptr;
    Tab tab = Tab::Date;
    bool found = false;  // the message of the record read exists
    // The thread of the message before, whose heading a forum walk tests again and again.
    std::uint32_t headingThread = 0;
    bool headingFound = false;
    rt::Str<50> heading;
};

FindWalk::FindWalk(bool isMail) : mail(isMail), impl_(std::make_unique<Impl>()) {}
FindWalk::~FindWalk() = default;

void FindWalk::openingDates() {
    toDate = static_cast<std::int32_t>(rt::TODAY());
    fromDate = toDate;
    if (mail) {
        Mail.set(MailBuffer::DateKey);
        Mail.previous();
        if (rt::errorCode() == 0) fromDate = MAI.DATE;
    } else {
        MsgNmbr.set(MsgNmbrBuffer::DateKey);
        MsgNmbr.previous();
        if (rt::errorCode() == 0) fromDate = MSG.DATE;
    }
    openingFrom = fromDate;
    openingTo = toDate;
    defaultRange = true;
}

void FindWalk::fetchContext() {
    if (mail) {
        MailContext(3, mailCurrent);
        mailSaved = mailCurrent;
    } else {
        Context(3, msgCurrent);
        msgSaved = msgCurrent;
    }
}

void FindWalk::restart() {
    Impl& w = *impl_;
    const bool backward = startAt == 2;
    w.tab = tabOf(mail, sortOrder());
    w.source = Source::Messages;
    w.headingThread = 0;
    const MailBrowseContext& mc = mailCurrent;
    const MsgBrowseContext& fc = msgCurrent;
    switch (w.tab) {
        case Tab::KeyWord:
            w.source = Source::KeyWord;
            w.file = &MasIdx;
            MAS = MasIdxBuffer{};
            MAS.WORDID = mail ? mc.XSINDEXID : fc.XSINDEXID;
            positionIn(MasIdx, &MAS, MasIdxBuffer::by_WordId, 1, backward);
            break;
        case Tab::Topic:
            w.source = Source::Topic;
            w.file = &SIndex;
            SIN = SIndexBuffer{};
            SIN.ID = mail ? mc.XTOPICSID : fc.XTOPICSID;
            positionIn(SIndex, &SIN, SIndexBuffer::IdKey, 1, backward);
            break;
        case Tab::Search:
            w.source = Source::Search;
            w.file = &Search;
            SEA = SearchBuffer{};
            SEA.ID = mail ? mc.XMAILID : fc.XMSGID;
            positionIn(Search, &SEA, SearchBuffer::IdKey, 1, backward);
            break;
        default:
            break;
    }
    if (w.source == Source::Messages && mail) {
        w.file = &Mail;
        MAI = MailBuffer{};
        switch (w.tab) {
            case Tab::Subject:
                positionIn(Mail, &MAI, MailBuffer::SubjectKey, 0, backward);
                break;
            case Tab::Pair:
                MAI.PAIRALPHA = mc.XPAIRALPHA;
                MAI.PAIRID = mc.XPAIRID;
                positionIn(Mail, &MAI, MailBuffer::PairKey, mc.XPAIRID ? 2 : 0, backward);
                break;
            case Tab::Sender:
                MAI.FROMALPHA = mc.XSENDERALPHA;
                MAI.FROMID = mc.XSENDID;
                positionIn(Mail, &MAI, MailBuffer::FromKey, mc.XSENDID ? 2 : 0, backward);
                break;
            case Tab::Receiver:
                MAI.TOALPHA = mc.XRECEIVERALPHA;
                MAI.TOID = mc.XRECEIVEID;
                positionIn(Mail, &MAI, MailBuffer::ToKey, mc.XRECEIVEID ? 2 : 0, backward);
                break;
            default:
                positionIn(Mail, &MAI, MailBuffer::DateKey, 0, backward);
                break;
        }
    } else if (w.source == Source::Messages) {
        w.file = &MsgNmbr;
        MSG = MsgNmbrBuffer{};
        switch (w.tab) {
            case Tab::Thread:
                MSG.THREADALPHA = fc.XTHREADALPHA;
                MSG.THREADNUMBER = fc.XTHREADNUMBER;
                positionIn(MsgNmbr, &MSG, MsgNmbrBuffer::Threadkey, fc.XTHREADNUMBER ? 2 : 0, backward);
                break;
            case Tab::Section:
                MSG.SECSYSID = fc.XSECSYSID;
                positionIn(MsgNmbr, &MSG, MsgNmbrBuffer::SECkey, 1, backward);
                break;
            case Tab::Sender:
                MSG.FROMALPHA = fc.XSENDERALPHA;
                MSG.FROMID = fc.XSENDID;
                positionIn(MsgNmbr, &MSG, MsgNmbrBuffer::FromKey, fc.XSENDID ? 2 : 0, backward);
                break;
            case Tab::Receiver:
                MSG.TOALPHA = fc.XRECEIVERALPHA;
                MSG.TOID = fc.XRECEIVEID;
                positionIn(MsgNmbr, &MSG, MsgNmbrBuffer::ToKey, fc.XRECEIVEID ? 2 : 0, backward);
                break;
            case Tab::Date:
                // Newest first: forward starts at the end of the range, backward at its start.
                MSG.DATE = backward ? fromDate : toDate;
                positionIn(MsgNmbr, &MSG, MsgNmbrBuffer::DateKey, 1, backward);
                break;
            default:
                positionIn(MsgNmbr, &MSG, MsgNmbrBuffer::IdKey, 0, backward);
                break;
        }
    }
    Find.Restart = 1;

    // The bar counts what the browse's title counts; a changed date range makes that count wrong.
    progress = Progress{};
    progress.shown = mail ? defaultRange : !(w.tab == Tab::Date && !defaultRange);
    if (progress.shown) {
        const std::uint32_t count = mail ? mailCurrent.MAXNUMBER : msgCurrent.MAXNUMBER;
        CalcMax(static_cast<double>(count), progress.divisor, progress.range);
        if (progress.divisor < 1) progress.divisor = 1;
        progress.redraw = true;
    }
}

bool FindWalk::beginPass() {
    bool restarted = false;
    if (ended) {
        restart();
        restarted = true;
    }
    if (mail)
        MailContext(3, mailCurrent);
    else
        Context(3, msgCurrent);
    const bool otherTab =
        mail ? mailCurrent.SORTORDER != mailSaved.SORTORDER : msgCurrent.SORTORDER != msgSaved.SORTORDER;
    if (otherTab) {
        restart();
        restarted = true;
    }
    if (mail)
        mailSaved = mailCurrent;
    else
        msgSaved = msgCurrent;
    return restarted;
}

FindStep FindWalk::step() {
    Impl& w = *impl_;
    const bool backward = startAt == 2;
    const MailBrowseContext& mc = mailCurrent;
    const MsgBrowseContext& fc = msgCurrent;
    if (!Find.MatchCase) Find.Text = rt::UPPER(Find.Text.view());
    const FindMatcher matcher(Find.Text.view(), Find.MatchCase != 0, Find.WholeWord != 0);

    for (std::int32_t count = 0; count <= slice; ++count) {
        if (backward)
            w.file->previous();
        else
            w.file->next();
        const bool read = rt::errorCode() == 0;
        ended = false;
        hitKind = 0;
        if (progress.shown) {
            progress.total += 1.0 / progress.divisor;
            const std::uint32_t count100 = (mail ? mc.MAXNUMBER : fc.MAXNUMBER) / 100;
            if (++progress.sinceRedraw > count100) {
                progress.sinceRedraw = 0;
                // More records than the title counted must not run the bar past its end.
                progress.value = static_cast<std::int16_t>(
                    std::min<double>(progress.total, std::max<std::int16_t>(progress.range, 0)));
                progress.redraw = true;
            }
        }

        // The range check.
        bool inRange = read;
        if (read) {
            switch (w.tab) {
                case Tab::Pair:
                    inRange =
                        !mc.XPAIRID || (MAI.PAIRID == mc.XPAIRID && sameName(MAI.PAIRALPHA, mc.XPAIRALPHA));
                    break;
                case Tab::Sender:
                    if (mail)
                        inRange = !mc.XSENDID ||
                                  (MAI.FROMID == mc.XSENDID && sameName(MAI.FROMALPHA, mc.XSENDERALPHA));
                    else
                        inRange = !fc.XSENDID ||
                                  (MSG.FROMID == fc.XSENDID && sameName(MSG.FROMALPHA, fc.XSENDERALPHA));
                    break;
                case Tab::Receiver:
                    if (mail)
                        inRange = !mc.XRECEIVEID ||
                                  (MAI.TOID == mc.XRECEIVEID && sameName(MAI.TOALPHA, mc.XRECEIVERALPHA));
                    else
                        inRange = !fc.XRECEIVEID ||
                                  (MSG.TOID == fc.XRECEIVEID && sameName(MSG.TOALPHA, fc.XRECEIVERALPHA));
                    break;
                case Tab::Thread:
                    inRange = !fc.XTHREADNUMBER || (MSG.THREADNUMBER == fc.XTHREADNUMBER &&
                                                    sameName(MSG.THREADALPHA, fc.XTHREADALPHA));
                    break;
                case Tab::Section:
                    inRange = MSG.SECSYSID == fc.XSECSYSID;
                    break;
                case Tab::Date:
                    if (!mail) inRange = MSG.DATE >= fromDate && MSG.DATE <= toDate;
                    break;
                case Tab::KeyWord:
                    inRange = MAS.WORDID == (mail ? mc.XSINDEXID : fc.XSINDEXID);
                    break;
                case Tab::Topic:
                    inRange = SIN.ID == (mail ? mc.XTOPICSID : fc.XTOPICSID);
                    break;
                default:
                    break;
            }
        }
        if (!inRange) {
            restart();
            ended = true;
            return FindStep::Ended;
        }

        // The rows of the key-word, topic and search tabs name their message.
        w.found = true;
        if (w.source != Source::Messages) {
            const std::uint32_t id = w.source == Source::KeyWord ? MAS.SYSID
                                     : w.source == Source::Topic ? SIN.MSGNUMBER
                                                                 : SEA.ID;
            if (mail) {
                MAI = MailBuffer{};
                MAI.MAILID = id;
                Mail.get(MailBuffer::IdKey);
                if (rt::errorCode() != 0) MAI = MailBuffer{};
            } else {
                MSG = MsgNmbrBuffer{};
                MSG.MSGNUMBER = id;
                MsgNmbr.get(MsgNmbrBuffer::IdKey);
                if (rt::errorCode() != 0) MSG = MsgNmbrBuffer{};
            }
            w.found = rt::errorCode() == 0;
        }

        // A missing message is skipped even where a date range would let date 0 through.
        const std::int32_t date = mail ? MAI.DATE : MSG.DATE;
        if (!w.found || date < fromDate || date > toDate) continue;

        // The test: the subject, then the text.
        const std::uint32_t id = mail ? MAI.MAILID : MSG.MSGNUMBER;
        Find.MsgId = id;
        bool haveSubject = true;
        std::string_view subject;
        if (mail) {
            subject = MAI.SUBJECT.view();
        } else {
            if (w.headingThread != MSG.THREADNUMBER || w.headingThread == 0) {
                THR = ThreadsBuffer{};
                THR.THREADNUMBER = MSG.THREADNUMBER;
                Threads.get(ThreadsBuffer::ThreadKey);
                w.headingFound = rt::errorCode() == 0;
                w.heading = w.headingFound ? THR.HEADING.view() : std::string_view{};
                w.headingThread = MSG.THREADNUMBER;
            }
            haveSubject = w.headingFound;
            subject = w.heading.view();
        }
        if (haveSubject &&
            matcher.find(subject.data(), rt::unpaddedLength(subject)) != std::string_view::npos) {
            hitKind = 1;
            return FindStep::FoundInSubject;
        }
        if (searchIn == 2) continue;
        TXT.MSGNUMBER = id;
        MsgText.get(MsgTextBuffer::IdKey);
        if (rt::errorCode() != 0) TXT.MsgText = "";
        // The text is tested where the read left it, in the case the search asks for.
        if (matcher.find(TXT.MsgText.data(), TXT.MsgText.clipped().size()) != std::string_view::npos) {
            hitKind = 2;
            return FindStep::FoundInText;
        }
    }
    return FindStep::More;
}

}  // namespace qy::browse
