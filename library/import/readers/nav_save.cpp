// The "Save" files of the NavCIS offline reader ("NavCIS Save format"): forum messages or mails,
// each opened by a block of labelled lines that begins "Subject:  " and goes on "   From:  ". Read
// line by line through the text-line driver; a slice ends before a message start or at the file's
// end, so that every message is read whole within one slice.

#include <string>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/import/readers/staging.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/text_search.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace {

using qy::kit::charAt;
using qy::kit::from;
using qy::kit::MimeLine;
using qy::kit::startsWith;

// This label and the next three are ten characters long, so their values begin at column 11,
// counted from 1; kForum has nine, so its value begins at column 10. The column numbers given to
// from and charAt below rest on these lengths and must change with them.
constexpr std::string_view kSubject = "Subject:  ";
constexpr std::string_view kFrom = "   From:  ";
constexpr std::string_view kTo = "     To:  ";
constexpr std::string_view kDate = "   Date:  ";
constexpr std::string_view kForum = "  Forum: ";
constexpr std::size_t kQueueEntries = 2500;
constexpr std::uint8_t kPerCallKind = 31;

struct SaveState {
    LineQueue queue;
    std::size_t head = 0;  // the entries before it are done with
    // Set while a message's first two lines are read but not yet queued, because they belong to
    // the next slice.
    bool held = false;
    std::string heldSubject, heldFrom;
};

SaveState s;

// A long line may become several entries. An entry marked split has its line continued in the next
// one, so a label test has to go through lineStart.
void add(std::string_view line) {
    const qy::kit::LinePieces p = qy::kit::SplitLine(line);
    for (std::size_t k = 0; k < p.count; ++k) s.queue.push_back({std::string(p.text[k]), p.split[k]});
}

// False once the read sets an error code, which fill takes as the end of the file. Characters past
// the 1,200th are dropped.
bool readLine(std::string& line) {
    ASCFile.next();
    if (rt::errorCode() != 0) return false;
    line.assign(ASC.LINE.clipped().substr(0, 1200));
    return true;
}

// Fills the queue to 2,500 entries and on to the next message start, which is held back.
bool fill() {
    if (s.held) {
        add(s.heldSubject);
        add(s.heldFrom);
        s.held = false;
    }
    std::string line, next;
    // Entries before head do not count towards the 2,500. Message starts met here are simply
    // queued, even when the From line is left for the loop below.
    while (s.queue.size() - s.head < kQueueEntries) {
        if (!readLine(line)) return true;
        add(line);
    }
    // Returns false with a message start held back, or true at the end of the file.
    for (;;) {
        if (!readLine(line)) return true;
        if (!startsWith(line, kSubject)) {
            add(line);
            continue;
        }
        // A Subject line alone may be body text, so only the line after it decides.
        if (!readLine(next)) {
            add(line);
            return true;
        }
        if (startsWith(next, kFrom)) {
            s.held = true;
            s.heldSubject = line;
            s.heldFrom = next;
            return false;
        }
        add(line);
        add(next);
    }
}

bool lineStart(std::size_t i) { return i == 0 || !s.queue[i - 1].split; }
bool begins(std::size_t i, std::string_view label) {
    return i < s.queue.size() && lineStart(i) && startsWith(s.queue[i].text, label);
}

// The value of the digits after leading blanks, as far as they go; 0 for none. Large values
// stay at a bound above every message number.
std::uint32_t numberAt(std::string_view text) {
    std::size_t k = 0;
    while (k < text.size() && text[k] == ' ') ++k;
    // The sum needs 64 bits: the bound times ten, plus a digit, is about 40,000,000,000. The bound
    // itself still fits the 32-bit result.
    std::uint64_t v = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
        v = std::min<std::uint64_t>(v * 10 + (text[k] - '0'), 4'000'000'000);
    return static_cast<std::uint32_t>(v);
}

std::string_view withoutMark(std::string_view value) {
    value = qy::kit::clip(value);
    if (value.ends_with("(X)")) value = qy::kit::clip(value.substr(0, value.size() - 3));
    return value;
}

long dateOf(std::string_view line) {
    // Takes the nine characters from column 11. "05-Mar-95" is passed on as 5, 95 and "MAR".
    const std::string d = rt::UPPER(from(line, 11).substr(0, 9));
    return ParseDate(numberAt(std::string_view(d).substr(0, 2)), numberAt(from(d, 8).substr(0, 2)),
                     from(d, 4).substr(0, 3));
}

// A mail's From or To value: an "INTERNET" gateway address behind its name, or what the service
// id search finds.
qy::kit::AddressParts splitMailValue(std::string_view value) {
    value = qy::kit::clip(value);
    const std::int32_t c = AISINB(0, "INTERNET", value);
    if (c == 0) return FindCISAdress(2, value);
    // The position counts from 1, and 8 is the length of "INTERNET". For "Ann > INTERNET:x" it is
    // 7, so the rest begins at offset 14 with ":x" and gives the address "x"; the name "Ann > " is
    // trimmed to "Ann".
    std::string_view after = value.substr(static_cast<std::size_t>(c) - 1 + 8);
    if (after.starts_with(':')) after.remove_prefix(1);
    const std::string address(qy::kit::justify(after));
    std::string_view name = value.substr(0, static_cast<std::size_t>(c) - 1);
    while (!name.empty() && (name.back() == '>' || name.back() == ' ' || name.back() == '\xB3'))
        name.remove_suffix(1);
    if (name.size() > 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) return FindCISAdress(2, address);
    return {address, std::string(name)};
}

// Fills NHR from the header block at start and sets body to the first text entry. On false, body
// is left alone and the caller counts the message as skipped, though NHR may be partly filled.
bool forumHeader(std::size_t start, ImportDbQueue& queue, std::size_t& body) {
    // The text begins six entries after the Subject line, so at least one entry must stand there.
    // This also keeps the fixed offsets below inside the queue.
    if (start + 6 >= s.queue.size()) return false;
    NHR = NewHRBuffer{};
    const std::string_view line = qy::kit::clip(s.queue[start].text);
    std::size_t subject = 11;
    std::uint32_t parent = 0;
    // A value may open with "#" and the parent's number, of up to seven digits. In "Subject:
    // #1234-#Hello" the digits end before column 16, column 17 holds the second "#", and the
    // subject starts at column 18.
    if (charAt(line, 11) == '#') {
        std::size_t k = 12;
        for (; k < 19 && charAt(line, k) >= '0' && charAt(line, k) <= '9'; ++k)
            parent = parent * 10 + (charAt(line, k) - '0');
        subject = charAt(line, k + 1) == '#' ? k + 2 : k + 1;
    }
    std::string_view heading = from(line, subject);
    // The label counts only with something behind it.
    const std::size_t label = line.find("Msg Number: ");
    if (label != std::string_view::npos && label + 12 < line.size()) {
        // The subject ends two characters before the label.
        heading = label >= subject ? line.substr(subject - 1, label - subject) : std::string_view{};
        NHR.MSGNUMBER = numberAt(line.substr(label + 12));
    }
    NHR.HEADING = heading;
    // Only message numbers from 1 to 8,999,999 are accepted.
    if (NHR.MSGNUMBER == 0 || NHR.MSGNUMBER >= 9'000'000) return false;
    // The parent counts only when it is not above the message's own number and at most 30,000
    // below it. For message 50000, parent 20000 is kept and 19999 becomes 0.
    NHR.REFNUMBER = parent != 0 && parent <= NHR.MSGNUMBER && parent + 30000 >= NHR.MSGNUMBER ? parent : 0;
    if (!begins(start + 1, kFrom) || !begins(start + 2, kTo)) return false;
    const qy::kit::AddressParts sender = FindCISAdress(1, withoutMark(from(s.queue[start + 1].text, 11)));
    const qy::kit::AddressParts receiver = FindCISAdress(1, withoutMark(from(s.queue[start + 2].text, 11)));
    NHR.S_CISADRESS = sender.address;
    NHR.S_NAME = sender.name;
    NHR.R_CISADRESS = receiver.address;
    NHR.R_NAME = receiver.name;
    if (begins(start + 3, kForum)) {
        const std::string_view forum = qy::kit::clip(s.queue[start + 3].text);
        // In "  Forum: CIS:ABC Sec: 5-General" the section label is at offset 17, so the name is
        // the eight characters from offset 9, which end as "ABC"; the section is 5 and its
        // description "General". Searching from offset 9 keeps sec - 9 from going below zero.
        const std::size_t sec = forum.find("Sec: ", kForum.size());
        std::string name(qy::kit::justify(
            from(forum, 10).substr(0, sec == std::string_view::npos ? std::string_view::npos : sec - 9)));
        if (name.size() >= 4 && rt::UPPER(name.substr(0, 4)) == "CIS:") name.erase(0, 4);
        NHR.FOR_DESCRIPTION = name;
        if (sec != std::string_view::npos) {
            const std::string_view rest = forum.substr(sec + 4);
            const std::size_t dash = rest.find('-');
            NHR.SECTIONNUMBER = static_cast<std::uint8_t>(numberAt(rest.substr(0, dash)));
            if (dash != std::string_view::npos) NHR.SEC_DESCRIPTION = rest.substr(dash + 1);
        }
    }
    if (!qy::import::StageDatabase(queue, 1)) return false;
    // Unless reimport is on, a message already in the save file is refused. Nothing in this
    // function sets NHR.INTERNAL, so the lookup uses what it holds after StageDatabase.
    if (ImpReimport == 0 && InSaveFile(NHR.INTERNAL, NHR.MSGNUMBER)) return false;
    if (begins(start + 4, kDate)) NHR.DATE = static_cast<std::int32_t>(dateOf(s.queue[start + 4].text));
    body = start + 6;
    return true;
}

bool mailHeader(std::size_t start, ImportDbQueue& queue, std::uint32_t& counter, std::size_t& body) {
    // A mail block has no Forum line, so its date is at start + 3 and its text at start + 5.
    if (start + 5 >= s.queue.size()) return false;
    NHR = NewHRBuffer{};
    const rt::Str<40> owner = qy::import::Owner().name;
    NHR.FOR_DESCRIPTION = owner;
    if (!qy::import::StageDatabase(queue, 2)) return false;
    NHR.HEADING = from(s.queue[start].text, 11);
    if (!begins(start + 1, kFrom) || !begins(start + 2, kTo)) return false;
    const qy::kit::AddressParts sender = splitMailValue(from(s.queue[start + 1].text, 11));
    const std::string ownAddress = rt::UPPER(qy::import::Owner().address.clipped());
    // A sender other than the owner makes the mail type 1, with the owner as receiver. Otherwise
    // it is type 2, and only then is the To line parsed.
    if (rt::UPPER(qy::kit::clip(sender.address)) != ownAddress) {
        NHR.MAILTYPE = 1;
        NHR.S_CISADRESS = sender.address;
        NHR.S_NAME = sender.name;
        NHR.R_NAME = owner;
        NHR.R_CISADRESS = qy::import::Owner().address;
    } else {
        const qy::kit::AddressParts receiver = splitMailValue(from(s.queue[start + 2].text, 11));
        NHR.MAILTYPE = 2;
        NHR.S_NAME = owner;
        NHR.S_CISADRESS = qy::import::Owner().address;
        NHR.R_CISADRESS = receiver.address;
        NHR.R_NAME = receiver.name;
    }
    const std::string_view dateLine = s.queue[start + 3].text;
    if (begins(start + 3, kDate)) NHR.DATE = static_cast<std::int32_t>(dateOf(dateLine));
    // Hours stand in columns 21 and 22, minutes in 24 and 25. The time is in hundredths of a
    // second plus 1: 14:30 gives 5,040,000 + 180,000 + 1 = 5,220,001, and midnight gives 1, not 0.
    if (charAt(dateLine, 23) == ':') {
        const std::uint32_t hours = numberAt(from(dateLine, 21).substr(0, 2));
        const std::uint32_t minutes = numberAt(from(dateLine, 24).substr(0, 2));
        if (hours < 24 && minutes < 60)
            NHR.TIME = static_cast<std::int32_t>(hours * 360000 + minutes * 6000 + 1);
    }
    NHR.RECIPTYPE = "TO";
    // Mails are numbered from the caller's counter, which moves on only here, so a refused header
    // uses up no number.
    NHR.MSGNUMBER = counter;
    NHR.REFNUMBER = counter;
    ++counter;
    body = start + 5;
    return true;
}

// Completes the record whose header fields are already in NHR, so it must run before the next
// header block is parsed. A body that is empty or all blank is stored with empty text.
void store(std::uint8_t kind, std::size_t body, std::size_t end) {
    qy::kit::MimeBody mime;
    std::size_t first = body;
    while (first < end && qy::kit::clip(s.queue[first].text).empty() && !s.queue[first].split) ++first;
    if (kind == 2 && first < end && IsHeaderText(s.queue[first].text)) mime = FilterMimeBody(s.queue, first);
    std::string text;
    if (first < end) text = BuildMessageText(mime.kind, s.queue, first, end, mime);
    StripChar(1, qy::kit::kTextSize, text);
    NHR.MSGTEXT = text;
    UppDat(NewHR, 4, 7);
}

}  // namespace

// The capture readers' kind test knows this type's header blocks too.
std::uint8_t NavSaveType() { return ImpCaptureType("NavCIS Save format"); }

bool ImpNavSave(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, std::uint8_t kind) {
    if (subState == 199) {
        s = SaveState{};
        return true;
    }
    subState = 99;
    // Must run before n is taken, since it appends to the queue.
    const bool ended = fill();
    const bool imported = (kind == 2 ? ImpMailMsg : ImpForumMsg) != 0;
    const std::size_t perCall = static_cast<std::size_t>(std::max(SpeedVal(3, kPerCallKind), 1));
    const std::size_t n = s.queue.size();
    enum { Seeking, Header, Body } state = Seeking;
    std::size_t i = s.head, start = 0, body = 0, keepFrom = 0, stored = 0;
    bool full = false;
    while (i < n && !full) {
        if (state == Seeking) {
            // The Subject label alone is enough here, as the header functions check the From and
            // To lines themselves.
            if (begins(i, kSubject)) {
                if (imported) {
                    start = i;
                    state = Header;
                    continue;
                }
                ++ImportCounters.skipped;
            }
            ++i;
        } else if (state == Header) {
            const bool ok =
                kind == 2 ? mailHeader(start, queue, counter, body) : forumHeader(start, queue, body);
            if (ok) {
                state = Body;
                i = body;
            } else {
                ++ImportCounters.skipped;
                state = Seeking;
                // The search resumes right behind the refused Subject line, so a message start
                // inside the refused block is still found.
                i = start + 1;
            }
        } else if (begins(i, kSubject) && begins(i + 1, kFrom)) {
            // Entry i opens the next message and is not part of this one's text.
            store(kind, body, i);
            ++stored;
            keepFrom = i;
            // The limit per call holds only while the file goes on. Once it has ended, everything
            // left is stored in this call.
            if (stored >= perCall && !ended) {
                full = true;
            } else {
                start = i;
                state = Header;
            }
        } else {
            ++i;
        }
    }
    // The slice ends before a message start or at the end of the file, so the message still open
    // is whole. When full is set, it has been stored already.
    if (state == Body && !full) store(kind, body, n);
    // A full slice keeps the rest for the next; the entries done with go only now and then.
    if (full) {
        s.head = keepFrom;
        if (s.head > 2 * kQueueEntries) {
            // Erasing shifts the indexes, so head returns to 0, where the next message's Subject
            // line now stands.
            s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(s.head));
            s.head = 0;
        }
    } else {
        s.queue.clear();
        s.head = 0;
    }
    return ended && s.queue.empty() && !s.held;
}
