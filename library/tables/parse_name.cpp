#include <array>
#include <cstring>
#include <string>

#include "library/tables/persons.h"
#include "runtime/core/str.h"

namespace {

// Roman I to V, and the same written with a lower-case l, as names are often typed.
constexpr std::array<std::string_view, 9> kSuffixes = {"I  ", "l  ", "II ", "ll ", "III",
                                                       "lll", "IV ", "lV ", "V  "};

void store(std::string_view text, std::size_t length, char* out) {
    const std::size_t n = std::min(text.size(), length);
    if (n > 0) std::memmove(out, text.data(), n);  // an empty view may have no data at all
    std::memset(out + n, ' ', length - n);
}

// The last blank at a 1-based position from `from` down to `downTo`, 0 when there is none.
std::size_t lastBlank(const std::string& s, std::size_t from, std::size_t downTo) {
    for (std::size_t p = from; p >= downTo && p >= 1; --p) {
        if (s[p - 1] == ' ') return p;
    }
    return 0;
}

}  // namespace

void ParseName(std::string_view name, std::size_t lastLength, char* last, std::size_t firstLength,
               char* first) {
    // The results may lie over the name.
    const std::string whole(name);
    const std::string s = rt::CLIP(whole);
    const std::size_t n = s.size();
    const auto wholeName = [&] {
        store(whole, lastLength, last);
        store({}, firstLength, first);
    };

    const std::size_t p = n >= 2 ? lastBlank(s, n, 2) : 0;
    if (p == 0) return wholeName();
    std::string lastName = s.substr(p);
    std::string firstName = s.substr(0, p - 1);

    // The suffix test looks at the stored last name, as cut to its field.
    std::string head = lastName.substr(0, std::min<std::size_t>(lastLength, 3));
    head.resize(3, ' ');
    if (std::find(kSuffixes.begin(), kSuffixes.end(), head) != kSuffixes.end()) {
        const std::size_t q = lastBlank(s, p - 1, 1);
        if (q < 2) return wholeName();
        lastName = s.substr(q);
        firstName = s.substr(0, q - 1);
    }
    store(lastName, lastLength, last);
    store(firstName, firstLength, first);
}
