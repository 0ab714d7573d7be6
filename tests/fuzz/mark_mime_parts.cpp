// The part walk over any lines, with a boundary taken from the input's first bytes.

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
    const std::string_view boundary =
        in.substr(0, std::min<std::size_t>(size, 1 + (size > 0 ? data[0] % 8 : 0)));
    const qy::kit::MimeBody body = MarkMimeParts(lines, 0, boundary);
    if (body.kind > 1) __builtin_trap();
    return 0;
}
