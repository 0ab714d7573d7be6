#include <algorithm>
#include <cstring>

#include "library/tables/settings.h"
#include "library/tables/window_services.h"
#include "runtime/core/date.h"
#include "runtime/core/keys.h"
#include "runtime/ui/events.h"

namespace {

constexpr std::size_t kMostCharacters = 10;
constexpr std::int32_t kDefaultDelay = 15;  // tenths of a second
constexpr std::int32_t kLongestDelay = 35;

struct TypeAhead {
    char text[kMostCharacters] = {};
    std::size_t length = 0;
    long long lastKey = 0;  // hundredths since day 0: a key typed just after midnight still follows
    std::int32_t delay = 0;
};

TypeAhead typeAhead;

bool taken(int keycode) {
    return (keycode >= 48 && keycode <= 90) || (keycode >= 304 && keycode <= 346) ||
           (keycode >= 1328 && keycode <= 1337) || keycode == rt::key::kSpace || keycode == 362 ||
           keycode == 367 || keycode == 1386 || keycode == 1391;
}

std::int32_t storedDelay() {
    std::int32_t tenths = 0;
    if (!Konfig(3, 3, tenths)) return kDefaultDelay;
    return tenths;
}

}  // namespace

std::uint8_t IncrementStep(std::size_t length, char* text, int keycode) {
    if (keycode >= rt::key::kKeypad0 && keycode <= rt::key::kKeypad9) keycode -= 48;
    if (!taken(keycode)) return 0;
    const char c = static_cast<char>(keycode & 0xFF);

    TypeAhead& t = typeAhead;
    if (t.delay > kLongestDelay) t.delay = kDefaultDelay;
    const long long now = static_cast<long long>(rt::TODAY()) * rt::kTicksPerDay + rt::CLOCK();
    // A clock set back since the last key starts a new text, as a pause does.
    if (t.length > 0 && now >= t.lastKey && now <= t.lastKey + t.delay * 10LL) {
        if (t.length < kMostCharacters) t.text[t.length++] = c;
    } else {
        t.text[0] = c;
        t.length = 1;
        t.delay = storedDelay();
    }

    if (text) {
        const std::size_t n = std::min(length, t.length);
        std::memcpy(text, t.text, n);
        std::memset(text + n, ' ', length - n);
    }
    t.lastKey = now;
    return 1;
}

std::uint8_t IncrementStep(std::size_t length, char* text) {
    return IncrementStep(length, text, rt::KEYCODE());
}
