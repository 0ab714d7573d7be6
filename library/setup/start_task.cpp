// StartTask, the countdown window: it shows the due task, counts a minute down and starts the run,
// unless the user postpones, skips, deactivates or aborts it.

#include <string>

#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace {

using namespace qy::setup;
namespace dl = database_list_detail;

constexpr std::uint8_t kSlot = 9;
constexpr long kDay = 8'640'000;    // hundredths of a day
constexpr long kCountdown = 6'000;  // one minute
constexpr long kHour = 360'000;
constexpr long kTick = 10;  // a tenth of a second: the title counts whole seconds
constexpr std::uint8_t kTasksDeactivated = 48;

constexpr const char* kInstructions =
    "It is time to start task processing! \r\nYou cannot do other work in Quillery during task "
    "processing. If you do not want to run the task now, select an appropriate option and click on "
    "the OK button. \r\n\r\nOtherwise task processing will commence within a minute with the task "
    "below and all open windows will close.";

// The clock as elapsed hundredths (date and time together), so that a countdown runs on across
// midnight.
long instant() { return rt::TODAY() * kDay + rt::CLOCK(); }

class Countdown {
  public:
    void run();

  private:
    enum State { kNothing = 0, kCounting = 1, kStarting = 2 };

    void open();
    void tick();
    void countTitle() {
        rt::setProp(0, rt::prop::Text,
                    " Task processing starts in " + rt::FORMAT(seconds_, "@n02") + " seconds");
    }
    void startRun() {
        Mem.DoTask = 2;
        rt::setProp(0, rt::prop::Text, " Task processing starting up!");
        state_ = kStarting;
        result_ = 1;
    }
    void postpone();
    void optionChanged();
    void ok();
    void skip();
    void deactivate();
    void finish() {
        win_->setProp(0, rt::prop::Timer, 0);
        rt::post(rt::event::CloseWindow);
    }
    void close();

    CountdownVars v_;
    TaskBuffer task_{};
    rt::Window* win_ = nullptr;
    long deadline_ = 0;
    long seconds_ = 0;
    State state_ = kNothing;
    std::uint8_t result_ = 2;
    bool closed_ = false;
};

void Countdown::open() {
    if (FindDueTask(task_)) {
        v_.rows.buf = DueTaskRow{};
        v_.rows.buf.DESCRIPTION = task_.DESCRIPTION;
        if (task_.RUNNOWDATE != 0 && task_.RUNNOWTIME != 0) {
            v_.rows.buf.NEXTDATE = static_cast<std::int32_t>(rt::TODAY());
            v_.rows.buf.NEXTTIME = static_cast<std::int32_t>(rt::CLOCK());
        } else {
            v_.rows.buf.NEXTDATE = task_.RUNNEXTDATE;
            v_.rows.buf.NEXTTIME = task_.RUNNEXTTIME;
        }
        v_.rows.buf.ID = task_.ID;
        v_.rows.add();
        win_->setProp(0, rt::prop::Timer, kTick);
        state_ = kCounting;
    }
    deadline_ = instant() + kCountdown;
    seconds_ = (deadline_ - instant()) / 100;
    countTitle();
    const dl::DisplayFont listFont = dl::displayFont(33);
    if (!listFont.face.empty()) {
        win_->setProp(kCdList, rt::prop::FontName, listFont.face);
        win_->setProp(kCdList, rt::prop::FontSize, listFont.size);
    }
    if (const long readOnly = dl::displayColor(23); readOnly > 0)
        win_->setProp(kCdInstr, rt::prop::Color, readOnly);
}

void Countdown::tick() {
    if (state_ == kStarting) {
        NextTask(15, task_);
        result_ = 1;
        finish();
        return;
    }
    if (state_ != kCounting) return;
    const long now = instant();
    if (v_.hours == 0) {
        const long left = (deadline_ - now) / 100;
        if (left != seconds_) {
            seconds_ = left < 0 ? 0 : left;
            if (seconds_ % 5 == 0) countTitle();
        }
    }
    if (now < deadline_) return;
    if (v_.option != CountdownOption::RunNow || NextTask(13)) {
        result_ = 2;
        finish();
        return;
    }
    startRun();
}

// The postponement instant is the clock plus the hours, carried into the next day past midnight.
void Countdown::postpone() {
    long date = rt::TODAY();
    long time = rt::CLOCK() + v_.hours * kHour;
    if (time > kDay) {
        time -= kDay;
        ++date;
    }
    TaskPostponeDate = static_cast<std::int32_t>(date);
    TaskPostponeTime = static_cast<std::int32_t>(time);
    rt::setProp(0, rt::prop::Text, " Task processing postponed " + std::to_string(v_.hours) + " hour(s)");
}

void Countdown::optionChanged() {
    if (v_.option == CountdownOption::Postpone) {
        rt::UNHIDE(kCdHours, kCdHoursLabel);
        v_.hours = 1;
        postpone();
        rt::DISPLAY(kCdHours);
        rt::SELECT(kCdHours);
        return;
    }
    v_.hours = 0;
    rt::HIDE(kCdHours, kCdHoursLabel);
    TaskPostponeDate = 1;
    TaskPostponeTime = 1;
}

void Countdown::skip() {
    OP_CLOSE(1, TABLE::Task);
    if (task_.RUNNOWDATE != 0 && task_.RUNNOWTIME != 0) {
        TAS = task_;
        if (HoldRec(Task, TaskBuffer::IDKEY, 1, {})) {
            TAS.RUNNOWDATE = 0;
            TAS.RUNNOWTIME = 0;
            if (TAS.RUNNEXTDATE == 0) {
                TAS.RUNNEXTTIME = 0;
                TAS.ACTIVE = 0;
            }
            UppDat(Task, 2, 7);
        }
    } else {
        PlanNextRun(task_);
    }
    OP_CLOSE(0, TABLE::Task);
}

void Countdown::deactivate() {
    OP_CLOSE(1, TABLE::Task);
    TAS = task_;
    if (HoldRec(Task, TaskBuffer::IDKEY, 1, {})) {
        TAS.ACTIVE = 0;
        UppDat(Task, 2, 7);
    }
    OP_CLOSE(0, TABLE::Task);
}

void Countdown::ok() {
    if (state_ == kStarting) return;  // the run starts at the next tick
    switch (v_.option) {
        case CountdownOption::RunNow:
            if (!NextTask(13)) {
                startRun();
                return;
            }
            rt::MESSAGE("Another Task is already active!", " Task Start Error ", rt::icon::Exclamation);
            break;
        case CountdownOption::Skip:
            skip();
            break;
        case CountdownOption::Deactivate:
            deactivate();
            break;
        case CountdownOption::DeactivateAll: {
            std::int32_t on = 1;
            Konfig(7, kTasksDeactivated, on);
            // Saved at once: the choice must survive the next start.
            Konfig(9);
            break;
        }
        default:
            break;
    }
    result_ = 2;
    finish();
}

void Countdown::close() {
    if (closed_) return;
    closed_ = true;
    TmDestroy(rt::THREAD());
    if (result_ == 2) {
        rt::post(EVENT::ToolClosed, 0, 1);
        Mem.DoTask = 0;
    }
    win_->setProp(0, rt::prop::Timer, 0);
    qy::tables::storeWindowPlace(*win_, 2, kSlot);
    win_->close();
    GlobalResponse = result_;
}

void Countdown::run() {
    v_.instructions = kInstructions;
    rt::Window win(StartTaskWindow(v_));
    win_ = &win;
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kSlot, false);
    open();
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "StartTask", "", "NotToolsGroup");
                if (state_ == kNothing) rt::post(rt::event::CloseWindow);
                break;
            case rt::event::Timer:
                tick();
                break;
            case rt::event::Accepted:
            case rt::event::NewSelection:
                switch (rt::FIELD()) {
                    case kCdOptions:
                        optionChanged();
                        break;
                    case kCdHours:
                        if (v_.option == CountdownOption::Postpone) {
                            if (v_.hours < 1) v_.hours = 1;
                            if (v_.hours > 24) v_.hours = 24;
                            postpone();
                        }
                        break;
                    case kCdOk:
                        if (rt::EVENT() == rt::event::Accepted) ok();
                        break;
                    case kCdAbort:
                        if (rt::EVENT() == rt::event::Accepted) {
                            TaskPostponeDate = 1;
                            TaskPostponeTime = 1;
                            result_ = 2;
                            finish();
                        }
                        break;
                }
                break;
            case EVENT::BringToFront:
                win.setProp(0, rt::prop::Iconize, 0);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                close();
                break;
            default:
                break;
        }
    }
}

}  // namespace

void StartTask() {
    Countdown countdown;
    countdown.run();
}
