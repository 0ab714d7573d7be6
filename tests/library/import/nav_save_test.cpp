// The NavCIS Save reader over files we write: the label blocks of forum messages and mails, the
// kind test, messages across slice ends, and files cut anywhere.

#include <gtest/gtest.h>

#include "tests/fixtures/cis_gen.h"
#include "tests/library/import/cis_support.h"

namespace {

using cistest::at;
using cistest::Outcome;
using fixtures::SaveForumMessage;
using fixtures::SaveMail;

// Builds NavCIS Save files in memory from the block generators, runs them through the fixture's
// read() and checks the staged records, the skipped count and the capture kind, which is 1 for
// forum blocks, 2 for mails and 0 for a file not recognized. forumMessage() and mail() supply
// well-formed defaults, and a test alters just the field it is about. The later tests turn to
// volume and damage: blocks placed around a slice end, files of hundreds of messages, and files
// cut short.
constexpr const char* kType = "NavCIS Save format";

class NavSaveTest : public cistest::CisReaderTest {};

SaveForumMessage forumMessage(std::uint32_t number, std::vector<std::string> body = {"Hello", "there"}) {
    SaveForumMessage m;
    m.number = number;
    // The staged ref is checked against this parent: 12345 gives 12340. The number is unsigned, so
    // a value below 5 would wrap to a huge parent.
    m.parent = number - 5;
    m.subject = "Re: topic";
    m.from = "Joe Bloggs 76543,210";
    m.to = "All";
    m.forum = "CIS:IBMPRO";
    m.section = "12-Tips - Tricks";
    m.date = "05-Jan-92";
    m.body = std::move(body);
    return m;
}

SaveMail mail(const std::string& from, const std::string& to, const std::string& time = "20:06") {
    SaveMail m;
    m.subject = "A subject";
    m.from = from;
    m.to = to;
    m.date = "05-Jan-92";
    m.time = time;
    m.body = {"", "the text"};
    return m;
}

// Joins the fields in a fixed order so that one comparison covers them all. Date and time are not
// among them and need their own checks.
std::string line(const cistest::Staged& s) {
    return s.forum + "|" + std::to_string(s.sectionNumber) + "|" + s.section + "|" + s.subject + "|" +
           s.senderName + "|" + s.sender + "|" + s.receiverName + "|" + s.receiver + "|" +
           std::to_string(s.number) + "|" + std::to_string(s.ref) + "|" + std::to_string(s.mailType) + "|" +
           s.text;
}

TEST_F(NavSaveTest, ForumBlocksGiveTheirNumbersForumSectionAndText) {
    // Above the range the reader accepts, so this block adds to the skipped count and stages
    // nothing.
    SaveForumMessage tooLarge = forumMessage(9'000'000);
    SaveForumMessage farParent = forumMessage(50000);
    // A parent 40,000 below its message is not kept: the expected ref is 0, where the nearby 12340
    // of the first message survives.
    farParent.parent = 10000;
    // The lower-case prefix must be removed just as "CIS:" is, leaving GARDEN.
    farParent.forum = "cis:GARDEN";
    farParent.section = "3-Roses";
    farParent.body = {"Subject:  not a start", "still text", "Subject:  a start?",
                      "   From:  no: a From line"};
    const Outcome o =
        read(kType, fixtures::SaveForumBlock(forumMessage(12345)) + fixtures::SaveForumBlock(tooLarge) +
                        fixtures::SaveForumBlock(farParent));
    EXPECT_EQ(o.captureKind, 1);
    ASSERT_EQ(o.staged.size(), 2u);
    // The section splits at its first hyphen: "12-Tips - Tricks" gives number 12 and the name
    // "Tips - Tricks", whose own hyphen stays.
    EXPECT_EQ(line(o.staged[0]),
              "IBMPRO|12|Tips - Tricks|Re: topic|Joe Bloggs|76543,210|All||12345|12340|0|Hello\r\nthere");
    // rt::DATE takes the month first, so 05-Jan-92 is (1, 5, 1992).
    EXPECT_EQ(o.staged[0].date, rt::DATE(1, 5, 1992));
    EXPECT_EQ(o.staged[0].time, 0);
    // A "Subject:  " line not followed by "   From:  " is text; one followed by it starts a block,
    // here one too short to be a message.
    EXPECT_EQ(
        line(o.staged[1]),
        "GARDEN|3|Roses|Re: topic|Joe Bloggs|76543,210|All||50000|0|0|Subject:  not a start\r\nstill text");
    EXPECT_EQ(o.skipped, 2u) << "the number 9,000,000 and the short block";
    EXPECT_EQ(o.staged[1].internal, 11u);
}

TEST_F(NavSaveTest, MailsByTheirSender) {
    struct Case {
        const char* name;
        SaveMail mail;
        std::string expected;  // sender name|sender|receiver name|receiver|type
        std::int32_t time;
    };
    const Case cases[] = {
        {"a quoted name with INTERNET:", mail("\"Ann Smith\" INTERNET:ann@x.example", "Me"),
         "Ann Smith|ann@x.example|Home Mail|Me@Home.org|1", at(20, 6)},
        {"a service id", mail("Joe Bloggs 76543,210", "Me", " 9:15"),
         "Joe Bloggs|76543,210|Home Mail|Me@Home.org|1", at(9, 15)},
        {"sent by the owner", mail("Me INTERNET:me@home.org", "Bob 76543,211", ""),
         "Home Mail|Me@Home.org|Bob|76543,211|2", 0},
    };
    std::string file;
    for (const Case& c : cases) file += fixtures::SaveMailBlock(c.mail);
    const Outcome o = read(kType, file);
    EXPECT_EQ(o.captureKind, 2);
    ASSERT_EQ(o.staged.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const cistest::Staged& s = o.staged[k];
        EXPECT_EQ(s.senderName + "|" + s.sender + "|" + s.receiverName + "|" + s.receiver + "|" +
                      std::to_string(s.mailType),
                  cases[k].expected);
        EXPECT_EQ(s.time, cases[k].time);
        EXPECT_EQ(s.date, rt::DATE(1, 5, 1992));
        EXPECT_EQ(s.subject, "A subject");
        EXPECT_EQ(s.text, "the text");
        EXPECT_EQ(s.recipType, "TO");
        // These mails are numbered on from first_ in file order, so staged[k] belongs to cases[k]
        // only while the blocks are written in the order of the table.
        EXPECT_EQ(s.number, first_ + k);
    }
    // Switched off only after the first read, since the same file must now stage nothing and count
    // its three mails as skipped.
    ImpMailMsg = 0;
    const Outcome off = read(kType, file);
    EXPECT_EQ(off.staged.size(), 0u);
    EXPECT_EQ(off.skipped, 3u);
}

TEST_F(NavSaveTest, TheKindTestNeedsFourLabelledLines) {
    const std::string block = fixtures::SaveForumBlock(forumMessage(100));
    std::string noForum = block;
    // One changed letter, with the label's length kept, is enough to make the kind 0.
    noForum.replace(noForum.find("  Forum: "), 9, "  Forom: ");
    // The label is nine characters: "  Forum:" and one blank.
    std::string nineOnly = block;
    nineOnly.replace(nineOnly.find("  Forum: "), 9, "  Forum: ");
    // A junk line ahead of the block does not hide it from the kind test, and an empty file has
    // kind 0.
    for (const auto& [bytes, kind] :
         std::vector<std::pair<std::string, int>>{{noForum, 0},
                                                  {"junk\r\n" + block, 1},
                                                  {"", 0},
                                                  {fixtures::SaveMailBlock(mail("a 1,2", "b")), 2}}) {
        EXPECT_EQ(read(kType, bytes).captureKind, kind);
    }
}

TEST_F(NavSaveTest, MessagesAcrossSliceEndsAreReadWhole) {
    // The first message (its block, its lines, a long line in three entries) puts the next
    // block's start at the 2,499th to 2,502nd queued entry; a generated file of many slices
    // follows.
    for (std::size_t lines : {2489u, 2490u, 2491u, 2492u}) {
        SCOPED_TRACE(lines);
        std::vector<std::string> body(lines, "text");
        body.push_back(std::string(1500, 'w'));  // cut at 1,200
        const std::string file = fixtures::SaveForumBlock(forumMessage(1000, body)) +
                                 fixtures::SaveForumBlock(forumMessage(1001)) +
                                 fixtures::SaveForumBlock(forumMessage(1002));
        const Outcome o = read(kType, file);
        ASSERT_EQ(o.staged.size(), 3u);
        // Each "text" line counts six bytes with its CR LF; the cut last line adds 1,200 and no
        // line end. For 2,489 lines that is 14,934 + 1,200 = 16,134.
        EXPECT_EQ(o.staged[0].text.size(), lines * 6 + 1200);
        EXPECT_EQ(o.staged[1].number, 1001u);
        EXPECT_EQ(o.staged[2].text, "Hello\r\nthere");
        EXPECT_EQ(o.skipped, 0u);
    }
    const std::string big = fixtures::SaveFile(1, 400, 20);
    const Outcome o = read(kType, big);
    ASSERT_EQ(o.staged.size(), 400u);
    // Consecutive numbers show a message lost, doubled or reordered at a slice end, which the
    // total alone could miss.
    for (std::size_t k = 0; k < 400; ++k) EXPECT_EQ(o.staged[k].number, 100000 + k);
    EXPECT_EQ(o.skipped, 0u);
    // More than one call proves that the file really spanned slices; otherwise the checks above
    // would say nothing about their ends.
    EXPECT_GT(o.calls, 1);
    const Outcome mails = read(kType, fixtures::SaveFile(2, 300, 30, 7));
    EXPECT_EQ(mails.staged.size(), 300u);
}

TEST_F(NavSaveTest, EveryPrefixAndGarbageEndWithWhatIsWhole) {
    const std::string a = fixtures::SaveForumBlock(forumMessage(100));
    const std::string file = a + fixtures::SaveForumBlock(forumMessage(101));
    // A block is whole with its first text line; the first is whole where the second begins.
    prefixesAndGarbage(kType, file, 3, [&](std::size_t n) {
        // Expected messages for a prefix of n bytes: the first counts only from 30 bytes into the
        // second block, because a Subject line without its From line starts no block, and the
        // second only once the file is complete.
        return n >= file.size() ? 2u : n >= a.size() + 30 ? 1u : 0u;
    });
}

}  // namespace
