#include "library/import/kit/kit_headers.h"
#include "library/import/kit/padded_text.h"
#include "runtime/core/str.h"

using namespace qy::kit;

namespace {

constexpr std::size_t kFieldSize = 60;

// Drops one pair of enclosing characters from a name longer than two characters.
std::string_view unwrap(std::string_view name, char open, char close) {
    if (name.size() > 2 && name.front() == open && name.back() == close)
        return name.substr(1, name.size() - 2);
    return name;
}

}  // namespace

AddressParts SplitAddress(std::string_view text) {
    text = clip(text);
    std::string_view address = text, name;
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) {
        // A service id or a bare name: the engine takes it as the address.
    } else if (text.ends_with('>')) {
        const std::size_t open = text.rfind('<');
        if (open != std::string_view::npos) {
            address = text.substr(open + 1, text.size() - open - 2);
            name = text.substr(0, open);
        }
    } else if (const std::size_t blank = text.find(' ', at); blank != std::string_view::npos) {
        address = text.substr(0, blank);  // "addr (Name)"
        name = text.substr(blank + 1);
    } else if (const std::size_t before = text.rfind(' ', at); before != std::string_view::npos) {
        address = text.substr(before + 1);  // "Name addr"
        name = text.substr(0, before);
    }
    name = justify(name);
    name = unwrap(name, '"', '"');
    name = unwrap(name, '(', ')');
    AddressParts out{rt::LOWER(justify(address).substr(0, kFieldSize)),
                     std::string(name.substr(0, kFieldSize))};
    return out;
}

bool FixCISId(std::string& text) {
    const std::size_t n = clip(text).size();
    if (n == 0) return false;
    std::size_t comma = 0, point = 0;  // 1-based; 0 none
    for (std::size_t i = 1; i <= n; ++i) {
        const char c = text[i - 1];
        if (c == ',') {
            comma = i;
            break;
        }
        if (c == '@') return false;
        if (c == '.') point = i;
    }
    if (comma == 0 && point == 0) return false;
    if (comma == 0) {
        comma = point;
        text[comma - 1] = ',';
    }
    // "76543, 210" as some services print it; the blank is no part of the id.
    if (comma < 58 && charAt(text, comma + 1) == ' ' && comma + 1 < n) text.erase(comma, 1);
    const std::string_view t = clip(text);
    if (t.size() > 2 && t.front() == '[' && t.back() == ']')
        text = std::string(t.substr(1, t.size() - 2));
    else
        text.resize(t.size());
    return true;
}
