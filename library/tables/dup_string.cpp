#include <algorithm>
#include <string>
#include <string_view>

#include "library/tables/tables.h"
#include "library/tables/text_search.h"
#include "runtime/core/str.h"

namespace {

// The stored text of a message; empty when it has none (or MsgText cannot be read).
std::string_view readText(std::uint32_t number) {
    TXT.MSGNUMBER = number;
    MsgText.get(TXT.IdKey);
    if (rt::errorCode() != 0) return {};
    return TXT.MsgText.clipped();
}

}  // namespace

std::uint8_t DupString(std::uint8_t kind, std::uint32_t a, std::uint32_t b) {
    if (kind != 1 && kind != 2) return 0;
    std::string_view textA = readText(a);
    // A second read reuses the record buffer, so the first text is kept aside for it.
    std::string keptA;
    if (kind == 2) {
        keptA = textA;
        textA = keptA;
    }
    const std::string_view textB = kind == 1 ? NHR.MSGTEXT.clipped() : readText(b);

    const std::size_t shorter = std::min(textA.size(), textB.size());
    const std::size_t difference = std::max(textA.size(), textB.size()) - shorter;
    const bool sameStart = textA.substr(0, shorter) == textB.substr(0, shorter);
    return sameStart && difference < 20 ? 1 : 0;
}
