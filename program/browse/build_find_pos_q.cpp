// The standard search's comparison (FindMatcher), and BuildFindPosQ: its hits in the browse's
// loaded text.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "library/tables/text_search.h"
#include "program/browse/standard_search.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/str.h"

namespace {

constexpr std::size_t kTextChars = 64'000;

unsigned char code(char c) { return static_cast<unsigned char>(c); }

}  // namespace

namespace qy::browse {

FindMatcher::FindMatcher(std::string_view searchText, bool matchCase, bool wholeWord)
    : matchCase_(matchCase), wholeWord_(wholeWord) {
    m_ = std::min(rt::unpaddedLength(searchText), sizeof pattern_);
    const auto& upper = rt::cp1252::upperTable();
    for (int c = 0; c < 256; ++c) fold_[c] = matchCase ? static_cast<unsigned char>(c) : upper[c];
    for (std::size_t i = 0; i < m_; ++i) pattern_[i] = static_cast<char>(fold_[code(searchText[i])]);
    word_ = qy::tables::wordCharacters(std::string_view(pattern_, m_)).data();
    // Horspool's skip, by the (folded) text character under the pattern's last one; a character
    // whose upper case is another one's (the pairs of the code page) skips as it does.
    for (auto& s : shift_) s = static_cast<std::uint8_t>(m_);
    for (std::size_t i = 0; i + 1 < m_; ++i)
        shift_[code(pattern_[i])] = static_cast<std::uint8_t>(m_ - 1 - i);
    for (int c = 0; c < 256; ++c) {
        shift_[c] = shift_[fold_[c]];
        // 0 where the pattern's last character lies: the skip stops there to compare.
        skip_[c] = m_ > 0 && fold_[c] == code(pattern_[m_ - 1]) ? 0 : shift_[c];
    }
    // The characters that compare as the pattern's first and last: two at most for the blocks.
    if (m_ == 0) return;
    std::size_t firsts = 0, lasts = 0;
    for (int c = 0; c < 256; ++c) {
        if (fold_[c] == code(pattern_[0])) {
            if (firsts < 2) firstAs_[firsts] = static_cast<unsigned char>(c);
            ++firsts;
        }
        if (fold_[c] == code(pattern_[m_ - 1])) {
            if (lasts < 2) lastAs_[lasts] = static_cast<unsigned char>(c);
            ++lasts;
        }
    }
    if (firsts == 1) firstAs_[1] = firstAs_[0];
    if (lasts == 1) lastAs_[1] = lastAs_[0];
    blocks_ = firsts <= 2 && lasts <= 2;
}

bool FindMatcher::hitAt(const unsigned char* t, std::size_t n, std::size_t s) const {
    for (std::size_t i = 0; i < m_; ++i)
        if (fold_[t[s + i]] != code(pattern_[i])) return false;
    return !(wholeWord_ && ((s > 0 && word_[fold_[t[s - 1]]]) || (s + m_ < n && word_[fold_[t[s + m_]]])));
}

std::size_t FindMatcher::find(const char* text, std::size_t n, std::size_t from) const {
    if (m_ == 0 || m_ > n || from > n - m_) return std::string_view::npos;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    std::size_t s = from;
#if defined(__SSE2__)
    // Sixteen places at a time: those where both the first and the last character agree are
    // compared whole, in order.
    if (blocks_) {
        const auto all = [](unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); };
        const __m128i f0 = all(firstAs_[0]), f1 = all(firstAs_[1]), l0 = all(lastAs_[0]),
                      l1 = all(lastAs_[1]);
        for (; s + m_ - 1 + 16 <= n; s += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + s));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + s + m_ - 1));
            const __m128i both = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1)),
                                               _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1)));
            for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(both)); mask != 0; mask &= mask - 1) {
                const std::size_t at = s + static_cast<std::size_t>(std::countr_zero(mask));
                if (hitAt(t, n, at)) return at;
            }
        }
        if (s > n - m_) return std::string_view::npos;
    }
#endif
    // Horspool's walk over what is left.
    std::size_t k = s + m_ - 1;
    for (;;) {
        // Three skips between the tests of the end, each at most m_ and none past a candidate.
        while (k + 3 * m_ < n) {
            k += skip_[t[k]];
            k += skip_[t[k]];
            k += skip_[t[k]];
            if (skip_[t[k]] == 0) break;
        }
        while (k < n && skip_[t[k]] != 0) k += skip_[t[k]];
        if (k >= n) return std::string_view::npos;
        if (hitAt(t, n, k + 1 - m_)) return k + 1 - m_;
        k += shift_[t[k]];
    }
}

}  // namespace qy::browse

std::int32_t BuildFindPosQ(WordPosQueue& hits, std::string_view searchText, std::string_view text) {
    hits.free();
    const std::size_t n = rt::unpaddedLength(text.substr(0, std::min(text.size(), kTextChars)));
    const qy::browse::FindMatcher matcher(searchText, Find.MatchCase != 0, Find.WholeWord != 0);
    // Every occurrence, overlapping ones too: Horspool's skip never passes one over.
    for (std::size_t s = matcher.find(text.data(), n); s != std::string_view::npos;
         s = matcher.find(text.data(), n, s + 1)) {
        hits.buf.STARTPOS = static_cast<std::int32_t>(s + 1);
        hits.buf.ENDPOS = static_cast<std::int32_t>(s + matcher.length());
        hits.add();
    }
    return static_cast<std::int32_t>(hits.records());
}
