/*
 * Adds up the sizes of the files FindEntries returns, including those whose names the system
 * cannot write, and leaves directories out.
 */
#include "library/tables/file_search.h"
#include "library/tables/file_utils.h"

std::uint64_t GetFSize(std::string_view path) {
    std::uint64_t total = 0;
    for (const FoundEntry& e : FindEntries(path)) {
        if (!e.directory) total += e.size;
    }
    return total;
}
