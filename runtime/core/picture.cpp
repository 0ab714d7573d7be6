/*
 * Turns numbers, dates, times and text into display text and back, as directed by a picture such
 * as "@N12.2" or "@D2". FORMAT, DEFORMAT and pictureWidth first run the picture through
 * parsePicture, which sorts it into a kind with its parsed form, and then branch on that kind.
 * Dates and times go both ways through a Layout, a list of parts and literals. Two desktop layouts
 * are shared between threads behind a mutex: setDesktopDateTimeFormats replaces them, and the
 * pictures @D17 and @T7 copy them out.
 */
#include "runtime/core/picture.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "runtime/core/cp1252.h"
#include "runtime/core/date.h"
#include "runtime/core/str.h"

namespace rt {
namespace {

// The desktop forms until others are set, and again whenever an empty pattern is given.
constexpr std::string_view kDefaultDatePattern = "dd/MM/yyyy";
constexpr std::string_view kDefaultTimePattern = "HH:mm";
constexpr int kMaxWidth = 255;
constexpr int kMaxPlaces = 30;

// Indexed by month - 1. The first three letters serve as the abbreviation, and layoutWidth counts
// on no name being longer than 9 letters.
constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isBlankFlag(char c) { return c == 'B' || c == 'b'; }

// Reads a run of digits at s[i] and leaves i behind it. No digit at all, or a value above max,
// gives nullopt; testing after each digit stops a long run before n can overflow.
std::optional<int> readCount(std::string_view s, std::size_t& i, int max) {
    const std::size_t start = i;
    long n = 0;
    while (i < s.size() && isDigit(s[i])) {
        n = n * 10 + (s[i++] - '0');
        if (n > max) return std::nullopt;
    }
    if (i == start) return std::nullopt;
    return static_cast<int>(n);
}

// ---- Decimal digits

// The decimal exponent of |value| once rounded to the 15 significant digits a double holds.
int decimalExponent(double value) {
    // 1234.5 prints as "1.23450000000000e+03" and gives 3. The value must be finite, since "inf"
    // and "nan" have no exponent to find; plainNumber tests that first.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    return std::atoi(std::strchr(buf, 'e') + 1);
}

// The digits of |value| * 10^places rounded half away from zero, "0" for zero. Rounding works on
// the 15 significant digits, so that 2.675 rounds up as it reads rather than as it is stored.
std::string scaledDigits(double value, int places) {
    // The value must be finite here too. Copying just the digits out of the printed form makes the
    // character used for the decimal point irrelevant.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char* e = std::strchr(buf, 'e');
    for (const char* p = buf; p < e; ++p)
        if (isDigit(*p)) digits += *p;
    // The 15 digits read as a whole number are |value| * 10^(14 - exponent), so shift is the
    // number of zeros to append or, when negative, of digits to drop. 2.675 with 2 places: 0 - 14
    // + 2 = -12, which keeps 3 digits, "267", and the 5 after them makes it "268".
    const int shift = std::atoi(e + 1) - 14 + places;
    std::string out;
    if (shift >= 0) {
        out = digits + std::string(static_cast<std::size_t>(shift), '0');
    } else {
        const int keep = static_cast<int>(digits.size()) + shift;
        // Below 0 the scaled value is less than 0.1 and rounds to nothing. At exactly 0 no digit
        // is kept but the first one still decides the rounding: 0.5 with no places becomes "1".
        if (keep < 0) return "0";
        out = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            std::size_t i = out.size();
            while (i > 0 && out[i - 1] == '9') out[--i] = '0';
            // The carry ran through nothing but nines, or no digit was kept, so the number grows
            // by one digit: 999.5 with no places goes from "999" by way of "000" to "1000".
            if (i == 0)
                out.insert(out.begin(), '1');
            else
                ++out[i - 1];
        }
    }
    const std::size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

// A number in the runtime's plain form: "-1234.5", no exponent, no trailing zeros.
std::string plainNumber(double value) {
    if (!std::isfinite(value)) return "0";
    // Enough places to bring out the 15 significant digits: 1234.5 has exponent 3 and gets 11
    // places. From 10^14 upwards there are none, and scaledDigits appends zeros instead.
    const int places = std::max(0, 14 - decimalExponent(value));
    std::string digits = scaledDigits(value, places);
    const auto p = static_cast<std::size_t>(places);
    // Small values have fewer digits than places; the zeros put in front leave one digit for the
    // whole part, so that 0.001 comes out as "0.001" and not ".001".
    if (digits.size() <= p) digits.insert(0, p + 1 - digits.size(), '0');
    std::string out = digits.substr(0, digits.size() - p);
    std::string fraction = digits.substr(digits.size() - p);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += '.' + fraction;
    if (value < 0 && out != "0") out.insert(out.begin(), '-');
    return out;
}

// ---- Numbers

struct NumberForm {
    enum class Sign { Leading, Trailing, Parentheses };
    // The width of the whole text, with sign, grouping and decimals counted in.
    int size = 0;
    char fill = ' ';      // ' ', '0' or '*'
    char grouping = ',';  // '\0' for none
    char point = '.';
    int places = 0;
    Sign sign = Sign::Leading;
    bool blankWhenZero = false;
};

// The order is fixed: sign, fill, size, grouping, places, trailing sign, B. Each step moves i past
// what it takes, and a step that finds nothing leaves the default in place.
std::optional<NumberForm> parseNumberPicture(std::string_view s) {
    NumberForm f;
    std::size_t i = 0;
    // Gives '\0' past the end, so the tests that look one or two characters ahead need no bounds
    // checks of their own.
    auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    if (at(i) == '-') {
        ++i;
    } else if (at(i) == '(') {
        f.sign = NumberForm::Sign::Parentheses;
        ++i;
    }
    bool fillGiven = false;
    // A 0 is the fill only with another digit behind it: "08" is size 8 filled with zeros, while a
    // lone "0" is read as the size and turned down below.
    if (at(i) == '_' || at(i) == '*' || (at(i) == '0' && isDigit(at(i + 1)))) {
        f.fill = at(i) == '_' ? ' ' : at(i);
        fillGiven = true;
        ++i;
    }
    const auto size = readCount(s, i, kMaxWidth);
    if (!size || *size == 0) return std::nullopt;
    f.size = *size;
    // "." before a digit starts the places and "-" at the end is the trailing sign; anywhere else
    // they group.
    const char g = at(i);
    if ((g == '.' && !isDigit(at(i + 1))) || g == '_' ||
        (g == '-' && at(i + 1) != '\0' && !isBlankFlag(at(i + 1)))) {
        // "10.2" has no grouping character and 2 places, "10..2" groups with periods and has 2
        // places, "10-" has a trailing sign, and "10--" groups with hyphens and has a trailing
        // sign.
        f.grouping = g == '_' ? ' ' : g;
        ++i;
    }
    // An explicit fill turns grouping off, even a grouping character written in the picture. This
    // has to come before the test for a period, so that such a picture keeps "." as its decimal
    // point.
    if (fillGiven) f.grouping = '\0';
    // Periods between the groups leave the comma for the decimals, so that the text reads back.
    if (f.grouping == '.') f.point = ',';
    if (at(i) == '.' && isDigit(at(i + 1))) {
        ++i;
        const auto places = readCount(s, i, kMaxPlaces);
        if (!places) return std::nullopt;
        f.places = *places;
    }
    if (at(i) == '-') {
        f.sign = NumberForm::Sign::Trailing;
        ++i;
    } else if (at(i) == ')') {
        f.sign = NumberForm::Sign::Parentheses;
        ++i;
    }
    if (isBlankFlag(at(i))) {
        f.blankWhenZero = true;
        ++i;
    }
    // Anything left over makes the whole picture unusable, rather than being ignored.
    if (i != s.size()) return std::nullopt;
    return f;
}

// Builds the text from the inside out: rounded digits, grouping, decimals, sign, then the fill.
// -1234.5 with "12.2" goes from "123450" to "1,234.50", takes a "-", and gets 3 blanks in front to
// reach 12 characters.
std::string showNumber(double value, const NumberForm& f) {
    const auto size = static_cast<std::size_t>(f.size);
    if (!std::isfinite(value)) return std::string(size, '#');
    std::string digits = scaledDigits(value, f.places);
    const bool zero = digits == "0";
    if (zero && f.blankWhenZero) return std::string(size, ' ');
    // A value that rounds to zero loses its sign, so -0.001 with 2 places shows "0.00" and not
    // "-0.00".
    const bool negative = value < 0 && !zero;
    const auto places = static_cast<std::size_t>(f.places);
    // Keeps at least one digit before the point: 0.05 with 2 places is "5", becomes "005" and
    // shows as "0.05".
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    const std::string whole = digits.substr(0, digits.size() - places);

    std::string body;
    for (std::size_t k = 0; k < whole.size(); ++k) {
        // A separator goes before a digit when the digits still to come, itself included, are a
        // multiple of three: before the 2 and the 5 of 1234567. The k > 0 test keeps one from
        // starting the number.
        if (f.grouping && k > 0 && (whole.size() - k) % 3 == 0) body += f.grouping;
        body += whole[k];
    }
    if (places > 0) body += f.point + digits.substr(whole.size());

    std::string lead, trail;
    switch (f.sign) {
        case NumberForm::Sign::Leading:
            if (negative) lead = "-";
            break;
        case NumberForm::Sign::Trailing:
            // A number that isn't negative gets a blank where the sign would stand, so that the
            // digits of a column line up. The parentheses form does the same.
            trail = negative ? "-" : " ";
            break;
        case NumberForm::Sign::Parentheses:
            if (negative) lead = "(";
            trail = negative ? ")" : " ";
            break;
    }
    const std::size_t used = lead.size() + body.size() + trail.size();
    // A number that doesn't fit is replaced by # signs, never cut, since a cut number would read
    // as a different one.
    if (used > size) return std::string(size, '#');
    // With zero fill and size 8, -1234 needs 3 more characters and becomes "-0001234".
    const std::string pad(size - used, f.fill);
    // Zeros and asterisks belong to the number, so the sign goes in front of them.
    return f.fill == ' ' ? pad + lead + body + trail : lead + pad + body + trail;
}

// Reads in one pass and returns plain text with "." as the decimal point, whatever the picture
// uses. Text that can't be read gives "0", the same as a real zero, so a caller can't tell the two
// apart.
std::string readNumber(std::string_view text, const NumberForm& f) {
    std::string whole, fraction;
    bool point = false, negative = false, sign = false, open = false, closed = false;
    bool digits = false, ended = false;  // ended: a trailing sign has been read
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            // Digits after a trailing sign or a closing parenthesis make the text unreadable.
            if (ended) return "0";
            (point ? fraction : whole) += c;
            digits = true;
        } else if (c == ' ' || c == '*') {
            // Blanks and asterisks are skipped wherever they stand, which takes care of fill and
            // of blank grouping.
            continue;
        } else if (c == f.point) {
            if (point || ended) return "0";
            // The decimal point is tested before the grouping characters, so with periods between
            // the groups a comma lands here: "1.234,50" reads as 1234.5.
            point = true;
        } else if (c == '-' && f.grouping == '-' && digits && !point && i + 1 < text.size() &&
                   isDigit(text[i + 1])) {
            // With hyphen grouping, a "-" between two digits of the whole part separates groups.
            // Other hyphens fall through to the sign test below.
            continue;
        } else if (c != '-' && ((f.grouping != '\0' && c == f.grouping) || (c == ',' && f.point == '.'))) {
            // A comma counts as a separator even when the picture has other grouping or none, as
            // long as it isn't the decimal point. Where the groups fall isn't checked: "12,34"
            // reads as 1234.
            if (point || ended) return "0";
        } else if (c == '-' || c == '+') {
            if (sign) return "0";
            sign = true;
            negative = c == '-';
            // A sign after a digit or the point is a trailing one, and no more digits may follow
            // it.
            ended = digits || point;
        } else if (c == '(') {
            if (sign || digits || point) return "0";
            // An opening parenthesis uses up the one sign allowed, so "(-5)" is turned down.
            sign = open = negative = true;
        } else if (c == ')') {
            if (!open || closed) return "0";
            closed = ended = true;
        } else {
            return "0";
        }
    }
    // There must be a digit somewhere, and an opening parenthesis must have been closed.
    if (!digits || open != closed) return "0";
    const std::size_t first = whole.find_first_not_of('0');
    std::string out = first == std::string::npos ? "0" : whole.substr(first);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += '.' + fraction;
    // Zero never carries a sign, so "-0.00" gives "0".
    if (negative && out != "0") out.insert(out.begin(), '-');
    return out;
}

// ---- Date and time layouts

enum class Part : unsigned char {
    Literal,
    Day,
    Month,
    MonthAbbrev,
    MonthName,
    Year2,
    Year4,
    Hour24,
    Hour12,
    Minute,
    Second,
    AmPm,
};
// How a one-digit number is filled up to two: not at all, with a zero or with a blank.
enum class Pad : unsigned char { None, Zero, Blank };

struct Element {
    Part part;
    Pad pad = Pad::Zero;
    std::string text;  // a literal's characters; "am" for a lower-case AmPm
};
using Layout = std::vector<Element>;

// Tells which parts are read as digits; neighbouring ones share a single run of digits in
// readLayout.
bool isNumberPart(Part p) {
    return p != Part::Literal && p != Part::MonthAbbrev && p != Part::MonthName && p != Part::AmPm;
}
// Digits of a part when another number follows without a separator.
std::size_t fixedDigits(Part p) { return p == Part::Year4 ? 4 : 2; }
// At most this many digits when the part stands alone; a year may be typed in full anywhere.
std::size_t maxDigits(Part p) { return p == Part::Year2 || p == Part::Year4 ? 4 : 2; }

// The widest text the layout is expected to show. It sizes the blank text for "no date" or "no
// time", but a shown date can be shorter: @D4 counts 18 characters, and "May 1, 2000" has 11.
std::size_t layoutWidth(const Layout& l) {
    std::size_t w = 0;
    for (const Element& e : l) {
        switch (e.part) {
            case Part::Literal:
                w += e.text.size();
                break;
            case Part::MonthAbbrev:
                w += 3;
                break;
            case Part::MonthName:
                w += 9;  // September
                break;
            case Part::Year4:
                w += 4;
                break;
            default:
                w += 2;
        }
    }
    return w;
}

// Joins neighbouring literals into one element. readLayout looks at the elements right before and
// after a literal to see whether it parts two numbers, which needs a separator to be a single
// element.
void addLiteral(Layout& l, std::string_view text) {
    if (!l.empty() && l.back().part == Part::Literal)
        l.back().text += text;
    else
        l.push_back({Part::Literal, Pad::None, std::string(text)});
}

// Takes the pattern one run of equal characters at a time. One letter means no padding, two mean a
// leading zero; runs with no meaning here, such as "yyy", become literal text.
Layout compileDatePattern(std::string_view p) {
    Layout l;
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        std::size_t n = 1;
        while (i + n < p.size() && p[i + n] == c) ++n;
        const Pad pad = n == 1 ? Pad::None : Pad::Zero;
        if (c == 'd' && n <= 2)
            l.push_back({Part::Day, pad, {}});
        else if (c == 'M' && n <= 2)
            l.push_back({Part::Month, pad, {}});
        else if (c == 'M' && n <= 4)
            l.push_back({n == 3 ? Part::MonthAbbrev : Part::MonthName, Pad::None, {}});
        else if (c == 'y' && (n == 2 || n == 4))
            l.push_back({n == 2 ? Part::Year2 : Part::Year4, Pad::Zero, {}});
        else
            addLiteral(l, p.substr(i, n));
        i += n;
    }
    return l;
}

Layout compileTimePattern(std::string_view p) {
    Layout l;
    for (std::size_t i = 0; i < p.size();) {
        const std::string_view two = p.substr(i, 2);
        // Has to be tested before the runs, because A and P differ and would otherwise be taken as
        // two separate literals.
        if (two == "AP" || two == "ap") {
            l.push_back({Part::AmPm, Pad::None, two == "ap" ? "am" : ""});
            i += 2;
            continue;
        }
        const char c = p[i];
        std::size_t n = 1;
        while (i + n < p.size() && p[i + n] == c) ++n;
        // Letter case matters here: H is the 24-hour clock and h the 12-hour one.
        const Pad pad = n == 1 ? Pad::None : Pad::Zero;
        if (n > 2)
            addLiteral(l, p.substr(i, n));
        else if (c == 'H')
            l.push_back({Part::Hour24, pad, {}});
        else if (c == 'h')
            l.push_back({Part::Hour12, pad, {}});
        else if (c == 'm')
            l.push_back({Part::Minute, pad, {}});
        else if (c == 's')
            l.push_back({Part::Second, pad, {}});
        else
            addLiteral(l, p.substr(i, n));
        i += n;
    }
    return l;
}

// The desktop layouts are shared by every thread that formats.
struct Desktop {
    std::mutex mutex;
    Layout date = compileDatePattern(kDefaultDatePattern);
    Layout time = compileTimePattern(kDefaultTimePattern);
};

// The object is built on first use, which the language guarantees happens once even when several
// threads arrive together.
Desktop& desktop() {
    static Desktop d;
    return d;
}

Element part(Part p, Pad pad = Pad::Zero) { return {p, pad, {}}; }
Element literal(std::string_view text) { return {Part::Literal, Pad::None, std::string(text)}; }

// "first" pads the leading day or month of forms 1, 2 and 5 to 8; the other forms ignore it. For 1
// January 2000, @D2 shows " 1/01/2000", @D02 "01/01/2000", @D3 "JAN 01,2000", @D4 "January 1,
// 2000", @D8 " 1 JAN 2000" and @D12 "20000101". Numbers without a case give nullopt, which leaves
// the picture unknown.
std::optional<Layout> fixedDateLayout(int n, Pad first, char separator) {
    const std::string s(1, separator);
    switch (n) {
        case 1:
        case 2:
            return Layout{part(Part::Month, first), literal(s), part(Part::Day), literal(s),
                          part(n == 1 ? Part::Year2 : Part::Year4)};
        case 3:
            return Layout{part(Part::MonthAbbrev), literal(" "), part(Part::Day), literal(","),
                          part(Part::Year4)};
        case 4:
            return Layout{part(Part::MonthName), literal(" "), part(Part::Day, Pad::None), literal(", "),
                          part(Part::Year4)};
        case 5:
        case 6:
            return Layout{part(Part::Day, first), literal(s), part(Part::Month), literal(s),
                          part(n == 5 ? Part::Year2 : Part::Year4)};
        case 7:
        case 8:
            return Layout{part(Part::Day, first), literal(" "), part(Part::MonthAbbrev), literal(" "),
                          part(n == 7 ? Part::Year2 : Part::Year4)};
        case 9:
        case 10:
            return Layout{part(n == 9 ? Part::Year2 : Part::Year4), literal(s), part(Part::Month), literal(s),
                          part(Part::Day)};
        case 11:
        case 12:
            return Layout{part(n == 11 ? Part::Year2 : Part::Year4), part(Part::Month), part(Part::Day)};
        case 17: {
            // The copy is made while the lock is held, so the picture then works on a layout of
            // its own that a later change of the desktop forms can't touch.
            std::lock_guard lock(desktop().mutex);
            return desktop().date;
        }
        default:
            return std::nullopt;
    }
}

// At seven seconds past 9:05 in the morning, @T1 shows " 9:05", @T01 "09:05", @T3 " 9:05AM", @T4 "
// 9:05:07" and @T5 " 90507".
std::optional<Layout> fixedTimeLayout(int n, Pad first, char separator) {
    const std::string s(1, separator);
    switch (n) {
        case 1:
            return Layout{part(Part::Hour24, first), literal(s), part(Part::Minute)};
        case 2:
            return Layout{part(Part::Hour24, first), part(Part::Minute)};
        case 3:
            return Layout{part(Part::Hour12, first), literal(s), part(Part::Minute), part(Part::AmPm)};
        case 4:
            return Layout{part(Part::Hour24, first), literal(s), part(Part::Minute), literal(s),
                          part(Part::Second)};
        case 5:
            return Layout{part(Part::Hour24, first), part(Part::Minute), part(Part::Second)};
        case 6:
            return Layout{part(Part::Hour12, first), literal(s),      part(Part::Minute), literal(s),
                          part(Part::Second),        part(Part::AmPm)};
        case 7: {
            std::lock_guard lock(desktop().mutex);
            return desktop().time;
        }
        default:
            return std::nullopt;
    }
}

// "@D" and "@T" after the letter: [0]n[separator][B].
std::optional<Layout> parseDateTimePicture(std::string_view s, bool time) {
    std::size_t i = 0;
    Pad first = Pad::Blank;
    // The zero is a flag only with a digit behind it: "02" is form 2 with a leading zero.
    if (s.size() > 1 && s[0] == '0' && isDigit(s[1])) {
        first = Pad::Zero;
        i = 1;
    }
    const auto n = readCount(s, i, 99);
    if (!n) return std::nullopt;
    char separator = time ? ':' : '/';
    if (i < s.size() && std::string_view(time ? ".-_',:" : ".-_',/").find(s[i]) != std::string_view::npos) {
        // An underscore stands for a blank separator.
        separator = s[i] == '_' ? ' ' : s[i];
        ++i;
    }
    // A zero date or time is blank with or without the flag.
    if (i < s.size() && isBlankFlag(s[i])) ++i;
    if (i != s.size()) return std::nullopt;
    return time ? fixedTimeLayout(*n, first, separator) : fixedDateLayout(*n, first, separator);
}

struct Fields {
    // A year or hour of -1 means that none was read, and readDate and readTime turn that down. A
    // missing day or month counts as 1, and a missing minute or second as 0.
    long day = 1, month = 1, year = -1;
    // Kept apart from the value so that "05" and "0005" can be told from each other.
    std::size_t yearDigits = 0;
    long hour = -1, minute = 0, second = 0;
    bool pm = false;
};

std::string twoDigits(long v, Pad pad) {
    std::string s = std::to_string(v);
    if (s.size() < 2 && pad != Pad::None) s.insert(s.begin(), pad == Pad::Zero ? '0' : ' ');
    return s;
}

std::string showLayout(const Layout& l, const Fields& f) {
    std::string out;
    for (const Element& e : l) {
        switch (e.part) {
            case Part::Literal:
                out += e.text;
                break;
            case Part::Day:
                out += twoDigits(f.day, e.pad);
                break;
            case Part::Month:
                out += twoDigits(f.month, e.pad);
                break;
            case Part::MonthAbbrev:
                // The month must be 1 to 12, or the index leaves the array. showDate makes sure of
                // a real date before it comes here.
                out += UPPER(kMonthNames[static_cast<std::size_t>(f.month - 1)].substr(0, 3));
                break;
            case Part::MonthName:
                out += kMonthNames[static_cast<std::size_t>(f.month - 1)];
                break;
            case Part::Year2:
                out += twoDigits(f.year % 100, Pad::Zero);
                break;
            case Part::Year4:
                out += std::to_string(f.year);
                break;
            case Part::Hour24:
                out += twoDigits(f.hour, e.pad);
                break;
            case Part::Hour12:
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                out += twoDigits(f.hour % 12 == 0 ? 12 : f.hour % 12, e.pad);
                break;
            case Part::Minute:
                out += twoDigits(f.minute, e.pad);
                break;
            case Part::Second:
                out += twoDigits(f.second, e.pad);
                break;
            case Part::AmPm:
                out += e.text.empty() ? (f.hour < 12 ? "AM" : "PM") : (f.hour < 12 ? "am" : "pm");
                break;
        }
    }
    return out;
}

std::string showDate(double value, const Layout& l) {
    // The limit keeps the conversion to long within range. NaN fails the comparison as well and
    // becomes 0, "no date"; a fraction is dropped.
    const long date = std::fabs(value) < 1e9 ? static_cast<long>(value) : 0;
    Fields f;
    f.day = DAY(date);
    if (f.day == 0) return std::string(layoutWidth(l), ' ');
    f.month = MONTH(date);
    f.year = YEAR(date);
    return showLayout(l, f);
}

std::string showTime(double value, const Layout& l) {
    // Written as a negated range test so that NaN ends up here too and shows blank.
    if (!(value >= 1 && value < kTicksPerDay + 1)) return std::string(layoutWidth(l), ' ');
    // Takes off the one that sets midnight apart from "no time". 3270701 leaves 3270700
    // hundredths: 9 hours, 545 minutes of which 5 are past the hour, and 7 seconds.
    const long ticks = static_cast<long>(value) - 1;
    Fields f;
    f.hour = ticks / 360'000;
    f.minute = ticks / 6'000 % 60;
    f.second = ticks / 100 % 60;
    return showLayout(l, f);
}

void store(Fields& f, Part p, std::string_view digits) {
    // readLayout passes at most 4 digits, so the value can't overflow.
    const long v = std::strtol(std::string(digits).c_str(), nullptr, 10);
    switch (p) {
        case Part::Day:
            f.day = v;
            break;
        case Part::Month:
            f.month = v;
            break;
        case Part::Year2:
        case Part::Year4:
            f.year = v;
            f.yearDigits = digits.size();
            break;
        case Part::Hour24:
        case Part::Hour12:
            f.hour = v;
            break;
        case Part::Minute:
            f.minute = v;
            break;
        case Part::Second:
            f.second = v;
            break;
        default:
            break;
    }
}

// Reads the parts in the layout's order. Blanks may stand around any part; every literal must be
// there except a blank one, which is needed only to keep two numbers apart.
std::optional<Fields> readLayout(std::string_view text, const Layout& layout) {
    // Blank text is no date or time, and both readers turn the nullopt into 0.
    if (trimmed(text).empty()) return std::nullopt;
    Fields f;
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        return pos > start;
    };
    for (std::size_t i = 0; i < layout.size(); ++i) {
        // Remembers whether a blank stood here, because a literal made of blanks has no character
        // of its own to match.
        const bool blanks = skipBlanks();
        const Element& e = layout[i];
        if (e.part == Part::Literal) {
            bool shown = false;
            for (const char c : e.text) {
                if (c == ' ') continue;
                shown = true;
                // Blanks inside a literal are optional in the text: the ", " of @D4 also accepts
                // "May 1,2000".
                skipBlanks();
                if (pos >= text.size() || text[pos] != c) return std::nullopt;
                ++pos;
            }
            if (!shown && !blanks && i > 0 && i + 1 < layout.size() && isNumberPart(layout[i - 1].part) &&
                isNumberPart(layout[i + 1].part))
                return std::nullopt;
        } else if (e.part == Part::MonthAbbrev || e.part == Part::MonthName) {
            const std::size_t start = pos;
            while (pos < text.size() && isLetter(text[pos])) ++pos;
            const std::string word = UPPER(text.substr(start, pos - start));
            std::size_t m = 0;
            // Either the full name or its first three letters will do for both month parts, in
            // upper or lower case. No letters at all match no month and fail below.
            while (m < kMonthNames.size() && word != UPPER(kMonthNames[m]) &&
                   word != UPPER(kMonthNames[m].substr(0, 3)))
                ++m;
            if (m == kMonthNames.size()) return std::nullopt;
            f.month = static_cast<long>(m) + 1;
        } else if (e.part == Part::AmPm) {
            if (pos + 1 >= text.size()) return std::nullopt;
            const char c = cp1252::toUpper(text[pos]);
            if ((c != 'A' && c != 'P') || cp1252::toUpper(text[pos + 1]) != 'M') return std::nullopt;
            f.pm = c == 'P';
            pos += 2;
        } else {
            // Numbers written together ("yyyymmdd") share one run of digits; all but the first
            // take their fixed width from the right, the first what is left.
            std::size_t end = i + 1;
            while (end < layout.size() && isNumberPart(layout[end].part)) ++end;
            const std::size_t start = pos;
            while (pos < text.size() && isDigit(text[pos])) ++pos;
            std::size_t rest = 0;
            for (std::size_t j = i + 1; j < end; ++j) rest += fixedDigits(layout[j].part);
            const std::size_t total = pos - start;
            // The first part needs at least one digit and no more than its maximum. For @D12 the
            // month and day claim 4 digits, so "20000131" leaves 4 for the year and "000131"
            // leaves 2. With @T2, "905" is hour 9, minute 05.
            if (total <= rest || total - rest > maxDigits(e.part)) return std::nullopt;
            std::size_t at = start, len = total - rest;
            for (std::size_t j = i; j < end; ++j) {
                store(f, layout[j].part, text.substr(at, len));
                at += len;
                if (j + 1 < end) len = fixedDigits(layout[j + 1].part);
            }
            // The parts up to end have been read together, so the loop carries on after them.
            i = end - 1;
        }
    }
    skipBlanks();
    // Text left over after the last part makes the whole entry unreadable.
    if (pos != text.size()) return std::nullopt;
    return f;
}

long readDate(std::string_view text, const Layout& layout) {
    const auto f = readLayout(text, layout);
    if (!f || f->year < 0) return 0;
    long year = f->year;
    // Years typed with one or two digits fall in 1950 to 2049: 49 is 2049 and 50 is 1950. A year
    // typed with more digits is taken as it stands, even where the layout shows two.
    if (f->yearDigits <= 2) year += year < 50 ? 2000 : 1900;
    if (f->month < 1 || f->month > 12 || f->day < 1 || f->day > 31) return 0;
    // DATE carries an impossible day into the next month; here it must not.
    const long n = DATE(f->month, f->day, year);
    // For 30 February 2001 DATE gives 2 March; its day 2 differs from the 30 typed, so the result
    // is 0.
    return n != 0 && DAY(n) == f->day && MONTH(n) == f->month ? n : 0;
}

long readTime(std::string_view text, const Layout& layout) {
    const auto f = readLayout(text, layout);
    if (!f || f->hour < 0) return 0;
    long hour = f->hour;
    bool twelve = false;
    // One twelve-hour part anywhere in the layout decides how the hour is checked and converted.
    for (const Element& e : layout) twelve = twelve || e.part == Part::Hour12;
    if (twelve) {
        if (hour < 1 || hour > 12) return 0;
        // The remainder turns 12 into 0 first, so 12 AM is hour 0 and 12 PM is hour 12.
        hour = hour % 12 + (f->pm ? 12 : 0);
    } else if (hour > 23) {
        return 0;
    }
    if (f->minute > 59 || f->second > 59) return 0;
    // The inverse of showTime: 9:05:07 is 32707 seconds and gives 3270701. Midnight gives 1, which
    // keeps it apart from the 0 for "no time".
    return (hour * 3600 + f->minute * 60 + f->second) * 100 + 1;
}

// ---- Patterns

bool isDigitPlace(char c) { return c == '#' || c == '<'; }

// Puts the characters right-aligned into the digit places, `pad` in the places left over.
std::string fillPattern(std::string_view pattern, std::string chars, char pad) {
    std::size_t places = 0;
    for (const char c : pattern) places += isDigitPlace(c);
    // Too many characters for the places fill the whole width with # signs, as a number that
    // doesn't fit does.
    if (chars.size() > places) return std::string(pattern.size(), '#');
    chars.insert(0, places - chars.size(), pad);
    std::string out;
    std::size_t k = 0;
    bool leading = true;
    for (const char c : pattern) {
        if (!isDigitPlace(c)) {
            out += c;
            continue;
        }
        const char ch = chars[k++];
        // A < place blanks zeros until the first place that shows something; a # place shows its
        // zero and ends the leading stretch. 10203 in "<#/##/##" is filled to "010203" and shows "
        // 1/02/03".
        if (c == '<' && leading && (ch == '0' || ch == ' ')) {
            out += ' ';
            continue;
        }
        leading = false;
        out += ch;
    }
    return out;
}

// Goes by position, so the text has to line up with the pattern: " 1/02/03" against "<#/##/##"
// gives "10203". Characters under the pattern's literals are dropped unchecked, and text beyond
// the pattern is ignored.
std::string readPattern(std::string_view text, std::string_view pattern) {
    std::string out;
    for (std::size_t k = 0; k < pattern.size() && k < text.size(); ++k)
        if (isDigitPlace(pattern[k]) && text[k] != ' ') out += text[k];
    return out;
}

// ---- Pictures

enum class Kind { Unknown, Number, Date, Time, String, Pattern };

// The members that don't belong to the kind keep their defaults. The object must not outlive the
// picture text, because pattern is a view and not a copy.
struct Picture {
    Kind kind = Kind::Unknown;
    NumberForm number;
    Layout layout;             // dates and times
    int width = 0;             // strings
    std::string_view pattern;  // between the P's, inside the caller's picture
    bool blankWhenZero = false;
};

// The kind is set only once the rest of the picture has been understood, so a faulty picture comes
// back as Unknown and the callers use their plain fallback. The letter after the @ may be in
// either case.
Picture parsePicture(std::string_view text) {
    Picture p;
    const std::string_view s = trimmed(text);
    if (s.size() < 2 || s[0] != '@') return p;
    const std::string_view rest = s.substr(2);
    switch (cp1252::toUpper(s[1])) {
        case 'N':
            if (auto f = parseNumberPicture(rest)) {
                p.kind = Kind::Number;
                p.number = *f;
            }
            break;
        case 'D':
        case 'T':
            if (auto l = parseDateTimePicture(rest, cp1252::toUpper(s[1]) == 'T')) {
                p.kind = cp1252::toUpper(s[1]) == 'T' ? Kind::Time : Kind::Date;
                p.layout = std::move(*l);
            }
            break;
        case 'S': {
            std::size_t i = 0;
            const auto n = readCount(rest, i, 1'000'000);
            if (n && i == rest.size()) {
                p.kind = Kind::String;
                p.width = *n;
            }
            break;
        }
        case 'P': {
            // The last P closes the pattern, so the pattern may itself contain the letter. After
            // it, nothing but a single B is accepted.
            const std::size_t close = rest.find_last_of("Pp");
            if (close == std::string_view::npos) break;
            const std::string_view tail = rest.substr(close + 1);
            if (!tail.empty() && !(tail.size() == 1 && isBlankFlag(tail[0]))) break;
            p.kind = Kind::Pattern;
            p.pattern = rest.substr(0, close);
            p.blankWhenZero = !tail.empty();
            break;
        }
        default:
            break;
    }
    return p;
}

// Cuts or pads on the right to exactly width characters; width must not be negative, which
// readCount guarantees.
std::string fit(std::string_view text, int width) {
    std::string out(text.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// A C library format cut into literal text and conversions. Letters and digits outside a
// conversion would read as pattern parts, so they make the format unusable.
struct Piece {
    char conversion;  // '\0' for literal text
    std::string text;
};

// Works in two passes: the first writes out the combined conversions, so that %T becomes
// "%H:%M:%S", and the second cuts the result into pieces. Callers then have just the simple
// conversions to deal with.
std::optional<std::vector<Piece>> splitCFormat(std::string_view format) {
    std::string expanded;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char c = format[++i];
            if (c == 'D')
                expanded += "%m/%d/%y";
            else if (c == 'F')
                expanded += "%Y-%m-%d";
            else if (c == 'T')
                expanded += "%H:%M:%S";
            else if (c == 'R')
                expanded += "%H:%M";
            else if (c == 'r')
                expanded += "%I:%M:%S %p";
            else
                expanded += {'%', c};
        } else {
            expanded += format[i];
        }
    }
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        const char c = expanded[i];
        if (c == '%') {
            if (i + 1 >= expanded.size()) return std::nullopt;
            // One character is taken as the conversion, whatever it is. In "%-d" that is the "-",
            // and the "d" left behind is then refused as a stray letter.
            pieces.push_back({expanded[++i], {}});
        } else if (c < ' ' || c > '~' || isLetter(c) || isDigit(c)) {
            return std::nullopt;
        } else if (!pieces.empty() && pieces.back().conversion == '\0') {
            // Literal characters in a row share one piece, which lets desktopTimePatternOf remove
            // a whole separator in one step.
            pieces.back().text += c;
        } else {
            pieces.push_back({'\0', std::string(1, c)});
        }
    }
    return pieces;
}

}  // namespace

// A picture that can't be parsed isn't an error: the number then appears in its plain form.
std::string FORMAT(double value, std::string_view picture) {
    const Picture p = parsePicture(picture);
    switch (p.kind) {
        case Kind::Number:
            return showNumber(value, p.number);
        case Kind::Date:
            return showDate(value, p.layout);
        case Kind::Time:
            return showTime(value, p.layout);
        case Kind::String:
            return fit(plainNumber(value), p.width);
        case Kind::Pattern: {
            // scaledDigits can't take infinity or NaN, so these count as zero here.
            const std::string digits = std::isfinite(value) ? scaledDigits(value, 0) : "0";
            if (p.blankWhenZero && digits == "0") return std::string(p.pattern.size(), ' ');
            return fillPattern(p.pattern, digits, '0');
        }
        case Kind::Unknown:
            break;
    }
    return plainNumber(value);
}

std::string FORMAT(std::string_view text, std::string_view picture) {
    const Picture p = parsePicture(picture);
    switch (p.kind) {
        case Kind::Number:
        case Kind::Date:
        case Kind::Time:
            // Goes on to the overload for numbers, which parses the picture again.
            return FORMAT(toNumber(text), picture);
        case Kind::String:
            return fit(text, p.width);
        case Kind::Pattern:
            // Text is filled with blanks where a number gets zeros: in "####" the text "123" shows
            // as " 123" and the number 123 as "0123".
            return fillPattern(p.pattern, std::string(trimmed(text)), ' ');
        case Kind::Unknown:
            break;
    }
    return std::string(text);
}

// The result is text for numbers, dates and times too: a date comes back as the digits of its day
// number, and "0" when it can't be read. Pictures for strings and unknown ones return the text
// unchanged.
std::string DEFORMAT(std::string_view text, std::string_view picture) {
    const Picture p = parsePicture(picture);
    switch (p.kind) {
        case Kind::Number:
            return readNumber(text, p.number);
        case Kind::Date:
            return std::to_string(readDate(text, p.layout));
        case Kind::Time:
            return std::to_string(readTime(text, p.layout));
        case Kind::Pattern:
            return readPattern(text, p.pattern);
        case Kind::String:
        case Kind::Unknown:
            break;
    }
    return std::string(text);
}

double deformatNumber(std::string_view text, std::string_view picture) {
    return toNumber(DEFORMAT(text, picture));
}

// The result is 0 for a picture that can't be parsed.
int pictureWidth(std::string_view picture) {
    const Picture p = parsePicture(picture);
    switch (p.kind) {
        case Kind::Number:
            return p.number.size;
        case Kind::Date:
        case Kind::Time:
            return static_cast<int>(layoutWidth(p.layout));
        case Kind::String:
            return p.width;
        case Kind::Pattern:
            return static_cast<int>(p.pattern.size());
        case Kind::Unknown:
            break;
    }
    return 0;
}

void setDesktopDateTimeFormats(std::string_view datePattern, std::string_view timePattern) {
    // Both patterns are compiled before the lock is taken, so other threads wait only while the
    // finished layouts are moved in.
    Layout date = compileDatePattern(datePattern.empty() ? kDefaultDatePattern : datePattern);
    Layout time = compileTimePattern(timePattern.empty() ? kDefaultTimePattern : timePattern);
    std::lock_guard lock(desktop().mutex);
    desktop().date = std::move(date);
    desktop().time = std::move(time);
}

void useLocaleDateTimeFormats() {
    // A locale object of our own reads the user's settings without switching the process's
    // locale under other threads.
    std::string date, time;
    // The empty name selects the locale from the user's environment. When that fails, date and
    // time stay empty and the default patterns apply.
    if (locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
        date = desktopDatePatternOf(nl_langinfo_l(D_FMT, locale));
        time = desktopTimePatternOf(nl_langinfo_l(T_FMT, locale));
        // The strings from nl_langinfo_l belong to the locale object, so they must be turned into
        // patterns before it is freed.
        freelocale(locale);
    }
    setDesktopDateTimeFormats(date, time);
}

// "%m/%d/%Y" gives "MM/dd/yyyy". An empty result means the format can't be used, which
// setDesktopDateTimeFormats answers with its default.
std::string desktopDatePatternOf(std::string_view cFormat) {
    const auto pieces = splitCFormat(cFormat);
    if (!pieces) return {};
    std::string out;
    int days = 0, months = 0, years = 0;
    for (const Piece& p : *pieces) {
        switch (p.conversion) {
            case '\0':
                out += p.text;
                break;
            case 'd':
                out += "dd";
                ++days;
                break;
            case 'e':
                out += "d";
                ++days;
                break;
            case 'm':
                out += "MM";
                ++months;
                break;
            case 'y':
            case 'Y':
                // A two-digit year in the locale is widened to four, so the century always shows.
                out += "yyyy";
                ++years;
                break;
            default:
                // Other conversions, such as weekday or month names, make the format unusable.
                return {};
        }
    }
    // A day, month or year that is missing or comes twice would not give one readable date.
    return days == 1 && months == 1 && years == 1 ? out : std::string();
}

std::string desktopTimePatternOf(std::string_view cFormat) {
    const auto pieces = splitCFormat(cFormat);
    if (!pieces) return {};
    // The short time has no seconds; their separator goes with them.
    std::vector<Piece> kept;
    for (const Piece& p : *pieces) {
        if (p.conversion == 'S') {
            // "%H:%M:%S" loses its second colon here and becomes "HH:mm". In "%I:%M:%S %p" the
            // blank after the seconds stays, which gives "hh:mm AP".
            if (!kept.empty() && kept.back().conversion == '\0') kept.pop_back();
        } else {
            kept.push_back(p);
        }
    }
    std::string out;
    int hours = 0, minutes = 0;
    bool twelve = false, ampm = false;
    for (const Piece& p : kept) {
        switch (p.conversion) {
            case '\0':
                out += p.text;
                break;
            case 'H':
            case 'k':
                out += p.conversion == 'H' ? "HH" : "H";
                ++hours;
                break;
            case 'I':
            case 'l':
                out += p.conversion == 'I' ? "hh" : "h";
                ++hours;
                twelve = true;
                break;
            case 'M':
                out += "mm";
                ++minutes;
                break;
            case 'p':
            case 'P':
                out += p.conversion == 'p' ? "AP" : "ap";
                ampm = true;
                break;
            default:
                return {};
        }
    }
    // As with dates, a part that is missing or comes twice makes the format unusable.
    if (hours != 1 || minutes != 1) return {};
    // A twelve-hour clock without its AM/PM would read the afternoon as the morning.
    if (twelve && !ampm) out += " AP";
    return out;
}

}  // namespace rt
