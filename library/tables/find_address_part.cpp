/*
 * Picks one address out of a comma-separated list. The entries are offered to the caller's test
 * from left to right and the first one it accepts is returned; when it accepts none, the first
 * entry is the answer. A list without a separating comma is returned without being tested.
 */
#include <algorithm>
#include <functional>
#include <string_view>

#include "library/tables/import_files.h"
#include "runtime/core/str.h"

// With the text "a@x,b@y" and length 7, known sees "a@x" and then "b@y"; if it rejects both, the
// result is "a@x". With length 5 the second entry is only "b". Blanks around a comma are not
// trimmed, so known must cope with them.
rt::Str<100> FindAddressPart(std::int32_t length, const std::function<bool(std::string_view)>& known,
                             std::string_view text) {
    // The sign is tested before the cast, because a negative length would turn into a huge
    // unsigned number; min then keeps the count within the text.
    const std::size_t n = length <= 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(length));
    const std::string_view list = text.substr(0, n);
    // The test and the result use the same cut, so known judges exactly what is returned: an entry
    // of 120 characters is tested and returned as its first 100.
    auto cut = [](std::string_view entry) { return entry.substr(0, 100); };

    std::size_t start = 0;
    bool separated = false;
    std::string_view first;
    // Starting at 1 means that a comma in the very first position does not separate: ",a,b" has
    // the entries ",a" and "b".
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i] != ',') continue;
        const std::string_view entry = cut(list.substr(start, i - start));
        // Kept for the fallback at the end; the flag is still false only at the first comma, so
        // later entries do not replace it.
        if (!separated) first = entry;
        separated = true;
        // Stops at the first hit, so the order of the list decides between several known entries.
        if (known(entry)) return rt::Str<100>(entry);
        start = i + 1;
    }
    if (!separated) return rt::Str<100>(list);
    // The entry behind the last comma has no comma to end it, so the loop has not tested it. After
    // a trailing comma start equals the list's size, which substr allows, and the entry is empty.
    const std::string_view last = cut(list.substr(start));
    return rt::Str<100>(known(last) ? last : first);
}
