// StopList: the Ignore list, the words that no database's word index takes.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/stop_list_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/ui.h"

using namespace qy::wordindex;

namespace {

// The number under which this window's place is kept: fetchWindowPlace reads it on opening and
// storeWindowPlace writes it on closing, so it must differ from the slots of the other windows,
// such as 13 for the form and 14 for the word list.
constexpr std::uint8_t kPlaceSlot = 12;

// Everything one opening of the window works with. browse fills rows a record at a time, while
// count stands for the whole table: it is read once on opening and then kept in step by hand.
struct StopListState {
    rt::Queue<StopRow> rows;
    rt::BrowseCall call;
    rt::Str<40> typed;
    long count = 0;
};

void setTitle(rt::Window& win, const StopListState& l) {
    win.setProp(0, rt::prop::Text,
                " " + rt::CLIP(Mem.Description.view()) + " Ignore List [" + std::to_string(l.count) + "]");
}

// The buttons hang from the right and bottom edges by the same offsets that StopListWindow uses.
// At its starting size of 200 by 160, Insert lands at 200 - 146 = 54 and 160 - 21 = 139, just
// where it was built. A change to one set of numbers needs the same change in the other, or the
// buttons jump at the first layout.
void fit(rt::Window& win) {
    const int width = static_cast<int>(win.prop(0, rt::prop::Width).num());
    const int height = static_cast<int>(win.prop(0, rt::prop::Height).num());
    win.setProp(kStopList, rt::prop::Width, width - 10);
    win.setProp(kStopList, rt::prop::Height, height - 30);
    const int left[] = {146, 100, 54};
    const int buttons[] = {kStopInsert, kStopChange, kStopDelete};
    for (int i = 0; i < 3; ++i) {
        win.setProp(buttons[i], rt::prop::Xpos, width - left[i]);
        win.setProp(buttons[i], rt::prop::Ypos, height - 21);
    }
}

// The highlighted row's record into STO; false when there is none or it has gone.
bool takeCurrent(StopListState& l) {
    // Rows count from 1, so a CurrentRow of 0 means no highlight; it has to be caught by its own
    // test, since it would pass the comparison with records(). The row holds only the word and its
    // position, and reget uses that position to bring the whole record back.
    const int row = rt::TC_PROP_BRW(kStopList, rt::brw::CurrentRow);
    if (row < 1 || static_cast<std::size_t>(row) > l.rows.records()) return false;
    StopWords.reget(rt::CLIP(l.rows[static_cast<std::size_t>(row)].POSITION.view()));
    return rt::errorCode() == 0;
}

void showDeleteState(const StopListState& l) {
    if (l.rows.records() > 0) {
        rt::ENABLE(kStopDelete);
    } else {
        rt::DISABLE(kStopDelete);
    }
}

// The form takes its order from GlobalRequest and leaves its outcome in GlobalResponse, so callers
// read GlobalResponse straight after this returns.
void form(std::uint8_t request) {
    GlobalRequest = request;
    UpdateStopWord();
}

// The paging loop for the current event.
void browse(rt::Window& win, StopListState& l) {
    // Each TC_BROWSE call hands back one step to carry out, and the loop goes round until the step
    // is PageComplete or one not named here. The cap of 10,000 rounds ends the loop even if that
    // last step never comes.
    for (int guard = 0; guard < 10'000; ++guard) {
        switch (rt::TC_BROWSE(kStopList, l.call)) {
            case rt::brw::Record:
                // Clearing the buffer keeps the previous row's values out of this one. The
                // position is stored with the word because takeCurrent needs it to find the record
                // again.
                l.rows.buf = StopRow{};
                l.rows.buf.THEWORD = STO.THEWORD;
                l.rows.buf.POSITION = l.call.position;
                l.rows.add();
                break;
            case rt::brw::Insert:
                // The form copies its starting word from STO, so without this an addition would
                // open with whichever word was read last.
                STO = StopWordsBuffer{};
                form(1);
                if (GlobalResponse == 1) {
                    ++l.count;
                    setTitle(win, l);
                    // The page opens at the new word.
                    rt::TC_PROP_BRW(kStopList, rt::brw::Reposition, 1);
                }
                break;
            case rt::brw::Change:
                // Filling the page leaves some other row's record in STO, and the form works on
                // whatever is there, so the highlighted record has to be fetched first. When that
                // fails the form is not opened.
                if (!takeCurrent(l)) break;
                form(2);
                if (GlobalResponse == 1) rt::TC_PROP_BRW(kStopList, rt::brw::Redisplay, 1);
                break;
            case rt::brw::Delete:
                if (!takeCurrent(l)) break;
                form(3);
                if (GlobalResponse == 1) {
                    // Only a completed deletion counts: with 120 words the title goes to [119],
                    // while a cancelled form leaves [120].
                    --l.count;
                    setTitle(win, l);
                    rt::TC_PROP_BRW(kStopList, rt::brw::Redisplay, 1);
                }
                break;
            case rt::brw::RowChanged:
                showDeleteState(l);
                break;
            case rt::brw::PageComplete:
            default:
                showDeleteState(l);
                rt::setProp(kStopList, rt::prop::Selected, rt::TC_PROP_BRW(kStopList, rt::brw::CurrentRow));
                return;
        }
    }
}

}  // namespace

namespace qy::wordindex {

bool RefusedWhileIndexing(std::string_view title) {
    // The flag is tested at the moment of the call, so a window asks before it opens tables or
    // creates anything. On true the user has already been told, and the caller just returns.
    if (IndexingInProgress == 0) return false;
    rt::MESSAGE("The word index is being built just now.|Please try again when indexing has finished.", title,
                rt::icon::Exclamation);
    return true;
}

}  // namespace qy::wordindex

void StopList() {
    // A change of the list during a run would reach the indexer only partly.
    if (RefusedWhileIndexing(" Ignore List")) return;
    StopListState l;
    OP_CLOSE(1, TABLE::StopWords);
    l.count = StopWords.records();

    rt::Window win(StopListWindow(l.rows));
    win.open();
    TmCreate(rt::THREAD(), static_cast<long>(win.id()), "StopList", "", "NotToolsGroup");
    qy::tables::fetchWindowPlace(win, 2, kPlaceSlot, true);
    // The layout is worked out from the window's real size, so it has to follow the fetching of
    // the stored place.
    fit(win);
    setTitle(win, l);
    rt::TC_INITBROWSE(kStopList);
    // Ties the table, its word order, the record buffer and the row queue together. browse passes
    // this to each TC_BROWSE call, so it must be filled before the accept loop starts.
    l.call = rt::BrowseCall{&StopWords, StopWordsBuffer::BY_THEWORD, &STO,
                            nullptr,    rt::BrowseRows::of(l.rows),  {}};
    rt::SELECT(kStopList);

    bool closing = false;
    const auto closeWindow = [&] {
        // Esc and the close events all lead here, and more than one may arrive. The flag lets the
        // place be stored and the thread entry be removed once only, while the window still
        // exists.
        if (closing) return;
        closing = true;
        qy::tables::storeWindowPlace(win, 2, kPlaceSlot);
        TmDestroy(rt::THREAD());
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kStopInsert:
                        // The buttons do not open the form themselves. They post a list event,
                        // which comes round the accept loop and is handled in browse.
                        rt::post(rt::event::ListInsert, kStopList);
                        break;
                    case kStopChange:
                        rt::post(rt::event::ListChange, kStopList);
                        break;
                    case kStopDelete:
                        rt::post(rt::event::ListDelete, kStopList);
                        break;
                    default:
                        break;
                }
                break;
            case rt::event::Locate:
                // IncrementStep works the key into typed and tells whether a new search is due.
                // The word goes into a cleared STO, which Reposition then starts from.
                if (rt::FIELD() == kStopList &&
                    IncrementStep(l.typed.size(), l.typed.data(), rt::KEYCODE())) {
                    STO = StopWordsBuffer{};
                    STO.THEWORD = l.typed;
                    rt::TC_PROP_BRW(kStopList, rt::brw::Reposition, 1);
                }
                break;
            case rt::event::Sized:
                fit(win);
                rt::TC_PROP_BRW(kStopList, rt::brw::StartAt, 3);
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) closeWindow();
                // Skips the browse call at the foot of the loop, since after closeWindow there is
                // no list left to page.
                continue;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                closeWindow();
                continue;
            default:
                break;
        }
        browse(win, l);
    }
    if (!closing) closeWindow();
    OP_CLOSE(0, TABLE::StopWords);
}
