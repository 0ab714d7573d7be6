// BrowseTopics: the topics of the active database, page by page, with their recount.

#include "program/maintenance/topic_list.h"

#include <functional>
#include <limits>
#include <string>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/sema_fore.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance::topics {

namespace {

// Counts the SIndex rows of one topic by walking the key from just before its highest message
// number until another ID or the end turns up. With rows (7,30), (7,12), (8,5), topic 7 gives 2.
// The SIN buffer is overwritten.
std::uint32_t linksOf(std::uint32_t id) {
    std::uint32_t n = 0;
    SIN = SIndexBuffer{};
    SIN.ID = id;
    SIN.MSGNUMBER = std::numeric_limits<std::uint32_t>::max();  // the key runs down the numbers
    SIndex.setFromBuffer(SIndexBuffer::IdKey);
    for (SIndex.next(); rt::errorCode() == 0 && SIN.ID == id; SIndex.next()) ++n;
    return n;
}

}  // namespace

// Corrects the stored link count of each TYPE 2 record and returns the number of topics, not of
// links. A failed lock does not stop the recount.
std::uint32_t RecountTopics() {
    std::uint32_t topics = 0;
    Codes.lock(5);
    // Buffered writing only under the lock: without it plain writes keep others' changes safe.
    const bool locked = rt::errorCode() == 0;
    if (locked) Codes.stream();
    COD = CodesBuffer{};
    COD.TYPE = 2;
    Codes.setFromBuffer(CodesBuffer::ClassKey);
    for (Codes.next(); rt::errorCode() == 0 && COD.TYPE == 2; Codes.next()) {
        const std::uint32_t links = linksOf(COD.ID);
        // Only wrong counts are written: a stored 5 with three links becomes 3, while a correct
        // record costs no write.
        if (links != COD.COUNT) {
            COD.COUNT = links;
            UppDat(Codes, 2, 7);
        }
        ++topics;
    }
    if (locked) {
        // Buffered writes have to reach the file before the lock is given up.
        Codes.flush();
        Codes.unlock();
    }
    // The walk ends by running into an error at the end of the table, and the lock may have failed
    // too; neither may reach the caller's next errorCode() test.
    rt::clearError();
    return topics;
}

// A blank face or a size of 0 or less leaves that part of the control's font as it was.
void SetDisplayFont(rt::Window& win, int control, std::uint8_t item) {
    rt::Str<40> face;
    std::int32_t size = 0;
    Konfig(8, item, size, face);
    if (!face.blank()) win.setProp(control, rt::prop::FontName, face);
    if (size > 0) win.setProp(control, rt::prop::FontSize, size);
}

rt::WindowDesc TopicListWindow(rt::Queue<TopicRow>& rows) {
    using namespace rt::build;
    // The margins and button offsets used below are repeated in fit() for every resize, so change
    // them in both places.
    constexpr int kWidth = 189, kHeight = 150;
    return window(" Topics", {0, 0, kWidth, kHeight})
        .system()
        .resizable()
        .minSize(189, 66)
        .icon("QUI7.ICO")
        .alert(rt::key::kEsc)
        .help("~Classify_Messages")
        .add(list(kTopicList, {5, 5, kWidth - 10, kHeight - 30}, "62L(2)|M~Topic~@s40@45R(2)|M~Indexes~@n6@")
                 .from(rows, rt::fields(&TopicRow::INDEX, &TopicRow::COUNT))
                 .vscroll()
                 .imm()
                 .tip("List of Topics"))
        .add(button(kTopicInsert, "&Insert", {kWidth - 146, kHeight - 21, 45, 14}).tip("Add a new key word"))
        .add(button(kTopicUpdate, "&Update", {kWidth - 100, kHeight - 21, 45, 14}))
        .add(button(kTopicDelete, "&Delete", {kWidth - 54, kHeight - 21, 45, 14})
                 .tip("Delete highlighted key word"));
}

}  // namespace qy::maintenance::topics

namespace {

using namespace qy::maintenance::topics;

constexpr std::uint8_t kWindowSlot = 4, kListSlot = 18, kColumns = 2;

// The state of one open list, shared by the helpers. It refers to the window and rows of
// BrowseTopics, and `call` points at `range` in this same object, so it must not be copied or
// moved once the call is set up.
struct TopicList {
    rt::Window& win;
    rt::Queue<TopicRow>& rows;
    rt::BrowseRange range;
    rt::BrowseCall call;
    rt::Str<40> typed;
    std::uint32_t count = 0;
    std::uint8_t response = 2;
    // After a reload or repositioning: the row to make current once the page is there.
    std::function<bool(const TopicRow&, std::size_t)> want;
};

void setTitle(TopicList& l) {
    l.win.setProp(0, rt::prop::Text,
                  " " + rt::CLIP(Mem.Description.view()) + " Topics [" + std::to_string(l.count) + "]");
}

// Keeps the buttons at fixed distances from the right and bottom edges. At width 289 the list is
// 279 wide and Insert stands at 289 - 146 = 143.
void fit(TopicList& l) {
    const int width = static_cast<int>(l.win.prop(0, rt::prop::Width).num());
    const int height = static_cast<int>(l.win.prop(0, rt::prop::Height).num());
    l.win.setProp(kTopicList, rt::prop::Width, width - 10);
    l.win.setProp(kTopicList, rt::prop::Height, height - 30);
    const int lefts[] = {146, 100, 54};
    const int buttons[] = {kTopicInsert, kTopicUpdate, kTopicDelete};
    for (int i = 0; i < 3; ++i) {
        l.win.setProp(buttons[i], rt::prop::Xpos, width - lefts[i]);
        l.win.setProp(buttons[i], rt::prop::Ypos, height - 21);
    }
}

// Turns the record TC_BROWSE has just left in COD into a list row. POSITION is kept so that
// readCurrent() can find the record again.
void fillRow(TopicList& l) {
    TopicRow& r = l.rows.buf;
    r = TopicRow{};
    r.INDEX = COD.INDEX;
    r.COUNT = COD.COUNT;
    r.TYPE = COD.TYPE;
    r.ID = COD.ID;
    r.POSITION = l.call.position;
    l.rows.add();
}

// `loaded`: the page's rows were read anew, and the list shows the browse's current row again;
// otherwise the user's selection stands.
void pageFilled(TopicList& l, bool loaded) {
    if (l.want) {
        for (std::size_t i = 1; i <= l.rows.records(); ++i) {
            if (l.want(l.rows[i], i)) {
                rt::TC_PROP_BRW(kTopicList, rt::brw::SetRow, static_cast<int>(i));
                break;
            }
        }
        // The wish holds for one page only, even when no row matched; otherwise it would move the
        // selection again on a later page.
        l.want = nullptr;
    }
    if (loaded) rt::setProp(kTopicList, rt::prop::Selected, rt::TC_PROP_BRW(kTopicList, rt::brw::CurrentRow));
    if (l.rows.records() > 0)
        rt::ENABLE(kTopicUpdate, kTopicDelete);
    else
        rt::DISABLE(kTopicUpdate, kTopicDelete);
}

// The current row's record read again into the Codes buffer.
bool readCurrent(TopicList& l) {
    // The row number is checked against the queue first, since an empty page has no row to read.
    // The form then works on the record as stored now, not on the list's copy, and a failed read
    // keeps the form from opening.
    const int row = rt::TC_PROP_BRW(kTopicList, rt::brw::CurrentRow);
    if (row < 1 || static_cast<std::size_t>(row) > l.rows.records()) return false;
    Codes.reget(rt::CLIP(l.rows[static_cast<std::size_t>(row)].POSITION.view()));
    return rt::errorCode() == 0;
}

// Asks the browse for its rows again; they arrive as Record answers in browse().
void reload() {
    rt::TC_PROP_BRW(kTopicList, rt::brw::Action, 0);
    rt::TC_PROP_BRW(kTopicList, rt::brw::StartAt, 2);
}

// The topic form on this thread: true when it changed the table.
bool topicForm(std::uint8_t request) {
    // The request is 1 to insert, 2 to change, 3 to delete, and the form works on the Codes
    // buffer. The response is cleared first, so an answer left from earlier cannot count as a
    // change.
    GlobalRequest = request;
    GlobalResponse = 0;
    SemaFore(210);
    return GlobalResponse == 1;
}

// Carries out what TC_BROWSE answers until the page is complete, the row changed or a topic was
// chosen. A page of 12 rows gives 12 Record answers, then PageComplete. After a form the loop goes
// on, so the list is brought up to date in the same call. The guard bounds a browse that never
// completes.
void browse(TopicList& l) {
    bool loaded = false;
    for (int guard = 0; guard < 10'000; ++guard) {
        switch (rt::TC_BROWSE(kTopicList, l.call)) {
            case rt::brw::Record:
                loaded = true;
                fillRow(l);
                break;
            case rt::brw::Insert:
                COD = CodesBuffer{};
                COD.TYPE = 2;
                if (topicForm(1)) {
                    ++l.count;
                    setTitle(l);
                    // Taken from the buffer the form filled, and captured by value because reading
                    // the page overwrites COD.
                    const std::uint32_t id = COD.ID;
                    l.want = [id](const TopicRow& r, std::size_t) { return r.ID == id; };
                    rt::TC_PROP_BRW(kTopicList, rt::brw::Action, 0);
                    rt::TC_PROP_BRW(kTopicList, rt::brw::StartAt, 1);
                }
                break;
            case rt::brw::Change:
                if (readCurrent(l) && topicForm(2)) reload();
                break;
            case rt::brw::Delete:
                if (readCurrent(l) && topicForm(3)) {
                    // The count is unsigned, so going below 0 would wrap to a huge number in the
                    // title.
                    if (l.count > 0) --l.count;
                    setTitle(l);
                    // Makes the second row of the reloaded page current; a page with fewer rows
                    // matches nothing and keeps the browse's own choice.
                    l.want = [](const TopicRow&, std::size_t row) { return row == 2; };
                    reload();
                }
                break;
            case rt::brw::Chosen:
                l.response = 1;
                // Closing goes through the event loop, so the column widths and window place are
                // stored on this path as well.
                rt::post(rt::event::CloseWindow);
                return;
            case rt::brw::RowChanged:
                return;
            case rt::brw::PageComplete:
            default:
                // An emptied page reads no record.
                pageFilled(l, loaded || l.rows.records() == 0);
                return;
        }
    }
}

}  // namespace

// Opens the tables, recounts the links, sets up a browse limited to topics and then feeds the
// window's events to browse(). The title's count comes from the recount and is adjusted by one for
// each insert or delete made here. Buttons and outside changes are turned into posted events, so
// each action has one route.
void BrowseTopics() {
    GlobalRequest = 0;
    GlobalResponse = 0;
    OP_CLOSE(1, TABLE::Codes, TABLE::SIndex);
    rt::Queue<TopicRow> rows;
    rt::Window win(TopicListWindow(rows));
    win.open();
    TopicList l{win, rows, {}, {}, {}, 0, 2, nullptr};
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, true);
    ColumnWidths widths;
    ListCol(3, kListSlot, kTopicList, widths, kColumns);
    // Comes after the stored place is fetched, because the restored size may differ from the one
    // the controls were laid out for.
    fit(l);
    SetDisplayFont(win, kTopicList, 33);
    // Done before the first page is read, so the rows already show the corrected counts.
    l.count = RecountTopics();
    setTitle(l);
    rt::SELECT(kTopicList);
    CodesBuffer kindOnly{};
    kindOnly.TYPE = 2;
    // Only the first key field, TYPE, is fixed, which keeps other kinds of Codes records out of
    // the list.
    l.range = rt::keyRange(Codes.def(), CodesBuffer::ClassKey, &kindOnly, 1);
    rt::TC_INITBROWSE(kTopicList);
    rt::TC_PROP_BRW(kTopicList, rt::brw::Selection, 1);
    l.call = rt::BrowseCall{&Codes, CodesBuffer::ClassKey, &COD, &l.range, rt::BrowseRows::of(rows), {}};

    // Widths and place are read from the live window, so both are stored before it closes.
    const auto closeWindow = [&] {
        ColumnWidths stored;
        ListCol(2, kListSlot, kTopicList, stored, kColumns);
        qy::tables::storeWindowPlace(win, 2, kWindowSlot);
        TmDestroy(rt::THREAD());
        win.close();
    };
    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseTopics", "", "NotToolsGroup");
                rt::SELECT(kTopicList);
                break;
            case EVENT::TopicsChanged:
                // Another place changed the topics, so the kept count cannot be trusted and is
                // taken from the table again.
                l.count = RecountTopics();
                setTitle(l);
                rt::post(EVENT::Refocus);
                break;
            case EVENT::Refocus:
                reload();
                break;
            case rt::event::GainFocus:
                // The table may have changed while another window was in front, so the page is
                // read again on return.
                rt::post(EVENT::Refocus);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) {
                    l.response = 2;
                    rt::post(rt::event::CloseWindow);
                }
                break;
            case rt::event::Locate:
                if (field == kTopicList && IncrementStep(l.typed.size(), l.typed.data(), rt::KEYCODE())) {
                    COD = CodesBuffer{};
                    COD.TYPE = 2;
                    COD.INDEX = l.typed;
                    const std::string typed = rt::UPPER(l.typed.str());
                    // Selects the first row not below the typed text, ignoring case. Typing "ma"
                    // over Letters, Mail, Music passes LETTERS and stops at MAIL. The text is
                    // copied because the test runs later, once the page is filled.
                    l.want = [typed](const TopicRow& r, std::size_t) {
                        return rt::UPPER(r.INDEX.str()) >= typed;
                    };
                    rt::TC_PROP_BRW(kTopicList, rt::brw::Reposition, 1);
                }
                break;
            case rt::event::Accepted:
                // Posted as list events, so a button takes the same path through TC_BROWSE as the
                // list's own insert, change and delete.
                if (field == kTopicInsert)
                    rt::post(rt::event::ListInsert, kTopicList);
                else if (field == kTopicUpdate)
                    rt::post(rt::event::ListChange, kTopicList);
                else if (field == kTopicDelete)
                    rt::post(rt::event::ListDelete, kTopicList);
                break;
            case rt::event::Sized:
                fit(l);
                // The list's height has changed, and with it the number of rows a page can hold.
                rt::TC_PROP_BRW(kTopicList, rt::brw::StartAt, 3);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                closeWindow();
                // Skips browse() below, which would work on a closed window.
                continue;
            default:
                break;
        }
        browse(l);
    }
    OP_CLOSE(0, TABLE::Codes, TABLE::SIndex);
    rows.free();
    // Set last, because each topic form run in between leaves its own answer in the same global.
    // It is 1 when a topic was chosen, otherwise 2.
    GlobalResponse = l.response;
}
