#pragma once
// Where windows open and how wide list columns are: three stores in the Control table, each a
// pair of records, the built-in defaults (written once, never read back) and the user's values.
//
//   WindowPos   first set of window positions, 25 slots: records 2 (defaults) and 3 (user)
//   WindowPos2  second set of window positions, 25 slots: records 7 and 8
//   ListCol     list column widths, 20 list slots of five widths: records 5 and 6
//
// The main window loads all three at start-up (operation 1) and saves them when it closes
// (operation 4); a window fetches its slot after it has opened and stores it before it closes;
// the preferences window resets them (operation 5, in memory until the next save). Each window
// and list uses a fixed slot.
//
// The working copies are process-wide and have no lock of their own: the runtime lock gives them
// to one procedure thread at a time. They read 0 until the first load. When a load or save fails,
// a box shows Neo text 27 under the title of Neo text 28 (not in unattended runs).

#include <cstdint>

namespace rt {
class Window;
}

// Left, top, width and height in dialog units, as the stored record holds them.
struct WindowPosition {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
};
static_assert(sizeof(WindowPosition) == 8);

// The widths of a list's first five columns in dialog units.
struct ColumnWidths {
    std::int16_t width[5] = {};
};
static_assert(sizeof(ColumnWidths) == 10);

// Operations: 1 load; 2 store `position` in slot `slot` (1-25) of the working copy, where each
// value of 2000 or more (a window moved off the screen) keeps the slot's old value; 3 fetch the
// slot into `position`; 4 save; 5 reset the working copy to the built-in defaults. Returns 1 on
// success, 0 when the load or save failed or the slot or operation is unknown (nothing changes).
std::uint8_t WindowPos(std::uint8_t operation, std::uint8_t slot, WindowPosition& position);
std::uint8_t WindowPos2(std::uint8_t operation, std::uint8_t slot, WindowPosition& position);
// Loads, saves and resets, which need no slot.
std::uint8_t WindowPos(std::uint8_t operation);
std::uint8_t WindowPos2(std::uint8_t operation);

// Operations: 1 load; 2 take the widths of list slot `slot` (1-20); 3 give them back; 4 save;
// 5 reset to the built-in defaults. Slots 1 and 2 are no list's: the message browses keep five
// values of their splitters there, taken from and given back to `widths` whole. Any other slot
// reads and sets the column widths of the list control `list` of the calling thread's top window,
// columns 1 and 2 and as many of 3 to 5 as `columns` (2-5) says; taking keeps a width above 600
// as it was and stores one of 5 or less as 5, giving back leaves a column whose width is 0 (no
// width of its own) as the list has it. Returns 1 on success, 0 when the load or save failed or
// the slot or operation is unknown.
std::uint8_t ListCol(std::uint8_t operation, std::uint8_t slot, int list, ColumnWidths& widths,
                     std::uint8_t columns);
std::uint8_t ListCol(std::uint8_t operation);

namespace qy::tables {
// An open window's place in slot `slot` of set 1 (WindowPos) or set 2 (WindowPos2). Fetching moves
// the window to the stored place (and gives it the stored size when `withSize`); a slot without a
// size leaves it where it is. Storing keeps a minimised window's slot as it was.
void fetchWindowPlace(rt::Window& win, std::uint8_t set, std::uint8_t slot, bool withSize);
void storeWindowPlace(rt::Window& win, std::uint8_t set, std::uint8_t slot);
// A second start of a running window: a minimised one is restored, any other made the active one.
void bringToFront(rt::Window& win);
}  // namespace qy::tables
