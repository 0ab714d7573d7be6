#pragma once
// Private to the kit: the ASCII upper-casing that header keywords, tag names and entity names are
// compared with (the names are ASCII; 8-bit bytes never match them, so they are left as they are).

#include <string>
#include <string_view>

namespace qy::kit {

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The first `n` bytes of `s`, upper-cased.
inline std::string upperAscii(std::string_view s, std::size_t n = std::string_view::npos) {
    std::string up(s.substr(0, n));
    for (char& c : up) c = upperAscii(c);
    return up;
}

}  // namespace qy::kit
