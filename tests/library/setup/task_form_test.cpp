// The Scheduled Tasks list and the task form, driven headless over the task tables: what a save
// stores, the weekday and month-day rules, the procedures kept in step with TaskBatch, a delete
// that leaves the log, and a change that lost against someone else's.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/setup/list_form_support.h"
#include "tests/library/tables/task_support.h"

namespace {

using namespace tasktest;
using namespace qy::setup;
namespace hl = rt::headless;

constexpr std::uint32_t kTaskId = 264000;

// One row of the drag source. The list shows only the description; the ID is what a drop hands
// over.
struct SourceRow {
    rt::Str<50> DESCRIPTION;
    std::uint32_t ID = 0;
};

// The base class runs the list and its forms on the thread list_. This class adds the stored task
// and a second window to drag procedures from.
class TaskForms : public setuptest::ListFormTest {
  protected:
    void SetUp() override {
        ListFormTest::SetUp();
        at(kMonday, kNine);
        // The three procedures that the stored task and the drag source refer to.
        for (std::uint32_t id : {300u, 301u, 302u}) addProcedure(id);
    }
    void TearDown() override {
        // The source window runs until it is asked to close. A value of 0 means the test never
        // started one.
        if (source_) rt::requestClose(source_);
        ListFormTest::TearDown();
    }

    // A Monday task at 09:00 with procedures 300 and 301 (the first with a result of its last run).
    void storeTask() {
        TaskBuffer t = task(kTaskId);
        // The next run is a week after the clock, so the task is not due while the forms are open.
        t.RUNNEXTDATE = static_cast<std::int32_t>(kMonday + 7);
        t.RUNNEXTTIME = static_cast<std::int32_t>(kNine);
        // The repeat is set by month days, the 1st and the 15th; no weekday is set here.
        t.MONTHDAYS[0] = 1;
        t.MONTHDAYS[1] = 15;
        addTask(t);
        TaskBatchBuffer r{};
        r.TASKID = kTaskId;
        r.BATCHID = 300;
        // A mark on the row of procedure 300. It shows later whether a save kept this row or wrote
        // a new one.
        r.RESULTCODE = 1;
        addRow(TABLE::TaskBatch, TIM, r);
        addTaskProcedure(kTaskId, 301);
    }
    rt::WindowId openList() { return ListFormTest::openList(BrowseTasks); }
    rt::WindowId openForm(rt::WindowId list, int button) {
        return ListFormTest::openForm(list, kTlList, button, button == kTlInsert);
    }
    std::vector<std::uint32_t> procedures() {
        std::vector<std::uint32_t> out;
        for (const auto& r : taskProcedures()) out.push_back(r.BATCHID);
        return out;
    }
    // A list of procedures to drag from, as the procedure list is.
    rt::WindowId startSource() {
        // The rows are local to the thread and live as long as its event loop, so the list can
        // read them until the window closes.
        source_ = rt::start([] {
            rt::Queue<SourceRow> rows;
            for (std::uint32_t id : {300u, 301u, 302u}) {
                rows.buf.ID = id;
                rows.buf.DESCRIPTION = "procedure " + std::to_string(id);
                rows.add();
            }
            using namespace rt::build;
            rt::Window win(window("Source", {0, 0, 100, 60})
                               .add(list(1, {2, 2, 96, 56}, "90L(2)|~Description~@s50@").dragId("BATCH")));
            win.from(1, rows, rt::fields(&SourceRow::DESCRIPTION, &SourceRow::ID));
            win.open();
            while (win.accept()) {
                if (rt::EVENT() == rt::event::Drag) {
                    // When a drag begins, the chosen row is fetched and its ID is set as text for
                    // the target. The procedure list of the task form works from that ID.
                    rows.get(static_cast<std::size_t>(rt::CHOICE(1)));
                    rt::SETDROPID(std::to_string(rows.buf.ID));
                }
                if (rt::EVENT() == rt::event::CloseWindow) win.close();
            }
        });
        return hl::waitForWindow(source_, "Source");
    }

    int source_ = 0;
};

TEST_F(TaskForms, NewTasksSaveActiveOnlyWithANextRunOrARunNowRequest) {
    Frame& frame = *frame_;
    for (bool runNow : {false, true}) {
        SCOPED_TRACE(runNow ? "RunNow" : "DescriptionOnly");
        // The second pass needs an empty table again, or the list would open with the first pass's
        // task.
        ASSERT_TRUE(OP_CLOSE(3, TABLE::Task));
        const rt::WindowId list = openList();
        EXPECT_EQ(rt::getProp(list, 0, rt::prop::Text).text(), " Scheduled Tasks [0]");
        EXPECT_TRUE(rt::getProp(list, kTlUpdate, rt::prop::Disable).on()) << "no row to update";
        const rt::WindowId form = openForm(list, kTlInsert);
        EXPECT_EQ(rt::getProp(form, 0, rt::prop::Text).text(), " Add New Task");
        type(form, kTfDesc, "Weekly mail");
        if (runNow) press(form, kTfRunNow);
        press(form, kTfOk);
        ASSERT_TRUE(formClosed(list));
        EXPECT_EQ(rt::getProp(list, 0, rt::prop::Text).text(), " Scheduled Tasks [1]");
        const std::vector<rt::RowView> shown = rt::listRows(list, kTlList);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].cells.at(0).text, "Weekly mail");
        EXPECT_EQ(shown[0].cells.at(1).text, runNow ? "Yes" : "No");
        rt::requestClose(list_);
        // The list has to end within the pass, because the checks below look at what it leaves
        // behind: the stored row, the event to the frame and the closed job.
        ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(list_); }));
        list_ = 0;
        const auto stored = tasktest::rows(TABLE::Task, TAS, TaskBuffer::IDKEY);
        ASSERT_EQ(stored.size(), 1u);
        // New tasks get numbers from 250,000 upwards.
        EXPECT_GE(stored[0].ID, 250'000u);
        // Without a next run or a run-now request the task is still saved, but inactive.
        EXPECT_EQ(stored[0].ACTIVE, runNow ? 1 : 0);
        EXPECT_EQ(stored[0].RUNNOWDATE, runNow ? kMonday : 0);
        EXPECT_EQ(stored[0].RUNNOWTIME, runNow ? kNine : 0);
        EXPECT_EQ(stored[0].RUNNEXTDATE, 0);
        EXPECT_EQ(frame.take(), std::vector<int>{EVENT::CloseDatabase}) << "the database goes back";
        EXPECT_EQ(NextTask(13), 0) << "the open job ends with the list";
    }
}

TEST_F(TaskForms, WeekdaysAndMonthDaysClearEachOther) {
    storeTask();
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kTlUpdate);
    EXPECT_EQ(rt::getProp(form, 0, rt::prop::Text).text(), " Update Task");
    ASSERT_TRUE(hl::chooseTab(form, kTfSheet, kTfRepeat));
    ASSERT_TRUE(hl::waitIdle(list_));
    EXPECT_EQ(rt::getProp(form, kTfDay1 + 1, rt::prop::Value).text(), "15");
    // Choosing one weekday clears both month days at once; the empty fields then show "00".
    press(form, kTfSunday + 2);  // Tuesday
    EXPECT_EQ(rt::getProp(form, kTfDay1, rt::prop::Value).text(), "00");
    EXPECT_EQ(rt::getProp(form, kTfDay1 + 1, rt::prop::Value).text(), "00");
    type(form, kTfDay1 + 2, "40");
    EXPECT_EQ(hl::beeps().size(), 1u) << "no month has a 40th";
    // A valid month day clears the weekday in turn, so the two kinds of repeat never stand
    // together.
    type(form, kTfDay1 + 2, "5");
    EXPECT_FALSE(rt::getProp(form, kTfSunday + 2, rt::prop::Value).num() == 1);
    press(form, kTfOk);
    ASSERT_TRUE(formClosed(list));
    const TaskBuffer stored = *storedTask(kTaskId);
    EXPECT_EQ(std::vector<int>(std::begin(stored.DAYS), std::end(stored.DAYS)), std::vector<int>(7, 0));
    // The 5 stays in the third field where it was typed. Cleared fields before it are neither
    // closed up nor filled with the old 1 and 15.
    EXPECT_EQ(std::vector<int>(std::begin(stored.MONTHDAYS), std::end(stored.MONTHDAYS)),
              (std::vector<int>{0, 0, 5, 0, 0}));
}

TEST_F(TaskForms, ANextDateWithoutATimeIsRefused) {
    storeTask();
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kTlUpdate);
    // Only the time is emptied; the next date from the stored task remains, and it is this pair
    // that the form refuses.
    type(form, kTfNextTime, "");
    EXPECT_TRUE(rt::getProp(form, kTfWeekGroup, rt::prop::Disable).on()) << "no repeat without a time";
    press(form, kTfOk);
    EXPECT_EQ(rt::topWindow(list_), form) << "the form stays";
    // The cursor is put on the entry that has to be filled in.
    EXPECT_EQ(rt::getProp(form, 0, rt::prop::Focus).num(), kTfNextTime);
    EXPECT_EQ(storedTask(kTaskId)->RUNNEXTTIME, kNine);
}

TEST_F(TaskForms, TheProcedureListIsKeptInStepWithTheStoredRows) {
    storeTask();
    const rt::WindowId source = startSource();
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kTlUpdate);
    ASSERT_TRUE(hl::chooseTab(form, kTfSheet, kTfProcedures));
    ASSERT_TRUE(hl::waitIdle(list_));
    ASSERT_EQ(rt::listRows(form, kTfProcList).size(), 2u);
    // 300 goes and comes back, 301 goes, 302 comes; 302 dropped twice is listed once.
    ASSERT_TRUE(hl::chooseRow(form, kTfProcList, 1));
    press(form, kTfProcRemove);
    // Row 1 again: with 300 gone, 301 has moved up to the first place.
    ASSERT_TRUE(hl::chooseRow(form, kTfProcList, 1));
    press(form, kTfProcRemove);
    EXPECT_TRUE(rt::listRows(form, kTfProcList).empty());
    // Source rows 1 and 3 are procedures 300 and 302, and the repeated 3 is the second drop of
    // 302.
    for (int row : {1, 3, 3}) {
        ASSERT_TRUE(hl::drag(source, 1, row, form, kTfProcList));
        // A drag involves two threads, the source that supplies the ID and the form that takes the
        // drop. Both must be idle before the next one starts.
        ASSERT_TRUE(hl::waitFor([&] { return hl::waitIdle(source_) && hl::waitIdle(list_); }));
    }
    std::vector<std::string> shown;
    for (const auto& r : rt::listRows(form, kTfProcList)) shown.push_back(r.cells.at(0).text);
    EXPECT_EQ(shown, (std::vector<std::string>{"procedure 300", "procedure 302"}));
    press(form, kTfOk);
    ASSERT_TRUE(formClosed(list));
    const auto stored = taskProcedures();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].BATCHID, 300u);
    // The save compares the list with the stored rows, so a procedure removed and added again
    // within the form keeps its row and its last result.
    EXPECT_EQ(stored[0].RESULTCODE, 1) << "its row stayed as it was";
    EXPECT_EQ(stored[1].BATCHID, 302u);
}

TEST_F(TaskForms, ADeleteTakesTheProceduresAndLeavesTheLog) {
    storeTask();
    // A log entry for the same task, to show that the delete does not reach it.
    TaskLogBuffer run{};
    run.TASKLOGID = 1;
    run.TASKID = kTaskId;
    addRow(TABLE::TaskLog, TLO, run);
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kTlDelete);
    EXPECT_EQ(rt::getProp(form, 0, rt::prop::Text).text(), " Delete Task");
    // The fields are locked in a delete form; OK confirms the removal.
    EXPECT_TRUE(rt::getProp(form, kTfDesc, rt::prop::Disable).on());
    press(form, kTfOk);
    ASSERT_TRUE(formClosed(list));
    EXPECT_EQ(rt::getProp(list, 0, rt::prop::Text).text(), " Scheduled Tasks [0]");
    EXPECT_FALSE(storedTask(kTaskId).has_value());
    EXPECT_TRUE(taskProcedures().empty());
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(TaskForms, AChangeThatLostAgainstAnotherRollsBackAndStays) {
    storeTask();
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kTlUpdate);
    ASSERT_TRUE(hl::chooseTab(form, kTfSheet, kTfProcedures));
    ASSERT_TRUE(hl::waitIdle(list_));
    ASSERT_TRUE(hl::chooseRow(form, kTfProcList, 2));
    // Procedure 301 is removed in the form only, which gives the save below a change in TaskBatch
    // that must be rolled back too.
    press(form, kTfProcRemove);
    {
        // The test thread works on the shared task buffer here, so it holds the runtime lock. The
        // block ends before the next press, because the form's thread has to run to handle it.
        rt::RuntimeLockGuard guard;
        OP_CLOSE(1, TABLE::Task);
        TAS = TaskBuffer{};
        TAS.ID = kTaskId;
        Task.get(TaskBuffer::IDKEY);
        TAS.DESCRIPTION = "changed elsewhere";
        // The row now differs from the one the form read when it opened, which is what makes the
        // save fail.
        Task.put();
        OP_CLOSE(0, TABLE::Task);
    }
    press(form, kTfOk);
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text,
              "The record has just been changed by another user!\r\nTry again!");
    EXPECT_EQ(rt::topWindow(list_), form);
    // Both procedures are still stored, so the removal of 301 was not saved apart from the refused
    // task row.
    EXPECT_EQ(procedures(), (std::vector<std::uint32_t>{300, 301})) << "nothing of the change stored";
    // Tells the fixture that the one message box so far was intended.
    boxesExpected_ = 1;
    // The form keeps the user's changes after the refusal. A second OK is enough, and 301 does not
    // have to be removed again.
    press(form, kTfOk);
    ASSERT_TRUE(formClosed(list));
    EXPECT_EQ(procedures(), (std::vector<std::uint32_t>{300}));
}

}  // namespace
