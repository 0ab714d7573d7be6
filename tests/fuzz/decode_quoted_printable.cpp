// Quoted-printable decoding of any bytes stays within its limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string out = qy::kit::DecodeQuotedPrintable(in, 1000);
    if (out.size() > 1000) __builtin_trap();
    return 0;
}
