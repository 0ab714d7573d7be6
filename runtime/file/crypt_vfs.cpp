#include "runtime/file/crypt_vfs.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rt::detail {
namespace {

constexpr unsigned char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', 0};
constexpr int kSaltBytes = 16;
constexpr int kGeometryEnd = 24;  // page 1's plain bytes: the salt, then SQLite's page geometry
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kTrailerBytes = kNonceBytes + kTagBytes;
// Asked of SQLite for every page; the 4 bytes beyond the trailer are sealed with the page.
constexpr int kReservedBytes = 32;
constexpr int kKeyBytes = 32;
constexpr int kLogHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;
// A frame header's page number and commit size: fixed once SQLite appends the frame. Its salts and
// checksums are not (SQLite writes them as zeros when it will recompute them at commit), so a page
// is bound to its log's generation by the salts in the log header instead.
constexpr int kFrameBoundBytes = 8;
constexpr int kLogSaltsAt = 16;
constexpr int kLogSaltBytes = 8;
constexpr int kFrameAadBytes = 1 + kFrameBoundBytes + kLogSaltBytes;
constexpr int kSetUpWaitMs = 2000;
constexpr int kNonceBatch = 64;

constexpr char kWrongPassword[] = "wrong owner password or damaged file";
constexpr char kNoRoom[] = "the file has no room reserved for encryption";

enum class Kind : unsigned char { kDatabase = 1, kLog = 2, kTemp = 3 };

unsigned get16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void put32(unsigned char* p, uint32_t v) {
    p[0] = v >> 24;
    p[1] = v >> 16;
    p[2] = v >> 8;
    p[3] = v;
}

bool validPageSize(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size in a database header (bytes 16..17; 1 stands for 65536), 0 when invalid.
int headerPageSize(const unsigned char* header) {
    const uint32_t size = get16(header + 16) == 1 ? 65536 : get16(header + 16);
    return validPageSize(size) ? int(size) : 0;
}

bool tailIsFree(const unsigned char* page, int pageSize) {
    const unsigned char* tail = page + pageSize - kTrailerBytes;
    return std::all_of(tail, tail + kTrailerBytes, [](unsigned char b) { return b == 0; });
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// One connection's key, shared by its database and log files. The contexts hold the expanded key;
// OpenSSL wipes them when they are freed.
struct FileKey {
    CipherCtx seal;
    CipherCtx open;
    unsigned char salt[kSaltBytes] = {};
    // Log frames may be sealed only once page 1 carries the salt: a log whose salt never reached
    // the file could not be read back after a crash.
    bool saltOnDisk = false;
    // The log header's salts, known from our own write or read of them. The log restarts (new
    // salts) only under shm locks, and every shm lock call of the connection forgets them.
    bool logSaltsKnown = false;
    unsigned char logSalts[kLogSaltBytes] = {};
    // Random nonces drawn in batches: one RAND_bytes call costs about as much as sealing a page.
    // Each nonce is handed out once.
    unsigned char nonces[kNonceBatch * kNonceBytes] = {};
    int noncesLeft = 0;
    unsigned noncesDrawnIn = 0;  // fork generation of the batch

    std::mutex mutex;  // the fault is read by cryptLastError, possibly from another thread
    int faultCode = 0;
    std::string fault;
};

// Counts forks, so that a child never hands out nonces of a batch its parent drew.
std::atomic<unsigned> g_forks{0};

bool nextNonce(FileKey& key, unsigned char* nonce) {
    static const bool forksCounted = pthread_atfork(nullptr, nullptr, [] { ++g_forks; }) == 0;
    if (!forksCounted) return RAND_bytes(nonce, kNonceBytes) == 1;
    const unsigned generation = g_forks.load();
    if (key.noncesLeft == 0 || key.noncesDrawnIn != generation) {
        if (RAND_bytes(key.nonces, sizeof key.nonces) != 1) return false;
        key.noncesLeft = kNonceBatch;
        key.noncesDrawnIn = generation;
    }
    std::memcpy(nonce, key.nonces + --key.noncesLeft * kNonceBytes, kNonceBytes);
    return true;
}

// Seals `n` bytes of `in` into `out`; the trailer (nonce, then tag) goes to `trailer`.
bool sealBytes(FileKey& key, const unsigned char* aad, int aadLength, const unsigned char* in, int n,
               unsigned char* out, unsigned char* trailer) {
    if (!nextNonce(key, trailer)) return false;
    EVP_CIPHER_CTX* ctx = key.seal.get();
    int length = 0;
    return EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, trailer) == 1 &&
           EVP_EncryptUpdate(ctx, nullptr, &length, aad, aadLength) == 1 &&
           EVP_EncryptUpdate(ctx, out, &length, in, n) == 1 &&
           EVP_EncryptFinal_ex(ctx, out + length, &length) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, trailer + kNonceBytes) == 1;
}

// Opens `n` sealed bytes in place; false when they fail their tag.
bool openBytes(FileKey& key, const unsigned char* aad, int aadLength, unsigned char* bytes, int n,
               const unsigned char* trailer) {
    unsigned char tag[kTagBytes];
    std::memcpy(tag, trailer + kNonceBytes, kTagBytes);
    EVP_CIPHER_CTX* ctx = key.open.get();
    int length = 0;
    return EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, trailer) == 1 &&
           EVP_DecryptUpdate(ctx, nullptr, &length, aad, aadLength) == 1 &&
           EVP_DecryptUpdate(ctx, bytes, &length, bytes, n) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
           EVP_DecryptFinal_ex(ctx, bytes + length, &length) == 1;
}

std::shared_ptr<FileKey> deriveKey(std::string_view password, const unsigned char* salt) {
    auto key = std::make_shared<FileKey>();
    std::memcpy(key->salt, salt, kSaltBytes);
    key->seal.reset(EVP_CIPHER_CTX_new());
    key->open.reset(EVP_CIPHER_CTX_new());
    unsigned char secret[kKeyBytes];
    const bool ok = key->seal && key->open &&
                    PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt, kSaltBytes,
                                      kCryptIterations, EVP_sha256(), kKeyBytes, secret) == 1 &&
                    EVP_EncryptInit_ex(key->seal.get(), EVP_aes_256_gcm(), nullptr, secret, nullptr) == 1 &&
                    EVP_DecryptInit_ex(key->open.get(), EVP_aes_256_gcm(), nullptr, secret, nullptr) == 1;
    OPENSSL_cleanse(secret, sizeof secret);
    return ok ? key : nullptr;
}

// The state of one file SQLite opened through us.
struct OpenFile {
    Kind kind = Kind::kTemp;
    sqlite3_file* inner = nullptr;  // the default VFS's file, inside SQLite's allocation
    std::shared_ptr<FileKey> key;
    const char* name = nullptr;         // database: its key in the registry
    int pageSize = 0;                   // 0 until known
    std::vector<unsigned char> buffer;  // one sealed page (database) or frame (log)
    // Log: the bound bytes of the frame header written last, for the page that follows it.
    long long boundAt = -1;
    unsigned char bound[kFrameBoundBytes] = {};
    // Temporary file: AES-256-CTR under a random key of its own, the counter block being the
    // nonce and the byte offset's block number, so that any range reads and writes alone.
    CipherCtx stream;
    unsigned char streamNonce[8] = {};
};

// What SQLite allocates for every file it opens through us (szOsFile bytes): this slot, then the
// default VFS's own file.
struct Slot {
    sqlite3_file base;  // first, as SQLite requires
    OpenFile* file;     // owned from xOpen to xClose
};
static_assert(std::is_standard_layout_v<Slot>);
constexpr size_t kInnerOffset =
    (sizeof(Slot) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

OpenFile& of(sqlite3_file* file) { return *reinterpret_cast<Slot*>(file)->file; }

// Connections' keys by the database name pointer SQLite passed to xOpen: SQLite derives the names
// of the log and journal from that same allocation, so sqlite3_filename_database() finds it for
// them, one entry per connection even when several open one file.
struct Registry {
    std::mutex mutex;
    std::unordered_map<const char*, std::shared_ptr<FileKey>> keys;
};
Registry& registry() {
    static Registry* r = new Registry;  // outlives connections closed during exit
    return *r;
}

std::shared_ptr<FileKey> keyOfDatabase(const char* databaseName) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.keys.find(databaseName);
    return it == r.keys.end() ? nullptr : it->second;
}

// Set only while cryptOpen's sqlite3_open_v2 runs; never copied.
thread_local const std::string_view* t_password = nullptr;
// The calling thread's last fault, for cryptOpen: when an open fails, SQLite has closed the file
// and its key before cryptOpen could ask.
thread_local std::string t_fault;

int fail(OpenFile& f, int code, std::string text) {
    t_fault = text;
    std::lock_guard lock(f.key->mutex);
    f.key->faultCode = code;
    f.key->fault = std::move(text);
    return code;
}

bool sizeBuffer(OpenFile& f, size_t size) {
    try {
        f.buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int innerRead(OpenFile& f, void* to, long long n, long long at) {
    return f.inner->pMethods->xRead(f.inner, to, int(n), at);
}
int innerWrite(OpenFile& f, const void* from, long long n, long long at) {
    return f.inner->pMethods->xWrite(f.inner, from, int(n), at);
}

// Reads `n` bytes at `at`. A short read leaves the rest zero and says whether the file ends at or
// before `at` (nothing there) rather than inside the range (cut short).
int readFully(OpenFile& f, unsigned char* to, long long n, long long at, bool& nothing) {
    nothing = false;
    const int rc = innerRead(f, to, n, at);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        if (f.inner->pMethods->xFileSize(f.inner, &size) != SQLITE_OK) return SQLITE_IOERR_FSTAT;
        nothing = size <= at;
    }
    return rc;
}

// ---- database file ----

// Learns the page size from page 1's plain geometry; leaves it 0 while the file has no page.
int learnPageSize(OpenFile& f) {
    if (f.pageSize != 0) return SQLITE_OK;
    unsigned char head[kGeometryEnd];
    bool nothing = false;
    const int rc = readFully(f, head, kGeometryEnd, 0, nothing);
    if (rc == SQLITE_IOERR_SHORT_READ && nothing) return SQLITE_OK;
    if (rc == SQLITE_IOERR_SHORT_READ) return fail(f, SQLITE_IOERR_AUTH, "damaged file: it is cut short");
    if (rc != SQLITE_OK) return rc;
    const int size = headerPageSize(head);
    // SQLite needs 480 usable bytes of a page; we need the trailer.
    if (size == 0 || head[20] < kTrailerBytes || size - head[20] < 480) {
        return fail(f, SQLITE_IOERR_AUTH, "damaged file: its page size is invalid");
    }
    if (!sizeBuffer(f, size)) return SQLITE_IOERR_NOMEM;
    f.pageSize = size;
    return SQLITE_OK;
}

int readPage(OpenFile& f, uint32_t pageNumber, unsigned char* page) {
    const int size = f.pageSize;
    bool nothing = false;
    int rc = readFully(f, page, size, (long long)(pageNumber - 1) * size, nothing);
    if (rc == SQLITE_IOERR_SHORT_READ && nothing) return rc;  // past the end: SQLite wants zeros
    if (rc == SQLITE_IOERR_SHORT_READ) {
        return fail(f, SQLITE_IOERR_AUTH,
                    "damaged file: page " + std::to_string(pageNumber) + " is cut short");
    }
    if (rc != SQLITE_OK) return rc;
    unsigned char aad[5 + kGeometryEnd];
    aad[0] = static_cast<unsigned char>(Kind::kDatabase);
    put32(aad + 1, pageNumber);
    int aadLength = 5, from = 0;
    if (pageNumber == 1) {
        std::memcpy(aad + 5, page, kGeometryEnd);
        aadLength += kGeometryEnd;
        from = kGeometryEnd;
    }
    unsigned char* trailer = page + size - kTrailerBytes;
    if (!openBytes(*f.key, aad, aadLength, page + from, size - kTrailerBytes - from, trailer)) {
        return fail(f, SQLITE_IOERR_AUTH,
                    pageNumber == 1
                        ? kWrongPassword
                        : "damaged file: page " + std::to_string(pageNumber) + " fails its check");
    }
    if (pageNumber == 1) std::memcpy(page, kMagic, sizeof kMagic);
    std::memset(trailer, 0, kTrailerBytes);
    return SQLITE_OK;
}

// SQLite reads whole pages, except the header before it knows the page size (100 bytes at 0) and
// parts of page 1's header in rollback mode; a part is served from the whole page.
int databaseRead(sqlite3_file* file, void* to, int amount, sqlite3_int64 offset) {
    OpenFile& f = of(file);
    auto* out = static_cast<unsigned char*>(to);
    int rc = learnPageSize(f);
    if (rc != SQLITE_OK) return rc;
    if (f.pageSize == 0) {
        std::memset(out, 0, amount);
        return SQLITE_IOERR_SHORT_READ;
    }
    const long long size = f.pageSize, end = offset + amount;
    bool shortRead = false;
    for (long long at = offset; at < end;) {
        const long long index = at / size;
        if (index >= 0xFFFFFFFELL) return fail(f, SQLITE_IOERR_READ, "read beyond the largest page number");
        const long long start = index * size, stop = std::min(end, start + size);
        const bool whole = at == start && stop == start + size;
        unsigned char* page = whole ? out + (at - offset) : f.buffer.data();
        rc = readPage(f, uint32_t(index + 1), page);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            shortRead = true;
        } else if (rc != SQLITE_OK) {
            std::memset(out, 0, amount);
            return rc;
        }
        if (!whole) std::memcpy(out + (at - offset), page + (at - start), stop - at);
        at = stop;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

// SQLite writes whole pages only, page 1 first when the file is new.
int databaseWrite(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
    OpenFile& f = of(file);
    const auto* in = static_cast<const unsigned char*>(from);
    int rc = learnPageSize(f);
    if (rc != SQLITE_OK) return rc;
    if (f.pageSize == 0) {
        if (offset != 0 || amount < kGeometryEnd || headerPageSize(in) != amount) {
            return fail(f, SQLITE_IOERR_WRITE, "a new encrypted file must begin with its first page");
        }
        if (!sizeBuffer(f, amount)) return SQLITE_IOERR_NOMEM;
        f.pageSize = amount;
    }
    const int size = f.pageSize;
    if (amount != size || offset % size != 0) {
        return fail(f, SQLITE_IOERR_WRITE, "part of a page was written, which an encrypted file cannot take");
    }
    const uint32_t pageNumber = uint32_t(offset / size + 1);
    if (!tailIsFree(in, size)) return fail(f, SQLITE_IOERR_WRITE, kNoRoom);
    unsigned char* out = f.buffer.data();
    unsigned char aad[5 + kGeometryEnd];
    aad[0] = static_cast<unsigned char>(Kind::kDatabase);
    put32(aad + 1, pageNumber);
    int aadLength = 5, start = 0;
    if (pageNumber == 1) {
        if (headerPageSize(in) != size || in[20] < kTrailerBytes) return fail(f, SQLITE_IOERR_WRITE, kNoRoom);
        std::memcpy(out, f.key->salt, kSaltBytes);
        std::memcpy(out + kSaltBytes, in + kSaltBytes, kGeometryEnd - kSaltBytes);
        std::memcpy(aad + 5, out, kGeometryEnd);
        aadLength += kGeometryEnd;
        start = kGeometryEnd;
    }
    if (!sealBytes(*f.key, aad, aadLength, in + start, size - kTrailerBytes - start, out + start,
                   out + size - kTrailerBytes)) {
        return fail(f, SQLITE_IOERR_WRITE, "encryption failed");
    }
    rc = innerWrite(f, out, size, offset);
    if (rc == SQLITE_OK && pageNumber == 1) f.key->saltOnDisk = true;
    return rc;
}

// ---- write-ahead log ----
// Layout: a 32-byte header, then frames of a 24-byte header and one page.

int learnFrameSize(OpenFile& f) {
    if (f.pageSize != 0) return SQLITE_OK;
    unsigned char head[kLogHeaderBytes];
    bool nothing = false;
    const int rc = readFully(f, head, kLogHeaderBytes, 0, nothing);
    if (rc == SQLITE_IOERR_SHORT_READ) return SQLITE_OK;  // no header: no frames either
    if (rc != SQLITE_OK) return rc;
    if (!validPageSize(get32(head + 8)))
        return fail(f, SQLITE_IOERR_AUTH, "damaged write-ahead log: bad header");
    if (!sizeBuffer(f, kFrameHeaderBytes + get32(head + 8))) return SQLITE_IOERR_NOMEM;
    f.pageSize = int(get32(head + 8));
    return SQLITE_OK;
}

int logSalts(OpenFile& f, unsigned char* salts) {
    FileKey& key = *f.key;
    if (!key.logSaltsKnown) {
        bool nothing = false;
        const int rc = readFully(f, key.logSalts, kLogSaltBytes, kLogSaltsAt, nothing);
        if (rc != SQLITE_OK) return rc;
        key.logSaltsKnown = true;
    }
    std::memcpy(salts, key.logSalts, kLogSaltBytes);
    return SQLITE_OK;
}

// Reads frame `index` (0-based) whole into the buffer, its page opened. A frame that fails its check
// is an error when SQLite reads only its page: SQLite has accepted that frame already. When SQLite
// reads the header too it is scanning the log, and a torn or stale frame there is normal after a
// crash; the frame is then given back with its page zeroed and its salts inverted, so SQLite takes
// it for the end of the log.
int readFrame(OpenFile& f, long long index, bool withHeader) {
    const long long size = f.pageSize, start = kLogHeaderBytes + index * (kFrameHeaderBytes + size);
    unsigned char* frame = f.buffer.data();
    unsigned char* page = frame + kFrameHeaderBytes;
    bool nothing = false;
    const int rc = readFully(f, frame, kFrameHeaderBytes + size, start, nothing);
    if (rc == SQLITE_IOERR_SHORT_READ && nothing) return rc;
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    unsigned char aad[kFrameAadBytes];
    aad[0] = static_cast<unsigned char>(Kind::kLog);
    std::memcpy(aad + 1, frame, kFrameBoundBytes);
    unsigned char* trailer = page + size - kTrailerBytes;
    if (rc == SQLITE_OK && logSalts(f, aad + 1 + kFrameBoundBytes) == SQLITE_OK &&
        openBytes(*f.key, aad, sizeof aad, page, int(size - kTrailerBytes), trailer)) {
        std::memset(trailer, 0, kTrailerBytes);
        return SQLITE_OK;
    }
    if (!withHeader) {
        return fail(f, SQLITE_IOERR_AUTH,
                    "damaged write-ahead log: frame " + std::to_string(index + 1) + " fails its check");
    }
    std::memset(page, 0, size);
    for (int i = 8; i < 16; ++i) frame[i] = ~frame[i];
    return SQLITE_OK;
}

int logRead(sqlite3_file* file, void* to, int amount, sqlite3_int64 offset) {
    OpenFile& f = of(file);
    auto* out = static_cast<unsigned char*>(to);
    const long long end = offset + amount;
    bool shortRead = false;
    for (long long at = offset; at < end;) {
        long long stop = std::min<long long>(end, kLogHeaderBytes);
        int rc = SQLITE_OK;
        if (at < kLogHeaderBytes) {
            rc = innerRead(f, out + (at - offset), stop - at, at);
        } else if ((rc = learnFrameSize(f)) != SQLITE_OK) {
            return rc;
        } else if (f.pageSize == 0) {
            stop = end;
            std::memset(out + (at - offset), 0, stop - at);
            rc = SQLITE_IOERR_SHORT_READ;
        } else {
            const long long frameBytes = kFrameHeaderBytes + f.pageSize;
            const long long index = (at - kLogHeaderBytes) / frameBytes;
            const long long start = kLogHeaderBytes + index * frameBytes,
                            pageStart = start + kFrameHeaderBytes;
            stop = std::min(end, start + frameBytes);
            if (stop <= pageStart) {
                rc = innerRead(f, out + (at - offset), stop - at, at);
            } else {
                rc = readFrame(f, index, at < pageStart);
                if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) {
                    std::memcpy(out + (at - offset), f.buffer.data() + (at - start), stop - at);
                }
            }
        }
        if (rc == SQLITE_IOERR_SHORT_READ) {
            shortRead = true;
        } else if (rc != SQLITE_OK) {
            std::memset(out, 0, amount);
            return rc;
        }
        at = stop;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

// SQLite writes the log header, then each frame as its header and then its page (two writes); it
// may later rewrite a page of the open transaction in place, or a header with new checksums.
int writeFramePage(OpenFile& f, long long start, const unsigned char* in) {
    const int size = f.pageSize;
    unsigned char aad[kFrameAadBytes];
    aad[0] = static_cast<unsigned char>(Kind::kLog);
    bool nothing = false;
    if (f.boundAt == start) {
        std::memcpy(aad + 1, f.bound, kFrameBoundBytes);
    } else if (readFully(f, aad + 1, kFrameBoundBytes, start, nothing) != SQLITE_OK) {
        return fail(f, SQLITE_IOERR_WRITE, "a log page was written without its frame header");
    }
    if (logSalts(f, aad + 1 + kFrameBoundBytes) != SQLITE_OK) {
        return fail(f, SQLITE_IOERR_WRITE, "a log page was written without the log's header");
    }
    f.boundAt = -1;
    if (!f.key->saltOnDisk) return fail(f, SQLITE_IOERR_WRITE, "the file's salt is not written yet");
    if (!tailIsFree(in, size)) return fail(f, SQLITE_IOERR_WRITE, kNoRoom);
    unsigned char* out = f.buffer.data();
    if (!sealBytes(*f.key, aad, sizeof aad, in, size - kTrailerBytes, out, out + size - kTrailerBytes)) {
        return fail(f, SQLITE_IOERR_WRITE, "encryption failed");
    }
    return innerWrite(f, out, size, start + kFrameHeaderBytes);
}

int logWrite(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
    OpenFile& f = of(file);
    const auto* in = static_cast<const unsigned char*>(from);
    const long long end = offset + amount;
    for (long long at = offset; at < end;) {
        const unsigned char* piece = in + (at - offset);
        long long stop;
        int rc;
        if (at < kLogHeaderBytes) {
            stop = std::min<long long>(end, kLogHeaderBytes);
            if (at <= 8 && stop >= 12) {
                const uint32_t size = get32(piece + (8 - at));
                if (!validPageSize(size) || (f.pageSize != 0 && f.pageSize != int(size))) {
                    return fail(f, SQLITE_IOERR_WRITE, "the log's page size is invalid");
                }
                if (!sizeBuffer(f, kFrameHeaderBytes + size)) return SQLITE_IOERR_NOMEM;
                f.pageSize = int(size);
            }
            rc = innerWrite(f, piece, stop - at, at);
            f.key->logSaltsKnown =
                rc == SQLITE_OK && at <= kLogSaltsAt && stop >= kLogSaltsAt + kLogSaltBytes;
            if (f.key->logSaltsKnown) std::memcpy(f.key->logSalts, piece + (kLogSaltsAt - at), kLogSaltBytes);
        } else {
            if ((rc = learnFrameSize(f)) != SQLITE_OK) return rc;
            if (f.pageSize == 0)
                return fail(f, SQLITE_IOERR_WRITE, "a log frame came before the log's header");
            const long long frameBytes = kFrameHeaderBytes + f.pageSize;
            const long long index = (at - kLogHeaderBytes) / frameBytes;
            const long long start = kLogHeaderBytes + index * frameBytes,
                            pageStart = start + kFrameHeaderBytes;
            if (at < pageStart) {
                stop = std::min(end, pageStart);
                f.boundAt = -1;
                if (at == start && stop - at >= kFrameBoundBytes) {
                    f.boundAt = start;
                    std::memcpy(f.bound, piece, kFrameBoundBytes);
                }
                rc = innerWrite(f, piece, stop - at, at);
            } else {
                stop = start + frameBytes;
                if (at != pageStart || end < stop) {
                    return fail(f, SQLITE_IOERR_WRITE, "part of a log page was written");
                }
                rc = writeFramePage(f, start, piece);
            }
        }
        if (rc != SQLITE_OK) return rc;
        at = stop;
    }
    return SQLITE_OK;
}

// ---- what both pass on to the default VFS ----

int cryptClose(sqlite3_file* file) {
    std::unique_ptr<OpenFile> f(&of(file));
    reinterpret_cast<Slot*>(file)->file = nullptr;
    const int rc = f->inner->pMethods ? f->inner->pMethods->xClose(f->inner) : SQLITE_OK;
    if (f->kind == Kind::kDatabase) {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.keys.find(f->name);
        if (it != r.keys.end() && it->second == f->key) r.keys.erase(it);
    }
    return rc;
}

sqlite3_file* innerOf(sqlite3_file* file) { return of(file).inner; }

int cryptTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return innerOf(file)->pMethods->xTruncate(innerOf(file), size);
}
int cryptSync(sqlite3_file* file, int flags) { return innerOf(file)->pMethods->xSync(innerOf(file), flags); }
int cryptFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return innerOf(file)->pMethods->xFileSize(innerOf(file), size);
}
int cryptLock(sqlite3_file* file, int level) { return innerOf(file)->pMethods->xLock(innerOf(file), level); }
int cryptUnlock(sqlite3_file* file, int level) {
    return innerOf(file)->pMethods->xUnlock(innerOf(file), level);
}
int cryptCheckReservedLock(sqlite3_file* file, int* out) {
    return innerOf(file)->pMethods->xCheckReservedLock(innerOf(file), out);
}
int cryptFileControl(sqlite3_file* file, int op, void* arg) {
    return innerOf(file)->pMethods->xFileControl(innerOf(file), op, arg);
}
int cryptSectorSize(sqlite3_file* file) { return innerOf(file)->pMethods->xSectorSize(innerOf(file)); }
// Writes of a page are never atomic here (a page and its trailer are one write, but SQLite must not
// skip its journal for it), and the log is never padded to sectors, so a frame's header and page
// stay the two writes the log layer expects.
int cryptDeviceCharacteristics(sqlite3_file* file) {
    constexpr int atomic = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K |
                           SQLITE_IOCAP_ATOMIC2K | SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K |
                           SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K | SQLITE_IOCAP_ATOMIC64K |
                           SQLITE_IOCAP_BATCH_ATOMIC;
    return (innerOf(file)->pMethods->xDeviceCharacteristics(innerOf(file)) & ~atomic) |
           SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}
int cryptShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return innerOf(file)->pMethods->xShmMap(innerOf(file), region, size, extend, out);
}
int cryptShmLock(sqlite3_file* file, int offset, int n, int flags) {
    of(file).key->logSaltsKnown = false;
    return innerOf(file)->pMethods->xShmLock(innerOf(file), offset, n, flags);
}
void cryptShmBarrier(sqlite3_file* file) { innerOf(file)->pMethods->xShmBarrier(innerOf(file)); }
int cryptShmUnmap(sqlite3_file* file, int deleteFlag) {
    return innerOf(file)->pMethods->xShmUnmap(innerOf(file), deleteFlag);
}

// Version 1, for files without shared memory: a log, or a temporary file.
constexpr sqlite3_io_methods unsharedMethods(int (*read)(sqlite3_file*, void*, int, sqlite3_int64),
                                             int (*write)(sqlite3_file*, const void*, int, sqlite3_int64)) {
    return {
        .iVersion = 1,
        .xClose = cryptClose,
        .xRead = read,
        .xWrite = write,
        .xTruncate = cryptTruncate,
        .xSync = cryptSync,
        .xFileSize = cryptFileSize,
        .xLock = cryptLock,
        .xUnlock = cryptUnlock,
        .xCheckReservedLock = cryptCheckReservedLock,
        .xFileControl = cryptFileControl,
        .xSectorSize = cryptSectorSize,
        .xDeviceCharacteristics = cryptDeviceCharacteristics,
        .xShmMap = nullptr,
        .xShmLock = nullptr,
        .xShmBarrier = nullptr,
        .xShmUnmap = nullptr,
        .xFetch = nullptr,
        .xUnfetch = nullptr,
    };
}

// Version 2: no xFetch, so SQLite never maps the file and reads every page through xRead.
constexpr sqlite3_io_methods kDatabaseMethods = [] {
    sqlite3_io_methods m = unsharedMethods(databaseRead, databaseWrite);
    m.iVersion = 2;
    m.xShmMap = cryptShmMap;
    m.xShmLock = cryptShmLock;
    m.xShmBarrier = cryptShmBarrier;
    m.xShmUnmap = cryptShmUnmap;
    return m;
}();

constexpr sqlite3_io_methods kLogMethods = unsharedMethods(logRead, logWrite);

// ---- temporary files of an encrypted connection ----
// Statement journals, sorter spills, the copy that VACUUM builds: process-private, deleted on close,
// and possibly as large as the table, so they live on disk, in ciphertext under a key that never
// leaves the process.

// XORs the key stream at `offset` into `n` bytes.
bool streamBytes(OpenFile& f, unsigned char* bytes, int n, sqlite3_int64 offset) {
    unsigned char counter[16];
    std::memcpy(counter, f.streamNonce, sizeof f.streamNonce);
    const auto block = static_cast<std::uint64_t>(offset) / 16;
    for (int i = 0; i < 8; ++i) counter[8 + i] = static_cast<unsigned char>(block >> (56 - 8 * i));
    EVP_CIPHER_CTX* ctx = f.stream.get();
    unsigned char skipped[16] = {};
    int length = 0;
    const int skip = int(offset % 16);
    return EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, counter) == 1 &&
           (skip == 0 || EVP_EncryptUpdate(ctx, skipped, &length, skipped, skip) == 1) &&
           EVP_EncryptUpdate(ctx, bytes, &length, bytes, n) == 1;
}

int tempRead(sqlite3_file* file, void* to, int amount, sqlite3_int64 offset) {
    OpenFile& f = of(file);
    const int rc = f.inner->pMethods->xRead(f.inner, to, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    int n = amount;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // What lies past the end reads as zeros, as SQLite expects: only the bytes that were there
        // are ciphertext.
        sqlite3_int64 size = 0;
        if (f.inner->pMethods->xFileSize(f.inner, &size) != SQLITE_OK) return SQLITE_IOERR_READ;
        n = int(std::clamp<sqlite3_int64>(size - offset, 0, amount));
    }
    if (!streamBytes(f, static_cast<unsigned char*>(to), n, offset)) return SQLITE_IOERR_READ;
    return rc;
}

int tempWrite(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
    OpenFile& f = of(file);
    try {
        f.buffer.assign(static_cast<const unsigned char*>(from),
                        static_cast<const unsigned char*>(from) + amount);
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    }
    if (!streamBytes(f, f.buffer.data(), amount, offset)) return SQLITE_IOERR_WRITE;
    return f.inner->pMethods->xWrite(f.inner, f.buffer.data(), amount, offset);
}

constexpr sqlite3_io_methods kTempMethods = unsharedMethods(tempRead, tempWrite);

// ---- the VFS ----

sqlite3_vfs* rootOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// Opens the default VFS's file inside the slot; on failure nothing stays open.
int openInner(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags, Kind kind,
              std::unique_ptr<OpenFile>& f) {
    f = std::make_unique<OpenFile>();
    f->kind = kind;
    f->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + kInnerOffset);
    f->inner->pMethods = nullptr;
    sqlite3_vfs* root = rootOf(vfs);
    return root->xOpen(root, name, f->inner, flags, outFlags);
}

void attach(sqlite3_file* file, std::unique_ptr<OpenFile> f, const sqlite3_io_methods* methods) {
    reinterpret_cast<Slot*>(file)->file = f.release();
    file->pMethods = methods;
}

int openDatabase(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (t_password == nullptr) {
        t_fault = "an encrypted file opens only with its owner password";
        return SQLITE_CANTOPEN;
    }
    std::unique_ptr<OpenFile> f;
    int rc = openInner(vfs, name, file, flags, outFlags, Kind::kDatabase, f);
    if (rc != SQLITE_OK) return rc;
    const auto refuse = [&](int code, const char* why) {
        f->inner->pMethods->xClose(f->inner);
        t_fault = why;
        return code;
    };
    sqlite3_int64 size = 0;
    if ((rc = f->inner->pMethods->xFileSize(f->inner, &size)) != SQLITE_OK) return refuse(rc, "");
    unsigned char head[kGeometryEnd];
    bool saltOnDisk = false;
    if (size == 0) {
        if (RAND_bytes(head, kSaltBytes) != 1) return refuse(SQLITE_CANTOPEN, "no random salt to be had");
    } else if (size < kGeometryEnd) {
        return refuse(SQLITE_NOTADB, "damaged file: too short for an encrypted file");
    } else {
        if ((rc = f->inner->pMethods->xRead(f->inner, head, kGeometryEnd, 0)) != SQLITE_OK)
            return refuse(rc, "");
        if (std::memcmp(head, kMagic, sizeof kMagic) == 0) {
            return refuse(SQLITE_NOTADB, "file is not encrypted, but an owner password was given");
        }
        saltOnDisk = true;
    }
    f->key = deriveKey(*t_password, head);
    if (!f->key) return refuse(SQLITE_CANTOPEN, "the key cannot be derived");
    f->key->saltOnDisk = saltOnDisk;
    f->name = name;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.keys[name] = f->key;
    }
    attach(file, std::move(f), &kDatabaseMethods);
    return SQLITE_OK;
}

// Statement journals, sorter spills, temporary and transient databases.
int openTemp(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    std::unique_ptr<OpenFile> f;
    if (const int rc = openInner(vfs, name, file, flags, outFlags, Kind::kTemp, f); rc != SQLITE_OK)
        return rc;
    unsigned char secret[kKeyBytes];
    f->stream.reset(EVP_CIPHER_CTX_new());
    const bool ok = f->stream && RAND_bytes(secret, sizeof secret) == 1 &&
                    RAND_bytes(f->streamNonce, sizeof f->streamNonce) == 1 &&
                    EVP_EncryptInit_ex(f->stream.get(), EVP_aes_256_ctr(), nullptr, secret, nullptr) == 1;
    OPENSSL_cleanse(secret, sizeof secret);
    if (!ok) {
        f->inner->pMethods->xClose(f->inner);
        return SQLITE_CANTOPEN;
    }
    attach(file, std::move(f), &kTempMethods);
    return SQLITE_OK;
}

int cryptOpenFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    file->pMethods = nullptr;
    try {
        if (flags & SQLITE_OPEN_MAIN_DB) return openDatabase(vfs, name, file, flags, outFlags);
        if (flags & SQLITE_OPEN_WAL) {
            std::shared_ptr<FileKey> key = keyOfDatabase(sqlite3_filename_database(name));
            if (!key) return SQLITE_CANTOPEN;
            std::unique_ptr<OpenFile> f;
            const int rc = openInner(vfs, name, file, flags, outFlags, Kind::kLog, f);
            if (rc != SQLITE_OK) return rc;
            f->key = std::move(key);
            attach(file, std::move(f), &kLogMethods);
            return SQLITE_OK;
        }
        if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
            // A rollback journal would hold plain pages; the log is the only journal we keep.
            t_fault = "an encrypted file keeps no rollback journal";
            if (std::shared_ptr<FileKey> key = keyOfDatabase(sqlite3_filename_database(name))) {
                std::lock_guard lock(key->mutex);
                key->faultCode = SQLITE_CANTOPEN;
                key->fault = t_fault;
            }
            return SQLITE_CANTOPEN;
        }
        if (flags & SQLITE_OPEN_SUPER_JOURNAL) return SQLITE_CANTOPEN;
        return openTemp(vfs, name, file, flags, outFlags);
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
}

int cryptDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return rootOf(vfs)->xDelete(rootOf(vfs), name, syncDir);
}
int cryptAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return rootOf(vfs)->xAccess(rootOf(vfs), name, flags, out);
}
int cryptFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return rootOf(vfs)->xFullPathname(rootOf(vfs), name, n, out);
}
void* cryptDlOpen(sqlite3_vfs* vfs, const char* name) { return rootOf(vfs)->xDlOpen(rootOf(vfs), name); }
void cryptDlError(sqlite3_vfs* vfs, int n, char* out) { rootOf(vfs)->xDlError(rootOf(vfs), n, out); }
void (*cryptDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return rootOf(vfs)->xDlSym(rootOf(vfs), handle, symbol);
}
void cryptDlClose(sqlite3_vfs* vfs, void* handle) { rootOf(vfs)->xDlClose(rootOf(vfs), handle); }
int cryptRandomness(sqlite3_vfs* vfs, int n, char* out) {
    return rootOf(vfs)->xRandomness(rootOf(vfs), n, out);
}
int cryptSleep(sqlite3_vfs* vfs, int microseconds) { return rootOf(vfs)->xSleep(rootOf(vfs), microseconds); }
int cryptCurrentTime(sqlite3_vfs* vfs, double* out) { return rootOf(vfs)->xCurrentTime(rootOf(vfs), out); }
int cryptGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    return rootOf(vfs)->xGetLastError ? rootOf(vfs)->xGetLastError(rootOf(vfs), n, out) : 0;
}
int cryptCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return rootOf(vfs)->xCurrentTimeInt64(rootOf(vfs), out);
}

const char* registerVfs() {
    sqlite3_vfs* root = sqlite3_vfs_find(nullptr);
    if (root == nullptr || root->iVersion < 2) return nullptr;
    static sqlite3_vfs vfs = {};
    vfs.iVersion = 2;
    vfs.szOsFile = int(std::max(kInnerOffset + root->szOsFile, sizeof(Slot)));
    vfs.mxPathname = root->mxPathname;
    vfs.zName = "quillery-crypt";
    vfs.pAppData = root;
    vfs.xOpen = cryptOpenFile;
    vfs.xDelete = cryptDelete;
    vfs.xAccess = cryptAccess;
    vfs.xFullPathname = cryptFullPathname;
    vfs.xDlOpen = cryptDlOpen;
    vfs.xDlError = cryptDlError;
    vfs.xDlSym = cryptDlSym;
    vfs.xDlClose = cryptDlClose;
    vfs.xRandomness = cryptRandomness;
    vfs.xSleep = cryptSleep;
    vfs.xCurrentTime = cryptCurrentTime;
    vfs.xGetLastError = cryptGetLastError;
    vfs.xCurrentTimeInt64 = cryptCurrentTimeInt64;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
}

OpenFile* databaseOf(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (db == nullptr || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods != &kDatabaseMethods) {
        return nullptr;
    }
    return &of(file);
}

// The fault the layer noted on `db`, taken; empty when none, or when SQLite's last error is another.
std::string takeFault(sqlite3* db, bool anyCode) {
    OpenFile* f = databaseOf(db);
    if (f == nullptr) return {};
    std::lock_guard lock(f->key->mutex);
    std::string text = std::move(f->key->fault);
    const int code = f->key->faultCode;
    f->key->fault.clear();
    f->key->faultCode = 0;
    if (!anyCode && code != sqlite3_extended_errcode(db)) return {};
    return text;
}

int execute(sqlite3* db, const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (firstColumn && text) firstColumn->assign(reinterpret_cast<const char*>(text));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The connection's first statements: each may be the first to read a page, and a new file must
// get its reserved bytes and WAL mode before anything else is written.
int setUp(sqlite3* db, int newPageSize) {
    // Before the reserve: page 1, and with it the geometry, is written only after both.
    if (newPageSize != 0) {
        if (!validPageSize(uint32_t(newPageSize))) return SQLITE_MISUSE;
        if (int rc = execute(db, ("PRAGMA page_size = " + std::to_string(newPageSize)).c_str());
            rc != SQLITE_OK)
            return rc;
    }
    int reserve = kReservedBytes;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    int rc = execute(db, "SELECT count(*) FROM sqlite_schema");
    std::string mode;
    if (rc == SQLITE_OK) rc = execute(db, "PRAGMA journal_mode", &mode);
    if (rc != SQLITE_OK || mode == "wal" || sqlite3_db_readonly(db, "main") == 1) return rc;
    // Switching to WAL writes page 1 under a rollback journal, unless the mode was MEMORY: then
    // SQLite switches without one, and page 1 with the salt is on disk before any frame.
    rc = execute(db, "PRAGMA journal_mode=MEMORY");
    if (rc == SQLITE_OK) rc = execute(db, "PRAGMA journal_mode=WAL", &mode);
    return rc != SQLITE_OK ? rc : mode == "wal" ? SQLITE_OK : SQLITE_CANTOPEN;
}

}  // namespace

const char* cryptVfsName() {
    static const char* const name = registerVfs();
    return name;
}

int cryptOpen(const std::string& path, std::string_view ownerPassword, int flags, sqlite3** db,
              std::string& error, int newPageSize) {
    *db = nullptr;
    error.clear();
    const char* vfs = cryptVfsName();
    if (vfs == nullptr) {
        error = "SQLite has no file layer to encrypt over";
        return SQLITE_ERROR;
    }
    if (ownerPassword.empty()) {
        error = "no owner password given";
        return SQLITE_MISUSE;
    }
    sqlite3* handle = nullptr;
    t_password = &ownerPassword;
    t_fault.clear();
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, vfs);
    t_password = nullptr;
    if (rc == SQLITE_OK && databaseOf(handle) == nullptr) {
        rc = SQLITE_MISUSE;  // an in-memory or temporary database: nothing of it would be encrypted
        t_fault = "not a file that can be encrypted";
    }
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, kSetUpWaitMs);
        rc = setUp(handle, newPageSize);
        sqlite3_busy_timeout(handle, 0);
        if (rc == SQLITE_CANTOPEN && t_fault.empty()) t_fault = "the file cannot keep a write-ahead log";
    }
    if (rc == SQLITE_OK) {
        *db = handle;
        return SQLITE_OK;
    }
    error = takeFault(handle, true);
    if (error.empty()) error = t_fault;
    if (error.empty()) error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    t_fault.clear();
    sqlite3_close_v2(handle);
    return rc;
}

std::string cryptLastError(sqlite3* db) { return takeFault(db, false); }

bool cryptLooksEncrypted(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[kGeometryEnd];
    const bool read = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    ::close(fd);
    return read && std::memcmp(head, kMagic, sizeof kMagic) != 0 && headerPageSize(head) != 0 &&
           head[20] >= kTrailerBytes;
}

}  // namespace rt::detail
