// ChangeDbName: a new name for a database that the list rebuild could only call "Unknown:" and
// its directory. The database's self-description file takes the name too, so that the next
// rebuild keeps it.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/database_selection.h"
#include "program/frame/frame.h"
#include "program/frame/frame_private.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {

// Writes the record in the Forums buffer into its own directory's IDX022.DAT, whichever database
// is active (UpdREF refuses, with its box, while IDX022.DAT is open on another directory's file).
void rewriteSelfDescription() {
    const std::string dirName = "F" + std::to_string(FOR.DIRNUMBER);
    // Without its directory there is nothing a rebuild could read.
    if (!ExistPath(1, 0, 1, std::string(Mem.FileDir.clipped()) + "\\" + dirName)) return;
    const rt::Str<254> active = Mem.Dirnamn;
    Mem.Dirnamn = dirName;
    UpdREF(7);
    Mem.Dirnamn = active;
}

void followActiveDatabase() {
    if (FOR.ID != Mem.ForumNumber || Mem.ForumNumber == 0) return;
    Mem.Description = FOR.DESCRIPTION;
    if (const rt::WindowId frame = rt::applicationFrame(); frame != rt::WindowId{})
        rt::setProp(frame, 0, rt::prop::Text,
                    std::string(kProductTitle) + " [" + std::string(Mem.Description.clipped()) + "]");
}

}  // namespace

}  // namespace frame

std::uint8_t ChangeDbName(std::uint32_t id) {
    using namespace frame;
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = id;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() != 0) {
        OP_CLOSE(0, TABLE::Forums);
        return 0;
    }
    rt::Queue<ForumsBuffer> edit;
    GlobalRequest = 2;
    const std::string position = SaveRec(&FOR, sizeof(ForumsBuffer), edit, 1, 2, Forums, {});
    GlobalRequest = 0;

    std::uint8_t saved = 0;
    rt::Window win(ChangeDbNameWindow(FOR.DESCRIPTION));
    win.open();
    rt::SELECT(kNameEntry);
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                if (rt::FIELD() != kNameOk) break;
                rt::UPDATE(kNameEntry);
                if (FOR.DESCRIPTION.clipped().empty()) {
                    // A blank name could never be given again here.
                    rt::MESSAGE("Please enter a name for the database.", " Change Database Name");
                    rt::SELECT(kNameEntry);
                    break;
                }
                if (SaveRec(&FOR, sizeof(ForumsBuffer), edit, 0, 2, Forums, position) == "OK") {
                    saved = 1;
                    rewriteSelfDescription();
                    followActiveDatabase();
                    win.close();
                } else {
                    rt::DISPLAY(kNameEntry);
                    rt::SELECT(kNameEntry);
                }
                break;
            case rt::event::Rejected:
                rt::BEEP();
                rt::SELECT(kNameEntry);
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) win.close();
                break;
            case rt::event::CloseWindow:
                win.close();
                break;
            case rt::event::CloseDown:
                // The program is closing: the selection window below must end as well.
                win.close();
                rt::post(rt::event::CloseDown);
                break;
        }
    }
    edit.free();
    OP_CLOSE(0, TABLE::Forums);
    return saved;
}
