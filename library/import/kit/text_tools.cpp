#include "library/import/kit/kit_headers.h"
#include "library/import/kit/kit_mime.h"
#include "library/import/kit/padded_text.h"
#include "library/tables/text_search.h"

using namespace qy::kit;

void SkipBlanks(std::string_view line, std::size_t& pos, std::size_t limit) {
    if (pos >= limit) return;
    for (std::size_t p = pos; p <= limit; ++p) {
        if (static_cast<unsigned char>(charAt(line, p)) > 32) {
            pos = p;
            return;
        }
    }
}

namespace {

constexpr std::size_t kScanLimit = 64'000;

bool isLineCode(std::string_view two) { return two == "@b" || two == "@l"; }

// Appends `count` CR LF pairs after dropping the blanks that end `out`.
void appendBreaks(std::string& out, std::size_t count) {
    out.resize(clip(out).size());
    for (std::size_t k = 0; k < count; ++k) out += "\r\n";
}

// Ends a line-break conversion: the unscanned rest (a view into `text`) joins `out`, which is
// trimmed and becomes the text.
void finishConversion(std::uint8_t mode, std::size_t size, std::string_view rest, std::string& out,
                      std::string& text, std::size_t& length) {
    out.append(rest);
    StripChar(mode, size, out);
    text = std::move(out);
    length = clip(text).size();
}

std::size_t runOfLineFeeds(std::string_view s, std::size_t i) {
    std::size_t n = 0;
    while (i + n < s.size() && s[i + n] == '\n') ++n;
    return n;
}

// Code page 850 to 1252, bytes 128 to 255, three digits each. What 1252 lacks (box drawing,
// blocks, shades, the dotless i) is a blank, the double low line "=", and the cedilla, degree sign
// and no-break space blanks too.
constexpr std::string_view kOemTable =
    "199252233226228224229231234235232239238236196197201230198244246242251249255214220248163216215131"
    "225237243250241209170186191174172189188161171187032032032032032193194192169032032032032162165032"
    "032032032032032032227195032032032032032032032164240208202203200032205206207032032032032166204032"
    "211223212210245213181254222218219217253221175180173177061190182167247032032168183185179178032032";
static_assert(kOemTable.size() == 384);

char oemByte(unsigned char b) {
    const std::size_t at = (b - 128u) * 3;
    return static_cast<char>((kOemTable[at] - '0') * 100 + (kOemTable[at + 1] - '0') * 10 +
                             (kOemTable[at + 2] - '0'));
}

}  // namespace

void MakeCrLf(std::size_t size, std::string& text, char separator) {
    if (separator == '\n') {
        if (text.find("\r\n") != std::string::npos) return;
    } else if (separator != '\0') {
        return;
    }
    std::string_view t = clip(text);
    if (t.size() <= 2) return;
    if (t.front() == separator) t.remove_prefix(1);
    std::string out;
    out.reserve(t.size() + 64);
    std::size_t i = 0;
    for (; i < t.size() && out.size() < kScanLimit; ++i) {
        if (t[i] == separator)
            out += "\r\n";
        else
            out += t[i];
    }
    out.append(t.substr(i));
    if (out.size() > size) out.resize(size);
    text = std::move(out);
}

void StripChar(std::uint8_t mode, std::size_t size, std::string& text) {
    std::string_view t = clip(text);
    for (;;) {
        if (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
            t.remove_suffix(1);
        else if (t.size() >= 2 && isLineCode(t.substr(t.size() - 2)))
            t.remove_suffix(2);
        else
            break;
        t = clip(t);
    }
    for (;;) {
        if (!t.empty() && (t.front() == '\r' || t.front() == '\n'))
            t.remove_prefix(1);
        else if (t.size() >= 2 && isLineCode(t.substr(0, 2)))
            t.remove_prefix(2);
        else
            break;
    }
    text = std::string(t.substr(0, size));
    // A text that opens with a mail header block holds a whole message: keep only its text part.
    if (mode != 1 && IsHeaderText(std::string_view(text).substr(0, 15))) RefilterMimeText(size, text);
}

bool LfToCrLf(std::uint8_t mode, std::size_t size, std::string& text, std::size_t& length) {
    const std::string_view t = clip(text);
    std::string out;
    out.reserve(t.size() + 64);
    bool converted = false;
    std::size_t i = 0;
    // A line feed in the last place is left to StripChar.
    while (i + 1 < t.size()) {
        if (t[i] == '\n') {
            const std::size_t run = runOfLineFeeds(t, i);
            appendBreaks(out, run);
            i += run;
            converted = true;
        } else {
            out += t[i++];
        }
    }
    finishConversion(mode, size, t.substr(i), out, text, length);
    return converted;
}

bool AtCodesToCrLf(std::uint8_t mode, std::size_t size, std::string& text, std::size_t& length) {
    const std::string_view t = clip(text);
    std::string out;
    out.reserve(t.size() + 64);
    bool converted = false;
    std::size_t i = 0;
    while (i + 4 <= t.size()) {
        if (t.substr(i, 2) == "@b" && t[i + 2] == '\n') {
            const std::size_t run = runOfLineFeeds(t, i + 2);
            appendBreaks(out, run);
            i += 2 + run;
            converted = true;
        } else if (t.substr(i, 4) == "@b\r\n") {
            out += "\r\n";
            i += 4;
            converted = true;
        } else {
            out += t[i++];
        }
    }
    if (!converted) return false;
    finishConversion(mode, size, t.substr(i), out, text, length);
    return true;
}

std::string CleanAddress(std::string_view address) {
    constexpr std::size_t kSize = 100;
    const std::string_view t = clip(address);
    if (t.find('@') == std::string_view::npos) {
        std::string id(t);
        FixCISId(id);
        return id.substr(0, kSize);
    }
    if (const std::size_t word = AISINB(1, "INTERNET", t); word > 0) {
        const std::size_t behind = word + 8;
        return std::string(from(t, charAt(t, behind) == ':' ? behind + 1 : behind).substr(0, kSize));
    }
    return std::string(t.substr(0, kSize));
}

bool OemConvert(std::string& text, std::size_t length) {
    bool converted = false;
    for (std::size_t i = 0; i < length && i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 128) continue;
        text[i] = oemByte(b);
        converted = true;
    }
    return converted;
}
