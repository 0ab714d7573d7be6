// The reader of "Eudora" mailboxes: mails one after the other, each opened by a "From ???@???"
// line with its date stamp. Such a line may also stand inside a mail, so where the mailbox has its
// table of contents (its name with "TOC" for the extension) only the offsets that lists begin a
// mail; a quoted separator line at any other offset stays in its mail's text.
//
// A mail with a Date line was received; one without was sent, and dated by its separator line.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/import/readers/slice_reader.h"
#include "library/tables/catalogue.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace {

namespace sl = qy::import::slice;
using qy::kit::charAt;
using qy::kit::from;

constexpr std::string_view kSeparator = "From ???@???";
constexpr std::size_t kTocRecord = 10000;

struct ReaderState {
    sl::Cursor c;
    sl::Quota quota;
    std::vector<std::int64_t> offsets;  // sorted
    bool lineStart = true;
    LineQueue q;
};

ReaderState r;

// A mail begins at the current byte: a separator at a line start, at a listed offset when the
// mailbox has a table of contents.
bool atSeparator() {
    if (!r.lineStart || r.c.peek(kSeparator.size()) != kSeparator) return false;
    return r.offsets.empty() || std::binary_search(r.offsets.begin(), r.offsets.end(), r.c.inputPos);
}

// Passes the bytes up to the next mail's separator line. False at the end of the mailbox.
bool findStart() {
    while (!r.c.ended) {
        if (atSeparator()) return true;
        const std::string_view v = r.c.peek(kTocRecord);
        const void* lf = std::memchr(v.data(), '\n', v.size());
        r.lineStart = lf != nullptr;
        r.c.advance(lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - v.data()) + 1 : v.size());
    }
    return false;
}

void readMail() {
    sl::readLine(r.c, r.q, sl::LineEnds::CrLf);
    r.lineStart = true;
    while (!r.c.ended && !atSeparator()) sl::readLine(r.c, r.q, sl::LineEnds::CrLf);
}

// Hours, minutes and seconds of "hh:mm:ss" as a time; 0 when it is none.
std::int32_t clockTime(std::string_view text) {
    std::string t(text.substr(0, 8));
    t.resize(8, ' ');
    bool ok[3] = {};
    const std::string_view v = t;
    const std::uint64_t h = sl::LeadingNumber(v.substr(0, 2), &ok[0]);
    const std::uint64_t m = sl::LeadingNumber(v.substr(3, 2), &ok[1]);
    const std::uint64_t s = sl::LeadingNumber(v.substr(6, 2), &ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || charAt(t, 3) != ':' || charAt(t, 6) != ':' || h > 23 || m > 59 ||
        s > 59)
        return 0;
    return static_cast<std::int32_t>(h * 360000 + m * 6000 + s * 100 + 1);
}

long numberOf(std::string_view t) {
    return static_cast<long>(std::min<std::uint64_t>(sl::LeadingNumber(t), 1'000'000));
}

// The date and time of a Date line's text or, `stamp`, of a separator line's date stamp.
void setDate(std::string_view text, bool stamp) {
    std::size_t pos = 1;
    SkipBlanks(text, pos, text.size());
    std::string t = rt::UPPER(from(text, pos));
    if (qy::kit::clip(t).empty()) {
        NHR.DATE = 0;
        NHR.TIME = 0;
        return;
    }
    const std::string_view v = t;
    if (stamp) {
        NHR.DATE = static_cast<std::int32_t>(
            ParseDate(numberOf(from(v, 5).substr(0, 2)), numberOf(from(v, 17).substr(0, 4)), v.substr(0, 3)));
        NHR.TIME = clockTime(from(v, 8).substr(0, 8));
        return;
    }
    if (charAt(t, 4) == ',') t.erase(0, std::min<std::size_t>(5, t.size()));
    if (charAt(t, 2) == ' ') t.insert(0, "0");
    const std::string_view d = t;
    const bool longYear = charAt(d, 10) != ' ';
    const std::string_view year = longYear ? from(d, 8).substr(0, 4) : from(d, 8).substr(0, 2);
    const std::size_t timeAt = longYear ? 13 : 11;
    const std::string time = charAt(d, timeAt + 5) == ' ' ? std::string(from(d, timeAt).substr(0, 5)) + ":00"
                                                          : std::string(from(d, timeAt).substr(0, 8));
    NHR.DATE = static_cast<std::int32_t>(
        ParseDate(numberOf(d.substr(0, 2)), numberOf(year), from(d, 4).substr(0, 3)));
    NHR.TIME = clockTime(time);
}

bool process(ImportDbQueue& queue, std::uint32_t& counter) {
    if (r.q.size() < 2) return false;
    sl::clearStaged();
    unsigned char kind = 0;
    std::size_t next = 0;
    ParseEudoraHeaders(kind, r.q, 0, next);
    qy::kit::MimeBody body;
    body.kind = kind;
    body.encodedFrom = next;
    sl::takeTransferEncoding(body, r.q, 0, next);
    if (!sl::toOwnerMail(queue, counter)) return false;
    return sl::appendStaged(body, r.q, next);
}

}  // namespace

void ReadEudoraToc(std::vector<std::int64_t>& offsets) {
    offsets.clear();
    const std::string mailbox(FileTmpName.clipped());
    if (mailbox.size() < 4 || mailbox[mailbox.size() - 4] != '.') return;
    const std::string name = mailbox.substr(0, mailbox.size() - 3) + "TOC";
    if (DOSFunc(5, "", name) != 1) return;
    const std::uint64_t size = GetFSize(name);
    if (size == 0) return;
    std::string toc;
    const rt::Str<254> source = FileTmpName;
    FileTmpName = name;
    if (OP_CLOSE(1, TABLE::TOC)) {
        TOCFile.set();
        // A read error ends the table with what was read.
        while (toc.size() < size) {
            TOCFile.next();
            if (rt::errorCode() != 0) break;
            toc.append(TOC.CHAR.data(),
                       static_cast<std::size_t>(std::min<std::uint64_t>(kTocRecord, size - toc.size())));
        }
        OP_CLOSE(0, TABLE::TOC);
    }
    FileTmpName = source;
    rt::clearError();
    bool first = true;
    // A marker is six 0xFF bytes and another; the mail's offset stands 38 bytes from its start.
    for (std::size_t p = 0; p + 42 < toc.size();) {
        if (static_cast<unsigned char>(toc[p]) != 0xFF) {
            const void* ff = std::memchr(toc.data() + p + 1, 0xFF, toc.size() - p - 1);
            p = ff ? static_cast<std::size_t>(static_cast<const char*>(ff) - toc.data()) : toc.size();
            continue;
        }
        std::size_t run = 0;
        while (run < 7 && static_cast<unsigned char>(toc[p + run]) == 0xFF) ++run;
        if (run != 6) {
            ++p;
            continue;
        }
        if (first) {
            offsets.push_back(1);
            first = false;
        } else {
            const auto* b = reinterpret_cast<const unsigned char*>(toc.data() + p + 38);
            const std::int32_t at =
                static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                          std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
            offsets.push_back(std::int64_t(at) + 1);
        }
        p += 39;
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
}

bool ParseEudoraHeaders(unsigned char& contentKind, LineQueue& lines, std::size_t first,
                        std::size_t& firstBody) {
    contentKind = 0;
    std::string fromText, dateText, subject, toText;
    bool dated = false;
    firstBody = lines.size();
    bool lineStart = true;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const bool starts = lineStart;
        lineStart = !lines[i].split;
        if (!starts) continue;
        const std::string_view line = lines[i].text;
        if (qy::kit::clip(line.substr(0, 5)).empty()) {
            if (qy::kit::clip(line).empty()) {
                firstBody = i + 1;
                break;
            }
            continue;
        }
        const std::string upper = rt::UPPER(line.substr(0, 100));
        const std::string_view u = upper;
        const std::string_view text = line.substr(0, 100);
        if (u.starts_with("FROM:")) {
            fromText = from(text, 6);
        } else if (u.starts_with("DATE:")) {
            dateText = from(text, 6);
            dated = true;
        } else if (u.starts_with("SUBJECT:")) {
            subject = from(text, 9);
        } else if (u.starts_with("TO:")) {
            toText = from(text, 4);
        } else if (u.starts_with("CONTENT-TYPE: TEXT/HTML") ||
                   u.starts_with("CONTENT-TYPE: MULTIPART/ALTERNATIVE")) {
            contentKind = 1;
        } else if (u.starts_with("CONTENT-TYPE: TEXT/ENRI")) {
            contentKind = 2;
        }
    }
    NHR.MAILTYPE = dated ? 1 : 2;
    if (dated)
        setDate(dateText, false);
    else
        setDate(first < lines.size() ? from(lines[first].text, 18) : std::string_view(), true);
    NHR.HEADING = NormalizeSubject(subject);
    const qy::import::OwnerSet& owner = qy::import::Owner();
    if (dated) {
        const qy::kit::AddressParts sender = SplitAddress(qy::kit::justify(fromText));
        NHR.S_CISADRESS = sender.address;
        NHR.S_NAME = sender.name;
        NHR.R_CISADRESS = owner.mainAddress;
        NHR.R_NAME = owner.name.clipped().substr(0, 40);
    } else {
        NHR.S_CISADRESS = owner.mainAddress;
        NHR.S_NAME = owner.name.clipped().substr(0, 40);
        std::string_view to = qy::kit::justify(toText);
        if (to.ends_with("(X)")) to = qy::kit::justify(to.substr(0, to.size() - 3));
        const qy::kit::AddressParts receiver = SplitAddress(to);
        NHR.R_CISADRESS = receiver.address;
        NHR.R_NAME = receiver.name;
    }
    return true;
}

bool ImpEudora(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        sl::StartFile(r.c, r.quota, position);
        ReadEudoraToc(r.offsets);
        return true;
    }
    return sl::WorkCall(r.c, r.quota, r.q, subState, position, [&] {
        if (!findStart()) return sl::Next::None;
        readMail();
        return process(queue, counter) ? sl::Next::Staged : sl::Next::Passed;
    });
}
