// A whole scheduled run on the frame, headless with the test clock: the due check, the countdown
// to its deadline, the task's import procedures imported unattended through the Import Wizard, the
// clean-up steps, the log and the task moved on; and the runs that cannot do all of it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/library.h"
#include "library/setup/setup.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "program/frame/startup.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/task_support.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace hl = rt::headless;

// Tests fill the tables under a scratch data directory with a mail database, a task and its import
// procedures, start the real frame as thread 1, and read the tables back once it has settled. The
// test clock stands at Monday 09:00 and moves only when a test moves it, so the countdown ends
// without a real wait. While the frame runs, the tests touch Mem only under the runtime lock, and
// they give the lock up before waiting on the frame's threads. The rows go in before the frame
// starts.
const long kMonday = rt::DATE(1, 4, 2027);  // a Monday
// Clock times count hundredths of a second, starting at 1 for midnight: 09:00 is 9 * 360,000 + 1 =
// 3,240,001.
constexpr long kNine = 9 * 360'000 + 1;
constexpr std::uint32_t kMailDb = 3, kTaskId = 263000, kFirst = 300, kSecond = 301;
constexpr std::uint8_t kUnixMail = 26;

// The numbers run from first to first + messages - 1, so mbox(3, 1) writes messages 1 to 3 and
// mbox(2, 10) writes 10 and 11. The two mailboxes therefore share no sender, subject or
// Message-ID, and importing both should add five messages.
std::string mbox(int messages, int first) {
    std::string out;
    for (int i = 0; i < messages; ++i) {
        const int n = first + i;
        // The line beginning "From " starts a message in an mbox file; the "From:" header below it
        // is part of the message itself.
        out += "From sender" + std::to_string(n) + "@example.org Mon Jan  4 08:00:00 2027\n";
        out += "From: Sender " + std::to_string(n) + " <sender" + std::to_string(n) + "@example.org>\n";
        out += "To: owner@example.org\n";
        out += "Subject: garden report " + std::to_string(n) + "\n";
        out += "Date: Mon, 4 Jan 2027 08:00:00 +0000\n";
        // The second newline makes the empty line that ends the headers; without it the body would
        // be read as another header.
        out += "Message-ID: <m" + std::to_string(n) + "@example.org>\n\n";
        out += "The tulips and the roses number " + std::to_string(n) + " this week.\n\n";
    }
    return out;
}

class ScheduledRun : public ::testing::Test {
  protected:
    // Runs once from the test framework and again for each case of the table-driven test, so it
    // has to bring all shared state back to its start. The data directory is set in the
    // environment before InitProgram runs, and the clock is set before any thread exists.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        ResetLibraryGlobals();
        hl::reset();
        rt::clearError();
        rt::setTestClock(rt::TestClock{kMonday, kNine});
        ASSERT_NE(InitProgram(), 0);
        Mem.Description = "";
        Mem.Dirnamn = "";
        std::int32_t none = 0;
        Konfig(7, 57, none);
        ASSERT_EQ(Konfig(9), 1);
        std::filesystem::create_directories(mail_);
        std::ofstream(mail_ + "/inbox.mbx") << mbox(3, 1);
        std::ofstream(mail_ + "/sent.mbx") << mbox(2, 10);
    }
    // Also called by hand between cases, so it must work whether or not a frame was started. The
    // threads are waited for before the clock, the headless state and the task engine are reset,
    // because a frame still running would be using them.
    void TearDown() override {
        if (rt::threadRunning(1)) rt::post(rt::event::CloseDown, 0, 1);
        rt::waitForAllThreads();
        rt::setTestClock(std::nullopt);
        hl::reset();
        tasktest::ClearTaskEngine();
        ::unsetenv("XDG_DATA_HOME");
    }

    // The id serves as the directory number too, so database 3 gets the directory quillery/F3.
    // INDEXTYPE 1 is the value the Word Index Status window stores for automatic indexing.
    void addMailDatabase(std::uint32_t id, const char* name) {
        ForumsBuffer f{};
        f.ID = id;
        f.DESCRIPTION = name;
        f.DIRNUMBER = id;
        f.TYPE = 2;
        f.INDEXTYPE = 1;
        tasktest::addRow(TABLE::Forums, FOR, f);
        std::filesystem::create_directories(dir_ + "/quillery/F" + std::to_string(id));
    }
    // A "Unix Mail" procedure importing one mailbox into mail database `mailbox`.
    void addProcedure(std::uint32_t id, const char* file, std::uint32_t mailbox) {
        // Three things make up a procedure: the Batch row, its list of files, and the TaskBatch
        // row that ties it to the task.
        BatchBuffer b{};
        b.ID = id;
        b.TYPE = 1;
        b.DESCRIPTION = std::string("mailbox ") + file;
        b.FILETYPE = kUnixMail;
        b.IMPPATH = mail_;
        b.SELMETHOD = 2;
        b.MAILBOX = mailbox;
        b.MAILMSG = 1;
        tasktest::addRow(TABLE::Batch, BAT, b);
        ASSERT_TRUE(OP_CLOSE(1, TABLE::BatchFile));
        // SaveFileList takes no file name as an argument; the name is handed over in the global
        // ImpFileNames, which is emptied afterwards so that it does not leak into the next
        // procedure or into the run.
        ImpFileNames = file;
        ASSERT_EQ(SaveFileList(2, id), 1);
        ImpFileNames = "";
        OP_CLOSE(0, TABLE::BatchFile);
        TaskBatchBuffer r{};
        r.TASKID = kTaskId;
        r.BATCHID = id;
        tasktest::addRow(TABLE::TaskBatch, TIM, r);
    }
    // Weekly on Mondays at 08:00, due since this morning.
    void addTask(std::uint8_t purge, std::uint8_t index, bool runNowOnly = false) {
        // A task is made due in one of two ways, and the fields of the other way stay zero. The
        // weekly form has a next run date and a weekday; the run-now form has only RUNNOWDATE and
        // RUNNOWTIME, so there is no later date to move on to.
        TaskBuffer t{};
        t.ID = kTaskId;
        t.DESCRIPTION = "Monday mail";
        t.ACTIVE = 1;
        t.DOPURGE = purge;
        t.DOINDEX = index;
        if (runNowOnly) {
            t.RUNNOWDATE = static_cast<std::int32_t>(kMonday);
            // 100 hundredths before the test clock: the task fell due one second ago.
            t.RUNNOWTIME = static_cast<std::int32_t>(kNine - 100);
        } else {
            t.RUNNEXTDATE = static_cast<std::int32_t>(kMonday);
            // 08:00 is 2,880,001, below the clock's 3,240,001, so the task has been due for an
            // hour.
            t.RUNNEXTTIME = static_cast<std::int32_t>(8 * 360'000 + 1);
            t.DAYS[1] = 1;
        }
        tasktest::addRow(TABLE::Task, TAS, t);
    }

    void startFrame() {
        // Thread number 1 is required, since TearDown and the waits below address the frame by
        // that number.
        ASSERT_EQ(rt::start(Main), 1);
        ASSERT_NE(hl::waitForWindow(1), rt::WindowId{});
        ASSERT_TRUE(hl::waitIdle(1));
        frame_ = rt::applicationFrame();
    }
    // The due check as the frame's idle procedure makes it, then the countdown to its deadline.
    void runDueTask() {
        {
            // The lock lives only in this block. Held any longer, it would keep the countdown's
            // thread from running while the test waits for its window.
            rt::RuntimeLockGuard guard;
            CheckTaskDue();
            ASSERT_EQ(Mem.DoTask, 1);
        }
        ASSERT_TRUE(hl::waitFor([] { return TmGetId("StartTask") != 0; }));
        ASSERT_TRUE(hl::waitIdle(static_cast<int>(TmGetId("StartTask"))));
        // 6,000 hundredths move the clock on by 60 seconds, to 09:01, which takes it past the
        // countdown's deadline.
        rt::setTestClock(rt::TestClock{kMonday, kNine + 6'000});
        ASSERT_TRUE(hl::waitFor(
            [] {
                // Taken afresh at every poll, so the run can go on between two looks at Mem.
                rt::RuntimeLockGuard guard;
                // Mem.DoTask alone is not enough: the countdown, wizard and indexing windows must
                // have left the thread registry as well, or the checks could read tables while one
                // of them is still closing.
                return Mem.DoTask == 0 && TmGetId("StartTask") == 0 && TmGetId("ImportMeny") == 0 &&
                       TmGetId("AutoIndex") == 0;
            },
            std::chrono::seconds(30)))
            << "the run ends";
        ASSERT_TRUE(hl::waitIdle(1));
    }
    bool enabled(int feq) const { return !rt::getProp(frame_, feq, rt::prop::Disable).on(); }

    // Must stay ahead of dir_ and mail_: members are initialised in the order they are declared,
    // and both paths are built from this one.
    testsupport::ScratchDir scratch_{"taskrun"};
    std::string dir_ = scratch_.path();
    std::string mail_ = dir_ + "/mailboxes";
    rt::WindowId frame_{};
};

TEST_F(ScheduledRun, AWeeklyTaskImportsItsProceduresIndexesAndMovesOnAWeek) {
    addMailDatabase(kMailDb, "Home");
    addTask(0, 1);
    addProcedure(kFirst, "inbox.mbx", kMailDb);
    addProcedure(kSecond, "sent.mbx", kMailDb);
    startFrame();
    runDueTask();

    // Held to the end of the test, so no frame thread can change a table between two reads.
    rt::RuntimeLockGuard guard;
    const auto logged = tasktest::rows(TABLE::TaskLog, TLO, TaskLogBuffer::IDKEY);
    const auto items = tasktest::rows(TABLE::TaskLogItem, TLI, TaskLogItemBuffer::IDKEY);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].TASKID, kTaskId);
    EXPECT_EQ(logged[0].DATESTARTED, kMonday);
    EXPECT_EQ(logged[0].DATEFINISHED, kMonday);
    EXPECT_NE(logged[0].TIMEFINISHED, 0);
    EXPECT_EQ(logged[0].RESULTCODE, 1);
    ASSERT_EQ(items.size(), 3u);
    std::vector<std::uint32_t> types;
    for (const auto& item : items) {
        types.push_back(item.TYPE);
        EXPECT_EQ(item.RESULTCODE, 1) << item.TYPE;
        EXPECT_NE(item.DATESTARTED, 0);
        EXPECT_NE(item.DATEFINISHED, 0);
        EXPECT_NE(item.TIMEFINISHED, 0);
    }
    // Two imports come first, then the clean-up step. Type 4 appears here where only DOINDEX is
    // set; the purge case below logs type 2 in its place.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 1, 4}));
    EXPECT_EQ(items[0].BATCHID, kFirst);
    EXPECT_EQ(items[1].BATCHID, kSecond);

    const auto tasks = tasktest::rows(TABLE::Task, TAS, TaskBuffer::IDKEY);
    ASSERT_EQ(tasks.size(), 1u);
    // The run of 4 January moves the task to 11 January. It counts from the date, so the one-hour
    // delay does not matter.
    EXPECT_EQ(tasks[0].RUNNEXTDATE, kMonday + 7);
    EXPECT_EQ(tasks[0].ACTIVE, 1);
    EXPECT_EQ(tasks[0].RESULTCODE, 1);
    EXPECT_EQ(tasks[0].LASTRUNDATE, kMonday);
    for (const auto& row : tasktest::rows(TABLE::TaskBatch, TIM, TaskBatchBuffer::TASKKEY))
        EXPECT_EQ(row.RESULTCODE, 1);
    const auto databases = tasktest::rows(TABLE::Forums, FOR, ForumsBuffer::ForumKey);
    ASSERT_EQ(databases.size(), 1u);
    // Three messages from inbox.mbx and two from sent.mbx.
    EXPECT_EQ(databases[0].MSGCOUNT, 5u) << "both mailboxes imported";
    EXPECT_NE(databases[0].LASTMSGID, 0u) << "and word-indexed";
    EXPECT_EQ(Mem.DoTask, 0);
    EXPECT_TRUE(enabled(frame::kChangeDatabase)) << "the menus are back";
    EXPECT_TRUE(enabled(frame::kImportButton));
}

TEST_F(ScheduledRun, RunsThatCannotDoEverythingStillWindUp) {
    // In the expected results 1 stands for a step that was carried out and 2 for one that was not.
    // A failed import ends the run at once: the second procedure is not logged, and the task is
    // switched off with its date unmoved. A failed purge spoils only the result of the run; the
    // task stays active and moves on a week. A run-now task ends inactive because it has no next
    // date.
    const struct {
        const char* name;
        bool databaseGone;  // the procedures' mail database is no longer listed
        std::uint8_t purge;
        bool runNowOnly;
        std::vector<std::uint32_t> types;
        std::vector<std::uint8_t> results;
        std::uint8_t runResult;
        std::uint8_t active;
        std::int32_t nextDate;
    } cases[] = {
        {"MailDatabaseGone", true, 0, false, {1}, {2}, 2, 0, static_cast<std::int32_t>(kMonday)},
        {"PurgeWithoutItsWindow",
         false,
         1,
         false,
         {1, 1, 2},
         {1, 1, 2},
         2,
         1,
         static_cast<std::int32_t>(kMonday + 7)},
        {"RunNowOnly", false, 0, true, {1, 1}, {1, 1}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so each case first closes what is there,
        // empties the scratch directory and sets up again. That keeps rows and log entries of one
        // case out of the next.
        TearDown();
        scratch_.clear();
        SetUp();
        // Without this row the procedures still name database 3, which is then missing from the
        // list.
        if (!c.databaseGone) addMailDatabase(kMailDb, "Home");
        addTask(c.purge, 0, c.runNowOnly);
        addProcedure(kFirst, "inbox.mbx", kMailDb);
        addProcedure(kSecond, "sent.mbx", kMailDb);
        startFrame();
        runDueTask();

        // Ends with the loop body, so it is released before the next TearDown waits for the
        // threads.
        rt::RuntimeLockGuard guard;
        const auto logged = tasktest::rows(TABLE::TaskLog, TLO, TaskLogBuffer::IDKEY);
        const auto items = tasktest::rows(TABLE::TaskLogItem, TLI, TaskLogItemBuffer::IDKEY);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].DATEFINISHED, 0) << "wound up";
        EXPECT_EQ(logged[0].RESULTCODE, c.runResult);
        std::vector<std::uint32_t> types;
        std::vector<std::uint8_t> results;
        for (const auto& item : items) {
            types.push_back(item.TYPE);
            results.push_back(item.RESULTCODE);
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(results, c.results);
        const auto tasks = tasktest::rows(TABLE::Task, TAS, TaskBuffer::IDKEY);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0].ACTIVE, c.active);
        EXPECT_EQ(tasks[0].RUNNEXTDATE, c.nextDate);
        // A run-now date left standing would make the task due again at the next check.
        EXPECT_EQ(tasks[0].RUNNOWDATE, 0);
        EXPECT_EQ(Mem.DoTask, 0);
        // The text after << is evaluated only when the check fails, that is, when there is a first
        // box to quote.
        EXPECT_TRUE(hl::messageBoxes().empty()) << hl::messageBoxes()[0].box.text;
    }
}

}  // namespace

namespace {

// The countdown said no other work is possible: during a run the user's commands are refused as
// while the countdown opens, and the run's own import still starts.
TEST_F(ScheduledRun, DuringARunTheUsersCommandsAreRefused) {
    addMailDatabase(kMailDb, "Home");
    startFrame();
    for (std::uint8_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        {
            rt::RuntimeLockGuard guard;
            Mem.DoTask = mode;
        }
        for (int feq : {frame::kImportWizard, frame::kImportButton, frame::kScheduleTasks})
            ASSERT_TRUE(hl::press(frame_, feq));
        ASSERT_TRUE(hl::waitIdle(1));
        EXPECT_EQ(TmGetId("ImportMeny"), 0);
    }
    // Mem.DoTask is still 2 here from the last round, so this shows that the posted event gets
    // through where the button did not.
    rt::post(EVENT::RunImportWizard, 0, 1);
    EXPECT_TRUE(hl::waitFor([] { return TmGetId("ImportMeny") != 0; })) << "the run's own command";
    rt::RuntimeLockGuard guard;
    // Cleared before TearDown asks the frame to close, so that no run appears to be in progress.
    Mem.DoTask = 0;
}

}  // namespace

namespace {

// The task list holds its job while it is open: a due task waits until the list has gone, and the
// frame takes its database back then.
TEST_F(ScheduledRun, ADueTaskWaitsForTheTaskListToClose) {
    addMailDatabase(kMailDb, "Home");
    // Due at once and with a procedure to import, so the open list is the only thing that can hold
    // the task back.
    addTask(0, 0, true);
    addProcedure(kFirst, "inbox.mbx", kMailDb);
    startFrame();
    ASSERT_TRUE(hl::press(frame_, frame::kScheduleTasks));
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseTasks") != 0; }));
    const int list = static_cast<int>(TmGetId("BrowseTasks"));
    ASSERT_TRUE(hl::waitIdle(list));
    {
        rt::RuntimeLockGuard guard;
        // The same call is made again after the list has closed; the two different answers are the
        // point of the test.
        CheckTaskDue();
        EXPECT_EQ(Mem.DoTask, 0) << "no run under the open list";
    }
    rt::requestClose(list);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseTasks") == 0; }));
    ASSERT_TRUE(hl::waitIdle(1));
    EXPECT_TRUE(enabled(frame::kChangeDatabase)) << "the frame is given back";
    rt::RuntimeLockGuard guard;
    CheckTaskDue();
    EXPECT_EQ(Mem.DoTask, 1);
    // Reset under the same lock as the check, so the test ends without carrying out the run.
    Mem.DoTask = 0;
}

}  // namespace
