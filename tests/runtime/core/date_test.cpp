/*
 * Pins the day numbers and their way back to month, day, year and weekday, then the carrying of
 * parts that overflow, the zero for dates outside the range, and the replaceable clock. Day and
 * clock values are plain integers, so the expected numbers are written out.
 */
#include "runtime/core/date.h"

#include <gtest/gtest.h>

namespace {

TEST(Date, DayNumbersAndTheirParts) {
    struct Case {
        const char* name;
        long month, day, year;
        long number;
        long weekday;
    };
    // The weekday is the remainder of the day number by 7, with Sunday as 0: 72687 = 7 * 10383 +
    // 6, a Saturday.
    const Case cases[] = {
        {"first of the range", 1, 1, 1801, 4, 4},        {"millennium", 1, 1, 2000, 72687, 6},
        {"leap day 2000", 2, 29, 2000, 72746, 2},        {"day before 1900 non-leap", 2, 28, 1900, 36221, 3},
        {"last of the range", 12, 31, 9999, 2994626, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::DATE(c.month, c.day, c.year), c.number) << c.name;
        EXPECT_EQ(rt::DAY(c.number), c.day) << c.name;
        EXPECT_EQ(rt::MONTH(c.number), c.month) << c.name;
        EXPECT_EQ(rt::YEAR(c.number), c.year) << c.name;
        EXPECT_EQ(rt::weekday(c.number), c.weekday) << c.name;
    }
}

TEST(Date, CarriesMonthsAndDaysForward) {
    struct Case {
        const char* name;
        long month, day, year;
        long m, d, y;
    };
    // Parts carry backward as well: month 0 of 2000 becomes December 1999, and day 0 of March the
    // leap day.
    const Case cases[] = {
        {"month 13", 13, 1, 2000, 1, 1, 2001},
        {"February 30", 2, 30, 2000, 3, 1, 2000},
        {"February 29 of a common year", 2, 29, 2001, 3, 1, 2001},
        {"month 25", 25, 1, 2000, 1, 1, 2002},
        {"day 0 is the last of the month before", 3, 0, 2000, 2, 29, 2000},
        {"month 0 is December before", 0, 15, 2000, 12, 15, 1999},
        {"day 366", 1, 366, 2000, 12, 31, 2000},
    };
    for (const auto& c : cases) {
        const long n = rt::DATE(c.month, c.day, c.year);
        EXPECT_EQ(rt::MONTH(n), c.m) << c.name;
        EXPECT_EQ(rt::DAY(n), c.d) << c.name;
        EXPECT_EQ(rt::YEAR(n), c.y) << c.name;
    }
}

TEST(Date, OutsideTheRangeIsZero) {
    EXPECT_EQ(rt::DATE(12, 31, 1800), 0);
    EXPECT_EQ(rt::DATE(1, 1, 10000), 0);
    EXPECT_EQ(rt::DAY(0), 0);
    EXPECT_EQ(rt::MONTH(-5), 0);
    EXPECT_EQ(rt::YEAR(3'000'000), 0);
}

TEST(Date, TestClockFixesTodayAndClock) {
    // 8,640,000 is the last hundredth of a second of the day; counting starts at 1 for midnight.
    rt::setTestClock(rt::TestClock{72687, 8'640'000});
    EXPECT_EQ(rt::TODAY(), 72687);
    EXPECT_EQ(rt::CLOCK(), 8'640'000);
    // The fixed clock stays set until it is cleared, so later tests would otherwise still see 1
    // January 2000.
    rt::setTestClock(std::nullopt);
    EXPECT_GT(rt::TODAY(), rt::DATE(1, 1, 2020));
    EXPECT_GE(rt::CLOCK(), 1);
    EXPECT_LE(rt::CLOCK(), rt::kTicksPerDay);
}

}  // namespace
