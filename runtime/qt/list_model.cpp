/*
 * Serves a flat table of rows to a Qt view and paints one of its columns as a tree. The model
 * keeps no parent and child links: depth, branch state and connecting lines are worked out from
 * the row order and handed over through extra roles. The lines are computed whenever rows or
 * columns change, and the delegate then reads them for the cell it paints. The delegate also
 * applies a cell's own colours for the selected state.
 */
#include "runtime/qt/list_model.h"

#include <QPainter>

#include "runtime/qt/convert.h"

namespace rt::qt::detail {

void ListModel::setColumns(std::vector<ListColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    // Must follow the new columns and precede findLines, which depends on it; a negative value
    // means there is no tree.
    treeColumn_ = rt::treeColumn(ListFormat{columns_});
    findLines();
    endResetModel();
}

std::vector<bool> ListModel::shownRows() const { return rt::shownRows(rows_, treeColumn_); }

void ListModel::setRows(std::vector<RowView> rows) {
    if (rows.size() == rows_.size() && !rows_.empty()) {
        // The same number of rows: repaint what changed and keep the view's selection and scroll.
        rows_ = std::move(rows);
        // The lines must be ready before the signal, since the view reads them when it repaints.
        findLines();
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    findLines();
    endResetModel();
}

void ListModel::findLines() {
    // Without a tree column the list stays empty; with one it has an entry per row, and hidden
    // rows keep 0.
    lines_.assign(treeColumn_ < 0 ? 0 : rows_.size(), 0);
    if (lines_.empty()) return;
    // From the bottom up, `below` has bit d while a shown row of depth d lies further down with no
    // shallower row between: the line of depth d goes on through the rows above it.
    const std::vector<bool> shown = shownRows();
    constexpr long kDeepest = 63;
    unsigned long long below = 0;
    for (std::size_t i = rows_.size(); i-- > 0;) {
        if (!shown[i]) continue;
        const long depth = std::min(treeDepth(rows_[i], treeColumn_), kDeepest);
        // Depths are capped at 63 to fit the 64 bits. At 63 the shift overflows to 0 and the
        // subtraction gives all ones, which is the mask wanted.
        const unsigned long long mask = (2ULL << depth) - 1;  // bits 0 .. depth
        // Bit 0 is dropped because top rows have no parent to be joined to. For shown rows of
        // depth 0, 1, 2, 1 the results are 0, 2, 2, 0: the line of depth 1 runs on from the second
        // row, through the third, and ends at the fourth.
        lines_[i] = below & mask & ~1ULL;
        // Keeps the shallower bits, forgets the deeper ones, which belong to another branch
        // further up, and adds the row's own.
        below = (below & (mask >> 1)) | (1ULL << depth);
    }
}

void ListModel::setIcons(std::vector<QIcon> icons) {
    icons_ = std::move(icons);
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool ListModel::hasHeaders() const {
    // A header that is present but empty still counts.
    for (const ListColumn& c : columns_)
        if (c.header) return true;
    return false;
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    // At least one column, so that index(0, 0) is valid whenever there are rows, even before
    // columns are set.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(columns_.size()));
}

namespace {

Qt::Alignment alignment(char a) {
    switch (a) {
        case 'R':
        case 'D':  // decimal: the figures line up on the right
            return Qt::AlignRight | Qt::AlignVCenter;
        case 'C':
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const RowView& row = rows_[static_cast<std::size_t>(index.row())];
    // A row may hold fewer cells than there are columns; the rest stay blank.
    if (index.column() >= static_cast<int>(row.cells.size())) return {};
    const CellView& cell = row.cells[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return toQt(cell.text);
        case Qt::ForegroundRole:
            if (auto c = toColor(cell.fg)) return *c;
            return {};
        case Qt::BackgroundRole:
            if (auto c = toColor(cell.bg)) return *c;
            return {};
        case SelectedForegroundRole:
            if (auto c = toColor(cell.selectedFg)) return *c;
            return {};
        case SelectedBackgroundRole:
            if (auto c = toColor(cell.selectedBg)) return *c;
            return {};
        case Qt::DecorationRole:
            // Icon numbers start at 1, so icon 3 is icons_[2]; 0 or a number past the end shows
            // none.
            if (cell.icon > 0 && cell.icon <= static_cast<long>(icons_.size())) return icons_[cell.icon - 1];
            return {};
        case Qt::ToolTipRole:
            if (!cell.tip.empty()) return toQt(cell.tip);
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() < static_cast<int>(columns_.size()))
                return static_cast<int>(alignment(columns_[static_cast<std::size_t>(index.column())].align));
            return {};
        case LevelRole:
            // An invalid value outside the tree column is what tells CellDelegate::paint to draw
            // an ordinary cell.
            if (index.column() != treeColumn_) return {};
            return static_cast<int>(treeDepth(row, treeColumn_));
        case BranchRole:
            if (index.column() != treeColumn_ ||
                !hasRowsBelow(rows_, treeColumn_, static_cast<std::size_t>(index.row())))
                return static_cast<int>(Leaf);
            // The sign of the level holds the state: positive is open, negative closed, and 0 open
            // without a box to close it. A row with nothing below it was already answered as a
            // leaf.
            return static_cast<int>(cell.level == 0 ? FixedOpen : cell.level > 0 ? Open : Closed);
        case LinesRole:
            if (index.column() != treeColumn_ || static_cast<std::size_t>(index.row()) >= lines_.size())
                return {};
            return QVariant::fromValue(lines_[static_cast<std::size_t>(index.row())]);
        default:
            return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    const ListColumn& c = columns_[static_cast<std::size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
            return toQt(c.header.value_or(std::string()));
        case Qt::TextAlignmentRole:
            return static_cast<int>(alignment(c.headerAlign));
        default:
            return {};
    }
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base class fills in the palette, so the cell's own selection colours have to go in after
    // it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    const QVariant fg = index.data(ListModel::SelectedForegroundRole);
    const QVariant bg = index.data(ListModel::SelectedBackgroundRole);
    if (fg.isValid()) option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
    if (bg.isValid()) option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
}

QRect expandBoxArea(const QRect& cell, int depth, int indent) {
    return {cell.left() + depth * indent, cell.top(), indent, cell.height()};
}

QRect expandBox(const QRect& cell, int depth, int indent) {
    // With an indent of 16 and a cell 20 high the side is 10, made 11 by the last bit; it is never
    // less than 5.
    const int side = std::max(5, std::min(indent, cell.height()) - 6) | 1;  // odd: the bar sits in the middle
    const QPoint centre = expandBoxArea(cell, depth, indent).center();
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const QVariant depthOf = index.data(ListModel::LevelRole);
    if (!depthOf.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A tree cell: one indent step per level, then the step that holds the row's expand box; the
    // indent keeps the row's background, and a line leads from the parent's box to the row.
    const int depth = depthOf.toInt();
    // At depth 2 with an indent of 16 the text starts 48 in: two steps for the levels and one for
    // the box.
    const int shift = (depth + 1) * indent_;
    const QRect& r = option.rect;
    if (const QVariant bg = index.data(Qt::BackgroundRole);
        bg.isValid() && !(option.state & QStyle::State_Selected))
        painter->fillRect(QRect(r.left(), r.top(), shift, r.height()), bg.value<QColor>());
    const auto branch = static_cast<ListModel::Branch>(index.data(ListModel::BranchRole).toInt());
    const bool boxed = branch == ListModel::Open || branch == ListModel::Closed;
    const QRect box = expandBox(r, depth, indent_);
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Mid), 1, Qt::DotLine));
    const int y = r.center().y();
    const auto lines = index.data(ListModel::LinesRole).toULongLong();
    // Lines of ancestors that go on further down, each in the middle of the step where that
    // branch's parent has its box.
    for (int k = 1; k < depth && k < 64; ++k) {
        const int x = r.left() + k * indent_ - indent_ / 2;
        if (lines & (1ULL << k)) painter->drawLine(x, r.top(), x, r.bottom());
    }
    if (depth > 0) {
        const int x = r.left() + depth * indent_ - indent_ / 2;
        // The row's own line runs the full height if another row of its depth follows in the
        // branch, and otherwise stops at the middle to form a corner.
        painter->drawLine(x, r.top(), x, depth < 64 && (lines & (1ULL << depth)) ? r.bottom() : y);
        painter->drawLine(x, y, boxed ? box.left() : r.left() + shift, y);
    }
    // An open row starts the line down to its children, from under its box or, without one, from
    // the middle.
    if (branch != ListModel::Leaf && branch != ListModel::Closed)
        painter->drawLine(box.center().x(), boxed ? box.bottom() : y, box.center().x(), r.bottom());
    if (boxed) {
        painter->setPen(QPen(option.palette.color(QPalette::Dark), 1));
        painter->fillRect(box, option.palette.color(QPalette::Base));
        // drawRect with a one pixel pen covers one pixel more than the rectangle's width and
        // height, hence the smaller one.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
        const int m = box.width() / 2;
        const QPoint c = box.topLeft() + QPoint(m, m);
        painter->drawLine(c.x() - m + 2, c.y(), c.x() + m - 2, c.y());
        // The upright stroke turns the minus into a plus for a closed row.
        if (branch == ListModel::Closed) painter->drawLine(c.x(), c.y() - m + 2, c.x(), c.y() + m - 2);
    }
    painter->restore();
    QStyleOptionViewItem indented = option;
    // The base class paints the rest of the cell right of the indent, which is why the background
    // there was filled by hand above.
    indented.rect.setLeft(r.left() + shift);
    QStyledItemDelegate::paint(painter, indented, index);
}

}  // namespace rt::qt::detail
