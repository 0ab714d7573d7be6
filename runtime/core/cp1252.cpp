/*
 * Converts single bytes of code page 1252 to and from Unicode and builds the case tables behind
 * every case-insensitive comparison. One table of 32 code points serves both directions:
 * toUnicode() indexes it and byteFor() searches it. toUtf8() cannot fail, while fromUtf8() puts
 * "?" for whatever it cannot represent, so a round trip from UTF-8 may lose characters.
 */
#include "runtime/core/cp1252.h"

namespace rt::cp1252 {
namespace {

constexpr char32_t kUndefined = 0xFFFD;

// 0x80-0x9F are the only bytes whose code points differ from Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC,     kUndefined, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,
};

struct CaseTables {
    std::array<std::uint8_t, 256> upper{};
    std::array<std::uint8_t, 256> lower{};

    CaseTables() {
        // Every byte first maps to itself, so only the pairs below need naming.
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<std::uint8_t>(i);
        auto pair = [this](int small, int capital) {
            upper[small] = static_cast<std::uint8_t>(capital);
            lower[capital] = static_cast<std::uint8_t>(small);
        };
        for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
        // The run leaves out ß (0xDF), which has no capital here, and ÿ (0xFF), as 32 below it
        // lies ß; ÿ gets its own pair further down.
        for (int c = 0xE0; c <= 0xFE; ++c) {
            if (c != 0xF7) pair(c, c - 32);  // 0xF7 is the division sign, 0xD7 the multiplication sign
        }
        pair(0x9A, 0x8A);  // š Š
        pair(0x9C, 0x8C);  // œ Œ
        pair(0x9E, 0x8E);  // ž Ž
        pair(0xFF, 0x9F);  // ÿ Ÿ
    }
};

// Built on the first call; the language guarantees that this happens once even when threads race
// for it.
const CaseTables& tables() {
    static const CaseTables t;
    return t;
}

// Three bytes are enough, since no code point of this code page lies above U+FFFD. The euro sign,
// 0x20AC, becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char byteFor(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i) {
        // The second test keeps U+FFFD from matching an undefined slot and coming out as byte
        // 0x81; it ends as "?".
        if (kHigh[i] == cp && cp != kUndefined) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

const std::array<std::uint8_t, 256>& upperTable() { return tables().upper; }
const std::array<std::uint8_t, 256>& lowerTable() { return tables().lower; }

char32_t toUnicode(std::uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendUtf8(out, toUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

// Decodes one sequence per round: the lead byte gives the length and top bits, each further byte
// adds six bits. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, the byte for é.
std::string fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        int extra;
        char32_t cp;
        if (lead < 0x80) {
            extra = 0, cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07;
        } else {
            out += '?';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            // Also catches a sequence cut off by the end of the text.
            if (j >= utf8.size() || (static_cast<std::uint8_t>(utf8[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[j]) & 0x3F);
        }
        // Overlong forms would let a second spelling of "\" or "/" slip through name checks.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra]) {
            out += '?';
            // An overlong form is skipped whole and gives one "?". A broken one moves on by a
            // single byte, so E2 41 gives "?" and then "A".
            i = ok ? j : i + 1;
            continue;
        }
        out += byteFor(cp);
        i = j;
    }
    return out;
}

}  // namespace rt::cp1252
