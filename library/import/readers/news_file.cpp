// The reader of newsreader export files ("VirtualAccess", "Agent News", "Unix News"): messages
// one after the other, each opened by a separator line, "==========" in VirtualAccess files and
// "========" or a "From " line with an address in the others.
//
// An Agent or Unix News file takes the separator kind of the first separator it holds. A
// VirtualAccess message carries a header line (forum/section #number, ... chars, date), an
// optional comment line naming its parent and a dash line before its header block.
// Quoted-printable text is decoded where the header block names it, as in every reader.

#include <string>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/import/readers/slice_reader.h"
#include "library/tables/import_request.h"
#include "library/tables/tables.h"

namespace {

namespace sl = qy::import::slice;
using qy::kit::clip;
using sl::LineEnds;

constexpr std::size_t kLook = 101;

struct ReaderState {
    sl::Cursor c;
    sl::Quota quota;
    bool virtualAccess = false;
    int style = 0;  // Agent and Unix News: 0 not known yet, 1 "=" lines, 2 "From " lines
    LineQueue q;
};

ReaderState r;

// The length of an accepted "From " separator line without its CR LF, or 0: its CR LF within the
// first 100 bytes, not at once, and an "@" before it.
std::size_t fromLineLength(std::string_view v) {
    if (!v.starts_with("From ")) return 0;
    const std::size_t cr = v.substr(0, 100).find("\r\n");
    if (cr == std::string_view::npos || cr == 0 || cr > 98) return 0;
    return v.substr(0, cr).find('@') == std::string_view::npos ? 0 : cr;
}

std::size_t equalsLength() { return r.virtualAccess ? 10 : 8; }

// The separator kind at the start of `v` this file can have: 1 a line of "=", 2 a From line, 0 none.
int separatorKind(std::string_view v) {
    if (r.style != 2 && v.starts_with(std::string_view("==========", equalsLength()))) return 1;
    if (!r.virtualAccess && r.style != 1 && fromLineLength(v) != 0) return 2;
    return 0;
}

// Passes the bytes up to the next message start and queues its separator line. False at the end.
bool findStart(LineEnds& ends) {
    while (!r.c.ended) {
        const std::string_view v = r.c.peek(kLook);
        const char first = v[0];
        const int kind = (first == '=' || first == 'F') ? separatorKind(v) : 0;
        if (kind != 0 && r.style == 0) r.style = kind;
        if (kind == 2) {
            const std::size_t length = fromLineLength(v);
            sl::pushLine(r.q, v.substr(0, length));
            ends = LineEnds::CrLf;
            r.c.advance(length + 2);
            return true;
        }
        if (kind == 1) {
            const std::size_t n = equalsLength();
            const std::string_view after = v.substr(n);
            if (after.starts_with('\n') || after.starts_with("\r\n")) {
                sl::pushLine(r.q, v.substr(0, n));
                ends = after[0] == '\n' ? LineEnds::Lf : LineEnds::CrLf;
                r.c.advance(n + (ends == LineEnds::Lf ? 1 : 2));
                return true;
            }
        }
        r.c.advance(1);
    }
    return false;
}

// A separator of the message's kind at the current line start: a "=" line must end there with the
// message's own line end.
bool atSeparator(LineEnds ends) {
    const std::string_view v = r.c.peek(kLook);
    if (r.style == 2) return fromLineLength(v) != 0;
    const std::size_t n = equalsLength();
    if (!v.starts_with(std::string_view("==========", n))) return false;
    return ends == LineEnds::Lf ? v.substr(n).starts_with('\n') : v.substr(n).starts_with("\r\n");
}

void readMessage(LineEnds ends) {
    while (!r.c.ended && !atSeparator(ends)) sl::readLine(r.c, r.q, ends);
}

bool isDashLine(const qy::kit::MimeLine& line) { return !line.split && clip(line.text) == "----------"; }

// A forum message of a VirtualAccess header line and comment line: forum, section, number, date and
// parent. False, counted as skipped, where it is not imported.
bool toForum(std::string_view header, std::string_view comment, ImportDbQueue& queue) {
    if (ImpForumMsg == 0) return sl::skip();
    std::size_t dateFrom = 0;
    const std::size_t slash = header.find('/', 1);
    NHR.SECTIONNUMBER = 0;
    NHR.SEC_DESCRIPTION = "";
    if (slash != std::string_view::npos) {
        NHR.FOR_DESCRIPTION = rt::UPPER(header.substr(0, slash));
        const std::size_t blank = header.find(' ', slash + 1);
        if (blank != std::string_view::npos) {
            const std::string_view section = header.substr(slash + 1, blank - slash - 1).substr(0, 30);
            const std::size_t under = section.find('_');
            if (under != std::string_view::npos && under < 29) {
                const std::uint64_t n = sl::LeadingNumber(
                    section.substr(std::min<std::size_t>(1, under), under > 0 ? under - 1 : 0));
                NHR.SECTIONNUMBER = static_cast<std::uint8_t>(std::min<std::uint64_t>(n, 255));
                NHR.SEC_DESCRIPTION = section.substr(under + 1);
            } else {
                NHR.SEC_DESCRIPTION = section;
            }
            const std::size_t comma = header.find(',', blank + 2);
            if (qy::kit::charAt(header, blank + 2) == '#' && comma != std::string_view::npos && comma < 50 &&
                comma > blank + 2) {
                bool digits = false;
                const std::uint64_t n =
                    sl::LeadingNumber(header.substr(blank + 2, comma - blank - 2), &digits);
                if (!digits || n == 0 || n > UINT32_MAX) return sl::skip();
                NHR.MSGNUMBER = static_cast<std::uint32_t>(n);
                dateFrom = comma;
            }
        }
    }
    if (NHR.FOR_DESCRIPTION.blank()) return sl::skip();
    std::uint32_t id = 0;
    std::uint8_t kind = 1, allowed = 0;
    if (FindOrAddForum(5, NHR.FOR_DESCRIPTION.clipped(), queue, id, kind, allowed) == 0 || allowed == 0 ||
        ImpNoMessages == 2)
        return sl::skip();
    NHR.INTERNAL = id;
    if (ImpReimport == 0 && InSaveFile(id, NHR.MSGNUMBER)) return sl::skip();

    const std::size_t chars = header.find("chars, ", dateFrom);
    if (chars != std::string_view::npos && chars < 82) {
        const std::string text = rt::UPPER(header.substr(chars + 7));
        const bool longYear = qy::kit::charAt(text, 11) != ' ';
        const std::string_view t = text;
        const std::string_view year =
            longYear ? qy::kit::from(t, 8).substr(0, 4) : qy::kit::from(t, 8).substr(0, 2);
        NHR.DATE = static_cast<std::int32_t>(ParseDate(static_cast<long>(sl::LeadingNumber(t.substr(0, 2))),
                                                       static_cast<long>(sl::LeadingNumber(year)),
                                                       qy::kit::from(t, 4).substr(0, 3)));
    } else {
        NHR.DATE = 0;
    }

    comment = clip(comment);
    if (comment.starts_with("Comment to ")) {
        std::uint64_t parent = 0;
        if (comment.size() >= 13) parent = sl::LeadingNumber(comment.substr(11, comment.size() - 12));
        const std::uint64_t own = NHR.MSGNUMBER;
        NHR.REFNUMBER =
            parent != 0 && parent <= own && parent + 30000 >= own ? static_cast<std::uint32_t>(parent) : 0;
    }
    return true;
}

// Classifies and stages the queued message. True when it was staged with a text.
bool process(ImportDbQueue& queue, std::uint32_t& counter) {
    if (r.q.size() < 2) return false;
    sl::clearStaged();
    std::size_t first = 1;
    std::string header, comment;
    if (r.virtualAccess) {
        header = r.q[1].text.substr(0, 100);
        if (r.q.size() > 2 && isDashLine(r.q[2])) {
            first = 3;
        } else if (r.q.size() > 3 && isDashLine(r.q[3])) {
            comment = r.q[2].text.substr(0, 100);
            first = 4;
        } else {
            return sl::skip();
        }
    }
    qy::kit::MimeBody body;
    std::uint32_t linesCount = 0;
    std::size_t next = 0;
    const std::uint8_t kind = ParseHeaderBlock(body, queue, r.q, nullptr, linesCount, counter, next, first);
    sl::takeTransferEncoding(body, r.q, first, next);
    bool take = false;
    if (kind == 1)
        take = toForum(header, comment, queue);
    else if (kind == 3)
        take = sl::toNewsgroup(queue);
    else
        take = ImpMailMsg != 0 ? sl::toOwnerMail(queue, counter) : sl::skip();
    // A separator and one line hold no message to keep.
    if (!take || r.q.size() == 2) return false;
    return sl::appendStaged(body, r.q, next);
}

}  // namespace

bool ImpNewsFile(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        r.virtualAccess = ImpFileType.clipped() == "VirtualAccess";
        return sl::StartFile(r.c, r.quota, position);
    }
    return sl::WorkCall(r.c, r.quota, r.q, subState, position, [&] {
        LineEnds ends = LineEnds::Lf;
        if (!findStart(ends)) return sl::Next::None;
        readMessage(ends);
        return process(queue, counter) ? sl::Next::Staged : sl::Next::Passed;
    });
}
