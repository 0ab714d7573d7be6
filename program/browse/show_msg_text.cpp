// ShowMsgText: a message text in pages that fit the browse's text box.

#include <cstring>
#include <string_view>

#include "library/tables/tables.h"
#include "program/browse/browse.h"
#include "runtime/core/error.h"

namespace {

constexpr std::size_t kTextChars = 64'000;
constexpr std::string_view kMore = " ..........<MORE>>";
constexpr std::string_view kContinued = "<CONTINUED>> \r\n";
constexpr std::size_t kOnePage = 24'000;
constexpr std::size_t kTwoPages = 48'000;

// One per thread: each browse thread pages its own text.
struct Pager {
    char text[kTextChars];
    std::size_t length = 0;
    std::size_t firstCut = 0;
    std::size_t secondCut = 0;
    std::uint8_t pages = 0;  // of the last load: 1, 2 or 3
    Pager() { std::memset(text, ' ', sizeof text); }
};

thread_local Pager pager;

// The first blank from `from` to `to`, else the position after `to`.
std::size_t cutIn(const Pager& p, std::size_t from, std::size_t to) {
    for (std::size_t pos = from; pos <= to; ++pos)
        if (p.text[pos - 1] == ' ') return pos;
    return to + 1;
}

std::size_t clippedLength(const char* s, std::size_t n) {
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

struct Page {
    char* out;
    std::size_t room;
    std::size_t used = 0;
    void put(std::string_view s) {
        const std::size_t n = s.size() < room - used ? s.size() : room - used;
        std::memmove(out + used, s.data(), n);
        used += n;
    }
    // Positions `from` to `to` of the text (1-based, inclusive; none when to < from).
    void put(const Pager& p, std::size_t from, std::size_t to) {
        if (to >= from) put(std::string_view(p.text + from - 1, to - from + 1));
    }
    void finish() { std::memset(out + used, ' ', room - used); }
};

struct Window {
    std::int32_t& end;
    std::int32_t& start;
    std::int32_t& offset;
    void set(std::size_t s, std::size_t e, std::size_t o) {
        start = static_cast<std::int32_t>(s);
        end = static_cast<std::int32_t>(e);
        offset = static_cast<std::int32_t>(o);
    }
};

void deliver(int page, Page& out, Window& w) {
    const Pager& p = pager;
    switch (page) {
        case 0:  // a one-page text
            out.put(p, 1, p.length);
            w.set(1, p.length, 0);
            break;
        case 1:
            out.put(p, 1, p.firstCut - 1);
            out.put(kMore);
            w.set(1, p.firstCut - 1, 0);
            break;
        case 2:
            out.put(kContinued);
            if (p.pages == 3) {
                out.put(p, p.firstCut + 1, p.secondCut - 1);
                out.put(kMore);
                w.set(p.firstCut + 1, p.secondCut - 1, p.firstCut - kContinued.size());
            } else {
                out.put(p, p.firstCut + 1, p.length);
                w.set(p.firstCut + 1, p.length, p.firstCut - kContinued.size());
            }
            break;
        case 3:
            out.put(kContinued);
            out.put(p, p.secondCut + 1, p.length);
            w.set(p.secondCut + 1, p.length, p.secondCut - kContinued.size());
            break;
    }
    out.finish();
}

// Loads the text into the memo and the pager; the page count of the load.
std::uint8_t load(std::uint32_t textNumber, std::string_view subject) {
    TXT.MSGNUMBER = textNumber;
    MsgText.get(MsgTextBuffer::IdKey);
    if (rt::errorCode() != 0) {
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = textNumber;
    }
    subject = subject.substr(0, clippedLength(subject.data(), subject.size()));
    if (!subject.empty()) {
        // The memo moves down behind the subject line; what passes 64,000 is cut.
        std::string_view body = TXT.MsgText.clipped();
        const std::string head = "Subject: " + std::string(subject) + "\r\n\r\n";
        const std::size_t keep =
            body.size() < kTextChars - head.size() ? body.size() : kTextChars - head.size();
        std::memmove(TXT.MsgText.data() + head.size(), body.data(), keep);
        std::memcpy(TXT.MsgText.data(), head.data(), head.size());
        std::memset(TXT.MsgText.data() + head.size() + keep, ' ', kTextChars - head.size() - keep);
    }
    Pager& p = pager;
    std::memcpy(p.text, TXT.MsgText.data(), kTextChars);
    p.length = clippedLength(p.text, kTextChars);
    if (p.length <= kOnePage) {
        p.pages = 1;
        return 1;
    }
    p.firstCut = cutIn(p, 23'950, 23'980);
    // The second page holds the marker and everything after the first cut, unless that passes the
    // box: then the text is paged in three, so that nothing falls off the end of page 2.
    const bool secondFits = kContinued.size() + p.length - p.firstCut <= kOnePage;
    p.pages = p.length <= kTwoPages && secondFits ? 2 : 3;
    if (p.pages == 3) p.secondCut = cutIn(p, 47'060, 47'100);
    return p.pages;
}

}  // namespace

std::uint8_t ShowMsgText(std::uint8_t mode, std::uint32_t textNumber, std::uint8_t& pageCount, char* pageText,
                         std::size_t pageLength, std::int32_t& pageEnd, std::int32_t& pageStart,
                         std::int32_t& pageOffset, std::string_view subject) {
    Page out{pageText, pageLength};
    Window w{pageEnd, pageStart, pageOffset};
    switch (mode) {
        case 1: {
            const std::uint8_t pages = load(textNumber, subject);
            if (pages == 1) {
                deliver(0, out, w);
                return 0;
            }
            pageCount = pages;
            deliver(1, out, w);
            return 1;
        }
        case 2:
            deliver(pager.pages > 1 ? 1 : 0, out, w);
            return 1;
        case 3:
            if ((pageCount != 2 && pageCount != 3) || pager.pages < 2) return 0;
            if (pager.pages == 3) pager.secondCut = cutIn(pager, 47'060, 47'100);
            deliver(2, out, w);
            return 1;
        case 4:
            // The second cut belongs to the last load only when it has a third page.
            if (pager.pages != 3) return 0;
            deliver(3, out, w);
            return 1;
    }
    return 0;
}
