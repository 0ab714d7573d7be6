// The escape decoder over the input's first three bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"
#include "tests/fuzz/fuzz_lines.h"

// Checks DecodeQpPair against QpHexByte: it must succeed exactly when "=" precedes two bytes that
// QpHexByte accepts, leaving the decoded byte in buf[0]. "=41" must give 0x41; inputs under three
// bytes are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    if (size < 3) return 0;
    char buf[3] = {in[0], in[1], in[2]};
    const bool escape = in[0] == '=' && QpHexByte(in[1], in[2]).has_value();
    if (DecodeQpPair(3, buf) != escape || (escape && buf[0] != static_cast<char>(*QpHexByte(in[1], in[2])))) {
        __builtin_trap();
    }
    return 0;
}
