// A whole body through the walk and the builder. The input's lines are the queue (the first byte
// chooses whether long lines are split into 400-byte entries, as readers store them); FilterMimeBody and
// BuildMessageText with each kind; MarkMimeParts over the same lines with a boundary taken from the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const bool splitLong = size > 0 && (data[0] & 1);
    std::vector<qy::kit::MimeLine> lines;
    std::size_t start = 0;
    while (start < in.size()) {
        std::size_t nl = in.find('\n', start);
        if (nl == std::string_view::npos) nl = in.size();
        std::string_view line = in.substr(start, nl - start);
        while (splitLong && line.size() > 400) {
            lines.push_back({std::string(line.substr(0, 400)), true});
            line.remove_prefix(400);
        }
        lines.push_back({std::string(line), false});
        start = nl + 1;
    }
    std::vector<qy::kit::MimeLine> marked = lines;
    std::size_t first = 0;
    const qy::kit::MimeBody body = FilterMimeBody(lines, first);
    if (first > lines.size()) __builtin_trap();
    for (unsigned char kind : {body.kind, static_cast<unsigned char>(0), static_cast<unsigned char>(2)}) {
        if (BuildMessageText(kind, lines, first, lines.size(), body).size() > qy::kit::kTextSize)
            __builtin_trap();
    }
    const std::string_view boundary = in.substr(0, std::min<std::size_t>(size, 8));
    const qy::kit::MimeBody parts = MarkMimeParts(marked, 0, boundary);
    if (BuildMessageText(parts.kind, marked, 0, marked.size(), parts).size() > qy::kit::kTextSize) {
        __builtin_trap();
    }
    return 0;
}
