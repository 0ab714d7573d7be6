// The menu bar, the toolbar and the status bar. Menus and items are actions; toolbar controls
// lie on a strip at positions inside the toolbar; the status bar's zones have their widths in
// dialog units (-1: what is left) and the first shows the message of what the mouse is over.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

// Builds the bars around a window's client area and keeps their texts, window list and zones in
// step with the model. The bars are made on first need and then reused: a menu or item goes into
// its parent menu or else onto the menu bar, and toolbar controls later land on the strip made
// here. User actions go back through input::press, and hovering borrows the first status zone
// until restoreStatus gives it back. Handlers carry the feq rather than the ControlView, which may
// be gone by the time they fire.
void WindowView::addBarControl(ControlView& c) {
    auto* layout = static_cast<QVBoxLayout*>(view_->layout());
    ControlView* container = control(c.parent);
    QMenu* parentMenu = container ? container->menu.data() : nullptr;
    const int feq = c.feq;
    switch (c.kind) {
        case ControlKind::Menubar:
            if (!menuBar_) {
                menuBar_ = new QMenuBar(view_);
                // A merging child's bar is never shown: its menus go to the frame's (Gui).
                if (mergesMenus()) {
                    menuBar_->hide();
                } else {
                    layout->setMenuBar(menuBar_);
                }
            }
            c.widget = menuBar_;
            return;
        case ControlKind::Menu: {
            auto* menu = new QMenu(view_);
            if (parentMenu) {
                parentMenu->addMenu(menu);
            } else if (menuBar_) {
                menuBar_->addMenu(menu);
            }
            c.menu = menu;
            // The window list is built as the menu opens, so it matches the windows visible at
            // that moment.
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, feq] {
                if (ControlView* cv = control(feq)) fillWindowList(*cv);
            });
            QObject::connect(menu, &QMenu::aboutToHide, this, [this] {
                if (WindowView* s = gui_.statusView(*this)) s->restoreStatus();
            });
            return;
        }
        case ControlKind::Item:
        case ControlKind::Separator: {
            auto* action = new QAction(parentMenu ? static_cast<QObject*>(parentMenu) : view_.data());
            action->setSeparator(c.kind == ControlKind::Separator);
            if (parentMenu) {
                parentMenu->addAction(action);
            } else if (menuBar_) {
                menuBar_->addAction(action);
            }
            c.action = action;
            if (c.kind == ControlKind::Separator) return;
            QObject::connect(action, &QAction::triggered, this, [this, feq] {
                if (mirroring()) return;
                // Choosing an item need not take the focus from the entry being edited, so edits
                // are committed before the press is sent.
                commitEdits();
                input::press(id_, feq);
            });
            QObject::connect(action, &QAction::hovered, this, [this, feq] {
                const std::string msg = getProp(id_, feq, prop::Msg).text();
                if (WindowView* s = gui_.statusView(*this)) {
                    // An item without a message puts the normal text back; otherwise the message
                    // of the item hovered before it would stay.
                    if (msg.empty()) {
                        s->restoreStatus();
                    } else {
                        s->showStatusMessage(toQt(msg));
                    }
                }
            });
            return;
        }
        case ControlKind::Toolbar:
            if (!toolBar_) {
                toolBar_ = new QToolBar(view_);
                toolBar_->setMovable(false);
                toolBar_->setFloatable(false);
                toolStrip_ = new QWidget;
                // The width may stretch with the toolbar, while the height is set by placeControl
                // from the toolbar's own Height.
                toolStrip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                toolBar_->addWidget(toolStrip_);
                layout->insertWidget(0, toolBar_);
            }
            c.widget = toolBar_;
            return;
        default:
            return;
    }
}

// True when a child window's menus belong in the frame's bar. The frame must exist, hold an MDI
// area and have a menu bar itself; failing that, the child shows its own bar.
bool WindowView::mergesMenus() const {
    if (kind_ != WindowKind::Child) return false;
    WindowView* frame = gui_.frame();
    return frame && frame != this && frame->mdi() && frame->menuBar();
}

void WindowView::applyBarText(ControlView& c) {
    const QString text = toQt(getProp(id_, c.feq, prop::Text).text());
    if (c.menu) c.menu->setTitle(text);
    if (c.action && !c.action->isSeparator()) c.action->setText(text);
}

// Throws away the entries of the last opening, then adds one per visible child window if the
// menu's Std asks for the list. The menu's own items are untouched, since only what is kept in
// windowList is deleted.
void WindowView::fillWindowList(ControlView& menu) {
    for (auto& a : menu.windowList) delete a;
    menu.windowList.clear();
    if (!menu.menu || getProp(id_, menu.feq, prop::Std).num() != stdaction::WindowList) return;
    std::vector<WindowView*> windows;
    for (WindowView* v : gui_.views())
        if (v->kind() == WindowKind::Child && v->outer() && v->outer()->isVisible()) windows.push_back(v);
    if (windows.empty()) return;
    // The separator goes into windowList too, so it is removed with the entries. A menu with no
    // items of its own gets none.
    if (!menu.menu->actions().isEmpty()) menu.windowList.push_back(menu.menu->addSeparator());
    int n = 0;
    for (WindowView* v : windows) {
        // The title is filled in last, so a "%1" inside it is not taken for a place to fill. The
        // first window titled Orders gives "&1 Orders".
        QAction* a = menu.menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(v->view()->windowTitle()));
        a->setCheckable(true);
        a->setChecked(getProp(v->id(), 0, prop::Active).on());
        // The id is captured, not the view, which may be closed before the entry is chosen.
        const WindowId target = v->id();
        QObject::connect(a, &QAction::triggered, this, [target] { input::activate(target); });
        menu.windowList.push_back(a);
    }
}

// Reads widths from index 1 up to the first empty one, then replaces all zones. Widths 40, -1 give
// a fixed label of 40 units and one that stretches over the rest.
void WindowView::buildStatusBar() {
    std::vector<int> widths;
    for (int n = 1;; ++n) {
        const PropValue w = getProp(id_, 0, prop::StatusWidth, n);
        if (w.empty()) break;
        widths.push_back(static_cast<int>(w.num()));
    }
    if (widths.empty() && !statusBar_) return;
    if (!statusBar_) {
        statusBar_ = new QStatusBar(view_);
        static_cast<QVBoxLayout*>(view_->layout())->addWidget(statusBar_);
    }
    for (auto& z : zones_) delete z;
    zones_.clear();
    // The held message went with the old first zone. Left set, the flag would make applyStatusText
    // skip the new one and leave it blank.
    statusHeld_ = false;
    for (int w : widths) {
        auto* zone = new QLabel(statusBar_);
        zone->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        zone->setTextFormat(Qt::PlainText);
        if (w < 0) {
            statusBar_->addWidget(zone, 1);
        } else {
            zone->setFixedWidth(units_.x(w));
            statusBar_->addWidget(zone);
        }
        zones_.push_back(zone);
    }
    // Reached with no zones when a bar exists but its widths were removed; the bar is then hidden,
    // not deleted.
    statusBar_->setVisible(!zones_.empty());
    for (int n = 1; n <= static_cast<int>(zones_.size()); ++n) applyStatusText(n);
}

// Zones count from 1, and index 0 stands for zone 1: the first zone shows its own text, or the
// text at index 0 when its own is empty. Numbers outside the present zones are ignored.
void WindowView::applyStatusText(int zone) {
    if (zone == 0) zone = 1;
    if (zone < 1 || zone > static_cast<int>(zones_.size()) || !zones_[zone - 1]) return;
    // While a hover message is held in the first zone, a model change must not overwrite it.
    if (zone == 1 && statusHeld_) return;
    std::string text = getProp(id_, 0, prop::StatusText, zone).text();
    if (zone == 1 && text.empty()) text = getProp(id_, 0, prop::StatusText, 0).text();
    zones_[zone - 1]->setText(toQt(text));
}

}  // namespace rt::qt::detail
