#pragma once
// What the sliced raw readers of the news and mail clients share: their place in the raw input
// window, the growing number of messages a call stages, line reading into the queue, and the
// staging of a message into its newsgroup or the owner's mail database.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "library/import/import.h"

namespace qy::import::slice {

// One message keeps at most this many entries (80 MB); what lies beyond is read and passed over.
inline constexpr std::size_t kMaxEntries = 200000;

// A reader's own pair of window positions. `ended`: no byte is left to read.
struct Cursor {
    std::uint16_t windowPos = 1;
    std::int32_t inputPos = 1;
    bool ended = true;

    // The initialise call's window; false (and ended) when the file cannot be read.
    bool start();
    char current() const { return InWindow.data()[windowPos - 1]; }
    // Up to `max` bytes from the current one, within the file and the window: up to 10,000 are
    // always there while the file goes on.
    std::string_view peek(std::size_t max) const;
    // The bytes from the current one to the file's end.
    std::size_t left() const { return ended ? 0 : InFileSize - static_cast<std::uint32_t>(inputPos) + 1; }
    // Moves `n` bytes on; past the last byte the cursor has ended. False once ended.
    bool advance(std::size_t n);
};

// How many messages a work call stages: one in the first call of a file, one more in each later
// call, at most the import's messages-per-call setting.
struct Quota {
    std::uint32_t calls = 0;
    std::uint32_t limit = 1;
    void reset();
    std::uint32_t nextCall();
};

// The initialise call of a sliced reader: the window filled, the messages per call counted anew.
// Always true.
bool StartFile(Cursor& c, Quota& quota, double& position);

// What reading the next message gave: one staged with a text (it counts to the call's quota), one
// dropped, skipped or staged empty, or none, the file being finished.
enum class Next { Staged, Passed, None };

// A work call: messages read by `next`, each from an empty queue, up to the call's quota or the
// end of the file. True at the end.
bool WorkCall(Cursor& c, Quota& quota, LineQueue& q, std::uint8_t& subState, double& position,
              const std::function<Next()>& next);

// How a line ends: at LF alone with a CR as text, or at CR LF and at a lone LF.
enum class LineEnds : unsigned char { Lf, CrLf };

// Appends a physical line to the queue in entries of 400 bytes, each but the last marked split.
void pushLine(LineQueue& q, std::string_view line);

// Reads the rest of the current line into the queue and passes its line end. False when the file
// ended first (the bytes read are queued when there are any).
bool readLine(Cursor& c, LineQueue& q, LineEnds ends);

// The header lines from `first` to `next` name the body's transfer encoding when the header
// parser's walk gave none.
void takeTransferEncoding(qy::kit::MimeBody& body, const LineQueue& q, std::size_t first, std::size_t next);

// The number the digits at the text's start form, after leading blanks; `digitsOnly` is false when
// anything else follows them or there are none. Saturates instead of wrapping.
std::uint64_t LeadingNumber(std::string_view text, bool* digitsOnly = nullptr);

// Counts the message as skipped; false.
bool skip();

// The staged record's newsgroup (the header parser's choice) as its database: section 1 of the
// group. False, counted as skipped, without newsgroup import, with a blank group, or where the
// database takes no import.
bool toNewsgroup(ImportDbQueue& queue);

// The owner's mail database as the staged mail's database, numbered from `counter`. False,
// counted as skipped, where it takes no import.
bool toOwnerMail(ImportDbQueue& queue, std::uint32_t& counter);

// Clears the staged record but its text, which every append sets: the 64,000-byte memo is not
// blanked twice for each message.
void clearStaged();

// Builds the text of the entries from `first` on and appends the staged record. True when its
// text is not empty.
bool appendStaged(const qy::kit::MimeBody& body, const LineQueue& q, std::size_t first);

}  // namespace qy::import::slice
