// The directory listing behind ScanDirTree (the walk itself is the template in import_files.h).

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables/file_search.h"
#include "library/tables/import_files.h"
#include "runtime/core/str.h"
#include "runtime/sys/path.h"

bool Unlistable(const FoundEntry& e) {
    // A name this system cannot write would name nothing when the import comes back to it.
    return !e.nameable || e.name.find_first_of(";\\") != std::string::npos;
}

namespace import_files_detail {

bool SeenDirectories::add(std::string_view directory) {
    struct stat st {};
    if (::stat(rt::sys::osPath(directory).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return ids_.emplace(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)).second;
}

std::vector<std::string> SubdirectoryNames(std::string_view directory) {
    std::vector<std::string> names;
    for (const FoundEntry& e : FindEntries(JoinPath(directory, "*.*")))
        if (e.directory && !Unlistable(e)) names.push_back(rt::CLIP(e.name));
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return rt::UPPER(a) < rt::UPPER(b); });
    return names;
}

std::vector<std::string> Subdirectories(std::string_view directory, std::size_t maxLength,
                                        SeenDirectories& seen) {
    std::vector<std::string> names;
    for (const std::string& n : SubdirectoryNames(directory)) names.push_back(rt::UPPER(n));
    std::sort(names.begin(), names.end());
    std::vector<std::string> dirs;
    for (const std::string& n : names) {
        std::string path = JoinPath(directory, n);
        // Links may lead back up the tree: each directory is listed once, so the walk ends.
        if (path.size() > maxLength || !seen.add(path)) continue;
        dirs.push_back(std::move(path));
    }
    return dirs;
}

}  // namespace import_files_detail
