// Duplicates: "Duplicate Merging", the window that runs duplicate merging over the active
// database from its timer, interactively or as a scheduled clean-up step.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/maintenance/duplicates_run.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance {

namespace {

constexpr std::uint8_t kWindowSlot = 11;
// This and the next two constants share the value 6 but go to different calls, so each can change
// without the others.
constexpr std::uint8_t kStopwatch = 6;
constexpr std::uint8_t kDuplicatesStep = 6;
constexpr std::uint8_t kAnotherDatabase = 6;

std::int32_t displayItem(std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(8, item, value);
    return value;
}

// The set of tables depends on the type, so closeTables has to be given the type that was opened
// here.
void openTables(std::uint8_t type) {
    if (type == 2) {
        OP_CLOSE(1, TABLE::Mail, TABLE::Person, TABLE::PLINK, TABLE::Forums);
    } else {
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Person, TABLE::PLINK, TABLE::Forums, TABLE::Threads,
                 TABLE::Sections);
    }
}
void closeTables(std::uint8_t type) {
    if (type == 2) {
        OP_CLOSE(0, TABLE::Mail, TABLE::Person, TABLE::PLINK, TABLE::Forums);
    } else {
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Person, TABLE::PLINK, TABLE::Forums, TABLE::Threads,
                 TABLE::Sections);
    }
}

// State that the event loop and the helpers share. The window is held by reference and has to
// outlive this object, which is why Duplicates declares it first.
struct DuplicatesWin {
    explicit DuplicatesWin(rt::Window& w) : win(w) {}
    rt::Window& win;
    DuplicatesRun run;
    std::uint8_t type = 0;
    bool scheduled = false;
    bool jobRaised = false;  // only the job this window raised is lowered again
    bool reported = false;   // the step went to the clean-up engine
    // Stays 0 until the clean-up engine has answered; the end of Duplicates chooses the event to
    // post by it.
    std::uint8_t answer = 0;
    std::int32_t elapsed = 0;
    long shownProgress = -1;
};

void showTexts(DuplicatesWin& d) {
    const PersonWords& w = personWords(d.type);
    const std::string name = rt::CLIP(Mem.Description.view());
    d.win.setProp(0, rt::prop::Text,
                  (d.scheduled ? " Scheduled Duplicate Merging [" : " Duplicate Merging [") + name + "]");
    d.win.setProp(0, rt::prop::Help, w.help);
    d.win.setProp(kDupGroup, rt::prop::Text, w.group);
    d.win.setProp(kDupExistingPrompt, rt::prop::Text, w.existing);
    d.win.setProp(kDupRemovedPrompt, rt::prop::Text, w.removed);
    d.win.setProp(kDupMergedPrompt, rt::prop::Text, w.merged);
    d.win.setProp(kDupRemainingPrompt, rt::prop::Text, w.remaining);
}

void showCounters(DuplicatesWin& d) {
    d.win.setProp(kDupExisting, rt::prop::Text, std::to_string(d.run.existing));
    d.win.setProp(kDupRemoved, rt::prop::Text, std::to_string(d.run.removed));
    d.win.setProp(kDupMerged, rt::prop::Text, std::to_string(d.run.merged));
    d.win.setProp(kDupRemaining, rt::prop::Text, std::to_string(d.run.remaining()));
    d.win.setProp(kDupCaption, rt::prop::Text, d.run.caption());
}

// The bar is made anew for each step and redrawn about a hundred times in it.
void showProgress(DuplicatesWin& d, bool newStep) {
    // The range is scaled to fit 16 bits. The same divisor is applied to the value below, so that
    // value and range stay in proportion.
    std::int32_t divisor = 1;
    std::int16_t scaled = 0;
    CalcMax(static_cast<double>(d.run.progressTotal), divisor, scaled);
    if (newStep) {
        d.win.setProp(kDupProgress, rt::prop::RangeLow, 0);
        // A step with nothing to do still gets a range of 1, so the bar never has an empty range.
        d.win.setProp(kDupProgress, rt::prop::RangeHigh, scaled > 0 ? scaled : 1);
        d.win.setProp(kDupProgress, rt::prop::Value, 0);
        d.win.setProp(kDupProgress, rt::prop::Hide, 0);
        d.shownProgress = 0;
        return;
    }
    // With a total of 25000 the bar moves after every 250 records. With a total of 40 the division
    // gives 0, and the minimum of 1 takes its place.
    const long hundredth = d.run.progressTotal / 100 > 0 ? d.run.progressTotal / 100 : 1;
    if (d.run.progress - d.shownProgress < hundredth) return;
    d.shownProgress = d.run.progress;
    d.win.setProp(kDupProgress, rt::prop::Value, d.run.progress / divisor);
}

// Does not close the window itself: it posts MenuAction, and that branch of the event loop commits
// and closes. With stepCode at 0, a timer event that is still waiting does nothing in tick.
void stop(DuplicatesWin& d) {
    d.run.stepCode = 0;
    d.win.setProp(0, rt::prop::Timer, 0);
    rt::post(EVENT::MenuAction);
}

// Start: the run over the active database. False when its Forums row is gone.
bool startRun(DuplicatesWin& d) {
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() != 0) return false;
    // These inputs are set before start(), which resets the counters and queues but leaves them as
    // they are.
    d.run.databaseType = d.type;
    d.run.database = Mem.ForumNumber;
    d.run.owner = FOR.PERSONID;
    d.run.slice = SpeedVal(3, 26);
    // A slice of zero or less falls back to 50 units of work per tick.
    if (d.run.slice <= 0) d.run.slice = 50;
    d.run.dataDirectory = Mem.FileDir.str();
    d.run.start();
    showCounters(d);
    showProgress(d, true);
    StartStop(1, kStopwatch);
    d.win.setProp(kDupStart, rt::prop::Hide, 1);
    d.win.setProp(kDupAbort, rt::prop::Hide, 0);
    d.win.setProp(0, rt::prop::Timer, 100);
    // startRun runs again for each further database, and a scheduled window has raised the job
    // before the first one. The flag keeps it to one raise, matched by the one NextTask(14) at the
    // end.
    if (!d.jobRaised) {
        NextTask(12);
        d.jobRaised = true;
    }
    return true;
}

// Step 7: the end of the run, and in a scheduled run the next database when the engine asks.
void finish(DuplicatesWin& d) {
    d.elapsed = StartStop(2, kStopwatch);
    showCounters(d);
    // Left out in a scheduled run, where the message would hold up the next database until
    // somebody answered it.
    if (displayItem(32) == 1 && Mem.DoTask != 2) {
        rt::BEEP(rt::beep::Asterisk);
        rt::MESSAGE("The time for completion was: " + std::to_string(d.elapsed) + " seconds",
                    " Duplicate Elimination ", rt::icon::Asterisk);
    }
    if (d.scheduled) {
        d.answer = CleanUp(4, d.run.result, d.elapsed, kDuplicatesStep, Mem.ForumNumber);
        d.reported = true;
    }
    if (d.answer == kAnotherDatabase) {
        // The old set is closed while d.type still names it. Only then is the type of the new
        // database taken over and its tables opened.
        closeTables(d.type);
        SemaFore(221);
        d.type = Mem.ForumType;
        openTables(d.type);
        showTexts(d);
        // The new database has not been reported yet. If its run cannot start or is broken off,
        // the end of Duplicates then takes the path for an unreported step.
        d.reported = false;
        d.answer = 0;
        if (startRun(d)) return;
    }
    stop(d);
}

void tick(DuplicatesWin& d) {
    // The last step only sets this code, so its counters and caption are shown in one tick and the
    // closing work follows in the next.
    if (d.run.stepCode == DuplicatesRun::kFinished) return finish(d);
    if (d.run.stepCode == 0) return;
    // Kept so that a change of step can be seen after the slice; the bar then gets a new range.
    const std::uint8_t before = d.run.stepCode;
    switch (d.run.step()) {
        case DuplicatesTick::Failed:
            stop(d);
            return;
        case DuplicatesTick::Done:
        case DuplicatesTick::More:
            break;
    }
    showCounters(d);
    showProgress(d, d.run.stepCode != before);
    if (!d.win.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
}

void abort(DuplicatesWin& d) {
    // Steps that only read end without a question, and "No" is the default answer. After "Yes" the
    // open transaction is committed while closing, so the changes made so far remain.
    if (d.run.writing()) {
        const int answer = rt::MESSAGE(
            "Stopping at this stage will cause message counts \r\nto be incorrect.\r\nIf you do quit, please "
            "run the Count Messages process to correct the numbers! Are you sure you want to quit?",
            "Duplicate Person elimination interrupted", rt::icon::Question, rt::button::Yes | rt::button::No,
            rt::button::No);
        if (answer != rt::button::Yes) return;
    }
    stop(d);
}

}  // namespace

}  // namespace qy::maintenance

// Runs the whole life of the window on one thread. Each timer event does one slice, so the window
// still answers between slices. Every way out goes through MenuAction, and only after the loop are
// the tables closed and the clean-up engine told how to go on.
void Duplicates() {
    using namespace qy::maintenance;
    rt::Window win(DuplicatesWindow());
    DuplicatesWin d(win);
    d.type = Mem.ForumType;
    d.scheduled = Mem.DoTask == 2;
    // The tables have to be open before the first count of persons is read below.
    openTables(d.type);
    win.open();
    win.setProp(0, rt::prop::Timer, 0);
    showTexts(d);
    // A scheduled window stays on top and neither reads nor stores its place, so it leaves the
    // place of the interactive window alone.
    if (d.scheduled) {
        win.setProp(0, rt::prop::Topmost, 1);
    } else {
        qy::tables::fetchWindowPlace(win, 1, kWindowSlot, false);
    }
    std::int32_t colour = 0;
    Konfig(8, 23, colour);
    for (int feq : {kDupExisting, kDupRemoved, kDupMerged, kDupRemaining})
        if (colour > 0) win.setProp(feq, rt::prop::Color, colour);
    applyFont(win, 35, {kDupExisting, kDupRemoved, kDupMerged, kDupRemaining});
    d.run.existing = Person.records();
    showCounters(d);
    if (d.scheduled) {
        NextTask(12);
        d.jobRaised = true;
        // The close posted by stop waits in the queue until the event loop below takes it.
        if (!startRun(d)) stop(d);
    }

    // MenuAction can arrive more than once, for example after Abort followed by a close. The flag
    // lets the closing work run once and refuses a new start after it.
    bool closing = false;
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "Duplicates", "", "NotToolsGroup");
                break;
            case rt::event::Timer:
                tick(d);
                break;
            case rt::event::Accepted:
                if (rt::FIELD() == kDupStart && d.run.stepCode == 0 && !closing) {
                    if (!startRun(d)) stop(d);
                } else if (rt::FIELD() == kDupAbort) {
                    abort(d);
                }
                break;
            case rt::event::GainFocus:
            case EVENT::Refocus:
                if (!win.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                stop(d);
                break;
            case EVENT::MenuAction:
                if (closing) break;
                closing = true;
                d.run.stepCode = 0;
                // Commits what the last slices wrote while the tables are still open.
                d.run.commitOpen();
                if (!d.scheduled) qy::tables::storeWindowPlace(win, 1, kWindowSlot);
                win.setProp(0, rt::prop::Timer, 0);
                win.close();
                break;
        }
    }
    TmDestroy(rt::THREAD());
    closeTables(d.type);
    if (d.scheduled) {
        // A reported step goes on with the event that fits the engine's answer. After a failure or
        // an abort nothing was reported, so the engine is told through TaskCleanUpDone instead.
        if (d.reported) {
            if (d.answer == TaskStep::RunOver) {
                rt::post(EVENT::TasksDone, 0, 1);
            } else if (d.answer == TaskStep::Purge || d.answer == TaskStep::Index ||
                       d.answer == TaskStep::Count) {
                rt::post(TaskStepEvent(d.answer), 0, 1);
            }
        } else {
            Mem.DoTask = 6;
            rt::post(EVENT::TaskCleanUpDone, 0, 1);
        }
    }
    if (d.jobRaised) NextTask(14);
}
