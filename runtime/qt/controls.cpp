// The controls of a window as widgets: made in the model's order (a container before what it
// holds, later controls above earlier ones), all at positions of the window's client area, and
// shown again property by property as the model changes.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "runtime/core/str.h"
#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/qt/list_model.h"
#include "runtime/qt/resources.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

namespace {

// Containers that only group what lies above them: the mouse goes through to what is below.
QWidget* makeContainer(QWidget* parent) {
    auto* box = new QGroupBox(parent);
    // Qt applies this attribute to a widget's children as well. The controls lying on the box stay
    // usable because parentFor makes them its siblings, not its children.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

// The kinds whose typed text commit() sends to the model.
bool isEditor(ControlKind k) {
    return k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::Combo ||
           k == ControlKind::Text;
}

// Finds the line edit that holds the typed text: the widget itself, or the one inside an editable
// combo or a spin box. Gives null for a combo that is not editable, for other widgets and for a
// null widget.
QLineEdit* lineEditOf(QWidget* w) {
    if (auto* le = qobject_cast<QLineEdit*>(w)) return le;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->findChild<QLineEdit*>();
    return nullptr;
}

// Drops each mnemonic mark and keeps the character after it: "&File" becomes "File" and "A && B"
// becomes "A & B". An ampersand at the very end has nothing to mark and stays.
QString withoutMnemonics(QString s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

}  // namespace

// Climbs from the parent towards the window, where the parent number 0 ends the loop. A parent
// that has no view ends the climb with false.
bool WindowView::insideBar(int parent) const {
    for (int p = parent; p;) {
        const ControlView* c = const_cast<WindowView*>(this)->control(p);
        if (!c) return false;
        if (c->kind == ControlKind::Menubar || c->kind == ControlKind::Toolbar) return true;
        p = c->parent;
    }
    return false;
}

// Toolbar controls sit on the strip and the rest directly on the client area, even those that
// belong to a group or a tab in the model. Positions can therefore be used as they are, without
// subtracting a container's offset.
QWidget* WindowView::parentFor(const ControlView& c) const {
    return c.inBar && toolStrip_ ? toolStrip_.data() : client_.data();
}

// Lets this view see the object's events and maps the object back to its control. One control may
// have several objects watched.
void WindowView::watch(ControlView& c, QObject* object) {
    if (!object) return;
    feqOf_[object] = c.feq;
    object->installEventFilter(this);
}

// Makes the view and its widget but shows no properties yet; controlCreated follows with
// refreshControl. The ControlView is registered first, so the control is known even when no widget
// can be made.
void WindowView::addControl(int feq, ControlKind kind, int parent) {
    controls_.push_back(std::make_unique<ControlView>());
    ControlView& c = *controls_.back();
    c.feq = feq;
    c.kind = kind;
    c.parent = parent;
    // Has to be set before parentFor, which reads it to choose between the strip and the client
    // area.
    c.inBar = kind == ControlKind::Menubar || kind == ControlKind::Toolbar || insideBar(parent);
    // A child window whose frame has gone keeps its model until it closes, with nothing to show.
    if (!view_ || !client_) return;
    const ControlView* container = control(parent);
    // A separator inside a menu becomes an action; one elsewhere, such as on the toolbar, falls
    // through to the switch and becomes a thin vertical frame.
    const bool inMenu =
        container && (container->kind == ControlKind::Menu || container->kind == ControlKind::Menubar);
    if (kind == ControlKind::Menubar || kind == ControlKind::Menu || kind == ControlKind::Item ||
        kind == ControlKind::Toolbar || inMenu) {
        addBarControl(c);
        return;
    }
    QWidget* host = parentFor(c);
    QWidget* w = nullptr;
    switch (kind) {
        case ControlKind::Button:
            if (c.inBar) {
                auto* b = new QToolButton(host);
                b->setAutoRaise(true);
                // The button does not take the focus, so a click gives the entry being edited no
                // editingFinished. That is why the handler calls commitEdits before the press.
                b->setFocusPolicy(Qt::NoFocus);
                QObject::connect(b, &QToolButton::clicked, this, [this, feq] {
                    if (mirroring()) return;
                    commitEdits();
                    input::press(id_, feq);
                });
                w = b;
            } else {
                auto* b = new QPushButton(host);
                // Qt would otherwise let a focused button in a dialog become the default one. Here
                // only the Default property decides that.
                b->setAutoDefault(false);
                QObject::connect(b, &QPushButton::clicked, this, [this, feq] {
                    if (!mirroring()) input::press(id_, feq);
                });
                w = b;
            }
            break;
        case ControlKind::Entry: {
            auto* e = new QLineEdit(host);
            // The control is looked up by number when the signal comes, since it may have been
            // destroyed by then.
            QObject::connect(e, &QLineEdit::editingFinished, this, [this, feq] {
                if (ControlView* cv = control(feq); cv && !mirroring()) commit(*cv);
            });
            w = e;
            break;
        }
        case ControlKind::Prompt:
        case ControlKind::String: {
            auto* l = new QLabel(host);
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            w = l;
            break;
        }
        case ControlKind::Text:
            w = makeTextBox(c);
            break;
        case ControlKind::Check: {
            auto* b = new QCheckBox(host);
            // clicked comes from the user and not from setChecked, so applyValue below does not
            // set off another press.
            QObject::connect(b, &QCheckBox::clicked, this, [this, feq] {
                if (mirroring()) return;
                input::press(id_, feq);
                // Shown as the model has it: a refused press leaves the box as it was.
                if (ControlView* cv = control(feq)) {
                    Mirroring m(*this);
                    applyValue(*cv);
                }
            });
            w = b;
            break;
        }
        case ControlKind::Radio: {
            auto* b = new QRadioButton(host);
            // The option's value decides which radio is on, whatever lies between them.
            b->setAutoExclusive(false);
            QObject::connect(b, &QRadioButton::clicked, this, [this, feq, parent] {
                if (mirroring()) return;
                // Qt has already switched the clicked button on. applyRadios then sets the whole
                // option from the model, which turns the former choice off, or undoes the click if
                // the press was refused.
                input::press(id_, feq);
                Mirroring m(*this);
                applyRadios(parent);
            });
            w = b;
            break;
        }
        case ControlKind::Option:
        case ControlKind::Group:
            w = makeContainer(host);
            break;
        case ControlKind::List:
            // A list with a Drop above 0 is shown as a drop-down, made by the same call as a
            // combo; other lists stay open.
            w = getProp(id_, feq, prop::Drop).num() > 0 ? makeDropList(c) : makeList(c);
            break;
        case ControlKind::Combo:
            w = makeDropList(c);
            break;
        case ControlKind::Spin: {
            QSpinBox* s = makeSpinBox(host);
            // With tracking off, typing 125 reports 125 once the edit ends, not 1, 12 and 125 as
            // the keys are pressed.
            s->setKeyboardTracking(false);
            // Unlike clicked, valueChanged also fires when the program calls setValue, so without
            // the mirroring check each model change would come back as user input.
            QObject::connect(s, &QSpinBox::valueChanged, this, [this, feq](int v) {
                if (mirroring()) return;
                if (ControlView* cv = control(feq))
                    if (QLineEdit* le = lineEditOf(cv->widget)) le->setModified(false);
                input::type(id_, feq, std::to_string(v));
            });
            w = s;
            break;
        }
        case ControlKind::Sheet:
            w = makeSheet(c);
            break;
        // A tab gets no widget of its own. It is a page of its sheet, so the common steps after
        // the switch do not apply.
        case ControlKind::Tab:
            addTab(c);
            return;
        case ControlKind::Panel: {
            auto* f = new QFrame(host);
            f->setFrameShape(QFrame::StyledPanel);
            f->setFrameShadow(QFrame::Sunken);
            f->setAttribute(Qt::WA_TransparentForMouseEvents);
            w = f;
            break;
        }
        case ControlKind::Image: {
            auto* l = new QLabel(host);
            l->setAlignment(Qt::AlignCenter);
            w = l;
            break;
        }
        case ControlKind::Progress: {
            auto* p = new QProgressBar(host);
            p->setTextVisible(false);
            w = p;
            break;
        }
        case ControlKind::Splitter:
            w = makeSplitter(c);
            break;
        case ControlKind::Separator: {
            auto* f = new QFrame(host);
            f->setFrameShape(QFrame::VLine);
            f->setFrameShadow(QFrame::Sunken);
            w = f;
            break;
        }
        case ControlKind::Region:
        default:
            w = new QWidget(host);
            break;
    }
    // Line edits and text boxes take drops by themselves in Qt. Refusing here makes Qt offer the
    // drag to a parent widget instead.
    w->setAcceptDrops(false);
    c.widget = w;
    watch(c, w);
    // In an editable combo or a spin box the keys go to the inner line edit, so it is watched
    // under the same feq.
    if (QLineEdit* le = lineEditOf(w); le && le != w) watch(c, le);
    // In a scroll area the mouse and drop events arrive at the viewport, not at the widget that
    // was made.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        area->viewport()->setAcceptDrops(false);
        watch(c, area->viewport());
    }
}

// Shows a whole control anew. One property per group is enough because applyControlProp handles a
// group together: Xpos also places Ypos, Width and Height. Hide and Disable are left to the next
// applyStates.
void WindowView::refreshControl(ControlView& c) {
    // One property of each group, containers' first: columns before rows, rows before the
    // selection, a text before its selection.
    static const int kAll[] = {prop::Format,   prop::IconList, prop::Xpos,     prop::FontName, prop::Color,
                               prop::Text,     prop::Icon,     prop::Tip,      prop::Cursor,   prop::ReadOnly,
                               prop::Picture,  prop::Default,  prop::RangeLow, prop::Vscroll,  prop::NoSheet,
                               prop::Contents, prop::Value,    prop::Selected, prop::SelStart};
    for (int p : kAll) applyControlProp(c, p, 0);
    statesDirty_ = true;
}

// feq 0 is the window itself. A notice for a control without a view is ignored; when the view is
// made, controlCreated reads everything from the model anyway. Mirroring keeps the widgets' own
// signals from being sent back as input.
void WindowView::propertyChanged(int feq, int p, int index) {
    Mirroring m(*this);
    if (feq == 0) {
        applyWindowProp(p, index);
    } else if (ControlView* c = control(feq)) {
        applyControlProp(*c, p, index);
    }
}

void WindowView::controlCreated(int feq) {
    Mirroring m(*this);
    // A second notice for the same control changes nothing, so no duplicate widget is made.
    if (control(feq)) return;
    const auto kind = static_cast<ControlKind>(getProp(id_, feq, prop::Kind).num());
    addControl(feq, kind, static_cast<int>(getProp(id_, feq, prop::Parent).num()));
    if (ControlView* c = control(feq)) refreshControl(*c);
}

// Removes the view at once but lets Qt delete the widgets later. Nothing happens when the control
// is not known.
void WindowView::controlDestroyed(int feq) {
    Mirroring m(*this);
    auto it = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c->feq == feq; });
    if (it == controls_.end()) return;
    // Taken out of the list before the clean-up, so control(feq) no longer finds it while its
    // widgets are still needed here.
    std::unique_ptr<ControlView> c = std::move(*it);
    controls_.erase(it);
    // Erases the entries of all objects watched for this control. A deleted object's address can
    // be reused by a new one, which would then be taken for the old control.
    for (auto f = feqOf_.begin(); f != feqOf_.end();) f = f.value() == feq ? feqOf_.erase(f) : std::next(f);
    if (c->kind == ControlKind::Tab) {
        if (ControlView* sheet = control(c->parent))
            if (auto* tabs = qobject_cast<QTabWidget*>(sheet->widget); tabs && c->tabIndex >= 0) {
                // Deleting the page takes it out of the QTabWidget and moves the later pages down
                // by one, so the stored tab indexes have to be renumbered.
                delete tabs->widget(c->tabIndex);
                renumberTabs(sheet->feq);
            }
    }
    for (QObject* o : {static_cast<QObject*>(c->widget.data()), static_cast<QObject*>(c->action.data()),
                       static_cast<QObject*>(c->menu.data())}) {
        if (!o) continue;
        // Up to its deletion the object can still emit signals; cut off from this view, they no
        // longer reach the model.
        QObject::disconnect(o, nullptr, this, nullptr);
        if (auto* w = qobject_cast<QWidget*>(o)) w->hide();
        // Deletion waits for the event loop, because one of the object's own handlers may still be
        // running.
        o->deleteLater();
    }
    statesDirty_ = true;
}

// Many changes of Hide, Disable, or the chosen tab cost one pass, because they only set the flag
// and the work is done here.
void WindowView::settle() {
    if (!statesDirty_) return;
    Mirroring m(*this);
    applyStates();
}

// Works out for every control whether it shows and can be used, from its own flags and those of
// its containers. Since the widgets are siblings, Qt does not pass a group's hiding on to what
// lies on it; this does.
void WindowView::applyStates() {
    statesDirty_ = false;
    struct State {
        bool hide = false;
        bool disable = false;
        long selected = 0;
    };
    // First pass: each control's own flags are read from the model once, so the climbs below need
    // no further lookups of properties.
    std::map<int, State> states;
    for (const auto& c : controls_) {
        State s;
        s.hide = getProp(id_, c->feq, prop::Hide).on();
        s.disable = getProp(id_, c->feq, prop::Disable).on();
        if (c->kind == ControlKind::Sheet) s.selected = getProp(id_, c->feq, prop::Selected).num();
        states[c->feq] = s;
    }
    // The place of a tab among the tabs of its sheet, counted from 1 in creation order to match
    // Selected. For a sheet with tabs 10, 11 and 12, tab 11 gives 2.
    const auto ordinal = [&](const ControlView& tab) {
        int n = 0;
        for (const auto& c : controls_) {
            if (c->kind == ControlKind::Tab && c->parent == tab.parent) ++n;
            if (c.get() == &tab) return n;
        }
        return 0;
    };
    for (const auto& c : controls_) {
        bool hidden = false;
        bool disabled = false;
        // The climb starts at the control itself and ends after the one whose parent is 0. With
        // Selected 2, an entry on the first tab meets ordinal 1, which differs, and is hidden. The
        // test leaves out the control it started from, so a tab is not hidden for being unchosen.
        for (ControlView* p = c.get(); p; p = p->parent ? control(p->parent) : nullptr) {
            const State& s = states[p->feq];
            hidden = hidden || s.hide;
            disabled = disabled || s.disable;
            // What lies on a tab shows only while its tab is chosen.
            if (p->kind == ControlKind::Tab && p != c.get() && states[p->parent].selected != ordinal(*p))
                hidden = true;
        }
        // A tab has no widget to show or hide, so applyTab handles it as part of its sheet.
        if (c->kind == ControlKind::Tab) {
            applyTab(*c);
            continue;
        }
        if (c->menu) {
            // A menu appears in its bar or parent menu through its action; the QMenu itself is
            // just the popup.
            c->menu->menuAction()->setVisible(!hidden);
            c->menu->menuAction()->setEnabled(!disabled);
        }
        if (c->action) {
            c->action->setVisible(!hidden);
            c->action->setEnabled(!disabled);
        }
        if (c->widget) {
            // A merging child's menu bar stays hidden: its menus show in the frame's.
            c->widget->setVisible(!hidden && !(c->kind == ControlKind::Menubar && mergesMenus()));
            c->widget->setEnabled(!disabled);
        }
    }
}

// Converts the model's position and size from dialog units to pixels. Tabs, menus and items have
// no place of their own, and for a toolbar only the height counts, with at least 16 pixels. A
// control on the strip widens the strip's minimum to its right edge: left 10 and width 50 give
// right() 59, so 60. That minimum never shrinks when a control moves left.
void WindowView::placeControl(ControlView& c) {
    if (!c.widget || c.kind == ControlKind::Tab || c.menu || c.action) return;
    if (c.kind == ControlKind::Toolbar) {
        const int h = static_cast<int>(getProp(id_, c.feq, prop::Height).num());
        if (toolStrip_) toolStrip_->setFixedHeight(std::max(units_.y(h), 16));
        return;
    }
    const Rect r{static_cast<int>(getProp(id_, c.feq, prop::Xpos).num()),
                 static_cast<int>(getProp(id_, c.feq, prop::Ypos).num()),
                 static_cast<int>(getProp(id_, c.feq, prop::Width).num()),
                 static_cast<int>(getProp(id_, c.feq, prop::Height).num())};
    QRect px = units_.rect(r);
    const QSize hint = c.widget->sizeHint();
    // A width or height of 0 or less means "as large as needed". The hint is already in pixels, so
    // it replaces the converted value and is not converted itself.
    if (r.w <= 0) px.setWidth(hint.width());
    if (r.h <= 0) px.setHeight(hint.height());
    c.widget->setGeometry(px);
    // The toolbar is as wide as what lies on it needs.
    if (c.inBar && toolStrip_ && c.widget->parentWidget() == toolStrip_)
        toolStrip_->setMinimumWidth(std::max(toolStrip_->minimumWidth(), px.right() + 1));
    // The picture is scaled to the label's size, so it has to be made again after each new
    // geometry.
    if (c.kind == ControlKind::Image) applyText(c);
    // The splitter's pointer depends on whether the bar is now wider than high.
    if (c.kind == ControlKind::Splitter) applyControlProp(c, prop::Cursor, 0);
}

// Brings one property, or the group it belongs to, from the model to the widget. The notice
// carries no value; the current one is read here, so applying a property twice does no harm.
// Callers hold a Mirroring, since several setters emit the same signals as the user does.
void WindowView::applyControlProp(ControlView& c, int p, int index) {
    switch (p) {
        case prop::Xpos:
        case prop::Ypos:
        case prop::Width:
        case prop::Height:
            placeControl(c);
            break;
        case prop::Hide:
        case prop::Disable:
            // A container's flag also affects what lies on it, so nothing is set here and
            // applyStates goes over all controls later.
            statesDirty_ = true;
            break;
        case prop::Text:
            applyText(c);
            break;
        case prop::Value:
            applyValue(c);
            break;
        case prop::FontName:
        case prop::FontSize:
        case prop::FontStyle:
            applyFont(c);
            [[fallthrough]];
        case prop::FontColor:
        case prop::Color:
        case prop::SelectedColor:
        case prop::SelectedFillColor:
            applyColors(c);
            break;
        case prop::Tip: {
            const QString tip = toQt(getProp(id_, c.feq, prop::Tip).text());
            if (c.widget) c.widget->setToolTip(tip);
            if (c.action) c.action->setToolTip(tip);
            break;
        }
        case prop::Icon:
            applyIcon(c);
            break;
        case prop::Cursor:
            if (c.widget) {
                if (auto cursor = cursorFor(getProp(id_, c.feq, prop::Cursor).text())) {
                    c.widget->setCursor(*cursor);
                } else if (c.kind == ControlKind::Splitter) {
                    // A bar across moves up and down.
                    c.widget->setCursor(c.widget->width() >= c.widget->height() ? Qt::SplitVCursor
                                                                                : Qt::SplitHCursor);
                } else {
                    c.widget->unsetCursor();
                }
            }
            break;
        case prop::ReadOnly: {
            const bool ro = getProp(id_, c.feq, prop::ReadOnly).on();
            // A spin box is covered twice: its inner edit refuses typing here, and setReadOnly on
            // the box below also stops the arrows.
            if (QLineEdit* le = lineEditOf(c.widget)) le->setReadOnly(ro);
            if (auto* te = qobject_cast<QPlainTextEdit*>(c.widget)) te->setReadOnly(ro);
            if (auto* sb = qobject_cast<QAbstractSpinBox*>(c.widget)) sb->setReadOnly(ro);
            break;
        }
        case prop::Picture:
            if (auto* le = qobject_cast<QLineEdit*>(c.widget)) {
                const std::string picture = getProp(id_, c.feq, prop::Picture).text();
                // rfind with position 0 tests just the start, so this asks whether the picture
                // begins with "@N" in either case. "@n8.2" aligns right, "@s20" left.
                le->setAlignment(UPPER(picture).rfind("@N", 0) == 0 ? Qt::AlignRight : Qt::AlignLeft);
                applyPictureInput(le, picture);
                // The picture can change what the field accepts and how it shows it, so the value
                // is put in again under the new rules.
                applyValue(c);
            }
            break;
        case prop::Default:
            if (auto* b = qobject_cast<QPushButton*>(c.widget))
                b->setDefault(getProp(id_, c.feq, prop::Default).on());
            break;
        case prop::RangeLow:
        case prop::RangeHigh:
        case prop::Step: {
            const int low = static_cast<int>(getProp(id_, c.feq, prop::RangeLow).num());
            const int high = static_cast<int>(getProp(id_, c.feq, prop::RangeHigh).num());
            if (auto* bar = qobject_cast<QProgressBar*>(c.widget)) {
                // A high end below the low one would be no range: low 5 with high 0 becomes 5 to
                // 5.
                bar->setRange(low, std::max(low, high));
                applyValue(c);
            }
            if (auto* s = qobject_cast<QSpinBox*>(c.widget)) {
                s->setRange(low, std::max(low, high));
                // A step of 0, as when none is set, would leave the arrows without effect, so it
                // counts as 1.
                s->setSingleStep(std::max(1, static_cast<int>(getProp(id_, c.feq, prop::Step).num())));
                // setRange forces the shown value into the range. With 50 in the model, 0 to 10
                // shows 10; when the range grows to 0 to 100, this brings the 50 back.
                applyValue(c);
            }
            break;
        }
        case prop::TrueValue:
        case prop::FalseValue:
            applyValue(c);
            break;
        case prop::RadioValue:
            applyRadios(c.parent);
            break;
        case prop::Selected:
            if (c.kind == ControlKind::Sheet) {
                applySheetSelection(c);
                // Choosing another tab changes which controls show, so the states are due again.
                statesDirty_ = true;
            } else if (c.kind == ControlKind::Option) {
                applyRadios(c.feq);
            } else if (c.model) {
                applyListSelection(c);
            }
            break;
        case prop::SelStart:
        case prop::SelEnd:
            if (c.kind == ControlKind::Text) applyTextBoxSelection(c);
            break;
        case prop::NoSheet:
            if (auto* tabs = qobject_cast<QTabWidget*>(c.widget)) {
                const bool noSheet = getProp(id_, c.feq, prop::NoSheet).on();
                // The pages remain and Selected still switches between them; only the row of tabs
                // goes.
                tabs->tabBar()->setVisible(!noSheet);
                tabs->setDocumentMode(noSheet);
            }
            break;
        case prop::Boxed:
            applyText(c);
            break;
        case prop::Vscroll:
        case prop::Hscroll:
        case prop::Format:
        case prop::ColumnWidth:
        case prop::ColumnHeader:
        case prop::ColumnPicture:
        case prop::IconList:
        case prop::Contents:
            // Lists and drop-downs have a model and handle these properties elsewhere. Of the
            // others, only a text box reacts, and it sets its scroll bars together whichever
            // property changed.
            if (c.model) {
                applyListProp(c, p, index);
            } else if (auto* te = qobject_cast<QPlainTextEdit*>(c.widget)) {
                const bool h = getProp(id_, c.feq, prop::Hscroll).on();
                te->setVerticalScrollBarPolicy(
                    getProp(id_, c.feq, prop::Vscroll).on() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
                te->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                // Without a horizontal scroll bar the text wraps at the box's edge.
                te->setLineWrapMode(h ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            }
            break;
        default:
            break;
    }
}

// With no font property set, an empty QFont makes the widget follow its parent's font again. If
// just one is set, say the style, toFont starts from the window's font for the rest.
void WindowView::applyFont(ControlView& c) {
    const std::string name = getProp(id_, c.feq, prop::FontName).text();
    const long size = getProp(id_, c.feq, prop::FontSize).num();
    const long style = getProp(id_, c.feq, prop::FontStyle).num();
    const bool own = !name.empty() || size || style;
    const QFont f = own ? toFont(view_ ? view_->font() : QApplication::font(), name, size, style) : QFont();
    if (c.action) c.action->setFont(f);
    if (c.menu) c.menu->setFont(f);
    if (c.widget) c.widget->setFont(f);
}

// Starts from an empty palette every time, so a colour removed from the model falls back to the
// inherited one. The roles differ by kind because editors and lists paint with Text and Base,
// buttons with ButtonText and Button.
void WindowView::applyColors(ControlView& c) {
    if (c.kind == ControlKind::Tab) {
        applyTab(c);
        return;
    }
    if (!c.widget) return;
    const auto fg = toColor(getProp(id_, c.feq, prop::FontColor));
    const auto bg = toColor(getProp(id_, c.feq, prop::Color));
    QPalette::ColorRole fgRole = QPalette::WindowText;
    QPalette::ColorRole bgRole = QPalette::Window;
    bool fill = false;
    switch (c.kind) {
        case ControlKind::Entry:
        case ControlKind::Text:
        case ControlKind::Spin:
        case ControlKind::Combo:
        case ControlKind::List:
            fgRole = QPalette::Text;
            bgRole = QPalette::Base;
            break;
        case ControlKind::Button:
            fgRole = QPalette::ButtonText;
            bgRole = QPalette::Button;
            break;
        default:
            // Labels and plain widgets do not paint their background on their own, so it is filled
            // for them, but only when a colour is set. Without one, what lies below shows through.
            fill = bg.has_value();
            break;
    }
    QPalette pal;
    if (fg) pal.setColor(fgRole, *fg);
    if (bg) pal.setColor(bgRole, *bg);
    // Only controls with a list model show selected rows in their own colours.
    if (c.model) {
        if (auto s = toColor(getProp(id_, c.feq, prop::SelectedColor)))
            pal.setColor(QPalette::HighlightedText, *s);
        if (auto s = toColor(getProp(id_, c.feq, prop::SelectedFillColor)))
            pal.setColor(QPalette::Highlight, *s);
    }
    c.widget->setPalette(pal);
    c.widget->setAutoFillBackground(fill);
}

// Shows the Text property in the way of each kind: a caption, a title, the name of a picture or a
// tab's label. Also called for Boxed, for the value of prompts and strings, and after an image is
// placed.
void WindowView::applyText(ControlView& c) {
    const std::string text = getProp(id_, c.feq, prop::Text).text();
    const QString q = toQt(text);
    if (c.menu || c.action) {
        applyBarText(c);
        return;
    }
    switch (c.kind) {
        case ControlKind::Button:
            if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) b->setText(q);
            applyIcon(c);
            break;
        case ControlKind::Check:
        case ControlKind::Radio:
            if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) b->setText(q);
            break;
        case ControlKind::Prompt:
        case ControlKind::String: {
            auto* l = qobject_cast<QLabel*>(c.widget);
            if (!l) break;
            const std::string value = getProp(id_, c.feq, prop::Value).text();
            // A value takes the place of the fixed text, which shows again once the value is
            // empty.
            QString shown = value.empty() ? q : toQt(value);
            if (c.kind == ControlKind::Prompt) {
                // A prompt's mnemonic moves to the control after it, as on the system's desktop.
                QWidget* buddy = nullptr;
                bool after = false;
                // Searches in creation order and takes the first control after the prompt that can
                // have the focus and is not on a bar.
                for (const auto& other : controls_) {
                    if (other.get() == &c) {
                        after = true;
                    } else if (after && other->widget && !other->inBar &&
                               other->widget->focusPolicy() != Qt::NoFocus) {
                        buddy = other->widget;
                        break;
                    }
                }
                l->setBuddy(buddy);
                // QLabel hides the ampersand only when it has a buddy; without one it would be
                // shown as a character, so it is taken out.
                if (!buddy) shown = withoutMnemonics(shown);
            }
            l->setText(shown);
            break;
        }
        case ControlKind::Option:
        case ControlKind::Group:
            if (auto* g = qobject_cast<QGroupBox*>(c.widget)) {
                const bool boxed = getProp(id_, c.feq, prop::Boxed).on();
                // An unboxed group shows neither title nor frame, but its widget stays.
                g->setTitle(boxed ? withoutMnemonics(q) : QString());
                g->setFlat(!boxed);
                g->setStyleSheet(boxed ? QString()
                                       : QStringLiteral("QGroupBox { border: none; margin: 0; }"));
            }
            break;
        case ControlKind::Image:
            if (auto* l = qobject_cast<QLabel*>(c.widget)) {
                QPixmap pm;
                // A picture file found under that name comes first. If there is none or it cannot
                // be loaded, the icon of that name is used. Scaling keeps the proportions, so a
                // 100 by 50 picture in a 40 by 40 label becomes 40 by 20.
                const QString file = findResource("icons", text, {"png", "jpg", "jpeg", "bmp", "gif"});
                if (!file.isEmpty()) pm.load(file);
                if (pm.isNull()) pm = iconFor(text).pixmap(l->size());
                if (!pm.isNull() && !l->size().isEmpty())
                    pm = pm.scaled(l->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                l->setPixmap(pm);
            }
            break;
        case ControlKind::Tab:
            applyTab(c);
            break;
        default:
            break;
    }
}

// Shows the Value property. The edit's modified mark is cleared along with it, so commit() does
// not send the model's own value back as if it had been typed.
void WindowView::applyValue(ControlView& c) {
    const std::string value = getProp(id_, c.feq, prop::Value).text();
    switch (c.kind) {
        case ControlKind::Entry:
            if (auto* le = qobject_cast<QLineEdit*>(c.widget)) {
                const QString v = toQt(value);
                // setText moves the caret to the end, so it is skipped when the text is already
                // right. With an input mask, text() leaves out the blanks, so the displayed text
                // is compared.
                if ((le->inputMask().isEmpty() ? le->text() : le->displayText()) != v) le->setText(v);
                le->setModified(false);
            }
            break;
        case ControlKind::Prompt:
        case ControlKind::String:
            applyText(c);
            break;
        case ControlKind::Text:
            applyTextBoxValue(c);
            break;
        case ControlKind::Check:
            // Anything that does not equal TrueValue shows as unchecked, not just FalseValue.
            if (auto* b = qobject_cast<QCheckBox*>(c.widget))
                b->setChecked(comparePadded(value, getProp(id_, c.feq, prop::TrueValue).text()) == 0);
            break;
        case ControlKind::Option:
            applyRadios(c.feq);
            break;
        case ControlKind::Spin:
            if (auto* s = qobject_cast<QSpinBox*>(c.widget)) {
                // Emits valueChanged when the number differs, which is ignored only because the
                // caller holds a Mirroring.
                s->setValue(static_cast<int>(toLong(value)));
                if (QLineEdit* le = lineEditOf(s)) le->setModified(false);
            }
            break;
        case ControlKind::Progress:
            if (auto* p = qobject_cast<QProgressBar*>(c.widget)) p->setValue(static_cast<int>(toLong(value)));
            break;
        case ControlKind::Combo:
            if (auto* box = qobject_cast<QComboBox*>(c.widget); box && box->isEditable()) {
                box->setEditText(toQt(value));
                if (box->lineEdit()) box->lineEdit()->setModified(false);
            }
            break;
        default:
            break;
    }
}

// Selected is the place of the chosen radio among those of this option, counted from 1 in creation
// order. With 2, the second is on and the rest off; with 0, none is on, which Qt's own exclusive
// mode would not allow.
void WindowView::applyRadios(int option) {
    const long chosen = getProp(id_, option, prop::Selected).num();
    long n = 0;
    for (const auto& c : controls_) {
        if (c->kind != ControlKind::Radio || c->parent != option) continue;
        ++n;
        if (auto* b = qobject_cast<QRadioButton*>(c->widget)) b->setChecked(n == chosen);
    }
}

void WindowView::applyIcon(ControlView& c) {
    const std::string name = getProp(id_, c.feq, prop::Icon).text();
    const QIcon icon = name.empty() ? QIcon() : iconFor(name);
    if (c.action) c.action->setIcon(icon);
    if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) b->setIcon(icon);
    // A toolbar button shows its icon alone when it has one and its text otherwise, so it is never
    // blank for want of an icon.
    if (auto* t = qobject_cast<QToolButton*>(c.widget))
        t->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

// Sends what the user typed to the model, if anything was typed. An unmodified field is skipped,
// so leaving it causes no input.
void WindowView::commit(ControlView& c) {
    if (c.kind == ControlKind::Text) {
        commitTextBox(c);
        return;
    }
    if (!isEditor(c.kind)) return;
    QLineEdit* le = lineEditOf(c.widget);
    if (!le || !le->isModified()) return;
    // Cleared before the text is sent: should sending lead back here, the same text does not go
    // out twice.
    le->setModified(false);
    // A pattern's places keep their positions only with the blanks of the places left empty.
    input::type(id_, c.feq, fromQt(le->inputMask().isEmpty() ? le->text() : le->displayText()));
}

}  // namespace rt::qt::detail
