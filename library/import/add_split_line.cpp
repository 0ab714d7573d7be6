/*
 * Cuts a text line with SplitLine and appends each piece to the caller's queue, with its length
 * and its split flag.
 */
#include "library/import/import.h"
#include "library/import/kit/kit_mime.h"

void AddSplitLine(TQQueue& queue, std::string_view line) {
    const qy::kit::LinePieces p = qy::kit::SplitLine(line);
    for (std::size_t k = 0; k < p.count; ++k) {
        queue.buf = TQEntry{};
        queue.buf.LINE = p.text[k];
        queue.buf.LEN = static_cast<std::int32_t>(p.text[k].size());
        queue.buf.SPLITLINE = p.split[k] ? 1 : 0;
        queue.add();
    }
}
