#include <algorithm>
#include <string>
#include <vector>

#include "library/import/kit/kit_mime.h"

using qy::kit::LinePieces;
using qy::kit::MimeLine;

namespace {

constexpr std::size_t kEntrySize = 400;
constexpr std::size_t kLineLimit = 3 * kEntrySize;

}  // namespace

LinePieces qy::kit::SplitLine(std::string_view line) {
    line = line.substr(0, std::min(line.size(), kLineLimit));
    LinePieces p;
    do {
        const std::string_view piece = line.substr(0, std::min(line.size(), kEntrySize));
        line.remove_prefix(piece.size());
        p.text[p.count] = piece;
        p.split[p.count] = !line.empty();
        ++p.count;
    } while (!line.empty());
    return p;
}

void RefilterMimeText(std::size_t size, std::string& text) {
    std::vector<MimeLine> lines;
    std::string_view rest = text;
    for (;;) {
        const std::size_t end = rest.find("\r\n");
        const LinePieces p = qy::kit::SplitLine(rest.substr(0, end));
        for (std::size_t k = 0; k < p.count; ++k) lines.push_back({std::string(p.text[k]), p.split[k]});
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 2);
    }
    std::size_t first = 0;
    const qy::kit::MimeBody body = FilterMimeBody(lines, first);
    std::string built = BuildMessageText(body.kind, lines, first, lines.size(), body);
    if (built.size() > size) built.resize(size);
    text = std::move(built);
}
