// The procedure dispatcher: its code table, what each kind of row does (a new thread, the idle
// procedure, a call on the caller's thread with or without its result), and the codes that do
// nothing.

#include "library/tables/sema_fore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "library/tables/database_list.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "runtime/headless/headless.h"
#include "tests/library/tables/task_support.h"

namespace {

using tasktest::Frame;

class Dispatcher : public tasktest::TaskTest {};

TEST_F(Dispatcher, TableGivesEachCodeItsActionStackAndProcedure) {
    using enum DispatchAction;
    struct Row {
        int code;
        DispatchAction action;
        std::size_t stack;
        long seconds;
        bool held;  // its procedure is in the library
    };
    const Row expected[] = {
        {22, Start, 30'000, 0, false},  {201, Start, 50'000, 0, false}, {202, Start, 25'000, 0, false},
        {203, Start, 50'000, 0, false}, {204, Start, 50'000, 0, false}, {205, Start, 50'000, 0, false},
        {206, Idle, 0, 15, true},       {207, Start, 50'000, 0, false}, {208, Call, 0, 0, true},
        {209, Call, 0, 0, true},        {210, Call, 0, 0, false},       {211, Start, 30'000, 0, false},
        {212, CallResult, 0, 0, true},  {213, CallResult, 0, 0, false}, {214, Start, 40'000, 0, false},
        {215, Start, 40'000, 0, false}, {217, Start, 30'000, 0, false}, {218, Start, 50'000, 0, false},
        {219, Start, 40'000, 0, false}, {221, Call, 0, 0, true},
    };
    const auto table = DispatchTable();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row& want = expected[i];
        const DispatchEntry& got = table[i];
        SCOPED_TRACE("code " + std::to_string(want.code));
        EXPECT_EQ(got.code, want.code);
        EXPECT_EQ(got.action, want.action);
        EXPECT_EQ(got.stack, want.stack);
        EXPECT_EQ(got.idleSeconds, want.seconds);
        EXPECT_EQ(got.procedure != nullptr || got.service != nullptr, want.held);
    }
    EXPECT_EQ(table[6].procedure, &CheckTaskDue);
    EXPECT_EQ(table[8].procedure, &RunNextBatch);
    EXPECT_EQ(table[9].procedure, static_cast<void (*)()>(&RemoveDatabase));
    EXPECT_EQ(table[12].service, &CheckTransaction);
    EXPECT_EQ(table[19].procedure, &SelectBatchDatabase);
}

TEST_F(Dispatcher, UnknownCodesAndCodesWithoutTheirWindowDoNothing) {
    GlobalRequest = 3;
    for (int code : {0, 1, 21, 200, 216, 220, 222, 255, 22, 201, 207, 213, 215, 219}) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ(SemaFore(static_cast<std::uint8_t>(code)), 0);
        EXPECT_EQ(rt::threadCount(), 0u);
    }
    EXPECT_EQ(GlobalRequest, 3);
    EXPECT_TRUE(boxes().empty());
}

// What the started procedures saw, written on their threads.
std::atomic<int> g_startedOn{0};
std::atomic<int> g_requestSeen{-1};
std::atomic<int> g_starts{0};
std::atomic<int> g_calledOn{-1};
std::atomic<int> g_idleA{0};
std::atomic<int> g_idleB{0};
std::atomic<int> g_idleOn{-1};

void startedProcedure() {
    g_startedOn = rt::THREAD();
    g_requestSeen = GlobalRequest;
    ++g_starts;
}
void calledProcedure() { g_calledOn = rt::THREAD(); }
std::uint8_t calledService() {
    g_calledOn = rt::THREAD();
    return 5;
}
void idleA() {
    g_idleOn = rt::THREAD();
    ++g_idleA;
}
void idleB() {
    g_idleOn = rt::THREAD();
    ++g_idleB;
}

TEST_F(Dispatcher, StartRunsItsProcedureOnANewThreadThatReadsTheCallersRequest) {
    const DispatchEntry row{1, DispatchAction::Start, 30'000, 0, startedProcedure, nullptr};
    // The procedure reads its request before the starter goes on, so the starter may change it.
    GlobalRequest = 7;
    EXPECT_EQ(Dispatch(row), 0);
    const int first = g_startedOn;
    EXPECT_EQ(g_requestSeen, 7);
    GlobalRequest = 8;
    EXPECT_EQ(Dispatch(row), 0);
    EXPECT_EQ(g_requestSeen, 8);
    rt::waitForAllThreads();
    // Two calls start two instances: keeping to one is the caller's test.
    EXPECT_EQ(g_starts, 2);
    EXPECT_GT(first, 0);
    EXPECT_NE(first, rt::THREAD());
}

TEST_F(Dispatcher, CallsRunOnTheCallersThreadAndOnlyCallResultReturnsItsResult) {
    Frame frame;
    const DispatchEntry call{1, DispatchAction::Call, 0, 0, calledProcedure, nullptr};
    const DispatchEntry result{2, DispatchAction::CallResult, 0, 0, nullptr, calledService};
    int callAnswer = -1, resultAnswer = -1;
    frame.run([&] { callAnswer = Dispatch(call); });
    EXPECT_EQ(callAnswer, 0);
    EXPECT_EQ(g_calledOn, frame.thread());
    g_calledOn = -1;
    frame.run([&] { resultAnswer = Dispatch(result); });
    EXPECT_EQ(resultAnswer, 5);
    EXPECT_EQ(g_calledOn, frame.thread());
    EXPECT_EQ(rt::threadCount(), 1u);
}

TEST_F(Dispatcher, IdleRegistrationReplacesTheLastOneOnTheCallersThread) {
    Frame frame;
    // The due check's interval is 15 seconds; a row of 0 runs at every tenth, which a test can see.
    const DispatchEntry a{1, DispatchAction::Idle, 0, 0, idleA, nullptr};
    const DispatchEntry b{2, DispatchAction::Idle, 0, 0, idleB, nullptr};
    frame.run([&] { Dispatch(a); });
    ASSERT_TRUE(rt::headless::waitFor([] { return g_idleA >= 2; }));
    EXPECT_EQ(g_idleOn, frame.thread());
    int aAtSwitch = 0;
    // Both registrations on the frame's thread, so A cannot run between the count and the switch.
    frame.run([&] {
        aAtSwitch = g_idleA;
        Dispatch(b);
    });
    ASSERT_TRUE(rt::headless::waitFor([] { return g_idleB >= 3; }));
    EXPECT_EQ(g_idleA, aAtSwitch);
    EXPECT_EQ(g_idleOn, frame.thread());
}

TEST_F(Dispatcher, Code212ReportsTheTransactionStartCheck) {
    Mem.DoTask = 2;  // the check shows no box in a scheduled run
    ASSERT_TRUE(OP_CLOSE(1, 26));
    rt::LOGOUT(5, {&Task});
    EXPECT_EQ(SemaFore(212), 0);
    EXPECT_TRUE(rt::inTransaction());
    // A second start on the same thread fails: the check answers 1 and rolls back.
    rt::LOGOUT(5, {&Task});
    EXPECT_EQ(SemaFore(212), 1);
    EXPECT_FALSE(rt::inTransaction());
    OP_CLOSE(0, 26);
}

TEST_F(Dispatcher, Code221MakesTheCurrentStepsDatabaseActive) {
    addDatabase(250007, 12, 1);
    struct Case {
        const char* name;
        std::uint32_t database;
        bool changes;
    };
    const Case cases[] = {
        {"ListedDatabase", 250007, true},
        {"DatabaseNotInTheList", 250099, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mem = MemGroup{};
        Mem.Net = sys();
        Mem.Description = "before";
        Mem.Dirnamn = "F1";
        Mem.ForumNumber = 1;
        BatchBuffer step{};
        step.TYPE = TaskStep::Purge;
        step.DATABASE = c.database;
        NextTask(17, step);
        EXPECT_EQ(SemaFore(221), 0);
        if (c.changes) {
            EXPECT_EQ(Mem.Description, "database 250007");
            EXPECT_EQ(Mem.Dirnamn, "F12");
            EXPECT_EQ(Mem.ForumNumber, 250007u);
            EXPECT_EQ(Mem.ForumType, 1);
        } else {
            EXPECT_EQ(Mem.Description, "before");
            EXPECT_EQ(Mem.Dirnamn, "F1");
            EXPECT_EQ(Mem.ForumNumber, 1u);
        }
    }
}

}  // namespace
