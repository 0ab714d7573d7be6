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
void addMatches(std::vector<ListedFile>& files, std::string_view directory, std::string_view mask) {
    for (const std::string& name : import_files_detail::MatchingFiles(directory, mask)) {
        ListedFile f;
        f.name = name;
        auto at =
            std::upper_bound(files.begin(), files.end(), f, [](const ListedFile& a, const ListedFile& b) {
                return rt::comparePadded(a.name.view(), b.name.view()) < 0;
            });
        files.insert(at, f);
    }
}

}  // namespace

namespace import_files_detail {

std::vector<std::string> MatchingFiles(std::string_view directory, std::string_view mask,
                                       std::size_t* leftOut) {
    const std::string pattern = JoinPath(directory, mask);
    const std::string clipped = rt::CLIP(pattern);
    const bool noDot = clipped.size() > 2 && clipped.ends_with("*.");
    std::vector<std::string> names;
    for (const FoundEntry& e : FindEntries(pattern)) {
        if (e.directory) continue;
        if (Unlistable(e)) {
            if (leftOut) ++*leftOut;
            continue;
        }
        if (noDot) {
            const std::size_t dot = e.name.find('.');
            if (dot != std::string::npos && dot + 1 < e.name.size()) continue;
        }
        names.push_back(e.name);
    }
    return names;
}

}  // namespace import_files_detail

std::uint8_t ListDirFiles(std::uint8_t mode, std::string_view masks) {
    namespace d = import_files_detail;
    if (ImpPath.clipped().size() <= 2) return 0;
    const std::vector<std::string> list = d::SplitMasks(masks);
    if (list.empty()) return 0;
    std::vector<ListedFile> files;
    for (const std::string& mask : list) addMatches(files, ImpPath.clipped(), mask);
    if (files.empty()) return 0;

    std::string names;
    for (const ListedFile& f : files) {
        if (mode != 0 && !f.marked) continue;
        // The list ends at the last whole name that fits: a cut name would name another file.
        const std::size_t more = (names.empty() ? 0 : 1) + f.name.clipped().size();
        if (names.size() + more > ImpFileNames.size()) break;
        if (!names.empty()) names.push_back(';');
        names.append(f.name.clipped());
    }
    ImpFileNames = names;
    return 1;
}
