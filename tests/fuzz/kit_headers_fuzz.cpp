// Feeds outside bytes to the header, address, date and text clean-up tools of the parsing kit.
// The first byte picks the entry point, so that one corpus reaches them all; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/kit/kit.h"

namespace {

// One input exercises one case: the first byte modulo 15 picks it, the remaining bytes are its
// text, and in several cases the input's size supplies a further argument. Tools that edit in
// place work on a copy in buffer; the others read the input directly. Results with a known bound
// are checked with a trap, while cases without a check can fail only by crashing. splitLines and
// anyBoundary serve the mail header case alone.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The test includes the end, so an empty text gives one empty line and a text ending in LF
    // gives an empty last line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Every boundary the finder gives must be a part of the line it was given.
std::string anyBoundary(std::size_t start, std::string_view upper, std::string_view raw) {
    // start counts from 1, so the search below begins at start - 1; a start of 0 would wrap round
    // and find nothing.
    if (start > raw.size() || upper.size() > 100) __builtin_trap();
    const std::size_t at = raw.find('=', start - 1);
    // With the equals sign in last place, at + 1 equals the size, which substr still accepts and
    // answers with an empty string.
    return at == std::string_view::npos ? std::string() : std::string(raw.substr(at + 1, 100));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string buffer(text);
    std::size_t length = 0;
    switch (data[0] % 15) {
        case 0:
            HeaderKind(text);
            break;
        case 1:
            SplitAddress(text);
            break;
        case 2: {
            const auto lines = splitLines(text);
            const auto fields = ParseMailHeaders(lines, 1, anyBoundary);
            // Lines count from 1 here, so one past the last line is the furthest the body may
            // begin.
            if (fields.nextLine > lines.size() + 1) __builtin_trap();
            break;
        }
        case 3:
        case 4: {
            const auto when = ParseMailDate(text, data[0] % 15 == 4);
            // A time may not come without a date.
            if (when.date == 0 && when.time != 0) __builtin_trap();
            break;
        }
        case 5:
            FixCISId(buffer);
            break;
        case 6:
            if (CleanAddress(text).size() > 100) __builtin_trap();
            break;
        case 7:
            MakeCrLf(64'000, buffer, size % 2 ? '\n' : '\0');
            if (buffer.size() > 64'000) __builtin_trap();
            break;
        case 8:
            StripChar(1, 64'000, buffer);
            break;
        case 9:
            LfToCrLf(1, 64'000, buffer, length);
            if (length > buffer.size()) __builtin_trap();
            break;
        case 10:
            AtCodesToCrLf(1, 64'000, buffer, length);
            if (length > buffer.size()) __builtin_trap();
            break;
        case 11: {
            // The position may lie past the text: a size of 1 gives an empty text and position 2.
            std::size_t pos = size % 7 + 1;
            SkipBlanks(text, pos, text.size());
            OemConvert(buffer, buffer.size());
            break;
        }
        case 12: {
            const auto parts = FindCISAdress(size % 2 + 1, text, 60, 40);
            if (parts.address.size() > 60 || parts.name.size() > 40) __builtin_trap();
            break;
        }
        case 13: {
            const auto parts = SplitServiceId(size % 3 + 1, text);
            if (parts.address.size() > text.size() || parts.name.size() > text.size()) __builtin_trap();
            break;
        }
        case 14: {
            const auto parts = ParseAddressLine(size % 3 + 1, text);
            if (parts.address.size() > text.size() || parts.name.size() > text.size()) __builtin_trap();
            break;
        }
    }
    return 0;
}
