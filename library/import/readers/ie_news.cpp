// The reader of "IE News" and "Outlook Express News" files: newsgroup articles one after the
// other, apart by runs of NUL bytes, each found at a binary index entry before it (0xBC, and "<"
// 22 bytes on, where its Message-ID, subject, sender, references and group follow as NUL-ended
// fields) or at a header line. An article ends when its body holds as many lines as its "Lines:"
// header says, at six NUL bytes, or at the next article's start once its lines are all read.

#include <cstring>
#include <string>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/readers/slice_reader.h"
#include "library/tables/import_request.h"
#include "library/tables/tables.h"

namespace {

namespace sl = qy::import::slice;

constexpr std::size_t kEntryLook = 23;  // an index entry's 0xBC and its "<"
constexpr std::size_t kLook = 56;       // a header line's name and the ":" within 50 bytes
constexpr std::size_t kField = 400;     // an index entry field's longest search
constexpr std::uint64_t kNoLines = 1'000'000;
constexpr std::string_view kSixNuls("\0\0\0\0\0\0", 6);
// Stands before an article's first line, so that a leading Subject line leaves it a newsgroup
// article in the header parser; it matches no header.
constexpr std::string_view kPlaceholder = "\x01";

struct ReaderState {
    sl::Cursor c;
    sl::Quota quota;
    NewsIndexEntry overview;
    LineQueue q;
};

ReaderState r;

bool mayStart(char c) { return static_cast<unsigned char>(c) == 0xBC || (c >= 'A' && c <= 'Z'); }

bool headerLine(std::string_view v) {
    if (v.size() < 5 || v[0] < 'A' || v[0] > 'Z') return false;
    const std::string_view name = v.substr(0, 5);
    if (name == "From:" || name == "Date:") return true;
    return (name == "Newsg" || name == "Subje" || name == "Messa") &&
           v.substr(5, 50).find(':') != std::string_view::npos;
}

enum class Entry { Read, Restart, End };

// Reads the index entry at the current byte into the overview record. Restart: another entry
// starts inside it (the cursor stands there) or a field has no end; End: the file ends inside it.
Entry readEntry() {
    r.overview = NewsIndexEntry{};
    r.c.advance(22);
    for (int field = 1; field <= 6; ++field) {
        if (r.c.ended) return Entry::End;
        const std::string_view v = r.c.peek(kField);
        std::size_t end = 0;
        for (; end < v.size() && v[end] != '\0'; ++end) {
            if (end > 0 && static_cast<unsigned char>(v[end]) == 0xBC &&
                ClassifyNewsStart(2, r.c.peek(kField + kEntryLook).substr(end)) == 1) {
                r.c.advance(end);
                return Entry::Restart;
            }
        }
        if (end == v.size()) {
            if (v.size() < kField) return Entry::End;
            r.c.advance(1);
            return Entry::Restart;
        }
        const std::string_view text = v.substr(0, end);
        switch (field) {
            case 1:
                r.overview.MSGID = text;
                break;
            case 2:
                r.overview.SUBJECT = text;
                break;
            case 3:
                r.overview.SENDER = text;
                break;
            case 4: {
                const std::size_t lt = text.rfind('<');
                r.overview.REFERENCES = lt == std::string_view::npos ? text : text.substr(lt);
                break;
            }
            case 6:
                r.overview.NEWSGROUPS = text.substr(0, text.find(':')).substr(0, 100);
                break;
            default:
                break;
        }
        r.c.advance(end + 1);
    }
    return Entry::Read;
}

// Passes the bytes behind an index entry up to a "From:" or "Newsgroups:" line or behind the next
// line end. False at another entry's start (the cursor stands there) or at the file's end.
bool passToArticle() {
    while (!r.c.ended) {
        const std::string_view v = r.c.peek(kEntryLook);
        if (v.starts_with("From:") || v.starts_with("Newsgroups:")) return true;
        if (v[0] == '\n') return r.c.advance(1), true;
        if (v.starts_with("\r\n")) return r.c.advance(2), true;
        if (ClassifyNewsStart(2, v) == 1) return false;
        r.c.advance(1);
    }
    return false;
}

// Finds the next article and reads its first line. False at the end of the file.
bool findArticle() {
    while (!r.c.ended) {
        const std::string_view v = r.c.peek(10000);
        std::size_t i = 0;
        while (i < v.size() && !mayStart(v[i])) ++i;
        r.c.advance(i);
        if (r.c.ended) break;
        const std::string_view at = r.c.peek(kLook);
        const std::uint8_t kind = ClassifyNewsStart(1, at);
        if (kind == 0) {
            r.c.advance(1);
            continue;
        }
        r.q.assign(1, {std::string(kPlaceholder), false});
        if (kind == 2) {
            r.overview = NewsIndexEntry{};
            sl::readLine(r.c, r.q, sl::LineEnds::CrLf);
            return true;
        }
        const Entry e = readEntry();
        if (e == Entry::End) {
            // Nothing whole follows an entry the file cuts short.
            r.c.advance(r.c.left());
            break;
        }
        if (e == Entry::Restart || !passToArticle()) continue;
        sl::readLine(r.c, r.q, sl::LineEnds::CrLf);
        if (r.q.size() > 1 && r.q[1].text.find(':', 1) != std::string::npos) return true;
    }
    r.q.clear();
    return false;
}

enum class LineEnd { Line, Stop, File };

// Whether the article ends at the start of `at`: six NUL bytes in its body, or, once its lines are
// all read, the start of the next article or index entry.
bool endsHere(std::string_view at, bool inBody, bool startsEnd) {
    if (at[0] == '\0') return inBody && at.starts_with(kSixNuls);
    return startsEnd && ClassifyNewsStart(1, at) != 0;
}

// Reads one line of the article; the bytes read before an end of the article inside it are queued.
LineEnd readArticleLine(bool inBody, bool startsEnd) {
    std::string line;
    while (!r.c.ended) {
        const std::string_view v = r.c.peek(10000);
        const bool cut = v.size() < r.c.left();
        const void* lf = std::memchr(v.data(), '\n', v.size());
        const std::size_t lineEnd =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - v.data()) : v.size();
        std::size_t i = 0;
        bool stop = false;
        if (inBody || startsEnd) {
            for (; i < lineEnd; ++i) {
                const char c = v[i];
                if (c != '\0' && !(startsEnd && mayStart(c))) continue;
                // A candidate near the view's end is tested with the window moved on to it.
                if (cut && v.size() - i < kLook) break;
                if (endsHere(v.substr(i), inBody, startsEnd)) {
                    stop = true;
                    break;
                }
            }
        } else {
            i = lineEnd;
        }
        if (i < lineEnd) {
            line.append(v.substr(0, i));
            r.c.advance(i);
            if (stop || endsHere(r.c.peek(kLook), inBody, startsEnd)) {
                if (!line.empty()) sl::pushLine(r.q, line);
                return LineEnd::Stop;
            }
            line += r.c.current();
            r.c.advance(1);
            continue;
        }
        line.append(v.substr(0, lineEnd));
        if (lf != nullptr) {
            if (line.ends_with('\r')) line.pop_back();
            sl::pushLine(r.q, line);
            r.c.advance(lineEnd + 1);
            return LineEnd::Line;
        }
        r.c.advance(v.size());
    }
    if (!line.empty()) sl::pushLine(r.q, line);
    return LineEnd::File;
}

// Reads the article's lines after the first one.
void readArticle() {
    std::uint64_t linesValue = kNoLines, bodyLines = 0;
    bool body = false;
    while (!r.c.ended) {
        const std::size_t at = r.q.size();
        const LineEnd end = readArticleLine(body, body && bodyLines == linesValue);
        if (end == LineEnd::Stop) return;
        if (at < r.q.size()) {
            const std::string_view line = r.q[at].text;
            if (line.size() >= 8 && line.starts_with("Lines:"))
                linesValue = sl::LeadingNumber(line.substr(7));
            if (!body && line.empty() && r.q.size() == at + 1) body = true;
        }
        if (end == LineEnd::File) return;
        if (body && ++bodyLines > linesValue) return;
    }
}

bool process(ImportDbQueue& queue, std::uint32_t& counter) {
    sl::clearStaged();
    qy::kit::MimeBody body;
    std::uint32_t linesCount = 0;
    std::size_t next = 0;
    ParseHeaderBlock(body, queue, r.q, &r.overview, linesCount, counter, next, 0);
    sl::takeTransferEncoding(body, r.q, 1, next);
    if (!sl::toNewsgroup(queue)) return false;
    sl::appendStaged(body, r.q, next);
    return true;
}

}  // namespace

std::uint8_t ClassifyNewsStart(std::uint8_t mode, std::string_view bytes) {
    if (bytes.size() >= kEntryLook && static_cast<unsigned char>(bytes[0]) == 0xBC && bytes[22] == '<')
        return 1;
    return mode == 1 && headerLine(bytes) ? 2 : 0;
}

bool ImpIENews(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        return sl::StartFile(r.c, r.quota, position);
    }
    return sl::WorkCall(r.c, r.quota, r.q, subState, position, [&] {
        if (!findArticle()) return sl::Next::None;
        readArticle();
        return process(queue, counter) ? sl::Next::Staged : sl::Next::Passed;
    });
}
