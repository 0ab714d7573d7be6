#pragma once
// Field readers the online-service readers share: numbers and clock times written as text, and the
// gateway prefix of an Internet address.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/tables/tables.h"
#include "runtime/core/str.h"

namespace qy::import::service {

// The value of a number written as text: its digits after leading blanks, trailing blanks
// ignored; a blank text is 0. Anything else is no number. A value beyond the 32 bits is the
// largest one, so that it fails every range test rather than wrapping into one.
inline std::optional<std::uint32_t> numberOf(std::string_view text) {
    text = qy::kit::justify(text);
    std::uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > UINT32_MAX) n = UINT32_MAX;
    }
    return static_cast<std::uint32_t>(n);
}
inline std::uint32_t numberOr0(std::string_view text) { return numberOf(text).value_or(0); }

// The clock value of "hh:mm:ss"; 0 for any other text or a time the day lacks.
inline std::int32_t clockOf(std::string_view t) {
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return 0;
    const auto part = [&](std::size_t at) -> int {
        const char a = t[at], b = t[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return 99;
        return (a - '0') * 10 + (b - '0');
    };
    const int h = part(0), m = part(3), s = part(6);
    if (h > 23 || m > 59 || s > 59) return 0;
    return h * 360'000 + m * 6'000 + s * 100 + 1;
}

// A time of hours and minutes, with or without seconds, a one-digit hour allowed ("9:15",
// "09:15", "9:15:30", "09:15:30"); 0 for anything else, a blank time included.
inline std::int32_t hoursMinutes(std::string_view text) {
    std::string t(qy::kit::justify(text));
    if (t.size() >= 2 && t[1] == ':') t.insert(0, 1, '0');
    if (t.size() == 5) t += ":00";
    return clockOf(t);
}

// Drops "INTERNET:" (compared upper-cased unless `exactCase`) from the front of an address that is
// no service user id.
template <std::size_t N>
void dropInternetPrefix(rt::Str<N>& address, bool exactCase = false) {
    std::string probe(address.clipped());
    if (FixCISId(probe)) return;
    const std::string head = exactCase ? probe.substr(0, 9) : rt::UPPER(probe.substr(0, 9));
    if (head == "INTERNET:") address = std::string_view(probe).substr(9);
}

// A text of a DOS program's table, from its code page to the system's, without its padding.
template <std::size_t N>
std::string oemText(const rt::Str<N>& text) {
    std::string t(text.clipped());
    OemConvert(t, t.size());
    return t;
}

// FindOrAddForum 5 for the staged record, its database's id into NHR.INTERNAL (a packed field,
// never bound to the reference itself).
inline bool findDatabase(std::string_view name, ImportDbQueue& queue, std::uint8_t& kind, std::uint8_t& allowed) {
    std::uint32_t id = 0;
    const bool found = FindOrAddForum(5, name, queue, id, kind, allowed) != 0;
    NHR.INTERNAL = id;
    return found;
}

}  // namespace qy::import::service
