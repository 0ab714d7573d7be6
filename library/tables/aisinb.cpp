#include <array>
#include <cstddef>

#include "library/tables/text_search.h"
#include "runtime/core/str.h"

namespace {

using WordTable = std::array<bool, 256>;

constexpr WordTable numberWordChars() {
    WordTable t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    return t;
}

// Of the digits only "1" is a word character here, deliberately: "CAT" is a whole word in "CAT2"
// but not in "CAT1", as the searches have always found it. Changing it changes search results.
constexpr WordTable textWordChars() {
    WordTable t{};
    t['1'] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = 128; c <= 133; ++c) t[c] = true;
    return t;
}

constexpr WordTable kNumberWordChars = numberWordChars();
constexpr WordTable kTextWordChars = textWordChars();

unsigned char code(char c) { return static_cast<unsigned char>(c); }

}  // namespace

std::int32_t AISINB(std::uint8_t wholeWord, std::string_view pattern, std::string_view text) {
    const std::size_t m = rt::LEN(pattern);
    const std::size_t n = rt::LEN(text);
    if (m == 0 || m > n) return 0;
    pattern = pattern.substr(0, m);

    // Horspool's skip: how far the text may move under the pattern, given the text character now
    // under the pattern's last one.
    std::size_t shift[256];
    for (std::size_t& s : shift) s = m;
    for (std::size_t i = 0; i + 1 < m; ++i) shift[code(pattern[i])] = m - 1 - i;

    const WordTable& word = rt::NUMERIC(pattern) ? kNumberWordChars : kTextWordChars;
    const char last = pattern[m - 1];

    // p is the 0-based text index under the pattern's last character.
    for (std::size_t p = m - 1; p < n; p += shift[code(text[p])]) {
        if (text[p] != last || text.compare(p + 1 - m, m, pattern) != 0) continue;
        if (!wholeWord) return static_cast<std::int32_t>(p + 2 - m);
        const std::size_t s = p + 1 - m;
        const bool wordBefore = s > 0 && word[code(text[s - 1])];
        const bool wordAfter = p + 1 < n && word[code(text[p + 1])];
        if (!wordBefore && !wordAfter) return static_cast<std::int32_t>(s + 1);
    }
    return 0;
}

const std::array<bool, 256>& qy::tables::wordCharacters(std::string_view pattern) {
    return rt::NUMERIC(pattern.substr(0, rt::LEN(pattern))) ? kNumberWordChars : kTextWordChars;
}
