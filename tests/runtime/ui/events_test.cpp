// Events between threads, timers and the idle procedure.

#include "runtime/ui/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace rt::build;
using uitest::Log;
using uitest::only;

class Events : public uitest::UiTest {};

// Posted by the test to set A off; it lies outside the ping and pong ranges, so the log filters
// pass over it.
constexpr int kStart = 1100;
constexpr int kPing = 2000;  // 2001.. from A to B
constexpr int kPong = 3000;  // 3001.. from B back to A

TEST_F(Events, TwoWindowsOnTwoThreadsExchangePostedEventsInOrder) {
    Log logA, logB;
    // A needs B's number, so it is set before A starts and read through the capture. B learns A's
    // number from FIELD.
    int threadB = 0;
    uitest::JoinOnExit join;
    threadB = rt::start([&] {
        rt::Window win(window("B", {0, 0, 100, 50}));
        win.open();
        while (win.accept()) {
            logB.event();
            const int e = rt::EVENT();
            // Both ends are excluded, so 2001 to 2999 are answered: 2003 goes back as 2003 - 2000
            // + 3000 = 3003.
            if (e > kPing && e < kPong)
                rt::post(e - kPing + kPong, 0, rt::FIELD());  // FIELD carries A's thread
            if (e == rt::event::CloseWindow) win.close();
        }
    });
    const int threadA = rt::start([&] {
        rt::Window win(window("A", {0, 0, 100, 50}));
        win.open();
        while (win.accept()) {
            logA.event();
            // The five pings are posted within one event; A takes the answers in later turns of
            // its accept loop. FIELD of a ping is A's own thread number.
            if (rt::EVENT() == kStart)
                for (int i = 1; i <= 5; ++i) rt::post(kPing + i, rt::THREAD(), threadB);
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    ASSERT_NE(rt::headless::waitForWindow(threadA, "A"), rt::WindowId{});
    ASSERT_TRUE(rt::post(kStart, 0, threadA));
    // The windows may be closed once the fifth answer is in; closing earlier could cut the
    // exchange short.
    ASSERT_TRUE(rt::headless::waitFor([&] { return only(logA.read(), {"30"}).size() == 5; }));
    rt::requestClose(threadA);
    rt::requestClose(threadB);
    rt::waitForAllThreads();

    const auto pings = only(logB.read(), {"20"});
    const auto pongs = only(logA.read(), {"30"});
    const std::string a = std::to_string(threadA);
    EXPECT_EQ(pings,
              (std::vector<std::string>{"2001 " + a, "2002 " + a, "2003 " + a, "2004 " + a, "2005 " + a}));
    EXPECT_EQ(pongs, (std::vector<std::string>{"3001 0", "3002 0", "3003 0", "3004 0", "3005 0"}));
    // The window's own first event must come before the posted ones.
    EXPECT_EQ(logB.read().front(), "OpenWindow");
    EXPECT_FALSE(rt::post(kStart, 0, threadA)) << "a thread without windows takes no events";
}

// The engine of a long job: one step a tick, as the window's timer calls it. At kHold it waits
// for the posted events the test sends while it runs.
struct StepMachine {
    static constexpr int kLast = 30;
    // Holding step 10 until three posts have come keeps the thirty steps from running out before
    // the test has sent them. Later steps are left over to show that the machine goes on.
    static constexpr int kHold = 10;
    // The next step to run, from 1 up to kLast + 1 = 31, which means done.
    int step = 1;
    int received = 0;
    bool done() const { return step > kLast; }
    void tick() {
        // A held tick returns without moving on, so the log repeats "tick 10" until the third post
        // has been counted.
        if (step == kHold && received < 3) return;
        ++step;
    }
};

TEST_F(Events, TimerOfPeriodOneRunsAStepMachineToItsEndWhilePostedEventsArriveBetweenTicks) {
    constexpr int kStep = 1, kReceived = 2, kTicks = 3;
    Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        StepMachine m;
        // Counts timer events, held ones too, so it goes on rising while the step stands still.
        int ticks = 0;
        rt::Window win(window("Worker", {0, 0, 100, 50})
                           .timer(1)
                           .add(string(kStep, "", {5, 5, 40, 10}))
                           .add(string(kReceived, "", {5, 20, 40, 10}))
                           .add(string(kTicks, "", {5, 35, 40, 10})));
        win.open();
        while (win.accept()) {
            switch (rt::EVENT()) {
                case rt::event::Timer:
                    // Logged before tick() moves on, so the entry names the step about to run and
                    // the last one is "tick 30".
                    log.add("tick " + std::to_string(m.step));
                    m.tick();
                    // The timer is stopped before step 31 is shown, because the test waits for
                    // that text and then expects the timer property to be 0.
                    if (m.done()) win.setProp(0, rt::prop::Timer, 0);
                    win.setProp(kStep, rt::prop::Text, m.step);
                    win.setProp(kTicks, rt::prop::Text, ++ticks);
                    break;
                case rt::event::CloseWindow:
                    win.close();
                    break;
                default:
                    if (rt::EVENT() >= rt::event::User) {
                        log.event();
                        win.setProp(kReceived, rt::prop::Text, ++m.received);
                    }
            }
        }
    });
    const rt::WindowId win = rt::headless::waitForWindow(t, "Worker");
    ASSERT_NE(win, rt::WindowId{});
    // The machine belongs to the worker's thread, so the test follows it through the texts of the
    // window.
    auto number = [&](int feq) { return rt::getProp(win, feq, rt::prop::Text).num(); };
    for (int i = 1; i <= 3; ++i) {
        // At least one tick between two posts.
        const long seen = number(kTicks);
        ASSERT_TRUE(rt::headless::waitFor([&] { return number(kTicks) > seen; }));
        rt::post(1500 + i, 0, t);
        // The next round begins by waiting for a tick, so taking this post first puts at least one
        // tick between it and the next post.
        ASSERT_TRUE(rt::headless::waitFor([&] { return number(kReceived) == i; }));
    }
    ASSERT_TRUE(rt::headless::waitFor([&] { return number(kStep) == StepMachine::kLast + 1; }));
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Timer).num(), 0);
    rt::requestClose(t);
    rt::waitForAllThreads();

    const auto entries = log.read();
    // Every step ran, in order.
    std::vector<std::string> steps;
    // Ticks held at step 10 leave equal neighbours; keeping the first of such a run gives thirty
    // entries.
    for (const auto& e : only(entries, {"tick"}))
        if (steps.empty() || steps.back() != e) steps.push_back(e);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(StepMachine::kLast));
    for (int i = 1; i <= StepMachine::kLast; ++i) EXPECT_EQ(steps[i - 1], "tick " + std::to_string(i));
    // The posts came in order, each between two ticks, and the machine went on after them.
    EXPECT_EQ(only(entries, {"15"}), (std::vector<std::string>{"1501 0", "1502 0", "1503 0"}));
    for (const char* post : {"1501 0", "1502 0", "1503 0"}) {
        const auto at = std::find(entries.begin(), entries.end(), post);
        ASSERT_NE(at, entries.end());
        EXPECT_NE(at, entries.begin());
        EXPECT_EQ(std::prev(at)->rfind("tick", 0), 0u);
        ASSERT_NE(std::next(at), entries.end());
        EXPECT_EQ(std::next(at)->rfind("tick", 0), 0u);
    }
    // The event that logs tick 30 also stops the timer, and closing the window is not logged.
    EXPECT_EQ(entries.back(), "tick " + std::to_string(StepMachine::kLast));
}

TEST_F(Events, RetriesPostedToOneselfAreTakenInOrderAndAPostFromElsewhereStillGetsThrough) {
    constexpr int kRetry = 1280, kOther = 1290;
    Log log;
    uitest::JoinOnExit join;
    const int thread = rt::start([&] {
        rt::Window win(window("Retry", {0, 0, 100, 50}));
        win.open();
        int retries = 0;
        while (win.accept()) {
            const int e = rt::EVENT();
            if (e == kRetry) {
                log.add("retry " + std::to_string(++retries));
                // The next retry is posted while the current one is handled, so one is pending at
                // a time. The twentieth posts none and ends the chain.
                if (retries < 20) rt::post(kRetry);  // a retry loop, as windows wait for a group to close
            }
            if (e == kOther) log.add("other");
            if (e == rt::event::CloseWindow) win.close();
        }
    });
    ASSERT_NE(rt::headless::waitForWindow(thread, "Retry"), rt::WindowId{});
    rt::post(kRetry, 0, thread);
    ASSERT_TRUE(rt::headless::waitFor([&] { return !only(log.read(), {"retry 3"}).empty(); }));
    rt::post(kOther, 0, thread);
    ASSERT_TRUE(rt::headless::waitFor([&] { return !only(log.read(), {"retry 20"}).empty(); }));
    // The other event may land among the retries or after them; its place is not checked, just
    // that it arrives.
    ASSERT_TRUE(rt::headless::waitFor([&] { return !only(log.read(), {"other"}).empty(); }));
    rt::requestClose(thread);
    rt::waitForAllThreads();
    const auto retries = only(log.read(), {"retry"});
    ASSERT_EQ(retries.size(), 20u);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(retries[i - 1], "retry " + std::to_string(i));
}

TEST_F(Events, IdleProcedureRunsOnTheThreadThatRegisteredIt) {
    // Written by the window's thread and read by the test's, hence atomic.
    std::atomic<int> ranOn{-1};
    std::atomic<int> runs{0};
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Frame", {0, 0, 100, 50}));
        win.open();
        rt::setIdle(
            [&] {
                ranOn = rt::THREAD();
                // Counted after ranOn is stored, so a reader that sees two runs also sees a thread
                // number.
                ++runs;
            },
            0);
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        rt::clearIdle();
    });
    ASSERT_TRUE(rt::headless::waitFor([&] { return runs >= 2; }));
    rt::requestClose(t);
    rt::waitForAllThreads();
    EXPECT_EQ(ranOn.load(), t);
}

}  // namespace
