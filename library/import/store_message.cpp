// The message writer: one staged NewHR record into the current database's message tables.

#include <string>

#include "library/import/engine_state.h"
#include "library/import/import.h"
#include "library/import/kit/kit_mime.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/persons.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "library/tables/text_search.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"

namespace {

constexpr std::uint8_t kStored = 0;
constexpr std::uint8_t kDuplicate = 1;
constexpr std::uint8_t kFailed = 2;

// The mailbox owner's person as the first mail of an owner found it: every later mail of the
// owner's side takes it without a lookup.
struct OwnerCache {
    // Becomes true only after a successful AddPers, so a failed first mail leaves the lookup to
    // the next one.
    bool filled = false;
    rt::Str<25> sortName;
    std::uint32_t id = 0;
};
OwnerCache ownerCache;

template <std::size_t N>
void decode(rt::Str<N>& field) {
    // A blank field is left as it is; any other is decoded in a string copy and written back, with
    // the field's own size N handed to the decoder.
    if (field.blank()) return;
    std::string text(field.clipped());
    DecodeEncodedWord(N, text);
    field = text;
}

// AddPers for one side: its id and sort name. False after AddPers's rollback.
bool person(std::string_view address, std::string_view name, std::uint32_t& id, rt::Str<25>& sortName) {
    if (AddPers(address, name) != 0) return false;
    // PER is a shared buffer that the AddPers call for the other side uses again, so the id and
    // sort name are copied out at once.
    id = PER.PERSONID;
    sortName = PER.LASTNAME;
    return true;
}

// The owner's side of a mail. Mem.PersonID names the owner's person; a mailbox whose record names
// none keeps the person the owner's address found, so that every mail of the run has one owner.
bool owner(std::string_view address, std::string_view name, std::uint32_t& id, rt::Str<25>& sortName) {
    // Once the cache is filled, the address and name passed in are no longer looked at.
    if (!ownerCache.filled) {
        std::uint32_t found = 0;
        if (!person(address, name, found, ownerCache.sortName)) return false;
        ownerCache.id = Mem.PersonID != 0 ? Mem.PersonID : found;
        ownerCache.filled = true;
    }
    id = ownerCache.id;
    sortName = ownerCache.sortName;
    return true;
}

// The first duplicate of the staged mail among the mails of its minute.
bool isDuplicateMail(std::uint32_t sender, std::uint32_t receiver) {
    // Cut to 50 characters and upper-cased once before the loop; the stored subjects are
    // upper-cased as they are read, so case makes no difference.
    const std::string subject = rt::UPPER(rt::Str<50>(NHR.HEADING.view()).view());
    MAI = MailBuffer{};
    MAI.DATE = NHR.DATE;
    MAI.TIME = NHR.TIME;
    MAI.MAILID = 0xFFFFFFFFu;
    Mail.setFromBuffer(MailBuffer::DateKey);
    for (Mail.next(); rt::errorCode() == 0; Mail.next()) {
        // Equal times mean the same minute only because storeMail moves NHR.TIME to the start of
        // its minute before this call and stores that value.
        if (MAI.DATE != NHR.DATE || MAI.TIME != NHR.TIME) break;
        if (MAI.FROMID != sender || MAI.TOID != receiver) continue;
        if (rt::comparePadded(rt::UPPER(MAI.SUBJECT.view()), subject) != 0) continue;
        // DupString is asked last, when date, time, both persons and the subject already agree.
        if (DupString(1, MAI.MAILID, 0) == 1) return true;
    }
    return false;
}

std::uint8_t storeMail(std::int32_t importTime, std::int32_t importDate, std::uint32_t& sender,
                       std::uint32_t& receiver) {
    rt::Str<25> senderSort, receiverSort;
    if (NHR.R_NAME.blank()) NHR.R_NAME = "Name Unknown";
    // MAILTYPE 1 makes the receiver the owner's side and 2 the sender; with any other value both
    // sides go through AddPers.
    const bool ok = NHR.MAILTYPE == 1
                        ? owner(NHR.R_CISADRESS.view(), NHR.R_NAME.view(), receiver, receiverSort)
                        : person(NHR.R_CISADRESS.view(), NHR.R_NAME.view(), receiver, receiverSort);
    if (!ok) return kFailed;
    if (NHR.S_NAME.blank()) NHR.S_NAME = "Name Unknown";
    const bool ok2 = NHR.MAILTYPE == 2
                         ? owner(NHR.S_CISADRESS.view(), NHR.S_NAME.view(), sender, senderSort)
                         : person(NHR.S_CISADRESS.view(), NHR.S_NAME.view(), sender, senderSort);
    if (!ok2) return kFailed;

    // The partner is the side that is not the owner. For a mail of neither type it stays 0 with a
    // blank sort name.
    std::uint32_t partner = 0;
    rt::Str<25> partnerSort;
    if (NHR.MAILTYPE == 2) {
        partner = receiver;
        partnerSort = receiverSort;
    } else if (NHR.MAILTYPE == 1) {
        partner = sender;
        partnerSort = senderSort;
    }

    // Moves the time to the first hundredth of its minute, as clock values count from 1: 09:15:30
    // is 3,333,001, its remainder is 3,001, and the result is 3,330,001, which is 09:15:00. A
    // remainder of 0 changes nothing, so a time of 0 stays 0. The second modulo keeps the
    // remainder from 0 to 5,999 for a negative time too.
    const std::int32_t withinMinute = ((NHR.TIME % 6000) + 6000) % 6000;
    if (withinMinute != 0) NHR.TIME = NHR.TIME - withinMinute + 1;

    // Has to come after both persons and the rounded time are known, and before MAI is filled,
    // because the search uses MAI as its own buffer.
    if (isDuplicateMail(sender, receiver)) return kDuplicate;

    MAI = MailBuffer{};
    // The mail's id is the staged REFNUMBER, not MSGNUMBER; the text and the topic entry below are
    // tied to it through MAI.MAILID.
    MAI.MAILID = NHR.REFNUMBER;
    MAI.SUBJECT = NHR.HEADING;
    MAI.PAIRID = partner;
    MAI.PAIRALPHA = partnerSort;
    MAI.FROMID = sender;
    MAI.FROMALPHA = senderSort;
    MAI.TOID = receiver;
    MAI.TOALPHA = receiverSort;
    MAI.DATE = NHR.DATE;
    MAI.TIME = NHR.TIME;
    MAI.RECIPTYPE = NHR.RECIPTYPE;
    MAI.CCR = 0;
    MAI.DUMMY = 0;
    if (UppDat(Mail, 1, 8) == 0) return kFailed;

    TXT.MSGNUMBER = MAI.MAILID;
    TXT.MsgText = NHR.MSGTEXT;
    // The text record carries the date and time of the import, while MAI holds those of the mail
    // itself.
    TXT.DATE = importDate;
    TXT.TIME = importTime;
    if (UppDat(MsgText, 1, 8) == 0) return kFailed;

    // A topic of 0 files the mail under none. Otherwise the pair of topic and mail id is added
    // only when the lookup does not find it.
    if (ImpMailTopic != 0) {
        SIN = SIndexBuffer{};
        SIN.ID = ImpMailTopic;
        SIN.MSGNUMBER = MAI.MAILID;
        SIndex.get(SIndexBuffer::IdKey);
        if (rt::errorCode() != 0) {
            // The key is set again so that the insert does not depend on what the failed read left
            // in the buffer.
            SIN.ID = ImpMailTopic;
            SIN.MSGNUMBER = MAI.MAILID;
            if (UppDat(SIndex, 1, 8) == 0) return kFailed;
        }
    }
    return kStored;
}

// Replaces the contents of MSG whether or not the header exists. Callers use that: after a hit the
// thread can be read from MSG, or the loaded record updated, but anything held there before is
// lost.
bool headerThere(std::uint32_t number) {
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = number;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    return rt::errorCode() == 0;
}

// The header and text of a forum or newsgroup message. An update keeps the header's status (the
// user's Keep and Delete marks) and writes the text only where the message has one.
std::uint8_t writeHeader(std::uint8_t& isNew, std::uint32_t section, std::uint32_t thread,
                         const rt::Str<10>& threadSort, std::uint32_t sender, const rt::Str<25>& senderSort,
                         std::uint32_t receiver, const rt::Str<25>& receiverSort, std::int32_t importTime,
                         std::int32_t importDate) {
    bool update = false;
    // The header is loaded anew because MSG may by now hold the referenced message. The fields not
    // assigned below then keep their stored values.
    if (!isNew) update = headerThere(NHR.MSGNUMBER);
    if (!update) {
        MSG = MsgNmbrBuffer{};
        MSG.DUMMY = 0;
    }
    MSG.MSGNUMBER = NHR.MSGNUMBER;
    MSG.SECSYSID = section;
    MSG.REFNUMBER = NHR.REFNUMBER;
    MSG.THREADNUMBER = thread;
    MSG.THREADALPHA = threadSort;
    MSG.FROMID = sender;
    MSG.FROMALPHA = senderSort;
    MSG.TOID = receiver;
    MSG.TOALPHA = receiverSort;
    MSG.DATE = NHR.DATE;
    if (UppDat(MsgNmbr, update ? 2 : 1, 8) == 0) return kFailed;

    bool writeText = true;
    if (!isNew) {
        TXT.MSGNUMBER = MSG.MSGNUMBER;
        MsgText.get(MsgTextBuffer::IdKey);
        writeText = rt::errorCode() == 0;
    }
    if (writeText) {
        TXT.MSGNUMBER = MSG.MSGNUMBER;
        TXT.MsgText = NHR.MSGTEXT;
        TXT.DATE = importDate;
        TXT.TIME = importTime;
        if (UppDat(MsgText, isNew ? 1 : 2, 8) == 0) return kFailed;
    }
    return kStored;
}

std::uint8_t storeForum(std::uint32_t section, std::uint8_t& isNew, std::uint32_t& sender,
                        std::int32_t importTime, std::int32_t importDate, std::uint32_t& thread,
                        std::uint32_t& receiver) {
    isNew = headerThere(NHR.MSGNUMBER) ? 0 : 1;
    // A message that refers to itself counts as having no reference; otherwise an existing one
    // would find its own header as its parent.
    if (NHR.REFNUMBER == NHR.MSGNUMBER) NHR.REFNUMBER = 0;
    rt::Str<10> threadSort;
    // A reply takes the thread of the message it refers to. Where that message is not stored, the
    // section and heading decide, and REFNUMBER is still written to the header.
    if (NHR.REFNUMBER != 0 && headerThere(NHR.REFNUMBER)) {
        thread = MSG.THREADNUMBER;
        threadSort = MSG.THREADALPHA;
    } else if (FindThread(section, NHR.HEADING.view(), thread, threadSort) != 0) {
        return kFailed;
    }
    rt::Str<25> senderSort, receiverSort;
    if (!person(NHR.S_CISADRESS.view(), NHR.S_NAME.view(), sender, senderSort)) return kFailed;
    if (!person(NHR.R_CISADRESS.view(), NHR.R_NAME.view(), receiver, receiverSort)) return kFailed;
    // Checked again just before the write: when the header is no longer there, the message is
    // inserted with its text as a new one instead of updated.
    if (!isNew && !headerThere(NHR.MSGNUMBER)) isNew = 1;

    const std::uint8_t written = writeHeader(isNew, section, thread, threadSort, sender, senderSort, receiver,
                                             receiverSort, importTime, importDate);
    if (written != kStored) return written;

    IMP = SaveFileBuffer{};
    IMP.FORUMNUMBER = NHR.INTERNAL;
    IMP.MSGNUMBER = MSG.MSGNUMBER;
    // Without reimport the entry is appended unseen. A reimport may meet a pair of forum and
    // message number that is already recorded, which counts as success.
    if (ImpReimport == 0) return UppDat(SaveFile, 4, 8) == 1 ? kStored : kFailed;
    SaveFile.get(SaveFileBuffer::IDKEY);
    if (rt::errorCode() == 0) return kStored;
    IMP.FORUMNUMBER = NHR.INTERNAL;
    IMP.MSGNUMBER = MSG.MSGNUMBER;
    return UppDat(SaveFile, 1, 8) == 1 ? kStored : kFailed;
}

// A lookup that failed without writing leaves the transaction open; the import ends it with the
// failure all the same.
std::uint8_t failedLookUp() {
    if (rt::inTransaction()) rt::ROLLBACK();
    return kFailed;
}

std::uint8_t storeNews(std::uint32_t section, std::uint8_t& isNew, std::uint32_t& sender,
                       std::int32_t importTime, std::int32_t importDate, std::uint32_t& thread,
                       std::uint32_t& receiver) {
    // MsgIdLup may change the number, and a field of the packed NHR record cannot be bound to a
    // reference, so a local carries it in and back.
    std::uint32_t number = NHR.MSGNUMBER;
    const std::uint8_t own = MsgIdLup(1, number, isNew);
    if (own == 2) return failedLookUp();
    if (own == 0) return kDuplicate;
    NHR.MSGNUMBER = number;

    if (NHR.REFNUMBER == NHR.MSGNUMBER) NHR.REFNUMBER = 0;
    rt::Str<10> threadSort;
    bool threadKnown = false;
    if (NHR.REFNUMBER != 0) {
        std::uint32_t ref = NHR.REFNUMBER;
        // Starts as missing, so the thread from the lookup is used only when MsgIdLup returns 1
        // and also clears this flag; in other cases FindThread chooses by heading.
        std::uint8_t missing = 1;
        const std::uint8_t found = MsgIdLup(2, ref, missing, thread, NHR.R_CISADRESS, NHR.R_NAME, threadSort);
        if (found == 2) return failedLookUp();
        NHR.REFNUMBER = ref;
        threadKnown = found == 1 && missing == 0;
    }
    if (!threadKnown && FindThread(section, NHR.HEADING.view(), thread, threadSort) != 0) return kFailed;

    rt::Str<25> senderSort, receiverSort;
    if (!person(NHR.S_CISADRESS.view(), NHR.S_NAME.view(), sender, senderSort)) return kFailed;
    if (!person(NHR.R_CISADRESS.view(), NHR.R_NAME.view(), receiver, receiverSort)) return kFailed;
    if (!isNew && !headerThere(NHR.MSGNUMBER)) isNew = 1;
    // Unlike storeForum this writes no SaveFile entry; a repeated message has already been turned
    // away by the first MsgIdLup call.
    return writeHeader(isNew, section, thread, threadSort, sender, senderSort, receiver, receiverSort,
                       importTime, importDate);
}

}  // namespace

// The cache outlives a StoreMessage call, so it must be cleared before mails of another owner are
// stored, or they would get the previous owner's person.
void qy::import::ClearOwnerCache() { ownerCache = OwnerCache{}; }

std::uint8_t StoreMessage(std::uint8_t kind, std::uint32_t section, std::uint8_t& isNew,
                          std::uint32_t& sender, std::int32_t importTime, std::int32_t importDate,
                          std::uint32_t& thread, std::uint32_t& receiver) {
    // Decoding comes first because the person lookups, the thread search and the duplicate test
    // work on these fields.
    decode(NHR.S_NAME);
    decode(NHR.R_NAME);
    decode(NHR.HEADING);
    switch (kind) {
        case 2:
            // A mail has no thread or new mark: `thread` and `isNew` keep the values the caller
            // gave them.
            return storeMail(importTime, importDate, sender, receiver);
        case 3:
            return storeNews(section, isNew, sender, importTime, importDate, thread, receiver);
        // Any kind other than 2 and 3 is stored as a forum message.
        default:
            return storeForum(section, isNew, sender, importTime, importDate, thread, receiver);
    }
}
