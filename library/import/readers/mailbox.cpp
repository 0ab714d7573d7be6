// The Outlook Express and Netscape mailbox reader: Internet mails one after the other, separated by
// the bytes 7F 00 7F ("IE Mail", "Outlook Express Mail") or beginning at "From - " ("Netscape
// Mail").
//
// A message begins at the first "From:", "Date:", "To:" or "Subject:" (as written) behind its
// separator, so that the index bytes an Outlook Express file keeps there are passed over, and it
// ends at the next separator, wherever in a line it stands. Lines are kept as written; the text's
// transfer encoding is decoded when the message is staged. A lone LF ends a line as CR LF does.

#include <string_view>

#include "library/import/readers/client_reader_kit.h"
#include "library/tables/import_request.h"

namespace {

using qy::import::client::LineBuilder;
using qy::import::client::RawCursor;

constexpr std::string_view kOutlookSeparator("\x7F\0\x7F", 3);
constexpr std::string_view kNetscapeSeparator = "From - ";

struct ReaderState {
    RawCursor in;
    LineQueue message;
    std::string_view separator = kOutlookSeparator;
};

ReaderState r;

bool atSeparator() { return r.in.current() == r.separator[0] && r.in.at(r.separator); }

// Passes bytes up to the next separator; false at the end of the file.
bool findSeparator() {
    const char first = r.separator[0];
    while (!r.in.ended) {
        r.in.skip(r.in.until([first](char c) { return c == first; }));
        if (r.in.ended || atSeparator()) return !r.in.ended;
        r.in.step();
    }
    return false;
}

bool atFirstHeader() {
    switch (r.in.current()) {
        case 'F':
            return r.in.at("From:");
        case 'D':
            return r.in.at("Date:");
        case 'T':
            return r.in.at("To:");
        case 'S':
            return r.in.at("Subject:");
        default:
            return false;
    }
}

bool findFirstHeader() {
    while (!r.in.ended) {
        r.in.skip(r.in.until([](char c) { return c == 'F' || c == 'D' || c == 'T' || c == 'S'; }));
        if (r.in.ended || atFirstHeader()) return !r.in.ended;
        r.in.step();
    }
    return false;
}

// Reads lines into the message up to the next separator, which stays, or the end of the file.
// The first line is read to its end whatever it holds.
void readMessage() {
    LineBuilder line;
    bool firstLine = true;
    const char first = r.separator[0];
    while (!r.in.ended) {
        const std::size_t run = r.in.until([first](char c) { return c == '\n' || c == '\r' || c == first; });
        if (run > 0) {
            line.append(r.message, r.in.ahead(run));
            r.in.skip(run);
            continue;
        }
        const char c = r.in.current();
        if (c == '\n') {
            line.end(r.message);
            firstLine = false;
        } else if (!r.in.atCrOfLineEnd()) {
            if (!firstLine && c == first && r.in.at(r.separator)) {
                line.endPartial(r.message);
                return;
            }
            line.add(r.message, c);
        }
        r.in.step();
    }
    // A last line without a line end is kept.
    line.endPartial(r.message);
}

}  // namespace

bool ImpMailbox(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        r.in.start();
        position = r.in.inputPos;
        return true;
    }
    r.separator = rt::CLIP(ImpFileType.view()) == "Netscape Mail" ? kNetscapeSeparator : kOutlookSeparator;
    qy::import::client::Recycle(r.message);
    if (findSeparator() && findFirstHeader()) {
        readMessage();
        qy::import::client::StageMail(queue, counter, r.message);
    }
    qy::import::client::Recycle(r.message);
    subState = 99;
    position = r.in.inputPos;
    return r.in.ended;
}
