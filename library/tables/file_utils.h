#pragma once
// File and disk services shared by the table manager, the import, the rebuild, the exports and the
// maintenance jobs: sizes of the files a pattern finds, directory tests and creation, file
// removal, and the free-space check before long writes.
//
// Paths are the system's own ("\" separated, code page 1252); the runtime turns them into paths of
// this machine, resolving each component without regard to case. Where the system wrote a drive
// letter, an absolute path takes its place, and a mount point where it named the drive. None of
// these services changes the current directory or keeps state between calls. Their boxes are not
// shown in unattended runs (Mem.DoTask 2 or 6) unless said otherwise; sizes are 64-bit.

#include <cstdint>
#include <string>
#include <string_view>

// The sum of the sizes of the files (not directories) that `path` names; its last component may
// hold the wildcards of NameMatches. 0 when nothing matches.
std::uint64_t GetFSize(std::string_view path);

// Tests a directory and, in modes 3 and 4, creates it (one level) when it is missing. Returns 1
// when it existed, 0 when it did not (also when it has just been created). Modes: 1 `path`; 2 the
// directory of table `table`'s file; 3 as 1 and create; 4 as 2 and create. In modes 1 and 3 a
// relative path gives 0 at once, testing and creating nothing. A missing directory is reported
// (" Path Not Found", with `extra` as its last line) unless `quiet` is set or the run is
// unattended; a directory that cannot be created halts the program after its box, in every mode.
std::uint8_t ExistPath(std::uint8_t mode, std::uint8_t table, std::uint8_t quiet, std::string_view path,
                       std::string_view extra = {});

// Operation 3 removes the file `name`; 4 removes every file that the pattern `name` finds in
// `directory`; 5 returns 1 when anything matches `name` (files or directories), else 0. For 3 and
// 5 a relative `name` lies in `directory` when one is given. Other operations return 0.
// Removal returns 1 when the file is gone (also when there was none); a file this process has
// open is not removed (runtime error 52) and reported.
std::uint8_t DOSFunc(std::uint8_t operation, std::string_view directory, std::string_view name);

// The free-space check before a long write: 0 to go on, otherwise the free bytes of the file
// system that holds `path`. When fewer than `bytesNeeded` are free the user is asked (OK goes on,
// Cancel, the default, stops); a scheduled run (Mem.DoTask 2) stops without asking. When the free
// space cannot be read the check lets the job go on.
std::uint64_t CheckSpace(std::uint64_t bytesNeeded, std::string_view path);

// The free bytes (available to this user) and the total bytes of the file system that holds
// `path`. Returns 1 on success; 0 for a relative path or when the system cannot tell, and then
// both values are 0.
std::uint8_t DiskSpace(std::string_view path, std::uint64_t& freeBytes, std::uint64_t& totalBytes);

// The mount point of the file system that holds `path` (its nearest existing directory), as a
// system path: what the messages name where the system named a drive. Empty when it cannot tell.
std::string MountPointOf(std::string_view path);

// True when a file name matches a pattern as the platform's directory search matches them:
// without regard to case, "*" any run of characters, "?" one character, a pattern ending in "."
// (such as "*.") matches names without a dot, and one ending in ".*" (such as "*.*") matches
// names without a dot as well.
bool NameMatches(std::string_view name, std::string_view pattern);
