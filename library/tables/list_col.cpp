/*
 * Moves column widths between list controls, a caller's ColumnWidths and the stored layout
 * records. Operations 1 and 4 load and save the store, 5 puts the built-in widths back in memory
 * only, 2 takes widths into the working copy and 3 applies them. Until a load, a reset or a take
 * fills it, the working copy is all 0 and operation 3 leaves list controls as they are. What 2 and
 * 5 change lasts beyond the run only after a 4.
 */
#include <cstddef>

#include "library/tables/layout_store.h"
#include "library/tables/window_pos.h"
#include "runtime/ui/props.h"
#include "runtime/ui/window.h"

namespace {

constexpr std::size_t kLists = 20;
constexpr std::size_t kColumns = 5;
constexpr long kNarrowest = 5;
constexpr long kWidest = 600;

// The widths of columns 1-5 of each list; 0 is no width of its own (the list's stays).
constexpr std::int16_t kDefaults[kLists][kColumns] = {
    {53, 76, 175, 80, 192},  {53, 76, 175, 80, 192},  {0, 0, 0, 0, 0},         {0, 0, 0, 0, 0},
    {120, 120, 120, 100, 0}, {120, 120, 120, 100, 0}, {90, 45, 35, 45, 45},    {95, 95, 45, 45, 0},
    {62, 45, 50, 50, 30},    {40, 20, 115, 180, 180}, {40, 20, 115, 180, 180}, {75, 75, 120, 10, 0},
    {120, 180, 10, 0, 0},    {0, 0, 0, 0, 0},         {125, 25, 0, 0, 0},      {100, 35, 0, 0, 0},
    {100, 150, 0, 0, 0},     {100, 50, 0, 0, 0},      {105, 28, 42, 42, 42},   {125, 25, 0, 0, 0},
};

// Five arrays of 20 values, as the record stores them: the first columns of lists 1-20, then the
// second columns, and so on.
constexpr LayoutValues lay() {
    // Turns rows of lists into runs of columns: the second width of list 7, 45, is kDefaults[6][1]
    // and lands at 1 * 20 + 6 = 26.
    LayoutValues v{};
    for (std::size_t list = 0; list < kLists; ++list)
        for (std::size_t c = 0; c < kColumns; ++c) v[c * kLists + list] = kDefaults[list][c];
    return v;
}

constexpr LayoutValues kDefaultValues = lay();

LayoutStore listColumns{5, 6, kDefaultValues};

// The slot counts from 1 and the column from 0: slot 3, column 2 is index 2 * 20 + 3 - 1 = 42. The
// range is not checked here, so the caller must have ruled out slot 0 and slots above 20.
std::int16_t& stored(std::uint8_t slot, std::size_t column) {
    return listColumns.working[column * kLists + slot - 1];
}

// Columns 1 and 2 always, 3 to 5 as the list has them.
std::size_t columnsOf(std::uint8_t count) {
    if (count < 2) return 2;
    return count > kColumns ? kColumns : count;
}

}  // namespace

std::uint8_t ListCol(std::uint8_t operation, std::uint8_t slot, int list, ColumnWidths& widths,
                     std::uint8_t columns) {
    switch (operation) {
        case 1:
            return LoadLayout(listColumns);
        case 4:
            return SaveLayout(listColumns);
        case 5:
            listColumns.working = listColumns.builtIn;
            return 1;
        case 2:
        case 3:
            break;
        default:
            return 0;
    }
    if (slot < 1 || slot > kLists) return 0;
    // The browses' splitter values travel whole, never through a list.
    if (slot <= 2) {
        // The limits of 5 and 600 do not apply here, and `list` and `columns` go unread.
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (operation == 2) {
                stored(slot, c) = widths.width[c];
            } else {
                widths.width[c] = stored(slot, c);
            }
        }
        return 1;
    }
    const std::size_t n = columnsOf(columns);
    for (std::size_t c = 0; c < n; ++c) {
        const int column = static_cast<int>(c + 1);
        if (operation == 2) {
            const long w = rt::getProp(list, rt::prop::ColumnWidth, column).num();
            // A width of 3 is stored as 5, but one of 700 stores nothing and the earlier value
            // stays.
            if (w <= kNarrowest) {
                stored(slot, c) = kNarrowest;
            } else if (w <= kWidest) {
                stored(slot, c) = static_cast<std::int16_t>(w);
            }
        } else if (stored(slot, c) > 0) {
            rt::setProp(list, rt::prop::ColumnWidth, stored(slot, c), column);
        }
    }
    return 1;
}

// For the operations on the whole store (1, 4 and 5); 2 and 3 return 0 from here, since slot 0 is
// out of range.
std::uint8_t ListCol(std::uint8_t operation) {
    ColumnWidths unused;
    return ListCol(operation, 0, 0, unused, 0);
}
