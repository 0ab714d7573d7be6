// The frame's menu and toolbar commands. An immediate command runs its action at once; a deferred
// one first has the windows in its way closed: its Accepted event becomes EVENT::MenuAction on
// its menu item, whose routine asks CloseToolWindows and, while windows are still closing, posts
// the Accepted event again, so the frame never waits for another thread.

#include <string_view>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "program/frame/actions.h"
#include "program/frame/frame_controls.h"
#include "program/frame/frame_private.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {

// A command refused while a due task's countdown window is opening, and while its run goes on: the
// countdown has said no other work is possible, and a command would close a running step's tables.
// The run's own commands come as EVENT::MenuAction, which nothing refuses.
bool refused(bool refusable) { return refusable && (Mem.DoTask == 1 || Mem.DoTask == 2); }

// While the indexer runs, the tables it reopened exclusively are its own: no command may open
// them, nor close its window with the groups. The task log and About open none of them.
bool indexerRuns(std::uint8_t action) { return IndexingInProgress != 0 && action != 36 && action != 20; }

struct Immediate {
    int control;
    int twin;  // the toolbar button doing the same, 0 for none
    bool refusable;
    std::uint8_t action;
    bool opensTables = false;  // its window opens the active database's tables
};

constexpr Immediate kImmediate[] = {
    {kShowTaskLog, 0, false, 36},
    {kBrowsePersons, kPersonsButton, false, 8, true},
    {kMergePersons, kMergePersonsButton, true, 10, true},
    {kExportAddressBook, kAddressBookButton, false, 40, true},
    {kBrowseMessages, 0, false, 7, true},
    {kCountMessages, kCountButton, true, 11, true},
    {kStandardSearch, kSearchButton, false, 25},
    {kProfessionalSearch, kProSearchButton, false, 37},
    {kTopics, 0, false, 26, true},
    {kAttachTopics, 0, false, 27},
    {kClassifySets, 0, false, 43},
    {kMessageStatus, 0, false, 44},
    {kExportMessages, kExportButton, false, 41},
    {kPrintMessages, kPrintButton, false, 42},
    {kCopyToClipboard, kCopyButton, false, 13},
    {kThreadTree, 0, false, 24},
    {kIndexedWords, kIndexedWordsButton, false, 31, true},
    {kNonIndexedWords, 0, false, 32},
    {kWordIndexStatus, 0, false, 6, true},
    {kAbout, 0, false, 20},
};

enum class Routine { Plain, TaskList, Exit, TaskStep };

struct Deferred {
    int item;  // the menu item whose EVENT::MenuAction runs the routine
    int twin;  // the toolbar button posting to it, 0 for none
    bool refusable;
    std::uint8_t closeCode;
    bool noDatabaseTitle;
    std::uint8_t action;
    Routine routine;
};

constexpr Deferred kDeferred[] = {
    {kChangeDatabase, kDatabaseButton, true, 3, false, 2, Routine::Plain},
    {kImportWizard, kImportButton, true, 0, true, 1, Routine::Plain},
    {kPreferences, kPreferencesButton, true, 4, false, 3, Routine::Plain},
    {kMergeDatabases, 0, true, 7, true, 21, Routine::Plain},
    {kRebuildUtility, 0, true, 8, true, 22, Routine::Plain},
    {kMailDatabaseSetup, 0, true, 5, false, 9, Routine::Plain},
    {kDefineImportProcedures, 0, true, 12, true, 35, Routine::TaskList},
    {kScheduleTasks, kTasksButton, true, 13, true, 28, Routine::TaskList},
    {kWordIndexWizard, 0, true, 14, true, 38, Routine::Plain},
    {kExit, kExitButton, false, 1, false, 0, Routine::Exit},
    {kPurgeMessages, kPurgeButton, true, 15, false, 12, Routine::Plain},
    {kBuildWordIndex, 0, true, 11, false, 30, Routine::Plain},
    {kTaskRetry, 0, true, 10, true, 0, Routine::TaskStep},
};

const Deferred* deferredOf(int control) {
    for (const Deferred& d : kDeferred)
        if (d.item == control || (d.twin != 0 && d.twin == control)) return &d;
    return nullptr;
}

void runRoutine(FrameState& s, const Deferred& d) {
    switch (d.routine) {
        case Routine::Exit:
            RequestExit(s);
            return;
        case Routine::TaskStep:
            RunTaskAction(s);
            return;
        case Routine::TaskList:
            // With a task list already open the command only brings it forward.
            if (TmGetId("BrowseBatch") || TmGetId("BrowseTasks")) {
                DoAction(d.action);
                return;
            }
            break;
        case Routine::Plain:
            break;
    }
    if (d.item == kBuildWordIndex) GlobalRequest = 1;
    if (CloseToolWindows(d.closeCode)) {
        rt::post(Mem.DoTask == 2 ? EVENT::MenuAction : rt::event::Accepted, d.item);
        return;
    }
    if (d.routine == Routine::TaskList) s.taskMenu = 1;
    DisableFrameMenus(s);
    if (d.noDatabaseTitle) {
        s.stateText = "[No Active Database]";
        Retitle(s);
    }
    DoAction(d.action);
    // Nothing started that would give the frame back when it closes: give it back now.
    if (!ActionHasWindow(d.action)) rt::post(EVENT::ToolClosed, 0, 1);
}

}  // namespace

void FrameAcceptedHandler(FrameState&) {
    if (rt::EVENT() != rt::event::Accepted) return;
    const int control = rt::FIELD();
    for (const Immediate& c : kImmediate) {
        if (c.control != control && (c.twin == 0 || c.twin != control)) continue;
        // While an import runs the active-database globals are the import's: such a window would
        // open the tables of the database being written.
        if (!refused(c.refusable) && !(c.opensTables && ImportRuns()) && !indexerRuns(c.action))
            DoAction(c.action);
        return;
    }
    switch (control) {
        case kBuildIndexButton:
            if (!refused(true)) rt::post(rt::event::Accepted, kBuildWordIndex);
            break;
        case kWhatIsNew:
            if (!refused(true)) rt::HELP("~What_s_new_in_Quillery_3.9_");
            break;
        case kSupport:
            if (!refused(true)) rt::HELP("~Support_and_future_updates");
            break;
        case kClassifyButton: {
            static constexpr std::uint8_t kChoices[] = {26, 27, 43};
            const int choice = rt::POPUP("Topics|Attach Topics|Classify Message sets");
            if (choice >= 1 && choice <= 3 && !indexerRuns(kChoices[choice - 1]))
                DoAction(kChoices[choice - 1]);
            break;
        }
    }
}

void FrameFieldHandler(FrameState& s) {
    const int event = rt::EVENT();
    if (event != rt::event::Accepted && event != EVENT::MenuAction) return;
    const Deferred* d = deferredOf(rt::FIELD());
    if (!d) return;
    if (event == rt::event::Accepted) {
        if (refused(d->refusable)) return;
        // Exit asks, and its routine refuses while indexing.
        if (d->routine != Routine::Exit && indexerRuns(d->action)) return;
        if (d->routine != Routine::Exit) rt::SETCURSOR(rt::cursor::Wait);
        rt::post(EVENT::MenuAction, d->item);
        return;
    }
    if (rt::FIELD() == d->item) runRoutine(s, *d);
}

}  // namespace frame
