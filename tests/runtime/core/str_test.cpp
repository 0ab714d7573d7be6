/*
 * Covers the fixed-length string, which is filled up with blanks, and the free functions that work
 * on text. Trailing blanks are treated as padding, so comparison and length ignore them, while
 * inner and leading blanks count. Positions start at 1 and characters are Windows-1252 bytes.
 * Several tests walk through lengths around multiples of 8 and 64, where a search that takes many
 * bytes at a time is most likely to go wrong at the edges.
 */
#include "runtime/core/str.h"

#include <gtest/gtest.h>

#include <string_view>
#include <type_traits>
#include <vector>

namespace {

TEST(Str, AssignmentTruncatesOrPads) {
    struct Case {
        const char* name;
        const char* input;
        const char* stored;  // all five bytes
    };
    const Case cases[] = {
        {"shorter is padded", "ab", "ab   "},
        {"exact fits", "abcde", "abcde"},
        {"longer is cut", "abcdefgh", "abcde"},
        {"empty is all blanks", "", "     "},
    };
    for (const auto& c : cases) {
        rt::Str<5> s = c.input;
        EXPECT_EQ(s.view(), c.stored) << c.name;
    }
    // The text is cut twice: to "wide tex" in the eight bytes, then to "wid".
    rt::Str<3> narrow = rt::Str<8>("wide text");
    EXPECT_EQ(narrow.view(), "wid");
    // Together with the size check this rules out a stored length or a terminator, so a structure
    // of such strings can be copied as raw bytes.
    static_assert(std::is_trivially_copyable_v<rt::Str<5>>);
    static_assert(sizeof(rt::Str<5>) == 5);
}

TEST(Str, ComparisonPadsTheShorterSideWithBlanks) {
    rt::Str<10> s = "abc";
    EXPECT_TRUE(s == "abc");
    EXPECT_TRUE(s == "abc   ");
    EXPECT_FALSE(s == "abcd");
    EXPECT_TRUE(s < "abd");
    EXPECT_TRUE(s > "ab");  // "abc" against "ab " compares 'c' with a blank
    EXPECT_TRUE(s == rt::Str<3>("abc"));
    // The widths differ, but only the contents decide: 'a' sorts before 'b'.
    EXPECT_TRUE(rt::Str<4>("a") < rt::Str<2>("b"));
    // Bytes above 127 sort above ASCII, as unsigned bytes.
    EXPECT_TRUE(rt::Str<2>("z") < rt::Str<2>("\xE9"));
}

TEST(Str, ClippedEndsAtTheLastNonBlankWhereverItLies) {
    // Every length around the eight-byte steps, with a zero byte (no blank) as the last character.
    for (std::size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        // 37 is four steps of eight and five bytes more, so the tail that fills no whole step is
        // searched too.
        rt::Str<37> s;
        // Lengths beyond 37 are held at 37, since the string would cut them anyway.
        std::string text(std::min<std::size_t>(length, 37), 'x');
        // A zero byte counts as content; code that took it for an end or a blank would report one
        // character too few.
        if (!text.empty()) text.back() = '\0';
        s = text;
        EXPECT_EQ(s.clipped().size(), text.size());
        EXPECT_EQ(s.blank(), text.empty());
    }
    rt::Str<64000> memo("text end");
    EXPECT_EQ(memo.clipped(), "text end");
    EXPECT_EQ(rt::Str<64000>().clipped(), "");
}

TEST(StringFunctions, ClipAndLenIgnoreTrailingBlanks) {
    EXPECT_EQ(rt::CLIP("  a b  "), "  a b");
    EXPECT_EQ(rt::CLIP("   "), "");
    // The two leading blanks count and the two trailing ones do not: 2 + 3 = 5.
    EXPECT_EQ(rt::LEN("  a b  "), 5u);
    EXPECT_EQ(rt::LEN(rt::Str<20>("four")), 4u);
}

TEST(Str, ClippedKeepsInnerBlanksAndFindsALoneCharacterInALongBuffer) {
    // Each length from none to beyond a word of eight, in a buffer that is not a multiple of eight.
    for (std::size_t length = 0; length <= 21; ++length) {
        rt::Str<21> s(std::string(length, 'x'));
        EXPECT_EQ(s.clipped().size(), length);
        if (length > 1) {
            // at() counts from 1, so this is the last character but one: for length 5 the text
            // becomes "xxx x" and still measures 5.
            s.at(length - 1) = ' ';  // an inner blank stays
            EXPECT_EQ(s.clipped().size(), length);
        }
    }
    // A new string is all blanks, so the single letter set next alone decides the length.
    rt::Str<64000> text;
    text.at(9) = 'a';
    EXPECT_EQ(text.clipped().size(), 9u);
    // A tab in the very last byte is no blank and stretches the length to the full buffer.
    text.at(64000) = '\t';
    EXPECT_EQ(text.clipped().size(), 64000u);
}

TEST(StringFunctions, TrimmedDropsBlanksOnBothSidesOnly) {
    EXPECT_EQ(rt::trimmed("  a b  "), "a b");
    EXPECT_EQ(rt::trimmed("   "), "");
    EXPECT_EQ(rt::trimmed("\ta\t"), "\ta\t");
}

TEST(StringFunctions, SplitKeepsEveryItemAsItStands) {
    using Items = std::vector<std::string_view>;
    struct Case {
        const char* name;
        const char* list;
        Items items;
    };
    // There is always one item more than there are separators: "|a||" has three bars and gives
    // four items, three of them empty.
    const Case cases[] = {
        {"one item", "abc", {"abc"}},
        {"empty text is one empty item", "", {""}},
        {"blanks kept", " a | b ", {" a ", " b "}},
        {"empty items kept", "|a||", {"", "a", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::split(c.list, '|'), c.items) << c.name;
}

TEST(StringFunctions, SubIsOneBased) {
    struct Case {
        const char* name;
        long start, length;
        const char* expected;
    };
    // Start 0 with length 2 asks for positions 0 and 1; position 0 does not exist but uses up one
    // of the two, which leaves "A". A negative start counts back from the end, so -3 in "ABCDE" is
    // the C.
    const Case cases[] = {
        {"first characters", 1, 3, "ABC"},
        {"middle", 3, 2, "CD"},
        {"runs past the end", 4, 10, "DE"},
        {"starts past the end", 9, 2, ""},
        {"negative start counts from the end", -2, 2, "DE"},
        {"negative start, shorter length", -3, 1, "C"},
        {"zero length", 2, 0, ""},
        {"start zero drops the missing position", 0, 2, "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::SUB("ABCDE", c.start, c.length), c.expected) << c.name;
}

TEST(StringFunctions, InstringGivesTheStepNumber) {
    struct Case {
        const char* name;
        const char* sub;
        const char* text;
        long step, start;
        std::size_t expected;
    };
    // The result is the number of the step, not the character: with step 2 "CD" is the second pair
    // in "ABCDEF", hence 2 although it begins at character 3. Step 0 takes the length of the sub,
    // so "EF" is pair 3. With step 1 both numbers agree, and a later start does not shift them: C
    // searched from 4 in "ABCABC" is still 6.
    const Case cases[] = {
        {"found at position", "DEF", "ABCDEFGHIJ", 1, 1, 4},
        {"start after it", "DEF", "ABCDEFGHIJ", 1, 5, 0},
        {"start is counted in positions", "C", "ABCABC", 1, 4, 6},
        {"absent", "XY", "ABCDEF", 1, 1, 0},
        {"step of the sub's length", "CD", "ABCDEF", 2, 1, 2},
        {"step misses an unaligned match", "BC", "ABCDEF", 2, 1, 0},
        {"default step is the sub's length", "EF", "ABCDEF", 0, 1, 3},
        {"longer than the text", "ABCDEFG", "ABC", 1, 1, 0},
        {"empty sub", "", "ABC", 1, 1, 0},
        {"case matters", "abc", "ABC", 1, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::INSTRING(c.sub, c.text, c.step, c.start), c.expected) << c.name;
    }
}

TEST(StringFunctions, UpperAndLowerFoldAccentedLetters) {
    // No fixed distance links the pairs: \xE9 lies 0x20 above its capital, \x9A 0x10 above, and
    // \xFF 0x60 above. Sharp s and the division sign stay as they are.
    EXPECT_EQ(rt::UPPER("abc \xE9t\xE9 \xF6l \xFF \x9A \xDF \xF7"),
              "ABC \xC9T\xC9 \xD6L \x9F \x8A \xDF \xF7");
    EXPECT_EQ(rt::LOWER("\xC0\xC9\xDE \x8C\x9F XY"), "\xE0\xE9\xFE \x9C\xFF xy");
}

TEST(StringFunctions, JustifyAndRepeat) {
    EXPECT_EQ(rt::CENTER("ab", 6), "  ab  ");
    // Outer blanks are removed first; of the three blanks left over, the odd one goes to the
    // right.
    EXPECT_EQ(rt::CENTER("  ab   ", 5), " ab  ");
    EXPECT_EQ(rt::CENTER("Quillery will terminate!", 40).size(), 40u);
    EXPECT_EQ(rt::LEFT("  ab", 5), "ab   ");
    // Without a width the length of the argument is kept.
    EXPECT_EQ(rt::LEFT("  ab"), "ab  ");
    EXPECT_EQ(rt::RIGHT("ab  ", 5), "   ab");
    // Text that is too long loses its beginning here, not its end.
    EXPECT_EQ(rt::RIGHT("abcdef", 3), "def");
    EXPECT_EQ(rt::ALL("-", 4), "----");
    // The last copy is cut to fit the length.
    EXPECT_EQ(rt::ALL("ab", 5), "ababa");
    EXPECT_EQ(rt::ALL("=").size(), 255u);
}

TEST(StringFunctions, NumericValAndChr) {
    struct Case {
        const char* text;
        bool numeric;
    };
    // Blanks around the number are accepted but not inside it, and a sign needs at least one
    // digit.
    const Case cases[] = {{"123", true},  {" -12.5 ", true}, {"+7", true}, {".5", true},   {"1.2.3", false},
                          {"12a", false}, {"", false},       {"-", false}, {"1 2", false}, {"   ", false}};
    for (const auto& c : cases) EXPECT_EQ(rt::NUMERIC(c.text), c.numeric) << '"' << c.text << '"';
    EXPECT_EQ(rt::VAL("A"), 65);
    // The byte must come out as 233, not as the negative number a signed char would give.
    EXPECT_EQ(rt::VAL("\xE9"), 0xE9);
    EXPECT_EQ(rt::VAL(""), 0);
    EXPECT_EQ(rt::CHR(65), "A");
    EXPECT_EQ(rt::CHR(0xE9), "\xE9");
    // Conversion stops at the first letter and keeps what it has, although NUMERIC refuses such
    // text.
    EXPECT_EQ(rt::toLong("  42abc"), 42);
    EXPECT_EQ(rt::toNumber("-3.25"), -3.25);
    EXPECT_EQ(rt::toLong("abc"), 0);
}

TEST(StringFunctions, UnpaddedLengthEndsAtTheLastNonBlankAcrossBlocks) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t expected;
    };
    // The lengths lie on and beside multiples of 64. 63 letters and 129 blanks make three full
    // blocks with the end just before the first border, while 64 letters end exactly on it. 65
    // blanks and 200 letters leave a rest that fills no block.
    const Case cases[] = {
        {"empty", "", 0},
        {"one block of blanks", std::string(64, ' '), 0},
        {"a block and one", std::string(65, ' '), 0},
        {"text then many blocks", "abc" + std::string(64'000 - 3, ' '), 3},
        {"last byte of a block", std::string(63, 'x') + std::string(129, ' '), 63},
        {"first byte of a block", std::string(64, 'x') + std::string(64, ' '), 64},
        {"no blanks", std::string(200, 'x'), 200},
        {"blank inside", "a  b" + std::string(70, ' '), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt::unpaddedLength(c.text), c.expected);
    }
}

}  // namespace
