// The thread tree: the current message's thread beside the forum and newsgroup browse, its
// selection on the browse's current message, a double click that moves the browse, and the list
// keys passed on to the browse.

#include "program/browse/thread_tree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "program/browse/browse.h"
#include "program/browse/standard_search.h"
#include "program/frame/frame_controls.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

using namespace qy::browse::tree;

namespace {

// Runs the tree window on its own thread and keeps it in step with the browse. The two sides talk
// through posted events and the shared browse context: the browse asks for a refresh, which reads
// the context and rebuilds the rows only when the thread has changed. A double click goes the
// other way, writing the context first and then telling the browse. The selection is tied to the
// browse's current message, so a click alone does not move it for long. The nodes and the rows
// must come from the same build, since a node's RECORDNR is its row.
struct Tree {
    rt::Window& win;
    rt::Queue<TreeRow>& rows;
    std::vector<Node> nodes;
    MsgBrowseContext context, saved;
    bool savedSet = false;
    std::uint32_t shownThread = 0;
    std::int32_t itemFormat = 0, dateFormat = 0;
    int fittedWidth = 120, fittedHeight = 60;
    int chosenRow = 0;  // the row the user chose last
};

// Gives 0 when no browse is registered; toBrowse then sends nothing, so the tree can outlive the
// browse.
long browseThread() { return TmGetId("BrowseMsgNmbr", "", "NotToolsGroup"); }

void toBrowse(int event, int control = 0) {
    if (const long thread = browseThread()) rt::post(event, control, static_cast<int>(thread));
}

// Binary search, so the nodes must ascend by MSGNMBR, as ReadThread delivers them. The pointer
// holds only until the next build.
const Node* nodeOf(const Tree& t, std::uint32_t number) {
    const auto it = std::lower_bound(t.nodes.begin(), t.nodes.end(), number,
                                     [](const Node& n, std::uint32_t v) { return n.MSGNMBR < v; });
    return it != t.nodes.end() && it->MSGNMBR == number ? &*it : nullptr;
}

// Puts the selection on the browse's message. When that message is not among the nodes, the
// selection stays where it is.
void selectCurrent(Tree& t) {
    if (const Node* n = nodeOf(t, t.context.XMSGID))
        t.win.setProp(kTreeList, rt::prop::Selected, n->RECORDNR);
}

// Reads the context's message to learn its thread, then the thread record for the alpha that
// ReadThread needs for its key. Overwrites the MSG, THR and PER buffers.
void build(Tree& t) {
    t.nodes.clear();
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = t.context.XMSGID;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    // A failed read must not leave a thread number behind; the cleared buffer gives thread 0,
    // which counts as no thread below.
    if (rt::errorCode() != 0) MSG = MsgNmbrBuffer{};
    t.shownThread = MSG.THREADNUMBER;
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = t.shownThread;
    Threads.get(ThreadsBuffer::ThreadKey);
    // A message or thread that has gone gives the empty tree.
    if (rt::errorCode() == 0 && t.shownThread != 0) {
        t.nodes = ReadThread(rt::Str<10>(THR.ALPHA.view()), THR.THREADNUMBER);
        LevelNodes(t.nodes);
    }
    // Called for an empty thread too: it frees the old rows and leaves the single empty one.
    BuildRows(t.nodes, t.rows, t.itemFormat, t.dateFormat);
    rt::DISPLAY(kTreeList);
}

// Brings the tree to the browse's current message with as little work as possible: an unchanged
// context does nothing, another message of the same thread moves the selection, and only another
// thread is read anew.
void refresh(Tree& t) {
    Context(3, t.context);
    if (t.savedSet && std::memcmp(&t.context, &t.saved, sizeof t.context) == 0) return;
    // Handled later by the accept loop, which then calls selectCurrent. It is posted before the
    // thread is compared because the early return below relies on it.
    rt::post(rt::event::NewSelection, kTreeList);
    t.saved = t.context;
    t.savedSet = true;
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = t.context.XMSGID;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    if (rt::errorCode() != 0) MSG = MsgNmbrBuffer{};
    // Within the thread shown only the selection moves.
    if (t.shownThread != 0 && MSG.THREADNUMBER == t.shownThread) return;
    build(t);
    rt::post(rt::event::NewSelection, kTreeList);
}

// Keeps the list two units inside each edge: a window 200 wide gives a list 196 wide. The last
// fitted size is remembered so that an unchanged size sets no properties.
void fit(Tree& t) {
    const int width = static_cast<int>(t.win.prop(0, rt::prop::Width).num());
    const int height = static_cast<int>(t.win.prop(0, rt::prop::Height).num());
    if (width == t.fittedWidth && height == t.fittedHeight) return;
    t.fittedWidth = width;
    t.fittedHeight = height;
    t.win.setProp(kTreeList, rt::prop::Width, width - 4);
    t.win.setProp(kTreeList, rt::prop::Height, height - 4);
}

// Moves the browse to the double-clicked message.
void doubleClick(Tree& t) {
    // The first click's NewSelection has already put the selection back on the browse's message,
    // so CHOICE may name the wrong row. The remembered row is used, and only once.
    const int row = t.chosenRow ? t.chosenRow : static_cast<int>(rt::CHOICE(kTreeList));
    t.chosenRow = 0;
    if (row < 1 || static_cast<std::size_t>(row) > t.rows.records()) return;
    const std::uint32_t number = t.rows[static_cast<std::size_t>(row)].MSGNMBR;
    // The empty first row is no message: the browse keeps its place.
    if (number == 0) return;
    Find.MsgId = number;
    // Fetched afresh, so that writing it back changes the message and perhaps the tab, but does
    // not restore older values of the rest.
    Context(3, t.context);
    t.context.XMSGID = number;
    const std::uint8_t tab = t.context.SORTORDER;
    // On these tabs the browse keeps its sort order and is sent TreeSelect. From another one, say
    // 5, the context is switched to tab 2 and the browse is sent GoToContext. The context is
    // written before the event in both cases, so it is in place when the browse reacts.
    if (tab == 1 || tab == 2 || tab == 3 || tab == 6) {
        Context(2, t.context);
        toBrowse(EVENT::TreeSelect);
    } else {
        t.context.SORTORDER = 2;
        Context(2, t.context);
        toBrowse(EVENT::GoToContext);
    }
}

// Used for both fetching and storing the place, so each setting of ScrRes keeps a position of its
// own.
std::uint8_t windowSlot() { return Mem.ScrRes ? 3 : 4; }

}  // namespace

// Keeps to one tree: the name and group looked up here must be those ThreadTree registers with.
void StartThreadTree() {
    if (const long thread = TmGetId("ThreadTree", "", "FindGroup")) {
        rt::post(EVENT::BringToFront, 0, static_cast<int>(thread));
        return;
    }
    rt::start(ThreadTree, 50'000);
}

void FollowInThreadTree() {
    if (const long thread = TmGetId("ThreadTree", "", "FindGroup"))
        rt::post(EVENT::ShowThreadTree, 0, static_cast<int>(thread));
}

// Opens the tables, prepares the window, serves its events and closes the tables again.
void ThreadTree() {
    GlobalRequest = 0;
    GlobalResponse = 0;
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Threads, TABLE::Person);
    rt::Queue<TreeRow> rows;
    std::int32_t itemFormat = 0;
    Konfig(3, 16, itemFormat);
    rt::Window win(ThreadTreeWindow(rows));
    win.open();
    // Filled by position, so a field added to Tree needs its value here. The 120 and 60 are the
    // size ThreadTreeWindow gives; a different pair would make fit misjudge the first size.
    Tree t{win, rows, {}, {}, {}, false, 0, itemFormat, 0, 120, 60, 0};
    // Without a date format the window is not set up, but the loop still runs, so that closing
    // goes through the usual path once OpenWindow has registered the thread.
    bool closing = !Konfig(3, 10, t.dateFormat);
    if (!closing) {
        refresh(t);
        qy::tables::fetchWindowPlace(win, 1, windowSlot(), true);
        // Has to follow the fetched place, which can change the window's size.
        fit(t);
        rt::Str<40> face;
        std::int32_t size = 0;
        Konfig(8, 36, size, face);
        if (!face.blank()) win.setProp(kTreeList, rt::prop::FontName, face);
        if (size > 0) win.setProp(kTreeList, rt::prop::FontSize, size);
        std::int32_t onTop = 0;
        Konfig(8, 37, onTop);
        if (onTop == 1) win.setProp(0, rt::prop::Topmost, 1);
    }
    bool focused = false;
    // The place is stored while the window still exists, and the thread leaves the registry before
    // the window closes.
    const auto closeWindow = [&] {
        qy::tables::storeWindowPlace(win, 1, windowSlot());
        toBrowse(EVENT::ThreadTreeClosed);
        TmDestroy(rt::THREAD());
        win.close();
    };
    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "ThreadTree", "", "FindGroup");
                if (closing) closeWindow();
                break;
            case EVENT::ShowThreadTree:
                refresh(t);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::GainFocus:
                // The first focus comes with opening and needs no redraw; each later one redraws
                // the list and restores the selection.
                if (focused) rt::post(EVENT::Refocus);
                focused = true;
                break;
            case EVENT::Refocus:
                rt::DISPLAY(kTreeList);
                selectCurrent(t);
                break;
            case rt::event::Sized:
                fit(t);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                closeWindow();
                break;
            case rt::event::NewSelection:
                if (field != kTreeList) break;
                // Taken before selectCurrent moves the selection away; doubleClick depends on it.
                t.chosenRow = static_cast<int>(rt::CHOICE(kTreeList));
                selectCurrent(t);
                toBrowse(EVENT::FocusList);
                break;
            case rt::event::Accepted:
            case rt::event::AlertKey:
                if (field != kTreeList) break;
                if (rt::KEYCODE() == rt::key::kMouseLeft2) {
                    doubleClick(t);
                } else if (const int button = NavigationButton(rt::KEYCODE())) {
                    // To the browse itself: the frame would hand them to the active window, this one.
                    toBrowse(rt::event::Accepted, button);
                }
                toBrowse(EVENT::FocusList);
                break;
            default:
                break;
        }
    }
    rows.free();
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Threads, TABLE::Person);
}

// Translates a list key into the frame's button for the same move. 0 means no navigation key, and
// the caller then posts no button.
int NavigationButton(int key) {
    switch (key) {
        case rt::key::kUp:
            return frame::kPriorRecord;
        case rt::key::kDown:
            return frame::kNextRecord;
        case rt::key::kPageUp:
            return frame::kPriorPage;
        case rt::key::kPageDown:
            return frame::kNextPage;
        case rt::key::kCtrlPageUp:
            return frame::kFirstPage;
        case rt::key::kCtrlPageDown:
            return frame::kLastPage;
        default:
            return 0;
    }
}
