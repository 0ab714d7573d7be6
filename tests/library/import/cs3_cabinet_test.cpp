// The version 3 filing cabinet ("CompuServe 3.x") over cabinets we write and a hand-written mail
// object: the first pass's slices, which objects are decoded, mails and forum messages, and
// cabinets cut anywhere.

#include <gtest/gtest.h>

#include "tests/fixtures/cis_gen.h"
#include "tests/library/import/cis_support.h"

namespace {

using cistest::at;
using cistest::Outcome;
using fixtures::CabinetObject;

// Checks the cabinet reader from the outside: bytes go into the inherited read() and the Outcome
// it returns shows what was staged, copied, skipped or refused. The bytes come from a hex fixture,
// from fixtures::Cabinet, or from single objects joined by hand where exact offsets matter. Two
// builders give a forum message and a mail that decode as they stand, and a test changes just the
// field it is about. Import switches such as ImpMailMsg are globals, so a test sets them before
// the read they are meant for.
class Cs3CabinetTest : public cistest::CisReaderTest {};

// Only the number varies, so tests can tell objects apart and check their order. The parent is
// always one less, so 4711 is staged with ref 4710. The text carries an "@l" mark and a lone line
// feed, and comes back as "one" and "two" parted by CR LF.
CabinetObject forumObject(std::uint32_t number) {
    CabinetObject o;
    o.type = 2;
    o.subject = "Roses";
    o.senderName = "Joe";
    o.senderAddress = "76543,210";
    o.sectionName = "Flowers";
    o.forum = "cis:GARDEN";
    o.section = 4;
    o.receiverName = "All";
    o.number = number;
    o.parent = number - 1;
    o.text = "@lone\ntwo";
    return o;
}

// The type and flag stay at the fixture's defaults, which the reader accepts as a mail. The second
// entry string matters only when the text can't be read: it then becomes the staged text.
CabinetObject mailObject(const std::string& subject) {
    CabinetObject o;
    o.subject = subject;
    o.senderName = "Ann";
    o.senderAddress = "ann@x.example";
    o.entryStrings = {"first entry", "kept entry"};
    o.recipients = {{"Me", "me@home.org"}};
    o.text = "hello@b\nthere";
    return o;
}

TEST_F(Cs3CabinetTest, TheHandWrittenMailObjectGoesToTheOwnerWithThreeCopies) {
    const std::string bytes = cistest::HexFixture("cs3_mail_object.hex");
    // Pins the fixture's length first, so a damaged or edited hex file fails here and not in a
    // confusing field comparison below.
    ASSERT_EQ(bytes.size(), 336u);
    const Outcome o = read("CompuServe 3.x", bytes);
    EXPECT_FALSE(o.refused);
    ASSERT_EQ(o.staged.size(), 1u);
    const cistest::Staged& m = o.staged[0];
    EXPECT_EQ(m.subject, "Seeds");
    EXPECT_EQ(m.senderName, "Ann");
    EXPECT_EQ(m.sender, "ann@x.example");
    EXPECT_EQ(m.receiver, "Me@Home.org");
    EXPECT_EQ(m.receiverName, "Home Mail");
    EXPECT_EQ(m.recipType, "TO");
    EXPECT_EQ(m.mailType, 1);
    EXPECT_EQ(m.date, rt::DATE(1, 12, 2000));
    EXPECT_EQ(m.time, at(20, 6, 30));
    EXPECT_EQ(m.text, "hello");
    // Must stop the test on a mismatch, because carbons[1] is indexed below.
    ASSERT_EQ(o.carbons.size(), 3u);
    for (const cistest::Carbon& c : o.carbons) {
        EXPECT_EQ(c.mailId, m.number);
        EXPECT_EQ(c.type, "CC");
    }
    EXPECT_EQ(o.carbons[1].address + " " + o.carbons[1].name, "bob@x.example Bob");
}

TEST_F(Cs3CabinetTest, TheFirstPassScansATenthOfTheFileASliceAtMost50000) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> offsets;  // of the objects
        std::vector<double> positions;     // after the first calls
    };
    // The scan starts at byte 9; a marker found in a slice moves on 7 bytes more.
    const Case cases[] = {
        {40'000, {1000, 5000, 20000}, {9 + 4000 + 7, 9 + 8000 + 14, 9 + 12000 + 14}},
        {2'000'000, {70'000, 1'000'000}, {9 + 50'000, 9 + 100'000 + 7, 9 + 150'000 + 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<CabinetObject> objects;
        for (std::size_t k = 0; k < c.offsets.size(); ++k) objects.push_back(forumObject(1000 + k));
        std::vector<std::size_t> landed;
        const std::string bytes = fixtures::Cabinet(objects, c.size, c.offsets, &landed);
        ASSERT_EQ(bytes.size(), c.size);
        // The expected positions hold only if the fixture put the objects exactly where it was
        // asked to, so that is checked before reading.
        ASSERT_EQ(landed, c.offsets);
        const Outcome o = read("CompuServe 3.x", bytes);
        ASSERT_GE(o.positions.size(), c.positions.size());
        for (std::size_t k = 0; k < c.positions.size(); ++k) EXPECT_EQ(o.positions[k], c.positions[k]) << k;
        // Ten slices of a tenth cover a file up to 500,000 bytes, where a tenth reaches the limit.
        // Above that the count grows with the size: 2,000,000 / 50,000 = 40.
        EXPECT_EQ(o.positions.size(), c.size <= 500'000 ? 10u : 40u);
        ASSERT_EQ(o.staged.size(), c.offsets.size());
        for (std::size_t k = 0; k < c.offsets.size(); ++k) EXPECT_EQ(o.staged[k].number, 1000 + k);
    }
}

TEST_F(Cs3CabinetTest, ForumMessagesAndMailsAsTheirObjectsSay) {
    CabinetObject longText = mailObject("past its end");
    // The stated text length now runs past the object's end, and the mail is staged with "kept
    // entry" as its text instead of being dropped.
    longText.textLengthExtra = 1000;
    CabinetObject sent = mailObject("sent");
    // A mail without a sender address counts as sent by the owner: mail type 2, with one staged
    // row for each of the two recipients. The quotes around Bob and the "INTERNET:" prefix are
    // gone from the rows.
    sent.senderAddress = "";
    sent.recipients = {{"\"Bob\"", "bob@x.example"}, {"Carl", "INTERNET:carl@x.example"}};
    CabinetObject notZero = mailObject("flag set");
    // A set flag, like the type 5 below, makes the reader pass over the object silently: it gives
    // no row and does not raise the skipped count.
    notZero.flag = 1;
    CabinetObject otherType = mailObject("type 5");
    otherType.type = 5;
    CabinetObject noOne = mailObject("to nobody");
    // Without recipients the mail still goes to the owner, but its recipient type is "NN" instead
    // of "TO".
    noOne.recipients.clear();
    CabinetObject fromOwner = mailObject("Copy of: own");
    // An owner's address as sender also makes a sent mail, even behind "INTERNET:". The "Copy of:
    // " is cut from the subject.
    fromOwner.senderAddress = "INTERNET:me@work.org";
    const Outcome o =
        read("CompuServe 3.x",
             fixtures::Cabinet({forumObject(4711), longText, sent, notZero, otherType, noOne, fromOwner}));
    std::vector<std::string> got;
    for (const cistest::Staged& s : o.staged)
        got.push_back(s.forum + "|" + std::to_string(s.sectionNumber) + "|" + s.section + "|" + s.subject +
                      "|" + s.senderName + "|" + s.sender + "|" + s.receiverName + "|" + s.receiver + "|" +
                      s.recipType + "|" + std::to_string(s.mailType) + "|" + s.text);
    // Seven objects give six rows: two are passed over and the mail with two recipients gives one
    // more.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "GARDEN|4|Flowers|Roses|Joe|76543,210|All|||0|one\r\ntwo",
                       "Home Mail|0||past its end|Ann|ann@x.example|Home Mail|Me@Home.org|TO|1|kept entry",
                       "Home Mail|0||sent|Home Mail|Me@Home.org|Bob|bob@x.example|TO|2|hello\r\nthere",
                       "Home Mail|0||sent|Home Mail|Me@Home.org|Carl|carl@x.example|TO|2|hello\r\nthere",
                       "Home Mail|0||to nobody|Ann|ann@x.example|Home Mail|Me@Home.org|NN|1|hello\r\nthere",
                       "Home Mail|0||own|Home Mail|me@home.org|Me|me@home.org|TO|2|hello\r\nthere",
                   }));
    EXPECT_EQ(o.staged[0].number, 4711u);
    EXPECT_EQ(o.staged[0].ref, 4710u);
    EXPECT_EQ(o.staged[3].number, o.staged[2].number + 1)
        << "a further receiver of a sent mail takes a number";
    EXPECT_EQ(o.skipped, 0u);
    // With mail import off, the two mails are counted as skipped, unlike objects of a wrong type
    // or flag, which are not counted at all.
    ImpMailMsg = 0;
    const Outcome off =
        read("CompuServe 3.x", fixtures::Cabinet({forumObject(4711), mailObject("a"), mailObject("b")}));
    EXPECT_EQ(off.staged.size(), 1u);
    EXPECT_EQ(off.skipped, 2u);
    // A forum name that is only the prefix names no database.
    CabinetObject bare = forumObject(4712);
    bare.forum = "CIS:";
    const Outcome unnamed = read("CompuServe 3.x", fixtures::Cabinet({bare}));
    EXPECT_EQ(unnamed.staged.size(), 0u);
    EXPECT_EQ(unnamed.skipped, 1u);
}

TEST_F(Cs3CabinetTest, ShortObjectsAndTinyCabinetsDecodeNothing) {
    // The signature and filler take 64 bytes, so the first marker lies well behind the start of
    // the scan.
    const std::string head = std::string("FCAB") + std::string(60, 'x');
    // Two markers 100 bytes apart: the first object is too short to decode.
    const std::string first = std::string("~CS~FCR~") + std::string(92, 'y');
    Outcome o = read("CompuServe 3.x", head + first + fixtures::CabinetObjectBytes(forumObject(77)));
    ASSERT_EQ(o.staged.size(), 1u);
    EXPECT_EQ(o.staged[0].number, 77u);
    // Objects of 121 and 122 bytes: the first is not listed, the second holds too little to read.
    const std::string object = fixtures::CabinetObjectBytes(forumObject(78));
    // The closing marker ends the second object at 122 bytes; without it the object would run on
    // into the filler. The sum being 0 shows that neither cut object is staged or counted as
    // skipped.
    o = read("CompuServe 3.x",
             head + object.substr(0, 121) + object.substr(0, 122) + "~CS~FCR~" + std::string(300, 'x'));
    EXPECT_EQ(o.staged.size() + o.skipped, 0u);
    // The lengths run from the bare signature to "FCAB~CS~FC", so the marker is never complete.
    // Four signature bytes are enough to be accepted; the three of "FCA" below are refused.
    for (std::size_t n = 4; n <= 10; ++n) {
        o = read("CompuServe 3.x", std::string("FCAB~CS~FCR~").substr(0, n));
        EXPECT_FALSE(o.refused) << n;
        EXPECT_EQ(o.staged.size(), 0u);
    }
    for (const std::string& bytes :
         {std::string("FCA"), std::string("XCAB") + std::string(500, 'x'), std::string()})
        EXPECT_TRUE(read("CompuServe 3.x", bytes).refused);
}

TEST_F(Cs3CabinetTest, AnObjectWhoseStartLeftTheWindowIsReadAgain) {
    // The first object's subject length runs 255 bytes on, across the second object's start and
    // the window's record boundary at 10,000.
    CabinetObject runaway = mailObject("x");
    runaway.subject = std::string(255, 's');
    const std::string cut = fixtures::CabinetObjectBytes(runaway).substr(0, 200);
    // 9,800 bytes plus the 200 of the cut object put the second object's marker exactly at 10,000.
    // Reading the runaway subject moves past that point, so the reader has to go back for the
    // second object.
    std::string bytes = std::string("FCAB") + std::string(9800 - 4, 'x') + cut +
                        fixtures::CabinetObjectBytes(forumObject(4242));
    bytes += std::string(40'000 - bytes.size(), 'x');
    const Outcome o = read("CompuServe 3.x", bytes);
    ASSERT_EQ(o.staged.size(), 1u);
    EXPECT_EQ(o.staged[0].number, 4242u);
    EXPECT_EQ(o.staged[0].subject, "Roses");
}

TEST_F(Cs3CabinetTest, EveryPrefixAndGarbageEndWithWhatIsWhole) {
    const std::string mail = cistest::HexFixture("cs3_mail_object.hex");
    prefixesAndGarbage("CompuServe 3.x", mail, 1, [&](std::size_t n) { return n == mail.size() ? 1u : 0u; });
    const std::string several = fixtures::Cabinet({forumObject(10), mailObject("a"), forumObject(11)});
    // Nothing is expected from a shortened cabinet, even when its first objects are complete; all
    // three appear only at full length.
    prefixesAndGarbage("CompuServe 3.x", several, 7,
                       [&](std::size_t n) { return n == several.size() ? 3u : 0u; });
}

}  // namespace
