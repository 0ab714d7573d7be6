// The Eudora mailbox reader over mailboxes we write, with and without their table of contents:
// where mails begin, what the header lines give, and what a mail's text keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/core/date.h"
#include "tests/fixtures/news_gen.h"
#include "tests/library/import/news_reader_support.h"

namespace {

using newstest::Input;
using newstest::Outcome;

std::int32_t at(int h, int m, int s = 0) { return h * 360000 + m * 6000 + s * 100 + 1; }
std::int32_t day(int month, int d, int year) { return static_cast<std::int32_t>(rt::DATE(month, d, year)); }

// A sent mail of 0x7A bytes with a quoted separator line in its body, and a received mail behind it.
const std::string kSent =
    "From ???@??? Wed Jan 05 12:34:56 2000\r\n"  // 0x00, 39 bytes
    "To: ann@x.org\r\n"                          // 0x27
    "Subject: sent\r\n"                          // 0x36
    "\r\n"                                       // 0x45
    "From ???@??? Thu Jan 06 10:00:00 2000\r\n"  // 0x47, quoted: not listed
    "still mine\r\n";                            // 0x6E
const std::string kReceived =
    "From ???@??? Fri Jan 07 08:00:00 2000\r\n"  // 0x7A
    "From: Bob <bob@x.org>\r\nDate: Wed, 12 Jan 2000 10:00:00 +0100\r\nSubject: got\r\n\r\nhello\r\n";

// Its table of contents, byte by byte: a head of 16 bytes, then a marker per mail (six 0xFF and a
// byte that is none) with the mail's 0-based offset as a little-endian LONG 38 bytes from the
// marker's first 0xFF. The first marker stands for the first mail whatever its LONG holds.
const unsigned char kToc[] = {'T',  'O',  'C',  ' ',  'h',  'e',  'a',  'd',
                              ' ',  '0',  '1',  '2',  '3',  '4',  '5',  '6',  // 0x00
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x20,
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 0x10
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 0x20
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x99, 0x99,
                              0x99, 0x99, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 0x30: 0x36 LONG
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 0x40
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x20,
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 0x50
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 0x60
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x7A, 0x00,
                              0x00, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 0x70: 0x76 LONG
                              0x20, 0x20};
const std::string kTocBytes(reinterpret_cast<const char*>(kToc), sizeof kToc);

class EudoraTest : public newstest::ReaderTest {
  protected:
    void SetUp() override {
        ReaderTest::SetUp();
        loadTargets();
    }
};

TEST_F(EudoraTest, TheTableOfContentsListsTheMailStarts) {
    ASSERT_EQ(kSent.size(), 0x7Au);
    const std::vector<Outcome> out =
        runAll({Input(kSent + kReceived, kTocBytes), Input(kSent + kReceived)}, "Eudora");
    // With the table, the quoted separator stays in the sent mail.
    const Outcome& listed = out[0];
    ASSERT_EQ(listed.subjects(), (std::vector<std::string>{"sent", "got"}));
    EXPECT_EQ(listed.staged[0].text, "From ???@??? Thu Jan 06 10:00:00 2000\r\nstill mine");
    EXPECT_EQ(listed.staged[1].text, "hello");
    // Without it, every separator at a line start opens a mail.
    EXPECT_EQ(out[1].subjects(), (std::vector<std::string>{"sent", "", "got"}));

    const newstest::Staged& sent = listed.staged[0];
    EXPECT_EQ(sent.mailType, 2);
    EXPECT_EQ(sent.date, day(1, 5, 2000));
    EXPECT_EQ(sent.time, at(12, 34, 56));
    EXPECT_EQ(sent.sender, "me@home.org");
    EXPECT_EQ(sent.senderName, "Home Mail");
    EXPECT_EQ(sent.receiver, "ann@x.org");
    EXPECT_EQ(sent.forum, "Home Mail");
    EXPECT_EQ(sent.internal, 13u);
    EXPECT_EQ(sent.recipType, "TO");
    const newstest::Staged& got = listed.staged[1];
    EXPECT_EQ(got.mailType, 1);
    EXPECT_EQ(got.date, day(1, 12, 2000));
    EXPECT_EQ(got.time, at(10, 0));
    EXPECT_EQ(got.sender, "bob@x.org");
    EXPECT_EQ(got.senderName, "Bob");
    EXPECT_EQ(got.receiver, "me@home.org");
    EXPECT_EQ(got.number + 0, sent.number + 1);
}

TEST_F(EudoraTest, TablesOfContentsThatDoNotFit) {
    std::vector<std::uint32_t> offsets = {0, 9999999, 0x7A, 0x7A, 5, 0x7A - 1, 0xFFFFFFF0};
    struct Case {
        const char* name;
        std::string toc;
        std::vector<std::string> subjects;
    };
    const Case cases[] = {
        {"offsets past the end, unsorted, repeated, inside a line",
         fixtures::EudoraToc(offsets),
         {"sent", "got"}},
        {"no marker", std::string(300, 'x'), {"sent", "", "got"}},
        {"larger than its mailbox",
         fixtures::EudoraToc(std::vector<std::uint32_t>(200, 0x7A)),
         {"sent", "got"}},
        {"one marker only", fixtures::EudoraToc({0}), {"sent"}},
        {"empty", "", {"sent", "", "got"}},
    };
    std::vector<Input> files;
    for (const Case& c : cases) files.emplace_back(kSent + kReceived, c.toc);
    const std::vector<Outcome> out = runAll(files, "Eudora");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(out[k].subjects(), cases[k].subjects);
        EXPECT_EQ(out[k].position, static_cast<double>(kSent.size() + kReceived.size()));
    }
    // The table is found whatever the case of its name.
    std::ofstream(os("source.toc"), std::ios::binary) << kTocBytes;
    EXPECT_EQ(run(kSent + kReceived, "Eudora").subjects(), (std::vector<std::string>{"sent", "got"}));
    std::filesystem::remove(os("source.toc"));
}

TEST_F(EudoraTest, HeaderLinesDatesAndTexts) {
    const std::string sep = "From ???@??? Wed Jan 05 12:34:56 2000\r\n";
    struct Case {
        const char* name;
        std::string mail;
        std::int32_t date, time;
        std::string receiver, receiverName, text;
    };
    const Case cases[] = {
        {"a short date", sep + "From: a@x.org\r\nDate: 5 Jan 98 10:00\r\n\r\nt\r\n", day(1, 5, 1998),
         at(10, 0), "me@home.org", "Home Mail", "t"},
        {"a date with its weekday",
         sep + "From: a@x.org\r\nDate: Wed, 12 Jan 2000 10:00:00 +0100\r\n\r\nt\r\n", day(1, 12, 2000),
         at(10, 0), "me@home.org", "Home Mail", "t"},
        {"a sent mail's receiver loses (X)", sep + "To: Ann <ann@x.org>(X)\r\n\r\nt\r\n", day(1, 5, 2000),
         at(12, 34, 56), "ann@x.org", "Ann", "t"},
        {"no blank line: no text", sep + "To: ann@x.org\r\nmore\r\n", day(1, 5, 2000), at(12, 34, 56),
         "ann@x.org", "", ""},
        {"a last line without CR LF is kept", sep + "To: ann@x.org\r\n\r\nt1\r\nt2", day(1, 5, 2000),
         at(12, 34, 56), "ann@x.org", "", "t1\r\nt2"},
        {"a lone LF ends a line", sep + "To: ann@x.org\n\nt1\nt2\n", day(1, 5, 2000), at(12, 34, 56),
         "ann@x.org", "", "t1\r\nt2"},
        {"an HTML text", sep + "To: ann@x.org\r\nContent-Type: text/html\r\n\r\n<p>Hi <b>there</b></p>\r\n",
         day(1, 5, 2000), at(12, 34, 56), "ann@x.org", "", "Hi there"},
        {"quoted-printable where the header says",
         sep + "To: ann@x.org\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\na=20b=\r\nc\r\n",
         day(1, 5, 2000), at(12, 34, 56), "ann@x.org", "", "a bc"},
        {"a separator inside a line opens nothing", sep + "To: ann@x.org\r\n\r\nx From ???@??? y\r\n",
         day(1, 5, 2000), at(12, 34, 56), "ann@x.org", "", "x From ???@??? y"},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) files.push_back(c.mail);
    // Mail import off does not keep Eudora mails out.
    ImpMailMsg = 0;
    const std::vector<Outcome> out = runAll(files, "Eudora");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        ASSERT_EQ(out[k].staged.size(), 1u);
        const newstest::Staged& m = out[k].staged[0];
        EXPECT_EQ(m.date, cases[k].date);
        EXPECT_EQ(m.time, cases[k].time);
        EXPECT_EQ(m.receiver, cases[k].receiver);
        EXPECT_EQ(m.receiverName, cases[k].receiverName);
        EXPECT_EQ(m.text, cases[k].text);
    }
    // A separator line alone is no mail, and is not counted.
    const Outcome alone = run(sep, "Eudora");
    EXPECT_TRUE(alone.staged.empty());
    EXPECT_EQ(alone.skipped, 0u);
}

TEST_F(EudoraTest, GeneratedMailboxAcrossWindowShifts) {
    const fixtures::GeneratedFile f = fixtures::GenerateNewsFile(fixtures::NewsFileKind::Eudora, 120'000, 7);
    const Outcome o = runAll({Input(f.bytes, f.toc)}, "Eudora")[0];
    ASSERT_EQ(o.staged.size(), f.messages);
    fixtures::NewsGenerator gen(7);
    for (const newstest::Staged& m : o.staged) {
        const fixtures::NewsArticle a = gen.next();
        EXPECT_EQ(m.text, newstest::textOf(a.body));
        EXPECT_EQ(m.mailType, a.number % 4 != 0 ? 1 : 2);
    }
}

TEST_F(EudoraTest, EveryPrefixAndGarbage) {
    expectPrefixesAndGarbage(Input(kSent + kReceived, kTocBytes), "Eudora");
}

}  // namespace
