#include "runtime/qt/list_model.h"

#include <QPainter>

#include "runtime/qt/convert.h"

namespace rt::qt::detail {

void ListModel::setColumns(std::vector<ListColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void ListModel::setRows(std::vector<RowView> rows) {
    if (rows.size() == rows_.size() && !rows_.empty()) {
        // The same number of rows: repaint what changed and keep the view's selection and scroll.
        rows_ = std::move(rows);
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ListModel::setIcons(std::vector<QIcon> icons) {
    icons_ = std::move(icons);
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool ListModel::hasHeaders() const {
    for (const ListColumn& c : columns_)
        if (c.header) return true;
    return false;
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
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
            // A level below 0 is a node shown closed: indented as deep as if it were open.
            return static_cast<int>(cell.level < 0 ? -cell.level : cell.level);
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
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    const QVariant fg = index.data(ListModel::SelectedForegroundRole);
    const QVariant bg = index.data(ListModel::SelectedBackgroundRole);
    if (fg.isValid()) option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
    if (bg.isValid()) option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const int level = index.data(ListModel::LevelRole).toInt();
    if (level <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The indent keeps the row's background; the tree's lines lead from the parent to the node.
    QStyleOptionViewItem indented = option;
    const int shift = level * indent_;
    if (const QVariant bg = index.data(Qt::BackgroundRole);
        bg.isValid() && !(option.state & QStyle::State_Selected))
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), shift, option.rect.height()),
                          bg.value<QColor>());
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Mid), 1, Qt::DotLine));
    const int x = option.rect.left() + shift - indent_ / 2;
    painter->drawLine(x, option.rect.top(), x, option.rect.center().y());
    painter->drawLine(x, option.rect.center().y(), option.rect.left() + shift, option.rect.center().y());
    painter->restore();
    indented.rect.setLeft(option.rect.left() + shift);
    QStyledItemDelegate::paint(painter, indented, index);
}

}  // namespace rt::qt::detail
