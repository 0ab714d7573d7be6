#pragma once
// The rows of a list or tree list as a Qt table model: a copy of what the model's list shows
// (runtime/ui/list.h), read on the Qt thread. The view asks only for the rows it paints, so a
// long list costs no more than the copy.

#include <QAbstractTableModel>
#include <QIcon>
#include <QStyledItemDelegate>
#include <vector>

#include "runtime/ui/list.h"
#include "runtime/ui/list_format.h"

namespace rt::qt::detail {

class ListModel final : public QAbstractTableModel {
  public:
    enum Role {
        SelectedForegroundRole = Qt::UserRole + 1,  // QColor, when the cell has its own
        SelectedBackgroundRole,
        LevelRole,   // the depth of a tree column's cell (invalid outside the tree column)
        BranchRole,  // a tree column's cell: a Branch
        LinesRole,   // a tree column's cell: bit k, a line through the row in indent step k - 1
                     // (k below the depth: more rows of depth k follow; k = depth: of its own)
    };
    enum Branch { Leaf, Open, Closed, FixedOpen };  // FixedOpen: rows below a row of level 0

    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(std::vector<ListColumn> columns);
    void setRows(std::vector<RowView> rows);
    void setIcons(std::vector<QIcon> icons);  // by icon number - 1
    const std::vector<ListColumn>& columns() const { return columns_; }
    int treeColumn() const { return treeColumn_; }  // -1 for none
    std::vector<bool> shownRows() const;            // rows that lie below no closed tree row
    bool hasHeaders() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void findLines();

    std::vector<ListColumn> columns_;
    int treeColumn_ = -1;
    std::vector<RowView> rows_;
    std::vector<unsigned long long> lines_;  // by row, as LinesRole
    std::vector<QIcon> icons_;
};

// Paints a cell with the colours it carries: its own selected colours when it is selected, and
// tree columns indented by their level.
class CellDelegate final : public QStyledItemDelegate {
  public:
    CellDelegate(QObject* parent, int indent) : QStyledItemDelegate(parent), indent_(indent) {}
    void setIndent(int pixels) { indent_ = pixels; }
    int indent() const { return indent_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    int indent_;
};

// Where a tree cell's expand box lies (centred in the indent step of its depth), and the area
// that takes a click on it (the whole step).
QRect expandBox(const QRect& cell, int depth, int indent);
QRect expandBoxArea(const QRect& cell, int depth, int indent);

}  // namespace rt::qt::detail
