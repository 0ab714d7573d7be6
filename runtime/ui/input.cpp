/*
 * Applies a user's action to the window model and posts the events that follow from it. A call
 * that touches the model works under the model's mutex: it looks up its target, refuses what the
 * user could not do, then writes properties and posts. Actions on a control mostly go through
 * reach, while sizing, moving or changing the state of a window only asks that it is open and not
 * hidden. A property is written before the event that reports it is posted, so the handler finds
 * the new value. The helpers in the unnamed namespace take no lock themselves and count on the
 * caller to hold it.
 */
#include "runtime/ui/input.h"

#include <algorithm>

#include "runtime/core/keys.h"
#include "runtime/core/picture.h"
#include "runtime/core/str.h"
#include "runtime/ui/backend.h"
#include "runtime/ui/events.h"
#include "runtime/ui/model.h"

namespace rt::input {

using detail::ControlNode;
using detail::model;
using detail::Notices;
using detail::QueuedEvent;
using detail::WindowNode;

namespace {

// Whether the user can reach the window: open, shown, the top one of its thread, and not behind
// a modal window (a modal window lets through only the windows called above it).
bool reachable(const WindowNode& w) {
    if (detail::isTrue(w.props, prop::Hide)) return false;
    if (detail::topWindowOf(w.thread) != &w) return false;
    for (auto& [n, other] : model().windows) {
        if (other.get() == &w || !detail::isTrue(other->props, prop::Modal)) continue;
        if (detail::isTrue(other->props, prop::Hide)) continue;
        // A window of the modal one's own thread passes if it was opened later. With the modal
        // window at openSeq 5, openSeq 7 on that thread goes on to the next test, while openSeq 3,
        // or a window of another thread, is refused.
        if (other->thread == w.thread && w.openSeq > other->openSeq) continue;
        return false;
    }
    return true;
}

// The window and the control the user acts on, or nulls when the action is impossible.
std::pair<WindowNode*, ControlNode*> reach(WindowId window, int feq) {
    WindowNode* w = detail::findWindow(window);
    if (!w || !reachable(*w)) return {nullptr, nullptr};
    ControlNode* c = w->find(feq);
    // The window is still returned when only the control fails. Callers need to test just the
    // control, since a control is never returned without its window.
    if (!c || detail::blocked(*w, *c)) return {w, nullptr};
    return {w, c};
}

// The row, the drag identifier and the drop target keep their defaults; expand and drag fill them
// in before they post the event.
QueuedEvent makeEvent(int event, int control, WindowId window, int keycode = 0) {
    QueuedEvent e;
    e.event = event;
    e.control = control;
    e.window = window;
    e.keycode = keycode;
    return e;
}

// Posts to the thread that owns the window, whichever thread called. Control 0 stands for an event
// of the window itself.
void send(Notices& n, const WindowNode& w, int event, int control, int keycode = 0) {
    n.post(w.thread, makeEvent(event, control, w.id, keycode));
}

// Climbs from the control itself through its parents until a parent number is 0 or is not found.
// focusTo uses the answer to leave the focus where it was when a menu item or toolbar button is
// pressed.
bool inBars(const WindowNode& w, const ControlNode& c) {
    for (const ControlNode* p = &c; p; p = p->parent ? w.find(p->parent) : nullptr)
        if (p->kind == ControlKind::Menubar || p->kind == ControlKind::Toolbar) return true;
    return false;
}

// Moves the focus to the control; a control that gets it newly gets Selected.
void focusTo(WindowNode& w, const ControlNode& c, Notices& n) {
    if (!detail::takesFocus(c.kind) || inBars(w, c)) return;
    // Without this test a second press of the same button would post Selected again.
    if (toLong(detail::getValue(w, nullptr, prop::Focus, 0)) == c.feq) return;
    detail::setValue(w, nullptr, prop::Focus, 0, std::to_string(c.feq), n);
    send(n, w, event::Selected, c.feq);
}

// Sets the value and marks the control dirty. Selection marks, column widths and the clicked
// column are written without it, so they do not set that mark here.
void setUserValue(WindowNode& w, ControlNode& c, int p, std::string value, Notices& n) {
    detail::setValue(w, &c, p, 0, std::move(value), n);
    c.dirty = true;
}

bool isList(const ControlNode& c) { return c.kind == ControlKind::List || c.kind == ControlKind::Combo; }

// The caller holds the lock. The tab must be a direct child of the sheet, and both are tested here
// because chooseTab has checked only the sheet and press only the tab.
bool chooseTabLocked(WindowNode& w, ControlNode& sheet, ControlNode& tab, Notices& n) {
    if (sheet.kind != ControlKind::Sheet || tab.kind != ControlKind::Tab || tab.parent != sheet.feq)
        return false;
    if (detail::isTrue(sheet.props, prop::NoSheet) || detail::blocked(w, sheet) || detail::blocked(w, tab))
        return false;
    // The sheet's Selected holds the tab's ordinal, not its control number, so the two must not be
    // mixed.
    const int n0 = detail::ordinalOf(w, tab);
    // Choosing the tab already in front succeeds without an event.
    if (toLong(detail::getValue(w, &sheet, prop::Selected, 0)) == n0) return true;
    setUserValue(w, sheet, prop::Selected, std::to_string(n0), n);
    send(n, w, event::NewSelection, sheet.feq);
    return true;
}

// The column is 0-based. A control without a format and a format without a tree column both give
// -1, which callers take as a plain list.
int treeColumnOf(const ControlNode& c) { return c.format ? treeColumn(*c.format) : -1; }

// Whether the row (1-based) is shown: a row below a closed tree row is out of the user's reach.
bool rowShown(const ControlNode& c, long row) {
    const int column = treeColumnOf(c);
    if (column < 0) return true;
    // The row must already be known to lie in 1 to the number of rows, as nothing here checks the
    // index. Both callers test the range first.
    return shownRows(c.rows, column)[static_cast<std::size_t>(row - 1)];
}

// The spin box's text with its number held to the range.
std::string clampedSpin(const WindowNode& w, const ControlNode& c, std::string text) {
    const std::string picture = detail::getValue(w, &c, prop::Picture, 0);
    // A text that reads as no number is left to the picture's check.
    if (picture.empty() ? !NUMERIC(text) : !detail::fitsPicture(text, picture) || CLIP(text).empty())
        return text;
    const double low = toNumber(detail::getValue(w, &c, prop::RangeLow, 0));
    // std::clamp requires low not to exceed high, so a high end below the low one is raised to it.
    // With low 5 and high 3 the only number accepted is 5.
    const double high = std::max(low, toNumber(detail::getValue(w, &c, prop::RangeHigh, 0)));
    const double value = picture.empty() ? toNumber(text) : deformatNumber(text, picture);
    const double held = std::clamp(value, low, high);
    // A number inside the range comes back exactly as typed, not rewritten. For a range of 1 to 10
    // without a picture, "07" stays "07", while "25" becomes "10".
    if (held == value) return text;
    return picture.empty() ? PropValue(held).text() : CLIP(LEFT(FORMAT(held, picture)));
}

// The column clicked to choose the row; 0 for a row chosen otherwise.
void noteClickColumn(const WindowNode& w, ControlNode& c, int column, Notices& n) {
    const auto at = c.props.find({prop::ClickColumn, 0});
    // No stored entry means column 0. The return when nothing changes also guarantees that the
    // erase below has a real entry to remove.
    if (at == c.props.end() ? column == 0 : toLong(at->second) == column) return;
    if (column) {
        c.props[{prop::ClickColumn, 0}] = std::to_string(column);
    } else {
        c.props.erase(at);
    }
    // The property map was edited directly, not through detail::setValue, so the change has to be
    // reported by hand.
    n.changed(w.id, c.feq, prop::ClickColumn);
}

// Common to the row clicks; the caller holds the lock. The range is tested before rowShown, which
// indexes with the row. Choosing the row already selected still posts NewSelection, unlike moving
// onto it with a key.
bool chooseRowLocked(WindowNode& w, ControlNode& c, int row, Notices& n, int keycode = 0, int column = 0) {
    if (!isList(c) || row < 1 || row > static_cast<int>(c.rows.size())) return false;
    if (!rowShown(c, row)) return false;
    focusTo(w, c, n);
    // Done before NewSelection is posted, so a handler sees the column that belongs to this
    // choice. Column 0 clears the one left by an earlier click.
    noteClickColumn(w, c, column, n);
    setUserValue(w, c, prop::Selected, std::to_string(row), n);
    // A combo's text follows the row: it takes the row's value, which buildRows fills from the
    // first field, not the formatted cell.
    if (c.kind == ControlKind::Combo) setUserValue(w, c, prop::Value, c.rows[row - 1].value, n);
    send(n, w, event::NewSelection, c.feq, keycode);
    // Choosing from a drop list or combo also finishes the entry, so Accepted follows
    // NewSelection. It carries no key code, even if the choice had one.
    if (c.kind == ControlKind::Combo || detail::isTrue(c.props, prop::Drop))
        send(n, w, event::Accepted, c.feq);
    return true;
}

// Alert is an indexed property that can hold several keys, so every index is looked at and not
// just index 0.
bool alerted(const detail::PropMap& props, int keycode) {
    for (const auto& [key, value] : props)
        if (key.first == prop::Alert && toLong(value) == keycode) return true;
    return false;
}

// The event a scrolling key makes on a list with prop::Imm; 0 for other keys.
int scrollEvent(int keycode) {
    switch (keycode) {
        case key::kUp:
            return event::ScrollUp;
        case key::kDown:
            return event::ScrollDown;
        case key::kPageUp:
            return event::PageUp;
        case key::kPageDown:
            return event::PageDown;
        case key::kHome:
        case key::kCtrlHome:
        case key::kCtrlPageUp:
            return event::ScrollTop;
        case key::kEnd:
        case key::kCtrlEnd:
        case key::kCtrlPageDown:
            return event::ScrollBottom;
        default:
            return 0;
    }
}

}  // namespace

bool press(WindowId window, int feq) {
    // Declared before the lock and therefore destroyed after it: the mutex is already free when
    // the Notices goes. The other functions keep this order, and swapping the two lines would run
    // its destructor under the lock.
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    if (!c) return false;
    switch (c->kind) {
        case ControlKind::Button:
        case ControlKind::Item:
            focusTo(*w, *c, n);
            send(n, *w, event::Accepted, feq);
            return true;
        case ControlKind::Check: {
            focusTo(*w, *c, n);
            const std::string now = detail::getValue(*w, c, prop::Value, 0);
            const std::string on = detail::getValue(*w, c, prop::TrueValue, 0);
            const std::string off = detail::getValue(*w, c, prop::FalseValue, 0);
            // A value that matches neither setting counts as unticked. With "Y" and "N" as the
            // true and false values, "Y" turns into "N", and "N" or anything else turns into "Y".
            setUserValue(*w, *c, prop::Value, comparePadded(now, on) == 0 ? off : on, n);
            send(n, *w, event::Accepted, feq);
            return true;
        }
        case ControlKind::Radio: {
            // The value belongs to the option, so focus, value and Accepted go to it and not to
            // the radio. A radio outside an option is refused before anything changes.
            ControlNode* option = w->find(c->parent);
            if (!option || option->kind != ControlKind::Option) return false;
            focusTo(*w, *option, n);
            setUserValue(*w, *option, prop::Value, detail::radioValue(*w, *c), n);
            send(n, *w, event::Accepted, option->feq);
            return true;
        }
        case ControlKind::Tab: {
            ControlNode* sheet = w->find(c->parent);
            return sheet && chooseTabLocked(*w, *sheet, *c, n);
        }
        default:
            return false;
    }
}

bool type(WindowId window, int feq, std::string_view text) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    if (!c || detail::isTrue(c->props, prop::ReadOnly)) return false;
    switch (c->kind) {
        case ControlKind::Entry:
        case ControlKind::Combo:
        case ControlKind::Spin:
        case ControlKind::Text:
            break;
        default:
            return false;
    }
    focusTo(*w, *c, n);
    // Upper case is applied before the spin box reads the text, so the range check and the stored
    // value see the same characters.
    std::string value = detail::isTrue(c->props, prop::Upper) ? UPPER(text) : std::string(text);
    if (c->kind == ControlKind::Spin) value = clampedSpin(*w, *c, std::move(value));
    setUserValue(*w, *c, prop::Value, std::move(value), n);
    // Sent even when the new text equals the old one.
    send(n, *w, event::Accepted, feq);
    return true;
}

bool chooseRow(WindowId window, int feq, int row, int keycode) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    // With no column passed, a ClickColumn left by an earlier clickCell is cleared.
    return c && chooseRowLocked(*w, *c, row, n, keycode);
}

bool clickCell(WindowId window, int feq, int row, int column, int keycode) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    // Cells exist only in a list that is open on the window and has a format, so a drop list is
    // refused here though chooseRow takes it.
    if (!c || c->kind != ControlKind::List || detail::isTrue(c->props, prop::Drop) || !c->format)
        return false;
    if (column < 1 || column > static_cast<int>(c->format->columns.size())) return false;
    return chooseRowLocked(*w, *c, row, n, keycode, column);
}

bool doubleClickRow(WindowId window, int feq, int row) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    // The first click of the pair: its NewSelection is in place before the Accepted that carries
    // the double-click code.
    if (!c || !chooseRowLocked(*w, *c, row, n)) return false;
    send(n, *w, event::Accepted, feq, key::kMouseLeft2);
    return true;
}

// Only posts the request. The row's level, the selection and the focus are left as they are.
bool expand(WindowId window, int feq, int row, bool open) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    if (!c || c->kind != ControlKind::List || detail::isTrue(c->props, prop::Drop)) return false;
    const int column = treeColumnOf(*c);
    // The order matters: rowShown indexes with the row, so the range must be tested before it.
    if (column < 0 || row < 1 || row > static_cast<int>(c->rows.size()) || !rowShown(*c, row)) return false;
    const std::size_t at = static_cast<std::size_t>(row - 1);
    if (!hasRowsBelow(c->rows, column, at)) return false;
    const long level = c->rows[at].cells[static_cast<std::size_t>(column)].level;
    // The sign tells the state: level 2 is open, -2 is closed. Asking to open a row at 2 is
    // refused, at -2 it posts Expanded. Level 0 has no sign to turn.
    if (level == 0 || (level > 0) == open) return false;
    QueuedEvent e = makeEvent(open ? event::Expanded : event::Contracted, feq, w->id);
    // The event names the row itself, since the row being opened need not be the selected one.
    e.row = row;
    n.post(w->thread, std::move(e));
    return true;
}

bool chooseTab(WindowId window, int sheet, int tab) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, s] = reach(window, sheet);
    if (!s) return false;
    ControlNode* t = w->find(tab);
    return t && chooseTabLocked(*w, *s, *t, n);
}

// The first rule that fits takes the key: an alerted key, Esc, F1, the keys of a list, then Enter
// for the default button. The result is true for a key that has no effect as well; false means
// that the key could not be pressed there.
bool pressKey(WindowId window, int feq, int keycode) {
    std::string help;
    {
        Notices n;
        std::lock_guard lock(model().mutex);
        WindowNode* w = detail::findWindow(window);
        if (!w || !reachable(*w)) return false;
        const int target =
            feq ? feq : static_cast<int>(toLong(detail::getValue(*w, nullptr, prop::Focus, 0)));
        ControlNode* c = target ? w->find(target) : nullptr;
        // Only a control named by the caller must exist and be usable. With feq 0 and nothing
        // focused, c stays null and the key still acts on the window.
        if (feq && (!c || detail::blocked(*w, *c))) return false;
        // Tested before anything else, so an alerted Esc or Enter makes AlertKey and loses its
        // usual effect.
        if ((c && alerted(c->props, keycode)) || alerted(w->props, keycode)) {
            send(n, *w, event::AlertKey, target, keycode);
            return true;
        }
        if (keycode == key::kEsc) {
            send(n, *w, event::CloseWindow, 0, keycode);
            return true;
        }
        if (keycode == key::kF1) {
            // The control's own topic goes before the window's. It is only noted here and shown
            // after the lock is released.
            help = c ? detail::getValue(*w, c, prop::Help, 0) : "";
            if (help.empty()) help = detail::getValue(*w, nullptr, prop::Help, 0);
        } else if (c && isList(*c)) {
            // Enter on a list accepts the list, so the default button further down does not get
            // it.
            if (keycode == key::kEnter) {
                send(n, *w, event::Accepted, c->feq, keycode);
                return true;
            }
            // With Imm the program moves the rows itself: the key becomes an event and Selected is
            // not touched.
            if (detail::isTrue(c->props, prop::Imm)) {
                if (const int e = scrollEvent(keycode)) {
                    send(n, *w, e, c->feq, keycode);
                } else if (keycode >= key::kSpace && keycode < 0x100 && key::base(keycode) == keycode) {
                    send(n, *w, event::Locate, c->feq, keycode);
                }
                return true;
            }
            const long rows = static_cast<long>(c->rows.size());
            const long now = toLong(detail::getValue(*w, c, prop::Selected, 0));
            const long page = detail::visibleItems(*c);
            long next = now;
            switch (keycode) {
                case key::kUp:
                    next = now - 1;
                    break;
                case key::kDown:
                    next = now + 1;
                    break;
                case key::kPageUp:
                    next = now - page;
                    break;
                case key::kPageDown:
                    next = now + page;
                    break;
                case key::kHome:
                case key::kCtrlHome:
                    next = 1;
                    break;
                case key::kEnd:
                case key::kCtrlEnd:
                    next = rows;
                    break;
                default:
                    break;
            }
            // Holds the move to the rows there are. With 10 rows and a page of 5, PageDown from
            // row 8 gives 13 and lands on 10; Up with nothing selected gives -1 and lands on 1. An
            // empty list gives 0.
            next = rows ? std::clamp(next, 1L, rows) : 0;
            // next is 0 for an empty list, and the test for 1 keeps it from being used as an
            // index.
            if (const int column = treeColumnOf(*c); column >= 0 && next >= 1) {
                // Rows below a closed tree row are passed over: on in the direction of the move, else
                // back towards where it started.
                const std::vector<bool> shown = shownRows(c->rows, column);
                const auto visible = [&](long r) { return shown[static_cast<std::size_t>(r - 1)]; };
                if (!visible(next)) {
                    const long step = next < now ? -1 : 1;
                    long found = 0;
                    // Onward first. If row 2 is closed over rows 3 and 4, Down from row 2 aims at
                    // 3 and comes to rest on 5.
                    for (long r = next + step; !found && r >= 1 && r <= rows; r += step)
                        if (visible(r)) found = r;
                    // Nothing further on is shown, so search back. If row 2 is closed over rows 3
                    // to 5, the last ones, End from row 1 aims at 5 and settles on 2. The search
                    // stops at the row it started from, and then the selection stays.
                    for (long r = next - step; !found && r != now && r >= 1 && r <= rows; r -= step)
                        if (visible(r)) found = r;
                    next = found ? found : now;
                }
            }
            // A key that leads nowhere, such as Up on the first row, posts no event.
            if (next != now) {
                noteClickColumn(*w, *c, 0, n);
                setUserValue(*w, *c, prop::Selected, std::to_string(next), n);
                send(n, *w, event::NewSelection, c->feq, keycode);
            }
            return true;
        } else if (keycode == key::kEnter) {
            // Takes the first usable default button in the order of the controls. The focus does
            // not move to it, unlike with press.
            for (const ControlNode& b : w->controls) {
                if (b.kind == ControlKind::Button && detail::isTrue(b.props, prop::Default) &&
                    !detail::blocked(*w, b)) {
                    send(n, *w, event::Accepted, b.feq, keycode);
                    break;
                }
            }
            return true;
        } else {
            return true;
        }
    }
    // Outside the block, so neither the model's mutex nor the Notices is held while the backend
    // shows the topic.
    if (!help.empty()) backend().showHelp(help);
    return true;
}

// Reads no model state and needs no lock. " a, ,B" gives "A" and "B"; since blanks are dropped,
// two empty lists have nothing in common in drag.
std::vector<std::string> dragIds(std::string_view list) {
    std::vector<std::string> out;
    for (std::string_view id : split(list, ','))
        if (!trimmed(id).empty()) out.push_back(UPPER(trimmed(id)));
    return out;
}

bool drag(WindowId from, int source, int row, WindowId to, int target, int x, int y) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, s] = reach(from, source);
    if (!s) return false;
    WindowNode* tw = detail::findWindow(to);
    // The target asks for less than the source: its window must be open and not hidden, but may
    // lie below another one.
    if (!tw || detail::isTrue(tw->props, prop::Hide)) return false;
    ControlNode* t = tw->find(target);
    if (!t || detail::blocked(*tw, *t)) return false;
    const auto drags = dragIds(detail::getValue(*w, s, prop::DragId, 0));
    const auto drops = dragIds(detail::getValue(*tw, t, prop::DropId, 0));
    // The source's order decides. Dragging "A,B" onto "C,B,A" matches "A", and both events carry
    // that identifier.
    auto match = std::find_if(drags.begin(), drags.end(), [&](const std::string& id) {
        return std::find(drops.begin(), drops.end(), id) != drops.end();
    });
    if (match == drags.end()) return false;
    if (row) {
        if (!isList(*s) || row < 1 || row > static_cast<int>(s->rows.size())) return false;
        // A drag that starts on another row selects it first, so NewSelection comes before the
        // drag events.
        if (toLong(detail::getValue(*w, s, prop::Selected, 0)) != row) {
            setUserValue(*w, *s, prop::Selected, std::to_string(row), n);
            send(n, *w, event::NewSelection, source);
        }
    }
    QueuedEvent dragging = makeEvent(event::Dragging, source, w->id);
    dragging.dragId = *match;
    // Both events go to the source's thread, Dragging first. Only the second holds the drop target
    // and position, and nothing is posted to the target here.
    n.post(w->thread, std::move(dragging));
    QueuedEvent dropped = makeEvent(event::Drag, source, w->id);
    dropped.dragId = *match;
    dropped.drop = detail::DropTarget{to, target, x, y};
    n.post(w->thread, std::move(dropped));
    return true;
}

bool closeBox(WindowId window) {
    Notices n;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    if (!w || !reachable(*w)) return false;
    // A request only: the window stays open until its thread acts on the event.
    send(n, *w, event::CloseWindow, 0);
    return true;
}

bool resize(WindowId window, int width, int height) {
    Notices n;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    if (!w || detail::isTrue(w->props, prop::Hide)) return false;
    // A size below the minimum is raised, not refused: 150 with a MinWidth of 200 is stored as
    // 200.
    width = std::max(width, static_cast<int>(toLong(detail::getValue(*w, nullptr, prop::MinWidth, 0))));
    height = std::max(height, static_cast<int>(toLong(detail::getValue(*w, nullptr, prop::MinHeight, 0))));
    detail::setValue(*w, nullptr, prop::Width, 0, std::to_string(width), n);
    detail::setValue(*w, nullptr, prop::Height, 0, std::to_string(height), n);
    send(n, *w, event::Sized, 0);
    return true;
}

bool move(WindowId window, int x, int y) {
    Notices n;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    if (!w || detail::isTrue(w->props, prop::Hide)) return false;
    // Stored as given, without limits, so negative positions are kept.
    detail::setValue(*w, nullptr, prop::Xpos, 0, std::to_string(x), n);
    detail::setValue(*w, nullptr, prop::Ypos, 0, std::to_string(y), n);
    send(n, *w, event::Moved, 0);
    return true;
}

bool setState(WindowId window, WindowState state) {
    Notices n;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    if (!w || detail::isTrue(w->props, prop::Hide)) return false;
    // Both properties are written on every call, so at most one of them is "1" and Normal clears
    // the two.
    detail::setValue(*w, nullptr, prop::Maximize, 0, state == WindowState::Maximized ? "1" : "0", n);
    detail::setValue(*w, nullptr, prop::Iconize, 0, state == WindowState::Minimized ? "1" : "0", n);
    // The variable shares its name with the event namespace. That works because a lookup before ::
    // ignores variables.
    const int event = state == WindowState::Maximized   ? event::Maximized
                      : state == WindowState::Minimized ? event::Iconized
                                                        : event::Restored;
    send(n, *w, event, 0);
    return true;
}

bool activate(WindowId window) {
    Notices n;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    if (!w || detail::isTrue(w->props, prop::Hide)) return false;
    // A window below a called one hands the activation to the one on top.
    WindowNode* top = detail::topWindowOf(w->thread);
    // The test is on the window that would get the activation, so a modal window can still refuse
    // it.
    if (!reachable(*top)) return false;
    detail::activate(top->id, n);
    return true;
}

bool focus(WindowId window, int feq) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    if (!c || !detail::takesFocus(c->kind)) return false;
    focusTo(*w, *c, n);
    // Also true when the control had the focus already and no event was posted.
    return true;
}

bool selectText(WindowId window, int feq, long start, long end) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    if (!c || (c->kind != ControlKind::Text && c->kind != ControlKind::Entry)) return false;
    detail::setValue(*w, c, prop::SelStart, 0, std::to_string(start), n);
    detail::setValue(*w, c, prop::SelEnd, 0, std::to_string(end), n);
    return true;
}

bool resizeColumn(WindowId window, int feq, int column, int width) {
    Notices n;
    std::lock_guard lock(model().mutex);
    auto [w, c] = reach(window, feq);
    // The column is 1-based and indexes the format below, so its range is settled first. A width
    // of 0 is allowed.
    if (!c || !c->format || column < 1 || column > static_cast<int>(c->format->columns.size()) || width < 0)
        return false;
    if (!c->format->columns[column - 1].resizable) return false;
    detail::setValue(*w, c, prop::ColumnWidth, column, std::to_string(width), n);
    send(n, *w, event::ColumnResize, feq);
    return true;
}

}  // namespace rt::input
