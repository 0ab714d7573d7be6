// DoAction and CloseToolWindows: what each command of the frame starts, and the windows that must
// close before it.

#include "program/frame/actions.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "library/tables/events.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/sema_fore.h"
#include "library/tables/table_manager.h"
#include "program/browse/browse.h"
#include "program/frame/frame.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/queue.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace {

// Database types (Mem.ForumType) as bits of a set.
constexpr std::uint8_t kForum = 1 << 1, kMail = 1 << 2, kNewsgroup = 1 << 3;
constexpr std::uint8_t kEveryType = 0;

bool typeIn(std::uint8_t types, std::uint8_t type) { return type < 8 && ((types >> type) & 1) != 0; }

// The program's own window procedures, started on a thread of their own. A row without its
// procedure is a window this program does not hold yet: its action does nothing. An action with
// one window per kind of database has a row per kind, each naming the types it serves.
struct ProgramWindow {
    std::uint8_t action;
    const char* name;
    void (*procedure)();
    std::size_t stack;
    std::uint8_t types = kEveryType;
};

constexpr std::uint8_t kMessageBrowse = 7;

constexpr ProgramWindow kProgramWindows[] = {
    {2, "ChangeForum", ChangeForum, 50'000},
    {6, "SetIndex", SetIndex, 25'000},
    {kMessageBrowse, "BrowseMsgNmbr", BrowseMsgNmbr, 60'000, kForum | kNewsgroup},
    {kMessageBrowse, "BrowseMail", BrowseMail, 60'000, kMail},
    {8, "BrowsePerson", BrowsePerson, 50'000},
    {9, "BrowseBox", BrowseBox, 50'000},
    {10, "Duplicates", Duplicates, 50'000},
    {11, "PurgeMess", PurgeMess, 50'000},
    {12, "PurgeMess", PurgeMess, 50'000},
    {20, "About", About, 25'000},
    {22, "RebuildMeny", RebuildMeny, 50'000},
    {26, "BrowseTopics", BrowseTopics, 50'000},
    {40, "AddressExport", AddressExport, 20'000},
};

// The window of `action` for a database of `type`; null when the action has none for that type.
const ProgramWindow* programWindow(std::uint8_t action, std::uint8_t type) {
    for (const ProgramWindow& w : kProgramWindows)
        if (w.action == action && (w.types == kEveryType || typeIn(w.types, type))) return &w;
    return nullptr;
}

bool hasProgramWindows(std::uint8_t action) {
    for (const ProgramWindow& w : kProgramWindows)
        if (w.action == action) return true;
    return false;
}

// The library's windows, started through its dispatcher.
struct LibraryWindow {
    std::uint8_t action;
    const char* name;
    std::uint8_t code;
};

constexpr LibraryWindow kLibraryWindows[] = {
    {1, "ImportMeny", 201},   {3, "UserPanel", 214},  {21, "MergeMeny", 203}, {28, "BrowseTasks", 204},
    {29, "StartTask", 207},   {30, "AutoIndex", 218}, {31, "WordList", 217},  {32, "StopList", 211},
    {35, "BrowseBatch", 205}, {36, "ShowLog", 202},   {38, "SearchWz", 219},
};

// Commands the running message browse carries out itself.
struct BrowseCommand {
    std::uint8_t action;
    int event;
};

constexpr BrowseCommand kBrowseCommands[] = {
    {13, EVENT::CopyToClipboard},  {25, EVENT::StartStandardSearch}, {27, EVENT::StartClassify},
    {37, EVENT::StartProSearch},   {41, EVENT::StartExport},         {42, EVENT::StartPrint},
    {43, EVENT::StartClassifySet}, {44, EVENT::StartStatusSet},
};

// True (and the running one brought to the front) when a window of that name runs.
bool bringToFront(std::string_view name) {
    const long running = TmGetId(name);
    if (!running) return false;
    rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
    rt::SETCURSOR();
    return true;
}

// A command whose window this program does not hold yet starts nothing: the wait cursor its
// command put up goes again.
void startProgramWindow(std::string_view name, void (*procedure)(), std::size_t stack) {
    if (bringToFront(name)) return;
    if (!procedure) {
        rt::SETCURSOR();
        return;
    }
    rt::SETCURSOR(rt::cursor::Wait);
    rt::start(procedure, stack);
}

bool libraryHolds(std::uint8_t code) {
    for (const DispatchEntry& row : DispatchTable())
        if (row.code == code) return row.procedure != nullptr || row.service != nullptr;
    return false;
}

// Dropped when that window does not run.
void postTo(const ProgramWindow* window, int event) {
    if (!window) return;
    if (const long running = TmGetId(window->name)) rt::post(event, 0, static_cast<int>(running));
}

// The running message browse is the one of the active database's type.
void postToBrowse(int event) { postTo(programWindow(kMessageBrowse, Mem.ForumType), event); }

bool groupRuns(std::string_view group) {
    rt::Queue<TmQueueRow> rows;
    const bool any = TmQuery(rows, "", "", group) != 0;
    rows.free();
    return any;
}

// Asks the first group of `groups` that has windows to close; false when none has.
bool closeFirstGroup(std::initializer_list<std::string_view> groups) {
    for (std::string_view group : groups) {
        if (groupRuns(group)) {
            TmDestroyGroup(group);
            return true;
        }
    }
    return false;
}

void forceCloseSharedTables() {
    static constexpr int kTables[] = {
        TABLE::SIndex,  TABLE::Codes,  TABLE::MsgNmbr,  TABLE::MsgText, TABLE::Person, TABLE::Sections,
        TABLE::Threads, TABLE::Mail,   TABLE::CCR,      TABLE::DbRef,   TABLE::PLINK,  TABLE::WordList,
        TABLE::MasIdx,  TABLE::Search, TABLE::Purge,    TABLE::Control, TABLE::Forums, TABLE::StopWords,
        TABLE::Batch,   TABLE::Task,   TABLE::TaskBatch};
    OP_CLOSE(4, std::span<const int>(kTables));
}

}  // namespace

void startLibraryWindow(std::string_view name, std::uint8_t code) {
    if (bringToFront(name)) return;
    if (!libraryHolds(code)) {
        rt::SETCURSOR();
        return;
    }
    rt::SETCURSOR(rt::cursor::Wait);
    SemaFore(code);
}

void DoAction(std::uint8_t action) {
    // These windows change what the toolbar may do; they re-enable it as they close.
    if (action == 2 || action == 3 || action == 38) rt::post(EVENT::DisableToolbar, 0, 1);
    if (action == 11) GlobalRequest = 2;
    if (action == 12) GlobalRequest = 1;
    if (action == 24) {
        // Mail has no threads; any other type asks the forum browse.
        if (Mem.ForumType != 2) postTo(programWindow(kMessageBrowse, 1), EVENT::ShowThreadTree);
        return;
    }
    if (const ProgramWindow* w = programWindow(action, Mem.ForumType))
        return startProgramWindow(w->name, w->procedure, w->stack);
    // A window per kind of database, and none for this kind.
    if (hasProgramWindows(action)) return;
    for (const LibraryWindow& w : kLibraryWindows)
        if (w.action == action) return startLibraryWindow(w.name, w.code);
    for (const BrowseCommand& c : kBrowseCommands)
        if (c.action == action) return postToBrowse(c.event);
    rt::SETCURSOR();  // a code without an action
}

bool ImportRuns() { return TmGetId("ImportMeny") != 0 || groupRuns("ImportGroup"); }

bool ActionHasWindow(std::uint8_t action) {
    if (const ProgramWindow* w = programWindow(action, Mem.ForumType)) return w->procedure != nullptr;
    if (hasProgramWindows(action)) return false;
    for (const LibraryWindow& w : kLibraryWindows)
        if (w.action == action) return libraryHolds(w.code);
    return true;
}

bool ActionCanRun(std::uint8_t action) {
    if (ActionHasWindow(action)) return true;
    const ProgramWindow* w = programWindow(action, Mem.ForumType);
    return w && TmGetId(w->name) != 0;
}

std::uint8_t CloseToolWindows(std::uint8_t code, const DatabaseToDelete* target) {
    if (code == 1) {
        // The indexer must not be disturbed: exit waits for it, and so do its windows.
        if (IndexingInProgress) return 0;
        return closeFirstGroup({"FindGroup", "ImportGroup", "NotToolsGroup"}) ? 1 : 0;
    }
    if (code == 14 && IndexingInProgress) return 0;
    if (code == 2 || code == 9 || code >= 16) return 0;
    // The import's workers keep running; the windows of the database go.
    if (closeFirstGroup({"FindGroup", "NotToolsGroup"})) return 1;
    forceCloseSharedTables();
    if (code == 6 && target) DeleteMarkedDatabase(*target);
    return 0;
}
