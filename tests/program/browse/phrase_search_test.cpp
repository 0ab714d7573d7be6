// Phrase positions: the runs of a phrase's words in a text, with the text cut into words by the
// word index's character tables.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/tables/settings.h"
#include "program/browse/browse.h"

namespace {

using Hits = std::vector<std::pair<int, int>>;

class PhraseSearchTest : public ::testing::Test {
  protected:
    // Tables of the kind the word index ships: words start at letters and digits, blanks,
    // controls and most punctuation end them, a full stop stays inside a word ("e.g") but is
    // trimmed from its end, as a comma is.
    void SetUp() override {
        for (int c = 0; c < 256; ++c) {
            const bool letterOrDigit = std::isalnum(c) || c >= 192;
            StartWordHash[c] = letterOrDigit ? 0 : 1;
            InWordHash[c] = c <= ' ' || std::strchr(",;:!?()\"", c) ? 1 : 0;
            EndWordHash[c] = c == '.' || c == ',' || c == '-' ? 1 : 0;
        }
    }
    static Hits find(const std::string& text, std::vector<std::string> words,
                     std::size_t length = std::string::npos) {
        PhraseWordQueue phrase;
        for (const std::string& w : words) {
            phrase.buf.WSWORD = w;
            phrase.buf.FILTERED = 0;
            phrase.add();
        }
        WordPosQueue hits;
        hits.buf = {99, 99};
        hits.add();  // emptied first
        // A text exactly as long as it is: nothing after its end is read.
        const std::vector<char> bytes(text.begin(), text.end());
        PhraseSearch(hits, bytes.data(), length == std::string::npos ? bytes.size() : length, phrase);
        Hits out;
        for (std::size_t r = 1; r <= hits.records(); ++r) out.emplace_back(hits[r].STARTPOS, hits[r].ENDPOS);
        return out;
    }
};

TEST_F(PhraseSearchTest, FindsTheRunsOfThePhrasesWords) {
    const std::string longWord(41, 'A');
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> phrase;
        Hits hits;
        std::size_t length = std::string::npos;
    } cases[] = {
        {"a full stop after the phrase", "in New York.", {"NEW", "YORK"}, {{4, 11}}},
        {"two blanks between", "New  York", {"NEW", "YORK"}, {{1, 9}}},
        {"a line break between", "New\r\nYork city", {"NEW", "YORK"}, {{1, 9}}},
        {"punctuation between", "New, York", {"NEW", "YORK"}, {{1, 9}}},
        {"two full stops cut the word", "word.. next", {"WORD"}, {{1, 4}}},
        {"one full stop is trimmed", "the word. next", {"WORD"}, {{5, 8}}},
        {"one word marks every occurrence", "rose, Rose and ROSE", {"ROSE"}, {{1, 4}, {7, 10}, {16, 19}}},
        {"occurrences do not overlap", "new york york new york", {"NEW", "YORK"}, {{1, 8}, {15, 22}}},
        {"the breaking word may begin the phrase", "new new york", {"NEW", "YORK"}, {{5, 12}}},
        {"a part of the phrase is not enough", "new jersey", {"NEW", "YORK"}, {}},
        {"a word of 41 characters equals none", longWord + " x", {std::string(40, 'A')}, {}},
        {"a word of 40 characters", std::string(40, 'a'), {std::string(40, 'A')}, {{1, 40}}},
        {"one character", "a", {"A"}, {{1, 1}}},
        {"accented letters fold",
         "\xDC"
         "ber alles",
         {"\xDC"
          "BER"},
         {{1, 4}}},
        {"an empty text", "", {"NEW"}, {}},
        {"an empty phrase", "new york", {}, {}},
        {"only the length given counts", "new york", {"NEW", "YORK"}, {}, 3},
        {"... a word cut by it", "new york", {"YO"}, {{5, 6}}, 6},
        {"trailing blanks do not count", "york   ", {"YORK"}, {{1, 4}}},
        {"nothing but separators", " ,.;  --", {"NEW"}, {}},
        {"NUL bytes and lone CR and LF", std::string("x\0new\ryork\nz", 13), {"NEW", "YORK"}, {{3, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find(c.text, c.phrase, c.length), c.hits);
    }
}

}  // namespace
