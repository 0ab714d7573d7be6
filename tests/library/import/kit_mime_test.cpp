// The kit's MIME half: transfer encodings, encoded words, part selection, the message-text builder,
// entities, text/enriched and HTML, each as a table of input and expected output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/kit/kit.h"

namespace {

using qy::kit::MimeBody;
using qy::kit::MimeLine;
using qy::kit::TransferEncoding;

// Taking int codes allows values such as 0xA3 inside the braces, where a list of signed char would
// reject them as narrowing. It also avoids hex escapes that run into the letters behind them.
std::string bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

// Both digits must be hex, in either case, and the first counts sixteenfold: E and 9 give 14 * 16
// + 9 = 233. The CR LF of a soft break is not a pair, so callers have to deal with soft breaks
// themselves.
TEST(QpHexByte, DecodesEveryHexPairInEitherCase) {
    struct Case {
        const char* name;
        char high, low;
        // A byte lies between 0 and 255, so -1 cannot collide with a decoded value.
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
        // The value has to come back unsigned, because 233 held in a signed char would arrive here
        // as -23.
        EXPECT_EQ(b ? int(*b) : -1, c.expected) << c.name;
    }
}

// Works on a buffer that starts with the equals sign and overwrites that first byte with the
// result: F and C give 15 * 16 + 12 = 252. On failure the equals sign must remain, so that the
// caller can keep the text as written.
TEST(DecodeQpPair, LeavesTheByteInFirstPlace) {
    char buf[3] = {'=', 'F', 'C'};
    ASSERT_TRUE(DecodeQpPair(3, buf));
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 252);
    char bad[3] = {'=', 'Z', '1'};
    EXPECT_FALSE(DecodeQpPair(3, bad));
    EXPECT_EQ(bad[0], '=');
    // A size of 2 leaves no room for the second digit. The function has to refuse by the size, as
    // a third byte does not exist in this array.
    char shortBuf[2] = {'=', 'F'};
    EXPECT_FALSE(DecodeQpPair(2, shortBuf));
}

// An equals sign at a line end joins the two lines, even with blanks or tabs between it and the
// break, or with a bare line feed. An equals sign as the last character simply goes. Anything else
// that does not decode stays, so damaged input loses no text.
TEST(DecodeQuotedPrintable, EscapesAndSoftBreaks) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // "=46" is 4 * 16 + 6 = 70, the letter F; mailers write it so that a body line starting with
    // "From " is not taken for an mbox separator.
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
    // The optional second argument limits the output, here to 10 of 1,000 plain characters.
    EXPECT_EQ(qy::kit::DecodeQuotedPrintable(std::string(1000, 'a'), 10).size(), 10u) << "bounded output";
}

// Characters outside the alphabet are passed over without breaking up the group around them, which
// is why line breaks and a stray "*" do no harm.
TEST(DecodeBase64, GroupsPadsAndGarbage) {
    struct Case {
        const char* name;
        std::string input;
        // '2' sends the decoded bytes through the Latin-2 mapping, '1' leaves them as they are.
        char charset;
        std::string expected;
    };
    // "QQ==" holds the values 16 and 16, in bits 010000 and 010000; the first eight bits are 65,
    // the letter A. "ow==" gives byte 0xA3 in the same way, which is 163 and becomes L as Latin-2
    // but stays 0xA3 as Latin-1.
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
    // The 1,000 letters decode to 750 zero bytes, of which 100 remain. Because they are zero, the
    // length must be counted and cannot be found by looking for a terminator.
    EXPECT_EQ(DecodeBase64(std::string(1000, 'A'), '1').size(), 100u) << "at most 100 bytes";
}

// The table starts at code 160, so a byte must be checked to be at least 160 before 160 is
// subtracted for the index.
TEST(Latin2Table, MapsToCodePage1252) {
    struct Case {
        int latin2, cp1252;
    };
    // Three kinds of entry: letters that both code pages hold get their new code, such as 169 to
    // 138; letters with a close plain form get that, such as 163 to L; codes without either become
    // a question mark. Codes such as 201 and 252 mean the same in both pages and map to
    // themselves.
    const Case cases[] = {{161, 'A'}, {169, 138}, {185, 154}, {163, 'L'}, {232, 'c'}, {234, 'e'},
                          {174, 'Z'}, {190, 'z'}, {208, 'D'}, {162, '?'}, {178, '?'}, {183, '?'},
                          {189, '?'}, {255, '?'}, {160, 160}, {201, 201}, {223, 223}, {252, 252}};
    for (const Case& c : cases) EXPECT_EQ(Latin2Table[c.latin2 - 160], c.cp1252) << c.latin2;
}

// Decodes in place. A word whose charset, encoding letter or end mark is not accepted stays
// exactly as written, so the reader still sees the source text. The blank between two adjacent
// encoded words is dropped, but a blank next to ordinary text is kept.
TEST(DecodeEncodedWord, DecodesEveryWordOfAField) {
    struct Case {
        const char* name;
        std::string field;
        // Upper limit of the decoded field, not of the encoded input: the row with 80 letters
        // keeps 60 of them.
        std::size_t size;
        std::string expected;
    };
    // A word that begins with an escape holds "?=" right behind its encoding letter. The search
    // for the end mark must start after "?Q?", or the word would end before its first character.
    // The expected text of the adjacent words is split before the "e" because that letter is a hex
    // digit and would join the escape \xDF.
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

// Guards the running time as much as the result. There is no time limit in the test, so a slow
// search shows only as a test that takes very long.
TEST(DecodeEncodedWord, ManyWordsOfAnUnknownCharsetStayAsWritten) {
    // One "?=" far behind many openings: each opening must not look for it again.
    std::string field;
    // Each opening has 15 characters, which makes a field of about 300,000. Looking for the end
    // mark anew from each of the 20,000 openings would cost around 3 billion steps.
    for (int i = 0; i < 20000; ++i) field += "=?X-UNKNOWN?Q?x";
    field += "?=";
    const std::string original = field;
    // The limit equals the length of the field, so a difference cannot come from cutting.
    DecodeEncodedWord(field.size(), field);
    EXPECT_EQ(field, original);
}

// A line queue from a text with LF line ends, one entry per line.
std::vector<MimeLine> queueOf(std::string_view text) {
    // Empty lines become empty entries, because the blank line between headers and body matters to
    // the filter. A final line feed adds no entry: "a", LF, LF, "b" gives three entries, and "a",
    // LF gives one.
    std::vector<MimeLine> q;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        // The last line may lack its line feed. Taking the end of the text instead makes the
        // length below right and ends the loop, as `start` then lies past the end.
        if (nl == std::string_view::npos) nl = text.size();
        // False marks a complete line; true would join the entry with the next one in
        // BuildMessageText.
        q.push_back({std::string(text.substr(start, nl - start)), false});
        start = nl + 1;
    }
    return q;
}

// The message text a reader stores for a message whose queue holds the body's own header lines.
std::string storedText(std::string_view message) {
    // The order matters: the filter first marks the entries to be dropped and reports the kind and
    // encoding of the kept part, and the builder then needs both the marked queue and that report.
    // The tests using this helper therefore check the two steps together.
    std::vector<MimeLine> q = queueOf(message);
    std::size_t first = 0;
    const MimeBody body = FilterMimeBody(q, first);
    return BuildMessageText(body.kind, q, first, q.size(), body);
}

// The result is true as long as the boundary is still to be found, so a caller can repeat the call
// for continuation lines until it turns false.
TEST(GetMimeBoundary, QuotedUnquotedAndMissing) {
    struct Case {
        const char* name;
        // Position counted from 1 where the search begins; a keyword in front of it is not found,
        // as the row with 30 shows.
        std::size_t start;
        std::string line;
        bool searching;
        std::string boundary;
    };
    // In quotes, only the closing quote ends the boundary; without quotes, a semicolon or a blank
    // does. The case of the boundary is kept, though the keyword matches in any case. An empty
    // boundary counts as not found, since it could not separate anything.
    const Case cases[] = {
        {"quoted", 1, "Content-Type: multipart/mixed; boundary=\"=_abc\"", false, "=_abc"},
        {"quoted on a continuation line with ;", 1, "\tboundary=\"b1_x\";", false, "b1_x"},
        {"quoted with parameters behind", 1, " boundary=\"xyz\"; charset=us-ascii", false, "xyz"},
        {"unquoted ends at ;", 1, "Content-Type: multipart/mixed; boundary=simple; type=text", false,
         "simple"},
        {"unquoted ends at a blank", 1, "Content-Type: multipart/mixed; boundary=simple other", false,
         "simple"},
        {"case of the keyword", 1, " BoUnDaRy=Case-Kept", false, "Case-Kept"},
        {"none on the line", 1, "Content-Type: multipart/mixed;", true, ""},
        {"empty boundary", 1, "xxxxxx boundary=\"\"", true, ""},
        {"short line", 1, "boundary=", true, ""},
        {"start behind the keyword", 30, "x boundary=abcdefghijklmnopqrstuvwxyz", true, ""},
        {"cut at 100", 1, " boundary=" + std::string(150, 'b'), false, std::string(100, 'b')},
    };
    for (const Case& c : cases) {
        std::string b;
        EXPECT_EQ(GetMimeBoundary(c.start, c.line, b), c.searching) << c.name;
        EXPECT_EQ(b, c.boundary) << c.name;
    }
}

// The first plain text part wins and later ones are dropped; HTML is used if there is no plain
// part. The preamble before the first boundary is kept, the text after the closing one is not.
// Lines enter with LF and leave with CR LF.
TEST(MimeBody, ChoosesTheTextPart) {
    struct Case {
        const char* name;
        std::string message;
        std::string expected;
    };
    // Holds each region in one message: preamble, plain part, HTML part and epilogue. Only the
    // first two may reach the result.
    const std::string alternative =
        "Content-Type: multipart/alternative; boundary=\"XX\"\n"
        "\n"
        "Preamble line\n"
        "--XX\n"
        "Content-Type: text/plain; charset=iso-8859-1\n"
        "\n"
        "Plain body\n"
        "--XX\n"
        "Content-Type: text/html\n"
        "\n"
        "<p>Html body</p>\n"
        "--XX--\n"
        "Epilogue\n";
    // "text/plain" as a parameter in column 43 must not make an attachment a text part. A boundary
    // counts only behind its two dashes, so a body line that merely contains the letter b stays
    // text. If no boundary line appears at all, the whole body is kept instead of being lost.
    // Content without a type is taken for HTML only if it starts with a real tag, not with the
    // word HTML or an address in angle brackets.
    const Case cases[] = {
        {"alternative keeps the preamble and plain", alternative, "Preamble line\r\nPlain body\r\n"},
        {"nested alternative in mixed",
         "Content-Type: multipart/mixed;\n"
         "  boundary=\"outer\";\n"
         "\n"
         "--outer\n"
         "Content-Type: multipart/alternative;\n"
         " boundary=\"inner\"\n"
         "\n"
         "--inner\n"
         "Content-Type: text/plain\n"
         "\n"
         "Nested plain\n"
         "--inner\n"
         "Content-Type: text/html\n"
         "\n"
         "<b>x</b>\n"
         "--inner--\n"
         "--outer\n"
         "Content-Type: application/pdf\n"
         "\n"
         "JVBERi0=\n"
         "--outer--\n",
         "Nested plain\r\n"},
        {"TEXT/PLAIN beyond column 35 is dropped",
         "Content-Type: multipart/mixed; boundary=B\n"
         "\n"
         "--B\n"
         "Content-Type: application/octet-stream; x=text/plain\n"
         "\n"
         "binary\n"
         "--B\n"
         "Content-Type: text/plain\n"
         "\n"
         "second part\n"
         "--B--\n",
         "second part\r\n"},
        {"unquoted boundary with parameters",
         "Content-Type: multipart/mixed; boundary=zz; charset=x\n"
         "\n"
         "--zz\n"
         "Content-Type: text/plain\n"
         "\n"
         "kept\n"
         "--zz--\n",
         "kept\r\n"},
        {"a part without Content-Type is plain",
         "Content-Type: multipart/mixed; boundary=\"p\"\n"
         "\n"
         "--p\n"
         "\n"
         "no type\n"
         "--p\n"
         "Content-Type: text/plain\n"
         "\n"
         "second\n"
         "--p--\n",
         "no type\r\n"},
        {"HTML part alone is made text",
         "Content-Type: multipart/alternative; boundary=\"h\"\n"
         "\n"
         "--h\n"
         "Content-Type: text/html\n"
         "\n"
         "<p>Hello <b>there</b></p>\n"
         "--h--\n",
         "Hello there\r\n\r\n"},
        {"a line that holds a short boundary is text",
         "Content-Type: multipart/mixed; boundary=\"b\"\n"
         "\n"
         "--b\n"
         "Content-Type: text/plain\n"
         "\n"
         "a body with b in it\n"
         "--b--\n",
         "a body with b in it\r\n"},
        {"missing boundary lines keep the whole body",
         "Content-Type: multipart/mixed; boundary=\"never\"\n"
         "\n"
         "just text\n",
         "just text\r\n"},
        {"multipart without a boundary parameter",
         "Content-Type: multipart/mixed\n"
         "\n"
         "body\n",
         "body\r\n"},
        {"an unclosed multipart keeps its text part",
         "Content-Type: multipart/mixed; boundary=u\n"
         "\n"
         "--u\n"
         "Content-Type: text/plain\n"
         "\n"
         "truncated",
         "truncated\r\n"},
        {"no text part leaves the preamble only",
         "Content-Type: multipart/mixed; boundary=n\n"
         "\n"
         "pre\n"
         "--n\n"
         "Content-Type: image/png\n"
         "\n"
         "iVBOR\n"
         "--n--\n",
         "pre\r\n"},
        {"single-part HTML by its Content-Type",
         "Content-Type: text/html\n"
         "\n"
         "<html><body>Hi</body></html>\n",
         "Hi "},
        {"plain text starting with HTML is kept",
         "Subject: x\n"
         "\n"
         "HTML is a markup language\n",
         "HTML is a markup language\r\n"},
        {"plain text starting with a tag is HTML",
         "Subject: x\n"
         "\n"
         "<html><p>tagged</p></html>\n",
         "tagged\r\n\r\n"},
        {"an address in angle brackets is no tag",
         "Subject: x\n"
         "\n"
         "<john@example.org> wrote:\n",
         "<john@example.org> wrote:\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(storedText(c.message), c.expected) << c.name;
}

// Looks at the marking step alone, without headers or text building. The boundary is passed
// without its leading dashes.
TEST(MimeBody, MarksWhatIsDropped) {
    std::vector<MimeLine> q = queueOf(
        "--XX\n"
        "Content-Type: text/plain\n"
        "\n"
        "Plain\n"
        "--XX\n"
        "Content-Type: text/html\n"
        "\n"
        "<p>x</p>\n"
        "--XX--\n");
    const MimeBody body = MarkMimeParts(q, 0, "XX");
    EXPECT_EQ(body.kind, 0);
    // Index, counted from 0, of the first line to which the part's transfer encoding applies:
    // entries 0 to 2 are the boundary, the type line and the blank line.
    EXPECT_EQ(body.encodedFrom, 3u);
    for (std::size_t i = 0; i < q.size(); ++i) {
        // rfind with position 0 looks only at the start of the entry, so this is a "starts with"
        // test. Dropped entries are marked and not erased, which keeps indexes such as
        // `encodedFrom` valid.
        const bool marked = q[i].text.rfind(qy::kit::kRemoveMarker, 0) == 0;
        EXPECT_EQ(marked, i != 3) << i;
    }
}

// Decoding starts at the kept part, so an escape in the preamble stays as it is, and without an
// encoding header nothing is decoded. The order of the type and encoding headers must not matter.
TEST(MimeBody, DecodesTheKeptPartsTransferEncoding) {
    struct Case {
        const char* name;
        std::string message;
        std::string expected;
    };
    // A soft break runs across two queue entries, "li=" and "ne", so lines cannot be decoded one
    // at a time. Base64 must be undone before the HTML step, which would otherwise see no tags.
    // Damaged input degrades gently: whole base64 groups are used, and bad escapes stay as text.
    const Case cases[] = {
        {"QP part: escapes in either case and soft breaks",
         "Content-Type: multipart/mixed; boundary=q\n"
         "\n"
         "pre =E9 stays\n"
         "--q\n"
         "Content-Type: text/plain\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "=41 caf=e9 caf=E9 a long li=\n"
         "ne\n"
         "--q--\n",
         "pre =E9 stays\r\nA caf\xE9 caf\xE9 a long line\r\n"},
        {"=E9 in a plain part stays",
         "Content-Type: text/plain\n"
         "\n"
         "price =E9 and =3D\n",
         "price =E9 and =3D\r\n"},
        {"single-part QP",
         "Content-Type: text/plain\n"
         "Content-Transfer-Encoding: Quoted-Printable\n"
         "\n"
         "=46rom the start\n",
         "From the start\r\n"},
        {"base64 part with LF lines",
         "Content-Type: multipart/mixed; boundary=b\n"
         "\n"
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Type: text/plain\n"
         "\n"
         "bGluZSBvbmUKbGluZSB0d28K\n"
         "--b--\n",
         "line one\r\nline two\r\n"},
        {"malformed base64 decodes its whole groups",
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD*!\n",
         "ABC"},
        {"malformed QP stays as written",
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "a=ZZb=4\n",
         "a=ZZb=4\r\n"},
        {"base64 HTML part is decoded, then made text",
         "Content-Type: multipart/alternative; boundary=b\n"
         "\n"
         "--b\n"
         "Content-Type: text/html\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "PHA+SGk8L3A+\n"
         "--b--\n",
         "Hi"},
    };
    for (const Case& c : cases) EXPECT_EQ(storedText(c.message), c.expected) << c.name;
}

// Blank entries at the start are skipped, but a blank one between text lines becomes an empty line
// in the result.
TEST(BuildMessageText, JoinsSplitEntriesAndCutsAt64000) {
    // The flag true on "first half " says that its line goes on in the next entry, so no CR LF is
    // put between the two.
    std::vector<MimeLine> q = {{"", false}, {"   ", false}, {"first half ", true}, {"second half", false},
                               {"", false}, {"next", false}};
    EXPECT_EQ(BuildMessageText(0, q, 0, q.size()), "first half second half\r\n\r\nnext\r\n");
    EXPECT_EQ(BuildMessageText(0, q, 0, 4), "first half second half\r\n") << "end is exclusive";

    // Each entry takes 401 characters with its line end, 80,200 in all, so the limit of 64,000 is
    // passed in the middle of a line.
    std::vector<MimeLine> big(200, MimeLine{std::string(399, 'x'), false});
    const std::string text = BuildMessageText(0, big, 0, big.size());
    // ASSERT is used because the next check takes the last two characters and would be out of
    // range on an empty text. 159 full lines fill 63,759 places; the text must still end in CR LF,
    // so the last line can show at most 239 of its letters.
    ASSERT_EQ(text.size(), qy::kit::kTextSize);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// The name must stand at the very start and be followed by its colon, in any letter case. "From
// here on" fails for want of the colon, "X-Date:" because the known name is not at the start.
TEST(IsHeaderText, KnownHeaderStarts) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{"From: a@b", true},       {"date: today", true},
                          {"Message-ID: <x>", true}, {"RECEIVED: by x", true},
                          {"To: me", true},          {"Sender: s", true},
                          {"Subject: s", true},      {"From here on", false},
                          {"X-Date: no", false},     {"", false}};
    for (const Case& c : cases) EXPECT_EQ(IsHeaderText(c.text), c.expected) << c.text;
}

// Leading blanks go, then one reply prefix in any case with the blank behind it. A second prefix
// stays, so calling the function again on its own result would change the subject further.
TEST(NormalizeSubject, OneReplyPrefixGoes) {
    struct Case {
        const char* name;
        std::string subject;
        std::string expected;
    };
    const Case cases[] = {
        {"two prefixes in mixed case", "  rE: Re: hello", "Re: hello"},
        {"no prefix", "  hello", "hello"},
        {"empty", "", ""},
        {"prefix only", "RE:", ""},
        {"RE without colon", "Regarding", "Regarding"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeSubject(c.subject), c.expected) << c.name;
}

// The text passed in starts behind the ampersand. Names are accepted in mixed case, but the case
// still decides where two characters differ only by it: "ETH" gives 208 and "eth" 240.
TEST(DecodeEntity, NamesByTheirSemicolon) {
    struct Case {
        const char* name;
        std::string behind;
        bool found;
        int character;
        // Characters consumed behind the ampersand, including a semicolon if there is one. The
        // caller moves on by this number, so a wrong count would swallow or repeat text.
        std::size_t used;
    };
    // Numbers are read as exactly three digits, so "#39;" is refused while "#065x" gives 65, the
    // letter A, and leaves the x. Values wrap at 256: 300 gives 44. The row "E word" keeps an
    // ordinary ampersand in running text from being read as an entity.
    const Case cases[] = {
        {"gt in small letters", "gt; x", true, '>', 3},
        {"lt", "LT;", true, '<', 3},
        {"amp", "amp;", true, '&', 4},
        {"reg", "reg;", true, 174, 4},
        {"shy", "shy;", true, '-', 4},
        {"capital ETH", "ETH;", true, 208, 4},
        {"small eth", "eth;", true, 240, 4},
        {"nbsp", "nbsp;", true, ' ', 5},
        {"auml", "auml;", true, 228, 5},
        {"Ouml", "Ouml;", true, 214, 5},
        {"yuml", "yuml;", true, 255, 5},
        {"copy", "copy;", true, 169, 5},
        {"quot", "quot;", true, '"', 5},
        {"number", "#233;", true, 233, 5},
        {"number modulo 256", "#300;", true, 44, 5},
        {"ecirc", "ecirc;", true, 234, 6},
        {"Aring", "Aring;", true, 197, 6},
        {"szlig", "szlig;", true, 223, 6},
        {"THORN", "THORN;", true, 222, 6},
        {"aelig", "aelig;", true, 230, 6},
        {"E with ACUTE in small letters", "Eacute;", true, 201, 7},
        {"Yacute", "Yacute;", true, 221, 7},
        {"ugrave", "ugrave;", true, 249, 7},
        {"ntilde", "ntilde;", true, 241, 7},
        {"Ccedil", "Ccedil;", true, 199, 7},
        {"oslash", "oslash;", true, 248, 7},
        {"NBSP without semicolon", "NBSP rest", true, ' ', 4},
        {"number without semicolon", "#065x", true, 'A', 4},
        {"capital letter, blank and a word", "E word", false, 0, 0},
        {"unknown name", "foo;", false, 0, 0},
        {"too long", "abcdefgh;", false, 0, 0},
        {"two-digit number", "#39;", false, 0, 0},
        {"semicolon first", ";", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t used = 0;
        char out = 0;
        EXPECT_EQ(DecodeEntity(c.behind, used, out), c.found) << c.name;
        // The two outputs are compared only after a success, since the test makes no promise about
        // them otherwise.
        if (c.found) {
            EXPECT_EQ(static_cast<unsigned char>(out), c.character) << c.name;
            EXPECT_EQ(used, c.used) << c.name;
        }
    }
}

// Commands disappear together with the content of param blocks, and a doubled "<" stands for one.
// A "<" that meets another command before its ">" is kept as text, but one left open at the end
// takes the rest of the text with it.
TEST(EnrichedToText, CommandsParamsAndLiterals) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"commands go", "<bold>Hi</bold> <italic>there</italic>", "Hi there"},
        {"param block goes in any case", "<color><Param>red</pArAm>text</color>", "text"},
        {"literal", "a <<word> b", "a <word> b"},
        {"unfinished command before another", "a <b <bold>c", "a <b c"},
        {"lone >", "x > y", "x > y"},
        {"unclosed command drops the rest", "text <unclosed and more", "text "},
    };
    for (const Case& c : cases) {
        std::string t = c.input;
        EnrichedToText(qy::kit::kTextSize, t);
        EXPECT_EQ(t, c.expected) << c.name;
    }
    // The first argument limits the result even when there is no command to remove.
    std::string big(1000, 'a');
    EnrichedToText(10, big);
    EXPECT_EQ(big.size(), 10u);
}

// Block ends become one or two CR LF, and runs of white space outside pre become one blank.
// Transfer escapes such as "=E9" are not touched, as that decoding belongs to an earlier step.
TEST(HtmlToText, TagsBreaksListsAndLinks) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // "&lt;c&gt;" must come out as "<c>", so decoded characters may not be scanned for tags again.
    // A link shows its target in brackets after each run of its text, which is why an inner tag
    // makes it appear twice. Both list types use the same "* ". Unlike in EnrichedToText, a tag
    // left open at the end is kept as text.
    const Case cases[] = {
        {"text before the first tag stays", "lead <b>bold</b>", "lead bold "},
        {"white space collapses", "<p>one\r\n    two</p>", "one two\r\n\r\n"},
        {"one-letter first word keeps its blank", "<p>a  word</p>", "a word\r\n\r\n"},
        {"link target keeps its case", "<a href=\"http://Example.org/X\">site</a>",
         "site [http://Example.org/X] "},
        {"a link split by inner tags shows its target after each run", "<a href=\"t\">one <b>two</b></a>",
         "one [t] two [t] "},
        {"unquoted link target is empty", "<a href=x>site</a>", "site "},
        {"unordered list", "<p>Items</p><ul><li>one<li>two</ul>", "Items\r\n\r\n* one\r\n\r\n* two"},
        {"ordered list", "<p>Items</p><ol><li>one</ol>", "Items\r\n\r\n* one"},
        {"BR after a blank", "<p>line <br>next", "line\r\nnext"},
        {"title dropped, script kept", "<title>T</title><script>var x</script>", "var x"},
        {"text behind a closing HTML tag stays", "<html>body</html>tail<p>more", "bodytail\r\n\r\nmore"},
        {"QP escapes are not decoded", "<p>caf=E9</p>", "caf=E9\r\n\r\n"},
        {"entity", "<p>a &amp; b &lt;c&gt;</p>", "a & b <c>\r\n\r\n"},
        {"entity that is none", "<p>&E word</p>", "&E word\r\n\r\n"},
        {"pre keeps breaks, blanks and tabs", "<pre>a  b\r\n\tc</pre>", "a  b\r\n\tc"},
        {"tab outside pre separates words", "<p>a\tb</p>", "a b"},
        {"heading ends in a paragraph break", "<h1>Title</h1>Text", "Title\r\n\r\nText"},
        {"table cells", "<table><tr><td>cell one</td><td>two</td></tr></table>",
         "cell one\r\n\r\ntwo\r\n\r\n"},
        {"definition list", "<dl><dt>term<dd>meaning</dl>", "term   meaning"},
        {"div ends a line", "<div>one</div><div>two</div>", "one\r\ntwo\r\n"},
        {"unclosed tag at the end is text", "<p>x <unclosed", "x<unclosed"},
        {"a < inside a tag keeps the earlier text", "<p>a <b <i>c", "a <b c"},
        {"comment", "<!-- c --><p>x", "x"},
        {"no tag at all", "plain words", "plain words"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        std::string t = c.input;
        HtmlToText(qy::kit::kTextSize, t);
        EXPECT_EQ(t, c.expected) << c.name;
    }
}

// The limit must hold both for ordinary text and for input made only of tag openings.
TEST(HtmlToText, OutputIsCutAtItsSize) {
    std::string t;
    // Every paragraph yields 8 characters, "word" and two CR LF, so 30,000 of them give 240,000
    // and pass the limit well before the input ends.
    for (int i = 0; i < 30000; ++i) t += "<p>word</p>";
    HtmlToText(qy::kit::kTextSize, t);
    EXPECT_EQ(t.size(), qy::kit::kTextSize);
    // None of these openings is ever closed. A converter that searched to the end for each one
    // would need about 20 billion steps. Only an upper bound is checked, as the exact text is of
    // no interest here.
    std::string tags(200000, '<');
    HtmlToText(qy::kit::kTextSize, tags);
    EXPECT_LE(tags.size(), qy::kit::kTextSize);
}

}  // namespace
