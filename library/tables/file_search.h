#pragma once
// The directory search behind GetFSize and DOSFunc: the entries that a system path names, with
// wildcards (NameMatches) allowed in its last component.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FoundEntry {
    std::string name;  // code page 1252, without the directory
    bool directory = false;
    std::uint64_t size = 0;
    // False when the name on disk has characters that code page 1252 cannot hold: the system can
    // then not name the entry again, so it must not act on it.
    bool nameable = true;
};

// An entry the file listings leave out: the system could not write its name (outside code page
// 1252), or the name would split a ";"-separated list or become a separator in a path.
bool Unlistable(const FoundEntry& entry);

// The entries of the directory part of `systemPattern` whose names match its last component, in
// the order the directory gives them; "." and ".." never. A last component without wildcards names
// at most one entry. Empty when the directory cannot be read.
std::vector<FoundEntry> FindEntries(std::string_view systemPattern);

// The pattern's directory part, without its last separator ("" when it has none).
std::string_view DirectoryPart(std::string_view systemPath);
