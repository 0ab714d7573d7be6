/*
 * Converts text and offsets between the model's CR LF form and the box's "\n" form. Both
 * directions walk the model's text from its start through breakAt, so they agree on what one line
 * break is, and the selection functions add the shift between 1-based inclusive positions and
 * offsets.
 */
#include "runtime/qt/text_positions.h"

#include <algorithm>

namespace rt::qt::detail {

namespace {

// The length of the line break at `i` in model characters (0: none).
std::size_t breakAt(std::string_view s, std::size_t i) {
    if (s[i] == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    return s[i] == '\n' ? 1 : 0;
}

}  // namespace

std::string boxText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = breakAt(s, i)) {
            out += '\n';
            i += n;
        } else {
            out += s[i++];
        }
    }
    return out;
}

std::string modelText(std::string_view s) {
    std::string out;
    // A guess at one break per 16 characters; more just make the string grow.
    out.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

long toBoxOffset(std::string_view s, long modelOffset) {
    const std::size_t target =
        static_cast<std::size_t>(std::clamp(modelOffset, 0L, static_cast<long>(s.size())));
    long box = 0;
    std::size_t i = 0;
    while (i < target) {
        const std::size_t n = breakAt(s, i);
        i += n ? n : 1;
        ++box;
    }
    return box;
}

// An offset past the text's end gives its length, a negative one 0.
long toModelOffset(std::string_view s, long boxOffset) {
    long box = 0;
    std::size_t i = 0;
    while (i < s.size() && box < boxOffset) {
        const std::size_t n = breakAt(s, i);
        i += n ? n : 1;
        ++box;
    }
    return static_cast<long>(i);
}

// In "ab\r\ncd", 5 to 6 gives anchor 3 and position 5, which is "cd".
BoxSelection toBoxSelection(std::string_view s, long selStart, long selEnd) {
    BoxSelection b;
    b.anchor = toBoxOffset(s, selStart - 1);
    b.position = selEnd >= selStart ? toBoxOffset(s, selEnd) : b.anchor;
    return b;
}

// Direction is lost: anchor 5 and position 3 also give 5 to 6. A bare caret at 3 gives start 5,
// end 4.
ModelSelection toModelSelection(std::string_view s, long anchor, long position) {
    const long from = std::min(anchor, position);
    const long to = std::max(anchor, position);
    ModelSelection m;
    m.start = toModelOffset(s, from) + 1;
    m.end = to == from ? m.start - 1 : toModelOffset(s, to);
    return m;
}

}  // namespace rt::qt::detail
