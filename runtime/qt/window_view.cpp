// A model window as a Qt window: its frame, size, font, title and flags, its activation, and
// the events of its widgets, which become the user's doing through runtime/ui/input.h.

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include "runtime/core/keys.h"
#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/qt/keys.h"
#include "runtime/qt/list_model.h"
#include "runtime/ui/events.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

namespace {

// The area the controls lie in. It asks for the size the model gives the window, so that the
// window around it (menu bar, toolbar, status bar, frame) grows by what those take.
class ClientArea final : public QWidget {
  public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return minimum_; }
    // updateGeometry tells the enclosing layout that the hints changed; without it the layout
    // could go on using the sizes it has cached.
    void setHint(QSize hint, QSize minimum) {
        hint_ = hint;
        minimum_ = minimum;
        updateGeometry();
    }

  private:
    QSize hint_{320, 200};
    QSize minimum_{0, 0};
};

// The window's own properties are kept under control number 0.
long windowNum(WindowId id, int p) { return getProp(id, 0, p).num(); }

}  // namespace

// Mirroring covers the whole build, so that the signals and events raised by creating, sizing and
// showing widgets are not reported back to the model as the user's doing.
WindowView::WindowView(Gui& gui, const WindowSnapshot& snapshot)
    : gui_(gui), id_(snapshot.id), kind_(snapshot.kind) {
    Mirroring m(*this);
    build(snapshot);
}

WindowView::~WindowView() {
    // From here on eventFilter lets a Close event through instead of turning it into a request to
    // the model.
    closing_ = true;
    QWidget* w = outer();
    if (!w) return;
    // The model chose the window to activate next; the MDI area must not choose another.
    if (WindowView* frame = gui_.frame(); frame && sub_ && frame != this) {
        // Hiding a subwindow can make the MDI area activate another one. The frame's handler for
        // that signal checks the frame's own mirroring(), so the guard is taken on the frame and
        // not on this window.
        Mirroring m(*frame);
        w->hide();
    } else {
        w->hide();
    }
    // Later: the window may be closed from inside one of its own widgets' event handlers.
    w->deleteLater();
}

// The widget that carries the title bar and frame: the MDI subwindow for a child in the frame,
// else the view itself. Position, size, state and closing all go through it.
QWidget* WindowView::outer() const { return sub_ ? static_cast<QWidget*>(sub_) : view_.data(); }

ControlView* WindowView::control(int feq) {
    for (auto& c : controls_)
        if (c->feq == feq) return c.get();
    return nullptr;
}

// Goes from widget to feq to control; a widget that is not registered gives nullptr.
ControlView* WindowView::controlOf(QObject* object) {
    auto it = feqOf_.find(object);
    return it == feqOf_.end() ? nullptr : control(it.value());
}

// Builds the widgets in the order their data needs: the font, the controls, the window's
// properties, then the MDI subwindow, and last size, place, visibility, focus and activation.
void WindowView::build(const WindowSnapshot& s) {
    WindowView* frame = kind_ == WindowKind::Child ? gui_.frame() : nullptr;
    // A child window without a frame, or with a frame that has no MDI area, becomes a top-level
    // window, as sub_ then stays null.
    if (frame && !frame->mdi()) frame = nullptr;
    view_ = new QWidget(nullptr, Qt::Window);
    view_->setObjectName(QStringLiteral("window%1").arg(static_cast<int>(id_)));
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* client = new ClientArea(view_);
    client_ = client;
    layout->addWidget(client, 1);
    if (kind_ == WindowKind::Application) {
        mdi_ = new QMdiArea(client);
        mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* l = new QVBoxLayout(client);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(mdi_);
        QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            // Qt sends a null subwindow when none is active any more; that is no choice of the
            // user's.
            if (mirroring() || !sub) return;
            if (WindowView* v = gui_.viewOf(sub)) gui_.userActivated(*v);
        });
    }
    client_->setAcceptDrops(true);
    client_->setAutoFillBackground(true);
    view_->installEventFilter(this);
    client_->installEventFilter(this);

    // Comes first because it sets units_, which turns the model's sizes and positions into pixels.
    applyWindowFont();
    // Two passes, so that each control already exists when the first one is refreshed and can be
    // found by its feq.
    for (const ControlSnapshot& c : s.controls) addControl(c.feq, c.kind, c.parent);
    for (auto& c : controls_) refreshControl(*c);
    // Color stands for FontColor too, as both share one case in applyWindowProp.
    for (int p : {prop::Text, prop::Icon, prop::Color, prop::Cursor}) applyWindowProp(p, 0);
    buildStatusBar();
    applyStates();

    if (frame) {
        sub_ = frame->mdi()->addSubWindow(view_);
        // From now on outer() is the subwindow, so its close, move and state events must reach
        // eventFilter; the filter on view_ does not see them.
        sub_->installEventFilter(this);
    }
    // The order matters: centring needs the final size, focus is set after the window has been
    // shown or hidden, and activate() does nothing for a window that is not visible.
    applyWindowFlags();
    applyClientSize();
    placeWindow();
    applyWindowProp(prop::Hide, 0);
    applyWindowProp(prop::Focus, 0);
    if (getProp(id_, 0, prop::Active).on()) activate();
}

void WindowView::applyWindowFlags() {
    const bool system = windowNum(id_, prop::System) || kind_ == WindowKind::Application;
    // CustomizeWindowHint turns off the default decorations, so the title bar has just the buttons
    // that are added here.
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (system) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
    if (windowNum(id_, prop::MaxBox) || kind_ == WindowKind::Application) f |= Qt::WindowMaximizeButtonHint;
    if (windowNum(id_, prop::Topmost)) f |= Qt::WindowStaysOnTopHint;
    if (sub_) {
        // Window and SubWindow are both window types held in the same bits, so the first has to be
        // cleared before the second is set.
        f &= ~(Qt::Window | Qt::WindowStaysOnTopHint);
        sub_->setWindowFlags(f | Qt::SubWindow);
    } else if (view_) {
        // setWindowFlags hides a visible window, so its visibility is noted beforehand and
        // restored afterwards.
        const bool visible = view_->isVisible();
        view_->setWindowModality(windowNum(id_, prop::Modal) ? Qt::ApplicationModal : Qt::NonModal);
        view_->setWindowFlags(f);
        if (visible) view_->show();
    }
}

// Dialog units are derived from the font, so a new font means that the controls, the list columns
// and the window itself all have to be measured again.
void WindowView::applyWindowFont() {
    if (!view_) return;
    const QFont f = toFont(QApplication::font(), getProp(id_, 0, prop::FontName).text(),
                           windowNum(id_, prop::FontSize), windowNum(id_, prop::FontStyle));
    view_->setFont(f);
    units_ = DialogUnits(f);
    for (auto& c : controls_) {
        placeControl(*c);
        if (c->model) applyColumns(*c);
    }
    applyClientSize();
}

// Sizes the client area and lets the outer widget follow from its size hint, which adds the bars
// and the frame. A width or height of zero or less counts as unset and becomes 200 or 100 units.
void WindowView::applyClientSize() {
    auto* client = static_cast<ClientArea*>(client_.data());
    if (!client) return;
    int w = static_cast<int>(windowNum(id_, prop::Width));
    int h = static_cast<int>(windowNum(id_, prop::Height));
    if (w <= 0) w = 200;
    if (h <= 0) h = 100;
    const bool resizable = windowNum(id_, prop::Resize) || kind_ == WindowKind::Application;
    const QSize size(units_.x(w), units_.y(h));
    // A window that cannot be resized has its own size as its minimum.
    const QSize minimum = resizable ? QSize(units_.x(static_cast<int>(windowNum(id_, prop::MinWidth))),
                                            units_.y(static_cast<int>(windowNum(id_, prop::MinHeight))))
                                    : size;
    // userResized compares the client area with this size, so the resize made below is not taken
    // for one by the user.
    requestedClient_ = size;
    client->setHint(size, minimum);
    QWidget* o = outer();
    if (!o) return;
    // Layouts normally take up a new hint later, from the event loop. Activating them now makes
    // the sizeHint() read below the new one; the inner layout goes first because the outer one
    // builds on it.
    if (view_->layout()) view_->layout()->activate();
    if (sub_ && sub_->layout()) sub_->layout()->activate();
    // An earlier call may have fixed the size, and those limits would clamp the resize below.
    o->setMinimumSize(0, 0);
    o->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A maximized window keeps the size it has; the new hint is already stored.
    if (o->isMaximized()) return;
    o->resize(o->sizeHint());
    if (!resizable) o->setFixedSize(o->sizeHint());
}

// What a top-level window's position counts from: the frame for the program's other windows,
// else the screen.
QRect WindowView::placementArea() const {
    // The frame itself, and any window when there is no frame, falls through to the screen's area
    // without taskbars and the like. With no screen the rectangle is empty.
    WindowView* frame = gui_.frame();
    if (frame && frame != this && frame->view()) return frame->view()->window()->geometry();
    if (QScreen* screen = QApplication::primaryScreen()) return screen->availableGeometry();
    return {};
}

// Subwindows are placed relative to the MDI area, top-level windows relative to placementArea().
// userMoved does the reverse sum, so the two must keep the same origin.
void WindowView::placeWindow() {
    QWidget* o = outer();
    if (!o) return;
    const int x = static_cast<int>(windowNum(id_, prop::Xpos));
    const int y = static_cast<int>(windowNum(id_, prop::Ypos));
    if (sub_) {
        sub_->move(units_.x(x), units_.y(y));
        return;
    }
    // A window without a position is centred, over the frame when there is one.
    const QRect area = placementArea();
    // Position 0, 0 means "no position" for a top-level window, while a subwindow at 0, 0 goes to
    // the area's corner.
    if (x || y) {
        o->move(area.topLeft() + QPoint(units_.x(x), units_.y(y)));
    } else {
        // frameSize() includes the title bar and borders, so the window is centred as the user
        // sees it.
        QRect r(QPoint(0, 0), o->frameSize());
        r.moveCenter(area.center());
        o->move(r.topLeft());
    }
}

// Brings one property of the window from the model to Qt. The value is read from the model here,
// so callers pass just the property's number; `index` matters for StatusText alone.
void WindowView::applyWindowProp(int p, int index) {
    if (!view_) return;
    switch (p) {
        case prop::Text: {
            const QString title = toQt(getProp(id_, 0, prop::Text).text());
            view_->setWindowTitle(title);
            if (sub_) sub_->setWindowTitle(title);
            break;
        }
        case prop::Xpos:
        case prop::Ypos:
            placeWindow();
            break;
        case prop::Width:
        case prop::Height:
        case prop::MinWidth:
        case prop::MinHeight:
        case prop::Resize:
            applyClientSize();
            break;
        case prop::FontName:
        case prop::FontSize:
        case prop::FontStyle:
            applyWindowFont();
            [[fallthrough]];
        case prop::FontColor:
        case prop::Color: {
            // The colours go on the client area's palette, and an unset colour is taken from the
            // view's, which is left unchanged. Clearing a colour in the model thus brings the
            // default back.
            QPalette pal = client_->palette();
            const QPalette base = view_->palette();
            const auto bg = toColor(getProp(id_, 0, prop::Color));
            pal.setColor(QPalette::Window, bg.value_or(base.color(QPalette::Window)));
            const auto fg = toColor(getProp(id_, 0, prop::FontColor));
            pal.setColor(QPalette::WindowText, fg.value_or(base.color(QPalette::WindowText)));
            client_->setPalette(pal);
            // The MDI area covers the client area and paints its own background, so it needs the
            // colour separately.
            if (mdi_) mdi_->setBackground(bg ? QBrush(*bg) : QBrush(base.color(QPalette::Dark)));
            break;
        }
        case prop::Icon: {
            const std::string name = getProp(id_, 0, prop::Icon).text();
            const QIcon icon = name.empty() ? QIcon() : iconFor(name);
            // A name that gives no icon falls back to the application's, as an empty name does.
            view_->setWindowIcon(icon.isNull() ? QApplication::windowIcon() : icon);
            if (sub_) sub_->setWindowIcon(view_->windowIcon());
            break;
        }
        case prop::Hide: {
            QWidget* o = outer();
            if (windowNum(id_, prop::Hide)) {
                o->hide();
                break;
            }
            // When both are set, Maximize wins over Iconize.
            if (windowNum(id_, prop::Maximize)) {
                o->showMaximized();
            } else if (windowNum(id_, prop::Iconize)) {
                o->showMinimized();
            } else {
                o->show();
            }
            // A plain window stays above the frame it belongs to.
            WindowView* frame = gui_.frame();
            // Done after showing, because a widget has no windowHandle() until its native window
            // has been created.
            if (!sub_ && frame && frame != this && frame->view() && view_->windowHandle() &&
                frame->view()->window()->windowHandle())
                view_->windowHandle()->setTransientParent(frame->view()->window()->windowHandle());
            break;
        }
        case prop::Maximize:
        case prop::Iconize:
            // Qt's show functions would make a hidden window visible, so a state set meanwhile
            // waits until the Hide case reads it.
            if (!windowNum(id_, prop::Hide)) {
                QWidget* o = outer();
                if (windowNum(id_, prop::Maximize)) {
                    o->showMaximized();
                } else if (windowNum(id_, prop::Iconize)) {
                    o->showMinimized();
                } else {
                    o->showNormal();
                }
            }
            break;
        case prop::System:
        case prop::MaxBox:
        case prop::Topmost:
        case prop::Modal:
            applyWindowFlags();
            break;
        case prop::StatusWidth:
            buildStatusBar();
            break;
        case prop::StatusText:
            applyStatusText(index);
            break;
        case prop::Focus:
            // OtherFocusReason marks the focus as set by the program; the FocusIn case of
            // eventFilter does not report it.
            if (ControlView* c = control(static_cast<int>(windowNum(id_, prop::Focus)));
                c && c->widget && !c->inBar)
                c->widget->setFocus(Qt::OtherFocusReason);
            break;
        case prop::Active:
            if (windowNum(id_, prop::Active)) activate();
            break;
        case prop::Cursor: {
            const auto cursor = cursorFor(getProp(id_, 0, prop::Cursor).text());
            if (cursor) {
                client_->setCursor(*cursor);
            } else {
                client_->unsetCursor();
            }
            break;
        }
        default:
            break;
    }
}

// Does nothing while the window is hidden, so it must be shown first. A subwindow is made current
// in the MDI area and the frame is then activated around it, as a subwindow cannot be active on
// the desktop by itself.
void WindowView::activate() {
    QWidget* o = outer();
    if (!o || !o->isVisible()) return;
    if (sub_) {
        WindowView* frame = gui_.frame();
        if (frame && frame->mdi()) {
            // setActiveSubWindow emits subWindowActivated, which the frame would otherwise report
            // as the user's choice.
            Mirroring m(*frame);
            frame->mdi()->setActiveSubWindow(sub_);
            frame->view()->window()->activateWindow();
        }
        return;
    }
    view_->raise();
    view_->activateWindow();
}

// Reports a size that differs from the last one known. The second check is made in dialog units,
// so a drag by a pixel or two that rounds to the model's size is not sent.
void WindowView::userResized() {
    if (mirroring() || !client_ || client_->size() == requestedClient_) return;
    requestedClient_ = client_->size();
    const int w = units_.unitsX(client_->width());
    const int h = units_.unitsY(client_->height());
    if (w != windowNum(id_, prop::Width) || h != windowNum(id_, prop::Height)) input::resize(id_, w, h);
}

void WindowView::userMoved() {
    QWidget* o = outer();
    // While maximized or minimized the position is not the one the model keeps, so it must not
    // overwrite Xpos and Ypos.
    if (mirroring() || !o || o->isMaximized() || o->isMinimized()) return;
    const QPoint at = sub_ ? o->pos() : o->pos() - placementArea().topLeft();
    const int x = units_.unitsX(at.x());
    const int y = units_.unitsY(at.y());
    if (x != windowNum(id_, prop::Xpos) || y != windowNum(id_, prop::Ypos)) input::move(id_, x, y);
}

void WindowView::userChangedState() {
    QWidget* o = outer();
    if (mirroring() || !o) return;
    // Minimized is tested first, since Qt can hold a window both minimized and maximized: it
    // remembers what to restore to.
    const input::WindowState state = o->isMinimized()   ? input::WindowState::Minimized
                                     : o->isMaximized() ? input::WindowState::Maximized
                                                        : input::WindowState::Normal;
    const bool maximized = windowNum(id_, prop::Maximize) != 0;
    const bool minimized = windowNum(id_, prop::Iconize) != 0;
    // Nothing is sent when the model already agrees, as after a state change that came from the
    // model.
    if (maximized == (state == input::WindowState::Maximized) &&
        minimized == (state == input::WindowState::Minimized))
        return;
    input::setState(id_, state);
}

// Alerts are numbered from 1 and the first empty one ends the list, so an alert behind a gap is
// not found. A control's key also counts when the window as a whole has the alert.
bool WindowView::alerted(int feq, int keycode) const {
    const auto alerts = [&](int f) {
        for (int n = 1;; ++n) {
            const PropValue v = getProp(id_, f, prop::Alert, n);
            if (v.empty()) return false;
            if (v.num() == keycode) return true;
        }
    };
    return (feq && alerts(feq)) || alerts(0);
}

// Returns true when the key is used up and the widget must not see it. The order sets the
// priority: F1 and alerted keys, then Esc, then the list's own keys, then Enter by kind of
// control. A null `c` means that the window itself got the key.
bool WindowView::keyPressed(ControlView* c, QKeyEvent* e) {
    const int code = keyCode(e->key(), e->modifiers());
    if (!code) return false;
    const int feq = c ? c->feq : 0;
    if (code == key::kF1 || alerted(feq, code)) {
        // What was typed reaches the model before the key does, so the code that handles the key
        // finds the new value.
        commitEdits();
        return input::pressKey(id_, feq, code);
    }
    // Esc is the close request; what was typed and not accepted is given up with the window.
    if (code == key::kEsc) return input::pressKey(id_, feq, code);
    if (!c) return false;
    if (c->kind == ControlKind::List && c->model) return listKey(*c, e, code);
    if (code != key::kEnter) return false;
    switch (c->kind) {
        case ControlKind::Entry:
        case ControlKind::Spin:
        case ControlKind::Combo:
            // The edit is accepted first, then Enter is passed on.
            commit(*c);
            return input::pressKey(id_, feq, key::kEnter);
        case ControlKind::Button:
            return !c->inBar && input::press(id_, feq);
        case ControlKind::Text:
            return false;  // a new line
        default:
            return input::pressKey(id_, feq, key::kEnter);
    }
}

// Handles alerted mouse buttons alone; `c` must not be null. A left press still returns false
// after it has been reported, so that the widget gets its normal click; the other codes end here.
bool WindowView::mousePressed(ControlView* c, QMouseEvent* e, bool doubleClick) {
    const int code = mouseCode(e->button(), doubleClick);
    if (!code || !alerted(c->feq, code)) return false;
    // A menu asked for with the right button is about the row under the mouse.
    if (auto* tree = qobject_cast<QTreeView*>(c->widget); tree && code == key::kMouseRight)
        userChoseRow(*c, tree->indexAt(e->position().toPoint()).row() + 1);
    commitEdits();
    input::pressKey(id_, c->feq, code);
    return code != key::kMouseLeft;
}

// Just the widget with the focus is committed. When the focus is in another window, controlOf
// finds nothing here and nothing happens.
void WindowView::commitEdits() {
    if (ControlView* c = controlOf(QApplication::focusWidget())) commit(*c);
}

// Sees the events of the view, the client area, the subwindow and the controls before they do.
// Returning true stops the event; a `break` lets it go on to the widget.
bool WindowView::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::Close:
            if (watched == outer() && !closing_) {
                // The close button is just a request: Qt's own closing is refused and the model is
                // asked instead. The edit is committed first so that it is not lost.
                e->ignore();
                commitEdits();
                input::closeBox(id_);
                return true;
            }
            break;
        case QEvent::Move:
            if (watched == outer()) userMoved();
            break;
        case QEvent::WindowStateChange:
            if (watched == outer()) userChangedState();
            break;
        case QEvent::WindowActivate:
            // Subwindows report their activation through the MDI area's signal instead, so they
            // are left out here.
            if (watched == view_ && !sub_ && !mirroring()) gui_.userActivated(*this);
            break;
        case QEvent::Resize:
            if (watched == client_) {
                userResized();
            } else if (ControlView* c = controlOf(watched); c && c->kind == ControlKind::List && c->model) {
                reportVisibleRows(*c);
            }
            break;
        case QEvent::KeyPress: {
            ControlView* c = controlOf(watched);
            // Keys on the view itself count as the window's; other widgets that are not controls
            // are passed over.
            if (!c && watched != view_) break;
            if (keyPressed(c, static_cast<QKeyEvent*>(e))) return true;
            break;
        }
        case QEvent::FocusIn: {
            ControlView* c = controlOf(watched);
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            // Focus also moves when the program sets it or a window is activated; just the mouse,
            // Tab, Shift+Tab and shortcuts count as the user's choice.
            const bool user = why == Qt::MouseFocusReason || why == Qt::TabFocusReason ||
                              why == Qt::BacktabFocusReason || why == Qt::ShortcutFocusReason;
            if (c && user && !mirroring() && !c->inBar) input::focus(id_, c->feq);
            break;
        }
        case QEvent::FocusOut:
            // The text box keeps its typing in the widget until the focus leaves it, and then
            // hands it over.
            if (ControlView* c = controlOf(watched); c && c->kind == ControlKind::Text) commitTextBox(*c);
            break;
        case QEvent::Enter:
            if (ControlView* c = controlOf(watched)) {
                // The message may appear in another window's status bar, as statusView picks the
                // window that shows it.
                const std::string msg = getProp(id_, c->feq, prop::Msg).text();
                if (!msg.empty())
                    if (WindowView* s = gui_.statusView(*this)) s->showStatusMessage(toQt(msg));
            }
            break;
        case QEvent::Leave:
            if (controlOf(watched))
                if (WindowView* s = gui_.statusView(*this)) s->restoreStatus();
            break;
        case QEvent::ToolTip:
            // Eating the event is what keeps the tip from showing.
            if (!gui_.tips()) return true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            ControlView* c = controlOf(watched);
            if (!c) break;
            // The splitter takes its mouse events before the alert and drag handling below can.
            if (c->kind == ControlKind::Splitter) return splitterEvent(*c, e);
            // A click on a row's expand box ends here, so it neither raises an alert nor starts a
            // drag.
            if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
                c->kind == ControlKind::List && expandBoxClicked(*c, watched, static_cast<QMouseEvent*>(e)))
                return true;
            if (e->type() == QEvent::MouseButtonPress && c->kind == ControlKind::List)
                noteCellPress(*c, watched, static_cast<QMouseEvent*>(e));
            // Moves and releases skip the alerts and go straight to the drag handling, as does a
            // press that mousePressed did not use up.
            if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease &&
                mousePressed(c, static_cast<QMouseEvent*>(e), e->type() == QEvent::MouseButtonDblClick))
                return true;
            return dragSourceEvent(*c, e);
        }
        case QEvent::Wheel:
            if (ControlView* c = controlOf(watched); c && c->model) return listWheel(*c, e);
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (watched == client_) return dropEvent(e);
            break;
        default:
            break;
    }
    return false;
}

// Borrows the first zone and notes that it did; without zones nothing is held.
void WindowView::showStatusMessage(const QString& text) {
    if (zones_.empty() || !zones_[0]) return;
    statusHeld_ = true;
    zones_[0]->setText(text);
}

// Puts the model's text back when a message took its place, so leaving a control that had none
// costs nothing. Status texts count from 1, so 1 is zones_[0].
void WindowView::restoreStatus() {
    if (!statusHeld_) return;
    statusHeld_ = false;
    applyStatusText(1);
}

}  // namespace rt::qt::detail
