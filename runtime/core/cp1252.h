#pragma once
// Code page 1252, the character set of every text inside the system: case tables and the
// conversions to and from UTF-8 that the edges (windows, file names, UTF-8 files) need.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt::cp1252 {

// Upper- and lower-case forms of every byte: a-z and the accented letters of the code page
// (including the pairs š/Š, œ/Œ, ž/Ž and ÿ/Ÿ); ß, µ and every other byte map to themselves.
const std::array<std::uint8_t, 256>& upperTable();
const std::array<std::uint8_t, 256>& lowerTable();

inline char toUpper(char c) { return static_cast<char>(upperTable()[static_cast<std::uint8_t>(c)]); }
inline char toLower(char c) { return static_cast<char>(lowerTable()[static_cast<std::uint8_t>(c)]); }

// The byte that case-insensitive keys and comparisons sort by: the upper-case form.
inline std::uint8_t fold(char c) { return upperTable()[static_cast<std::uint8_t>(c)]; }

// The Unicode code point of a byte; the five bytes the code page leaves undefined give U+FFFD.
char32_t toUnicode(std::uint8_t byte);

std::string toUtf8(std::string_view text);

// Characters with no byte in the code page, and malformed UTF-8, become "?".
std::string fromUtf8(std::string_view utf8);

}  // namespace rt::cp1252
