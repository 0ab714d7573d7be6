#pragma once
// Record input and output with the system's own failure reports: callers only test the result.
// Report modes: 7 reports (and lets go of a held record), 8 reports and rolls back the thread's
// open transaction, any other mode reports nothing. In unattended runs (Mem.DoTask 2 or 6) no box
// is shown; the results are the same and mode 8 still rolls back.
//
// Each service works on the calling thread's record buffer of the table and leaves the runtime
// error code of the operation that failed (0 after a success), so a caller may still ask why.
//
// For a change of several records: LOGOUT over the tables with a wait of five seconds, then
// CheckTransaction at once (give up on 1), UppDat in mode 8, COMMIT at the end. For one change
// outside a transaction: HoldRec, change the buffer, UppDat operation 2 in mode 7.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/queue.h"
#include "runtime/file/file.h"

// Operation 1 adds the buffer, 2 writes it over the record last read or held, 3 deletes that
// record, 4 appends it (without updating the keys, between a buffered-write start and a key
// rebuild). 1 when done, 0 when it failed (or the operation is none of these, which does nothing
// and reports nothing).
std::uint8_t UppDat(rt::File& table, std::uint8_t operation, std::uint8_t mode);

// Holds a record for a change, waiting up to one second, and reads it into the buffer: by `key`
// from the key values in the buffer when `byKey` is set, else the record at `position` (a text
// of File::position()). 1 when it is held and read; 0 after a box (deleted, held by someone else,
// unreadable) with nothing held.
std::uint8_t HoldRec(rt::File& table, std::size_t key, std::uint8_t byKey, std::string_view position);

// The edit queue of a form or list edit, as SaveRec uses it: row 1 the record as it was read,
// row 2 the working copy; its row buffer is the save area.
class EditQueue {
  public:
    virtual ~EditQueue() = default;
    virtual char* saveArea() = 0;
    virtual std::size_t saveSize() const = 0;
    virtual void free() = 0;
    virtual void add() = 0;                 // the save area as a new last row
    virtual bool get(std::size_t row) = 0;  // a row into the save area
    virtual bool put() = 0;                 // the save area over the row last added or read
};

// An rt::Queue whose rows are record images.
template <class Row>
class EditQueueOf final : public EditQueue {
  public:
    explicit EditQueueOf(rt::Queue<Row>& q) : q_(q) {}
    char* saveArea() override { return reinterpret_cast<char*>(&q_.buf); }
    std::size_t saveSize() const override { return sizeof(Row); }
    void free() override { q_.free(); }
    void add() override { q_.add(); }
    bool get(std::size_t row) override { return q_.get(row); }
    bool put() override { return q_.put(); }

  private:
    rt::Queue<Row>& q_;
};

// Saves an edit with a check that nobody changed the record meanwhile. `record` is the table's
// record buffer of the calling thread (`recordSize` bytes of its fixed part); the save area is
// the queue's row buffer, and the two are copied into each other as texts are (cut or padded
// with blanks).
//
// Prepare (`prepare` 1, when the form opens): the queue becomes row 1 and row 2, both the record
// as read. Returns the table's position of the current record for GlobalRequest 2 (change) and 3
// (delete), "" otherwise; the caller keeps it for the save.
//
// Save (`prepare` 0, when the user accepts; the buffer holds the user's values, which become row
// 2, the working copy): holds the record at `position` again and compares it with row 1. Changed
// by someone else: a box; the buffer and row 1 hold the stored version (so that accepting again
// writes over it), the save area the working copy; nothing is held; "". Unchanged: `request` 2
// writes the working copy (UppDat 2, mode 7), 3 deletes the record (UppDat 3, mode 7): "OK" when
// that succeeded, "0" when it failed; any other request writes nothing and returns "OK". A record
// that cannot be held: "" after HoldRec's box.
std::string SaveRec(void* record, std::size_t recordSize, EditQueue& queue, std::uint8_t prepare,
                    std::uint8_t request, rt::File& table, std::string_view position);

template <class Row>
std::string SaveRec(void* record, std::size_t recordSize, rt::Queue<Row>& queue, std::uint8_t prepare,
                    std::uint8_t request, rt::File& table, std::string_view position) {
    EditQueueOf<Row> q(queue);
    return SaveRec(record, recordSize, q, prepare, request, table, position);
}

// After an operation on an in-memory queue: 0 when it succeeded or found no entry (error 30);
// otherwise 1 after the report of `mode` (8 also rolls back).
std::uint8_t QError(std::uint8_t mode);

// Right after LOGOUT: 0 when the transaction runs; 1 when its start failed, after a box and a
// rollback.
std::uint8_t CheckTransaction();
