// The standard search's hit positions in a loaded text, one table of cases.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "program/browse/standard_search.h"

namespace {

using Hits = std::vector<std::pair<int, int>>;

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
    text.replace(64'003, 3, "END");
    EXPECT_TRUE(build("END", text, 0, 0).empty());
}

}  // namespace
