// The keyed driver: the native keyed format, one SQLite database per file.
//
//   meta(name TEXT PRIMARY KEY, value) WITHOUT ROWID
//       magic, version, signature (RecordDef::signature()), keys_valid (one '1' or '0' per key),
//       count (records, so that RECORDS() does not walk the table), built (the highest position
//       the last build of every key covered without finding a duplicate; absent: none did)
//   records(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL, m0 BLOB, m1 BLOB, ...)
//       the fixed part as stored, then each memo without its trailing blanks; AUTOINCREMENT keeps
//       positions growing after deletes and EMPTY
//   kN(key BLOB NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY(key, pos)) WITHOUT ROWID
//       one per key: RecordDef::encodeKey() and the position, so that the primary key's order is
//       the key's order with duplicates by position
//
// Only our own identifiers (kN, mN) are ever spliced into SQL; every value is a bound parameter.
// File calls the driver with the runtime lock held, one thread at a time, so it keeps no mutex.
//
// A file with an owner password goes through the encryption layer (crypt_vfs.h), which keeps it in
// WAL mode from its creation on; a plain file goes through SQLite's default file layer.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/file/crypt_vfs.h"
#include "runtime/file/driver.h"
#include "runtime/file/joint_commit.h"
#include "runtime/file/posix_io.h"
#include "runtime/file/share.h"

namespace rt::detail {

namespace {

constexpr const char* kMagic = "quillery keyed file";
constexpr int kFormatVersion = 1;
constexpr int kApplicationId = 0x51594B31;  // "QYK1" in the database header, for file(1) and friends
// New files only; older ones keep the page size they were made with. Fewer, larger pages make
// shallower keys and fewer log frames per record.
constexpr int kNewPageSize = 16384;
// Page cache: the records' pages and a share for each key, so that the inner pages of every key
// an import keeps up stay in memory. SQLite takes the memory only as pages are read.
constexpr int kCacheKiB = 4096, kCacheKiBPerKey = 2048, kCacheKiBMost = 65536;
// Log pages before a commit folds the log back into the file (SQLite's default is 1000): fewer
// checkpoints, each still at the end of a transaction and never inside one.
constexpr int kCheckpointPages = 4000;
// Another process's write transaction normally ends within milliseconds; past this, 32.
constexpr int kBusyMilliseconds = 2000;

std::string keyTable(std::size_t key) { return "k" + std::to_string(key); }

// Not a runtime code: the keys need a rebuild of their own.
constexpr int kWholeBuild = -1;

// The runtime code for an SQLite result that is not a success.
int codeOf(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return err::kLocked;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return err::kAccessDenied;
        case SQLITE_NOMEM:
            return err::kNoMemory;
        default:
            return err::kDriverError;
    }
}

// Which of the six statements of a seek (direction, and no bound, an exclusive or an inclusive
// one) serves it.
int seekVariant(const SeekBound* bound, bool forward) {
    return (forward ? 0 : 3) + (bound ? (bound->inclusive ? 2 : 1) : 0);
}

bool isCorrupt(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

// A cached statement in use. Resetting it on scope exit means no statement ever keeps a read
// transaction open, or blocks DROP TABLE or VACUUM. Bound values must outlive only the steps.
class Use {
  public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    int step() { return sqlite3_step(s_); }
    void blob(int i, const void* p, std::size_t n) {
        // A null pointer would bind NULL instead of an empty blob.
        sqlite3_bind_blob64(s_, i, n ? p : "", n, SQLITE_STATIC);
    }
    void blob(int i, const std::string& s) { blob(i, s.data(), s.size()); }
    void text(int i, const char* s) { sqlite3_bind_text(s_, i, s, -1, SQLITE_STATIC); }
    void integer(int i, sqlite3_int64 v) { sqlite3_bind_int64(s_, i, v); }
    std::string columnBlob(int c) {
        const void* p = sqlite3_column_blob(s_, c);
        const int n = sqlite3_column_bytes(s_, c);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
    }
    sqlite3_stmt* get() const { return s_; }

  private:
    sqlite3_stmt* s_;
};

class KeyedDriver final : public FileDriver {
  public:
    ~KeyedDriver() override { close(); }

    int open(const OpenParams& params) override;
    int create(const OpenParams& params) override;
    void close() override;

    int seekKey(std::size_t key, const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos,
                std::string& keyOut) override;
    int exists(std::size_t key, const std::vector<std::string>& encodings, std::vector<char>& found,
               void* scratch) override;
    int seekKeyText(std::size_t key, const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos,
                    std::string& keyOut, std::size_t memo, std::string& text) override {
        text.clear();
        textMemo_ = {memo, &text};
        const int rc = seekKey(key, bound, forward, buffer, pos, keyOut);
        textMemo_ = {};
        return rc;
    }
    int seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) override;
    int read(RecordPosition pos, void* buffer) override;
    int insert(const void* buffer, bool updateKeys, RecordPosition& pos) override;
    int update(RecordPosition pos, const void* buffer) override;
    int remove(RecordPosition pos) override;
    int count(long& records) override;

    int build(int key) override;
    int deferKeys(const std::vector<bool>& deferred) override;
    int pack() override;
    int empty() override;
    int stream() override;
    int flush() override;

    int begin() override;
    int commit() override;
    int rollback() override;

    bool changed() const override;
    int prepare(std::string& undo) override;
    int takeBack() override;
    bool settle() override;

    std::string errorText() const override { return text_; }

  private:
    enum class Tx { None, Stream, Transaction };
    enum class OpMode { Own, Savepoint, Inside };

    // One driver operation, all or nothing. Outside a stream or transaction it is its own
    // IMMEDIATE transaction (a write lock taken up front waits through the busy timeout, where a
    // deferred one could fail at once). Inside one it opens no savepoint, whose statement journal
    // would cost more than the writes: every check that may refuse a write runs before the first
    // one (written()), and a failure after that rolls the whole stream or transaction back, which
    // its commit or flush then reports. Whole-file work (build, empty) keeps a savepoint.
    class Op {
      public:
        enum class Inside { Nothing, Savepoint };
        explicit Op(KeyedDriver& d, Inside inside = Inside::Nothing) : d_(d), inside_(inside) {}
        ~Op() {
            if (open_) d_.endOp(mode(), false, wrote_);
        }
        Op(const Op&) = delete;
        Op& operator=(const Op&) = delete;
        int begin() {
            own_ = sqlite3_get_autocommit(d_.db_) != 0;
            int rc = 0;
            if (own_) {
                rc = d_.exec("BEGIN IMMEDIATE");
            } else if (inside_ == Inside::Savepoint) {
                rc = d_.exec("SAVEPOINT op");
            }
            open_ = rc == 0;
            return rc;
        }
        // From here on a failure leaves writes behind that only a rollback takes away.
        void written() { wrote_ = true; }
        // The operation is its own SQLite transaction, not part of a stream or transaction.
        bool own() const { return own_; }
        int commit() {
            open_ = false;
            return d_.endOp(mode(), true, wrote_);
        }

      private:
        OpMode mode() const {
            return own_ ? OpMode::Own : inside_ == Inside::Savepoint ? OpMode::Savepoint : OpMode::Inside;
        }
        KeyedDriver& d_;
        Inside inside_;
        bool own_ = false;
        bool open_ = false;
        bool wrote_ = false;
    };

    int fail(int code, std::string text) {
        text_ = std::move(text);
        return code;
    }
    // Records SQLite's message for a failed call and gives its runtime code.
    int sqlFail(int rc, const std::string& what) {
        text_ = what + ": " + reason(rc);
        return codeOf(rc);
    }
    // Failures while reading or writing a key table: damage there is mended by build().
    int keyFail(int rc, std::size_t key) {
        const std::string why = reason(rc);
        if (!isCorrupt(rc)) {
            text_ = "key " + keyName(key) + ": " + why;
            return codeOf(rc);
        }
        text_ = "key " + keyName(key) + " is damaged, build the keys: " + why;
        keysDamaged_ = true;
        return err::kKeysDamaged;
    }
    std::string reason(int& rc, const char* message = nullptr);
    std::string keyName(std::size_t key) const { return def_->keys()[key].name; }

    int execRaw(const std::string& sql);
    int exec(const std::string& sql) {
        const int rc = execRaw(sql);
        return rc == SQLITE_OK ? 0 : codeOf(rc);
    }
    int prepare(const std::string& sql, sqlite3_stmt*& out);
    int endOp(OpMode mode, bool keep, bool wrote);
    int finish(const char* sql);
    void noticeLostTransaction();
    int writable();
    void closeDb();
    void configure();
    int validate();
    int probe(const std::string& sql, bool& corrupt);
    int hasTable(const std::string& name, bool& found);

    void bindRecord(Use& u, int first, const void* buffer) const;
    int fill(sqlite3_stmt* s, int first, RecordPosition pos, void* buffer);
    // Every key's encoding of the record into `out`, whose strings keep their memory.
    void encodings(const void* record, std::vector<std::string>& out) const;
    std::string padded(const std::string& data) const;
    int loadData(RecordPosition pos, std::string& data);
    int checkUnique(std::size_t key, const std::string& encoding, RecordPosition except);
    int addKeyRow(std::size_t key, const std::string& encoding, RecordPosition pos);
    int addKeyRows(std::size_t key, const std::vector<std::pair<std::string, RecordPosition>>& rows);
    int removeKeyRow(std::size_t key, const std::string& encoding, RecordPosition pos);
    int adjustCount(sqlite3_int64 delta);
    // After an operation that added or removed records: the count row, or for an operation
    // inside a stream or transaction the running difference that its commit writes.
    int counted(Op& op, sqlite3_int64 delta);
    int writeUncounted();
    int setMeta(const char* name, const std::string* text, sqlite3_int64 number);
    int metaValue(const char* name, std::string& value, bool& found);
    int markKeysStale();
    int recreateKeyTable(std::size_t key, bool salvage);
    int rebuild(const std::vector<std::size_t>& targets, bool salvage, std::string& duplicate);
    int buildAppended(std::string& duplicate);
    int forgetTable(const std::string& table);
    int addDeferredRows(const std::vector<std::size_t>& targets, std::string& duplicate);
    int addRowsAfter(const std::vector<std::size_t>& targets, RecordPosition after, std::string& duplicate,
                     RecordPosition& last);
    bool isDeferred(std::size_t key) const { return !deferred_.empty() && deferred_[key]; }
    // keys_valid as the mode leaves it: every key built but the deferred ones.
    std::string validKeys() const;
    // Marks the keys as built in keys_valid, leaving the others as they are.
    int markBuilt(const std::vector<std::size_t>& targets);

    sqlite3* db_ = nullptr;
    const RecordDef* def_ = nullptr;
    ShareLock share_;
    std::string path_;
    // Opened under an owner password. The password itself is needed only while the file opens.
    bool encrypted_ = false;
    bool readOnly_ = false;
    bool countOnly_ = false;
    bool keysDamaged_ = false;  // found so by the last open: only a whole rebuild mends that
    Tx tx_ = Tx::None;
    Tx lost_ = Tx::None;  // what SQLite rolled back by itself after an error
    // Records added less records removed in the open stream or transaction and not yet in the
    // count row: written once, by the commit, rather than a row rewritten by every add. Gone with
    // a rollback, as the records are.
    sqlite3_int64 uncounted_ = 0;
    std::string text_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    // The statements of every record operation, by slot, so that a call neither builds nor hashes
    // its SQL: the file's own, then kKeySlots for each key. They belong to cache_.
    enum Slot {
        kLoadData,
        kRead,
        kInsert,
        kUpdate,
        kDelete,
        kAdjustCount,
        kMarkStale,
        kSeekFile,  // six variants, as kSeek
        kFileSlots = kSeekFile + 6
    };
    enum KeySlot {
        kUnique,
        kAddRow,
        kRemoveRow,
        kExists,
        kSeek,
        kSeekRecord = kSeek + 6,
        kRun = kSeekRecord + 6,  // six variants, as kSeek, without a limit
        kKeySlots = kRun + 6
    };
    // Inside a transaction, a key-order read goes on where the last one stopped: the statement that
    // found the last record stays open and steps to the next, where a fresh seek would search the
    // key from its root for every record. Valid only while nothing on this connection changed
    // since, and only inside a transaction, which keeps the snapshot the statement reads; every
    // other operation ends it first.
    struct Run {
        sqlite3_stmt* stmt = nullptr;
        std::size_t key = 0;
        bool forward = true;
        std::string at;  // the key encoding and position of the record it stopped at
        RecordPosition position = 0;
        sqlite3_int64 changes = 0;
    };
    Run run_;
    void endRun() {
        if (run_.stmt) {
            sqlite3_reset(run_.stmt);
            sqlite3_clear_bindings(run_.stmt);
        }
        run_.stmt = nullptr;
    }
    // 0 when the file is open and `key` can be read by.
    int readableKey(std::size_t key) {
        if (!db_) return fail(err::kNotOpen, "the file is not open");
        if (key >= def_->keys().size())
            return fail(err::kDriverError, "the file has no key " + std::to_string(key + 1));
        if (isDeferred(key))
            return fail(err::kKeysDamaged, "key " + keyName(key) + " is deferred until the keys are built");
        return 0;
    }
    // The memo that fill() puts into a text of its own, not into the buffer (seekKeyText).
    struct TextMemo {
        std::size_t memo = 0;
        std::string* text = nullptr;
    };
    TextMemo textMemo_;
    // In a read transaction of beginReads(), which nothing but reads has used since.
    bool reading_ = false;
    int beginReads() override {
        if (!db_ || reading_ || sqlite3_get_autocommit(db_) == 0) return 0;
        if (int rc = exec("BEGIN"); rc != 0) return rc;
        reading_ = true;
        return 0;
    }
    void endReads() override {
        endRun();
        if (!reading_) return;
        reading_ = false;
        if (db_ && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Steps the open run once into `buffer`; 1 when it cannot serve (the caller seeks afresh).
    int stepRun(void* buffer, RecordPosition& pos, std::string& keyOut);
    std::vector<sqlite3_stmt*> slots_;
    std::vector<std::string> keys_, oldKeys_;  // scratch for the encodings of one operation
    sqlite3_stmt*& slot(int which) { return slots_[static_cast<std::size_t>(which)]; }
    sqlite3_stmt*& keySlot(std::size_t key, int which) {
        return slots_[kFileSlots + key * kKeySlots + static_cast<std::size_t>(which)];
    }
    std::string selectRecord_;   // "SELECT pos, data, m0, ... FROM records"
    std::string recordColumns_;  // "r.data, r.m0, ..."
    std::string insertRecord_;
    // Bulk adding (deferKeys): the keys that inserts leave out, empty outside the mode; the
    // highest position when it began, after which build() adds the records to them; and whether
    // build() must build them from scratch instead (they were stale then, or a record was
    // appended since).
    std::vector<bool> deferred_;
    RecordPosition deferredAfter_ = 0;
    bool deferredFromScratch_ = false;
    std::string updateRecord_;
    // The open stream or transaction has marked the keys stale already: a run of appends
    // inside it marks them once.
    bool staleInTx_ = false;
    // The records this open appended without their keys since the last build, so that the build
    // need not read them back; `appendedLost_` once one may have changed or gone since.
    std::vector<std::pair<RecordPosition, std::string>> appended_;
    std::size_t appendedBytes_ = 0;
    bool appendedLost_ = true;
    access::Denied access_ = access::Denied::Nothing;  // what the open denies the others
    void loseAppended() {
        appended_.clear();
        appended_.shrink_to_fit();
        appendedBytes_ = 0;
        appendedLost_ = true;
    }

    // A commit over several files (joint_commit.h): the log's end before it, its frames after it
    // (from the log hook), and whether checkpoints wait for settle().
    static int noteLog(void* self, sqlite3*, const char*, int frames);
    volatile void* logIndex();
    sqlite3_int64 changesAtBegin_ = 0;
    WalEnd walEnd_;
    int logFrames_ = 0;
    bool holdingCheckpoints_ = false;
};

// Why the call on db_ that failed with `rc` failed. The encryption layer's failures (a page that
// fails its check, a refused journal) must be asked for before the next call on db_; they are the
// driver's own whatever code SQLite gave them, so `rc` becomes SQLITE_IOERR_AUTH: 90, and never
// damage that build() would try to mend.
std::string KeyedDriver::reason(int& rc, const char* message) {
    if (encrypted_ && db_) {
        if (std::string why = cryptLastError(db_); !why.empty()) {
            rc = SQLITE_IOERR_AUTH;
            return why;
        }
    } else if ((rc & 0xFF) == SQLITE_NOTADB && cryptLooksEncrypted(path_)) {
        return "the file is encrypted, but no owner password was given";
    }
    if (message) return message;
    return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
}

int KeyedDriver::execRaw(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) text_ = sql + ": " + reason(rc, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc;
}

int KeyedDriver::prepare(const std::string& sql, sqlite3_stmt*& out) {
    if (auto it = cache_.find(sql); it != cache_.end()) {
        out = it->second;
        return SQLITE_OK;
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        text_ = sql + ": " + reason(rc);
        sqlite3_finalize(s);
        return rc;
    }
    cache_.emplace(sql, s);
    out = s;
    return SQLITE_OK;
}

// Prepares a cached statement into the Use `var`, or returns the failure's runtime code from the
// function it stands in.
#define QY_USE(var, sql)                                        \
    sqlite3_stmt* var##_stmt = nullptr;                         \
    if (const int rc_ = prepare((sql), var##_stmt); rc_ != 0) { \
        return codeOf(rc_);                                     \
    }                                                           \
    Use var(var##_stmt)

// As QY_USE, for the statement in `slotRef`: its SQL is made only the first time.
#define QY_USE_SLOT(var, slotRef, sql)                              \
    sqlite3_stmt*& var##_slot = (slotRef);                          \
    if (!var##_slot) {                                              \
        if (const int rc_ = prepare((sql), var##_slot); rc_ != 0) { \
            return codeOf(rc_);                                     \
        }                                                           \
    }                                                               \
    Use var(var##_slot)

int KeyedDriver::endOp(OpMode mode, bool keep, bool wrote) {
    if (keep) {
        if (mode == OpMode::Inside) return 0;
        const int rc = exec(mode == OpMode::Own ? "COMMIT" : "RELEASE op");
        if (rc == 0) return 0;
        const std::string text = text_;
        endOp(mode, false, wrote);
        text_ = text;
        return rc;
    }
    switch (mode) {
        case OpMode::Own:
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            break;
        case OpMode::Savepoint:
            sqlite3_exec(db_, "ROLLBACK TO op", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE op", nullptr, nullptr, nullptr);
            break;
        case OpMode::Inside:
            // Half an operation must never reach a commit.
            if (wrote && !sqlite3_get_autocommit(db_)) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                text_ += tx_ == Tx::Stream ? "; the buffered writes were rolled back"
                                           : "; the transaction was rolled back";
            }
            break;
    }
    noticeLostTransaction();
    return 0;
}

// Some failures (disk full, I/O errors) make SQLite roll back the whole transaction by itself.
void KeyedDriver::noticeLostTransaction() {
    if (tx_ != Tx::None && sqlite3_get_autocommit(db_)) {
        lost_ = tx_;
        tx_ = Tx::None;
        uncounted_ = 0;
        staleInTx_ = false;
        loseAppended();
    }
}

// LOCK by another process is File's to check, on its own lock handle: ours would count this
// process's LOCK as another's.
int KeyedDriver::writable() {
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    if (readOnly_) return fail(err::kAccessDenied, "the file is open for reading only");
    // Until the caller ends it, a lost transaction takes no writes: each would commit on its own.
    if (lost_ == Tx::Transaction)
        return fail(err::kDriverError, "the transaction was rolled back after an earlier error");
    return 0;
}

void KeyedDriver::closeDb() {
    endReads();
    for (auto& [sql, s] : cache_) sqlite3_finalize(s);
    cache_.clear();
    std::fill(slots_.begin(), slots_.end(), nullptr);
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyedDriver::configure() {
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    // The file is outside input: nothing in it may run functions or rewrite the schema behind us.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    execRaw("PRAGMA cell_size_check = ON");
}

void KeyedDriver::close() {
    endReads();
    if (db_ && tx_ == Tx::Stream) finish("COMMIT");  // closing ends a stream as flush() does
    closeDb();
    share_.release();
    encrypted_ = false;
    tx_ = Tx::None;
    uncounted_ = 0;
    staleInTx_ = false;
    loseAppended();
    lost_ = Tx::None;
    readOnly_ = false;
    deferred_.clear();
}

// 0, or 45 for a name that SQLite could not open, or not name its journal or log after: its limit
// on a whole path is well below the system's.
int sqliteNameProblem(const std::string& path, std::string& text) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::size_t length = path.size() + std::strlen("-journal");
    if (path.empty() || path.front() != '/') {
        char cwd[4096];
        length += (::getcwd(cwd, sizeof cwd) ? std::strlen(cwd) : sizeof cwd) + 1;
    }
    if (vfs && length < static_cast<std::size_t>(vfs->mxPathname)) return 0;
    text = path + ": the name is too long";
    return err::kInvalidName;
}

// A relative name that begins like a URI must not be read as one.
std::string sqlitePath(const std::string& path) { return path.rfind("file:", 0) == 0 ? "./" + path : path; }

int KeyedDriver::open(const OpenParams& params) {
    endReads();
    close();
    text_.clear();
    if (!params.def) return fail(err::kDriverError, "no record definition");
    // SQLite would wait at a pipe for ever: what it opens must be a readable regular file.
    if (int rc = checkRegularFile(params.path, text_); rc != 0) return rc;
    if (int rc = sqliteNameProblem(params.path, text_); rc != 0) return rc;
    if (int rc = share_.acquire(params.path, params.access); rc != 0) {
        return fail(rc, rc == err::kAccessDenied
                            ? params.path + " is in use in a way that the access code denies"
                            : params.path + " is gone");
    }
    def_ = params.def;
    path_ = params.path;
    countOnly_ = params.countOnly;
    readOnly_ = !access::writes(params.access) || countOnly_;
    // Only while no other open may write do the appended records stay as this one wrote them.
    access_ = access::denies(params.access);
    appendedLost_ = access_ == access::Denied::Nothing;

    const int flags = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (!params.owner.empty()) {
        // The layer checks the password against the file here: a wrong one, or a plain file,
        // fails the open itself.
        std::string why;
        if (int rc = cryptOpen(sqlitePath(path_), params.owner, flags, &db_, why); rc != SQLITE_OK) {
            close();
            return fail(codeOf(rc), path_ + ": " + why);
        }
        encrypted_ = true;
    } else if (int rc = sqlite3_open_v2(sqlitePath(path_).c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
        const int code = (rc & 0xFF) == SQLITE_CANTOPEN ? err::kAccessDenied : codeOf(rc);
        sqlFail(rc, path_);
        close();
        return code;
    }
    // SQLite falls back to reading only when the operating system refuses writing.
    if (!readOnly_ && sqlite3_db_readonly(db_, "main") == 1) {
        close();
        return fail(err::kAccessDenied, path_ + " is write protected");
    }
    configure();

    selectRecord_ = "SELECT pos, data";
    recordColumns_ = "r.data";
    insertRecord_ = "INSERT INTO records(data";
    std::string values = "?1";
    updateRecord_ = "UPDATE records SET data = ?2";
    for (std::size_t m = 0; m < def_->memos().size(); ++m) {
        const std::string col = "m" + std::to_string(m);
        selectRecord_ += ", " + col;
        recordColumns_ += ", r." + col;
        insertRecord_ += ", " + col;
        values += ", ?" + std::to_string(m + 2);
        updateRecord_ += ", " + col + " = ?" + std::to_string(m + 3);
    }
    selectRecord_ += " FROM records";
    insertRecord_ += ") VALUES(" + values + ")";
    updateRecord_ += " WHERE pos = ?1";
    slots_.assign(kFileSlots + def_->keys().size() * kKeySlots, nullptr);

    const int rc = validate();
    if (rc != 0 && rc != err::kKeysDamaged) {
        const std::string text = text_;
        close();
        text_ = text;
        return rc;
    }
    // Validated first so that a foreign database is never switched to WAL. A committed write then
    // survives a crash of the program; only a power loss may take the last ones. An encrypted file
    // is in WAL mode already, and must stay so: a rollback journal would hold its pages in clear.
    if (!readOnly_ && !encrypted_) execRaw("PRAGMA journal_mode = WAL");
    execRaw("PRAGMA synchronous = NORMAL");
    const auto cacheKiB =
        std::min<std::size_t>(kCacheKiBMost, kCacheKiB + kCacheKiBPerKey * def_->keys().size());
    execRaw("PRAGMA cache_size = -" + std::to_string(cacheKiB));
    sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
    // 46 leaves the file open: build() is what mends it.
    return rc;
}

// Runs a one-row query; `corrupt` tells damage apart from other failures. Returns the SQLite code.
int KeyedDriver::probe(const std::string& sql, bool& corrupt) {
    corrupt = false;
    sqlite3_stmt* s = nullptr;
    int rc = prepare(sql, s);
    if (rc == SQLITE_OK) {
        Use u(s);
        rc = u.step();
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return SQLITE_OK;
        text_ = sql + ": " + reason(rc);
    }
    corrupt = isCorrupt(rc);
    return rc;
}

int KeyedDriver::hasTable(const std::string& name, bool& found) {
    QY_USE(u, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    u.text(1, name.c_str());
    const int rc = u.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlFail(rc, path_);
    found = rc == SQLITE_ROW;
    return 0;
}

int KeyedDriver::validate() {
    // Reading the schema is the first read of the file: not a database, or damaged, shows here.
    bool found = false;
    if (int rc = hasTable("meta", found); rc != 0) return rc;
    if (!found) {
        // create() writes the whole schema in one transaction: a database without any is one
        // whose create was cut short, which the caller makes again as it would a missing file.
        QY_USE(u, "SELECT count(*) FROM sqlite_schema");
        if (const int rc = u.step(); rc != SQLITE_ROW) return sqlFail(rc, path_);
        if (sqlite3_column_int64(u.get(), 0) == 0)
            return fail(err::kFileNotFound, path_ + ": the file was never completely created");
        return fail(err::kDriverError, path_ + " is not a keyed record file");
    }
    std::string magic;
    if (int rc = metaValue("magic", magic, found); rc != 0) return rc;
    if (!found || magic != kMagic) return fail(err::kDriverError, path_ + " is not a keyed record file");

    std::string version;
    if (int rc = metaValue("version", version, found); rc != 0) return rc;
    if (!found || version != std::to_string(kFormatVersion)) {
        return fail(err::kDriverError, path_ + ": format version " + version + " is not supported");
    }
    std::string signature;
    if (int rc = metaValue("signature", signature, found); rc != 0) return rc;
    if (signature != def_->signature()) {
        if (countOnly_) return 0;  // the count needs no layout
        return fail(err::kLayoutDiffers, path_ + ": the stored record layout is not the definition's");
    }
    {
        QY_USE(u, "SELECT count(*) FROM sqlite_schema WHERE type IN ('view', 'trigger')");
        if (const int rc = u.step(); rc != SQLITE_ROW) return sqlFail(rc, path_);
        if (sqlite3_column_int64(u.get(), 0) != 0) {
            return fail(err::kDriverError,
                        path_ + " holds views or triggers, which a keyed record file never has");
        }
    }
    // The first and last rows of each table: touches the root and edge pages, so that damage
    // there shows now and not at some later read, without reading the whole file.
    bool corrupt = false;
    for (const char* order : {" ORDER BY pos LIMIT 1", " ORDER BY pos DESC LIMIT 1"}) {
        if (int rc = probe(selectRecord_ + order, corrupt); rc != SQLITE_OK) return codeOf(rc);
    }
    bool keysDamaged = false;
    for (std::size_t k = 0; k < def_->keys().size(); ++k) {
        // A missing key table is rebuilt like a damaged one.
        if (int rc = hasTable(keyTable(k), found); rc != 0) return rc;
        if (!found) keysDamaged = true;
        for (const char* order : {" ORDER BY key, pos LIMIT 1", " ORDER BY key DESC, pos DESC LIMIT 1"}) {
            if (!found) break;
            if (int rc = probe("SELECT key, pos FROM " + keyTable(k) + order, corrupt); rc != SQLITE_OK) {
                if (!corrupt) return codeOf(rc);
                keysDamaged = true;
            }
        }
    }
    std::string valid;
    if (int rc = metaValue("keys_valid", valid, found); rc != 0) return rc;
    keysDamaged_ = keysDamaged;
    if (keysDamaged) return fail(err::kKeysDamaged, path_ + ": a key is damaged, build the keys");
    if (valid != std::string(def_->keys().size(), '1')) {
        return fail(err::kKeysDamaged, path_ + ": the keys were not built after appending");
    }
    return 0;
}

int KeyedDriver::create(const OpenParams& params) {
    endReads();
    close();
    text_.clear();
    if (!params.def) return fail(err::kDriverError, "no record definition");
    const std::string& path = params.path;
    if (int rc = sqliteNameProblem(path, text_); rc != 0) return rc;

    // Emptied in place rather than unlinked: the sharing locks live on the file itself, and a new
    // file would slip past those that other opens hold. Until the schema is committed the file
    // opens with 2 (validate()).
    Fd fd;
    if (int rc = openRegular(path, O_RDWR | O_CREAT, fd, text_); rc != 0) return rc;
    ShareLock lock;
    int rc = lock.acquire(path, access::kReadWriteDenyAll);
    if (rc != 0) return fail(rc, path + " is in use");
    // The old log goes first: beside an emptied file it would bring old pages back.
    for (const auto& side : sideFiles(DriverKind::Keyed, path)) ::unlink(side.c_str());
    if (::ftruncate(fd.get(), 0) != 0) {
        const int e = errno;
        return fail(err::kAccessDenied, path + ": " + std::strerror(e));
    }

    def_ = params.def;
    path_ = path;
    if (!params.owner.empty()) {
        // The emptied file gets a fresh salt with its first page. Nobody else can open it before it
        // is complete and closed, so every later open derives its key from that one salt.
        std::string why;
        rc = cryptOpen(sqlitePath(path), params.owner,
                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, &db_, why,
                       kNewPageSize);
        if (rc != SQLITE_OK) text_ = path + ": " + why;
        encrypted_ = rc == SQLITE_OK;
    } else {
        rc = sqlite3_open_v2(sqlitePath(path).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
        if (rc != SQLITE_OK) sqlFail(rc, path);
    }
    if (rc == SQLITE_OK) {
        configure();
        std::string schema =
            // The page size first: it is fixed once the log is.
            std::string(encrypted_ ? ""
                                   : "PRAGMA page_size = " + std::to_string(kNewPageSize) +
                                         "; PRAGMA journal_mode = WAL; ") +
            "PRAGMA application_id = " + std::to_string(kApplicationId) +
            "; BEGIN;"
            " CREATE TABLE meta(name TEXT PRIMARY KEY, value) WITHOUT ROWID;"
            " CREATE TABLE records(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL";
        for (std::size_t m = 0; m < def_->memos().size(); ++m) schema += ", m" + std::to_string(m) + " BLOB";
        schema += ");";
        for (std::size_t k = 0; k < def_->keys().size(); ++k) {
            schema += " CREATE TABLE " + keyTable(k) +
                      "(key BLOB NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY(key, pos)) WITHOUT ROWID;";
        }
        rc = exec(schema);
        const std::string magic = kMagic;
        const std::string signature = def_->signature();
        const std::string valid(def_->keys().size(), '1');
        if (rc == 0) rc = setMeta("magic", &magic, 0);
        if (rc == 0) rc = setMeta("version", nullptr, kFormatVersion);
        if (rc == 0) rc = setMeta("signature", &signature, 0);
        if (rc == 0) rc = setMeta("keys_valid", &valid, 0);
        if (rc == 0) rc = setMeta("count", nullptr, 0);
        if (rc == 0) rc = exec("COMMIT");
    } else {
        rc = codeOf(rc);
    }
    const std::string text = text_;
    close();  // the last connection's close folds the WAL into the file
    text_ = text;
    return rc;
}

void KeyedDriver::bindRecord(Use& u, int first, const void* buffer) const {
    const auto* bytes = static_cast<const char*>(buffer);
    u.blob(first, bytes, def_->size());
    int i = first + 1;
    for (const auto& m : def_->memos()) {
        const char* p = bytes + m.offset;
        u.blob(i++, p, rt::unpaddedLength(std::string_view(p, m.capacity)));
    }
}

// The row's data (column `first`) and memos (the columns after it) into the buffer.
int KeyedDriver::fill(sqlite3_stmt* s, int first, RecordPosition pos, void* buffer) {
    auto* bytes = static_cast<char*>(buffer);
    const void* data = sqlite3_column_blob(s, first);
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, first));
    if (n != def_->size() || !data) {
        return fail(err::kDriverError, path_ + ": record " + std::to_string(pos) + " holds " +
                                           std::to_string(n) + " bytes where the layout has " +
                                           std::to_string(def_->size()));
    }
    std::memcpy(bytes, data, n);
    int c = first + 1;
    for (std::size_t i = 0; i < def_->memos().size(); ++i) {
        const MemoDef& m = def_->memos()[i];
        const void* p = sqlite3_column_blob(s, c);
        const auto len = p ? std::min(static_cast<std::size_t>(sqlite3_column_bytes(s, c)), m.capacity) : 0;
        ++c;
        if (textMemo_.text && textMemo_.memo == i) {
            const std::string_view text(static_cast<const char*>(p), len);
            textMemo_.text->assign(text.substr(0, unpaddedLength(text)));
            continue;
        }
        if (len > 0) std::memcpy(bytes + m.offset, p, len);
        std::memset(bytes + m.offset + len, ' ', m.capacity - len);
    }
    return 0;
}

void KeyedDriver::encodings(const void* record, std::vector<std::string>& out) const {
    out.resize(def_->keys().size());
    for (std::size_t k = 0; k < out.size(); ++k) def_->encodeKey(k, record, out[k]);
}

std::string KeyedDriver::padded(const std::string& data) const {
    std::string r = data;
    r.resize(def_->size(), '\0');
    return r;
}

int KeyedDriver::loadData(RecordPosition pos, std::string& data) {
    QY_USE_SLOT(u, slot(kLoadData), "SELECT data FROM records WHERE pos = ?1");
    u.integer(1, pos);
    const int rc = u.step();
    if (rc == SQLITE_DONE) return fail(err::kNotFound, "no record at position " + std::to_string(pos));
    if (rc != SQLITE_ROW) return sqlFail(rc, path_);
    data = padded(u.columnBlob(0));
    return 0;
}

int KeyedDriver::checkUnique(std::size_t key, const std::string& encoding, RecordPosition except) {
    QY_USE_SLOT(u, keySlot(key, kUnique),
                "SELECT 1 FROM " + keyTable(key) + " WHERE key = ?1 AND pos <> ?2 LIMIT 1");
    u.blob(1, encoding);
    u.integer(2, except);
    const int rc = u.step();
    if (rc == SQLITE_ROW) return fail(err::kDuplicateKey, "duplicate value in key " + keyName(key));
    if (rc != SQLITE_DONE) return keyFail(rc, key);
    return 0;
}

int KeyedDriver::addKeyRow(std::size_t key, const std::string& encoding, RecordPosition pos) {
    // OR IGNORE: a row left from stale keys is the same row.
    QY_USE_SLOT(u, keySlot(key, kAddRow),
                "INSERT OR IGNORE INTO " + keyTable(key) + "(key, pos) VALUES(?1, ?2)");
    u.blob(1, encoding);
    u.integer(2, pos);
    const int rc = u.step();
    return rc == SQLITE_DONE ? 0 : keyFail(rc, key);
}

int KeyedDriver::removeKeyRow(std::size_t key, const std::string& encoding, RecordPosition pos) {
    QY_USE_SLOT(u, keySlot(key, kRemoveRow), "DELETE FROM " + keyTable(key) + " WHERE key = ?1 AND pos = ?2");
    u.blob(1, encoding);
    u.integer(2, pos);
    const int rc = u.step();
    return rc == SQLITE_DONE ? 0 : keyFail(rc, key);
}

int KeyedDriver::adjustCount(sqlite3_int64 delta) {
    QY_USE_SLOT(u, slot(kAdjustCount),
                "UPDATE meta SET value = value + ?1 WHERE name = 'count' AND typeof(value) = 'integer'");
    u.integer(1, delta);
    const int rc = u.step();
    return rc == SQLITE_DONE ? 0 : sqlFail(rc, path_);
}

int KeyedDriver::counted(Op& op, sqlite3_int64 delta) {
    if (op.own()) {
        if (int rc = adjustCount(delta); rc != 0) return rc;
    }
    if (int rc = op.commit(); rc != 0) return rc;
    if (!op.own()) uncounted_ += delta;
    return 0;
}

int KeyedDriver::writeUncounted() {
    if (uncounted_ == 0) return 0;
    const int rc = adjustCount(uncounted_);
    if (rc == 0) uncounted_ = 0;
    return rc;
}

int KeyedDriver::setMeta(const char* name, const std::string* text, sqlite3_int64 number) {
    if (std::string_view(name) == "keys_valid") staleInTx_ = false;
    QY_USE(u, "INSERT OR REPLACE INTO meta(name, value) VALUES(?1, ?2)");
    u.text(1, name);
    if (text) {
        sqlite3_bind_text(u.get(), 2, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else {
        u.integer(2, number);
    }
    const int rc = u.step();
    return rc == SQLITE_DONE ? 0 : sqlFail(rc, path_);
}

int KeyedDriver::metaValue(const char* name, std::string& value, bool& found) {
    value.clear();
    found = false;
    QY_USE(u, "SELECT value FROM meta WHERE name = ?1");
    u.text(1, name);
    const int rc = u.step();
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) return sqlFail(rc, path_);
    const auto* p = sqlite3_column_text(u.get(), 0);
    if (p)
        value.assign(reinterpret_cast<const char*>(p),
                     static_cast<std::size_t>(sqlite3_column_bytes(u.get(), 0)));
    found = true;
    return 0;
}

int KeyedDriver::markKeysStale() {
    if (def_->keys().empty()) return 0;
    // Written only when it changes, so that a run of appends rewrites nothing.
    const std::string stale(def_->keys().size(), '0');
    QY_USE_SLOT(u, slot(kMarkStale),
                "UPDATE meta SET value = ?1 WHERE name = 'keys_valid' AND value IS NOT ?1");
    sqlite3_bind_text(u.get(), 1, stale.data(), static_cast<int>(stale.size()), SQLITE_STATIC);
    const int rc = u.step();
    return rc == SQLITE_DONE ? 0 : sqlFail(rc, path_);
}

int KeyedDriver::seekKey(std::size_t key, const SeekBound* bound, bool forward, void* buffer,
                         RecordPosition& pos, std::string& keyOut) {
    if (int rc = readableKey(key); rc != 0) return rc;
    const bool inTransaction = sqlite3_get_autocommit(db_) == 0;
    if (run_.stmt && inTransaction && bound && !bound->inclusive && run_.key == key &&
        run_.forward == forward && run_.position == bound->position && run_.at == bound->key &&
        run_.changes == sqlite3_total_changes64(db_)) {
        if (const int rc = stepRun(buffer, pos, keyOut); rc != 1) return rc;
    }
    endRun();
    // Row values make this one range search of the primary key, however large the table. The
    // record comes with its key row in the same statement.
    const auto seekSql = [&](bool withRecord, bool limited) {
        std::string sql = withRecord ? "SELECT k.key, k.pos, " + recordColumns_ + " FROM " + keyTable(key) +
                                           " AS k LEFT JOIN records AS r ON r.pos = k.pos"
                                     : "SELECT key, pos FROM " + keyTable(key) + " AS k";
        if (bound)
            sql += std::string(" WHERE (k.key, k.pos) ") + (forward ? ">" : "<") +
                   (bound->inclusive ? "=" : "") + " (?1, ?2)";
        return sql + (forward ? " ORDER BY k.key, k.pos" : " ORDER BY k.key DESC, k.pos DESC") +
               (limited ? " LIMIT 1" : "");
    };
    const int variant = seekVariant(bound, forward);
    const auto step = [&](Use& u) {
        if (bound) {
            u.blob(1, bound->key);
            u.integer(2, bound->position);
        }
        return u.step();
    };
    if (inTransaction) {
        sqlite3_stmt*& stmt = keySlot(key, kRun + variant);
        if (!stmt) {
            if (const int rc = prepare(seekSql(true, false), stmt); rc != 0) return codeOf(rc);
        }
        if (bound) {
            sqlite3_bind_blob64(stmt, 1, bound->key.empty() ? "" : bound->key.data(), bound->key.size(),
                                SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 2, bound->position);
        }
        run_ = {stmt, key, forward, {}, 0, sqlite3_total_changes64(db_)};
        if (const int rc = stepRun(buffer, pos, keyOut); rc != 1) return rc;
    } else {
        QY_USE_SLOT(u, keySlot(key, kSeekRecord + variant), seekSql(true, true));
        const int rc = step(u);
        if (rc == SQLITE_DONE) return fail(err::kNotAvailable, "no record in that direction");
        if (rc == SQLITE_ROW && sqlite3_column_type(u.get(), 2) != SQLITE_NULL) {
            // Where it stands even when the record cannot be decoded: the sequence then reads on
            // after it.
            pos = sqlite3_column_int64(u.get(), 1);
            keyOut = u.columnBlob(0);
            return fill(u.get(), 2, pos, buffer);
        }
    }
    // A key row without its record, or a failure: the two steps below tell which is at fault.
    std::string found;
    RecordPosition at = 0;
    {
        QY_USE_SLOT(u, keySlot(key, kSeek + variant), seekSql(false, true));
        const int rc = step(u);
        if (rc == SQLITE_DONE) return fail(err::kNotAvailable, "no record in that direction");
        if (rc != SQLITE_ROW) return keyFail(rc, key);
        found = u.columnBlob(0);
        at = sqlite3_column_int64(u.get(), 1);
    }
    const int rc = read(at, buffer);
    if (rc == err::kNotFound) {
        keysDamaged_ = true;
        return fail(err::kKeysDamaged, "key " + keyName(key) + " names record " + std::to_string(at) +
                                           ", which is gone; build the keys");
    }
    if (rc != 0) return rc;
    pos = at;
    keyOut = std::move(found);
    return 0;
}

int KeyedDriver::stepRun(void* buffer, RecordPosition& pos, std::string& keyOut) {
    sqlite3_stmt* s = run_.stmt;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
        endRun();
        return fail(err::kNotAvailable, "no record in that direction");
    }
    if (rc != SQLITE_ROW || sqlite3_column_type(s, 2) == SQLITE_NULL) {
        endRun();
        return 1;
    }
    pos = sqlite3_column_int64(s, 1);
    const void* k = sqlite3_column_blob(s, 0);
    keyOut.assign(k ? static_cast<const char*>(k) : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    run_.at = keyOut;
    run_.position = pos;
    return fill(s, 2, pos, buffer);
}

int KeyedDriver::exists(std::size_t key, const std::vector<std::string>& encodings, std::vector<char>& found,
                        void*) {
    found.assign(encodings.size(), 0);
    if (int rc = readableKey(key); rc != 0) return rc;
    sqlite3_stmt*& stmt = keySlot(key, kExists);
    if (!stmt) {
        if (const int rc = prepare("SELECT 1 FROM " + keyTable(key) + " WHERE key = ?1 LIMIT 1", stmt);
            rc != 0)
            return codeOf(rc);
    }
    // One read transaction for all of them, where each look-up would otherwise take and drop the
    // file's read lock.
    const bool own = sqlite3_get_autocommit(db_) != 0;
    if (own) {
        if (const int rc = exec("BEGIN"); rc != 0) return rc;
    }
    int result = 0;
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        const std::string& e = encodings[i];
        sqlite3_bind_blob64(stmt, 1, e.empty() ? "" : e.data(), e.size(), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc == SQLITE_ROW) {
            found[i] = 1;
        } else if (rc != SQLITE_DONE) {
            result = keyFail(rc, key);
            break;
        }
    }
    sqlite3_clear_bindings(stmt);
    if (own && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

int KeyedDriver::seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) {
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    const auto seekSql = [&] {
        std::string sql = selectRecord_;
        if (bound)
            sql += std::string(" WHERE pos ") + (forward ? ">" : "<") + (bound->inclusive ? "=" : "") + " ?1";
        return sql + (forward ? " ORDER BY pos LIMIT 1" : " ORDER BY pos DESC LIMIT 1");
    };
    const int variant = seekVariant(bound, forward);
    QY_USE_SLOT(u, slot(kSeekFile + variant), seekSql());
    if (bound) u.integer(1, bound->position);
    const int rc = u.step();
    if (rc == SQLITE_DONE) return fail(err::kNotAvailable, "no record in that direction");
    if (rc != SQLITE_ROW) return sqlFail(rc, path_);
    pos = sqlite3_column_int64(u.get(), 0);
    return fill(u.get(), 1, pos, buffer);
}

int KeyedDriver::read(RecordPosition pos, void* buffer) {
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    QY_USE_SLOT(u, slot(kRead), selectRecord_ + " WHERE pos = ?1");
    u.integer(1, pos);
    const int rc = u.step();
    if (rc == SQLITE_DONE) return fail(err::kNotFound, "no record at position " + std::to_string(pos));
    if (rc != SQLITE_ROW) return sqlFail(rc, path_);
    return fill(u.get(), 1, pos, buffer);
}

int KeyedDriver::insert(const void* buffer, bool updateKeys, RecordPosition& pos) {
    endReads();
    if (int rc = writable(); rc != 0) return rc;
    auto& keys = keys_;
    const std::size_t keyCount = updateKeys ? def_->keys().size() : 0;
    keys.resize(def_->keys().size());
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (!isDeferred(k)) def_->encodeKey(k, buffer, keys[k]);
    }
    if (!updateKeys && !deferred_.empty()) deferredFromScratch_ = true;  // every key is stale now
    Op op(*this);
    if (int rc = op.begin(); rc != 0) return rc;
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (!def_->keys()[k].unique || isDeferred(k)) continue;
        if (int rc = checkUnique(k, keys[k], 0); rc != 0) return rc;
    }
    RecordPosition at = 0;
    op.written();
    {
        QY_USE_SLOT(u, slot(kInsert), insertRecord_);
        bindRecord(u, 1, buffer);
        if (const int rc = u.step(); rc != SQLITE_DONE) return sqlFail(rc, path_);
        at = sqlite3_last_insert_rowid(db_);
    }
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (isDeferred(k)) continue;
        if (int rc = addKeyRow(k, keys[k], at); rc != 0) return rc;
    }
    if (!updateKeys && !(staleInTx_ && !op.own())) {
        if (int rc = markKeysStale(); rc != 0) return rc;
        staleInTx_ = !op.own();
    }
    if (int rc = counted(op, 1); rc != 0) return rc;
    pos = at;
    if (!updateKeys && !appendedLost_) {
        constexpr std::size_t kAppendedMost = 64 << 20;
        if ((appendedBytes_ += def_->size()) > kAppendedMost) {
            loseAppended();
        } else {
            appended_.emplace_back(at, std::string(static_cast<const char*>(buffer), def_->size()));
        }
    }
    return 0;
}

int KeyedDriver::update(RecordPosition pos, const void* buffer) {
    endReads();
    if (int rc = writable(); rc != 0) return rc;
    loseAppended();
    auto& keys = keys_;
    encodings(buffer, keys);
    Op op(*this);
    if (int rc = op.begin(); rc != 0) return rc;
    std::string old;
    if (int rc = loadData(pos, old); rc != 0) return rc;
    auto& oldKeys = oldKeys_;
    encodings(old.data(), oldKeys);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keys[k] == oldKeys[k] || !def_->keys()[k].unique) continue;
        if (int rc = checkUnique(k, keys[k], pos); rc != 0) return rc;
    }
    op.written();
    {
        QY_USE_SLOT(u, slot(kUpdate), updateRecord_);
        u.integer(1, pos);
        bindRecord(u, 2, buffer);
        if (const int rc = u.step(); rc != SQLITE_DONE) return sqlFail(rc, path_);
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keys[k] == oldKeys[k]) continue;
        if (int rc = removeKeyRow(k, oldKeys[k], pos); rc != 0) return rc;
        if (int rc = addKeyRow(k, keys[k], pos); rc != 0) return rc;
    }
    return op.commit();
}

int KeyedDriver::remove(RecordPosition pos) {
    endReads();
    loseAppended();
    if (int rc = writable(); rc != 0) return rc;
    Op op(*this);
    if (int rc = op.begin(); rc != 0) return rc;
    std::string old;
    if (int rc = loadData(pos, old); rc != 0) return rc;
    auto& keys = keys_;
    encodings(old.data(), keys);
    op.written();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (int rc = removeKeyRow(k, keys[k], pos); rc != 0) return rc;
    }
    {
        QY_USE_SLOT(u, slot(kDelete), "DELETE FROM records WHERE pos = ?1");
        u.integer(1, pos);
        if (const int rc = u.step(); rc != SQLITE_DONE) return sqlFail(rc, path_);
    }
    return counted(op, -1);
}

int KeyedDriver::count(long& records) {
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    {
        QY_USE(u, "SELECT value FROM meta WHERE name = 'count'");
        const int rc = u.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlFail(rc, path_);
        if (rc == SQLITE_ROW && sqlite3_column_type(u.get(), 0) == SQLITE_INTEGER &&
            sqlite3_column_int64(u.get(), 0) >= 0) {
            records = static_cast<long>(sqlite3_column_int64(u.get(), 0) + uncounted_);
            return 0;
        }
    }
    // A damaged counter: count the slow way (build() stores it again), which sees the open
    // transaction's records too.
    QY_USE(u, "SELECT count(*) FROM records");
    const int rc = u.step();
    if (rc != SQLITE_ROW) return sqlFail(rc, path_);
    records = static_cast<long>(sqlite3_column_int64(u.get(), 0) + uncounted_);
    return 0;
}

// Replaces a key table by an empty one. Salvaging cuts the old one out of the schema without
// reading a page of it, for a table too damaged to drop; its pages wait for VACUUM.
int KeyedDriver::recreateKeyTable(std::size_t key, bool salvage) {
    const std::string table = keyTable(key);
    const int rc = salvage ? forgetTable(table) : execRaw("DROP TABLE IF EXISTS " + table);
    if (rc != SQLITE_OK) return isCorrupt(rc) ? keyFail(rc, key) : codeOf(rc);
    return exec("CREATE TABLE " + table +
                "(key BLOB NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY(key, pos)) WITHOUT ROWID");
}

int KeyedDriver::forgetTable(const std::string& table) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    int rc = execRaw("PRAGMA writable_schema = ON");
    if (rc == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db_, "DELETE FROM sqlite_schema WHERE tbl_name = ?1", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_STATIC);
            rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) text_ = "removing key table " + table + ": " + reason(rc);
        sqlite3_finalize(s);
    }
    sqlite3_int64 version = 0;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &s, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            version = sqlite3_column_int64(s, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
    }
    // Other connections notice a changed schema only by its version.
    if (rc == SQLITE_OK) rc = execRaw("PRAGMA schema_version = " + std::to_string(version + 1));
    // RESET reloads our own idea of the schema as well as ending the permission.
    const int reset = execRaw("PRAGMA writable_schema = RESET");
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return rc != SQLITE_OK ? rc : reset;
}

int KeyedDriver::build(int key) {
    endReads();
    if (int rc = writable(); rc != 0) return rc;
    const auto n = def_->keys().size();
    if (key < -1 || (key >= 0 && static_cast<std::size_t>(key) >= n)) {
        return fail(err::kDriverError, "the file has no key " + std::to_string(key + 1));
    }
    std::vector<std::size_t> targets, whole, added;
    for (std::size_t k = 0; k < n; ++k) {
        if (key >= 0 && static_cast<std::size_t>(key) != k) continue;
        // While keys are deferred, the kept ones are up to date (unless a record was appended).
        if (key < 0 && !deferred_.empty() && !deferred_[k] && !deferredFromScratch_) continue;
        targets.push_back(k);
        // A deferred key lacks only the records added since it was deferred.
        (isDeferred(k) && !deferredFromScratch_ ? added : whole).push_back(k);
    }
    const bool endsDeferring =
        std::any_of(targets.begin(), targets.end(), [&](auto k) { return isDeferred(k); });
    // A rollback would take back the rows, but not the end of the mode.
    if (endsDeferring && tx_ == Tx::Transaction)
        return fail(err::kTransactionActive, "deferred keys cannot be built inside a transaction");
    // Built in a transaction of its own where it can be: SQLite cannot commit a write transaction
    // that has met a damaged page, so a damaged key means starting again, salvaging.
    const bool streaming = tx_ == Tx::Stream;
    if (streaming) {
        if (int rc = flush(); rc != 0) return rc;
    }
    const bool own = tx_ == Tx::None;
    std::string duplicate;
    int rc = 0;
    if (!deferred_.empty()) {
        rc = whole.empty() ? 0 : rebuild(whole, false, duplicate);
        if (rc == 0 && !added.empty()) rc = addDeferredRows(added, duplicate);
    } else {
        rc = key < 0 ? buildAppended(duplicate) : kWholeBuild;
        if (rc == kWholeBuild) rc = rebuild(targets, false, duplicate);
    }
    const bool salvaged = rc == err::kKeysDamaged && own;
    if (salvaged) rc = rebuild(targets, true, duplicate);
    if (rc == 0 && salvaged) execRaw("VACUUM");  // best effort: frees the cut-out tables' pages
    if (streaming && exec("BEGIN IMMEDIATE") == 0) tx_ = Tx::Stream;
    loseAppended();
    if (rc != 0) return rc;
    // What is appended from here on is what the next build lacks.
    appendedLost_ = access_ == access::Denied::Nothing;
    if (endsDeferring) {
        for (std::size_t k : targets) deferred_[k] = false;
        if (std::none_of(deferred_.begin(), deferred_.end(), [](bool d) { return d; })) {
            deferred_.clear();
            deferredFromScratch_ = false;
        }
    }
    // Duplicates stay in the key, readable in position order; the caller decides what 40 means.
    if (!duplicate.empty()) return fail(err::kDuplicateKey, "duplicate values in key " + duplicate);
    return 0;
}

// Positions only grow, so the records appended since the last build are those past its
// position: their key rows are added to the keys as they stand, which costs what was appended,
// not what the file holds. kWholeBuild when the keys need a rebuild of their own: no build of
// every key recorded, a key table missing or found damaged.
int KeyedDriver::buildAppended(std::string& duplicate) {
    if (keysDamaged_) return kWholeBuild;
    sqlite3_int64 built = 0;
    {
        QY_USE(u, "SELECT value FROM meta WHERE name = 'built'");
        const int rc = u.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlFail(rc, path_);
        if (rc == SQLITE_DONE || sqlite3_column_type(u.get(), 0) != SQLITE_INTEGER) return kWholeBuild;
        built = sqlite3_column_int64(u.get(), 0);
    }
    const auto n = def_->keys().size();
    for (std::size_t k = 0; k < n; ++k) {
        bool found = false;
        if (int rc = hasTable(keyTable(k), found); rc != 0) return rc;
        if (!found) return kWholeBuild;
    }
    Op op(*this, Op::Inside::Savepoint);
    if (int rc = op.begin(); rc != 0) return rc;
    duplicate.clear();
    std::vector<std::size_t> all(n);
    for (std::size_t k = 0; k < n; ++k) all[k] = k;
    RecordPosition last = built;
    if (int rc = addRowsAfter(all, built, duplicate, last); rc != 0) return rc;
    // A duplicate is reported again by the next build, which then builds every key anew.
    if (duplicate.empty()) {
        if (int rc = setMeta("built", nullptr, last); rc != 0) return rc;
    } else if (int rc = exec("DELETE FROM meta WHERE name = 'built'"); rc != 0) {
        return rc;
    }
    const std::string valid(n, '1');
    if (int rc = setMeta("keys_valid", &valid, 0); rc != 0) return rc;
    return op.commit();
}

int KeyedDriver::rebuild(const std::vector<std::size_t>& targets, bool salvage, std::string& duplicate) {
    Op op(*this, Op::Inside::Savepoint);
    if (int rc = op.begin(); rc != 0) return rc;
    for (std::size_t k : targets) {
        if (int rc = recreateKeyTable(k, salvage); rc != 0) return rc;
    }
    sqlite3_int64 records = 0;
    sqlite3_int64 last = 0;
    {
        QY_USE(u, "SELECT pos, data FROM records ORDER BY pos");
        std::string encoding;
        int rc;
        while ((rc = u.step()) == SQLITE_ROW) {
            const RecordPosition at = sqlite3_column_int64(u.get(), 0);
            const std::string data = padded(u.columnBlob(1));
            for (std::size_t k : targets) {
                def_->encodeKey(k, data.data(), encoding);
                if (int r = addKeyRow(k, encoding, at); r != 0) return r;
            }
            ++records;
            last = at;
        }
        if (rc != SQLITE_DONE) return sqlFail(rc, path_ + ": the records are damaged");
    }
    if (int rc = setMeta("count", nullptr, records); rc != 0) return rc;
    duplicate.clear();
    for (std::size_t k : targets) {
        if (!def_->keys()[k].unique) continue;
        QY_USE(u, "SELECT 1 FROM " + keyTable(k) + " GROUP BY key HAVING count(*) > 1 LIMIT 1");
        const int rc = u.step();
        if (rc == SQLITE_ROW && duplicate.empty()) duplicate = keyName(k);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return keyFail(rc, k);
    }
    if (int rc = markBuilt(targets); rc != 0) return rc;
    // Where the next build after appends starts; a duplicate makes it build every key again.
    if (targets.size() == def_->keys().size()) {
        int rc = duplicate.empty() ? setMeta("built", nullptr, last)
                                   : exec("DELETE FROM meta WHERE name = 'built'");
        if (rc != 0) return rc;
    }
    if (int rc = op.commit(); rc != 0) return rc;
    uncounted_ = 0;  // the count row now counts every record
    keysDamaged_ = false;
    return 0;
}

// The rows of the records added since the mode began.
int KeyedDriver::addDeferredRows(const std::vector<std::size_t>& targets, std::string& duplicate) {
    Op op(*this, Op::Inside::Savepoint);
    if (int rc = op.begin(); rc != 0) return rc;
    RecordPosition last = 0;
    if (int rc = addRowsAfter(targets, deferredAfter_, duplicate, last); rc != 0) return rc;
    if (int rc = markBuilt(targets); rc != 0) return rc;
    return op.commit();
}

// The key rows of the records past `after` for each of `targets`, sorted first: a key grows at
// its end instead of at a random page for every record. Notes the first unique key that then
// holds a value twice in `duplicate` (when it is empty) and the last record's position in `last`.
int KeyedDriver::addRowsAfter(const std::vector<std::size_t>& targets, RecordPosition after,
                              std::string& duplicate, RecordPosition& last) {
    // One walk over the new records serves every key: those this open appended when they are
    // all the new ones, else the table's.
    std::vector<std::vector<std::pair<std::string, RecordPosition>>> rows(targets.size());
    bool kept = !appendedLost_ && !appended_.empty() && appended_.front().first > after;
    if (kept) {
        QY_USE(u, "SELECT count(*) FROM records WHERE pos > ?1");
        u.integer(1, after);
        if (const int rc = u.step(); rc != SQLITE_ROW) return sqlFail(rc, path_);
        kept = static_cast<std::size_t>(sqlite3_column_int64(u.get(), 0)) == appended_.size();
    }
    if (kept) {
        for (const auto& [at, data] : appended_) {
            for (std::size_t t = 0; t < targets.size(); ++t)
                rows[t].emplace_back(def_->encodeKey(targets[t], data.data()), at);
            last = std::max(last, at);
        }
    } else {
        QY_USE(u, "SELECT pos, data FROM records WHERE pos > ?1 ORDER BY pos");
        u.integer(1, after);
        int rc;
        while ((rc = u.step()) == SQLITE_ROW) {
            const std::string data = padded(u.columnBlob(1));
            const RecordPosition at = sqlite3_column_int64(u.get(), 0);
            for (std::size_t t = 0; t < targets.size(); ++t)
                rows[t].emplace_back(def_->encodeKey(targets[t], data.data()), at);
            last = std::max(last, at);
        }
        if (rc != SQLITE_DONE) return sqlFail(rc, path_ + ": the records are damaged");
    }
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const std::size_t k = targets[t];
        auto& added = rows[t];
        if (added.empty()) continue;
        std::sort(added.begin(), added.end());
        const bool unique = def_->keys()[k].unique && duplicate.empty();
        // New values above every value the key holds can only clash among themselves: the
        // sorted rows tell, without a look-up for each.
        bool above = false;
        if (unique) {
            QY_USE(u, "SELECT key FROM " + keyTable(k) + " ORDER BY key DESC, pos DESC LIMIT 1");
            const int rc = u.step();
            if (rc == SQLITE_DONE)
                above = true;
            else if (rc == SQLITE_ROW)
                above = u.columnBlob(0) < added.front().first;
            else
                return keyFail(rc, k);
        }
        if (int rc = addKeyRows(k, added); rc != 0) return rc;
        if (!unique) continue;
        if (above) {
            for (std::size_t i = 1; i < added.size(); ++i) {
                if (added[i].first == added[i - 1].first) {
                    duplicate = keyName(k);
                    break;
                }
            }
            continue;
        }
        for (const auto& [encoding, at] : added) {
            const int rc = checkUnique(k, encoding, at);
            if (rc == err::kDuplicateKey) {
                duplicate = keyName(k);
                break;
            }
            if (rc != 0) return rc;
        }
    }
    return 0;
}

// Many rows a statement: a statement's start and reset cost more than the row it adds.
int KeyedDriver::addKeyRows(std::size_t key,
                            const std::vector<std::pair<std::string, RecordPosition>>& rows) {
    constexpr std::size_t kBatch = 64;
    std::size_t i = 0;
    if (rows.size() >= kBatch) {
        std::string sql = "INSERT OR IGNORE INTO " + keyTable(key) + "(key, pos) VALUES(?, ?)";
        for (std::size_t n = 1; n < kBatch; ++n) sql += ", (?, ?)";
        QY_USE(u, sql);
        for (; i + kBatch <= rows.size(); i += kBatch) {
            for (std::size_t n = 0; n < kBatch; ++n) {
                u.blob(static_cast<int>(2 * n + 1), rows[i + n].first);
                u.integer(static_cast<int>(2 * n + 2), rows[i + n].second);
            }
            if (const int rc = u.step(); rc != SQLITE_DONE) return keyFail(rc, key);
            sqlite3_reset(u.get());
        }
    }
    for (; i < rows.size(); ++i) {
        if (int rc = addKeyRow(key, rows[i].first, rows[i].second); rc != 0) return rc;
    }
    return 0;
}

int KeyedDriver::markBuilt(const std::vector<std::size_t>& targets) {
    std::string valid;
    bool found = false;
    if (int rc = metaValue("keys_valid", valid, found); rc != 0) return rc;
    if (valid.size() != def_->keys().size()) valid.assign(def_->keys().size(), '0');
    for (std::size_t k : targets) valid[k] = '1';
    return setMeta("keys_valid", &valid, 0);
}

// The mark comes first, in a transaction of its own, so that no rollback can take it back while
// records go in without those keys.
int KeyedDriver::deferKeys(const std::vector<bool>& deferred) {
    endReads();
    if (int rc = writable(); rc != 0) return rc;
    const std::size_t n = def_->keys().size();
    if (deferred.size() != n) return fail(err::kDriverError, "the file has " + std::to_string(n) + " keys");
    if (tx_ != Tx::None)
        return fail(err::kTransactionActive, "keys cannot be deferred inside a transaction or stream");
    std::vector<bool> now = deferred_.empty() ? std::vector<bool>(n, false) : deferred_;
    for (std::size_t k = 0; k < n; ++k) now[k] = now[k] || deferred[k];  // deferred stays deferred
    if (std::none_of(now.begin(), now.end(), [](bool d) { return d; })) return 0;
    Op op(*this);
    if (int rc = op.begin(); rc != 0) return rc;
    std::string valid;
    bool found = false;
    if (int rc = metaValue("keys_valid", valid, found); rc != 0) return rc;
    const bool built = valid == std::string(n, '1');
    if (valid.size() != n) valid.assign(n, '0');
    RecordPosition last = 0;
    {
        QY_USE(u, "SELECT coalesce(max(pos), 0) FROM records");
        if (const int rc = u.step(); rc != SQLITE_ROW) return sqlFail(rc, path_);
        last = sqlite3_column_int64(u.get(), 0);
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (now[k]) valid[k] = '0';
    }
    op.written();
    if (int rc = setMeta("keys_valid", &valid, 0); rc != 0) return rc;
    if (int rc = op.commit(); rc != 0) return rc;
    if (deferred_.empty()) {
        // Positions only grow, so the records after the highest one now are those added since.
        deferredAfter_ = last;
        deferredFromScratch_ = !built;
    }
    deferred_ = std::move(now);
    return 0;
}

std::string KeyedDriver::validKeys() const {
    std::string valid(def_->keys().size(), '1');
    for (std::size_t k = 0; k < valid.size(); ++k) {
        if (isDeferred(k)) valid[k] = '0';
    }
    return valid;
}

int KeyedDriver::pack() {
    endReads();
    if (int rc = writable(); rc != 0) return rc;
    loseAppended();
    if (tx_ == Tx::Transaction)
        return fail(err::kTransactionActive, "a file cannot be packed inside a transaction");
    const bool streaming = tx_ == Tx::Stream;
    if (streaming) {
        if (int rc = finish("COMMIT"); rc != 0) return rc;
    }
    int rc = exec("VACUUM");
    if (streaming && exec("BEGIN IMMEDIATE") == 0) tx_ = Tx::Stream;
    return rc;
}

int KeyedDriver::empty() {
    endReads();
    if (int rc = writable(); rc != 0) return rc;
    loseAppended();
    Op op(*this, Op::Inside::Savepoint);
    if (int rc = op.begin(); rc != 0) return rc;
    // sqlite_sequence keeps the highest position, so new records still number on from it.
    if (int rc = exec("DELETE FROM records"); rc != 0) return rc;
    for (std::size_t k = 0; k < def_->keys().size(); ++k) {
        if (int rc = exec("DELETE FROM " + keyTable(k)); rc != 0) return rc;
    }
    const std::string valid = validKeys();
    if (int rc = setMeta("count", nullptr, 0); rc != 0) return rc;
    if (int rc = setMeta("keys_valid", &valid, 0); rc != 0) return rc;
    if (int rc = op.commit(); rc != 0) return rc;
    uncounted_ = 0;
    return 0;
}

int KeyedDriver::stream() {
    endReads();
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    if (tx_ != Tx::None || readOnly_) return 0;
    if (int rc = exec("BEGIN IMMEDIATE"); rc != 0) return rc;
    tx_ = Tx::Stream;
    lost_ = Tx::None;
    return 0;
}

int KeyedDriver::flush() {
    endReads();
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    if (lost_ == Tx::Stream) {
        lost_ = Tx::None;
        return fail(err::kDriverError, "the buffered writes were lost after an earlier error");
    }
    if (tx_ != Tx::Stream) return 0;
    return finish("COMMIT");
}

int KeyedDriver::begin() {
    endReads();
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    if (tx_ == Tx::Transaction) return fail(err::kTransactionActive, "the file is already in a transaction");
    // A transaction ends a stream: its writes are committed first, so a rollback cannot take them.
    if (tx_ == Tx::Stream) {
        if (int rc = flush(); rc != 0) return rc;
    }
    if (int rc = exec(readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE"); rc != 0) return rc;
    tx_ = Tx::Transaction;
    lost_ = Tx::None;
    changesAtBegin_ = sqlite3_total_changes64(db_);
    return 0;
}

int KeyedDriver::commit() {
    endReads();
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    if (tx_ != Tx::Transaction) {
        if (lost_ != Tx::Transaction) return 0;
        lost_ = Tx::None;
        return fail(err::kDriverError, "the transaction was rolled back after an earlier error");
    }
    return finish("COMMIT");
}

int KeyedDriver::rollback() {
    endReads();
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    loseAppended();
    lost_ = Tx::None;
    if (tx_ != Tx::Transaction) return 0;
    return finish("ROLLBACK");
}

// A transaction that SQLite lost by itself counts as changed: its commit must fail with the others.
bool KeyedDriver::changed() const {
    if (!db_) return false;
    return tx_ == Tx::Transaction ? sqlite3_total_changes64(db_) != changesAtBegin_
                                  : lost_ == Tx::Transaction;
}

// The log's index as SQLite maps it for this connection: read through the connection's own file,
// since a descriptor of the index opened and closed here would drop the locks SQLite holds on it.
volatile void* KeyedDriver::logIndex() {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) {
        return nullptr;
    }
    void volatile* region = nullptr;
    constexpr int kIndexRegion = 32768;
    if (file->pMethods->xShmMap(file, 0, kIndexRegion, 0, &region) != SQLITE_OK) return nullptr;
    return region;
}

int KeyedDriver::noteLog(void* self, sqlite3*, const char*, int frames) {
    static_cast<KeyedDriver*>(self)->logFrames_ = frames;
    return SQLITE_OK;
}

// Runs inside the transaction, which holds the write lock: the log's end cannot move under it.
int KeyedDriver::prepare(std::string& undo) {
    endReads();
    undo.clear();
    if (!db_ || tx_ != Tx::Transaction) return 0;
    const volatile void* index = logIndex();
    const auto end = index ? WalEnd::fromIndex(index) : std::nullopt;
    if (!end) return fail(err::kDriverError, path_ + ": the end of the write-ahead log cannot be read");
    walEnd_ = *end;
    undo = end->text();
    logFrames_ = 0;
    // A checkpoint would fold the commit into the file, where no cut of the log takes it back.
    sqlite3_wal_hook(db_, noteLog, this);
    holdingCheckpoints_ = true;
    return 0;
}

// Cuts the log back under the write lock and marks the log's index for rebuilding: the next read
// of this connection, or of any other, rebuilds it from the log that is left and drops the pages
// it kept. The connection stays open, so nothing needs to be written (the disk may be full). One
// that cannot cut is closed without folding its log in, which its record's cut at the next open
// then takes back.
int KeyedDriver::takeBack() {
    endReads();
    if (!db_) return fail(err::kNotOpen, "the file is not open");
    int rc = exec("BEGIN IMMEDIATE");
    if (rc == 0) {
        volatile void* index = logIndex();
        const auto now = index ? WalEnd::fromIndex(index) : std::nullopt;
        sqlite3_file* wal = nullptr;
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
        if (!now || static_cast<int>(now->frames) != logFrames_ || !wal || !wal->pMethods) {
            rc = fail(err::kDriverError, path_ + ": the log changed after the commit");
        } else if (wal->pMethods->xTruncate(
                       wal, static_cast<sqlite3_int64>(walEnd_.cutFor(now->salt.data()))) != SQLITE_OK) {
            rc = fail(err::kDriverError, path_ + ": the write-ahead log cannot be cut back");
        } else {
            auto* header = static_cast<volatile unsigned char*>(index);
            for (std::size_t i = 0; i < 96; ++i) header[i] = 0;  // both copies of the index's header
            logFrames_ = 0;
        }
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc != 0) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const std::string text = text_;
        close();
        text_ = text;
    }
    return rc;
}

// Checkpoints as every commit would have, now that the whole transaction stands.
bool KeyedDriver::settle() {
    endReads();
    if (!db_ || !holdingCheckpoints_) return true;
    holdingCheckpoints_ = false;
    sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
    if (logFrames_ >= kCheckpointPages)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return true;
}

// Ends the stream or transaction. One that cannot commit (it met a damaged page, say) is rolled
// back rather than left open to hold the write lock.
int KeyedDriver::finish(const char* sql) {
    endReads();
    int rc = std::string_view(sql) == "COMMIT" ? writeUncounted() : 0;
    if (rc == 0) rc = exec(sql);
    if (rc != 0 && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != 0 || std::string_view(sql) != "COMMIT") loseAppended();
    tx_ = Tx::None;
    uncounted_ = 0;
    staleInTx_ = false;
    return rc;
}

#undef QY_USE
#undef QY_USE_SLOT

}  // namespace

std::unique_ptr<FileDriver> makeKeyedDriver() { return std::make_unique<KeyedDriver>(); }

}  // namespace rt::detail
