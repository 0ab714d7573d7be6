// Operations on the controls of a window: ranges hidden and disabled, focus and selection,
// alerted keys, controls made and destroyed at run time.

#include <algorithm>

#include "runtime/ui/events.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window.h"

namespace rt {

using detail::ControlNode;
using detail::model;
using detail::Notices;
using detail::WindowNode;

namespace {

// Sets a property over a range of control numbers, in the window and, for the numbers it does
// not have, in the application frame's menus and toolbar.
void setRange(WindowId window, bool current, int first, int last, int p, const char* value) {
    if (last == 0) last = first;
    if (first > last) std::swap(first, last);
    Notices notices;
    std::lock_guard lock(model().mutex);
    WindowNode* w = current ? detail::topWindowOf(THREAD()) : detail::findWindow(window);
    if (!w) return;
    std::vector<int> seen;
    for (ControlNode& c : w->controls) {
        if (c.feq < first || c.feq > last) continue;
        seen.push_back(c.feq);
        detail::setValue(*w, &c, p, 0, value, notices);
    }
    if (!current) return;
    WindowNode* frame = detail::frameWindow();
    if (!frame || frame == w) return;
    for (ControlNode& c : frame->controls) {
        if (c.feq < first || c.feq > last || std::find(seen.begin(), seen.end(), c.feq) != seen.end())
            continue;
        if (detail::resolve(w, c.feq).second == &c) detail::setValue(*frame, &c, p, 0, value, notices);
    }
}

}  // namespace

void HIDE(int first, int last) { setRange({}, true, first, last, prop::Hide, "1"); }
void UNHIDE(int first, int last) { setRange({}, true, first, last, prop::Hide, ""); }
void DISABLE(int first, int last) { setRange({}, true, first, last, prop::Disable, "1"); }
void ENABLE(int first, int last) { setRange({}, true, first, last, prop::Disable, ""); }
void HIDE(WindowId window, int first, int last) { setRange(window, false, first, last, prop::Hide, "1"); }
void UNHIDE(WindowId window, int first, int last) { setRange(window, false, first, last, prop::Hide, ""); }
void DISABLE(WindowId window, int first, int last) {
    setRange(window, false, first, last, prop::Disable, "1");
}
void ENABLE(WindowId window, int first, int last) { setRange(window, false, first, last, prop::Disable, ""); }

void SELECT(int feq) {
    Notices notices;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::topWindowOf(THREAD());
    ControlNode* c = w ? w->find(feq) : nullptr;
    if (!c) return;
    if (c->kind == ControlKind::Tab) {
        if (ControlNode* sheet = w->find(c->parent)) {
            const int n = detail::ordinalOf(*w, *c);
            detail::setValue(*w, sheet, prop::Selected, 0, std::to_string(n), notices);
            if (sheet->var.bound()) sheet->var.set(std::to_string(n));
        }
        return;
    }
    detail::setValue(*w, nullptr, prop::Focus, 0, std::to_string(feq), notices);
}

void SELECT(int feq, long position, long endPosition) {
    const WindowId window = detail::currentWindow();
    const long kind = getProp(window, feq, prop::Kind).num();
    if (kind == static_cast<long>(ControlKind::Text) || kind == static_cast<long>(ControlKind::Entry)) {
        setProp(window, feq, prop::SelStart, position);
        setProp(window, feq, prop::SelEnd, endPosition ? endPosition : position);
    } else {
        setProp(window, feq, prop::Selected, position);
    }
    SELECT(feq);
}

int FOCUS() { return static_cast<int>(getProp(0, prop::Focus).num()); }

long CHOICE(int feq) { return getProp(feq, prop::Selected).num(); }
long CHOICE() { return CHOICE(FIELD()); }

void ALERT(int keycode) {
    Notices notices;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::topWindowOf(THREAD());
    if (!w) return;
    int n = 1;
    while (w->props.count({prop::Alert, n})) {
        if (toLong(w->props[{prop::Alert, n}]) == keycode) return;
        ++n;
    }
    detail::setValue(*w, nullptr, prop::Alert, n, std::to_string(keycode), notices);
}

int CREATE(int feq, ControlKind kind, int parent) {
    Notices notices;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::topWindowOf(THREAD());
    if (!w) return 0;
    if (feq == 0) {
        for (const ControlNode& c : w->controls)
            if (c.feq < detail::kFirstAutoFeq) feq = std::max(feq, c.feq);
        ++feq;
    } else if (w->find(feq)) {
        return 0;
    }
    ControlNode c;
    c.feq = feq;
    c.kind = kind;
    c.parent = parent;
    c.props.emplace(detail::PropKey{prop::Hide, 0}, std::string(1, '1'));
    w->controls.push_back(std::move(c));
    notices.created(w->id, feq);
    return feq;
}

void DESTROY(int feq) {
    Notices notices;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::topWindowOf(THREAD());
    if (!w) return;
    // What the control contains goes with it.
    std::vector<int> doomed{feq};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (const ControlNode& c : w->controls)
            if (c.parent == doomed[i]) doomed.push_back(c.feq);
    for (int d : doomed) {
        auto it = std::find_if(w->controls.begin(), w->controls.end(),
                               [&](const ControlNode& c) { return c.feq == d; });
        if (it == w->controls.end()) continue;
        w->controls.erase(it);
        notices.destroyed(w->id, d);
    }
    if (toLong(detail::getValue(*w, nullptr, prop::Focus, 0)) == feq)
        detail::setValue(*w, nullptr, prop::Focus, 0, "", notices);
}

void USE(int feq, UseVar var) {
    const WindowId window = detail::currentWindow();
    {
        std::lock_guard lock(model().mutex);
        WindowNode* w = detail::findWindow(window);
        ControlNode* c = w ? w->find(feq) : nullptr;
        if (!c) return;
        c->var = var;
    }
    detail::displayControl(window, feq);
}

}  // namespace rt
