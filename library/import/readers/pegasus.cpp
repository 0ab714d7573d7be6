// The Pegasus folder reader: Internet mails one after the other, each ended by the byte 1A behind
// a line end (CR LF 1A, CR 1A or LF 1A).
//
// The first message begins at the first header line, found at a ":" whose text back to the line's
// start (a LF, a NUL or the file's start) is a known header name, so that the folder's leading
// binary bytes are passed over; every later one begins behind the separator that ended the one
// before. A lone LF ends a line, but one behind "==" joins the lines without them; a CR that ends
// no line is dropped. Lines are kept as written otherwise; the text's transfer encoding is decoded
// when the message is staged.

#include <algorithm>
#include <string>

#include "library/import/readers/client_reader_kit.h"

namespace {

using qy::import::client::LineBuilder;
using qy::import::client::RawCursor;

constexpr char kEnd = '\x1A';
// No known header name is longer: a ":" farther from the line's start is no header's.
constexpr std::size_t kNameProbe = 100;

struct ReaderState {
    RawCursor in;
    LineQueue message;
    std::uint32_t calls = 0;
};

ReaderState r;

// Passes `n` bytes; the look-back register notes the last two of them.
void pass(std::size_t n = 1) {
    if (n > 2) r.in.skip(n - 2);
    for (n = std::min<std::size_t>(n, 2); n > 0 && !r.in.ended; --n) {
        LastTwoBytes(2, r.in.windowPos, r.in.inputPos);
        r.in.step();
    }
}

char byteAt(std::size_t offset) {
    const std::string_view s = r.in.ahead(offset + 1);
    return s.size() > offset ? s[offset] : ' ';
}

// The length of the separator at the current byte, 0 for none.
std::size_t separatorLength() {
    const char c = r.in.current();
    if (c == '\r') {
        if (byteAt(1) == kEnd) return 2;
        return byteAt(1) == '\n' && byteAt(2) == kEnd ? 3 : 0;
    }
    return c == '\n' && byteAt(1) == kEnd ? 2 : 0;
}

// Passes the bytes before the first header line and starts it in `line` with its text up to and
// including the ":". False when the file holds none.
bool findFirstHeader(LineBuilder& line) {
    std::string text;       // since the last LF or NUL
    bool lineStart = true;  // a LF or NUL stands behind the last ":" tried
    while (!r.in.ended) {
        const std::size_t run = r.in.until([](char c) { return c == '\n' || c == '\0' || c == ':'; });
        if (run > 0) {
            if (text.size() < kNameProbe) text.append(r.in.ahead(std::min(run, kNameProbe)));
            pass(run);
            continue;
        }
        const char c = r.in.current();
        pass();
        if (c == '\n' || c == '\0') {
            text.clear();
            lineStart = true;
            continue;
        }
        if (text.size() < kNameProbe) text += c;
        if (c != ':') continue;
        if (lineStart && text.size() < kNameProbe && HeaderKind(text) != 0) {
            for (char t : text) line.add(r.message, t);
            return true;
        }
        lineStart = false;
    }
    return false;
}

// Reads lines into the message up to a separator, which stays, or the end of the file.
void readMessage(LineBuilder& line) {
    while (!r.in.ended) {
        if (line.empty() && separatorLength() != 0) return;
        const std::size_t run = r.in.until([](char c) { return c == '\r' || c == '\n'; });
        if (run > 0) {
            line.append(r.message, r.in.ahead(run));
            pass(run);
            continue;
        }
        const char c = r.in.current();
        const bool crlf = c == '\r' && byteAt(1) == '\n';
        if (c == '\r' && !crlf && byteAt(1) != kEnd) {
            pass();  // a CR that ends no line
            continue;
        }
        const std::size_t end = crlf ? 2 : 1;
        if (byteAt(end) == kEnd) {
            line.end(r.message);
            return;
        }
        if (c == '\n' && LastTwoBytes(3, r.in.windowPos, r.in.inputPos) == "==") {
            line.drop(r.message, 2);
            pass();
            continue;
        }
        line.end(r.message);
        pass(end);
    }
    // A last line without a line end is kept.
    line.endPartial(r.message);
}

}  // namespace

bool ImpPegasus(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        r.in.start();
        position = r.in.inputPos;
        return true;
    }
    ++r.calls;
    qy::import::client::Recycle(r.message);
    LineBuilder line;
    if (r.calls == 1) {
        if (findFirstHeader(line)) readMessage(line);
    } else {
        // Later messages begin behind a separator; one that holds no line is passed over.
        while (!r.in.ended && r.message.empty()) {
            while (!r.in.ended && separatorLength() == 0) pass();
            for (std::size_t n = r.in.ended ? 0 : separatorLength(); n > 0; --n) pass();
            readMessage(line);
        }
    }
    if (!r.message.empty()) qy::import::client::StageMail(queue, counter, r.message);
    qy::import::client::Recycle(r.message);
    subState = 99;
    position = r.in.inputPos;
    return r.in.ended;
}
