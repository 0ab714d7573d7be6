// UpdateStopWord: the form that adds, changes or deletes one word of the Ignore list.

#include <string>

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/wordindex/stop_list_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/ui.h"

using namespace qy::wordindex;

namespace {
constexpr std::uint8_t kPlaceSlot = 13;
}  // namespace

void UpdateStopWord() {
    // GlobalRequest is cleared below, so the rest of the form goes by this copy.
    const std::uint8_t request = GlobalRequest;
    // The snapshot takes the record's position by GlobalRequest, so it comes before the clearing.
    rt::Queue<StopWordsBuffer> saved;
    // saved and position describe the record as it was before editing. A change or deletion hands
    // both back to SaveRec, and only an "OK" from it counts as done.
    const std::string position = SaveRec(&STO, sizeof STO, saved, 1, request, StopWords, {});
    GlobalRequest = 0;
    GlobalResponse = 0;
    // Stays 2 unless complete() succeeds, so Esc and the close event need not set an answer.
    std::uint8_t answer = 2;

    // The entry field edits this copy, so STO.THEWORD keeps its old value until OK is accepted.
    rt::Str<40> word = STO.THEWORD;
    rt::Window win(UpdateStopWordWindow(request, word));
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kPlaceSlot, true);
    if (request != 3) rt::SELECT(kStopWord);
    const auto closeWindow = [&] {
        qy::tables::storeWindowPlace(win, 2, kPlaceSlot);
        win.close();
    };
    // True when the row was written; otherwise the form stays for another try.
    const auto complete = [&]() -> bool {
        switch (request) {
            case 1:
                STO.THEWORD = rt::UPPER(word.str());
                return UppDat(StopWords, 1, 7) == 1;
            case 2: {
                STO.THEWORD = rt::UPPER(word.str());
                if (SaveRec(&STO, sizeof STO, saved, 0, 2, StopWords, position) == "OK") return true;
                // Accepting again writes over what the other user stored.
                word = STO.THEWORD;
                // word is the variable behind the entry field, so the window must be redrawn
                // before the user sees the value just taken from STO.
                rt::DISPLAY();
                return false;
            }
            case 3:
                return SaveRec(&STO, sizeof STO, saved, 0, 3, StopWords, position) == "OK";
            default:
                return false;
        }
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                if (rt::FIELD() != kStopOk) break;
                // Brings the typed text into word; both the blank test and complete() read it from
                // there.
                rt::UPDATE();
                if (word.blank()) {
                    rt::BEEP();
                    rt::SELECT(kStopWord);
                    break;
                }
                if (complete()) {
                    answer = 1;
                    closeWindow();
                } else if (request != 3) {
                    // The entry is disabled for a deletion, so only an addition or a change puts
                    // the cursor back in it for another try.
                    rt::SELECT(kStopWord);
                }
                break;
            case rt::event::Rejected:
                rt::BEEP();
                rt::SELECT(kStopWord);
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
    // Set after the loop, so that each way out reports its answer. StopList's browse reads it to
    // decide whether the count and the page must change.
    GlobalResponse = answer;
}
