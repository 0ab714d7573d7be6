// The kit's MIME half: transfer encodings, encoded words, part selection, the message-text builder,
// entities, text/enriched and HTML, each as a table of input and expected output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/kit.h"

namespace {

using qy::kit::MimeBody;
using qy::kit::MimeLine;
using qy::kit::TransferEncoding;

std::string bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

TEST(QpHexByte, DecodesEveryHexPairInEitherCase) {
    struct Case {
        const char* name;
        char high, low;
        int expected;  // -1: no escape
    };
    const Case cases[] = {
        {"upper-case 8-bit", 'E', '9', 233},       {"lower-case 8-bit", 'e', '9', 233},
        {"ASCII letter", '4', '1', 'A'},           {"equals sign", '3', 'D', '='},
        {"tab stays a tab", '0', '9', '\t'},       {"not hex", 'G', '1', -1},
        {"soft break is no pair", '\r', '\n', -1},
    };
    for (const Case& c : cases) {
        const auto b = QpHexByte(c.high, c.low);
        EXPECT_EQ(b ? int(*b) : -1, c.expected) << c.name;
    }
}

TEST(DecodeQpPair, LeavesTheByteInFirstPlace) {
    char buf[3] = {'=', 'F', 'C'};
    ASSERT_TRUE(DecodeQpPair(3, buf));
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 252);
    char bad[3] = {'=', 'Z', '1'};
    EXPECT_FALSE(DecodeQpPair(3, bad));
    EXPECT_EQ(bad[0], '=');
    char shortBuf[2] = {'=', 'F'};
    EXPECT_FALSE(DecodeQpPair(2, shortBuf));
}

TEST(DecodeQuotedPrintable, EscapesAndSoftBreaks) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"hex in either case", "caf=E9 caf=e9 =41", "caf\xE9 caf\xE9 A"},
        {"soft break joins lines", "long li=\r\nne\r\n", "long line\r\n"},
        {"soft break with blanks behind", "a= \t\r\nb", "ab"},
        {"soft break with a lone LF", "a=\nb", "ab"},
        {"equals sign at the end", "a=", "a"},
        {"undecodable escape stays", "x=ZZ y=4", "x=ZZ y=4"},
        {"literal From escape", "=46rom here", "From here"},
    };
    for (const Case& c : cases) EXPECT_EQ(qy::kit::DecodeQuotedPrintable(c.input), c.expected) << c.name;
    EXPECT_EQ(qy::kit::DecodeQuotedPrintable(std::string(1000, 'a'), 10).size(), 10u) << "bounded output";
}

TEST(DecodeBase64, GroupsPadsAndGarbage) {
    struct Case {
        const char* name;
        std::string input;
        char charset;
        std::string expected;
    };
    const Case cases[] = {
        {"two pads give one byte", "QQ==", '1', "A"},
        {"one pad gives two bytes", "QUI=", '1', "AB"},
        {"full group", "QUJD", '1', "ABC"},
        {"line breaks are passed over", "QUJD\r\nREVG\r\n", '1', "ABCDEF"},
        {"characters outside the alphabet", "QU*JD", '1', "ABC"},
        {"trailing blanks", "QUJD   ", '1', "ABC"},
        {"Latin-2 bytes are mapped", "ow==", '2', "L"},  // 0xA3
        {"Latin-1 bytes are kept", "ow==", '1', bytes({0xA3})},
        {"empty", "", '1', ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.input, c.charset), c.expected) << c.name;
    EXPECT_EQ(DecodeBase64(std::string(1000, 'A'), '1').size(), 100u) << "at most 100 bytes";
}

TEST(Latin2Table, MapsToCodePage1252) {
    struct Case {
        int latin2, cp1252;
    };
    const Case cases[] = {{161, 'A'}, {169, 138}, {185, 154}, {163, 'L'}, {232, 'c'}, {234, 'e'},
                          {174, 'Z'}, {190, 'z'}, {208, 'D'}, {162, '?'}, {178, '?'}, {183, '?'},
                          {189, '?'}, {255, '?'}, {160, 160}, {201, 201}, {223, 223}, {252, 252}};
    for (const Case& c : cases) EXPECT_EQ(Latin2Table[c.latin2 - 160], c.cp1252) << c.latin2;
}

TEST(DecodeEncodedWord, DecodesEveryWordOfAField) {
    struct Case {
        const char* name;
        std::string field;
        std::size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {"Latin-2 Q escape of 163 gives L", "=?ISO-8859-2?Q?=A3odz?=", 60, "Lodz"},
        {"UTF-8 stays as written", "=?UTF-8?Q?caf=C3=A9?=", 60, "=?UTF-8?Q?caf=C3=A9?="},
        {"name before the word keeps its blank", "Jan =?iso-8859-1?Q?M=FCller?=", 60, "Jan M\xFCller"},
        {"two adjacent words join", "=?ISO-8859-1?Q?Gr=FC?= =?ISO-8859-1?Q?=DFe?=", 60,
         "Gr\xFC\xDF"
         "e"},
        {"words apart keep the text between", "=?ISO-8859-1?Q?a?= and =?ISO-8859-1?Q?b?=", 60, "a and b"},
        {"underscore is a blank", "=?ISO-8859-1?Q?two_words?=", 60, "two words"},
        {"word that begins with an escape", "=?ISO-8859-1?Q?=E9t=E9?=", 60, "\xE9t\xE9"},
        {"lower-case escapes", "=?ISO-8859-1?Q?=e9?=", 60, "\xE9"},
        {"undecodable escape stays", "=?ISO-8859-1?Q?a=ZZ?=", 60, "a=ZZ"},
        {"B word", "=?ISO-8859-1?B?SGVsbG8=?= there", 60, "Hello there"},
        {"B word in Latin-2", "=?ISO-8859-2?B?ow==?=", 60, "L"},
        {"8859-15 counts as Latin-1", "=?ISO-8859-15?Q?=E9?=", 60, "\xE9"},
        {"US-ASCII", "=?US-ASCII?Q?plain?=", 60, "plain"},
        {"lower-case encoding letter", "=?iso-8859-1?q?=E9?=", 60, "\xE9"},
        {"unknown encoding letter", "=?ISO-8859-1?X?abc?=", 60, "=?ISO-8859-1?X?abc?="},
        {"word that never ends", "Re: =?ISO-8859-1?Q?abc", 60, "Re: =?ISO-8859-1?Q?abc"},
        {"text after the word is kept whole", "=?ISO-8859-1?Q?x?= " + std::string(50, 'y'), 100,
         "x " + std::string(50, 'y')},
        {"cut at the field's size", "=?ISO-8859-1?Q?" + std::string(80, 'a') + "?=", 60,
         std::string(60, 'a')},
        {"no word", "Plain Name", 60, "Plain Name"},
        {"lone =?", "a =? b", 60, "a =? b"},
    };
    for (const Case& c : cases) {
        std::string field = c.field;
        DecodeEncodedWord(c.size, field);
        EXPECT_EQ(field, c.expected) << c.name;
    }
}

TEST(DecodeEncodedWord, ManyOpenWordsStayLinear) {
    std::string field;
    for (int i = 0; i < 20000; ++i) field += "=?ISO-8859-1?Q?x";
    const std::string original = field;
    DecodeEncodedWord(field.size(), field);
    EXPECT_EQ(field, original);
}

}  // namespace
