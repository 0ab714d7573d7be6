// The service's single-message files ("WinCIM", "DOSCIM", "CSNav"): after the "VIS000" head, one
// mail, one forum message or one forum thread of messages sharing a subject, in length-prefixed
// fields. One call reads one file.
//
// A file that ends before its text begins holds no whole message: a mail of it is counted as
// skipped, a forum message is passed over, and of a thread the messages read whole are kept.

#include <cstring>
#include <memory>

#include "library/import/readers/raw_fields.h"
#include "library/import/readers/staging.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"

namespace {

using qy::import::CimRecipient;
using qy::import::RawCursor;

// Checks the head of the input file, then fills the global record NHR from a cursor that only
// moves forward. The kind byte picks the mail, forum message or thread path, and each reads its
// fields strictly in file order: even an unwanted field has to be read to reach the next one. The
// database is settled before the duplicate check, which needs the id left in NHR.INTERNAL. The
// text comes last, is repaired, and the record is stored.
constexpr std::size_t kString = 50;
constexpr std::size_t kCimText = 63998;

std::string restOfFile(RawCursor& c) {
    std::string text;
    c.readInto(InFileSize - c.count(), text, kCimText);
    return text;
}

// Each value has its own declarator, which fixes the reading order; as arguments of one call the
// three reads could happen in any order. Bytes 5, 3, 27 give 5 March 1997.
long stampDate(RawCursor& c) {
    c.skip(3);
    const unsigned day = c.u8(), month = c.u8(), year = c.u8();
    return qy::import::CimDate(day, month, 1970 + year);
}

// Appends to `out`, so that the several lists of one mail add up. An entry cut off by the end of
// the file is not added, and false tells the caller to give the mail up.
bool readRecipients(RawCursor& c, std::uint32_t n, const char* type, std::vector<CimRecipient>& out) {
    for (; n > 0 && !c.failed; --n) {
        CimRecipient r;
        r.name = c.text(kString).substr(0, 40);
        r.address = c.text(kString);
        c.skip(4);
        r.type = type;
        if (!c.failed) out.push_back(std::move(r));
    }
    return !c.failed;
}

bool mailDatabase(ImportDbQueue& queue) {
    NHR.FOR_DESCRIPTION = rt::Str<40>(qy::import::Owner().name);
    return qy::import::StageDatabase(queue, 2);
}

bool forumDatabase(ImportDbQueue& queue, std::string_view name) {
    NHR.FOR_DESCRIPTION = qy::import::WithoutCisPrefix(name);
    return qy::import::StageDatabase(queue, 1);
}

bool skipped() {
    ++ImportCounters.skipped;
    return false;
}

bool mail(RawCursor& c, ImportDbQueue& queue, std::uint32_t& counter) {
    if (ImpMailMsg == 0 || !mailDatabase(queue)) return skipped();
    c.skip(16);
    for (int k = 0; k < 4; ++k) c.text(kString);
    c.le(2);
    const unsigned second = c.u8(), minute = c.u8(), hour = c.u8();
    const unsigned day = c.u8(), month = c.u8(), year = c.u8();
    NHR.TIME = qy::import::CimTime(hour, minute, second);
    // The date passes through its two-digit text.
    NHR.DATE = static_cast<std::int32_t>(qy::import::CimDate(day, month, (1970 + year) % 100));
    c.skip(6);
    NHR.HEADING = qy::import::WithoutCopyOf(c.text(kString));
    std::string name = c.text(kString);
    const std::string address = c.text(kString);
    // Tested before a number is taken, so that a mail cut off this early leaves the counter as it
    // was.
    if (c.failed) return skipped();

    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (rt::Str<40>(name).view() == rt::Str<40>(address).view()) name.clear();
    NHR.S_NAME = name;
    rt::Str<60> receiver, sender = CleanAddress(address);
    std::uint8_t direction = 1;
    // NHR.INTERNAL must already hold the mail database's id. The call may change the direction and
    // both addresses, so they are stored only afterwards.
    OwnAddress(3, NHR.INTERNAL, direction, receiver, sender);
    NHR.MAILTYPE = direction == 2 ? 2 : 1;
    NHR.S_CISADRESS = sender;
    NHR.R_CISADRESS = receiver;
    if (NHR.MAILTYPE == 2) NHR.S_NAME = rt::Str<40>(qy::import::Owner().name);
    NHR.MSGNUMBER = counter;
    NHR.REFNUMBER = counter;
    ++counter;

    std::vector<CimRecipient> recipients;
    // The recipients come in six lists, some counted by one byte and some by two, and all land in
    // one vector in file order.
    if (!readRecipients(c, c.u8(), "TO", recipients)) return skipped();
    c.skip(2);
    if (!readRecipients(c, c.le(2), "TO", recipients)) return skipped();
    c.le(2);
    if (c.u8() == 4 || c.failed) return skipped();
    if (!readRecipients(c, c.u8(), "CC", recipients)) return skipped();
    if (!readRecipients(c, c.u8(), "BC", recipients)) return skipped();
    c.text(kString);
    c.skip(17);
    c.text(kString);
    // These entries are read only to get past them; their strings vary in length, so no fixed skip
    // would do.
    for (unsigned n = c.u8(); n > 0 && !c.failed; --n) {
        c.u8();
        c.le(4);
        c.text(kString);
        c.text(kString);
        c.u8();
        c.skip(4);
        c.text(kString);
    }
    c.u8();
    if (!readRecipients(c, c.le(2), "CC", recipients)) return skipped();
    if (!readRecipients(c, c.le(2), "BC", recipients) || c.failed) return skipped();

    std::string text = restOfFile(c);
    qy::import::RepairCimText(text, 2);
    NHR.MSGTEXT = text;
    // The counter goes along because a sent mail takes a further number for its second and each
    // later recipient.
    if (!qy::import::StageCimMail(recipients, counter, "", "")) return skipped();
    return true;
}

bool forumMessage(RawCursor& c, ImportDbQueue& queue, std::uint32_t header) {
    // With forum messages switched off the file passes as handled and nothing is added to the
    // skipped count, unlike in mail().
    if (ImpForumMsg == 0) return true;
    // The kind byte, already read, is one of the header's bytes: a header of 5 skips 4. Zero is
    // kept apart, as the unsigned subtraction would wrap round to 4294967295.
    c.skip(header > 0 ? header - 1 : 0);
    const std::uint32_t block = c.le(2);
    const std::uint32_t blockStart = c.count();
    NHR.DATE = static_cast<std::int32_t>(stampDate(c));
    c.skip(6);
    NHR.HEADING = c.text(kString);
    NHR.S_NAME = c.text(kString);
    NHR.S_CISADRESS = c.text(kString);
    c.u8();
    NHR.R_NAME = c.text(kString);
    NHR.R_CISADRESS = c.text(kString);
    // The block's length, not its last string, tells where the next field begins: with blockStart
    // 40 and a block of 200, strings ending at 180 are followed by a move to 240. Strings that ran
    // beyond the block leave the cursor where it is.
    if (!c.failed && c.count() < blockStart + block) c.forwardTo(blockStart + block);
    c.skip(2);
    NHR.MSGNUMBER = c.le(4);
    NHR.REFNUMBER = c.le(4);
    c.skip(9);
    NHR.SECTIONNUMBER = c.u8();
    NHR.SEC_DESCRIPTION = c.text(kString);
    const std::string forum = c.text(kString);
    if (c.failed) return false;
    if (!forumDatabase(queue, forum)) return skipped();
    if (ImpReimport == 0 && InSaveFile(NHR.INTERNAL, NHR.MSGNUMBER)) return skipped();
    c.u8();
    c.le(4);
    c.le(4);
    c.skip(c.u8());
    if (c.failed) return false;
    std::string text = restOfFile(c);
    qy::import::RepairCimText(text, 1);
    NHR.MSGTEXT = text;
    return UppDat(NewHR, 4, 7) == 1;
}

bool forumThread(RawCursor& c, ImportDbQueue& queue, std::uint32_t header) {
    if (ImpForumMsg == 0) return true;
    c.skip(header > 0 ? header - 1 : 0);
    c.skip(2);
    NHR.SECTIONNUMBER = c.u8();
    const std::string forum = c.text(kString);
    if (c.failed) return false;
    if (!forumDatabase(queue, forum)) return skipped();
    c.le(4);
    NHR.SEC_DESCRIPTION = c.text(kString);
    c.skip(c.u8());
    c.le(2);
    NHR.HEADING = c.text(kString);
    c.skip(4);
    if (c.failed) return false;
    // What every message of the thread shares.
    NHR.MSGTEXT = rt::Str<64000>();
    // The copy holds the database id and an empty text too. Each round starts from it, so that no
    // name or text of the message before is carried over.
    const auto shared = std::make_unique<NewHRBuffer>(NHR);
    while (c.count() < InFileSize) {
        NHR = *shared;
        c.skip(2);
        NHR.MSGNUMBER = c.le(4);
        NHR.REFNUMBER = c.le(4);
        c.skip(9);
        NHR.DATE = static_cast<std::int32_t>(stampDate(c));
        c.skip(6);
        NHR.S_NAME = c.text(kString);
        NHR.S_CISADRESS = c.text(kString);
        NHR.R_NAME = c.text(kString);
        NHR.R_CISADRESS = c.text(kString);
        c.u8();
        const std::uint32_t length = c.le(2);
        if (c.failed) return false;
        if (ImpReimport == 0 && InSaveFile(NHR.INTERNAL, NHR.MSGNUMBER)) {
            ++ImportCounters.skipped;
            // The text has to be passed even for a message that is there already, or the next
            // round would take it for fields.
            if (!c.skip(length)) return false;
            continue;
        }
        std::string text;
        if (!c.readInto(length, text, kCimText)) return false;
        qy::import::RepairCimText(text, 1);
        NHR.MSGTEXT = text;
        UppDat(NewHR, 4, 7);
    }
    return true;
}

}  // namespace

bool ImpCimFile(ImportDbQueue& queue, std::uint32_t& counter) {
    NHR = NewHRBuffer{};
    RawCursor c;
    if (!c.begin()) return false;
    char signature[7];
    for (char& b : signature) {
        if (!c.advance()) return false;
        b = static_cast<char>(c.current());
    }
    if (std::memcmp(signature, "VIS000\x1A", 7) != 0) return false;
    const std::uint32_t header = c.le(2);
    const std::uint8_t kind = c.u8();
    if (c.failed) return false;
    switch (kind) {
        case 1:
            return mail(c, queue, counter);
        case 2:
            return forumMessage(c, queue, header);
        case 3:
            return forumThread(c, queue, header);
        default:
            return false;
    }
}
