// What the windows of the database list share.

#include "library/tables/database_list_windows.h"

#include <cstring>

#include "library/tables/table_manager.h"
#include "library/tables/window_pos.h"
#include "runtime/ui/ui.h"

namespace database_list_detail {

void putText(std::string_view text, std::size_t length, char* out) {
    const std::size_t n = std::min(length, text.size());
    std::memmove(out, text.data(), n);
    std::memset(out + n, ' ', length - n);
}

void fetchPosition(rt::Window& win, std::uint8_t set, std::uint8_t slot, bool withSize) {
    WindowPosition at;
    const std::uint8_t found = set == 1 ? WindowPos(3, slot, at) : WindowPos2(3, slot, at);
    if (!found || at.width <= 0 || at.height <= 0) return;
    win.setProp(0, rt::prop::Xpos, at.left);
    win.setProp(0, rt::prop::Ypos, at.top);
    if (!withSize) return;
    win.setProp(0, rt::prop::Width, at.width);
    win.setProp(0, rt::prop::Height, at.height);
}

void storePosition(rt::Window& win, std::uint8_t set, std::uint8_t slot) {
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

bool openElsewhere(std::initializer_list<int> tables) {
    for (int t : tables) {
        if (TableReferenceCount(t) > 0 &&
            rt::CLIP(TableCatalogue(t)->file->name()) != rt::CLIP(TableFileName(t).view())) {
            return true;
        }
    }
    return false;
}

void refuseOpenElsewhere(std::string_view title) {
    rt::MESSAGE(
        "The database cannot be written while the tables of another database are open here."
        "\r\nClose its windows and try again.",
        title);
}

}  // namespace database_list_detail
