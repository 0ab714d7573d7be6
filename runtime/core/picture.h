#pragma once
// Display pictures: how a value is shown in a list, an entry field or a message, and how a typed
// text is read back. Picture tokens are case-insensitive.
//
//   @Nn  numbers    "@N13" (grouped), "@N_6" (no grouping), "@N02" (leading zeros), "@N8b"
//                   (blank when zero), "@N8.2" (decimals), "@N-8" / trailing "-" (sign)
//   @Dn  dates      "@D2" mm/dd/yyyy, "@D6" dd/mm/yyyy, "@D10" yyyy/mm/dd, "@D17" desktop short
//                   date; a separator may follow the number ("@D2-"), a leading 0 fills the first
//                   part with a zero ("@D02")
//   @Tn  times      "@T1" hh:mm, "@T3" hh:mmXM, "@T4" hh:mm:ss, "@T7" desktop short time
//   @Sn  strings    n characters
//   @P..P patterns  "#" a digit, "<" a digit or a blank while leading digits are zero, other
//                   characters stand as they are
//
// A value too wide for a number or date picture shows as "#" characters. A zero date or time
// shows blank. Parsing a text that does not fit its picture yields 0, never a guess.

#include <concepts>
#include <string>
#include <string_view>

namespace rt {

std::string FORMAT(double value, std::string_view picture);
template <std::integral T>
std::string FORMAT(T value, std::string_view picture) {
    return FORMAT(static_cast<double>(value), picture);
}
// A text through a number, date or time picture is read as a number first; through a string or
// pattern picture it is shown as it is.
std::string FORMAT(std::string_view text, std::string_view picture);

// The value that a text shows under the picture, in the runtime's plain form: a number's digits
// with sign and decimal point ("-1234.5"), a date's day number, a time's clock value, a string as
// it is, a pattern's characters at its digit places. "0" when a number, date or time does not fit.
std::string DEFORMAT(std::string_view text, std::string_view picture);
// The same as a number, for number, date and time pictures.
double deformatNumber(std::string_view text, std::string_view picture);

// The width in characters that the picture's value takes (0 for an unknown picture).
int pictureWidth(std::string_view picture);

// The forms behind "@D17" and "@T7": patterns of d, dd, M, MM, yy, yyyy (dates) and H, HH, h, hh,
// mm, ss, AP (times) with literal separators. Tests keep the fixed forms "dd/MM/yyyy" and "HH:mm";
// the program takes the user's locale at start.
void setDesktopDateTimeFormats(std::string_view datePattern, std::string_view timePattern);
void useLocaleDateTimeFormats();

// The patterns that a C library date or time format (as nl_langinfo gives D_FMT and T_FMT) stands
// for, as useLocaleDateTimeFormats takes them: years always with four digits, times without
// seconds. "" when the format has a part that the patterns cannot show.
std::string desktopDatePatternOf(std::string_view cFormat);
std::string desktopTimePatternOf(std::string_view cFormat);

}  // namespace rt
