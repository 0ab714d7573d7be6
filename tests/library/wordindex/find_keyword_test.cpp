// The keyword scan over word lists the record driver wrote, and its two matchers.

#include "library/wordindex/find_keyword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "runtime/headless/headless.h"
#include "tests/library/wordindex/word_list_support.h"

namespace {

using namespace qy::wordindex;
using wordindextest::WordListTest;

TEST(PatternScanTest, FindsThePatternUnderItsWordRule) {
    struct Case {
        const char* pattern;
        const char* text;
        std::uint8_t flag;
        std::int32_t at;
    };
    const Case cases[] = {
        {"AB", "XXAB   ", 0, 3},   {"AB", "ABX    ", ' ', 0}, {"AB", "AB     ", ' ', 1},
        {"A?C", "ZZABC  ", 0, 3},  {"AB", "ABAB   ", 1, 3},   {"AB", "ABX    ", 1, 0},
        {"ABC", "AB     ", 0, 0},  {"AB", "       ", 0, 0},   {"??", "Q      ", 0, 0},
        {"??", "QR     ", ' ', 1}, {"BA", "ABAB   ", 0, 2},   {"X", "ABX", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in [" + c.text + "]");
        EXPECT_EQ(PatternScan(c.pattern, c.text, c.flag), c.at);
    }
}

// A code is the first letter and the digits of the later consonants, neither padded nor cut to a
// fixed length: S53 has two digits, P1236 four. A word with a digit in it gives an empty code.
TEST(SoundexTest, CodesAndTheScan) {
    EXPECT_EQ(SoundexCode("SMITH"), "S53");
    EXPECT_EQ(SoundexCode("ROBERT"), "R163");
    EXPECT_EQ(SoundexCode("PFISTER"), "P1236");
    EXPECT_EQ(SoundexCode("A1"), "");
    std::uint8_t upper[256];
    // The scan compares through this table, which is why "smith" in lower case matches; bytes
    // outside a to z map to themselves.
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    // The code has to match only the beginning of a word's code, so SMITHSON passes, and the word
    // may stand later in the text.
    for (const char* yes : {"SMITH", "SMITHSON", "SMYTHE", "smith", "THE SMITH"})
        EXPECT_NE(SoundexScan("S53", yes, upper), 0) << yes;
    // SM ends before the 3 is reached, and in ASMITH the S does not begin a word.
    for (const char* no : {"SALT", "SM", "ASMITH", "", "SSMITH-"})
        EXPECT_EQ(SoundexScan("S53", no, upper), 0) << no;
    EXPECT_EQ(SoundexScan("S53", "THE SMITH", upper), 5);
}

// Writes a word list with the record driver, then runs KeywordScan on the file itself, so these
// tests also depend on the layout the driver writes.
class FindKeywordTest : public WordListTest {
  protected:
    void SetUp() override {
        WordListTest::SetUp();
        useDatabase(1, 1, 2);
    }
    // The words the scan finds, in the order found.
    std::vector<std::string> scan(std::uint8_t mode, const std::string& text, bool whole = false,
                                  std::int32_t degree = 0) {
        DatFileDesc desc;
        rt::Queue<DatFieldQRow> fields;
        // The bracketed texts keep a scan that could not start apart from one that found nothing.
        if (!describe(desc, fields)) return {"<no header>"};
        rt::Queue<HitPtrQRow> hits;
        KeywordScan s(hits, desc, fields[1], {mode, degree, whole, 0, text});
        if (!s.open()) return {"<not opened>"};
        while (!s.step()) {
        }
        std::vector<std::string> out;
        // HITPTR is a record number counted from 1, so words_ must hold the words in the order
        // they were written. A number past the list makes at() throw.
        for (std::size_t i = 1; i <= hits.records(); ++i) out.push_back(words_.at(hits[i].HITPTR - 1));
        return out;
    }
    void words(std::vector<std::string> w) {
        words_ = w;
        addWords(w);
    }
    std::vector<std::string> words_;
};

using Words = std::vector<std::string>;

TEST_F(FindKeywordTest, ModesAndWildcards) {
    words({"ABLE", "CAB", "ACROBAT", "AB", "BAB", "SMITH", "SMITHSON", "SMYTHE", "SALT", "TAB", "ABBA"});
    struct Case {
        std::uint8_t mode;
        const char* text;
        bool whole;
        std::int32_t degree;
        Words found;
    };
    // Mode 4 matches at the beginning, 3 anywhere, 1 by Soundex code and 2 approximately within
    // the degree; an unknown mode such as 9 finds nothing. A star ties the rest of the pattern to
    // the word's ends: A*B takes ACROBAT but not CAB, and *AB as a whole word takes CAB but not
    // ABLE. Hits come in record order, not by alphabet.
    const Case cases[] = {
        {4, "AB", false, 0, {"ABLE", "AB", "ABBA"}},
        {4, "AB", true, 0, {"AB"}},
        {3, "AB", false, 0, {"ABLE", "CAB", "AB", "BAB", "TAB", "ABBA"}},
        {3, "AB", true, 0, {"AB"}},
        {3, "AB*", true, 0, {"ABLE", "AB", "ABBA"}},
        {3, "*AB", true, 0, {"CAB", "AB", "BAB", "TAB"}},
        {3, "A*B", false, 0, {"ABLE", "ACROBAT", "AB", "ABBA"}},
        {4, "?AB", false, 0, {"CAB", "BAB", "TAB"}},
        {3, "?B", true, 0, {"AB"}},
        {1, "S53", false, 0, {"SMITH", "SMITHSON", "SMYTHE"}},
        {2, "SMITH", true, 1, {"SMITH"}},
        {2, "SMITH", false, 1, {"SMITH", "SMITHSON", "SMYTHE"}},
        {9, "AB", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.text + (c.whole ? " whole" : ""));
        EXPECT_EQ(scan(c.mode, c.text, c.whole, c.degree), c.found);
    }
}

// ALPS is record 3 and must stay so after record 2 is deleted. Were the deleted slot not counted,
// the hit would be 2 and read back as ALPINE.
TEST_F(FindKeywordTest, DeletedSlotsKeepTheLaterNumbers) {
    words({"ALPHA", "ALPINE", "ALPS"});
    deleteWord("ALPINE");
    EXPECT_EQ(scan(4, "ALP"), (Words{"ALPHA", "ALPS"}));
}

TEST_F(FindKeywordTest, HostileTextsEndWithoutACrash) {
    words({"ALPHA", "BETA"});
    std::string stars;
    for (int i = 0; i < 120; ++i) stars += "A*";
    // The 240 characters of A* pairs are filled up with A to 256, a pattern with 120 stars that
    // neither short word can match.
    stars.resize(256, 'A');
    EXPECT_EQ(scan(3, stars), Words{});
    EXPECT_EQ(scan(3, "?"), (Words{"ALPHA", "BETA"}));
    EXPECT_EQ(scan(3, "?", true), Words{});
    // The degree is larger than the text, so the test fixes no exact result, just that no more
    // hits come than there are words.
    EXPECT_LE(scan(2, "AL", false, 5).size(), 2u);
    EXPECT_EQ(scan(1, "1-"), Words{});
}

TEST_F(FindKeywordTest, AnEmptyListGivesItsBox) {
    words({});
    EXPECT_EQ(scan(4, "AB"), Words{"<not opened>"});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Abort");
    EXPECT_EQ(boxes()[0].box.text, "This database is not indexed.\r\nUnable to allocate memory for Search.");
}

TEST_F(FindKeywordTest, AShortAllocationScansInSmallerBlocks) {
    // Four and five records read in blocks of two: the last block is empty, then holds one.
    for (std::size_t count : {4u, 5u}) {
        SCOPED_TRACE(count);
        useDatabase(static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(count), 2,
                    "Blocks" + std::to_string(count));
        Words w{"AA", "AB", "AC", "AD", "AE"};
        w.resize(count);
        words(w);
        DatFileDesc desc;
        rt::Queue<DatFieldQRow> fields;
        ASSERT_TRUE(describe(desc, fields));
        rt::Queue<HitPtrQRow> hits;
        std::vector<void*> held;
        // The allocator refuses more than two records at a time, which forces open() to come down
        // to a smaller block.
        KeywordScan s(hits, desc, fields[1], {4, 0, false, 0, "A"}, [&](std::size_t n) -> void* {
            if (n > 2u * desc.RECLEN) return nullptr;
            held.push_back(std::malloc(n));
            return held.back();
        });
        ASSERT_TRUE(s.open());
        EXPECT_EQ(s.blockSize(), 2u * desc.RECLEN);
        // Counting starts at 1 because the call that returns true ends the loop without being
        // counted. Five records take the blocks 1-2, 3-4 and 5.
        int steps = 1;
        while (!s.step()) ++steps;
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(hits.records(), count);
        // The last hit carries the record number in the whole file, so numbering must run on
        // across blocks.
        EXPECT_EQ(hits[hits.records()].HITPTR, static_cast<std::int32_t>(count));
        EXPECT_EQ(s.percent(), 100);
        // The test owns the memory its allocator handed out and frees it after the last step.
        for (void* p : held) std::free(p);
    }
}

TEST_F(FindKeywordTest, TheWindowScansAndCancels) {
    words({"ALPHA", "ALPINE"});
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
    ASSERT_TRUE(describe(desc, fields));
    rt::Queue<HitPtrQRow> hits;
    EXPECT_EQ(FindKeyword(hits, desc, fields, {4, 0, false, 0, "ALP"}), 1);
    EXPECT_EQ(GlobalResponse, 1);
    EXPECT_EQ(hits.records(), 2u);

    rt::Queue<DatFieldQRow> none;
    // Without a field to search the call returns 0 and sets GlobalResponse to 2, against 1 and 1
    // for a completed scan.
    EXPECT_EQ(FindKeyword(hits, desc, none, {4, 0, false, 0, "ALP"}), 0);
    EXPECT_EQ(GlobalResponse, 2);
}

}  // namespace
