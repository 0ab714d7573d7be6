// Duplicate merging's engine driven slice by slice over small databases.

#include "program/maintenance/duplicates_run.h"

#include <gtest/gtest.h>

#include "tests/program/maintenance/person_support.h"

namespace {

using namespace persontest;
using qy::maintenance::DuplicatesRun;
using qy::maintenance::DuplicatesTick;

// Drives the merge engine without its window: a test fills a small database, builds a run with
// runFor and calls step() until the engine stops answering More. The results are then read from
// the run's own counters and from the tables, through record buffers such as PER and FOR that the
// engine and the tests share. open() has to come before runFor, which takes the database number
// from Mem. A small slice spreads one step over several calls, which is how the tests reach the
// engine's state between calls.
class DuplicatesRunTest : public PersonTest {
  protected:
    // start() has already run when the run is returned, so a caller can check the count of
    // existing persons before the first step().
    DuplicatesRun runFor(std::uint8_t type, std::uint32_t owner = 0, std::int32_t slice = 50) {
        DuplicatesRun run;
        run.databaseType = type;
        run.database = Mem.ForumNumber;
        run.owner = owner;
        run.slice = slice;
        run.dataDirectory = data_;
        run.start();
        return run;
    }
    // Runs it to the end; the number of slices it took.
    int finish(DuplicatesRun& run) {
        int ticks = 0;
        // Done and Failed both end the loop, and the closing call is counted too. The cap keeps a
        // run that never finishes from hanging the test.
        for (DuplicatesTick t = DuplicatesTick::More; t == DuplicatesTick::More && ticks < 10'000; ++ticks) {
            t = run.step();
            EXPECT_NE(t, DuplicatesTick::Failed);
        }
        return ticks;
    }
    // Returns as soon as stepCode matches, without a further step() call, so the caller sees the
    // state in which that step begins. The function is void because ASSERT_EQ leaves it with a
    // plain return.
    void untilStep(DuplicatesRun& run, std::uint8_t code) {
        for (int i = 0; i < 10'000 && run.stepCode != code; ++i) ASSERT_EQ(run.step(), DuplicatesTick::More);
    }
};

// Four address groups and two persons without an address: the survivor of each group and where
// the others' messages and texts went.
TEST_F(DuplicatesRunTest, EachAddressKeepsItsSurvivorAndTheOthersMergeIntoIt) {
    open(1);
    addPersonText(501, "ANN SMITH A@X.ORG", "Smith", "a@x.org");
    addPersonText(502, "A. SMITH A@X.ORG", "Smith", "A@X.org");  // equal newest date: the first stays
    addPersonText(511, "B B@X.ORG", "", "b@x.org");              // blank last name: replaced
    addPersonText(512, "BOB BROWN B@X.ORG", "Brown", "b@x.org");
    addPersonText(521, "C1 C@X.ORG", "Cee", "c@x.org");  // no one sent: the last survives
    addPersonText(522, "C2 C@X.ORG", "Cee", "c@x.org");
    addPersonText(523, "C3 C@X.ORG", "Cee", "c@x.org");
    addPersonText(531, "JOE BLOGGS", "Bloggs", "");  // blank addresses are never suspects
    addPersonText(532, "JIM BLOGGS", "Bloggs", "");
    addAlias("SMITH ALT A@X.ORG", 502);
    // The dates set up the choice of survivor: 501 and 502 tie on 80001, while 511 sent later
    // (80005) than 512 (80001) and still loses because its last name is blank.
    addMsg(701, 1, 1, "T", 501, "Smith", 521, "Cee", 80'001);
    addMsg(702, 1, 1, "T", 502, "Smith", 522, "Cee", 80'001);
    addMsg(703, 1, 1, "T", 511, "", 523, "Cee", 80'005);
    addMsg(704, 1, 1, "T", 512, "Brown", 531, "Bloggs", 80'001);
    addMsg(705, 1, 1, "T", 532, "Bloggs", 501, "Smith", 80'002);

    DuplicatesRun run = runFor(1);
    EXPECT_EQ(run.existing, 9);
    finish(run);
    EXPECT_EQ(run.result, 1);
    // Merged away are 502, 511, 521 and 522, so 9 - 4 = 5 persons remain.
    EXPECT_EQ(run.merged, 4);
    // Nobody is removed, because each of the five still sends or receives a message; 531, for one,
    // is the receiver of 704.
    EXPECT_EQ(run.removed, 0);
    EXPECT_EQ(run.remaining(), 5);
    EXPECT_EQ(personIds(), (std::set<std::uint32_t>{501, 512, 523, 531, 532}));

    const auto all = messages();
    EXPECT_EQ(all.at(701), (Names{501, "Smith", 523, "Cee", 0, {}}));
    EXPECT_EQ(all.at(702), (Names{501, "Smith", 523, "Cee", 0, {}}));
    EXPECT_EQ(all.at(703), (Names{512, "Brown", 523, "Cee", 0, {}}));
    EXPECT_EQ(all.at(704).from, 512u);
    // The repair split the text of a person without an address anew.
    EXPECT_EQ(all.at(705), (Names{532, "BLOGGS", 501, "Smith", 0, {}}));

    // Merged texts and the merged person's own aliases resolve to the survivor.
    const auto links = aliases();
    // Comparing the whole map also proves that no survivor got an alias for its own text.
    EXPECT_EQ(links, (std::map<std::string, std::uint32_t>{{"A. SMITH A@X.ORG", 501},
                                                           {"SMITH ALT A@X.ORG", 501},
                                                           {"B B@X.ORG", 512},
                                                           {"C1 C@X.ORG", 523},
                                                           {"C2 C@X.ORG", 523}}));
    ASSERT_TRUE(personExists(501));
    // Two sent: its own 701 and 702, taken over from 502. The one received is 705.
    EXPECT_EQ(PER.FROMCOUNT, 2u);
    EXPECT_EQ(PER.TOCOUNT, 1u);
    ASSERT_TRUE(personExists(523));
    // 701, 702 and 703 went to three different persons of the group and now count for one.
    EXPECT_EQ(PER.TOCOUNT, 3u);
}

TEST_F(DuplicatesRunTest, ARunOfEqualAddressesAcrossTicksIsQueuedOnce) {
    open(1);
    for (std::uint32_t n = 0; n < 6; ++n)
        addPersonText(501 + n, "P" + std::to_string(n) + " SAME@X.ORG", "Same", "same@x.org");
    for (std::uint32_t n = 0; n < 6; ++n)
        addPersonText(601 + n, "U" + std::to_string(n), "U", "u" + std::to_string(n) + "@x.org");
    // With a slice of 2, the six equal addresses cannot be expected to fit in one call, so the
    // group has to be carried from one slice to the next.
    DuplicatesRun run = runFor(1, 0, 2);
    untilStep(run, DuplicatesRun::kSuspects);
    int ticks = 0;
    while (run.stepCode == DuplicatesRun::kSuspects) {
        ASSERT_EQ(run.step(), DuplicatesTick::More);
        ++ticks;
    }
    EXPECT_GT(ticks, 1);
    std::set<std::uint32_t> queued;
    // insert() reports false in second for an id already seen, so a person queued twice fails here
    // with its number.
    for (const auto& e : run.suspects) EXPECT_TRUE(queued.insert(e.personId).second) << e.personId;
    EXPECT_EQ(queued, (std::set<std::uint32_t>{501, 502, 503, 504, 505, 506}));
    finish(run);
    EXPECT_EQ(run.merged, 5);
    // No one sent or received anything: the recount removes them all.
    EXPECT_EQ(run.removed, 7);
    EXPECT_TRUE(aliases().empty());
}

TEST_F(DuplicatesRunTest, WithoutSharedAddressesTheQueuesStayEmptyAndTheRecountStillRuns) {
    open(1);
    addPerson(501, "Smith", "Ann", "ann@x.org", 0, 5, 5);
    addPerson(502, "Gardener", "Gus", "gus@x.org");
    addMsg(701, 1, 1, "T", 501, "Smith", 502, "Gardener", 80'001);
    DuplicatesRun run = runFor(1);
    untilStep(run, DuplicatesRun::kCounts);
    EXPECT_TRUE(run.suspects.empty());
    finish(run);
    EXPECT_EQ(run.merged, 0);
    EXPECT_EQ(run.removed, 0);
    // Message 701 is the only one, sent by 501 to 502, so the recount has to give 501 one sent and
    // none received.
    ASSERT_TRUE(personExists(501));
    EXPECT_EQ(PER.FROMCOUNT, 1u);
    EXPECT_EQ(PER.TOCOUNT, 0u);
}

TEST_F(DuplicatesRunTest, AMailOwnerSurvivesItsAddressAndTheMessageCountIsRenewed) {
    open(2, 500);
    addPersonText(500, "OLGA OWNER ME@HOME.ORG", "Owner", "me@home.org");
    addPersonText(505, "O OWNER ME@HOME.ORG", "Owner", "me@home.org");  // sent the newest mail
    addPersonText(506, "NOBODY N@X.ORG", "Nobody", "n@x.org");          // no mail: removed
    addPersonText(507, "PAT P@X.ORG", "Pat", "p@x.org");
    addPersonText(509, "X1 X@Y.ORG", "Ex", "x@y.org");
    addPersonText(510, "X2 X@Y.ORG", "Ex", "x@y.org");  // later date: replaces 509
    addMail(601, 80'009, "New", 505, "Owner", 507, "Pat", 507, "Pat");
    addMail(602, 80'001, "Old", 507, "Pat", 500, "Owner", 507, "Pat");
    addMail(603, 80'001, "A", 509, "Ex", 500, "Owner", 509, "Ex");
    addMail(604, 80'002, "B", 510, "Ex", 500, "Owner", 510, "Ex");
    FOR = ForumsBuffer{};
    // The key field has to be filled before get(), which looks the record up by it.
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    // A count that cannot be right for four mails, so the check at the end passes only if the run
    // wrote a new one.
    FOR.MSGCOUNT = 99;
    FOR.COUNTFLAG = 1;
    Forums.put();

    DuplicatesRun run = runFor(2, 500);
    finish(run);
    // 505 goes into the owner 500 despite its newer mail, and 509 into 510.
    EXPECT_EQ(run.merged, 2);
    EXPECT_EQ(run.removed, 1);
    EXPECT_EQ(personIds(), (std::set<std::uint32_t>{500, 507, 510}));
    EXPECT_EQ(mails().at(601), (Names{500, "Owner", 507, "Pat", 507, "Pat"}));
    // 509 stood in two places of this mail, and both have to follow the merge.
    EXPECT_EQ(mails().at(603), (Names{510, "Ex", 500, "Owner", 510, "Ex"}));
    // Cleared and read again, so that the values checked come from the table and not from what the
    // test left in the buffer.
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    EXPECT_EQ(FOR.MSGCOUNT, 4u);
    EXPECT_EQ(FOR.COUNTFLAG, 0);
}

TEST_F(DuplicatesRunTest, AForumsMessageCountIsLeftAlone) {
    open(1);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    FOR.MSGCOUNT = 99;
    Forums.put();
    DuplicatesRun run = runFor(1);
    finish(run);
    EXPECT_EQ(run.removed, 1);
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    // No message exists in this forum, so a renewed count could not be 99.
    EXPECT_EQ(FOR.MSGCOUNT, 99u);
}

}  // namespace
