/*
 * Checks the conversion between Windows-1252 bytes and UTF-8, and the tables that pair capitals
 * with small letters. Rows of the first test run through toUtf8 and back through fromUtf8, so a
 * row there must be lossless both ways; one-way replacements belong in the second test.
 */
#include "runtime/core/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, Utf8RoundTrip) {
    struct Case {
        const char* name;
        const char* cp1252;
        const char* utf8;
    };
    // Some literals are split after a hex escape because an escape swallows each hex digit behind
    // it: "\xDFe" would be one escape too big for a char.
    const Case cases[] = {
        {"ASCII", "Hello, world", "Hello, world"},
        {"Latin-1 letters",
         "Gr\xFC\xDF"
         "e \xE9t\xE9",
         "Gr\u00FC\u00DFe \u00E9t\u00E9"},
        {"euro sign",
         "\x80"
         "5",
         "\u20AC5"},
        {"typographic quotes and dash",
         "\x93"
         "a\x94 \x96",
         "\u201Ca\u201D \u2013"},
        {"S caron and Y diaeresis", "\x8A\x9F", "\u0160\u0178"},
        {"no-break space and y diaeresis", "\xA0\xFF", "\u00A0\u00FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::cp1252::toUtf8(c.cp1252), c.utf8) << c.name;
        EXPECT_EQ(rt::cp1252::fromUtf8(c.utf8), c.cp1252) << c.name;
    }
}

TEST(Cp1252, UnmappableAndUndefinedCharacters) {
    EXPECT_EQ(rt::cp1252::toUtf8("\x81\x8D\x8F\x90\x9D"), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    // The four UTF-8 bytes of U+1F600 give one question mark, not four.
    EXPECT_EQ(rt::cp1252::fromUtf8("\u4E2D x \U0001F600"), "? x ?");
    EXPECT_EQ(rt::cp1252::fromUtf8("\uFFFD"), "?");
    // Malformed UTF-8: a lone continuation byte, a truncated sequence, an overlong slash.
    EXPECT_EQ(rt::cp1252::fromUtf8("a\x80"
                                   "b"),
              "a?b");
    EXPECT_EQ(rt::cp1252::fromUtf8("a\xC3"), "a?");
    EXPECT_EQ(rt::cp1252::fromUtf8("\xC0\xAF"), "?");
}

TEST(Cp1252, CaseTablesArePairs) {
    const auto& up = rt::cp1252::upperTable();
    const auto& low = rt::cp1252::lowerTable();
    for (int c = 0; c < 256; ++c) {
        if (up[c] != c) {
            EXPECT_EQ(low[up[c]], c) << c;
        }
    }
    EXPECT_EQ(up[0xDF], 0xDF);  // sharp s has no capital in the code page
    EXPECT_EQ(up[0xB5], 0xB5);
    EXPECT_EQ(up[0xF7], 0xF7);
    EXPECT_EQ(rt::cp1252::fold('e'), rt::cp1252::fold('E'));
    // Folding goes towards the capital, 0xE4 to 0xC4, and the result compares as an unsigned byte.
    EXPECT_EQ(rt::cp1252::fold('\xE4'), 0xC4);
}

}  // namespace
