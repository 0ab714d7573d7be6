// Lists, tree lists, drop lists and combos: the model's rows in a table model, the user's
// choices back as chosen rows, and a list that handles its own scrolling (prop::Imm) told of
// every scrolling key.

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <utility>

#include "runtime/core/keys.h"
#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/qt/list_model.h"
#include "runtime/ui/events.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

// Builds the list and drop-list widgets and keeps each in step with the model in both directions.
// Model to widget, applyListProp sends a changed property to applyColumns, applyTreeRows,
// applyListSelection or the ListModel. Widget to model, signals and mouse presses end in
// userChoseRow or an input:: call, with rows and columns counted from 1 where Qt counts from 0.
// The mirroring() tests keep a change that came from the model from going back as a user's choice.
// A click's column travels through c.clickColumn: noteCellPress sets it, and userChoseRow or the
// pressed handler uses it up.
QWidget* WindowView::makeList(ControlView& c) {
    const int feq = c.feq;
    auto* tree = new QTreeView(parentFor(c));
    // The view's own expanding stays off because ListModel is a flat table: a closed branch is
    // shown by hiding the rows below it (applyTreeRows), and expandBoxClicked handles the box.
    tree->setRootIsDecorated(false);
    // reportVisibleRows relies on equal heights too: it measures row 0 and takes the result for
    // every row.
    tree->setUniformRowHeights(true);
    tree->setItemsExpandable(false);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setTextElideMode(Qt::ElideNone);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsMovable(false);
    c.model = new ListModel(tree);
    tree->setModel(c.model);
    tree->setItemDelegate(new CellDelegate(tree, units_.x(8)));
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this, feq](const QModelIndex& now, const QModelIndex&) {
                         if (mirroring() || !now.isValid()) return;
                         if (ControlView* cv = control(feq)) userChoseRow(*cv, now.row() + 1);
                     });
    // A press into the row already chosen changes no row, yet the click counts.
    QObject::connect(tree, &QTreeView::pressed, this, [this, feq](const QModelIndex& index) {
        ControlView* cv = control(feq);
        // When the press also changed the row, currentRowChanged came first and userChoseRow took
        // the column, so it is 0 here and the click is not reported twice.
        if (!cv || !cv->clickColumn) return;
        if (!mirroring() && index.isValid()) userChoseRow(*cv, index.row() + 1);
        cv->clickColumn = 0;
    });
    QObject::connect(tree, &QTreeView::doubleClicked, this, [this, feq](const QModelIndex& index) {
        if (!mirroring() && index.isValid()) input::doubleClickRow(id_, feq, index.row() + 1);
    });
    QObject::connect(tree->header(), &QHeaderView::sectionResized, this,
                     [this, feq](int column, int, int width) {
                         if (!mirroring()) input::resizeColumn(id_, feq, column + 1, units_.unitsX(width));
                     });
    return tree;
}

QWidget* WindowView::makeDropList(ControlView& c) {
    const int feq = c.feq;
    auto* box = new QComboBox(parentFor(c));
    box->setEditable(c.kind == ControlKind::Combo);
    box->setInsertPolicy(QComboBox::NoInsert);
    c.model = new ListModel(box);
    box->setModel(c.model);
    // activated fires for the user's choice and not for setCurrentIndex, so applyListSelection
    // does not come back through here.
    QObject::connect(box, &QComboBox::activated, this, [this, feq](int index) {
        if (mirroring() || index < 0) return;
        if (ControlView* cv = control(feq)) userChoseRow(*cv, index + 1);
    });
    // Only an editable box has a line edit, so a plain drop list skips this. Typed text is
    // committed as the control's value; NoInsert keeps it from becoming a row.
    if (box->lineEdit())
        QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, feq] {
            if (ControlView* cv = control(feq); cv && !mirroring()) commit(*cv);
        });
    return box;
}

namespace {

// Whether two formats differ in their columns' widths only.
bool onlyWidthsDiffer(std::vector<ListColumn> a, std::vector<ListColumn> b) {
    if (a.size() != b.size()) return false;
    // The copies' widths are levelled before comparing: widths 40, 60 against 55, 60 with all else
    // equal give true, and so do two identical formats.
    for (std::size_t i = 0; i < a.size(); ++i) a[i].width = b[i].width = 0;
    return a == b;
}

}  // namespace

// Brings the header in line with the Format property. The model's columns are replaced only when
// something besides a width changed; modes and widths are set on the header every time. A format
// that does not parse counts as no columns.
void WindowView::applyColumns(ControlView& c) {
    if (!c.model) return;
    auto format = parseListFormat(getProp(id_, c.feq, prop::Format).text());
    std::vector<ListColumn> columns = format ? format->columns : std::vector<ListColumn>{};
    auto* tree = qobject_cast<QTreeView*>(c.widget);
    // A column the user is dragging wider must not be rebuilt under the mouse.
    const bool rebuild = !onlyWidthsDiffer(columns, c.model->columns());
    if (rebuild) c.model->setColumns(columns);
    if (tree) {
        tree->setHeaderHidden(!c.model->hasHeaders());
        if (auto* d = dynamic_cast<CellDelegate*>(tree->itemDelegate())) d->setIndent(units_.x(8));
        QHeaderView* header = tree->header();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int section = static_cast<int>(i);
            header->setSectionResizeMode(
                section, columns[i].resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
            // Compared in dialog units, not pixels, so a section whose pixel width already
            // converts to the wanted width is left alone, as it is after the user's own drag was
            // stored.
            if (units_.unitsX(header->sectionSize(section)) != columns[i].width)
                header->resizeSection(section, units_.x(columns[i].width));
        }
        // Without a format the single column fills the list's width.
        if (columns.empty()) header->setStretchLastSection(true);
    }
    // New columns can bring, move or remove the tree column, so hidden rows and the selection are
    // set again.
    if (rebuild) {
        applyTreeRows(c);
        applyListSelection(c);
    }
}

void WindowView::applyTreeRows(ControlView& c) {
    auto* tree = qobject_cast<QTreeView*>(c.widget);
    if (!tree || !c.model || c.model->treeColumn() < 0) return;
    const std::vector<bool> shown = c.model->shownRows();
    // Hidden equal to shown means the view is wrong about that row; rows already right are not
    // touched, which spares the view needless layout.
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (tree->isRowHidden(static_cast<int>(i), {}) == shown[i])
            tree->setRowHidden(static_cast<int>(i), {}, !shown[i]);
}

// Returns true when the mouse event belongs to an expand box. Leaf and FixedOpen cells have
// nothing to toggle and give false, as does a point outside the indent step of the cell's depth.
bool WindowView::expandBoxClicked(ControlView& c, QObject* watched, QMouseEvent* e) {
    auto* tree = qobject_cast<QTreeView*>(c.widget);
    if (!tree || !c.model || watched != tree->viewport() || e->button() != Qt::LeftButton) return false;
    const int column = c.model->treeColumn();
    const auto* delegate = dynamic_cast<CellDelegate*>(tree->itemDelegate());
    const QPoint at = e->position().toPoint();
    const QModelIndex hit = tree->indexAt(at);
    if (column < 0 || !delegate || !hit.isValid()) return false;
    const QModelIndex cell = c.model->index(hit.row(), column);
    const int branch = cell.data(ListModel::BranchRole).toInt();
    if (branch != ListModel::Open && branch != ListModel::Closed) return false;
    const int depth = cell.data(ListModel::LevelRole).toInt();
    if (!expandBoxArea(tree->visualRect(cell), depth, delegate->indent()).contains(at)) return false;
    // A double click on the box is two clicks on it, and the second press already toggled.
    if (e->type() == QEvent::MouseButtonPress) {
        // Pending edits go to the model before the row opens or closes. The last argument is the
        // new state: true opens a closed row, false closes an open one.
        commitEdits();
        input::expand(id_, c.feq, hit.row() + 1, branch == ListModel::Closed);
    }
    return true;
}

void WindowView::noteCellPress(ControlView& c, QObject* watched, QMouseEvent* e) {
    // Cleared first, so a press on another button or outside the rows leaves no column behind from
    // an earlier click.
    c.clickColumn = 0;
    auto* tree = qobject_cast<QTreeView*>(c.widget);
    if (!tree || watched != tree->viewport() || e->button() != Qt::LeftButton) return;
    const QModelIndex hit = tree->indexAt(e->position().toPoint());
    // A list without a format shows one column of its own, which no procedure can name.
    if (hit.isValid() && c.model && hit.column() < static_cast<int>(c.model->columns().size()))
        c.clickColumn = hit.column() + 1;
}

void WindowView::applyListProp(ControlView& c, int p, int) {
    if (!c.model) return;
    switch (p) {
        case prop::Format:
        case prop::ColumnWidth:
        case prop::ColumnHeader:
        case prop::ColumnPicture:
            applyColumns(c);
            break;
        case prop::IconList: {
            std::vector<QIcon> icons;
            // Names are read from 1 up to the first empty one, so a gap ends the list: with 1, 2
            // and 4 set, two icons are kept.
            for (int n = 1;; ++n) {
                const std::string name = getProp(id_, c.feq, prop::IconList, n).text();
                if (name.empty()) break;
                icons.push_back(iconFor(name));
            }
            c.model->setIcons(std::move(icons));
            break;
        }
        case prop::Contents:
            // The order matters: hiding and selecting work on the new rows, and the visible count
            // comes last because it measures the first of them.
            c.model->setRows(listRows(id_, c.feq));
            applyTreeRows(c);
            applyListSelection(c);
            if (c.kind == ControlKind::Combo) applyValue(c);
            reportVisibleRows(c);
            break;
        case prop::Vscroll:
        case prop::Hscroll:
            if (auto* tree = qobject_cast<QTreeView*>(c.widget)) {
                tree->setVerticalScrollBarPolicy(
                    getProp(id_, c.feq, prop::Vscroll).on() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                tree->setHorizontalScrollBarPolicy(
                    getProp(id_, c.feq, prop::Hscroll).on() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            }
            if (auto* box = qobject_cast<QComboBox*>(c.widget))
                box->setMaxVisibleItems(std::max(1, static_cast<int>(getProp(id_, c.feq, prop::Drop).num())));
            break;
        default:
            break;
    }
}

void WindowView::applyListSelection(ControlView& c) {
    if (!c.model) return;
    const int row = static_cast<int>(getProp(id_, c.feq, prop::Selected).num());
    // With 10 rows, 1 to 10 are valid and become Qt rows 0 to 9; 0 or 11 leaves nothing chosen.
    const bool valid = row >= 1 && row <= c.model->rowCount();
    if (auto* tree = qobject_cast<QTreeView*>(c.widget)) {
        if (!valid) {
            tree->selectionModel()->clear();
            return;
        }
        const QModelIndex index = c.model->index(row - 1, 0);
        tree->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tree->scrollTo(index);
    } else if (auto* box = qobject_cast<QComboBox*>(c.widget)) {
        box->setCurrentIndex(valid ? row - 1 : -1);
        // A combo shows its variable, which need not be one of its rows.
        if (c.kind == ControlKind::Combo) applyValue(c);
    }
}

// Stores in Items how many whole rows fit, and returns true if that changed. An empty list has no
// row to measure, so the font's height plus 4 stands in. A viewport of 205 pixels with rows of 20
// gives 10; the result is at least 1.
bool WindowView::reportVisibleRows(ControlView& c) {
    auto* tree = qobject_cast<QTreeView*>(c.widget);
    if (!tree || !c.model) return false;
    int rowHeight = c.model->rowCount() ? tree->sizeHintForRow(0) : 0;
    if (rowHeight <= 0) rowHeight = tree->fontMetrics().height() + 4;
    const int rows = std::max(1, tree->viewport()->height() / rowHeight);
    // Page-loaded browses fill as many rows as the list shows.
    if (rows == getProp(id_, c.feq, prop::Items).num()) return false;
    setProp(id_, c.feq, prop::Items, rows);
    // The count changes after the window's own resize was reported (the list is laid out later, and
    // its first rows change the row height), so tell the procedure once the widgets are settled: a
    // page-loaded list then fills the rows the list shows.
    QTimer::singleShot(0, tree, [id = id_] {
        // The size is read when the timer fires, not when it was set. The callback holds the
        // window's id rather than this, and is dropped if the tree is destroyed first.
        input::resize(id, getProp(id, 0, prop::Width).num(), getProp(id, 0, prop::Height).num());
    });
    return true;
}

bool WindowView::listKey(ControlView& c, QKeyEvent*, int code) {
    if (code == key::kEnter) {
        commitEdits();
        return input::pressKey(id_, c.feq, code);
    }
    if (!getProp(id_, c.feq, prop::Imm).on()) {
        // Right opens the chosen tree row, Left closes it; the view moves the selection itself.
        const int column = c.model->treeColumn();
        const int row = static_cast<int>(getProp(id_, c.feq, prop::Selected).num());
        if (column < 0 || row < 1 || row > c.model->rowCount() || (code != key::kRight && code != key::kLeft))
            return false;
        const int branch = c.model->index(row - 1, column).data(ListModel::BranchRole).toInt();
        // Right acts on a closed row and Left on an open one; any other pairing returns false and
        // is left to the view.
        if (branch != (code == key::kRight ? ListModel::Closed : ListModel::Open)) return false;
        return input::expand(id_, c.feq, row, code == key::kRight);
    }
    // With Imm on, the movement keys go to the procedure instead of moving the view's selection.
    // The base picks the case, but the whole code is passed on.
    switch (key::base(code)) {
        case key::kUp:
        case key::kDown:
        case key::kPageUp:
        case key::kPageDown:
        case key::kHome:
        case key::kEnd:
            return input::pressKey(id_, c.feq, code);
        default:
            // Typed characters locate a row.
            if (code >= key::kSpace && code < 0x100) return input::pressKey(id_, c.feq, code);
            return false;
    }
}

bool WindowView::listWheel(ControlView& c, QEvent* e) {
    if (c.kind != ControlKind::List || !getProp(id_, c.feq, prop::Imm).on()) return false;
    // Qt reports 120 for one notch: 240 becomes two kUp presses, -120 one kDown.
    const int steps = static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(steps); ++i) input::pressKey(id_, c.feq, steps > 0 ? key::kUp : key::kDown);
    return true;
}

// Offers the user's row to the model, as a cell click when a column was noted and as a plain row
// choice otherwise. The keycode is 0 unless Shift or Ctrl is held; Ctrl gives kMouseLeft | kCtrl.
void WindowView::userChoseRow(ControlView& c, int row) {
    if (row < 1) return;
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    const int modifiers =
        (held & Qt::ShiftModifier ? key::kShift : 0) | (held & Qt::ControlModifier ? key::kCtrl : 0);
    const int keycode = modifiers ? key::kMouseLeft | modifiers : 0;
    // Taking the column also resets it, so the pressed handler that follows does not report the
    // same click again.
    const int column = std::exchange(c.clickColumn, 0);
    if (!(column ? input::clickCell(id_, c.feq, row, column, keycode)
                 : input::chooseRow(id_, c.feq, row, keycode))) {
        // The model did not take the row, but the widget already shows it as chosen. The model's
        // selection is put back, under Mirroring so that this is not taken for a new choice.
        Mirroring m(*this);
        applyListSelection(c);
    }
}

}  // namespace rt::qt::detail
