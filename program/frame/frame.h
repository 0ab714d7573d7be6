#pragma once
// The application frame: the program's one main procedure, on thread 1. It initialises the
// directories and settings, opens the frame with its menus, toolbar and status bar, activates a
// database, serves the events the other windows post to it until the program closes down, and
// saves the window positions and list columns on the way out. When InitProgram says stop, the
// frame never opens.

#include <cstdint>
#include <string>

void Main();

// The "Database Selection" window, on a thread of its own (registered as "ChangeForum" in
// "NotToolsGroup"; the frame starts it for its Change Active Database command, with the other
// windows of the database closed and its tables force-closed). It activates the database chosen
// (its directory must exist), writes its self-description, and posts EVENT::DatabaseSelected to
// the frame whenever it closes. GlobalResponse 1 when it activated a database, else 2.
void ChangeForum();

// The modal window that renames the database `id`, on the caller's thread. The new name is saved
// with the check that nobody changed the record meanwhile (names are unique whatever their case),
// and written into the database's self-description file too; the active database's name and the
// frame's title follow. 1 when a new name was saved, else 0.
std::uint8_t ChangeDbName(std::uint32_t id);

// The small windows of the frame's commands, each on a thread of its own and registered under its
// name in "NotToolsGroup"; a second start brings the running one to the front.
//
// "Mail Database Setup": the mail databases, added and edited through UpDateBox. Its close request
// posts EVENT::ToolClosed to the frame. GlobalResponse 2 at its end.
void BrowseBox();
// "Word Index Status" of the active database, and the switch of its automatic indexing.
void SetIndex();
// The "Rebuild Utility": starts the rebuild worker (RebuildIt) and, once it has closed (waiting
// for "ImportGroup" to empty), posts EVENT::CloseDatabase to the frame.
void RebuildMeny();
// The About window; a click anywhere closes it.
void About();

namespace frame {
// General item 11's version times 100 as About shows it: 394 gives "3.94".
std::string VersionText(std::int32_t versionTimes100);
}  // namespace frame
