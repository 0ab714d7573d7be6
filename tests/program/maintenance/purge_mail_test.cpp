// The purge of mail databases, driven tick by tick without a window: mail times, duplicates,
// obsolete partners, marked mails, carbon copies and the recount of the partners.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/program/maintenance/purge_support.h"

namespace {

using namespace purgetest;
using qy::maintenance::kMailDb;

constexpr std::uint32_t kOwner = 1;

class PurgeMailTest : public PurgeTest {
  protected:
    // The base class must set up its scratch directory first; after that the owner is named in the
    // database row and also gets a person row of its own.
    void SetUp() override {
        PurgeTest::SetUp();
        activate(kMailDb, 0, 300, 4, kOwner);
        addPerson(kOwner, "Owner");
    }
    // A mail from partner `pair` to the owner.
    static void mail(std::uint32_t id, std::uint32_t pair, std::string_view alpha, std::uint8_t status = 0,
                     std::string_view subject = "Hello", std::string_view text = "The same text",
                     std::int32_t time = 360'001, std::uint32_t to = kOwner) {
        // The partner is passed as both sender and pair. With the default subject, text and time,
        // two calls for one partner make duplicates, so tests that don't want them vary the
        // subject or the receiver.
        addMail(id, kDay, time, subject, pair, alpha, to, "Owner", pair, alpha, status, text);
    }
    // For mails known to be there: a failed read is not reported here.
    static std::int32_t timeOf(std::uint32_t id) {
        MAI.MAILID = id;
        Mail.get(MailBuffer::IdKey);
        return MAI.TIME;
    }
};

TEST_F(PurgeMailTest, TimesAreCutToTheMinute) {
    addPerson(2, "Ann");
    const struct {
        // A whole multiple of 6000 stays as it is. Other times go to the multiple below plus one:
        // 6017 becomes 6001, and -5 becomes -5999 because the cut goes down and not towards zero.
        std::uint32_t id;
        std::int32_t time, after;
    } rows[] = {{10, 6000, 6000}, {11, 6001, 6001}, {12, 6017, 6001}, {13, -5, -5999}, {14, 0, 0}};
    for (const auto& r : rows) mail(r.id, 2, "Ann", 0, "Subject " + std::to_string(r.id), "t", r.time);
    runToEnd(1);
    for (const auto& r : rows) EXPECT_EQ(timeOf(r.id), r.after) << r.id;
}

TEST_F(PurgeMailTest, DuplicatesKeepTheFirstOfTheirGroup) {
    addPerson(2, "Ann");
    mail(10, 2, "Ann", 0, "Hello");
    mail(11, 2, "Ann", 1, "HELLO");
    mail(12, 2, "Ann", 0, "hello");
    mail(13, 2, "Ann", 2, "Hello");
    // Equal but for the receiver: no duplicate.
    addPerson(3, "Bob");
    mail(20, 2, "Ann", 0, "Other");
    mail(21, 2, "Ann", 0, "Other", "The same text", 360'001, 3);
    // Two without text rows are near-equal: the later of them goes.
    mail(30, 2, "Ann", 0, "Bare", "");
    mail(31, 2, "Ann", 0, "Bare", "");
    // Two mails a tick: the groups are found across ticks.
    runToEnd(1, 2);
    // Mails 10 to 13 form one group, as case in the subject does not count. Of the two plain ones
    // 12 stays and 10 goes, so "first" is not the lowest id; 11 stays by its status 1 and 13 goes
    // by its status 2.
    EXPECT_TRUE(hasMail(12));
    EXPECT_TRUE(hasMail(11));
    EXPECT_FALSE(hasMail(10));
    EXPECT_FALSE(hasMail(13));
    EXPECT_TRUE(hasMail(20));
    EXPECT_TRUE(hasMail(21));
    // The sum of the two flags asks for exactly one survivor without fixing which.
    EXPECT_EQ(hasMail(30) + hasMail(31), 1);
    EXPECT_EQ(faults(kMailDb), std::vector<std::string>{});
}

TEST_F(PurgeMailTest, ObsoletePartnersGoWithTheirMailsUnlessOneIsKept) {
    // Partner 2 is marked but has one mail with status 1, which saves that mail and the partner's
    // row but not the partner's other mails. Partner 3 has no such mail and goes entirely.
    addPerson(2, "Ann", 2);
    mail(10, 2, "Ann", 1, "Kept");
    mail(11, 2, "Ann", 0, "Gone");
    mail(12, 2, "Ann", 0, "Bare", "");
    addPerson(3, "Bob", 2);
    mail(20, 3, "Bob", 0, "Gone too");
    mail(21, 3, "Bob", 0, "Bare too", "");
    addAlias(3, "BOB OTHER");
    addCopy(20, "cc@x.example");
    addCopy(20, "dd@x.example");
    addCopy(10, "cc@x.example");
    addPerson(4, "Cy");
    mail(30, 4, "Cy", 0, "Stays");
    mail(31, 4, "Cy", 2, "Marked", "");
    const auto order = runToEnd(1);
    EXPECT_TRUE(hasMail(10));
    EXPECT_TRUE(hasText(10));
    EXPECT_FALSE(hasMail(11));
    EXPECT_FALSE(hasMail(12)) << "a text-less mail goes with its partner";
    EXPECT_TRUE(person(2).has_value());
    EXPECT_FALSE(person(3).has_value());
    EXPECT_FALSE(hasMail(20));
    EXPECT_FALSE(hasMail(21));
    EXPECT_TRUE(hasMail(30));
    EXPECT_FALSE(hasMail(31));
    // Both copies of mail 20 go with it, the one of mail 10 stays.
    EXPECT_EQ(countRows(CCRFile, [] { return true; }), 1);
    EXPECT_EQ(countRows(PLINK, [] { return true; }), 0);
    EXPECT_EQ(faults(kMailDb), std::vector<std::string>{});
}

TEST_F(PurgeMailTest, TheOwnerStaysWithoutMails) {
    addPerson(2, "Ann");
    mail(10, 2, "Ann", 2);
    runToEnd(1);
    EXPECT_TRUE(person(kOwner).has_value());
    // Partner 2 loses its last mail and its row; the owner also ends at zero but is exempt.
    EXPECT_EQ(person(kOwner)->FROMCOUNT + person(kOwner)->TOCOUNT, 0u);
    EXPECT_FALSE(person(2).has_value());
    EXPECT_EQ(database()->MSGCOUNT, 0u);
    EXPECT_EQ(database()->COUNTFLAG, 0);
    EXPECT_EQ(faults(kMailDb), std::vector<std::string>{});
}

TEST_F(PurgeMailTest, CountOnlyRecountsThePartners) {
    addPerson(2, "Ann");
    addPerson(3, "Nobody");
    mail(10, 2, "Ann", 2);
    mail(11, 2, "Ann", 0, "Second");
    // Mode 2 runs the recount alone, so the marked mail 10 stays and is counted. Persons without
    // mails are still removed, as partner 3 shows.
    EXPECT_EQ(runToEnd(2), (std::vector<std::uint8_t>{7, 8}));
    EXPECT_TRUE(hasMail(10));
    EXPECT_EQ(person(2)->FROMCOUNT, 2u);
    EXPECT_FALSE(person(3).has_value());
    EXPECT_EQ(database()->MSGCOUNT, 2u);
}

}  // namespace
