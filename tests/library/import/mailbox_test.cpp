// The Outlook Express and Netscape mailbox reader over files we write: where messages begin and
// end, what a message's text keeps, what is staged or skipped; then over generated mailboxes,
// against the Unix mailbox reader's reading of the same mails, and over the shared corpus.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/fixtures/mailbox_gen.h"
#include "tests/library/import/client_reader_support.h"
#include "tests/support/corpus.h"

namespace {

using importtest::ClientReaderTest;
using importtest::ReadCase;
using importtest::ReadOutcome;
using importtest::StagedRecord;
using importtest::withCrLf;

const std::string kSeparator("\x7F\x00\x7F", 3);

std::string mail(const std::string& subject, const std::string& body, const std::string& extra = {},
                 const std::string& from = "joe@example.org") {
    return "From: " + from + "\nTo: me@home.org\nSubject: " + subject +
           "\nDate: Tue, 5 Jan 1999 10:20:30 +0100\n" + extra + "\n" + body;
}

// An Outlook Express entry: the separator, index bytes, the mail with CR LF ends.
std::string outlook(const std::string& lfMail, const std::string& index = std::string("\x05\0\0\0\x01", 5)) {
    return kSeparator + index + withCrLf(lfMail);
}

std::string netscape(const std::string& lfMail) {
    return "From - Tue Oct 02 00:26:47 2007\n" + lfMail + "\n";
}

const std::string kQp = "Content-Transfer-Encoding: quoted-printable\n";

class MailboxTest : public ClientReaderTest {};

TEST_F(MailboxTest, OutlookMessagesBeginAtTheFirstHeaderBehindEachSeparator) {
    const std::string longLine(1000, 'w');
    const std::vector<ReadCase> cases = {
        {"index bytes before each message",
         std::string("\xCF\xAD\x12\xFE", 4) + outlook(mail("first", "Hello\n")) +
             outlook(mail("second", "Bye\n"), std::string("\x30\x00\x7F\x00\x41\x00", 6)),
         {"first", "second"},
         {"Hello", "Bye"}},
        {"FROM: in capitals is no first header",
         outlook("FROM: caps@example.org\n\nignored\n" + mail("s", "body\n")),
         {"s"},
         {"body"}},
        {"a first header anywhere in a line", outlook("xx" + mail("inline", "body\n")), {"inline"}, {"body"}},
        {"7F 00 without 7F is text",
         outlook(mail("t", std::string("one\x7F\x00two\nthree\n", 15))),
         {"t"},
         {std::string("one\x7F\x00two\r\nthree", 15)}},
        {"a separator inside a line ends the message there",
         outlook(mail("a", "text")) + outlook(mail("b", "next\n")),
         {"a", "b"},
         {"text", "next"}},
        {"=20 and a soft break decoded in a quoted-printable text",
         outlook(mail("qp", "a=20\nb=\nc =3D d=E9\n", kQp)),
         {"qp"},
         {"a \r\nbc = d\xE9"}},
        {"=20 and = at a line's end stay in a plain text",
         outlook(mail("plain", "a=20\nb=\nc\n")),
         {"plain"},
         {"a=20\r\nb=\r\nc"}},
        {"a news article is counted as skipped",
         outlook(mail("news", "n\n", "Newsgroups: comp.mail\n")) + outlook(mail("kept", "k\n")),
         {"kept"},
         {"k"},
         1},
        {"a last line without a line end is kept", outlook(mail("tail", "x\nok")), {"tail"}, {"x\r\nok"}},
        {"a line longer than an entry is one line",
         outlook(mail("long", longLine + "\nafter\n")),
         {"long"},
         {longLine + "\r\nafter"}},
        {"a header block without a body", outlook(mail("empty", "")), {"empty"}, {""}},
        {"no separator", withCrLf(mail("none", "x\n")), {}, {}},
        {"a separator without a header", kSeparator + "just text\r\n", {}, {}},
        {"an empty file", "", {}, {}},
    };
    expectCases(cases, "Outlook Express Mail");
    expectCases(cases, "IE Mail");
}

TEST_F(MailboxTest, NetscapeMessagesBeginAtFromDashInBothLineEnds) {
    const std::vector<ReadCase> cases = {
        {"two messages",
         netscape(mail("first", "Hello\n")) + netscape(mail("second", "Bye\n")),
         {"first", "second"},
         {"Hello", "Bye"}},
        {"From - in a body splits the message",
         netscape(mail("outer", "hello\n" + netscape(mail("inner", "inside\n")))),
         {"outer", "inner"},
         {"hello", "inside"}},
        {"FROM: in capitals is no first header",
         netscape("FROM: caps@example.org\n\nx\n" + mail("s", "b\n")),
         {"s"},
         {"b"}},
        {"=20 and a soft break decoded in a quoted-printable text",
         netscape(mail("qp", "a=20\nb=\nc\n", kQp)),
         {"qp"},
         {"a \r\nbc"}},
        {"a soft break stays in a plain text",
         netscape(mail("plain", "a=20\nb=\nc\n")),
         {"plain"},
         {"a=20\r\nb=\r\nc"}},
        {"a last line without a line end is kept",
         "From - x\n" + mail("tail", "x\nok"),
         {"tail"},
         {"x\r\nok"}},
        {"no separator", mail("none", "x\n"), {}, {}},
    };
    expectCases(cases, "Netscape Mail", true);
}

// The separator with index bytes, byte by byte as an Outlook Express file holds it; the offsets
// are counted by hand, 0-based.
std::string handWrittenOutlookFile() {
    std::string f;
    f += std::string("\xCF\xAD\x12\xFE\x00\x00\x00\x00", 8);  // 0x00 the file's header, passed over
    f += std::string("\x7F\x00\x7F", 3);                      // 0x08 the first separator
    f += std::string("\x07\x00\x00\x00\x7F\x00\x41\x00", 8);  // 0x0B index bytes: 7F 00 41 is no separator
    f += "Subject: first\r\n";                                // 0x13 the first header line, 16 bytes
    f += "From: joe@example.org\r\n";                         // 0x23 23 bytes
    f += "\r\n";                                              // 0x3A
    f += "Hello\r\n";                                         // 0x3C
    f += std::string("\x7F\x00\x7F", 3);                      // 0x43 the second separator
    f += std::string("FROM:\x00\x01", 7);                     // 0x46 index bytes: "FROM:" starts nothing
    f += "To: me@home.org\r\n";                               // 0x4D the first header line, 17 bytes
    f += "Subject: second\r\n";                               // 0x5E 17 bytes
    f += "\r\n";                                              // 0x6F
    f += "Bye";                                               // 0x71 the last line, no line end
    return f;                                                 // 0x74 bytes in all
}

TEST_F(MailboxTest, HandWrittenSeparatorWithIndexBytes) {
    const std::string file = handWrittenOutlookFile();
    ASSERT_EQ(file.size(), 0x74u);
    ImpFileType = "Outlook Express Mail";
    ASSERT_EQ(UpdateForumCount(24), 1);
    std::uint32_t counter = 0;
    ASSERT_EQ(ImportLock(1, counter), 1);
    std::ofstream(os("OE.MBX"), std::ios::binary) << file;
    FileTmpName = sys("OE.MBX");
    ASSERT_TRUE(OP_CLOSE(1, TABLE::DOS));
    InFileSize = static_cast<std::uint32_t>(file.size());
    std::uint8_t sub = 199;
    double position = 0;
    ImpMailbox(sub, queue_, counter, position);
    sub = 99;
    // The first message ends at the second separator, which is the input position 0x44 (1-based).
    EXPECT_FALSE(ImpMailbox(sub, queue_, counter, position));
    EXPECT_EQ(position, 0x44);
    EXPECT_TRUE(ImpMailbox(sub, queue_, counter, position));
    EXPECT_EQ(position, 0x74);
    OP_CLOSE(0, TABLE::DOS);
    ASSERT_EQ(ImportLock(2, counter), 1);
    std::vector<std::string> staged;
    NewHR.set();
    for (NewHR.next(); rt::errorCode() == 0; NewHR.next())
        staged.push_back(NHR.HEADING.str() + "|" + NHR.S_CISADRESS.str() + "|" + NHR.MSGTEXT.str());
    OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
    rt::clearError();
    EXPECT_EQ(staged, (std::vector<std::string>{"first|joe@example.org|Hello", "second||Bye"}));
}

TEST_F(MailboxTest, EveryPrefixAndGarbageEndWithWhatIsWhole) {
    // From 0x21 on the first message's Subject line is whole.
    expectPrefixesEndWell(handWrittenOutlookFile(), "Outlook Express Mail", 2, 0x21, "first");
    const std::string netscapeFile = netscape(mail("first", "Hello\n")) + netscape(mail("second", "Bye\n"));
    expectPrefixesEndWell(netscapeFile, "Netscape Mail", 2, netscapeFile.find("\nDate:"), "first");
}

TEST_F(MailboxTest, MailOffOrDatabasesOnlySkipEveryMessage) {
    const std::string file = outlook(mail("a", "1\n")) + outlook(mail("b", "2\n"));
    ImpMailMsg = 0;
    const ReadOutcome off = run(file, "Outlook Express Mail");
    EXPECT_TRUE(off.staged.empty());
    EXPECT_EQ(off.skipped, 2u);
    ImpMailMsg = 1;
    ImpNoMessages = 2;
    const ReadOutcome none = run(file, "Outlook Express Mail");
    EXPECT_TRUE(none.staged.empty());
    EXPECT_EQ(none.skipped, 2u);
}

// Generated mail, some over 20 KiB so that messages straddle the window's shifts: each mailbox
// gives what the Unix mailbox reader gives for the same mails.
TEST_F(MailboxTest, GeneratedMailboxesReadAsTheirMboxReads) {
    const std::vector<fixtures::GeneratedMail> mails = fixtures::GeneratedMails(60, 23);
    const std::vector<StagedRecord> expected = mboxReading(mails);
    ASSERT_EQ(expected.size(), mails.size());
    struct Source {
        const char* type;
        std::string file;
    };
    const Source sources[] = {{"Outlook Express Mail", fixtures::OutlookMailbox(mails, 5)},
                              {"IE Mail", fixtures::OutlookMailbox(mails, 6)},
                              {"Netscape Mail", fixtures::NetscapeMailbox(mails, false)},
                              {"Netscape Mail", fixtures::NetscapeMailbox(mails, true)}};
    for (const Source& s : sources) {
        SCOPED_TRACE(s.type);
        ASSERT_GT(s.file.size(), 30001u);
        expectSameMails(run(s.file, s.type), expected);
    }
}

TEST_F(MailboxTest, CorpusMailboxAsNetscapeMail) {
    const std::filesystem::path dir = testsupport::corpusDir("mbox");
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    const ReadOutcome r = run(importtest::readFile(dir / "thunderbird-bugmail1.mbox"), "Netscape Mail");
    ASSERT_EQ(r.staged.size(), 1u);
    EXPECT_EQ(r.skipped, 0u);
    const StagedRecord& m = r.staged[0];
    // A later Subject line replaces the earlier; "sUbJ:" is no subject.
    EXPECT_EQ(m.subject,
              "Only one Subject header allowed, don't store this one (but appears in all header view).");
    EXPECT_EQ(m.sender, "primaryemail1@test.invalid");
    EXPECT_EQ(m.date, rt::DATE(5, 7, 2008));
    EXPECT_TRUE(m.text.starts_with("Do not reply to this email.")) << m.text.substr(0, 80);
}

}  // namespace
