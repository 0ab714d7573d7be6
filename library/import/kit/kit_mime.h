#pragma once
// MIME bodies, transfer encodings, encoded words, and markup (HTML, text/enriched) to plain text.
// Pure functions over bytes: no tables, no globals, no runtime state; any thread may call them.
// Texts are code page 1252 bytes. Every result is bounded by the size it is given (or by
// kTextSize), and every routine runs in time linear in its input, whatever the bytes.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qy::kit {

inline constexpr std::size_t kTextSize = 64000;    // a stored message text
inline constexpr std::size_t kBoundarySize = 100;  // a multipart boundary
inline constexpr std::string_view kRemoveMarker = "!!!Remove this!!!";

// One entry of a reader's line queue: up to 400 bytes of a line, and whether the physical line goes
// on in the next entry.
struct MimeLine {
    std::string text;
    bool split = false;
};

// The entries a physical line makes in a line queue: the line is cut at 1,200 bytes and then held
// in up to three entries of 400, each marked split when the line goes on behind it. An empty line
// makes one empty entry.
struct LinePieces {
    std::string_view text[3];
    bool split[3] = {false, false, false};
    std::size_t count = 0;
};
LinePieces SplitLine(std::string_view line);

enum class TransferEncoding : unsigned char { None, QuotedPrintable, Base64 };

// What the walk of a body found: the content kind (0 plain, 1 HTML, 2 text/enriched) and the
// transfer encoding of the kept text, which applies from line `encodedFrom` (an index into the
// queue) on; lines before it (the preamble) are taken as they are.
struct MimeBody {
    unsigned char kind = 0;
    TransferEncoding encoding = TransferEncoding::None;
    std::size_t encodedFrom = 0;
};

// The encoding a "Content-Transfer-Encoding:" header line names; None for any other line or value.
TransferEncoding ParseTransferEncoding(std::string_view line);

// Decodes a quoted-printable body: every "=XX" in either case, and "=" at a line's end (blanks
// allowed after it) as a soft break that joins the lines. Any other "=" stays. At most `limit` bytes.
std::string DecodeQuotedPrintable(std::string_view text, std::size_t limit = kTextSize);

// True when the text, after leading white space, opens with a markup tag ("<" and a letter or "!",
// closed on its line, no "@" inside: "<john@example.org>" is an address, not a tag).
bool BeginsWithTag(std::string_view text);

}  // namespace qy::kit

// Looks for "BOUNDARY=" (any case) in `line` from the 1-based `start` on. Returns true while no
// boundary was found, false once one was taken into `boundary` (at most 100 bytes; a quoted one
// ends at its closing quote, an unquoted one at ";" or a blank).
bool GetMimeBoundary(std::size_t start, std::string_view line, std::string& boundary);

// Reads the body's own header lines from `first`, moves `first` to the first body line, and walks
// a multipart body with `MarkMimeParts`.
qy::kit::MimeBody FilterMimeBody(std::vector<qy::kit::MimeLine>& lines, std::size_t& first);

// Marks every line from `first` on that is not kept: the preamble and the first text part (plain or
// HTML, also inside a nested alternative or related multipart) stay, everything else gets the
// removal marker. A part without a Content-Type line is plain text. kind is 1 when the kept part is HTML.
qy::kit::MimeBody MarkMimeParts(std::vector<qy::kit::MimeLine>& lines, std::size_t first,
                                std::string_view boundary);

// True when the text begins like a mail header line that a body should not hold.
bool IsHeaderText(std::string_view text);

// Joins the unmarked entries [first, end) of the queue into one text of at most 64,000 bytes (CR LF
// between lines, split entries joined, leading blank lines dropped), decodes the kept part's transfer
// encoding, and turns HTML (kind 1, or kind 0 that begins with a tag) and text/enriched (kind 2) into
// plain text.
std::string BuildMessageText(unsigned char kind, std::span<const qy::kit::MimeLine> lines, std::size_t first,
                             std::size_t end, const qy::kit::MimeBody& body = {});

// Rebuilds a text that holds a mail's own header block in place: its lines (cut at CR LF) go
// through FilterMimeBody and BuildMessageText as a reader's line queue would; the result is cut
// at `size`.
void RefilterMimeText(std::size_t size, std::string& text);

// The subject left-justified, without one leading "RE:" (any case).
std::string NormalizeSubject(std::string_view subject);

// The byte two hexadecimal digits (either case) stand for; nothing when they are not hex digits.
std::optional<unsigned char> QpHexByte(char high, char low);

// Decodes "=XX" held in buf[0..2] into buf[0]; false (buf unchanged) when it is no escape.
bool DecodeQpPair(std::size_t size, char* buf);

// Decodes base64 text (characters outside the alphabet are passed over, "=" pads give no bytes) into
// at most `limit` bytes; with charset '2' (ISO-8859-2) bytes from 160 up go through Latin2Table.
std::string DecodeBase64(std::string_view text, char charset, std::size_t limit = 100);

// ISO-8859-2 bytes 160 to 255 as code page 1252 bytes.
extern const unsigned char Latin2Table[96];

// Decodes every RFC 2047 encoded word of the field in place (ISO-8859-1, ISO-8859-2, US-ASCII; Q or B);
// adjacent words join without the white space between them; the result is cut at `size`. A word of
// another charset, or one that does not end, stays as written.
void DecodeEncodedWord(std::size_t size, std::string& field);

// Decodes the character entity whose name follows an "&" (`behind`: the characters after it, up to 7
// are looked at). On success, `out` holds the character and `used` how many characters of `behind`
// it took.
bool DecodeEntity(std::string_view behind, std::size_t& used, char& out);

// Converts text/enriched to plain text in place (commands dropped, "<<" literals kept, param blocks
// dropped); at most `size` bytes.
void EnrichedToText(std::size_t size, std::string& text);

// Converts HTML to plain text in place: markup dropped, white space collapsed, entities decoded,
// breaks, list bullets and link targets written; at most `size` bytes.
void HtmlToText(std::size_t size, std::string& text);
