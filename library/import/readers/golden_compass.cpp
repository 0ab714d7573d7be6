// The message files of the GoldenCompass offline reader ("GoldenCompass"): forum messages or mails
// (the request says which), each beginning at "#:", with the text's line breaks coded as "@b" and
// "@l" around line feeds inside CR LF lines. The file names no forum: forum messages go to the
// request's target.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/import/readers/staging.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/text_search.h"
#include "runtime/core/str.h"

namespace {

using qy::kit::charAt;
using qy::kit::from;
using qy::kit::MimeLine;
using qy::kit::startsWith;

// An entry holds at most 400 characters. A line of exactly 400 stays one entry, and one of 401
// becomes an entry of 400 marked split and another of 1.
constexpr std::size_t kEntry = 400;
// One message keeps at most this many entries; what lies beyond is read and passed over.
constexpr std::size_t kMaxEntries = 2000;
constexpr std::uint8_t kPerCallKind = 31;
constexpr std::size_t kMailsPerCall = 3;

// Where reading stands in the current file, kept between calls of ImpGoldenCompass. Both positions
// count from 1 and must move together: windowPos is the place in InWindow, inputPos the place in
// the whole file.
struct CompassState {
    std::uint16_t windowPos = 1;
    std::int32_t inputPos = 1;
    // True until a file has been started, so a fresh state makes every reading loop stop at once.
    bool ended = true;
    LineQueue lines;
};

CompassState g;

char current() { return InWindow.data()[g.windowPos - 1]; }
// The byte after the current one, a blank past the file's end.
char next() {
    return static_cast<std::uint32_t>(g.inputPos) < InFileSize ? InWindow.data()[g.windowPos] : ' ';
}
void step() {
    if (!NextByte(g.windowPos, g.inputPos)) g.ended = true;
}
// Passes `n` bytes at once as far as the window's earlier half goes, the rest byte by byte.
void stepBy(std::size_t n) {
    constexpr std::size_t kHalf = 10000;
    if (n > 1 && g.windowPos < kHalf) {
        // The jump stops at window position 10000 and leaves at least one byte for step, so that
        // NextByte still handles the window's later half and the file's end. From position 9990
        // with n = 50, 10 bytes are jumped and 40 stepped.
        const std::size_t jump = std::min({n - 1, kHalf - g.windowPos, std::size_t{InFileSize} - g.inputPos});
        g.windowPos = static_cast<std::uint16_t>(g.windowPos + jump);
        g.inputPos += static_cast<std::int32_t>(jump);
        n -= jump;
    }
    for (; n > 0 && !g.ended; --n) step();
}
// Looks at two bytes only. Whether they stand at a line start is for the caller to know:
// readMessage checks it, findStart does not.
bool atStart() { return !g.ended && current() == '#' && next() == ':'; }

// After readMessage has stopped at the next message this returns at once without moving. It really
// searches only before the first message of the file.
bool findStart() {
    while (!g.ended && !atStart()) step();
    return !g.ended;
}

void push(std::string& part, bool split) {
    // Past the limit the text is dropped but `part` is still emptied; otherwise it would stay at
    // 400 characters and leave readMessage no room to go on.
    if (g.lines.size() < kMaxEntries) g.lines.push_back({part, split});
    part.clear();
}

// Reads the message at the current "#:" to the next line that begins "#:", or to the file's end.
void readMessage() {
    g.lines.clear();
    // The opening "#:" is passed here and put into `part` by hand, so the loop can't take the
    // message's own start for the next one.
    step();
    step();
    std::string part = "#:";
    part.reserve(kEntry);
    bool lineStart = false;
    while (!g.ended) {
        const char c = current();
        // Only a "#:" right after a CR LF ends the message; one inside a line is text. The bytes
        // are left unread for the next findStart.
        if (lineStart && atStart()) return;
        if (c == '\r' && next() == '\n') {
            push(part, false);
            step();
            step();
            lineStart = true;
            continue;
        }
        lineStart = false;
        // Comes after the line end check, so a line that fills the entry exactly is closed as a
        // whole line and not marked split. It also makes sure that `room` below is at least 1.
        if (part.size() == kEntry) push(part, true);
        // The bytes up to the next CR go at once.
        const char* here = InWindow.data() + g.windowPos - 1;
        // Bytes left from the current one on, itself included, in the window or in the file,
        // whichever is fewer.
        const std::size_t avail = std::min<std::size_t>(InWindow.size() - g.windowPos + 1,
                                                        std::size_t{InFileSize} - g.inputPos + 1);
        const std::size_t room = std::min(avail, kEntry - part.size());
        const void* cr = c == '\r' ? here : std::memchr(here, '\r', room);
        // The run stops before a CR so that the next round can test it for CR LF. A CR without a
        // line feed is itself the current byte here; the minimum of 1 takes it as text and keeps
        // the loop moving.
        const std::size_t run =
            cr == nullptr ? room : std::max<std::size_t>(static_cast<const char*>(cr) - here, 1);
        part.append(here, run);
        stepBy(run);
    }
    // The last line is kept whether or not a line end closes it.
    if (!part.empty()) push(part, false);
}

// Trailing blanks go first, as they would hide the mark. Only one "@b" is removed, and blanks
// before it stay. The result is a view into the caller's text.
std::string_view withoutFinalMark(std::string_view v) {
    v = qy::kit::clip(v);
    if (v.ends_with("@b")) v.remove_suffix(2);
    return v;
}

// The value of a text of digits after leading blanks (blanks give 0); false for any other text.
bool numeric(std::string_view text, std::uint32_t& value) {
    text = qy::kit::justify(text);
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // The cap keeps the product within 64 bits however many digits come, and the result within
        // 32 bits.
        v = std::min<std::uint64_t>(v * 10 + static_cast<unsigned>(c - '0'), 4'000'000'000);
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}
std::uint32_t numberOr0(std::string_view text) {
    std::uint32_t v = 0;
    return numeric(text, v) ? v : 0;
}

// Reads a date that starts at column 5 or 6 with a day of one or two digits, then a time. What
// can't be read leaves its NHR field as it was, so the record must have been cleared before. With
// "7-MAR-96 9:05:30" from column 5, the date becomes "07-MAR-96" and the time "09:05:30".
void dateAndTime(std::string_view line) {
    const std::string u = rt::UPPER(line);
    std::string date;
    std::size_t end = 0;
    const char c5 = charAt(u, 5), c6 = charAt(u, 6), c7 = charAt(u, 7);
    if (c5 == ' ' && c6 == ' ') {
        return;
    } else if (c5 == ' ' && c7 == '-') {
        date = "0" + std::string(from(u, 6).substr(0, 8));
        // `end` is the column of the date's last character; the search for the time counts from
        // it.
        end = 13;
    } else if (c5 == ' ') {
        date = from(u, 6).substr(0, 9);
        end = 14;
    } else if (c6 == '-') {
        date = "0" + std::string(from(u, 5).substr(0, 8));
        end = 12;
    } else {
        date = from(u, 5).substr(0, 9);
        end = 13;
    }
    NHR.DATE = static_cast<std::int32_t>(ParseDate(
        numberOr0(date.substr(0, 2)), numberOr0(from(date, 8).substr(0, 2)), from(date, 4).substr(0, 3)));
    // The time may begin two to six columns after the date's end; if all of these are blank, only
    // the date is set.
    std::size_t t = end + 2;
    while (t <= end + 6 && charAt(u, t) == ' ') ++t;
    if (t > end + 6) return;
    std::string time;
    // The first blank after the time tells its form: after 4 characters it is "h:mm", after 5
    // "hh:mm", after 7 "h:mm:ss", after 8 "hh:mm:ss". The shorter forms are filled up to eight
    // characters.
    if (charAt(u, t + 4) == ' ') {
        time = "0" + std::string(from(u, t).substr(0, 4)) + ":00";
    } else if (charAt(u, t + 5) == ' ') {
        time = std::string(from(u, t).substr(0, 5)) + ":00";
    } else if (charAt(u, t + 7) == ' ') {
        time = "0" + std::string(from(u, t).substr(0, 7));
    } else if (charAt(u, t + 8) == ' ') {
        time = from(u, t).substr(0, 8);
    } else {
        return;
    }
    std::uint32_t h = 0, m = 0, sec = 0;
    if (time.size() == 8 && time[2] == ':' && time[5] == ':' && numeric(time.substr(0, 2), h) &&
        numeric(time.substr(3, 2), m) && numeric(time.substr(6, 2), sec) && h < 24 && m < 60 && sec < 60)
        NHR.TIME = static_cast<std::int32_t>(h * 360000 + m * 6000 + sec * 100 + 1);
}

qy::kit::AddressParts forumValue(std::string_view line) {
    std::string_view v = withoutFinalMark(from(line, 5));
    // "(X)" stands before the break mark, so it can be seen only once the mark is gone.
    if (v.ends_with("(X)")) v = qy::kit::clip(v.substr(0, v.size() - 3));
    return FindCISAdress(1, v);
}

// Splits an Internet address by hand and leaves other values to FindCISAdress. In "Ann
// >INTERNET:ann@host" the word is found at 6, the address begins after its 8 letters and the
// colon, and the name loses its final " >".
qy::kit::AddressParts mailValue(std::string_view line) {
    const std::string_view v = withoutFinalMark(from(line, 5));
    const std::int32_t c = AISINB(1, "INTERNET", v);
    if (c == 0) return FindCISAdress(2, v);
    std::string_view after = v.substr(static_cast<std::size_t>(c) - 1 + 8);
    if (after.starts_with(':')) after.remove_prefix(1);
    std::string_view name = v.substr(0, static_cast<std::size_t>(c) - 1);
    while (!name.empty() && (name.back() == '>' || name.back() == ' ')) name.remove_suffix(1);
    return {std::string(qy::kit::justify(after)), std::string(name)};
}

// The forum header at the queue's first line; false when the message is skipped.
bool forumHeader(ImportDbQueue& queue) {
    const std::string_view s = qy::kit::clip(g.lines[0].text);
    // The message number runs from column 4 to the first blank, looked for up to column 15. In "#:
    // 1234 S5/News@b" the blank is at column 8 and the section begins at 9.
    std::size_t blank = 4;
    while (blank <= 15 && charAt(s, blank) != ' ') ++blank;
    const bool hasBlank = blank <= 15;
    std::uint32_t number = 0;
    if (!numeric(from(s, 4).substr(0, (hasBlank ? blank : 16) - 4), number) || number == 0 ||
        number >= 9'000'000)
        return false;
    NHR.MSGNUMBER = number;
    NHR.FOR_DESCRIPTION = ImpTargetName;
    if (!qy::import::StageDatabase(queue, 1)) return false;
    // Unless a reimport is asked for, a message already stored is skipped. The test needs
    // NHR.INTERNAL, which this reader doesn't fill in itself, so it stays behind StageDatabase.
    if (ImpReimport == 0 && InSaveFile(NHR.INTERNAL, NHR.MSGNUMBER)) return false;

    std::string_view section = hasBlank ? withoutFinalMark(from(s, blank + 1)) : std::string_view{};
    if (section.empty()) section = s;
    section = qy::kit::justify(section.substr(0, 30));
    const std::size_t slash = section.find('/');
    // Without a slash the whole text serves as description, and the number is read from its second
    // character on. "S5/News" gives section 5 and "News".
    if (slash == std::string_view::npos) {
        NHR.SECTIONNUMBER = static_cast<std::uint8_t>(numberOr0(from(section, 2).substr(0, 29)));
        NHR.SEC_DESCRIPTION = section;
    } else {
        if (slash >= 2)
            NHR.SECTIONNUMBER = static_cast<std::uint8_t>(numberOr0(section.substr(1, slash - 1)));
        // A slash as the last of the 30 characters has nothing after it, so the whole text is
        // kept.
        NHR.SEC_DESCRIPTION = slash < 29 ? section.substr(slash + 1) : section;
    }
    dateAndTime(g.lines[1].text);

    if (!startsWith(g.lines[2].text, "Sb:")) return false;
    const std::string_view subject = withoutFinalMark(from(g.lines[2].text, 5));
    std::size_t d = subject.starts_with('#') ? 1 : 0;
    std::uint32_t parent = 0;
    std::size_t headingFrom = std::string_view::npos;
    if (d < subject.size() && subject[d] >= '0' && subject[d] <= '9') {
        // A leading number in the subject counts as the parent's only if it has no more digits
        // than this message's number, is followed by a blank or "-", and is at most 30000 below
        // it. For message 51234, "#51200-Printer" gives parent 51200 and heading "Printer", while
        // "#1995 budget" is too far back and keeps "1995 budget" as heading.
        const std::size_t digits = std::to_string(number).size();
        std::size_t k = d;
        std::uint64_t v = 0;
        while (k < subject.size() && subject[k] >= '0' && subject[k] <= '9' && k - d <= digits)
            v = v * 10 + static_cast<unsigned>(subject[k++] - '0');
        if (k < subject.size() && k - d <= digits && (subject[k] == ' ' || subject[k] == '-') && v != 0 &&
            v <= number && v + 30000 >= number) {
            parent = static_cast<std::uint32_t>(v);
            headingFrom = k + 1;
        }
    }
    NHR.REFNUMBER = parent;
    if (headingFrom != std::string_view::npos) {
        NHR.HEADING = subject.substr(std::min(headingFrom, subject.size())).substr(0, 51);
    } else {
        NHR.HEADING = subject.substr(subject.starts_with('#') ? 1 : 0, 51);
    }
    if (!startsWith(g.lines[3].text, "Fm:") || !startsWith(g.lines[4].text, "To:")) return false;
    const qy::kit::AddressParts sender = forumValue(g.lines[3].text);
    const qy::kit::AddressParts receiver = forumValue(g.lines[4].text);
    NHR.S_CISADRESS = sender.address;
    NHR.S_NAME = sender.name;
    NHR.R_CISADRESS = receiver.address;
    NHR.R_NAME = receiver.name;
    return true;
}

bool mailHeader(ImportDbQueue& queue, std::uint32_t& counter, bool sent) {
    const rt::Str<40> owner = qy::import::Owner().name;
    NHR.FOR_DESCRIPTION = owner;
    if (!qy::import::StageDatabase(queue, 2)) return false;
    NHR.MAILTYPE = sent ? 2 : 1;
    dateAndTime(g.lines[1].text);
    if (!startsWith(g.lines[2].text, "Sb:")) return false;
    NHR.HEADING = from(g.lines[2].text, 5).substr(0, 51);
    NHR.RECIPTYPE = "TO";
    if (sent) {
        NHR.S_NAME = owner;
        NHR.S_CISADRESS = qy::import::Owner().address;
        if (!startsWith(g.lines[4].text, "To:")) return false;
        const qy::kit::AddressParts receiver = mailValue(g.lines[4].text);
        NHR.R_CISADRESS = receiver.address;
        NHR.R_NAME = receiver.name;
    } else {
        NHR.R_NAME = owner;
        NHR.R_CISADRESS = qy::import::Owner().address;
        if (!startsWith(g.lines[3].text, "Fm:")) return false;
        const qy::kit::AddressParts sender = mailValue(g.lines[3].text);
        NHR.S_CISADRESS = sender.address;
        NHR.S_NAME = sender.name;
    }
    // Numbered last, so a mail rejected by a check above uses up no number.
    NHR.MSGNUMBER = counter;
    NHR.REFNUMBER = counter;
    ++counter;
    return true;
}

// The break marks at `i`, longest first; 0 for none. A mark never takes the line's last character.
std::size_t markAt(std::string_view t, std::size_t i) {
    if (t[i] != '@' && t[i] != '\n') return 0;
    // The strict "<" is what keeps a mark from reaching the line's end, so some text always
    // follows a mark that is found.
    const auto is = [&](std::string_view m) { return i + m.size() < t.size() && t.substr(i, m.size()) == m; };
    if (is("@b\n@l")) return 5;
    if (is("@b\r\n") || is("@l\r\n")) return 4;
    if (is("@b\n") || is("\n@l")) return 3;
    if (is("\n")) return 1;
    return 0;
}

// One queued line as the text lines its break marks make.
void textLines(const MimeLine& e, LineQueue& out) {
    std::string_view t = e.text;
    if (t.empty()) {
        out.push_back({"", e.split});
        return;
    }
    // Marks at the entry's two ends only frame the line and are removed first, so they make no
    // extra empty lines. "Hello@b\n@lWorld@b" becomes "Hello" and "World".
    if (t.starts_with("@l")) t.remove_prefix(2);
    if (t.size() >= 3) {
        if (t.ends_with("@b\n"))
            t.remove_suffix(3);
        else if (t.ends_with("@b") || t.ends_with("@l"))
            t.remove_suffix(2);
    }
    std::size_t from = 0;
    bool cut = false;
    for (std::size_t i = 0; i < t.size();) {
        const std::size_t mark = markAt(t, i);
        if (mark == 0) {
            ++i;
            continue;
        }
        out.push_back({std::string(t.substr(from, i - from)), false});
        // A full mark at the very start stands for two empty lines: "@b\n@lText" gives "", "" and
        // "Text".
        if (i == 0 && mark == 5) out.push_back({"", false});
        i += mark;
        from = i;
        cut = true;
    }
    // Only the last piece takes over the split flag, since only it can continue in the next entry.
    if (from < t.size() || !cut) out.push_back({std::string(t.substr(from)), e.split});
}

// Parses and stages the queued message; true when a record was appended.
bool process(ImportDbQueue& queue, std::uint32_t& counter, std::uint8_t kind) {
    if (g.lines.empty() || !startsWith(g.lines[0].text, "#:")) return false;
    if ((kind == 2 ? ImpMailMsg : ImpForumMsg) == 0) {
        ++ImportCounters.skipped;
        return false;
    }
    // The added blank lets "/Outbox" match at the line's end too, while a longer word such as
    // "/Outbox2" does not.
    const bool sent = kind == 2 && AISINB(0, "/Outbox ", g.lines[0].text + " ") != 0;
    const std::size_t body = kind == 2 && !sent ? 5 : 6;
    // A message that ends before its text is no message.
    if (g.lines.size() <= body) return false;
    // Clears what the previous message left; the header functions don't set every field on every
    // path.
    NHR = NewHRBuffer{};
    const bool ok = kind == 2 ? mailHeader(queue, counter, sent) : forumHeader(queue);
    if (!ok) {
        ++ImportCounters.skipped;
        return false;
    }
    LineQueue text;
    for (std::size_t k = body; k < g.lines.size(); ++k) textLines(g.lines[k], text);
    std::size_t first = 0;
    qy::kit::MimeBody mime;
    if (kind == 2) {
        while (first < text.size() && qy::kit::clip(text[first].text).empty() && !text[first].split) ++first;
        if (first < text.size() && IsHeaderText(text[first].text)) mime = FilterMimeBody(text, first);
    }
    std::string joined;
    if (first < text.size()) joined = BuildMessageText(mime.kind, text, first, text.size(), mime);
    StripChar(1, qy::kit::kTextSize, joined);
    NHR.MSGTEXT = joined;
    UppDat(NewHR, 4, 7);
    return true;
}

}  // namespace

bool ImpGoldenCompass(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, std::uint8_t kind,
                      double& position) {
    if (subState == 199) {
        g = CompassState{};
        // A file that can't be started or is empty counts as ended, so the next call reads nothing
        // and returns true.
        g.ended = !qy::import::StartInWindow(g.windowPos, g.inputPos) || InFileSize == 0;
        position = g.inputPos;
        return true;
    }
    subState = 99;
    // At least 1, as a limit of 0 would never read on and the file would never end.
    const std::size_t limit =
        kind == 2 ? kMailsPerCall : static_cast<std::size_t>(std::max(SpeedVal(3, kPerCallKind), 1));
    // Only stored messages count against the limit, so one call may pass over many skipped ones.
    // The limit is tested before findStart, so nothing is searched once it is reached.
    for (std::size_t stored = 0; stored < limit && findStart();) {
        readMessage();
        if (process(queue, counter, kind == 2 ? 2 : 1)) ++stored;
    }
    g.lines.clear();
    position = g.inputPos;
    return g.ended;
}
