#include "runtime/file/share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "runtime/file/file.h"

namespace rt::detail {
namespace {

// Open-file-description locks on single bytes far beyond any data, so that they never meet the
// byte locks SQLite takes on the same file. Each open holds read locks on the bytes that say what
// it does and what it denies; a new open tests the bytes it conflicts with.
constexpr off_t kBase = 0x7F000000;
constexpr off_t kPresent = kBase + 0;      // every open
constexpr off_t kWriter = kBase + 1;       // opens that may write
constexpr off_t kDenyWrite = kBase + 2;    // opens that deny others writing
constexpr off_t kDenyAll = kBase + 3;      // opens that deny others everything
constexpr off_t kGate = kBase + 4;         // held while one open tests and takes its bytes
constexpr off_t kFileLock = kBase + 5;     // LOCK
constexpr off_t kTransaction = kBase + 6;  // an open's transaction

int setLock(int fd, short type, off_t byte, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
}

// True when another open holds a lock on the byte that conflicts with a write lock there.
bool takenElsewhere(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// A descriptor for locks only, for writing where we may (the gate needs one); never waits at a
// pipe, whose open would block until its other end opens.
int openForBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

ShareLock::~ShareLock() { release(); }

int ShareLock::acquire(const std::string& path, int accessCode) {
    release();
    const int rfd = openForBytes(path);
    if (rfd < 0) return errno == ENOENT ? rt::err::kFileNotFound : rt::err::kAccessDenied;
    const bool writes = access::writes(accessCode);
    const access::Denied denied = access::denies(accessCode);
    const bool denyAll = denied == access::Denied::Everything;
    const bool denyWrite = denied == access::Denied::Writing || denyAll;

    // The gate needs a descriptor open for writing; a file we may only read goes without it, and
    // at worst two opens racing in the same instant both succeed.
    const bool gated = setLock(rfd, F_WRLCK, kGate, true) == 0;
    bool conflict = takenElsewhere(rfd, kDenyAll) || (writes && takenElsewhere(rfd, kDenyWrite)) ||
                    (denyWrite && takenElsewhere(rfd, kWriter)) || (denyAll && takenElsewhere(rfd, kPresent));
    if (!conflict) {
        setLock(rfd, F_RDLCK, kPresent, false);
        if (writes) setLock(rfd, F_RDLCK, kWriter, false);
        if (denyWrite) setLock(rfd, F_RDLCK, kDenyWrite, false);
        if (denyAll) setLock(rfd, F_RDLCK, kDenyAll, false);
    }
    if (gated) setLock(rfd, F_UNLCK, kGate, false);
    if (conflict) {
        ::close(rfd);
        return rt::err::kAccessDenied;
    }
    fd_ = rfd;
    return 0;
}

int ShareLock::openForLocking(const std::string& path) {
    release();
    const int fd = openForBytes(path);
    if (fd < 0) return errno == ENOENT ? rt::err::kFileNotFound : rt::err::kAccessDenied;
    fd_ = fd;
    return 0;
}

bool ShareLock::covers(int fd) const {
    struct stat a {
    }, b{};
    return fd_ >= 0 && ::fstat(fd_, &a) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

void ShareLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the description drops every lock it holds
    fd_ = -1;
    fileLocked_ = false;
}

bool ShareLock::beginTransaction() { return fd_ >= 0 && setLock(fd_, F_WRLCK, kTransaction, false) == 0; }

void ShareLock::endTransaction() {
    if (fd_ >= 0) setLock(fd_, F_UNLCK, kTransaction, false);
}

int ShareLock::lockFile(int waitSeconds) {
    if (fd_ < 0) return rt::err::kNotOpen;
    if (fileLocked_) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(0, waitSeconds));
    for (;;) {
        if (setLock(fd_, F_WRLCK, kFileLock, false) == 0) {
            fileLocked_ = true;
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) return rt::err::kLocked;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ShareLock::unlockFile() {
    if (fd_ >= 0 && fileLocked_) setLock(fd_, F_UNLCK, kFileLock, false);
    fileLocked_ = false;
}

bool ShareLock::lockedElsewhere() const { return fd_ >= 0 && !fileLocked_ && takenElsewhere(fd_, kFileLock); }

}  // namespace rt::detail
