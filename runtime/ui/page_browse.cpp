#include "runtime/ui/page_browse.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"
#include "runtime/ui/window.h"

namespace rt {

int TC_BRW_ExtVScrollDef = 0;
int TC_BRW_ActiveList = 0;

namespace {

constexpr int kDefaultRows = 30;

// How a pass starts reading.
enum class Start {
    First,     // the start of the range
    Last,      // the end of the range (backward)
    At,        // the record at `from` itself
    After,     // the record after `from`
    Before,    // the record before `from` (backward)
    AtBuffer,  // the key value in the buffer
};

enum class Phase { Idle, Back, Fill, AfterForm };

struct ListState {
    int props[32] = {};
    Phase phase = Phase::Idle;
    // The page shown: positions of its first and last rows (empty before the first page).
    std::string first, last;
    int shown = 0;
    bool loaded = false;  // a first page was asked for

    // The pass under way.
    bool forward = true;
    int target = 0;
    int accepted = 0;
    bool opened = false;      // the sequence is set
    bool freed = false;       // the rows of the old page are gone
    bool pending = false;     // a record was offered at action 1
    bool shortIsEnd = false;  // a short forward page shows the last page instead
    Start start = Start::First;
    std::string from;
    std::string pendingPos;
    std::string passFirst, passLast;
};

// By thread and list control; under the runtime lock, which every entry here needs, so that a
// list's state stays put while a step uses it.
std::map<std::pair<int, int>, ListState> g_lists;

ListState* find(int thread, int list) {
    auto it = g_lists.find({thread, list});
    return it == g_lists.end() ? nullptr : &it->second;
}

// The rows the list shows at once, as its window laid it out; 0 without a window.
int visibleRows(int thread, int list) {
    const WindowId win = topWindow(thread);
    if (win == WindowId{}) return 0;
    return static_cast<int>(getProp(win, list, prop::Items).num());
}

int rowsOf(const ListState& s) {
    return s.props[brw::RowsPerPage] > 0 ? s.props[brw::RowsPerPage] : kDefaultRows;
}

void begin(ListState& s, bool forward, Start start, std::string from, int target, bool shortIsEnd = false) {
    s.phase = forward ? Phase::Fill : Phase::Back;
    s.forward = forward;
    s.start = start;
    s.from = std::move(from);
    s.target = target;
    s.accepted = 0;
    s.opened = false;
    s.pending = false;
    s.shortIsEnd = shortIsEnd;
    s.freed = false;
    s.passFirst.clear();
    s.passLast.clear();
}

void freeRows(ListState& s, BrowseCall& call) {
    if (!s.freed && call.rows.free) call.rows.free(call.rows.queue);
    s.freed = true;
}

int finish(ListState& s, int action) {
    s.phase = Phase::Idle;
    s.props[brw::Action] = action;
    return action;
}

int complete(ListState& s) {
    if (s.shown > 0)
        s.props[brw::CurrentRow] = std::clamp(s.props[brw::CurrentRow], 1, s.shown);
    else
        s.props[brw::CurrentRow] = 0;
    return finish(s, brw::PageComplete);
}

// Sets the table's sequence for the pass; false when there is nothing to read.
bool open(ListState& s, BrowseCall& call) {
    File& f = *call.file;
    const std::size_t size = f.def().size();
    const BrowseRange* r = call.range;
    switch (s.start) {
        case Start::First:
            if (r && r->low.size() >= size) {
                std::memcpy(call.buffer, r->low.data(), size);
                f.setFromBuffer(call.key);
            } else {
                f.set(call.key);
            }
            break;
        case Start::Last:
            if (r && r->high.size() >= size) {
                std::memcpy(call.buffer, r->high.data(), size);
                f.setFromBuffer(call.key);
            } else {
                f.set(call.key);
            }
            break;
        case Start::AtBuffer:
            f.setFromBuffer(call.key);
            break;
        case Start::At:
        case Start::After:
        case Start::Before:
            f.reset(call.key, s.from);
            if (errorCode()) return false;
            if (s.start != Start::At) {
                // The record at the position itself comes first; the pass starts beyond it.
                if (s.start == Start::After)
                    f.next();
                else
                    f.previous();
                if (errorCode()) return false;
            }
            break;
    }
    return errorCode() == 0;
}

bool inRange(const BrowseCall& call) {
    const BrowseRange* r = call.range;
    if (!r) return true;
    const RecordDef& def = call.file->def();
    const std::size_t size = def.size();
    const std::string k = def.encodeKey(call.key, call.buffer);
    if (r->low.size() >= size && k < def.encodeKey(call.key, r->low.data())) return false;
    if (r->high.size() >= size && k > def.encodeKey(call.key, r->high.data())) return false;
    return true;
}

int endOfPass(ListState& s, BrowseCall& call);

// Reads the next record of the pass and offers it, or ends the pass.
int step(ListState& s, BrowseCall& call) {
    if (s.pending) {
        s.pending = false;
        if (!s.props[brw::Reject]) {
            ++s.accepted;
            if (s.passFirst.empty() || !s.forward) s.passFirst = s.pendingPos;
            if (s.passLast.empty() || s.forward) s.passLast = s.pendingPos;
        }
        s.props[brw::Reject] = 0;
    }
    if (s.accepted >= s.target) return endOfPass(s, call);
    if (!s.opened) {
        s.opened = true;
        if (!open(s, call)) return endOfPass(s, call);
    }
    if (s.forward)
        call.file->next();
    else
        call.file->previous();
    if (errorCode() || !inRange(call)) return endOfPass(s, call);
    freeRows(s, call);
    s.pending = true;
    s.pendingPos = call.file->position();
    call.position = s.pendingPos;
    s.props[brw::Action] = brw::Record;
    return brw::Record;
}

int endOfPass(ListState& s, BrowseCall& call) {
    const int rows = rowsOf(s);
    if (s.accepted > 0) {
        if (!s.forward) {
            // The page before ends here; it is shown read forward, so that rows come in key order.
            begin(s, true, Start::At, s.passFirst, rows);
            return step(s, call);
        }
        if (s.accepted < rows && s.shortIsEnd) {
            // Past the end a page still shows a full page: the last one.
            begin(s, false, Start::Last, {}, rows);
            return step(s, call);
        }
        s.first = s.passFirst;
        s.last = s.passLast;
        s.shown = s.accepted;
        return complete(s);
    }
    switch (s.start) {
        case Start::After:
        case Start::Before:
            // Nothing beyond the page: it stays, unless the rejected records already emptied it.
            if (s.freed) {
                begin(s, true, Start::At, s.first, rows);
                s.shortIsEnd = true;
                return step(s, call);
            }
            return complete(s);
        case Start::AtBuffer:
            begin(s, false, Start::Last, {}, rows);
            return step(s, call);
        case Start::At:
            // The page's first record is gone: the page ends at its last one, or starts the range.
            if (s.forward && !s.last.empty() && s.last != s.from) {
                begin(s, false, Start::At, s.last, rows);
                return step(s, call);
            }
            begin(s, true, Start::First, {}, rows);
            return step(s, call);
        case Start::First:
        case Start::Last:
            break;
    }
    // An empty range.
    freeRows(s, call);
    s.first.clear();
    s.last.clear();
    s.shown = 0;
    return complete(s);
}

void startPage(ListState& s, bool forward, Start start, std::string from, int target,
               bool shortIsEnd = false) {
    begin(s, forward, start, std::move(from), target, shortIsEnd);
    s.loaded = true;
}

// The page reloaded where it is (after an insert, change or delete, or on request).
void reload(ListState& s, BrowseCall& call, bool atCurrent) {
    const std::string here = atCurrent ? call.file->position() : s.first;
    if (here.empty())
        startPage(s, true, Start::First, {}, rowsOf(s));
    else
        startPage(s, true, Start::At, here, rowsOf(s), true);
}

}  // namespace

BrowseRange keyRange(const RecordDef& def, std::size_t key, const void* record, std::size_t leading) {
    BrowseRange r;
    r.low.assign(static_cast<const unsigned char*>(record),
                 static_cast<const unsigned char*>(record) + def.size());
    r.high = r.low;
    const KeyDef& k = def.keys().at(key);
    for (std::size_t i = leading; i < k.components.size(); ++i) {
        const KeyComponent& c = k.components[i];
        // A descending component's lowest key is its highest value.
        def.clearField(r.low.data(), c.field, c.descending ? ClearTo::High : ClearTo::Low);
        def.clearField(r.high.data(), c.field, c.descending ? ClearTo::Low : ClearTo::High);
    }
    return r;
}

BrowseRange keyRange(const RecordDef& def, std::size_t key, const void* low, const void* high,
                     std::size_t leading) {
    BrowseRange r = keyRange(def, key, low, leading);
    BrowseRange upper = keyRange(def, key, high, leading);
    r.high = std::move(upper.high);
    const KeyDef& k = def.keys().at(key);
    for (std::size_t i = 0; i < leading && i < k.components.size(); ++i) {
        if (!k.components[i].descending) continue;
        // In key order a descending component runs from its high value to its low one.
        const FieldDef& f = def.fields().at(k.components[i].field);
        std::swap_ranges(r.low.begin() + static_cast<long>(f.offset),
                         r.low.begin() + static_cast<long>(f.offset + f.size * f.count),
                         r.high.begin() + static_cast<long>(f.offset));
    }
    return r;
}

int TC_INITBROWSE(int list, int thread, int options) {
    QY_REQUIRE_RUNTIME_LOCK();
    (void)options;
    if (list <= 0) return 0;
    if (thread == 0) thread = THREAD();
    const int visible = visibleRows(thread, list);
    ListState& s = g_lists[{thread, list}];
    s = ListState{};
    s.props[brw::Bound] = 1;
    s.props[brw::RowsPerPage] = visible;
    return 1;
}

int TC_BROWSE(int list, BrowseCall& call) { return TC_BROWSE(list, call, EVENT(), FIELD()); }

int TC_BROWSE(int list, BrowseCall& call, int event, int field) {
    QY_REQUIRE_RUNTIME_LOCK();
    ListState* sp = find(THREAD(), list);
    if (!sp || !call.file || !call.buffer) return 0;
    ListState& s = *sp;
    TC_BRW_ActiveList = list;
    const int rows = rowsOf(s);

    if (s.phase == Phase::Fill || s.phase == Phase::Back) return step(s, call);

    if (s.phase == Phase::AfterForm) {
        // The form's answer came back through property 16; without it the page stays.
        s.phase = Phase::Idle;
        if (!s.props[brw::StartAt] && !s.props[brw::Redisplay]) return complete(s);
    }

    if (s.props[brw::Reposition]) {
        s.props[brw::Reposition] = 0;
        startPage(s, true, Start::AtBuffer, {}, rows, true);
    } else if (s.props[brw::StartAt]) {
        const int how = s.props[brw::StartAt];
        s.props[brw::StartAt] = 0;
        s.props[brw::Redisplay] = 0;
        if (how == 3) {
            const int visible = visibleRows(THREAD(), list);
            if (visible > 0) s.props[brw::RowsPerPage] = visible;
        }
        reload(s, call, how == 1);
        if (how == 1) s.props[brw::CurrentRow] = 1;
    } else if (s.props[brw::Redisplay]) {
        s.props[brw::Redisplay] = 0;
        reload(s, call, false);
    } else if (!s.loaded) {
        startPage(s, true, Start::First, {}, rows);
    } else if (field == list || event == event::ListReload) {
        switch (event) {
            case event::ListInsert:
                finish(s, brw::Insert);
                s.phase = Phase::AfterForm;
                return brw::Insert;
            case event::ListChange:
                finish(s, brw::Change);
                s.phase = Phase::AfterForm;
                return brw::Change;
            case event::ListDelete:
                finish(s, brw::Delete);
                s.phase = Phase::AfterForm;
                return brw::Delete;
            case event::ListReload:
                reload(s, call, false);
                break;
            case event::NewSelection: {
                // The user chose a row with the mouse or the keys: the page stays.
                const long row = getProp(topWindow(THREAD()), list, prop::Selected).num();
                if (row < 1 || row > s.shown || row == s.props[brw::CurrentRow]) return complete(s);
                s.props[brw::CurrentRow] = static_cast<int>(row);
                return finish(s, brw::RowChanged);
            }
            case event::Accepted:
                if (s.props[brw::Selection] && s.shown > 0) return finish(s, brw::Chosen);
                return complete(s);
            case event::PageDown:
                if (s.last.empty()) return complete(s);
                startPage(s, true, Start::After, s.last, rows, true);
                break;
            case event::PageUp:
                if (s.first.empty()) return complete(s);
                startPage(s, false, Start::Before, s.first, rows);
                break;
            case event::ScrollDown:
                if (s.props[brw::CurrentRow] < s.shown) {
                    ++s.props[brw::CurrentRow];
                    return finish(s, brw::RowChanged);
                }
                if (s.first.empty()) return complete(s);
                // One row on: the page starts after its first record.
                startPage(s, true, Start::After, s.first, rows, true);
                break;
            case event::ScrollUp:
                if (s.props[brw::CurrentRow] > 1) {
                    --s.props[brw::CurrentRow];
                    return finish(s, brw::RowChanged);
                }
                if (s.first.empty()) return complete(s);
                startPage(s, false, Start::Before, s.first, 1);
                break;
            case event::ScrollTop:
                s.props[brw::CurrentRow] = 1;
                startPage(s, true, Start::First, {}, rows);
                break;
            case event::ScrollBottom:
                s.props[brw::CurrentRow] = rows;
                startPage(s, false, Start::Last, {}, rows);
                break;
            default:
                return complete(s);
        }
    } else {
        return complete(s);
    }
    return step(s, call);
}

int TC_PROP_BRW(int list, int property) {
    QY_REQUIRE_RUNTIME_LOCK();
    const ListState* s = find(THREAD(), list);
    if (!s || property < 0 || property >= 32) return 0;
    return s->props[property];
}

int TC_PROP_BRW(int list, int property, int value) {
    QY_REQUIRE_RUNTIME_LOCK();
    ListState* s = find(THREAD(), list);
    if (!s || property < 0 || property >= 32) return 0;
    switch (property) {
        case brw::Action:
            // Restarting drops the pass under way; the next step fills the page again where it was.
            if (value == 0 && (s->phase == Phase::Fill || s->phase == Phase::Back)) {
                s->phase = Phase::Idle;
                s->props[brw::Redisplay] = 1;
            }
            s->props[brw::Action] = value;
            break;
        case brw::SetRow:
            s->props[brw::CurrentRow] = value;
            break;
        case brw::Bound:
            break;
        default:
            s->props[property] = value;
    }
    return s->props[property];
}

void releaseBrowses(int thread) {
    QY_REQUIRE_RUNTIME_LOCK();
    for (auto it = g_lists.begin(); it != g_lists.end();)
        it = (thread == 0 || it->first.first == thread) ? g_lists.erase(it) : std::next(it);
}

namespace {

// A thread's lists end with it.
[[maybe_unused]] const bool g_endOfThreadHook = (atThreadEnd([] { releaseBrowses(THREAD()); }), true);

}  // namespace

}  // namespace rt
