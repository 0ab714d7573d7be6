/*
 * Reads and writes byte ranges at explicit file offsets, and opens, checks or empties files while
 * translating errno into the runtime's codes. The opening side rests on openRegular, which
 * openRegularFile and createEmptyFile both call and which hands the open descriptor to the caller
 * inside an Fd. checkRegularFile applies a similar test by path alone. When one of these fails, it
 * returns a nonzero code and fills the text; on success the text stays as it was.
 */
#include "runtime/file/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/file/file.h"

namespace rt::detail {

void Fd::reset() {
    // A negative value means nothing is held. Storing -1 afterwards makes a repeated reset
    // harmless: closing the same number twice could hit a file opened in between.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

long readAt(int fd, void* out, std::size_t n, std::uint64_t off) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r =
            ::pread(fd, static_cast<char*>(out) + done, n - done, static_cast<off_t>(off + done));
        // An interrupted call transferred nothing, so `done` still marks the right place to try
        // again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // End of file: with 300 bytes left after `off`, a request for 1000 returns 300, and one
        // that starts at the end returns 0.
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
}

bool writeAt(int fd, const void* data, std::size_t n, std::uint64_t off) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w =
            ::pwrite(fd, static_cast<const char*>(data) + done, n - done, static_cast<off_t>(off + done));
        if (w < 0 && errno == EINTR) continue;
        // After a false, the first `done` bytes may already be in the file.
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

int openErrorCode(const std::string& path, int e) {
    if (e == ENOENT) {
        const auto slash = path.find_last_of('/');
        // "/data/a.dat" gives "/data" and "a.dat" gives "."; "/a.dat" needs its own case, as the
        // text before its slash is empty.
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        struct stat st;
        return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? err::kFileNotFound : err::kPathNotFound;
    }
    if (e == ENOTDIR) return err::kPathNotFound;
    if (e == EACCES || e == EPERM || e == EROFS) return err::kAccessDenied;
    if (e == ENAMETOOLONG) return err::kInvalidName;
    return err::kDriverError;
}

int openRegular(const std::string& path, int flags, Fd& fd, std::string& why) {
    fd.reset();
    // Without O_NONBLOCK the open of a pipe waits for its other end, for ever if there is none.
    const int raw = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (raw < 0) {
        // Copied before the text is built, because those calls may change errno.
        const int e = errno;
        // A pipe without a reader refuses a non-blocking writer (ENXIO); a directory, writing.
        if (e == ENXIO || e == EISDIR) {
            why = path + ": not a regular file";
            return err::kDriverError;
        }
        why = path + ": " + std::strerror(e);
        return openErrorCode(path, e);
    }
    // Owned from here on, so the failures below only need reset to close it.
    fd = Fd(raw);
    struct stat st;
    if (::fstat(raw, &st) != 0 || !S_ISREG(st.st_mode)) {
        fd.reset();
        why = path + ": not a regular file";
        return err::kDriverError;
    }
    // The flags are read back first, so that only O_NONBLOCK is removed and the others stay set.
    const int status = ::fcntl(raw, F_GETFL);
    if (status < 0 || ::fcntl(raw, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int e = errno;
        fd.reset();
        why = path + ": " + std::strerror(e);
        return err::kDriverError;
    }
    return 0;
}

int openRegularFile(const std::string& path, bool writable, Fd& fd, std::string& why) {
    return openRegular(path, writable ? O_RDWR : O_RDONLY, fd, why);
}

int checkRegularFile(const std::string& path, std::string& why) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        why = path + ": " + std::strerror(e);
        return openErrorCode(path, e);
    }
    if (!S_ISREG(st.st_mode)) {
        why = path + ": not a regular file";
        return err::kDriverError;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        const int e = errno;
        why = path + ": " + std::strerror(e);
        return openErrorCode(path, e);
    }
    return 0;
}

int createEmptyFile(const std::string& path, std::string& why) {
    // Emptied only once it is known to be a regular file: O_TRUNC would touch a device.
    Fd fd;
    if (int rc = openRegular(path, O_WRONLY | O_CREAT, fd, why)) return rc;
    if (::ftruncate(fd.get(), 0) != 0) {
        const int e = errno;
        why = path + ": " + std::strerror(e);
        return openErrorCode(path, e);
    }
    return 0;
}

bool syncDirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // False also when the directory cannot be opened; the descriptor closes on return.
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

}  // namespace rt::detail
