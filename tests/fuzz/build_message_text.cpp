// The builder over any lines: walked by FilterMimeBody, then built with each content kind.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"
#include "tests/fuzz/fuzz_lines.h"

// Traps when a built text is longer than kTextSize. The low bit of the first byte selects how
// fuzzLines splits the input, and that byte remains part of the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<qy::kit::MimeLine> lines = fuzzLines(in, size > 0 && (data[0] & 1));
    std::size_t first = 0;
    const qy::kit::MimeBody body = FilterMimeBody(lines, first);
    for (unsigned char kind : {body.kind, static_cast<unsigned char>(0), static_cast<unsigned char>(2)}) {
        if (BuildMessageText(kind, lines, first, lines.size(), body).size() > qy::kit::kTextSize)
            __builtin_trap();
    }
    for (auto encoding : {qy::kit::TransferEncoding::QuotedPrintable, qy::kit::TransferEncoding::Base64}) {
        const qy::kit::MimeBody encoded{0, encoding, 0};
        if (BuildMessageText(0, lines, 0, lines.size(), encoded).size() > qy::kit::kTextSize)
            __builtin_trap();
    }
    return 0;
}
