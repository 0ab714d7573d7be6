#pragma once
// The system's own events (from rt::event::User up) that the library posts to the program's
// windows. What each one means is the receiving window's: the frame (thread 1) starts the window of
// the next link of a scheduled run on each of these.

namespace EVENT {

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

constexpr int ShowThreadTree = 1315;       // the message browse opens its thread tree
constexpr int StartStandardSearch = 1364;  // the message browse opens its standard search

}  // namespace EVENT
