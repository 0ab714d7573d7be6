// ClassifyMessages: topics attached and removed, statuses of messages and of whole groups.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "library/tables/globals.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "tests/program/maintenance/msgset_support.h"

namespace {

using namespace msgsettest;

class ClassifyTest : public MsgSetTest {
  protected:
    // A whole run; returns the phase-2 calls.
    static int classify(ClassifyRun& run, std::uint8_t op, std::uint8_t scope, std::uint32_t current,
                        std::uint32_t topic = kTopic, bool range = false, long from = 0, long to = 0) {
        if (ClassifyMessages(run, op, scope, 1, current, from, to, range, topic) == 1) return 0;
        int calls = 0;
        while (ClassifyMessages(run, op, scope, 2, current, from, to, range, topic) == 0) {
            if (++calls > 5000) {
                ADD_FAILURE() << "the run does not end";
                break;
            }
        }
        return calls;
    }
    static int classify(std::uint8_t op, std::uint8_t scope, std::uint32_t current,
                        std::uint32_t topic = kTopic, bool range = false, long from = 0, long to = 0) {
        ClassifyRun run;
        return classify(run, op, scope, current, topic, range, from, to);
    }
    static std::uint8_t threadStatus(std::uint32_t number) {
        THR.THREADNUMBER = number;
        Threads.get(ThreadsBuffer::ThreadKey);
        return THR.DUMMY;
    }
};

TEST_F(ClassifyTest, AttachAddsOnlyMissingLinksAndRemoveLeavesUntaggedAlone) {
    open(kForum);
    classify(4, 4, 1);  // thread 10: messages 1, 2, 5; 1 is linked already
    EXPECT_TRUE(linked(kTopic, 1) && linked(kTopic, 2) && linked(kTopic, 5));
    EXPECT_EQ(SIndex.records(), 6);
    classify(5, 2, 1, kTopic + 1);  // sender 100 (5, 3, 1): none has topic 6
    EXPECT_EQ(SIndex.records(), 6);
    EXPECT_TRUE(linked(kTopic + 1, 2));
    classify(5, 7, 1);  // the word's messages 2 and 5 lose topic 5
    EXPECT_FALSE(linked(kTopic, 2) || linked(kTopic, 5));
    EXPECT_TRUE(linked(kTopic, 1) && linked(kTopic, kGone));
}

TEST_F(ClassifyTest, StatusOfAGroupWithoutRangeMarksItsRowOnly) {
    open(kForum);
    classify(7, 4, 1);  // keep on thread 10
    EXPECT_EQ(threadStatus(10), 1);
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 0, 0, 0}));
    // With a range the thread's messages inside it are kept and the thread's row stays.
    classify(8, 4, 1, 0, true, day(2), day(3));
    EXPECT_EQ(statuses(), (std::vector<int>{2, 2, 0, 0, 0}));
    EXPECT_EQ(threadStatus(10), 1);
    classify(7, 5, 1);  // section 20
    SEC.SECSYSID = 20;
    Sections.get(SectionsBuffer::SysIdKey);
    EXPECT_EQ(SEC.DUMMY, 1);
    EXPECT_EQ(statuses(), (std::vector<int>{2, 2, 0, 0, 0}));
}

TEST_F(ClassifyTest, DatabaseStatusFollowsIntoMem) {
    open(kForum);
    Mem.ForumCheck = 2;
    classify(8, 6, 1);
    FOR.ID = 1;
    Forums.get(ForumsBuffer::ForumKey);
    EXPECT_EQ(FOR.DUMMY, 2);
    classify(6, 6, 1);
    Forums.get(ForumsBuffer::ForumKey);
    EXPECT_EQ(FOR.DUMMY, 0);
    EXPECT_EQ(Mem.ForumCheck, 0);
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 0, 0, 0}));
    // With a range the messages in it: 1 March to 3 March, both ends included.
    classify(7, 6, 1, 0, true, day(1), day(3));
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 0, 1, 0}));
}

TEST_F(ClassifyTest, ScopeOneKeepsToTheRangeAndGoneMessagesChangeNothing) {
    open(kForum);
    classify(7, 1, 3, 0, true, day(1), day(3));  // message 3 is dated 4 March
    EXPECT_EQ(status(3), 0);
    classify(7, 1, 3, 0, true, day(4), day(4));
    EXPECT_EQ(status(3), 1);
    EXPECT_EQ(classify(4, 2, kGone), 0);
    EXPECT_EQ(SIndex.records(), 4);
    classify(7, 9, 1);  // the search row of a gone message is passed over
    EXPECT_EQ(statuses(), (std::vector<int>{1, 0, 1, 1, 0}));
}

TEST_F(ClassifyTest, MailPartnerStatusAndTheMailsDatedZero) {
    open(kMail);
    classify(7, 4, 1);
    PER.PERSONID = 101;
    Person.get(PersonBuffer::PersonKey);
    EXPECT_EQ(PER.DUMMY, 1);
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 0, 0, 0}));
    // A topic over the partner's mails reaches the one dated 0 at time 0 too.
    classify(4, 4, 1, kTopic + 2);
    EXPECT_TRUE(linked(kTopic + 2, 4) && linked(kTopic + 2, 1) && linked(kTopic + 2, 2));
    EXPECT_FALSE(linked(kTopic + 2, 3));
}

TEST_F(ClassifyTest, FlushesEvery400CallsAndAtTheEnd) {
    open(kForum, false);
    for (std::uint32_t n = 6; n <= 1000; ++n) message({n, day(6), 12, 102, 101});
    ClassifyRun run;
    classify(run, 4, 6, 1);
    EXPECT_EQ(run.flushes, 3);
    EXPECT_EQ(SIndex.records(), 1000);
    EXPECT_FALSE(run.active);
}

TEST_F(ClassifyTest, AbortEndsTheRunWithItsLocksLetGo) {
    open(kForum);
    ClassifyRun topics;
    ASSERT_EQ(ClassifyMessages(topics, 4, 6, 1, 1, 0, 0, 0, kTopic + 3), 0);
    EXPECT_TRUE(topics.indexLocked);
    EXPECT_EQ(ClassifyMessages(topics, 4, 6, 2, 1, 0, 0, 0, kTopic + 3), 0);  // message 4
    EXPECT_EQ(ClassifyMessages(topics, 4, 6, 3, 1, 0, 0, 0, kTopic + 3), 1);
    EXPECT_FALSE(topics.active);
    EXPECT_TRUE(linked(kTopic + 3, 4));
    EXPECT_FALSE(linked(kTopic + 3, 1));
    EXPECT_FALSE(topics.indexLocked);
    EXPECT_EQ(ClassifyMessages(topics, 4, 6, 2, 1, 0, 0, 0, kTopic + 3), 1);  // nothing left to do
}

}  // namespace

namespace {

// Two windows' runs on threads of their own, their calls interleaved as their timers would: each
// has its own walk and locks, and both sets come out whole.
TEST_F(ClassifyTest, TopicAndStatusRunsAtOnceOnOverlappingSets) {
    open(kForum, false);
    for (std::uint32_t n = 6; n <= 300; ++n) message({n, day(6), 12, 102, 101});
    const auto runner = [](std::uint8_t op, std::uint8_t scope, std::uint32_t topic) {
        return [=] {
            ClassifyRun run;
            std::uint8_t phase = 1;
            while (ClassifyMessages(run, op, scope, phase, 1, 0, 0, 0, topic) == 0) {
                phase = 2;
                rt::yield();
            }
        };
    };
    const int topics = rt::start(runner(4, 6, kTopic + 4));  // every message
    const int keep = rt::start(runner(7, 3, 0));             // receiver 101: all but 2 and 3
    ASSERT_TRUE(
        rt::headless::waitFor([&] { return !rt::threadRunning(topics) && !rt::threadRunning(keep); }));
    int linkedCount = 0, kept = 0;
    for (std::uint32_t n = 1; n <= 300; ++n) {
        linkedCount += linked(kTopic + 4, n) ? 1 : 0;
        kept += status(n) == 1 ? 1 : 0;
    }
    EXPECT_EQ(linkedCount, 300);
    EXPECT_EQ(kept, 298);
    EXPECT_EQ(status(2), 0);
    EXPECT_EQ(status(3), 0);
}

// A lock another thread holds does not stop the run: it goes on with plain writes.
TEST_F(ClassifyTest, ALockHeldElsewhereLeavesTheRunUnbuffered) {
    open(kForum);
    std::atomic<bool> release{false};
    std::atomic<bool> held{false};
    const int holder = rt::start([&] {
        SIndex.lock(0);
        held = rt::errorCode() == 0;
        while (!release) rt::sleep(1);
        SIndex.unlock();
    });
    ASSERT_TRUE(rt::headless::waitFor([&] { return held.load(); }));
    ClassifyRun run;
    run.lockWait = 0;
    const std::uint8_t first = ClassifyMessages(run, 4, 1, 1, 2, 0, 0, 0, kTopic);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(run.indexLocked);
    EXPECT_EQ(run.flushes, 0);
    release = true;
    ASSERT_TRUE(rt::headless::waitFor([&] { return !rt::threadRunning(holder); }));
}

}  // namespace
