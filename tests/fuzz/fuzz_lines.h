#pragma once
// The line queue a reader would build from a fuzz input: one entry per LF-ended line; when `splitLong`,
// longer lines become 400-byte entries flagged as split, as readers store them.

#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

inline std::vector<qy::kit::MimeLine> fuzzLines(std::string_view in, bool splitLong) {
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
    return lines;
}
