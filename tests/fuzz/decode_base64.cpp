// Base64 decoding of any bytes, in both charsets, stays within its limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    for (char charset : {'1', '2'}) {
        if (DecodeBase64(in, charset).size() > 100) __builtin_trap();
    }
    return 0;
}
