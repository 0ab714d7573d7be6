// Encoded words in a field of any bytes, at the stored field sizes and at the input's own size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    for (std::size_t fieldSize : {std::size_t{60}, std::size_t{100}, size}) {
        std::string field(in);
        DecodeEncodedWord(fieldSize, field);
        if (field.size() > fieldSize) __builtin_trap();
    }
    return 0;
}
