// Quoted-printable, base64 and RFC 2047 encoded words.

#include <algorithm>
#include <cstring>

#include "library/import/kit/ascii.h"
#include "library/import/kit/kit_mime.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// Line ends count as well, since a folded header can have them between two encoded words.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes below 160 pass unchanged; the table starts at 160, so byte 163 reads entry 3 and becomes
// 'L'.
char latin2(unsigned char b) {
    return b >= 160 ? static_cast<char>(Latin2Table[b - 160]) : static_cast<char>(b);
}

// The charset of an encoded word as the one letter that decides its bytes: '1' (ISO-8859-1 and its
// later parts, US-ASCII), '2' (ISO-8859-2), or 0 for a charset we do not turn into code page 1252.
char charsetLetter(std::string_view cs) {
    // Both names are eight characters long, so the cut compares a whole "US-ASCII" and leaves the
    // part number of "ISO-8859-x" for the lines below.
    const std::string up = qy::kit::upperAscii(cs, 8);
    if (up == "US-ASCII") return '1';
    if (up != "ISO-8859") return 0;
    const std::size_t dash = cs.find('-', 8);
    if (dash == std::string_view::npos || dash + 1 >= cs.size()) return 0;
    // Only the first digit of the part counts: "ISO-8859-15" gives '1' just as "ISO-8859-1" does,
    // while "ISO-8859-5" gives 0 and its word stays undecoded.
    const char d = cs[dash + 1];
    return (d == '1' || d == '2') ? d : 0;
}

}  // namespace

namespace qy::kit {

// Each round adds at most one byte, so the output never grows past limit.
std::string DecodeQuotedPrintable(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    std::size_t i = 0;
    while (i < text.size() && out.size() < limit) {
        const char c = text[i];
        if (c != '=') {
            out += c;
            ++i;
            continue;
        }
        // Hex digits are tried before the soft break; both must lie inside the text, so a "=4" at
        // its end isn't decoded.
        if (i + 2 < text.size()) {
            if (auto b = QpHexByte(text[i + 1], text[i + 2])) {
                out += static_cast<char>(*b);
                i += 3;
                continue;
            }
        }
        // A soft break: "=" with only blanks behind it up to the line's end.
        std::size_t j = i + 1;
        while (j < text.size() && isBlank(text[j])) ++j;
        if (j == text.size()) {
            i = j;
            continue;
        }
        if (text[j] == '\n') {
            i = j + 1;
            continue;
        }
        if (text[j] == '\r') {
            i = (j + 1 < text.size() && text[j + 1] == '\n') ? j + 2 : j + 1;
            continue;
        }
        // Neither hex digits nor a line end: the "=" is kept as text and what follows is read
        // afresh, so "=ZZ" comes out unchanged.
        out += '=';
        ++i;
    }
    return out;
}

}  // namespace qy::kit

std::optional<unsigned char> QpHexByte(char high, char low) {
    const int h = hexValue(high), l = hexValue(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<unsigned char>(h * 16 + l);
}

// Decodes in place and changes buf[0] only; the two hex digits stay behind it, and the caller has
// to step over them.
bool DecodeQpPair(std::size_t size, char* buf) {
    if (size < 3 || buf[0] != '=') return false;
    const auto b = QpHexByte(buf[1], buf[2]);
    if (!b) return false;
    buf[0] = static_cast<char>(*b);
    return true;
}

// Collects six bits per character and emits a byte once eight are there. "QUI=" has the values 16,
// 20 and 8: after U, 1044 >> 4 gives 65 ('A') and leaves 4; after I, 264 >> 2 gives 66 ('B').
std::string DecodeBase64(std::string_view text, char charset, std::size_t limit) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (out.size() >= limit) break;
        if (c == '=') {
            // A pad ends the group: the bits it leaves over give no byte.
            bits = 0;
            count = 0;
            continue;
        }
        const int v = base64Value(c);
        // Characters outside the alphabet, line breaks among them, are skipped without disturbing
        // the group.
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            const auto b = static_cast<unsigned char>((bits >> count) & 0xFF);
            out += charset == '2' ? latin2(b) : static_cast<char>(b);
            // Keeps just the bits not yet emitted, fewer than eight, so bits can't overflow on
            // long input.
            bits &= (1u << count) - 1;
        }
    }
    return out;
}

// clang-format off
const unsigned char Latin2Table[96] = {
    160, 'A', '?', 'L', 164, 'L', 'S', 167, 168, 138, 'S', 'T', 'Z', 173, 'Z', 'Z',
    176, 'a', '?', 'l', 180, 'l', 's', '?', 184, 154, 's', 't', 'z', '?', 'z', 'z',
    'R', 193, 194, 'A', 196, 'L', 'C', 199, 'C', 201, 'E', 203, 'E', 205, 206, 'D',
    'D', 'N', 'N', 211, 212, 'O', 214, 215, 'R', 'U', 218, 'U', 220, 221, 'T', 223,
    'r', 225, 226, 'a', 228, 'l', 'c', 231, 'c', 233, 'e', 235, 'e', 237, 238, 'd',
    'd', 'n', 'n', 243, 244, 'o', 246, 247, 'r', 'u', 250, 'u', 252, 253, 't', '?',
};
// clang-format on

void DecodeEncodedWord(std::size_t size, std::string& field) {
    // A view into field, so field must stay untouched until the last line replaces it.
    const std::string_view in = field;
    std::string out;
    std::size_t i = 0;
    std::size_t afterWord = std::string::npos;  // where the output stood behind the last decoded word
    // The first "?=" at or after a position; remembered so that many words that never end cost one scan.
    std::size_t endFrom = 0, endAt = std::string_view::npos;
    bool endKnown = false;
    auto findEnd = [&](std::size_t from) {
        // The remembered end serves any start between endFrom and endAt; a search that found
        // nothing also holds for every later start.
        if (!endKnown || from < endFrom || (endAt != std::string_view::npos && from > endAt)) {
            endAt = in.find("?=", from);
            endFrom = from;
            endKnown = true;
        }
        return endAt;
    };
    while (i < in.size() && out.size() < size) {
        if (in[i] == '=' && i + 1 < in.size() && in[i + 1] == '?') {
            const std::size_t q1 = in.find('?', i + 2);
            if (q1 != std::string_view::npos && q1 + 2 < in.size() && in[q1 + 2] == '?') {
                const char enc = qy::kit::upperAscii(in[q1 + 1]);
                const char cs = charsetLetter(in.substr(i + 2, q1 - i - 2));
                // The search for the end starts behind the encoding's "?". In "?Q?=F6?=" it would
                // otherwise take the "?=" before F6 for the end of the word.
                const std::size_t start = q1 + 3;
                const std::size_t end = findEnd(start);
                if (end == std::string_view::npos) break;  // no word ends: the rest stays as written
                if (cs != 0 && (enc == 'Q' || enc == 'B')) {
                    const std::string_view word = in.substr(start, end - start);
                    // White space after a decoded word has already been copied; cutting back to
                    // afterWord removes it, so two adjacent words join without a gap.
                    if (afterWord != std::string::npos) out.resize(afterWord);  // only white space between
                    if (enc == 'B') {
                        // The limit here applies to this word alone, so out can pass size until
                        // the resize below cuts it.
                        out += DecodeBase64(word, cs, size);
                    } else {
                        for (std::size_t k = 0; k < word.size() && out.size() < size; ++k) {
                            if (word[k] == '_') {
                                out += ' ';
                            } else if (word[k] == '=') {
                                // In "=?ISO-8859-1?Q?J=F6rg?=" the word is "J=F6rg" and gives four
                                // bytes, F6 becoming byte 246. A "=" without two hex digits inside
                                // the word stays as written.
                                const auto b = (k + 2 < word.size()) ? QpHexByte(word[k + 1], word[k + 2])
                                                                     : std::nullopt;
                                if (b) {
                                    out += cs == '2' ? latin2(*b) : static_cast<char>(*b);
                                    k += 2;
                                } else {
                                    out += '=';
                                }
                            } else {
                                out += word[k];
                            }
                        }
                    }
                    if (out.size() > size) out.resize(size);
                    afterWord = out.size();
                    i = end + 2;
                    continue;
                }
            }
        }
        // White space leaves afterWord standing in case another word follows; any other character
        // clears it, so blanks around plain text are kept. A word of an unsupported charset comes
        // through here too, copied character by character.
        if (!isWhite(in[i])) afterWord = std::string::npos;
        out += in[i];
        ++i;
    }
    // Has work only after the break above: it copies the unread rest as far as size allows.
    if (i < in.size() && out.size() < size) out.append(in.substr(i, size - out.size()));
    if (out.size() > size) out.resize(size);
    field = std::move(out);
}
