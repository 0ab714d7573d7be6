#pragma once
// The fixed-record driver's undo journal and the calls through which it changes files. Private to
// runtime/file and its tests.
//
// A transaction keeps its writes in memory; before any of them goes into the file in place, the
// bytes it overwrites (and the header, and the file's size at the start) are in the journal
// "<file>-journal" and synced. COMMIT makes the file durable and then removes the journal;
// ROLLBACK, or the next open after a crash, puts the journal's bytes back. A file therefore holds
// all of a transaction or none of it, whenever the process dies.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/file/posix_io.h"

namespace rt::detail {

// Called before every change the fixed-record driver makes to a file (write, size, sync, rename,
// removal), when set: kill tests stop the process there. Never set outside tests.
extern void (*g_fixedChangeHook)();

// The changes themselves, each behind the hook.
bool changeAt(int fd, const void* data, std::size_t n, std::uint64_t off);
bool changeSize(int fd, std::uint64_t size);
bool changeSync(int fd);
bool changeName(const std::string& from, const std::string& to);
bool changeRemove(const std::string& path);  // also true when there was nothing to remove
bool changeSyncDirectory(const std::string& path);

// 64-bit FNV-1a, continued from `h`.
std::uint64_t fnv64(const char* p, std::size_t n, std::uint64_t h = 1469598103934665603ull);

class FixedJournal {
  public:
    static std::string pathOf(const std::string& file) { return file + "-journal"; }

    bool active() const { return fd_.get() >= 0; }
    // A new journal for `file`, which was `size` bytes long when the transaction began.
    bool start(const std::string& file, std::uint64_t size);
    // Keeps the bytes at `off` as they stand before the transaction first changes them.
    bool add(std::uint64_t off, const char* data, std::size_t n);
    // Makes everything added durable: the writes it protects may follow.
    bool sync();
    // The protected writes are durable: the journal goes.
    bool finish();
    // Forgets the journal without touching it (undo() has dealt with it).
    void drop();

    // Puts the journal's bytes back into the file open on `fd` and cuts it to its size at the
    // start, makes it durable, then removes the journal. A journal torn before its first sync
    // protected no write and is only removed; no journal is no work. false on an I/O error.
    static bool undo(int fd, const std::string& file);

  private:
    Fd fd_;
    std::string path_;
    std::uint64_t nonce_ = 0;
    std::uint64_t end_ = 0;  // where the next entry goes
    std::string queued_;     // entries added since the last write
    bool named_ = false;     // the journal's name is durable
    bool synced_ = false;    // nothing added since the last sync
};

}  // namespace rt::detail
