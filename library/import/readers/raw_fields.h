#pragma once
// The byte cursor of the binary readers over the raw input window: each field reader first
// advances and then reads, so the current byte is always the last one read. Before the first
// advance no byte is read yet.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace qy::import {

struct RawCursor {
    std::uint16_t windowPos = 1;
    std::int32_t inputPos = 1;
    bool fresh = true;    // byte 1 not read yet
    bool failed = false;  // an advance met the file's end

    // The window at the file's start; false when the file cannot be read (or is empty).
    bool begin() {
        fresh = true;
        failed = false;
        return StartInWindow(windowPos, inputPos) && InFileSize > 0;
    }
    // Makes the 1-based file position `at` the current byte, reading the window anew around it.
    bool refill(std::uint32_t at) {
        constexpr std::uint32_t kRecord = 10000;
        if (at < 1 || at > InFileSize) return false;
        const std::uint32_t block = (at - 1) / kRecord + 1;
        InWindow = rt::Str<20000>();
        DOSFile.setFrom(block);
        DOSFile.next();
        if (rt::errorCode() != 0) return false;
        std::memcpy(InWindow.data(), DOS.CHAR.data(), kRecord);
        if (InFileSize > block * kRecord) {
            DOSFile.next();
            if (rt::errorCode() != 0) return false;
            std::memcpy(InWindow.data() + kRecord, DOS.CHAR.data(), kRecord);
        }
        windowPos = static_cast<std::uint16_t>((at - 1) % kRecord + 1);
        inputPos = static_cast<std::int32_t>(at);
        fresh = false;
        return true;
    }
    bool advance() {
        if (fresh) {
            fresh = false;
            return true;
        }
        if (NextByte(windowPos, inputPos)) return true;
        failed = true;
        return false;
    }
    // The bytes read so far: the current byte's number in the file.
    std::uint32_t count() const { return fresh ? 0 : static_cast<std::uint32_t>(inputPos); }
    unsigned char current() const { return static_cast<unsigned char>(InWindow.data()[windowPos - 1]); }

    bool skip(std::uint32_t n) {
        for (; n > 0; --n)
            if (!advance()) return false;
        return true;
    }
    // skip() in large steps: at once within the window's earlier half (no record to read there),
    // byte by byte beyond it so that the window moves on. The bytes must lie in the file.
    bool skipFast(std::uint32_t n) {
        constexpr std::uint16_t kHalf = 10000;
        if (n > 0 && fresh) {
            fresh = false;
            --n;
        }
        if (n > 0 && windowPos < kHalf) {
            const std::uint32_t jump =
                std::min<std::uint32_t>({n, static_cast<std::uint32_t>(kHalf - windowPos),
                                         InFileSize - static_cast<std::uint32_t>(inputPos)});
            windowPos = static_cast<std::uint16_t>(windowPos + jump);
            inputPos += static_cast<std::int32_t>(jump);
            n -= jump;
        }
        return skip(n);
    }
    // Reads the next `n` bytes (all that are left when fewer) onto `out`, kept to `keep` bytes, a run
    // of the window at a time. False when the file ended first.
    bool readInto(std::uint32_t n, std::string& out, std::size_t keep) {
        while (n > 0) {
            if (!advance()) return false;
            const std::uint32_t inWindow = static_cast<std::uint32_t>(InWindow.size()) - windowPos + 1;
            const std::uint32_t run =
                std::min({n, inWindow, InFileSize - static_cast<std::uint32_t>(inputPos) + 1});
            if (out.size() < keep)
                out.append(InWindow.data() + windowPos - 1, std::min<std::size_t>(run, keep - out.size()));
            n -= run;
            if (!skipFast(run - 1)) return false;
        }
        return true;
    }
    // Moves forward until `at` is the current byte; false at the file's end or when it lies behind.
    bool forwardTo(std::uint32_t at) {
        while (count() < at)
            if (!advance()) return false;
        return count() == at;
    }
    std::uint8_t u8() { return advance() ? current() : 0; }
    std::uint32_t le(int bytes) {
        std::uint32_t v = 0;
        for (int k = 0; k < bytes; ++k) {
            if (!advance()) return 0;
            v |= static_cast<std::uint32_t>(current()) << (8 * k);
        }
        return v;
    }
    // A length byte and that many bytes, kept to `keep`; empty at the file's end.
    std::string text(std::size_t keep) {
        std::string s;
        if (!advance()) return s;
        const unsigned n = current();
        for (unsigned k = 0; k < n; ++k) {
            if (!advance()) return s;
            if (s.size() < keep) s += static_cast<char>(current());
        }
        return s;
    }
};

// The day number of a day, month and full year; 0 for a day the calendar lacks.
long CimDate(unsigned day, unsigned month, unsigned year);
// The runtime time of hours, minutes and seconds; 0 when one is out of range.
std::int32_t CimTime(unsigned hour, unsigned minute, unsigned second);
// The name without a leading "CIS:" in any letter case.
std::string WithoutCisPrefix(std::string_view name);
// A subject beginning "Copy of:" becomes its characters 10 to 50.
std::string WithoutCopyOf(std::string_view subject);
// The text repair of the service's message texts: "@l" at the start means line feeds first, else
// the "@b" codes first; the other conversion only when the first changed nothing.
void RepairCimText(std::string& text, std::uint8_t mode);

// A recipient of a mail as the file lists it.
struct CimRecipient {
    std::string name;  // 40
    std::string address;
    std::string type;  // "TO", "CC", "BC"
};

// Stages the mail in NHR (header, sender, direction, number and text set; INTERNAL its
// database) for its recipients: without one, a received mail goes to the owner and a sent one is
// not stored; a received mail with several is one record to the owner with a CCT row per
// recipient (of type `copyType`, or each its own when empty; the record of type `recordType`, or
// the first recipient's when empty); a sent mail gives one record per recipient, the further ones
// numbered from `counter`. False when nothing was stored.
bool StageCimMail(const std::vector<CimRecipient>& recipients, std::uint32_t& counter,
                  std::string_view copyType, std::string_view recordType);

}  // namespace qy::import
