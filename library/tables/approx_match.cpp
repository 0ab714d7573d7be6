#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "library/tables/text_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sellers' dynamic programming: the edit distance of the pattern against the best substring that
// ends at the current text position, one column per text character, with a free start (row 0 is
// 0 everywhere). Beside each cost the column keeps, as an offset from its text position, where the
// match behind that cost started, so that the first acceptable end gives the start without a
// second pass. Serves the patterns too long for one machine word.
std::int32_t sellers(std::string_view pattern, std::size_t m, std::string_view text, std::size_t n,
                     std::uint8_t endLimit, std::uint8_t caseFlag, std::int32_t maxErrors,
                     ApproxMatchWork& work, const std::uint8_t (&translate)[256]) {
    std::int32_t* d = work.cost;
    std::int32_t* dNew = work.nextCost;
    std::int32_t* s = work.start;
    std::int32_t* sNew = work.nextStart;
    std::int32_t* p = work.pattern;
    for (std::size_t i = 0; i <= m; ++i) {
        d[i] = static_cast<std::int32_t>(i);
        s[i] = 1;
        if (i > 0) p[i] = static_cast<unsigned char>(pattern[i - 1]);
    }

    for (std::size_t j = 0; j < n; ++j) {
        std::int32_t c = static_cast<unsigned char>(text[j]);
        if (caseFlag == 0) c = translate[c];

        dNew[0] = 0;
        for (std::size_t i = 1; i <= m; ++i) {
            dNew[i] = std::min({d[i - 1] + (p[i] == c ? 0 : 1), d[i] + 1, dNew[i - 1] + 1});
        }
        // Where several moves give the least cost, this order of preference decides which start is
        // reported.
        sNew[1] = 0;
        for (std::size_t i = 2; i <= m; ++i) {
            if (d[i - 1] < dNew[i]) {
                sNew[i] = s[i - 1] - 1;
            } else if (dNew[i - 1] < dNew[i]) {
                sNew[i] = sNew[i - 1];
            } else if (d[i] < dNew[i]) {
                sNew[i] = s[i] - 1;
            } else {
                sNew[i] = s[i - 1] - 1;
            }
        }

        if (dNew[m] <= maxErrors &&
            (endLimit == 0 || j + 1 == n || static_cast<unsigned char>(text[j + 1]) < endLimit)) {
            return static_cast<std::int32_t>(j + 1) + sNew[m];
        }
        std::swap(d, dNew);
        std::swap(s, sNew);
    }
    return 0;
}

// The same costs, a column at a time in one machine word (Myers' bit-vector form): bit i-1 of
// `up` / `down` says that row i's cost is one above / below row i-1's in the column, and of
// `right` / `left` that it is one above / below its cost in the column before. The first
// acceptable end is found from the last row's running cost; its start is then traced back
// through the kept columns with the preference of the table above, each cost of the trace one
// step from the last. A match's path spans at most 2m columns (each column it moves along
// without a row costs one error, and no cost exceeds m), so the last 256 columns are all a trace
// can reach.
struct Column {
    std::uint64_t up, down, right, left;
};
constexpr std::size_t kKeptColumns = 256;
constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;

// For each character, the pattern positions that hold it (bit i-1: position i). With SSE2 the
// bits come from comparing the character with the whole pattern at once, which costs less than
// clearing and filling a table of 256 entries for every text.
class PatternBits {
  public:
    explicit PatternBits(std::string_view pattern)
        : rows_(pattern.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << pattern.size()) - 1) {
#if defined(__SSE2__)
        char bytes[64] = {};
        std::memcpy(bytes, pattern.data(), pattern.size());
        parts_ = (pattern.size() + 15) / 16;
        for (std::size_t p = 0; p < parts_; ++p)
            part_[p] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * p));
#else
        std::memset(table_, 0, sizeof table_);
        for (std::size_t i = 0; i < pattern.size(); ++i)
            table_[static_cast<unsigned char>(pattern[i])] |= std::uint64_t{1} << i;
#endif
    }
    std::uint64_t of(unsigned char c) const {
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi8(static_cast<char>(c));
        std::uint64_t bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(part_[0], v)));
        for (std::size_t p = 1; p < parts_; ++p)
            bits |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(part_[p], v)))}
                    << (16 * p);
        return bits & rows_;  // the padding behind the pattern matches nothing
#else
        return table_[c];
#endif
    }

  private:
    std::uint64_t rows_;
#if defined(__SSE2__)
    __m128i part_[4];
    std::size_t parts_ = 0;
#else
    std::uint64_t table_[256];
#endif
};

std::int32_t bitParallel(std::string_view pattern, std::size_t m, std::string_view text, std::size_t n,
                         std::uint8_t endLimit, std::uint8_t caseFlag, std::int32_t maxErrors,
                         const std::uint8_t (&translate)[256]) {
    const PatternBits equal(pattern.substr(0, m));
    const std::uint64_t last = std::uint64_t{1} << (m - 1);

    Column kept[kKeptColumns];
    std::uint64_t up = ~std::uint64_t{0}, down = 0;  // the column before the text: row i costs i
    auto score = static_cast<std::int32_t>(m);
    // Characters that are not in the pattern leave the column before the text as it is (row i
    // costs i, the last row more than the errors allowed), so a leading run of them is passed
    // over without the column arithmetic; the trace reads those columns as that one.
    std::size_t j = 0;
    if (static_cast<std::size_t>(std::max(maxErrors, 0)) < m) {
        for (; j < n; ++j) {
            unsigned char c = static_cast<unsigned char>(text[j]);
            if (caseFlag == 0) c = translate[c];
            if (equal.of(c) != 0) break;
        }
    }
    const std::size_t first = j;
    static constexpr Column kUntouched = {~std::uint64_t{0}, 0, 0, 0};
    for (;; ++j) {
        if (j == n) return 0;
        unsigned char c = static_cast<unsigned char>(text[j]);
        if (caseFlag == 0) c = translate[c];
        const std::uint64_t eq = equal.of(c);
        const std::uint64_t xv = eq | down;
        const std::uint64_t xh = (((eq & up) + up) ^ up) | eq;
        const std::uint64_t right = down | ~(xh | up);
        const std::uint64_t left = up & xh;
        if (right & last) {
            ++score;
        } else if (left & last) {
            --score;
        }
        const std::uint64_t rightBelow = right << 1, leftBelow = left << 1;
        up = leftBelow | ~(xv | rightBelow);
        down = rightBelow & xv;
        kept[j % kKeptColumns] = {up, down, right, left};
        if (score <= maxErrors &&
            (endLimit == 0 || j + 1 == n || static_cast<unsigned char>(text[j + 1]) < endLimit)) {
            break;
        }
    }

    const auto bit = [](std::uint64_t word, std::size_t row) {
        return static_cast<std::int32_t>((word >> (row - 1)) & 1);
    };
    std::size_t i = m;
    auto col = static_cast<std::ptrdiff_t>(j);
    std::int32_t here = score;
    while (i >= 2) {
        const Column& k = static_cast<std::size_t>(col) < first
                              ? kUntouched
                              : kept[static_cast<std::size_t>(col) % kKeptColumns];
        const std::int32_t above = here - bit(k.up, i) + bit(k.down, i);
        const std::int32_t before = here - bit(k.right, i) + bit(k.left, i);
        std::int32_t diagonal = before - 1;  // the column before the text, or one passed over
        if (col > static_cast<std::ptrdiff_t>(first)) {
            const Column& b = kept[static_cast<std::size_t>(col - 1) % kKeptColumns];
            diagonal = before - bit(b.up, i) + bit(b.down, i);
        }
        // The preference above, without branches: the choice follows the text and is rarely
        // predictable.
        const bool viaDiagonal = diagonal < here, viaAbove = above < here, viaBefore = before < here;
        const bool diagonalMove = viaDiagonal || (!viaAbove && !viaBefore);
        i -= static_cast<std::size_t>(diagonalMove || viaAbove);
        col -= static_cast<std::ptrdiff_t>(diagonalMove || (!viaAbove && viaBefore));
        here = diagonalMove ? diagonal : viaAbove ? above : before;
        if (col < 0) return 1;  // every start before the text counts as its first character
    }
    return static_cast<std::int32_t>(col) + 1;
}

}  // namespace

std::int32_t ApproxMatch(std::string_view pattern, std::int32_t patternLength, std::string_view text,
                         std::int32_t textLength, std::uint8_t endLimit, std::uint8_t caseFlag,
                         std::int32_t maxErrors, ApproxMatchWork& work,
                         const std::uint8_t (&translate)[256]) {
    // Lengths come from callers' buffers: never read past what the views hold, and never past the
    // 257 entries of the work area.
    if (patternLength < 2 || patternLength > 256) return 0;
    const std::size_t m = std::min(static_cast<std::size_t>(patternLength), pattern.size());
    if (m < 2) return 0;
    std::size_t n = textLength > 0 ? std::min(static_cast<std::size_t>(textLength), text.size()) : 0;
    // Word-list fields are mostly blanks: eight at a time first.
    for (std::uint64_t eight; n >= 8 && (std::memcpy(&eight, text.data() + n - 8, 8), eight == kEightBlanks);)
        n -= 8;
    while (n > 0 && text[n - 1] == ' ') --n;
    if (n == 0 || n < m) return 0;
    if (m <= 64) return bitParallel(pattern, m, text, n, endLimit, caseFlag, maxErrors, translate);
    return sellers(pattern, m, text, n, endLimit, caseFlag, maxErrors, work, translate);
}
