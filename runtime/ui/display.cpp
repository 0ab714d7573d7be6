// Moving values between USE variables and controls: DISPLAY, UPDATE, CHANGE, the accept loop's
// taking of what the user changed, and the lists' rows from their queues.

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/core/picture.h"
#include "runtime/ui/events.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window.h"

namespace rt {

using detail::ControlNode;
using detail::model;
using detail::Notices;
using detail::WindowNode;

namespace {

// What a control shows of a variable's value.
std::string shown(std::string_view value, std::string_view picture) {
    return picture.empty() ? std::string(value) : std::string(trimmed(FORMAT(value, picture)));
}

// Selects the row whose value is the variable's (drop lists and combos show the variable).
void selectRow(WindowNode& w, ControlNode& c, std::string_view value, Notices& n) {
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        if (comparePadded(c.rows[i].value, value) == 0) {
            detail::setValue(w, &c, prop::Selected, 0, std::to_string(i + 1), n);
            return;
        }
    }
}

// The variable's value from the control's; false when the text does not fit the picture.
bool controlToVariable(const WindowNode& w, const ControlNode& c) {
    const std::string value = detail::getValue(w, &c, prop::Value, 0);
    switch (c.kind) {
        case ControlKind::Entry:
        case ControlKind::Spin:
        case ControlKind::Combo: {
            const std::string picture = detail::getValue(w, &c, prop::Picture, 0);
            if (!detail::fitsPicture(value, picture)) return false;
            c.var.set(picture.empty() ? value : DEFORMAT(value, picture));
            return true;
        }
        case ControlKind::Text:
        case ControlKind::Check:
        case ControlKind::Option:
            c.var.set(value);
            return true;
        case ControlKind::List: {
            const long selected = toLong(detail::getValue(w, &c, prop::Selected, 0));
            if (selected >= 1 && selected <= static_cast<long>(c.rows.size()))
                c.var.set(c.rows[selected - 1].value);
            return true;
        }
        case ControlKind::Sheet:
            c.var.set(detail::getValue(w, &c, prop::Selected, 0));
            return true;
        default:
            return true;
    }
}

// The queue field that holds the level of the tree column, by the walk that buildRows makes.
const FieldRef* levelField(const ListSource& source, const ListFormat& format) {
    std::size_t k = 0;
    for (const ListColumn& col : format.columns) {
        if (col.field > 0) k = static_cast<std::size_t>(col.field - 1);
        k += 1 + (col.colors ? 4 : 0) + (col.icon || col.transparentIcon);
        if (col.tree) return k < source.fields.size() ? &source.fields[k] : nullptr;
        k += col.style + col.tip;
    }
    return nullptr;
}

void storeNumber(const FieldRef& f, unsigned char* row, long v) {
    unsigned char* p = row + f.offset;
    const auto put = [&](auto x) { std::memcpy(p, &x, sizeof x); };
    switch (f.type) {
        case FieldRef::Type::Real:
            if (f.size == sizeof(float)) {
                put(static_cast<float>(v));
            } else {
                put(static_cast<double>(v));
            }
            return;
        case FieldRef::Type::Signed:
        case FieldRef::Type::Unsigned:
            if (f.size == 1) put(static_cast<signed char>(v));
            if (f.size == 2) put(static_cast<short>(v));
            if (f.size == 4) put(static_cast<int>(v));
            if (f.size == 8) put(static_cast<long long>(v));
            return;
        case FieldRef::Type::Text: {
            std::string text = std::to_string(v);
            text.resize(f.size, ' ');
            std::memcpy(p, text.data(), f.size);
            return;
        }
    }
}

// Runs `f` on the control under the model lock; nothing happens when there is no such control.
template <class F>
void withControl(WindowId window, int feq, F&& f) {
    Notices notices;
    std::lock_guard lock(model().mutex);
    WindowNode* w = detail::findWindow(window);
    ControlNode* c = w ? w->find(feq) : nullptr;
    if (c) f(*w, *c, notices);
}

}  // namespace

namespace detail {

void displayLocked(WindowNode& w, ControlNode& c, Notices& n) {
    if (!c.var.bound()) return;
    const std::string value = c.var.get();
    c.dirty = false;
    switch (c.kind) {
        case ControlKind::List:
            selectRow(w, c, value, n);
            return;
        case ControlKind::Entry:
        case ControlKind::Spin:
        case ControlKind::String:
        case ControlKind::Prompt:
            setValue(w, &c, prop::Value, 0, shown(value, getValue(w, &c, prop::Picture, 0)), n);
            return;
        case ControlKind::Combo:
            setValue(w, &c, prop::Value, 0, shown(value, getValue(w, &c, prop::Picture, 0)), n);
            selectRow(w, c, value, n);
            return;
        case ControlKind::Text:
        case ControlKind::Check:
        case ControlKind::Option:
        case ControlKind::Progress:
            setValue(w, &c, prop::Value, 0, value, n);
            return;
        case ControlKind::Sheet:
            setValue(w, &c, prop::Selected, 0, value, n);
            return;
        default:
            return;
    }
}

void displayControl(WindowId window, int feq) {
    withControl(window, feq, [](WindowNode& w, ControlNode& c, Notices& n) { displayLocked(w, c, n); });
}

void displayRange(WindowId window, int first, int last, bool all, AcceptState* state) {
    if (first > last) std::swap(first, last);
    std::vector<int> feqs;
    {
        std::lock_guard lock(model().mutex);
        WindowNode* w = findWindow(window);
        if (!w) return;
        for (const ControlNode& c : w->controls)
            if (all || (c.feq >= first && c.feq <= last)) feqs.push_back(c.feq);
    }
    refreshLists(window, state);
    for (int feq : feqs) displayControl(window, feq);
}

void updateControl(WindowId window, int feq) {
    withControl(window, feq, [](WindowNode& w, ControlNode& c, Notices&) {
        c.dirty = false;
        if (c.var.bound()) controlToVariable(w, c);
    });
}

int takeValue(WindowId window, int feq, int event) {
    withControl(window, feq, [&](WindowNode& w, ControlNode& c, Notices& n) {
        if (!c.dirty || !c.var.bound()) return;
        c.dirty = false;
        if (!controlToVariable(w, c)) {
            event = event::Rejected;
            return;
        }
        // An entry shows the value again through its picture ("3/4/2001" becomes "3/04/2001").
        if (c.kind == ControlKind::Entry || c.kind == ControlKind::Spin || c.kind == ControlKind::Combo)
            displayLocked(w, c, n);
    });
    return event;
}

bool toggleLevel(WindowId window, int feq, int row, bool open) {
    bool done = false;
    withControl(window, feq, [&](WindowNode& w, ControlNode& c, Notices& n) {
        if (!c.source || !c.format || row < 1 ||
            static_cast<std::size_t>(row) > c.source->count(c.source->queue))
            return;
        const FieldRef* f = levelField(*c.source, *c.format);
        if (!f) return;
        // The queue is the procedure's, and this is its thread: the runtime writes the sign as the
        // user's doing, as it writes a USE variable.
        auto* bytes =
            const_cast<unsigned char*>(c.source->row(c.source->queue, static_cast<std::size_t>(row)));
        const long level = f->number(bytes);
        if (level == 0 || (level > 0) == open) return;
        storeNumber(*f, bytes, -level);
        c.props[{prop::TreeRow, 0}] = std::to_string(row);
        n.changed(w.id, feq, prop::TreeRow);
        done = true;
    });
    if (done) refreshLists(window, nullptr);
    return done;
}

void refreshLists(WindowId window, AcceptState* state) {
    struct Job {
        int feq;
        ListSource source;
        std::optional<ListFormat> format;
        unsigned version;
    };
    std::vector<Job> jobs;
    {
        std::lock_guard lock(model().mutex);
        WindowNode* w = findWindow(window);
        if (!w) return;
        for (const ControlNode& c : w->controls)
            if (c.source) jobs.push_back({c.feq, *c.source, c.format, c.formatVersion});
    }
    for (Job& job : jobs) {
        const ListSource& src = job.source;
        const std::size_t n = src.count(src.queue);
        AcceptState::ListCache* cache = state ? &state->lists[job.feq] : nullptr;
        if (cache && cache->valid && cache->version == job.version && cache->raw.size() == n * src.rowSize) {
            bool same = true;
            for (std::size_t pos = 1; pos <= n && same; ++pos)
                same = std::memcmp(src.row(src.queue, pos), cache->raw.data() + (pos - 1) * src.rowSize,
                                   src.rowSize) == 0;
            if (same) continue;
        }
        std::vector<RowView> rows = buildRows(src, job.format);
        if (cache) {
            cache->raw.resize(n * src.rowSize);
            for (std::size_t pos = 1; pos <= n; ++pos)
                std::memcpy(cache->raw.data() + (pos - 1) * src.rowSize, src.row(src.queue, pos),
                            src.rowSize);
            cache->version = job.version;
            cache->valid = true;
        }
        Notices notices;
        std::lock_guard lock(model().mutex);
        WindowNode* w = findWindow(window);
        ControlNode* c = w ? w->find(job.feq) : nullptr;
        if (!c || c->formatVersion != job.version || c->rows == rows) continue;
        c->rows = std::move(rows);
        notices.changed(window, job.feq, prop::Contents);
        const long selected = toLong(getValue(*w, c, prop::Selected, 0));
        if (selected > static_cast<long>(c->rows.size()))
            setValue(*w, c, prop::Selected, 0, std::to_string(c->rows.size()), notices);
    }
}

}  // namespace detail

void DISPLAY() { detail::displayRange(detail::currentWindow(), 0, 0, true); }
void DISPLAY(int feq) { DISPLAY(feq, feq); }
void DISPLAY(int first, int last) { detail::displayRange(detail::currentWindow(), first, last, false); }

void UPDATE() { UPDATE(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }
void UPDATE(int feq) { detail::updateControl(detail::currentWindow(), feq); }
void UPDATE(int first, int last) {
    if (first > last) std::swap(first, last);
    const WindowId window = detail::currentWindow();
    for (int feq : controls(window))
        if (feq >= first && feq <= last) detail::updateControl(window, feq);
}

void CHANGE(int feq, const PropValue& value) {
    withControl(detail::currentWindow(), feq, [&](WindowNode& w, ControlNode& c, Notices& n) {
        if (!c.var.bound()) {
            detail::setValue(w, &c, prop::Value, 0, value.text(), n);
            return;
        }
        c.var.set(value.text());
        detail::displayLocked(w, c, n);
    });
}

}  // namespace rt
