// The path rule and the list splitting shared by the import's file lists.

#include <string>
#include <string_view>
#include <vector>

#include "library/tables/import_files.h"
#include "runtime/core/str.h"

namespace import_files_detail {

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // A drive root ("C:\") or "/" already ends in its separator.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
    path.append(name);
    return path;
}

std::vector<std::string> SplitFromEnd(std::string_view list, std::size_t minimum) {
    const std::string clipped = rt::CLIP(list);
    std::vector<std::string> entries;
    if (clipped.size() < minimum) return entries;
    const std::vector<std::string_view> items = rt::split(clipped, ';');
    entries.assign(items.rbegin(), items.rend());
    return entries;
}

std::vector<std::string> SplitMasks(std::string_view masks) {
    // "*" alone is a mask too: a list of one character is one entry.
    std::vector<std::string> out = SplitFromEnd(masks, 1);
    for (std::string& m : out) {
        if (m.size() > 12) m.resize(12);
    }
    return out;
}

}  // namespace import_files_detail
