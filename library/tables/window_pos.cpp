/*
 * Keeps two sets of 25 window places in memory and moves them to and from their records through
 * LoadLayout() and SaveLayout(). The public functions only choose a store and hand over to
 * positions(), which acts by operation number. The short overloads pass slot 0 and no position, so
 * only operations 1, 4 and 5 can succeed through them. Fetching and storing a slot touch the
 * working copy alone, so a stored place reaches the record only with a later operation 4.
 */
#include "library/tables/window_pos.h"

#include <cstddef>

#include "library/tables/layout_store.h"

namespace {

constexpr std::size_t kSlots = 25;
constexpr std::int16_t kOffScreen = 2000;

struct SlotDefault {
    std::int16_t left, top, width, height;
};

// Four arrays of 25 values, as the record stores them: all left values, then all top values,
// then all widths, then all heights.
constexpr LayoutValues lay(const SlotDefault (&slots)[kSlots]) {
    // Slot 3 of the first set (s = 2) puts left 408 at index 2, top 0 at 27, width 120 at 52 and
    // height 282 at 77.
    LayoutValues v{};
    for (std::size_t s = 0; s < kSlots; ++s) {
        v[s] = slots[s].left;
        v[kSlots + s] = slots[s].top;
        v[2 * kSlots + s] = slots[s].width;
        v[3 * kSlots + s] = slots[s].height;
    }
    return v;
}

constexpr SlotDefault kFirstSet[kSlots] = {
    {0, 0, 324, 147}, {0, 0, 479, 221}, {408, 0, 120, 282}, {304, 0, 116, 209}, {0, 0, 403, 282},
    {0, 0, 300, 209}, {0, 0, 289, 158}, {0, 0, 280, 110},   {0, 0, 272, 100},   {0, 0, 293, 117},
    {0, 0, 407, 207}, {0, 0, 407, 207}, {0, 0, 389, 220},   {0, 0, 191, 84},    {0, 0, 200, 100},
    {0, 0, 165, 100}, {0, 0, 407, 207}, {0, 0, 333, 206},   {0, 0, 145, 133},   {0, 0, 231, 158},
    {0, 0, 162, 64},  {0, 0, 528, 282}, {0, 0, 420, 209},   {0, 0, 300, 120},   {0, 0, 272, 105},
};

// Slot 25 of the second set has no default.
constexpr SlotDefault kSecondSet[kSlots] = {
    {0, 0, 310, 120}, {0, 0, 353, 215}, {0, 0, 407, 207}, {0, 0, 272, 100}, {0, 0, 407, 207},
    {0, 0, 100, 90},  {0, 0, 270, 236}, {0, 0, 316, 110}, {0, 0, 285, 158}, {0, 0, 373, 222},
    {0, 0, 237, 125}, {0, 0, 272, 124}, {0, 0, 145, 70},  {0, 0, 189, 124}, {0, 0, 216, 110},
    {0, 0, 255, 235}, {0, 0, 318, 190}, {0, 0, 267, 138}, {0, 0, 267, 184}, {0, 0, 250, 64},
    {0, 0, 272, 167}, {0, 0, 407, 207}, {0, 0, 363, 207}, {0, 0, 173, 107}, {0, 0, 0, 0},
};

constexpr LayoutValues kFirstSetValues = lay(kFirstSet);
constexpr LayoutValues kSecondSetValues = lay(kSecondSet);

LayoutStore firstSet{2, 3, kFirstSetValues};
LayoutStore secondSet{7, 8, kSecondSetValues};

std::uint8_t positions(LayoutStore& store, std::uint8_t operation, std::uint8_t slot,
                       WindowPosition* position) {
    switch (operation) {
        case 1:
            return LoadLayout(store);
        case 4:
            return SaveLayout(store);
        case 5:
            store.working = store.builtIn;
            return 1;
        case 2:
        case 3:
            break;
        default:
            return 0;
    }
    // Slots count from 1: slot 0 would index before the array for left and into the neighbouring
    // array for the other three values.
    if (slot < 1 || slot > kSlots || !position) return 0;
    std::int16_t* values[4] = {&position->left, &position->top, &position->width, &position->height};
    for (std::size_t k = 0; k < 4; ++k) {
        // Must match the order lay() builds: slot 3 gives the indexes 2, 27, 52 and 77.
        std::int16_t& stored = store.working[k * kSlots + slot - 1];
        if (operation == 3) {
            *values[k] = stored;
        } else if (*values[k] < kOffScreen) {
            // Each value is judged alone: left 2500 with top 40 keeps the old left and takes the
            // new top. Negative values are stored, as the limit is an upper one only.
            stored = *values[k];
        }
    }
    return 1;
}

}  // namespace

std::uint8_t WindowPos(std::uint8_t operation, std::uint8_t slot, WindowPosition& position) {
    return positions(firstSet, operation, slot, &position);
}

std::uint8_t WindowPos2(std::uint8_t operation, std::uint8_t slot, WindowPosition& position) {
    return positions(secondSet, operation, slot, &position);
}

std::uint8_t WindowPos(std::uint8_t operation) { return positions(firstSet, operation, 0, nullptr); }

std::uint8_t WindowPos2(std::uint8_t operation) { return positions(secondSet, operation, 0, nullptr); }
