// A body with its own header lines through the walk (the first byte chooses split entries).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"
#include "tests/fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<qy::kit::MimeLine> lines = fuzzLines(in, size > 0 && (data[0] & 1));
    std::size_t first = 0;
    const qy::kit::MimeBody body = FilterMimeBody(lines, first);
    if (first > lines.size() || body.kind > 1) __builtin_trap();
    return 0;
}
