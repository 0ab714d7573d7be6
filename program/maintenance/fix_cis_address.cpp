// FixCISAddress: the online service's user ids in the one form duplicate merging compares.

#include <string>

#include "library/tables/export.h"
#include "library/tables/tables.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/str.h"

namespace {

// Removes the blank after the separator at 1-based `at` when one follows within positions up to
// length - 2.
bool dropBlankAfter(std::string& a, std::size_t at) {
    if (at < a.size() - 2 && a[at] == ' ') {
        a.erase(at, 1);
        return true;
    }
    return false;
}

}  // namespace

std::uint8_t FixCISAddress() {
    std::string a(PER.ADDRESS.clipped());
    const std::size_t length = a.size();
    if (length < 4) return 0;

    // Positions 1 to L - 2: the last two characters are never a separator.
    std::size_t comma = 0, at = 0, point = 0;
    for (std::size_t i = 1; i + 2 <= length; ++i) {
        const char c = a[i - 1];
        if (c == ',') {
            comma = i;
            break;
        }
        if (c == '@') {
            at = i;
            break;
        }
        if (c == '.') point = i;
    }

    if (at) {
        if (rt::UPPER(std::string_view(a).substr(at)) != rt::UPPER(qy::tables::kServiceMailDomain)) return 0;
        a = rt::CLIP(std::string_view(a).substr(0, at - 1));
        if (a.size() >= 4) {
            for (std::size_t i = 1; i + 2 <= a.size(); ++i) {
                if (a[i - 1] != '.') continue;
                a[i - 1] = ',';
                dropBlankAfter(a, i);
                break;
            }
        }
        PER.ADDRESS = a;
        return 1;
    }

    bool changed = false;
    if (comma) {
        changed = dropBlankAfter(a, comma);
    } else if (point) {
        a[point - 1] = ',';
        dropBlankAfter(a, point);
        changed = true;
    } else {
        return 0;
    }
    if (a.size() >= 2 && a.front() == '[' && a.back() == ']') {
        a = a.substr(1, a.size() - 2);
        changed = true;
    }
    if (changed) PER.ADDRESS = a;
    return changed ? 1 : 0;
}
