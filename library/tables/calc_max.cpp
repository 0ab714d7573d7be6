#include <cmath>
#include <limits>

#include "library/tables/window_services.h"

void CalcMax(double count, std::int32_t& divisor, std::int16_t& scaled) {
    constexpr double kMost = 32'767;
    constexpr double kLargestDivisor = std::numeric_limits<std::int32_t>::max();
    double n = 1;
    if (std::isfinite(count) && count > kMost) {
        n = std::ceil(count / kMost);
        // The division may land a step off either way; the smallest n is what counts.
        while (n > 1 && count / (n - 1) <= kMost) --n;
        while (count / n > kMost && n < kLargestDivisor) ++n;
        if (n > kLargestDivisor) n = kLargestDivisor;
    }
    divisor = static_cast<std::int32_t>(n);
    double q = std::isfinite(count) ? std::trunc(count / n) : 0;
    if (q > kMost) q = kMost;
    if (q < -kMost - 1) q = -kMost - 1;
    scaled = static_cast<std::int16_t>(q);
}
