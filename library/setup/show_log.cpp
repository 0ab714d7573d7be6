// ShowLog, the Task Log: for a chosen task its logged runs and, for the highlighted run, its
// steps, with error rows in the delete colour. It only reads.

#include <algorithm>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/error.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

std::string Formatted(std::int32_t value, const rt::Str<20>& picture);
void ApplyListFont(rt::Window& win, int list);

std::string LogDuration(std::int32_t startDate, std::int32_t startTime, std::int32_t finishDate,
                        std::int32_t finishTime) {
    constexpr long kDay = 8'640'000;
    long d = 0;
    if (finishDate == startDate) {
        d = static_cast<long>(finishTime) - startTime;
    } else if (finishDate > startDate) {
        d = (static_cast<long>(finishDate) - startDate) * kDay + finishTime - startTime;
    }
    // Times count from 1: a duration of d hundredths reads as the time d + 1.
    return d > 0 && d < kDay ? rt::FORMAT(d + 1, "@T04") : "N.A.";
}

}  // namespace qy::setup

namespace {

using namespace qy::setup;

constexpr std::uint8_t kSlot = 17;

const char* resultText(std::uint8_t result) {
    switch (result) {
        case 0:
            return "Not run";
        case 1:
            return "OK";
        case 2:
            return "Error";
        default:
            return "";
    }
}

// Error rows take the delete colour as text and, when selected, as background.
template <class Row, std::size_t N>
void colour(Row& row, std::int32_t Row::*const (&cells)[N][2], bool error, std::int32_t deleteColour) {
    for (const auto& c : cells) {
        row.*c[0] = error ? deleteColour : -1;
        row.*c[1] = error ? deleteColour : -1;
    }
}

class LogWindow {
  public:
    void run();

  private:
    void loadTasks();
    void fillRuns();
    void restartRuns();
    void loadSteps();
    void taskChosen();
    void groups(bool on) { on ? rt::ENABLE(kLgRunGroup, kLgSteps) : rt::DISABLE(kLgRunGroup, kLgSteps); }
    void layout();

    TaskLogVars v_;
    rt::Window* win_ = nullptr;
    std::uint32_t chosen_ = 0;
    std::uint32_t pickedId_ = 0;  // the task of the row last picked in the drop list
    std::string pickedText_;
    std::string textAtEntry_;
    rt::Str<20> datePicture_, timePicture_;
    std::int32_t deleteColour_ = 255;
};

void LogWindow::loadTasks() {
    v_.tasks.free();
    Task.set();
    for (Task.next(); rt::errorCode() == 0; Task.next()) {
        v_.tasks.buf.DESCRIPTION = TAS.DESCRIPTION;
        v_.tasks.buf.ID = TAS.ID;
        v_.tasks.add();
    }
    v_.tasks.sort(rt::asc(&TaskChoiceRow::DESCRIPTION));
    win_->setProp(kLgTask, rt::prop::Drop, static_cast<long>(std::max<std::size_t>(1, v_.tasks.records())));
    if (v_.tasks.records() > 0) {
        chosen_ = v_.tasks[1].ID;
        v_.task = v_.tasks[1].DESCRIPTION;
    } else {
        chosen_ = 0;
        v_.task = "";
    }
    pickedId_ = chosen_;
    pickedText_ = textAtEntry_ = std::string(v_.task.clipped());
}

// A task's runs are read whole, oldest first: a run a week is a short list, and a reload always
// shows what the log holds now.
void LogWindow::fillRuns() {
    static constexpr std::int32_t LogRunRow::*kCells[][2] = {
        {&LogRunRow::DATESTARTED_NFG, &LogRunRow::DATESTARTED_SBG},
        {&LogRunRow::TIMESTARTED_NFG, &LogRunRow::TIMESTARTED_SBG},
        {&LogRunRow::DATEFINISHED_NFG, &LogRunRow::DATEFINISHED_SBG},
        {&LogRunRow::TIMEFINISHED_NFG, &LogRunRow::TIMEFINISHED_SBG},
        {&LogRunRow::DURATION_NFG, &LogRunRow::DURATION_SBG},
        {&LogRunRow::RESULT_NFG, &LogRunRow::RESULT_SBG}};
    const long selected = win_->prop(kLgRuns, rt::prop::Selected).num();
    v_.runs.free();
    TLO = TaskLogBuffer{};
    TLO.TASKID = chosen_;
    TaskLog.setFromBuffer(TaskLogBuffer::BYTASK);
    for (TaskLog.next(); rt::errorCode() == 0 && TLO.TASKID == chosen_; TaskLog.next()) {
        LogRunRow r;
        r.DATESTARTED = Formatted(TLO.DATESTARTED, datePicture_);
        r.TIMESTARTED = Formatted(TLO.TIMESTARTED, timePicture_);
        r.DATEFINISHED = Formatted(TLO.DATEFINISHED, datePicture_);
        r.TIMEFINISHED = Formatted(TLO.TIMEFINISHED, timePicture_);
        r.DURATION = LogDuration(TLO.DATESTARTED, TLO.TIMESTARTED, TLO.DATEFINISHED, TLO.TIMEFINISHED);
        r.RESULT = resultText(TLO.RESULTCODE);
        r.TASKLOGID = TLO.TASKLOGID;
        colour(r, kCells, TLO.RESULTCODE == 2, deleteColour_);
        v_.runs.buf = r;
        v_.runs.add();
    }
    rt::DISPLAY(kLgRuns);
    const long rows = static_cast<long>(v_.runs.records());
    win_->setProp(kLgRuns, rt::prop::Selected, rows == 0 ? 0 : std::clamp(selected, 1L, rows));
    loadSteps();
}

void LogWindow::restartRuns() {
    win_->setProp(kLgRuns, rt::prop::Selected, 1);
    fillRuns();
}

void LogWindow::loadSteps() {
    static constexpr std::int32_t LogStepRow::*kCells[][2] = {
        {&LogStepRow::TYPE_NFG, &LogStepRow::TYPE_SBG},
        {&LogStepRow::DESCRIPTION_NFG, &LogStepRow::DESCRIPTION_SBG},
        {&LogStepRow::DURATION_NFG, &LogStepRow::DURATION_SBG},
        {&LogStepRow::RESULT_NFG, &LogStepRow::RESULT_SBG}};
    v_.steps.free();
    const long row = win_->prop(kLgRuns, rt::prop::Selected).num();
    if (row >= 1 && static_cast<std::size_t>(row) <= v_.runs.records()) {
        const std::uint32_t run = v_.runs[static_cast<std::size_t>(row)].TASKLOGID;
        std::vector<TaskLogItemBuffer> items;
        TLI = TaskLogItemBuffer{};
        TLI.TASKLOGID = run;
        TaskLogItem.setFromBuffer(TaskLogItemBuffer::IDKEY);
        for (TaskLogItem.next(); rt::errorCode() == 0 && TLI.TASKLOGID == run; TaskLogItem.next())
            items.push_back(TLI);
        for (const TaskLogItemBuffer& item : items) {
            LogStepRow s;
            s.TYPE = item.TYPE == TaskStep::Import ? "Import" : "CleanUp";
            switch (item.TYPE) {
                case TaskStep::Import:
                    s.ORDER = 1;
                    BAT = BatchBuffer{};
                    BAT.ID = item.BATCHID;
                    Batch.get(BatchBuffer::IDKEY);
                    // A procedure deleted since shows blank.
                    if (rt::errorCode() == 0) s.DESCRIPTION = BAT.DESCRIPTION;
                    break;
                case TaskStep::Duplicates:
                    s.ORDER = 2;
                    s.DESCRIPTION = "Merging Duplicate Persons";
                    break;
                case TaskStep::Purge:
                    s.ORDER = 3;
                    s.DESCRIPTION = "Purging messages";
                    break;
                case TaskStep::Count:
                    s.ORDER = 4;
                    s.DESCRIPTION = "Counting messages";
                    break;
                case TaskStep::Index:
                    s.ORDER = 5;
                    s.DESCRIPTION = "Word indexing";
                    break;
                default:
                    // A step of no known type: listed last, without a name.
                    s.TYPE = "";
                    s.ORDER = 6;
                    break;
            }
            s.DURATION =
                LogDuration(item.DATESTARTED, item.TIMESTARTED, item.DATEFINISHED, item.TIMEFINISHED);
            s.RESULT = resultText(item.RESULTCODE);
            s.TASKLOGID = item.TASKLOGID;
            s.BATCHID = item.BATCHID;
            s.DATESTARTED = item.DATESTARTED;
            s.TIMESTARTED = item.TIMESTARTED;
            colour(s, kCells, item.RESULTCODE == 2, deleteColour_);
            v_.steps.buf = s;
            v_.steps.add(rt::asc(&LogStepRow::ORDER), rt::asc(&LogStepRow::DATESTARTED),
                         rt::asc(&LogStepRow::TIMESTARTED));
        }
    }
    rt::DISPLAY(kLgSteps);
}

void LogWindow::taskChosen() {
    // The text is read from the control: bound to a variable, the drop list would take the first
    // row of that text for the one picked.
    v_.task = win_->prop(kLgTask, rt::prop::Value).text();
    const std::string text(v_.task.clipped());
    const long row = win_->prop(kLgTask, rt::prop::Selected).num();
    if (row >= 1 && static_cast<std::size_t>(row) <= v_.tasks.records() &&
        v_.tasks[static_cast<std::size_t>(row)].DESCRIPTION.clipped() == text) {
        pickedId_ = v_.tasks[static_cast<std::size_t>(row)].ID;
        pickedText_ = text;
    }
    std::uint32_t id = 0;
    bool found = false;
    if (pickedId_ != 0 && text == pickedText_) {
        // The row picked: its own task, whichever others share its description.
        if (pickedId_ == chosen_) return;
        id = pickedId_;
        found = true;
    } else {
        if (text == textAtEntry_) return;
        for (std::size_t i = 1; i <= v_.tasks.records(); ++i) {
            if (v_.tasks[i].DESCRIPTION.clipped() == text) {
                id = v_.tasks[i].ID;
                found = true;
                break;
            }
        }
    }
    textAtEntry_ = text;
    if (!found) {
        v_.task = "";
        win_->setProp(kLgTask, rt::prop::Value, "");
        textAtEntry_.clear();
        chosen_ = 0;
        rt::BEEP();
        rt::SELECT(kLgTask);
        return;
    }
    chosen_ = id;
    restartRuns();

    if (v_.runs.records() > 0) {
        groups(true);
    } else {
        groups(false);
        v_.steps.free();
        rt::DISPLAY(kLgSteps);
    }
    rt::SELECT(kLgRuns);
}

void LogWindow::layout() {
    const long width = win_->prop(0, rt::prop::Width).num();
    const long height = win_->prop(0, rt::prop::Height).num();
    const long lists = (height - 40) / 2;
    win_->setProp(kLgTaskGroup, rt::prop::Width, width - 8);
    win_->setProp(kLgRunGroup, rt::prop::Width, width - 8);
    win_->setProp(kLgRunGroup, rt::prop::Height, lists);
    win_->setProp(kLgRuns, rt::prop::Width, width - 20);
    win_->setProp(kLgRuns, rt::prop::Height, lists - 14);
    win_->setProp(kLgStepGroup, rt::prop::Ypos, 32 + lists);
    win_->setProp(kLgStepGroup, rt::prop::Width, width - 8);
    win_->setProp(kLgStepGroup, rt::prop::Height, height - 36 - lists);
    win_->setProp(kLgSteps, rt::prop::Ypos, 42 + lists);
    win_->setProp(kLgSteps, rt::prop::Width, width - 20);
    win_->setProp(kLgSteps, rt::prop::Height, height - 50 - lists);
}

void LogWindow::run() {
    OP_CLOSE(1, TABLE::Task, TABLE::Batch, TABLE::TaskLogItem, TABLE::TaskLog, TABLE::Control, TABLE::Forums,
             TABLE::TaskBatch, TABLE::BatchFile);
    rt::Str<20> label;
    SetDate(label, datePicture_);
    SetTime(label, timePicture_);
    Konfig(8, 25, deleteColour_);
    rt::Window win(ShowLogWindow(v_));
    win_ = &win;
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kSlot, true);
    ApplyListFont(win, kLgRuns);
    ApplyListFont(win, kLgSteps);
    const database_list_detail::DisplayFont entry = database_list_detail::displayFont(35);
    if (!entry.face.empty()) {
        win.setProp(kLgTask, rt::prop::FontName, entry.face);
        win.setProp(kLgTask, rt::prop::FontSize, entry.size);
    }
    loadTasks();
    win.setProp(kLgTask, rt::prop::Value, std::string(v_.task.clipped()));
    layout();
    restartRuns();
    groups(v_.runs.records() > 0);
    bool focused = false;

    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "ShowLog", "", "NotToolsGroup");
                rt::SELECT(kLgTask);
                break;
            case rt::event::NewSelection:
                if (field == kLgTask) {
                    const long row = win.prop(kLgTask, rt::prop::Selected).num();
                    if (row >= 1 && static_cast<std::size_t>(row) <= v_.tasks.records()) {
                        pickedId_ = v_.tasks[static_cast<std::size_t>(row)].ID;
                        pickedText_ =
                            std::string(v_.tasks[static_cast<std::size_t>(row)].DESCRIPTION.clipped());
                    }
                } else if (field == kLgRuns) {
                    loadSteps();
                }
                break;
            case rt::event::Accepted:
                if (field == kLgTask) taskChosen();
                break;
            case rt::event::GainFocus:
                if (focused) fillRuns();
                focused = true;
                break;
            case rt::event::Sized:
                layout();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                TmDestroy(rt::THREAD());
                qy::tables::storeWindowPlace(win, 2, kSlot);
                win.close();
                break;
        }
    }
    OP_CLOSE(0, TABLE::Task, TABLE::Batch, TABLE::TaskLogItem, TABLE::TaskLog, TABLE::Control, TABLE::Forums,
             TABLE::TaskBatch, TABLE::BatchFile);
    GlobalResponse = 2;
}

}  // namespace

void ShowLog() {
    LogWindow log;
    log.run();
}
