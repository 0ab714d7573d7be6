#pragma once
// Header lines, addresses, dates and the text clean-up tools of the parsing kit (see kit.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qy::kit {

// An address and the name written with it, as a sender or receiver is staged (60 characters each).
struct AddressParts {
    std::string address;
    std::string name;
};

// A day number and a time in the runtime's conventions; both 0 when the text gave no date.
struct DateTime {
    long date = 0;
    long time = 0;
};

// Asked for a multipart message's boundary: the start position in the line, the line upper-cased
// and as written. Returns the boundary, empty while the line holds none.
using BoundaryFinder =
    std::function<std::string(std::size_t start, std::string_view upper, std::string_view raw)>;

// What a mailbox message's header block says, before it is staged. The texts are the lines' values
// as written, from the position behind their names.
struct MailHeaderFields {
    bool ok = false;               // false for a news article or a multipart message without a boundary
    bool news = false;             // a Newsgroups line was met
    std::uint8_t contentKind = 0;  // 0 plain text, 1 HTML, 2 enriched
    bool multipart = false;
    std::string boundary;
    bool fromSeen = false, toSeen = false;
    std::string from, to, date, subject;
    std::size_t nextLine = 0;  // 1-based; the line after the blank line that ended the block
};

}  // namespace qy::kit

// The kind of a header line: 1 From, 2 Date, 3 To, 4 Subject, 5 Newsgroups, 6 Message-ID, 99 a
// line the readers pass over (transport and MIME lines, an mbox "From " separator), 0 anything else.
std::uint8_t HeaderKind(std::string_view line);

// True for an mbox separator line, "From " with a sender and a date ("From joe@x.org Tue Jan  5
// 10:20:30 1999", "From - Tue Oct 02 00:26:47 2007"): a month name and an hh:mm time stand behind
// the sender, so that a body line such as "From time to time" is none.
bool IsMboxSeparator(std::string_view line);

// Splits a sender or receiver text into its address (lower-cased) and name. The engine stores them
// into the fields of its mode.
qy::kit::AddressParts SplitAddress(std::string_view text);

// Reads the header block of a mailbox message from the 1-based line `first` of `lines` up to the
// first blank line. `findBoundary` is asked for the boundary of a multipart message.
qy::kit::MailHeaderFields ParseMailHeaders(std::span<const std::string_view> lines, std::size_t first,
                                           const qy::kit::BoundaryFinder& findBoundary);

// The date and time of a Date header's text in one of the forms mail and news write; `pegasus`
// reads the form that file type writes first. A text of no known form, a month name not known, or
// a day the month lacks gives date and time 0.
qy::kit::DateTime ParseMailDate(std::string_view text, bool pegasus);
// ParseMailDate without the Pegasus form, for news and mixed files.
qy::kit::DateTime ParseHeaderDate(std::string_view text);

// The day number of a day, year and three-letter month name (English or German, in capitals or
// capitalised); a two-digit year is 1980-1999 for 80-99 and 2000-2079 for 00-79. 0 for an unknown
// month or a day the month lacks.
long ParseDate(long day, long year, std::string_view month);

// Normalises an online-service user id in place ("76543.210" -> "76543,210", no blank behind the
// comma, no enclosing square brackets). False, and the text unchanged, for an internet address or
// a text with neither comma nor point.
bool FixCISId(std::string& text);

// The address and name of a text that may carry an online-service id ("Joe Bloggs 76543,210",
// "[76543,210]"). Mode 1: the text is a name unless it holds an id; mode 2: it carries an
// address, also as "Name VAVERO: user@host" or "Name address". The parts are cut at their sizes.
qy::kit::AddressParts FindCISAdress(int mode, std::string_view text, std::size_t addressSize = 60,
                                    std::size_t nameSize = 60);

// Splits a text without "@" into a service id and the name before it. For a mail (kind 2) a text
// that holds no id splits at its last blank; otherwise it is all name.
qy::kit::AddressParts SplitServiceId(std::uint8_t kind, std::string_view text);

// The address (as written) and name of a sender or receiver text of a news, forum or mixed file
// (kind 1 forum, 2 mail, 3 newsgroup). Which fields take them is the engine's step.
qy::kit::AddressParts ParseAddressLine(std::uint8_t kind, std::string_view text);

// Moves `pos` to the first byte above 32 (8-bit bytes count as text) from `pos` to `limit`, both
// included; leaves it when there is none or `pos` is not below `limit`. Bytes beyond the line are
// blanks.
void SkipBlanks(std::string_view line, std::size_t& pos, std::size_t limit);

// The address of an address text: a service id normalised, the part behind "INTERNET:" of a
// gateway address, any other internet address as it stands. At most 100 characters.
std::string CleanAddress(std::string_view address);

// Line separators to CR LF in place: separator 0 converts every NUL, separator LF converts only a
// text that holds no CR LF yet; any other separator leaves the text. The result is cut at `size`.
void MakeCrLf(std::size_t size, std::string& text, char separator);

// Trims CR, LF and the line codes "@b" and "@l" from both ends of the text, in place.
void StripChar(std::uint8_t mode, std::size_t size, std::string& text);

// Line feeds to CR LF (a run of n line feeds gives n pairs, the blanks before it dropped), then
// StripChar; `length` is the new length. True when a line feed was converted.
bool LfToCrLf(std::uint8_t mode, std::size_t size, std::string& text, std::size_t& length);
// The line code "@b" with the line feeds behind it to CR LF pairs ("@b" CR LF to one pair), then
// StripChar; `length` is the new length. False, and the text unchanged, when there was none.
bool AtCodesToCrLf(std::uint8_t mode, std::size_t size, std::string& text, std::size_t& length);

// Translates the bytes 128-255 of the first `length` bytes from DOS code page 850 to code page
// 1252 in place; the characters 1252 lacks become blanks. True when a byte was translated.
bool OemConvert(std::string& text, std::size_t length);
