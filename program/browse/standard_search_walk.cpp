// The standard search's walk: the records of the browse's view in key order, a slice at a time,
// each message's subject and text tested for the search text.

#include <algorithm>
#include <cstring>
#include <string>

#include "library/tables/tables.h"
#include "library/tables/window_services.h"
#include "program/browse/standard_search.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/ui/page_browse.h"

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

}  // namespace

struct FindWalk::Impl {
    Source source = Source::Messages;
    rt::File* file = nullptr;
    void* buffer = nullptr;  // the file's record buffer of the walking thread
    std::size_t key = 0;
    Tab tab = Tab::Date;
    // The range of the key as encoded keys, when the tab's view is not the whole key.
    bool ranged = false;
    std::string low, high, read;
    bool found = false;  // the message of the record read exists
    // The thread of the message before, whose heading a forum walk tests again and again.
    std::uint32_t headingThread = 0;
    bool headingFound = false;
    rt::Str<50> heading;
    std::string text;  // the message text last read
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
    aim(true);
    Find.Restart = 1;

    // The bar counts what the browse's title counts; a changed date range makes that count wrong.
    progress = Progress{};
    progress.shown = mail ? defaultRange : !(impl_->tab == Tab::Date && !defaultRange);
    if (progress.shown) {
        const std::uint32_t count = mail ? mailCurrent.MAXNUMBER : msgCurrent.MAXNUMBER;
        CalcMax(static_cast<double>(count), progress.divisor, progress.range);
        if (progress.divisor < 1) progress.divisor = 1;
        progress.redraw = true;
    }
}

// The tab's table, key and range for the current context; `position` also sets the walk at the
// start of the range, else the record buffer is left as it was.
void FindWalk::aim(bool position) {
    Impl& w = *impl_;
    const bool backward = startAt == 2;
    std::string kept;
    if (!position && w.buffer) kept.assign(static_cast<const char*>(w.buffer), w.file->def().size());
    w.tab = tabOf(mail, sortOrder());
    w.source = Source::Messages;
    w.headingThread = 0;
    const MailBrowseContext& mc = mailCurrent;
    const MsgBrowseContext& fc = msgCurrent;
    // The leading key components that the tab's filter fixes; the view is their range.
    std::size_t leading = 0;
    bool ranged = true;
    const auto use = [&](rt::File& file, void* buffer, std::size_t key) {
        w.file = &file;
        w.buffer = buffer;
        w.key = key;
    };
    switch (w.tab) {
        case Tab::KeyWord:
            w.source = Source::KeyWord;
            MAS = MasIdxBuffer{};
            MAS.WORDID = mail ? mc.XSINDEXID : fc.XSINDEXID;
            use(MasIdx, &MAS, MasIdxBuffer::by_WordId);
            leading = 1;
            break;
        case Tab::Topic:
            w.source = Source::Topic;
            SIN = SIndexBuffer{};
            SIN.ID = mail ? mc.XTOPICSID : fc.XTOPICSID;
            use(SIndex, &SIN, SIndexBuffer::IdKey);
            leading = 1;
            break;
        case Tab::Search:
            // From the browse's current message on, to the end of the result.
            w.source = Source::Search;
            SEA = SearchBuffer{};
            SEA.ID = mail ? mc.XMAILID : fc.XMSGID;
            use(Search, &SEA, SearchBuffer::IdKey);
            leading = 1;
            ranged = false;
            break;
        default:
            break;
    }
    if (w.source == Source::Messages && mail) {
        MAI = MailBuffer{};
        use(Mail, &MAI, MailBuffer::DateKey);
        switch (w.tab) {
            case Tab::Subject:
                w.key = MailBuffer::SubjectKey;
                break;
            case Tab::Pair:
                MAI.PAIRALPHA = mc.XPAIRALPHA;
                MAI.PAIRID = mc.XPAIRID;
                w.key = MailBuffer::PairKey;
                leading = mc.XPAIRID ? 2 : 0;
                break;
            case Tab::Sender:
                MAI.FROMALPHA = mc.XSENDERALPHA;
                MAI.FROMID = mc.XSENDID;
                w.key = MailBuffer::FromKey;
                leading = mc.XSENDID ? 2 : 0;
                break;
            case Tab::Receiver:
                MAI.TOALPHA = mc.XRECEIVERALPHA;
                MAI.TOID = mc.XRECEIVEID;
                w.key = MailBuffer::ToKey;
                leading = mc.XRECEIVEID ? 2 : 0;
                break;
            default:
                break;
        }
    } else if (w.source == Source::Messages) {
        MSG = MsgNmbrBuffer{};
        use(MsgNmbr, &MSG, MsgNmbrBuffer::IdKey);
        switch (w.tab) {
            case Tab::Thread:
                MSG.THREADALPHA = fc.XTHREADALPHA;
                MSG.THREADNUMBER = fc.XTHREADNUMBER;
                w.key = MsgNmbrBuffer::Threadkey;
                leading = fc.XTHREADNUMBER ? 2 : 0;
                break;
            case Tab::Section:
                MSG.SECSYSID = fc.XSECSYSID;
                w.key = MsgNmbrBuffer::SECkey;
                leading = 1;
                break;
            case Tab::Sender:
                MSG.FROMALPHA = fc.XSENDERALPHA;
                MSG.FROMID = fc.XSENDID;
                w.key = MsgNmbrBuffer::FromKey;
                leading = fc.XSENDID ? 2 : 0;
                break;
            case Tab::Receiver:
                MSG.TOALPHA = fc.XRECEIVERALPHA;
                MSG.TOID = fc.XRECEIVEID;
                w.key = MsgNmbrBuffer::ToKey;
                leading = fc.XRECEIVEID ? 2 : 0;
                break;
            case Tab::Date:
                // Newest first: forward starts at the end of the date range, backward at its start.
                MSG.DATE = backward ? fromDate : toDate;
                w.key = MsgNmbrBuffer::DateKey;
                leading = 1;
                break;
            default:
                break;
        }
    }
    const rt::RecordDef& def = w.file->def();
    w.ranged = ranged && leading > 0;
    if (w.ranged) {
        rt::BrowseRange range;
        if (w.tab == Tab::Date) {
            MsgNmbrBuffer from{}, to{};
            from.DATE = fromDate;
            to.DATE = toDate;
            range = rt::keyRange(def, w.key, &from, &to, 1);
        } else {
            range = rt::keyRange(def, w.key, w.buffer, leading);
        }
        def.encodeKey(w.key, range.low.data(), w.low);
        def.encodeKey(w.key, range.high.data(), w.high);
    }
    if (position)
        positionIn(*w.file, w.buffer, w.key, leading, backward);
    else if (!kept.empty())
        std::memcpy(w.buffer, kept.data(), kept.size());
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
    } else {
        // Another filter value of the same tab: the walk goes on and ends where the new range does.
        aim(false);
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
    // The slice's reads in one read transaction of each file: the key walk goes on stepping where
    // it stopped, and no read takes and drops a lock of its own.
    const rt::ReadTogether reads = mail ? rt::ReadTogether{w.file, &Mail, &MsgText}
                                        : rt::ReadTogether{w.file, &MsgNmbr, &MsgText, &Threads};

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

        // The range check: the record's key must lie in the view's range.
        bool inRange = read;
        if (read && w.ranged) {
            w.file->def().encodeKey(w.key, w.buffer, w.read);
            inRange = w.read >= w.low && w.read <= w.high;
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
        // The text alone, without the blanks that would pad it out in the buffer; a missing one
        // is tested as empty. The buffer's memo is not the walk's to use.
        MsgText.getText(MsgTextBuffer::IdKey, 0, w.text);
        if (matcher.find(w.text.data(), w.text.size()) != std::string_view::npos) {
            hitKind = 2;
            return FindStep::FoundInText;
        }
    }
    return FindStep::More;
}

}  // namespace qy::browse
