// dBase III and FoxPro tables with their .DBT and .FPT memo files, read only. The import reads
// other programs' message tables through this driver, so the table is outside input: every header
// value is checked against the size of its file before it is used, and a damaged table gives 90
// with a text saying what is wrong.
//
// Columns meet the definition by name, so a table may hold more columns than the definition
// names, in any order. Positions are row numbers 1..n; deleted rows are passed over by walks.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "runtime/core/cp1252.h"
#include "runtime/core/date.h"
#include "runtime/file/driver.h"
#include "runtime/file/posix_io.h"

namespace rt::detail {
namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
// Closes the list of column descriptors. readColumns() takes this byte where the next descriptor
// would begin as the end of the list.
constexpr unsigned char kDescriptorEnd = 0x0D;
constexpr std::size_t kMemoHeaderSize = 512;  // both memo formats keep their header in 512 bytes
constexpr std::uint64_t kDbtBlockSize = 512;
// Ceiling for the text of one memo, whatever capacity the definition gives it; decode() passes the
// smaller of the two to readMemo().
constexpr std::size_t kMaxMemoText = 65'280;
// Target size of one read of rows. With rows of 100 bytes a chunk holds 65,536 / 100 = 655 whole
// rows; the remainder is not used.
constexpr std::size_t kChunkBytes = 64 * 1024;

// Table headers and binary columns are little endian, the .FPT memo file big endian, hence two
// families of readers. They build the value byte by byte, so the host's byte order does not matter
// and `p` needs no alignment.
std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
    // The top byte is widened before the shift: as a promoted int, a value of 128 or more shifted
    // by 24 would reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Column names are compared through the cp1252 folding, byte for byte, so names of different
// length never match. File names have their own comparison below, because there bytes of 128 and
// up are parts of UTF-8 sequences.
bool sameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (cp1252::fold(a[i]) != cp1252::fold(b[i])) return false;
    }
    return true;
}

// Names on disk are UTF-8: only ASCII letters fold.
bool sameFileName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb && (ca >= 128 || cb >= 128 || std::toupper(ca) != std::toupper(cb))) return false;
    }
    return true;
}

// The memo file beside the table: the table's name with `ext` for its extension, in any case.
std::optional<std::string> findBeside(const std::string& path, std::string_view ext) {
    // Only the last extension is replaced: "data/msg.old.dbf" with "FPT" looks for
    // "data/msg.old.FPT". A path without a slash is searched in "." but the result is given
    // without a directory, as the path was.
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    const std::string wanted = base + "." + std::string(ext);
    const std::string exact = (slash == std::string::npos ? "" : dir) + wanted;
    const auto regular = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // The exact spelling wins and saves the directory scan. Otherwise the first regular file that
    // readdir() hands out under a matching name is taken, so with both "msg.fpt" and "msg.Fpt"
    // present the choice follows the directory's order.
    if (regular(exact)) return exact;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* e = ::readdir(d)) {
        const std::string candidate = (slash == std::string::npos ? "" : dir) + e->d_name;
        if (sameFileName(e->d_name, wanted) && regular(candidate)) {
            found = candidate;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// Strips blanks and NUL bytes from both ends, as padding may be either. The result is a view into
// the caller's bytes and lives no longer than they do.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// dBase numbers are ASCII, right aligned; blank, or the asterisks of an overflow, read as 0.
double parseNumber(std::string_view s) {
    s = trimmed(s);
    // std::from_chars accepts a minus but no leading plus, so the plus has to go first or "+12"
    // would read as 0.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number followed by other characters counts up to the first that does not fit: "12x" gives
    // 12. Text that does not start with a number, or is out of range for a double, gives 0, and
    // the finite test turns "inf" and "nan" into 0 as well.
    return result.ec == std::errc() && std::isfinite(v) ? v : 0;
}

// YYYYMMDD as a day number; blank or not a real date gives 0.
long dayNumber(std::string_view s) {
    if (s.size() < 8) return 0;
    long parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < widths[i]; ++k, ++at) {
            if (s[at] < '0' || s[at] > '9') return 0;
            parts[i] = parts[i] * 10 + (s[at] - '0');
        }
    }
    const long year = parts[0], month = parts[1], day = parts[2];
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    // DATE carries a day past the month's end into the next month; such a date is not valid here.
    const long n = DATE(month, day, year);
    // Converting back exposes the carry: 20230230 becomes 2 March 2023, whose day is 2 and not 30,
    // so the result is 0.
    return n != 0 && DAY(n) == day && MONTH(n) == month ? n : 0;
}

std::string numberText(double v) {
    // std::to_chars without a precision writes the shortest text that reads back as the same
    // double, which fits well within 32 characters.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// Rounds half away from zero and limits the value to the range of T, so nothing wraps: for an
// unsigned byte 2.5 gives 3, 300 gives 255 and -4 gives 0. The bounds are exact as doubles because
// the types used here have at most 32 bits.
template <class T>
void storeAs(void* record, std::size_t offset, double v) {
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    // NaN is sorted out before the clamp, which would let it through to a cast whose result is
    // undefined. The memcpy below allows a field at any offset, aligned or not.
    const T t = std::isnan(v) ? T{} : static_cast<T>(std::clamp(std::round(v), lo, hi));
    std::memcpy(static_cast<char*>(record) + offset, &t, sizeof t);
}

void storeNumber(const FieldDef& f, void* record, double v) {
    switch (f.type) {
        case FieldType::Byte:
            storeAs<std::uint8_t>(record, f.offset, v);
            break;
        case FieldType::Short:
            storeAs<std::int16_t>(record, f.offset, v);
            break;
        case FieldType::UShort:
            storeAs<std::uint16_t>(record, f.offset, v);
            break;
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            storeAs<std::int32_t>(record, f.offset, v);
            break;
        case FieldType::ULong:
            storeAs<std::uint32_t>(record, f.offset, v);
            break;
        case FieldType::Real:
            // A Real takes the double as it is, without rounding or limits.
            std::memcpy(static_cast<char*>(record) + f.offset, &v, sizeof v);
            break;
        default:
            break;
    }
}

// Fills the whole field, so no byte of an earlier record stays behind. A CString of 5 bytes given
// "ABCDEF" holds "ABCD" and a NUL; a String of 5 holds "ABCDE", and shorter text is padded with
// blanks.
void storeText(const FieldDef& f, void* record, std::string_view text) {
    char* p = static_cast<char*>(record) + f.offset;
    if (f.type == FieldType::CString) {
        if (f.size == 0) return;
        const std::size_t n = std::min(text.size(), f.size - 1);
        std::memcpy(p, text.data(), n);
        std::memset(p + n, 0, f.size - n);
        return;
    }
    const std::size_t n = std::min(text.size(), f.size);
    std::memcpy(p, text.data(), n);
    std::memset(p + n, ' ', f.size - n);
}

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::CString; }
// Group and Decimal are neither text nor number here, so bind() passes them over and they keep
// what clear() gave them.
bool isNumber(FieldType t) { return t != FieldType::Group && t != FieldType::Decimal && !isText(t); }

enum class Flavour { DBase3, FoxPro, VisualFoxPro };

// The flavour decides three things later: which memo file belongs to the table, how a memo is laid
// out in it, and whether a 'B' column is a double. Whether a memo file is needed at all comes from
// the columns, not from the version byte.
std::optional<Flavour> flavourOf(unsigned char version) {
    switch (version) {
        case 0x03:
        case 0x83:
            return Flavour::DBase3;
        case 0xF5:
            return Flavour::FoxPro;
        case 0x30:
        case 0x31:
            return Flavour::VisualFoxPro;  // 0x31 only adds autoincrement columns
        default:
            return std::nullopt;
    }
}

struct Column {
    std::string name;
    char type;
    std::size_t offset;  // in the row, whose first byte is the deletion flag
    std::size_t length;
};

// Both members are indexes, into the definition's fields or memos and into columns_, so they hold
// as long as neither list changes while the table is open.
struct Binding {
    std::size_t target;  // a field or memo of the definition
    std::size_t column;
};

// Reads one table through a window of rows in memory. open() checks the header, lists the columns,
// binds them to the definition and opens the memo file; from then on seekFile() and read() fetch a
// raw row with row() and turn it into a record with decode(). Position n is the nth row of the
// file, deleted rows included, so positions have gaps where rows are deleted. The window is shared
// by walks, reads and count(), each of which may replace it.
class DBaseDriver final : public FileDriver {
  public:
    int open(const OpenParams& params) override {
        // Drops an earlier table first, so a driver can be reopened. A failed open closes again as
        // well, and close() leaves error_ alone so that errorText() still tells why.
        close();
        if (!params.def) return fail(err::kDriverError, "no record definition");
        def_ = params.def;
        path_ = params.path;
        const int rc = openTable();
        if (rc != 0) close();
        return rc;
    }

    int create(const OpenParams&) override { return readOnly(); }

    void close() override {
        table_.reset();
        memo_.reset();
        columns_.clear();
        fields_.clear();
        memos_.clear();
        // Emptying the window is enough to invalidate it: row() derives the range it covers from
        // its size, so chunkFirst_ may keep its old value.
        chunk_.clear();
        chunkRows_ = 0;
        rows_ = 0;
        live_.reset();
    }

    int seekKey(std::size_t, const SeekBound*, bool, void*, RecordPosition&, std::string&) override {
        return fail(err::kDriverError, "dBase tables are read without keys");
    }

    // Finds the nearest live row from the bound on, in either direction, or from the file's end
    // when there is no bound. Without keys, the bound's position is all that counts. `pos` is set
    // before the row is decoded, so it names the row even when decoding fails.
    int seekFile(const SeekBound* bound, bool forward, void* buffer, RecordPosition& pos) override {
        if (table_.get() < 0) return err::kNotOpen;
        if (forward) {
            RecordPosition at = 1;
            if (bound) {
                // With 5 rows, an inclusive bound of 5 starts at row 5, while an exclusive 5 or an
                // inclusive 6 has nothing after it. A position below 1 starts at row 1.
                if (bound->position >= rows_ + (bound->inclusive ? 1 : 0)) return err::kNotAvailable;
                if (bound->position >= 1) at = bound->inclusive ? bound->position : bound->position + 1;
            }
            for (; at <= rows_; ++at) {
                const unsigned char* r = row(at, true);
                if (!r) return err::kDriverError;
                // A '*' in the first byte marks a deleted row.
                if (r[0] == '*') continue;
                pos = at;
                return decode(r, buffer);
            }
        } else {
            RecordPosition at = rows_;
            if (bound) {
                // The mirror of the forward case: an exclusive bound of 1 has nothing before it,
                // and a bound past the end starts at the last row.
                if (bound->position < (bound->inclusive ? 1 : 2)) return err::kNotAvailable;
                at = std::min(rows_, bound->inclusive ? bound->position : bound->position - 1);
            }
            for (; at >= 1; --at) {
                const unsigned char* r = row(at, false);
                if (!r) return err::kDriverError;
                if (r[0] == '*') continue;
                pos = at;
                return decode(r, buffer);
            }
        }
        return err::kNotAvailable;
    }

    int read(RecordPosition pos, void* buffer) override {
        if (table_.get() < 0) return err::kNotOpen;
        if (pos < 1 || pos > rows_) return err::kNotFound;
        const unsigned char* r = row(pos, true);
        if (!r) return err::kDriverError;
        // A walk skips a deleted row, but asking for it by position reports it as not found, the
        // same as a position outside 1..rows_.
        if (r[0] == '*') return err::kNotFound;
        return decode(r, buffer);
    }

    int insert(const void*, bool, RecordPosition&) override { return readOnly(); }
    int update(RecordPosition, const void*) override { return readOnly(); }
    int remove(RecordPosition) override { return readOnly(); }

    int count(long& records) override {
        if (table_.get() < 0) return err::kNotOpen;
        // The header counts deleted rows too, so the live ones must be counted by going through
        // the whole table. That happens once per open; a failed read leaves live_ unset, and the
        // next call starts over.
        if (!live_) {
            long n = 0;
            for (RecordPosition at = 1; at <= rows_; ++at) {
                const unsigned char* r = row(at, true);
                if (!r) return err::kDriverError;
                if (r[0] != '*') ++n;
            }
            live_ = n;
        }
        records = *live_;
        return 0;
    }

    int build(int) override { return readOnly(); }
    int pack() override { return readOnly(); }
    int empty() override { return readOnly(); }
    int stream() override { return readOnly(); }
    int flush() override { return readOnly(); }

    // Nothing is ever written, so a transaction over such a table has nothing to do or undo.
    int begin() override { return 0; }
    int commit() override { return 0; }
    int rollback() override { return 0; }

    std::string errorText() const override { return error_; }

  private:
    int fail(int code, std::string text) {
        error_ = std::move(text);
        return code;
    }
    int readOnly() { return fail(err::kAccessDenied, "dBase tables are read only"); }
    int damaged(const std::string& what) { return fail(err::kDriverError, path_ + ": " + what); }

    // The order matters: readColumns() guarantees a row length of at least 1 before anything is
    // divided by it, and bind() and openMemo() need the finished column list.
    int openTable() {
        std::string why;
        if (int rc = openRegularFile(path_, false, table_, why)) return fail(rc, why);
        const int fd = table_.get();
        struct stat st;
        if (::fstat(fd, &st) != 0) return damaged(std::strerror(errno));
        const auto size = static_cast<std::uint64_t>(st.st_size);

        unsigned char head[kHeaderSize];
        if (size < kHeaderSize || readAt(fd, head, kHeaderSize, 0) != static_cast<long>(kHeaderSize)) {
            return damaged("shorter than a table header");
        }
        const auto flavour = flavourOf(head[0]);
        if (!flavour) {
            return damaged("not a dBase III or FoxPro table (version byte " + std::to_string(head[0]) + ")");
        }
        flavour_ = *flavour;
        const std::uint64_t declaredRows = le32(head + 4);
        headerLength_ = le16(head + 8);
        rowLength_ = le16(head + 10);
        // The least a header can be is its 32 fixed bytes and the end mark. Three columns make it
        // 32 + 3 * 32 + 1 = 129 bytes or more.
        if (headerLength_ < kHeaderSize + 1) {
            return damaged("header length " + std::to_string(headerLength_) + " too small");
        }
        if (headerLength_ > size) {
            return damaged("header length " + std::to_string(headerLength_) +
                           " runs past the end of the file (" + std::to_string(size) + " bytes)");
        }
        if (int rc = readColumns(fd)) return rc;

        // A row cut off by a truncated copy is passed over; missing whole rows mean a damaged table.
        const std::uint64_t held = (size - headerLength_) / rowLength_;
        const bool partial = (size - headerLength_) % rowLength_ != 0;
        if (declaredRows > held && !(declaredRows == held + 1 && partial)) {
            return damaged("the header counts " + std::to_string(declaredRows) + " rows but the file holds " +
                           std::to_string(held));
        }
        // Bytes after the declared rows are ignored, so an end-of-file mark or other trailing data
        // does not become a row.
        rows_ = static_cast<RecordPosition>(std::min(declaredRows, held));
        chunkRows_ = std::max<std::size_t>(1, kChunkBytes / rowLength_);

        bind();
        return openMemo();
    }

    // Offsets come from adding up the column lengths after the deletion flag. Columns of 10 and 5
    // bytes therefore start at 1 and 11, and the row must have at least 16 bytes. A column of a
    // type we cannot read is listed too, since it still moves those behind it.
    int readColumns(int fd) {
        std::vector<unsigned char> header(headerLength_);
        if (readAt(fd, header.data(), header.size(), 0) != static_cast<long>(header.size())) {
            return damaged("cannot read the header");
        }
        std::size_t used = 1;  // the deletion flag
        std::size_t at = kHeaderSize;
        for (;; at += kDescriptorSize) {
            if (at < header.size() && header[at] == kDescriptorEnd) break;
            // Keeps each descriptor inside the header that was read, so a missing end mark ends in
            // an error and not in a read past the buffer.
            if (at + kDescriptorSize > header.size()) return damaged("column descriptors have no end mark");
            const unsigned char* d = header.data() + at;
            Column c;
            // The name has up to 11 bytes and need not end in a NUL, so strnlen sets the limit.
            c.name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
            c.name = std::string(trimmed(c.name));
            c.type = static_cast<char>(cp1252::toUpper(static_cast<char>(d[11])));
            c.length = d[16];
            c.offset = used;
            used += c.length;
            columns_.push_back(std::move(c));
        }
        if (columns_.empty()) return damaged("the table has no columns");
        // This check lets the decoding code use offset and length of a column without looking at
        // the row's end again. As `used` starts at 1, it also rules out a row length of 0.
        if (used > rowLength_) {
            return damaged("its columns need " + std::to_string(used) + " bytes but a row has " +
                           std::to_string(rowLength_));
        }
        return 0;
    }

    // The first column wins when a name occurs twice; -1 means there is none.
    int findColumn(std::string_view name) const {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (sameNameNoCase(columns_[i].name, name)) return static_cast<int>(i);
        }
        return -1;
    }

    // Column types we can read; any other column is only there to be passed over.
    bool readable(const Column& c) const {
        switch (c.type) {
            case 'C':
            case 'N':
            case 'F':
            case 'D':
            case 'L':
            case 'M':
                return true;
            case 'I':
                // The binary types are read at a fixed width by numberOf(), so a column of another
                // length is left unread.
                return c.length == 4;
            case 'Y':
                return c.length == 8;
            case 'B':
                return flavour_ == Flavour::VisualFoxPro && c.length == 8;  // a double there
            default:
                return false;
        }
    }

    // A field or memo without a readable column of its name is no error: it gets no binding and
    // stays as decode() cleared it. A field's external name, when it has one, replaces its own
    // name in the search.
    void bind() {
        const auto& fields = def_->fields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldDef& f = fields[i];
            if (!isText(f.type) && !isNumber(f.type)) continue;
            const int c = findColumn(f.external.empty() ? f.name : f.external);
            if (c >= 0 && readable(columns_[c])) fields_.push_back({i, static_cast<std::size_t>(c)});
        }
        const auto& memos = def_->memos();
        for (std::size_t i = 0; i < memos.size(); ++i) {
            const int c = findColumn(memos[i].name);
            // A memo of the definition binds to 'M' columns only. An ordinary field may bind to
            // one too, and then receives the block number, not the text.
            if (c >= 0 && columns_[c].type == 'M') memos_.push_back({i, static_cast<std::size_t>(c)});
        }
    }

    int openMemo() {
        bool needed = false;
        // One memo column makes the memo file a requirement, even if the definition does not use
        // that column.
        for (const Column& c : columns_) needed = needed || c.type == 'M';
        if (!needed) return 0;
        const char* ext = flavour_ == Flavour::DBase3 ? "DBT" : "FPT";
        const auto memoPath = findBeside(path_, ext);
        if (!memoPath) return damaged(std::string("its memo file (.") + ext + ") is missing");
        std::string why;
        if (int rc = openRegularFile(*memoPath, false, memo_, why)) {
            return fail(rc, rc == err::kDriverError ? path_ + ": its memo file is not a regular file" : why);
        }
        const int fd = memo_.get();
        struct stat st;
        if (::fstat(fd, &st) != 0) return damaged(std::strerror(errno));
        memoSize_ = static_cast<std::uint64_t>(st.st_size);
        unsigned char head[kMemoHeaderSize];
        if (memoSize_ < kMemoHeaderSize ||
            readAt(fd, head, sizeof head, 0) != static_cast<long>(sizeof head)) {
            return damaged("its memo file is shorter than a memo header");
        }
        // An .FPT file gives its block size in its header, big endian; for .DBT it is fixed. Zero
        // is refused because every block number would then lead to the start of the file.
        memoBlockSize_ = flavour_ == Flavour::DBase3 ? kDbtBlockSize : be16(head + 6);
        if (memoBlockSize_ == 0) return damaged("its memo file gives a block size of 0");
        return 0;
    }

    // The row at `pos` from the chunk in memory, reading the chunk that lies ahead of it in the
    // walk's direction when it is not there; nullptr (and the error text) on a failed read.
    const unsigned char* row(RecordPosition pos, bool forward) {
        if (pos < chunkFirst_ ||
            pos >= chunkFirst_ + static_cast<RecordPosition>(chunk_.size() / rowLength_)) {
            const auto n = static_cast<RecordPosition>(chunkRows_);
            // With 655 rows to a chunk, a backward walk that misses at row 1000 loads 346 to 1000
            // and so has the next 654 steps in memory; a forward walk loads from 1000 on. Near the
            // start, a backward miss at row 100 loads from row 1, which still covers it.
            const RecordPosition first = forward ? pos : std::max<RecordPosition>(1, pos - n + 1);
            const RecordPosition last = std::min(rows_, first + n - 1);
            chunk_.resize(static_cast<std::size_t>(last - first + 1) * rowLength_);
            const std::uint64_t off = headerLength_ + static_cast<std::uint64_t>(first - 1) * rowLength_;
            if (readAt(table_.get(), chunk_.data(), chunk_.size(), off) != static_cast<long>(chunk_.size())) {
                // The buffer was already resized and may be partly overwritten, so it is emptied
                // lest a later call take its contents for rows.
                chunk_.clear();
                damaged("the table ended before row " + std::to_string(last) + " (changed while open?)");
                return nullptr;
            }
            chunkFirst_ = first;
        }
        return chunk_.data() + static_cast<std::size_t>(pos - chunkFirst_) * rowLength_;
    }

    // The block of a memo column: ASCII digits, or 4 binary bytes in Visual FoxPro tables.
    std::optional<std::uint32_t> memoBlock(const Column& c, const unsigned char* r) const {
        const unsigned char* p = r + c.offset;
        if (c.length == 4) return le32(p);
        // A blank column gives 0, which readMemo() takes as no memo. Any character other than a
        // digit inside the trimmed text gives nullopt, which decode() reports as damage.
        const std::string_view text = trimmed({reinterpret_cast<const char*>(p), c.length});
        std::uint64_t v = 0;
        for (char ch : text) {
            if (ch < '0' || ch > '9') return std::nullopt;
            v = v * 10 + static_cast<std::uint64_t>(ch - '0');
            // Tested after each digit, so v stays far below the limit of 64 bits however long the
            // column is.
            if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        }
        return static_cast<std::uint32_t>(v);
    }

    // `block` is the number decode() has already taken from a memo column; for other types it is 0
    // and not looked at.
    double numberOf(const Column& c, const unsigned char* r, std::uint32_t block) const {
        const unsigned char* p = r + c.offset;
        const std::string_view text(reinterpret_cast<const char*>(p), c.length);
        switch (c.type) {
            case 'D':
                return static_cast<double>(dayNumber(text));
            case 'L':
                return c.length > 0 ? p[0] : 0;
            case 'M':
                return block;
            case 'I':
                return static_cast<std::int32_t>(le32(p));
            case 'Y': {
                const std::uint64_t u = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
                // The stored integer counts ten-thousandths: 12345 reads as 1.2345.
                return static_cast<double>(static_cast<std::int64_t>(u)) / 10'000;  // four implied places
            }
            case 'B': {
                const std::uint64_t u = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
                double v;
                std::memcpy(&v, &u, sizeof v);
                return std::isfinite(v) ? v : 0;
            }
            default:
                return parseNumber(text);
        }
    }

    // Numbers kept as digits are passed on as written, without padding, so "  12.50" stays "12.50"
    // and is not reformatted. Binary numbers go through numberOf(). Character, date and logical
    // columns keep their bytes, blanks included, and storeText() cuts or pads them.
    std::string textOf(const Column& c, const unsigned char* r, std::uint32_t block) const {
        const std::string_view text(reinterpret_cast<const char*>(r + c.offset), c.length);
        switch (c.type) {
            case 'N':
            case 'F':
                return std::string(trimmed(text));
            case 'M':
                return c.length == 4 ? std::to_string(block) : std::string(trimmed(text));
            case 'I':
            case 'Y':
            case 'B':
                return numberText(numberOf(c, r, block));
            default:
                return std::string(text);
        }
    }

    int decode(const unsigned char* r, void* buffer) {
        // Cleared first because the bindings may cover just part of the record, and readMemo()
        // leaves its target untouched for block 0. When a column is damaged, decoding stops there
        // and the buffer holds a partly filled record.
        def_->clear(buffer);
        def_->clearMemos(buffer);
        for (const Binding& b : fields_) {
            const FieldDef& f = def_->fields()[b.target];
            const Column& c = columns_[b.column];
            std::uint32_t block = 0;
            if (c.type == 'M') {
                const auto m = memoBlock(c, r);
                if (!m) return damaged("column " + c.name + " holds no memo block number");
                block = *m;
            }
            if (isText(f.type)) {
                storeText(f, buffer, textOf(c, r, block));
            } else {
                storeNumber(f, buffer, numberOf(c, r, block));
            }
        }
        for (const Binding& b : memos_) {
            const MemoDef& m = def_->memos()[b.target];
            const Column& c = columns_[b.column];
            const auto block = memoBlock(c, r);
            if (!block) return damaged("column " + c.name + " holds no memo block number");
            if (int rc = readMemo(*block, static_cast<char*>(buffer) + m.offset,
                                  std::min(m.capacity, kMaxMemoText), c.name)) {
                return rc;
            }
        }
        return 0;
    }

    // Reads the text of a memo into `out` (already blank) up to `limit` bytes. Block 0 is no memo.
    int readMemo(std::uint32_t block, char* out, std::size_t limit, const std::string& column) {
        if (block == 0 || limit == 0) return 0;
        // The product is formed in 64 bits; a 32-bit block number times a 16-bit block size cannot
        // overflow it.
        const std::uint64_t off = block * memoBlockSize_;
        const std::string where = "the memo of column " + column + " at block " + std::to_string(block);
        // With a block size of 64, blocks 1 to 7 fall within the 512 header bytes and block 8 is
        // the first that can hold a memo.
        if (off < kMemoHeaderSize) return damaged(where + " lies inside the memo file's header");
        std::size_t n = 0;
        if (flavour_ == Flavour::DBase3) {
            // The text runs to the end mark (0x1A 0x1A, some writers leave one 0x1A).
            if (off >= memoSize_) return damaged(where + " lies beyond the memo file");
            // A .DBT memo has no stored length, so as much as fits is read and the end mark is
            // looked for afterwards. Without a mark the text runs to the limit or the end of the
            // file.
            n = static_cast<std::size_t>(std::min<std::uint64_t>(limit, memoSize_ - off));
            if (readAt(memo_.get(), out, n, off) != static_cast<long>(n))
                return damaged("cannot read " + where);
            if (const auto* end = static_cast<const char*>(std::memchr(out, 0x1A, n))) {
                n = static_cast<std::size_t>(end - out);
            }
        } else {
            unsigned char head[8];
            if (off + sizeof head > memoSize_) return damaged(where + " lies beyond the memo file");
            if (readAt(memo_.get(), head, sizeof head, off) != static_cast<long>(sizeof head)) {
                return damaged("cannot read " + where);
            }
            const std::uint64_t length = be32(head + 4);
            // The check above ensures that the block's 8-byte head fits, so this subtraction
            // cannot go below 0. In a file of 1000 bytes, a memo at 960 may be at most 1000 - 960
            // - 8 = 32 bytes long.
            if (length > memoSize_ - off - sizeof head) {
                return damaged(where + " is " + std::to_string(length) +
                               " bytes long, past the memo file's end");
            }
            // A memo longer than the record's room is cut without an error; its full length has
            // been checked against the file all the same.
            n = static_cast<std::size_t>(std::min<std::uint64_t>(limit, length));
            if (readAt(memo_.get(), out, n, off + sizeof head) != static_cast<long>(n)) {
                return damaged("cannot read " + where);
            }
        }
        // Needed although the buffer was blank: a .DBT read may have put the end mark and whatever
        // follows it into `out`.
        std::memset(out + n, ' ', limit - n);
        return 0;
    }

    // Not owned: the definition must outlive the open table, since every decoded row goes through
    // it.
    const RecordDef* def_ = nullptr;
    std::string path_;
    std::string error_;
    Fd table_;
    Fd memo_;
    Flavour flavour_ = Flavour::DBase3;
    // Also the file offset of row 1; row n starts at headerLength_ + (n - 1) * rowLength_.
    std::uint64_t headerLength_ = 0;
    std::uint64_t rowLength_ = 0;
    RecordPosition rows_ = 0;  // complete rows, deleted ones included
    // Taken once when the memo file is opened. Each block is checked against it, and if the file
    // shrinks later, the short read is what reports it.
    std::uint64_t memoSize_ = 0;
    std::uint64_t memoBlockSize_ = 0;
    std::vector<Column> columns_;
    std::vector<Binding> fields_;
    std::vector<Binding> memos_;
    std::vector<unsigned char> chunk_;  // whole rows from chunkFirst_ on
    RecordPosition chunkFirst_ = 0;
    std::size_t chunkRows_ = 0;
    std::optional<long> live_;  // live rows, counted on first asking
};

}  // namespace

std::unique_ptr<FileDriver> makeDBaseDriver() { return std::make_unique<DBaseDriver>(); }

}  // namespace rt::detail
