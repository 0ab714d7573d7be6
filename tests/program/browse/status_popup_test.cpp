// The status marking: each choice writes its status into the one record of its target and
// nothing else; a record that cannot be held leaves everything as it was.

#include <gtest/gtest.h>

#include <atomic>

#include "program/browse/browse.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;

// Calls the two status popups with a choice number and reads the marked records back through the
// tables, so a value left only in a buffer does not count. Forum choices come in threes for
// message, thread, section and database; mail choices 1 to 9 cover mail, person and database. A
// popup returns the choice it carried out and puts the status into its last argument, or returns
// 0. The last test holds the database record from a second thread to make the write fail.
class StatusPopupTest : public BrowseTest {
  protected:
    // What the four levels of a forum database hold now: message 11, thread 21, section 31, the
    // database.
    struct Levels {
        std::uint8_t first, second, third, database;
        bool operator==(const Levels&) const = default;
    };
    // Gives 99 when the record cannot be read, which equals none of the expected statuses 0 to 2.
    static std::uint8_t forumDatabase() {
        FOR = ForumsBuffer{};
        FOR.ID = Mem.ForumNumber;
        Forums.get(ForumsBuffer::ForumKey);
        return rt::errorCode() == 0 ? FOR.DUMMY : 99;
    }
    // Resets each buffer before its get, so that a status the popup left in memory cannot pass for
    // a stored one.
    static Levels forumLevels() {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = 11;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = 21;
        Threads.get(ThreadsBuffer::ThreadKey);
        SEC = SectionsBuffer{};
        SEC.SECSYSID = 31;
        Sections.get(SectionsBuffer::SysIdKey);
        return {MSG.DUMMY, THR.DUMMY, SEC.DUMMY, forumDatabase()};
    }
    // A mail database has no section level, so the database status fills both last places: choice
    // 8 is expected as {0, 0, 1, 1}.
    static Levels mailLevels() {
        MAI = MailBuffer{};
        MAI.MAILID = 11;
        Mail.get(MailBuffer::IdKey);
        PER = PersonBuffer{};
        PER.PERSONID = 21;
        Person.get(PersonBuffer::PersonKey);
        return {MAI.DUMMY, PER.DUMMY, forumDatabase(), forumDatabase()};
    }
    // Database k of the test, with tables of its own.
    void forumDatabaseWithOneOfEach(std::uint32_t k = 0) {
        // Forum databases take even offsets and mail databases odd ones, so the two cannot meet: k
        // = 2 gives 304 and 14 here, 305 and 15 for mail.
        activate(1, 0, 300 + 2 * k, 10 + 2 * k);
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = 11;
        MSG.THREADNUMBER = 21;
        MSG.SECSYSID = 31;
        MsgNmbr.add();
        addThread(21, 31, "Roses");
        addSection(31, 1, "General");
    }
    void mailDatabaseWithOneOfEach(std::uint32_t k = 0) {
        activate(2, 0, 301 + 2 * k, 11 + 2 * k);
        MAI = MailBuffer{};
        MAI.MAILID = 11;
        MAI.PAIRID = 21;
        Mail.add();
        addPerson(21, "Smith", "Ann", "ann@example.org");
    }
};

TEST_F(StatusPopupTest, EachChoiceMarksItsOwnTarget) {
    const struct {
        std::uint8_t choice;
        Levels forum;  // after MsgStatusPopup
        Levels mail;   // after MailStatusPopup (the database twice)
    } cases[] = {
        {1, {0, 0, 0, 0}, {0, 0, 0, 0}}, {2, {1, 0, 0, 0}, {1, 0, 0, 0}}, {3, {2, 0, 0, 0}, {2, 0, 0, 0}},
        {4, {0, 0, 0, 0}, {0, 0, 0, 0}}, {5, {0, 1, 0, 0}, {0, 1, 0, 0}}, {6, {0, 2, 0, 0}, {0, 2, 0, 0}},
        {7, {0, 0, 0, 0}, {0, 0, 0, 0}}, {8, {0, 0, 1, 0}, {0, 0, 1, 1}}, {9, {0, 0, 2, 0}, {0, 0, 2, 2}},
        {10, {0, 0, 0, 0}, {}},          {11, {0, 0, 0, 1}, {}},          {12, {0, 0, 0, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // The place within the group of three is the status: choice 6 gives 5 % 3 = 2, choice 7
        // gives 0.
        const std::uint8_t status = static_cast<std::uint8_t>((c.choice - 1) % 3);
        // A new database for each choice keeps the mark of one case out of the next.
        forumDatabaseWithOneOfEach(c.choice);
        // 9 is no status, so a popup that leaves the argument alone is noticed even where 0 is
        // expected.
        std::uint8_t got = 9;
        EXPECT_EQ(MsgStatusPopup(c.choice, 11, 21, 31, got), c.choice);
        EXPECT_EQ(got, status);
        EXPECT_EQ(forumLevels(), c.forum);
        EXPECT_EQ(Mem.ForumCheck, c.forum.database);
        if (c.choice > 9) continue;
        mailDatabaseWithOneOfEach(c.choice);
        got = 9;
        EXPECT_EQ(MailStatusPopup(c.choice, 11, 21, got), c.choice);
        EXPECT_EQ(got, status);
        EXPECT_EQ(mailLevels(), c.mail);
        EXPECT_EQ(Mem.ForumCheck, c.mail.database);
    }
    EXPECT_TRUE(rt::headless::messageBoxes().empty());
}

TEST_F(StatusPopupTest, AChoiceOutsideItsGroupsWritesNothing) {
    forumDatabaseWithOneOfEach();
    std::uint8_t got = 7;
    EXPECT_EQ(MsgStatusPopup(0, 11, 21, 31, got), 0);
    EXPECT_EQ(MsgStatusPopup(13, 11, 21, 31, got), 0);
    EXPECT_EQ(MailStatusPopup(10, 11, 21, got), 0);
    EXPECT_EQ(got, 7);
    EXPECT_EQ(forumLevels(), (Levels{0, 0, 0, 0}));
}

TEST_F(StatusPopupTest, AMissingRecordIsReportedAndGivesNothing) {
    forumDatabaseWithOneOfEach();
    std::uint8_t got = 0;
    // Choice 3 needs just the message number, so the other two can be 0.
    EXPECT_EQ(MsgStatusPopup(3, 12, 0, 0, got), 0) << "message 12 is not there";
    EXPECT_EQ(MsgStatusPopup(6, 0, 22, 0, got), 0);
    EXPECT_EQ(rt::headless::messageBoxes().size(), 2u);
    EXPECT_EQ(forumLevels(), (Levels{0, 0, 0, 0}));
}

TEST_F(StatusPopupTest, ADatabaseHeldByAnotherThreadKeepsItsStatus) {
    forumDatabaseWithOneOfEach();
    // 1 differs from the stored 0 and from the 2 that choice 12 would write, so either change
    // would show.
    Mem.ForumCheck = 1;
    std::atomic<bool> done{false};
    rt::start([&] {
        FOR = ForumsBuffer{};
        FOR.ID = Mem.ForumNumber;
        Forums.hold();
        Forums.get(ForumsBuffer::ForumKey);
        while (!done) rt::sleep(1);
        Forums.release();
    });
    std::uint8_t got = 0;
    EXPECT_EQ(MsgStatusPopup(12, 0, 0, 0, got), 0);
    EXPECT_EQ(Mem.ForumCheck, 1) << "the write failed";
    EXPECT_EQ(rt::headless::messageBoxes().size(), 1u);
    // Must come before the wait, since the holding thread loops until it sees this.
    done = true;
    rt::waitForAllThreads();
    EXPECT_EQ(forumDatabase(), 0);
    EXPECT_EQ(MsgStatusPopup(12, 0, 0, 0, got), 12) << "once it is let go";
    EXPECT_EQ(Mem.ForumCheck, 2);
}

}  // namespace
