// The filing cabinet of the service's version 3 reader ("CompuServe 3.x"): objects introduced by
// the marker "~CS~FCR~" in one container file beginning "FCAB". A first pass lists the objects, a
// second decodes the forum messages and mails among them, nine a call.
//
// An object whose start has left the window is read again from the file there rather than given
// up: the strings of a short object may run past its end into the next one.

#include <algorithm>
#include <cstring>
#include <vector>

#include "library/import/readers/raw_fields.h"
#include "library/import/readers/staging.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"

namespace {

using qy::import::CimRecipient;

// Works through the file over many calls of ImpCS3, with everything needed between calls kept in
// `s`. One call opens the file, further calls search it for markers in slices and list where each
// object starts and ends, and after a rewind the remaining calls decode the listed objects. decode
// reads the fields that forum messages and mails have in common and hands over to forum() or
// mail(), which read on from the cursor position it leaves. A file end met while decoding ends the
// whole pass, not just the object.
constexpr char kMarker[] = "~CS~FCR~";
constexpr std::size_t kMarkerSize = 8;
constexpr std::uint32_t kSmallest = 120;  // an object no longer than this holds no message
constexpr std::uint32_t kMaxSlice = 50000;
constexpr int kObjectsPerCall = 9;
constexpr std::size_t kString = 75;

struct Object {
    std::uint32_t start, end;  // the marker's first byte and the object's last
};

// `open` and `start` belong to the first pass and describe an object whose end is not known yet
// and may lie in a later slice. `resume` is the second pass's index of the next object to decode.
struct CabinetState {
    qy::import::RawCursor c;
    std::vector<Object> objects;
    bool open = false;
    std::uint32_t start = 0;
    std::size_t resume = 0;
};

CabinetState s;

// The file at its start and tested; false when it is no filing cabinet.
bool openCabinet() {
    if (!s.c.begin() || !s.c.advance() || InFileSize < 4) return false;
    if (std::memcmp(InWindow.data(), "FCAB", 4) != 0) return false;
    s.c.skip(8);
    return true;
}

// An object's end is known only from the next marker or the end of the file. With a start of 1000,
// an end of 1120 is dropped and 1121 is kept.
void closeObject(std::uint32_t end) {
    if (s.open && end - s.start > kSmallest) s.objects.push_back({s.start, end});
    s.open = false;
}

// A slice covers a tenth of the file, at most 50000 positions: 30000 for a file of 300000 bytes,
// 50000 for one of 2000000. True means that the file has been passed and the cursor put back to
// its start for the second pass.
bool firstPassSlice() {
    // At least one position a slice, so that a tiny file is passed too.
    const std::uint32_t quota = std::max<std::uint32_t>(1, std::min(InFileSize / 10, kMaxSlice));
    for (std::uint32_t n = 0; n < quota; ++n) {
        const auto at = static_cast<std::uint32_t>(s.c.inputPos);
        if (at + 9 >= InFileSize) {
            closeObject(InFileSize);
            openCabinet();
            return true;
        }
        // The positions up to the next "~" hold no marker: they are passed at once.
        const std::uint32_t inWindow = static_cast<std::uint32_t>(InWindow.size()) - s.c.windowPos;
        const std::uint32_t free = std::min({quota - n, InFileSize - 9 - at, inWindow});
        // windowPos counts from 1, so this address is the byte after the current one.
        const void* tilde = std::memchr(InWindow.data() + s.c.windowPos, '~', free);
        const std::uint32_t plain = tilde == nullptr
                                        ? free
                                        : static_cast<std::uint32_t>(static_cast<const char*>(tilde) -
                                                                     (InWindow.data() + s.c.windowPos));
        if (plain > 0) {
            s.c.skipFast(plain);
            // The loop's own ++n adds the missing one: 40 positions passed raise n by 39 here.
            n += plain - 1;
            continue;
        }
        s.c.advance();
        const char* here = InWindow.data() + s.c.windowPos - 1;
        if (*here == '~' && std::memcmp(here, kMarker, kMarkerSize) == 0) {
            closeObject(static_cast<std::uint32_t>(s.c.inputPos) - 1);
            s.open = true;
            s.start = static_cast<std::uint32_t>(s.c.inputPos);
            s.c.skip(kMarkerSize - 1);
        }
    }
    return false;
}

enum class Decoded { Next, FileEnd };

// Makes `at` the current byte; false at the file's end.
bool moveTo(std::uint32_t at) {
    qy::import::RawCursor& c = s.c;
    const std::uint32_t here = c.count();
    if (at >= here) return c.forwardTo(at);
    const std::uint32_t back = here - at;
    // A target still in the window needs no reading, only both positions moved back together:
    // windowPos 100 and `back` 30 give 70. With windowPos 30 and `back` 40 the target has left the
    // window and is read from the file again.
    if (c.windowPos > back + 1) {
        c.windowPos = static_cast<std::uint16_t>(c.windowPos - back);
        c.inputPos -= static_cast<std::int32_t>(back);
        return true;
    }
    return c.refill(at);
}

std::string readText(std::uint32_t length) {
    std::string text;
    s.c.readInto(length, text, qy::kit::kTextSize);
    return text;
}

// The text of length T behind the length field, or `otherwise` when it does not end in the
// object (or no length fits before the end).
std::string objectText(const Object& o, const std::string& otherwise, bool& ok) {
    qy::import::RawCursor& c = s.c;
    ok = true;
    // The strings before may have carried the cursor past the object's end; the min makes that a
    // distance of 0 where the unsigned subtraction would wrap round.
    if (o.end - std::min(o.end, c.count()) <= 4) return {};
    const std::uint32_t length = c.le(4) & 0xFFFF;
    // With the end at 5000 and the cursor at 4700, a length of 300 is taken, while 301 gives
    // `otherwise` with `ok` still true.
    if (c.count() + length > o.end) return otherwise;
    std::string text = readText(length);
    ok = !c.failed;
    return text;
}

Decoded forum(const Object& o, ImportDbQueue& queue) {
    qy::import::RawCursor& c = s.c;
    if (ImpForumMsg == 0 || !qy::import::StageDatabase(queue, 1)) {
        ++ImportCounters.skipped;
        return Decoded::Next;
    }
    if (!c.skip(2)) return Decoded::FileEnd;
    c.text(kString);
    NHR.SECTIONNUMBER = c.u8();
    if (c.failed || !c.skip(4)) return Decoded::FileEnd;
    NHR.R_NAME = c.text(kString);
    NHR.R_CISADRESS = c.text(kString);
    if (!c.skip(4)) return Decoded::FileEnd;
    NHR.MSGNUMBER = c.le(4);
    NHR.REFNUMBER = c.le(4);
    if (!c.skip(10)) return Decoded::FileEnd;
    bool ok = true;
    std::string text = objectText(o, {}, ok);
    if (!ok) return Decoded::FileEnd;
    if (ImpReimport == 0 && InSaveFile(NHR.INTERNAL, NHR.MSGNUMBER)) {
        ++ImportCounters.skipped;
        return Decoded::Next;
    }
    qy::import::RepairCimText(text, 1);
    NHR.MSGTEXT = text;
    UppDat(NewHR, 4, 7);
    return Decoded::Next;
}

Decoded mail(const Object& o, ImportDbQueue& queue, std::uint32_t& counter, std::string senderName,
             std::string address) {
    qy::import::RawCursor& c = s.c;
    // Replaces the forum name that decode put here, as mails go to the database named after the
    // owner.
    NHR.FOR_DESCRIPTION = rt::Str<40>(qy::import::Owner().name);
    if (ImpMailMsg == 0 || !qy::import::StageDatabase(queue, 2)) {
        ++ImportCounters.skipped;
        return Decoded::Next;
    }
    NHR.HEADING = qy::import::WithoutCopyOf(NHR.HEADING.clipped());
    NHR.MSGNUMBER = counter;
    NHR.REFNUMBER = counter;
    ++counter;
    const rt::Str<40> owner = qy::import::Owner().name;
    // A mail without a sender's address is taken as one the owner sent.
    if (qy::kit::clip(address).empty()) {
        NHR.MAILTYPE = 2;
        NHR.S_NAME = owner;
        NHR.S_CISADRESS = qy::import::Owner().address;
    } else {
        if (address.size() >= 9 && rt::UPPER(address.substr(0, 9)) == "INTERNET:") address.erase(0, 9);
        rt::Str<60> receiver, sender = address;
        std::uint8_t direction = 1;
        OwnAddress(3, NHR.INTERNAL, direction, receiver, sender);
        NHR.R_CISADRESS = receiver;
        if (direction == 2) {
            NHR.MAILTYPE = 2;
            NHR.S_NAME = owner;
            NHR.S_CISADRESS = sender;
        } else {
            NHR.MAILTYPE = 1;
            if (senderName.size() >= 2 && senderName.front() == '"' && senderName.back() == '"')
                senderName = senderName.substr(1, senderName.size() - 2);
            if (rt::Str<40>(senderName).view() == rt::Str<40>(sender.clipped()).view()) senderName.clear();
            NHR.S_NAME = senderName;
            NHR.S_CISADRESS = CleanAddress(sender.clipped());
        }
    }
    // An object too short for the remaining fields is left without being stored or counted as
    // skipped.
    if (c.count() + 50 >= o.end) return Decoded::Next;
    if (!c.skip(2)) return Decoded::FileEnd;
    c.text(kString);
    const std::uint32_t entries = c.u8();
    c.u8();
    std::string kept;
    for (std::uint32_t k = 0; k < entries && !c.failed; ++k) {
        c.u8();
        c.le(4);
        c.text(kString);
        // Each entry overwrites `kept`, so the last one's string, cut to 60 characters, stands in
        // when the mail's own text does not end in the object.
        kept = c.text(kString).substr(0, 60);
        c.u8();
    }
    c.text(kString);
    if (c.failed || !c.skip(12)) return Decoded::FileEnd;
    c.text(kString);
    c.text(kString);
    if (!c.skip(3)) return Decoded::FileEnd;
    if (c.count() + 20 >= o.end) return Decoded::Next;
    std::uint32_t count = c.u8();
    c.u8();
    if (c.failed) return Decoded::FileEnd;
    std::vector<CimRecipient> recipients;
    // The count alone does not end the loop: it also stops near the object's end, so that a count
    // too large reads no endless run of recipients from the objects behind.
    for (; count > 0 && c.count() + 20 < o.end; --count) {
        CimRecipient r;
        r.name = c.text(kString).substr(0, 40);
        r.address = c.text(kString).substr(0, 60);
        r.type = "TO";
        if (!c.skip(3)) return Decoded::FileEnd;
        recipients.push_back(std::move(r));
    }
    bool ok = true;
    std::string text = objectText(o, kept, ok);
    qy::import::RepairCimText(text, 2);
    NHR.MSGTEXT = text;
    // A received mail with several recipients gets "CC" on its CCT rows and "TO" on its own
    // record. Unlike in forum(), the message is stored even when reading its text failed.
    qy::import::StageCimMail(recipients, counter, "CC", "TO");
    return ok && c.count() < InFileSize ? Decoded::Next : Decoded::FileEnd;
}

Decoded decode(const Object& o, ImportDbQueue& queue, std::uint32_t& counter) {
    qy::import::RawCursor& c = s.c;
    const std::uint32_t m = o.start;
    NHR = NewHRBuffer{};
    if (!moveTo(m + 18)) return Decoded::FileEnd;
    if (c.current() != 0 || c.count() + 112 >= o.end) return Decoded::Next;
    if (!moveTo(m + 113)) return Decoded::FileEnd;
    const std::uint8_t type = c.current();
    // Type 2 is a forum message and 9 a mail; other objects are passed over uncounted.
    if (type != 2 && type != 9) return Decoded::Next;
    if (!moveTo(m + 117)) return Decoded::FileEnd;
    const std::uint32_t stamp = c.le(4);
    // The low half packs the time, the high half the date. A time of 0x6DAF holds 13, 45 and 15,
    // and the seconds are kept halved, so it is 13:45:30. A date of 0x3665 holds day 5, month 3
    // and year 27, which is 5 March 1997.
    const std::uint32_t time = stamp & 0xFFFF, date = stamp >> 16;
    NHR.TIME = qy::import::CimTime(time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    NHR.DATE =
        static_cast<std::int32_t>(qy::import::CimDate(date & 0x1F, (date >> 5) & 0x0F, 1970 + (date >> 9)));
    if (c.count() + 50 >= o.end) return Decoded::Next;
    if (!moveTo(m + 125)) return Decoded::FileEnd;
    NHR.HEADING = c.text(kString);
    std::string senderName = c.text(kString);
    std::string address = c.text(kString);
    NHR.SEC_DESCRIPTION = c.text(kString);
    NHR.FOR_DESCRIPTION = qy::import::WithoutCisPrefix(c.text(kString));
    c.text(kString);
    c.text(kString);
    if (type == 2) {
        NHR.S_NAME = senderName;
        NHR.S_CISADRESS = address;
        return forum(o, queue);
    }
    return mail(o, queue, counter, std::move(senderName), std::move(address));
}

bool secondPassSlice(ImportDbQueue& queue, std::uint32_t& counter) {
    for (int k = 0; k < kObjectsPerCall; ++k) {
        if (s.resume >= s.objects.size()) return true;
        // The index moves on before decoding, so an object is tried once whatever comes of it.
        const Object o = s.objects[s.resume++];
        if (o.start + 100 >= InFileSize) return true;
        if (!moveTo(o.start) || !s.c.skip(kMarkerSize - 1)) return true;
        if (decode(o, queue, counter) == Decoded::FileEnd) return true;
    }
    return s.resume >= s.objects.size();
}

}  // namespace

bool ImpCS3(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    bool done = false;
    if (subState == 199) {
        s = CabinetState{};
        done = !openCabinet();
    } else if (subState == 171) {
        done = firstPassSlice();
    } else {
        done = secondPassSlice(queue, counter);
    }
    // Each call leaves 99 here, which leads to the second pass. The caller therefore has to set
    // 171 again before each slice of the first pass, and 199 to begin a file with an empty state.
    subState = 99;
    position = s.c.inputPos;
    return done;
}
