#pragma once
// The keyword scan: the indexed words that match one typed word, found by reading the word-list
// file as raw records (read_dat_header.h) rather than through its keys. KeywordScan is the scan
// itself, one block of records per step, so that tests drive it without a window; FindKeyword
// runs it under its progress window, one block per timer tick.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/wordindex/read_dat_header.h"
#include "runtime/core/queue.h"

// A row of the scan's hit list: the record number of a matching word-list record.
struct HitPtrQRow {
    std::int32_t HITPTR = 0;
};

namespace qy::wordindex {

// The 1-based position of the first occurrence of `pattern` ("?" matches any character) in
// `text` with its trailing blanks ignored, or 0. wordFlag 0: anywhere; 1: it must end the text
// or be followed by a character below a blank; another value: the characters around it, where
// there are any, must be below that value (a blank gives the whole word).
std::int32_t PatternScan(std::string_view pattern, std::string_view text, std::uint8_t wordFlag);

// The 1-based position of the first word of `text` whose Soundex code begins with `code`, the
// characters going through `table` first; 0 when there is none.
std::int32_t SoundexScan(std::string_view code, std::string_view text, const std::uint8_t (&table)[256]);

// The Soundex code of an upper-case word of letters; blank when a later character is not a letter.
std::string SoundexCode(std::string_view word);

enum class ScanMode : std::uint8_t { Soundex = 1, Approximate = 2, Anywhere = 3, AtStart = 4 };

struct ScanRequest {
    std::uint8_t mode = 4;
    std::int32_t degree = 0;  // approximate: allowed errors
    bool wholeWord = false;
    std::uint8_t startsWith = 0;  // approximate: the case flag
    std::string text;             // upper case, or the Soundex code
};

// Where the scan gets its block; returns nullptr when it cannot. Tests inject a failing one.
using ScanAllocator = std::function<void*(std::size_t)>;

class KeywordScan {
  public:
    KeywordScan(rt::Queue<HitPtrQRow>& hits, const DatFileDesc& desc, const DatFieldQRow& word,
                ScanRequest request, ScanAllocator allocate = {});
    ~KeywordScan();
    KeywordScan(const KeywordScan&) = delete;
    KeywordScan& operator=(const KeywordScan&) = delete;

    // Opens the file and gets the block; false after the failure's box.
    bool open();
    // Reads and tests the next block; true when the file is exhausted.
    bool step();
    int percent() const;
    std::size_t blockSize() const { return size_; }

  private:
    bool matches(std::string_view field);
    void release();

    rt::Queue<HitPtrQRow>& hits_;
    const DatFileDesc& desc_;
    DatFieldQRow word_;
    ScanRequest req_;
    ScanAllocator allocate_;
    struct Part {
        std::string text;
        bool anchored = false;
    };
    std::vector<Part> parts_;
    bool hasStar_ = false;
    std::size_t startWindow_ = 0;
    int fd_ = -1;
    char* block_ = nullptr;
    bool ownBlock_ = false;
    std::size_t size_ = 0;
    std::uint64_t counter_ = 0;
    struct Work;
    Work* work_ = nullptr;
};

}  // namespace qy::wordindex

// Scans the word list for `request` under the progress window " Finding a Keyword". 1 when the
// window ended normally (GlobalResponse 1: scanned to the end, 2: cancelled), 0 on a failure
// before the first block.
std::uint8_t FindKeyword(rt::Queue<HitPtrQRow>& hits, const DatFileDesc& desc,
                         const rt::Queue<DatFieldQRow>& fields, const qy::wordindex::ScanRequest& request);
