#pragma once
// Paths as the system writes them ("C:\Data\F12\IDX003.TPS", code page 1252) turned into paths of
// this machine: "\" becomes "/", each component that does not exist as written is looked up
// without regard to case, and the result is UTF-8. Nothing here changes the current directory.

#include <string>
#include <string_view>

namespace rt::sys {

// The operating-system path for a system path. Components that exist under another case take the
// existing name; the rest stay as written (so a file can be created under the name given).
std::string osPath(std::string_view systemPath);

// True for a path that names a place without depending on the current directory: it begins with
// "/" or "\". Where the system tested for a drive letter, this test takes its place.
bool isAbsolute(std::string_view systemPath);

}  // namespace rt::sys
