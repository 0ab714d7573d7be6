#include "library/import/kit/kit_headers.h"
#include "library/import/kit/text.h"

using namespace qy::kit;

void SkipBlanks(std::string_view line, std::size_t& pos, std::size_t limit) {
    if (pos >= limit) return;
    for (std::size_t p = pos; p <= limit; ++p) {
        if (static_cast<unsigned char>(charAt(line, p)) > 32) {
            pos = p;
            return;
        }
    }
}
