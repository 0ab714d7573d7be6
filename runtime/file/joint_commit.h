#pragma once
// A transaction over several files committed as one: after a kill at any point, or a commit that
// fails on one of the files, every file of it holds all of the transaction or none. Private to
// runtime/file; COMMIT (file.cpp) drives it, the keyed and fixed-record drivers take part.
//
// Each file commits in a way that can still be taken back: a keyed file commits into its
// write-ahead log with checkpoints held off, so the log can be cut back to where it ended before;
// a fixed-record file keeps its undo journal. Before the first file commits, every file gets a
// commit record "<file>-commit" naming the transaction, all its files (the first is the
// coordinator) and what takes this file's commit back. The commit point is the coordinator's
// record saying "done" (one byte written in place); then each file settles (journals go, checkpoints
// run) and its record goes, the coordinator's last. The next open (create, REMOVE) of any of the
// files settles a transaction whose process died: with the coordinator's record saying "done" (or
// gone) its commit stands and the fixed-record journals go; otherwise every keyed log is cut back
// and every fixed-record journal is left for its file's open to undo. Then the records go, the
// coordinator's last. While the committing process lives it holds a lock on the coordinator's
// record, and nobody settles its transaction.
//
// Records are not forced to the disk, as commits are not (file.h): the promise is for a kill of
// the program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file/file.h"
#include "runtime/file/posix_io.h"

namespace rt::detail {

// Where a keyed file's write-ahead log ends: its valid frames (SQLite's mxFrame), the page size
// and the salt of its header, read from the log's index (the wal-index header of SQLite's WAL
// format) while the connection holds the write lock, so it is exactly SQLite's own view.
struct WalEnd {
    std::uint32_t frames = 0;
    std::uint32_t pageSize = 0;
    std::array<unsigned char, 8> salt{};

    std::string text() const;
    static std::optional<WalEnd> parse(std::string_view text);
    // From the index's first bytes (both copies of its header); nullopt when they are not whole.
    static std::optional<WalEnd> fromIndex(const volatile void* index);
    // The size to cut the log back to, given the salt its header has now: a salt that changed
    // means the log restarted inside the transaction, which then owns all of it.
    std::uint64_t cutFor(const unsigned char* headerSalt) const;
};

// Cuts the log of the keyed file at `path` back to `end` (no connection of this process may have
// the file open): true, or false with `why`.
bool cutWalBack(const std::string& path, const WalEnd& end, std::string& why);

struct JointFile {
    DriverKind kind = DriverKind::Keyed;
    std::string path;  // absolute
    std::string undo;  // the driver's prepare()
};

enum class JointStep { Recorded, Committing, CommitPoint, Committed, Settled };
// Called at each step of a joint commit (after file `file`'s record, before its commit, before and
// after the commit point, after its settling) when set: kill tests stop the process there, or make
// the next commit fail. Never set outside tests.
extern void (*g_jointCommitHook)(JointStep step, std::size_t file);
inline void jointStep(JointStep step, std::size_t file = 0) {
    if (g_jointCommitHook) g_jointCommitHook(step, file);
}

// The path made absolute against the working directory, as records name files.
std::string absolutePath(const std::string& path);

// Tells whether this process has the file at an absolute path open.
using OpenHere = std::function<bool(const std::string& path)>;

// The commit records of one transaction, from its start to its end.
class JointCommit {
  public:
    JointCommit() = default;
    JointCommit(const JointCommit&) = delete;
    JointCommit& operator=(const JointCommit&) = delete;

    // Writes every file's record, the coordinator's first: 0, or 90 with `why` (and nothing left).
    int begin(const std::vector<JointFile>& files, std::string& why);
    // The commit point: the coordinator's record says "done". 0, or 90 with `why`.
    int commitPoint(std::string& why);
    // After the commit point, once file `i` (not the coordinator) has settled: its record goes.
    void forget(std::size_t i);
    // Once the coordinator has settled: its record goes, unless another file's record stays.
    void finish();
    // After every file was taken back: every record goes, the coordinator's last.
    void abandon();

  private:
    std::vector<std::string> records_;
    Fd lock_;                  // on the coordinator's record
    std::size_t stateAt_ = 0;  // where its state byte is
};

// Settles what a joint commit whose process died left for the file at `path` (and for the other
// files of that transaction): 0, or 90 with `why` when a file it must cut back is open here or
// in another process (nothing is changed then).
int settleJointCommit(const std::string& path, const OpenHere& openHere, std::string& why);

}  // namespace rt::detail
