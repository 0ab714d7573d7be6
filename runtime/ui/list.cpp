/*
 * Turns the raw records of a queue into the rows a list shows, and works out which of them a tree
 * hides. FieldRef reads a field from a record's bytes, and buildRows hands those fields to the
 * columns of the format. The rows hold copies, so a later change in the queue shows only after
 * they are built again. The tree functions work on built rows and read the sign and size of each
 * level.
 */
#include "runtime/ui/list.h"

#include <cctype>
#include <cstring>

#include "runtime/core/picture.h"
#include "runtime/ui/list_format.h"
#include "runtime/core/str.h"
#include "runtime/ui/model.h"
#include "runtime/ui/props.h"

namespace rt {

namespace {

// Copies the bytes because a field may lie at an offset that does not suit T's alignment, where
// reading through a cast pointer would be undefined.
template <class T>
T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The result points into the argument's characters, so a caller that passes a temporary must copy
// it at once.
std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

}  // namespace

// Text loses its trailing blanks: "AB  " gives "AB", and a blank field gives an empty string. text
// and real call each other, but for opposite types, so the calls end.
std::string FieldRef::text(const unsigned char* row) const {
    if (type != Type::Text) return PropValue(real(row)).text();
    std::size_t n = size;
    while (n > 0 && row[offset + n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(row + offset), n);
}

double FieldRef::real(const unsigned char* row) const {
    const unsigned char* p = row + offset;
    switch (type) {
        case Type::Text:
            return toNumber(text(row));
        case Type::Real:
            return size == sizeof(float) ? load<float>(p) : load<double>(p);
        case Type::Signed:
            if (size == 1) return load<signed char>(p);
            if (size == 2) return load<short>(p);
            if (size == 4) return load<int>(p);
            // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
            return static_cast<double>(load<long long>(p));
        case Type::Unsigned:
            if (size == 1) return load<unsigned char>(p);
            if (size == 2) return load<unsigned short>(p);
            if (size == 4) return load<unsigned int>(p);
            return static_cast<double>(load<unsigned long long>(p));
    }
    return 0;
}

// Goes through double and cuts towards zero, so 2.9 gives 2 and -2.9 gives -2.
long FieldRef::number(const unsigned char* row) const { return static_cast<long>(real(row)); }

int treeColumn(const ListFormat& format) {
    for (std::size_t i = 0; i < format.columns.size(); ++i)
        if (format.columns[i].tree) return static_cast<int>(i);
    return -1;
}

// The sign only marks a closed row, so -3 and 3 are equally deep. A row without that cell counts
// as depth 0.
long treeDepth(const RowView& row, int column) {
    if (column < 0 || column >= static_cast<int>(row.cells.size())) return 0;
    const long level = row.cells[static_cast<std::size_t>(column)].level;
    return level < 0 ? -level : level;
}

// One pass from the top. Levels 1, -1, 2, 3, 1 give shown, shown, hidden, hidden, shown: the -1
// row closes over the deeper rows until one at depth 1 or less.
std::vector<bool> shownRows(const std::vector<RowView>& rows, int column) {
    std::vector<bool> shown(rows.size(), true);
    if (column < 0) return shown;
    long closedAt = -1;  // depth of the closed row whose rows below are being passed over
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const long depth = treeDepth(rows[i], column);
        if (closedAt >= 0 && depth > closedAt) {
            shown[i] = false;
            // Leaves closedAt alone, so a closed row inside a hidden part cannot end or shorten
            // that part.
            continue;
        }
        closedAt = -1;
        if (column < static_cast<int>(rows[i].cells.size()) &&
            rows[i].cells[static_cast<std::size_t>(column)].level < 0)
            closedAt = depth;
    }
    return shown;
}

// Looking at the next row is enough, as the rows of a level follow it directly.
bool hasRowsBelow(const std::vector<RowView>& rows, int column, std::size_t row) {
    return column >= 0 && row + 1 < rows.size() &&
           treeDepth(rows[row + 1], column) > treeDepth(rows[row], column);
}

namespace detail {

namespace {

std::string cellText(const FieldRef& f, const unsigned char* row, const std::string& picture) {
    if (picture.empty()) return f.text(row);
    std::string s =
        f.type == FieldRef::Type::Text ? FORMAT(f.text(row), picture) : FORMAT(f.real(row), picture);
    // The column aligns the text; the picture's padding would only push it about.
    return std::string(trimLeft(CLIP(s)));
}

}  // namespace

std::vector<RowView> buildRows(const ListSource& source, const std::optional<ListFormat>& format) {
    std::vector<RowView> rows;
    const std::size_t n = source.count(source.queue);
    rows.reserve(n);
    const std::vector<FieldRef>& fields = source.fields;
    static const ListFormat kOneColumn{{ListColumn{}}};
    const ListFormat& f = format && !format->columns.empty() ? *format : kOneColumn;
    for (std::size_t pos = 1; pos <= n; ++pos) {
        const unsigned char* row = source.row(source.queue, pos);
        RowView view;
        if (!fields.empty()) view.value = fields[0].text(row);
        // Runs on from column to column. If the first column has colours and an icon, it takes
        // fields 0 to 5 and the next column starts at 6, unless its own field number resets the
        // count.
        std::size_t k = 0;
        for (const ListColumn& col : f.columns) {
            if (col.field > 0) k = static_cast<std::size_t>(col.field - 1);
            CellView cell;
            auto next = [&]() -> const FieldRef* {
                // Past the last field the count still goes on and the cell keeps its default.
                return k < fields.size() ? &fields[k++] : (++k, nullptr);
            };
            if (const FieldRef* v = next()) cell.text = cellText(*v, row, col.picture);
            if (col.colors) {
                // The order of these reads, from the colours to the tip, is the order the fields
                // must have in the queue.
                long* colours[] = {&cell.fg, &cell.bg, &cell.selectedFg, &cell.selectedBg};
                for (long* c : colours)
                    if (const FieldRef* r = next()) *c = r->number(row);
            }
            if (col.icon || col.transparentIcon)
                if (const FieldRef* r = next()) cell.icon = r->number(row);
            if (col.tree)
                if (const FieldRef* r = next()) cell.level = r->number(row);
            if (col.style)
                if (const FieldRef* r = next()) cell.style = r->number(row);
            if (col.tip)
                if (const FieldRef* r = next()) cell.tip = r->text(row);
            view.cells.push_back(std::move(cell));
        }
        rows.push_back(std::move(view));
    }
    return rows;
}

std::vector<RowView> fixedRows(std::string_view items) {
    std::vector<RowView> rows;
    if (items.empty()) return rows;
    for (std::string_view item : split(items, '|')) {
        RowView r;
        r.value = std::string(item);
        CellView cell;
        cell.text = r.value;
        r.cells.push_back(std::move(cell));
        rows.push_back(std::move(r));
    }
    return rows;
}

bool fitsPicture(std::string_view text, std::string_view picture) {
    std::string_view t = trimLeft(text);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) return true;  // a cleared entry means no value
    std::string_view p = trimLeft(picture);
    if (p.size() < 2 || p[0] != '@') return true;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
    if (kind != 'D' && kind != 'T' && kind != 'N') return true;
    // Anything that reads as other than 0 fits; the rest of the function deals with a reading of
    // 0.
    if (toNumber(DEFORMAT(t, picture)) != 0) return true;
    if (kind != 'N') return false;
    // A number reads as 0 both when it is zero and when it does not fit: only zeros may be typed.
    bool digit = false;
    for (const char c : t) {
        // strchr also finds the terminating null, so a null character in the text has to be
        // refused separately.
        if (c == '\0' || std::strchr("0.,-+ ", c) == nullptr) return false;
        digit = digit || c == '0';
    }
    // At least one zero is needed: "0.00" fits, while "-" or "." alone does not.
    return digit;
}

}  // namespace detail
}  // namespace rt
