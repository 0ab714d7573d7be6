// UpdateTask, the task form: a task's description, activity, run-now request and next run, its
// weekly or monthly repeat, its import procedures and its clean-up steps, saved with its TaskBatch
// rows in one transaction.

#include <algorithm>
#include <string>
#include <vector>

#include "library/setup/record_list.h"
#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"
#include "runtime/ui/ui.h"

namespace {

using namespace qy::setup;
namespace dl = database_list_detail;

// Edits one task in the shared record buffer TAS, with TaskFormVars holding the values that need
// rules applied before they reach the record. prepare takes the request from GlobalRequest and
// loads the task's procedures, run shows the window and sends its events to the handlers, and
// complete writes everything on OK. Changes to the procedure list stay in memory until then. TAS,
// TIM, BAT, GlobalRequest and GlobalResponse are globals shared with other forms, so the code
// saves or resets them around nested calls. The caller learns the outcome from GlobalResponse: 1
// when saved, 2 otherwise.
constexpr std::uint8_t kSlot = 7;
// The setting behind "Deactivate all tasks": prepare reads it and complete writes it, so it
// concerns all tasks and not the one on the form.
constexpr std::uint8_t kTasksDeactivated = 48;
// Passed to LOGOUT as its limit for getting hold of both tables.
constexpr int kTransactionWait = 5;

// The request decides the path: 1 adds, 2 updates, 3 deletes. One object serves one run of the
// form, since loaded_ and the procedure list are filled once and not emptied between runs.
class TaskForm {
  public:
    void run();

  private:
    void prepare();
    void loadProcedures();
    void refresh();
    // Both calls work on a range of control numbers, so each group and the controls in it must
    // stay numbered in one run, ending at the last weekday or the fifth month day.
    void repeatGroups(bool on) {
        on ? rt::ENABLE(kTfWeekGroup, kTfSunday + 6) : rt::DISABLE(kTfWeekGroup, kTfSunday + 6);
        on ? rt::ENABLE(kTfMonthGroup, kTfDay1 + 4) : rt::DISABLE(kTfMonthGroup, kTfDay1 + 4);
    }
    void nextRunChanged();
    void weekdayChanged();
    void monthDayChanged(int feq);
    void tabChanged();
    bool listed(std::uint32_t batchId) const;
    void addProcedure(std::uint32_t batchId, const rt::Str<50>& description);
    void procedureForm(std::uint8_t request);
    void dropped();
    void removeProcedure();
    void complete();
    bool storeProcedures();
    bool deleteProcedures();
    bool taskBatchExists(std::uint32_t batchId);
    // Keeps the form open after a failed save, with the user's entries still there to try again.
    void stay(int feq) {
        rt::SELECT(feq);
        rt::DISPLAY();
    }

    TaskFormVars v_;
    std::vector<TaskProcedureRow> loaded_;  // the procedures as read
    // Filled by SaveRec in prepare and handed back to it in complete together with position_; the
    // two belong to the same read of the task.
    rt::Queue<TaskBuffer> saved_;
    std::string position_;
    std::uint8_t request_ = 0;
    // Goes into the TASKID of the list rows and is 1 for a new task, which has no number yet. The
    // stored rows take TAS.ID instead.
    std::uint32_t taskId_ = 0;
    // Points at the window local to run, so it is valid only while run is active.
    rt::Window* win_ = nullptr;
};

void TaskForm::loadProcedures() {
    // With the buffer cleared apart from TASKID, the walk starts at the task's first row and stops
    // at the first row of another task. For task 7 and rows (7,3), (7,9), (8,2) it collects 3 and
    // 9.
    TIM = TaskBatchBuffer{};
    TIM.TASKID = TAS.ID;
    TaskBatch.setFromBuffer(TaskBatchBuffer::TASKKEY);
    std::vector<std::uint32_t> ids;
    for (TaskBatch.next(); rt::errorCode() == 0 && TIM.TASKID == TAS.ID; TaskBatch.next())
        ids.push_back(TIM.BATCHID);
    for (std::uint32_t id : ids) {
        BAT = BatchBuffer{};
        BAT.ID = id;
        Batch.get(BatchBuffer::IDKEY);
        // A row of another kind, or of a procedure gone, is not shown and stays as it is.
        if (rt::errorCode() != 0 || BAT.TYPE != 1) continue;
        TaskProcedureRow row;
        row.DESCRIPTION = BAT.DESCRIPTION;
        row.TASKID = taskId_;
        row.BATCHID = id;
        v_.procedures.buf = row;
        v_.procedures.add();
        // The same row goes into the list and into loaded_. The list changes with the user's
        // edits, loaded_ does not, and storeProcedures works from the difference.
        loaded_.push_back(row);
    }
}

void TaskForm::prepare() {
    request_ = GlobalRequest;
    if (request_ == 1) {
        TAS = TaskBuffer{};
        TAS.ACTIVE = 1;
    }
    // SaveRec reads the request itself.
    position_ = SaveRec(&TAS, sizeof TAS, saved_, 1, request_, Task, {});
    GlobalRequest = 0;
    // Starts at 0 so that run can tell a finished save, which sets 1, from a window that was just
    // closed.
    GlobalResponse = 0;
    taskId_ = request_ == 1 ? 1 : TAS.ID;
    rt::Str<20> label;
    // The pictures must be set before UpdateTaskWindow is called, because it copies them into the
    // date and time entries. The label is not used.
    SetDate(label, v_.datePicture);
    SetTime(label, v_.timePicture);
    std::int32_t all = 0;
    Konfig(8, kTasksDeactivated, all);
    v_.allDeactivated = all != 0 ? 1 : 0;
    if (request_ != 1) loadProcedures();
    // A run-now request survives only if it is complete, the task is active and tasks are not
    // deactivated as a whole. Otherwise both halves are cleared, so a date without a time does not
    // linger in the record.
    if (v_.allDeactivated == 0 && TAS.ACTIVE != 0 && TAS.RUNNOWDATE != 0 && TAS.RUNNOWTIME != 0) {
        v_.runNow = 1;
    } else {
        TAS.RUNNOWDATE = 0;
        TAS.RUNNOWTIME = 0;
    }
    v_.instructions = GetMenuText(16);
}

// Brings the controls in line with TAS. A task with no next run and no run-now request is made
// inactive first, because the Deactivate box is then worked out from ACTIVE.
void TaskForm::refresh() {
    if (TAS.RUNNEXTDATE == 0 || TAS.RUNNEXTTIME == 0) {
        if (!v_.runNow) TAS.ACTIVE = 0;
        repeatGroups(false);
    } else {
        std::copy(std::begin(TAS.DAYS), std::end(TAS.DAYS), std::begin(v_.days));
        std::copy(std::begin(TAS.MONTHDAYS), std::end(TAS.MONTHDAYS), std::begin(v_.monthDays));
        // When deleting, the repeat groups must stay disabled as run left them.
        if (request_ != 3) repeatGroups(true);
    }
    v_.deactivate = 1 - (TAS.ACTIVE != 0 ? 1 : 0);
    // There is one time in the record; the weekly and monthly groups just show it.
    v_.weekTime = v_.monthTime = TAS.RUNNEXTTIME;
    rt::DISPLAY();
}

void TaskForm::nextRunChanged() {
    // A repeat needs a full next run to start from, so clearing either the date or the time
    // disables both groups.
    repeatGroups(TAS.RUNNEXTDATE != 0 && TAS.RUNNEXTTIME != 0);
    v_.weekTime = v_.monthTime = TAS.RUNNEXTTIME;
    rt::DISPLAY(kTfWeekTime);
    rt::DISPLAY(kTfMonthTime);
}

// Weekdays and month days exclude each other, in the record too.
void TaskForm::weekdayChanged() {
    // Unticking the last weekday leaves the month days alone; the clearing happens only while some
    // weekday is ticked.
    if (std::any_of(std::begin(v_.days), std::end(v_.days), [](std::uint8_t d) { return d != 0; })) {
        std::fill(std::begin(v_.monthDays), std::end(v_.monthDays), 0);
        std::fill(std::begin(TAS.MONTHDAYS), std::end(TAS.MONTHDAYS), 0);
    }
    // refresh copies the days from TAS back to the form, so ticks not written here would be lost
    // at the next refresh.
    std::copy(std::begin(v_.days), std::end(v_.days), std::begin(TAS.DAYS));
    rt::DISPLAY();
}

void TaskForm::monthDayChanged(int feq) {
    // feq must lie between kTfDay1 and kTfDay1 + 4, which run checks before calling; anything else
    // would index outside the five days.
    std::uint8_t& day = v_.monthDays[feq - kTfDay1];
    if (day > 31) {
        // No month has such a day: the entry is refused.
        day = 0;
        rt::BEEP();
        rt::DISPLAY(feq);
        rt::SELECT(feq);
    }
    // A refused entry is 0 by now, so typing 32 while Monday is ticked does not clear Monday. An
    // accepted 15 does.
    if (std::any_of(std::begin(v_.monthDays), std::end(v_.monthDays),
                    [](std::uint8_t d) { return d != 0; })) {
        std::fill(std::begin(v_.days), std::end(v_.days), 0);
        std::fill(std::begin(TAS.DAYS), std::end(TAS.DAYS), 0);
    }
    std::copy(std::begin(v_.monthDays), std::end(v_.monthDays), std::begin(TAS.MONTHDAYS));
    rt::DISPLAY();
}

void TaskForm::tabChanged() {
    PaintCurrentTab(*win_, kTfSheet, {kTfBasics, kTfRepeat, kTfProcedures, kTfCleanup});
    const long tab = rt::CHOICE(kTfSheet);
    // The tabs use texts 16 to 19, so tab 3 gets 15 + 3 = 18. The clamp keeps a choice of 0 on the
    // first tab's text.
    v_.instructions = GetMenuText(static_cast<std::uint8_t>(15 + std::clamp(tab, 1L, 4L)));
    // Highlights the first row so that Update and Remove have one to work on.
    if (tab == 3 && v_.procedures.records() > 0) win_->setProp(kTfProcList, rt::prop::Selected, 1);
    rt::DISPLAY(kTfInstr);
}

bool TaskForm::listed(std::uint32_t batchId) const {
    for (std::size_t i = 1; i <= v_.procedures.records(); ++i)
        if (v_.procedures[i].BATCHID == batchId) return true;
    return false;
}

// Kept in order of the procedure's identifier, as the rows are stored.
void TaskForm::addProcedure(std::uint32_t batchId, const rt::Str<50>& description) {
    TaskProcedureRow row;
    row.DESCRIPTION = description;
    row.TASKID = taskId_;
    row.BATCHID = batchId;
    // Duplicates are not checked here; both callers ask listed first.
    v_.procedures.buf = row;
    v_.procedures.add();
    v_.procedures.sort(rt::asc(&TaskProcedureRow::BATCHID));
    rt::DISPLAY(kTfProcList);
}

void TaskForm::procedureForm(std::uint8_t request) {
    // Read before the nested form opens, since the same row is needed again afterwards to update
    // its description.
    const long row = rt::CHOICE(kTfProcList);
    if (request == 1) {
        BAT = BatchBuffer{};
    } else {
        if (row < 1 || static_cast<std::size_t>(row) > v_.procedures.records()) return;
        BAT = BatchBuffer{};
        BAT.ID = v_.procedures[static_cast<std::size_t>(row)].BATCHID;
        Batch.get(BatchBuffer::IDKEY);
        if (rt::errorCode() != 0) return;
    }
    // UpdateBatch works on the shared buffers, so the task with its unsaved edits is kept aside
    // and put back.
    const TaskBuffer task = TAS;
    GlobalRequest = request;
    UpdateBatch();
    const std::uint8_t response = GlobalResponse;
    // Without this reset, a 1 left by the procedure form would make run report the task as saved
    // even if the user then closes it without OK.
    GlobalResponse = 0;
    TAS = task;
    if (response != 1) return;
    if (request == 1) {
        // UpdateBatch leaves the new procedure in BAT, from which its identifier and description
        // are taken.
        if (!listed(BAT.ID)) addProcedure(BAT.ID, BAT.DESCRIPTION);
    } else {
        v_.procedures.get(static_cast<std::size_t>(row));
        // Only the description can differ in the list; the identifier and so the order stay the
        // same.
        v_.procedures.buf.DESCRIPTION = BAT.DESCRIPTION;
        v_.procedures.put();
        rt::DISPLAY(kTfProcList);
    }
}

void TaskForm::dropped() {
    std::uint32_t id = 0;
    try {
        // The dropped identifier arrives as text. stoul throws when the text does not begin with a
        // number or the number is too large, and such a drop is ignored.
        id = static_cast<std::uint32_t>(std::stoul(rt::DROPID()));
    } catch (const std::exception&) {
        return;
    }
    BAT = BatchBuffer{};
    BAT.ID = id;
    Batch.get(BatchBuffer::IDKEY);
    if (rt::errorCode() == 0 && !listed(id)) addProcedure(id, BAT.DESCRIPTION);
}

void TaskForm::removeProcedure() {
    const long row = rt::CHOICE(kTfProcList);
    if (row < 1 || static_cast<std::size_t>(row) > v_.procedures.records()) return;
    // Takes the row off the list only. Its TaskBatch row stays until OK, when storeProcedures
    // misses it there and deletes it.
    v_.procedures.get(static_cast<std::size_t>(row));
    v_.procedures.erase();
    rt::DISPLAY(kTfProcList);
}

bool TaskForm::taskBatchExists(std::uint32_t batchId) {
    // On success TIM holds the row found, which the delete in storeProcedures relies on. On
    // failure TIM has to be filled again before an insert.
    TIM = TaskBatchBuffer{};
    TIM.TASKID = TAS.ID;
    TIM.BATCHID = batchId;
    TaskBatch.get(TaskBatchBuffer::TASKKEY);
    return rt::errorCode() == 0;
}

// The list against the rows as read: what left it goes, what joined it comes, what stayed or
// came back is left alone.
bool TaskForm::storeProcedures() {
    // Say 3, 5 and 9 were loaded and the list now has 3, 9 and 12. Here 5 comes back with STATUS
    // 3; the next loop gives 3 and 9 STATUS 0 and 12 STATUS 1; the last one inserts 12 and deletes
    // 5.
    for (const TaskProcedureRow& row : loaded_) {
        if (listed(row.BATCHID)) continue;
        v_.procedures.buf = row;
        v_.procedures.buf.STATUS = 3;
        v_.procedures.add();
    }
    for (std::size_t i = 1; i <= v_.procedures.records(); ++i) {
        v_.procedures.get(i);
        // A row marked for deletion is in loaded_ too, so without this test it would be turned
        // back to 0 and kept.
        if (v_.procedures.buf.STATUS == 3) continue;
        const bool wasLoaded = std::any_of(loaded_.begin(), loaded_.end(), [&](const TaskProcedureRow& r) {
            return r.BATCHID == v_.procedures.buf.BATCHID;
        });
        v_.procedures.buf.STATUS = wasLoaded ? 0 : 1;
        v_.procedures.put();
    }
    // Runs from the end because erasing a row moves up those after it. The index is unsigned, and
    // the loop ends when it reaches 0.
    for (std::size_t i = v_.procedures.records(); i >= 1; --i) {
        v_.procedures.get(i);
        const TaskProcedureRow row = v_.procedures.buf;
        if (row.STATUS == 1 && !taskBatchExists(row.BATCHID)) {
            TIM = TaskBatchBuffer{};
            TIM.TASKID = TAS.ID;
            TIM.BATCHID = row.BATCHID;
            if (!UppDat(TaskBatch, 1, 8)) return false;
        } else if (row.STATUS == 3) {
            if (taskBatchExists(row.BATCHID) && !UppDat(TaskBatch, 3, 8)) return false;
            v_.procedures.get(i);
            v_.procedures.erase();
        }
    }
    return true;
}

bool TaskForm::deleteProcedures() {
    for (;;) {
        // Starts again from the task's first row on each pass, since the previous one has just
        // been deleted. Two rows take three passes, the last finding none. Rows that
        // loadProcedures left off the list go as well.
        TIM = TaskBatchBuffer{};
        TIM.TASKID = TAS.ID;
        TaskBatch.setFromBuffer(TaskBatchBuffer::TASKKEY);
        TaskBatch.next();
        if (rt::errorCode() != 0 || TIM.TASKID != TAS.ID) return true;
        // A row that cannot go stops the delete: the transaction is rolled back whole.
        if (!UppDat(TaskBatch, 3, 8)) return false;
    }
}

void TaskForm::complete() {
    // The request is stamped with the moment of OK, not the moment the box was ticked.
    if (v_.runNow) {
        TAS.RUNNOWDATE = static_cast<std::int32_t>(rt::TODAY());
        TAS.RUNNOWTIME = static_cast<std::int32_t>(rt::CLOCK());
    } else {
        TAS.RUNNOWDATE = 0;
        TAS.RUNNOWTIME = 0;
    }
    // A next date needs a time. The tab is selected before the field because the user may be on
    // another tab; a delete skips the check.
    if (request_ != 3 && TAS.RUNNEXTDATE != 0 && TAS.RUNNEXTTIME == 0) {
        rt::SELECT(kTfBasics);
        rt::SELECT(kTfNextTime);
        return;
    }
    TAS.ACTIVE = static_cast<std::uint8_t>(1 - v_.deactivate);
    std::copy(std::begin(v_.days), std::end(v_.days), std::begin(TAS.DAYS));
    std::copy(std::begin(v_.monthDays), std::end(v_.monthDays), std::begin(TAS.MONTHDAYS));

    // Everything up to COMMIT is one transaction over both tables. If it cannot be started,
    // nothing has been written and the form stays open.
    rt::LOGOUT(kTransactionWait, {&Task, &TaskBatch});
    if (CheckTransaction()) return stay(kTfDesc);
    const auto failed = [&] {
        rt::ROLLBACK();
        stay(kTfDesc);
    };
    switch (request_) {
        case 1:
            // The number is needed before the procedures are stored, as their rows carry it. A 0
            // means none was obtained.
            TAS.ID = NextNr();
            if (TAS.ID == 0) return failed();
            if (!UppDat(Task, 1, 8)) return stay(kTfDesc);
            for (std::size_t i = v_.procedures.records(); i >= 1; --i) {
                const std::uint32_t batchId = v_.procedures[i].BATCHID;
                if (taskBatchExists(batchId)) continue;
                TIM = TaskBatchBuffer{};
                TIM.TASKID = TAS.ID;
                TIM.BATCHID = batchId;
                if (!UppDat(TaskBatch, 1, 8)) return stay(kTfDesc);
            }
            break;
        case 2:
            // The task goes first and its procedures after it. Any answer but "OK" rolls back, and
            // refresh then shows TAS as SaveRec left it.
            if (SaveRec(&TAS, sizeof TAS, saved_, 0, 2, Task, position_) != "OK") {
                failed();
                refresh();
                return;
            }
            if (!storeProcedures()) return stay(kTfDesc);
            break;
        case 3: {
            // The procedures go before the task they belong to, and TAS is put back to its state
            // before their removal for SaveRec.
            const TaskBuffer task = TAS;
            if (!deleteProcedures()) return stay(kTfDesc);
            TAS = task;
            if (SaveRec(&TAS, sizeof TAS, saved_, 0, 3, Task, position_) != "OK") return failed();
            break;
        }
        default:
            return failed();
    }
    rt::COMMIT();
    // The setting is not part of the transaction; it is written only after COMMIT, so a failed
    // save or a plain close leaves it as it was.
    std::int32_t all = v_.allDeactivated;
    Konfig(7, kTasksDeactivated, all);
    // Saved at once: the choice must survive the next start.
    Konfig(9);
    // Closing goes through the event loop, so the window's place is stored in the same way as when
    // the user closes it.
    GlobalResponse = 1;
    rt::post(rt::event::CloseWindow);
}

void TaskForm::run() {
    prepare();
    // Has to follow prepare, which fills the pictures and values the description uses.
    rt::WindowDesc desc = UpdateTaskWindow(v_);
    rt::Window win(std::move(desc));
    win_ = &win;
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kSlot, false);
    // Indexed by request - 1: the first text is the window title, the second the tip on OK.
    // Request 3 gives " Delete Task".
    static constexpr const char* kTitles[][2] = {{" Add New Task", " Accept new Task"},
                                                 {" Update Task", " Accept update of Task"},
                                                 {" Delete Task", " Confirm deletion of Task"}};
    if (request_ >= 1 && request_ <= 3) {
        win.setProp(0, rt::prop::Text, kTitles[request_ - 1][0]);
        win.setProp(kTfOk, rt::prop::Tip, kTitles[request_ - 1][1]);
    }
    const dl::DisplayFont entryFont = dl::displayFont(35), listFont = dl::displayFont(33);
    if (!entryFont.face.empty())
        for (int feq : {kTfDesc, kTfNextDate, kTfNextTime, kTfLastDate, kTfLastTime}) {
            win.setProp(feq, rt::prop::FontName, entryFont.face);
            win.setProp(feq, rt::prop::FontSize, entryFont.size);
        }
    if (!listFont.face.empty()) {
        win.setProp(kTfProcList, rt::prop::FontName, listFont.face);
        win.setProp(kTfProcList, rt::prop::FontSize, listFont.size);
    }
    if (const long readOnly = dl::displayColor(23); readOnly > 0)
        for (int feq : {kTfInstr, kTfWeekTime, kTfMonthTime, kTfLastDate, kTfLastTime})
            win.setProp(feq, rt::prop::Color, readOnly);
    // A delete only shows the task: the fields are disabled by number ranges, and the focus goes
    // to OK.
    if (request_ == 3) {
        rt::DISABLE(kTfDesc, kTfNextTime);
        rt::DISABLE(kTfWeekGroup, kTfDay1 + 4);
        rt::DISABLE(kTfProcGroup, kTfIndex);
    }
    refresh();
    PaintCurrentTab(win, kTfSheet, {kTfBasics, kTfRepeat, kTfProcedures, kTfCleanup});
    rt::SELECT(request_ == 3 ? kTfOk : kTfDesc);

    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                // The seven weekdays and five month days are recognised by range, and the switch
                // below has no cases for them.
                if (field >= kTfSunday && field <= kTfSunday + 6) {
                    weekdayChanged();
                } else if (field >= kTfDay1 && field <= kTfDay1 + 4) {
                    monthDayChanged(field);
                }
                switch (field) {
                    case kTfRunNow:
                        // Asking for a run now also activates the task; refresh then unticks
                        // Deactivate.
                        if (v_.runNow) TAS.ACTIVE = 1;
                        refresh();
                        break;
                    case kTfDeactivate:
                        // A deactivated task cannot keep a run-now request. When the box is
                        // unticked, refresh ticks it again if there is neither a next run nor such
                        // a request.
                        if (v_.deactivate) v_.runNow = 0;
                        TAS.ACTIVE = static_cast<std::uint8_t>(1 - v_.deactivate);
                        refresh();
                        if (!v_.deactivate && TAS.ACTIVE == 0)
                            rt::MESSAGE(CallNeo(42).clipped(), CallNeo(43).clipped(), rt::icon::Exclamation);
                        break;
                    case kTfDeactivateAll:
                        // The choice itself takes effect in the settings on OK, but the run-now
                        // request is dropped at once.
                        if (v_.allDeactivated) v_.runNow = 0;
                        refresh();
                        break;
                    case kTfNextDate:
                    case kTfNextTime:
                        nextRunChanged();
                        break;
                    case kTfProcInsert:
                        procedureForm(1);
                        break;
                    case kTfProcUpdate:
                        procedureForm(2);
                        break;
                    case kTfProcSelect:
                        // This loop does not handle the event; procedures dropped on the list come
                        // in through dropped.
                        rt::post(EVENT::OpenBatchList, 0, 1);
                        break;
                    case kTfProcRemove:
                        removeProcedure();
                        break;
                    case kTfOk:
                        complete();
                        break;
                }
                break;
            case rt::event::NewSelection:
                if (field == kTfSheet) tabChanged();
                break;
            case rt::event::Drop:
                if (field == kTfProcList) dropped();
                break;
            case rt::event::CloseWindow:
                qy::tables::storeWindowPlace(win, 2, kSlot);
                win.close();
                break;
            default:
                break;
        }
    }
    if (GlobalResponse != 1) GlobalResponse = 2;
}

}  // namespace

// The caller sets GlobalRequest first and, for an update or a delete, has the task in TAS.
void UpdateTask() {
    TaskForm form;
    form.run();
}
