#pragma once
// What the readers of mail and news client files share: a cursor over the raw input window, the
// building of a line queue entry by entry, and the staging of one mail or one newsgroup article.
// Private to library/import/readers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/import/import.h"
#include "library/import/kit/kit.h"

namespace qy::import::client {

constexpr std::size_t kEntry = 400;
// One message keeps at most this many entries (80 MB); what lies beyond is read and passed over.
constexpr std::size_t kMaxEntries = 200000;

// A reader's pair of positions in the raw input window, with the end of the file: `ended` once
// the last byte (or a byte that could not be read) has been passed.
struct RawCursor {
    std::uint16_t windowPos = 1;
    std::int32_t inputPos = 1;
    bool ended = true;

    // The window start of an initialise call; an empty or unreadable file is ended at once.
    void start() { ended = !StartInWindow(windowPos, inputPos) || InFileSize == 0; }
    char current() const { return InWindow.data()[windowPos - 1]; }
    void step() {
        if (!NextByte(windowPos, inputPos)) ended = true;
    }
    // Passes `n` bytes, fewer at the end of the file. While the current byte lies in the window's
    // earlier record, NextByte reads nothing and only moves both positions on; so the bytes up to
    // the later record are passed at once, and NextByte is called where it reads.
    void skip(std::size_t n) {
        constexpr std::size_t kRecord = decltype(InWindow)::size() / 2;
        while (n > 0 && !ended) {
            const std::size_t inFile = InFileSize - static_cast<std::uint32_t>(inputPos);
            const std::size_t k = std::min({n, inFile, windowPos <= kRecord ? kRecord + 1 - windowPos : 0});
            if (k == 0) {
                step();
                --n;
                continue;
            }
            windowPos = static_cast<std::uint16_t>(windowPos + k);
            inputPos += static_cast<std::int32_t>(k);
            n -= k;
        }
    }
    // How many bytes from the current one pass `stop` before one stops it, looking no further than
    // the window holds (at least one byte while the file lasts).
    template <class Stop>
    std::size_t until(Stop stop) const {
        const std::string_view s = ahead(InWindow.size());
        std::size_t k = 0;
        while (k < s.size() && !stop(s[k])) ++k;
        return k;
    }
    // Up to `max` bytes from the current one, within the file and the window (at least 10,000
    // while the file lasts).
    std::string_view ahead(std::size_t max) const {
        if (ended) return {};
        const std::size_t inFile = InFileSize - static_cast<std::uint32_t>(inputPos) + 1;
        const std::size_t inWindow = InWindow.size() - windowPos + 1;
        return {InWindow.data() + windowPos - 1, std::min({max, inFile, inWindow})};
    }
    bool at(std::string_view bytes) const { return ahead(bytes.size()) == bytes; }
    // The current byte is the CR of a CR LF, or a CR cut off from its LF by the end of the file.
    bool atCrOfLineEnd() const {
        const std::string_view s = ahead(2);
        return !s.empty() && s[0] == '\r' && (s.size() == 1 || s[1] == '\n');
    }
    // The rest of the current line as far as `max` bytes, without its line end.
    std::string_view restOfLine(std::size_t max) const {
        std::string_view s = ahead(max);
        s = s.substr(0, s.find('\n'));
        if (s.ends_with('\r')) s.remove_suffix(1);
        return s;
    }
};

// Strings of queue entries handed back once a message is staged, so that the next message's lines
// take them up again instead of new ones: most lines then cost no allocation.
std::string SpareText();
// Empties the queue, keeping its entries' strings for SpareText.
void Recycle(LineQueue& q);

// The line being read into a queue: bytes are added one by one, an entry that is full goes into
// the queue marked split, and ending the line adds what is left (an empty line too).
struct LineBuilder {
    std::string part;
    bool split = false;  // an entry of this line is queued already

    void add(LineQueue& q, char c) {
        if (part.size() == kEntry) {
            push(q, true);
            split = true;
        }
        part += c;
    }
    // Adds bytes that hold no line end.
    void append(LineQueue& q, std::string_view bytes) {
        while (!bytes.empty()) {
            if (part.size() == kEntry) {
                push(q, true);
                split = true;
            }
            const std::size_t n = std::min(kEntry - part.size(), bytes.size());
            part.append(bytes.data(), n);
            bytes.remove_prefix(n);
        }
    }
    void end(LineQueue& q) {
        push(q, false);
        split = false;
    }
    // Ends a line that was cut off: only when it holds something.
    void endPartial(LineQueue& q) {
        if (!part.empty())
            push(q, false);
        else if (split && !q.empty())
            q.back().split = false;
        split = false;
    }
    bool empty() const { return part.empty() && !split; }
    // Takes back the last `n` bytes added to the line, from an entry already queued when needed.
    void drop(LineQueue& q, std::size_t n) {
        for (; n > 0; --n) {
            if (part.empty()) {
                if (!split || q.empty()) return;
                part = std::move(q.back().text);
                q.pop_back();
                split = !q.empty() && q.back().split;
            }
            part.pop_back();
        }
    }

  private:
    void push(LineQueue& q, bool isSplit) {
        if (q.size() < kMaxEntries) {
            std::string text = SpareText();
            text.assign(part);
            q.push_back({std::move(text), isSplit});
        }
        part.clear();
    }
};

// Whether a line may begin with a header name that HeaderKind knows: a name of letters, digits and
// "-" closed by ":", or "From " (an mbox separator). Most body lines are none, and this test is
// cheaper than HeaderKind's.
inline bool MayBeHeaderLine(std::string_view line) {
    std::size_t k = 0;
    const auto nameByte = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    };
    while (k < line.size() && k < 40 && nameByte(line[k])) ++k;
    if (k == 0 || k == line.size()) return false;
    const auto lower = [&line](std::size_t i) { return static_cast<char>(line[i] | 0x20); };
    return line[k] == ':' || (k == 4 && line[k] == ' ' && lower(0) == 'f' && lower(1) == 'r' &&
                              lower(2) == 'o' && lower(3) == 'm');
}

// Stages a mailbox message held in `lines` into NewHR for the mail database the owner set names:
// skipped and counted when mail is not imported, the header block is no mail's (a news article, a
// multipart message without its boundary), the database takes no imports or the request makes
// databases only.
void StageMail(ImportDbQueue& queue, std::uint32_t& counter, LineQueue& lines);

// Stages a news article held in `lines` as a newsgroup message; `overview` as ParseHeaderBlock
// takes it. Skipped and counted when news is not imported, the article names no newsgroup, its
// database takes no imports or the request makes databases only. True when it was staged.
bool StageNewsArticle(ImportDbQueue& queue, std::uint32_t& counter, LineQueue& lines,
                      const NewsIndexEntry* overview);

}  // namespace qy::import::client
