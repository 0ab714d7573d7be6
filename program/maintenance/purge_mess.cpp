// PurgeMess: the purge and count window of the active database, whose timer drives the engine's
// steps; in a scheduled run it goes on over the task's next databases in the same window.

#include <memory>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/purge_run.h"
#include "program/maintenance/purge_windows.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace {

using namespace qy::maintenance;

// Shows the purge or count window and drives the run from timer events, so the window can handle
// other events between slices. A PurgeRun does the work and reports through WindowView, while
// PurgeState carries what the event loop and its helpers share. An interactive run waits for the
// start button; a scheduled one begins at once, and at its end the task engine's answer decides
// whether the same window takes another database. A finished or aborted run leaves through a close
// event that commits open work, and exitPurge then closes the tables, frees the run and posts what
// has to follow.
constexpr std::uint8_t kSlot = 12;
constexpr std::uint8_t kForumWatch = 7, kMailWatch = 8;

// What the run shows, in the window while it is open.
class WindowView : public PurgeView {
  public:
    // Holds the window by reference, so the window has to outlive the view. The methods do nothing
    // while it is closed, so the run may report at any time.
    explicit WindowView(rt::Window& win) : win_(win) {}
    void caption(std::string_view text) override {
        if (win_.isOpen()) win_.setProp(kPurgeCaption, rt::prop::Text, text);
    }
    void newBar(long range) override {
        if (!win_.isOpen()) return;
        // A new bar for every step.
        win_.setProp(kPurgeProgress, rt::prop::RangeHigh, range);
        // Back to 0 before the bar is shown, so a step does not begin at the level the previous
        // one reached.
        win_.setProp(kPurgeProgress, rt::prop::Value, 0L);
        win_.setProp(kPurgeProgress, rt::prop::Hide, 0L);
    }
    void barValue(long value) override {
        if (win_.isOpen()) win_.setProp(kPurgeProgress, rt::prop::Value, value);
    }
    void counters(long c1, long c2, long c3) override {
        if (!win_.isOpen()) return;
        win_.setProp(kPurgeCounter1, rt::prop::Text, std::to_string(c1));
        win_.setProp(kPurgeCounter2, rt::prop::Text, std::to_string(c2));
        win_.setProp(kPurgeCounter3, rt::prop::Text, std::to_string(c3));
    }

  private:
    rt::Window& win_;
};

// One object serves the window for its whole life, even over several databases; run is replaced
// for each of them and is null after exitPurge. Timer events do work only while running is set,
// and ended stops the event loop.
struct PurgeState {
    // 1 purges, 2 counts.
    std::uint8_t mode = 1;
    bool scheduled = false;  // Mem.DoTask 2 when the window opened
    bool jobHeld = false;    // this window raised the open-job count
    bool reported = false;   // step 8 reported the step to the task engine
    // The reply of CleanUp, which exitPurge reads only when reported is set.
    std::uint8_t answer = 0;
    bool running = false;
    bool ended = false;
    bool focused = false;
    std::int32_t showTime = 0;
    std::unique_ptr<PurgeRun> run;
};

// Any task puts its description in the title, not only DoTask 2: counting with the description
// Nightly gives Scheduled Message Counting [Nightly].
std::string windowTitle(const PurgeState& s) {
    const bool count = s.mode == 2;
    if (Mem.DoTask != 0)
        return std::string(count ? " Scheduled Message Counting [" : " Scheduled Message Purging [") +
               std::string(Mem.Description.clipped()) + "]";
    return count ? " Message Counting " : " Message Purging ";
}

// Called at opening in a scheduled run and from the start button otherwise. jobHeld prevents a
// second raise and tells exitPurge that there is one to release.
void holdJob(PurgeState& s) {
    if (s.jobHeld) return;
    NextTask(12);
    s.jobHeld = true;
}

void stopwatch(PurgeState& s, std::uint8_t operation, std::int32_t* elapsed = nullptr) {
    // The watch is picked anew on each call, so Mem.ForumType has to be the same at the start
    // (operation 1) and the stop (operation 2) of a run.
    const std::uint8_t watch = Mem.ForumType == kMailDb ? kMailWatch : kForumWatch;
    const std::int32_t seconds = StartStop(operation, watch);
    if (elapsed) *elapsed = seconds;
    (void)s;
}

// InitPurge and, in scheduled mode, StartScheduledPurge.
void initPurge(PurgeState& s, rt::Window& win, WindowView& view) {
    s.run = std::make_unique<PurgeRun>(view, s.mode);
    s.run->open();
    s.run->runResult = 2;
    // Reset for each database: if the second one fails after the first was reported, exitPurge has
    // to take the branch for an unreported step.
    s.reported = false;
    win.setProp(0, rt::prop::Text, windowTitle(s));
    if (Mem.DoTask != 0) win.setProp(0, rt::prop::Topmost, 1L);
    if (s.scheduled) {
        win.setProp(kPurgeStart, rt::prop::Hide, 1L);
        win.setProp(kPurgeAbort, rt::prop::Hide, 0L);
        // A scheduled run has no start button to wait for, so it starts here; in an interactive
        // one startPressed does this later.
        s.run->start(true);
        s.running = true;
        win.setProp(0, rt::prop::Timer, g_purgeTimer);
        stopwatch(s, 1);
    }
}

// The posts of the window's end; GlobalResponse 2 in every case.
void exitPurge(PurgeState& s, rt::Window& win) {
    TmDestroy(rt::THREAD());
    // The tables are closed through the run, so this has to come before the reset. The run is null
    // when the window ends before initPurge.
    if (s.run) s.run->closeTables();
    s.run.reset();
    if (win.isOpen()) win.close();
    if (s.scheduled && Mem.DoTask == 2) {
        if (s.reported) {
            // Index, Duplicates and RunOver have an event each; for another answer the value is 0
            // and nothing is posted.
            const int event = s.answer == TaskStep::Index        ? EVENT::TaskIndex
                              : s.answer == TaskStep::Duplicates ? EVENT::TaskDuplicates
                              : s.answer == TaskStep::RunOver    ? EVENT::TasksDone
                                                                 : 0;
            if (event) rt::post(event, 0, 1);
        } else {
            // Reached when the step was not reported, as after a failure, an abort or a missing
            // directory; the task still gets an event.
            Mem.DoTask = 6;
            rt::post(EVENT::TaskCleanUpDone, 0, 1);
        }
    }
    // Only a job this window raised is released.
    if (s.jobHeld) NextTask(14);
    s.jobHeld = false;
    GlobalResponse = 2;
    // Ends the event loop in PurgeMess and keeps the call after it from running this a second
    // time.
    s.ended = true;
}

// Step 8: the end of a database's run.
void endOfRun(PurgeState& s, rt::Window& win, WindowView& view) {
    win.setProp(kPurgeProgress, rt::prop::Hide, 1L);
    std::int32_t elapsed = 0;
    stopwatch(s, 2, &elapsed);
    // A message box waits for an answer, which would hold up a scheduled run, so DoTask 2 gets
    // none.
    if (s.showTime == 1 && Mem.DoTask != 2) {
        rt::BEEP();
        rt::MESSAGE("The time for completion was: " + std::to_string(elapsed) + " seconds",
                    s.mode == 1 ? " Obsolete Message Purging " : " Count Messages ", rt::icon::Asterisk);
    }
    if (Mem.DoTask == 0) {
        const char* browse = Mem.ForumType == kMailDb ? "BrowseMail" : "BrowseMsgNmbr";
        if (const long thread = TmGetId(browse, "", "NotToolsGroup"))
            rt::post(EVENT::DatabaseChanged, 0, static_cast<int>(thread));
    }
    if (s.scheduled && Mem.DoTask == 2) {
        s.answer = CleanUp(4, s.run->runResult, elapsed, s.mode == 1 ? TaskStep::Purge : TaskStep::Count,
                           Mem.ForumNumber);
        s.reported = true;
        // The old run closes its tables and is freed before initPurge opens those of the next
        // database. The early return leaves the timer on, so the next tick begins there.
        if (s.answer == TaskStep::Purge || s.answer == TaskStep::Count) {
            // NextPurgeDatabase: the engine's next database, in this window.
            s.run->closeTables();
            s.run.reset();
            SemaFore(221);
            initPurge(s, win, view);
            return;
        }
    }
    // The ticks are stopped first; the posted close event then leads to closing() in PurgeMess.
    s.running = false;
    win.setProp(0, rt::prop::Timer, 0L);
    rt::post(rt::event::CloseWindow);
}

void startPressed(PurgeState& s, rt::Window& win) {
    win.setProp(kPurgeStart, rt::prop::Disable, 1L);
    if (s.mode == 1) {
        // This branch purges nothing: once confirmed, it closes the tables and leaves the whole
        // database to the DeleteDatabase event.
        if (Mem.ForumCheck == 2) {
            const int answer = rt::MESSAGE(
                "Do you really want to delete all messages in this database? If you do, the entire "
                "database directory will be removed.",
                " Database marked for deletion!", rt::icon::Exclamation, rt::button::Ok | rt::button::Cancel,
                rt::button::Cancel);
            if (answer != rt::button::Ok) return;
            s.run->closeTables();
            rt::post(EVENT::DeleteDatabase, 0, 1);
            rt::post(rt::event::CloseWindow);
            return;
        }
        // Both options are handed over before start(); agedFindStep later works out its cutoff
        // from weeks.
        s.run->agedOption = win.prop(kPurgeAged, rt::prop::Value).num() == 1;
        s.run->weeks = static_cast<std::uint16_t>(win.prop(kPurgeWeeks, rt::prop::Value).num());
        win.setProp(0, rt::prop::Text, " Purging Messages .. Please Wait!");
    } else {
        win.setProp(0, rt::prop::Text, " Counting Messages .. Please Wait!");
    }
    s.run->start(false);
    s.running = true;
    win.setProp(0, rt::prop::Timer, g_purgeTimer);
    holdJob(s);
    win.setProp(kPurgeStart, rt::prop::Hide, 1L);
    win.setProp(kPurgeAbort, rt::prop::Hide, 0L);
    stopwatch(s, 1);
}

void agedToggled(rt::Window& win, long readOnlyColor) {
    const bool on = win.prop(kPurgeAged, rt::prop::Value).num() == 1;
    // Zero weeks would put the cutoff of agedFindStep at today, making a thread aged even if its
    // last message came today. 999 weeks puts it 6993 days back until the user enters another
    // number.
    if (on && win.prop(kPurgeWeeks, rt::prop::Value).num() == 0)
        win.setProp(kPurgeWeeks, rt::prop::Value, 999L);
    if (!on) win.setProp(kPurgeWeeks, rt::prop::Value, 0L);
    win.setProp(kPurgeWeeks, rt::prop::Disable, on ? 0L : 1L);
    win.setProp(kPurgeWeeks, rt::prop::Color,
                on ? win.prop(kPurgeNormalColor, rt::prop::Color).num() : readOnlyColor);
}

}  // namespace

void PurgeMess() {
    PurgeState s;
    // Remembered from the opening; exitPurge tests the current Mem.DoTask as well before it posts
    // anything for the task.
    s.scheduled = Mem.DoTask == 2;
    if (s.scheduled) holdJob(s);
    s.mode = GlobalRequest == 2 ? 2 : 1;
    // The request is used up here, so it does not carry over to the next window.
    GlobalRequest = 0;

    PurgeLook look;
    look.count = s.mode == 2;
    look.mail = Mem.ForumType == kMailDb;
    std::int32_t size = 0;
    rt::Str<40> face;
    Konfig(8, 35, size, face);
    look.counterFace = std::string(face.clipped());
    look.counterSize = size;
    std::int32_t color = 0;
    Konfig(8, 23, color);
    look.readOnlyColor = color;
    Konfig(8, 32, s.showTime);

    rt::Window win(PurgeMessWindow(look));
    WindowView view(win);
    // A database whose directory is gone cannot be opened: the step fails instead of the program.
    if (!ExistPath(2, TABLE::MsgNmbr, 1, "")) {
        // There is neither a run nor an open window yet; exitPurge allows for both.
        exitPurge(s, win);
        return;
    }
    win.open();
    if (!s.scheduled) qy::tables::fetchWindowPlace(win, 1, kSlot, true);
    initPurge(s, win, view);
    TmCreate(rt::THREAD(), static_cast<long>(win.id()), "PurgeMess", "", "NotToolsGroup");
    rt::SELECT(kPurgeStart);
    // The work of the last slices is committed before the run goes. The window place can be stored
    // only while the window is open, and exitPurge comes last because it frees the run and closes
    // the window.
    const auto closing = [&] {
        if (s.run) {
            s.run->purgeStep = 0;
            s.run->commitPurge();
        }
        if (!s.scheduled && win.isOpen()) qy::tables::storeWindowPlace(win, 1, kSlot);
        win.setProp(0, rt::prop::Timer, 0L);
        if (Mem.DoTask != 2) rt::post(EVENT::DatabaseChanged, 0, 1);
        exitPurge(s, win);
    };
    while (!s.ended && win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Timer:
                // A tick may still arrive after the run has stopped or been freed.
                if (!s.running || !s.run) break;
                switch (s.run->step()) {
                    case PurgeResult::More:
                        break;
                    case PurgeResult::Finished:
                        endOfRun(s, win, view);
                        break;
                    case PurgeResult::Failed:
                        // What was committed stays; the window ends without its close posts.
                        s.running = false;
                        exitPurge(s, win);
                        break;
                }
                break;
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kPurgeStart:
                        startPressed(s, win);
                        break;
                    case kPurgeAbort:
                        // Abort only stops the work; the commit follows in closing() when the
                        // posted event arrives.
                        if (s.run) s.run->purgeStep = 0;
                        s.running = false;
                        win.setProp(0, rt::prop::Timer, 0L);
                        rt::post(rt::event::CloseWindow);
                        break;
                    case kPurgeAged:
                        agedToggled(win, look.readOnlyColor);
                        break;
                }
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::GainFocus:
                if (Mem.DoTask != 0) break;
                // The first focus comes with the opening and needs no redraw; later ones ask for
                // it through Refocus.
                if (s.focused) rt::post(EVENT::Refocus);
                s.focused = true;
                break;
            case EVENT::Refocus:
                rt::DISPLAY();
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                closing();
                break;
        }
    }
    // Covers a loop that accept() ended without a close event. The run reports through view, and s
    // is destroyed after view and win, so the run has to be freed here.
    if (!s.ended) exitPurge(s, win);
}
