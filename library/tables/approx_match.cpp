#include <algorithm>
#include <cstddef>
#include <utility>

#include "library/tables/text_search.h"

// Sellers' dynamic programming: the edit distance of the pattern against the best substring that
// ends at the current text position, one column per text character, with a free start (row 0 is
// 0 everywhere). Beside each cost the column keeps, as an offset from its text position, where the
// match behind that cost started, so that the first acceptable end gives the start without a
// second pass.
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
    while (n > 0 && text[n - 1] == ' ') --n;
    if (n == 0 || n < m) return 0;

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
