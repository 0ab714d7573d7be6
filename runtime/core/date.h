#pragma once
// Day numbers and times of the runtime. A day number counts days since 28 December 1800 (day 4 is
// 1 January 1801, 72687 is 1 January 2000, day mod 7 is the weekday with 0 Sunday). A time is
// hundredths of a second after midnight plus one: 1 is midnight, 8,640,000 the last hundredth.
// 0 means "no date" or "no time".

#include <optional>

namespace rt {

constexpr long kTicksPerDay = 8'640'000;  // hundredths of a second in a day
constexpr long kFirstYear = 1801;
constexpr long kLastYear = 9999;

// The day number of month/day/year. Months above 12 carry into the following years and days past
// the month's end into the following months (DATE(13, 1, 2000) is 1 January 2001). A year outside
// 1801-9999 after the carry gives 0.
long DATE(long month, long day, long year);
// Parts of a day number; 0 for a day number outside the supported range.
long DAY(long date);
long MONTH(long date);
long YEAR(long date);
// 0 Sunday to 6 Saturday.
long weekday(long date);

// The local date and time of the machine, or of the test clock while one is set.
long TODAY();
long CLOCK();

// Fixes TODAY and CLOCK for tests (both advance only when set again); std::nullopt returns to the
// machine's clock.
struct TestClock {
    long date;
    long time;
};
void setTestClock(std::optional<TestClock> clock);

}  // namespace rt
