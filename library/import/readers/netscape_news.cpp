// The Netscape News reader: news articles one after the other, header block and body, separated
// by runs of NUL bytes, without index entries.
//
// An article begins at a header line ("From:", "Date:", or "Newsg", "Subje", "Messa" with a ":"
// within 50 bytes, behind a capital letter) and ends after as many body lines as its last
// "Lines:" line gives, at six NUL bytes, or at the end of the file; every article is a newsgroup
// message. A lone LF ends a line as CR LF does. Each call stages up to as many articles as its
// number within the file, at most the messages-per-call setting.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "library/import/readers/client_reader_kit.h"
#include "library/tables/settings.h"

namespace {

using qy::import::client::LineBuilder;
using qy::import::client::RawCursor;

constexpr std::uint64_t kNoLines = 1'000'000;
constexpr std::string_view kSixNuls("\0\0\0\0\0\0", 6);

struct ReaderState {
    RawCursor in;
    LineQueue article;
    std::int32_t msgsPerCall = 1;
    // Counts the work calls without wrapping: a wrapped count would end the file unread.
    std::uint32_t calls = 0;
};

ReaderState r;

// A header line starts at the current byte.
bool IsNewsHeaderLine() {
    const char c = r.in.current();
    if (c < 'A' || c > 'Z') return false;
    const std::string_view five = r.in.ahead(5);
    if (five == "From:" || five == "Date:") return true;
    if (five != "Newsg" && five != "Subje" && five != "Messa") return false;
    return r.in.ahead(55).substr(5).find(':') != std::string_view::npos;
}

bool capital(char c) { return c >= 'A' && c <= 'Z'; }

bool findArticle() {
    while (!r.in.ended) {
        r.in.skip(r.in.until(capital));
        if (r.in.ended || IsNewsHeaderLine()) return !r.in.ended;
        r.in.step();
    }
    return false;
}

// The number a "Lines:" line holds from its 8th character on: 0 for none, and no more than a
// count of lines could reach.
std::uint64_t linesValue(std::string_view line) {
    std::size_t k = 7;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    std::uint64_t n = 0;
    for (; k < line.size() && line[k] >= '0' && line[k] <= '9'; ++k)
        n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(line[k] - '0'), 1'000'000'000'000);
    return n;
}

// Reads the article that begins at the current byte into the queue.
void readArticle() {
    LineBuilder line;
    bool firstLine = true, body = false;
    std::uint64_t bodyLines = 0, lines = kNoLines;
    std::size_t lineEntry = 0;  // the queue index of the current line's first entry
    while (!r.in.ended) {
        const bool headerEnds = body && bodyLines == lines;
        const std::size_t run = r.in.until([body, headerEnds](char c) {
            return c == '\n' || c == '\r' || (body && c == '\0') || (headerEnds && capital(c));
        });
        if (run > 0) {
            line.append(r.article, r.in.ahead(run));
            r.in.skip(run);
            continue;
        }
        const char c = r.in.current();
        if (body && ((c == '\0' && r.in.at(kSixNuls)) || (headerEnds && IsNewsHeaderLine()))) {
            line.endPartial(r.article);
            return;
        }
        if (r.in.atCrOfLineEnd()) {
            r.in.step();
            continue;
        }
        if (c != '\n') {
            line.add(r.article, c);
            r.in.step();
            continue;
        }
        const bool empty = line.empty();
        line.end(r.article);
        r.in.step();
        if (!firstLine && lineEntry < r.article.size() && r.article[lineEntry].text.starts_with("Lines:"))
            lines = linesValue(r.article[lineEntry].text);
        firstLine = false;
        lineEntry = r.article.size();
        if (empty) body = true;
        if (body && ++bodyLines > lines) return;
    }
    // A last line without a line end is kept.
    line.endPartial(r.article);
}

}  // namespace

bool ImpNetscapeNews(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        r.in.start();
        r.msgsPerCall = std::max<std::int32_t>(SpeedVal(3, 31), 1);
        position = r.in.inputPos;
        return true;
    }
    if (r.calls < UINT32_MAX) ++r.calls;
    const std::uint32_t slice = std::min<std::uint32_t>(r.calls, static_cast<std::uint32_t>(r.msgsPerCall));
    bool finished = false;
    for (std::uint32_t stored = 0; stored < slice && !finished;) {
        if (!findArticle()) {
            finished = true;
            break;
        }
        qy::import::client::Recycle(r.article);
        readArticle();
        // An empty overview record makes the article a newsgroup message.
        const NewsIndexEntry overview;
        if (qy::import::client::StageNewsArticle(queue, counter, r.article, &overview)) ++stored;
        finished = r.in.ended;
    }
    qy::import::client::Recycle(r.article);
    subState = 99;
    position = r.in.inputPos;
    return finished;
}
