/*
 * Runs the modal form that adds, renames or deletes the Codes row in the calling thread's buffer.
 * On entry the row is saved as a copy with its position, so that a rename or delete can tell
 * whether another thread has changed it since. Each OK carries out the request and yields an
 * outcome that decides whether the form closes, and a success is posted to the "Classify" window
 * if it runs. GlobalRequest is zeroed at entry, and GlobalResponse gets the final answer after the
 * tables are closed.
 */
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/topics.h"
#include "library/tables/topics_windows.h"
#include "library/tables/window_pos.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"
#include "runtime/ui/ui.h"

using namespace topics_detail;

namespace {
constexpr std::uint8_t kSlot = 19;

// Done closes the form with answer 1, Failed closes it with answer 2, and StayOpen keeps it for
// another try.
enum class Outcome { Done, StayOpen, Failed };

Outcome addTopic(std::uint8_t charCase, std::uint8_t wordOnly) {
    const std::uint32_t id = NextNr();
    // Identifier 0 is no row's: a topic under it would be linked to nothing.
    if (id == 0) return Outcome::StayOpen;
    COD.ID = id;
    COD.DATE = 0;
    COD.COUNT = 0;
    // A topic gets 0 in both flags; a key word keeps the values the caller left in the buffer,
    // which UpdateTopic read before the form opened.
    COD.CHARCASE = COD.TYPE == 2 ? 0 : charCase;
    COD.WORDONLY = COD.TYPE == 2 ? 0 : wordOnly;
    // Mode 7 makes UppDat report the failure itself, so the form just stays open.
    return UppDat(Codes, 1, 7) ? Outcome::Done : Outcome::StayOpen;
}

// The topic and its links go together or not at all.
Outcome deleteTopic(rt::Queue<CodesBuffer>& saved, const std::string& position) {
    rt::LOGOUT(5, {&SIndex, &Codes});
    if (CheckTransaction() == 1) return Outcome::StayOpen;
    const std::uint32_t id = COD.ID;
    // Each round seeks afresh from the top of this topic's links, because the row found before is
    // gone. With links to messages 30 and 12 the first round deletes 30, the second 12, and the
    // third meets another identifier or the end of the table and stops.
    for (;;) {
        SIN = SIndexBuffer{};
        SIN.ID = id;
        SIN.MSGNUMBER = 0xFFFF'FFFFu;  // the key runs down the message numbers
        SIndex.setFromBuffer(SIndexBuffer::IdKey);
        SIndex.next();
        if (rt::errorCode() != 0 || SIN.ID != id) break;
        // Mode 8 has rolled the transaction back when it fails.
        if (!UppDat(SIndex, 3, 8)) return Outcome::Failed;
    }
    // SaveRec can leave an empty row in the buffer. The row on screen is then put back, so that a
    // second OK still has the identifier whose links it must delete.
    const CodesBuffer shown = COD;
    if (SaveRec(&COD, sizeof COD, saved, 0, 3, Codes, position) != "OK") {
        // Changed meanwhile, not holdable or not deleted: the links stay as well.
        rt::ROLLBACK();
        if (COD.ID == 0) COD = shown;
        return Outcome::StayOpen;
    }
    rt::COMMIT();
    // The delete counts as done only when the commit itself reports no error.
    if (rt::errorCode() != 0) {
        rt::MESSAGE("The topic could not be deleted.\r\n" + rt::errorText(), "Warning!");
        return Outcome::StayOpen;
    }
    return Outcome::Done;
}

}  // namespace

void UpdateTopic() {
    const std::uint8_t request = GlobalRequest;
    // The copy for the change check takes the record's position by the request.
    rt::Queue<CodesBuffer> saved;
    // Must run before anything alters the Codes buffer: later calls of SaveRec compare the stored
    // row with this copy.
    const std::string position = SaveRec(&COD, sizeof COD, saved, 1, request, Codes, {});
    GlobalRequest = 0;
    GlobalResponse = 0;
    std::uint8_t answer = 2;
    OP_CLOSE(1, TABLE::Control, TABLE::SIndex);
    const std::uint8_t charCase = COD.CHARCASE;
    const std::uint8_t wordOnly = COD.WORDONLY;
    const bool keyWord = COD.TYPE == 1;

    // The entry edits this copy, so the typed name enters the Codes buffer only on OK.
    rt::Str<40> name = COD.INDEX;
    rt::Window win(UpdateTopicWindow(request, name));
    win.open();
    WindowPosition place;
    WindowPos(3, kSlot, place);
    // Without a stored width the window stays where it opened. The height is restored for key
    // words only; a topic form keeps the height it was built with.
    if (place.width > 0) {
        win.setProp(0, rt::prop::Xpos, place.left);
        win.setProp(0, rt::prop::Ypos, place.top);
        win.setProp(0, rt::prop::Width, place.width);
        if (keyWord && place.height > 0) win.setProp(0, rt::prop::Height, place.height);
    }
    if (request != 3) rt::SELECT(kTopicName);
    const auto closeWindow = [&] {
        // The coordinates of a minimized window say nothing about its normal place, so the slot
        // then keeps its earlier content.
        if (win.prop(0, rt::prop::Iconize).num() == 0) {
            WindowPosition now;
            now.left = static_cast<std::int16_t>(win.prop(0, rt::prop::Xpos).num());
            now.top = static_cast<std::int16_t>(win.prop(0, rt::prop::Ypos).num());
            now.width = static_cast<std::int16_t>(win.prop(0, rt::prop::Width).num());
            // Stored as a constant; the window's real height is not read.
            now.height = 133;
            WindowPos(2, kSlot, now);
        }
        win.close();
    };
    const auto run = [&]() -> Outcome {
        switch (request) {
            case 1:
                COD.INDEX = name;
                return addTopic(charCase, wordOnly);
            case 2: {
                COD.INDEX = name;
                // Anything but "OK" means that nothing was renamed.
                const std::string r = SaveRec(&COD, sizeof COD, saved, 0, 2, Codes, position);
                if (r == "OK") return Outcome::Done;
                // The stored row as another thread left it, to be accepted again.
                name = COD.INDEX;
                rt::DISPLAY();
                return Outcome::StayOpen;
            }
            case 3:
                return deleteTopic(saved, position);
            // An unknown request writes nothing and closes the form with answer 2 at the first OK.
            default:
                return Outcome::Failed;
        }
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                // Tested before UPDATE and the blank test, so Cancel works with an empty name too.
                if (rt::FIELD() == kTopicCancel) {
                    closeWindow();
                    break;
                }
                if (rt::FIELD() != kTopicOk) break;
                rt::UPDATE();
                if (name.blank()) {
                    rt::BEEP();
                    rt::SELECT(kTopicName);
                    break;
                }
                switch (run()) {
                    case Outcome::Done:
                        // TmGetId gives 0 when that window is not running, and no event is posted
                        // then.
                        if (const long classify = TmGetId("Classify", "", "FindGroup")) {
                            rt::post(EVENT::TopicsChanged, 0, static_cast<int>(classify));
                        }
                        answer = 1;
                        closeWindow();
                        break;
                    case Outcome::Failed:
                        closeWindow();
                        break;
                    case Outcome::StayOpen:
                        // For a delete the name entry is disabled and cannot take the focus.
                        if (request != 3) rt::SELECT(kTopicName);
                        break;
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
    OP_CLOSE(0, TABLE::Control, TABLE::SIndex);
    GlobalResponse = answer;
}
