#pragma once
// The frame's actions: what its commands start, and the windows that must close before some of
// them run. Thread 1 only. Each tool window runs once, on a thread of its own; a second start
// brings the running one to the front.

#include <cstdint>
#include <string_view>

// Runs action `action` (1-44); codes without an action, and windows not built into this program,
// do nothing.
void DoAction(std::uint8_t action);

// Asks the windows that must close before the command `code` runs to close. Returns 1 when a
// group of windows was asked to close (the caller retries through its own event queue), 0 when
// nothing had to close and the command may run now. Code 6 then deletes the active database.
std::uint8_t CloseToolWindows(std::uint8_t code);

// False for an action whose window this program does not hold yet.
bool ActionHasWindow(std::uint8_t action);

// Starts the library's window of dispatcher code `code`, or brings the one registered as `name`
// to the front.
void startLibraryWindow(std::string_view name, std::uint8_t code);
