// Any file as consecutive blocks of the record's size (10,000 bytes for the import's raw views).
// Positions are block numbers 1..n; the last block may be short, and its read says how many bytes
// it delivered (lastBytes) with the rest of the record blank. There is nothing to delete, key or
// pack, and no journal: a raw file takes no part in transactions.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/file/driver.h"
#include "runtime/file/posix_io.h"

namespace rt::detail {
namespace {

// Keeps one descriptor and asks the system for the file size on each call instead of caching it,
// so growth from elsewhere is seen. While fd_ is open, block_ is not zero; the methods that divide
// by block_ test fd_ first.
class RawBlockDriver final : public FileDriver {
  public:
    int open(const OpenParams& params) override {
        // A driver can be opened again: the previous file is let go even if this open then fails.
        close();
        if (!params.def || params.def->size() == 0) return fail(err::kDriverError, "no record definition");
        block_ = params.def->size();
        path_ = params.path;
        writable_ = access::writes(params.access);
        std::string why;
        if (int rc = openRegularFile(path_, writable_, fd_, why)) {
            close();
            return fail(rc, why);
        }
        return 0;
    }

    int create(const OpenParams& params) override {
        // Leaves the driver closed. The descriptor used to create the file ends inside
        // createEmptyFile, so open must follow before blocks can be read or written.
        close();
        path_ = params.path;
        std::string why;
        if (int rc = createEmptyFile(path_, why)) return fail(rc, why);
        return 0;
    }

    void close() override {
        fd_.reset();
        lastBytes_ = -1;
    }

    int seekKey(std::size_t, const SeekBound*, bool, void*, RecordPosition&, std::string&) override {
        return fail(err::kDriverError, "raw block files have no keys");
    }

    // Finds the first block at or after the bound going forward, or at or before it going
    // backward, and reads it; without a bound it starts at the first or last block. An exclusive
    // bound skips its own block.
    int seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) override {
        RecordPosition blocks = 0;
        if (int rc = blockCount(blocks)) return rc;
        RecordPosition at = forward ? 1 : blocks;
        if (bound && forward) {
            // With 5 blocks, an inclusive bound of 5 passes (5 < 6) and an exclusive one ends the
            // search (5 >= 5). Testing before the addition below also keeps position + 1 from
            // overflowing.
            if (bound->position >= blocks + (bound->inclusive ? 1 : 0)) return err::kNotAvailable;
            // A bound below 1 lies before the file, so the search keeps its start at block 1.
            if (bound->position >= 1) at = bound->inclusive ? bound->position : bound->position + 1;
        } else if (bound) {
            if (bound->position < (bound->inclusive ? 1 : 2)) return err::kNotAvailable;
            // A bound past the end starts at the last block: with 5 blocks, 9 gives 5, while an
            // exclusive 4 gives 3.
            at = std::min(blocks, bound->inclusive ? bound->position : bound->position - 1);
        }
        // Catches the empty file, where `at` is 1 going forward and 0 going backward.
        if (at < 1 || at > blocks) return err::kNotAvailable;
        pos = at;
        return read(at, buffer);
    }

    int read(RecordPosition pos, void* buffer) override {
        if (fd_.get() < 0) return err::kNotOpen;
        struct stat st;
        if (::fstat(fd_.get(), &st) != 0) return systemError(err::kDriverError);
        const auto size = static_cast<std::uint64_t>(st.st_size);
        // The test for pos < 1 comes first, since pos - 1 would otherwise turn into a huge
        // unsigned number.
        if (pos < 1 || static_cast<std::uint64_t>(pos - 1) >= (size + block_ - 1) / block_) {
            return err::kNotFound;
        }
        const std::uint64_t off = static_cast<std::uint64_t>(pos - 1) * block_;
        // With blocks of 10,000 and a file of 25,000 bytes, block 3 starts at 20,000 and 5,000
        // bytes are wanted; the other 5,000 become blanks and lastBytes_ is 5,000.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block_, size - off));
        char* out = static_cast<char*>(buffer);
        const long got = readAt(fd_.get(), out, want, off);
        if (got < 0) return systemError(err::kDriverError);
        const auto n = static_cast<std::size_t>(got);
        // Blanks start at what was really read, which can be less than `want` if the file shrank
        // after fstat. The buffer must hold block_ bytes.
        std::memset(out + n, ' ', block_ - n);
        // -1 stands for a whole block.
        lastBytes_ = n == block_ ? -1 : static_cast<long>(n);
        return 0;
    }

    // Appends the whole record even after a short last block: the writer of such files writes
    // whole blocks, so a short block only ever ends a file that is read.
    int insert(const void* buffer, bool, RecordPosition& pos) override {
        if (int rc = writeAllowed()) return rc;
        struct stat st;
        if (::fstat(fd_.get(), &st) != 0) return systemError(err::kDriverError);
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (!writeAt(fd_.get(), buffer, block_, size)) return systemError(err::kDriverError);
        // The number of the block that holds the last byte written: a file of 20,000 bytes with
        // blocks of 10,000 gives 39,999 / 10,000 = 3.
        pos = static_cast<RecordPosition>((size + block_ + block_ - 1) / block_);
        return 0;
    }

    int update(RecordPosition pos, const void* buffer) override {
        if (int rc = writeAllowed()) return rc;
        RecordPosition blocks = 0;
        if (int rc = blockCount(blocks)) return rc;
        if (pos < 1 || pos > blocks) return err::kNotFound;
        // Writes a whole block, so updating a short last block lengthens the file to a full
        // multiple.
        if (!writeAt(fd_.get(), buffer, block_, static_cast<std::uint64_t>(pos - 1) * block_)) {
            return systemError(err::kDriverError);
        }
        return 0;
    }

    int remove(RecordPosition) override {
        return fail(err::kDriverError, "blocks of a raw file cannot be deleted");
    }

    int count(long& records) override {
        RecordPosition blocks = 0;
        if (int rc = blockCount(blocks)) return rc;
        records = static_cast<long>(blocks);
        return 0;
    }

    // No keys to build and no deleted blocks to pack.
    int build(int) override { return fd_.get() < 0 ? err::kNotOpen : 0; }
    int pack() override { return fd_.get() < 0 ? err::kNotOpen : 0; }

    int empty() override {
        // The descriptor stays open, and the next insert starts at offset 0 because it takes the
        // size afresh.
        if (int rc = writeAllowed()) return rc;
        if (::ftruncate(fd_.get(), 0) != 0) return systemError(err::kDriverError);
        return 0;
    }

    // Every write goes to the system at once; flush makes them durable.
    int stream() override { return fd_.get() < 0 ? err::kNotOpen : 0; }
    int flush() override {
        if (fd_.get() < 0) return err::kNotOpen;
        // A file opened for reading has nothing of ours to make durable.
        if (writable_ && ::fdatasync(fd_.get()) != 0) return systemError(err::kDriverError);
        return 0;
    }

    int begin() override { return fail(err::kDriverError, "raw block files take no part in transactions"); }
    // Both go through begin and so fail with the same code and text.
    int commit() override { return begin(); }
    int rollback() override { return begin(); }

    std::string errorText() const override { return error_; }
    long lastBytes() const override { return lastBytes_; }

  private:
    // Sets the text for errorText and passes the code through, so callers can return it in one
    // step. Codes returned without it, such as kNotFound, leave the earlier text in place.
    int fail(int code, std::string text) {
        error_ = std::move(text);
        return code;
    }
    // Reads errno itself, so it must directly follow the failed system call.
    int systemError(int code) { return fail(code, path_ + ": " + std::strerror(errno)); }

    int writeAllowed() {
        // Tested first because close does not reset writable_.
        if (fd_.get() < 0) return err::kNotOpen;
        if (!writable_) return fail(err::kAccessDenied, path_ + ": opened for reading only");
        return 0;
    }

    int blockCount(RecordPosition& blocks) {
        if (fd_.get() < 0) return err::kNotOpen;
        struct stat st;
        if (::fstat(fd_.get(), &st) != 0) return systemError(err::kDriverError);
        // Rounds up so that a short last block counts: 25,000 bytes in blocks of 10,000 are 3
        // blocks, 20,000 are 2 and an empty file has 0.
        blocks = static_cast<RecordPosition>((static_cast<std::uint64_t>(st.st_size) + block_ - 1) / block_);
        return 0;
    }

    std::string path_;
    std::string error_;
    Fd fd_;
    std::size_t block_ = 0;
    bool writable_ = false;
    long lastBytes_ = -1;
};

}  // namespace

std::unique_ptr<FileDriver> makeRawBlockDriver() { return std::make_unique<RawBlockDriver>(); }

}  // namespace rt::detail
