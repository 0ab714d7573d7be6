#pragma once
// runtime/file: record files. A File is one table: a record definition, a driver, a name and the
// calling thread's record buffer. Every operation sets the calling thread's runtime error code
// (rt::errorCode(), 0 on success) and text; files never throw.
//
// Files are process-wide: one File per table, opened once, used by every thread. Sequence
// positions (set/next/previous) and the current record are per thread. Every call needs the
// runtime lock (builds with QY_LOCK_CHECKS abort without it). What a thread holds (records, file
// locks, its transaction, its sequences) ends with it: its transaction is rolled back, and the
// next thread given its number starts with nothing.
//
// Drivers:
//   Keyed     the native keyed format (".TPS"): records, memos and keys, optionally under an
//             owner password
//   Fixed     the fixed-record format (".DAT") whose bytes other readers parse directly
//   DBase     dBase III / FoxPro tables with .DBT / .FPT memos, read only
//   RawBlock  any file as records of 10,000 bytes
//   TextLine  one line of up to 64,000 characters per record

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/file/fields.h"
#include "runtime/file/record.h"

namespace rt {

enum class DriverKind { Keyed, Fixed, DBase, RawBlock, TextLine };

// Access codes of open(): the low nibble is the access, the high nibble what others are denied.
// Decode them only with writes() and denies().
namespace access {
constexpr int kReadOnlyDenyNone = 0x40;
constexpr int kReadWriteDenyNone = 0x42;
constexpr int kReadWriteDenyWrite = 0x22;
constexpr int kReadWriteDenyAll = 0x12;
constexpr int kReadOnlyDenyWrite = 0x20;
constexpr int kReadOnlyDenyAll = 0x10;

enum class Denied { Nothing, Writing, Everything };

// True when an open with this code may write.
constexpr bool writes(int accessCode) { return (accessCode & 0x0F) != 0; }
// What an open with this code denies other opens of the file.
constexpr Denied denies(int accessCode) {
    switch (accessCode & 0xF0) {
        case 0x10:
            return Denied::Everything;
        case 0x20:
            return Denied::Writing;
        default:
            return Denied::Nothing;
    }
}
}  // namespace access

// The runtime's file error codes. standardErrorText() knows their texts.
namespace err {
constexpr int kTooManyOpen = 4;
constexpr int kLocked = 32;        // file locked, or in another thread's transaction
constexpr int kNotAvailable = 33;  // no current record; end of a sequence
constexpr int kNotFound = 35;      // record not found (gone, or no such key value)
constexpr int kNotOpen = 37;
constexpr int kDuplicateKey = 40;
constexpr int kHeld = 43;  // held by another thread or process
constexpr int kInvalidName = 45;
constexpr int kKeysDamaged = 46;    // keys must be rebuilt
constexpr int kLayoutDiffers = 47;  // the file's record layout is not the definition's
constexpr int kAlreadyOpen = 52;
constexpr int kTransactionActive = 56;
constexpr int kDriverError = 90;  // the driver's own failure; fileErrorText() says what
}  // namespace err

namespace detail {
class FileDriver;
struct FileState;
}  // namespace detail

// Record positions are driver values that only grow for a file; position texts carry them.
using RecordPosition = std::int64_t;

class File {
  public:
    // `buffer` gives the calling thread's record buffer; the definition must outlive the File.
    File(const RecordDef& def, DriverKind driver, BufferFn buffer);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const RecordDef& def() const;
    DriverKind driver() const;

    // The name as the system writes it ("C:\Data\F12\IDX003.TPS" style paths work: "\" is "/",
    // components resolve without regard to case). Takes effect at the next open or create.
    void setName(std::string_view name);
    std::string name() const;
    // The owner password of an encrypted file; empty for a plain one.
    void setOwner(std::string_view password);

    // --- whole file
    void open(int accessCode = access::kReadWriteDenyWrite);
    // Creates it empty (replacing an existing file) and leaves it closed. A keyed file whose create
    // was cut short opens with 2, as if it were missing, so that the caller's create runs again.
    void create();
    void close();
    bool isOpen() const;
    void empty();
    void pack();
    // Rebuilds every key, or one; a duplicate in a unique key gives 40 and leaves the file readable.
    void build();
    void build(std::size_t key);
    // Bulk adding. Until build(), add() keeps up only the keys listed in `kept` (indexes into
    // def().keys()) and defers the others, their unique checks too; put() and erase() keep every
    // key. build() then gives the deferred keys the records added since, sorted, and ends it (40
    // for a duplicate, as any build); the kept keys are current and stay as they are. build(key)
    // does so for one key. A read by a deferred key gives 46. While it lasts the file is marked
    // as needing its keys built: after a kill, or a close before build(), its next open gives 46,
    // as after append(). It starts outside a transaction or stream only (56), and its build runs
    // outside a transaction (56). Drivers other than the keyed one keep every key up.
    void deferKeys(const std::vector<std::size_t>& kept);

    long records();
    // The records the named file holds whatever layout it was written with, for deciding what to
    // do with a file that opens with 47; -1 when the file cannot tell (missing, damaged, or a
    // driver that needs the layout to count). Leaves the File as it was.
    long storedRecords();
    // A whole-file lock against other threads and processes, waiting up to `waitSeconds`.
    void lock(int waitSeconds = 0);
    void unlock();
    // Buffered writing: many writes, then flush() makes them durable.
    void stream();
    void flush();
    // While buffered writing goes on: what is buffered so far reaches the file, for readers that
    // open it by their own handle, without waiting for the disk.
    void writeOut();

    // --- sequence (per thread)
    void set();                             // file order from the start
    void setFrom(RecordPosition position);  // file order from a position
    void set(std::size_t key);              // key order from the start (next) or end (previous)
    // Key order from the key value in the buffer: next() reads the first record at or after it,
    // previous() the last one at or before it.
    void setFromBuffer(std::size_t key);
    void next();
    void previous();

    // --- single records
    void get(std::size_t key);          // the record whose key equals the buffer's; 35 if none
    void get(RecordPosition position);  // by record number (fixed-record) or position
    // As get(key), but memo `memo` (an index into def().memos()) comes into `text` without its
    // trailing blanks, and its bytes of the buffer stay as they were: for a reader of the text
    // alone, which then needs no buffer padded out to the memo's size. `text` is empty after a
    // failure.
    void getText(std::size_t key, std::size_t memo, std::string& text);
    // Whether a record's key equals the buffer's, as get(key) would find, without reading it:
    // the buffer and the current record stay. False also on a failure, whose code is set.
    bool exists(std::size_t key);
    // The same for `count` key values in one pass over the file: fill(i) puts the i-th into the
    // buffer, and found[i] becomes 1 when a record has it. On a failure its code is set and the
    // values not answered are 0. The buffer is left holding the last value filled in.
    void exists(std::size_t key, std::size_t count, const std::function<void(std::size_t)>& fill,
                std::vector<char>& found);
    std::string position() const;                            // text of the current record's position
    void reget(std::string_view position);                   // read the record at a position text again
    void reset(std::size_t key, std::string_view position);  // key order from a position's record
    void add();
    void append();  // add without updating the keys (until build())
    void put();     // write the buffer over the current record
    void erase();   // delete the current record

    // A hold makes the next read hold the record it reads, waiting up to `waitSeconds` while
    // another thread or process holds it (then 43).
    void hold(int waitSeconds = 0);
    void release();

    // The position of the thread's current record (0 when there is none).
    RecordPosition currentPosition() const;
    // Bytes of the record last read: the record size, except for the short last block of a raw
    // file (the rest of the buffer is blank).
    long bytes() const;
    // The driver's own text for the last error 90 (or any driver failure).
    std::string fileErrorText() const;

    detail::FileState& state();

  private:
    std::unique_ptr<detail::FileState> s_;
};

// Removes a closed file by name (and its side files); 52 while this process has it open.
void REMOVE(std::string_view name);

// Reads of the listed files while it lives share one read transaction of each, where every read
// would take and drop the file's read lock; they see each file as it was at their first read,
// another process's commit showing after it. For a stretch of reads under one hold of the runtime
// lock: a write, stream or transaction on one of the files ends it there first. Files that are
// closed, or in a stream or transaction, are read as without it. It leaves the error code alone.
class ReadTogether {
  public:
    explicit ReadTogether(std::initializer_list<File*> files);
    ~ReadTogether();
    ReadTogether(const ReadTogether&) = delete;
    ReadTogether& operator=(const ReadTogether&) = delete;

  private:
    std::vector<File*> files_;
};

// Transactions over an explicit list of files, waiting up to `waitSeconds` for files that another
// thread has in a transaction or locked. They belong to the calling thread and may stay open across
// events.
//
// What a commit promises (of COMMIT, flush(), and every write outside a transaction or stream,
// which commits itself): once it returns, the writes survive a crash or kill of the program; a
// file whose program dies before it returns holds all of them or none. They are not forced to the
// disk: after a power cut or a crash of the operating system a file may have lost its last commits,
// but it still opens, consistent, at an earlier committed state. Keyed files get this from SQLite's
// write-ahead log with synchronous NORMAL; the fixed-record driver keeps the same promise.
//
// COMMIT of a transaction that changed several keyed and fixed-record files, in any directories
// and encrypted or not, commits them as one: whether the program is killed during it or it fails
// on one of the files (a full disk), every file holds all of the transaction or none of it. A
// failure is reported with the failing file's text, and the files are as before the transaction
// (one whose commit cannot be taken back at once is closed, and its next open takes it back).
// After a kill, the next open (create, REMOVE) of any of the files settles all of them; one that
// would have to settle a file open elsewhere (in this process, or a keyed file in another) fails
// with 90 and changes nothing until that file is closed (joint_commit.h). This holds against
// kills, not power cuts (see above), and assumes that no other process writes or checkpoints one
// of the files while the commit runs.
void LOGOUT(int waitSeconds, std::initializer_list<File*> files);
void LOGOUT(int waitSeconds, const std::vector<File*>& files);
void COMMIT();
void ROLLBACK();
bool inTransaction();

}  // namespace rt
