// Main: the application frame, thread 1. The hub of the program: every tool window starts from
// it, every window reports database changes and scheduled-run steps back to it by posted events,
// and it forwards its navigation buttons to the window the user works in.

#include <string>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "program/frame/actions.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "program/frame/frame_private.h"
#include "program/frame/startup.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {

// Runs the program's main event loop on one FrameState that lives in Main and is passed by
// reference to the helpers. Main opens the window, then gives each event first to FrameEvent and
// after that to the two command handlers. Work that must wait for other windows is done by posting
// an event back to the frame and trying again, instead of blocking. Most changes of database end
// in CheckActiveDatabase, which brings title, menus and message browse in line with the globals in
// Mem. Leaving the loop leads to CloseFrame, which stores the window place.
constexpr int kFrameSlot = 2;

// Turns Konfig's output argument into a return value. It starts at zero, so a setting that the
// call leaves unwritten reads as 0.
std::int32_t konfig(std::uint8_t operation, std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(operation, item, value);
    return value;
}
std::int32_t generalItem(std::uint8_t item) { return konfig(3, item); }
std::int32_t displayItem(std::uint8_t item) { return konfig(8, item); }

// Runs once when the frame opens and again on each timer event. The formats come from FrameState,
// so a tick needs no settings lookup. A format number without a case leaves its pointer null and
// its zone as it was: 10 shows the date with "@D10-", while 5 writes nothing.
void UpdateClockZones(const FrameState& s) {
    const char* date = nullptr;
    switch (s.dateFormat) {
        case 2:
            date = "@D2-";
            break;
        case 6:
            date = "@D6-";
            break;
        case 10:
            date = "@D10-";
            break;
        case 17:
            date = "@D17-";
            break;
    }
    if (date) rt::setProp(s.window, 0, rt::prop::StatusText, rt::FORMAT(rt::TODAY(), date), kZoneDate);
    const char* time = nullptr;
    switch (s.timeFormat) {
        case 1:
            time = "@T1";
            break;
        case 3:
            time = "@T3";
            break;
        case 7:
            time = "@T7";
            break;
    }
    if (time) rt::setProp(s.window, 0, rt::prop::StatusText, rt::FORMAT(rt::CLOCK(), time), kZoneTime);
}

// Needs s.window, so it can run only after OpenFrame has stored the window's id. The buttons get a
// message and a tip but no text, as they show only an icon.
void SetPersonMenuTexts(const FrameState& s) {
    struct Texts {
        const char* menu;
        const char* browse;
        const char* browseMsg;
        const char* merge;
        const char* mergeMsg;
        const char* personsMsg;
        const char* personsTip;
        const char* mergeButtonMsg;
        const char* mergeButtonTip;
    };
    static constexpr Texts kForum{"Forum Mem&bers",
                                  "&Browse Forum Members",
                                  "Show Forum Members browse list",
                                  "&Merge Duplicate Forum Members",
                                  "Show Merge Duplicate Forum Members starting window",
                                  "Show Forum members browse list",
                                  "Browse Forum members",
                                  "Merge duplicate Forum members",
                                  "Merge duplicate Forum members"};
    static constexpr Texts kMail{"Mail &Partners",
                                 "&Browse Mail Partners",
                                 "Show mail partners browse list",
                                 "&Merge Duplicate Mail Partners",
                                 "Show Merge Duplicate Mail Partners starting window",
                                 "Show mail partners browse list",
                                 "Browse mail partners",
                                 "Merge duplicate mail partners",
                                 "Merge duplicate mail partners"};
    static constexpr Texts kNews{"Newsgroup &Participants",
                                 "&Browse Newsgroup Participants",
                                 "Show Newsgroup Participants browse list",
                                 "&Merge Duplicate Newsgroup Participants",
                                 "Show Merge Duplicate Newsgroup Participants starting window",
                                 "Show Newsgroup participants browse list",
                                 "Browse Newsgroup participants",
                                 "Merge duplicate Newsgroup participants",
                                 "Merge duplicate Newsgroup participants"};
    // Type 2, for example, picks the mail texts, and the menu becomes "Mail &Partners".
    const Texts* t = Mem.ForumType == 1   ? &kForum
                     : Mem.ForumType == 2 ? &kMail
                     : Mem.ForumType == 3 ? &kNews
                                          : nullptr;
    // For another type the labels stay as they are: those of the database before, or the
    // placeholder if there was none.
    if (!t) return;
    const rt::WindowId w = s.window;
    rt::setProp(w, kPersonsMenu, rt::prop::Text, t->menu);
    rt::setProp(w, kBrowsePersons, rt::prop::Text, t->browse);
    rt::setProp(w, kBrowsePersons, rt::prop::Msg, t->browseMsg);
    rt::setProp(w, kMergePersons, rt::prop::Text, t->merge);
    rt::setProp(w, kMergePersons, rt::prop::Msg, t->mergeMsg);
    rt::setProp(w, kPersonsButton, rt::prop::Msg, t->personsMsg);
    rt::setProp(w, kPersonsButton, rt::prop::Tip, t->personsTip);
    rt::setProp(w, kMergePersonsButton, rt::prop::Msg, t->mergeButtonMsg);
    rt::setProp(w, kMergePersonsButton, rt::prop::Tip, t->mergeButtonTip);
}

// The order matters: the window must be open before its size can be read, and the clock formats
// must be loaded before the zones are first drawn. The database check comes late because it
// retitles the window and switches its menus.
void OpenFrame(FrameState& s, rt::Window& win) {
    const std::int32_t maximiseSetting = displayItem(42);
    win.open();
    // The helpers reach the window through this id, so it is set before any of them is called.
    s.window = win.id();
    s.opened = 1;
    rt::setProp(rt::kSystem, 0, rt::prop::Icon, "~AASYSTEM.ICO");
    const long width = win.prop(0, rt::prop::Width).num();
    const long height = win.prop(0, rt::prop::Height).num();
    // One large side is enough: 450 by 200 gives 1, 449 by 259 gives 0.
    Mem.ScrRes = (width >= 450 || height >= 260) ? 1 : 0;
    if (maximiseSetting != 0) {
        WindowPosition at;
        WindowPos(3, kFrameSlot, at);
        // The window is described as maximised, so that state is dropped before the stored
        // position and size are applied.
        win.setProp(0, rt::prop::Maximize, 0);
        win.setProp(0, rt::prop::Xpos, at.left);
        win.setProp(0, rt::prop::Ypos, at.top);
        win.setProp(0, rt::prop::Width, at.width);
        win.setProp(0, rt::prop::Height, at.height);
    }
    const std::int32_t tipSetting = generalItem(2);
    // Only 1 and 2 change the tips; any other value leaves the runtime's setting alone.
    if (tipSetting == 1) rt::setProp(rt::kSystem, 0, rt::prop::Tips, 1);
    if (tipSetting == 2) rt::setProp(rt::kSystem, 0, rt::prop::Tips, 0);
    s.dateFormat = generalItem(10);
    s.timeFormat = generalItem(13);
    UpdateClockZones(s);
    win.setProp(0, rt::prop::Timer, 100);
    CheckActiveDatabase(s);
    // Gives back a hold on the task engine only now that the window, menus and database are
    // settled.
    NextTask(14);
    SemaFore(206);  // the due check of scheduled tasks becomes the idle procedure
}

// Undoes OpenFrame. Position and size have to be read while the window is still open, so closing
// it comes last, after the timer and the idle procedure have been stopped. The opened flag keeps
// the window calls away from a window that never opened.
void CloseFrame(FrameState& s, rt::Window& win) {
    if (s.opened) win.setProp(0, rt::prop::Timer, 0);
    OP_CLOSE(0, TABLE::Forums);
    // A minimised frame has no useful place to remember, so the one stored earlier is kept.
    if (s.opened && !win.prop(0, rt::prop::Iconize).on()) {
        WindowPosition at;
        at.left = static_cast<std::int16_t>(win.prop(0, rt::prop::Xpos).num());
        at.top = static_cast<std::int16_t>(win.prop(0, rt::prop::Ypos).num());
        at.width = static_cast<std::int16_t>(win.prop(0, rt::prop::Width).num());
        at.height = static_cast<std::int16_t>(win.prop(0, rt::prop::Height).num());
        WindowPos(2, kFrameSlot, at);
    }
    WindowPos(4);
    WindowPos2(4);
    ListCol(4);
    rt::clearIdle();
    if (s.opened) win.close();
}

// Main calls this for both closing events and then continues its loop, so a refused event does not
// reach the command handlers.
void ExitNotAllowed() {
    rt::MESSAGE("You May NOT Exit until Indexing Is Done.|This is to Avoid Corruption.", "Exit Not Allowed",
                rt::icon::Exclamation);
}

// The task-step events: the step's action runs once its database is active.
void TaskStep(FrameState& s, std::uint8_t action) {
    // Stored before the early return, so the action is remembered even when it does not run now.
    s.pendingAction = action;
    if (Mem.DoTask == 1) return;  // a countdown window is opening
    rt::SETCURSOR(rt::cursor::Wait);
    RunTaskAction(s);
}

// Handles one event and returns; follow-up work is mostly posted and comes round as a later event.
// Main still passes the same event to the command handlers afterwards.
void FrameEvent(FrameState& s) {
    const int field = rt::FIELD();
    switch (rt::EVENT()) {
        case rt::event::Timer:
            UpdateClockZones(s);
            break;
        case EVENT::DisableToolbar:
            DisableToolbarButtons(s);
            break;
        case EVENT::EnableMenus:
            EnableFrameMenus(s);
            break;
        case EVENT::DatabaseSelected:
            CheckActiveDatabase(s);
            break;
        case EVENT::CloseDatabase:
            // With the number at zero, the check below looks for a database anew instead of
            // keeping the present one.
            Mem.ForumNumber = 0;
            s.taskMenu = 0;
            // Runs at least once and repeats as long as NextTask(13) answers nonzero: two nonzero
            // answers followed by a zero make three calls of NextTask(14).
            do NextTask(14);
            while (NextTask(13));
            CheckActiveDatabase(s);
            break;
        case EVENT::DeleteDatabase:
            // This event returns after every retry, and the globals may name another database by
            // then, so the number and directory are taken only in the first round.
            if (!s.deletePending) {
                s.deletePending = true;
                s.toDelete = {Mem.ForumNumber, DirectoryNumber(Mem.Dirnamn.view())};
            }
            // Spares the repeated disabling in each round. If an EnableMenus event comes in
            // between, EnableFrameMenus clears the flag and the next round disables the menus
            // again.
            if (!s.menusDisabled) {
                rt::DISABLE(s.window, kChangeDatabase, kWordIndexStatus);
                rt::DISABLE(s.window, kImportButton, kProSearchButton);
                s.menusDisabled = true;
            }
            rt::post(EVENT::DeleteDatabaseRetry);
            break;
        case EVENT::DeleteDatabaseRetry:
            // A nonzero answer means that tool windows still have to go, so the two deletion
            // events keep posting each other until it is zero. Other windows can act in between
            // because the frame never waits in place.
            if (CloseToolWindows(6, s.deletePending ? &s.toDelete : nullptr)) {
                rt::post(EVENT::DeleteDatabase);
            } else {
                // Cleared before the check below, which would otherwise not open the message
                // browse.
                s.deletePending = false;
                s.toDelete = {};
                EnableFrameMenus(s);
                CheckActiveDatabase(s);
            }
            break;
        case EVENT::DatabaseChanged:
        case EVENT::ToolClosed:
            s.taskMenu = 0;
            CheckActiveDatabase(s);
            break;
        case EVENT::BrowseHasRows:
            // Covers -55 to -62, and the next line -22 to -31. Count and purge lie outside both
            // ranges and do not depend on the browse having rows.
            rt::ENABLE(s.window, kClassifyButton, kProSearchButton);
            rt::ENABLE(s.window, kStandardSearch, kCopyToClipboard);
            break;
        case EVENT::BrowseEmpty:
            rt::DISABLE(s.window, kClassifyButton, kProSearchButton);
            rt::DISABLE(s.window, kStandardSearch, kCopyToClipboard);
            break;
        case EVENT::StartTask:
            DoAction(29);
            break;
        case EVENT::RunImportWizard:
            rt::post(EVENT::MenuAction, kImportWizard);
            break;
        case EVENT::TaskPurge:
            TaskStep(s, 12);
            break;
        case EVENT::TaskIndex:
            TaskStep(s, 30);
            break;
        case EVENT::TaskCount:
            TaskStep(s, 11);
            break;
        case EVENT::TaskDuplicates:
            TaskStep(s, 10);
            break;
        case EVENT::OpenBatchList:
            startLibraryWindow("BrowseBatch", 205);
            break;
        case EVENT::RunNextBatch:
            SemaFore(208);
            break;
        case EVENT::TaskImportsDone:
            CleanUp(3);
            break;
        case EVENT::TaskCleanUpDone:
            CleanUp(6);
            break;
        case EVENT::TasksDone:
            // Reset first, because CheckActiveDatabase opens no default database while this is 2
            // or 6.
            Mem.DoTask = 0;
            // Setting 1 ends the program and 0 has the frame look for a database again; any other
            // value leaves the frame as the run left it.
            switch (displayItem(57)) {
                case 1:
                    RequestExit(s);
                    break;
                case 0:
                    rt::post(EVENT::CloseDatabase, 0, 1);
                    break;
            }
            break;
        case EVENT::RunStartUpWizard:
            startLibraryWindow("StartUpWizard", 22);
            break;
        case rt::event::Accepted:
            if (field >= kFirstForwarded && field <= kLastForwarded) {
                // The browse handles its navigation on its own thread; the frame itself has none.
                const rt::WindowId active = rt::activeWindow();
                const int thread = static_cast<int>(rt::getProp(active, 0, rt::prop::Thread).num());
                // Posting to the frame's own thread would bring the same event back here and
                // forward it again without end.
                if (active != rt::WindowId{} && thread != rt::THREAD())
                    rt::post(rt::event::Accepted, field, thread);
            }
            break;
    }
}

}  // namespace

// Callers set stateText first; with "[No Active Database]" the title reads "Quillery [No Active
// Database]".
void Retitle(FrameState& s) {
    rt::setProp(s.window, 0, rt::prop::Text,
                std::string(kProductTitle) + " " + std::string(s.stateText.clipped()));
}

// With no database number it tries the default one, and if there is none it reduces the menus and
// returns early. Otherwise it shows the description in the title and enables the menus, and opens
// the message browse through DoAction(7) unless a deletion or an import is under way.
void CheckActiveDatabase(FrameState& s) {
    if (Mem.ForumNumber == 0) {
        // A scheduled run never opens a database on its own.
        s.noDatabase = (Mem.DoTask == 2 || Mem.DoTask == 6) ? 1 : OpenDefaultDatabase();
        if (s.noDatabase == 1) {
            NoDatabaseMenus(s);
            s.stateText = "[No Active Database]";
            Retitle(s);
            if (s.startResult == 99) {
                // Cleared before posting, so a later check without a database does not start the
                // wizard a second time.
                s.startResult = 0;
                rt::post(EVENT::RunStartUpWizard, 0, 1);
            }
            return;
        }
    }
    s.stateText = "[" + std::string(Mem.Description.clipped()) + "]";
    Retitle(s);
    // This posted event enables the menus once more after the current event is done, in addition
    // to the direct call at the end.
    rt::post(EVENT::EnableMenus);
    if (!s.noDatabase) {
        SetPersonMenuTexts(s);
        // The wizard's CloseDatabase after the import brings the browse back.
        if (!s.deletePending && !ImportRuns()) DoAction(7);
    }
    EnableFrameMenus(s);
}

// Never closes the frame itself. It either asks for another round or posts the close-down to
// thread 1, where Main tests for running indexing before it leaves the loop.
void RequestExit(FrameState&) {
    if (CloseToolWindows(1)) {
        // Once those windows are gone the whole exit path runs again.
        rt::post(rt::event::Accepted, kExit);
    } else {
        rt::post(rt::event::CloseDown, 0, 1);
    }
}

// Runs again from the top through kTaskRetry until no tool window is in the way; pendingAction
// stays in the state meanwhile, so the retry knows what to run. Only then are the menus switched
// off, the batch's database activated and the action started.
void RunTaskAction(FrameState& s) {
    if (CloseToolWindows(10)) {
        rt::post(EVENT::MenuAction, kTaskRetry);
        return;
    }
    DisableFrameMenus(s);
    s.stateText = "[No Active Database]";
    Retitle(s);
    if (!ActivateBatchDatabase()) {
        // The step's database is no longer listed: the step cannot run, and the run goes on
        // without it, or it would never end.
        rt::SETCURSOR();
        // Reported so that the run can move on. The wait cursor set by TaskStep is taken back
        // first, since no action follows that could do it.
        ReportTaskStep(2, 0);
        return;
    }
    if (!ActionCanRun(s.pendingAction)) {
        // A step whose window this program does not hold yet is not done either.
        rt::SETCURSOR();
        ReportTaskStep(2, 0);
        return;
    }
    DoAction(s.pendingAction);
}

// Enables the search and classify commands too, whether or not the browse has rows; a later
// BrowseEmpty event switches those off again.
void EnableFrameMenus(FrameState& s) {
    rt::ENABLE(s.window, kChangeDatabase, kWordIndexStatus);
    rt::ENABLE(s.window, kImportButton, kProSearchButton);
    s.menusDisabled = false;
}

// Two menu ranges are used to step over kExit, -13, which lies between kPrintSetup, -12, and
// kPersonsMenu, -14, and so keeps its state.
void DisableFrameMenus(FrameState& s) {
    rt::DISABLE(s.window, kChangeDatabase, kPrintSetup);
    rt::DISABLE(s.window, kPersonsMenu, kWordIndexStatus);
    rt::DISABLE(s.window, kImportButton, kProSearchButton);
    // Must come after the ranges above, which include the task manager; it brings back -7 to -10,
    // the submenu and its three items.
    if (s.taskMenu) rt::ENABLE(s.window, kTaskManager, kShowTaskLog);
}

// Disables everything first and then enables what can be used without a database, so a new command
// in these ranges is off by default until it is added below.
void NoDatabaseMenus(FrameState& s) {
    rt::DISABLE(s.window, kChangeDatabase, kWordIndexStatus);
    rt::DISABLE(s.window, kImportButton, kProSearchButton);
    for (int feq : {kImportWizard, kPreferences, kExit, kImportButton, kPreferencesButton})
        rt::ENABLE(s.window, feq);
    rt::ENABLE(s.window, kRebuildUtility, kWordIndexWizard);
}

// The range ends at -62, so the exit button, -63, and the navigation buttons from 2000 on are not
// affected.
void DisableToolbarButtons(FrameState& s) { rt::DISABLE(s.window, kImportButton, kProSearchButton); }

}  // namespace frame

void Main() {
    using namespace frame;
    FrameState s;
    s.startResult = InitProgram();
    // Returns before a window exists, so there is nothing for CloseFrame to undo.
    if (s.startResult == 0) return;
    rt::Window win(FrameWindow());
    OpenFrame(s, win);
    while (win.accept()) {
        const int event = rt::EVENT();
        if (event == rt::event::CloseDown) {
            // Tested here as well as for CloseWindow, because indexing may have begun after
            // RequestExit posted this event.
            if (IndexingInProgress) {
                ExitNotAllowed();
                continue;
            }
            break;
        }
        if (event == rt::event::CloseWindow) {
            // The frame ends only by the close-down event that RequestExit posts.
            if (IndexingInProgress) {
                ExitNotAllowed();
                continue;
            }
            // The loop goes on after this, as the frame still has to process the events that
            // RequestExit posts.
            RequestExit(s);
        } else {
            FrameEvent(s);
        }
        FrameAcceptedHandler(s);
        FrameFieldHandler(s);
    }
    CloseFrame(s, win);
}
