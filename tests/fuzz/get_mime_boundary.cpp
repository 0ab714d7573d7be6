// The boundary search from the first start positions of a line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

// Start positions count from 1 and stop at 40 or the input's length, so an empty input makes no
// call. A false result has to leave a boundary of 1 to 100 characters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 1; start <= std::min<std::size_t>(size, 40); ++start) {
        std::string boundary;
        if (!GetMimeBoundary(start, in, boundary) && (boundary.empty() || boundary.size() > 100))
            __builtin_trap();
    }
    return 0;
}
