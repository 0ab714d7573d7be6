/*
 * Converts between calendar dates and day numbers counted from 28 December 1800, and tells the
 * current date and time of day. Both directions go through a day count from 1 March of year 0,
 * shifted by kEpoch. Dates outside kFirstYear to kLastYear give 0 instead of an error. A test
 * clock, guarded by a mutex, replaces the system clock for TODAY and CLOCK while it is set.
 */
#include "runtime/core/date.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace rt {
namespace {

// Days from 1 March of year 0 in the proleptic Gregorian calendar; the standard civil algorithm.
long daysFromCivil(long y, long m, long d) {
    // January and February count to the year before, which puts the leap day at the year's end.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of the year from 1 March: 1 March gives 0 and 1 April (153 + 2) / 5 = 31.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

struct Civil {
    long y, m, d;
};

Civil civilFromDays(long z) {
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp + (mp < 10 ? 3 : -9);
    return {y + (m <= 2), m, d};
}

// Must stand before the two limits, which are initialised from it in this order. Day 4 is 1
// January 1801.
const long kEpoch = daysFromCivil(1800, 12, 28);
const long kLastDay = daysFromCivil(kLastYear, 12, 31) - kEpoch;
const long kFirstDay = daysFromCivil(kFirstYear, 1, 1) - kEpoch;

std::mutex g_clockMutex;
std::optional<TestClock> g_testClock;

std::optional<Civil> civil(long date) {
    if (date < kFirstDay || date > kLastDay) return std::nullopt;
    return civilFromDays(date + kEpoch);
}

}  // namespace

long DATE(long month, long day, long year) {
    // Carry months first (month 0 is December of the year before), then let days run on.
    long m0 = month - 1;
    // Month 14 gives m0 = 13, so one year more and February. The year goes first because the next
    // line changes m0.
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 -= 12 * (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    if (year < kFirstYear || year > kLastYear) return 0;
    // Day 0 is the last day of the month before: month 3, day 0 is the end of February.
    const long result = daysFromCivil(year, m0 + 1, 1) - kEpoch + day - 1;
    if (result < kFirstDay || result > kLastDay) return 0;
    return result;
}

long DAY(long date) {
    auto c = civil(date);
    return c ? c->d : 0;
}

long MONTH(long date) {
    auto c = civil(date);
    return c ? c->m : 0;
}

long YEAR(long date) {
    auto c = civil(date);
    return c ? c->y : 0;
}

// The second modulo keeps days before the epoch within 0 to 6; 0 is Sunday, and -1 gives 6.
long weekday(long date) { return ((date % 7) + 7) % 7; }

void setTestClock(std::optional<TestClock> clock) {
    std::lock_guard lock(g_clockMutex);
    g_testClock = clock;
}

namespace {

struct Now {
    long date, time;
};

Now now() {
    {
        std::lock_guard lock(g_clockMutex);
        if (g_testClock) return {g_testClock->date, g_testClock->time};
    }
    const auto tp = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm local{};
    localtime_r(&t, &local);
    const long centis =
        static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000) /
        10;
    // Time counts hundredths of a second from 1 at midnight, so 23:59:59.99 is 8640000.
    return {DATE(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900),
            (local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec) * 100L + centis + 1};
}

}  // namespace

long TODAY() { return now().date; }
long CLOCK() { return now().time; }

}  // namespace rt
