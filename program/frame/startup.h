#pragma once
// Start-up: the program's directories and settings before the frame opens, and the database that
// becomes active when none is.

#include <cstdint>
#include <string>

// The per-user directory that holds the configuration, the work tables and the databases:
// $XDG_DATA_HOME/quillery when XDG_DATA_HOME names an absolute path, else
// $HOME/.local/share/quillery (with the account's home directory from the system's user list
// when HOME is not absolute). In code page 1252, as Mem.Net holds it; empty when no absolute
// directory can be found. Nothing is created here.
std::string ProgramDirectory();

// Sets the directory globals from ProgramDirectory() (created when missing), makes sure the
// configuration directory and its settings table exist, loads every settings group, the window
// positions and the list columns, and upgrades the stored settings of an older version. A saved
// top directory that has gone is asked for again in the path dialog, on the calling thread (a
// procedure thread: the frame's, before its window opens). Returns 0 when the program must stop
// (every failure has been reported), 1 to go on, 99 to go on on a first run.
std::uint8_t InitProgram();

// Activates the default database of the preferences, else the first listed database whose
// directory exists; the setting is only read. Opens and closes Forums through the table manager and
// leaves the calling thread's FOR buffer on the last record read. Returns 0 when a database was
// activated, 1 when none could be (and the active-database globals other than Mem.Description and
// Mem.Dirnamn are as they were).
std::uint8_t OpenDefaultDatabase();

// Makes the database of the current Forums record (the calling thread's FOR buffer) the active
// one when its directory exists; the current directory is never changed. Returns true when it
// did. On failure only Mem.Description and Mem.Dirnamn have changed (to the failed record's).
bool TryActivateDatabase();
