// The keyword scan and its two matchers.

#include "library/wordindex/find_keyword.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "library/tables/settings.h"
#include "library/tables/text_search.h"
#include "runtime/ui/dialogs.h"

namespace qy::wordindex {

namespace {

constexpr std::size_t kMostParts = 50;
// Tested in a record's first byte by step(), which passes over such records but still counts them.
constexpr std::uint8_t kDeleted = 0x10;
// One digit per letter from A to Z; "0" marks letters that add nothing to a code. SoundexCode and
// SoundexScan must share this table, or codes would not match their own words.
constexpr char kSoundexDigits[] = "01230120022455012623010202";

std::size_t clippedLength(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }
bool isLetter(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }

void box(std::string_view text, std::string_view title) { rt::MESSAGE(text, title, rt::icon::Hand); }

}  // namespace

// Compares bytes as they are, so both sides must already be in the same case. "B?D" in "ABCD"
// gives 2.
std::int32_t PatternScan(std::string_view pattern, std::string_view text, std::uint8_t wordFlag) {
    const std::size_t m = pattern.size();
    const std::size_t n = clippedLength(text);
    if (n == 0 || m == 0 || n < m) return 0;
    // The window moves one position at a time; a "?" matches anything, which would leave a skip
    // table little to skip over the short words of the word list.
    for (std::size_t at = 0; at + m <= n; ++at) {
        // k counts the pattern characters still unmatched, from the last one back; 0 means all of
        // them fit.
        std::size_t k = m;
        while (k > 0 && (pattern[k - 1] == '?' || pattern[k - 1] == text[at + k - 1])) --k;
        if (k != 0) continue;
        const std::size_t end = at + m;  // the character after the match, 0-based
        if (wordFlag == 1) {
            if (end != n && u8(text[end]) >= ' ') continue;
        } else if (wordFlag != 0) {
            if (at > 0 && u8(text[at - 1]) >= wordFlag) continue;
            if (end < n && u8(text[end]) >= wordFlag) continue;
        }
        return static_cast<std::int32_t>(at + 1);
    }
    return 0;
}

// Codes each word on the fly and stops as soon as the whole code is used up, so "R1" already
// matches "ROBERT" at its "B". A word with another first letter or a differing digit is skipped to
// its end.
std::int32_t SoundexScan(std::string_view code, std::string_view text, const std::uint8_t (&table)[256]) {
    const std::size_t m = code.size();
    const std::size_t n = clippedLength(text);
    if (n == 0 || m == 0 || n < m) return 0;
    std::size_t i = 0;
    const auto skipWord = [&] {
        while (i < n && u8(text[i]) >= '0') ++i;
    };
    while (i < n) {
        const std::uint8_t c = table[u8(text[i])];
        if (!isLetter(c)) {
            ++i;
            continue;
        }
        if (c != u8(code[0])) {
            ++i;
            skipWord();
            continue;
        }
        const std::size_t start = i;
        std::size_t k = 1;
        char last = 0;
        ++i;
        if (k == m) return static_cast<std::int32_t>(start + 1);
        bool dropped = false;
        while (i < n && u8(text[i]) > '0') {
            const std::uint8_t t = table[u8(text[i])];
            if (!isLetter(t)) break;
            const char d = kSoundexDigits[t - 'A'];
            ++i;
            // last is kept across letters coded "0", so equal digits with a vowel between them
            // count once, exactly as in SoundexCode.
            if (d == '0' || d == last) continue;
            if (d != code[k]) {
                dropped = true;
                break;
            }
            last = d;
            if (++k == m) return static_cast<std::int32_t>(start + 1);
        }
        // The rest of a dropped word is no word start.
        if (dropped) skipWord();
    }
    return 0;
}

// The code is neither padded nor cut to a fixed length: "ROBERT" gives "R163", and a word with no
// coded letters gives just its first letter. The first letter's own digit is not remembered, so
// "BB" gives "B1".
std::string SoundexCode(std::string_view word) {
    std::string code;
    if (word.empty() || !isLetter(u8(word[0]))) return code;
    code += word[0];
    char last = 0;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (!isLetter(u8(word[i]))) return {};
        const char d = kSoundexDigits[word[i] - 'A'];
        if (d == '0' || d == last) continue;
        code += d;
        last = d;
    }
    return code;
}

// Scratch space for ApproxMatch, allocated by open() only for mode 2 and kept for all records of
// the scan.
struct KeywordScan::Work {
    ApproxMatchWork approx;
};

KeywordScan::KeywordScan(rt::Queue<HitPtrQRow>& hits, const DatFileDesc& desc, const DatFieldQRow& word,
                         ScanRequest request, ScanAllocator allocate)
    : hits_(hits), desc_(desc), word_(word), req_(std::move(request)), allocate_(std::move(allocate)) {
    while (!req_.text.empty() && req_.text.back() == ' ') req_.text.pop_back();
    const std::size_t n = req_.text.size();
    // FLDLEN is one less than the number of bytes the field takes.
    const std::size_t fieldLength = static_cast<std::size_t>(word_.FLDLEN) + 1;
    // A whole-word search at the start needs one byte more than the word, to see what follows. For
    // "CAT" the window is 4: "CATS" shows its "S" and fails, while "CAT" and a blank passes.
    startWindow_ = n + (req_.wholeWord && n < fieldLength ? 1 : 0);
    std::size_t from = 0;
    // Cuts the text at its stars, leaving out empty pieces. "AB*CD" gives "AB", anchored because
    // it starts the text, and "CD", which may float; "*CD" gives only a floating "CD".
    while (from <= n) {
        std::size_t star = req_.text.find('*', from);
        if (star == std::string::npos) {
            if (from == 0) break;  // no "*" at all: one pattern
            star = n;
        }
        if (star > from && parts_.size() < kMostParts) {
            Part p{req_.text.substr(from, star - from), from == 0};
            if (p.anchored) startWindow_ = p.text.size();
            parts_.push_back(std::move(p));
        }
        from = star + 1;
    }
    hasStar_ = req_.text.find('*') != std::string::npos;
    startWindow_ = std::min(startWindow_, fieldLength);
}

KeywordScan::~KeywordScan() { release(); }

// Can run more than once, since each handle is reset after it is given up; the failures in open()
// and the destructor both use it. A block from an injected allocator is left to its provider.
void KeywordScan::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (block_ && ownBlock_) std::free(block_);
    block_ = nullptr;
    delete work_;
    work_ = nullptr;
}

bool KeywordScan::open() {
    fd_ = ::open(desc_.CSEARCHFILE.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        box("Unable to open the DAT file.  Did you add the .DAT extension? Aborting!", "Open File Error");
        return false;
    }
    struct stat st {};
    const std::uint64_t fileSize = ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    const std::size_t recordLength = desc_.RECLEN;
    // A negative offset is placed past the end of the file, which makes the size 0 and leads to
    // the "not indexed" box below.
    const std::uint64_t offset =
        desc_.DATAOFFSET < 0 ? fileSize + 1 : static_cast<std::uint64_t>(desc_.DATAOFFSET);
    // The description may come from another database's file: its word field must lie in a record.
    if (recordLength < 6 || word_.FOFFSET == 0 ||
        static_cast<std::size_t>(word_.FOFFSET) + word_.FLDLEN > recordLength) {
        box("Error Reading DAT File header. Aborting", "Error Reading Header");
        release();
        return false;
    }
    // A block holds whole records only, so that none is split between two steps.
    const std::uint64_t perBlock = (kScanBlockBytes / recordLength) * recordLength;
    std::uint64_t size = offset <= fileSize ? std::min(fileSize - offset, perBlock) : 0;
    while (size >= 1) {
        void* p = allocate_ ? allocate_(static_cast<std::size_t>(size))
                            : std::malloc(static_cast<std::size_t>(size));
        if (p) {
            block_ = static_cast<char*>(p);
            ownBlock_ = !allocate_;
            break;
        }
        // Tries again with half the size, rounded down to whole records. With records of 100
        // bytes, 1000 goes to 500, 200, 100 and then 0, which ends the loop without a block.
        size = (size / 2) / recordLength * recordLength;
    }
    if (!block_) {
        box("This database is not indexed.\r\nUnable to allocate memory for Search.", "Abort");
        release();
        return false;
    }
    size_ = static_cast<std::size_t>(size);
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        box("Seek start of data error*", "seek error");
        release();
        return false;
    }
    if (req_.mode == 2) work_ = new Work;
    return true;
}

bool KeywordScan::matches(std::string_view field) {
    // Under whole word, a neighbouring character must be below a blank; 0 switches the check off.
    const std::uint8_t bound = req_.wholeWord ? ' ' : 0;
    const std::string& w = req_.text;
    switch (req_.mode) {
        case 1:
            return SoundexScan(w, field, UpperCaseTable) != 0;
        case 2:
            return ApproxMatch(w, static_cast<std::int32_t>(w.size()), field,
                               static_cast<std::int32_t>(field.size()), bound, req_.startsWith, req_.degree,
                               work_->approx, UpperCaseTable) != 0;
        case 3:
        case 4:
            break;
        default:
            return false;
    }
    if (!hasStar_) {
        // Mode 3 looks through the whole field. Mode 4 sees only its beginning, which is what ties
        // the match to the start.
        return PatternScan(w, req_.mode == 3 ? field : field.substr(0, startWindow_), bound) != 0;
    }
    // Each part is searched for behind the end of the one before. For "AB*CD" in "ABXCD" with
    // blanks after it, "AB" moves pos to 2 and "CD" moves it to 5. Stars alone leave no parts and
    // match every record.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& p = parts_[i];
        const std::string_view rest = field.substr(pos);
        std::int32_t at;
        if (p.anchored)
            at = PatternScan(p.text, rest.substr(0, p.text.size()), 0);
        else if (i + 1 == parts_.size() && req_.wholeWord)
            at = PatternScan(p.text, rest, 1);
        else
            at = PatternScan(p.text, rest, 0);
        if (at == 0) return false;
        pos += static_cast<std::size_t>(at) - 1 + p.text.size();
        if (pos >= field.size()) return false;
    }
    return true;
}

bool KeywordScan::step() {
    // Without a successful open() there is nothing to read, and the scan counts as finished.
    if (!block_) return true;
    std::size_t got = 0;
    // A single read may deliver less than asked, so it is repeated; only a block still short after
    // that means the end. A read error ends the scan the same way.
    while (got < size_) {
        const ssize_t r = ::read(fd_, block_ + got, size_ - got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    const std::size_t recordLength = desc_.RECLEN;
    const std::size_t records = got / recordLength;
    const std::size_t fieldAt = word_.FOFFSET - 1u, fieldLength = word_.FLDLEN + 1u;
    for (std::size_t i = 0; i < records; ++i) {
        // Counted before the deleted test and carried on from block to block, because a hit is the
        // record's physical number, starting at 1.
        ++counter_;
        const char* rec = block_ + i * recordLength;
        if (u8(rec[0]) & kDeleted) continue;
        if (!matches({rec + fieldAt, fieldLength})) continue;
        hits_.buf.HITPTR = static_cast<std::int32_t>(counter_);
        hits_.add();
    }
    return got < size_;
}

int KeywordScan::percent() const {
    // An empty list is complete at once, and the division below never sees zero.
    if (desc_.NUMRECS == 0) return 100;
    // The cap holds the progress at 100 if more records are read than NUMRECS states; 150 of 600
    // gives 25.
    return static_cast<int>(std::min<std::uint64_t>(100, counter_ * 100 / desc_.NUMRECS));
}

}  // namespace qy::wordindex
