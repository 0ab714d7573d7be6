// The mail owner's addresses: which mails the owner sent, and the bad-record counter of the
// dBase sources.

#include <gtest/gtest.h>

#include <string>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "runtime/headless/headless.h"
#include "tests/library/import/import_support.h"

namespace {

using importtest::ImportTest;

// Fixture with one mail owner, row 13, person 7, whose name of 70 characters shows whether the
// owner's name is cut anywhere on its way.
class OwnerTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        addMailOwner("Home Mail of a very long owner name that goes on past forty characters", 7);
    }
};

TEST_F(OwnerTest, SenderAddressDecidesSentOrReceived) {
    // a is the other side's address and b the sender's, before and after the call; result is 2 for
    // a mail the owner sent and 1 for one received.
    struct Case {
        const char* name;
        std::uint32_t owner;
        std::string a, b;
        std::uint8_t result;
        std::string aAfter, bAfter;
    };
    const Case cases[] = {
        {"main address in another case", 13, "Friend@X.org", "ME@home.ORG", 2, "friend@x.org", "me@home.org"},
        {"alternative address", 13, "Friend@X.org", "me@WORK.org", 2, "friend@x.org", "me@home.org"},
        {"someone else", 13, "", "Friend@X.org", 1, "me@home.org", "friend@x.org"},
        {"blank sender is not the owner's blank slot", 13, "x@y", "", 1, "me@home.org", ""},
        {"owner without a row owns nothing", 99, "x@y", "", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t result = 0;
        rt::Str<60> a(c.a), b(c.b);
        // Operation 2 loads the owner and operation 3 judges the sender against what was loaded,
        // so the order matters. Loading in each case keeps owner 13's addresses from answering for
        // owner 99.
        OwnAddress(2, c.owner, result, a, b);
        OwnAddress(3, 0, result, a, b);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rt::CLIP(a.view()), c.aAfter);
        EXPECT_EQ(rt::CLIP(b.view()), c.bAfter);
    }
}

TEST_F(OwnerTest, TestOfAnAddressAndTheLoadedOwner) {
    // Neither of the results expected below, so a call that writes nothing cannot pass on this
    // start value.
    std::uint8_t result = 9;
    rt::Str<60> a, b;
    OwnAddress(2, 13, result, a, b);
    EXPECT_EQ(rt::CLIP(qy::import::Owner().name.view()),
              "Home Mail of a very long owner name that goes on past forty characters");
    EXPECT_EQ(rt::CLIP(qy::import::Owner().address.view()), "Me@Home.org");
    EXPECT_EQ(Mem.PersonID, 7u);
    // Operation 1 answers 0 for an address of the owner, in whatever case, and 1 for others. The
    // blank address is not the owner's.
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"ME@WORK.ORG", 0}, {"me@home.org", 0}, {"other@home.org", 1}, {"", 1}};
    for (const auto& [address, expected] : cases) {
        SCOPED_TRACE(address);
        a = address;
        OwnAddress(1, 0, result, a, b);
        EXPECT_EQ(result, expected);
    }
    // Loading an owner without a row must also wipe the name and person ID left by the load above.
    OwnAddress(2, 99, result, a, b);
    EXPECT_EQ(rt::CLIP(qy::import::Owner().name.view()), "") << "never a made-up name";
    EXPECT_EQ(Mem.PersonID, 0u);
}

TEST_F(OwnerTest, FifthBadRecordEndsTheFileWithABoxForNavCisAndOui) {
    struct Case {
        const char* type;
        std::uint8_t doTask;
        bool box;
        std::string product;
    };
    // Both NavCIS types go by the one name "NavCIS" in the text. Tasks 2 and 6 suppress the box
    // but not the end of the file.
    const Case cases[] = {
        {"NavCIS 1.7x-", 0, true, "NavCIS"},
        {"NavCIS 1.6x", 0, true, "NavCIS"},
        {"OUI", 0, true, "OUI"},
        {"OUI", 2, false, ""},
        {"OUI", 6, false, ""},
        {"GoldenCompass", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.doTask));
        // The boxes of the case before must be gone, as the checks below count them.
        rt::headless::reset();
        ImpFileType = c.type;
        Mem.DoTask = c.doTask;
        // A count of 0 starts the counter afresh; without it the five records of the previous case
        // would still count.
        EXPECT_TRUE(CheckBadRecords(0));
        for (int i = 1; i <= 4; ++i) EXPECT_TRUE(CheckBadRecords(1, 10, 40, "Record Not Available"));
        EXPECT_TRUE(boxes().empty()) << "the fourth passes in silence";
        // The fifth bad record returns false, which ends the file, with or without a box. Record
        // 13 of 40 is 32.5 %, shown as 32 %.
        EXPECT_FALSE(CheckBadRecords(1, 13, 40, "Record Not Available"));
        const auto shown = boxes();
        // An assertion and not an expectation, because shown[0] is read next.
        ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            const std::string& text = shown[0].box.text;
            EXPECT_EQ(text.rfind("Quillery has processed 32 % of this " + c.product + " file and have", 0),
                      0u)
                << text;
            EXPECT_NE(text.find("from your " + c.product +
                                " file, always use the EXIT and PACK option when "
                                "closing your " +
                                c.product + " session"),
                      std::string::npos);
            EXPECT_EQ(shown[0].box.title, "Record Not Available");
        }
    }
    // DoTask is global and would carry the last case's value into later tests.
    Mem.DoTask = 0;
}

}  // namespace
