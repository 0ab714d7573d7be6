// The views of the open windows, and what belongs to the program as a whole: the cursor, tool
// tips, the default window icon, the printer and the help window.

#include "runtime/qt/gui.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QTextBrowser>

#include "runtime/qt/convert.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

// Keeps one WindowView for each open window in step with the model. Batches of notices enter at
// apply, which makes, removes and updates views, settles the touched ones and then fits the active
// child's menus into the frame's bar. Changes of kSystem go to systemChanged instead, which the
// constructor also calls so that tips and cursor are right before the first notice. The lookups
// serve both directions, and userActivated reports the user's choice of window back to the model.
Gui::Gui() : receiver_(std::make_unique<QObject>()) {
    QApplication::setWindowIcon(QIcon(logo(32)));
    systemChanged(prop::Tips);
    systemChanged(prop::Cursor);
}

Gui::~Gui() {
    // The latest first (child windows before their frame), each out of the map before it goes.
    while (!views_.empty()) auto node = views_.extract(std::prev(views_.end()));
    // The help window has no parent widget to delete it. If it is already gone, the QPointer is
    // null and this does nothing.
    delete help_;
    if (cursorSet_) QApplication::restoreOverrideCursor();
}

void Gui::apply(const std::vector<Notice>& notices) {
    std::set<int> touched;
    for (const Notice& n : notices) {
        const int key = static_cast<int>(n.window);
        switch (n.what) {
            case Notice::What::Opened:
                // A window closed again before the Qt thread heard of it has no snapshot.
                if (!views_.count(key))
                    if (auto snapshot = windowSnapshot(n.window))
                        views_[key] = std::make_unique<WindowView>(*this, *snapshot);
                break;
            case Notice::What::Closed: {
                // Out of the map before it goes: its destructor looks for the frame.
                auto node = views_.extract(key);
                break;
            }
            case Notice::What::Created:
                // Notices can outlast their window; without a view they are dropped.
                if (WindowView* v = view(n.window)) v->controlCreated(n.feq);
                break;
            case Notice::What::Destroyed:
                if (WindowView* v = view(n.window)) v->controlDestroyed(n.feq);
                break;
            case Notice::What::Changed:
                if (n.window == kSystem) {
                    systemChanged(n.prop);
                } else if (WindowView* v = view(n.window)) {
                    v->propertyChanged(n.feq, n.prop, n.index);
                }
                break;
        }
        touched.insert(key);
    }
    // Settled once per batch, after all its notices. Views are looked up again by key, since one
    // touched early in the batch may have been closed later in it.
    for (int key : touched)
        if (WindowView* v = view(WindowId{key})) v->settle();
    mergeChildMenus();
}

void Gui::mergeChildMenus() {
    WindowView* f = frame();
    QMenuBar* bar = f ? f->menuBar() : nullptr;
    // Starts from the child merged last time, so that activating a window that is neither child
    // nor frame keeps its menus. If that child has closed, this is null and its menus go.
    WindowView* child = view(merged_);
    for (auto& [id, v] : views_) {
        if (!getProp(v->id(), 0, prop::Active).on()) continue;
        if (v->kind() == WindowKind::Child) child = v.get();
        if (v->kind() == WindowKind::Application) child = nullptr;
    }
    std::vector<QPointer<QAction>> wanted;
    if (bar && child && child->mergesMenus() && child->menuBar())
        for (QAction* a : child->menuBar()->actions()) wanted.emplace_back(a);
    merged_ = child ? child->id() : WindowId{};
    // Leaves the bar alone when nothing changed. An action deleted meanwhile has become null in
    // mergedMenus_, while wanted holds live ones, so the lists differ and the bar is brought up to
    // date.
    if (wanted == mergedMenus_) return;
    for (const QPointer<QAction>& a : mergedMenus_)
        if (a && bar) bar->removeAction(a);
    // The bar needs no test here: wanted has entries only when there is a bar.
    for (const QPointer<QAction>& a : wanted) bar->addAction(a);
    mergedMenus_ = std::move(wanted);
}

WindowView* Gui::view(WindowId id) {
    auto it = views_.find(static_cast<int>(id));
    return it == views_.end() ? nullptr : it->second.get();
}

WindowView* Gui::frame() {
    for (auto& [id, v] : views_)
        if (v->kind() == WindowKind::Application) return v.get();
    return nullptr;
}

WindowView* Gui::viewOf(QMdiSubWindow* sub) {
    // Views outside the MDI area have a null sub(), so a null argument must not be compared or it
    // would match one of them.
    for (auto& [id, v] : views_)
        if (sub && v->sub() == sub) return v.get();
    return nullptr;
}

std::vector<WindowView*> Gui::views() {
    std::vector<WindowView*> out;
    for (auto& [id, v] : views_) out.push_back(v.get());
    return out;
}

// Falls back to the frame when the owner has no view or is not visible. window() then climbs from
// an MDI subwindow to the top-level window around it.
QWidget* Gui::dialogParent(WindowId owner) {
    WindowView* v = view(owner);
    if (!v || !v->outer() || !v->outer()->isVisible()) v = frame();
    return v && v->outer() ? v->outer()->window() : nullptr;
}

WindowView* Gui::statusView(WindowView& from) {
    if (from.hasStatusBar()) return &from;
    WindowView* f = frame();
    return f && f->hasStatusBar() ? f : nullptr;
}

void Gui::userActivated(WindowView& v) {
    WindowView* target = &v;
    // The frame is active whenever one of its child windows is: the child is what the user sees.
    if (v.kind() == WindowKind::Application && v.mdi())
        if (WindowView* child = viewOf(v.mdi()->activeSubWindow())) target = child;
    // The model may have caused this activation itself; a window it already holds active is not
    // reported back.
    if (getProp(target->id(), 0, prop::Active).on()) return;
    input::activate(target->id());
}

QPrinter& Gui::printer() {
    // Made on first use and kept, so later callers get the same printer with the settings made on
    // it.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void Gui::systemChanged(int p) {
    switch (p) {
        case prop::Tips:
            tips_ = getProp(kSystem, 0, prop::Tips).on();
            break;
        case prop::Cursor: {
            const std::string name = getProp(kSystem, 0, prop::Cursor).text();
            // Qt stacks override cursors. Taking ours off before setting another keeps at most one
            // on the stack, which is what the destructor removes.
            if (cursorSet_) QApplication::restoreOverrideCursor();
            // Cleared before the lookup, so that an empty or unknown name leaves no override
            // behind.
            cursorSet_ = false;
            if (auto c = name.empty() ? std::nullopt : cursorFor(name)) {
                QApplication::setOverrideCursor(*c);
                cursorSet_ = true;
            }
            break;
        }
        case prop::Icon: {
            const std::string name = getProp(kSystem, 0, prop::Icon).text();
            const QIcon icon = name.empty() ? QIcon() : iconFor(name);
            QApplication::setWindowIcon(icon.isNull() ? QIcon(logo(32)) : icon);
            break;
        }
        default:
            break;
    }
}

}  // namespace rt::qt::detail
