#pragma once
// The import's file lists: the directories below the import directory and the size of the input
// files in all of them, the input files of one directory, the queue of input files of a request,
// and the choice of a news article's database from a list of newsgroups. They work on the import
// request (import_request.h) and run on the import's thread.
//
// Paths are the system's ("\" separated); a directory that ends in a separator (a drive root or
// "/") is joined to a name directly, any other gets a "\" in between. Mask lists are ";"-separated
// and read from their end: the last mask is taken first; an empty list holds none. Masks follow the
// platform's wildcard rules (NameMatches); a mask ending in "*." takes only names without a dot. Sizes are
// 64-bit sums of file sizes.
//
// The listings keep nothing between calls: each call has its own work queues.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/tables/file_utils.h"
#include "library/tables/import_request.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"

namespace import_files_detail {

// Directories by device and inode, so that a link back up the tree is listed once.
class SeenDirectories {
  public:
    // True when `directory` (a system path) exists and was not seen before.
    bool add(std::string_view directory);

  private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> ids_;
};

// `directory` and `name` joined by the path rule.
std::string JoinPath(std::string_view directory, std::string_view name);

// The entries of a ";"-separated list from its last to its first, each exactly as written (empty
// ones too), none when the list without trailing blanks is shorter than `minimum` characters.
std::vector<std::string> SplitFromEnd(std::string_view list, std::size_t minimum);

// False for a mask that holds a separator: it would name a path, not match names.
inline bool MaskOnly(std::string_view mask) { return mask.find_first_of("/\\") == std::string_view::npos; }

// The masks of a mask list, each cut to 12 characters.
std::vector<std::string> SplitMasks(std::string_view masks);

// The names of the files of one directory that `mask` matches, in the directory's order,
// unlistable ones left out (`leftOut` counts them); a mask ending in "*." takes only names
// without a dot. The step the import's listing and the directory dialog share.
std::vector<std::string> MatchingFiles(std::string_view directory, std::string_view mask,
                                       std::size_t* leftOut = nullptr);

// The names of the subdirectories of `directory` as they are written, in order without regard to
// case, unlistable ones left out. The other shared step.
std::vector<std::string> SubdirectoryNames(std::string_view directory);

// The full paths of the subdirectories of `directory`, the names upper case and in order, leaving
// out those seen before and those whose path would not fit in `maxLength` characters (a cut path
// names another directory).
std::vector<std::string> Subdirectories(std::string_view directory, std::size_t maxLength,
                                        SeenDirectories& seen);

}  // namespace import_files_detail

// Lists every directory below ImpPath, breadth first, and sums the sizes of the files that the
// masks of ImpMasks match in all of them. On entry the caller's queue holds ImpPath with its
// `expanded` flag 1; on return the queue holds, after it, the subdirectories of each directory in
// the order they were listed (names below ImpPath in upper case), all flagged 1, and `total` the
// summed size (0 when ImpMasks holds no mask).
template <class Row, std::size_t N>
void ScanDirTree(rt::Queue<Row>& queue, rt::Str<N> Row::*name, std::uint8_t Row::*expanded,
                 std::uint64_t& total) {
    namespace d = import_files_detail;
    d::SeenDirectories seen;
    auto append = [&](const std::string& dir) {
        queue.buf = Row{};
        queue.buf.*name = dir;
        queue.buf.*expanded = 0;
        queue.add();
    };
    seen.add(ImpPath.clipped());
    for (const std::string& dir : d::Subdirectories(ImpPath.clipped(), N, seen)) append(dir);
    // Rows are only ever flagged and appended, so the first unexpanded row never lies before
    // the last one expanded.
    for (std::size_t row = 1; row <= queue.records(); ++row) {
        queue.get(row);
        if (queue.buf.*expanded != 0) continue;
        queue.buf.*expanded = 1;
        queue.put();
        const std::string dir((queue.buf.*name).clipped());
        for (const std::string& sub : d::Subdirectories(dir, N, seen)) append(sub);
    }
    total = 0;
    const std::vector<std::string> masks = d::SplitMasks(ImpMasks.clipped());
    for (std::size_t row = 1; row <= queue.records(); ++row) {
        const std::string_view dir = (queue[row].*name).clipped();
        for (const std::string& mask : masks)
            if (d::MaskOnly(mask)) total += GetFSize(d::JoinPath(dir, mask));
    }
}

// Puts the names of the files of ImpPath that one of the masks matches into ImpFileNames,
// ";"-separated, sorted by name (a file that two masks match is named twice). The list ends at the
// last whole name within its 64,000 characters. Mode 0 names every file found; any other mode
// only the files marked in the listing, and this listing marks none. A name the system cannot
// write, or holding ";" or "\", is not listed. `leftOut`, when given, counts the files matched but
// not named (those names, and those past the end). Returns 1 when a file was found; 0, leaving
// ImpFileNames as it was, when ImpPath has two characters or fewer, the masks hold none, or
// nothing matches.
std::uint8_t ListDirFiles(std::uint8_t mode, std::string_view masks, std::size_t* leftOut = nullptr);

// Fills the caller's queue with one row per name of ImpFileNames, from the last name to the first:
// the name (cut to the field) and the size of that file in `directory` (0 when it is missing;
// capped at the field's largest value). The queue is emptied first; an empty list queues nothing. Returns the
// total of the sizes.
template <class Row, std::size_t N, class Size>
std::uint64_t QueueImportFiles(rt::Queue<Row>& queue, rt::Str<N> Row::*name, Size Row::*size,
                               std::string_view directory) {
    namespace d = import_files_detail;
    queue.free();
    std::uint64_t total = 0;
    for (const std::string& entry : d::SplitFromEnd(ImpFileNames.clipped(), 1)) {
        const std::uint64_t bytes = GetFSize(d::JoinPath(rt::CLIP(directory), entry));
        queue.buf = Row{};
        queue.buf.*name = entry;
        constexpr std::uint64_t largest = std::numeric_limits<Size>::max();
        queue.buf.*size = static_cast<Size>(bytes < largest ? bytes : largest);
        queue.add();
        total += bytes;
    }
    return total;
}

// Chooses a news article's database from a list of newsgroups: the first `length` characters of
// `text` are cut at their commas (a comma in the first place is part of the first entry) and
// each entry, exactly as written and cut to 100 characters, is offered to `known` in turn, the one
// after the last comma included; the first entry `known` accepts is the result, else the first
// entry. A text without a separating comma is the result as a whole. The import passes its test of
// a name against the databases of the import, which also notes the database it found.
rt::Str<100> FindAddressPart(std::int32_t length, const std::function<bool(std::string_view)>& known,
                             std::string_view text);
