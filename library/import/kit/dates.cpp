/*
 * Turns written dates such as "Tue, 5 Jan 1999 10:00:00" into the runtime's date number and a
 * clock time. ParseMailDate upper-cases the text, picks a layout by where separators and commas
 * stand, and cuts out day, month, year and the start of the time; result converts the pieces
 * through number, ParseDate and readTime. Positions given to charAt, from and SkipBlanks count
 * from 1, those given to find and substr from 0, so indexes shift by one between them. An
 * unreadable date gives an empty DateTime; an unreadable time gives time 0 and keeps the date.
 */
#include <array>
#include <optional>

#include "library/import/kit/kit_headers.h"
#include "library/import/kit/padded_text.h"
#include "runtime/core/date.h"
#include "runtime/core/str.h"

using namespace qy::kit;

namespace {

struct MonthName {
    std::string_view upper;
    std::string_view capitalised;
    long month;
};

// March in German is written with A-umlaut: 196 in capitals, 228 in the capitalised form.
constexpr std::array<MonthName, 16> kMonths = {{{"JAN", "Jan", 1},
                                                {"FEB", "Feb", 2},
                                                {"MAR", "Mar", 3},
                                                {"M\xC4R", "M\xE4r", 3},
                                                {"APR", "Apr", 4},
                                                {"MAY", "May", 5},
                                                {"MAI", "Mai", 5},
                                                {"JUN", "Jun", 6},
                                                {"JUL", "Jul", 7},
                                                {"AUG", "Aug", 8},
                                                {"SEP", "Sep", 9},
                                                {"OCT", "Oct", 10},
                                                {"OKT", "Okt", 10},
                                                {"NOV", "Nov", 11},
                                                {"DEC", "Dec", 12},
                                                {"DEZ", "Dez", 12}}};

// A run of digits, blanks around it allowed; nothing else.
std::optional<long> number(std::string_view s) {
    s = justify(s);
    // The limit of four digits is enough for a year and keeps n from overflowing.
    if (s.empty() || s.size() > 4) return std::nullopt;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// hh:mm:ss, or hh:mm when the sixth character is blank; 0 for anything else.
long readTime(std::string_view t, std::size_t start) {
    const bool seconds = charAt(t, start + 5) != ' ';
    const std::string_view text = from(t, start).substr(0, seconds ? 8 : 5);
    if (text.size() < 5 || text[2] != ':' || (seconds && (text.size() < 8 || text[5] != ':'))) return 0;
    const auto h = number(text.substr(0, 2)), m = number(text.substr(3, 2));
    const auto s = seconds ? number(text.substr(6, 2)) : std::optional<long>(0);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return 0;
    // Hundredths of a second since midnight plus 1, so that midnight (1) differs from no time (0):
    // 13:05:30 gives 4,680,000 + 30,000 + 3,000 + 1 = 4,713,001.
    return *h * 360'000 + *m * 6'000 + *s * 100 + 1;
}

// The token from `pos` up to the next blank; `pos` moves onto that blank.
std::string_view token(std::string_view t, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos <= t.size() && t[pos - 1] != ' ') ++pos;
    return from(t, start).substr(0, pos - start);
}

DateTime result(std::string_view day, std::string_view month, std::string_view year, std::string_view t,
                std::size_t timeStart) {
    const auto d = number(day), y = number(year);
    if (!d || !y) return {};
    const long date = ParseDate(*d, *y, month);
    if (date == 0) return {};
    return {date, readTime(t, timeStart)};
}

// DD MON YY or DD MON YYYY with the day in positions 1 and 2.
DateTime twoDigitDay(std::string_view t) {
    // In "05 JAN 99 10:00" position 10 is blank, so the year is two digits and the time starts at
    // 11; "05 JAN 1999 10:00" has a digit there and its time starts at 13.
    const bool shortYear = charAt(t, 10) == ' ';
    return result(t.substr(0, 2), from(t, 4).substr(0, 3), from(t, 8).substr(0, shortYear ? 2 : 4), t,
                  shortYear ? 11 : 13);
}

}  // namespace

long ParseDate(long day, long year, std::string_view month) {
    month = month.substr(0, 3);
    long m = 0;
    // The comparison is exact: "JAN" and "Jan" match, "jan" doesn't.
    for (const MonthName& name : kMonths)
        if (month == name.upper || month == name.capitalised) m = name.month;
    if (m == 0 || day < 1 || day > 31 || year < 0) return 0;
    // Two-digit years pivot at 80: 79 becomes 2079, 80 becomes 1980. From 100 on the year is taken
    // as written.
    if (year < 80)
        year += 2000;
    else if (year < 100)
        year += 1900;
    const long date = rt::DATE(m, day, year);
    // The runtime carries a day past the month's end into the next month; a date text never means that.
    if (date == 0 || rt::MONTH(date) != m || rt::DAY(date) != day) return 0;
    return date;
}

DateTime ParseMailDate(std::string_view text, bool pegasus) {
    std::size_t start = 1;
    SkipBlanks(text, start, text.size());
    // Upper-casing brings the month to the capital form in kMonths, so "jan" is accepted here
    // though ParseDate alone refuses it.
    std::string t = rt::UPPER(justify(from(text, start)));
    if (t.empty()) return {};

    if (pegasus) {
        // Drops a weekday such as "TUE, " and pads a one-digit day, "5 JAN 99" to "05 JAN 99",
        // because twoDigitDay reads fixed columns. This branch doesn't check the separators.
        if (charAt(t, 4) == ',') t.erase(0, std::min<std::size_t>(5, t.size()));
        if (charAt(t, 2) == ' ') t = std::string(1, '0') + t;
        return twoDigitDay(t);
    }
    // Both separators must be the same character; a mixed pair falls through to the comma layouts.
    const auto both = [&](std::size_t a, std::size_t b) {
        return (charAt(t, a) == '-' && charAt(t, b) == '-') || (charAt(t, a) == ' ' && charAt(t, b) == ' ');
    };
    if (both(3, 7)) return twoDigitDay(t);
    if (both(2, 6)) {
        // Every column is one less than in twoDigitDay: in "5 JAN 99 10:00" the year starts at 7
        // and the time at 10.
        const bool shortYear = charAt(t, 9) == ' ';
        return result(t.substr(0, 1), from(t, 3).substr(0, 3), from(t, 7).substr(0, shortYear ? 2 : 4), t,
                      shortYear ? 10 : 12);
    }
    const std::size_t comma = t.find(',');
    if (comma == std::string::npos) return {};
    const std::size_t n = t.size();
    std::size_t pos = comma + 2;  // behind the comma, 1-based
    std::string_view day, month;
    // A comma in fourth place means a three-letter weekday with the day before the month; any
    // other place is read as month, day, second comma, year.
    if (comma + 1 == 4) {  // "Tue, 5 Jan 1999 10:00:00"
        SkipBlanks(t, pos, n);
        const bool oneDigit = charAt(t, pos + 1) == ' ';
        day = from(t, pos).substr(0, oneDigit ? 1 : 2);
        pos += day.size();
        SkipBlanks(t, pos, n);
        month = from(t, pos).substr(0, 3);
        pos += 3;
    } else {  // "Tuesday, Jan 05, 1999 10:00:00"
        SkipBlanks(t, pos, n);
        month = from(t, pos).substr(0, 3);
        const std::size_t second = t.find(',', pos - 1);
        if (second == std::string::npos || second < 2) return {};
        // The two characters before the second comma; for "JAN 5," that is " 5", whose blank
        // number() strips.
        day = std::string_view(t).substr(second - 2, 2);
        pos = second + 2;
    }
    SkipBlanks(t, pos, n);
    const std::string_view year = token(t, pos);
    SkipBlanks(t, pos, n);
    return result(day, month, year, t, pos);
}

DateTime ParseHeaderDate(std::string_view text) { return ParseMailDate(text, false); }
