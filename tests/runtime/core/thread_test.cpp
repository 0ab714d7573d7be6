/*
 * Exercises starting, numbering, waiting and ending of runtime threads against real threads rather
 * than mocks. Test bodies run on the main thread, which reports number 0, and start procedures
 * that share captured locals with it. Those locals live on the test's stack, so a test waits for
 * its threads before it reads the results or returns. Some tests take the runtime lock around the
 * start, others leave it to the called functions.
 */
#include "runtime/core/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test ends with every thread it started gone, so numbering starts at 1 again.
class Threads : public ::testing::Test {
  protected:
    // Waits even when a failed ASSERT has left the test body early. A count other than 0 would
    // shift the numbers that the next test expects.
    void TearDown() override {
        rt::waitForAllThreads();
        ASSERT_EQ(rt::threadCount(), 0u);
    }
};

TEST_F(Threads, TwoThreadsHandingTheLockBackAndForthNeverRunAtOnce) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::atomic<int> switches{0};
    std::atomic<int> last{0};
    std::atomic<int> ready{0};
    auto worker = [&] {
        // Both threads queue for the lock before the count starts, so a loaded machine that is
        // slow to schedule the second one cannot leave the first to run alone.
        ++ready;
        while (ready.load() < 2) rt::yield();
        for (int i = 0; i < 2000; ++i) {
            // fetch_add returns the value before the addition, so anything but 0 means the other
            // worker is also between here and the fetch_sub. That one in turn sees 1 only if
            // nobody else came in.
            if (inside.fetch_add(1) != 0) overlap = true;
            // exchange returns the number of the thread that made the previous pass, so a switch
            // is counted only when the lock has changed hands in between.
            if (last.exchange(rt::THREAD()) != rt::THREAD()) ++switches;
            std::this_thread::yield();  // widen the window in which an overlap would show
            if (inside.fetch_sub(1) != 1) overlap = true;
            // Passes 0, 3, 6 yield, passes 1, 4, 7 sleep for zero time, and passes 2, 5, 8 go
            // round without offering the lock.
            if (i % 3 == 0) {
                rt::yield();
            } else if (i % 3 == 1) {
                rt::sleep(0);
            }
        }
    };
    {
        rt::RuntimeLockGuard guard;
        rt::start(worker);
        rt::start(worker);
    }
    rt::waitForAllThreads();
    EXPECT_FALSE(overlap);
    EXPECT_GT(switches.load(), 100);  // the lock really did pass back and forth
}

TEST_F(Threads, StartedProcedureRunsToItsFirstWaitBeforeTheStarterGoesOn) {
    std::vector<std::string> log;
    rt::WaitPoint gate;
    bool open = false;
    rt::RuntimeLockGuard guard;
    const int n = rt::start([&] {
        log.push_back("child runs");
        gate.wait([&] { return open; });
        log.push_back("child resumes");
    });
    log.push_back("starter goes on");
    // The child is inside its wait here, which has given the lock up although its predicate is
    // false. Its last entry can come only after this update.
    gate.update([&] { open = true; });
    rt::waitForAllThreads();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"child runs", "starter goes on", "child resumes"}));
}

TEST_F(Threads, NumbersStartAtOneAndAreReusedWhenFreed) {
    rt::WaitPoint wp;
    bool release1 = false, releaseAll = false;
    int seen[3] = {};
    const int a = rt::start([&] {
        seen[0] = rt::THREAD();
        wp.wait([&] { return release1; });
    });
    const int b = rt::start([&] {
        seen[1] = rt::THREAD();
        wp.wait([&] { return releaseAll; });
    });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(rt::THREAD(), 0);
    EXPECT_TRUE(rt::threadRunning(1));
    wp.update([&] { release1 = true; });
    while (rt::threadRunning(1)) rt::yield();
    EXPECT_FALSE(rt::threadRunning(1));
    const int c = rt::start([&] {
        seen[2] = rt::THREAD();
        wp.wait([&] { return releaseAll; });
    });
    // Thread 2 is still waiting, so the lowest free number is 1 and not 3.
    EXPECT_EQ(c, 1);
    wp.update([&] { releaseAll = true; });
    rt::waitForAllThreads();
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 1);
    EXPECT_FALSE(rt::threadRunning(2));
}

TEST_F(Threads, ProcedureThreadsGetAtLeastTheMinimumStack) {
    std::size_t size = 0;
    // The 4096 asked for is below kMinStack and has to be raised. The array alone takes 64000
    // bytes and would not fit in the requested size.
    rt::start(
        [&] {
            pthread_attr_t attr;
            pthread_getattr_np(pthread_self(), &attr);
            pthread_attr_getstacksize(&attr, &size);
            pthread_attr_destroy(&attr);
            char big[64000];  // a message text on the stack
            big[sizeof big - 1] = 0;
            (void)big;
        },
        4096);
    rt::waitForAllThreads();
    EXPECT_GE(size, rt::kMinStack);
}

TEST_F(Threads, WaitGivesUpTheLockAndTimesOut) {
    rt::WaitPoint wp;
    int value = 0;
    bool timedOut = false, sawValue = false;
    rt::start([&] {
        // Nothing sets value to 99, so this wait can end only by its 20 ms limit and returns
        // false.
        timedOut = !wp.wait([&] { return value == 99; }, std::chrono::milliseconds(20));
        // The value stays 1 once posted, so this predicate holds even if the post came during the
        // first wait.
        sawValue = wp.wait([&] { return value == 1; });
    });
    // This thread never holds the lock; a thread outside the runtime wakes the waiter.
    std::thread poster([&] { wp.update([&] { value = 1; }); });
    poster.join();
    rt::waitForAllThreads();
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(sawValue);
}

// What the end-of-thread hook of the test below saw, one row per call.
struct EndCall {
    int number;
    bool locked;
    bool running;  // the number still the ending thread's
    bool operator==(const EndCall&) const = default;
};
std::vector<EndCall> g_endCalls;

TEST_F(Threads, EndHooksRunOnceOnEveryEndingThreadWithTheLock) {
    // The static initialiser registers the hook once per process, even when the test is repeated,
    // so one thread end adds one row.
    static const bool added =
        (rt::atThreadEnd([] {
             g_endCalls.push_back({rt::THREAD(), rt::holdsRuntimeLock(), rt::threadRunning(rt::THREAD())});
         }),
         true);
    ASSERT_TRUE(added);
    g_endCalls.clear();
    rt::WaitPoint wp;
    bool go = false;
    EXPECT_EQ(rt::start([&] { wp.wait([&] { return go; }); }), 1);
    EXPECT_EQ(rt::start([] {}), 2);
    testing::internal::CaptureStderr();
    // The empty procedure has ended by now and freed 2, while 1 still belongs to the waiter.
    EXPECT_EQ(rt::start([] { throw std::runtime_error("ended by an error"); }), 2);
    testing::internal::GetCapturedStderr();
    // Copied while the waiter is still blocked, so it holds the rows of the two short threads
    // only, one ended normally and one by an exception.
    const std::vector<EndCall> beforeTheWaiter = g_endCalls;
    wp.update([&] { go = true; });
    rt::waitForAllThreads();
    EXPECT_EQ(beforeTheWaiter, (std::vector<EndCall>{{2, true, true}, {2, true, true}}));
    EXPECT_EQ(g_endCalls, (std::vector<EndCall>{{2, true, true}, {2, true, true}, {1, true, true}}));
}

TEST_F(Threads, AnErrorEndsOnlyItsThread) {
    testing::internal::CaptureStderr();
    rt::start([] { throw std::runtime_error("boom"); });
    rt::waitForAllThreads();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("boom"), std::string::npos);
    bool ran = false;
    // Getting number 1 again shows that the thread ended by the exception gave its number back.
    EXPECT_EQ(rt::start([&] { ran = true; }), 1);
    rt::waitForAllThreads();
    EXPECT_TRUE(ran);
}

}  // namespace
