// Text files as one record per line, in the record's one STRING field (up to 64,000 bytes).
//
// A line ends at LF; a CR right before it belongs to the line end, a CR anywhere else is data. A
// final line without a line end is a line. A line longer than the field fills the field and the
// rest of that line is passed over: the next record is the next line. Writing appends the field
// without its trailing blanks and a CR LF. Lines are never rewritten or deleted in place.
//
// A record's position is the byte offset of its line start plus one: positions only grow as the
// file does, so position texts stay valid while lines are appended.
//
// Lines are read ahead in a window of the file. A file cut short by another writer is noticed when a
// walk goes past the lines the window holds.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/file/driver.h"
#include "runtime/file/posix_io.h"

namespace rt::detail {
namespace {

constexpr std::size_t kWindowBytes = 64 * 1024;

class TextLineDriver final : public FileDriver {
  public:
    int open(const OpenParams& params) override {
        close();
        path_ = params.path;
        if (!params.def) return fail(err::kDriverError, "no record definition");
        const auto& fields = params.def->fields();
        const auto it = std::find_if(fields.begin(), fields.end(),
                                     [](const FieldDef& f) { return f.type != FieldType::Group; });
        if (it == fields.end() || it->type != FieldType::String || it->size == 0) {
            return fail(err::kDriverError, "a text-line record needs one STRING field");
        }
        def_ = params.def;
        line_ = &*it;
        // What a cleared record holds around the line, copied in for every line read: clearing the
        // whole record would blank the 64,000-byte line twice over.
        cleared_.assign(def_->size(), 0);
        def_->clear(cleared_.data());
        writable_ = access::writes(params.access);
        std::string why;
        if (int rc = openRegularFile(path_, writable_, fd_, why)) {
            close();
            return fail(rc, why);
        }
        return 0;
    }

    int create(const OpenParams& params) override {
        close();
        path_ = params.path;
        std::string why;
        if (int rc = createEmptyFile(path_, why)) return fail(rc, why);
        return 0;
    }

    void close() override {
        fd_.reset();
        endsWithLineEnd_ = 0;
        forget();
    }

    int seekKey(std::size_t, const SeekBound*, bool, void*, RecordPosition&, std::string&) override {
        return fail(err::kDriverError, "text-line files have no keys");
    }

    int seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) override {
        // The walk's usual step to a whole line the window holds needs no look at the file's size:
        // the line was there when the window was read. A line without its end yet, or one past the
        // window, is read as the file is now.
        if (forward && bound && !bound->inclusive && bound->position == lastStart_ && lastNext_ > 0 &&
            windowHoldsLineAt(lastNext_)) {
            pos = lastNext_;
            return readLine(pos, buffer);
        }
        if (int rc = refresh()) return rc;
        const auto end = static_cast<RecordPosition>(size_) + 1;  // one past the last line start
        RecordPosition start = 0;
        if (forward) {
            if (!bound) {
                start = 1;
            } else if (!bound->inclusive && bound->position == lastStart_ && lastNext_ > 0) {
                start = lastNext_;  // the walk's usual step: no need to find the line's end again
            } else {
                if (bound->position >= end) return err::kNotAvailable;
                const RecordPosition from =
                    std::max<RecordPosition>(1, bound->position + (bound->inclusive ? 0 : 1));
                if (int rc = firstStartFrom(from, start)) return rc;
            }
            if (start >= end) return err::kNotAvailable;
        } else {
            RecordPosition upTo = end - 1;
            if (bound) upTo = std::min(upTo, bound->inclusive ? bound->position : bound->position - 1);
            if (upTo < 1) return err::kNotAvailable;
            if (int rc = lastStartUpTo(upTo, start)) return rc;
        }
        pos = start;
        return readLine(start, buffer);
    }

    int read(RecordPosition pos, void* buffer) override {
        if (int rc = refresh()) return rc;
        if (pos < 1 || static_cast<std::uint64_t>(pos) > size_) return err::kNotFound;
        if (pos > 1) {
            std::string_view bytes;
            if (int rc = ahead(static_cast<std::uint64_t>(pos) - 2, bytes)) return rc;
            if (bytes.empty() || bytes.front() != '\n') return err::kNotFound;  // not where a line starts
        }
        return readLine(pos, buffer);
    }

    int insert(const void* buffer, bool, RecordPosition& pos) override {
        if (int rc = writeAllowed()) return rc;
        if (int rc = refresh()) return rc;
        const char* field = static_cast<const char*>(buffer) + line_->offset;
        const std::string_view text(field, unpaddedLength(std::string_view(field, line_->size)));
        std::string out;
        // A last line without its line end would run into the new one. After our own write the
        // file ends with one, unless someone else has written since.
        if (size_ > 0 && size_ != endsWithLineEnd_) {
            char last = 0;
            if (readAt(fd_.get(), &last, 1, size_ - 1) != 1) return systemError(err::kDriverError);
            if (last != '\n') out = "\r\n";
        }
        const auto start = static_cast<RecordPosition>(size_ + out.size()) + 1;
        out.append(text);
        out += "\r\n";
        forget();
        if (!writeAt(fd_.get(), out.data(), out.size(), size_)) return systemError(err::kDriverError);
        size_ += out.size();
        endsWithLineEnd_ = size_;
        pos = start;
        return 0;
    }

    int update(RecordPosition, const void*) override {
        return fail(err::kDriverError, "lines of a text file cannot be rewritten");
    }
    int remove(RecordPosition) override {
        return fail(err::kDriverError, "lines of a text file cannot be deleted");
    }

    int count(long& records) override {
        if (int rc = refresh()) return rc;
        long lines = 0;
        char last = '\n';
        for (std::uint64_t off = 0; off < size_;) {
            std::string_view bytes;
            if (int rc = ahead(off, bytes)) return rc;
            if (bytes.empty()) break;
            lines += static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
            last = bytes.back();
            off += bytes.size();
        }
        records = lines + (last != '\n' ? 1 : 0);
        return 0;
    }

    // No keys to build and nothing deleted to pack.
    int build(int) override { return fd_.get() < 0 ? err::kNotOpen : 0; }
    int pack() override { return fd_.get() < 0 ? err::kNotOpen : 0; }

    int empty() override {
        if (int rc = writeAllowed()) return rc;
        forget();
        if (::ftruncate(fd_.get(), 0) != 0) return systemError(err::kDriverError);
        size_ = 0;
        return 0;
    }

    // Every line goes to the system as it is written; flush makes them durable.
    int stream() override { return fd_.get() < 0 ? err::kNotOpen : 0; }
    int flush() override {
        if (fd_.get() < 0) return err::kNotOpen;
        if (writable_ && ::fdatasync(fd_.get()) != 0) return systemError(err::kDriverError);
        return 0;
    }

    int begin() override { return fail(err::kDriverError, "text-line files take no part in transactions"); }
    int commit() override { return begin(); }
    int rollback() override { return begin(); }

    std::string errorText() const override { return error_; }

  private:
    int fail(int code, std::string text) {
        error_ = std::move(text);
        return code;
    }
    int systemError(int code) { return fail(code, path_ + ": " + std::strerror(errno)); }

    int writeAllowed() {
        if (fd_.get() < 0) return err::kNotOpen;
        if (!writable_) return fail(err::kAccessDenied, path_ + ": opened for reading only");
        return 0;
    }

    int refresh() {
        if (fd_.get() < 0) return err::kNotOpen;
        struct stat st;
        if (::fstat(fd_.get(), &st) != 0) return systemError(err::kDriverError);
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size < size_) forget();  // cut short by someone else: what we hold may be gone
        size_ = size;
        return 0;
    }

    void forget() {
        windowLength_ = 0;
        lastStart_ = 0;
        lastNext_ = 0;
    }

    // The bytes from `off` on that the window holds, reading the window there when it does not
    // hold `off`; empty at the end of the file.
    int ahead(std::uint64_t off, std::string_view& bytes) {
        if (off < windowStart_ || off >= windowStart_ + windowLength_) {
            if (int rc = load(off, kWindowBytes)) return rc;
        }
        const auto skip = static_cast<std::size_t>(off - windowStart_);
        bytes = std::string_view(window_.data() + skip, windowLength_ - skip);
        return 0;
    }

    // The bytes that the window holds before `end`, ending there (`end` > 0).
    int behind(std::uint64_t end, std::string_view& bytes) {
        if (end <= windowStart_ || end > windowStart_ + windowLength_) {
            const std::uint64_t from = end > kWindowBytes ? end - kWindowBytes : 0;
            if (int rc = load(from, static_cast<std::size_t>(end - from))) return rc;
            if (windowLength_ < end - from) {
                windowLength_ = 0;
                return fail(err::kDriverError, path_ + ": the file was cut short while open");
            }
        }
        bytes = std::string_view(window_.data(), static_cast<std::size_t>(end - windowStart_));
        return 0;
    }

    int load(std::uint64_t from, std::size_t n) {
        window_.resize(kWindowBytes);
        windowLength_ = 0;
        const long got = readAt(fd_.get(), window_.data(), std::min(n, kWindowBytes), from);
        if (got < 0) return systemError(err::kDriverError);
        windowStart_ = from;
        windowLength_ = static_cast<std::size_t>(got);
        return 0;
    }

    // The first line start at or after `from` (>= 1); size + 1 when there is none.
    int firstStartFrom(RecordPosition from, RecordPosition& start) {
        start = static_cast<RecordPosition>(size_) + 1;
        if (from == 1) {
            start = 1;
            return 0;
        }
        // A line starts after every LF, so look for the first LF at or after the byte before `from`.
        for (auto off = static_cast<std::uint64_t>(from) - 2; off < size_;) {
            std::string_view bytes;
            if (int rc = ahead(off, bytes)) return rc;
            if (bytes.empty()) break;
            if (const auto at = bytes.find('\n'); at != std::string_view::npos) {
                start = static_cast<RecordPosition>(off + at) + 2;
                return 0;
            }
            off += bytes.size();
        }
        return 0;
    }

    // The last line start at or before `upTo` (1 <= upTo <= size).
    int lastStartUpTo(RecordPosition upTo, RecordPosition& start) {
        start = 1;
        for (auto end = static_cast<std::uint64_t>(upTo) - 1; end > 0;) {
            std::string_view bytes;
            if (int rc = behind(end, bytes)) return rc;
            if (const auto at = bytes.rfind('\n'); at != std::string_view::npos) {
                start = static_cast<RecordPosition>(end - bytes.size() + at) + 2;
                return 0;
            }
            end -= bytes.size();
        }
        return 0;
    }

    // Whether the window holds the line at `start` up to its LF.
    bool windowHoldsLineAt(RecordPosition start) const {
        const auto off = static_cast<std::uint64_t>(start) - 1;
        if (off < windowStart_ || off >= windowStart_ + windowLength_) return false;
        const auto skip = static_cast<std::size_t>(off - windowStart_);
        return std::memchr(window_.data() + skip, '\n', windowLength_ - skip) != nullptr;
    }

    int readLine(RecordPosition start, void* buffer) {
        char* const record = static_cast<char*>(buffer);
        const std::size_t capacity = line_->size;
        std::memcpy(record, cleared_.data(), line_->offset);
        const std::size_t after = line_->offset + capacity;
        std::memcpy(record + after, cleared_.data() + after, cleared_.size() - after);
        char* out = record + line_->offset;
        std::size_t copied = 0;
        std::uint64_t length = 0;
        char last = 0;
        bool ended = false;
        auto off = static_cast<std::uint64_t>(start) - 1;
        while (!ended) {
            std::string_view bytes;
            if (int rc = ahead(off, bytes)) return rc;
            if (bytes.empty()) break;
            const auto at = bytes.find('\n');
            ended = at != std::string_view::npos;
            const std::size_t take = ended ? at : bytes.size();
            const std::size_t n = std::min(take, capacity - copied);
            std::memcpy(out + copied, bytes.data(), n);
            copied += n;
            length += take;
            if (take > 0) last = bytes[take - 1];
            off += take + (ended ? 1 : 0);
        }
        const std::uint64_t text = ended && length > 0 && last == '\r' ? length - 1 : length;
        const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(text, capacity));
        std::memset(out + kept, ' ', capacity - kept);
        lastStart_ = start;
        // A line without its end may yet grow: only a finished line knows where the next starts.
        lastNext_ = ended ? static_cast<RecordPosition>(off) + 1 : 0;
        return 0;
    }

    std::string path_;
    std::string error_;
    const RecordDef* def_ = nullptr;
    const FieldDef* line_ = nullptr;
    Fd fd_;
    bool writable_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t endsWithLineEnd_ = 0;  // the size at which our last write ended the file
    std::vector<char> cleared_;          // a cleared record
    std::vector<char> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
    RecordPosition lastStart_ = 0;  // the line read last and where the next one starts (0: unknown)
    RecordPosition lastNext_ = 0;
};

}  // namespace

std::unique_ptr<FileDriver> makeTextLineDriver() { return std::make_unique<TextLineDriver>(); }

}  // namespace rt::detail
