// The Gravity reader over files we write: an article begins at a whole five-header block, any
// other header block stays in its body, and what is staged for a newsgroup or skipped; then over
// generated files, against the mails' own reading, and over the shared corpus's articles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/fixtures/gravity_gen.h"
#include "tests/fixtures/mailbox_gen.h"
#include "tests/fixtures/netscape_news_gen.h"
#include "tests/library/import/client_reader_support.h"

namespace {

using importtest::ClientReaderTest;
using importtest::ReadCase;
using importtest::ReadOutcome;
using importtest::StagedRecord;
using importtest::withCrLf;

std::string header(const std::string& subject, const std::string& group = "comp.mail.misc") {
    return "Newsgroups: " + group + "\nSubject: " + subject +
           "\nFrom: Joe <joe@example.org>\nDate: Tue, 5 Jan 1999 10:20:30 +0100\nMessage-ID: <" + subject +
           "@example.org>\n";
}
// Adds the empty line that ends the header. The body must bring its own line ends, which lets a
// case finish on an unended last line such as "ok".
std::string article(const std::string& subject, const std::string& body,
                    const std::string& group = "comp.mail.misc") {
    return header(subject, group) + "\n" + body;
}

class GravityTest : public ClientReaderTest {
  protected:
    void SetUp() override {
        ClientReaderTest::SetUp();
        ImpFileType = "Gravity";
    }
};

// The five-header rule holds for a second and later article, while the first may open on less:
// "From: x@y", "Subject: s" and an empty line already count as one, skipped for want of a
// newsgroup. The empty line decides too. article("a", "x\n") + header("b") is one article with b's
// five lines in its body, and one more "\n" makes it two, the second with an empty text.
TEST_F(GravityTest, ArticlesBeginAtWholeHeaderBlocks) {
    // Too long for one queue entry, so the reader sees it in pieces. The case that uses it fails
    // if a line end appears between two pieces.
    const std::string longLine(1000, 'w');
    // Each case lists its name, the file, the subjects staged, their texts and, where not zero,
    // the number skipped. Expected texts have CRLF between lines and no line end after the last
    // one. In the decoded case "a=20" becomes "a " and the soft break joins "b=" and "c" to "bc".
    // The same bytes stay as they are without the quoted-printable header, or when the content
    // type is an attachment's.
    const std::vector<ReadCase> cases = {
        {"two articles", article("a", "one\n") + article("b", "two\n"), {"a", "b"}, {"one", "two"}},
        {"a five-header block in any order",
         article("a", "one\n") + "Message-ID: <b@x>\nDate: Tue, 5 Jan 1999 10:20:30 +0100\nsubject: b\nFROM: "
                                 "x@y\nNewsgroups: g\n\n"
                                 "two\n",
         {"a", "b"},
         {"one", "two"}},
        {"a From: block in a body stays there",
         article("a", "x\nFrom: ann@example.org\nmore\n\nI heard from: someone\n"),
         {"a"},
         {"x\r\nFrom: ann@example.org\r\nmore\r\n\r\nI heard from: someone"}},
        {"four of the five stay in the body",
         article("a", "x\nNewsgroups: g\nSubject: s\nFrom: f@g\nDate: Tue, 5 Jan 1999 10:20:30\n\ny\n"),
         {"a"},
         {"x\r\nNewsgroups: g\r\nSubject: s\r\nFrom: f@g\r\nDate: Tue, 5 Jan 1999 10:20:30\r\n\r\ny"}},
        {"a whole block without an empty line at the end joins the body",
         article("a", "x\n") + header("b"),
         {"a"},
         {"x\r\nNewsgroups: comp.mail.misc\r\nSubject: b\r\nFrom: Joe <joe@example.org>\r\nDate: Tue, 5 Jan "
          "1999 10:20:30 +0100\r\nMessage-ID: <b@example.org>"}},
        {"a whole block and an empty line at the end is an article",
         article("a", "x\n") + header("b") + "\n",
         {"a", "b"},
         {"x", ""}},
        {"no empty line after the header runs to the end", header("a") + "body\nmore\n", {"a"}, {""}},
        {"bytes before the first header line are passed over",
         "junk\x01\nxxFrom: no@start\n" + article("a", "one\n"),
         {"a"},
         {"one"}},
        {"an article without a newsgroup is skipped and counted",
         "From: x@y\nSubject: s\n\nbody\n" + article("b", "two\n"),
         {"b"},
         {"two"},
         1},
        {"a line longer than an entry is one line",
         article("a", longLine + "\nafter\n"),
         {"a"},
         {longLine + "\r\nafter"}},
        {"a last line without a line end is kept", article("a", "x\nok"), {"a"}, {"x\r\nok"}},
        {"=20 and a soft break decoded in a quoted-printable article",
         header("qp") +
             "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\na=20\nb=\nc\n",
         {"qp"},
         {"a \r\nbc"}},
        {"=20 and a soft break stay in a plain article",
         article("plain", "a=20\nb=\nc\n"),
         {"plain"},
         {"a=20\r\nb=\r\nc"}},
        {"a quoted-printable attachment stays as written",
         header("att") +
             "Content-Type: application/octet-stream\nContent-Transfer-Encoding: quoted-printable\n\na=20\n",
         {"att"},
         {"a=20"}},
        {"no header line", "just text\nmore\n", {}, {}},
        {"an empty file", "", {}, {}},
    };
    expectCases(cases, "Gravity", true);
}

TEST_F(GravityTest, StagedFieldsOfANewsgroupArticle) {
    // The subject passed in is "Re: hello", so the Message-ID contains the prefix as well. The
    // staged subject loses it, but the id must keep it, or replies could not find their parent.
    // The References header is folded, which puts the last id on the continuation line.
    const ReadOutcome r =
        run(withCrLf(header("Re: hello", "rec.gardens") + "References: <p1@x>\n <p2@x>\n\nHi\n"), "Gravity");
    ASSERT_EQ(r.staged.size(), 1u);
    const StagedRecord& m = r.staged[0];
    EXPECT_EQ(m.group, "rec.gardens");
    EXPECT_EQ(m.section, "rec.gardens");
    EXPECT_EQ(m.sectionNumber, 1);
    EXPECT_EQ(m.subject, "hello");
    EXPECT_EQ(m.sender, "joe@example.org");
    EXPECT_EQ(m.messageId, "<Re: hello@example.org>");
    EXPECT_EQ(m.referenceId, "<p2@x>");
    EXPECT_EQ(m.receiverName, "Unknown");
    // The month comes first in rt::DATE, so this is 5 January, the day in the header.
    EXPECT_EQ(m.date, rt::DATE(1, 5, 1999));
    EXPECT_EQ(m.text, "Hi");
}

TEST_F(GravityTest, SkippedArticlesAreCountedAndWriteNothing) {
    // The trailing 1 marks the group as closed to imports. The database is added before
    // loadTargets(), so that the targets are loaded with it in place.
    addDatabase(40, "closed.group", 40, 3, 1);
    loadTargets();
    const std::string file = article("a", "1\n", "closed.group") + article("b", "2\n") + article("c", "3\n");
    const ReadOutcome closed = run(file, "Gravity");
    EXPECT_EQ(subjects(closed), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(closed.skipped, 1u);
    // With news switched off, the same file stages nothing. The count is 3 and not 4, since each
    // run starts its own count: the closed article and the two that were staged before.
    ImpNewsMsg = 0;
    const ReadOutcome off = run(file, "Gravity");
    EXPECT_TRUE(off.staged.empty());
    EXPECT_EQ(off.skipped, 3u);
}

TEST_F(GravityTest, EveryPrefixAndGarbageEndWithWhatIsWhole) {
    // The line ends are converted before the search below. header() writes bare LF, so looking for
    // "\r\nFrom:" in the unconverted text would find nothing and hand npos to the check.
    const std::string file = withCrLf(article("first", "a\nb\n") + article("second", "c\n"));
    expectPrefixesEndWell(file, "Gravity", 2, file.find("\r\nFrom:"), "first");
}

TEST_F(GravityTest, GeneratedFilesReadAsTheirMailsRead) {
    const std::vector<fixtures::GeneratedMail> mails = fixtures::GeneratedMails(50, 43);
    std::vector<std::string> groups;
    // Group i belongs to mail i. The comparison relies on this order, so the groups are built by
    // index over the same list that the file is made from.
    for (std::size_t i = 0; i < mails.size(); ++i) groups.push_back(fixtures::GeneratedGroup(i));
    const std::string file = fixtures::GravityFile(mails);
    // Stops the test if the generator ever yields a shorter file, because the comparison below
    // would then pass without covering the size it is meant for.
    ASSERT_GT(file.size(), 30001u);
    expectSameArticles(run(file, "Gravity"), mboxReading(mails), groups);
}

TEST_F(GravityTest, CorpusArticles) {
    const std::string file = importtest::innArticles("");
    // Without the corpus the test is reported as skipped, not as failed or passed.
    if (file.empty()) GTEST_SKIP() << "no corpus";
    expectInnArticles(run(file, "Gravity"));
}

}  // namespace
