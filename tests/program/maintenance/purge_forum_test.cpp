// The purge and count of forum and newsgroup databases, driven tick by tick without a window:
// the order of the steps, what stays and what goes, and the orphan clean-up and recounts.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/program/maintenance/purge_support.h"

namespace {

using namespace purgetest;
using qy::maintenance::kForumDb;
using qy::maintenance::kMailDb;
using qy::maintenance::kNewsDb;

class PurgeForumTest : public PurgeTest {
  protected:
    // A thousand marked messages without texts in one thread.
    void thousandMarked() {
        activate(kForumDb);
        addSection(10);
        addThread(100, 10, "Roses");
        addPerson(1, "Ann");
        for (std::uint32_t i = 0; i < 1000; ++i)
            addMsg(2000 + i, 10, 100, "Roses", 1, "Ann", 1, "Ann", kDay, 2, "");
    }
};

// One thread of two messages by two persons in one section.
void smallForum(std::uint8_t messageStatus = 0) {
    addSection(10);
    addThread(100, 10, "Roses");
    addPerson(1, "Ann");
    addPerson(2, "Bob");
    addMsg(1001, 10, 100, "Roses", 1, "Ann", 2, "Bob", kDay - 5);
    addMsg(1002, 10, 100, "Roses", 2, "Bob", 1, "Ann", kDay - 4, messageStatus, "text", 1001);
}

TEST_F(PurgeForumTest, StepOrderOfEveryModeAndType) {
    using Setup = std::function<void()>;
    const Setup none = [] {};
    const Setup forumAll = [] {
        smallForum(2);
        addPosting(1002, 7);
        addWord(7, "ROSE", 1);
        addSection(20, 2);
        addThread(200, 20, "Trees");
        addMsg(2001, 20, 200, "Trees", 1, "Ann", 2, "Bob", 10);
    };
    const Setup mailPostings = [] {
        addPerson(1, "Owner");
        addPerson(2, "Ann");
        addMail(5, kDay, 1, "Hi", 2, "Ann", 1, "Owner", 2, "Ann", 2);
        addPosting(5, 7);
        addWord(7, "HI", 1);
    };
    struct Row {
        const char* name;
        std::uint8_t mode, type;
        Setup setup;
        bool aged;
        std::vector<std::uint8_t> order;
    };
    const Row rows[] = {
        {"purge forum, nothing to do",
         1,
         kForumDb,
         none,
         false,
         {15, 16, 17, 23, 11, 12, 13, 21, 18, 19, 20, 8}},
        {"purge forum, all steps",
         1,
         kForumDb,
         forumAll,
         true,
         {99, 100, 15, 16, 17, 23, 24, 25, 24, 11, 12, 13, 10, 14, 21, 18, 19, 20, 8}},
        {"purge forum, aged option without aged thread",
         1,
         kForumDb,
         [] { smallForum(); },
         true,
         {99, 15, 16, 17, 23, 11, 12, 13, 21, 18, 19, 20, 8}},
        {"purge newsgroup", 1, kNewsDb, none, false, {15, 16, 17, 23, 11, 12, 13, 21, 22, 18, 19, 20, 8}},
        {"purge mail", 1, kMailDb, none, false, {97, 98, 3, 4, 5, 6, 9, 13, 11, 12, 7, 8}},
        {"purge mail, postings removed",
         1,
         kMailDb,
         mailPostings,
         false,
         {97, 98, 3, 4, 5, 6, 9, 13, 10, 14, 11, 12, 7, 8}},
        {"count forum", 2, kForumDb, [] { smallForum(); }, false, {18, 19, 20, 8}},
        {"count newsgroup", 2, kNewsDb, [] { smallForum(); }, false, {22, 18, 19, 20, 8}},
        {"count mail", 2, kMailDb, none, false, {7, 8}},
    };
    std::uint32_t id = 300, dir = 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        activate(row.type, 0, id++, dir++);
        row.setup();
        EXPECT_EQ(runToEnd(row.mode, 0, row.aged, 4), row.order);
        EXPECT_TRUE(faults(row.type).empty());
    }
}

// What stays of a message by its own, its thread's, its section's and its database's status.
TEST_F(PurgeForumTest, KeepTable) {
    struct Row {
        std::uint8_t message, thread, section, database;
        bool aged, text, stays;
    };
    const Row rows[] = {
        {0, 0, 0, 0, false, true, true},  {2, 0, 0, 0, false, true, false}, {2, 0, 0, 0, false, false, false},
        {1, 2, 0, 0, false, true, true},  {0, 2, 0, 0, false, true, false}, {0, 2, 0, 0, false, false, false},
        {0, 1, 2, 0, false, true, true},  {0, 0, 2, 0, false, true, false}, {1, 0, 2, 0, false, true, true},
        {0, 0, 1, 2, false, true, true},  {0, 0, 0, 2, false, true, false}, {0, 1, 0, 2, false, true, true},
        {0, 0, 0, 0, true, true, false},  {1, 0, 0, 0, true, true, true},   {0, 1, 0, 0, true, true, true},
        {2, 1, 0, 0, false, true, false}, {1, 2, 2, 2, true, false, true},
    };
    std::uint32_t id = 300, dir = 4;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "message " << int(r.message) << " thread " << int(r.thread)
                                        << " section " << int(r.section) << " database " << int(r.database)
                                        << " aged " << r.aged << " text " << r.text);
        activate(kForumDb, r.database, id++, dir++);
        addSection(10, r.section);
        addThread(100, 10, "Roses", r.thread);
        addPerson(1, "Ann");
        addPerson(2, "Bob");
        // The message under test, and one that keeps the persons, thread and section otherwise.
        addMsg(1001, 10, 100, "Roses", 1, "Ann", 2, "Bob", r.aged ? kDay - 100 : kDay, r.message,
               r.text ? "text" : "");
        addSection(11, 1);
        addThread(101, 11, "Other");
        addMsg(1002, 11, 101, "Other", 1, "Ann", 2, "Bob", kDay);
        runToEnd(1, 0, r.aged, 4);
        EXPECT_EQ(hasMsg(1001), r.stays);
        EXPECT_EQ(hasText(1001), r.stays && r.text);
        if (r.stays) {
            EXPECT_TRUE(thread(100).has_value());
            EXPECT_TRUE(section(10).has_value());
        }
        // A status-1 thread or section is never emptied by a container's mark or age.
        if ((r.thread == 1 || r.section == 1) && r.message != 2) {
            EXPECT_TRUE(thread(100).has_value());
        }
        EXPECT_TRUE(person(1).has_value());
        EXPECT_EQ(faults(kForumDb), std::vector<std::string>{});
    }
}

// The cutoff is today minus seven times the weeks; the highest-numbered message decides.
TEST_F(PurgeForumTest, AgedThreadsByTheirHighestNumberedMessage) {
    activate(kForumDb);
    addSection(10);
    addPerson(1, "Ann");
    addPerson(2, "Bob");
    addThread(100, 10, "D27");
    addMsg(1001, 10, 100, "D27", 1, "Ann", 2, "Bob", kDay - 27);
    addThread(101, 10, "D28");
    addMsg(1002, 10, 101, "D28", 1, "Ann", 2, "Bob", kDay - 28);
    // Newer low-numbered message, old highest-numbered one: aged.
    addThread(102, 10, "Mixed");
    addMsg(1003, 10, 102, "Mixed", 1, "Ann", 2, "Bob", kDay);
    addMsg(1004, 10, 102, "Mixed", 1, "Ann", 2, "Bob", kDay - 40);
    // Old messages, but the highest-numbered one is new: not aged.
    addThread(103, 10, "Fresh");
    addMsg(1005, 10, 103, "Fresh", 1, "Ann", 2, "Bob", kDay - 90);
    addMsg(1006, 10, 103, "Fresh", 1, "Ann", 2, "Bob", kDay);
    // Two records a tick: the search goes on across ticks.
    runToEnd(1, 2, true, 4);
    EXPECT_TRUE(thread(100).has_value());
    EXPECT_FALSE(thread(101).has_value());
    EXPECT_FALSE(thread(102).has_value());
    EXPECT_FALSE(hasMsg(1003));
    EXPECT_TRUE(thread(103).has_value());
    EXPECT_TRUE(hasMsg(1005));
    EXPECT_EQ(faults(kForumDb), std::vector<std::string>{});
}

TEST_F(PurgeForumTest, OrphanLinksPostingsAliasesAndCounts) {
    activate(kForumDb);
    smallForum(2);
    addCode(500, 1, "ROSES", 9);   // key word
    addCode(501, 2, "GARDEN", 0);  // topic
    addLink(500, 1001);
    addLink(500, 1002);  // its message goes
    addLink(501, 1001);
    addLink(999, 1001);  // its code is gone
    addLink(501, 4242);  // its message is gone
    // Word 7 on both messages, word 8 only on the deleted one, word 9 on a message long gone.
    addWord(7, "ROSE", 2);
    addWord(8, "THORN", 1);
    addPosting(1001, 7);
    addPosting(1002, 7);
    addPosting(1002, 8);
    addPerson(3, "Gone");
    addAlias(3, "OLD GONE");
    addAlias(1, "ANN OTHER");
    addAlias(77, "NOBODY");
    // Two records a tick: every step goes on across ticks.
    runToEnd(1, 2);
    EXPECT_FALSE(hasMsg(1002));
    EXPECT_EQ(word(7)->WORDCOUNT, 1);
    EXPECT_FALSE(word(8).has_value());
    EXPECT_FALSE(person(3).has_value()) << "a person without messages goes in the recount";
    EXPECT_EQ(countRows(PLINK, [] { return true; }), 1);
    EXPECT_EQ(thread(100)->MSGCOUNT, 1u);
    EXPECT_EQ(section(10)->MSGCOUNT, 1u);
    COD.TYPE = 1;
    COD.INDEX = "ROSES";
    Codes.get(CodesBuffer::ClassKey);
    EXPECT_EQ(COD.COUNT, 1u);
    EXPECT_EQ(countRows(SIndex, [] { return true; }), 2);
    EXPECT_EQ(Mem.WordListIndexNeedsUpdate, 0);
    EXPECT_EQ(database()->WORDLISTINDEXNEEDSUPDATE, 0);
    EXPECT_EQ(database()->MSGCOUNT, 1u);
    EXPECT_EQ(faults(kForumDb), std::vector<std::string>{});
    EXPECT_EQ(qy::maintenance::PurgeWork().records(), 0);
}

TEST_F(PurgeForumTest, NewsgroupReceiversTakeTheRepliedMessagesSender) {
    activate(kNewsDb);
    addSection(10);
    addThread(100, 10, "Roses");
    addPerson(1, "Ann");
    addPerson(2, "Bob");
    addPerson(3, "All");
    addMsg(1001, 10, 100, "Roses", 1, "Ann", 3, "All", kDay);
    addMsg(1002, 10, 100, "Roses", 2, "Bob", 3, "All", kDay, 0, "text", 1001);  // repaired
    addMsg(1003, 10, 100, "Roses", 2, "Bob", 3, "All", kDay, 0, "text", 4242);  // parent gone: kept
    runToEnd(2);
    MSG.MSGNUMBER = 1002;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    EXPECT_EQ(MSG.TOID, 1u);
    EXPECT_EQ(MSG.TOALPHA, "Ann");
    MSG.MSGNUMBER = 1003;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    EXPECT_EQ(MSG.TOID, 3u);
    EXPECT_EQ(faults(kNewsDb), std::vector<std::string>{});
}

// One tick handles at most the slice plus one record; the 401st change commits, and the step
// transaction stays open across ticks until then.
TEST_F(PurgeForumTest, SlicesAndCommits) {
    thousandMarked();
    qy::maintenance::PurgeView view;
    qy::maintenance::PurgeRun run(view, 1);
    run.open();
    run.slice = 275;
    run.start(false);
    while (run.purgeStep != qy::maintenance::purge_step::kMarkedMessages) run.step();
    run.step();
    EXPECT_EQ(run.lastTickRecords, 276);
    EXPECT_TRUE(run.txOpen);
    EXPECT_EQ(run.changes, 276);
    run.step();
    EXPECT_EQ(run.lastTickRecords, 276);
    EXPECT_FALSE(run.txOpen) << "552 changes are committed at the end of the tick";
    EXPECT_EQ(run.changes, 0);
    EXPECT_EQ(run.deletedCount, 552);
    run.closeTables();
}

}  // namespace

namespace {

// Short of space after a commit, steps 16 and 17 let their tables go and take them again (only
// this run's references) and go on at the record they stood at.
TEST_F(PurgeForumTest, LowSpaceReopenResumesAtTheSameRecord) {
    thousandMarked();
    addMsg(5000, 10, 100, "Roses", 1, "Ann", 1, "Ann", kDay);
    const std::int32_t references = TableReferenceCount(TABLE::MsgNmbr);
    qy::maintenance::PurgeView view;
    qy::maintenance::PurgeRun run(view, 1);
    long reopenChecks = 0;
    run.checkSpace = [&](std::uint64_t bytes) -> std::uint64_t {
        if (bytes != 10'000'000) return 0;
        ++reopenChecks;
        return 1;
    };
    run.open();
    run.slice = 450;
    run.start(false);
    while (run.purgeStep != qy::maintenance::purge_step::kMarkedMessages) run.step();
    std::vector<long> perTick;
    while (run.purgeStep == qy::maintenance::purge_step::kMarkedMessages) {
        run.step();
        perTick.push_back(run.lastTickRecords);
        EXPECT_EQ(TableReferenceCount(TABLE::MsgNmbr), references + 1);
    }
    EXPECT_EQ(perTick, (std::vector<long>{451, 451, 98}));
    EXPECT_EQ(reopenChecks, 2);
    EXPECT_EQ(run.deletedCount, 1000);
    EXPECT_EQ(countRows(MsgNmbr, [] { return true; }), 1);
    run.closeTables();
    EXPECT_EQ(TableReferenceCount(TABLE::MsgNmbr), references);
}

}  // namespace
