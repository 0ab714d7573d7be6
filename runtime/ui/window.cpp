/*
 * Puts windows into the shared model, takes them out again, and reads or changes them there by id.
 * A Window keeps its description until open() turns it into a WindowNode with a flat list of
 * controls; from then on use(), from() and the property functions work on that node. The model is
 * read and changed under its one mutex. Changes are gathered in a Notices object declared before
 * the lock, so that it is destroyed after the mutex is released.
 */
#include "runtime/ui/window.h"

#include <set>

#include "runtime/ui/events.h"
#include "runtime/ui/model.h"

namespace rt {

using detail::ControlNode;
using detail::model;
using detail::Notices;
using detail::WindowNode;

namespace {

// A zero leaves the property unset: {10, 0, 200, 100} stores Xpos, Width and Height but no Ypos.
void setGeometry(detail::PropMap& props, const Rect& at) {
    const int values[] = {at.x, at.y, at.w, at.h};
    const int keys[] = {prop::Xpos, prop::Ypos, prop::Width, prop::Height};
    for (int i = 0; i < 4; ++i)
        if (values[i]) props[{keys[i], 0}] = std::to_string(values[i]);
}

// Flattens the description tree depth first: a control is followed by its children, which carry
// its number as their parent. The caller must hold the model lock, since automatic numbers advance
// a counter in the model.
void addControls(WindowNode& w, const std::vector<ControlDesc>& descs, int parent) {
    for (const ControlDesc& d : descs) {
        ControlNode c;
        c.feq = d.feq ? d.feq : model().nextAutoFeq++;
        c.kind = d.kind;
        c.parent = parent;
        setGeometry(c.props, d.at);
        for (const PropSetting& s : d.props) {
            if (s.prop == prop::Format) {
                c.format = parseListFormat(s.value);
                ++c.formatVersion;
            }
            c.props[{s.prop, s.index}] = s.value;
        }
        c.var = d.var;
        c.source = d.source;
        if (!d.items.empty()) c.rows = detail::fixedRows(d.items);
        // A queue source wins over fixed items when both are given. Its rows are built with
        // c.format, so the properties above have to be read first.
        if (c.source) c.rows = detail::buildRows(*c.source, c.format);
        w.controls.push_back(std::move(c));
        addControls(w, d.children, w.controls.back().feq);
    }
}

}  // namespace

Window::Window(WindowDesc desc) : desc_(std::move(desc)) {}

Window::~Window() { close(); }

// Does nothing on a window that is already open. The event queue is attached first; then the node
// is completed with properties, controls, focus and displayed values before it enters the model's
// map.
void Window::open() {
    if (open_) return;
    const int thread = THREAD();
    accept_ = std::make_unique<detail::AcceptState>();
    accept_->queue = detail::attachThread(thread);
    {
        Notices notices;
        std::lock_guard lock(model().mutex);
        detail::Model& m = model();
        auto node = std::make_unique<WindowNode>();
        node->id = WindowId{m.nextId++};
        node->kind = desc_.kind;
        node->thread = thread;
        node->openSeq = m.nextSeq++;
        setGeometry(node->props, desc_.at);
        // Explicit properties come after the geometry, so an Xpos given among them replaces the
        // one from desc_.at.
        for (const PropSetting& s : desc_.props) node->props[{s.prop, s.index}] = s.value;
        addControls(*node, desc_.controls, 0);
        // The initial focus goes to the first control in declared order that can take it and is
        // not blocked; with none, Focus stays as the description left it.
        for (const ControlNode& c : node->controls) {
            if (detail::takesFocus(c.kind) && !detail::blocked(*node, c)) {
                node->props[{prop::Focus, 0}] = std::to_string(c.feq);
                break;
            }
        }
        // The variables show before any other thread can see the window.
        for (ControlNode& c : node->controls) detail::displayLocked(*node, c, notices);
        id_ = node->id;
        // Read now, because node is empty once it has been moved into the map.
        const bool hidden = detail::isTrue(node->props, prop::Hide);
        m.windows[static_cast<int>(id_)] = std::move(node);
        notices.opened(id_);
        if (!hidden) detail::activate(id_, notices);
    }
    open_ = true;
}

void Window::close() {
    // The destructor calls close() too, so a window closed explicitly before must pass through
    // here without effect.
    if (!open_) return;
    open_ = false;
    int thread = 0;
    {
        Notices notices;
        std::lock_guard lock(model().mutex);
        detail::Model& m = model();
        WindowNode* w = detail::findWindow(id_);
        if (w) {
            // Thread and kind are copied out first, since erase destroys the node that w points
            // to.
            thread = w->thread;
            const bool frame = w->kind == WindowKind::Application;
            m.windows.erase(static_cast<int>(id_));
            notices.closed(id_);
            const WindowId next = detail::nextActive(id_);
            // Another window is activated only if this one was active; otherwise the current
            // active window stays.
            if (m.active == id_) {
                m.active = WindowId{};
                if (next != WindowId{}) detail::activate(next, notices);
            }
            if (frame) {
                // The set gives each thread one CloseDown however many windows it has: windows on
                // threads 1, 2 and 2 yield two events. The frame is already erased, so its own
                // thread counts only if it has other windows open.
                std::set<int> threads;
                for (auto& [n, other] : m.windows) threads.insert(other->thread);
                for (int t : threads) {
                    detail::QueuedEvent e;
                    e.event = event::CloseDown;
                    notices.post(t, std::move(e));
                }
            }
        }
    }
    detail::detachThread(thread);
    accept_.reset();
}

PropValue Window::prop(int feq, int p, int index) const { return getProp(id_, feq, p, index); }

void Window::setProp(int feq, int p, const PropValue& value, int index) {
    // The rt:: is needed: inside the class, the member setProp hides the free function.
    rt::setProp(id_, feq, p, value, index);
}

namespace {
// Searches depth first and returns the first match, or null. The pointer leads into the vectors,
// so it holds only until they change.
ControlDesc* findDesc(std::vector<ControlDesc>& descs, int feq) {
    for (ControlDesc& d : descs) {
        if (d.feq == feq) return &d;
        if (ControlDesc* c = findDesc(d.children, feq)) return c;
    }
    return nullptr;
}
}  // namespace

// A control number that is not found is ignored, before open() as well as after it.
void Window::use(int feq, UseVar var) {
    if (!open_) {
        if (ControlDesc* d = findDesc(desc_.controls, feq)) d->var = var;
        return;
    }
    {
        std::lock_guard lock(model().mutex);
        WindowNode* w = detail::findWindow(id_);
        ControlNode* c = w ? w->find(feq) : nullptr;
        if (!c) return;
        c->var = var;
    }
    detail::displayControl(id_, feq);
}

void Window::from(int feq, std::string_view fixedRows) {
    if (!open_) {
        if (ControlDesc* d = findDesc(desc_.controls, feq)) d->items = fixedRows;
        return;
    }
    Notices notices;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(id_);
    ControlNode* c = w ? w->find(feq) : nullptr;
    if (!c) return;
    // Dropping the source unties the list from a queue bound earlier; the fixed rows take its
    // place.
    c->source.reset();
    c->rows = detail::fixedRows(fixedRows);
    notices.changed(id_, feq, prop::Contents);
}

void Window::fromSource(int feq, ListSource source) {
    if (!open_) {
        if (ControlDesc* d = findDesc(desc_.controls, feq)) d->source = std::move(source);
        return;
    }
    {
        std::lock_guard lock(model().mutex);
        WindowNode* w = detail::findWindow(id_);
        ControlNode* c = w ? w->find(feq) : nullptr;
        if (!c) return;
        c->source = std::move(source);
        ++c->formatVersion;
    }
    detail::refreshLists(id_, accept_.get());
}

PropValue getProp(WindowId window, int feq, int p, int index) {
    std::lock_guard lock(model().mutex);
    if (window == kSystem) {
        auto it = model().system.find({p, index});
        if (it != model().system.end()) return it->second;
        // Tips reads as 1 until it has been set; other unset program properties give a default
        // PropValue.
        return p == prop::Tips ? PropValue(1) : PropValue();
    }
    WindowNode* w = detail::findWindow(window);
    if (!w) return {};
    if (feq == 0) return detail::getValue(*w, nullptr, p, index);
    const ControlNode* c = w->find(feq);
    return c ? detail::getValue(*w, c, p, index) : PropValue();
}

void setProp(WindowId window, int feq, int p, const PropValue& value, int index) {
    Notices notices;
    std::lock_guard lock(model().mutex);
    if (window == kSystem) {
        auto& slot = model().system[{p, index}];
        // Writing the text a program property already holds ends here, without a notice.
        if (slot == value.text()) return;
        slot = value.text();
        notices.changed(kSystem, 0, p, index);
        return;
    }
    WindowNode* w = detail::findWindow(window);
    if (!w) return;
    if (feq == 0) {
        detail::setValue(*w, nullptr, p, index, value.text(), notices);
        return;
    }
    if (ControlNode* c = w->find(feq)) detail::setValue(*w, c, p, index, value.text(), notices);
}

PropValue getProp(int feq, int p, int index) {
    WindowId target{};
    int control = feq;
    {
        std::lock_guard lock(model().mutex);
        WindowNode* top = detail::topWindowOf(THREAD());
        if (!top) return {};
        // resolve may answer with a window other than top, as for a frame control used from a
        // child window, so the id is taken from its result.
        auto [w, c] = feq ? detail::resolve(top, feq) : std::pair<WindowNode*, ControlNode*>{top, nullptr};
        target = w->id;
        control = c ? c->feq : feq;
    }
    // The lock is released before this call because the other overload takes it itself. If the
    // window closes in between, the lookup there finds nothing and gives an empty value.
    return getProp(target, control, p, index);
}

void setProp(int feq, int p, const PropValue& value, int index) {
    WindowId target{};
    {
        std::lock_guard lock(model().mutex);
        WindowNode* top = detail::topWindowOf(THREAD());
        if (!top) return;
        target = feq ? detail::resolve(top, feq).first->id : top->id;
    }
    setProp(target, feq, p, value, index);
}

std::vector<RowView> listRows(WindowId window, int feq) {
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    const ControlNode* c = w ? w->find(feq) : nullptr;
    // The rows are copied under the lock, so the caller's list is unaffected when the model's rows
    // are rebuilt.
    return c ? c->rows : std::vector<RowView>{};
}

std::vector<WindowId> openWindows() {
    std::lock_guard lock(model().mutex);
    std::vector<WindowId> out;
    for (auto& [n, w] : model().windows) out.push_back(w->id);
    return out;
}

WindowId topWindow(int thread) {
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::topWindowOf(thread);
    return w ? w->id : WindowId{};
}

WindowId applicationFrame() {
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::frameWindow();
    return w ? w->id : WindowId{};
}

WindowId activeWindow() {
    std::lock_guard lock(model().mutex);
    return model().active;
}

bool isOpen(WindowId window) {
    std::lock_guard lock(model().mutex);
    return detail::findWindow(window) != nullptr;
}

std::vector<int> controls(WindowId window) {
    std::lock_guard lock(model().mutex);
    std::vector<int> out;
    if (WindowNode* w = detail::findWindow(window))
        for (const ControlNode& c : w->controls) out.push_back(c.feq);
    return out;
}

bool hasControl(WindowId window, int feq) {
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    return w && w->find(feq);
}

std::optional<WindowSnapshot> windowSnapshot(WindowId window) {
    // One lock spans the whole copy, so properties, controls and rows all belong to the same
    // moment.
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    if (!w) return std::nullopt;
    auto copyProps = [](const detail::PropMap& props) {
        std::vector<PropSetting> out;
        for (const auto& [key, value] : props) out.push_back({key.first, key.second, value});
        return out;
    };
    WindowSnapshot s;
    s.id = w->id;
    s.kind = w->kind;
    s.thread = w->thread;
    s.props = copyProps(w->props);
    for (const ControlNode& c : w->controls)
        s.controls.push_back({c.feq, c.kind, c.parent, copyProps(c.props), c.rows});
    return s;
}

namespace detail {

WindowId currentWindow() {
    std::lock_guard lock(model().mutex);
    WindowNode* w = topWindowOf(THREAD());
    return w ? w->id : WindowId{};
}

}  // namespace detail

}  // namespace rt
