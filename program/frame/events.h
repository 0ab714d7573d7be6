#pragma once
// The events the program's windows post to the frame (thread 1) and to each other, beside the
// task engine's (library/tables/events.h).

#include "library/tables/events.h"

namespace EVENT {

constexpr int BringToFront = 546;  // a second start of a running window: show it
constexpr int Refocus = 1024;      // a window regained the focus: refresh

constexpr int MenuAction = 1280;           // a deferred command of the frame runs now
constexpr int DisableToolbar = 1288;       // a selection or settings window is opening
constexpr int EnableMenus = 1289;          // a database is active: enable the frame's menus
constexpr int DatabaseSelected = 1298;     // another database was made active
constexpr int CloseDatabase = 1299;        // the active database must be let go
constexpr int DeleteDatabase = 1318;       // the active database is to be deleted
constexpr int DeleteDatabaseRetry = 1319;  // ... once the windows using it are gone
constexpr int DatabaseChanged = 1330;      // the active database's contents changed
constexpr int ToolClosed = 1331;           // a tool window that disabled the frame closed
constexpr int BrowseHasRows = 1345;        // the message browse shows rows
constexpr int BrowseEmpty = 1346;          // the message browse shows none
constexpr int OpenBatchList = 1384;        // open the list of import procedures
constexpr int RunStartUpWizard = 1396;     // first run without a database

}  // namespace EVENT
