// The CIM message files ("WinCIM", "DOSCIM", "CSNav") over files we write and a hand-written one:
// mails with their recipients, forum messages, threads, and files that end anywhere.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixtures/cis_gen.h"
#include "tests/library/import/cis_support.h"

namespace {

using cistest::at;
using cistest::Outcome;
using fixtures::CimMail;
using fixtures::CimPerson;

// Each test builds the bytes of one file, hands them to read() under a file type name and checks
// the Outcome: staged messages, carbons and the skipped count. A message left out on purpose adds
// to skipped, while a file whose head is wrong leaves both at zero, so the tests check the two
// numbers together. The import settings are globals that read() runs under, so a test that changes
// one affects the reads after it.
class CimFileTest : public cistest::CisReaderTest {};

CimMail twoRecipients(const std::string& senderAddress) {
    CimMail m;
    m.subject = "Plans";
    m.senderName = "Joe Bloggs";
    m.senderAddress = senderAddress;
    m.to = {{"Ann", "76543,211"}};
    m.cc = {{"\"Bob\"", "bob@x.example"}};
    m.text = "the plans";
    return m;
}

TEST_F(CimFileTest, TheHandWrittenMailGivesItsFieldsAndCopies) {
    const std::string bytes = cistest::HexFixture("cim_mail.hex");
    // Pins the fixture's length, because the prefix test below counts on byte 148 of these same
    // bytes.
    ASSERT_EQ(bytes.size(), 161u);
    for (const char* type : {"WinCIM", "DOSCIM", "CSNav"}) {
        SCOPED_TRACE(type);
        const Outcome o = read(type, bytes);
        ASSERT_EQ(o.staged.size(), 1u);
        const cistest::Staged& m = o.staged[0];
        EXPECT_EQ(m.subject, "Re: Budget");
        EXPECT_EQ(m.senderName, "Joe Bloggs");
        EXPECT_EQ(m.sender, "76543,210");
        EXPECT_EQ(m.receiverName, "Home Mail");
        EXPECT_EQ(m.receiver, "Me@Home.org");
        EXPECT_EQ(m.recipType, "TO");
        EXPECT_EQ(m.mailType, 1);
        // DATE takes month, day, year, so this is January 5, 1992.
        EXPECT_EQ(m.date, rt::DATE(1, 5, 1992));
        EXPECT_EQ(m.time, at(20, 6, 30));
        EXPECT_EQ(m.text, "Hello\r\nthere");
        EXPECT_EQ(m.internal, 13u);
        ASSERT_EQ(o.carbons.size(), 2u);
        // Carbons belong to their mail through its staged number, not through their position.
        EXPECT_EQ(o.carbons[0].mailId, m.number);
        EXPECT_EQ(o.carbons[0].type + " " + o.carbons[0].address + " " + o.carbons[0].name,
                  "TO me@home.org Me");
        EXPECT_EQ(o.carbons[1].type + " " + o.carbons[1].address + " " + o.carbons[1].name,
                  "CC 76543,211 Ann");
        EXPECT_EQ(o.skipped, 0u);
    }
}

TEST_F(CimFileTest, MailsByDirectionAndRecipients) {
    struct Case {
        const char* name;
        CimMail mail;
        std::vector<std::string> records;  // subject | sender | receiver | type | number offset
        std::size_t carbons;
        std::uint32_t skipped;
    };
    // The later cases are copied from this one, so its subject and its emptied recipient lists
    // must be set before the copies are made. "Copy of: " is cut from the subject but "Re: "
    // stays, which gives "Re: Budget".
    CimMail copyOf = twoRecipients("76543,210");
    copyOf.subject = "Copy of: Re: Budget";
    copyOf.to.clear();
    copyOf.cc.clear();
    CimMail longSubject = copyOf;
    // A staged subject holds at most 50 characters, so 20 of these 70 are lost without the mail
    // being skipped.
    longSubject.subject = std::string(70, 's');
    // A received mail without recipients still gives one record, of type NN. A sent one gives a
    // record per recipient, so with none there is nothing to stage and it counts as one skipped.
    CimMail sentAlone = copyOf;
    sentAlone.senderAddress = "me@work.org";
    CimMail stop = twoRecipients("76543,210");
    stop.stopByte = 4;
    // Fills the further lists beside the blind copies while the plain To and CC lists stay empty.
    // The expected numbers fix the reading order: T2, B1, C2, B2. The sender in capitals must
    // still be known as the owner, and is staged in lower case.
    CimMail lists = copyOf;
    lists.moreTo = {{"T2", "t2@x.example"}};
    lists.moreCc = {{"C2", "c2@x.example"}};
    lists.moreBc = {{"B2", "b2@x.example"}};
    lists.bc = {{"B1", "b1@x.example"}};
    lists.entries = 2;
    lists.senderAddress = "ME@HOME.ORG";
    const Case cases[] = {
        {"received by two",
         twoRecipients("76543,210"),
         {"Plans|76543,210|Joe Bloggs|Me@Home.org|Home Mail|TO|0"},
         2,
         0},
        {"sent to two",
         twoRecipients("me@home.org"),
         {"Plans|me@home.org|Home Mail|76543,211|Ann|TO|0",
          "Plans|me@home.org|Home Mail|bob@x.example|Bob|CC|1"},
         0,
         0},
        {"copy of, no recipient",
         copyOf,
         {"Re: Budget|76543,210|Joe Bloggs|Me@Home.org|Home Mail|NN|0"},
         0,
         0},
        {"70 characters",
         longSubject,
         {std::string(50, 's') + "|76543,210|Joe Bloggs|Me@Home.org|Home Mail|NN|0"},
         0,
         0},
        {"sent to nobody", sentAlone, {}, 0, 1},
        {"the byte 4", stop, {}, 0, 1},
        {"every list, sent",
         lists,
         {"Re: Budget|me@home.org|Home Mail|t2@x.example|T2|TO|0",
          "Re: Budget|me@home.org|Home Mail|b1@x.example|B1|BC|1",
          "Re: Budget|me@home.org|Home Mail|c2@x.example|C2|CC|2",
          "Re: Budget|me@home.org|Home Mail|b2@x.example|B2|BC|3"},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = read("WinCIM", fixtures::CimMailFile(c.mail));
        std::vector<std::string> got;
        // Joins seven parts, with the address before the name for sender and receiver alike. The
        // number is taken relative to first_, so the copies of one sent mail show as 0, 1, 2 and
        // so on, and each read starts at 0 again.
        for (const cistest::Staged& s : o.staged)
            got.push_back(s.subject + "|" + s.sender + "|" + s.senderName + "|" + s.receiver + "|" +
                          s.receiverName + "|" + s.recipType + "|" + std::to_string(s.number - first_));
        EXPECT_EQ(got, c.records);
        // Only the received mail with recipients keeps carbons; in a sent mail each recipient
        // becomes a record of its own instead.
        EXPECT_EQ(o.carbons.size(), c.carbons);
        EXPECT_EQ(o.skipped, c.skipped);
        // A mail refers to itself, even when it is the second or a later copy of one sent mail; a
        // forum message refers to its parent.
        for (const cistest::Staged& s : o.staged) EXPECT_EQ(s.ref, s.number);
    }
}

TEST_F(CimFileTest, ForumMessagesAndThreads) {
    fixtures::CimForum f;
    f.subject = "Tomatoes";
    f.senderName = "Joe";
    f.senderAddress = "76543,210";
    f.receiverName = "All";
    f.number = 4711;
    f.parent = 4700;
    f.section = 7;
    f.sectionName = "Vegetables";
    // The prefix before the forum's name is dropped in either case: "cis:IBMPRO" gives "IBMPRO",
    // and "CIS:GARDEN" below gives "GARDEN".
    f.forum = "cis:IBMPRO";
    f.day = 12;
    f.month = 3;
    f.year = 1996;
    // The leading "@l" must not reach the staged text, and the bare line feed must come out as a
    // carriage return and line feed.
    f.text = "@lfirst\nsecond";
    Outcome o = read("DOSCIM", fixtures::CimForumFile(f));
    ASSERT_EQ(o.staged.size(), 1u);
    const cistest::Staged& m = o.staged[0];
    EXPECT_EQ(m.forum, "IBMPRO");
    EXPECT_EQ(m.section + "/" + std::to_string(m.sectionNumber), "Vegetables/7");
    EXPECT_EQ(m.subject + "|" + m.senderName + "|" + m.sender + "|" + m.receiverName,
              "Tomatoes|Joe|76543,210|All");
    EXPECT_EQ(m.number, 4711u);
    EXPECT_EQ(m.ref, 4700u);
    EXPECT_EQ(m.date, rt::DATE(3, 12, 1996));
    EXPECT_EQ(m.text, "first\r\nsecond");

    fixtures::CimThread t;
    t.section = 3;
    t.forum = "CIS:GARDEN";
    t.sectionName = "Roses";
    t.subject = "Pruning";
    // Numbers run 900, 901, 902; the second value is 0 for the first message and then the number
    // before it, 900 and 901. The days are February 1 to 3.
    for (std::uint32_t k = 0; k < 3; ++k)
        t.messages.push_back({900 + k, k == 0 ? 0 : 899 + k, static_cast<std::uint8_t>(1 + k), 2, 1995, "Ann",
                              "76543,211", "All", "", "text " + std::to_string(k)});
    o = read("CSNav", fixtures::CimThreadFile(t));
    ASSERT_EQ(o.staged.size(), 3u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const cistest::Staged& s = o.staged[k];
        // Forum, section and subject are set once for the thread, and each message must take them
        // over.
        EXPECT_EQ(s.forum + "|" + s.section + "|" + std::to_string(s.sectionNumber) + "|" + s.subject,
                  "GARDEN|Roses|3|Pruning");
        EXPECT_EQ(s.number, 900 + k);
        EXPECT_EQ(s.date, rt::DATE(2, 1 + k, 1995));
        EXPECT_EQ(s.text, "text " + std::to_string(k));
        EXPECT_EQ(s.internal, 11u);
    }
    // Into a database closed to imports nothing goes, counted once.
    t.forum = "Closed Forum";
    o = read("CSNav", fixtures::CimThreadFile(t));
    EXPECT_EQ(o.staged.size(), 0u);
    EXPECT_EQ(o.skipped, 1u);
    // Forum files are passed over uncounted when forum messages are not asked for.
    ImpForumMsg = 0;
    o = read("CSNav", fixtures::CimForumFile(f));
    EXPECT_EQ(o.staged.size() + o.skipped, 0u);
    // Unlike a forum file, an unwanted mail is counted as skipped. Both settings stay at zero from
    // here on, so reads that expect messages belong above.
    ImpMailMsg = 0;
    o = read("CSNav", fixtures::CimMailFile(twoRecipients("76543,210")));
    EXPECT_EQ(o.staged.size(), 0u);
    EXPECT_EQ(o.skipped, 1u);
}

TEST_F(CimFileTest, WrongHeadsEndTheFileUncounted) {
    const std::string good = fixtures::CimMailFile(twoRecipients("76543,210"));
    std::string wrong = good;
    wrong[3] = '1';
    std::string noEof = good;
    noEof[6] = ' ';
    std::string kind = good;
    kind[9] = 4;
    // The first three differ from a good file in a single byte, at 3, 6 or 9. The last is only six
    // bytes long and ends before two of those places.
    for (const std::string& bytes : {wrong, noEof, kind, std::string("VIS000")}) {
        const Outcome o = read("WinCIM", bytes);
        EXPECT_EQ(o.staged.size() + o.skipped, 0u);
    }
}

TEST_F(CimFileTest, EveryPrefixAndGarbageEndWithWhatIsWhole) {
    // A mail is whole once its last list is read; its text is the rest of the file.
    const std::string mail = cistest::HexFixture("cim_mail.hex");
    // A prefix of 147 bytes gives no mail; from 148 up to the full 161 it gives one, with its text
    // cut short by up to 13 bytes.
    prefixesAndGarbage("WinCIM", mail, 1, [](std::size_t n) { return n >= 148u ? 1u : 0u; });
    // A thread's message is whole once its text is: the files of its first k messages tell where.
    fixtures::CimThread t;
    t.forum = "GARDEN";
    t.subject = "Pruning";
    std::vector<std::size_t> wholeAt;
    for (std::uint32_t k = 0; k < 3; ++k) {
        t.messages.push_back({900 + k, 0, 1, 2, 1995, "Ann", "76543,211", "All", "", "text"});
        // The size after adding message k is where that message ends in the full file. This holds
        // only while the generator appends messages in order and the bytes before them keep their
        // length.
        wholeAt.push_back(fixtures::CimThreadFile(t).size());
    }
    // Expects as many messages as have their end within the first n bytes: one byte short of
    // wholeAt[1] gives 1, exactly wholeAt[1] gives 2.
    prefixesAndGarbage("CSNav", fixtures::CimThreadFile(t), 1, [&](std::size_t n) {
        return static_cast<unsigned>(
            std::count_if(wholeAt.begin(), wholeAt.end(), [&](std::size_t w) { return w <= n; }));
    });
}

}  // namespace
