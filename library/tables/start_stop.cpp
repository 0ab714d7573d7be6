/*
 * Twenty process-wide stopwatches measure elapsed whole seconds, also across midnight. Operation 0
 * clears them all, 1 records a start, and 2 records a stop and returns the time since the start;
 * anything else returns 0.
 */
#include <algorithm>
#include <array>
#include <cstdint>

#include "library/tables/window_services.h"
#include "runtime/core/date.h"

namespace {

struct Stopwatch {
    long startTime = 0;
    long startDate = 0;
    long stopTime = 0;
    long stopDate = 0;
};

std::array<Stopwatch, 20> stopwatches;

}  // namespace

std::int32_t StartStop(std::uint8_t operation, std::uint8_t stopwatch) {
    if (operation == 0) {
        stopwatches.fill(Stopwatch{});
        return 0;
    }
    if (stopwatch < 1 || stopwatch > stopwatches.size()) return 0;
    Stopwatch& s = stopwatches[stopwatch - 1];
    switch (operation) {
        case 1:
            s.startTime = rt::CLOCK();
            s.startDate = rt::TODAY();
            return 0;
        // The start is kept, so a repeated stop measures from the same start.
        case 2: {
            s.stopTime = rt::CLOCK();
            s.stopDate = rt::TODAY();
            // A stopwatch cleared and not started again has nothing to measure.
            if (s.startDate == 0) return 0;
            const long long days = s.stopDate - s.startDate;
            const long long ticks = s.stopTime - s.startTime;
            long long seconds = ticks / 100;
            // Adding one day before dividing keeps the dividend positive past midnight: from
            // 23:59:50 to 00:00:10 the next day, ticks is -8,638,000, plus 8,640,000 gives 2,000,
            // so 20 seconds.
            if (days > 0) seconds = (ticks + rt::kTicksPerDay) / 100 + (days - 1) * 86'400;
            return static_cast<std::int32_t>(std::clamp<long long>(seconds, INT32_MIN, INT32_MAX));
        }
        default:
            return 0;
    }
}
