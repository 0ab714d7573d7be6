#pragma once
// What the tests of the scheduled runs share: the configuration directory with the task tables,
// rows written into them and read back, the test clock, and a frame window on thread 1 that
// records the events the engine posts to it and runs code on its own thread when asked.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/events.h"
#include "runtime/ui/window.h"
#include "tests/library/tables/tables_support.h"

namespace tasktest {

// Adds `row` to a table through its record buffer.
template <class Buffer>
void addRow(int table, Buffer& buffer, const Buffer& row) {
    ASSERT_TRUE(OP_CLOSE(1, table));
    buffer = row;
    TableCatalogue(table)->file->add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    OP_CLOSE(0, table);
}

// Every row of a table in the order of a key.
template <class Buffer>
std::vector<Buffer> rows(int table, Buffer& buffer, std::size_t key) {
    std::vector<Buffer> out;
    OP_CLOSE(1, table);
    rt::File& f = *TableCatalogue(table)->file;
    f.set(key);
    for (f.next(); rt::errorCode() == 0; f.next()) out.push_back(buffer);
    OP_CLOSE(0, table);
    return out;
}

// Thread 1, as the program's frame: keeps the system's events that reach it, in order.
class Frame {
  public:
    static constexpr int kRun = 5000;  // run the code handed to run()

    Frame() {
        thread_ = rt::start([this] { loop(); });
        rt::headless::waitForWindow(thread_, "Frame");
    }
    ~Frame() {
        rt::requestClose(thread_);
        rt::waitForAllThreads();
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    int thread() const { return thread_; }

    // The events received since the last call, once the frame has taken all of them.
    std::vector<int> take() {
        rt::headless::waitIdle(thread_);
        rt::RuntimeLockGuard guard;
        std::vector<int> out;
        out.swap(events_);
        return out;
    }

    // Runs `code` on the frame's thread and waits for it.
    void run(std::function<void()> code) {
        {
            rt::RuntimeLockGuard guard;
            code_ = std::move(code);
            done_ = false;
        }
        rt::post(kRun, 0, thread_);
        rt::headless::waitFor([this] { return done_.load(); });
    }

  private:
    void loop() {
        rt::Window win(rt::build::window("Frame", {0, 0, 100, 50}));
        win.open();
        while (win.accept()) {
            const int e = rt::EVENT();
            if (e == kRun) {
                code_();
                done_ = true;
            } else if (e >= rt::event::User) {
                events_.push_back(e);
            } else if (e == rt::event::CloseWindow) {
                win.close();
            }
        }
        rt::clearIdle();
    }

    int thread_ = 0;
    std::vector<int> events_;
    std::function<void()> code_;
    std::atomic<bool> done_{false};
};

// The task engine's run state, open jobs and postponement as no run left them.
inline void ClearTaskEngine() {
    Mem.DoTask = 2;
    CleanUp(1, TaskBuffer{});
    Mem.DoTask = 0;
    NextTask(11);
    while (NextTask(13)) NextTask(14);
    TaskPostponeDate = 0;
    TaskPostponeTime = 0;
}

// The tables of the scheduled runs in a scratch configuration directory, and the engine's state
// cleared before and after each test.
class TaskTest : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        Mem.Net = sys();
        makeDir("CFG");
        clearEngine();
    }
    void TearDown() override {
        clearEngine();
        rt::setTestClock(std::nullopt);
        OP_CLOSE(4, TABLE::Forums, TABLE::Task, TABLE::Batch, TABLE::TaskBatch, TABLE::TaskLog,
                 TABLE::TaskLogItem);
        TablesTest::TearDown();
    }

    static void clearEngine() { ClearTaskEngine(); }

    static void at(long date, long time) { rt::setTestClock(rt::TestClock{date, time}); }

    static void addTask(const TaskBuffer& t) { addRow(TABLE::Task, TAS, t); }
    static void addProcedure(std::uint32_t id, std::uint32_t database = 0) {
        BatchBuffer b{};
        b.ID = id;
        b.TYPE = 1;
        b.DESCRIPTION = "procedure " + std::to_string(id);
        b.DATABASE = database;
        addRow(TABLE::Batch, BAT, b);
    }
    static void addTaskProcedure(std::uint32_t task, std::uint32_t procedure) {
        TaskBatchBuffer r{};
        r.TASKID = task;
        r.BATCHID = procedure;
        addRow(TABLE::TaskBatch, TIM, r);
    }
    static void addDatabase(std::uint32_t id, std::uint32_t dir, std::uint8_t indexType) {
        ForumsBuffer f{};
        f.ID = id;
        f.DESCRIPTION = "database " + std::to_string(id);
        f.DIRNUMBER = dir;
        f.TYPE = 1;
        f.INDEXTYPE = indexType;
        addRow(TABLE::Forums, FOR, f);
    }
    static void removeProcedure(std::uint32_t id) {
        OP_CLOSE(1, TABLE::Batch);
        BAT.ID = id;
        Batch.get(BatchBuffer::IDKEY);
        if (rt::errorCode() == 0) Batch.erase();
        OP_CLOSE(0, TABLE::Batch);
    }

    static std::optional<TaskBuffer> storedTask(std::uint32_t id) {
        for (const TaskBuffer& t : rows(TABLE::Task, TAS, TaskBuffer::IDKEY))
            if (t.ID == id) return t;
        return std::nullopt;
    }
    static std::vector<TaskLogBuffer> runs() { return rows(TABLE::TaskLog, TLO, TaskLogBuffer::IDKEY); }
    static std::vector<TaskLogItemBuffer> items() {
        return rows(TABLE::TaskLogItem, TLI, TaskLogItemBuffer::IDKEY);
    }
    static std::vector<TaskBatchBuffer> taskProcedures() {
        return rows(TABLE::TaskBatch, TIM, TaskBatchBuffer::TASKKEY);
    }

    // A task that runs its procedures now, with these clean-up flags.
    static TaskBuffer task(std::uint32_t id, std::uint8_t dupElim = 0, std::uint8_t purge = 0,
                           std::uint8_t count = 0, std::uint8_t index = 0) {
        TaskBuffer t{};
        t.ID = id;
        t.DESCRIPTION = "task " + std::to_string(id);
        t.ACTIVE = 1;
        t.DODUPELIM = dupElim;
        t.DOPURGE = purge;
        t.DOCOUNT = count;
        t.DOINDEX = index;
        return t;
    }
};

// 1 January 2024, a Monday, and the weekdays after it.
inline const long kMonday = rt::DATE(1, 1, 2024);
inline const long kThursday = kMonday + 3;
inline const long kSunday = kMonday + 6;
constexpr long kNine = 9 * 360'000 + 1;  // 09:00

}  // namespace tasktest
