#pragma once
// Small byte helpers the kit's files share: 1-based reads of blank-padded texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace qy::kit {

// The character at 1-based `pos`; a blank beyond the text, as in a padded buffer.
inline char charAt(std::string_view s, std::size_t pos) {
    return pos >= 1 && pos <= s.size() ? s[pos - 1] : ' ';
}

// The text from 1-based `pos` to its end; empty beyond it.
inline std::string_view from(std::string_view s, std::size_t pos) {
    return pos >= 1 && pos <= s.size() ? s.substr(pos - 1) : std::string_view{};
}

// The text without trailing blanks.
inline std::string_view clip(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The text without leading blanks (left-justified) and without trailing ones.
inline std::string_view justify(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return clip(s);
}

inline bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace qy::kit
