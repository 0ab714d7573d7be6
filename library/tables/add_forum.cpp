#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "runtime/core/date.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/ui.h"

using namespace database_list_detail;

namespace {
constexpr std::uint8_t kSlot = 21;  // window slot of the first set

// The self-description goes through the table manager, which fixes a table's file at its first
// open: a DbRef open already belongs to another database and would receive this one's record.
bool dbRefElsewhere() {
    return TableReferenceCount(TABLE::DbRef) > 0 &&
           rt::CLIP(DbRef.name()) != rt::CLIP(TableFileName(TABLE::DbRef).view());
}

// Adds the forum named in the buffer; false leaves the form open.
bool addForum() {
    const std::uint32_t dirNumber = NextDirNumber();
    const std::string dirName = "F" + std::to_string(dirNumber);
    const rt::Str<254> activeDir = Mem.Dirnamn;
    Mem.Dirnamn = dirName;
    const bool refused = dbRefElsewhere();
    Mem.Dirnamn = activeDir;
    if (refused) {
        rt::MESSAGE(
            "The database cannot be added while the tables of another database are open here."
            "\r\nClose its windows and try again.",
            " Add New Forum");
        return false;
    }
    FOR.ID = NextNr();
    if (FOR.ID == 0) return false;  // NextNr has said why
    FOR.DIRNUMBER = dirNumber;
    FOR.CREATED = static_cast<std::int32_t>(rt::TODAY());
    FOR.TYPE = 1;
    FOR.WORDLISTINDEXNEEDSUPDATE = 1;
    if (!UppDat(Forums, 1, 7)) return false;

    ExistPath(3, 0, 1, rt::CLIP(Mem.FileDir.view()) + "\\" + dirName);
    Mem.Dirnamn = dirName;
    UpdREF(7);
    // The active database stays what it was.
    Mem.Dirnamn = activeDir;
    return true;
}

}  // namespace

void AddForum() {
    const std::uint8_t request = GlobalRequest;
    GlobalRequest = 0;
    GlobalResponse = 0;
    std::uint8_t response = 2;
    NextTask(12);
    OP_CLOSE(1, TABLE::Forums, TABLE::Control);
    FOR = ForumsBuffer{};
    rt::Queue<ForumsBuffer> saved;
    SaveRec(&FOR, sizeof FOR, saved, 1, request, Forums, {});

    rt::Str<100> name;
    rt::Window win(AddForumWindow(name));
    win.open();
    qy::tables::fetchWindowPlace(win, 1, kSlot, false);
    rt::SELECT(kAddName);
    const auto closeWindow = [&] {
        qy::tables::storeWindowPlace(win, 1, kSlot);
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                if (rt::FIELD() != kAddSave) break;
                rt::UPDATE();
                if (request != 1) break;
                if (name.blank()) {
                    rt::BEEP();
                    rt::SELECT(kAddName);
                    break;
                }
                FOR = ForumsBuffer{};
                FOR.DESCRIPTION = name;
                if (addForum()) {
                    response = 1;
                    closeWindow();
                } else {
                    rt::SELECT(kAddName);
                }
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) closeWindow();
                break;
            case rt::event::CloseWindow:
                closeWindow();
                break;
            default:
                break;
        }
    }
    saved.free();
    OP_CLOSE(0, TABLE::Forums, TABLE::Control);
    NextTask(14);
    GlobalResponse = response;
}
