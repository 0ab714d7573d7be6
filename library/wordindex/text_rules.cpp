/*
 * Decides which stretch of a message text is indexed, without altering the text. TrimFooter works
 * back from the end and gives a shorter length, while SkipMailHeaders works forward over the
 * header lines and gives a range, calling FindPlainTextPart when it meets a content type. Nothing
 * is kept between calls, but TrimFooter also depends on StartWordHash, where 0 marks a character
 * that may start a word. Searches use 0-based offsets and results are 1-based, so each + 1 or - 1
 * at a handover matters.
 */
#include "library/wordindex/text_rules.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "library/tables/settings.h"
#include "runtime/core/str.h"

namespace qy::wordindex {

namespace {

// pos must lie between 1 and the text's length. The unsigned cast keeps characters above 127 from
// becoming negative table indexes.
std::uint8_t code(std::string_view t, std::size_t pos) { return static_cast<std::uint8_t>(t[pos - 1]); }

bool startsWord(std::string_view t, std::size_t pos) { return StartWordHash[code(t, pos)] == 0; }

// The text's characters from the 0-based `from`, at most `count` of them, in upper case.
std::string upperAt(std::string_view t, std::size_t from, std::size_t count) {
    // substr throws for a start beyond the end, but simply cuts short a count that runs over it. A
    // prefix test near the end thus compares a shorter piece and fails.
    if (from >= t.size()) return {};
    return rt::UPPER(t.substr(from, count));
}

bool upperPrefix(std::string_view t, std::size_t from, std::string_view prefix) {
    return upperAt(t, from, prefix.size()) == prefix;
}

constexpr std::size_t kTypeWindow = 40;
constexpr std::size_t kBoundaryWindow = 161;
constexpr std::size_t kLongestBoundary = 40;
constexpr int kPartLines = 10;
constexpr int kHeaderLines = 30;

// The first plain-text part from the content type's value at the 0-based `q`: its first line and
// the end of what is indexed.
std::optional<TextRange> FindPlainTextPart(std::string_view t, std::size_t q) {
    const std::size_t n = t.size();
    // q > n is tested first because the unsigned n - q would otherwise wrap round to a huge
    // number.
    if (q > n || n - q < kTypeWindow) return std::nullopt;
    const std::string type = upperAt(t, q, kTypeWindow);
    if (type.find("TEXT/PLAIN") != std::string::npos) return TextRange{q + 1, n};
    if (type.find("MULTI") == std::string::npos) return std::nullopt;

    const std::size_t b = upperAt(t, q, kBoundaryWindow).find("BOUNDARY=");
    if (b == std::string::npos) return std::nullopt;
    // 9 is the length of "BOUNDARY=". For boundary="abc", from steps over the opening quote and to
    // stops at the closing one, which leaves abc.
    std::size_t from = q + b + 9;
    if (from < n && t[from] == '"') ++from;
    std::size_t to = from;
    while (to < n && t[to] != '"' && t[to] != '\r') ++to;
    const std::string_view boundary = t.substr(from, std::min(to - from, kLongestBoundary));
    // An empty boundary would be found everywhere.
    if (boundary.empty()) return std::nullopt;

    std::optional<std::size_t> plainLine;
    std::size_t scan = to;
    for (;;) {
        // Each round takes one boundary and looks for TEXT/PLAIN in at most ten lines after it.
        // Plain parts that follow one another are joined into one range, which ends at the first
        // boundary without a plain part. scan moves past the boundary's line each time, so the
        // search always advances.
        const std::size_t at = t.find(boundary, scan);
        if (at == std::string_view::npos) break;
        const std::size_t lineEnd = t.find("\r\n", at + boundary.size());
        if (lineEnd == std::string_view::npos) break;
        std::size_t line = lineEnd + 2;
        bool plain = false;
        for (int i = 0; i < kPartLines && line < n; ++i) {
            if (line + kTypeWindow <= n &&
                upperAt(t, line, kTypeWindow).find("TEXT/PLAIN") != std::string::npos) {
                plain = true;
                break;
            }
            const std::size_t lf = t.find('\n', line);
            if (lf == std::string_view::npos) break;
            line = lf + 1;
        }
        if (!plain) {
            // at is the 0-based offset of the boundary; read as a 1-based position it is the
            // character just before it, so the boundary itself stays out.
            if (plainLine) return TextRange{*plainLine, at};
            return std::nullopt;
        }
        if (!plainLine) plainLine = line + 1;
        scan = lineEnd + 2;
    }
    if (plainLine) return TextRange{*plainLine, n};
    return std::nullopt;
}

}  // namespace

std::size_t TrimFooter(std::string_view t) {
    std::size_t n = t.size();

    // A closing line that starts with "REPL" goes.
    std::size_t e = n;
    while (e >= 1 && !startsWord(t, e)) --e;
    if (e >= 1) {
        // b walks back to the start of the text's last word, and it is this word that is compared
        // with "REPL". When it matches, the whole line holding it is dropped.
        std::size_t b = e;
        while (b > 1 && startsWord(t, b - 1)) --b;
        if (e - b + 1 >= 4 && upperPrefix(t, b - 1, "REPL")) {
            std::size_t lf = b - 1;
            while (lf > 1 && t[lf - 1] != '\n') --lf;
            if (lf > 1) n = lf;
        }
    }

    // Then the last paragraph: what follows the last line that holds no character from "0" up.
    e = n;
    while (e >= 1 && !startsWord(t, e)) --e;
    // Each round goes to the line feed above the current line, then counts line feeds back over
    // blanks, punctuation and line ends. In "Hi\r\n\r\nBob" it counts two and stops at position 2,
    // so "Hi" is kept. In "Hi\r\nBob" it counts one, finds no line further up and returns the full
    // length.
    for (;;) {
        while (e >= 1 && t[e - 1] != '\n') --e;
        if (e == 0) return n;
        int lineFeeds = 0;
        while (e >= 1 && code(t, e) < '0') {
            if (t[e - 1] == '\n') ++lineFeeds;
            --e;
        }
        if (lineFeeds >= 2) return e <= 1 ? n : e;
        if (e == 0) return n;
    }
}

std::optional<TextRange> SkipMailHeaders(std::string_view t) {
    const std::size_t n = t.size();
    const TextRange whole{1, n};
    std::optional<std::size_t> from;  // 0-based
    std::size_t end = n;
    std::size_t p = 0;  // 0-based start of the line
    int lines = 0;
    while (p + 1 + 15 <= n) {
        if (upperPrefix(t, p, "CONTENT-TYPE:")) {
            // 13 is the length of "CONTENT-TYPE:". A multipart body without a usable plain part
            // makes the whole mail count as nothing, not as unstripped text.
            const auto part = FindPlainTextPart(t, p + 13);
            if (!part) return std::nullopt;
            from = part->first - 1;
            end = part->last;
            break;
        }
        if (upperPrefix(t, p, "MESSAGE-ID:") || upperPrefix(t, p, "X-MAILER:")) {
            from = p;
            break;
        }
        ++lines;
        const std::size_t lf = t.find('\n', p);
        // A text in which none of the known headers turns up in time is taken to have no stored
        // header lines.
        if (lines > kHeaderLines || lf == std::string_view::npos) return whole;
        p = lf + 1;
    }
    if (!from) return whole;

    const std::size_t blank = t.find("\r\n\r\n", *from);
    if (blank == std::string_view::npos) return std::nullopt;
    // With the blank line found at offset 10, its four characters fill offsets 10 to 13, and the
    // body starts at offset 14, which is position 15.
    const std::size_t start = blank + 5;
    if (t.substr(0, start - 1).find("UUENCODE") != std::string_view::npos) {
        // The range is cut at the line feed before "begin", which leaves the encoded data out. The
        // cut may fall before start, and the test below then gives nullopt.
        const std::size_t begin = t.find("\nbegin");
        if (begin != std::string_view::npos) end = std::min(end, begin + 1);
    }
    if (start > end) return std::nullopt;
    return TextRange{start, end};
}

}  // namespace qy::wordindex
