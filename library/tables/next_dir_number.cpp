#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace {

// A directory left behind by a database that is no longer listed (a failed add, a rebuild that
// dropped its row) must not receive another database's tables.
bool taken(std::uint32_t number) {
    const std::string name = "F" + std::to_string(number);
    for (const std::string& top : {rt::CLIP(Mem.FileDir), rt::CLIP(MasIdxPath)}) {
        if (!top.empty() && DOSFunc(5, top, name) == 1) return true;
    }
    return false;
}

}  // namespace

std::uint32_t NextDirNumber() {
    // The caller's Forums buffer stays as it was.
    const ForumsBuffer saved = FOR;
    OP_CLOSE(1, TABLE::Forums);
    std::uint32_t next = 1;
    Forums.set(ForumsBuffer::DirKey);
    Forums.previous();
    if (rt::errorCode() == 0) next = FOR.DIRNUMBER + 1;
    OP_CLOSE(0, TABLE::Forums);
    FOR = saved;
    while (next != 0 && taken(next)) ++next;
    return next;
}

std::uint32_t TypedDirNumber(std::string_view typed) {
    typed = rt::trimmed(typed);
    if (!typed.empty() && (typed[0] == 'F' || typed[0] == 'f')) typed.remove_prefix(1);
    std::uint32_t number = 0;
    for (char c : typed) {
        if (c < '0' || c > '9' || number > 429'496'728u) break;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}
