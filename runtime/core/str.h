#pragma once
// Fixed-size text and the runtime's string functions. Text is code page 1252 bytes; positions are
// 1-based; the length of a text is its length without trailing blanks.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Three-way comparison of two texts as if the shorter one were padded with blanks.
int comparePadded(std::string_view a, std::string_view b);

// The length of `s` without its trailing blanks, quick also on a 64,000-byte buffer holding a
// short text: whole blocks of blanks are passed first.
std::size_t unpaddedLength(std::string_view s);

// N bytes, blank padded. Assignment from any text truncates or pads; the struct is a plain
// byte array so that record buffers stay trivially copyable and match their stored layout.
template <std::size_t N>
struct Str {
    char bytes[N];

    Str() { std::memset(bytes, ' ', N); }
    Str(std::string_view s) { assign(s); }    // NOLINT: implicit, as the runtime's assignment is
    Str(const char* s) { assign(s); }         // NOLINT
    Str(const std::string& s) { assign(s); }  // NOLINT
    template <std::size_t M>
    Str(const Str<M>& other) {  // NOLINT
        assign(other.view());
    }
    Str(const Str&) = default;
    Str& operator=(const Str&) = default;

    Str& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    Str& operator=(const char* s) {
        assign(s);
        return *this;
    }
    Str& operator=(const std::string& s) {
        assign(s);
        return *this;
    }
    template <std::size_t M>
    Str& operator=(const Str<M>& other) {
        assign(other.view());
        return *this;
    }

    void assign(std::string_view s) {
        const std::size_t n = std::min(N, s.size());
        // An empty view may have no data at all, which memmove must not be given.
        if (n != 0) std::memmove(bytes, s.data(), n);
        std::memset(bytes + n, ' ', N - n);
    }

    static constexpr std::size_t size() { return N; }
    char* data() { return bytes; }
    const char* data() const { return bytes; }

    // The whole buffer, trailing blanks included.
    std::string_view view() const { return {bytes, N}; }
    operator std::string_view() const { return view(); }  // NOLINT

    // The text without trailing blanks.
    std::string_view clipped() const { return {bytes, unpaddedLength(view())}; }
    std::string str() const { return std::string(clipped()); }
    bool blank() const { return clipped().empty(); }

    // 1-based character access; no bounds beyond the buffer.
    char& at(std::size_t pos) { return bytes[pos - 1]; }
    char at(std::size_t pos) const { return bytes[pos - 1]; }

    friend bool operator==(const Str& a, std::string_view b) { return comparePadded(a.view(), b) == 0; }
    friend std::strong_ordering operator<=>(const Str& a, std::string_view b) {
        return comparePadded(a.view(), b) <=> 0;
    }
    template <std::size_t M>
    friend bool operator==(const Str& a, const Str<M>& b) {
        return comparePadded(a.view(), b.view()) == 0;
    }
    template <std::size_t M>
    friend std::strong_ordering operator<=>(const Str& a, const Str<M>& b) {
        return comparePadded(a.view(), b.view()) <=> 0;
    }
    friend bool operator==(const Str& a, const char* b) { return a == std::string_view(b); }
    friend std::strong_ordering operator<=>(const Str& a, const char* b) { return a <=> std::string_view(b); }
};

// The string functions under the runtime's names. They take any text and return a new one.

// The text without trailing blanks.
std::string CLIP(std::string_view s);
// The text without leading and trailing blanks; a view into `s`.
std::string_view trimmed(std::string_view s);
// The items of a list separated by `separator`, as they stand (blanks and empty items kept); an
// empty text is one empty item. The views point into `list`.
std::vector<std::string_view> split(std::string_view list, char separator);
// The length without trailing blanks.
std::size_t LEN(std::string_view s);
// `length` characters from the 1-based `start`; a negative start counts from the end (-1 is the last
// character). Positions outside the text are left out.
std::string SUB(std::string_view s, long start, long length);
// The step number at which `sub` occurs in `text`, searching at start, start+step, ...; 0 when it is
// absent. With step 1 that is the 1-based position. A step of 0 means the length of `sub`.
std::size_t INSTRING(std::string_view sub, std::string_view text, long step = 0, long start = 1);
std::string UPPER(std::string_view s);
std::string LOWER(std::string_view s);
// Leading and trailing blanks removed, then centred, left- or right-justified in `length`
// characters (the text's own size when length is negative).
std::string CENTER(std::string_view s, long length = -1);
std::string LEFT(std::string_view s, long length = -1);
std::string RIGHT(std::string_view s, long length = -1);
// `s` repeated to `length` characters.
std::string ALL(std::string_view s, std::size_t length = 255);
// True when the text, without leading and trailing blanks, is a number: an optional sign, digits,
// at most one decimal point and at least one digit.
bool NUMERIC(std::string_view s);
// The code of the first character, 0 for an empty text.
int VAL(std::string_view s);
std::string CHR(int code);

// Number of the text as the runtime's automatic conversion reads it: leading blanks, a sign, digits
// and a decimal point; reading stops at the first other character; no digits gives 0.
double toNumber(std::string_view s);
long toLong(std::string_view s);

}  // namespace rt
