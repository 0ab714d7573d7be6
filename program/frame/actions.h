#pragma once
// The frame's actions: what its commands start, and the windows that must close before some of
// them run. Thread 1 only. Each tool window runs once, on a thread of its own; a second start
// brings the running one to the front.

#include <cstdint>
#include <string_view>

// Runs action `action` (1-44); codes without an action, and windows not built into this program,
// do nothing.
void DoAction(std::uint8_t action);

// A database the frame was asked to delete, as it stood when first asked: the deletion is of that
// one, whichever database is active by the time its windows have closed.
struct DatabaseToDelete {
    std::uint32_t id = 0;         // FOR.ID
    std::uint32_t dirNumber = 0;  // its directory "F" + number; 0 for a name of no other form
};

// Asks the windows that must close before the command `code` runs to close. Returns 1 when a
// group of windows was asked to close (the caller retries through its own event queue), 0 when
// nothing had to close and the command may run now. Code 6 then deletes `target`, when given.
std::uint8_t CloseToolWindows(std::uint8_t code, const DatabaseToDelete* target = nullptr);

// The number n of a directory name "F" + n (either case); 0 for any other name.
std::uint32_t DirectoryNumber(std::string_view dirName);

// Deletes the database when it is still listed and marked for deletion (FOR.DUMMY 2) in that
// directory, the directory lies directly below the data directory (no link), no import runs and
// none of its table files is open here or in another process; its word-index directory goes too
// when it lies apart. Any failed check only shows a box: nothing is deleted. The list entry goes
// once its tables are gone. Mem.ForumNumber is 0 afterwards in every case. Its tables must be
// closed.
void DeleteMarkedDatabase(const DatabaseToDelete& db);

// True while the Import Wizard or a worker of "ImportGroup" is registered. The import repoints the
// active-database globals, so no window that opens the active database's tables may start then.
bool ImportRuns();

// False for an action whose window this program does not hold yet.
bool ActionHasWindow(std::uint8_t action);

// Whether a scheduled step's action can run: its window is held, or one of its name runs already
// (and is brought forward).
bool ActionCanRun(std::uint8_t action);

// Starts the library's window of dispatcher code `code`, or brings the one registered as `name`
// to the front.
void startLibraryWindow(std::string_view name, std::uint8_t code);
