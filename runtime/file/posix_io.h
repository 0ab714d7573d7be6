#pragma once
// Plain file I/O shared by the drivers that read and write files themselves. Private to
// runtime/file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace rt::detail {

// An owned file descriptor.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset();

  private:
    int fd_ = -1;
};

// Up to n bytes at `off`, fewer only where the file ends; -1 on an I/O error.
long readAt(int fd, void* out, std::size_t n, std::uint64_t off);
// All n bytes at `off`, or false.
bool writeAt(int fd, const void* data, std::size_t n, std::uint64_t off);

// The runtime's code for an errno of a failed open: POSIX gives ENOENT for a missing directory
// as well, and the runtime tells the two apart (2 the file, 3 the path); a name too long is 45.
int openErrorCode(const std::string& path, int e);

// Opens `path` with the open(2) `flags` (O_CREAT makes it with mode 0666) only if it is a regular
// file: 0, or the runtime's code with a text in `why`. A pipe, device, socket or directory gives 90
// at once; the open itself never waits for the other end of a pipe. The descriptor is blocking.
int openRegular(const std::string& path, int flags, Fd& fd, std::string& why);
// Opens an existing regular file for reading, or reading and writing (openRegular).
int openRegularFile(const std::string& path, bool writable, Fd& fd, std::string& why);
// The same test for a file that another layer will open (SQLite), made without opening it: closing
// a descriptor of a file drops the POSIX locks that SQLite's connections of this process hold on
// it. 0 for an existing regular file that may be read, or the runtime's code with a text in `why`.
int checkRegularFile(const std::string& path, std::string& why);
// Creates the file, or empties it: 0, or the runtime's code with a text in `why` (openRegular).
int createEmptyFile(const std::string& path, std::string& why);

// Makes the creation, renaming or removal of a file in the directory of `path` durable.
bool syncDirectoryOf(const std::string& path);

}  // namespace rt::detail
