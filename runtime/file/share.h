#pragma once
// Sharing between opens of one file, as the access codes ask: every open says what it does (read,
// or read and write) and what it denies others (nothing, writing, everything). Opens conflict in
// this process and between processes alike. Private to runtime/file; the keyed and fixed-record
// drivers hold one ShareLock per open file.

#include <string>

namespace rt::detail {

class ShareLock {
  public:
    ShareLock() = default;
    ~ShareLock();
    ShareLock(const ShareLock&) = delete;
    ShareLock& operator=(const ShareLock&) = delete;

    // 0, or 5 when the open conflicts with another open of the file; 2 when it does not exist.
    int acquire(const std::string& path, int accessCode);
    void release();
    bool held() const { return fd_ >= 0; }
    // True when `fd` is open on the file this lock was taken on: a file renamed into place between
    // the two opens leaves the lock on the file it replaced.
    bool covers(int fd) const;
    // Opens the file only to take the whole-file lock below, without any sharing bytes: File keeps
    // one of these beside the driver's own ShareLock.
    int openForLocking(const std::string& path);

    // One transaction at a time over the file among all its opens: false while another open has
    // one. A crash ends it with its process.
    bool beginTransaction();
    void endTransaction();

    // The whole-file lock of LOCK: 0, or 32 when another process still holds it after the wait.
    int lockFile(int waitSeconds);
    void unlockFile();
    // True while another process holds the whole-file lock (writes then fail with 32).
    bool lockedElsewhere() const;

  private:
    int fd_ = -1;
    bool fileLocked_ = false;
};

}  // namespace rt::detail
