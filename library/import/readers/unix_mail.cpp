// The Unix mailbox reader: Internet mails one after the other in a raw file, each beginning at an
// mbox "From " separator or directly with its header lines.
//
// A file whose first message begins at a separator line is an mbox: only a separator at the
// file's start or behind an empty line begins a message, so that a forwarded or quoted header
// block stays in its body. In any other file a message begins where a header block starts (at a
// line's start or behind a non-letter inside one) that names three of From, Date, To and Subject
// and ends in a blank line. A lone LF ends a line as CR LF does.

#include <algorithm>
#include <string>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"

namespace {

using qy::kit::MimeLine;

constexpr std::size_t kEntry = 400;
constexpr std::size_t kWindow = 20000;
// One message keeps at most this many entries (80 MB); what lies beyond is read and passed over.
constexpr std::size_t kMaxEntries = 200000;
// A header block of more lines than this is taken as no block.
constexpr std::size_t kBlockLines = 2000;

struct ReaderState {
    std::uint16_t windowPos = 1;
    std::int32_t inputPos = 1;
    bool ended = true;  // no byte is left to read
    bool fileStart = true;
    char previous = ' ';
    std::size_t lineLength = 0;  // bytes of the current line passed, its CR excluded
    bool previousLineEmpty = true;
    bool mbox = false;
    // The next message begins: its header block waits in `ahead`, or in an mbox at the current byte.
    bool pending = false;
    std::uint32_t calls = 0;
    LineQueue message, ahead;
};

ReaderState r;

char current() { return InWindow.data()[r.windowPos - 1]; }

void step() {
    const char c = current();
    if (c == '\n') {
        r.previousLineEmpty = r.lineLength == 0;
        r.lineLength = 0;
    } else if (c != '\r') {
        ++r.lineLength;
    }
    r.previous = c;
    r.fileStart = false;
    if (!NextByte(r.windowPos, r.inputPos)) r.ended = true;
}

// Up to `max` bytes from the current one, within the file.
std::string_view peek(std::size_t max) {
    if (r.ended) return {};
    const std::size_t inFile = InFileSize - static_cast<std::uint32_t>(r.inputPos) + 1;
    const std::size_t inWindow = kWindow - r.windowPos + 1;
    return {InWindow.data() + r.windowPos - 1, std::min({max, inFile, inWindow})};
}

// The rest of the current line as far as `max` bytes, without its line end.
std::string_view peekLine(std::size_t max) {
    std::string_view s = peek(max);
    s = s.substr(0, s.find('\n'));
    if (s.ends_with('\r')) s.remove_suffix(1);
    return s;
}

bool isLetterByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void add(LineQueue& q, std::string& part, bool split) {
    if (q.size() < kMaxEntries) q.push_back({part, split});
    part.clear();
}

// Reads the rest of the current line into `q` and passes its end. True when it held nothing but
// blanks.
bool readLine(LineQueue& q) {
    std::string part;
    part.reserve(kEntry);
    bool blank = true;
    while (!r.ended) {
        const char c = current();
        if (c == '\n') {
            step();
            break;
        }
        if (c == '\r' && peek(2) == "\r\n") {
            step();
            continue;
        }
        if (part.size() == kEntry) add(q, part, true);
        part += c;
        blank = blank && c == ' ';
        step();
    }
    add(q, part, false);
    return blank;
}

// A line of text rather than a header: it starts with no blank or tab (a continuation) and its
// first word does not end in ":".
bool looksLikeText(std::string_view line) {
    if (line.empty() || line[0] == ' ' || line[0] == '\t') return false;
    std::size_t end = line.find_first_of(" \t", 2);
    if (end == std::string_view::npos || end > 49) end = std::min<std::size_t>(line.size(), 49);
    return line[end - 1] != ':';
}

// Reads the current line and the header lines behind it into `q`, up to an empty line or a line of
// text. True when an empty line ended the block.
bool readHeaderBlock(LineQueue& q) {
    readLine(q);
    for (std::size_t lines = 1; !r.ended && lines < kBlockLines; ++lines) {
        const std::size_t at = q.size();
        if (readLine(q)) return true;
        if (at < q.size() && looksLikeText(q[at].text)) return false;
    }
    return false;
}

// How many of the kinds From, Date, To and Subject the block's lines have.
int messageKinds(const LineQueue& q) {
    bool seen[5] = {};
    int kinds = 0;
    bool lineStart = true;
    for (const MimeLine& e : q) {
        if (lineStart) {
            const std::uint8_t k = HeaderKind(e.text);
            if (k >= 1 && k <= 4 && !seen[k]) {
                seen[k] = true;
                ++kinds;
            }
        }
        lineStart = !e.split;
    }
    return kinds;
}

// A header line starts at the current byte: a known name behind a non-letter. The name's shape is
// tested first, as most words are none.
bool headerStart() {
    if (!r.fileStart && isLetterByte(r.previous)) return false;
    const std::string_view s = peekLine(50);
    std::size_t k = 0;
    while (k < s.size() && k < 27 && (isLetterByte(s[k]) || s[k] == '-')) ++k;
    if (k == 0 || k >= s.size()) return false;
    if (s[k] != ':' && !(k == 4 && s[k] == ' ' && (s[0] == 'F' || s[0] == 'f'))) return false;
    return HeaderKind(s) != 0;
}

// An mbox separator line starts at the current byte.
bool separator() {
    return current() == 'F' && (r.fileStart || (r.previous == '\n' && r.previousLineEmpty)) &&
           IsMboxSeparator(peekLine(200));
}

// Passes the bytes before the first message; false when the file holds none.
bool findFirstMessage() {
    while (!r.ended) {
        if (separator()) {
            r.mbox = true;
            return true;
        }
        if (headerStart()) {
            readHeaderBlock(r.message);
            return true;
        }
        step();
    }
    return false;
}

// Reads the message on to its end: the file's end, or the start of the next message, which is then
// pending. In an mbox the message's first line is its separator.
void readBody() {
    std::string part;
    part.reserve(kEntry);
    bool firstLine = r.mbox;
    while (!r.ended) {
        const char c = current();
        if (c == '\n') {
            add(r.message, part, false);
            step();
            firstLine = false;
            continue;
        }
        if (c == '\r' && peek(2) == "\r\n") {
            step();
            continue;
        }
        if (r.mbox) {
            if (part.empty() && !firstLine && separator()) {
                r.pending = true;
                return;
            }
        } else if (headerStart() || separator()) {
            // A separator without an address ("From MAILER-DAEMON ...") belongs to the block it
            // opens, not to the body before it.
            // The line read so far goes on in the block, and joins it again when the block stays
            // in the body.
            const bool interrupted = !part.empty();
            if (interrupted) add(r.message, part, true);
            r.ahead.clear();
            if (readHeaderBlock(r.ahead) && messageKinds(r.ahead) >= 3) {
                if (interrupted && !r.message.empty()) r.message.back().split = false;
                r.pending = true;
                return;
            }
            for (MimeLine& l : r.ahead)
                if (r.message.size() < kMaxEntries) r.message.push_back(std::move(l));
            r.ahead.clear();
            continue;
        }
        if (part.size() == kEntry) add(r.message, part, true);
        part += c;
        step();
    }
    // A last line without a line end is kept, whatever its size.
    if (!part.empty()) add(r.message, part, false);
}

void stage(ImportDbQueue& queue, std::uint32_t& counter) {
    NHR = NewHRBuffer{};
    qy::kit::MimeBody body;
    std::size_t next = 0;
    std::vector<FurtherRecipient> further;
    if (ImpMailMsg != 0 && ParseMailHeaders(body, r.message, 0, next, &further)) {
        NHR.FOR_DESCRIPTION = qy::import::Owner().name;
        std::uint32_t id = 0;
        std::uint8_t kind = 2, allowed = 0;
        // A mail that finds no mail database is dropped, as every reader drops it, uncounted.
        if (FindOrAddForum(5, NHR.FOR_DESCRIPTION.clipped(), queue, id, kind, allowed) == 0) return;
        NHR.INTERNAL = id;
        if (allowed != 0 && ImpNoMessages != 2) {
            NHR.RECIPTYPE = "TO";
            NHR.MSGNUMBER = counter;
            NHR.REFNUMBER = counter;
            ++counter;
            std::string text;
            if (next < r.message.size())
                text = BuildMessageText(body.kind, r.message, next, r.message.size(), body);
            StripChar(1, qy::kit::kTextSize, text);
            NHR.MSGTEXT = text;
            if (UppDat(NewHR, 4, 7) == 1) AppendFurtherRecipients(NHR.MSGNUMBER, further);
            return;
        }
    }
    ++ImportCounters.skipped;
}

}  // namespace

bool ImpUnixMail(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        r.ended = !qy::import::StartInWindow(r.windowPos, r.inputPos);
        position = r.inputPos;
        return true;
    }
    subState = 1;
    ++r.calls;
    r.message.clear();
    bool found = false;
    if (r.pending) {
        r.pending = false;
        if (!r.mbox) r.message.swap(r.ahead);
        r.ahead.clear();
        found = true;
    } else if (r.calls == 1) {
        found = findFirstMessage();
    }
    if (found) {
        readBody();
        stage(queue, counter);
    }
    r.message.clear();
    subState = 99;
    position = r.inputPos;
    return !r.pending;
}
