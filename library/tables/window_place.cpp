// Where an open window stands, kept in the window position slots.

#include "library/tables/window_pos.h"
#include "runtime/ui/input.h"
#include "runtime/ui/ui.h"

namespace qy::tables {

// Set 1 reads the slot through WindowPos, any other set through WindowPos2. A missing place, or
// one whose width or height is 0 or less, moves nothing, even when only the position is wanted.
void fetchWindowPlace(rt::Window& win, std::uint8_t set, std::uint8_t slot, bool withSize) {
    WindowPosition at;
    const std::uint8_t found = set == 1 ? WindowPos(3, slot, at) : WindowPos2(3, slot, at);
    if (!found || at.width <= 0 || at.height <= 0) return;
    win.setProp(0, rt::prop::Xpos, at.left);
    win.setProp(0, rt::prop::Ypos, at.top);
    if (!withSize) return;
    win.setProp(0, rt::prop::Width, at.width);
    win.setProp(0, rt::prop::Height, at.height);
}

// A minimized window is skipped, so the slot keeps the last normal place. The size is always
// stored, whether or not a later fetch asks for it.
void storeWindowPlace(rt::Window& win, std::uint8_t set, std::uint8_t slot) {
    if (win.prop(0, rt::prop::Iconize).on()) return;
    WindowPosition at;
    at.left = static_cast<std::int16_t>(win.prop(0, rt::prop::Xpos).num());
    at.top = static_cast<std::int16_t>(win.prop(0, rt::prop::Ypos).num());
    at.width = static_cast<std::int16_t>(win.prop(0, rt::prop::Width).num());
    at.height = static_cast<std::int16_t>(win.prop(0, rt::prop::Height).num());
    if (set == 1) {
        WindowPos(2, slot, at);
    } else {
        WindowPos2(2, slot, at);
    }
}

// A minimized window is restored instead of activated.
void bringToFront(rt::Window& win) {
    if (win.prop(0, rt::prop::Iconize).on())
        win.setProp(0, rt::prop::Iconize, 0);
    else
        rt::input::activate(win.id());
}

}  // namespace qy::tables
