// Sheets and their tabs. A tab's page is empty: what lies on a tab is a control of the window
// like any other, shown while its tab is chosen (WindowView::applyStates).

#include <QTabBar>
#include <QTabWidget>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

// Qt emits currentChanged for changes made in code as well as by the user, so mirroring() filters
// the first kind out. The handler holds the feq and looks the control up at each signal, and an
// index of -1, which Qt sends when no tab is left, is dropped.
QWidget* WindowView::makeSheet(ControlView& c) {
    const int feq = c.feq;
    auto* tabs = new QTabWidget(parentFor(c));
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this, feq](int index) {
        if (ControlView* cv = control(feq); cv && !mirroring() && index >= 0) userChoseTab(*cv, index);
    });
    return tabs;
}

// Leaves tabIndex untouched when the parent is not a sheet with a widget. The page lets mouse
// events through, since the controls shown on a tab are not its children. The title starts empty
// and applyTab fills it in.
void WindowView::addTab(ControlView& tab) {
    ControlView* sheet = control(tab.parent);
    auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr;
    if (!tabs) return;
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    tab.tabIndex = tabs->addTab(page, QString());
}

// Counts the sheet's tabs from 0 in the order of controls_, so the result matches the widget only
// while both hold the tabs in the same order. With the first of three tabs gone, indexes 1 and 2
// become 0 and 1.
void WindowView::renumberTabs(int sheet) {
    int n = 0;
    for (auto& c : controls_)
        if (c->kind == ControlKind::Tab && c->parent == sheet) c->tabIndex = n++;
}

void WindowView::applyTab(ControlView& tab) {
    ControlView* sheet = control(tab.parent);
    auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr;
    if (!tabs || tab.tabIndex < 0) return;
    tabs->setTabText(tab.tabIndex, toQt(getProp(id_, tab.feq, prop::Text).text()));
    tabs->setTabToolTip(tab.tabIndex, toQt(getProp(id_, tab.feq, prop::Tip).text()));
    tabs->setTabVisible(tab.tabIndex, !getProp(id_, tab.feq, prop::Hide).on());
    tabs->setTabEnabled(tab.tabIndex, !getProp(id_, tab.feq, prop::Disable).on());
    const auto colour = toColor(getProp(id_, tab.feq, prop::FontColor));
    // An invalid QColor makes the tab bar go back to its own text colour.
    tabs->tabBar()->setTabTextColor(tab.tabIndex, colour.value_or(QColor()));
    // Hiding a tab may have moved the current one; the model's choice stands.
    applySheetSelection(*sheet);
}

// Selected counts from 1 and Qt's index from 0: a value of 3 selects index 2. Zero, or a number
// above the tab count, leaves the current tab alone.
void WindowView::applySheetSelection(ControlView& sheet) {
    auto* tabs = qobject_cast<QTabWidget*>(sheet.widget);
    if (!tabs) return;
    const int chosen = static_cast<int>(getProp(id_, sheet.feq, prop::Selected).num());
    if (chosen >= 1 && chosen <= tabs->count() && tabs->currentIndex() != chosen - 1)
        tabs->setCurrentIndex(chosen - 1);
}

// The widget has already switched when this runs. If the model refuses the choice, its own tab is
// put back, under Mirroring so that the switch back is not taken for another choice.
void WindowView::userChoseTab(ControlView& sheet, int index) {
    for (auto& c : controls_) {
        if (c->kind != ControlKind::Tab || c->parent != sheet.feq || c->tabIndex != index) continue;
        if (!input::chooseTab(id_, sheet.feq, c->feq)) {
            Mirroring m(*this);
            applySheetSelection(sheet);
        }
        return;
    }
}

}  // namespace rt::qt::detail
