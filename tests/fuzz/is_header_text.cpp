// The header-start test over any bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"
#include "tests/fuzz/fuzz_lines.h"

// One call over the whole unsplit input, its answer dropped: only a crash or a sanitizer report
// can fail it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    (void)IsHeaderText(in);
    return 0;
}
