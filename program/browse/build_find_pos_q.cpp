// The standard search's comparison (FindMatcher), and BuildFindPosQ: its hits in the browse's
// loaded text.

#include <algorithm>
#include <cstddef>
#include <cstring>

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
}

std::size_t FindMatcher::find(const char* text, std::size_t n, std::size_t from) const {
    if (m_ == 0 || m_ > n || from > n - m_) return std::string_view::npos;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    std::size_t k = from + m_ - 1;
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
        // The last characters agree; the others from the end.
        std::size_t i = 1;
        while (i < m_ && fold_[t[k - i]] == code(pattern_[m_ - 1 - i])) ++i;
        const std::size_t s = k + 1 - m_;
        if (i == m_ &&
            !(wholeWord_ && ((s > 0 && word_[fold_[t[s - 1]]]) || (k + 1 < n && word_[fold_[t[k + 1]]]))))
            return s;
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
