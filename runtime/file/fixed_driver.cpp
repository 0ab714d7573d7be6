// The fixed-record driver (".DAT"). Other readers (the keyword scan) parse these files byte by
// byte, so the layout is fixed down to the byte:
//
//   header (85 bytes, little-endian)
//      0  2  lead bytes "QF"              13  2  field descriptors
//      2  1  attribute bits (always 0)    15  2  picture descriptors (always 0)
//      3  1  0                            17  2  array descriptors
//      4  1  key descriptors              19  2  record length, 5-byte record header included
//      5  4  live records                 21  4  offset of the first record
//      9  4  0                            25 60  "QYFIXED\0", version (2), definition signature (16)
//   field descriptors, 27 bytes each: type, name (16, upper case, blank padded), offset in the data,
//      length of one element, decimal places, array number (1-based, 0 none), 0
//   key descriptors, 19 bytes: components, flags (1 unique, 2 no case), name (16), 0; then per
//      component 6 bytes: field number (1-based), flags (1 descending), 0
//   array descriptors, 6 bytes: field number, dimensions (always 1), 0; then per dimension 4 bytes:
//      largest index, element length
//   records: status (0x10 deleted), 4 bytes 0, then the data
//
// Field type codes: 3 STRING and 4 CSTRING, as outside readers expect; 1 LONG, 2 REAL, 5 BYTE,
// 6 SHORT, 7 USHORT, 8 ULONG, 9 DECIMAL, 10 DATE, 11 TIME, 12 GROUP.
//
// Record numbers are physical slots. Deleted slots are never reused: File promises positions that
// only grow, and a reused slot would hand an old position text a different record. PACK drops
// them and renumbers; EMPTY starts again at 1.
//
// Keys live in memory, one ordered set of (key encoding, slot) per key, and are saved to the side
// file (the ".KEY" beside the file) at flush and close. The side file carries a checksum of the
// record area; when it is missing, damaged or does not match the records, open rebuilds every key
// from the records, so that a lost side file costs time, never the table. A rebuild that finds a
// unique key value twice opens with 46, and keeps saying so until a build().
//
// Transactions, and a PACK on its own, go through the undo journal (fixed_journal.h). A commit
// promises what a keyed commit does (WAL, synchronous NORMAL): it survives a crash of the program
// at any point; after a power cut the file holds a committed state, perhaps not the latest. Writes
// outside a transaction change one record and the count at a time, and open repairs the count.
//
// The keys of an open are its own: two opens that both write (deny none) do not see each other's
// keys, which the system never asks for.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "runtime/core/cp1252.h"
#include "runtime/file/driver.h"
#include "runtime/file/fixed_journal.h"
#include "runtime/file/posix_io.h"
#include "runtime/file/share.h"

namespace rt::detail {
namespace {

constexpr std::size_t kHeaderSize = 85;
constexpr std::size_t kFieldDescriptor = 27;
constexpr std::size_t kKeyDescriptor = 19;
constexpr std::size_t kKeyComponent = 6;
constexpr std::size_t kPictureDescriptor = 258;
constexpr std::size_t kArrayDescriptor = 6;
constexpr std::size_t kArrayDimension = 4;
constexpr std::size_t kRecordHeader = 5;
constexpr std::uint8_t kDeleted = 0x10;

constexpr std::size_t kAtAttributes = 2;
constexpr std::size_t kAtKeys = 4;
constexpr std::size_t kAtRecords = 5;
constexpr std::size_t kAtFields = 13;
constexpr std::size_t kAtPictures = 15;
constexpr std::size_t kAtArrays = 17;
constexpr std::size_t kAtRecordLength = 19;
constexpr std::size_t kAtDataOffset = 21;
constexpr std::size_t kAtMagic = 25;
constexpr std::size_t kAtVersion = 33;
constexpr std::size_t kAtSignature = 35;
constexpr std::size_t kSignatureSize = 16;

constexpr char kLead[2] = {'Q', 'F'};
constexpr char kMagic[8] = {'Q', 'Y', 'F', 'I', 'X', 'E', 'D', '\0'};
constexpr std::uint16_t kVersion = 1;

constexpr char kKeyMagic[8] = {'Q', 'Y', 'F', 'X', 'K', 'E', 'Y', 'S'};
constexpr std::uint16_t kKeyVersion = 1;

// Reads and rewrites go through blocks of whole records of about this size.
constexpr std::size_t kBlockBytes = 1 << 20;
// STREAM keeps at most this much unwritten before it writes anyway.
constexpr std::size_t kPendingLimit = 8 << 20;
constexpr std::size_t kImageLimit = 64 << 20;

void put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}
std::uint32_t get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t get32(const unsigned char* p) { return get16(p) | (get16(p + 2) << 16); }
std::uint32_t get16(const std::string& s, std::size_t at) {
    return get16(reinterpret_cast<const unsigned char*>(s.data() + at));
}
std::uint32_t get32(const std::string& s, std::size_t at) {
    return get32(reinterpret_cast<const unsigned char*>(s.data() + at));
}
void append16(std::string& s, std::uint32_t v) {
    s.append(2, '\0');
    put16(s, s.size() - 2, v);
}
void append32(std::string& s, std::uint32_t v) {
    s.append(4, '\0');
    put32(s, s.size() - 4, v);
}
void append64(std::string& s, std::uint64_t v) {
    append32(s, static_cast<std::uint32_t>(v));
    append32(s, static_cast<std::uint32_t>(v >> 32));
}
std::uint64_t get64(const std::string& s, std::size_t at) {
    return get32(s, at) | (static_cast<std::uint64_t>(get32(s, at + 4)) << 32);
}

// A slot's share of the record area's checksum. The checksum is the sum of all shares, so that one
// write changes it by the difference of two shares instead of a pass over the file.
std::uint64_t slotShare(std::int64_t slot, const char* bytes, std::size_t n) {
    std::uint64_t z = fnv64(bytes, n) ^ (static_cast<std::uint64_t>(slot) * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint8_t typeCode(FieldType t) {
    switch (t) {
        case FieldType::Long:
            return 1;
        case FieldType::Real:
            return 2;
        case FieldType::String:
            return 3;
        case FieldType::CString:
            return 4;
        case FieldType::Byte:
            return 5;
        case FieldType::Short:
            return 6;
        case FieldType::UShort:
            return 7;
        case FieldType::ULong:
            return 8;
        case FieldType::Decimal:
            return 9;
        case FieldType::Date:
            return 10;
        case FieldType::Time:
            return 11;
        case FieldType::Group:
            return 12;
    }
    return 0;
}

void putName(std::string& s, std::size_t at, std::string_view name) {
    for (std::size_t i = 0; i < 16; ++i) s[at + i] = i < name.size() ? cp1252::toUpper(name[i]) : ' ';
}

// What a definition looks like on disk: everything from the end of the header to the first record.
struct Layout {
    std::string descriptors;
    std::uint32_t fields = 0, keys = 0, arrays = 0;
    std::uint32_t recordLength = 0;
    std::uint32_t dataOffset = 0;
};

std::optional<Layout> layoutOf(const RecordDef& def, std::string& why) {
    constexpr std::size_t k16 = 0xFFFF;
    Layout l;
    if (!def.memos().empty()) {
        why = "the fixed-record format keeps no memos";
        return std::nullopt;
    }
    if (def.size() + kRecordHeader > k16 || def.fields().size() > k16 || def.keys().size() > 0xFF) {
        why = "the record definition is too large for the fixed-record format";
        return std::nullopt;
    }
    std::string fields, keys, arrays;
    for (std::size_t i = 0; i < def.fields().size(); ++i) {
        const FieldDef& f = def.fields()[i];
        if (f.offset > k16 || f.size > k16 || f.count > k16 || f.places < 0 || f.places > 0xFF) {
            why = "field " + f.name + " does not fit the fixed-record format";
            return std::nullopt;
        }
        std::string d(kFieldDescriptor, '\0');
        d[0] = static_cast<char>(typeCode(f.type));
        putName(d, 1, f.name);
        put16(d, 17, static_cast<std::uint32_t>(f.offset));
        put16(d, 19, static_cast<std::uint32_t>(f.size));
        put16(d, 21, static_cast<std::uint32_t>(f.places));
        if (f.count > 1) {
            put16(d, 23, ++l.arrays);
            std::string a(kArrayDescriptor + kArrayDimension, '\0');
            put16(a, 0, static_cast<std::uint32_t>(i + 1));
            put16(a, 2, 1);
            put16(a, kArrayDescriptor, static_cast<std::uint32_t>(f.count));
            put16(a, kArrayDescriptor + 2, static_cast<std::uint32_t>(f.size));
            arrays += a;
        }
        fields += d;
    }
    for (const KeyDef& k : def.keys()) {
        if (k.components.size() > 0xFF) {
            why = "key " + k.name + " has too many components";
            return std::nullopt;
        }
        std::string d(kKeyDescriptor, '\0');
        d[0] = static_cast<char>(k.components.size());
        d[1] = static_cast<char>((k.unique ? 1 : 0) | (k.noCase ? 2 : 0));
        putName(d, 2, k.name);
        for (const KeyComponent& c : k.components) {
            std::string e(kKeyComponent, '\0');
            put16(e, 0, static_cast<std::uint32_t>(c.field + 1));
            e[2] = static_cast<char>(c.descending ? 1 : 0);
            d += e;
        }
        keys += d;
    }
    l.fields = static_cast<std::uint32_t>(def.fields().size());
    l.keys = static_cast<std::uint32_t>(def.keys().size());
    l.recordLength = static_cast<std::uint32_t>(def.size() + kRecordHeader);
    l.descriptors = fields + keys + arrays;
    l.dataOffset = static_cast<std::uint32_t>(kHeaderSize + l.descriptors.size());
    return l;
}

std::string headerOf(const RecordDef& def, const Layout& l, std::uint32_t records) {
    std::string h(kHeaderSize, '\0');
    h[0] = kLead[0];
    h[1] = kLead[1];
    h[kAtKeys] = static_cast<char>(l.keys);
    put32(h, kAtRecords, records);
    put16(h, kAtFields, l.fields);
    put16(h, kAtPictures, 0);
    put16(h, kAtArrays, l.arrays);
    put16(h, kAtRecordLength, l.recordLength);
    put32(h, kAtDataOffset, l.dataOffset);
    std::memcpy(h.data() + kAtMagic, kMagic, sizeof kMagic);
    put16(h, kAtVersion, kVersion);
    const std::string sig = def.signature();
    std::memcpy(h.data() + kAtSignature, sig.data(), std::min(sig.size(), kSignatureSize));
    return h;
}

using Entry = std::pair<std::string, RecordPosition>;
using KeySet = std::set<Entry>;

// Undoes the transaction that a crash left in the file's journal: 0, or the runtime's code.
// `share` is held on the file.
int recoverJournal(const std::string& path, ShareLock& share, std::string& why) {
    struct stat st {};
    if (::stat(FixedJournal::pathOf(path).c_str(), &st) != 0) return 0;
    const Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) {
        const int e = errno;
        why = "an interrupted transaction of " + path + " cannot be undone: " + std::strerror(e);
        return openErrorCode(path, e);
    }
    // The transaction is still running in another open.
    if (!share.beginTransaction()) return 0;
    const bool undone = FixedJournal::undo(fd.get(), path);
    const int e = errno;
    share.endTransaction();
    if (!undone) {
        why = "cannot undo an interrupted transaction of " + path + ": " + std::strerror(e);
        return err::kDriverError;
    }
    return 0;
}

class FixedDriver final : public FileDriver {
  public:
    ~FixedDriver() override { close(); }

    int open(const OpenParams& params) override;
    int create(const OpenParams& params) override;
    void close() override;

    int seekKey(std::size_t key, const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos,
                std::string& keyOut) override;
    int seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) override;
    int read(RecordPosition pos, void* buffer) override;
    int insert(const void* buffer, bool updateKeys, RecordPosition& pos) override;
    int update(RecordPosition pos, const void* buffer) override;
    int remove(RecordPosition pos) override;
    int count(long& records) override;
    int build(int key) override;
    int pack() override;
    int empty() override;
    int stream() override;
    int flush() override;
    int writeOut() override;
    int begin() override;
    int commit() override;
    int rollback() override;

    bool changed() const override {
        return tx_ && writable_ && (journal_.active() || !pending_.empty() || countDirty_);
    }
    int commitKept() override;
    int takeBack() override { return rollback(); }
    bool settle() override;
    std::string errorText() const override { return error_; }

  private:
    struct KeyChange {
        std::size_t key;
        Entry entry;
        bool added;
    };
    // What rollback() puts back besides the file's bytes, which the journal holds.
    struct Transaction {
        std::string header;
        std::uint64_t size = 0;
        RecordPosition slots = 0;
        std::vector<bool> live;
        long liveCount = 0;
        std::uint64_t checksum = 0;
        bool sideDirty = false;
        bool duplicates = false;
        unsigned sideWrites = 0;
        std::set<RecordPosition> kept;  // slots whose bytes at begin() are in the journal
        std::uint64_t keptFrom = 0;     // every byte from here to the end at begin() is
        std::vector<KeyChange> undo;
        std::optional<std::vector<KeySet>> keys;  // all keys, once an operation replaced them
    };
    using BlockFn = std::function<int(RecordPosition first, std::size_t n, const char* block)>;

    int fail(int code, std::string text) {
        error_ = std::move(text);
        return code;
    }
    int ioFailure(const char* what) {
        // A side file's name (journal, new file) can be too long where the table's is not.
        const int code = errno == ENAMETOOLONG ? err::kInvalidName : err::kDriverError;
        return fail(code, std::string(what) + ": " + std::strerror(errno));
    }
    bool isOpen() const { return fd_.get() >= 0; }
    int checkWritable() {
        if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
        if (!writable_) return fail(err::kAccessDenied, "the file is open for reading only");
        return 0;
    }

    std::uint64_t slotOffset(RecordPosition slot) const {
        return dataOffset_ + static_cast<std::uint64_t>(slot - 1) * recordLength_;
    }
    bool isLive(RecordPosition slot) const {
        return slot >= 1 && slot <= slots_ && live_[static_cast<std::size_t>(slot - 1)];
    }

    int forEachBlock(RecordPosition first, RecordPosition last, const BlockFn& fn);
    int checkHeader(const std::string& h, off_t size);
    int scan();
    int buildKeys(std::size_t from, std::size_t to, bool& duplicate);
    bool loadSideFile();
    int saveSideFile();
    int readSlot(RecordPosition slot, std::string& out);
    int writeSlot(RecordPosition slot, const std::string& bytes, const std::string* old);
    int writePending();
    int writeHeader();
    int storeCount();
    int writeBack();
    int writeRecords();
    int startJournal();
    int keepSlot(RecordPosition slot);
    int keepArea(RecordPosition from);
    int protect();
    int packRecords();
    void preserveKeys();
    void keyAdd(std::size_t key, Entry e);
    void keyErase(std::size_t key, const Entry& e);
    bool duplicateIn(const void* record, RecordPosition self) const;
    int deliver(RecordPosition slot, void* buffer);
    void reset();

    const RecordDef* def_ = nullptr;
    Layout layout_;
    std::string path_, keyPath_;
    Fd fd_;
    bool writable_ = false;
    // No other open can read the keys until this one closes: the side file waits for the close
    // (a crash before it leaves one that no longer matches, and the keys are rebuilt).
    bool alone_ = false;
    // An open alone keeps the records' bytes in memory as it writes them (up to kImageLimit),
    // so that its reads cost no system call; a rollback, pack or failure lets go of them.
    std::string image_;
    bool imaged_ = false;
    std::vector<std::string> oldKeys_, newKeys_;  // scratch for the encodings of one put
    void dropImage() {
        imaged_ = false;
        image_.clear();
        image_.shrink_to_fit();
    }
    ShareLock share_;
    std::string header_;  // as it stands in the file, or will at the next header write
    std::size_t recordLength_ = 0;
    std::uint64_t dataOffset_ = 0;
    RecordPosition slots_ = 0;  // whole slots, written or pending
    std::vector<bool> live_;
    long liveCount_ = 0;
    std::uint64_t checksum_ = 0;  // of the slots as they stand (see slotShare)
    std::vector<KeySet> keys_;
    bool sideDirty_ = false;   // keys or records differ from what the side file says
    bool countDirty_ = false;  // the header's record count lags (streaming, transaction)
    bool duplicates_ = false;  // keys rebuilt at open hold a unique value twice; no build() since
    unsigned sideWrites_ = 0;
    bool streaming_ = false;
    // Streamed writes, and every write of a transaction until its journal protects it.
    std::map<RecordPosition, std::string> pending_;
    std::size_t pendingBytes_ = 0;
    std::optional<Transaction> tx_;
    FixedJournal journal_;
    std::string error_;
    bool kept_ = false;  // committed, with the journal kept until settle()
};

void FixedDriver::reset() {
    fd_.reset();
    share_.release();
    journal_.drop();
    header_.clear();
    slots_ = 0;
    live_.clear();
    liveCount_ = 0;
    checksum_ = 0;
    keys_.clear();
    sideDirty_ = countDirty_ = streaming_ = duplicates_ = alone_ = false;
    dropImage();
    pending_.clear();
    pendingBytes_ = 0;
    tx_.reset();
}

// The new file is built beside the old one and renamed into place: a crash leaves the old file
// or the new one, never a file without its descriptors.
int FixedDriver::create(const OpenParams& params) {
    close();
    error_.clear();
    if (!params.def) return fail(err::kDriverError, "no record definition");
    std::string why;
    const auto layout = layoutOf(*params.def, why);
    if (!layout) return fail(err::kDriverError, why);

    const std::string& path = params.path;
    const std::string temp = path + "-new";
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return fail(err::kDriverError, path + " is not a regular file");
    // Replacing a file that another open uses would pull the records from under it.
    ShareLock old, fresh;
    if (exists) {
        if (int rc = old.acquire(path, access::kReadWriteDenyAll)) return fail(rc, "the file is in use");
        // The old file's journal would not fit the new file.
        if (int rc = recoverJournal(path, old, why)) return fail(rc, why);
    } else if (!changeRemove(FixedJournal::pathOf(path))) {
        return ioFailure("cannot remove the journal of a file that is gone");
    }
    const Fd fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        const int e = errno;
        return fail(openErrorCode(temp, e), "cannot create " + path + ": " + std::strerror(e));
    }
    if (int rc = fresh.acquire(temp, access::kReadWriteDenyAll))
        return fail(rc, "another open is creating the file");
    const std::string bytes = headerOf(*params.def, *layout, 0) + layout->descriptors;
    if (!changeSize(fd.get(), 0) || !changeAt(fd.get(), bytes.data(), bytes.size(), 0) ||
        !changeSync(fd.get()) || !changeName(temp, path) || !changeSyncDirectory(path)) {
        return ioFailure("cannot write the new file");
    }
    // The side file of the table this one replaces must not outlive it.
    const auto sides = sideFiles(DriverKind::Fixed, path);
    if (!sides.empty() && !changeRemove(sides.front())) return ioFailure("cannot remove the old key file");
    return 0;
}

int FixedDriver::open(const OpenParams& params) {
    close();
    error_.clear();
    if (!params.def) return fail(err::kDriverError, "no record definition");
    def_ = params.def;
    path_ = params.path;
    std::string why;
    const auto layout = layoutOf(*def_, why);
    if (!layout) return fail(err::kDriverError, why);
    layout_ = *layout;

    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        const int e = errno;
        return fail(openErrorCode(path_, e), "cannot reach " + path_ + ": " + std::strerror(e));
    }
    // A pipe or device would make a read wait forever.
    if (!S_ISREG(st.st_mode)) return fail(err::kDriverError, path_ + " is not a regular file");

    writable_ = access::writes(params.access);
    alone_ = access::denies(params.access) == access::Denied::Everything;
    for (int attempt = 0;; ++attempt) {
        if (int rc = share_.acquire(path_, params.access))
            return fail(rc, "the file is in use by another open");
        if (int rc = openRegularFile(path_, writable_, fd_, why)) {
            reset();
            return fail(rc, "cannot open the file: " + why);
        }
        // A create renamed a new file into place between the two opens.
        if (share_.covers(fd_.get())) break;
        reset();
        if (attempt == 3) return fail(err::kAccessDenied, "the file is being replaced");
    }
    int rc = recoverJournal(path_, share_, why);
    if (rc != 0) error_ = why;
    if (rc == 0 && ::fstat(fd_.get(), &st) != 0) rc = ioFailure("cannot read the file's size");
    if (rc == 0) {
        header_.assign(kHeaderSize, '\0');
        const long got = st.st_size >= static_cast<off_t>(kHeaderSize)
                             ? readAt(fd_.get(), header_.data(), kHeaderSize, 0)
                             : static_cast<long>(st.st_size);
        rc = got < 0 ? ioFailure("cannot read the header") : checkHeader(header_, st.st_size);
        // Every header value but the layout is checked by now, so its count can be trusted.
        if (rc == err::kLayoutDiffers && params.countOnly) {
            error_.clear();
            liveCount_ = get32(header_, kAtRecords);
            return 0;
        }
    }
    if (rc == 0) {
        recordLength_ = layout_.recordLength;
        dataOffset_ = layout_.dataOffset;
        slots_ = (st.st_size - static_cast<off_t>(dataOffset_)) / static_cast<off_t>(recordLength_);
        keys_.assign(def_->keys().size(), {});
        const auto sides = sideFiles(DriverKind::Fixed, path_);
        keyPath_ = sides.empty() ? std::string() : sides.front();
        rc = scan();
    }
    bool duplicate = false;
    if (rc == 0 && !loadSideFile()) {
        keys_.assign(def_->keys().size(), {});
        rc = buildKeys(0, keys_.size(), duplicate);
    }
    if (rc != 0) {
        const std::string text = error_;
        reset();
        error_ = text;
        return rc;
    }
    // The stored count follows the records: a crash between a record and its count is repaired here.
    if (get32(header_, kAtRecords) != static_cast<std::uint32_t>(liveCount_)) {
        put32(header_, kAtRecords, static_cast<std::uint32_t>(liveCount_));
        countDirty_ = true;
    }
    // The file stays open and readable, so that build() can settle it.
    if (duplicate) {
        duplicates_ = true;
        return fail(err::kKeysDamaged, path_ + ": a unique key holds a value twice, build the keys");
    }
    return 0;
}

int FixedDriver::checkHeader(const std::string& h, off_t size) {
    if (size < static_cast<off_t>(kHeaderSize))
        return fail(err::kDriverError, "the file is shorter than its header");
    if (h[0] != kLead[0] || h[1] != kLead[1] ||
        std::memcmp(h.data() + kAtMagic, kMagic, sizeof kMagic) != 0) {
        return fail(err::kDriverError, "not a fixed-record file of this system");
    }
    if (get16(h, kAtVersion) != kVersion)
        return fail(err::kDriverError, "fixed-record file of another version");
    if (h[kAtAttributes] != 0)
        return fail(err::kDriverError, "the file has attributes this driver does not handle");

    const auto* p = reinterpret_cast<const unsigned char*>(h.data());
    const std::uint64_t keys = p[kAtKeys];
    const std::uint64_t records = get32(p + kAtRecords);
    const std::uint64_t fields = get16(p + kAtFields);
    const std::uint64_t pictures = get16(p + kAtPictures);
    const std::uint64_t arrays = get16(p + kAtArrays);
    const std::uint64_t length = get16(p + kAtRecordLength);
    const std::uint64_t offset = get32(p + kAtDataOffset);
    const auto fileSize = static_cast<std::uint64_t>(size);
    const std::uint64_t least = kHeaderSize + fields * kFieldDescriptor + keys * kKeyDescriptor +
                                pictures * kPictureDescriptor + arrays * kArrayDescriptor;
    if (length < kRecordHeader + 1)
        return fail(err::kDriverError, "the header gives an impossible record length");
    if (least > offset) return fail(err::kDriverError, "the descriptors run past the first record");
    if (offset > fileSize) return fail(err::kDriverError, "the first record lies beyond the end of the file");
    // A torn last record is ignored, so the count may name one more record than the file holds whole.
    const std::uint64_t whole = (fileSize - offset) / length;
    const bool torn = (fileSize - offset) % length != 0;
    if (records > whole + (torn ? 1 : 0))
        return fail(err::kDriverError, "the header counts more records than the file holds");

    if (std::string_view(h.data() + kAtSignature, kSignatureSize) != def_->signature()) {
        return fail(err::kLayoutDiffers, "the file was written with another record layout");
    }
    if (keys != layout_.keys || fields != layout_.fields || pictures != 0 || arrays != layout_.arrays ||
        length != layout_.recordLength || offset != layout_.dataOffset) {
        return fail(err::kDriverError, "the header does not agree with its own layout signature");
    }
    std::string stored(layout_.descriptors.size(), '\0');
    if (readAt(fd_.get(), stored.data(), stored.size(), kHeaderSize) != static_cast<long>(stored.size()) ||
        stored != layout_.descriptors) {
        return fail(err::kDriverError, "the field or key descriptors are damaged");
    }
    return 0;
}

// Slots first to last, read in blocks of whole records.
int FixedDriver::forEachBlock(RecordPosition first, RecordPosition last, const BlockFn& fn) {
    const auto perBlock = static_cast<RecordPosition>(std::max<std::size_t>(1, kBlockBytes / recordLength_));
    std::string block;
    for (; first <= last; first += perBlock) {
        const auto n = static_cast<std::size_t>(std::min(perBlock, last - first + 1));
        block.resize(n * recordLength_);
        if (readAt(fd_.get(), block.data(), block.size(), slotOffset(first)) !=
            static_cast<long>(block.size())) {
            return ioFailure("cannot read the records");
        }
        if (int rc = fn(first, n, block.data())) return rc;
    }
    return 0;
}

// Which slots live, and the checksum.
int FixedDriver::scan() {
    live_.assign(static_cast<std::size_t>(slots_), false);
    liveCount_ = 0;
    checksum_ = 0;
    dropImage();
    imaged_ = alone_ && static_cast<std::uint64_t>(slots_) * recordLength_ <= kImageLimit;
    return forEachBlock(1, slots_, [&](RecordPosition first, std::size_t n, const char* block) {
        if (imaged_) image_.append(block, n * recordLength_);
        for (std::size_t i = 0; i < n; ++i) {
            const char* rec = block + i * recordLength_;
            const RecordPosition slot = first + static_cast<RecordPosition>(i);
            checksum_ += slotShare(slot, rec, recordLength_);
            if (static_cast<std::uint8_t>(rec[0]) & kDeleted) continue;
            live_[static_cast<std::size_t>(slot - 1)] = true;
            ++liveCount_;
        }
        return 0;
    });
}

// Keys from..to-1 from the live records; `duplicate` says whether a unique one holds a value twice.
int FixedDriver::buildKeys(std::size_t from, std::size_t to, bool& duplicate) {
    std::vector<KeySet> built(to - from);
    duplicate = false;
    const int rc = forEachBlock(1, slots_, [&](RecordPosition first, std::size_t n, const char* block) {
        for (std::size_t i = 0; i < n; ++i) {
            const RecordPosition slot = first + static_cast<RecordPosition>(i);
            if (!isLive(slot)) continue;
            const char* data = block + i * recordLength_ + kRecordHeader;
            for (std::size_t k = from; k < to; ++k) {
                KeySet& set = built[k - from];
                auto it = set.emplace_hint(set.end(), def_->encodeKey(k, data), slot);
                // Slots come in order, so a duplicate value sits right before its newest entry.
                if (def_->keys()[k].unique && it != set.begin() && std::prev(it)->first == it->first)
                    duplicate = true;
            }
        }
        return 0;
    });
    if (rc != 0) return rc;
    for (std::size_t k = from; k < to; ++k) keys_[k] = std::move(built[k - from]);
    sideDirty_ = true;
    return 0;
}

// Side file: "QYFXKEYS", version (2), key count (2), signature (16), slots (4), record checksum (8);
// per key: encoding length (2), entries (4), then per entry its encoding and slot (4); at the end
// a checksum (8) of everything before it.
bool FixedDriver::loadSideFile() {
    if (keyPath_.empty()) return false;
    const Fd fd(::open(keyPath_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    std::vector<std::size_t> lengths;
    const std::string zero(def_->size(), '\0');
    std::uint64_t most = 8 + 2 + 2 + kSignatureSize + 4 + 8 + 8;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        lengths.push_back(def_->encodeKey(k, zero.data()).size());
        most += 6 + static_cast<std::uint64_t>(liveCount_) * (lengths.back() + 4);
    }
    std::string s;
    bool ok =
        ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= most;
    if (ok) {
        s.resize(static_cast<std::size_t>(st.st_size));
        ok = readAt(fd.get(), s.data(), s.size(), 0) == static_cast<long>(s.size());
    }
    const std::size_t fixed = 8 + 2 + 2 + kSignatureSize + 4 + 8;
    if (!ok || s.size() < fixed + 8) return false;
    const std::size_t body = s.size() - 8;
    if (fnv64(s.data(), body) != get64(s, body)) return false;
    if (std::memcmp(s.data(), kKeyMagic, sizeof kKeyMagic) != 0 || get16(s, 8) != kKeyVersion ||
        get16(s, 10) != keys_.size() || s.compare(12, kSignatureSize, def_->signature()) != 0 ||
        get32(s, 28) != static_cast<std::uint64_t>(slots_) || get64(s, 32) != checksum_) {
        return false;
    }
    std::size_t at = fixed;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        if (body - at < 6 || get16(s, at) != lengths[k]) return false;
        const std::uint64_t n = get32(s, at + 2);
        at += 6;
        const std::size_t width = lengths[k] + 4;
        if (n > static_cast<std::uint64_t>(liveCount_) || n * width > body - at) return false;
        KeySet& set = keys_[k];
        for (std::uint64_t i = 0; i < n; ++i, at += width) {
            Entry e(s.substr(at, lengths[k]), get32(s, at + lengths[k]));
            if (!isLive(e.second) || (!set.empty() && !(*set.rbegin() < e))) return false;
            set.emplace_hint(set.end(), std::move(e));
        }
    }
    return at == body;
}

int FixedDriver::saveSideFile() {
    if (keyPath_.empty()) return 0;
    // Without a side file the next open rebuilds the keys, and tells of the duplicates again.
    if (duplicates_) {
        if (!changeRemove(keyPath_)) return ioFailure("cannot remove the key file");
        sideDirty_ = false;
        return 0;
    }
    std::string s(kKeyMagic, sizeof kKeyMagic);
    append16(s, kKeyVersion);
    append16(s, static_cast<std::uint32_t>(keys_.size()));
    const std::string sig = def_->signature();
    s.append(sig.substr(0, kSignatureSize));
    s.resize(12 + kSignatureSize, '\0');
    append32(s, static_cast<std::uint32_t>(slots_));
    append64(s, checksum_);
    const std::string zero(def_->size(), '\0');
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        append16(s, static_cast<std::uint32_t>(def_->encodeKey(k, zero.data()).size()));
        append32(s, static_cast<std::uint32_t>(keys_[k].size()));
        for (const Entry& e : keys_[k]) {
            s += e.first;
            append32(s, static_cast<std::uint32_t>(e.second));
        }
    }
    append64(s, fnv64(s.data(), s.size()));
    // Written in place: a write torn by a crash fails its checksum and the keys are rebuilt.
    const Fd fd(::open(keyPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0 || !changeAt(fd.get(), s.data(), s.size(), 0))
        return ioFailure("cannot write the key file");
    sideDirty_ = false;
    ++sideWrites_;
    return 0;
}

void FixedDriver::close() {
    if (!isOpen()) {
        reset();
        return;
    }
    if (tx_) rollback();
    if (writable_) writeBack();
    reset();
}

// Everything that waits for a flush or close: streamed records, the record count, the side file.
int FixedDriver::writeBack() {
    int rc = writeRecords();
    if (rc == 0 && sideDirty_) rc = saveSideFile();
    return rc;
}

// What outside readers of the file see: the records and their count.
int FixedDriver::writeRecords() {
    int rc = writePending();
    if (rc == 0 && countDirty_) rc = writeHeader();
    return rc;
}

int FixedDriver::readSlot(RecordPosition slot, std::string& out) {
    if (auto it = pending_.find(slot); it != pending_.end()) {
        out = it->second;
        return 0;
    }
    const auto at = static_cast<std::size_t>(slot - 1) * recordLength_;
    if (imaged_ && at + recordLength_ <= image_.size()) {
        out.assign(image_, at, recordLength_);
        return 0;
    }
    out.resize(recordLength_);
    if (readAt(fd_.get(), out.data(), out.size(), slotOffset(slot)) != static_cast<long>(out.size())) {
        return ioFailure("cannot read a record");
    }
    return 0;
}

// `old` is the slot's present bytes, nullptr for a new slot.
int FixedDriver::writeSlot(RecordPosition slot, const std::string& bytes, const std::string* old) {
    if (imaged_) {
        const auto at = static_cast<std::size_t>(slot - 1) * recordLength_;
        if (at + recordLength_ <= image_.size()) {
            image_.replace(at, recordLength_, bytes);
        } else if (at == image_.size() && image_.size() + recordLength_ <= kImageLimit) {
            image_ += bytes;
        } else {
            dropImage();
        }
    }
    if (old) checksum_ -= slotShare(slot, old->data(), old->size());
    checksum_ += slotShare(slot, bytes.data(), bytes.size());
    sideDirty_ = true;
    if (streaming_ || tx_) {
        auto [it, added] = pending_.insert_or_assign(slot, bytes);
        if (added) pendingBytes_ += bytes.size();
        return pendingBytes_ > kPendingLimit ? writePending() : 0;
    }
    return changeAt(fd_.get(), bytes.data(), bytes.size(), slotOffset(slot))
               ? 0
               : ioFailure("cannot write a record");
}

int FixedDriver::writePending() {
    if (pending_.empty()) return 0;
    if (tx_) {
        for (const auto& entry : pending_) {
            if (int rc = keepSlot(entry.first)) return rc;
        }
        if (int rc = protect()) return rc;
    }
    // Neighbouring slots go out in one write: streamed appends become a few large writes.
    std::string run;
    RecordPosition runStart = 0, runNext = 0;
    auto emit = [&] {
        return run.empty() || changeAt(fd_.get(), run.data(), run.size(), slotOffset(runStart));
    };
    for (auto& [slot, bytes] : pending_) {
        if (slot != runNext || run.size() >= kBlockBytes) {
            if (!emit()) return ioFailure("cannot write the records");
            run.clear();
            runStart = slot;
        }
        run += bytes;
        runNext = slot + 1;
    }
    if (!emit()) return ioFailure("cannot write the records");
    pending_.clear();
    pendingBytes_ = 0;
    return 0;
}

int FixedDriver::writeHeader() {
    if (tx_) {
        if (int rc = protect()) return rc;
    }
    if (!changeAt(fd_.get(), header_.data(), header_.size(), 0)) return ioFailure("cannot write the header");
    countDirty_ = false;
    return 0;
}

// Outside readers take the count from the header, so it follows every add and delete at once,
// except while streaming, where the flush brings it, and in a transaction, where the commit does.
int FixedDriver::storeCount() {
    put32(header_, kAtRecords, static_cast<std::uint32_t>(liveCount_));
    if (streaming_ || tx_) {
        countDirty_ = true;
        return 0;
    }
    return writeHeader();
}

int FixedDriver::startJournal() {
    if (journal_.active()) return 0;
    if (!journal_.start(path_, tx_->size) || !journal_.add(0, tx_->header.data(), tx_->header.size()))
        return ioFailure("cannot write the journal");
    return 0;
}

// A slot's bytes at begin(), into the journal before the transaction first writes the slot.
int FixedDriver::keepSlot(RecordPosition slot) {
    Transaction& t = *tx_;
    const std::uint64_t at = slotOffset(slot);
    if (at >= t.keptFrom || t.kept.count(slot)) return 0;
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(recordLength_, t.size - at)), '\0');
    if (readAt(fd_.get(), bytes.data(), bytes.size(), at) != static_cast<long>(bytes.size()))
        return ioFailure("cannot keep a record for a rollback");
    if (int rc = startJournal()) return rc;
    if (!journal_.add(at, bytes.data(), bytes.size())) return ioFailure("cannot write the journal");
    t.kept.insert(slot);
    return 0;
}

// Every byte from slot `from` to the end at begin(), into the journal before an operation rewrites
// them. Bytes already kept are older than these and win at the undo.
int FixedDriver::keepArea(RecordPosition from) {
    Transaction& t = *tx_;
    const std::uint64_t start = slotOffset(from);
    if (start >= t.keptFrom) return 0;
    if (int rc = startJournal()) return rc;
    std::string chunk;
    for (std::uint64_t at = start; at < t.keptFrom; at += chunk.size()) {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, t.keptFrom - at)));
        if (readAt(fd_.get(), chunk.data(), chunk.size(), at) != static_cast<long>(chunk.size()) ||
            !journal_.add(at, chunk.data(), chunk.size())) {
            return ioFailure("cannot keep the records for a rollback");
        }
    }
    t.keptFrom = start;
    return 0;
}

// Before any write in place inside a transaction: what it overwrites is in the journal, durably.
int FixedDriver::protect() {
    if (int rc = startJournal()) return rc;
    return journal_.sync() ? 0 : ioFailure("cannot make the journal durable");
}

void FixedDriver::preserveKeys() {
    if (tx_ && !tx_->keys) tx_->keys = keys_;
}

void FixedDriver::keyAdd(std::size_t key, Entry e) {
    const bool logged = tx_ && !tx_->keys;
    auto [it, added] = keys_[key].insert(std::move(e));
    if (added && logged) tx_->undo.push_back({key, *it, true});
}

void FixedDriver::keyErase(std::size_t key, const Entry& e) {
    if (keys_[key].erase(e) && tx_ && !tx_->keys) tx_->undo.push_back({key, e, false});
}

// True when a unique key already holds the record's value for a record other than `self`.
bool FixedDriver::duplicateIn(const void* record, RecordPosition self) const {
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        if (!def_->keys()[k].unique) continue;
        const std::string enc = def_->encodeKey(k, record);
        for (auto it = keys_[k].lower_bound({enc, 0}); it != keys_[k].end() && it->first == enc; ++it) {
            if (it->second != self) return true;
        }
    }
    return false;
}

int FixedDriver::deliver(RecordPosition slot, void* buffer) {
    std::string bytes;
    if (int rc = readSlot(slot, bytes)) return rc;
    std::memcpy(buffer, bytes.data() + kRecordHeader, def_->size());
    return 0;
}

int FixedDriver::seekKey(std::size_t key, const SeekBound* bound, bool forward, void* buffer,
                         RecordPosition& pos, std::string& keyOut) {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    if (key >= keys_.size()) return fail(err::kDriverError, "no such key");
    const KeySet& set = keys_[key];
    if (bound && bound->key.empty() && bound->position == 0 && !bound->inclusive) bound = nullptr;
    const Entry at = bound ? Entry(bound->key, bound->position) : Entry();
    if (forward) {
        auto it = !bound ? set.begin() : bound->inclusive ? set.lower_bound(at) : set.upper_bound(at);
        while (it != set.end() && !isLive(it->second)) ++it;
        if (it == set.end()) return err::kNotAvailable;
        pos = it->second;
        keyOut = it->first;
    } else {
        auto it = !bound ? set.end() : bound->inclusive ? set.upper_bound(at) : set.lower_bound(at);
        do {
            if (it == set.begin()) return err::kNotAvailable;
            --it;
        } while (!isLive(it->second));
        pos = it->second;
        keyOut = it->first;
    }
    return deliver(pos, buffer);
}

int FixedDriver::seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    // Bounds are clamped to the slots first, so that no bound value can overflow the step past it.
    RecordPosition slot;
    if (forward) {
        slot = !bound ? 1 : std::clamp<RecordPosition>(bound->position, 0, slots_ + 1);
        if (bound && !bound->inclusive) ++slot;
        for (slot = std::max<RecordPosition>(slot, 1); slot <= slots_ && !isLive(slot);) ++slot;
        if (slot > slots_) return err::kNotAvailable;
    } else {
        slot = !bound ? slots_ : std::clamp<RecordPosition>(bound->position, 0, slots_ + 1);
        if (bound && !bound->inclusive) --slot;
        for (slot = std::min(slot, slots_); slot >= 1 && !isLive(slot);) --slot;
        if (slot < 1) return err::kNotAvailable;
    }
    pos = slot;
    return deliver(slot, buffer);
}

int FixedDriver::read(RecordPosition pos, void* buffer) {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    if (!isLive(pos)) return err::kNotFound;
    return deliver(pos, buffer);
}

int FixedDriver::insert(const void* buffer, bool updateKeys, RecordPosition& pos) {
    if (int rc = checkWritable()) return rc;
    if (static_cast<std::uint64_t>(slots_) >= 0xFFFFFFFFull)
        return fail(err::kDriverError, "the file is full");
    if (updateKeys && duplicateIn(buffer, 0)) return err::kDuplicateKey;
    std::string bytes(kRecordHeader, '\0');
    bytes.append(static_cast<const char*>(buffer), def_->size());
    const RecordPosition slot = slots_ + 1;
    if (int rc = writeSlot(slot, bytes, nullptr)) return rc;
    slots_ = slot;
    live_.push_back(true);
    ++liveCount_;
    if (updateKeys) {
        for (std::size_t k = 0; k < keys_.size(); ++k) keyAdd(k, {def_->encodeKey(k, buffer), slot});
    }
    pos = slot;
    return storeCount();
}

int FixedDriver::update(RecordPosition pos, const void* buffer) {
    if (int rc = checkWritable()) return rc;
    if (!isLive(pos)) return err::kNotFound;
    std::string old;
    if (int rc = readSlot(pos, old)) return rc;
    // Only a key whose value changes can clash or move: a count put back leaves the others be.
    const std::size_t n = keys_.size();
    oldKeys_.resize(n);
    newKeys_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        def_->encodeKey(k, old.data() + kRecordHeader, oldKeys_[k]);
        def_->encodeKey(k, buffer, newKeys_[k]);
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!def_->keys()[k].unique || newKeys_[k] == oldKeys_[k]) continue;
        const std::string& enc = newKeys_[k];
        for (auto it = keys_[k].lower_bound({enc, 0}); it != keys_[k].end() && it->first == enc; ++it) {
            if (it->second != pos) return err::kDuplicateKey;
        }
    }
    std::string bytes = old;
    std::memcpy(bytes.data() + kRecordHeader, buffer, def_->size());
    if (int rc = writeSlot(pos, bytes, &old)) return rc;
    for (std::size_t k = 0; k < n; ++k) {
        if (newKeys_[k] == oldKeys_[k]) continue;
        keyErase(k, {oldKeys_[k], pos});
        keyAdd(k, {newKeys_[k], pos});
    }
    return 0;
}

int FixedDriver::remove(RecordPosition pos) {
    if (int rc = checkWritable()) return rc;
    if (!isLive(pos)) return err::kNotFound;
    std::string old;
    if (int rc = readSlot(pos, old)) return rc;
    std::string bytes = old;
    bytes[0] = static_cast<char>(static_cast<std::uint8_t>(bytes[0]) | kDeleted);
    if (int rc = writeSlot(pos, bytes, &old)) return rc;
    live_[static_cast<std::size_t>(pos - 1)] = false;
    --liveCount_;
    for (std::size_t k = 0; k < keys_.size(); ++k)
        keyErase(k, {def_->encodeKey(k, old.data() + kRecordHeader), pos});
    return storeCount();
}

int FixedDriver::count(long& records) {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    records = liveCount_;
    return 0;
}

int FixedDriver::build(int key) {
    if (int rc = checkWritable()) return rc;
    if (key >= static_cast<int>(keys_.size()) || key < -1) return fail(err::kDriverError, "no such key");
    if (int rc = writePending()) return rc;
    preserveKeys();
    const std::size_t from = key < 0 ? 0 : static_cast<std::size_t>(key);
    const std::size_t to = key < 0 ? keys_.size() : from + 1;
    bool duplicate = false;
    if (int rc = buildKeys(from, to, duplicate)) return rc;
    if (key < 0) duplicates_ = false;
    // The table stays readable with the duplicates in their key; only the caller learns of them.
    return duplicate ? fail(err::kDuplicateKey, "a unique key holds a value twice") : 0;
}

int FixedDriver::pack() {
    if (int rc = checkWritable()) return rc;
    if (tx_) return packRecords();
    // A pack is a transaction of its own: a crash in the middle leaves the records as they were.
    if (int rc = begin()) return rc;
    if (int rc = packRecords()) {
        const std::string text = error_;
        rollback();
        return fail(rc, text);
    }
    return commit();
}

int FixedDriver::packRecords() {
    dropImage();
    if (int rc = writePending()) return rc;
    preserveKeys();
    // Records move only towards the start, into bytes already read, so one pass in place will do.
    // Those before the first deleted slot stay where they are.
    RecordPosition firstDeleted = 1;
    while (firstDeleted <= slots_ && isLive(firstDeleted)) ++firstDeleted;
    if (int rc = keepArea(firstDeleted)) return rc;
    if (int rc = protect()) return rc;
    std::vector<RecordPosition> moved(static_cast<std::size_t>(slots_) + 1, 0);
    std::string out;
    RecordPosition next = 1;
    std::uint64_t checksum = 0;
    const int rc = forEachBlock(1, slots_, [&](RecordPosition first, std::size_t n, const char* block) {
        out.clear();
        const RecordPosition outStart = next;
        for (std::size_t i = 0; i < n; ++i) {
            const RecordPosition slot = first + static_cast<RecordPosition>(i);
            if (!isLive(slot)) continue;
            const char* rec = block + i * recordLength_;
            checksum += slotShare(next, rec, recordLength_);
            out.append(rec, recordLength_);
            moved[static_cast<std::size_t>(slot)] = next++;
        }
        const bool same = outStart == first && out.size() == n * recordLength_;
        if (!out.empty() && !same && !changeAt(fd_.get(), out.data(), out.size(), slotOffset(outStart)))
            return ioFailure("cannot write the records");
        return 0;
    });
    if (rc != 0) return rc;
    if (!changeSize(fd_.get(), slotOffset(next))) return ioFailure("cannot shorten the file");
    for (KeySet& set : keys_) {
        KeySet renumbered;
        for (const Entry& e : set) renumbered.emplace(e.first, moved[static_cast<std::size_t>(e.second)]);
        set = std::move(renumbered);
    }
    slots_ = next - 1;
    live_.assign(static_cast<std::size_t>(slots_), true);
    checksum_ = checksum;
    sideDirty_ = true;
    return writeHeader();
}

int FixedDriver::empty() {
    if (int rc = checkWritable()) return rc;
    dropImage();
    imaged_ = alone_;  // nothing left to keep
    pending_.clear();
    pendingBytes_ = 0;
    if (tx_) {
        if (int rc = keepArea(1)) return rc;
    }
    preserveKeys();
    liveCount_ = 0;
    put32(header_, kAtRecords, 0);
    // The count goes first: outside a transaction, a crash before the cut leaves the records
    // counted at none, and the next open counts them again.
    if (int rc = writeHeader()) return rc;
    if (!changeSize(fd_.get(), dataOffset_)) return ioFailure("cannot empty the file");
    slots_ = 0;
    live_.clear();
    checksum_ = 0;
    for (KeySet& set : keys_) set.clear();
    sideDirty_ = true;
    return 0;
}

int FixedDriver::stream() {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    streaming_ = true;
    return 0;
}

int FixedDriver::flush() {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    streaming_ = false;
    if (!writable_) return 0;
    if (int rc = alone_ ? writeRecords() : writeBack()) return rc;
    return changeSync(fd_.get()) ? 0 : ioFailure("cannot make the file durable");
}

int FixedDriver::writeOut() {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    if (!writable_ || tx_) return 0;
    return writeRecords();
}

int FixedDriver::begin() {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    if (tx_) return fail(err::kTransactionActive, "a transaction is already active");
    struct stat st {};
    if (writable_) {
        if (int rc = writePending()) return rc;
        if (countDirty_) {
            if (int rc = writeHeader()) return rc;
        }
    }
    if (::fstat(fd_.get(), &st) != 0) return ioFailure("cannot read the file's size");
    // Every open of the file would keep its journal under the same name.
    if (writable_ && !share_.beginTransaction())
        return fail(err::kLocked, "the file is in a transaction of another open");
    // Another open's transaction that was running at our open has died since: what we read of
    // the file is no longer there.
    struct stat journal {};
    if (writable_ && ::stat(FixedJournal::pathOf(path_).c_str(), &journal) == 0) {
        const bool undone = FixedJournal::undo(fd_.get(), path_);
        share_.endTransaction();
        return undone ? fail(err::kDriverError,
                             "an interrupted transaction of another open was undone; "
                             "open the file again")
                      : ioFailure("cannot undo an interrupted transaction of another open");
    }
    Transaction t;
    t.header = header_;
    t.size = static_cast<std::uint64_t>(st.st_size);
    t.keptFrom = t.size;
    t.slots = slots_;
    t.live = live_;
    t.liveCount = liveCount_;
    t.checksum = checksum_;
    t.sideDirty = sideDirty_;
    t.duplicates = duplicates_;
    t.sideWrites = sideWrites_;
    tx_ = std::move(t);
    return 0;
}

// The records are durable before the journal goes, and its removal is the commit.
int FixedDriver::commit() {
    if (int rc = commitKept()) return rc;
    if (kept_ && journal_.active() && !journal_.finish()) {
        const int rc = ioFailure("cannot remove the journal");
        const std::string text = error_;
        rollback();
        return fail(rc, text);
    }
    settle();
    return 0;
}

// The records are durable, and the journal still takes them back.
int FixedDriver::commitKept() {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    if (!tx_) return 0;
    if (writable_) {
        int rc = writePending();
        if (rc == 0 && countDirty_) rc = writeHeader();
        if (rc == 0 && journal_.active() && !changeSync(fd_.get()))
            rc = ioFailure("cannot make the file durable");
        if (rc != 0) {
            const std::string text = error_;
            rollback();
            return fail(rc, text);
        }
    }
    kept_ = true;
    return 0;
}

bool FixedDriver::settle() {
    if (!kept_) return true;
    // A journal left behind would undo the commit at the next open; the file's record then stays
    // and says that it stands.
    const bool gone = !journal_.active() || journal_.finish();
    kept_ = false;
    if (writable_) share_.endTransaction();
    tx_.reset();
    return gone;
}

int FixedDriver::rollback() {
    if (!isOpen()) return fail(err::kNotOpen, "the file is not open");
    if (!tx_) return 0;
    Transaction t = std::move(*tx_);
    tx_.reset();
    kept_ = false;
    pending_.clear();
    pendingBytes_ = 0;
    dropImage();
    int rc = 0;
    if (writable_) {
        journal_.drop();
        if (!FixedJournal::undo(fd_.get(), path_)) rc = ioFailure("cannot undo the transaction");
        share_.endTransaction();
    }
    header_ = t.header;
    countDirty_ = false;
    slots_ = t.slots;
    live_ = std::move(t.live);
    liveCount_ = t.liveCount;
    checksum_ = t.checksum;
    duplicates_ = t.duplicates;
    if (t.keys) keys_ = std::move(*t.keys);
    for (auto it = t.undo.rbegin(); it != t.undo.rend(); ++it) {
        if (it->added) {
            keys_[it->key].erase(it->entry);
        } else {
            keys_[it->key].insert(it->entry);
        }
    }
    sideDirty_ = t.sideDirty || sideWrites_ != t.sideWrites;
    return rc;
}

}  // namespace

std::unique_ptr<FileDriver> makeFixedDriver() { return std::make_unique<FixedDriver>(); }

}  // namespace rt::detail
