// The Pegasus folder reader over folders we write: the first message found behind the folder's
// leading bytes, the three separators, joined lines, what a message's text keeps and what is
// skipped; then over generated folders, against the Unix mailbox reader's reading of the mails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/fixtures/mailbox_gen.h"
#include "tests/fixtures/pegasus_gen.h"
#include "tests/library/import/client_reader_support.h"

namespace {

using importtest::ClientReaderTest;
using importtest::ReadCase;
using importtest::ReadOutcome;
using importtest::withCrLf;

// A mail with CR LF line ends.
std::string mail(const std::string& subject, const std::string& body, const std::string& extra = {}) {
    // Only the header goes through withCrLf. The body is appended as it is, so a case can place a
    // lone LF, a lone CR or a 1A in it. The last "\n" is the blank line that ends the header,
    // behind the lines of extra if there are some.
    return withCrLf("From: joe@example.org\nTo: me@home.org\nSubject: " + subject +
                    "\nDate: Tue, 5 Jan 1999 10:20:30 +0100\n" + extra + "\n") +
           body;
}

// The usual separator. It also supplies the line end of a body's last line.
const std::string kCrLfEnd = "\r\n\x1A";
// The length is given because the bytes hold NULs, at which a plain literal would stop. The ":"
// among them must not be taken for a header line.
const std::string kLeading("PMM folder\0\0\0\x01\x02\x9C:\xFF\0", 19);
const std::string kQp = "Content-Transfer-Encoding: quoted-printable\n";

// Fixture that sets the file type; the folders themselves are handed to run() or to the case
// checks as strings.
class PegasusTest : public ClientReaderTest {
  protected:
    void SetUp() override {
        ClientReaderTest::SetUp();
        ImpFileType = "Pegasus";
    }
};

TEST_F(PegasusTest, MessagesSeparatorsAndLines) {
    // Each case gives the folder's bytes, the subjects and texts expected in order, and the number
    // skipped where that is not zero. The 399 letters put the first "=" at place 400, the last of
    // a queue entry, and the second "=" at the start of the next, so the join must look across two
    // entries. A folder without a header stages nothing and counts nothing as skipped.
    const std::vector<ReadCase> cases = {
        {"leading bytes before the first From: line",
         kLeading + mail("first", "Hello") + kCrLfEnd,
         {"first"},
         {"Hello"}},
        {"a header behind a NUL, a \":\" behind no line start passed over",
         std::string("\x01garbage: x\0Subject", 19) + ":" + " s\r\nFrom: joe@example.org\r\n\r\nbody" +
             kCrLfEnd,
         {"s"},
         {"body"}},
        {"a folder that ends in CR LF 1A has each line once",
         kLeading + mail("a", "one\r\ntwo") + kCrLfEnd + mail("b", "three\r\nfour") + kCrLfEnd,
         {"a", "b"},
         {"one\r\ntwo", "three\r\nfour"}},
        {"LF 1A and CR 1A separate alike",
         mail("a", "one") + "\n\x1A" + mail("b", "two") + "\r\x1A" + mail("c", "three") + kCrLfEnd,
         {"a", "b", "c"},
         {"one", "two", "three"}},
        {"== before a lone LF joins the lines without it",
         mail("j", "abc==\nxyz\r\nend") + kCrLfEnd,
         {"j"},
         {"abcxyz\r\nend"}},
        {"== straddling an entry's end joins the lines too",
         mail("k", std::string(399, 'a') + "==\nxyz") + kCrLfEnd,
         {"k"},
         {std::string(399, 'a') + "xyz"}},
        {"= before CR LF and =20 decoded in a quoted-printable text",
         mail("qp", "a=20\r\nb=\r\nc=3D", kQp) + kCrLfEnd,
         {"qp"},
         {"a \r\nbc="}},
        {"= before CR LF and =20 stay in a plain text",
         mail("plain", "a=20\r\nb=\r\nc") + kCrLfEnd,
         {"plain"},
         {"a=20\r\nb=\r\nc"}},
        {"an empty message between two separators is passed over",
         mail("a", "one") + kCrLfEnd + kCrLfEnd + mail("b", "two") + kCrLfEnd,
         {"a", "b"},
         {"one", "two"}},
        {"1A inside a line is text, a CR that ends no line dropped",
         mail("x",
              "a\x1A"
              "b\rc\r\nd") +
             kCrLfEnd,
         {"x"},
         {"a\x1A"
          "bc\r\nd"}},
        {"a last line without a line end is kept", mail("tail", "x\r\nok"), {"tail"}, {"x\r\nok"}},
        {"a news article is counted as skipped",
         mail("news", "n", "Newsgroups: comp.mail\n") + kCrLfEnd + mail("kept", "k") + kCrLfEnd,
         {"kept"},
         {"k"},
         1},
        {"no header at all", "just: text\r\nand more\x1A", {}, {}},
        {"an empty file", "", {}, {}},
    };
    expectCases(cases, "Pegasus");
}

TEST_F(PegasusTest, StagedFieldsAndThePegasusDate) {
    // A date without weekday, seconds or zone and with a two-digit year: 99 is read as 1999. The
    // last line's CR LF and the 1A together form the separator.
    const ReadOutcome r =
        run(withCrLf("From: Joe Bloggs <Joe@Example.org>\nTo: me@home.org\nSubject: Re: hello\n"
                     "Date: 5 Jan 99 10:20\n\nHi\n") +
                "\x1A",
            "Pegasus");
    ASSERT_EQ(r.staged.size(), 1u);
    // The reply prefix is taken off the subject and the address is lower-cased, while the sender's
    // name keeps its case.
    EXPECT_EQ(r.staged[0].subject, "hello");
    EXPECT_EQ(r.staged[0].sender, "joe@example.org");
    EXPECT_EQ(r.staged[0].senderName, "Joe Bloggs");
    EXPECT_EQ(r.staged[0].mailType, 1);
    EXPECT_EQ(r.staged[0].recipType, "TO");
    EXPECT_EQ(r.staged[0].date, rt::DATE(1, 5, 1999));
    // Times are hundredths of a second since midnight plus 1, so 10:20 is 3,600,000 + 120,000 + 1
    // = 3,720,001.
    EXPECT_EQ(r.staged[0].time, 10 * 360000 + 20 * 6000 + 1);
}

TEST_F(PegasusTest, MailOffSkipsEveryMessage) {
    // With mail switched off the reader still walks the whole folder and counts both messages as
    // skipped, so nothing goes missing from the counts.
    ImpMailMsg = 0;
    const ReadOutcome off = run(mail("a", "1") + kCrLfEnd + mail("b", "2") + kCrLfEnd, "Pegasus");
    EXPECT_TRUE(off.staged.empty());
    EXPECT_EQ(off.skipped, 2u);
}

TEST_F(PegasusTest, EveryPrefixAndGarbageEndWithWhatIsWhole) {
    const std::string file =
        kLeading + mail("first", "Hello\r\nthere") + kCrLfEnd + mail("second", "Bye") + "\n\x1A";
    // The offset marks the end of the first mail's Subject line: find returns the first match, and
    // the leading bytes hold none.
    expectPrefixesEndWell(file, "Pegasus", 2, file.find("\r\nDate:"), "first");
}

TEST_F(PegasusTest, GeneratedFoldersReadAsTheirMboxReads) {
    const std::vector<fixtures::GeneratedMail> mails = fixtures::GeneratedMails(50, 31);
    const std::string folder = fixtures::PegasusFolder(mails);
    // Guards what the generator yields: a small folder would make this test no different from the
    // short cases above.
    ASSERT_GT(folder.size(), 30001u);
    ImpFileType = "Pegasus";
    const ReadOutcome r = run(folder, "Pegasus");
    // The expected values are not written out here. The same mails, laid out as a Unix mailbox and
    // read by that reader, are the reference.
    expectSameMails(r, mboxReading(mails));
}

}  // namespace
