#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables/file_search.h"
#include "library/tables/import_files.h"
#include "library/tables/import_request.h"
#include "runtime/core/str.h"

namespace {

struct ListedFile {
    rt::Str<100> name;
    bool marked = false;  // chosen in a listing that offers the files for choice; never here
};

// The files of one directory and mask, added in name order after the names equal to them.
void addMatches(std::vector<ListedFile>& files, const std::string& pattern) {
    std::string_view clipped = pattern;
    while (!clipped.empty() && clipped.back() == ' ') clipped.remove_suffix(1);
    const bool noDot = clipped.size() > 2 && clipped.substr(clipped.size() - 2) == "*.";
    for (const FoundEntry& e : FindEntries(pattern)) {
        if (e.directory || !e.nameable) continue;
        if (noDot) {
            const std::size_t dot = e.name.find('.');
            if (dot != std::string::npos && dot + 1 < e.name.size()) continue;
        }
        ListedFile f;
        f.name = e.name;
        auto at =
            std::upper_bound(files.begin(), files.end(), f, [](const ListedFile& a, const ListedFile& b) {
                return rt::comparePadded(a.name.view(), b.name.view()) < 0;
            });
        files.insert(at, f);
    }
}

}  // namespace

std::uint8_t ListDirFiles(std::uint8_t mode, std::string_view masks) {
    namespace d = import_files_detail;
    if (ImpPath.clipped().size() <= 2) return 0;
    const std::vector<std::string> list = d::SplitMasks(masks);
    if (list.empty()) return 0;
    std::vector<ListedFile> files;
    for (const std::string& mask : list) addMatches(files, d::JoinPath(ImpPath.clipped(), mask));
    if (files.empty()) return 0;

    std::string names;
    for (const ListedFile& f : files) {
        if (mode != 0 && !f.marked) continue;
        if (!names.empty()) names.push_back(';');
        names.append(f.name.clipped());
        if (names.size() >= ImpFileNames.size()) break;
    }
    ImpFileNames = names;
    return 1;
}
