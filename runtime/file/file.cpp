#include "runtime/file/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "runtime/core/thread.h"
#include "runtime/file/driver.h"
#include "runtime/file/joint_commit.h"
#include "runtime/file/share.h"
#include "runtime/sys/path.h"

namespace rt {
namespace detail {
namespace {

// Threads by their runtime number: the threads numbered 0 (the process's main thread) count as
// one, and a number given again starts clean because its last thread's entries went as it ended.
using ThreadId = int;

// What threads of this process hold on files: record holds, whole-file locks and transactions.
// Changed only through g_owners.update() so that a thread waiting for one of them wakes up.
struct Owners {
    std::map<std::pair<const FileState*, RecordPosition>, ThreadId> holds;
    std::map<FileState*, ThreadId> locks;
    std::map<const FileState*, ThreadId> transactions;
};

WaitPoint g_waits;
Owners g_owners;  // guarded by g_waits

// Paths open in this process, for REMOVE and create() (52).
std::mutex g_openMutex;
std::multiset<std::string> g_openPaths;

// Every File's state, so that a thread's views go with it.
std::mutex g_statesMutex;
std::set<FileState*> g_states;

struct ThreadTransaction {
    std::vector<File*> files;  // in the order LOGOUT listed them, which is the commit order
    bool active = false;
};
std::map<ThreadId, ThreadTransaction> g_transactions;  // under the runtime lock

ThreadTransaction& transaction() { return g_transactions[THREAD()]; }
// The wait a thread last asked for (hold or transaction start); its writes wait as long for files
// that another thread has in a transaction.
thread_local int t_lastWait = 1;

bool waitFor(int seconds, const std::function<bool()>& ready) {
    return g_waits.wait([&] { return ready(); }, std::chrono::milliseconds(std::max(0, seconds) * 1000));
}

constexpr RecordPosition kLastPosition = std::numeric_limits<RecordPosition>::max();

}  // namespace

struct Sequence {
    enum class Mode { None, FileOrder, KeyOrder };
    Mode mode = Mode::None;
    std::size_t key = 0;
    bool started = false;    // `at` is a record already visited
    bool bounded = false;    // before the first read: `at` is the start value, read inclusively
    bool wholeValue = true;  // a key bound covers every record of its value, not one position
    SeekBound at;
    bool forward = true;             // direction of the last read
    std::set<RecordPosition> moved;  // records a put sent ahead of the walk: not visited again
};

struct ThreadView {
    RecordPosition current = 0;
    Sequence seq;
    bool holdArmed = false;
    int holdWait = 0;
    long bytes = 0;
};

struct FileState {
    FileState(const RecordDef& d, DriverKind k, BufferFn b) : def(d), kind(k), buffer(std::move(b)) {
        bufferSize = def.size();
        for (const auto& m : def.memos()) bufferSize = std::max(bufferSize, m.offset + m.capacity);
    }

    const RecordDef& def;
    DriverKind kind;
    BufferFn buffer;
    std::size_t bufferSize;
    std::string name;
    std::string owner;

    std::unique_ptr<FileDriver> driver;
    std::string osPath;
    int access = 0;
    bool streaming = false;
    ShareLock lockHandle;  // only for LOCK between processes
    std::string driverError;

    // Under the runtime lock, as every operation is, so a view stays put while it is used.
    std::unordered_map<ThreadId, ThreadView> views;

    ThreadView& view() { return views[THREAD()]; }
};

}  // namespace detail

using detail::FileState;
using detail::g_owners;
using detail::g_waits;
using detail::kLastPosition;
using detail::SeekBound;
using detail::Sequence;
using detail::ThreadView;

namespace {

std::unique_ptr<detail::FileDriver> makeDriver(DriverKind kind) {
    switch (kind) {
        case DriverKind::Keyed:
            return detail::makeKeyedDriver();
        case DriverKind::Fixed:
            return detail::makeFixedDriver();
        case DriverKind::DBase:
            return detail::makeDBaseDriver();
        case DriverKind::RawBlock:
            return detail::makeRawBlockDriver();
        case DriverKind::TextLine:
            return detail::makeTextLineDriver();
    }
    return nullptr;
}

bool validName(std::string_view name) {
    std::string_view n = name;
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    if (n.empty()) return false;
    return n.find('\0') == std::string_view::npos;
}

// Sets the thread's error from a driver result; the driver's own text goes with 90.
void report(FileState& s, int code) {
    if (code != 0 && s.driver) s.driverError = s.driver->errorText();
    setError(code);
}

template <class Map>
bool otherOwns(const Map& m, FileState* s) {
    auto it = m.find(s);
    return it != m.end() && it->second != THREAD();
}

// A write waits while another thread has the file in a transaction or locked; 32 when the wait ran
// out, or when another process holds the whole-file lock.
int writeAllowed(FileState& s) {
    const bool free = detail::waitFor(detail::t_lastWait, [&] {
        return !otherOwns(g_owners.transactions, &s) && !otherOwns(g_owners.locks, &s);
    });
    if (!free) return err::kLocked;
    // An open that denies every other open leaves no other process that could hold the lock.
    if (s.lockHandle.held() && access::denies(s.access) != access::Denied::Everything &&
        s.lockHandle.lockedElsewhere())
        return err::kLocked;
    return 0;
}

std::string positionText(RecordPosition pos) { return std::to_string(pos); }

std::optional<RecordPosition> parsePosition(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty() || text.size() > 18) return std::nullopt;
    RecordPosition v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v > 0 ? std::optional<RecordPosition>(v) : std::nullopt;
}

// Lets go of the holds on a file: those of one thread (of one record), or with no thread everyone's.
void releaseHoldsOf(FileState& s, std::optional<detail::ThreadId> who,
                    std::optional<RecordPosition> only = std::nullopt) {
    g_waits.update([&] {
        for (auto it = g_owners.holds.begin(); it != g_owners.holds.end();) {
            if (it->first.first == &s && (!who || it->second == *who) &&
                (!only || it->first.second == *only)) {
                it = g_owners.holds.erase(it);
            } else {
                ++it;
            }
        }
    });
}

void closeFile(File& f);

// By the file itself, not its name: a file reached by two names is one file.
bool openHere(const std::string& absolute) {
    struct stat want {};
    const bool known = ::stat(absolute.c_str(), &want) == 0;
    std::lock_guard lock(detail::g_openMutex);
    for (const std::string& p : detail::g_openPaths) {
        struct stat st {};
        if (known ? ::stat(p.c_str(), &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino
                  : detail::absolutePath(p) == absolute) {
            return true;
        }
    }
    return false;
}

// Settles a transaction over several files that a dead process left half committed (joint_commit.h),
// before anything reads the file at `path`: 0, or 90 with the text in `why`.
int settleInterrupted(const std::string& path, std::string& why) {
    return detail::settleJointCommit(path, openHere, why);
}

}  // namespace

File::File(const RecordDef& def, DriverKind driver, BufferFn buffer)
    : s_(std::make_unique<FileState>(def, driver, std::move(buffer))) {
    std::lock_guard lock(detail::g_statesMutex);
    detail::g_states.insert(s_.get());
}

// Files are globals, so this runs at exit too, where no thread holds the runtime lock.
File::~File() {
    if (isOpen()) closeFile(*this);
    std::lock_guard lock(detail::g_statesMutex);
    detail::g_states.erase(s_.get());
}

const RecordDef& File::def() const { return s_->def; }
DriverKind File::driver() const { return s_->kind; }
detail::FileState& File::state() { return *s_; }

void File::setName(std::string_view name) { s_->name = std::string(name); }
std::string File::name() const { return s_->name; }
void File::setOwner(std::string_view password) { s_->owner = std::string(password); }
bool File::isOpen() const { return s_->driver != nullptr; }

void File::open(int accessCode) {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (s.driver) {
        setError(err::kAlreadyOpen);
        return;
    }
    if (!validName(s.name)) {
        setError(err::kInvalidName);
        return;
    }
    auto driver = makeDriver(s.kind);
    if (!driver) {
        s.driverError = "no driver for this file";
        setError(err::kDriverError);
        return;
    }
    detail::OpenParams params{sys::osPath(s.name), accessCode, s.owner, &s.def};
    if (const int rc = settleInterrupted(params.path, s.driverError)) {
        setError(rc);
        return;
    }
    const int rc = driver->open(params);
    // Damaged keys leave the file open, so that build() can mend them.
    if (rc != 0 && rc != err::kKeysDamaged) {
        s.driverError = driver->errorText();
        setError(rc);
        return;
    }
    if (rc != 0) s.driverError = driver->errorText();
    s.driver = std::move(driver);
    s.osPath = params.path;
    s.access = accessCode;
    s.streaming = false;
    s.lockHandle.openForLocking(s.osPath);
    s.views.clear();
    {
        std::lock_guard lock(detail::g_openMutex);
        detail::g_openPaths.insert(s.osPath);
    }
    setError(rc);
}

void File::create() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!validName(s.name)) {
        setError(err::kInvalidName);
        return;
    }
    const std::string path = sys::osPath(s.name);
    {
        std::lock_guard lock(detail::g_openMutex);
        if (detail::g_openPaths.count(path)) {
            setError(err::kAlreadyOpen);
            return;
        }
    }
    auto driver = makeDriver(s.kind);
    if (!driver) {
        setError(err::kDriverError);
        return;
    }
    // A half committed transaction that the old file took part in is settled first.
    if (const int rc = settleInterrupted(path, s.driverError)) {
        setError(rc);
        return;
    }
    detail::OpenParams params{path, access::kReadWriteDenyAll, s.owner, &s.def};
    const int rc = driver->create(params);
    if (rc != 0) s.driverError = driver->errorText();
    setError(rc);
}

void File::close() {
    QY_REQUIRE_RUNTIME_LOCK();
    if (!s_->driver) {
        setError(err::kNotOpen);
        return;
    }
    closeFile(*this);
    clearError();
}

namespace {

void closeFile(File& f) {
    FileState& s = f.state();
    // A file closed inside a transaction leaves it with its changes undone; the transaction goes
    // on without it, so that its commit never reaches a closed file.
    for (auto& [thread, tx] : detail::g_transactions) {
        auto it = std::find(tx.files.begin(), tx.files.end(), &f);
        if (it != tx.files.end()) {
            s.driver->rollback();
            tx.files.erase(it);
        }
    }
    if (s.streaming) s.driver->flush();
    s.driver->close();
    s.driver.reset();
    s.lockHandle.release();
    releaseHoldsOf(s, std::nullopt);
    g_waits.update([&] {
        g_owners.locks.erase(&s);
        g_owners.transactions.erase(&s);
    });
    {
        std::lock_guard lock(detail::g_openMutex);
        auto it = detail::g_openPaths.find(s.osPath);
        if (it != detail::g_openPaths.end()) detail::g_openPaths.erase(it);
    }
}

// Runs a whole-file operation that needs the file open and not in another thread's hands.
template <class F>
void wholeFile(FileState& s, F&& op) {
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    if (int rc = writeAllowed(s)) {
        setError(rc);
        return;
    }
    report(s, op());
}

}  // namespace

void File::empty() {
    QY_REQUIRE_RUNTIME_LOCK();
    wholeFile(*s_, [&] { return s_->driver->empty(); });
}

void File::pack() {
    QY_REQUIRE_RUNTIME_LOCK();
    wholeFile(*s_, [&] { return s_->driver->pack(); });
}

void File::build() {
    QY_REQUIRE_RUNTIME_LOCK();
    wholeFile(*s_, [&] { return s_->driver->build(-1); });
}

void File::build(std::size_t key) {
    QY_REQUIRE_RUNTIME_LOCK();
    if (key >= s_->def.keys().size()) {
        setError(err::kDriverError);
        s_->driverError = "no such key";
        return;
    }
    wholeFile(*s_, [&] { return s_->driver->build(static_cast<int>(key)); });
}

void File::deferKeys(const std::vector<std::size_t>& kept) {
    QY_REQUIRE_RUNTIME_LOCK();
    std::vector<bool> deferred(s_->def.keys().size(), true);
    for (const std::size_t k : kept) {
        if (k >= deferred.size()) {
            setError(err::kDriverError);
            s_->driverError = "no such key";
            return;
        }
        deferred[k] = false;
    }
    wholeFile(*s_, [&] { return s_->driver->deferKeys(deferred); });
}

long File::records() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return 0;
    }
    long n = 0;
    report(s, s.driver->count(n));
    return n;
}

long File::storedRecords() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!validName(s.name)) return -1;
    auto driver = makeDriver(s.kind);
    if (!driver) return -1;
    detail::OpenParams params{sys::osPath(s.name), access::kReadOnlyDenyNone, s.owner, &s.def, true};
    std::string why;
    if (settleInterrupted(params.path, why) != 0) return -1;
    long n = -1;
    if (driver->open(params) == 0 && driver->count(n) != 0) n = -1;
    driver->close();
    return n;
}

void File::lock(int waitSeconds) {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    const auto me = THREAD();
    const bool free = detail::waitFor(
        waitSeconds, [&] { return !otherOwns(g_owners.locks, &s) && !otherOwns(g_owners.transactions, &s); });
    if (!free) {
        setError(err::kLocked);
        return;
    }
    if (s.lockHandle.held()) {
        if (int rc = s.lockHandle.lockFile(waitSeconds)) {
            setError(rc);
            return;
        }
    }
    g_waits.update([&] { g_owners.locks[&s] = me; });
    clearError();
}

void File::unlock() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    s.lockHandle.unlockFile();
    g_waits.update([&] {
        auto it = g_owners.locks.find(&s);
        if (it != g_owners.locks.end() && it->second == THREAD()) g_owners.locks.erase(it);
    });
    clearError();
}

void File::stream() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    if (s.streaming) {
        clearError();
        return;
    }
    const int rc = s.driver->stream();
    if (rc == 0) s.streaming = true;
    report(s, rc);
}

void File::flush() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    const int rc = s.driver->flush();
    s.streaming = false;
    report(s, rc);
}

void File::writeOut() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    if (!s.streaming) {
        clearError();
        return;
    }
    const int rc = s.driver->writeOut();
    if (rc != 0) s.streaming = false;
    report(s, rc);
}

// --- sequences

void File::set() {
    QY_REQUIRE_RUNTIME_LOCK();
    ThreadView& v = s_->view();
    v.seq = Sequence{};
    v.seq.mode = Sequence::Mode::FileOrder;
    clearError();
}

void File::setFrom(RecordPosition position) {
    QY_REQUIRE_RUNTIME_LOCK();
    ThreadView& v = s_->view();
    v.seq = Sequence{};
    v.seq.mode = Sequence::Mode::FileOrder;
    v.seq.bounded = true;
    v.seq.at.position = position;
    clearError();
}

void File::set(std::size_t key) {
    QY_REQUIRE_RUNTIME_LOCK();
    ThreadView& v = s_->view();
    v.seq = Sequence{};
    v.seq.mode = Sequence::Mode::KeyOrder;
    v.seq.key = key;
    clearError();
}

void File::setFromBuffer(std::size_t key) {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    ThreadView& v = s.view();
    v.seq = Sequence{};
    v.seq.mode = Sequence::Mode::KeyOrder;
    v.seq.key = key;
    if (key < s.def.keys().size()) {
        v.seq.bounded = true;
        v.seq.at.key = s.def.encodeKey(key, s.buffer());
    }
    clearError();
}

namespace {

// A copy of the thread's buffer for a read to fill, so that a read that fails leaves the buffer
// as it was. Kept from read to read on the thread: a text's buffer is 64 KB, too much to
// allocate and clear for every read. Valid until the thread's next read.
// The bytes of a buffer that a read delivers: all of them, or all but one memo's.
struct Delivered {
    std::size_t apartFrom = 0, apartTo = 0;  // the memo left out, if any
};

void copyDelivered(char* to, const char* from, std::size_t size, Delivered d) {
    if (d.apartTo == 0) {
        std::memcpy(to, from, size);
        return;
    }
    std::memcpy(to, from, d.apartFrom);
    if (size > d.apartTo) std::memcpy(to + d.apartTo, from + d.apartTo, size - d.apartTo);
}

char* scratchCopy(FileState& s, Delivered d = {}) {
    thread_local std::unique_ptr<char[]> bytes;
    thread_local std::size_t capacity = 0;
    if (capacity < s.bufferSize) {
        bytes = std::make_unique_for_overwrite<char[]>(s.bufferSize);
        capacity = s.bufferSize;
    }
    copyDelivered(bytes.get(), static_cast<const char*>(s.buffer()), s.bufferSize, d);
    return bytes.get();
}

// Delivers a record read into `scratch` to the thread's buffer, taking a hold first when one is
// armed. 43 when another thread keeps the record held through the wait.
int deliver(FileState& s, ThreadView& v, RecordPosition pos, const char* scratch, Delivered d = {}) {
    if (v.holdArmed) {
        v.holdArmed = false;  // a hold applies to the one read that follows it, held or not
        const auto me = THREAD();
        const auto id = std::make_pair(static_cast<const FileState*>(&s), pos);
        const bool free = detail::waitFor(v.holdWait, [&] {
            auto it = g_owners.holds.find(id);
            return it == g_owners.holds.end() || it->second == me;
        });
        if (!free) return err::kHeld;
        releaseHoldsOf(s, me);  // one held record per file and thread
        g_waits.update([&] { g_owners.holds[id] = me; });
    }
    copyDelivered(static_cast<char*>(s.buffer()), scratch, s.bufferSize, d);
    v.current = pos;
    const long bytes = s.driver->lastBytes();
    v.bytes = bytes < 0 ? static_cast<long>(s.def.size()) : bytes;
    return 0;
}

void step(FileState& s, bool forward) {
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    ThreadView& v = s.view();
    Sequence& q = v.seq;
    if (q.mode == Sequence::Mode::None) {
        setError(err::kNotAvailable);
        return;
    }
    char* const scratch = scratchCopy(s);
    for (;;) {
        SeekBound bound = q.at;
        const SeekBound* b = nullptr;
        if (q.started) {
            bound.inclusive = false;
            b = &bound;
        } else if (q.bounded) {
            bound.inclusive = true;
            // From a key value: forward starts at its first record, backward at its last.
            if (q.mode == Sequence::Mode::KeyOrder && q.wholeValue)
                bound.position = forward ? 0 : kLastPosition;
            b = &bound;
        }
        RecordPosition pos = 0;
        std::string key;
        const int rc = q.mode == Sequence::Mode::KeyOrder
                           ? s.driver->seekKey(q.key, b, forward, scratch, pos, key)
                           : s.driver->seekFile(b, forward, scratch, pos);
        if (rc != 0) {
            // A record the driver could not decode is passed: the next read goes on after it.
            if (rc != err::kNotAvailable && pos > 0) {
                q.started = true;
                q.forward = forward;
                q.at.key = key;
                q.at.position = pos;
            }
            report(s, rc);
            return;
        }
        q.started = true;
        q.forward = forward;
        q.at.key = key;
        q.at.position = pos;
        if (q.moved.erase(pos)) continue;
        report(s, deliver(s, v, pos, scratch));
        return;
    }
}

}  // namespace

void File::next() {
    QY_REQUIRE_RUNTIME_LOCK();
    step(*s_, true);
}
void File::previous() {
    QY_REQUIRE_RUNTIME_LOCK();
    step(*s_, false);
}

// --- single records

namespace {

// An open file with that key; otherwise false, the error set.
bool canSeekBy(FileState& s, std::size_t key) {
    if (!s.driver) {
        setError(err::kNotOpen);
        return false;
    }
    if (key >= s.def.keys().size()) {
        s.driverError = "no such key";
        setError(err::kDriverError);
        return false;
    }
    return true;
}

// get(key), with memo `memo` into `text` and not into the buffer when `text` is given.
void getByKey(FileState& s, std::size_t key, std::size_t memo, std::string* text) {
    if (text) text->clear();
    if (!canSeekBy(s, key)) return;
    Delivered apart;
    if (text) {
        if (memo >= s.def.memos().size()) {
            s.driverError = "no such memo";
            setError(err::kDriverError);
            return;
        }
        const MemoDef& m = s.def.memos()[memo];
        apart = {m.offset, m.offset + m.capacity};
    }
    ThreadView& v = s.view();
    SeekBound bound{s.def.encodeKey(key, s.buffer()), 0, true};
    char* const scratch = scratchCopy(s, apart);
    RecordPosition pos = 0;
    std::string found;
    int rc = text ? s.driver->seekKeyText(key, &bound, true, scratch, pos, found, memo, *text)
                  : s.driver->seekKey(key, &bound, true, scratch, pos, found);
    if (rc == err::kNotAvailable || (rc == 0 && found != bound.key)) rc = err::kNotFound;
    if (rc == 0) rc = deliver(s, v, pos, scratch, apart);
    if (rc != 0 && text) text->clear();
    report(s, rc);
}

}  // namespace

void File::get(std::size_t key) {
    QY_REQUIRE_RUNTIME_LOCK();
    getByKey(*s_, key, 0, nullptr);
}

void File::getText(std::size_t key, std::size_t memo, std::string& text) {
    QY_REQUIRE_RUNTIME_LOCK();
    getByKey(*s_, key, memo, &text);
}

bool File::exists(std::size_t key) {
    std::vector<char> found;
    exists(
        key, 1, [](std::size_t) {}, found);
    return rt::errorCode() == 0 && found[0] != 0;
}

void File::exists(std::size_t key, std::size_t count, const std::function<void(std::size_t)>& fill,
                  std::vector<char>& found) {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    found.assign(count, 0);
    if (!canSeekBy(s, key)) return;
    thread_local std::vector<std::string> encodings;
    encodings.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        fill(i);
        s.def.encodeKey(key, s.buffer(), encodings[i]);
    }
    char* const scratch = scratchCopy(s);
    report(s, s.driver->exists(key, encodings, found, scratch));
    found.resize(count, 0);
}

void File::get(RecordPosition position) {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    ThreadView& v = s.view();
    char* const scratch = scratchCopy(s);
    const int rc = position > 0 ? s.driver->read(position, scratch) : err::kNotFound;
    if (rc != 0) {
        report(s, rc);
        return;
    }
    report(s, deliver(s, v, position, scratch));
}

std::string File::position() const {
    QY_REQUIRE_RUNTIME_LOCK();
    const RecordPosition pos = s_->view().current;
    return pos > 0 ? positionText(pos) : std::string();
}

RecordPosition File::currentPosition() const {
    QY_REQUIRE_RUNTIME_LOCK();
    return s_->view().current;
}

long File::bytes() const {
    QY_REQUIRE_RUNTIME_LOCK();
    return s_->view().bytes;
}

void File::reget(std::string_view position) {
    QY_REQUIRE_RUNTIME_LOCK();
    const auto pos = parsePosition(position);
    if (!pos) {
        setError(err::kNotFound);
        return;
    }
    get(*pos);
}

void File::reset(std::size_t key, std::string_view position) {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (!s.driver) {
        setError(err::kNotOpen);
        return;
    }
    const auto pos = parsePosition(position);
    char* const scratch = scratchCopy(s);
    if (!pos || key >= s.def.keys().size()) {
        setError(err::kNotFound);
        return;
    }
    if (int rc = s.driver->read(*pos, scratch)) {
        report(s, rc);
        return;
    }
    ThreadView& v = s.view();
    v.seq = Sequence{};
    v.seq.mode = Sequence::Mode::KeyOrder;
    v.seq.key = key;
    v.seq.bounded = true;
    v.seq.wholeValue = false;  // next or previous reads the record at the position itself
    v.seq.at.key = s.def.encodeKey(key, scratch);
    v.seq.at.position = *pos;
    clearError();
}

namespace {

int insert(FileState& s, bool updateKeys) {
    if (!s.driver) return err::kNotOpen;
    if (int rc = writeAllowed(s)) return rc;
    RecordPosition pos = 0;
    const int rc = s.driver->insert(s.buffer(), updateKeys, pos);
    if (rc == 0) {
        ThreadView& v = s.view();
        v.current = pos;
        v.bytes = static_cast<long>(s.def.size());
    }
    return rc;
}

// A record held by another thread cannot be written or deleted.
bool heldByOther(FileState& s, RecordPosition pos) {
    return g_waits.read([&] {
        auto it = g_owners.holds.find({&s, pos});
        return it != g_owners.holds.end() && it->second != THREAD();
    });
}

// What put() and erase() need: an open file, a current record nobody else holds, and no other
// thread's transaction or lock in the way.
int changeAllowed(FileState& s) {
    if (!s.driver) return err::kNotOpen;
    const RecordPosition current = s.view().current;
    if (current == 0) return err::kNotAvailable;
    if (heldByOther(s, current)) return err::kHeld;
    return writeAllowed(s);
}

}  // namespace

void File::add() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    const int rc = insert(s, true);
    report(s, rc);
}

void File::append() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    const int rc = insert(s, false);
    report(s, rc);
}

void File::put() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (int rc = changeAllowed(s)) {
        setError(rc);
        return;
    }
    ThreadView& v = s.view();
    const int rc = s.driver->update(v.current, s.buffer());
    if (rc == 0) {
        // A record whose walked key moved ahead of the walk would come up a second time.
        Sequence& q = v.seq;
        if (q.mode == Sequence::Mode::KeyOrder && q.started && q.at.position == v.current) {
            const std::string now = s.def.encodeKey(q.key, s.buffer());
            if (q.forward ? now > q.at.key : now < q.at.key) q.moved.insert(v.current);
        }
        releaseHoldsOf(s, THREAD(), v.current);
    }
    report(s, rc);
}

void File::erase() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    if (int rc = changeAllowed(s)) {
        setError(rc);
        return;
    }
    ThreadView& v = s.view();
    const int rc = s.driver->remove(v.current);
    if (rc == 0) {
        releaseHoldsOf(s, THREAD(), v.current);
        v.current = 0;
    }
    report(s, rc);
}

void File::hold(int waitSeconds) {
    QY_REQUIRE_RUNTIME_LOCK();
    ThreadView& v = s_->view();
    v.holdArmed = true;
    v.holdWait = waitSeconds;
    detail::t_lastWait = std::max(1, waitSeconds);
    clearError();
}

void File::release() {
    QY_REQUIRE_RUNTIME_LOCK();
    FileState& s = *s_;
    s.view().holdArmed = false;
    releaseHoldsOf(s, THREAD());
    clearError();
}

std::string File::fileErrorText() const { return s_->driverError; }

// --- removal

void REMOVE(std::string_view name) {
    QY_REQUIRE_RUNTIME_LOCK();
    if (!validName(name)) {
        setError(err::kInvalidName);
        return;
    }
    const std::string path = sys::osPath(name);
    {
        std::lock_guard lock(detail::g_openMutex);
        if (detail::g_openPaths.count(path)) {
            setError(err::kAlreadyOpen);
            return;
        }
    }
    std::string why;
    if (const int rc = settleInterrupted(path, why)) {
        setError(rc);
        return;
    }
    if (::unlink(path.c_str()) != 0) {
        setError(errno == ENOENT         ? err::kFileNotFound
                 : errno == ENOTDIR      ? err::kPathNotFound
                 : errno == ENAMETOOLONG ? err::kInvalidName
                                         : err::kAccessDenied);
        return;
    }
    // Side files of every driver: a name has no driver of its own here.
    for (DriverKind k : {DriverKind::Keyed, DriverKind::Fixed}) {
        for (const std::string& side : detail::sideFiles(k, path)) ::unlink(side.c_str());
    }
    clearError();
}

// --- reads together

ReadTogether::ReadTogether(std::initializer_list<File*> files) {
    QY_REQUIRE_RUNTIME_LOCK();
    for (File* f : files) {
        FileState& s = f->state();
        if (!s.driver || std::find(files_.begin(), files_.end(), f) != files_.end()) continue;
        // One that cannot begin is read as without it.
        if (s.driver->beginReads() == 0) files_.push_back(f);
    }
}

ReadTogether::~ReadTogether() {
    QY_REQUIRE_RUNTIME_LOCK();
    for (File* f : files_) {
        // Closed meanwhile, its reads ended with it.
        if (FileState& s = f->state(); s.driver) s.driver->endReads();
    }
}

// --- transactions

void LOGOUT(int waitSeconds, std::initializer_list<File*> files) {
    LOGOUT(waitSeconds, std::vector<File*>(files));
}

void LOGOUT(int waitSeconds, const std::vector<File*>& files) {
    QY_REQUIRE_RUNTIME_LOCK();
    auto& tx = detail::transaction();
    if (tx.active) {
        setError(err::kTransactionActive);
        return;
    }
    for (File* f : files) {
        if (!f->isOpen()) {
            setError(err::kNotOpen);
            return;
        }
    }
    detail::t_lastWait = std::max(1, waitSeconds);
    const auto me = THREAD();
    const bool free = detail::waitFor(waitSeconds, [&] {
        for (File* f : files) {
            FileState* s = &f->state();
            if (otherOwns(g_owners.transactions, s) || otherOwns(g_owners.locks, s)) return false;
        }
        return true;
    });
    if (!free) {
        setError(err::kLocked);
        return;
    }
    std::vector<File*> begun;
    for (File* f : files) {
        FileState& s = f->state();
        if (std::find(begun.begin(), begun.end(), f) != begun.end()) continue;
        if (s.streaming) {
            s.driver->flush();
            s.streaming = false;
        }
        const int rc = s.driver->begin();
        if (rc != 0) {
            for (File* b : begun) b->state().driver->rollback();
            g_waits.update([&] {
                for (File* b : begun) g_owners.transactions.erase(&b->state());
            });
            report(s, rc);
            return;
        }
        begun.push_back(f);
        g_waits.update([&] { g_owners.transactions[&s] = me; });
    }
    tx.files = std::move(begun);
    tx.active = true;
    clearError();
}

namespace {

// Commits files that the transaction changed as one (joint_commit.h): 0, or the first failure,
// with its text on the file it happened to. Every file's transaction has ended then, and a
// failure leaves each file as it was before the transaction.
int commitJointly(const std::vector<File*>& files) {
    const auto driverOf = [&](std::size_t i) -> detail::FileDriver& { return *files[i]->state().driver; };
    int rc = 0;
    std::size_t failed = 0;
    std::string why;
    std::vector<detail::JointFile> parts;
    for (std::size_t i = 0; i < files.size() && rc == 0; ++i) {
        FileState& s = files[i]->state();
        parts.push_back({s.kind, s.osPath, {}});
        if ((rc = s.driver->prepare(parts.back().undo)) != 0) {
            failed = i;
            why = s.driver->errorText();
        }
    }
    detail::JointCommit joint;
    if (rc == 0) rc = joint.begin(parts, why);
    std::size_t committed = 0;
    for (; rc == 0 && committed < files.size(); ++committed) {
        detail::jointStep(detail::JointStep::Committing, committed);
        if ((rc = driverOf(committed).commitKept()) != 0) {
            failed = committed;
            why = driverOf(committed).errorText();
            break;
        }
    }
    if (rc == 0) rc = joint.commitPoint(why);
    if (rc != 0) {
        bool takenBack = true;
        for (std::size_t i = 0; i < files.size(); ++i) {
            FileState& s = files[i]->state();
            if (i >= committed) {
                s.driver->rollback();
            } else if (s.driver->takeBack() != 0) {
                takenBack = false;
                why += "; " + s.driver->errorText() +
                       ", so it was closed and its next open takes the commit back";
                continue;
            }
            s.driver->settle();
        }
        // What could not be taken back now is, by the records, at the file's next open.
        if (takenBack) joint.abandon();
        files[failed]->state().driverError = why;
        return rc;
    }
    // The coordinator's record, which says the commit stands, goes last.
    for (std::size_t i = files.size(); i-- > 0;) {
        const bool settled = driverOf(i).settle();
        if (settled && i > 0) joint.forget(i);
        if (settled && i == 0) joint.finish();
        detail::jointStep(detail::JointStep::Settled, i);
    }
    return 0;
}

void endTransaction(bool commit) {
    auto& tx = detail::transaction();
    if (!tx.active) {
        setError(err::kNotAvailable);
        return;
    }
    // Two or more files that the transaction changed commit as one; the others have nothing to
    // make durable, and commit (or roll back) after them.
    std::vector<File*> changed, unchanged;
    for (File* f : tx.files) (commit && f->state().driver->changed() ? changed : unchanged).push_back(f);
    const bool joint = changed.size() > 1;
    int first = joint ? commitJointly(changed) : 0;
    for (File* f : joint ? unchanged : tx.files) {
        FileState& s = f->state();
        const int rc = commit && first == 0 ? s.driver->commit() : s.driver->rollback();
        if (rc != 0 && first == 0) {
            first = rc;
            s.driverError = s.driver->errorText();
        }
    }
    g_waits.update([&] {
        for (File* f : tx.files) g_owners.transactions.erase(&f->state());
    });
    tx.files.clear();
    tx.active = false;
    setError(first);
}

// What a thread kept on files ends with it: its transaction is rolled back, its holds and locks
// go and its sequences are forgotten, so that a thread given its number next starts clean.
void endOfThread() {
    const detail::ThreadId me = THREAD();
    if (auto it = detail::g_transactions.find(me); it != detail::g_transactions.end()) {
        if (it->second.active) endTransaction(false);
        detail::g_transactions.erase(it);
    }
    std::vector<FileState*> locked;
    g_waits.update([&] {
        std::erase_if(g_owners.holds, [&](const auto& h) { return h.second == me; });
        for (auto it = g_owners.locks.begin(); it != g_owners.locks.end();) {
            if (it->second != me) {
                ++it;
                continue;
            }
            locked.push_back(it->first);
            it = g_owners.locks.erase(it);
        }
    });
    for (FileState* s : locked) s->lockHandle.unlockFile();
    std::lock_guard lock(detail::g_statesMutex);
    for (FileState* s : detail::g_states) s->views.erase(me);
}

[[maybe_unused]] const bool g_endOfThreadHook = (atThreadEnd(endOfThread), true);

}  // namespace

void COMMIT() {
    QY_REQUIRE_RUNTIME_LOCK();
    endTransaction(true);
}
void ROLLBACK() {
    QY_REQUIRE_RUNTIME_LOCK();
    endTransaction(false);
}
bool inTransaction() {
    QY_REQUIRE_RUNTIME_LOCK();
    auto it = detail::g_transactions.find(THREAD());
    return it != detail::g_transactions.end() && it->second.active;
}

}  // namespace rt
