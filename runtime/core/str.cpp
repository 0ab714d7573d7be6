#include "runtime/core/str.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/core/cp1252.h"

namespace rt {
namespace {

std::string_view trimLeading(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

}  // namespace

int comparePadded(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// A memo is mostly blank (64,000 bytes around a text of a few KB), so the tail is compared by
// large blocks, then small ones, then bytes: a call of memcmp costs more than the 64 bytes it
// compares.
std::size_t unpaddedLength(std::string_view s) {
    static constexpr std::size_t kLarge = 1024, kSmall = 64;
    static const std::string blanks(kLarge, ' ');
    std::size_t n = s.size();
    for (const std::size_t block : {kLarge, kSmall}) {
        while (n >= block && std::memcmp(s.data() + n - block, blanks.data(), block) == 0) n -= block;
    }
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

std::string CLIP(std::string_view s) { return std::string(s.substr(0, unpaddedLength(s))); }

std::string_view trimmed(std::string_view s) {
    s = trimLeading(s);
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

std::vector<std::string_view> split(std::string_view list, char separator) {
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t at = list.find(separator);
        items.push_back(list.substr(0, at));
        if (at == std::string_view::npos) return items;
        list.remove_prefix(at + 1);
    }
}

std::size_t LEN(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

std::string SUB(std::string_view s, long start, long length) {
    const long size = static_cast<long>(s.size());
    if (start < 0) start = size + start + 1;
    long first = start, last = start + length - 1;
    first = std::max(first, 1L);
    last = std::min(last, size);
    if (length <= 0 || first > last) return {};
    return std::string(
        s.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

std::size_t INSTRING(std::string_view sub, std::string_view text, long step, long start) {
    if (sub.empty()) return 0;
    if (step <= 0) step = static_cast<long>(sub.size());
    if (start < 1) start = 1;
    for (long pos = start; pos + static_cast<long>(sub.size()) - 1 <= static_cast<long>(text.size());
         pos += step) {
        if (text.compare(static_cast<std::size_t>(pos - 1), sub.size(), sub) == 0) {
            return static_cast<std::size_t>((pos - 1) / step + 1);
        }
    }
    return 0;
}

std::string UPPER(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = cp1252::toUpper(c);
    return out;
}

std::string LOWER(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = cp1252::toLower(c);
    return out;
}

std::string CENTER(std::string_view s, long length) {
    const std::size_t width = length < 0 ? s.size() : static_cast<std::size_t>(length);
    std::string_view t = trimmed(s);
    if (t.size() >= width) return std::string(t.substr(0, width));
    const std::size_t left = (width - t.size()) / 2;
    std::string out(left, ' ');
    out += t;
    out.resize(width, ' ');
    return out;
}

std::string LEFT(std::string_view s, long length) {
    const std::size_t width = length < 0 ? s.size() : static_cast<std::size_t>(length);
    std::string out(trimLeading(s).substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string RIGHT(std::string_view s, long length) {
    const std::size_t width = length < 0 ? s.size() : static_cast<std::size_t>(length);
    std::string_view t = trimmed(s);
    if (t.size() >= width) return std::string(t.substr(t.size() - width));
    return std::string(width - t.size(), ' ') + std::string(t);
}

std::string ALL(std::string_view s, std::size_t length) {
    std::string out;
    if (s.empty()) return std::string(length, ' ');
    out.reserve(length);
    while (out.size() < length) out += s.substr(0, length - out.size());
    return out;
}

bool NUMERIC(std::string_view s) {
    std::string_view t = trimmed(s);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') {
            digit = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

int VAL(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

std::string CHR(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }

double toNumber(std::string_view s) {
    std::string_view t = trimLeading(s);
    std::size_t i = 0;
    std::string digits;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) digits += t[i++];
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') {
            digits += t[i];
        } else if (t[i] == '.' && !point) {
            point = true;
            digits += '.';
        } else {
            break;
        }
    }
    // from_chars, not strtod: a locale with a decimal comma must not change what "2.5" means.
    double v = 0;
    const char* begin = digits.c_str();
    if (*begin == '+') ++begin;
    std::from_chars(begin, digits.c_str() + digits.size(), v);
    return v;
}

long toLong(std::string_view s) { return static_cast<long>(toNumber(s)); }

}  // namespace rt
