// The lexer, the acceptance test, the viewers' hit positions and the text rules, on the default
// word-character tables.

#include "library/wordindex/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/wordindex/text_rules.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

using namespace qy::wordindex;

class LexerTest : public wordindextest::WordIndexTest {};

// Cuts a text into its tokens as strings. A token's first is counted from 1, so the slice starts
// at first - 1: in "Hello..world" the first token has first 1 and gives substr(0, 5). Each string
// is a copy, so the result does not depend on the text that was passed in.
std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> out;
    Lexer lexer(text);
    Token t;
    while (lexer.next(t)) out.emplace_back(text.substr(t.first - 1, t.size()));
    return out;
}

TEST_F(LexerTest, CutsTextsIntoTokens) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty", "", {}},
        {"separators only", " ,;-()\r\n\t ", {}},
        {"two periods end a token", "Hello..world", {"Hello", "world"}},
        {"final period trimmed, inner kept", "file.txt.", {"file.txt"}},
        {"etc..more", "etc..more", {"etc", "more"}},
        {"number with a period", "pi is 3.14, roughly", {"pi", "is", "3.14", "roughly"}},
        {"colons and tildes trimmed from the end", "see: ~home~ now", {"see", "home", "now"}},
        {"typographic quotes", "\x93quoted\x94 word", {"quoted", "word"}},
        {"inner caret and backslash stay", "a^b c\\d", {"a^b", "c\\d"}},
        {"line ends", "one\r\ntwo\r\n", {"one", "two"}},
    };
    // The case name is printed when a comparison fails, as the tokens alone would not show which
    // rule broke.
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.name;
}

TEST_F(LexerTest, AStartCharacterTrimmedFromTheEndLeavesNothingAndTheLexerGoesOn) {
    // A custom table: "#" may start a word but is trimmed from its end.
    StartWordHash[static_cast<unsigned char>('#')] = 0;
    // The two tables read in opposite senses here: 0 in StartWordHash lets the character begin a
    // word, and 1 in EndWordHash has it trimmed from a word's end.
    EndWordHash[static_cast<unsigned char>('#')] = 1;
    // Each "#" begins a token and is then trimmed away, so nothing is left of it. The lexer must
    // skip such an empty token and go on: if it stopped at the first "#", "ab" would be lost.
    EXPECT_EQ(tokens("# ab #"), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(tokens("#"), std::vector<std::string>{});
    StartWordHash[static_cast<unsigned char>('#')] = 1;
}

TEST_F(LexerTest, AcceptsWordsByTheirNumberClasses) {
    // The case table keeps bare pointers into these two strings, so they must stay alive and
    // unchanged until the loop is done. They mark the length limit: 39 characters are accepted and
    // 40 are refused in both modes.
    const std::string thirtyNine(39, 'W');
    const std::string forty(40, 'W');
    // Each token has two expected answers, because allowing numbers does not simply accept more:
    // "1999" passes only with numbers on, while "FACADE" passes only with numbers off. "12345" and
    // "10:30" are refused both ways.
    const struct {
        const char* token;
        bool numbersOff;
        bool numbersOn;
    } cases[] = {
        {"AM", false, false},
        {"PM", false, false},
        {"MAX", false, false},
        {"EXAM", false, false},
        {"10:30", false, false},
        {"1999", false, true},
        {"3.14", false, true},
        {"FACADE", true, false},
        {"BAD", true, true},
        {"FACE", true, true},
        {"1ST", false, true},
        {"A1G", true, true},
        {"hello", true, true},
        {"x", false, false},
        {"^caret", false, false},
        {"[A]", false, false},
        {thirtyNine.c_str(), true, true},
        {forty.c_str(), false, false},
        {"bad", true, true},
        {"12345", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcceptToken(c.token, false), c.numbersOff) << c.token << " without numbers";
        EXPECT_EQ(AcceptToken(c.token, true), c.numbersOn) << c.token << " with numbers";
    }
}

TEST_F(LexerTest, UpperWordCutsToFortyCharacters) {
    rt::Str<40> w;
    // UpperWord returns the length it stored. The accented letter is one byte in this text and is
    // raised as well, from E9 to C9, so four letters give 4.
    EXPECT_EQ(UpperWord("caf\xe9", w), 4u);
    EXPECT_EQ(w, "CAF\xc9");
    // A word of 45 characters is cut to the 40 that the target holds, and the returned length is
    // that of the cut word, not of the input.
    EXPECT_EQ(UpperWord(std::string(45, 'a'), w), 40u);
    EXPECT_EQ(w, std::string(40, 'A'));
}

// Copies the start and end positions into pairs that can be compared in one step. Queue rows are
// numbered from 1, so the loop includes records() itself.
std::vector<std::pair<int, int>> hits(const rt::Queue<WordPosQRow>& q) {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 1; i <= q.records(); ++i) out.emplace_back(q[i].STARTPOS, q[i].ENDPOS);
    return out;
}

TEST_F(LexerTest, HitPositionsOfOneWord) {
    rt::Queue<WordPosQRow> q;
    // This row is put in beforehand to show that BUILDWORDPOSQ empties the queue first: the pair
    // with 99 must not appear among the hits.
    q.buf.STARTPOS = 99;
    q.add();
    // Positions count from 1 and include both ends. "Am" is 1 to 2, "am" before the question mark
    // is 6 to 7, and the last "am" is 16 to 17 without its period. "AMEN" at 10 to 13 is no hit,
    // as whole tokens are compared.
    BUILDWORDPOSQ(q, "Am I am? AMEN, am.  ", rt::Str<40>("AM"));
    // No acceptance test: AM is never indexed, but it is found.
    EXPECT_EQ(hits(q), (std::vector<std::pair<int, int>>{{1, 2}, {6, 7}, {16, 17}}));
    // An empty text must still clear the three hits of the call before.
    BUILDWORDPOSQ(q, "", rt::Str<40>("AM"));
    EXPECT_EQ(q.records(), 0u);
}

TEST_F(LexerTest, HitPositionsOfAQueueOfWords) {
    // FOO is listed twice on purpose, to show that a token matching two rows is still reported
    // once.
    rt::Queue<HitWordQRow> words;
    for (const char* w : {"FOO", "BAR", "FOO"}) {
        words.buf.THEWORD = w;
        words.add();
    }
    rt::Queue<WordPosQRow> q;
    // The tokens lie at 1 to 3, 5 to 7, 9 to 11 and 13 to 15. "baz" is not in the queue, so 9 to
    // 11 is missing from the result; "Foo" matches in spite of its case.
    BUILDWORDPOSQ1(q, "foo bar baz Foo", words);
    // The first equal word adds the row: one row a token, even where two rows are equal.
    EXPECT_EQ(hits(q), (std::vector<std::pair<int, int>>{{1, 3}, {5, 7}, {13, 15}}));
}

// TrimFooter returns how many leading characters to keep, not a position of the footer, so its
// result is used directly as a length.
std::string kept(std::string_view text) { return std::string(text.substr(0, TrimFooter(text))); }

TEST_F(LexerTest, FooterRuleCutsTheClosingParagraph) {
    // Two rules meet in this table. Cutting a paragraph also drops the line end before the blank
    // line, so "more" ends the kept text, while cutting a REPL line leaves the line end before it.
    // In the "REPLIES" case both apply: first the REPL line goes, then "body" as the closing
    // paragraph, which leaves "intro".
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"no blank line", "line one\r\nline two\r\nline three", "line one\r\nline two\r\nline three"},
        {"two paragraphs", "first para\r\nmore\r\n\r\nsignature", "first para\r\nmore"},
        {"REPL last line", "body text\r\nREPLY", "body text\r\n"},
        {"REPL last line, then a paragraph goes too", "intro\r\n\r\nbody\r\nREPLIES", "intro"},
        {"a line of dashes is blank", "body\r\n-----\r\nJoe", "body"},
        {"blank line at the very start", "\r\n\r\nonly", "\r\n\r\nonly"},
        {"one line", "just words", "just words"},
        {"REPL on the only line", "REPLY", "REPLY"},
    };
    for (const auto& c : cases) EXPECT_EQ(kept(c.text), c.expected) << c.name;
}

// Shows the part of a message that would be indexed. The range counts from 1 and includes its last
// character, hence first - 1 and the + 1 in the length. No range at all becomes a marker text, so
// that it cannot be mistaken for an empty part.
std::string indexed(std::string_view text) {
    const auto r = SkipMailHeaders(text);
    if (!r) return "<nothing>";
    return std::string(text.substr(r->first - 1, r->last - r->first + 1));
}

// Builds numbered header lines, each with its own line end, so whatever is appended becomes line
// count + 1: after 30 lines a Message-ID stands in the 31st.
std::string headerLines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "X-Header-" + std::to_string(i) + ": some value\r\n";
    return s;
}

TEST_F(LexerTest, HeaderAndContentTypeRules) {
    const std::string plainType = "Content-Type: text/plain; charset=iso-8859-1; format=flowed\r\n";
    const std::string multi = "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n";
    // The expected text is the whole input when no mail header is recognised, the body when one
    // is, and the marker when headers are found but no plain text can be taken from them. The
    // Message-ID counts in the 31st line but not in the 32nd. In the attachment case the part ends
    // right before the boundary name, so the two dashes in front of it are kept.
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"Message-ID in line 31", headerLines(30) + "Message-ID: <a@b>\r\n\r\nbody", "body"},
        {"Message-ID after 31 lines", headerLines(31) + "Message-ID: <a@b>\r\n\r\nbody",
         headerLines(31) + "Message-ID: <a@b>\r\n\r\nbody"},
        {"neither line", "From: a@b\r\nSubject: hello there\r\n\r\nbody",
         "From: a@b\r\nSubject: hello there\r\n\r\nbody"},
        {"plain content type", "From: a@b\r\n" + plainType + "\r\nthe body", "the body"},
        {"plain part then attachment",
         "From: a@b\r\n" + multi + "\r\n--XYZ\r\n" + plainType + "\r\nplain body\r\n--XYZ\r\n" +
             "Content-Type: application/octet-stream; name=\"x.zip\"\r\n\r\nAAAA\r\n--XYZ--\r\n",
         "plain body\r\n--"},
        {"unquoted boundary",
         "From: a@b\r\nContent-Type: multipart/alternative; boundary=QQ\r\n\r\n--QQ\r\n" + plainType +
             "\r\ntext part\r\n--QQ--",
         "text part\r\n--QQ--"},
        {"boundary never recurs", "From: a@b\r\n" + multi + "\r\nno parts here at all", "<nothing>"},
        {"html only", "From: a@b\r\nContent-Type: text/html; charset=us-ascii; x=yyyyyyyy\r\n\r\n<p>",
         "<nothing>"},
        {"content type in the last 40 characters", "From: a@b\r\nX: 1234567890\r\nContent-Type: text/plain",
         "<nothing>"},
        {"UUENCODE with begin",
         "Message-ID: <a@b>\r\nX-Encoding: UUENCODE\r\n\r\nsee the file\r\nbegin 644 x.zip\r\nM:::\r\n",
         "see the file\r\n"},
        {"begin without UUENCODE", "Message-ID: <a@b>\r\n\r\nwords\r\nbegin again", "words\r\nbegin again"},
        {"no empty line after the headers", "Message-ID: <a@b>\r\nSubject: x\r\nbody", "<nothing>"},
        {"short text", "Message-ID: <x>", "Message-ID: <x>"},
    };
    for (const auto& c : cases) EXPECT_EQ(indexed(c.text), c.expected) << c.name;
}

TEST_F(LexerTest, RulesStayInsideLongTextsWithoutLineFeeds) {
    std::string text(64000, 'a');
    // Every eleventh character becomes a control code. As 11 and 32 share no factor, the codes run
    // through all values from 0 to 31, line feed and carriage return included. They stand eleven
    // places apart, so the two never form a line end together.
    for (std::size_t i = 7; i < text.size(); i += 11) text[i] = static_cast<char>(i % 32);
    // Nothing in this text counts as a footer, so the full length comes back.
    EXPECT_EQ(TrimFooter(text), text.size());
    EXPECT_TRUE(SkipMailHeaders(text).has_value());
    std::string boundaryless = "Content-Type: multipart/mixed; boundary=\"\"" + std::string(200, ' ') + "x";
    EXPECT_FALSE(SkipMailHeaders(boundaryless).has_value());
    std::size_t count = 0;
    Lexer lexer(text);
    Token t;
    while (lexer.next(t)) ++count;
    // The exact number of tokens is left open. What matters is that the loop above comes to an end
    // and finds some.
    EXPECT_GT(count, 0u);
}

}  // namespace
