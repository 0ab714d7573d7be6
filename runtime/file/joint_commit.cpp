// Record: "quillery commit 1", the transaction's id, the number of files, then per file its kind and
// its path (length first), this file's index, its undo text (length first) and a checksum of all
// before it, one item a line; last, one byte outside the checksum: 'P', or in the coordinator's
// record from the commit point on 'D' (done), written in place: a write of one byte is whole or not
// made. A record appears whole: it is written under a temporary name and renamed into place, never
// over another record (a rename over a file would also make the file system flush it).

#include "runtime/file/joint_commit.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "runtime/file/fixed_journal.h"

namespace rt::detail {

void (*g_jointCommitHook)(JointStep, std::size_t) = nullptr;

namespace {

constexpr std::string_view kMagic = "quillery commit 1";
// SQLite's WAL format: a 32-byte log header with the salt at 16, 24-byte frame headers; the
// wal-index header is 48 bytes, kept twice, the first copy written last.
constexpr std::size_t kWalHeader = 32, kFrameHeader = 24, kIndexHeader = 48;
constexpr std::uint32_t kIndexVersion = 3007000;
// The byte of the index that every connection holds a shared lock on while it has the file open.
constexpr off_t kIndexInUseByte = 128;

std::string recordOf(const std::string& path) { return path + "-commit"; }
// Of a record's path.
std::string tempOf(const std::string& record) { return record + "-new"; }

std::string hex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

bool unhex(std::string_view s, unsigned char* out, std::size_t n) {
    if (s.size() != 2 * n) return false;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = digit(s[2 * i]), lo = digit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

std::optional<std::uint64_t> number(std::string_view s) {
    if (s.empty() || s.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

struct Record {
    std::string id;
    bool done = false;
    std::vector<JointFile> files;  // every file's undo is this record's own
    std::size_t self = 0;
    std::string undo;
};

constexpr char kPending = 'P', kDone = 'D';

std::string recordText(const std::string& id, const std::vector<JointFile>& files, std::size_t self) {
    std::string s = std::string(kMagic) + "\n" + id + "\n" + std::to_string(files.size()) + "\n";
    for (const JointFile& f : files) {
        s += std::to_string(static_cast<int>(f.kind)) + " " + std::to_string(f.path.size()) + " " + f.path +
             "\n";
    }
    s +=
        std::to_string(self) + "\n" + std::to_string(files[self].undo.size()) + " " + files[self].undo + "\n";
    const std::uint64_t sum = fnv64(s.data(), s.size());
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(sum >> (8 * i));
    return s + hex(b, 8) + "\n" + kPending;
}

// A reader of the record's items: words ending at a blank, lines, and texts with their length
// first.
class Items {
  public:
    explicit Items(std::string_view s) : s_(s) {}
    std::optional<std::string_view> upTo(char end) {
        const auto at = s_.find(end, at_);
        if (at == std::string_view::npos) return std::nullopt;
        const auto out = s_.substr(at_, at - at_);
        at_ = at + 1;
        return out;
    }
    std::optional<std::uint64_t> numberUpTo(char end) {
        const auto w = upTo(end);
        return w ? number(*w) : std::nullopt;
    }
    // "<n> <n bytes>\n"
    std::optional<std::string_view> counted() {
        const auto n = numberUpTo(' ');
        if (!n || *n > s_.size() - at_ || s_.size() - at_ - *n < 1 || s_[at_ + *n] != '\n')
            return std::nullopt;
        const auto out = s_.substr(at_, *n);
        at_ += *n + 1;
        return out;
    }
    std::size_t at() const { return at_; }

  private:
    std::string_view s_;
    std::size_t at_ = 0;
};

std::optional<Record> parseRecord(std::string_view s) {
    Items in(s);
    Record r;
    const auto magic = in.upTo('\n');
    if (!magic || *magic != kMagic) return std::nullopt;
    if (s.empty() || (s.back() != kPending && s.back() != kDone)) return std::nullopt;
    r.done = s.back() == kDone;
    s.remove_suffix(1);
    const auto id = in.upTo('\n');
    const auto n = in.numberUpTo('\n');
    if (!id || id->empty() || !n || *n == 0 || *n > 1000) return std::nullopt;
    r.id = std::string(*id);
    for (std::uint64_t i = 0; i < *n; ++i) {
        const auto kind = in.numberUpTo(' ');
        const auto path = in.counted();
        if (!kind || *kind > static_cast<int>(DriverKind::TextLine) || !path || path->empty())
            return std::nullopt;
        r.files.push_back({static_cast<DriverKind>(*kind), std::string(*path), {}});
    }
    const auto self = in.numberUpTo('\n');
    const auto undo = in.counted();
    if (!self || *self >= r.files.size() || !undo) return std::nullopt;
    r.self = static_cast<std::size_t>(*self);
    r.undo = std::string(*undo);
    const std::size_t summed = in.at();
    const auto sum = in.upTo('\n');
    unsigned char b[8];
    if (!sum || !unhex(*sum, b, 8) || in.at() != s.size()) return std::nullopt;
    std::uint64_t want = 0;
    for (int i = 7; i >= 0; --i) want = (want << 8) | b[i];
    if (fnv64(s.data(), summed) != want) return std::nullopt;
    return r;
}

// The record at `path`: nullopt when there is none (`exists` false) or it is not whole.
std::optional<Record> readRecord(const std::string& path, bool& exists) {
    exists = false;
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        exists = errno != ENOENT;
        return std::nullopt;
    }
    exists = true;
    std::string text;
    char buf[4096];
    for (;;) {
        const long n = readAt(fd.get(), buf, sizeof buf, text.size());
        if (n < 0) return std::nullopt;
        text.append(buf, static_cast<std::size_t>(n));
        if (n < static_cast<long>(sizeof buf) || text.size() > (1u << 20)) break;
    }
    return parseRecord(text);
}

// Writes a record under its temporary name and renames it into place unless a record is there: 0,
// EEXIST, or another errno. `lock`, when given, keeps the file open and write-locked.
int placeRecord(const std::string& path, const std::string& text, Fd* lock) {
    const std::string temp = tempOf(path);
    Fd fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return errno;
    if (lock) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd.get(), F_OFD_SETLK, &fl) != 0) return errno;
    }
    if (!writeAt(fd.get(), text.data(), text.size(), 0)) {
        const int e = errno ? errno : ENOSPC;
        ::unlink(temp.c_str());
        return e;
    }
    int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a link fails as well where the name is taken.
        rc = ::link(temp.c_str(), path.c_str());
        if (rc == 0) ::unlink(temp.c_str());
    }
    if (rc != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return e;
    }
    if (lock) *lock = std::move(fd);
    return 0;
}

// True while a live process holds the coordinator's record; takes the lock otherwise.
bool heldByLiveCommit(const Fd& fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd.get(), F_OFD_SETLK, &fl) != 0;
}

// True while another process has the keyed file at `path` open: each connection holds a shared lock
// on a byte of the log's index. Asked only of files this process has no connection to, since
// closing a descriptor of the index would drop the locks of this process's connections.
bool keyedOpenElsewhere(const std::string& path) {
    const Fd fd(::open((path + "-shm").c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kIndexInUseByte;
    fl.l_len = 1;
    return ::fcntl(fd.get(), F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

namespace {

std::uint32_t get32(const volatile unsigned char* p) {
    std::uint32_t v;
    unsigned char b[4] = {p[0], p[1], p[2], p[3]};
    std::memcpy(&v, b, 4);
    return v;
}

}  // namespace

std::string WalEnd::text() const {
    return "wal " + std::to_string(frames) + " " + std::to_string(pageSize) + " " +
           hex(salt.data(), salt.size());
}

std::optional<WalEnd> WalEnd::parse(std::string_view text) {
    Items in(text);
    WalEnd e;
    const auto kind = in.upTo(' ');
    const auto frames = in.numberUpTo(' ');
    const auto pageSize = in.numberUpTo(' ');
    if (!kind || *kind != "wal" || !frames || *frames > 0xFFFFFFFFu || !pageSize ||
        (*frames > 0 && *pageSize < 512) || *pageSize > 65536 ||
        !unhex(text.substr(in.at()), e.salt.data(), e.salt.size())) {
        return std::nullopt;
    }
    e.frames = static_cast<std::uint32_t>(*frames);
    e.pageSize = static_cast<std::uint32_t>(*pageSize);
    return e;
}

std::optional<WalEnd> WalEnd::fromIndex(const volatile void* index) {
    const auto* p = static_cast<const volatile unsigned char*>(index);
    for (std::size_t i = 0; i < kIndexHeader; ++i) {
        if (p[i] != p[kIndexHeader + i]) return std::nullopt;
    }
    if (get32(p) != kIndexVersion || p[12] == 0) return std::nullopt;
    std::uint16_t sz;
    const unsigned char b[2] = {p[14], p[15]};
    std::memcpy(&sz, b, 2);
    WalEnd e;
    // 65536 is kept as 1; an empty log has none.
    e.pageSize = (sz & 0xFE00u) + ((sz & 1u) << 16);
    e.frames = get32(p + 16);
    if (e.frames > 0 && e.pageSize < 512) return std::nullopt;
    for (std::size_t i = 0; i < e.salt.size(); ++i) e.salt[i] = p[32 + i];
    return e;
}

std::uint64_t WalEnd::cutFor(const unsigned char* headerSalt) const {
    if (frames == 0 || std::memcmp(headerSalt, salt.data(), salt.size()) != 0) return 0;
    return kWalHeader + static_cast<std::uint64_t>(frames) * (kFrameHeader + pageSize);
}

bool cutWalBack(const std::string& path, const WalEnd& end, std::string& why) {
    const std::string wal = path + "-wal";
    const Fd fd(::open(wal.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return true;
        why = wal + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    unsigned char header[kWalHeader] = {};
    const long got = readAt(fd.get(), header, sizeof header, 0);
    if (::fstat(fd.get(), &st) != 0 || got < 0) {
        why = wal + ": " + std::strerror(errno);
        return false;
    }
    // A header not written whole belongs to a log that restarted inside the transaction.
    const std::uint64_t cut = got == static_cast<long>(sizeof header) ? end.cutFor(header + 16) : 0;
    if (static_cast<std::uint64_t>(st.st_size) <= cut) return true;
    if (::ftruncate(fd.get(), static_cast<off_t>(cut)) != 0) {
        why = wal + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int JointCommit::begin(const std::vector<JointFile>& files, std::string& why) {
    std::random_device random;
    const std::uint64_t n = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(n >> (8 * i));
    const std::string id = hex(b, 8);
    std::vector<JointFile> all = files;
    for (JointFile& f : all) f.path = absolutePath(f.path);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string path = recordOf(all[i].path);
        const std::string text = recordText(id, all, i);
        if (i == 0) stateAt_ = text.size() - 1;
        // A record there is an interrupted transaction's, which only an open of the file settles.
        const int e = placeRecord(path, text, i == 0 ? &lock_ : nullptr);
        if (e != 0) {
            why = e == EEXIST ? all[i].path +
                                    " is in an interrupted transaction that is not settled yet; close the "
                                    "file and open it again"
                              : "cannot write " + path + ": " + std::strerror(e);
            abandon();
            return err::kDriverError;
        }
        records_.push_back(path);
        jointStep(JointStep::Recorded, i);
    }
    return 0;
}

int JointCommit::commitPoint(std::string& why) {
    jointStep(JointStep::CommitPoint);
    if (!writeAt(lock_.get(), &kDone, 1, stateAt_)) {
        why = "cannot write " + records_.front() + ": " + std::strerror(errno);
        return err::kDriverError;
    }
    jointStep(JointStep::Committed);
    return 0;
}

void JointCommit::forget(std::size_t i) {
    if (i > 0 && i < records_.size() && ::unlink(records_[i].c_str()) == 0) records_[i].clear();
}

void JointCommit::finish() {
    for (std::size_t i = 1; i < records_.size(); ++i) {
        if (!records_[i].empty()) return;
    }
    ::unlink(records_.front().c_str());
}

void JointCommit::abandon() {
    for (std::size_t i = records_.size(); i-- > 0;) ::unlink(records_[i].c_str());
    records_.clear();
    lock_.reset();
}

int settleJointCommit(const std::string& path, const OpenHere& openHere, std::string& why) {
    bool exists = false;
    const auto own = readRecord(recordOf(absolutePath(path)), exists);
    if (!exists) return 0;
    if (!own) {
        // Damaged (it appears whole, so only the disk can have done that): nothing it could tell.
        ::unlink(recordOf(absolutePath(path)).c_str());
        return 0;
    }
    const std::string coordinator = recordOf(own->files.front().path);
    const Fd fd(::open(coordinator.c_str(), O_RDWR | O_CLOEXEC));
    bool stands = true;
    if (fd.get() >= 0) {
        if (heldByLiveCommit(fd)) return 0;
        bool there = false;
        const auto c = readRecord(coordinator, there);
        stands = !c || c->id != own->id || c->done;
    } else if (errno != ENOENT) {
        why = "cannot read " + coordinator + ": " + std::strerror(errno);
        return err::kDriverError;
    }
    // The files whose records are still this transaction's, the coordinator last.
    struct Part {
        JointFile file;
        std::string record;
    };
    std::vector<Part> parts;
    for (std::size_t i = own->files.size(); i-- > 0;) {
        const JointFile& f = own->files[i];
        bool there = false;
        const auto r = readRecord(recordOf(f.path), there);
        if (!r || r->id != own->id) continue;
        parts.push_back({{f.kind, f.path, r->undo}, recordOf(f.path)});
    }
    // A file open here may be in a transaction of its own, with a journal of the same name; a log
    // that another process reads cannot be cut under it.
    for (const Part& p : parts) {
        if (openHere(p.file.path) ||
            (!stands && p.file.kind == DriverKind::Keyed && keyedOpenElsewhere(p.file.path))) {
            why = "an interrupted transaction over " + p.file.path +
                  " cannot be settled while that file is open; close it and open this again";
            return err::kDriverError;
        }
    }
    for (const Part& p : parts) {
        if (stands && p.file.kind == DriverKind::Fixed) {
            if (!changeRemove(FixedJournal::pathOf(p.file.path))) {
                why = "cannot remove the journal of " + p.file.path + ": " + std::strerror(errno);
                return err::kDriverError;
            }
        } else if (!stands && p.file.kind == DriverKind::Keyed) {
            const auto end = WalEnd::parse(p.file.undo);
            if (end && !cutWalBack(p.file.path, *end, why)) return err::kDriverError;
        }
        if (::unlink(p.record.c_str()) != 0 && errno != ENOENT) {
            why = "cannot remove " + p.record + ": " + std::strerror(errno);
            return err::kDriverError;
        }
    }
    return 0;
}

}  // namespace rt::detail
