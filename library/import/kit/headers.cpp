/*
 * Recognises single mail and news header lines and gathers the fields of one mailbox message's
 * header block. Names are compared in capitals, on a copy of at most the first 100 bytes, while
 * values are cut from the line as written. ParseMailHeaders has its own chain of names and does
 * not call HeaderKind, so a new name may need adding in both. Nothing is kept between calls: the
 * block reader returns all it found in one result, with the line at which its caller goes on.
 */
#include <array>

#include "library/import/kit/kit_headers.h"
#include "library/import/kit/padded_text.h"
#include "runtime/core/str.h"

using namespace qy::kit;

namespace {

// Compared as prefixes of a line in capitals, so entries need capitals and their colon. The array
// size must equal the number of entries: a spare slot would be an empty name, which is a prefix of
// every line.
constexpr std::array<std::string_view, 19> kPassedOver = {"COMMENTS:",
                                                          "CONTENT-MD5:",
                                                          "CONTENT-TYPE:",
                                                          "CONTENT-LENGTH:",
                                                          "CONTENT-TRANSFER-ENCODING:",
                                                          "IN-REPLY-TO:",
                                                          "MIME-VERSION:",
                                                          "PATH:",
                                                          "RECEIVED:",
                                                          "REPLY-TO:",
                                                          "RETURN-PATH:",
                                                          "SENDER:",
                                                          "STATUS:",
                                                          "URL:",
                                                          "X-UIDL:",
                                                          "X-MAILER:",
                                                          "X-SENDER:",
                                                          "X-MIME-AUTOCONVERTED:",
                                                          "X-AUTHENTICATION-WARNING:"};

// The mbox separator "From sender date": an address in the sender's place, or the " - " some
// mailers write there instead ("From - Tue Jan  5 ...", so from position 5 on).
bool isSeparator(std::string_view upper) {
    if (!startsWith(upper, "FROM ")) return false;
    const std::string_view sender = from(upper, 7).substr(0, 44);  // positions 7 to 50
    if (sender.find('@') != std::string_view::npos) return true;
    // The test for "FROM " ensures five bytes, so substr(4) cannot throw; "FROM - TUE" gives " -
    // T".
    return upper.substr(4, 4).find(" - ") != std::string_view::npos;  // positions 5 to 8
}

}  // namespace

std::uint8_t HeaderKind(std::string_view line) {
    const std::string upper = rt::UPPER(line.substr(0, 100));
    const std::string_view u = upper;
    if (startsWith(u, "FROM:")) return 1;
    if (startsWith(u, "DATE:")) return 2;
    if (startsWith(u, "TO:")) return 3;
    if (startsWith(u, "SUBJECT:")) return 4;
    if (startsWith(u, "NEWSGROUPS:")) return 5;
    if (startsWith(u, "MESSAGE-ID:")) return 6;
    for (std::string_view name : kPassedOver)
        if (startsWith(u, name)) return 99;
    if (isSeparator(u)) return 99;
    return 0;
}

MailHeaderFields ParseMailHeaders(std::span<const std::string_view> lines, std::size_t first,
                                  const BoundaryFinder& findBoundary) {
    MailHeaderFields out;
    // Lines are counted from 1; a `first` of 0 would make lines[i - 1] index before the span.
    std::size_t i = first == 0 ? 1 : first;
    for (; i <= lines.size(); ++i) {
        const std::string_view line = clip(lines[i - 1]);
        if (line.empty()) break;
        const std::string upper = rt::UPPER(line.substr(0, 100));
        const std::string_view u = upper;
        if (startsWith(u, "NEWSGROUPS:")) {
            out.news = true;
            // A news article ends the reading at once: ok stays false and nextLine is the
            // Newsgroups line itself.
            out.nextLine = i;
            return out;
        }
        // Keeps one line from being searched twice. A multipart line of 32 bytes or fewer leaves
        // it false and is searched below from position 1.
        bool boundaryAsked = false;
        if (startsWith(u, "FROM:")) {
            out.from = from(line, 6);
            out.fromSeen = true;
        } else if (startsWith(u, "DATE:")) {
            out.date = from(line, 6);
        } else if (startsWith(u, "SUBJECT:")) {
            out.subject = from(line, 9);
        } else if (startsWith(u, "TO:")) {
            out.to = from(line, 4);
            out.toSeen = true;
        } else if (startsWith(u, "CONTENT-TYPE: TEXT/HTML")) {
            out.contentKind = 1;
        } else if (startsWith(u, "CONTENT-TYPE: TEXT/ENRI")) {
            out.contentKind = 2;
        } else if (startsWith(u, "CONTENT-TYPE: MULTIPART") &&
                   !startsWith(u, "CONTENT-TYPE: MULTIPART/DIGEST")) {
            out.multipart = true;
            if (line.size() > 32 && out.boundary.empty()) {
                // "CONTENT-TYPE: MULTIPART" takes 23 bytes, so the search starts at position 24.
                // The capitals hold at most 100 bytes while `line` is whole, so a position in
                // `line` may lie beyond the end of `u`.
                out.boundary = findBoundary(24, u, line);
                boundaryAsked = true;
            }
        }
        // The boundary parameter often stands on a continuation line of the Content-Type.
        if (out.multipart && out.boundary.empty() && !boundaryAsked && line.size() > 9)
            out.boundary = findBoundary(1, u, line);
    }
    // With five lines, a blank third line gives 4; without a blank line i has run to 6 and stays
    // there, one past the last line.
    out.nextLine = i <= lines.size() ? i + 1 : i;
    out.ok = !(out.multipart && out.boundary.empty());
    return out;
}

bool IsMboxSeparator(std::string_view line) {
    if (!startsWith(line, "From ")) return false;
    line = line.substr(0, 200);
    std::size_t i = 5;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t senderEnd = line.find(' ', i);
    if (i == line.size() || senderEnd == std::string_view::npos) return false;
    // Starts at the blank behind the sender, so a month name or time within the sender does not
    // count. "From time to time" leaves " to time", which has neither.
    const std::string_view date = line.substr(senderEnd);
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    bool month = false;
    for (std::string_view m : kMonths) month = month || date.find(m) != std::string_view::npos;
    const auto digit = [&](std::size_t k) { return k < date.size() && date[k] >= '0' && date[k] <= '9'; };
    bool time = false;
    // The bounds leave room for one byte before the colon and two behind it; one digit before it
    // is enough, so "9:05" counts.
    for (std::size_t k = 1; k + 2 < date.size() && !time; ++k)
        time = date[k] == ':' && digit(k - 1) && digit(k + 1) && digit(k + 2);
    return month && time;
}
