// text/enriched of any bytes, at the stored text size and at a small one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    for (std::size_t limit : {qy::kit::kTextSize, std::size_t{50}}) {
        std::string text(in);
        EnrichedToText(limit, text);
        if (text.size() > limit) __builtin_trap();
    }
    return 0;
}
