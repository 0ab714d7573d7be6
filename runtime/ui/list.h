#pragma once
// What a list shows: rows of cells taken from a queue (FROM) through the list's format.
//
// A queue row is a plain struct; the list reads it through the fields the procedure names, in
// the queue's order, so that the format's colour, icon and level fields line up:
//
//   win.from(kList, rowQueue, rt::fields(&Row::DATE, &Row::D_NFG, &Row::D_NBG, &Row::D_SFG,
//                                        &Row::D_SBG, &Row::SUBJECT, ...));
//
// The rows shown are a copy, taken on the window's own thread whenever its accept loop comes
// round (and by DISPLAY), so that a backend on another thread never reads the queue itself.

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"

namespace rt {

// One field of a queue row.
struct FieldRef {
    enum class Type { Text, Signed, Unsigned, Real };
    std::size_t offset = 0;
    std::size_t size = 0;
    Type type = Type::Text;

    std::string text(const unsigned char* row) const;  // a text without trailing blanks
    long number(const unsigned char* row) const;
    double real(const unsigned char* row) const;
};

namespace detail {
template <class Row, class F>
FieldRef fieldRef(F Row::*member) {
    static const Row probe{};
    FieldRef r;
    r.offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&(probe.*member)) -
                                        reinterpret_cast<const unsigned char*>(&probe));
    r.size = sizeof(F);
    if constexpr (std::is_floating_point_v<F>) {
        r.type = FieldRef::Type::Real;
    } else if constexpr (std::is_integral_v<F>) {
        r.type = std::is_signed_v<F> ? FieldRef::Type::Signed : FieldRef::Type::Unsigned;
    } else {
        static_assert(IsStr<F>::value, "queue fields are numbers or rt::Str");
        r.type = FieldRef::Type::Text;
    }
    return r;
}
}  // namespace detail

template <class Row>
struct FieldList {
    std::vector<FieldRef> refs;
};

template <class Row, class... F>
FieldList<Row> fields(F Row::*... members) {
    return {{detail::fieldRef<Row>(members)...}};
}

// The queue a list reads, without its row type.
struct ListSource {
    const void* queue = nullptr;
    std::size_t (*count)(const void* queue) = nullptr;
    const unsigned char* (*row)(const void* queue, std::size_t pos) = nullptr;  // 1-based
    std::size_t rowSize = 0;
    std::vector<FieldRef> fields;

    template <class Row>
    static ListSource of(const Queue<Row>& q, FieldList<Row> f) {
        ListSource s;
        s.queue = &q;
        s.count = [](const void* p) { return static_cast<const Queue<Row>*>(p)->records(); };
        s.row = [](const void* p, std::size_t pos) {
            return reinterpret_cast<const unsigned char*>(&(*static_cast<const Queue<Row>*>(p))[pos]);
        };
        s.rowSize = sizeof(Row);
        s.fields = std::move(f.refs);
        return s;
    }
};

// One cell as the list shows it. Colours are -1 where the list's own colour applies.
struct CellView {
    std::string text;
    long fg = -1;
    long bg = -1;
    long selectedFg = -1;
    long selectedBg = -1;
    long icon = 0;   // number in the list's icon list (prop::IconList), 0 = none
    long level = 0;  // tree level (tree columns)
    long style = 0;
    std::string tip;
    friend bool operator==(const CellView&, const CellView&) = default;
};

struct RowView {
    std::vector<CellView> cells;
    std::string value;  // the row's first field as it is: what a drop list's USE variable takes
    friend bool operator==(const RowView&, const RowView&) = default;
};

// Tree lists. A row's depth is the size of its level in the tree column; the rows after it that
// lie deeper hang below it. A level below 0 is a closed row: what hangs below it is not shown.
// Level 0 has no sign to carry, so a row of level 0 stays open.
struct ListFormat;
// The tree column (0-based), -1 when the list has none.
int treeColumn(const ListFormat& format);
long treeDepth(const RowView& row, int column);
// Whether each row is shown, that is lies below no closed row.
std::vector<bool> shownRows(const std::vector<RowView>& rows, int column);
// Whether rows hang below the row (0-based).
bool hasRowsBelow(const std::vector<RowView>& rows, int column, std::size_t row);

}  // namespace rt
