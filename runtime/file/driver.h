#pragma once
// The contract between File (file.cpp) and the drivers. Private to runtime/file.
//
// File does what is common to every driver: names, the per-thread current record and sequence,
// holds, locks between threads, transactions across files, error codes. A driver only stores and
// finds records. Every driver call returns a runtime error code (0 success) and leaves a text for
// fileErrorText() when it fails for a reason of its own (90).
//
// Buffers passed to a driver are the thread's whole buffer: the record at offset 0 and the memos
// at their definition's offsets.

#include <memory>
#include <string>
#include <vector>

#include "runtime/file/file.h"

namespace rt::detail {

struct OpenParams {
    std::string path;  // operating-system path, resolved, UTF-8
    int access = access::kReadWriteDenyWrite;
    std::string owner;  // owner password, empty for a plain file
    const RecordDef* def = nullptr;
    // Opened only to count its records, whatever layout it was written with: only count() and
    // close() follow. Drivers without such a count refuse it with 47.
    bool countOnly = false;
};

// Where a seek starts: a record's key encoding (for key order) and its position. Positions are
// only compared within one key value, so a bound with the lowest position and inclusive set is "the
// first record with this key value".
struct SeekBound {
    std::string key;
    RecordPosition position = 0;
    bool inclusive = false;  // a record exactly at the bound qualifies
};

class FileDriver {
  public:
    virtual ~FileDriver() = default;

    // Opens an existing file: 2 missing (or a create that never finished), 3 no such directory,
    // 5 access denied (also: the sharing asked for conflicts with another open of the file, in
    // this or another process), 45 a name too long, 47 layout differs, 46 keys need rebuilding,
    // 90 not a file of this driver, not a regular file, or damaged.
    virtual int open(const OpenParams& params) = 0;
    // Creates the file empty, replacing one that exists; the driver is closed afterwards.
    virtual int create(const OpenParams& params) = 0;
    virtual void close() = 0;

    // Key order: the first record after (forward) or before (backward) the bound, in the order of
    // (key encoding, position); `bound` empty and not inclusive means from the start or end.
    // Fills the buffer, its position and its key encoding. 33 when there is none. Drivers without
    // keys return 90.
    virtual int seekKey(std::size_t key, const SeekBound* bound, bool forward, void* buffer,
                        RecordPosition& pos, std::string& keyOut) = 0;
    // Whether records with the key values `encodings` exist: found[i] 1 or 0, without reading
    // the records. The default seeks each with `scratch` (a buffer) for its record.
    virtual int exists(std::size_t key, const std::vector<std::string>& encodings, std::vector<char>& found,
                       void* scratch) {
        found.assign(encodings.size(), 0);
        for (std::size_t i = 0; i < encodings.size(); ++i) {
            SeekBound bound{encodings[i], 0, true};
            RecordPosition pos = 0;
            std::string at;
            const int rc = seekKey(key, &bound, true, scratch, pos, at);
            if (rc != 0 && rc != err::kNotAvailable) return rc;
            found[i] = rc == 0 && at == encodings[i];
        }
        return 0;
    }
    // As seekKey, with memo `memo` read into `text` (at most its capacity, without trailing
    // blanks) in place of the buffer, whose bytes of that memo stay as they were: a reader of the
    // text alone need not have it padded out. Drivers with keys but no memos keep the default.
    virtual int seekKeyText(std::size_t key, const SeekBound* bound, bool forward, void* buffer,
                            RecordPosition& pos, std::string& keyOut, std::size_t memo, std::string& text) {
        (void)key, (void)bound, (void)forward, (void)buffer, (void)pos, (void)keyOut, (void)memo;
        text.clear();
        return err::kDriverError;
    }
    // File order: the first record after or before `bound` (nullptr: the start or the end).
    virtual int seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) = 0;

    virtual int read(RecordPosition pos, void* buffer) = 0;  // 35 when there is no such record
    // Adds the buffer; with updateKeys false the keys are stale until build(). 40 on a duplicate in
    // a unique key (nothing written).
    virtual int insert(const void* buffer, bool updateKeys, RecordPosition& pos) = 0;
    virtual int update(RecordPosition pos, const void* buffer) = 0;  // 35 gone, 40 duplicate
    virtual int remove(RecordPosition pos) = 0;                      // 35 gone
    virtual int count(long& records) = 0;

    virtual int build(int key) = 0;  // -1 all keys
    // Bulk adding (File::deferKeys): inserts leave out the keys marked in `deferred` until build().
    // A driver may keep every key up instead.
    virtual int deferKeys(const std::vector<bool>& deferred) {
        (void)deferred;
        return 0;
    }
    virtual int pack() = 0;
    virtual int empty() = 0;
    virtual int stream() = 0;
    virtual int flush() = 0;
    // Buffered writes so far into the file without making them durable, the stream going on. A
    // driver whose buffered writes other readers see only at their end ends and restarts it.
    virtual int writeOut() {
        if (int rc = flush()) return rc;
        return stream();
    }

    // Reads until endReads() may share one read transaction, where each would take and drop the
    // file's read lock. The driver ends it by itself before any write, stream or transaction, and
    // starts none inside those. Drivers without a read lock keep the defaults.
    virtual int beginReads() { return 0; }
    virtual void endReads() {}

    // One transaction at a time; File serialises them.
    virtual int begin() = 0;
    virtual int commit() = 0;
    virtual int rollback() = 0;

    // A transaction over several files commits in steps (joint_commit.h), so that the files that
    // have committed can still be taken back until all of them have:
    //   changed()      whether the transaction wrote anything; one that did not needs no steps
    //   prepare(undo)  before any file commits: what takes this file's commit back after a kill,
    //                  for the file's commit record ("" when nothing needs taking back)
    //   commitKept()   commits, keeping what takes the commit back
    //   takeBack()     after commitKept(): undoes the commit; a driver that cannot closes the
    //                  file, leaving the undo to the file's record and next open
    //   settle()       after the commit point, or the rollback of a prepared file: the commit
    //                  stays and what would undo it goes; false when that could not go, so the
    //                  file's record must stay for its next open
    // Drivers whose transactions change nothing keep the defaults.
    virtual bool changed() const { return false; }
    virtual int prepare(std::string& undo) {
        undo.clear();
        return 0;
    }
    virtual int commitKept() { return commit(); }
    virtual int takeBack() { return 0; }
    virtual bool settle() { return true; }

    virtual std::string errorText() const = 0;
    // Bytes that the last read delivered; -1 when it was a whole record.
    virtual long lastBytes() const { return -1; }
};

std::unique_ptr<FileDriver> makeKeyedDriver();
std::unique_ptr<FileDriver> makeFixedDriver();
std::unique_ptr<FileDriver> makeDBaseDriver();
std::unique_ptr<FileDriver> makeRawBlockDriver();
std::unique_ptr<FileDriver> makeTextLineDriver();

// Files besides the named one that a driver keeps (journals, key files); REMOVE deletes them too.
std::vector<std::string> sideFiles(DriverKind kind, const std::string& path);

}  // namespace rt::detail
