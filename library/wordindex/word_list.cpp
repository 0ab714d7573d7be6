// WordList: the indexed words of the active database, by count or by word, where the user marks
// words to be taken out of the index. The marks go to Purge as the window closes; the next
// indexing run's clean-up carries them out.

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "library/wordindex/index_windows.h"
#include "library/wordindex/word_list_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/ui.h"

using namespace qy::wordindex;

namespace {

constexpr std::uint8_t kPlaceSlot = 14;
constexpr std::uint8_t kColumnSlot = 20;

struct WordListState {
    rt::Queue<WordRow> rows;
    rt::BrowseCall call;
    // Word ids, kept apart from the rows because the rows are replaced as the list pages; fill
    // looks each record up here.
    std::set<std::int32_t> marked;  // MarkedWordQ
    int sort = 1;                   // 1 by count, 2 by word
    // Set by the first toggle. While it is false, closing leaves Purge as it was.
    bool marksChanged = false;
    rt::Str<10> typed;
    // The size the controls were last laid out for, which lets fit skip a call that brings no
    // change.
    int laidWidth = 272;
    int laidHeight = 167;
    long deleteColor = -1;
    long currentTabColor = -1;
    long tabColor = -1;  // tab 1's text colour at opening
    int drawnTab = kWordByCount;
    // After a tab switch or a located key: the row to highlight once its page is there.
    std::function<bool(const WordRow&)> want;
};

void fit(rt::Window& win, WordListState& l, bool force) {
    const int width = static_cast<int>(win.prop(0, rt::prop::Width).num());
    const int height = static_cast<int>(win.prop(0, rt::prop::Height).num());
    if (!force && width == l.laidWidth && height == l.laidHeight) return;
    l.laidWidth = width;
    l.laidHeight = height;
    win.setProp(kWordSheet, rt::prop::Width, width - 4);
    win.setProp(kWordSheet, rt::prop::Height, height - 6);
    win.setProp(kWordListBox, rt::prop::Width, width - 12);
    win.setProp(kWordListBox, rt::prop::Height, height - 49);
    win.setProp(kWordDelete, rt::prop::Xpos, width - 53);
    win.setProp(kWordDelete, rt::prop::Ypos, height - 21);
}

void colour(WordRow& r, long deleteColor) {
    // -1 is also what an unmarked row gets, so as long as no deletion colour has been set, marked
    // and unmarked rows look alike. All four colour fields take the same value, covering both
    // columns.
    const std::int32_t c = r.PURGE ? static_cast<std::int32_t>(deleteColor) : -1;
    r.W_NORMALFG = c;
    r.W_SELECTEDBG = c;
    r.C_NORMALFG = c;
    r.C_SELECTEDBG = c;
}

// Sets the reading order and Prop12 together, so a change of sort should always go through here.
// The page on show is not touched; the caller has to ask for a new one.
void useSortKey(WordListState& l) {
    l.call.key = l.sort == 1 ? WordListBuffer::by_WordCount : WordListBuffer::by_theWord;
    rt::TC_PROP_BRW(kWordListBox, rt::brw::Prop12, l.sort == 1 ? 1 : 0);
}

// The paging loop for the current event.
void fill(WordListState& l) {
    // Works like the loop in the Ignore list: one step for each call, until the page is complete,
    // with a cap on the rounds. There are no insert, change or delete steps here, because marks
    // are handled by toggleMark.
    for (int guard = 0; guard < 10'000; ++guard) {
        switch (rt::TC_BROWSE(kWordListBox, l.call)) {
            case rt::brw::Record: {
                WordRow& r = l.rows.buf;
                r = WordRow{};
                r.WORDID = WOR.WORDID;
                r.THEWORD = WOR.THEWORD;
                r.WORDCOUNT = WOR.WORDCOUNT;
                // Worked out afresh for each record read, which is how a mark survives paging and
                // a switch of tabs. The colouring below depends on it.
                r.PURGE = l.marked.count(WOR.WORDID) ? 1 : 0;
                r.POSITION = l.call.position;
                colour(r, l.deleteColor);
                l.rows.add();
                break;
            }
            case rt::brw::PageComplete:
            default:
                // The first row that meets the wish is highlighted. The wish is dropped even when
                // no row meets it, so that it cannot move the highlight on some later page.
                if (l.want) {
                    for (std::size_t i = 1; i <= l.rows.records(); ++i) {
                        if (l.want(l.rows[i])) {
                            rt::TC_PROP_BRW(kWordListBox, rt::brw::SetRow, static_cast<int>(i));
                            break;
                        }
                    }
                    l.want = nullptr;
                }
                if (l.rows.records() > 0) {
                    rt::ENABLE(kWordDelete);
                } else {
                    rt::DISABLE(kWordDelete);
                }
                rt::setProp(kWordListBox, rt::prop::Selected,
                            rt::TC_PROP_BRW(kWordListBox, rt::brw::CurrentRow));
                return;
        }
    }
}

// The highlighted row's record into WOR; false when there is none or it has gone.
bool takeCurrent(WordListState& l) {
    const int row = rt::TC_PROP_BRW(kWordListBox, rt::brw::CurrentRow);
    if (row < 1 || static_cast<std::size_t>(row) > l.rows.records()) return false;
    // A fetch that fills nothing then leaves the word blank, which the last test catches along
    // with an error code.
    WOR = WordListBuffer{};
    ::WordList.reget(rt::CLIP(l.rows[static_cast<std::size_t>(row)].POSITION.view()));
    return rt::errorCode() == 0 && !WOR.THEWORD.blank();
}

// The redisplay that follows colours the row from the marks.
void toggleMark(rt::Window& win, WordListState& l) {
    const int focus = static_cast<int>(win.prop(0, rt::prop::Focus).num());
    if (takeCurrent(l)) {
        l.marksChanged = true;
        // erase returns how many ids it removed. 0 means that the word was not marked, so it is
        // added; 1 means that the mark has just been taken away.
        if (!l.marked.erase(WOR.WORDID)) l.marked.insert(WOR.WORDID);
    }
    rt::TC_PROP_BRW(kWordListBox, rt::brw::Redisplay, 1);
    // Needed here because the event loop goes on with continue after a toggle and so skips its own
    // fill.
    fill(l);
    if (focus > 0) rt::SELECT(focus);
    rt::SELECT(kWordListBox);
}

void drawTab(rt::Window& win, WordListState& l, int tab) {
    // The old tab gets its normal colour back before the new one is coloured. In the other order,
    // a call with the tab already drawn, as on opening, would wipe out the highlight.
    win.setProp(l.drawnTab, rt::prop::FontColor, l.tabColor);
    if (l.currentTabColor > 0) win.setProp(tab, rt::prop::FontColor, l.currentTabColor);
    l.drawnTab = tab;
}

// The by-count key is not kept up by writes; the indexer leaves a flag when it could not rebuild
// it. A lock or build that fails leaves both flags for the next opening.
void rebuildStaleKey() {
    if (Mem.WordListIndexNeedsUpdate != 1) return;
    rt::SETCURSOR(rt::cursor::Wait);
    ::WordList.lock(5);
    if (rt::errorCode() == 0) {
        ::WordList.build(WordListBuffer::by_WordCount);
        if (rt::errorCode() == 0) {
            // The flag is held in Mem and again in the database's Forums record. Both are cleared
            // only after build has reported no error, and the stored one only if its record can be
            // held.
            Mem.WordListIndexNeedsUpdate = 0;
            FOR = ForumsBuffer{};
            FOR.ID = Mem.ForumNumber;
            if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) {
                FOR.WORDLISTINDEXNEEDSUPDATE = 0;
                UppDat(Forums, 2, 7);
            }
        }
        ::WordList.unlock();
    }
    rt::SETCURSOR();
}

void loadMarks(WordListState& l) {
    // Rows here are marks from an earlier opening that are still pending. They must be loaded, as
    // writeMarks replaces the table and would otherwise lose them at the next change.
    if (Purge.records() <= 0) return;
    rt::SETCURSOR(rt::cursor::Wait);
    Purge.set();
    for (Purge.next(); rt::errorCode() == 0; Purge.next()) l.marked.insert(PUR.WORDID);
    rt::SETCURSOR();
}

// Purge is replaced as a whole: a word unmarked here must not stay pending from an earlier opening.
void writeMarks(const WordListState& l) {
    // Comes before the test for an empty set: when the user has taken every mark away, a cleared
    // Purge with nothing added is the right result.
    OP_CLOSE(6, TABLE::Purge);
    if (l.marked.empty()) return;
    rt::SETCURSOR(rt::cursor::Wait);
    OP_CLOSE(1, TABLE::Purge);
    Purge.lock(5);
    // The marks are written whether or not the lock was obtained, so this remembers if there is a
    // lock to release.
    const bool locked = rt::errorCode() == 0;
    // stream lets the additions be buffered, which speeds up a long run of them. flush ends that
    // and has to come before the table is unlocked and closed.
    Purge.stream();
    for (const std::int32_t id : l.marked) {
        PUR = PurgeBuffer{};
        PUR.WORDID = id;
        UppDat(Purge, 4, 7);
    }
    Purge.flush();
    if (locked) Purge.unlock();
    OP_CLOSE(0, TABLE::Purge);
    rt::SETCURSOR();
}

}  // namespace

void qy::wordindex::window::WordList() {
    GlobalRequest = 0;
    GlobalResponse = 0;
    // The clean-up rewrites Purge as its scratch copy while the indexer runs.
    if (RefusedWhileIndexing(" Word List")) {
        GlobalResponse = 2;
        return;
    }
    const std::uint8_t answer = 2;
    WordListState l;
    OP_CLOSE(1, TABLE::WordList, TABLE::StopWords, TABLE::Purge, TABLE::Forums, TABLE::MasIdx);
    rt::Window win(WordListWindow(l.rows));
    win.open();
    ColumnWidths widths;
    ListCol(3, kColumnSlot, kWordListBox, widths, 2);
    qy::tables::fetchWindowPlace(win, 2, kPlaceSlot, true);
    // Forced, because the window may have exactly the size that WordListState starts with, 272 by
    // 167, and fit would then return without placing anything.
    fit(win, l, true);
    std::int32_t color = -1;
    if (Konfig(8, 25, color) && color >= 0) l.deleteColor = color;
    // Reset so that the value of the item read before cannot pass for this one's.
    color = -1;
    if (Konfig(8, 22, color) && color >= 0) l.currentTabColor = color;
    win.setProp(
        0, rt::prop::Text,
        " " + rt::CLIP(Mem.Description.view()) + " Word List [" + std::to_string(::WordList.records()) + "]");
    rt::SELECT(kWordListBox);
    // Has to run before the first page is filled, since the list opens in the by-count order that
    // this key provides.
    rebuildStaleKey();

    win.setProp(kWordSheet, rt::prop::Selected, 1);
    // Must be read before drawTab colours the tab, or the highlight colour would be remembered as
    // the normal one.
    l.tabColor = win.prop(kWordByCount, rt::prop::FontColor).num();
    drawTab(win, l, kWordByCount);
    // Must precede the first fill, which takes each row's mark and colour from this set.
    loadMarks(l);

    rt::TC_INITBROWSE(kWordListBox);
    l.call = rt::BrowseCall{&::WordList, WordListBuffer::by_WordCount, &WOR,
                            nullptr,     rt::BrowseRows::of(l.rows),   {}};
    useSortKey(l);
    TmCreate(rt::THREAD(), static_cast<long>(win.id()), "WordList", "", "NotToolsGroup");

    bool closing = false;
    const auto closeWindow = [&] {
        if (closing) return;
        closing = true;
        // While the window is an icon, neither its place nor its column widths are stored, so the
        // earlier ones remain.
        if (!win.prop(0, rt::prop::Iconize).on()) {
            qy::tables::storeWindowPlace(win, 2, kPlaceSlot);
            ColumnWidths now;
            ListCol(2, kColumnSlot, kWordListBox, now, 2);
        }
        // Until this point the marks exist only in memory. Each way of closing comes through here,
        // Esc included, so there is no way to leave the window and discard them.
        if (l.marksChanged) writeMarks(l);
        TmDestroy(rt::THREAD());
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                if (rt::FIELD() == kWordDelete) {
                    toggleMark(win, l);
                    continue;
                }
                break;
            case rt::event::NewSelection:
                if (rt::FIELD() == kWordSheet) {
                    rt::SELECT(kWordListBox);
                    const int tab = static_cast<int>(win.prop(kWordSheet, rt::prop::Selected).num());
                    // Any tab but the second counts as by count, which keeps sort at 1 or 2.
                    l.sort = tab == 2 ? 2 : 1;
                    drawTab(win, l, l.sort == 2 ? kWordByWord : kWordByCount);
                    // The page starts again at the highlighted word, in the other order.
                    const bool kept = takeCurrent(l);
                    // The record was fetched while the old page and its highlight were still
                    // there, before the key changes. The id is copied into the test because fill
                    // overwrites WOR with each record it reads.
                    if (kept) l.want = [id = WOR.WORDID](const WordRow& r) { return r.WORDID == id; };
                    useSortKey(l);
                    // 1 is used when WOR holds the highlighted word to start from, 2 when there is
                    // none, as with an empty list.
                    rt::TC_PROP_BRW(kWordListBox, rt::brw::StartAt, kept ? 1 : 2);
                }
                break;
            case rt::event::Locate:
                if (rt::FIELD() == kWordListBox &&
                    IncrementStep(l.typed.size(), l.typed.data(), rt::KEYCODE())) {
                    WOR = WordListBuffer{};
                    if (l.sort == 1) {
                        // atoi gives 0 for text that is not a number. On a page with the counts
                        // 18, 24 and 31, typing 25 highlights the row with 31, the first that
                        // reaches it.
                        WOR.WORDCOUNT = std::atoi(l.typed.str().c_str());
                        l.want = [n = WOR.WORDCOUNT](const WordRow& r) { return r.WORDCOUNT >= n; };
                    } else {
                        WOR.THEWORD = l.typed;
                        // The typed text is copied in upper case without trailing blanks, and each
                        // row's word is treated alike. Typing "ma" therefore passes over "LIST"
                        // and stops at "MAIL".
                        l.want = [typed = rt::UPPER(rt::CLIP(l.typed.view()))](const WordRow& r) {
                            return rt::UPPER(rt::CLIP(r.THEWORD.view())) >= typed;
                        };
                    }
                    rt::TC_PROP_BRW(kWordListBox, rt::brw::Reposition, 1);
                }
                break;
            case rt::event::Sized:
                // Not forced, so an event that brings no new size moves no controls; the page is
                // asked for again in either case.
                fit(win, l, false);
                rt::TC_PROP_BRW(kWordListBox, rt::brw::StartAt, 3);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                // Raising the window changes nothing in the list, so no page is filled.
                continue;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) closeWindow();
                continue;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                closeWindow();
                continue;
            default:
                break;
        }
        fill(l);
    }
    // Covers a loop that ended without any of the close events, so that changed marks are still
    // written and the thread entry is still removed.
    if (!closing) closeWindow();
    OP_CLOSE(0, TABLE::WordList, TABLE::StopWords, TABLE::Purge, TABLE::Forums, TABLE::MasIdx);
    GlobalResponse = answer;
}
