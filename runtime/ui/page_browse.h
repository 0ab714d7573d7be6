#pragma once
// Page-loaded lists: a list control shows one page of a keyed table at a time, so that a table of
// a million records opens and scrolls as fast as one of a hundred. Nothing here reads more of the
// table than the page it shows (and, paging back, the page before it).
//
// The browse procedure drives the paging in a loop on each event of its window and does the
// per-record work when asked:
//
//   rt::BrowseCall call{&msgFile, kIdKey, &t_msg, &range, rt::BrowseRows::of(rows), {}};
//   for (;;) {
//       rt::TC_BROWSE(kList, call);
//       const int action = rt::TC_PROP_BRW(kList, rt::brw::Action);
//       if (action == rt::brw::Record) {              // the record is in the buffer
//           if (!wanted(t_msg)) { rt::TC_PROP_BRW(kList, rt::brw::Reject, 1); continue; }
//           rows.buf = rowOf(t_msg, call.position);    // keep the position to read it again
//           rows.add();
//       } else if (action == rt::brw::Insert) {
//           if (form(1) == 1) { rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
//                               rt::TC_PROP_BRW(kList, rt::brw::StartAt, 1); }
//       } else if (action == rt::brw::PageComplete) break;
//   }
//
// Pages are kept as the record positions of their first and last rows, never as counts: paging
// down reads on from the last row, paging up reads back from the first, so records added or
// removed elsewhere in the table never shift a page.
//
// The table's sequence belongs to the browse while a page fills (between the first action 1 and
// action 12): the caller reads the record in the buffer but does not move that table.
//
// State is per list control and per thread: a list is bound and browsed by the thread of its
// window, with the runtime lock held, and goes when that thread ends.

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/file/file.h"

namespace rt {

namespace brw {
// Properties of TC_PROP_BRW.
constexpr int Action = 1;        // the action of the last step (read); := 0 restarts the page
constexpr int Prop4 = 4;         // kept for the caller, no effect
constexpr int CurrentRow = 3;    // the current row of the page, 1-based (read)
constexpr int Redisplay = 5;     // := 1 reloads the page in place at the next step
constexpr int Bound = 10;        // non-zero once TC_INITBROWSE bound the list (read)
constexpr int Prop12 = 12;       // kept for the caller, no effect
constexpr int RowsPerPage = 13;  // rows of a page: the list's visible rows
constexpr int SetRow = 14;       // := n makes row n current
constexpr int Reposition = 15;   // := 1 the next page starts at the key value in the record buffer
constexpr int StartAt = 16;      // := 1 start at the table's current record, 2 reload, 3 after a resize
constexpr int Selection = 17;    // := 1 the window was started to select a record
constexpr int Reject = 18;       // := 1 during action 1: the record is not shown
constexpr int Prop23 = 23;       // kept for the caller, no effect

// Actions.
constexpr int Record = 1;  // a record is in the buffer: filter it and add its row
constexpr int Insert = 3;
constexpr int Change = 4;
constexpr int Delete = 5;
constexpr int Chosen = 6;      // selection mode: a row was accepted (Enter, double click)
constexpr int RowChanged = 9;  // another row of the page is current (keys, mouse)
constexpr int PageComplete = 12;
}  // namespace brw

// Events a window posts to its own list control; TC_BROWSE turns them into actions.
namespace event {
constexpr int ListInsert = 1026;
constexpr int ListChange = 1027;
constexpr int ListDelete = 1028;
constexpr int ListReload = 1031;
}  // namespace event

// The list's row queue without its row type: a page starts by emptying it.
struct BrowseRows {
    void* queue = nullptr;
    void (*free)(void* queue) = nullptr;

    template <class Row>
    static BrowseRows of(Queue<Row>& q) {
        return {&q, [](void* p) { static_cast<Queue<Row>*>(p)->free(); }};
    }
};

// Bounds on the browse key: two whole records whose key values are the lowest and highest shown.
// Empty vectors leave that side open.
struct BrowseRange {
    std::vector<unsigned char> low;
    std::vector<unsigned char> high;
};

// The range of the records whose first `leading` key components equal the record's: a partial key
// with the rest cleared to its lowest and highest values.
BrowseRange keyRange(const RecordDef& def, std::size_t key, const void* record, std::size_t leading);
// The range of the records whose first `leading` key components lie, taken together in key order,
// from `low`'s values to `high`'s (up to three pairs of bounds, as the callers give them). Each
// pair is low and high by value; a descending component is turned round here.
BrowseRange keyRange(const RecordDef& def, std::size_t key, const void* low, const void* high,
                     std::size_t leading);

// What one list browses. The file, buffer, range and rows outlive the calls.
struct BrowseCall {
    File* file = nullptr;
    std::size_t key = 0;
    void* buffer = nullptr;  // the file's record buffer of the calling thread
    const BrowseRange* range = nullptr;
    BrowseRows rows;
    // At action 1: the position text of the record in the buffer, for the caller's row.
    std::string position;
};

// The program clears it before its main window opens. The lists scroll with their window's own
// scroll bar, so nothing here reads it.
extern int TC_BRW_ExtVScrollDef;
// The list control last browsed.
extern int TC_BRW_ActiveList;

// Binds a list control of the calling thread's window, once per list. `thread` 0 is the caller's.
// Returns non-zero on success.
int TC_INITBROWSE(int list, int thread = 0, int options = 0);

// One step of the paging loop, on the calling thread's current event (EVENT(), FIELD()). Returns
// the action, which TC_PROP_BRW(list, brw::Action) reads too.
int TC_BROWSE(int list, BrowseCall& call);
// The same on an explicit event, for engines driven without an accept loop.
int TC_BROWSE(int list, BrowseCall& call, int event, int field);

// Reads a property, or sets it when a value is given; 0 for a list that is not bound.
int TC_PROP_BRW(int list, int property);
int TC_PROP_BRW(int list, int property, int value);

// Forgets the lists of a thread whose window closed (or every thread's with 0).
void releaseBrowses(int thread = 0);

}  // namespace rt
