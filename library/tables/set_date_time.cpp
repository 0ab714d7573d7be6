/*
 * Turns the date and time format codes kept in the settings into a label and a picture in the
 * caller's buffers. SetDate and SetTime choose the settings item and the format table, setFormat
 * reads the code and looks up its row, and fill writes the texts at fixed length.
 */
#include <cstring>
#include <string_view>

#include "library/tables/settings.h"
#include "library/tables/window_services.h"

namespace {

struct Format {
    std::int32_t code;
    std::string_view label;
    std::string_view picture;
};

constexpr Format kDateFormats[] = {
    {2, "mm-dd-yyyy", "@D2-"},
    {6, "dd-mm-yyyy", "@D6-"},
    {10, "yyyy-mm-dd", "@D10-"},
    {17, "Windows setting", "@D17"},
};

constexpr Format kTimeFormats[] = {
    {1, "hh:mm", "@T1"},
    {3, "hh:mmXM", "@T3"},
    {7, "Windows setting", "@T7"},
};

// Writes exactly length bytes and no terminating zero: "hh:mm" into 8 bytes ends in three blanks.
// A null out is skipped.
void fill(std::string_view s, std::size_t length, char* out) {
    if (!out) return;
    const std::size_t n = s.size() < length ? s.size() : length;
    if (n > 0) std::memcpy(out, s.data(), n);
    std::memset(out + n, ' ', length - n);
}

template <std::size_t N>
std::int32_t setFormat(std::uint8_t item, const Format (&formats)[N], std::size_t labelLength, char* label,
                       std::size_t pictureLength, char* picture) {
    std::int32_t code = 0;
    // Operation 3 reads the memory copy, so the general group must have been loaded before.
    Konfig(3, item, code);
    // A code found in no row leaves both views empty: the caller then gets blanks, but still the
    // stored code.
    std::string_view l, p;
    for (const Format& f : formats) {
        if (f.code == code) {
            l = f.label;
            p = f.picture;
        }
    }
    fill(l, labelLength, label);
    fill(p, pictureLength, picture);
    return code;
}

}  // namespace

std::int32_t SetDate(std::size_t labelLength, char* label, std::size_t pictureLength, char* picture) {
    return setFormat(10, kDateFormats, labelLength, label, pictureLength, picture);
}

std::int32_t SetTime(std::size_t labelLength, char* label, std::size_t pictureLength, char* picture) {
    return setFormat(13, kTimeFormats, labelLength, label, pictureLength, picture);
}
