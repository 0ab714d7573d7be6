// The Netscape News reader over files we write: where articles begin and end ("Lines:" lines, NUL
// runs, the end of the file), what is staged for a newsgroup and what is skipped; then over
// generated files, against the mails' own reading, and over the shared corpus's articles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "runtime/core/date.h"
#include "tests/fixtures/mailbox_gen.h"
#include "tests/fixtures/netscape_news_gen.h"
#include "tests/library/import/client_reader_support.h"

namespace {

using importtest::ClientReaderTest;
using importtest::ReadCase;
using importtest::ReadOutcome;
using importtest::StagedRecord;
using importtest::withCrLf;

// Builds Netscape News files in memory, has the reader stage them and compares the staged records
// with what each file should give. article() makes one article; its extra argument takes whole
// header lines with their line ends and goes just before the empty line that closes the headers.
// Tests put articles next to each other bare, where something other than NULs must end the first,
// or with kNuls between them. The generated files are checked against an mbox reading of the same
// mails, so there one reader is the yardstick for the other.
std::string article(const std::string& subject, const std::string& body, const std::string& extra = {},
                    const std::string& group = "comp.mail.misc") {
    return "Newsgroups: " + group + "\nSubject: " + subject +
           "\nFrom: Joe <joe@example.org>\nDate: Tue, 5 Jan 1999 10:20:30 +0100\nMessage-ID: <" + subject +
           "@example.org>\n" + extra + "\n" + body;
}

// Eight NULs, two more than the six that end an article. The count goes to the constructor because
// a string made from a "\0" literal would stop at its first NUL and be empty.
const std::string kNuls(8, '\0');

class NetscapeNewsTest : public ClientReaderTest {
  protected:
    void SetUp() override {
        ClientReaderTest::SetUp();
        ImpFileType = "Netscape News";
    }
};

TEST_F(NetscapeNewsTest, ArticlesEndAtTheirLinesNulRunsOrTheFileEnd) {
    // These 28 bytes (0xBC, 21 bytes of 0x01, a six-character id) hold no NUL, so only the kNuls
    // after them can end anything.
    const std::string index = "\xBC" + std::string(21, '\x01') + "<id@x>";
    // In the first row only the count of 2 keeps the headers of b out of a's text. 4000000000 fits
    // an unsigned 32-bit number but not a signed one, and must not turn into a small or negative
    // count. The row with p and q gives its lengths, 8 and 7, because the literal holds NULs:
    // five, one too few to end the article. A last value of 1 is the number of skipped articles
    // expected.
    const std::vector<ReadCase> cases = {
        {"Lines: 2 ends after the empty line and two body lines, without NULs",
         article("a", "l1\nl2\n", "Lines: 2\n") + article("b", "body\n"),
         {"a", "b"},
         {"l1\r\nl2", "body"}},
        {"a Lines: line without a number ends at the empty line",
         article("a", "lost\n", "Lines:\n"),
         {"a"},
         {""}},
        {"the last Lines: line counts",
         article("a", "one\ntwo\n", "Lines: 9\nLines: 1\n") + kNuls,
         {"a"},
         {"one"}},
        {"without Lines: six NULs end an article",
         article("a", "x\n\ny\n") + kNuls + article("b", std::string("p\0\0\0\0\0q\n", 8)) + kNuls,
         {"a", "b"},
         {"x\r\n\r\ny", std::string("p\0\0\0\0\0q", 7)}},
        {"a Lines: value of four billion runs to the NULs",
         article("a", "x\ny\n", "Lines: 4000000000\n") + kNuls + article("b", "z\n"),
         {"a", "b"},
         {"x\r\ny", "z"}},
        {"an index entry's bytes are passed over like any others",
         index + kNuls + article("a", "x " + index + "\n") + kNuls,
         {"a"},
         {"x " + index}},
        {"a header line inside a line begins the first article", "xx" + article("a", "x\n"), {"a"}, {"x"}},
        {"a header in a body stays there without Lines:",
         article("a", "x\nFrom: b@c\n\ny\n"),
         {"a"},
         {"x\r\nFrom: b@c\r\n\r\ny"}},
        {"a last line without a line end is kept", article("a", "x\nok"), {"a"}, {"x\r\nok"}},
        {"=20 and a soft break decoded in a quoted-printable article",
         article("qp", "a=20\nb=\nc\n", "Content-Transfer-Encoding: quoted-printable\n") + kNuls,
         {"qp"},
         {"a \r\nbc"}},
        {"=20 and a soft break stay in a plain article",
         article("plain", "a=20\nb=\nc\n") + kNuls,
         {"plain"},
         {"a=20\r\nb=\r\nc"}},
        {"an article without a newsgroup is skipped and counted",
         "Subject: none\nFrom: x@y\n\nbody\n" + kNuls + article("b", "z\n"),
         {"b"},
         {"z"},
         1},
        {"an article that is one header line", "From: joe@example.org", {}, {}, 1},
        {"no article at all", std::string("lower: case\n") + kNuls, {}, {}},
        {"an empty file", "", {}, {}},
    };
    expectCases(cases, "Netscape News", true);
}

TEST_F(NetscapeNewsTest, StagedFieldsOfANewsgroupArticle) {
    // The name has 40 characters and the section keeps 30 of them, up to
    // "de.comp.lang.a-very-long-name-"; the group field holds it whole.
    const std::string group = "de.comp.lang.a-very-long-name-of-a-group";
    const ReadOutcome r =
        run(article("Re: hello", "Hi\n", "References: <p1@x> <p2@x>\n", group), "Netscape News");
    ASSERT_EQ(r.staged.size(), 1u);
    const StagedRecord& m = r.staged[0];
    EXPECT_EQ(m.group, group);
    EXPECT_EQ(m.section, group.substr(0, 30));
    EXPECT_EQ(m.sectionNumber, 1);
    // The reply mark goes from the subject only. article() copies the subject as given into the
    // Message-ID, which keeps its "Re: ".
    EXPECT_EQ(m.subject, "hello");
    EXPECT_EQ(m.sender, "joe@example.org");
    EXPECT_EQ(m.senderName, "Joe");
    EXPECT_EQ(m.receiverName, "Unknown") << "a reply";
    EXPECT_EQ(m.messageId, "<Re: hello@example.org>");
    EXPECT_EQ(m.referenceId, "<p2@x>");
    EXPECT_EQ(m.mailType, 0);
    EXPECT_EQ(m.recipType, "");
    EXPECT_EQ(m.date, rt::DATE(1, 5, 1999));
    EXPECT_NE(m.internal, 0u);
}

TEST_F(NetscapeNewsTest, SkippedArticlesAreCounted) {
    addDatabase(40, "closed.group", 40, 3, 1);
    loadTargets();
    // Only a is addressed to the closed database; b and c take article()'s default group. The same
    // bytes serve all three runs, so a change in the counts comes from the settings.
    const std::string file =
        article("a", "1\n", {}, "closed.group") + kNuls + article("b", "2\n") + kNuls + article("c", "3\n");
    const ReadOutcome closed = run(file, "Netscape News");
    EXPECT_EQ(subjects(closed), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(closed.skipped, 1u) << "no record for a database closed to imports";
    ImpNewsMsg = 0;
    const ReadOutcome off = run(file, "Netscape News");
    EXPECT_TRUE(off.staged.empty());
    EXPECT_EQ(off.skipped, 3u);
    ImpNewsMsg = 1;
    // ImpNewsMsg is back at 1, so the three skips of the last run come from ImpNoMessages alone.
    ImpNoMessages = 2;
    EXPECT_EQ(run(file, "Netscape News").skipped, 3u);
}

TEST_F(NetscapeNewsTest, SlicesGrowWithTheCallNumber) {
    SpeedVal(2);
    // The call count below rests on a fourth call taking four articles, so the test stops here if
    // this value is under 4.
    ASSERT_GE(SpeedVal(3, 31), 4);
    std::string file;
    for (int i = 0; i < 10; ++i) file += article("s" + std::to_string(i), "x\n") + kNuls;
    const ReadOutcome r = run(file, "Netscape News");
    EXPECT_EQ(r.staged.size(), 10u);
    // 1 + 2 + 3 + 4 articles, then the call that finds no more.
    EXPECT_EQ(r.calls, 4);
}

TEST_F(NetscapeNewsTest, EveryPrefixAndGarbageEndWithWhatIsWhole) {
    const std::string file =
        withCrLf(article("first", "a\nb\n", "Lines: 2\n") + kNuls + article("second", "c\n"));
    // The offset is the end of the first Subject line: 26 bytes of Newsgroups line, 2 of line end
    // and 14 of Subject line make 42. The pattern holds a CR, so it is found only because the file
    // was converted first.
    expectPrefixesEndWell(file, "Netscape News", 2, file.find("\r\nFrom:"), "first");
}

TEST_F(NetscapeNewsTest, GeneratedFilesReadAsTheirMailsRead) {
    const std::vector<fixtures::GeneratedMail> mails = fixtures::GeneratedMails(50, 41);
    // One reading serves both passes below, since the kind of line end must make no difference to
    // what is staged.
    const std::vector<StagedRecord> expected = mboxReading(mails);
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < mails.size(); ++i) groups.push_back(fixtures::GeneratedGroup(i));
    for (bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        const std::string file = fixtures::NetscapeNewsFile(mails, crlf);
        ASSERT_GT(file.size(), 30001u);
        expectSameArticles(run(file, "Netscape News"), expected, groups);
    }
}

TEST_F(NetscapeNewsTest, CorpusArticles) {
    const std::string file = importtest::innArticles(kNuls);
    if (file.empty()) GTEST_SKIP() << "no corpus";
    expectInnArticles(run(file, "Netscape News"));
}

}  // namespace
