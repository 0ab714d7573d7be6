#include <string>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/settings_group.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"

namespace {

using settings_detail::Group;

constexpr std::size_t kPathSize = 100;
constexpr std::size_t kTempOffset = 0;    // item 17
constexpr std::size_t kBaseOffset = 100;  // item 18

Group initial() {
    Group g;
    settings_detail::fillBlank(g, 0, settings_detail::kGroupSize);
    return g;
}

Group g_paths = initial();

void create(Group& g) {
    using namespace settings_detail;
    const std::string temp = rt::CLIP(Mem.Net) + "\\TEMP";
    const std::string base = rt::CLIP(Mem.Net);
    textIn(g, kTempOffset, kPathSize, temp.data(), temp.size());
    textIn(g, kBaseOffset, kPathSize, base.data(), base.size());
}

// The offset of a directory item; halts for any other number.
std::size_t offsetOf(std::uint8_t item) {
    if (item == 17) return kTempOffset;
    if (item == 18) return kBaseOffset;
    settings_detail::InvalidItem();
}

}  // namespace

std::uint8_t AutoPath(std::uint8_t operation, std::uint8_t item, char* text, std::size_t length) {
    QY_REQUIRE_RUNTIME_LOCK();
    using namespace settings_detail;
    switch (operation) {
        case 1:
            return Reported(LoadOrCreateGroup(kPathRecord, g_paths, kGroupSize, create));
        case 2: {
            const std::size_t offset = offsetOf(item);
            if (text) textIn(g_paths, offset, kPathSize, text, length);
            return 1;
        }
        case 3:
            textOut(g_paths, offsetOf(item), kPathSize, text, length);
            return 1;
        case 4:
            return Reported(SaveGroup(kPathRecord, g_paths));
        default:
            return 0;
    }
}
