/*
 * Runs picture strings through showing, reading back and width calculation, for numbers, dates,
 * times, strings and digit patterns. The large table passes numbers through FORMAT and
 * deformatNumber; a second one passes text through FORMAT and DEFORMAT. The last tests cover the
 * pictures @D17 and @T7, whose form depends on desktop patterns shared by the whole process. Those
 * patterns come either from a direct call or from the locale, so a test that changes them has to
 * put them back for the others.
 */
#include "runtime/core/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Which ways a row holds: a shown text reads back to its value, a rounded or overflowing value
// does not, and a typed text may be read that the picture would never show.
enum Way { kBoth, kShow, kRead };

// A row checks one or both directions according to its last field. Failed reading is a result too:
// text that does not fit its picture gives 0, which is why the malformed rows have value 0 and are
// marked kRead. Failed showing depends on the kind: a number too wide for its picture fills the
// whole width with #, while an invalid day or time gives blanks of the picture's width.
TEST(Picture, ShowsAndReadsBackEveryPicture) {
    struct Case {
        const char* name;
        // Dates and times go in as doubles as well, holding a day number or a count of hundredths
        // of a second.
        double value;
        const char* picture;
        const char* text;
        Way way;
    };
    // Times are hundredths since midnight plus 1, which leaves 0 free for no time: 9:05 is 32,700
    // seconds, hence 3270001. The value 3276000 is 9:05:59.99 and still shows 9:05, because the
    // smaller units are cut and not rounded. Two-digit years below 50 fall in the 2000s and the
    // others in the 1900s, so 49 reads as 2049 and 50 as 1950. The double nearest to 2.675 lies
    // slightly below it, yet the expected text is 2.68: rounding has to follow the decimal digits
    // as written.
    const Case cases[] = {
        // Numbers
        {"grouped", 1234, "@N6", " 1,234", kBoth},
        {"grouped millions", 12345678, "@N13", "   12,345,678", kBoth},
        {"lower-case token", 7, "@n1", "7", kBoth},
        {"zero shows a zero", 0, "@N6", "     0", kBoth},
        {"leading zeros", 5, "@N02", "05", kBoth},
        {"leading zeros after the minus", -5, "@N-04", "-005", kBoth},
        {"no grouping", 1234, "@N_6", "  1234", kBoth},
        {"no grouping lower case", 1234, "@n_6", "  1234", kBoth},
        {"negative without grouping", -5, "@N_6", "    -5", kBoth},
        {"leading asterisks", 1234, "@N*8", "****1234", kBoth},
        {"period groups and comma decimals", 1234.5, "@N10..2", "  1.234,50", kBoth},
        {"period groups", 1234567, "@N10.", " 1.234.567", kBoth},
        {"hyphen groups", 1234.5, "@N10-.2", "  1-234.50", kBoth},
        {"blank groups", 1234567, "@N10_", " 1 234 567", kBoth},
        {"decimals", 1234.5, "@N10.2", "  1,234.50", kBoth},
        {"negative decimals", -1234.5, "@N10.2", " -1,234.50", kBoth},
        {"trailing minus", -1234, "@N7-", " 1,234-", kBoth},
        {"trailing minus is a blank when positive", 1234, "@N7-", " 1,234 ", kBoth},
        {"parentheses", -1234, "@N(8)", " (1,234)", kBoth},
        {"parentheses leave a blank when positive", 1234, "@N(8)", "  1,234 ", kBoth},
        {"blank when zero", 0, "@N8b", "        ", kBoth},
        {"blank when zero shows other values", 3, "@N4B", "   3", kBoth},
        {"rounds half up as written", 2.675, "@N6.2", "  2.68", kShow},
        {"rounds an exact half up", 0.125, "@N5.2", " 0.13", kShow},
        {"rounds a negative half away from zero", -2.5, "@N4", "  -3", kShow},
        {"rounded to zero loses its minus", -0.004, "@N6.2", "  0.00", kShow},
        {"one digit too wide", 123, "@n1", "#", kShow},
        {"grouping makes it too wide", 123456, "@N6", "######", kShow},
        {"huge", 1e20, "@N6", "######", kShow},
        {"trailing minus needs its place", 5, "@N1-", "#", kShow},
        {"reads grouping a picture does not show", 1234, "@N_6", "1,234", kRead},
        {"reads a minus after the digits", -1234, "@N6", "1234-", kRead},
        {"reads parentheses", -1234, "@N9", "(1,234)", kRead},
        {"reads blanks around and decimals", -1234.56, "@N10.2", "  -1,234.56 ", kRead},
        {"letters are no number", 0, "@N6", "abc", kRead},
        {"trailing letters are no number", 0, "@N6", "12abc", kRead},
        {"minus inside the digits", 0, "@N6", "12-34", kRead},
        {"two decimal points", 0, "@N6", "1.2.3", kRead},
        {"two signs", 0, "@N6", "--5", kRead},
        {"unclosed parenthesis", 0, "@N6", "(5", kRead},
        {"digits after a trailing minus", 0, "@N6", "5-5", kRead},
        {"blank is zero", 0, "@N6", "", kRead},

        // Dates; 72687 is 1 January 2000
        {"mm/dd/yy", 72691, "@D1", " 1/05/00", kBoth},
        {"mm/dd/yy with its leading zero", 72691, "@D01", "01/05/00", kBoth},
        {"mm/dd/yy two-digit month", 72686, "@D1", "12/31/99", kBoth},
        {"mm/dd/yyyy", 72687, "@D2", " 1/01/2000", kBoth},
        {"mm/dd/yyyy with its leading zero", 72687, "@D02", "01/01/2000", kBoth},
        {"mmm dd,yyyy", 72691, "@D3", "JAN 05,2000", kBoth},
        {"month name", 72691, "@D4", "January 5, 2000", kBoth},
        {"dd/mm/yy", 72691, "@D5", " 5/01/00", kBoth},
        {"dd/mm/yyyy", 72687, "@D6", " 1/01/2000", kBoth},
        {"dd/mm/yyyy with periods", 72691, "@D06.", "05.01.2000", kBoth},
        {"dd mmm yy", 72691, "@D7", " 5 JAN 00", kBoth},
        {"dd mmm yyyy", 72686, "@D8", "31 DEC 1999", kBoth},
        {"yy/mm/dd", 72691, "@D9", "00/01/05", kBoth},
        {"yyyy/mm/dd", 72687, "@D10", "2000/01/01", kBoth},
        {"yyyy-mm-dd", 72691, "@D10-", "2000-01-05", kBoth},
        {"yymmdd", 72691, "@D11", "000105", kBoth},
        {"yyyymmdd", 72686, "@D12", "19991231", kBoth},
        {"desktop short date", 72691, "@D17", "05/01/2000", kBoth},
        {"blank separator", 72691, "@D2_", " 1 05 2000", kBoth},
        {"comma separator", 72691, "@D2,", " 1,05,2000", kBoth},
        {"apostrophe separator", 72691, "@d2'", " 1'05'2000", kBoth},
        {"leap day", 72746, "@D2", " 2/29/2000", kBoth},
        {"zero date is blank", 0, "@D2", "          ", kBoth},
        {"zero date is blank with the flag", 0, "@D6B", "          ", kBoth},
        {"invalid day number is blank", -5, "@D10", "          ", kShow},
        {"missing leading zeros", 72691, "@D2", "1/5/2000", kRead},
        {"blanks around the parts", 72691, "@D2", " 1 / 5 / 2000 ", kRead},
        {"two-digit year before 50", 90589, "@D2", "1/5/49", kRead},
        {"two-digit year from 50", 54429, "@D2", "1/5/50", kRead},
        {"full year in a two-digit picture", 72691, "@D1", "1/5/2000", kRead},
        {"month names in any case", 72691, "@D8", "5 jan 2000", kRead},
        {"full month name for mmm", 72691, "@D3", "January 5,2000", kRead},
        {"month 13", 0, "@D2", "13/01/2000", kRead},
        {"day 32", 0, "@D2", "1/32/2000", kRead},
        {"February 30 is not carried", 0, "@D2", "2/30/2000", kRead},
        {"February 29 of a common year", 0, "@D2", "2/29/2001", kRead},
        {"day 0", 0, "@D6", "0/01/2000", kRead},
        {"wrong separator", 0, "@D2", "1-05-2000", kRead},
        {"extra characters", 0, "@D2", "1/05/2000x", kRead},
        {"missing year", 0, "@D2", "1/05", kRead},
        {"five-digit year", 0, "@D2", "1/05/20000", kRead},
        {"three-digit day", 0, "@D2", "1/005/2000", kRead},
        {"year before the range", 0, "@D10", "1799/01/01", kRead},
        {"no such month name", 0, "@D8", "5 JUX 2000", kRead},
        {"numbers run together without the blank", 0, "@D2_", "105 2000", kRead},
        {"blank text", 0, "@D2", "   ", kRead},

        // Times; 3270001 is 9:05, 6300001 is 17:30, 6304501 17:30:45
        {"hh:mm", 3270001, "@T1", " 9:05", kBoth},
        {"hh:mm with its leading zero", 3270001, "@T01", "09:05", kBoth},
        {"hhmm", 3270001, "@T2", " 905", kBoth},
        {"hhmm with its leading zero", 3270001, "@T02", "0905", kBoth},
        {"hh:mmXM", 6300001, "@T3", " 5:30PM", kBoth},
        {"midnight is 12 AM", 1, "@T3", "12:00AM", kBoth},
        {"noon is 12 PM", 4320001, "@T3", "12:00PM", kBoth},
        {"hh:mm:ss", 6304501, "@T4", "17:30:45", kBoth},
        {"hhmmss", 6304501, "@T5", "173045", kBoth},
        {"hh:mm:ssXM", 6304501, "@T6", " 5:30:45PM", kBoth},
        {"desktop short time", 3270001, "@T7", "09:05", kBoth},
        {"period separator", 3270001, "@T1.", " 9.05", kBoth},
        {"midnight", 1, "@T1", " 0:00", kBoth},
        {"zero time is blank", 0, "@T1", "     ", kBoth},
        {"hundredths and seconds are cut", 3276000, "@T1", " 9:05", kShow},
        {"beyond a day is blank", 8640001, "@T4", "        ", kShow},
        {"am and pm in any case", 6300001, "@T3", "5:30 pm", kRead},
        {"unpadded minutes", 3270001, "@t1", "9:5", kRead},
        {"hour 25", 0, "@T1", "25:00", kRead},
        {"hour 24", 0, "@T1", "24:00", kRead},
        {"minute 60", 0, "@T1", "9:60", kRead},
        {"second 60", 0, "@T4", "17:30:60", kRead},
        {"seconds in a picture without them", 0, "@T1", "9:05:00", kRead},
        {"missing seconds", 0, "@T4", "17:30", kRead},
        {"missing AM or PM", 0, "@T3", "5:30", kRead},
        {"hour 13 with PM", 0, "@T3", "13:00PM", kRead},
        {"hour 0 with AM", 0, "@T3", "0:30AM", kRead},
        {"not a time", 0, "@T1", "x", kRead},

        // Strings and patterns of numbers
        {"number as a string", 42, "@S5", "42   ", kBoth},
        {"number cut as a string", 1234.5, "@S3", "123", kShow},
        {"phone number", 5551234, "@P###-####P", "555-1234", kBoth},
        {"area code", 2125551234, "@P(###) ###-####P", "(212) 555-1234", kBoth},
        {"blank leading zeros", 42, "@P<<#P", " 42", kBoth},
        {"kept leading zeros", 5, "@p###p", "005", kBoth},
        {"zero keeps its last digit", 0, "@P<<#P", "  0", kBoth},
        {"pattern blank when zero", 0, "@P##-##PB", "     ", kShow},
        {"too many digits", 12345678, "@P###-####P", "########", kShow},

        // Without a picture
        {"plain number", -1234.5, "", "-1234.5", kBoth},
        {"plain number of a sum", 0.1 + 0.2, "", "0.3", kShow},
    };
    for (const auto& c : cases) {
        // A kRead row holds text the picture would show differently, such as "1/5/2000" where @D2
        // shows " 1/05/2000", so showing is left out.
        if (c.way != kRead) {
            EXPECT_EQ(rt::FORMAT(c.value, c.picture), c.text) << c.name;
        }
        // A kShow row has lost something on the way: 2.675 became 2.68, and 0.1 + 0.2 shows as
        // 0.3, which reads back as a slightly different double.
        if (c.way != kShow) {
            // The comparison is exact, without a tolerance, so reading must produce the very
            // double the compiler makes of the literal, for instance -1234.56 from "  -1,234.56 ".
            EXPECT_EQ(rt::deformatNumber(c.text, c.picture), c.value) << c.name;
        }
    }
}

// Here the value is text on both sides. FORMAT takes a number in its plain form, and DEFORMAT
// gives that plain form back without grouping or padding: "1234.5" shows as "  1,234.50" under
// @N10.2 and returns as "1234.5". Dates and times work alike, with the day number or the
// hundredths written as digits.
TEST(Picture, TextsShowAndReadInTheirPlainForm) {
    struct Case {
        const char* name;
        const char* text;
        const char* picture;
        const char* shown;
        const char* read;  // DEFORMAT of the shown text
    };
    // The read column follows from the shown text, not from the original, so losses stay lost:
    // "abcdef" cut by @s3 comes back as "abc", and "abc" under @N6 shows a zero and returns "0".
    // Text too long for a pattern turns into ###, and that comes back unchanged because it holds
    // no digits to extract. An unknown picture passes the text through both ways.
    const Case cases[] = {
        {"string padded", "abc", "@S5", "abc  ", "abc  "},
        {"string cut", "abcdef", "@s3", "abc", "abc"},
        {"text through a pattern", "5551234", "@P###-####P", "555-1234", "5551234"},
        {"short text in a pattern", "42", "@P####P", "  42", "42"},
        {"text too long for a pattern", "12345", "@P###P", "###", "###"},
        {"text read as a number first", "1234.5", "@N10.2", "  1,234.50", "1234.5"},
        {"negative in plain form", "-1234.5", "@N10.2", " -1,234.50", "-1234.5"},
        {"not a number", "abc", "@N6", "     0", "0"},
        {"text through a date picture", "72687", "@D10", "2000/01/01", "72687"},
        {"text through a time picture", "6300001", "@T3", " 5:30PM", "6300001"},
        {"unknown picture", "abc", "@X5", "abc", "abc"},
    };
    for (const auto& c : cases) {
        // The explicit view hands the value over as text; the table before this one passes a
        // double.
        EXPECT_EQ(rt::FORMAT(std::string_view(c.text), c.picture), c.shown) << c.name;
        EXPECT_EQ(rt::DEFORMAT(c.shown, c.picture), c.read) << c.name;
    }
    // Text that is no date gives the plain form of zero, not the text itself.
    EXPECT_EQ(rt::DEFORMAT("not a date", "@D2"), "0");
    EXPECT_EQ(rt::FORMAT(1234L, "@N6"), " 1,234");
}

TEST(Picture, WidthsOfEveryPicture) {
    struct Case {
        const char* picture;
        int width;
    };
    // The width counts all characters shown, sign, separators and decimals included, so @N8.2- is
    // 8 wide. A picture with a month name reserves room for the longest one: @D4 needs 18, as in
    // "September 30, 2000". In a pattern the enclosing P and a trailing B do not count, so @P##PB
    // is 2. A picture that cannot be understood has width 0, be it for a missing width, an unknown
    // type or number, stray characters or an unclosed pattern. The widths of @D17 and @T7 hold for
    // the fixed desktop forms only.
    const Case cases[] = {
        {"@N13", 13}, {"@N8.2-", 8},      {"@n_6", 6},   {"@D1", 8},  {"@D2", 10}, {"@D02-", 10},
        {"@D3", 11},  {"@D4", 18},        {"@D8", 11},   {"@D11", 6}, {"@D12", 8}, {"@D17", 10},
        {"@T1", 5},   {"@T2", 4},         {"@T3", 7},    {"@T4", 8},  {"@T6", 10}, {"@T7", 5},
        {"@s50", 50}, {"@P###-####P", 8}, {"@P##PB", 2}, {"", 0},     {"@X3", 0},  {"@N", 0},
        {"@D99", 0},  {"@N6q", 0},        {"@P##", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::pictureWidth(c.picture), c.width) << c.picture;
}

TEST(Picture, LocaleFormatsBecomeDesktopPatterns) {
    struct Case {
        const char* name;
        const char* format;
        const char* date;  // "" when the format does not fit the patterns
        const char* time;
    };
    // A strftime format is accepted as a date or as a time, and the other column stays empty.
    // Years come out with four digits even for %y, and seconds are dropped. A twelve-hour clock
    // without %p gains AP, since 5:30 alone could mean morning or evening. Formats with day names,
    // a missing year, a dangling percent or characters outside ASCII give an empty pattern.
    const Case cases[] = {
        {"day first", "%d/%m/%Y", "dd/MM/yyyy", ""},
        {"short year becomes four digits", "%m/%d/%y", "MM/dd/yyyy", ""},
        {"composite date", "%D", "MM/dd/yyyy", ""},
        {"ISO date", "%F", "yyyy-MM-dd", ""},
        {"unpadded day", "%e.%m.%Y", "d.MM.yyyy", ""},
        {"seconds dropped", "%H:%M:%S", "", "HH:mm"},
        {"composite time", "%T", "", "HH:mm"},
        {"twelve-hour composite", "%r", "", "hh:mm AP"},
        {"twelve-hour clock", "%I.%M %p", "", "hh.mm AP"},
        {"twelve-hour clock gains AM/PM", "%l:%M", "", "h:mm AP"},
        {"characters outside ASCII", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "", ""},
        {"day names", "%a %d %b %Y", "", ""},
        {"missing year", "%d/%m", "", ""},
        {"dangling percent", "%d/%m/%Y %", "", ""},
    };
    // Both functions see every format, so a date must also be refused as a time and the other way
    // round.
    for (const auto& c : cases) {
        EXPECT_EQ(rt::desktopDatePatternOf(c.format), c.date) << c.name;
        EXPECT_EQ(rt::desktopTimePatternOf(c.format), c.time) << c.name;
    }
}

// Puts the fixed forms back however the test ends, so that other tests see them.
struct DefaultDesktopFormats {
    // These two patterns are the ones the @D17 and @T7 rows of the earlier tables rely on, with
    // widths 10 and 5.
    ~DefaultDesktopFormats() { rt::setDesktopDateTimeFormats("dd/MM/yyyy", "HH:mm"); }
};

TEST(Picture, DesktopPicturesFollowTheirPatterns) {
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the patterns are changed.
    const DefaultDesktopFormats restore;
    struct Case {
        const char* name;
        const char* datePattern;
        const char* timePattern;
        const char* date;  // 5 January 2000
        const char* time;  // 17:30:45
        // Without seconds in the pattern 17:30:45 shows as 17:30 and reads back as 6300001, which
        // is 4500 hundredths less than 6304501. Only the HH:mm:ss row returns the full value.
        long timeRead;     // what the shown time stands for
        int dateWidth, timeWidth;
    };
    // Desktop forms are not padded to their width: "5.1.2000" has 8 characters although d.M.yyyy
    // is 10 wide, enough for a two-digit day and month. The month name row is 17 wide: 2 for the
    // day, 9 for September, 4 for the year and 2 blanks.
    const Case cases[] = {
        {"fixed forms", "dd/MM/yyyy", "HH:mm", "05/01/2000", "17:30", 6300001, 10, 5},
        {"unpadded parts", "d.M.yyyy", "h:mm AP", "5.1.2000", "5:30 PM", 6300001, 10, 8},
        {"year first with seconds", "yyyy-MM-dd", "HH:mm:ss", "2000-01-05", "17:30:45", 6304501, 10, 8},
        {"short year, lower-case am/pm", "M/d/yy", "hh:mmap", "1/5/00", "05:30pm", 6300001, 8, 7},
        {"month name", "d MMMM yyyy", "H.mm", "5 January 2000", "17.30", 6300001, 17, 5},
    };
    for (const auto& c : cases) {
        // The patterns have to be set before the calls below, because showing, reading and width
        // all follow the current ones.
        rt::setDesktopDateTimeFormats(c.datePattern, c.timePattern);
        EXPECT_EQ(rt::FORMAT(72691, "@D17"), c.date) << c.name;
        EXPECT_EQ(rt::deformatNumber(c.date, "@D17"), 72691) << c.name;
        EXPECT_EQ(rt::pictureWidth("@D17"), c.dateWidth) << c.name;
        EXPECT_EQ(rt::FORMAT(6304501, "@T7"), c.time) << c.name;
        EXPECT_EQ(rt::deformatNumber(c.time, "@T7"), c.timeRead) << c.name;
        EXPECT_EQ(rt::pictureWidth("@T7"), c.timeWidth) << c.name;
    }

    // The C locale's "%m/%d/%y" and "%H:%M:%S".
    const char* saved = std::getenv("LC_ALL");
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    // LC_ALL outranks LANG and the single LC_ variables, so this fixes the outcome whatever the
    // machine's settings are. It must come before the formats are fetched.
    setenv("LC_ALL", "C", 1);
    rt::useLocaleDateTimeFormats();
    // Month first tells the C locale apart from the fixed form, which would show 05/01/2000, and
    // from the month name left by the last row.
    EXPECT_EQ(rt::FORMAT(72691, "@D17"), "01/05/2000");
    EXPECT_EQ(rt::FORMAT(6304501, "@T7"), "17:30");
    // A variable that was not set is removed again, because an empty LC_ALL is not the same as
    // none.
    if (before)
        setenv("LC_ALL", before->c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
