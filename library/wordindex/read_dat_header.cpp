// The fixed-record header reader. The file is read with plain reads, not through the record
// driver, because the scan that uses the description reads it the same way.

#include "library/wordindex/read_dat_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/cp1252.h"
#include "runtime/sys/path.h"
#include "runtime/ui/dialogs.h"

namespace {

// Reads the header of a fixed-record data file with plain system calls and turns it into a file
// description and a list of field rows for the word scan. ReadDatHeader walks the descriptors in
// file order, checks each count and offset against the bytes present, and hands over its rows only
// once the whole header has passed. RefreshDatHeader later rereads just the fixed part to pick up
// a new record count, refusing if the layout has changed. Both begin with openAndReadHeader and
// return 1 on success and 0 on failure.
constexpr std::size_t kHeaderSize = 85;
constexpr std::size_t kFieldDescriptor = 27;
constexpr std::size_t kKeyDescriptor = 19;
constexpr std::size_t kKeyComponent = 6;
constexpr std::size_t kPictureDescriptor = 258;
constexpr std::size_t kArrayDescriptor = 6;
constexpr std::size_t kArrayDimension = 4;
constexpr std::size_t kRecordHeader = 5;
constexpr std::uint32_t kMostFields = 1000;
// Any one of these bits in the header's flag byte makes ReadDatHeader refuse the file. The memo
// bit, 0x08, is not among them.
constexpr std::uint8_t kRefused = 0x01 | 0x02 | 0x04 | 0x10;
constexpr std::uint8_t kHasMemo = 0x08;

// Puts the value together from bytes, low byte first, so neither alignment nor the machine's byte
// order matters: 0x34 0x12 gives 0x1234.
std::uint32_t get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t get32(const unsigned char* p) {
    return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16);
}

void box(std::string_view text, std::string_view title) { rt::MESSAGE(text, title, rt::icon::Hand); }
void badHeader() { box("Error Reading DAT File header. Aborting", "Error Reading Header"); }

// A read-only handle that closes itself on every way out.
class Handle {
  public:
    explicit Handle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Handle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return fd_ >= 0; }
    // A failed fstat gives 0, which makes the first bounds check in ReadDatHeader fail.
    off_t size() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
    }
    // Reads up to n bytes at the current position; the count read.
    std::size_t read(void* to, std::size_t n) {
        std::size_t got = 0;
        // A single read may return fewer bytes than asked for, so it is repeated until n is
        // reached. End of file and errors both end the loop, and callers detect them by a short
        // count.
        while (got < n) {
            const ssize_t r = ::read(fd_, static_cast<char*>(to) + got, n - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        return got;
    }

  private:
    int fd_;
};

// Steps 1 to 4 of both readers: the name, the open, the memo name and the fixed header.
bool openAndReadHeader(rt::File& table, DatFileDesc& desc, Handle*& out, unsigned char (&header)[kHeaderSize],
                       std::optional<Handle>& keep) {
    desc.CSEARCHFILE = rt::sys::osPath(table.name());
    if (::access(desc.CSEARCHFILE.c_str(), F_OK) != 0) {
        box("The File to be Searched Does Not Exist!", "No File to Search");
        return false;
    }
    // The handle is built in the caller's optional, so it stays open after this function returns;
    // out merely points into it.
    keep.emplace(desc.CSEARCHFILE);
    Handle& h = *keep;
    if (!h.ok()) {
        box("Unable to open the DAT file.  Did you add the .DAT extension? Aborting!", "Open File Error");
        return false;
    }
    // A memo name that is already set is kept. Otherwise it is made from the upper-cased file name
    // up to its first dot: words.dat gives WORDS.MEM.
    if (desc.CMEMOFILE.empty()) {
        std::string upper = desc.CSEARCHFILE;
        for (char& c : upper) c = rt::cp1252::toUpper(c);
        const std::size_t dot = upper.find('.');
        if (dot == std::string::npos) {
            box(". must be in file name indicating an extension", "Bad File Name");
            return false;
        }
        desc.CMEMOFILE = upper.substr(0, dot + 1) + "MEM";
    }
    // Leaves the file position just behind the fixed header, where ReadDatHeader goes on reading.
    if (h.read(header, kHeaderSize) != kHeaderSize) {
        badHeader();
        return false;
    }
    out = &h;
    return true;
}

}  // namespace

std::uint8_t ReadDatHeader(rt::File& table, rt::Queue<DatFieldQRow>& fields, DatFileDesc& desc,
                           rt::Queue<DatArrayQRow>* arrays) {
    desc.HASMEMO = 0;
    std::optional<Handle> keep;
    Handle* h = nullptr;
    unsigned char hd[kHeaderSize];
    if (!openAndReadHeader(table, desc, h, hd, keep)) return 0;
    if (hd[2] & kRefused) {
        box("file is locked, owned, encripted,compressed, or something bad. Aborting", "File Type");
        return 0;
    }
    // Counts and sizes sit at fixed byte offsets in the header; none is trusted until it has been
    // checked below.
    const std::uint32_t keyCount = hd[4];
    const std::uint32_t records = get32(hd + 5);
    const std::uint32_t fieldCount = get16(hd + 13);
    const std::uint32_t pictureCount = get16(hd + 15);
    const std::uint32_t arrayCount = get16(hd + 17);
    const std::uint32_t recordLength = get16(hd + 19);
    const std::uint32_t dataOffset = get32(hd + 21);
    if (fieldCount > kMostFields) {
        rt::MESSAGE("Max number of fields supported is 1000", "", rt::icon::Hand);
        return 0;
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(h->size());

    // The descriptors are read in full before a value of theirs is used; every count is bounded by
    // the bytes present, so a hostile count costs a short read, not a large allocation.
    std::uint64_t at = kHeaderSize;
    // Reads the next n bytes in sequence. The sum is formed in 64 bits and compared with the file
    // size before the buffer grows; at always equals the file position after a successful read.
    auto readPart = [&](std::string& into, std::uint64_t n) {
        if (at + n > fileSize) return false;
        into.resize(static_cast<std::size_t>(n));
        if (h->read(into.data(), into.size()) != into.size()) return false;
        at += n;
        return true;
    };
    std::string fieldBytes;
    if (!readPart(fieldBytes, static_cast<std::uint64_t>(fieldCount) * kFieldDescriptor)) {
        box("Error Reading Field Info. Aborting", "Error Reading Field Info");
        return 0;
    }
    std::string part;
    // Key contents aren't used, but their length varies, so each has to be read to find where the
    // next part begins. A key with 2 components takes 19 + 2 * 6 = 31 bytes.
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        if (!readPart(part, kKeyDescriptor)) return badHeader(), 0;
        const std::uint32_t components = static_cast<unsigned char>(part[0]);
        if (!readPart(part, static_cast<std::uint64_t>(components) * kKeyComponent)) return badHeader(), 0;
    }
    if (!readPart(part, static_cast<std::uint64_t>(pictureCount) * kPictureDescriptor)) return badHeader(), 0;
    std::vector<DatArrayQRow> dims;
    // Array numbers start at 1, so there is one slot more than arrays and slot 0 stays unused.
    std::vector<std::uint32_t> dimsOfArray(arrayCount + 1, 0);
    for (std::uint32_t a = 1; a <= arrayCount; ++a) {
        if (!readPart(part, kArrayDescriptor)) return badHeader(), 0;
        // Only the low 14 bits are the number of dimensions; the upper two are masked off.
        const std::uint32_t n = get16(reinterpret_cast<const unsigned char*>(part.data()) + 2) & 0x3FFF;
        if (!readPart(part, static_cast<std::uint64_t>(n) * kArrayDimension)) return badHeader(), 0;
        for (std::uint32_t d = 0; d < n; ++d) {
            const auto* p = reinterpret_cast<const unsigned char*>(part.data()) + d * kArrayDimension;
            dims.push_back({static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(d + 1),
                            static_cast<std::uint16_t>(get16(p)), static_cast<std::uint16_t>(get16(p + 2))});
        }
        dimsOfArray[a] = n;
    }
    // Records must begin behind the descriptors and within the file, and a record must be longer
    // than its own header. The last test also rules out a division by zero when MAXRECS is worked
    // out.
    if (dataOffset < at || dataOffset > fileSize || recordLength < kRecordHeader + 1) return badHeader(), 0;

    // Rows are gathered here first, so a header that fails halfway adds nothing to the caller's
    // queues.
    std::vector<DatFieldQRow> rows;
    for (std::uint32_t f = 0; f < fieldCount; ++f) {
        const auto* d = reinterpret_cast<const unsigned char*>(fieldBytes.data()) + f * kFieldDescriptor;
        // Only fields of types 3 and 4 get a row; the rest are passed over without any check.
        if (d[0] != 3 && d[0] != 4) continue;
        DatFieldQRow row;
        char name[16];
        for (int i = 0; i < 16; ++i) name[i] = rt::cp1252::toUpper(static_cast<char>(d[1 + i]));
        row.FLDNAME.assign({name, 16});
        row.FLDTYPE = d[0];
        const std::uint32_t offset = get16(d + 17);
        const std::uint32_t length = get16(d + 19);
        const std::uint32_t array = get16(d + 23);
        if (length == 0) return badHeader(), 0;
        // An array field stands as one row per element of its first dimension.
        std::uint32_t elements = 1, elementLength = length;
        if (array != 0) {
            if (array > arrayCount || dimsOfArray[array] == 0) return badHeader(), 0;
            for (const DatArrayQRow& r : dims)
                if (r.ARRAYNUM == array && r.DIMNUM == 1) elements = r.MAXDIM, elementLength = r.DIMLEN;
            if (elementLength == 0) return badHeader(), 0;
        }
        // The last element has to end inside the record. At offset 10, 3 elements of 20 bytes need
        // 10 + 60 + 5 = 75 bytes.
        if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(elements) * elementLength +
                kRecordHeader >
            recordLength)
            return badHeader(), 0;
        for (std::uint32_t e = 1; e <= elements; ++e) {
            DatFieldQRow r = row;
            // For that same array, elements 1, 2 and 3 get the offsets 16, 36 and 56, each with a
            // length of 19 and the suffix [1], [2] or [3].
            r.FOFFSET = static_cast<std::uint16_t>(offset + (e - 1) * elementLength + kRecordHeader + 1);
            r.FLDLEN = static_cast<std::uint16_t>(elementLength - 1);
            r.ARRAYNUM = static_cast<std::uint16_t>(array);
            if (array != 0) r.DIMSTR.assign("[" + std::to_string(e) + "]");
            rows.push_back(r);
        }
    }
    // Rows are appended; the caller's queue isn't emptied first.
    for (const DatFieldQRow& r : rows) {
        fields.buf = r;
        fields.add();
    }
    if (arrays)
        for (const DatArrayQRow& r : dims) {
            arrays->buf = r;
            arrays->add();
        }
    if (hd[2] & kHasMemo) desc.HASMEMO = 8;
    desc.NUMRECS = records;
    desc.RECLEN = static_cast<std::uint16_t>(recordLength);
    desc.DATAOFFSET = static_cast<std::int32_t>(dataOffset);
    // Only whole records fit a block: if it held 1000 bytes and records took 300, there would be 3
    // records and a buffer of 900.
    desc.MAXRECS = qy::wordindex::kScanBlockBytes / recordLength;
    desc.MAXBUFFERSIZE = desc.MAXRECS * recordLength;
    return 1;
}

// Meant for a description that ReadDatHeader has already filled, since it compares against its
// RECLEN and DATAOFFSET. A changed layout returns 0 without a message box, and NUMRECS is the only
// number updated.
std::uint8_t RefreshDatHeader(rt::File& table, DatFileDesc& desc) {
    std::optional<Handle> keep;
    Handle* h = nullptr;
    unsigned char hd[kHeaderSize];
    if (!openAndReadHeader(table, desc, h, hd, keep)) return 0;
    // The scan keeps the layout of the first read; a file of another layout would be read wrong.
    if (get16(hd + 19) != desc.RECLEN || get32(hd + 21) != static_cast<std::uint32_t>(desc.DATAOFFSET) ||
        static_cast<std::uint64_t>(desc.DATAOFFSET) > static_cast<std::uint64_t>(h->size()))
        return 0;
    desc.NUMRECS = get32(hd + 5);
    return 1;
}
