// The GoldenCompass reader over files we write: forum headers and their date lines, mails by
// direction, the "@b"/"@l" breaks, messages too short, and files cut anywhere.

#include <gtest/gtest.h>

#include "tests/fixtures/cis_gen.h"
#include "tests/library/import/cis_support.h"

namespace {

using cistest::at;
using cistest::Outcome;
using fixtures::CompassMessage;

// Builds GoldenCompass files from message blocks, reads them through the inherited read() and
// compares the staged messages field by field. A forum builder supplies the sender, receiver and
// body, so a test states only the header line, date line and subject it is about. Where a block
// must be malformed, its text is edited or written by hand. Import switches are globals and act on
// the reads that follow them.
constexpr const char* kType = "GoldenCompass";

class GoldenCompassTest : public cistest::CisReaderTest {};

// The body covers both ways a line can end: "@b", line feed, "@l" is one break and not two, and
// separate body entries are separate lines. It is staged as "first", "second", "third". The "(X)"
// after the sender's number is not staged.
CompassMessage forum(const std::string& head, const std::string& dateLine, const std::string& subject) {
    CompassMessage m;
    m.head = head;
    m.dateLine = dateLine;
    m.subject = subject;
    m.from = "Joe Bloggs 76543,210 (X)";
    m.to = "All";
    m.body = {"first@b\n@lsecond@b", "third"};
    return m;
}

TEST_F(GoldenCompassTest, ForumHeadersGiveNumberSectionDateTimeAndParent) {
    struct Case {
        CompassMessage message;
        std::string expected;  // number|parent|section number|section|subject|date|time
    };
    const std::string jan5 = std::to_string(rt::DATE(1, 5, 1992));
    // The parent comes from the subject: "#12340-Re: topic" gives 12340 and leaves "Re: topic",
    // and "50000 Re: next" works without the "#". In "#10000 old" the number stays in the subject
    // and the parent is 0. A header with nothing but its number gets "#: 50002" as section name,
    // and an empty date line gives date and time 0.
    const Case cases[] = {
        {forum(" 12345 S3/General", "    05-Jan-92  9:15", "#12340-Re: topic"),
         "12345|12340|3|General|Re: topic|" + jan5 + "|" + std::to_string(at(9, 15))},
        {forum(" 50000  S12/Tips - Tricks@b", "    5-Jan-92 10:15:00 ", "#10000 old"),
         "50000|0|12|Tips - Tricks|10000 old|" + jan5 + "|" + std::to_string(at(10, 15))},
        {forum(" 50001 General", "     5-Jan-92  23:59:59", "50000 Re: next"),
         "50001|50000|0|General|Re: next|" + jan5 + "|" + std::to_string(at(23, 59, 59))},
        {forum(" 50002", "    ", "plain"), "50002|0|0|#: 50002|plain|0|0"},
    };
    std::string file;
    for (const Case& c : cases) file += fixtures::CompassBlock(c.message);
    const Outcome o = read(kType, file, 1);
    ASSERT_EQ(o.staged.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const cistest::Staged& s = o.staged[k];
        EXPECT_EQ(std::to_string(s.number) + "|" + std::to_string(s.ref) + "|" +
                      std::to_string(s.sectionNumber) + "|" + s.section + "|" + s.subject + "|" +
                      std::to_string(s.date) + "|" + std::to_string(s.time),
                  cases[k].expected);
        EXPECT_EQ(s.forum, "GARDEN");
        EXPECT_EQ(s.internal, 11u);
        EXPECT_EQ(s.senderName + "|" + s.sender + "|" + s.receiverName, "Joe Bloggs|76543,210|All");
        EXPECT_EQ(s.text, "first\r\nsecond\r\nthird");
    }
    EXPECT_EQ(o.skipped, 0u);
}

TEST_F(GoldenCompassTest, BadHeadersAreSkippedAndShortMessagesDropped) {
    CompassMessage noSb = forum(" 100 S1/A", "    05-Jan-92", "x");
    std::string noSbBlock = fixtures::CompassBlock(noSb);
    // The replacement has the same length, so the block differs from a good one only in lacking a
    // subject line the reader knows.
    noSbBlock.replace(noSbBlock.find("Sb: "), 4, "Sx: ");
    // Six messages: three with bad headers, one that ends after its subject, a good one, and a
    // last one without a line end. The short one is dropped without being counted, and the last
    // one is kept.
    const std::string file =
        fixtures::CompassBlock(forum(" 9000000 S1/A", "    05-Jan-92", "big")) +
        fixtures::CompassBlock(forum(" 12a S1/A", "    05-Jan-92", "not numeric")) + noSbBlock +
        "#: 101 S1/A\r\n    05-Jan-92\r\nSb: short\r\n" +
        fixtures::CompassBlock(forum(" 102 S1/A", "    05-Jan-92", "kept")) +
        "#: 103 S1/A\r\n    05-Jan-92\r\nSb: last\r\nFm: Ann\r\nTo: All\r\n\r\nno line end";
    const Outcome o = read(kType, file, 1);
    ASSERT_EQ(o.staged.size(), 2u);
    EXPECT_EQ(o.staged[0].subject, "kept");
    EXPECT_EQ(o.staged[1].text, "no line end");
    EXPECT_EQ(o.skipped, 3u) << "the number too large, the one not numeric, the missing Sb line";
    ImpForumMsg = 0;
    // With forum import off, all six count as skipped, including the short one that the first read
    // did not count.
    EXPECT_EQ(read(kType, file, 1).skipped, 6u);
}

TEST_F(GoldenCompassTest, MailsByDirectionThreeACall) {
    CompassMessage received;
    received.head = " 1 /Inbox";
    received.dateLine = "    05-Jan-92  20:06";
    received.subject = "A subject";
    received.from = "\"Ann\" INTERNET:ann@x.example";
    // The empty first line does not reach the staged text, which begins with "the text".
    received.body = {"", "the text"};
    // Copied before the changes, so the sent mail differs only in its header, sender and receiver.
    CompassMessage sent = received;
    sent.head = " 2 /Outbox";
    sent.from = "Me";
    sent.to = "Bob 76543,211";
    std::string file = fixtures::CompassBlock(sent, true, true);
    for (int k = 0; k < 6; ++k) file += fixtures::CompassBlock(received, true);
    const Outcome o = read(kType, file, 2);
    ASSERT_EQ(o.staged.size(), 7u);
    // Seven mails at three a call take 3 + 3 + 1, so three calls.
    EXPECT_EQ(o.calls, 3);
    const cistest::Staged& s = o.staged[0];
    // For a sent mail the owner's name and address replace the "Me" of the file, and the receiver
    // is split into name and number.
    EXPECT_EQ(s.senderName + "|" + s.sender + "|" + s.receiverName + "|" + s.receiver + "|" +
                  std::to_string(s.mailType),
              "Home Mail|Me@Home.org|Bob|76543,211|2");
    const cistest::Staged& r = o.staged[1];
    // The "INTERNET:" prefix is cut from the address, while the quotes around the name stay.
    EXPECT_EQ(r.senderName + "|" + r.sender + "|" + r.receiverName + "|" + r.receiver + "|" +
                  std::to_string(r.mailType),
              "\"Ann\"|ann@x.example|Home Mail|Me@Home.org|1");
    EXPECT_EQ(r.text, "the text");
    EXPECT_EQ(r.time, at(20, 6));
    EXPECT_EQ(r.recipType, "TO");
    EXPECT_EQ(r.number, s.number + 1);
}

TEST_F(GoldenCompassTest, BreakMarksCutLinesIntoTextLines) {
    // A break mark and the line feed beside it count as one break, on whichever side the mark
    // stands. In "x@b\n@l@b\n@ly" the middle line holds only marks, so it stays as an empty line
    // between x and y. A line feed without marks also breaks, as between three and four, but one
    // at the very end adds nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"one@b\n@ltwo", "one\r\ntwo"},
        {"@b\n@ltwo", "two"},  // two empty lines, dropped at the text's start
        {"x@b\n@l@b\n@ly", "x\r\n\r\ny"},
        {"one@b\r\ntwo@l\r\nthree", "one\r\ntwo\r\nthree"},
        {"one\n@ltwo@b\nthree\nfour", "one\r\ntwo\r\nthree\r\nfour"},
        {"@lstarts@b", "starts"},
        {"ends in a line feed\n", "ends in a line feed"},
    };
    std::string file;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // Each case is a message of its own, numbered from 300, so a faulty break can't spill into
        // the next case.
        CompassMessage m = forum(" " + std::to_string(300 + k) + " S1/A", "    05-Jan-92", "marks");
        m.body = {cases[k].first};
        file += fixtures::CompassBlock(m);
    }
    const Outcome o = read(kType, file, 1);
    ASSERT_EQ(o.staged.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(o.staged[k].text, cases[k].second) << k;
}

TEST_F(GoldenCompassTest, GeneratedFilesAndEveryPrefixAndGarbage) {
    EXPECT_EQ(read(kType, fixtures::CompassFile(1, 200), 1).staged.size(), 200u);
    EXPECT_EQ(read(kType, fixtures::CompassFile(2, 100), 2).staged.size(), 100u);
    const std::string a = fixtures::CompassBlock(forum(" 100 S1/A", "    05-Jan-92", "a"));
    const std::string file = a + fixtures::CompassBlock(forum(" 101 S1/A", "    05-Jan-92", "b"));
    // The first message counts as soon as its block is complete, whatever is left of the second;
    // both count only from the full length on.
    prefixesAndGarbage(kType, file, 2, [&](std::size_t n) {
        return n >= file.size() ? 2u : n >= a.size() ? 1u : 0u;
    });
}

}  // namespace
