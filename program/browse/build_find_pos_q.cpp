// BuildFindPosQ: the standard search's hits in the browse's loaded text.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

#include "program/browse/standard_search.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/str.h"

namespace {

using WordTable = std::array<bool, 256>;

// The whole-word tables of AISINB, so that the browse marks exactly what the walk found.
constexpr WordTable numberWordChars() {
    WordTable t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    return t;
}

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

constexpr std::size_t kTextChars = 64'000;

unsigned char code(char c) { return static_cast<unsigned char>(c); }

}  // namespace

std::int32_t BuildFindPosQ(WordPosQueue& hits, std::string_view searchText, std::string_view text) {
    hits.free();
    const std::size_t m = rt::LEN(searchText);
    const std::size_t n = rt::LEN(text.substr(0, std::min(text.size(), kTextChars)));
    if (m == 0 || m > n) return 0;

    // The walk compared upper-case copies; so does the marking, of the pattern too, whatever state
    // the caller's copy of it is in.
    const auto& upper = rt::cp1252::upperTable();
    char pattern[20];
    std::memcpy(pattern, searchText.data(), m);
    std::unique_ptr<char[]> folded;
    const char* t = text.data();
    if (!Find.MatchCase) {
        for (std::size_t i = 0; i < m; ++i) pattern[i] = static_cast<char>(upper[code(pattern[i])]);
        folded = std::make_unique<char[]>(n);
        for (std::size_t i = 0; i < n; ++i) folded[i] = static_cast<char>(upper[code(t[i])]);
        t = folded.get();
    }

    std::size_t shift[256];
    for (std::size_t& s : shift) s = m;
    for (std::size_t i = 0; i + 1 < m; ++i) shift[code(pattern[i])] = m - 1 - i;
    const WordTable& word = rt::NUMERIC(std::string_view(pattern, m)) ? kNumberWordChars : kTextWordChars;
    const char last = pattern[m - 1];

    // k is the 0-based text index under the pattern's last character; a match may overlap the
    // one before it, as the window moves by the skip and not by the pattern's length.
    for (std::size_t k = m - 1; k < n; k += shift[code(t[k])]) {
        if (t[k] != last || std::memcmp(t + k + 1 - m, pattern, m) != 0) continue;
        const std::size_t s = k + 1 - m;
        if (Find.WholeWord) {
            const bool wordBefore = s > 0 && word[code(t[s - 1])];
            const bool wordAfter = k + 1 < n && word[code(t[k + 1])];
            if (wordBefore || wordAfter) continue;
        }
        hits.buf.STARTPOS = static_cast<std::int32_t>(s + 1);
        hits.buf.ENDPOS = static_cast<std::int32_t>(k + 1);
        hits.add();
    }
    return static_cast<std::int32_t>(hits.records());
}
