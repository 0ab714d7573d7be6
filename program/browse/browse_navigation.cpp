// The browse's navigation: what moves its list besides the list's own keys, the bookmark, and
// the talk with the windows beside it.

#include "program/browse/browse_navigation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "library/tables/events.h"
#include "library/tables/export.h"
#include "library/tables/globals.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/frame/frame_controls.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::browse {

// Moves the browse's list in answer to events, entries, typing and frame buttons, for mail and
// forum databases alike. Events enter through handle, which passes them to the other methods.
// Those that look for a message fill key values into MAI or MSG, read a record there and call
// startAtRecordRead, which opens the page at it. The contexts hold tab, filter and current
// message, the filter values what the entries show; both must be right before the list is filled.
// Windows beside the browse are found by their registered name and reached by posted events.
AuxiliaryProcedures& auxiliaryProcedures() {
    static AuxiliaryProcedures procedures;
    // The initialiser runs once, on the first call, so a procedure assigned to classify later is
    // not overwritten by the next call.
    [[maybe_unused]] static const bool classifyHeld = (procedures.classify = Classify, true);
    return procedures;
}

namespace {

constexpr std::size_t kStackOfClassify = 50'000;
constexpr std::size_t kStackOfMessageSet = 30'000;

// The message-set windows by their command: the request they read and the name they register.
struct MessageSetWindow {
    int event;
    std::uint8_t request;
    const char* name;
};
// Both startMessageSet and the NotifyMsgSet event go through this table. A new window needs a row
// here and a case for its event in handle, or it is notified but cannot be started.
constexpr MessageSetWindow kMessageSets[] = {
    {EVENT::StartExport, 10, "ExportProc"},
    {EVENT::StartPrint, 11, "PrintProc"},
    {EVENT::StartClassifySet, 12, "ClassifyProc"},
    {EVENT::StartStatusSet, 13, "StatusProc"},
};

// Puts the start (or the end) of the key's range into the buffer: the first `leading` components
// as the buffer has them, the others at their first (last) values in key order.
void atRangeEnd(rt::File& f, std::size_t key, void* buffer, std::size_t leading, bool end) {
    // With a key of date and further components and leading = 1, the date stays and the rest take
    // their lowest or highest values. The copy covers the whole record, so the leading fields must
    // be filled in before the call, and the buffer must be the record of f.
    const rt::BrowseRange r = rt::keyRange(f.def(), key, buffer, leading);
    std::memcpy(buffer, (end ? r.high : r.low).data(), f.def().size());
}

// Reads the first record at or after the buffer's key value; past the end, the last one.
bool readAtOrBefore(rt::File& f, std::size_t key) {
    // In key order: if the key runs 12, 9, 5, a wanted 10 reads 9, while a wanted 3 finds nothing
    // further and falls back to 5. False therefore means that neither direction gave a record, as
    // in an empty table.
    f.setFromBuffer(key);
    f.next();
    if (rt::errorCode() == 0) return true;
    f.set(key);
    f.previous();
    return rt::errorCode() == 0;
}

std::string clipped(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

Navigation::Navigation(BrowseParts parts) : p_(std::move(parts)) {}

// Returned by reference, so that callers also change the tab through it; currentId works the same
// way.
std::uint8_t& Navigation::sortOrder() {
    return p_.twin.mail ? p_.mailContext.SORTORDER : p_.msgContext.SORTORDER;
}

std::uint32_t& Navigation::currentId() {
    return p_.twin.mail ? p_.mailContext.XMAILID : p_.msgContext.XMSGID;
}

// Counts from 1 within the rows now loaded, not within the table. 0 stands for no usable row,
// which covers an empty list and a row number beyond the queue; callers must test for it before
// they index the rows.
std::size_t Navigation::currentRow() const {
    const int row = rt::TC_PROP_BRW(kList, rt::brw::CurrentRow);
    const std::size_t rows = p_.twin.mail ? p_.mailRows.records() : p_.msgRows.records();
    return row >= 1 && static_cast<std::size_t>(row) <= rows ? static_cast<std::size_t>(row) : 0;
}

Filter Navigation::filter() const {
    const std::uint8_t n = p_.twin.mail ? p_.mailContext.SORTORDER : p_.msgContext.SORTORDER;
    // Tab 3 of a mail database reads tabs[2], which is Filter::Pair. A number outside the table
    // gives None instead of an index out of bounds.
    return n >= 1 && n <= p_.twin.tabs.size() ? p_.twin.tabs[n - 1].filter : Filter::None;
}

// The page starts at the record just read from the message table, that record the current row
// (near the end of the view the page shows the last page, which holds it further down).
void Navigation::startAtRecordRead() {
    // Taken before the fill, which may read other records into the same buffer.
    const std::uint32_t id = p_.twin.mail ? MAI.MAILID : MSG.MSGNUMBER;
    rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage, static_cast<int>(p_.win.prop(kList, rt::prop::Items).num()));
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 1);
    p_.fill();
    const std::size_t rows = p_.twin.mail ? p_.mailRows.records() : p_.msgRows.records();
    // Row 1 is where the record is expected, so the search starts at 2. If the last page came up
    // with the record in row 7, row 7 is made current and the page filled again; if no row
    // matches, the page stays as it is.
    for (std::size_t r = 2; r <= rows; ++r) {
        if ((p_.twin.mail ? p_.mailRows[r].MAILID : p_.msgRows[r].MSGNUMBER) != id) continue;
        rt::TC_PROP_BRW(kList, rt::brw::SetRow, static_cast<int>(r));
        p_.fill();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Events.

bool Navigation::handle(int event, int field) {
    if (field == kList && event != rt::event::AlertKey && event != rt::event::Locate &&
        event != rt::event::NewSelection) {
        // Moving the list drops a date or number not yet used.
        p_.values.XMSGDATE = 0;
        if (!p_.twin.mail) p_.values.XMSGNUMBER = "";
        rt::DISPLAY(kDateEntry);
        rt::DISPLAY(kMsgNoEntry);
    }
    // True means the event is dealt with here; false leaves it to the browse, even where something
    // was done first, as for Selected.
    switch (event) {
        case EVENT::DatabaseChanged:
            if (p_.twin.mail) {
                p_.values.XMAILBOXCOUNT = static_cast<std::uint32_t>(std::max(0L, Mail.records()));
                p_.retitle();
            } else {
                p_.setUpTab();
                p_.retitle();
                p_.fill();
            }
            return true;
        case EVENT::CopyToClipboard:
            copyToClipboard();
            return true;
        case EVENT::PrevFilterValue:
        case EVENT::NextFilterValue:
            step(event == EVENT::NextFilterValue);
            return true;
        case EVENT::StartClassify:
            startClassify();
            return true;
        case EVENT::CloseClassify:
            // The flag was set by startClassify; once it is cleared, published no longer sends
            // news for the topic window.
            topicWindowOpen_ = false;
            return true;
        case EVENT::TopicsChanged:
            // The event goes to the topic window's own thread, so it does not come back to
            // startClassify here.
            if (const long classify = TmGetId("Classify", "", "FindGroup"))
                rt::post(EVENT::StartClassify, 0, static_cast<int>(classify));
            return true;
        case EVENT::GoToContext:
            goToContext();
            return true;
        case EVENT::MsgSetEnded:
            messageSetOpen_ = false;
            return true;
        case EVENT::NotifyMsgSet:
            for (const MessageSetWindow& w : kMessageSets)
                if (const long thread = TmGetId(w.name, "", "FindGroup"))
                    rt::post(EVENT::MsgSetRowChanged, 0, static_cast<int>(thread));
            return true;
        case EVENT::StartExport:
        case EVENT::StartPrint:
        case EVENT::StartClassifySet:
        case EVENT::StartStatusSet:
            startMessageSet(event);
            return true;
        case EVENT::StatusChanged:
            rt::TC_PROP_BRW(kList, rt::brw::StartAt, 2);
            p_.fill();
            return true;
        case rt::event::AlertKey:
            switch (rt::KEYCODE()) {
                case rt::key::kCtrlUp:
                    rt::post(EVENT::PrevFilterValue, kList);
                    return true;
                case rt::key::kCtrlDown:
                    rt::post(EVENT::NextFilterValue, kList);
                    return true;
                case rt::key::ctrl(rt::key::letter('F')):
                    locate();
                    return true;
                case rt::key::kSpace:
                    // In an entry a space is part of the text, so it counts as typing only on the
                    // list.
                    if (field != kList) return false;
                    typed();
                    return true;
                default:
                    return false;
            }
        case rt::event::Locate:
            if (field != kList) return false;
            typed();
            return true;
        case rt::event::Selected:
            entryFocused(field);
            return false;
        case rt::event::Rejected:
            if (field != kDateEntry) return false;
            rt::BEEP();
            return true;
        case rt::event::Accepted:
            if (field >= frame::kFirstForwarded && field <= frame::kLastForwarded) {
                frameButton(field);
                // frameButton acts on three buttons only. This result decides who sees the others:
                // those after kNextFilter up to 2009, except 2003, go on to the browse, which
                // moves the list for them.
                return field <= frame::kNextFilter || field == 2003 || field >= 2010;
            }
            switch (field) {
                case kBookmark:
                    pressBookmark();
                    return true;
                case kDateEntry:
                    dateEntered();
                    return true;
                case kMsgNoEntry:
                    numberEntered();
                    return true;
                default:
                    return filterEntry(field);
            }
        default:
            return false;
    }
}

void Navigation::published() {
    // Posted to the browse itself; handle then looks up the running windows and passes the news
    // on. The flags save the posting while no such window has been started.
    if (topicWindowOpen_) rt::post(EVENT::TopicsChanged);
    if (messageSetOpen_) rt::post(EVENT::NotifyMsgSet);
}

// The frame's buttons that the browse handles itself; those that move the list are left to it.
void Navigation::frameButton(int button) {
    switch (button) {
        case frame::kPrevFilter:
            // Posted with kList as its field, the step also passes the start of handle, which
            // drops a date or number not yet used.
            rt::post(EVENT::PrevFilterValue, kList);
            break;
        case frame::kFilterByRow:
            locate();
            break;
        case frame::kNextFilter:
            rt::post(EVENT::NextFilterValue, kList);
            break;
        default:
            break;
    }
}

void Navigation::copyToClipboard() {
    const std::size_t row = currentRow();
    // Without a current row there is no message to copy, and the clipboard is left alone.
    if (!row) return;
    CopyMsgRequest request;
    request.operation = 1;
    request.scope = 0;
    request.phase = 1;
    request.messageId = p_.twin.mail ? p_.mailRows[row].MAILID : p_.msgRows[row].MSGNUMBER;
    CopyMsg(request);
}

// ---------------------------------------------------------------------------------------------
// The date and number entries: the list opens at the newest message of the day typed (or the next
// older one), or at the number typed (or the next lower one).

void Navigation::dateEntered() {
    const std::int32_t date = p_.values.XMSGDATE;
    // The entry is emptied before the search, so it is blank whether or not a message is found. A
    // date of 0 means that nothing was entered.
    p_.values.XMSGDATE = 0;
    rt::DISPLAY(kDateEntry);
    if (date == 0) return;
    if (p_.twin.mail) {
        MAI = MailBuffer{};
        MAI.DATE = date;
        // Only the date is fixed; the other key components go to their first values, so that the
        // read starts at the first message of that day in key order.
        atRangeEnd(Mail, MailBuffer::DateKey, &MAI, 1, false);
        if (!readAtOrBefore(Mail, MailBuffer::DateKey)) return;
        startAtRecordRead();
        return;
    }
    MSG = MsgNmbrBuffer{};
    MSG.DATE = date;
    atRangeEnd(MsgNmbr, MsgNmbrBuffer::DateKey, &MSG, 1, false);
    if (readAtOrBefore(MsgNmbr, MsgNmbrBuffer::DateKey)) startAtRecordRead();
}

void Navigation::numberEntered() {
    const std::string typed = clipped(p_.values.XMSGNUMBER.view());
    p_.values.XMSGNUMBER = "";
    rt::DISPLAY(kMsgNoEntry);
    std::size_t start = 0;
    while (start < typed.size() && typed[start] == ' ') ++start;
    const std::string digits = typed.substr(start);
    // A blank entry is passed over quietly; one that is not a number beeps.
    if (digits.empty()) return;
    // The length is tested first, so stoull gets ten digits at most and cannot overflow.
    // 4294967295 is accepted, 4294967296 beeps, and so does a sign or an eleventh digit, even if
    // the number only has leading zeros.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(digits) > 0xFFFF'FFFFull) {
        rt::BEEP();
        return;
    }
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = static_cast<std::uint32_t>(std::stoull(digits));
    if (readAtOrBefore(MsgNmbr, MsgNmbrBuffer::IdKey)) startAtRecordRead();
}

// ---------------------------------------------------------------------------------------------
// Typing on the list: on the tabs by subject, partner, sender, receiver and thread the list moves
// to the first message whose sort name begins with what was typed, and the tab's filter goes; on
// the Section tab the section stays and the list moves to its first thread so named.

void Navigation::typed() {
    const std::uint8_t tab = sortOrder();
    // The range fits both tab tables: subject, partner, sender, receiver for mail; thread,
    // section, sender, receiver for forums. The tab's filter then picks the key.
    if (tab < 2 || tab > 5) return;
    const rt::Str<10> before = typeAhead_;
    // IncrementStep changes the typed text in place. If the text is the same as before, the list
    // would only land where it already is, so nothing is read.
    if (!IncrementStep(typeAhead_) || typeAhead_ == before) return;
    FilterValues& v = p_.values;
    if (p_.twin.mail) {
        MAI = MailBuffer{};
        std::size_t key = MailBuffer::SubjectKey;
        switch (filter()) {
            case Filter::Pair:
                key = MailBuffer::PairKey;
                MAI.PAIRALPHA = typeAhead_.view();
                // The entry and its saved copy are emptied together, so that the entry does not
                // look changed when it is next compared.
                v.XPAIRALPHA = v.SAVEPAIRALPHA = "";
                v.XPAIRCOUNT = 0;
                break;
            case Filter::Sender:
                key = MailBuffer::FromKey;
                MAI.FROMALPHA = typeAhead_;
                v.XSENDERLN = v.SAVESLN = v.XSENDERFN = "";
                v.XSENDCOUNT = 0;
                break;
            case Filter::Receiver:
                key = MailBuffer::ToKey;
                MAI.TOALPHA = typeAhead_;
                v.XRECEIVERLN = v.SAVERLN = v.XRECEIVERFN = "";
                v.XRECEIVECOUNT = 0;
                break;
            default:
                MAI.SUBJECT = typeAhead_.view();
                break;
        }
        // The typed text sorts before the longer names that begin with it: from \"SM\" the read
        // arrives at \"SMITH\", or at the next name in key order if none begins so.
        atRangeEnd(Mail, key, &MAI, 1, false);
        const std::uint8_t order = p_.mailContext.SORTORDER;
        // Emptying the context removes the filter's identifiers, and the tab number is carried
        // over. This has to come before startAtRecordRead, whose fill would otherwise still work
        // under the old filter.
        p_.mailContext = MailBrowseContext{};
        p_.mailContext.SORTORDER = order;
        if (readAtOrBefore(Mail, key)) startAtRecordRead();
        // Done even if no message was read, because the filter has gone in either case.
        p_.retitle();
        rt::DISPLAY(kPairEntry, kReceiverEntry);
        return;
    }
    MSG = MsgNmbrBuffer{};
    if (filter() == Filter::Section) {
        MSG.SECSYSID = p_.msgContext.XSECSYSID;
        MSG.THREADALPHA = typeAhead_;
        // Two components are fixed here, the section and the typed name, and the section filter is
        // left in place.
        atRangeEnd(MsgNmbr, MsgNmbrBuffer::SECkey, &MSG, 2, false);
        // readAtOrBefore does not fit here: its fallback is the last record of the whole table,
        // which may belong to another section.
        MsgNmbr.setFromBuffer(MsgNmbrBuffer::SECkey);
        MsgNmbr.next();
        if (rt::errorCode() || MSG.SECSYSID != p_.msgContext.XSECSYSID) {
            // Past the section's last thread: its last message.
            MSG = MsgNmbrBuffer{};
            MSG.SECSYSID = p_.msgContext.XSECSYSID;
            // Fixing the section alone and taking the high end puts the position behind its last
            // message, which previous then reads.
            atRangeEnd(MsgNmbr, MsgNmbrBuffer::SECkey, &MSG, 1, true);
            MsgNmbr.setFromBuffer(MsgNmbrBuffer::SECkey);
            MsgNmbr.previous();
            if (rt::errorCode() || MSG.SECSYSID != p_.msgContext.XSECSYSID) return;
        }
        startAtRecordRead();
        return;
    }
    std::size_t key = MsgNmbrBuffer::Threadkey;
    switch (filter()) {
        case Filter::Sender:
            key = MsgNmbrBuffer::FromKey;
            MSG.FROMALPHA = typeAhead_;
            v.XSENDERLN = v.SAVESLN = v.XSENDERFN = "";
            v.XSENDCOUNT = 0;
            break;
        case Filter::Receiver:
            key = MsgNmbrBuffer::ToKey;
            MSG.TOALPHA = typeAhead_;
            v.XRECEIVERLN = v.SAVERLN = v.XRECEIVERFN = "";
            v.XRECEIVECOUNT = 0;
            break;
        default:
            MSG.THREADALPHA = typeAhead_;
            v.XTHRHEADER = v.SAVETHRHEADER = "";
            v.XTHREADCOUNT = 0;
            break;
    }
    atRangeEnd(MsgNmbr, key, &MSG, 1, false);
    const std::uint8_t order = p_.msgContext.SORTORDER;
    p_.msgContext = MsgBrowseContext{};
    p_.msgContext.SORTORDER = order;
    if (readAtOrBefore(MsgNmbr, key)) startAtRecordRead();
    p_.retitle();
    rt::DISPLAY(kSenderEntry, kReceiverEntry);
    rt::DISPLAY(kThreadEntry);
}

// ---------------------------------------------------------------------------------------------
// Locate: the filter value of the current row.

void Navigation::locate() {
    const std::uint8_t tab = sortOrder();
    // The date tab is number 1 for mail and 6 for forums. Date and number tabs have no filter
    // value to take from a row, so the focus goes to their entry instead.
    if (p_.twin.mail ? tab == 1 : tab == 6) {
        rt::SELECT(kDateEntry);
        return;
    }
    if (!p_.twin.mail && tab == 1) {
        rt::SELECT(kMsgNoEntry);
        return;
    }
    locateRow();
}

// ---------------------------------------------------------------------------------------------
// The previous or next filter value, from the current row's. Nothing changes when there is none.

void Navigation::step(bool next) {
    bool stepped = false;
    switch (filter()) {
        case Filter::Pair:
        case Filter::Sender:
        case Filter::Receiver:
            stepped = stepPerson(next);
            break;
        case Filter::Thread:
            stepped = stepThread(next, false);
            break;
        case Filter::Section:
            stepped = stepThread(next, true);
            break;
        default:
            // A tab without values to step through stays silent; the beep is for a tab that has
            // them but no neighbour in that direction, or no current row.
            return;
    }
    if (!stepped) rt::BEEP();
}

bool Navigation::stepPerson(bool next) {
    const std::size_t row = currentRow();
    if (!row) return false;
    const Filter f = filter();
    const bool mail = p_.twin.mail;
    rt::File& table = mail ? Mail : MsgNmbr;
    const std::size_t key = mail ? (f == Filter::Pair     ? MailBuffer::PairKey
                                    : f == Filter::Sender ? MailBuffer::FromKey
                                                          : MailBuffer::ToKey)
                                 : (f == Filter::Sender ? MsgNmbrBuffer::FromKey : MsgNmbrBuffer::ToKey);
    // Must be the record buffer of the table chosen above, since atRangeEnd writes a whole record
    // of that table into it.
    void* buffer = mail ? static_cast<void*>(&MAI) : static_cast<void*>(&MSG);
    // The tab's person of the message in the buffer, and the sort name it is keyed by there.
    const auto personOfRecord = [&]() -> std::uint32_t {
        if (mail) return f == Filter::Pair ? MAI.PAIRID : f == Filter::Sender ? MAI.FROMID : MAI.TOID;
        return f == Filter::Sender ? MSG.FROMID : MSG.TOID;
    };
    const auto alphaOfRecord = [&]() -> std::string {
        if (mail)
            return f == Filter::Pair     ? MAI.PAIRALPHA.str()
                   : f == Filter::Sender ? MAI.FROMALPHA.str()
                                         : MAI.TOALPHA.str();
        return f == Filter::Sender ? MSG.FROMALPHA.str() : MSG.TOALPHA.str();
    };
    // The first messages (or, at `end`, the last) of a person.
    const auto personRange = [&](const std::string& alpha, std::uint32_t person, bool end) {
        if (mail) {
            MAI = MailBuffer{};
            (f == Filter::Pair ? MAI.PAIRID : f == Filter::Sender ? MAI.FROMID : MAI.TOID) = person;
            if (f == Filter::Pair)
                MAI.PAIRALPHA = alpha;
            else
                (f == Filter::Sender ? MAI.FROMALPHA : MAI.TOALPHA) = alpha;
        } else {
            MSG = MsgNmbrBuffer{};
            (f == Filter::Sender ? MSG.FROMID : MSG.TOID) = person;
            (f == Filter::Sender ? MSG.FROMALPHA : MSG.TOALPHA) = alpha;
        }
        // Sort name and person are the two leading components, so people who share a name stay
        // apart. This only sets the position; the caller does the reading.
        atRangeEnd(table, key, buffer, 2, end);
        table.setFromBuffer(key);
    };

    // From the current row's person: the last message of the person before it, or the first of
    // the one after it.
    if (!p_.readMessage(mail ? p_.mailRows[row].MAILID : p_.msgRows[row].MSGNUMBER)) return false;
    const std::uint32_t id = personOfRecord();
    // Going forward from B among A, B, C: the position is the end of B, previous reads B's last
    // message, and next then reads C's first. Going back mirrors it: B's first message, then A's
    // last. Reading one of B's own messages first puts the table on a real record next to the
    // border.
    personRange(alphaOfRecord(), id, next);
    if (next) {
        table.previous();
        if (rt::errorCode() == 0) table.next();
    } else {
        table.next();
        if (rt::errorCode() == 0) table.previous();
    }
    // Also the way out at the first or last person, where there is nothing beyond.
    if (rt::errorCode() != 0) return false;
    const std::uint32_t found = personOfRecord();
    // Landing on the same person again is no step, and a person who cannot be read has no name to
    // show in the entry.
    if (found == id || !p_.readPerson(found)) return false;
    const PersonBuffer person = PER;
    const std::string alpha = alphaOfRecord();
    // Going back ended on the person's last message, so the first one is read now for both
    // directions. The sort name comes from the message, because that is the value the message key
    // holds.
    personRange(alpha, found, false);
    table.next();
    if (rt::errorCode() != 0 || personOfRecord() != found) return false;

    // The contexts and entries are written from here on, after the last failing return, so a step
    // that fails leaves the filter as it was.
    FilterValues& v = p_.values;
    switch (f) {
        case Filter::Pair:
            v.XPAIRALPHA = v.SAVEPAIRALPHA = person.LASTNAME;
            p_.mailContext.XPAIRALPHA = alpha;
            p_.mailContext.XPAIRID = found;
            // A partner is met as sender and as receiver: 12 messages from and 7 to the person
            // show as 19. The sender and receiver tabs take one of the two counts.
            v.XPAIRCOUNT = person.FROMCOUNT + person.TOCOUNT;
            break;
        case Filter::Sender:
            v.XSENDERLN = v.SAVESLN = person.LASTNAME;
            v.XSENDERFN = person.FIRSTNAME;
            v.XSENDCOUNT = person.FROMCOUNT;
            (mail ? p_.mailContext.XSENDID : p_.msgContext.XSENDID) = found;
            (mail ? p_.mailContext.XSENDERALPHA : p_.msgContext.XSENDERALPHA) = alpha;
            break;
        default:
            v.XRECEIVERLN = v.SAVERLN = person.LASTNAME;
            v.XRECEIVERFN = person.FIRSTNAME;
            v.XRECEIVECOUNT = person.TOCOUNT;
            (mail ? p_.mailContext.XRECEIVEID : p_.msgContext.XRECEIVEID) = found;
            (mail ? p_.mailContext.XRECEIVERALPHA : p_.msgContext.XRECEIVERALPHA) = alpha;
            break;
    }
    // What stands between the last read and startAtRecordRead must leave MAI or MSG alone, as the
    // page is opened at the record held there.
    p_.retitle();
    rt::DISPLAY(kPairEntry, kReceiverEntry);
    rt::SELECT(kList);
    startAtRecordRead();
    return true;
}

// The thread before or after the row's, by sort name: among all threads of the database, or
// (withinSection) among those of the section, where the section's end is the end.
bool Navigation::stepThread(bool next, bool withinSection) {
    const std::size_t row = currentRow();
    if (!row) return false;
    const std::uint32_t current = p_.msgRows[row].THREADNUMBER;
    const std::uint32_t section = p_.msgContext.XSECSYSID;
    if (!p_.readThread(current)) return false;
    const std::size_t key = withinSection ? ThreadsBuffer::SecKey : ThreadsBuffer::AlphaKey;
    // Kept aside because THR is emptied next to serve as the search buffer.
    const rt::Str<10> alpha = THR.ALPHA.view();
    THR = ThreadsBuffer{};
    THR.SECSYSID = section;
    THR.ALPHA = alpha.view();
    Threads.setFromBuffer(key);
    bool passed = false;
    // Threads can share a sort name, so the position alone does not tell which one is current. The
    // loop reads until it has met the current number and takes the record after it: for 7, 8, 9
    // under one name and 8 current, a forward step stops at 9.
    for (;;) {
        if (next)
            Threads.next();
        else
            Threads.previous();
        if (rt::errorCode() != 0) return false;
        // Outside its section the thread does not count, so the step ends here and step beeps.
        if (withinSection && THR.SECSYSID != section) return false;
        if (passed) break;
        if (THR.THREADNUMBER == current) passed = true;
    }
    const ThreadsBuffer thread = THR;
    FilterValues& v = p_.values;
    v.XTHRHEADER = thread.HEADING;
    p_.msgContext.XTHREADNUMBER = thread.THREADNUMBER;
    MSG = MsgNmbrBuffer{};
    // The message key holds the first ten characters of the heading, so \"Re-indexing trouble\" is
    // looked up as \"Re-indexin\".
    MSG.THREADALPHA = thread.HEADING.view().substr(0, 10);
    MSG.THREADNUMBER = thread.THREADNUMBER;
    if (withinSection) {
        MSG.SECSYSID = section;
        // Section, name and thread number are fixed, which leads to the thread's first message in
        // this section. The section remains the filter, so title and thread count are left
        // unchanged.
        atRangeEnd(MsgNmbr, MsgNmbrBuffer::SECkey, &MSG, 3, false);
        MsgNmbr.setFromBuffer(MsgNmbrBuffer::SECkey);
    } else {
        v.SAVETHRHEADER = thread.HEADING;
        v.XTHREADCOUNT = thread.MSGCOUNT;
        p_.msgContext.XTHREADALPHA = thread.HEADING.view().substr(0, 10);
        p_.retitle();
        // Without the section two components are enough: name and thread number.
        atRangeEnd(MsgNmbr, MsgNmbrBuffer::Threadkey, &MSG, 2, false);
        MsgNmbr.setFromBuffer(MsgNmbrBuffer::Threadkey);
    }
    MsgNmbr.next();
    rt::DISPLAY(kThreadEntry);
    rt::SELECT(kList);
    startAtRecordRead();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The bookmark and the stored context.

void Navigation::setBookmark() {
    // Both contexts and the entry values are copied whole, so that tab, filter and message come
    // back together. There is one bookmark, and setting it again replaces the old one.
    bookmark_ = {p_.mailContext, p_.msgContext, p_.values};
    bookmarked_ = true;
    p_.win.setProp(kBookmark, rt::prop::Icon, "~ALERT.ICO");
    p_.win.setProp(kBookmark, rt::prop::Tip, "Reset to BookMark");
}

void Navigation::pressBookmark() {
    // The button alternates: the first press sets the bookmark, the next returns to it and gives
    // it up.
    if (!bookmarked_) {
        setBookmark();
        return;
    }
    // Read before the contexts are replaced, because paintTabs needs the tab being left and the
    // restored context already names the new one.
    const std::uint8_t from = sortOrder();
    p_.mailContext = bookmark_.mailContext;
    p_.msgContext = bookmark_.msgContext;
    p_.values = bookmark_.values;
    p_.publish();
    goToMessage(currentId(), from);
    bookmarked_ = false;
    p_.win.setProp(kBookmark, rt::prop::Icon, "~ALERTNO.ICO");
    p_.win.setProp(kBookmark, rt::prop::Tip, "Set BookMark");
}

// The person list and the thread tree stored the context and put its message into Find.MsgId.
void Navigation::goToContext() {
    // Done before the stored context is loaded over the present one, so that the bookmark button
    // leads back to where the user was.
    setBookmark();
    const std::uint8_t from = sortOrder();
    if (p_.twin.mail)
        MailContext(3, p_.mailContext);
    else
        Context(3, p_.msgContext);
    std::uint8_t& tab = sortOrder();
    // The reference points into the context just loaded, so a bad number is put right there too:
    // 0, or 9 in a mail database with its 8 tabs, becomes 1.
    if (tab < 1 || tab > p_.twin.tabs.size()) tab = 1;
    p_.win.setProp(kSheet, rt::prop::Selected, tab);
    if (from != tab) p_.paintTabs(from);
    p_.goToFound(p_.twin.mail);
}

// The message `id` in the tab of the context, the tab's filter from the context; a message that
// is gone reads as an empty record, whose key the list then opens at.
void Navigation::goToMessage(std::uint32_t id, std::uint8_t from) {
    std::uint8_t& tab = sortOrder();
    if (tab < 1 || tab > p_.twin.tabs.size()) tab = 1;
    // setUpTab takes no argument, so the wanted message has to be in the context before it is
    // called.
    currentId() = id;
    p_.win.setProp(kSheet, rt::prop::Selected, tab);
    if (from != tab) p_.paintTabs(from);
    p_.setUpTab();
    p_.retitle();
    p_.fill();
    rt::SELECT(kList);
}

void Navigation::returnToFirstTab() {
    const std::uint8_t from = sortOrder();
    sortOrder() = 1;
    p_.win.setProp(kSheet, rt::prop::Selected, 1);
    // Tabs count from 1, so 0 says that no other tab was left.
    p_.paintTabs(from == 1 ? 0 : from);
    // Brings the current message into the record buffer before setUpTab, so that the list can open
    // at it in the new order.
    p_.readMessage(currentId());
    rt::SELECT(kList);
    p_.setUpTab();
    p_.retitle();
    p_.fill();
    p_.publish();
}

// ---------------------------------------------------------------------------------------------
// The windows beside the browse: each runs once; a second start brings it to the front.

void Navigation::startClassify() {
    const long running = p_.twin.mail ? TmGetId("Classify", "", "FindGroup") : TmGetId("Classify");
    // The running window is brought to the front and topicWindowOpen_ stays as it is.
    if (running) {
        rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
        return;
    }
    // With no procedure set nothing is started, and the flag must not claim an open window.
    if (!auxiliaryProcedures().classify) return;
    topicWindowOpen_ = true;
    rt::start(auxiliaryProcedures().classify, kStackOfClassify);
}

void Navigation::startMessageSet(int event) {
    for (const MessageSetWindow& w : kMessageSets) {
        if (w.event != event) continue;
        // The test is by the window's own name, so an export and a print can be open together, but
        // not two exports.
        if (const long running = TmGetId(w.name, "", "FindGroup")) {
            rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
            return;
        }
        if (!auxiliaryProcedures().processMessages) return;
        messageSetOpen_ = true;
        // One procedure serves all four windows and learns from this number which one it is, so
        // the request has to be stored before the thread starts.
        GlobalRequest = w.request;
        rt::start(auxiliaryProcedures().processMessages, kStackOfMessageSet);
        return;
    }
}

// An entry keeps what it held when it got the focus: unchanged, it keeps its identifier.
void Navigation::entryFocused(int entry) {
    // typed and stepPerson write an entry and its saved copy together for the same comparison. The
    // date and number entries have no copy, as they are emptied once used.
    FilterValues& v = p_.values;
    switch (entry) {
        case kPairEntry:
            v.SAVEPAIRALPHA = v.XPAIRALPHA;
            break;
        case kSenderEntry:
            v.SAVESLN = v.XSENDERLN;
            break;
        case kReceiverEntry:
            v.SAVERLN = v.XRECEIVERLN;
            break;
        case kKeyWordEntry:
            v.SAVEKW = v.XKEYWORD;
            break;
        case kTopicEntry:
            v.SAVETOPIC = v.XTOPIC;
            break;
        case kThreadEntry:
            v.SAVETHRHEADER = v.XTHRHEADER;
            break;
        case kSectionEntry:
            v.SAVESECTION = v.XSECTION;
            break;
        default:
            break;
    }
}

}  // namespace qy::browse
