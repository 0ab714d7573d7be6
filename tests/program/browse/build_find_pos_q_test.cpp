// The standard search's hit positions in a loaded text, one table of cases.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "library/tables/text_search.h"
#include "program/browse/standard_search.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/str.h"

namespace {

using Hits = std::vector<std::pair<int, int>>;

// BuildFindPosQ takes the pattern and the text as arguments but its case and word options from the
// global Find. They are therefore set just before the call, and Find goes back to its defaults
// afterwards so that no option of one case reaches the next.
Hits build(const std::string& pattern, const std::string& text, std::uint8_t matchCase, std::uint8_t word,
           std::int32_t* count = nullptr) {
    Find.MatchCase = matchCase;
    Find.WholeWord = word;
    WordPosQueue q;
    const std::int32_t n = BuildFindPosQ(q, pattern, text);
    if (count) *count = n;
    Hits out;
    for (std::size_t r = 1; r <= q.records(); ++r) out.emplace_back(q[r].STARTPOS, q[r].ENDPOS);
    q.free();
    Find = FindGlobals{};
    return out;
}

TEST(BuildFindPosQTest, MarksEveryOccurrenceAsTheWalkFoundIt) {
    // Hits are pairs of first and last position, both counted from 1 and both inside the hit. In
    // the first case "AA" in "AAA" gives {1, 2} and {2, 3}: after a hit the search goes on one
    // character further, not behind the hit.
    const struct {
        const char* name;
        std::string pattern, text;
        std::uint8_t matchCase, word;
        Hits hits;
    } cases[] = {
        {"overlapping", "AA", "AAA", 0, 0, {{1, 2}, {2, 3}}},
        {"case off folds the text", "ABC", "abc Abc ABC", 0, 0, {{1, 3}, {5, 7}, {9, 11}}},
        {"case off folds a lower-case pattern too", "abc", "xABCx", 0, 0, {{2, 4}}},
        {"case on", "abc", "abc Abc ABC", 1, 0, {{1, 3}}},
        {"code page 1252 folding", "\xC9T\xC9", "un \xE9t\xE9 chaud", 0, 0, {{4, 6}}},
        {"word: inside longer words nothing", "CAT", "CONCATENATE CATS", 0, 1, {}},
        {"word: before a full stop, at both ends", "CAT", "cat and a cat.", 0, 1, {{1, 3}, {11, 13}}},
        {"word: the digit 1 is a word character of text", "AB", "1ab 2ab", 0, 1, {{6, 7}}},
        {"word: only digits count for a number", "12", "3124 a12b", 0, 1, {{7, 8}}},
        {"word: a signed decimal is a number", "-1.5", "x-1.5y 2-1.5", 0, 1, {{2, 5}}},
        {"word off: inside words", "CAT", "CONCATENATE", 0, 0, {{4, 6}}},
        {"empty search text", "", "anything", 0, 0, {}},
        {"blank search text", "    ", "a    b", 0, 0, {}},
        {"text shorter than the pattern", "LONGER", "LONG", 0, 0, {}},
        {"trailing blanks of the pattern do not count", "AB  ", "AB AB", 0, 0, {{1, 2}, {4, 5}}},
        {"a typed bracket", "(", "f(x) (y)", 0, 0, {{2, 2}, {6, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build(c.pattern, c.text, c.matchCase, c.word), c.hits);
    }
}

TEST(BuildFindPosQTest, HitsBeyond32767AreCountedAndPlaced) {
    // A text of 64,000 characters without a blank, a hit every 1,000 of them.
    std::string text(64'000, 'x');
    // Index 999 is position 1,000, since positions count from 1. The last hit lands on index
    // 63,999, the final character, which makes 64 hits in all.
    for (std::size_t p = 999; p < text.size(); p += 1000) text[p] = 'Q';
    std::int32_t count = 0;
    const Hits hits = build("Q", text, 1, 0, &count);
    ASSERT_EQ(count, 64);
    EXPECT_EQ(hits.back(), (std::pair<int, int>{64'000, 64'000}));
    EXPECT_EQ(hits[40], (std::pair<int, int>{41'000, 41'000}));

    // More hits than a SHORT holds.
    const std::string many(64'000, 'Z');
    EXPECT_EQ(build("Z", many, 0, 0, &count).size(), 64'000u);
    EXPECT_EQ(count, 64'000);
}

TEST(BuildFindPosQTest, TextBeyondTheMemoIsNotSearched) {
    std::string text(64'010, 'x');
    // END fills positions 64,004 to 64,006 and lies wholly inside the string, so a search of the
    // whole string would find it.
    text.replace(64'003, 3, "END");
    EXPECT_TRUE(build("END", text, 0, 0).empty());
}

// The comparison finds, from every start, the first place where a plain character by character
// comparison finds the search text: in texts long enough for its blocks of sixteen places, hits
// at their edges and at the text's end, and letters of both cases of the code page.
TEST(FindMatcherTest, FindsWhatAPlainComparisonFinds) {
    const std::string alphabet = "aAbB 1.\x8A\x9A\xFF\x9F\xE9\xC9";
    // A fixed seed repeats the same patterns and texts on each run, so the round number in a
    // failure message is enough to find the case again.
    std::minstd_rand r(7);
    const auto pick = [&](std::size_t n, bool anyByte) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += anyByte ? static_cast<char>(1 + r() % 255) : alphabet[r() % alphabet.size()];
        return s;
    };
    const auto& upper = rt::cp1252::upperTable();
    for (int round = 0; round < 3000; ++round) {
        const bool anyByte = round % 10 == 9;
        const std::string pattern = pick(1 + r() % 5, anyByte);
        // Lengths run from 0 to 89: empty texts, texts shorter than the pattern, and texts with up
        // to five full blocks of sixteen.
        const std::string text = pick(r() % 90, anyByte);
        const bool matchCase = r() % 2, word = r() % 2;
        const qy::browse::FindMatcher matcher(pattern, matchCase, word);
        const auto fold = [&](char c) {
            return matchCase ? static_cast<unsigned char>(c) : upper[static_cast<unsigned char>(c)];
        };
        std::string folded;
        for (char c : pattern) folded += static_cast<char>(fold(c));
        // Trailing blanks are left out of m. If nothing remains, the loop below is not entered and
        // the expected answer is npos.
        const std::size_t m = rt::unpaddedLength(pattern), n = text.size();
        const auto& wordChar = qy::tables::wordCharacters(std::string_view(folded).substr(0, m));
        const auto plain = [&](std::size_t from) {
            for (std::size_t s = from; m > 0 && s + m <= n; ++s) {
                std::size_t i = 0;
                while (i < m && fold(text[s + i]) == static_cast<unsigned char>(folded[i])) ++i;
                if (i < m) continue;
                // A neighbour exists only when s > 0 on the left or s + m < n on the right, so a
                // hit at either end of the text counts as bounded there. A hit inside a word moves
                // the start on by one instead of ending the search.
                if (word &&
                    ((s > 0 && wordChar[fold(text[s - 1])]) || (s + m < n && wordChar[fold(text[s + m])])))
                    continue;
                return s;
            }
            return std::string_view::npos;
        };
        // The start n, just past the last character, is tried too; no pattern fits there and both
        // sides must report npos.
        for (std::size_t from = 0; from <= n; ++from) {
            ASSERT_EQ(matcher.find(text.data(), n, from), plain(from))
                << "round " << round << " from " << from << " case " << matchCase << " word " << word;
        }
    }
}

}  // namespace
