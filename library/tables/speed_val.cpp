#include <array>

#include "library/tables/settings.h"

namespace {

constexpr std::uint8_t kFirstKind = 26;
constexpr std::size_t kKinds = 6;  // 26 to 31

struct SpeedRow {
    std::uint8_t fromItem;
    std::array<std::int32_t, 7> byChoice;  // choices 1 to 7
    std::int32_t other;                    // any other choice; -1 keeps the value
};

constexpr SpeedRow kRows[kKinds] = {
    {26, {50, 100, 250, 500, 750, 1000, 1250}, 500},  // records per tick of the duplicate merging
    {27, {50, 100, 200, 275, 350, 500, 700}, 300},    // records per tick of purging and counting
    {28, {1, 3, 7, 10, 20, 30, 40}, 4},               // messages per tick of the word indexer
    {29, {1, 3, 7, 10, 20, 30, 40}, 4},               // records per tick of the standard search
    {30, {8, 16, 30, 50, 70, 85, 100}, 4},            // messages stored per tick by import and merge
    {30, {10, 20, 20, 25, 25, 50, 50}, -1},           // messages per reader call of the import
};

// 0 until the first load.
std::array<std::int32_t, kKinds> g_values{};

}  // namespace

std::int32_t SpeedVal(std::uint8_t operation, std::uint8_t kind) {
    if (operation == 2) {
        for (std::size_t k = 0; k < kKinds; ++k) {
            std::int32_t choice = 0;
            Konfig(8, kRows[k].fromItem, choice);
            if (choice >= 1 && choice <= 7) {
                g_values[k] = kRows[k].byChoice[static_cast<std::size_t>(choice - 1)];
            } else if (kRows[k].other >= 0) {
                g_values[k] = kRows[k].other;
            }
        }
        return 1;
    }
    if (operation == 3 && kind >= kFirstKind && kind < kFirstKind + kKinds)
        return g_values[kind - kFirstKind];
    return 0;
}
