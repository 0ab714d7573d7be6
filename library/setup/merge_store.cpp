// The merge's per-message work: one source message into NewHR, one NewHR row into the target.

#include <string>

#include "library/import/import.h"
#include "library/setup/merge_run.h"
#include "library/tables/globals.h"
#include "library/tables/persons.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/text_search.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"

namespace qy::setup {

namespace {

// Does the work on a single message for both passes of the merge. MergeToNewHR() flattens a source
// row, its persons, section, thread and text into the NHR buffer and appends it;
// MergeStoreMessage() takes such a row and rebuilds the linked records in the target. The two
// sides talk through the global record buffers, so a lookup overwrites what an earlier one left
// there, and values needed later are copied out first. The run object carries the mail counter,
// the staged id strings and the target's section map from one message to the next.
constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;
constexpr std::uint8_t kStored = 0;
constexpr std::uint8_t kDuplicate = 1;
constexpr std::uint8_t kFailed = 2;

// The person `id` of the source as an address and a name; blank when it is missing.
void personOf(std::uint32_t id, rt::Str<60>& address, rt::Str<60>& name) {
    // Blanked first because a missing person returns early; the caller would otherwise keep
    // whatever the fields held before.
    address = "";
    name = "";
    PER = PersonBuffer{};
    PER.PERSONID = id;
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() != 0) return;
    address = PER.ADDRESS;
    const std::string first = rt::CLIP(PER.FIRSTNAME.view());
    const std::string last = rt::CLIP(PER.LASTNAME.view());
    // Without a first name the last name stands alone, with no leading space: "Ann" and "Lee" give
    // "Ann Lee", a blank and "Support" give "Support".
    name = first.empty() ? last : first + " " + last;
}

// Fills the text of the NHR row from the source text numbered `number`; a message without a text
// record is still merged, with an empty text.
void textOf(std::uint32_t number) {
    TXT = MsgTextBuffer{};
    TXT.MSGNUMBER = number;
    MsgText.get(MsgTextBuffer::IdKey);
    if (rt::errorCode() == 0) {
        NHR.MSGTEXT = TXT.MsgText;
    } else {
        NHR.MSGTEXT = "";
    }
}

// The id string of source message `number` staged in TempID once.
void stageId(MergeRun& run, std::uint32_t number) {
    // A message is offered once for itself and once for each reply that refers to it. With ten
    // replies to message 40, its id string is still staged a single time.
    if (number == 0 || run.idsStaged.count(number) != 0) return;
    MST = MsgStringBuffer{};
    MST.MSGNUMBER = number;
    MsgString.get(MsgStringBuffer::IDKey);
    if (rt::errorCode() != 0) return;
    TID = TempIDBuffer{};
    TID.MSGNUMBER = number;
    TID.IDSTRING = MST.IDSTRING;
    // Only a string that was really written is noted. storeMessage() relies on the set to decide
    // whether a message can be found by its id string.
    if (UppDat(TempID, 4, 7) == 1) run.idsStaged.insert(number);
}

void convertMessage(MergeRun& run) {
    const MsgNmbrBuffer message = MSG;
    NHR.MSGNUMBER = message.MSGNUMBER;
    NHR.REFNUMBER = message.REFNUMBER;
    SEC = SectionsBuffer{};
    SEC.SECSYSID = message.SECSYSID;
    Sections.get(SectionsBuffer::SysIdKey);
    // When the section row is missing, number and description keep their cleared values, and
    // sectionOf() later files the message under that blank section.
    if (rt::errorCode() == 0) {
        NHR.SECTIONNUMBER = SEC.SECTIONNUMBER;
        NHR.SEC_DESCRIPTION = SEC.DESCRIPTION;
    }
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = message.THREADNUMBER;
    Threads.get(ThreadsBuffer::ThreadKey);
    if (rt::errorCode() == 0) NHR.HEADING = THR.HEADING.view();
    personOf(message.FROMID, NHR.S_CISADRESS, NHR.S_NAME);
    personOf(message.TOID, NHR.R_CISADRESS, NHR.R_NAME);
    NHR.DATE = message.DATE;
    textOf(message.MSGNUMBER);
    if (run.kind == kNews) {
        stageId(run, message.MSGNUMBER);
        stageId(run, message.REFNUMBER);
    }
}

void convertMail(MergeRun& run) {
    const MailBuffer mail = MAI;
    // Mails are renumbered, since source numbers may be taken in the target. With the counter at
    // 501 this mail gets 501 in both fields and the next one 502; storeMail() reads the number
    // back from REFNUMBER.
    NHR.MSGNUMBER = NHR.REFNUMBER = run.counter++;
    NHR.HEADING = mail.SUBJECT.view();
    NHR.DATE = mail.DATE;
    NHR.TIME = mail.TIME;
    // PAIRID is the mail partner. If the partner 7 is also the receiver, the owner sent the mail
    // and the type is 2; otherwise the owner received it and the type is 1.
    NHR.MAILTYPE = mail.TOID == mail.PAIRID ? 2 : 1;
    NHR.RECIPTYPE = "TO";
    // The owner's side is the target's mailbox.
    if (NHR.MAILTYPE == 2) {
        NHR.S_CISADRESS = run.params.ADDRESSTO;
        NHR.S_NAME = run.params.FORUMTO.view();
        personOf(mail.TOID, NHR.R_CISADRESS, NHR.R_NAME);
    } else {
        NHR.R_CISADRESS = run.params.ADDRESSTO;
        NHR.R_NAME = run.params.FORUMTO.view();
        personOf(mail.FROMID, NHR.S_CISADRESS, NHR.S_NAME);
    }
    // The text is looked up by the source's own MAILID, not by the new number given above.
    textOf(mail.MAILID);
}

// Finds or adds a person and copies its id and sort name out of PER at once, because the next call
// overwrites that buffer.
bool person(std::string_view address, std::string_view name, std::uint32_t& id, rt::Str<25>& sortName) {
    if (AddPers(address, name) != 0) return false;
    id = PER.PERSONID;
    sortName = PER.LASTNAME;
    return true;
}

// Besides answering, this leaves the header it found in MSG, where storeMessage() picks up the
// thread of a referenced message. It also wipes what MSG held before.
bool headerThere(std::uint32_t number) {
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = number;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    return rt::errorCode() == 0;
}

bool addText(std::uint32_t number, const MergeRun& run) {
    TXT = MsgTextBuffer{};
    TXT.MSGNUMBER = number;
    TXT.MsgText = NHR.MSGTEXT;
    // The stamp is the start of the run, not the date of the message, so all texts of one merge
    // share it.
    TXT.DATE = run.startDate;
    TXT.TIME = run.startTime;
    return UppDat(MsgText, 1, 8) == 1;
}

// The first duplicate of the row among the target's mails of its subject and minute.
bool isDuplicateMail(std::uint32_t sender, std::uint32_t receiver) {
    // Brought to the subject type used in the search so that a longer heading is compared in the
    // form a stored mail would have.
    const rt::Str<50> subject(NHR.HEADING.view());
    const std::string upper = rt::UPPER(rt::CLIP(subject.view()));
    MAI = MailBuffer{};
    MAI.SUBJECT = subject;
    MAI.DATE = NHR.DATE;
    MAI.TIME = NHR.TIME;
    MAI.MAILID = 0xFFFFFFFFu;
    Mail.setFromBuffer(MailBuffer::SubjectKey);
    for (Mail.next(); rt::errorCode() == 0; Mail.next()) {
        if (rt::UPPER(rt::CLIP(MAI.SUBJECT.view())) != upper || MAI.DATE != NHR.DATE || MAI.TIME != NHR.TIME)
            break;
        // Different mails can share subject and minute, so a row between other persons is passed
        // over and the scan goes on; only a change of subject, date or time ends it.
        if (MAI.FROMID != sender || MAI.TOID != receiver) continue;
        if (DupString(1, MAI.MAILID, 0) == 1) return true;
    }
    return false;
}

// Both persons are resolved first because the duplicate test compares their ids, and the time is
// rounded before it because that test wants equal times.
std::uint8_t storeMail(const MergeRun& run) {
    if (NHR.R_NAME.blank()) NHR.R_NAME = "Name Unknown";
    std::uint32_t receiver = 0, sender = 0;
    rt::Str<25> receiverSort, senderSort;
    if (!person(NHR.R_CISADRESS.view(), NHR.R_NAME.view(), receiver, receiverSort)) return kFailed;
    if (NHR.S_NAME.blank()) NHR.S_NAME = "Name Unknown";
    if (!person(NHR.S_CISADRESS.view(), NHR.S_NAME.view(), sender, senderSort)) return kFailed;
    const bool sent = NHR.MAILTYPE == 2;
    const std::uint32_t partner = sent ? receiver : sender;
    const rt::Str<25> partnerSort = sent ? receiverSort : senderSort;

    // Times count hundredths of a second, 6000 to the minute, and are moved to the first hundredth
    // of their minute: 123456 has a remainder of 3456 and becomes 120001. A time of 120001 stays
    // as it is, and so does 0. The second modulo keeps the remainder from being negative.
    const std::int32_t withinMinute = ((NHR.TIME % 6000) + 6000) % 6000;
    if (withinMinute != 0) NHR.TIME = NHR.TIME - withinMinute + 1;
    if (isDuplicateMail(sender, receiver)) return kDuplicate;

    MAI = MailBuffer{};
    // The number handed out by convertMail(); addText() below files the text under the same one,
    // which is what links the two records.
    MAI.MAILID = NHR.REFNUMBER;
    MAI.SUBJECT = NHR.HEADING.view();
    MAI.PAIRID = partner;
    MAI.PAIRALPHA = partnerSort;
    MAI.FROMID = sender;
    MAI.FROMALPHA = senderSort.view();
    MAI.TOID = receiver;
    MAI.TOALPHA = receiverSort.view();
    MAI.DATE = NHR.DATE;
    MAI.TIME = NHR.TIME;
    MAI.RECIPTYPE = NHR.RECIPTYPE;
    MAI.CCR = 0;
    MAI.DUMMY = 0;
    if (UppDat(Mail, 1, 8) == 0) return kFailed;
    return addText(MAI.MAILID, run) ? kStored : kFailed;
}

// The target section of the row's number and description, added when it has none.
bool sectionOf(MergeRun& run, std::uint32_t& section) {
    // Number and description together identify a section: 3 "General" and 3 "Help" are two
    // sections, and a message for the second does not land in the first.
    const auto key = std::make_pair(NHR.SECTIONNUMBER, rt::CLIP(NHR.SEC_DESCRIPTION.view()));
    if (const auto it = run.sections.find(key); it != run.sections.end()) {
        section = it->second;
        return true;
    }
    const std::uint32_t id = NextNr();
    if (id == 0) {
        if (rt::inTransaction()) rt::ROLLBACK();
        return false;
    }
    SEC = SectionsBuffer{};
    SEC.SECSYSID = id;
    SEC.SECTIONNUMBER = NHR.SECTIONNUMBER;
    SEC.DESCRIPTION = NHR.SEC_DESCRIPTION;
    SEC.MSGCOUNT = 0;
    if (UppDat(Sections, 1, 8) == 0) return false;
    // Noted only after the record was written, so that later messages reuse the new section. If
    // its transaction is rolled back, the run ends and the map is cleared with it.
    run.sections.emplace(key, id);
    section = id;
    return true;
}

// For lookups that failed without writing: ends the transaction here, because writeStep() expects
// a failed row to come back already rolled back.
std::uint8_t failedLookUp() {
    if (rt::inTransaction()) rt::ROLLBACK();
    return kFailed;
}

std::uint8_t storeMessage(MergeRun& run) {
    std::uint32_t thread = 0;
    rt::Str<10> threadSort;
    bool threadKnown = false;
    // A newsgroup message is known by its id string; one the source holds no id for by its number.
    const bool byId = run.kind == kNews && run.idsStaged.count(NHR.MSGNUMBER) != 0;
    if (byId) {
        std::uint32_t number = NHR.MSGNUMBER;
        std::uint8_t isNew = 0;
        const std::uint8_t own = MsgIdLup(1, number, isNew);
        if (own == 2) return failedLookUp();
        if (own == 0) return kDuplicate;
        // The lookup gives the message its number in the target; header and text are both stored
        // under that one.
        NHR.MSGNUMBER = number;
    } else if (headerThere(NHR.MSGNUMBER)) {
        return kDuplicate;
    }
    if (NHR.REFNUMBER == NHR.MSGNUMBER) NHR.REFNUMBER = 0;

    std::uint32_t section = 0;
    if (!sectionOf(run, section)) return kFailed;

    if (run.kind == kNews && NHR.REFNUMBER != 0) {
        if (run.idsStaged.count(NHR.REFNUMBER) == 0) {
            // The source had no id string for the referenced message, so it cannot be found in the
            // target, and its source number would mean nothing there.
            NHR.REFNUMBER = 0;
        } else {
            std::uint32_t ref = NHR.REFNUMBER;
            std::uint8_t missing = 1;
            const std::uint8_t found =
                MsgIdLup(2, ref, missing, thread, NHR.R_CISADRESS, NHR.R_NAME, threadSort);
            if (found == 2) return failedLookUp();
            NHR.REFNUMBER = ref;
            // The thread is taken over only if the referenced message is really present; otherwise
            // it is searched by heading below.
            threadKnown = found == 1 && missing == 0;
        }
    } else if (NHR.REFNUMBER != 0 && headerThere(NHR.REFNUMBER)) {
        // A reply joins the thread of the message it refers to, even when its own heading differs.
        // If that message is absent, the reference number is kept and the heading decides the
        // thread.
        thread = MSG.THREADNUMBER;
        threadSort = MSG.THREADALPHA;
        threadKnown = true;
    }
    if (!threadKnown && FindThread(section, NHR.HEADING.view(), thread, threadSort) != 0) return kFailed;

    std::uint32_t sender = 0, receiver = 0;
    rt::Str<25> senderSort, receiverSort;
    if (!person(NHR.S_CISADRESS.view(), NHR.S_NAME.view(), sender, senderSort)) return kFailed;
    if (!person(NHR.R_CISADRESS.view(), NHR.R_NAME.view(), receiver, receiverSort)) return kFailed;

    // Cleared because headerThere() may have left another message's header in the buffer.
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = NHR.MSGNUMBER;
    MSG.SECSYSID = section;
    MSG.REFNUMBER = NHR.REFNUMBER;
    MSG.THREADNUMBER = thread;
    MSG.THREADALPHA = threadSort;
    MSG.FROMID = sender;
    MSG.FROMALPHA = senderSort.view();
    MSG.TOID = receiver;
    MSG.TOALPHA = receiverSort.view();
    MSG.DATE = NHR.DATE;
    MSG.DUMMY = 0;
    if (UppDat(MsgNmbr, 1, 8) == 0) return kFailed;
    return addText(NHR.MSGNUMBER, run) ? kStored : kFailed;
}

}  // namespace

void MergeToNewHR(MergeRun& run) {
    const bool mail = run.kind == kMail;
    // The source row stays in its buffer while the conversion reads the other tables.
    NHR = NewHRBuffer{};
    // Marks the row as one of the merge's own; the writing pass starts at this value and stops at
    // the first row without it.
    NHR.INTERNAL = 1;
    if (mail) {
        convertMail(run);
    } else {
        convertMessage(run);
    }
    UppDat(NewHR, 4, 7);
}

std::uint8_t MergeStoreMessage(MergeRun& run) {
    // Forum and newsgroup messages share storeMessage(), which asks run.kind where the two differ.
    return run.kind == kMail ? storeMail(run) : storeMessage(run);
}

}  // namespace qy::setup
