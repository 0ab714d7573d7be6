/*
 * Keeps windows and controls with their properties as text, and applies the rules for reading,
 * changing and activating them. Writes go through setValue, which drops what cannot be changed,
 * brings some values into range and collects changes in a Notices, whose destructor passes them to
 * the backend. Reads go through getValue, which computes some properties from the columns, rows or
 * child controls and falls back to defaults for unset ones. The functions share one Model and do
 * not take its lock themselves: the caller holds it, and must have released it by the time the
 * Notices is destroyed.
 */
#include "runtime/ui/model.h"

#include <algorithm>

#include "runtime/core/str.h"
#include "runtime/ui/backend.h"
#include "runtime/ui/events.h"

namespace rt::detail {

Model& model() {
    static Model* m = new Model;  // outlives every thread, even at process exit
    return *m;
}

// The pointer leads into the controls vector, so adding or removing a control can leave it
// dangling; look the control up again after either.
ControlNode* WindowNode::find(int feq) {
    for (ControlNode& c : controls)
        if (c.feq == feq) return &c;
    return nullptr;
}

const ControlNode* WindowNode::find(int feq) const {
    for (const ControlNode& c : controls)
        if (c.feq == feq) return &c;
    return nullptr;
}

// Sends the notices in the order collected. They carry ids instead of pointers because the lock is
// released by now and another thread may already have removed the window or control.
Notices::~Notices() {
    Backend& b = backend();
    for (const Notice& n : notices_) {
        switch (n.what) {
            case What::Opened:
                b.windowOpened(n.window);
                break;
            case What::Closed:
                b.windowClosed(n.window);
                break;
            case What::Created:
                b.controlCreated(n.window, n.feq);
                break;
            case What::Destroyed:
                b.controlDestroyed(n.window, n.feq);
                break;
            case What::Changed:
                b.propertyChanged(n.window, n.feq, n.prop, n.index);
                break;
        }
    }
}

void Notices::post(int thread, QueuedEvent e) { enqueue(thread, std::move(e)); }

void Notices::wake(int thread) { wakeThread(thread); }

WindowNode* findWindow(WindowId id) {
    auto it = model().windows.find(static_cast<int>(id));
    return it == model().windows.end() ? nullptr : it->second.get();
}

WindowNode* topWindowOf(int thread) {
    WindowNode* top = nullptr;
    for (auto& [id, w] : model().windows)
        if (w->thread == thread && (!top || w->openSeq > top->openSeq)) top = w.get();
    return top;
}

WindowNode* frameWindow() {
    for (auto& [id, w] : model().windows)
        if (w->kind == WindowKind::Application) return w.get();
    return nullptr;
}

namespace {

// The climb starts at the control itself, so a menu bar or toolbar counts too; a parent of 0, or
// one that is not found, ends it.
bool inFrameBars(const WindowNode& w, const ControlNode& c) {
    const ControlNode* p = &c;
    while (p) {
        if (p->kind == ControlKind::Menubar || p->kind == ControlKind::Toolbar) return true;
        p = p->parent ? w.find(p->parent) : nullptr;
    }
    return false;
}

bool isList(const ControlNode& c) { return c.kind == ControlKind::List || c.kind == ControlKind::Combo; }

// What an unset property reads as. A check box without a value reads as its FalseValue, or 0 when
// that is unset too.
std::string defaultValue(const ControlNode& c, int prop) {
    switch (prop) {
        case prop::TrueValue:
            return "1";
        case prop::FalseValue:
            return "0";
        case prop::Step:
            return "1";
        case prop::RangeHigh:
            return c.kind == ControlKind::Progress || c.kind == ControlKind::Spin ? "100" : "";
        case prop::Value:
            if (c.kind == ControlKind::Check) {
                auto it = c.props.find({prop::FalseValue, 0});
                return it == c.props.end() ? "0" : it->second;
            }
            return "";
        default:
            return "";
    }
}

std::string lookup(const PropMap& props, int prop, int index) {
    auto it = props.find({prop, index});
    return it == props.end() ? std::string() : it->second;
}

// Unset and empty count as the same: storing an empty text erases the entry, and the property then
// reads as its default again. A write that changes nothing adds no notice.
void store(PropMap& props, WindowId w, int feq, int prop, int index, std::string value, Notices& notices) {
    auto it = props.find({prop, index});
    if (it != props.end() && it->second == value) return;
    if (it == props.end() && value.empty()) return;
    if (value.empty()) {
        props.erase(it);
    } else {
        props[{prop, index}] = std::move(value);
    }
    notices.changed(w, feq, prop, index);
}

// Called after a column was edited in place. The stored text must follow the columns: if the old
// text stayed, setting it again later would look unchanged to store and the backend would not be
// told.
void setColumns(WindowNode& w, ControlNode& c, Notices& notices) {
    ++c.formatVersion;
    c.props[{prop::Format, 0}] = formatString(*c.format);
    notices.changed(w.id, c.feq, prop::Format);
}

}  // namespace

bool isTrue(const PropMap& props, int prop) { return toLong(lookup(props, prop, 0)) != 0; }

bool takesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
        case ControlKind::Entry:
        case ControlKind::Text:
        case ControlKind::Check:
        case ControlKind::Option:
        case ControlKind::List:
        case ControlKind::Combo:
        case ControlKind::Spin:
            return true;
        default:
            return false;
    }
}

bool blocked(const WindowNode& w, const ControlNode& c) {
    for (const ControlNode* p = &c; p; p = p->parent ? w.find(p->parent) : nullptr) {
        if (isTrue(p->props, prop::Hide) || isTrue(p->props, prop::Disable)) return true;
        // The test leaves out the control itself, so a tab that is not chosen is not blocked for
        // that reason and can still be picked. A button on the second tab of a sheet whose
        // Selected is unset is blocked, since the sheet reads as 1 and the tab's ordinal is 2.
        if (p->kind == ControlKind::Tab && p != &c) {
            const ControlNode* sheet = w.find(p->parent);
            if (sheet && toLong(getValue(w, sheet, prop::Selected, 0)) != ordinalOf(w, *p)) return true;
        }
    }
    return false;
}

// getValue and setValue take a null control as the window itself, so a caller must tell a number
// that was not found from a call meant for the window before passing the pair on.
std::pair<WindowNode*, ControlNode*> resolve(WindowNode* window, int feq) {
    if (!window) return {nullptr, nullptr};
    if (ControlNode* c = window->find(feq)) return {window, c};
    WindowNode* frame = frameWindow();
    if (frame && frame != window) {
        if (ControlNode* c = frame->find(feq); c && inFrameBars(*frame, *c)) return {frame, c};
    }
    return {window, nullptr};
}

std::vector<const ControlNode*> childrenOf(const WindowNode& w, int parent, ControlKind kind) {
    std::vector<const ControlNode*> out;
    for (const ControlNode& c : w.controls)
        if (c.parent == parent && c.kind == kind) out.push_back(&c);
    return out;
}

// Compares addresses, so the control must be the node stored in the window; a copy gives 0.
int ordinalOf(const WindowNode& w, const ControlNode& c) {
    const auto siblings = childrenOf(w, c.parent, c.kind);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == &c) return static_cast<int>(i) + 1;
    return 0;
}

std::string radioValue(const WindowNode& w, const ControlNode& radio) {
    auto it = radio.props.find({prop::RadioValue, 0});
    if (it != radio.props.end()) return it->second;
    return std::to_string(ordinalOf(w, radio));
}

int visibleItems(const ControlNode& c) {
    auto it = c.props.find({prop::Items, 0});
    if (it != c.props.end()) return static_cast<int>(toLong(it->second));
    // Without a display the rows are 10 dialog units high under a header of the same height.
    bool headers = false;
    if (c.format)
        for (const ListColumn& col : c.format->columns) headers = headers || col.header.has_value();
    // A height of 85 gives 8 rows without headers and 7 with them; the header height is taken off
    // once, however many columns have one.
    const int height = static_cast<int>(toLong(lookup(c.props, prop::Height, 0))) - (headers ? 10 : 0);
    return std::max(1, height / 10);
}

std::string getValue(const WindowNode& w, const ControlNode* c, int prop, int index) {
    if (!c) {
        switch (prop) {
            case prop::Kind:
                return std::to_string(static_cast<int>(w.kind));
            case prop::Thread:
                return std::to_string(w.thread);
            case prop::Active:
                return model().active == w.id ? "1" : "0";
            default:
                return lookup(w.props, prop, index);
        }
    }
    switch (prop) {
        case prop::Kind:
            return std::to_string(static_cast<int>(c->kind));
        case prop::Parent:
            return std::to_string(c->parent);
        case prop::Format:
            // A text that did not parse comes back as it was set; a parsed one comes back in
            // canonical form.
            return c->format ? formatString(*c->format) : lookup(c->props, prop, 0);
        case prop::Columns:
            return std::to_string(c->format ? c->format->columns.size() : 0);
        case prop::ColumnWidth:
        case prop::ColumnPicture:
        case prop::ColumnHeader: {
            if (!c->format || index < 1 || index > static_cast<int>(c->format->columns.size())) return "";
            const ListColumn& col = c->format->columns[index - 1];
            if (prop == prop::ColumnWidth) return std::to_string(col.width);
            if (prop == prop::ColumnPicture) return col.picture;
            return col.header.value_or("");
        }
        case prop::Items:
            return std::to_string(visibleItems(*c));
        case prop::Rows:
            return std::to_string(c->rows.size());
        case prop::Selected:
            // An option's selection is not stored: it is found by matching Value against its
            // radios, and is 0 when none matches.
            if (c->kind == ControlKind::Option) {
                const std::string value = lookup(c->props, prop::Value, 0);
                for (const ControlNode* r : childrenOf(w, c->feq, ControlKind::Radio))
                    if (comparePadded(radioValue(w, *r), value) == 0) return std::to_string(ordinalOf(w, *r));
                return "0";
            }
            if (c->kind == ControlKind::Sheet) {
                const std::string s = lookup(c->props, prop, 0);
                return s.empty() ? "1" : s;
            }
            if (isList(*c)) {
                const std::string s = lookup(c->props, prop, 0);
                // Unset reads as the first row when there are rows, while a stored 0 means that
                // none is selected.
                return s.empty() ? (c->rows.empty() ? "0" : "1") : s;
            }
            return lookup(c->props, prop, index);
        default: {
            auto it = c->props.find({prop, index});
            return it == c->props.end() ? defaultValue(*c, prop) : it->second;
        }
    }
}

void setValue(WindowNode& w, ControlNode* c, int prop, int index, std::string value, Notices& notices) {
    if (!c) {
        switch (prop) {
            case prop::Kind:
            case prop::Thread:
            case prop::Active:
                return;
            case prop::Timer:
                store(w.props, w.id, 0, prop, index, std::move(value), notices);
                notices.wake(w.thread);  // a waiting accept loop starts the timer at once
                return;
            default:
                store(w.props, w.id, 0, prop, index, std::move(value), notices);
                return;
        }
    }
    switch (prop) {
        case prop::Kind:
        case prop::Parent:
        case prop::Columns:
        case prop::Rows:
        case prop::Contents:
        case prop::TreeRow:
        case prop::ClickColumn:
            return;
        case prop::Format: {
            auto parsed = parseListFormat(value);
            // Compared as columns, not as text: 40 and 40L are the same format, so the rows need
            // no rebuilding. When neither the old nor the new text parses, the code goes on,
            // because the new text still has to be stored.
            if (parsed == c->format && parsed) return;
            c->format = std::move(parsed);
            ++c->formatVersion;
            store(c->props, w.id, c->feq, prop, 0, std::move(value), notices);
            return;
        }
        case prop::ColumnWidth:
        case prop::ColumnPicture:
        case prop::ColumnHeader: {
            if (!c->format || index < 1 || index > static_cast<int>(c->format->columns.size())) return;
            ListColumn& col = c->format->columns[index - 1];
            if (prop == prop::ColumnWidth) {
                if (col.width == toLong(value)) return;
                col.width = static_cast<int>(toLong(value));
            } else if (prop == prop::ColumnPicture) {
                if (col.picture == value) return;
                col.picture = value;
            } else {
                // An empty header differs from none: it is written as ~~ and still takes up the
                // header height in visibleItems.
                if (col.header == value) return;
                col.header = value;
            }
            setColumns(w, *c, notices);
            notices.changed(w.id, c->feq, prop, index);
            return;
        }
        case prop::Selected:
            if (c->kind == ControlKind::Option) {
                const auto radios = childrenOf(w, c->feq, ControlKind::Radio);
                const long n = toLong(value);
                if (n < 1 || n > static_cast<long>(radios.size())) return;
                // The choice is kept as the option's Value: picking the second of three radios
                // without a RadioValue stores 2. Selected is noted separately because store notes
                // only Value.
                store(c->props, w.id, c->feq, prop::Value, 0, radioValue(w, *radios[n - 1]), notices);
                notices.changed(w.id, c->feq, prop::Selected);
                return;
            }
            if (c->kind == ControlKind::Sheet) {
                const long n = toLong(value);
                if (n < 1 || n > static_cast<long>(childrenOf(w, c->feq, ControlKind::Tab).size())) return;
                store(c->props, w.id, c->feq, prop, 0, std::to_string(n), notices);
                return;
            }
            if (isList(*c)) {
                // Clamped, where options and sheets ignore a number out of range: with 5 rows, 9
                // becomes 5 and -1 becomes 0. The 0 is stored as text, so it is not mistaken for
                // unset.
                const long n = std::clamp(toLong(value), 0L, static_cast<long>(c->rows.size()));
                store(c->props, w.id, c->feq, prop, 0, std::to_string(n), notices);
                return;
            }
            store(c->props, w.id, c->feq, prop, index, std::move(value), notices);
            return;
        case prop::Value:
            store(c->props, w.id, c->feq, prop, index, std::move(value), notices);
            if (c->kind == ControlKind::Option) notices.changed(w.id, c->feq, prop::Selected);
            return;
        default:
            store(c->props, w.id, c->feq, prop, index, std::move(value), notices);
            return;
    }
}

// Posts LoseFocus to the old window's thread before GainFocus to the new one's. A window that no
// longer exists gets no event. Activating the window that is already active does nothing, so focus
// events do not repeat.
void activate(WindowId id, Notices& notices) {
    Model& m = model();
    if (m.active == id) return;
    const WindowId old = m.active;
    m.active = id;
    if (WindowNode* w = findWindow(old)) {
        notices.changed(old, 0, prop::Active);
        QueuedEvent e;
        e.event = event::LoseFocus;
        e.window = old;
        notices.post(w->thread, std::move(e));
    }
    if (WindowNode* w = findWindow(id)) {
        // Erased before it is added, so that an id stands in the list once: activating 1 with 1,
        // 2, 3 listed gives 2, 3, 1.
        m.activation.erase(std::remove(m.activation.begin(), m.activation.end(), id), m.activation.end());
        m.activation.push_back(id);
        notices.changed(id, 0, prop::Active);
        QueuedEvent e;
        e.event = event::GainFocus;
        e.window = id;
        notices.post(w->thread, std::move(e));
    }
}

// Chooses a window without activating it, but does drop the closing one from the activation list.
// The search runs from the most recent back and passes over windows that are hidden or gone: with
// 2, 3, 1 listed and 1 closing it gives 3, or 2 when 3 is hidden.
WindowId nextActive(WindowId closing) {
    Model& m = model();
    m.activation.erase(std::remove(m.activation.begin(), m.activation.end(), closing), m.activation.end());
    for (auto it = m.activation.rbegin(); it != m.activation.rend(); ++it) {
        WindowNode* w = findWindow(*it);
        if (w && !isTrue(w->props, prop::Hide)) return *it;
    }
    return WindowId{};
}

}  // namespace rt::detail
