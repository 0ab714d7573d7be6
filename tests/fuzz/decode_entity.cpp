// The entity decoder over any bytes behind an "&".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

// Traps when a successful decode reports using no bytes, more than seven, or more than the input
// holds; a refused decode passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t used = 0;
    char out = 0;
    if (DecodeEntity(in, used, out) && (used == 0 || used > 7 || used > size)) __builtin_trap();
    return 0;
}
