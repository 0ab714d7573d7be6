// SetIndex: "Word Index Status" tells whether the active database has a word index and switches
// its automatic indexing by the scheduled tasks on or off.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "program/frame/frame.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {
// Reports in a small window whether the word index table holds records and whether the active
// database is indexed automatically, and lets one check box reverse the latter. SetIndex reads
// both states once, before the window opens, and builds its texts from them. The check box stands
// for a change, not for the state: it starts clear, and only OK with the box ticked calls
// toggleAutoIndexing, which reads the record again and flips what it finds there. Both use the FOR
// buffer and the tables that SetIndex keeps open until its event loop has ended.
enum SetIndexControl : int {
    kStatusGroup = 1,
    kIndexedText = 3,
    kAutoText = 4,
    kOptionsGroup = 5,
    kToggle = 6,
    kOk = 7,
};
constexpr std::uint8_t kWindowSlot = 11;

// The check box is bound to the caller's variable, so that variable must outlive the window. The
// two status lines and the check box caption stay empty here because they depend on the state that
// SetIndex reads.
rt::WindowDesc SetIndexWindow(std::uint8_t& toggle) {
    using namespace rt::build;
    return window(" Word Index Status", {0, 0, 230, 112})
        .system()
        .help("~String_Search_and_Word_Indexing_Engines")
        .add(group(kStatusGroup, " Word Index Status ", {6, 4, 218, 40})
                 .boxed()
                 .add(string(kIndexedText, "", {14, 16, 202, 10}))
                 .add(string(kAutoText, "", {14, 28, 202, 10})))
        .add(group(kOptionsGroup, " Word Indexing Options ", {6, 48, 218, 36})
                 .boxed()
                 .add(check(kToggle, "", {14, 62, 202, 12}).use(toggle)))
        .add(button(kOk, "OK", {180, 90, 44, 16}).defaultButton());
}

// Switches the active database's automatic indexing; a hold or write failure has had its box.
void toggleAutoIndexing() {
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    if (!HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) return;
    // Only 1 counts as on, as in SetIndex: 1 becomes 0, while 0 or another value becomes 1.
    FOR.INDEXTYPE = FOR.INDEXTYPE == 1 ? 0 : 1;
    UppDat(Forums, 2, 7);
}

}  // namespace

}  // namespace frame

void SetIndex() {
    using namespace frame;
    OP_CLOSE(1, TABLE::Forums, TABLE::MasIdx);
    const bool indexed = MasIdx.records() > 0;
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    // After a failed read the buffer is blanked, so that the status is not taken from leftover
    // fields.
    if (rt::errorCode() != 0) FOR = ForumsBuffer{};
    const bool autoIndexing = FOR.INDEXTYPE == 1;

    std::uint8_t toggle = 0;
    rt::Window win(SetIndexWindow(toggle));
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, false);
    win.setProp(kIndexedText, rt::prop::Text,
                indexed ? "The database is word indexed" : "The database is not word indexed");
    win.setProp(kAutoText, rt::prop::Text,
                autoIndexing ? "Auto indexing (in Task Manager) is activated"
                             : "Auto indexing (in Task Manager) is deactivated");
    win.setProp(kToggle, rt::prop::Text,
                autoIndexing ? " Deactivate auto word indexing (in Task Manager)"
                             : " Activate auto word indexing (in Task Manager)");
    rt::SETCURSOR();
    bool focused = false;
    const auto closeWindow = [&] {
        qy::tables::storeWindowPlace(win, 2, kWindowSlot);
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "SetIndex", "", "NotToolsGroup");
                break;
            case rt::event::GainFocus:
                // The first focus comes with the opening window and needs no redraw; later ones
                // ask for it through Refocus.
                if (focused) rt::post(EVENT::Refocus);
                focused = true;
                break;
            case EVENT::Refocus:
                rt::DISPLAY();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::Accepted:
                // Ticking the check box alone changes nothing; its value is looked at only when OK
                // is pressed.
                if (rt::FIELD() != kOk) break;
                if (toggle) toggleAutoIndexing();
                closeWindow();
                break;
            // Leaving this way drops a ticked box without touching the database record.
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                closeWindow();
                break;
        }
    }
    TmDestroy(rt::THREAD());
    OP_CLOSE(0, TABLE::Forums, TABLE::MasIdx);
}
