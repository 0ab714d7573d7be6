// The procedure dispatcher: its code table, what each kind of row does (a new thread, the idle
// procedure, a call on the caller's thread with or without its result), and the codes that do
// nothing.

#include "library/tables/sema_fore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "library/library.h"
#include "library/tables/database_list.h"
#include "library/tables/events.h"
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

// SemaFore looks codes up by halving; each row holds what its action runs and nothing else.
TEST_F(Dispatcher, TableIsInCodeOrderAndEachRowFitsItsAction) {
    const auto table = DispatchTable();
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const DispatchEntry& row = table[i];
        SCOPED_TRACE("code " + std::to_string(row.code));
        if (i > 0) {
            EXPECT_LT(table[i - 1].code, row.code) << "ascending and unique";
        }
        switch (row.action) {
            case DispatchAction::Start:
                EXPECT_GT(row.stack, 0u);
                EXPECT_EQ(row.service, nullptr);
                break;
            case DispatchAction::Idle:
                EXPECT_GT(row.idleSeconds, 0);
                EXPECT_EQ(row.service, nullptr);
                break;
            case DispatchAction::Call:
                EXPECT_EQ(row.service, nullptr);
                break;
            case DispatchAction::CallResult:
                EXPECT_EQ(row.procedure, nullptr);
                break;
        }
    }
}

TEST_F(Dispatcher, UnknownCodesAndCodesWithoutTheirWindowDoNothing) {
    GlobalRequest = 3;
    for (int code : {0, 1, 21, 200, 216, 220, 222, 255, 213, 219}) {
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
    ASSERT_TRUE(OP_CLOSE(1, TABLE::Task));
    rt::LOGOUT(5, {&Task});
    EXPECT_EQ(SemaFore(212), 0);
    EXPECT_TRUE(rt::inTransaction());
    // A second start on the same thread fails: the check answers 1 and rolls back.
    rt::LOGOUT(5, {&Task});
    EXPECT_EQ(SemaFore(212), 1);
    EXPECT_FALSE(rt::inTransaction());
    OP_CLOSE(0, TABLE::Task);
}

TEST_F(Dispatcher, Code208GoesOnWithTheRunningTasksNextProcedure) {
    Frame frame;
    addTask(task(260400));
    addProcedure(400);
    addTaskProcedure(260400, 400);
    at(tasktest::kMonday, tasktest::kNine + 100);
    TaskBuffer due{};
    ASSERT_EQ(FindDueTask(due), 1);
    Mem.DoTask = 2;
    {
        rt::RuntimeLockGuard guard;
        NextTask(15, due);
    }
    ASSERT_EQ(frame.take(), std::vector<int>{EVENT::RunNextBatch});
    frame.run([] { SemaFore(208); });
    EXPECT_EQ(frame.take(), std::vector<int>{EVENT::RunImportWizard});
    BatchBuffer current{};
    NextTask(18, current);
    EXPECT_EQ(current.ID, 400u);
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
        ResetLibraryGlobals();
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
