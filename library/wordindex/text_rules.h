#pragma once
// Which part of a message text the indexer reads: forum and newsgroup texts lose their closing
// paragraph (the signature, a quoted "REPL" line) unless footers are indexed; mail texts begin
// after their stored header lines, in the first plain-text part of a multipart body. Private to
// library/wordindex and its tests.
//
// Every rule reads only inside the text it is given (clipped of trailing blanks) and never loops:
// positions are 1-based and inclusive.

#include <cstddef>
#include <optional>
#include <string_view>

namespace qy::wordindex {

struct TextRange {
    std::size_t first = 1;
    std::size_t last = 0;
};

// The length of `text` once the footer rule has cut it (its own length when nothing is cut).
std::size_t TrimFooter(std::string_view text);

// The part of a mail text to index; nullopt when nothing of it is indexed.
std::optional<TextRange> SkipMailHeaders(std::string_view text);

}  // namespace qy::wordindex
