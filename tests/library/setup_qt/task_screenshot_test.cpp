// The scheduled tasks' windows as Qt shows them, drawn on the offscreen platform into the build
// tree: the countdown (task_countdown.png, with the postponement task_countdown_postpone.png), the
// task list and each tab of the task form (task_list.png, task_form_*.png), the procedure list and
// each tab of the procedure form (procedure_list.png, procedure_form_*.png) and the task log
// (task_log.png).

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace qy::setup;

// Fills the tables with one forum, one task with its procedure and file, and two logged runs, then
// draws the windows that show them. Records go in through a helper that opens the table, copies
// the row into the table's shared buffer, adds it and closes the table; the buffer passed must be
// the one belonging to that table, because the add takes its values from there. Two further
// helpers open a list, enter the form of its first row and draw the form's tabs. The seeding
// happens under the runtime lock, before Qt and any window thread start.
template <class Buffer>
void add(int table, Buffer& buffer, const Buffer& row) {
    OP_CLOSE(1, table);
    buffer = row;
    TableCatalogue(table)->file->add();
    OP_CLOSE(0, table);
}

class TaskScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        {
            rt::RuntimeLockGuard lock;
            dir_ = std::make_unique<QTemporaryDir>();
            root_ = dir_->path().toStdString();
            for (const char* d : {"CFG", "TEMP", "data/F2"})
                std::filesystem::create_directories(root_ + "/" + d);
            Mem = MemGroup{};
            Mem.Net = root_;
            Mem.FileDir = root_ + "/data";
            Mem.TempDir = root_ + "/TEMP";
            Konfig(1);
            Konfig(6);
            WindowPos(1);
            WindowPos2(1);
            ForumsBuffer f{};
            f.ID = 12;
            f.DESCRIPTION = "Home";
            f.DIRNUMBER = 2;
            f.TYPE = 2;
            add(TABLE::Forums, FOR, f);
            std::int32_t v = 12;
            Konfig(2, 19, v);
            // Dates are counted from today, so the task stays due and the log stays recent
            // whenever the test is run.
            const long today = rt::TODAY();
            TaskBuffer t{};
            t.ID = 266000;
            t.DESCRIPTION = "Monday mail";
            t.ACTIVE = 1;
            t.RUNNEXTDATE = static_cast<std::int32_t>(today);
            // Times are hundredths of a second since midnight plus one, so 1 is midnight: with
            // today's date the next run is already due.
            t.RUNNEXTTIME = 1;
            t.LASTRUNDATE = static_cast<std::int32_t>(today - 7);
            // 9 * 360'000 + 1 is 3240001, or 09:00.
            t.LASTRUNTIME = 9 * 360'000 + 1;
            t.DAYS[1] = 1;
            t.DOINDEX = 1;
            add(TABLE::Task, TAS, t);
            BatchBuffer b{};
            // 300 ties the records together: the file specification and the task's link below
            // carry it, and the link joins it to task 266000. A changed number must be changed in
            // all of them.
            b.ID = 300;
            b.TYPE = 1;
            b.DESCRIPTION = "Inbox of the home mail";
            b.FILETYPE = 26;
            b.IMPPATH = root_;
            b.SELMETHOD = 2;
            b.MAILMSG = 1;
            b.MAILBOX = 12;
            add(TABLE::Batch, BAT, b);
            BatchFileBuffer fl{};
            fl.ID = 300;
            fl.FILESPEC = "inbox.mbx";
            add(TABLE::BatchFile, FLI, fl);
            TaskBatchBuffer tb{};
            tb.TASKID = 266000;
            tb.BATCHID = 300;
            add(TABLE::TaskBatch, TIM, tb);
            for (std::uint32_t run : {1u, 2u}) {
                TaskLogBuffer r{};
                r.TASKLOGID = run;
                r.TASKID = 266000;
                // A week apart: run 1 gives today - 8 and run 2 gives today - 1.
                r.DATESTARTED = static_cast<std::int32_t>(today - 15 + 7 * run);
                r.TIMESTARTED = 9 * 360'000 + 1;
                r.DATEFINISHED = r.DATESTARTED;
                // 12'000 hundredths are two minutes, so a run lasts from 09:00 to 09:02.
                r.TIMEFINISHED = r.TIMESTARTED + 12'000;
                // The two runs get different results, 1 and 2, so the log shows both.
                r.RESULTCODE = static_cast<std::uint8_t>(run);
                add(TABLE::TaskLog, TLO, r);
                for (std::uint32_t type : {1u, 4u}) {
                    TaskLogItemBuffer i{};
                    i.TASKLOGID = run;
                    i.TYPE = type;
                    // The item of type 1 names procedure 300; the one of type 4 belongs to no
                    // procedure and has 0.
                    i.BATCHID = type == 1 ? 300 : 0;
                    i.DATESTARTED = r.DATESTARTED;
                    // The second item starts a minute after the first. With 50 seconds each they
                    // run from 09:00:00 to 09:00:50 and from 09:01:00 to 09:01:50, inside the
                    // run's two minutes.
                    i.TIMESTARTED = r.TIMESTARTED + (type == 1 ? 0 : 6'000);
                    i.DATEFINISHED = r.DATESTARTED;
                    i.TIMEFINISHED = i.TIMESTARTED + 5'000;
                    // The type 4 item repeats the run's result, while the type 1 item has 1 in
                    // both runs.
                    i.RESULTCODE = static_cast<std::uint8_t>(type == 4 ? run : 1);
                    add(TABLE::TaskLogItem, TLI, i);
                }
            }
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        // Closes the tables filled above together with Control, before Mem forgets the
        // directories.
        OP_CLOSE(4, TABLE::Forums, TABLE::Control, TABLE::Task, TABLE::Batch, TABLE::BatchFile,
                 TABLE::TaskBatch, TABLE::TaskLog, TABLE::TaskLogItem);
        Mem = MemGroup{};
    }
    // The tabs of a form, one shot each.
    static void tabs(rt::WindowId form, int thread, int sheet,
                     std::initializer_list<std::pair<int, const char*>> all) {
        // A failed ASSERT leaves this helper and skips its remaining tabs, but the caller
        // continues and still closes the form.
        for (const auto& [tab, name] : all) {
            ASSERT_TRUE(rt::input::chooseTab(form, sheet, tab));
            ASSERT_TRUE(qttest::settle(thread));
            qttest::shootWindow(form, name);
        }
    }
    // The list's form of its first row, shot tab by tab, then closed; then the list itself.
    static void listAndForm(void (*procedure)(), const char* listShot, int listControl, int update, int sheet,
                            std::initializer_list<std::pair<int, const char*>> all) {
        qttest::JoinOnExit join;
        const int thread = rt::start(procedure);
        // Waits without a title, so that one helper serves both the task list and the procedure
        // list.
        const rt::WindowId list = qttest::waitForWindow(thread);
        ASSERT_NE(list, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shootWindow(list, listShot);
        // The row has to be chosen before the update button is pressed, since the form opens for
        // the chosen row.
        ASSERT_TRUE(rt::input::chooseRow(list, listControl, 1));
        ASSERT_TRUE(rt::input::press(list, update));
        // The form opens on the list's own thread, so it is known by another window having become
        // the top one.
        ASSERT_TRUE(qttest::waitFor([&] { return rt::topWindow(thread) != list; }));
        const rt::WindowId form = rt::topWindow(thread);
        ASSERT_TRUE(qttest::settle(thread));
        tabs(form, thread, sheet, all);
        ASSERT_TRUE(rt::input::closeBox(form));
        // The list is closed after it is the top window again; otherwise its close would be sent
        // while the form is still going away.
        ASSERT_TRUE(qttest::waitFor([&] { return rt::topWindow(thread) == list; }));
        ASSERT_TRUE(rt::input::closeBox(list));
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::string root_;
};

TEST_F(TaskScreenshot, TheCountdownAndItsPostponement) {
    qttest::JoinOnExit join;
    {
        rt::RuntimeLockGuard lock;
        // Set under the lock before the countdown's thread starts, so that the thread finds it.
        Mem.DoTask = 1;
    }
    const int thread = rt::start(StartTask);
    const rt::WindowId win = qttest::waitForWindow(thread);
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(win, "task_countdown.png");
    // The postponement appears in the same window, so the second picture uses the same handle.
    ASSERT_TRUE(rt::input::press(win, kCdPostpone));
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(win, "task_countdown_postpone.png");
    ASSERT_TRUE(rt::input::press(win, kCdAbort));
    // Abort has to end the whole procedure and not merely hide the window, so the test waits for
    // the thread to stop.
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::threadRunning(thread); }));
}

TEST_F(TaskScreenshot, TheTaskListAndEachTabOfItsForm) {
    // Pairs each tab with its file name; the list's control numbers and the form's sheet must
    // belong to the procedure named first.
    listAndForm(BrowseTasks, "task_list.png", kTlList, kTlUpdate, kTfSheet,
                {{kTfBasics, "task_form_basics.png"},
                 {kTfRepeat, "task_form_repeat.png"},
                 {kTfProcedures, "task_form_procedures.png"},
                 {kTfCleanup, "task_form_cleanup.png"}});
}

TEST_F(TaskScreenshot, TheProcedureListAndEachTabOfItsForm) {
    listAndForm(BrowseBatch, "procedure_list.png", kBlList, kBlUpdate, kBfSheet,
                {{kBfGeneral, "procedure_form_general.png"},
                 {kBfKinds, "procedure_form_msg_types.png"},
                 {kBfFiles, "procedure_form_file_spec.png"},
                 {kBfOptions, "procedure_form_options.png"}});
}

TEST_F(TaskScreenshot, TheTaskLog) {
    qttest::JoinOnExit join;
    const int thread = rt::start(ShowLog);
    const rt::WindowId win = qttest::waitForWindow(thread, " Task Log");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    // Chooses the second of the two runs and settles, so the picture shows the log after a change
    // of row, not as it opened.
    ASSERT_TRUE(rt::input::chooseRow(win, kLgRuns, 2));
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(win, "task_log.png");
    ASSERT_TRUE(rt::input::closeBox(win));
}

}  // namespace
