// The message-set walk: one key per scope and database kind, one record per call.

#include "library/tables/message_set_walk.h"

#include <string_view>

#include "library/tables/tables.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/error.h"

namespace qy::tables {

namespace {

constexpr std::uint8_t kMail = 2;

// The result is a view into the caller's characters, and a text of blanks alone becomes empty.
std::string_view clip(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// The lengths are compared after trimming, so "Smith  " equals "SMITH"; leading blanks count, so "
// Smith" does not.
bool SameNoCase(std::string_view a, std::string_view b) {
    a = clip(a);
    b = clip(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (rt::cp1252::fold(a[i]) != rt::cp1252::fold(b[i])) return false;
    }
    return true;
}

bool MessageSetWalk::readById(std::uint32_t id) {
    if (type_ == kMail) {
        MAI.MAILID = id;
        Mail.get(MailBuffer::IdKey);
    } else {
        MSG.MSGNUMBER = id;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
    }
    return rt::errorCode() == 0;
}

// type_ has to be set before readById, which picks the table by it. Just the context of that type
// is fetched; the other keeps what it held.
bool MessageSetWalk::readCurrent(std::uint8_t type, std::uint32_t id) {
    type_ = type;
    if (type_ == kMail) {
        MailContext(3, mailContext_);
    } else {
        Context(3, context_);
    }
    return readById(id);
}

// Copies the group's key values into alpha_ and group_, because the walk's own reads overwrite MSG
// or MAI; next() compares each record with these copies to find the end of the group. For scopes 2
// to 5 the buffer must still hold the record that readCurrent read. The remaining key parts are
// then set to a value beyond the group's entries, on the side where the walk begins.
bool MessageSetWalk::start(std::uint8_t scope, ThreadMatch match) {
    scope_ = scope;
    match_ = match;
    alpha_ = "";
    group_ = 0;
    if (scope_ == 7) {
        // For scopes 7 and 8 the group comes from the browse context, not from the current
        // message.
        group_ = type_ == kMail ? mailContext_.XSINDEXID : context_.XSINDEXID;
        MAS = MasIdxBuffer{};
        MAS.WORDID = group_;
        MasIdx.setFromBuffer(MasIdxBuffer::by_WordId);
        return true;
    }
    if (scope_ == 8) {
        group_ = type_ == kMail ? mailContext_.XTOPICSID : context_.XTOPICSID;
        SIN.ID = group_;
        // IdKey sorts MSGNUMBER downward within an ID, so the highest 32-bit value stands ahead of
        // the entries: with messages 12 and 40, next() gives 40, then 12.
        SIN.MSGNUMBER = 0xFFFFFFFFu;
        SIndex.setFromBuffer(SIndexBuffer::IdKey);
        return true;
    }
    if (scope_ == 9) {
        Search.set(SearchBuffer::IdKey);
        return true;
    }
    std::size_t key = 0;
    if (type_ == kMail) {
        switch (scope_) {
            case 2:
                alpha_ = MAI.FROMALPHA;
                group_ = MAI.FROMID;
                key = MailBuffer::FromKey;
                break;
            case 3:
                alpha_ = MAI.TOALPHA;
                group_ = MAI.TOID;
                key = MailBuffer::ToKey;
                break;
            case 4:
                alpha_ = MAI.PAIRALPHA;
                group_ = MAI.PAIRID;
                key = MailBuffer::PairKey;
                break;
            case 6:
                key = MailBuffer::DateKey;
                break;
            default:
                return false;
        }
        // Date, time and id descend: (0, 0, 0) lies behind the group's oldest mail, those dated 0
        // at time 0 included; read backward from there.
        MAI.DATE = 0;
        MAI.TIME = 0;
        MAI.MAILID = 0;
        Mail.setFromBuffer(key);
        return true;
    }
    switch (scope_) {
        case 2:
            alpha_ = MSG.FROMALPHA;
            group_ = MSG.FROMID;
            // FromKey and ToKey sort the number downward, so the group is entered from the highest
            // value; Threadkey sorts it upward and is entered from 0.
            MSG.MSGNUMBER = 0xFFFFFFFFu;
            key = MsgNmbrBuffer::FromKey;
            break;
        case 3:
            alpha_ = MSG.TOALPHA;
            group_ = MSG.TOID;
            MSG.MSGNUMBER = 0xFFFFFFFFu;
            key = MsgNmbrBuffer::ToKey;
            break;
        case 4:
            alpha_ = MSG.THREADALPHA.view();
            group_ = MSG.THREADNUMBER;
            MSG.MSGNUMBER = 0;
            key = MsgNmbrBuffer::Threadkey;
            break;
        case 5: {
            // The section the message's thread lies in; blank fields when the thread is gone.
            THR = ThreadsBuffer{};
            THR.THREADNUMBER = MSG.THREADNUMBER;
            Threads.get(ThreadsBuffer::ThreadKey);
            group_ = rt::errorCode() == 0 ? THR.SECSYSID : 0;
            MSG.SECSYSID = group_;
            // SECkey sorts by thread inside a section. With the current thread's values left in,
            // the walk would start there and miss the threads before it.
            MSG.THREADALPHA = "";
            MSG.THREADNUMBER = 0;
            MSG.MSGNUMBER = 0;
            key = MsgNmbrBuffer::SECkey;
            break;
        }
        case 6:
            // Both parts of DateKey descend, so 0 and 0 lie at its far end; next() steps backward
            // from there and meets the oldest date first.
            MSG.DATE = 0;
            MSG.MSGNUMBER = 0;
            key = MsgNmbrBuffer::DateKey;
            break;
        default:
            return false;
    }
    MsgNmbr.setFromBuffer(key);
    return true;
}

// Steps the key that start() positioned, then checks that the record still belongs to the group.
// The end is not remembered: a further call would read on beyond the group, so the caller must
// stop at End.
MessageSetWalk::Step MessageSetWalk::next() {
    if (scope_ >= 7 && scope_ <= 9) {
        std::uint32_t id = 0;
        if (scope_ == 7) {
            MasIdx.next();
            if (rt::errorCode() != 0 || MAS.WORDID != group_) return Step::End;
            id = MAS.SYSID;
        } else if (scope_ == 8) {
            SIndex.next();
            if (rt::errorCode() != 0 || SIN.ID != group_) return Step::End;
            id = SIN.MSGNUMBER;
        } else {
            Search.next();
            if (rt::errorCode() != 0) return Step::End;
            id = SEA.ID;
        }
        // The index row gives just an id, so the message takes a second read, from another file
        // than the one being walked. A message that cannot be read gives Gone, so that it does not
        // cut the rest of the set short.
        return readById(id) ? Step::Message : Step::Gone;
    }
    if (type_ == kMail) {
        Mail.previous();
        if (rt::errorCode() != 0) return Step::End;
        switch (scope_) {
            case 2:
                // The key ignores case, so the name test must too: an exact one would end the walk
                // at the first record that spells the name differently.
                if (MAI.FROMID != group_ || !SameNoCase(MAI.FROMALPHA, alpha_)) return Step::End;
                break;
            case 3:
                if (MAI.TOID != group_ || !SameNoCase(MAI.TOALPHA, alpha_)) return Step::End;
                break;
            case 4:
                if (MAI.PAIRID != group_ || !SameNoCase(MAI.PAIRALPHA, alpha_)) return Step::End;
                break;
            case 6:
                break;
            default:
                return Step::End;
        }
        return Step::Message;
    }
    if (scope_ == 6) {
        MsgNmbr.previous();
    } else {
        MsgNmbr.next();
    }
    if (rt::errorCode() != 0) return Step::End;
    switch (scope_) {
        case 2:
            if (MSG.FROMID != group_ || !SameNoCase(MSG.FROMALPHA, alpha_)) return Step::End;
            break;
        case 3:
            if (MSG.TOID != group_ || !SameNoCase(MSG.TOALPHA, alpha_)) return Step::End;
            break;
        case 4:
            if (MSG.THREADNUMBER != group_) return Step::End;
            if (match_ == ThreadMatch::AlphaAndNumber && !SameNoCase(MSG.THREADALPHA.view(), alpha_))
                return Step::End;
            break;
        case 5:
            if (MSG.SECSYSID != group_) return Step::End;
            break;
        case 6:
            break;
        default:
            return Step::End;
    }
    return Step::Message;
}

}  // namespace qy::tables
