#include <algorithm>
#include <iterator>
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

// The files of one directory and mask, added in name order after the names equal to them. Sorted
// once and merged, so that a directory of many thousand files lists in one pass.
void addMatches(std::vector<ListedFile>& files, std::string_view directory, std::string_view mask,
                std::size_t& leftOut) {
    const auto before = [](const ListedFile& a, const ListedFile& b) {
        return rt::comparePadded(a.name.view(), b.name.view()) < 0;
    };
    std::vector<ListedFile> found;
    for (const std::string& name : import_files_detail::MatchingFiles(directory, mask, &leftOut)) {
        found.emplace_back();
        found.back().name = name;
    }
    std::stable_sort(found.begin(), found.end(), before);
    std::vector<ListedFile> merged;
    merged.reserve(files.size() + found.size());
    std::merge(files.begin(), files.end(), found.begin(), found.end(), std::back_inserter(merged), before);
    files.swap(merged);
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

std::uint8_t ListDirFiles(std::uint8_t mode, std::string_view masks, std::size_t* leftOut) {
    std::size_t skipped = 0;
    if (leftOut) *leftOut = 0;
    namespace d = import_files_detail;
    if (ImpPath.clipped().size() <= 2) return 0;
    const std::vector<std::string> list = d::SplitMasks(masks);
    if (list.empty()) return 0;
    std::vector<ListedFile> files;
    for (const std::string& mask : list) addMatches(files, ImpPath.clipped(), mask, skipped);
    if (leftOut) *leftOut = skipped;
    if (files.empty()) return 0;

    std::string names;
    std::size_t eligible = 0, named = 0;
    for (const ListedFile& f : files) {
        if (mode != 0 && !f.marked) continue;
        ++eligible;
        // The list ends at the last whole name that fits: a cut name would name another file.
        const std::size_t more = (names.empty() ? 0 : 1) + f.name.clipped().size();
        if (named < eligible - 1 || names.size() + more > ImpFileNames.size()) continue;
        if (!names.empty()) names.push_back(';');
        names.append(f.name.clipped());
        ++named;
    }
    if (leftOut) *leftOut = skipped + eligible - named;
    ImpFileNames = names;
    return 1;
}
