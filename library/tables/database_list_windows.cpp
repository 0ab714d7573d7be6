// What the windows of the database list share.

#include "library/tables/database_list_windows.h"

#include <cstring>

#include "library/tables/table_manager.h"
#include "library/tables/window_pos.h"
#include "runtime/ui/ui.h"

namespace database_list_detail {

// Exactly `length` bytes are written and no terminator: with length 4, "Inbox" gives "Inbo" and
// "ab" gives "ab" plus two blanks.
void putText(std::string_view text, std::size_t length, char* out) {
    const std::size_t n = std::min(length, text.size());
    // memmove allows `text` to be a view into `out` itself.
    if (n > 0) std::memmove(out, text.data(), n);  // an empty text may have no pointer
    std::memset(out + n, ' ', length - n);
}

bool openElsewhere(std::initializer_list<int> tables) {
    for (int t : tables) {
        // Only a table with a reference counts; clipping both names keeps trailing padding from
        // passing for another file.
        if (TableReferenceCount(t) > 0 &&
            rt::CLIP(TableCatalogue(t)->file->name()) != rt::CLIP(TableFileName(t).view())) {
            return true;
        }
    }
    return false;
}

// Only shows the box; stopping the write is left to the caller.
void refuseOpenElsewhere(std::string_view title) {
    rt::MESSAGE(
        "The database cannot be written while the tables of another database are open here."
        "\r\nClose its windows and try again.",
        title);
}

}  // namespace database_list_detail
