#pragma once
// In-memory queues: rows of fixed-size fields with a record buffer, kept in arrival or key order.
// A queue belongs to the procedure that declares it; like the runtime's other state it is used by
// one thread at a time.
//
//   rt::Queue<WordPos> q;
//   q.buf.STARTPOS = 5;
//   q.add(rt::desc(&WordPos::STARTPOS));   // in key order, after rows with an equal key
//   q.get(1);                              // first row into q.buf
//
// Positions are 1-based. pointer() is the position of the row last added, read, written or
// deleted. A failed get() sets runtime error 30 and leaves the buffer as it was.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "runtime/core/cp1252.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace rt {

namespace detail {

template <class T>
struct IsStr : std::false_type {};
template <std::size_t N>
struct IsStr<Str<N>> : std::true_type {};

inline int compareFolded(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t ca = cp1252::fold(i < a.size() ? a[i] : ' ');
        const std::uint8_t cb = cp1252::fold(i < b.size() ? b[i] : ' ');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

template <class F>
int compareField(const F& a, const F& b, bool noCase) {
    if constexpr (IsStr<F>::value) {
        return noCase ? compareFolded(a.view(), b.view()) : comparePadded(a.view(), b.view());
    } else {
        (void)noCase;
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

template <class Row>
struct KeyPartBase {
    virtual ~KeyPartBase() = default;
    virtual int compare(const Row& a, const Row& b) const = 0;
    virtual bool same(const KeyPartBase& other) const = 0;
};

template <class Row, class F>
struct KeyPart final : KeyPartBase<Row> {
    F Row::*member;
    bool descending;
    bool noCase;

    KeyPart(F Row::*m, bool desc, bool nc) : member(m), descending(desc), noCase(nc) {}

    int compare(const Row& a, const Row& b) const override {
        const int c = compareField(a.*member, b.*member, noCase);
        return descending ? -c : c;
    }
    bool same(const KeyPartBase<Row>& other) const override {
        auto* o = dynamic_cast<const KeyPart*>(&other);
        return o && o->member == member && o->descending == descending && o->noCase == noCase;
    }
};

}  // namespace detail

// One component of a queue key: a field, its direction, and for text fields whether case counts.
template <class Row>
struct QueueKeyPart {
    std::shared_ptr<const detail::KeyPartBase<Row>> part;
};

template <class Row, class F>
QueueKeyPart<Row> asc(F Row::*member) {
    return {std::make_shared<detail::KeyPart<Row, F>>(member, false, false)};
}
template <class Row, class F>
QueueKeyPart<Row> desc(F Row::*member) {
    return {std::make_shared<detail::KeyPart<Row, F>>(member, true, false)};
}
// Text fields compared without regard to case (code page 1252 folding).
template <class Row, std::size_t N>
QueueKeyPart<Row> ascNoCase(Str<N> Row::*member) {
    return {std::make_shared<detail::KeyPart<Row, Str<N>>>(member, false, true)};
}
template <class Row, std::size_t N>
QueueKeyPart<Row> descNoCase(Str<N> Row::*member) {
    return {std::make_shared<detail::KeyPart<Row, Str<N>>>(member, true, true)};
}

// A key of one or more components in order.
template <class Row>
class QueueKey {
  public:
    QueueKey() = default;
    template <class... P>
    explicit QueueKey(QueueKeyPart<Row> first, P... rest) : parts_{first, rest...} {}

    int compare(const Row& a, const Row& b) const {
        for (const auto& p : parts_) {
            if (int c = p.part->compare(a, b)) return c;
        }
        return 0;
    }
    bool operator==(const QueueKey& other) const {
        if (parts_.size() != other.parts_.size()) return false;
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            if (!parts_[i].part->same(*other.parts_[i].part)) return false;
        }
        return true;
    }
    bool empty() const { return parts_.empty(); }

  private:
    std::vector<QueueKeyPart<Row>> parts_;
};

template <class Row>
class Queue {
    static_assert(std::is_trivially_copyable_v<Row>, "queue rows are plain records of fixed-size fields");

  public:
    Row buf{};

    std::size_t records() const { return rows_.size(); }
    std::size_t pointer() const { return pointer_; }

    // Appends a copy of the buffer.
    void add() {
        if (!order_.empty() && !rows_.empty() && order_.compare(rows_.back(), buf) > 0) order_ = {};
        rows_.push_back(buf);
        pointer_ = rows_.size();
    }

    // Inserts a copy of the buffer in key order, after the rows whose key equals it.
    void add(const QueueKey<Row>& key) {
        auto it = std::upper_bound(rows_.begin(), rows_.end(), buf,
                                   [&](const Row& a, const Row& b) { return key.compare(a, b) < 0; });
        if (!(order_ == key)) order_ = rows_.empty() ? key : QueueKey<Row>{};
        pointer_ = static_cast<std::size_t>(it - rows_.begin()) + 1;
        rows_.insert(it, buf);
    }
    template <class... P>
    void add(QueueKeyPart<Row> first, P... rest) {
        add(QueueKey<Row>(first, rest...));
    }

    // Copies the row at a 1-based position into the buffer.
    bool get(std::size_t pos) {
        if (pos < 1 || pos > rows_.size()) {
            setError(err::kEntryNotFound);
            return false;
        }
        clearError();
        buf = rows_[pos - 1];
        pointer_ = pos;
        return true;
    }

    // Copies the first row whose key fields equal the buffer's into the buffer.
    bool get(const QueueKey<Row>& key) {
        std::size_t found = 0;
        if (order_ == key) {
            auto it = std::lower_bound(rows_.begin(), rows_.end(), buf,
                                       [&](const Row& a, const Row& b) { return key.compare(a, b) < 0; });
            if (it != rows_.end() && key.compare(*it, buf) == 0)
                found = static_cast<std::size_t>(it - rows_.begin()) + 1;
        } else {
            for (std::size_t i = 0; i < rows_.size(); ++i) {
                if (key.compare(rows_[i], buf) == 0) {
                    found = i + 1;
                    break;
                }
            }
        }
        if (!found) {
            setError(err::kEntryNotFound);
            return false;
        }
        return get(found);
    }
    template <class... P>
    bool get(QueueKeyPart<Row> first, P... rest) {
        return get(QueueKey<Row>(first, rest...));
    }

    // Writes the buffer back over the row at pointer().
    bool put() {
        if (pointer_ < 1 || pointer_ > rows_.size()) {
            setError(err::kEntryNotFound);
            return false;
        }
        clearError();
        if (!order_.empty() && order_.compare(rows_[pointer_ - 1], buf) != 0) order_ = {};
        rows_[pointer_ - 1] = buf;
        return true;
    }

    // Writes the buffer back and moves the row to its place in key order.
    bool put(const QueueKey<Row>& key) {
        if (pointer_ < 1 || pointer_ > rows_.size()) {
            setError(err::kEntryNotFound);
            return false;
        }
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
        add(key);
        clearError();
        return true;
    }

    // Removes the row at pointer(); the buffer keeps its contents.
    bool erase() {
        if (pointer_ < 1 || pointer_ > rows_.size()) {
            setError(err::kEntryNotFound);
            return false;
        }
        clearError();
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
        return true;
    }
    // Removes the row at a position.
    bool erase(std::size_t pos) {
        pointer_ = pos;
        return erase();
    }

    // Stable: rows with equal keys keep their order.
    void sort(const QueueKey<Row>& key) {
        std::stable_sort(rows_.begin(), rows_.end(),
                         [&](const Row& a, const Row& b) { return key.compare(a, b) < 0; });
        order_ = key;
    }
    template <class... P>
    void sort(QueueKeyPart<Row> first, P... rest) {
        sort(QueueKey<Row>(first, rest...));
    }

    // Empties the queue; the buffer keeps its contents.
    void free() {
        rows_.clear();
        rows_.shrink_to_fit();
        pointer_ = 0;
        order_ = {};
    }

    // Read access for lists that show the rows.
    const Row& operator[](std::size_t pos) const { return rows_[pos - 1]; }

  private:
    std::vector<Row> rows_;
    std::size_t pointer_ = 0;
    QueueKey<Row> order_;  // the key the rows are known to be sorted by, if any
};

}  // namespace rt
