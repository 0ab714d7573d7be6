/*
 * Tests an exact substring search with an optional whole-word rule, an approximate search that
 * allows up to k errors, and a near-duplicate check for message texts. Both searches answer a
 * 1-based start position, with 0 for no match. Hand-written cases come first, then each search is
 * compared with a slower independent one: over every short text for the exact search, over seeded
 * random input for the approximate one. The near-duplicate tests create a real table file and work
 * through the global record buffers TXT and NHR, so rows and buffers must be filled before the
 * call that compares them.
 */
#include "library/tables/text_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables/tables.h"
#include "tests/support/scratch_dir.h"

namespace {

// Pins the whole-word rule, which depends on the pattern: a text pattern is rejected beside a
// letter, the digit 1 or codes 128-133, a numeric one beside a digit. Blanks at the end of pattern
// or text do not count.
TEST(AISINB, FindsTheFirstOccurrence) {
    struct Case {
        const char* name;
        std::uint8_t wholeWord;
        std::string_view pattern, text;
        // Positions count from 1: in CONCATENATE the pattern CAT starts at index 3, so 4 is
        // expected.
        std::int32_t expected;
    };
    // A rejected candidate must not end the search: in "CATS CAT" the hit at 1 fails because S
    // follows it, and the one at 6 is returned.
    const Case cases[] = {
        {"inside a word", 0, "CAT", "CONCATENATE", 4},
        {"inside a word is no whole word", 1, "CAT", "CONCATENATE", 0},
        {"digit 2 is no word character for a text pattern", 1, "CAT", "CAT2", 1},
        {"digit 1 is a word character for a text pattern", 1, "CAT", "CAT1", 0},
        {"1 before the pattern counts too", 1, "CAT", "1CAT", 0},
        {"letters are no word characters for a numeric pattern", 1, "12", "A12B", 2},
        {"digits are word characters for a numeric pattern", 1, "12", "312", 0},
        {"trailing blank does not make a pattern text", 1, "12 ", "A12B", 2},
        {"codes 128-133 are word characters", 1, "CAT", "CAT\x85", 0},
        {"code 134 is not", 1, "CAT", "CAT\x86", 1},
        {"accented letters above 133 are not", 1, "CAT",
         "\xC9"
         "CAT",
         2},
        {"accented pattern", 1, "CAF\xC9", "LE CAF\xC9 NOIR", 4},
        {"whole word found after a rejected one", 1, "CAT", "CATS CAT", 6},
        {"at the very start", 0, "CON", "CONCATENATE", 1},
        {"at the very end", 0, "NATE", "CONCATENATE", 8},
        {"whole word at the end before trailing blanks", 1, "CAT", "THE CAT   ", 5},
        {"pattern equals text", 1, "CAT", "CAT", 1},
        {"pattern's trailing blanks are ignored", 0, "AT  ", "CAT", 2},
        {"pattern's trailing blanks do not make it longer", 0, "CAT  ", "CAT", 1},
        {"pattern longer than text", 0, "CATS", "CAT", 0},
        {"pattern longer than text without its blanks", 0, "CAT", "CA   ", 0},
        {"empty pattern", 0, "", "CAT", 0},
        {"blank pattern", 0, "   ", "A   B", 0},
        {"empty text", 0, "CAT", "", 0},
        {"repeated characters shift by their last occurrence", 0, "AAB", "AAAB", 2},
        {"comparison is exact", 0, "cat", "CAT", 0},
    };
    // EXPECT lets the remaining cases run after a failure, and the case name tells which one
    // failed.
    for (const auto& c : cases) EXPECT_EQ(AISINB(c.wholeWord, c.pattern, c.text), c.expected) << c.name;
}

// The skip table must never jump over an occurrence: every text of up to seven characters over a
// small alphabet against patterns with repeated characters, compared with a plain search.
TEST(AISINB, AgreesWithAPlainSearchOnEveryShortText) {
    const std::string_view patterns[] = {"A", "AB", "BA", "AAB", "ABA", "ABAC", "CABA", "BBB"};
    const char alphabet[] = {'A', 'B', 'C'};
    // Length 0 gives the one empty text and length 7 gives 2187, in all 3280 texts for each
    // pattern.
    for (std::size_t length = 0; length <= 7; ++length) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < length; ++i) count *= 3;
        for (std::size_t k = 0; k < count; ++k) {
            std::string text;
            // Reads k as a base-3 number, lowest digit first, so each k below count gives a
            // different text: length 3 and k 5 have the digits 2, 1, 0 and give "CBA".
            for (std::size_t i = 0, v = k; i < length; ++i, v /= 3) text += alphabet[v % 3];
            for (const auto pattern : patterns) {
                const auto at = text.find(pattern);
                const std::int32_t expected = at == std::string::npos ? 0 : static_cast<std::int32_t>(at + 1);
                // ASSERT stops at the first difference, since one wrong shift could otherwise
                // report thousands of texts.
                ASSERT_EQ(AISINB(0, pattern, text), expected) << pattern << " in " << text;
            }
        }
    }
}

// Holds the work area and the translation table that ApproxMatch takes from its caller. The work
// area is reused by all calls within a test, so a result that depended on what an earlier call
// left there would show up as a mismatch.
class ApproxMatchTest : public ::testing::Test {
  protected:
    ApproxMatchTest() {
        // Every byte first maps to itself, so the steps below need to name just the exceptions:
        // a-z move down by 32 ('a' 97 becomes 65), and one accented letter is paired by hand.
        for (int c = 0; c < 256; ++c) upper[c] = static_cast<std::uint8_t>(c);
        for (int c = 'a'; c <= 'z'; ++c) upper[c] = static_cast<std::uint8_t>(c - 32);
        upper[0xE9] = 0xC9;
    }
    // Passes the full lengths of both views. The defaults mean no end limit and a text compared as
    // it stands.
    std::int32_t find(std::string_view pattern, std::string_view text, std::int32_t k,
                      std::uint8_t endLimit = 0, std::uint8_t caseFlag = 1) {
        return ApproxMatch(pattern, static_cast<std::int32_t>(pattern.size()), text,
                           static_cast<std::int32_t>(text.size()), endLimit, caseFlag, k, work, upper);
    }
    ApproxMatchWork work{};
    std::uint8_t upper[256];
};

TEST_F(ApproxMatchTest, FindsTheStartOfTheFirstMatch) {
    struct Case {
        const char* name;
        std::string_view pattern, text;
        std::int32_t k;
        // A nonzero endLimit accepts a match only if the byte after it is below the limit or the
        // text ends there. With caseFlag 0 the text goes through the table, the pattern never
        // does.
        std::uint8_t endLimit, caseFlag;
        std::int32_t expected;
    };
    // With limit 65 and k 1, HOUSES shows how the rules combine: the exact end at E is refused
    // because S (83) follows, then the end at S costs one extra character, has nothing after it,
    // and is accepted with start 1.
    const Case cases[] = {
        {"one substitution within k 1", "HOUSE", "MY HOUZE IS", 1, 0, 1, 4},
        {"one substitution beyond k 0", "HOUSE", "MY HOUZE IS", 0, 0, 1, 0},
        {"exact at the end", "HOUSE", "MY HOUSE", 0, 0, 1, 4},
        {"exact at the start", "MY", "MY HOUSE", 0, 0, 1, 1},
        {"substituted first character starts the match", "HOUSE", "MOUSE", 1, 0, 1, 1},
        {"missing character", "HOUSE", "A HOSE", 1, 0, 1, 3},
        {"extra character", "HOUSE", "A HOUSSE", 1, 0, 1, 3},
        {"text translated with case flag 0", "HOUSE", "my house", 0, 0, 0, 4},
        {"text not translated with case flag 1", "HOUSE", "my house", 0, 0, 1, 0},
        {"pattern never translated", "house", "HOUSE", 0, 0, 0, 0},
        {"accented byte translated", "CAF\xC9", "le caf\xE9", 0, 0, 0, 4},
        {"end limit refuses a letter after the match", "HOUSE", "HOUSES", 0, 65, 1, 0},
        {"end limit accepts a stop after the match", "HOUSE", "HOUSE.", 0, 65, 1, 1},
        {"end limit accepts a digit after the match", "HOUSE", "HOUSE4", 0, 65, 1, 1},
        {"end limit refuses an accented letter", "HOUSE", "HOUSE\xE9", 0, 65, 1, 0},
        {"end limit accepts the end before trailing blanks", "HOUSE", "HOUSE   ", 0, 65, 1, 1},
        {"end limit takes a later end with an error", "HOUSE", "HOUSES", 1, 65, 1, 1},
        {"no end limit", "HOUSE", "HOUSES", 0, 0, 1, 1},
        {"one character never matches", "H", "H", 0, 0, 1, 0},
        {"text shorter than the pattern", "HOUSE", "HOUS", 1, 0, 1, 0},
        {"blank text", "HOUSE", "          ", 5, 0, 1, 0},
        {"empty text", "HOUSE", "", 5, 0, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.pattern, c.text, c.k, c.endLimit, c.caseFlag), c.expected) << c.name;
    }
}

TEST_F(ApproxMatchTest, LengthsBoundWhatIsRead) {
    // The caller's lengths decide, but never reach past the views or the work area.
    EXPECT_EQ(ApproxMatch("HOUSE", 5, "MY HOUSE", 5, 0, 1, 0, work, upper), 0);
    // A claimed length of 64000 is cut to the 8 characters the view has; a pattern length below
    // its view's size uses just that prefix, here HOUSE of HOUSEBOAT.
    EXPECT_EQ(ApproxMatch("HOUSE", 5, "MY HOUSE", 64000, 0, 1, 0, work, upper), 4);
    EXPECT_EQ(ApproxMatch("HOUSEBOAT", 5, "MY HOUSE", 8, 0, 1, 0, work, upper), 4);
    // A pattern length of 300 is refused, not cut to the view: cut to 5 it would have found HOUSE
    // at 4.
    EXPECT_EQ(ApproxMatch("HOUSE", 300, "MY HOUSE", 8, 0, 1, 0, work, upper), 0);
    EXPECT_EQ(ApproxMatch("HOUSE", 5, "MY HOUSE", -1, 0, 1, 0, work, upper), 0);

    // 256 characters is the longest pattern accepted. One more gives 0 although the text contains
    // it exactly.
    const std::string pattern(256, 'Q');
    const std::string text = "AB" + pattern;
    EXPECT_EQ(ApproxMatch(pattern, 256, text, static_cast<std::int32_t>(text.size()), 0, 1, 0, work, upper),
              3);
    EXPECT_EQ(ApproxMatch(pattern + "Q", 257, text + "Q", 259, 0, 1, 0, work, upper), 0);
}

// The plain dynamic programming that ApproxMatch must agree with, start included: the cost of the
// best match of each pattern prefix ending at each text position, and where that match began, the
// moves tried in a fixed order of preference (substitution, deletion, insertion, match).
std::int32_t ReferenceApproxMatch(std::string_view pattern, std::string_view text, std::uint8_t endLimit,
                                  std::uint8_t caseFlag, std::int32_t k, const std::uint8_t (&upper)[256]) {
    const std::size_t m = pattern.size();
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    // The length test uses the text without its trailing blanks, so HOUS against HOUSE gives 0
    // even with k 1, where one missing character would be cheap enough.
    if (m < 2 || m > 256 || n < m) return 0;
    // d holds costs and s holds starts, each start as an offset from the current 1-based text
    // position. The initial 1 means position 1 seen from column 0.
    std::vector<std::int32_t> d(m + 1), dNew(m + 1), s(m + 1, 1), sNew(m + 1);
    // Before any text is read, a prefix of i characters can be matched only by leaving out all i
    // of them.
    for (std::size_t i = 0; i <= m; ++i) d[i] = static_cast<std::int32_t>(i);
    for (std::size_t j = 0; j < n; ++j) {
        unsigned char c = static_cast<unsigned char>(text[j]);
        if (caseFlag == 0) c = upper[c];
        // The empty prefix costs nothing at every position, which lets a match begin anywhere in
        // the text.
        dNew[0] = 0;
        // The one-character prefix is always taken to begin at the current character, even when it
        // does not match; the loop therefore skips the start for i 1, and s[0] is never read.
        sNew[1] = 0;
        for (std::size_t i = 1; i <= m; ++i) {
            const std::int32_t diagonal =
                d[i - 1] + (static_cast<unsigned char>(pattern[i - 1]) == c ? 0 : 1);
            dNew[i] = std::min({diagonal, d[i] + 1, dNew[i - 1] + 1});
            if (i == 1) continue;
            // A neighbour cheaper than this cell means one error was paid on the way from it.
            // Moves from the previous column subtract 1 because the position has advanced, the
            // move within the column keeps the offset. For MY in "MY HOUSE" the start offset is 0
            // at M and -1 at Y, so the result is 2 - 1 = 1. The order of these tests settles ties
            // and so decides which start is reported.
            if (d[i - 1] < dNew[i])
                sNew[i] = s[i - 1] - 1;
            else if (dNew[i - 1] < dNew[i])
                sNew[i] = sNew[i - 1];
            else if (d[i] < dNew[i])
                sNew[i] = s[i] - 1;
            else
                sNew[i] = s[i - 1] - 1;
        }
        // The first end position that is cheap enough wins, even if a later one would cost less.
        // The byte is compared unsigned, so accented letters count as above the limit.
        if (dNew[m] <= k &&
            (endLimit == 0 || j + 1 == n || static_cast<unsigned char>(text[j + 1]) < endLimit))
            return static_cast<std::int32_t>(j + 1) + sNew[m];
        std::swap(d, dNew);
        std::swap(s, sNew);
    }
    return 0;
}

// Compares starts as well as hits, so ApproxMatch has to break ties between moves exactly as the
// reference does.
TEST_F(ApproxMatchTest, AgreesWithThePlainDynamicProgramming) {
    // Small alphabets make many near matches and ties between moves; long patterns and texts reach
    // past one machine word and past the columns a match can span.
    const std::string_view alphabets[] = {"AB", "ABC ", "SMITHY.", "abAB\xE9\xC9 1"};
    // A fixed seed and a plain remainder, instead of a library distribution, give the same inputs
    // on every run, so a failing round can be repeated.
    std::mt19937 random(20261229);
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    const auto make = [&](std::string_view alphabet, std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i) s += alphabet[pick(alphabet.size())];
        return s;
    };
    for (int round = 0; round < 30000; ++round) {
        const std::string_view alphabet = alphabets[pick(std::size(alphabets))];
        // One round in 50 is long: patterns of 2 to 91 characters and texts of up to 699, against
        // 2 to 13 and up to 44 otherwise.
        const bool longOne = round % 50 == 0;
        const std::string pattern = make(alphabet, 2 + pick(longOne ? 90 : 12));
        // Texts also of characters the pattern lacks, so that matches begin after runs of them.
        const std::string wider = std::string(alphabet) + "0123456789";
        std::string text = make(round % 2 ? wider : alphabet, pick(longOne ? 700 : 45));
        if (pick(4) == 0) {
            // A planted copy of the pattern with a few errors.
            std::string copy = pattern;
            // Zero to three edits. The empty check matters because pick(0) would divide by zero
            // once erasures have used up a short copy.
            for (std::size_t e = pick(4); e > 0 && !copy.empty(); --e) {
                const std::size_t at = pick(copy.size());
                switch (pick(3)) {
                    case 0:
                        // The drawn character may equal the old one, so the edit count is an upper
                        // bound on the real distance.
                        copy[at] = alphabet[pick(alphabet.size())];
                        break;
                    case 1:
                        copy.erase(at, 1);
                        break;
                    default:
                        copy.insert(at, 1, alphabet[pick(alphabet.size())]);
                }
            }
            text.insert(pick(text.size() + 1), copy);
        }
        // k runs from -1 to 6. Costs are never negative, so -1 must find nothing.
        const std::int32_t k = static_cast<std::int32_t>(pick(8)) - 1;
        // The blank as limit refuses every character these alphabets can put after a match, which
        // leaves only matches at the end of the text; 'A' still lets blanks, digits and stops
        // follow.
        const std::uint8_t endLimit = std::array<std::uint8_t, 3>{0, ' ', 'A'}[pick(3)];
        const std::uint8_t caseFlag = static_cast<std::uint8_t>(pick(2));
        ASSERT_EQ(find(pattern, text, k, endLimit, caseFlag),
                  ReferenceApproxMatch(pattern, text, endLimit, caseFlag, k, upper))
            << "pattern " << pattern << " text " << text << " k " << k << " limit " << int{endLimit}
            << " case " << int{caseFlag};
    }
}

// DupString reads a real MsgText file written here; the imported message's text goes straight into
// the NewHR buffer, as the import leaves it there.
class DupStringTest : public ::testing::Test {
  protected:
    // Creates the table before opening it and checks the error after each step, so a failure is
    // reported here and not as a wrong comparison later.
    void SetUp() override {
        MsgText.setName(dir_ + "\\IDX004.TPS");
        MsgText.create();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText() << " " << MsgText.fileErrorText();
        MsgText.open(rt::access::kReadWriteDenyNone);
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText() << " " << MsgText.fileErrorText();
    }
    // Runs before the members are destroyed, so the file is closed while scratch_ still exists.
    void TearDown() override { MsgText.close(); }
    // Leaves the stored row in TXT. A failed ASSERT returns from this helper only; the calling
    // test goes on.
    void store(std::uint32_t number, const std::string& text) {
        TXT.MSGNUMBER = number;
        TXT.MsgText = text;
        MsgText.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    // Must be declared before dir_, which is initialised from it.
    testsupport::ScratchDir scratch_{"dupstring"};
    std::string dir_ = scratch_.path();
};

TEST_F(DupStringTest, NearDuplicatesShareTheStartAndDifferByUnder20) {
    // The line has 25 characters, so 40 copies make exactly 1000.
    const std::string body = [] {
        std::string s;
        while (s.size() < 1000) s += "Line of a message text.\r\n";
        return s.substr(0, 1000);
    }();
    struct Case {
        const char* name;
        std::string a, b;
        std::uint8_t expected;
    };
    // A length difference of 19 is still a duplicate and 20 is not, whichever text is longer.
    // Within the shorter length every byte must agree, so one changed character at position 1000
    // is enough to refuse.
    const Case cases[] = {
        {"1,000 and 1,015 characters", body, body + std::string(15, 'x'), 1},
        {"1,000 and 1,020 characters", body, body + std::string(20, 'x'), 0},
        {"longer one first", body + std::string(19, 'x'), body, 1},
        {"equal texts", body, body, 1},
        {"empty and 19 characters", "", std::string(19, 'x'), 1},
        {"empty and 20 characters", "", std::string(20, 'x'), 0},
        {"last common character differs", body, body.substr(0, 999) + "!", 0},
        {"first character differs", "A" + body, "B" + body, 0},
        {"accented bytes compare exactly", "CAF\xC9", "CAF\xE9", 0},
        {"inner blanks count", "A B", "AB", 0},
    };
    std::uint32_t number = 0;
    for (const auto& c : cases) {
        // Each case stores two rows under new numbers: 1 and 2, then 3 and 4.
        const std::uint32_t a = ++number, b = ++number;
        store(a, c.a);
        store(b, c.b);
        // Kind 1 compares the stored message a with this buffer, kind 2 compares two stored
        // messages; the same pair must give the same answer both ways.
        NHR.MSGTEXT = c.b;
        EXPECT_EQ(DupString(1, a, 0), c.expected) << c.name << ", imported message";
        EXPECT_EQ(DupString(2, a, b), c.expected) << c.name << ", stored message";
    }
}

TEST_F(DupStringTest, MissingTextIsEmptyAndTheBufferKeepsTheLastRead) {
    store(1, std::string(19, 'x'));
    store(2, std::string(20, 'x'));
    // Numbers 98 and 99 are not stored and count as empty texts. Against 19 characters that is a
    // duplicate, against 20 it is not, in either argument position.
    EXPECT_EQ(DupString(2, 99, 1), 1);
    EXPECT_EQ(DupString(2, 99, 2), 0);
    EXPECT_EQ(DupString(2, 1, 98), 1);
    EXPECT_EQ(DupString(2, 2, 98), 0);
    NHR.MSGTEXT = "";
    EXPECT_EQ(DupString(1, 99, 0), 1);

    // The second message is read last, so TXT must hold message 1 afterwards.
    EXPECT_EQ(DupString(2, 2, 1), 1);
    EXPECT_EQ(TXT.MSGNUMBER, 1u);
    EXPECT_EQ(TXT.MsgText.clipped(), std::string(19, 'x'));

    // An unknown kind is never a duplicate: a wrong call must not drop a message.
    EXPECT_EQ(DupString(3, 1, 1), 0);
}

}  // namespace
