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
// as well, and the runtime tells the two apart (2 the file, 3 the path).
int openErrorCode(const std::string& path, int e);

// Opens an existing regular file for reading, or reading and writing: 0, or the runtime's code
// with a text in `why` (a pipe or device gives 90: a read there could wait forever).
int openRegularFile(const std::string& path, bool writable, Fd& fd, std::string& why);
// Creates the file, or empties it: 0, or the runtime's code with a text in `why`.
int createEmptyFile(const std::string& path, std::string& why);

// Makes the creation, renaming or removal of a file in the directory of `path` durable.
bool syncDirectoryOf(const std::string& path);

}  // namespace rt::detail
