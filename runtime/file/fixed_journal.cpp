// Journal: "QYFXJRNL", version (2), nonce (8), the file's size at the start (8), checksum (8) of
// the 26 bytes before it; then entries: offset (8), length (4), the bytes, checksum (8) seeded
// with the nonce, so that no entry of an earlier journal at the same name can pass for one of
// this. Entries go back in reverse order: where two hold the same bytes, the older one wins.

#include "runtime/file/fixed_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace rt::detail {

void (*g_fixedChangeHook)() = nullptr;

namespace {

constexpr char kMagic[8] = {'Q', 'Y', 'F', 'X', 'J', 'R', 'N', 'L'};
constexpr std::uint64_t kVersion = 1;
constexpr std::size_t kHeader = 8 + 2 + 8 + 8 + 8;
constexpr std::size_t kEntryHead = 8 + 4;
// No entry is larger (slots are below 64 KiB, areas go in blocks of 1 MiB); a larger length is
// damage.
constexpr std::uint64_t kLargestEntry = 16u << 20;
// Entries wait in memory up to this much before they are written.
constexpr std::size_t kQueueLimit = 1u << 20;

void hook() {
    if (g_fixedChangeHook) g_fixedChangeHook();
}

void appendLE(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t readLE(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

}  // namespace

bool changeAt(int fd, const void* data, std::size_t n, std::uint64_t off) {
    hook();
    return writeAt(fd, data, n, off);
}

bool changeSize(int fd, std::uint64_t size) {
    hook();
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool changeSync(int fd) {
    hook();
    return ::fdatasync(fd) == 0;
}

bool changeName(const std::string& from, const std::string& to) {
    hook();
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool changeRemove(const std::string& path) {
    hook();
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool changeSyncDirectory(const std::string& path) {
    hook();
    return syncDirectoryOf(path);
}

std::uint64_t fnv64(const char* p, std::size_t n, std::uint64_t h) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h;
}

bool FixedJournal::start(const std::string& file, std::uint64_t size) {
    drop();
    path_ = pathOf(file);
    fd_ = Fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd_.get() < 0) return false;
    nonce_ = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    std::string h(kMagic, sizeof kMagic);
    appendLE(h, kVersion, 2);
    appendLE(h, nonce_, 8);
    appendLE(h, size, 8);
    appendLE(h, fnv64(h.data(), h.size()), 8);
    queued_ = std::move(h);
    end_ = 0;
    named_ = synced_ = false;
    return true;
}

bool FixedJournal::add(std::uint64_t off, const char* data, std::size_t n) {
    if (n == 0) return true;
    synced_ = false;
    const std::size_t at = queued_.size();
    appendLE(queued_, off, 8);
    appendLE(queued_, n, 4);
    queued_.append(data, n);
    appendLE(queued_, fnv64(queued_.data() + at, queued_.size() - at, nonce_), 8);
    if (queued_.size() < kQueueLimit) return true;
    if (!changeAt(fd_.get(), queued_.data(), queued_.size(), end_)) return false;
    end_ += queued_.size();
    queued_.clear();
    return true;
}

bool FixedJournal::sync() {
    if (synced_) return true;
    if (!queued_.empty()) {
        if (!changeAt(fd_.get(), queued_.data(), queued_.size(), end_)) return false;
        end_ += queued_.size();
        queued_.clear();
    }
    if (!changeSync(fd_.get())) return false;
    // Without its name on disk a journal protects nothing from a power cut.
    if (!named_ && !changeSyncDirectory(path_)) return false;
    named_ = synced_ = true;
    return true;
}

bool FixedJournal::finish() {
    const std::string path = path_;
    drop();
    // The removal is made durable too: a journal that came back after a power cut would undo a
    // committed transaction over later writes.
    return changeRemove(path) && changeSyncDirectory(path);
}

void FixedJournal::drop() {
    fd_.reset();
    queued_.clear();
    end_ = 0;
}

bool FixedJournal::undo(int fd, const std::string& file) {
    const std::string path = pathOf(file);
    const Fd j(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (j.get() < 0) return errno == ENOENT;
    struct stat st {};
    if (::fstat(j.get(), &st) != 0) return false;
    const auto size = static_cast<std::uint64_t>(st.st_size);

    std::string h(kHeader, '\0');
    const bool valid = readAt(j.get(), h.data(), h.size(), 0) == static_cast<long>(h.size()) &&
                       std::memcmp(h.data(), kMagic, sizeof kMagic) == 0 && readLE(&h[8], 2) == kVersion &&
                       readLE(&h[26], 8) == fnv64(h.data(), 26);
    if (valid) {
        const std::uint64_t nonce = readLE(&h[10], 8);
        const std::uint64_t fileSize = readLE(&h[18], 8);
        // The entries that were written whole; a torn tail protected no write.
        struct Entry {
            std::uint64_t at, off, n;
        };
        std::vector<Entry> entries;
        std::string buf;
        for (std::uint64_t at = kHeader; size - at >= kEntryHead + 8;) {
            char head[kEntryHead];
            if (readAt(j.get(), head, sizeof head, at) != static_cast<long>(sizeof head)) return false;
            const std::uint64_t n = readLE(head + 8, 4);
            if (n > kLargestEntry || size - at - kEntryHead < n + 8) break;
            buf.resize(kEntryHead + n + 8);
            if (readAt(j.get(), buf.data(), buf.size(), at) != static_cast<long>(buf.size())) return false;
            if (fnv64(buf.data(), kEntryHead + n, nonce) != readLE(buf.data() + kEntryHead + n, 8)) break;
            entries.push_back({at + kEntryHead, readLE(head, 8), n});
            at += buf.size();
        }
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
            buf.resize(e->n);
            if (readAt(j.get(), buf.data(), buf.size(), e->at) != static_cast<long>(buf.size()) ||
                !changeAt(fd, buf.data(), buf.size(), e->off)) {
                return false;
            }
        }
        if (!changeSize(fd, fileSize) || !changeSync(fd)) return false;
    }
    return changeRemove(path) && changeSyncDirectory(path);
}

}  // namespace rt::detail
