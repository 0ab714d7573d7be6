#pragma once
// The system's own events (from rt::event::User up, and BringToFront below it), each named once
// here for every window of both deliverables: nothing posts or tests an event as a bare number.
// What an event means is the receiving window's, so two names may share a number when they go to
// different windows.

namespace EVENT {

// The task engine's, to the frame (thread 1): it starts the window of the next link of a
// scheduled run on each of these.
constexpr int StartTask = 1369;        // a task is due: open the countdown window
constexpr int RunImportWizard = 1377;  // run the current import procedure of the task
constexpr int TaskPurge = 1378;        // clean-up step 2: purge the step's database
constexpr int TaskIndex = 1380;        // step 4: bring its word index up to date
constexpr int TaskCount = 1381;        // step 5: count it
constexpr int TaskDuplicates = 1382;   // step 6: merge its duplicate persons
constexpr int RunNextBatch = 1385;     // go on with the next import procedure
constexpr int TaskImportsDone = 1392;  // the imports are over: build the clean-up steps
constexpr int TaskCleanUpDone = 1393;  // a step was cancelled: wind the run up
constexpr int TasksDone = 1394;        // the run is over

// To any window procedure.
constexpr int BringToFront = 546;  // a second start of a running window: show it
constexpr int Refocus = 1024;      // a window regained the focus: refresh

// The program's windows to the frame and to each other.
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
constexpr int PageSizeChanged = 1347;      // the browse's splitter moved: rows per page follow
constexpr int OpenBatchList = 1384;        // open the list of import procedures
constexpr int RunStartUpWizard = 1396;     // first run without a database

// A worker to the menu window that started it.
constexpr int WorkerDone = 1313;  // the worker stopped early: the menu window comes back

// The frame's commands that the running message browse carries out.
constexpr int ShowThreadTree = 1315;       // start the thread tree or bring it to the front
constexpr int CopyToClipboard = 1332;      // copy the current message to the clipboard
constexpr int StartStandardSearch = 1364;  // start the standard search
constexpr int StartClassify = 1365;        // attach topics to the current message
constexpr int StartProSearch = 1395;       // run the word-index search
constexpr int StartExport = 1400;          // the message-set window: export a set
constexpr int StartPrint = 1401;           // ... print a set
constexpr int StartClassifySet = 1408;     // ... classify a set
constexpr int StartStatusSet = 1409;       // ... set the status of a set

// The thread tree and the topic windows to the message browse and the windows beside it.
constexpr int ThreadTreeClosed = 1316;  // the thread tree closed
constexpr int TreeSelect = 1317;        // go to Find.MsgId within the current view
constexpr int ThreadChanged = 1321;     // the browse's row changed: the open tree follows
constexpr int FocusList = 1328;         // give the list the focus again
constexpr int TopicsChanged = 1367;     // topics were added, renamed or deleted
constexpr int GoToContext = 1368;       // take the stored context and go there

// The standard search to the browse it serves (and EVENT::FindEnded to itself, for its end boxes).
constexpr int FindStarted = 1300;     // a pass started: the browse's filter controls wait
constexpr int FoundInSubject = 1301;  // Find.MsgId's subject holds the search text
constexpr int FoundInText = 1302;     // ... its text does
constexpr int FindEnded = 1303;       // the walk reached the end of its range, or the window closed
constexpr int FindClosed = 1314;      // the search window is gone

// The windows working beside a message browse, to the browse, and the browse to itself.
constexpr int PrevFilterValue = 1362;   // the previous filter value of the tab
constexpr int NextFilterValue = 1363;   // the next one
constexpr int CloseClassify = 1366;     // the topic window closed
constexpr int MsgSetRowChanged = 1397;  // the browse's current message changed
constexpr int MsgSetEnded = 1398;       // a message-set window closed
constexpr int NotifyMsgSet = 1399;      // the current message changed under a message-set window
constexpr int StatusChanged = 1410;     // statuses or topics of a set changed: recolour
// The person windows.
constexpr int PersonsChanged = 1351;  // the merge window merged persons: the person list recounts

}  // namespace EVENT
