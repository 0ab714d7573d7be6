#pragma once
// The thread registry: the running window threads by name and group, for single-instance starts,
// events posted to a window found by name, and closing groups of windows.
//
// Each window procedure registers once its window has opened and removes itself when it closes:
//
//   win.open();
//   TmCreate(rt::THREAD(), static_cast<long>(win.id()), "BrowseBox", "", "NotToolsGroup");
//   while (win.accept()) { ... case rt::event::CloseWindow: TmDestroy(rt::THREAD()); win.close(); }
//
// The window handle is the window's rt::WindowId number (0 when the caller has none to give).
//
// Every call may come from any thread, with or without the runtime lock; the registry has a lock of
// its own that is never held while anything waits. A row whose thread has ended, or whose window
// has closed, counts as gone whether or not it called TmDestroy, so a thread number that a later
// thread reuses is never mistaken for the window that registered under it.
//
// Names, references and groups compare as the system's texts do: trailing blanks do not count,
// case does. An empty one in a query matches any.
//
// The names are the system's own and live in the global namespace, as both deliverables call them.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"

// One row of a query, as the callers' queues hold it.
#pragma pack(push, 1)
struct TmQueueRow {
    std::int32_t ID;        // the thread number
    rt::Str<30> NAME;       // the procedure that registered
    rt::Str<80> REFERENCE;  // always empty in this system
    std::uint16_t HWND;     // the window handle, cut to 16 bits as the row has it
    rt::Str<80> GROUPID;
};
#pragma pack(pop)
static_assert(sizeof(TmQueueRow) == 196, "the registry row is 196 bytes");

// Registers `thread`'s window. A thread with a called window registers it too; TmDestroy removes
// the newest row of a thread first, so each close undoes its own open.
void TmCreate(long thread, long window, std::string_view name, std::string_view reference,
              std::string_view group);

// Removes the newest row of `thread`; nothing when it has none.
void TmDestroy(long thread);

// The thread registered under `name` (and within `group` when one is given), the first to register
// when several are; 0 when none is running (and for an empty name). The number is fit to be the
// target of rt::post.
long TmGetId(std::string_view name, std::string_view reference = "", std::string_view group = "");

// Asks every registered window of `group` to close, as its close box would (a CloseWindow event),
// and returns at once. Each window removes itself as it closes, so callers retry until TmQuery of
// the group finds none.
void TmDestroyGroup(std::string_view group);

namespace rt::tm {
struct Entry {
    long thread = 0;
    long window = 0;
    std::string name;
    std::string reference;
    std::string group;
};
// The running rows that match, in the order they registered.
std::vector<Entry> matching(std::string_view name, std::string_view reference, std::string_view group);
}  // namespace rt::tm

// Adds one row to `queue` per running registered window that matches; non-zero when there is at
// least one. The queue's row is the caller's, with the fields and layout of TmQueueRow.
template <class Row>
long TmQuery(rt::Queue<Row>& queue, std::string_view name, std::string_view reference,
             std::string_view group) {
    static_assert(sizeof(Row) == sizeof(TmQueueRow), "the registry row is 196 bytes");
    const std::vector<rt::tm::Entry> rows = rt::tm::matching(name, reference, group);
    for (const rt::tm::Entry& e : rows) {
        queue.buf.ID = static_cast<std::int32_t>(e.thread);
        queue.buf.NAME = e.name;
        queue.buf.REFERENCE = e.reference;
        queue.buf.HWND = static_cast<std::uint16_t>(e.window);
        queue.buf.GROUPID = e.group;
        queue.add();
    }
    return rows.empty() ? 0 : 1;
}
