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
    for (std::size_t i = 0; i < m_; ++i)
        pattern_[i] = matchCase ? searchText[i] : static_cast<char>(upper[code(searchText[i])]);
    word_ = qy::tables::wordCharacters(std::string_view(pattern_, m_)).data();
    // Horspool's skip, by the (folded) text character under the pattern's last one.
    for (std::size_t& s : shift_) s = m_;
    for (std::size_t i = 0; i + 1 < m_; ++i) shift_[code(pattern_[i])] = m_ - 1 - i;
    if (!matchCase)
        // A character whose upper case is another one's (the pairs of the code page) skips as it does.
        for (int c = 0; c < 256; ++c) shift_[c] = shift_[upper[c]];
}

std::size_t FindMatcher::find(const char* text, std::size_t n, std::size_t from) const {
    if (m_ == 0 || m_ > n) return std::string_view::npos;
    const auto& upper = rt::cp1252::upperTable();
    const auto at = [&](std::size_t i) { return matchCase_ ? code(text[i]) : upper[code(text[i])]; };
    const unsigned char last = code(pattern_[m_ - 1]);
    for (std::size_t k = from + m_ - 1; k < n; k += shift_[code(text[k])]) {
        if (at(k) != last) continue;
        std::size_t i = 1;
        while (i < m_ && at(k - i) == code(pattern_[m_ - 1 - i])) ++i;
        if (i < m_) continue;
        const std::size_t s = k + 1 - m_;
        if (wholeWord_ && ((s > 0 && word_[at(s - 1)]) || (k + 1 < n && word_[at(k + 1)]))) continue;
        return s;
    }
    return std::string_view::npos;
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
