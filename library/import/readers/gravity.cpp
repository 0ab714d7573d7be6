// The Gravity reader: news articles one after the other, header block, empty line and body,
// without separators.
//
// The first article begins at the first line that is a header line; a later one where a body
// line begins a header block that ends in an empty line and holds all five of From, Date,
// Subject, Newsgroups and Message-ID. Any other header block in a body stays in the body. The
// header block of the next article, read at the end of a body, waits for the next call. A lone LF
// ends a line as CR LF does.

#include <string_view>

#include "library/import/readers/client_reader_kit.h"

namespace {

using qy::import::client::LineBuilder;
using qy::import::client::RawCursor;

struct ReaderState {
    RawCursor in;
    char previous = '\n';  // the byte passed last
    LineQueue header;      // the next article's header block
    LineQueue article;
};

ReaderState r;

void pass(std::size_t n = 1) {
    if (n == 0) return;
    r.in.skip(n - 1);
    if (r.in.ended) return;
    r.previous = r.in.current();
    r.in.step();
}

bool atHeaderLine() {
    const std::string_view line = r.in.restOfLine(50);
    return qy::import::client::MayBeHeaderLine(line) && HeaderKind(line) != 0;
}

std::size_t toLineEnd() {
    return r.in.until([](char c) { return c == '\r' || c == '\n'; });
}

bool findHeaderLine() {
    while (!r.in.ended) {
        if ((r.previous == '\n' || r.in.inputPos <= 2) && atHeaderLine()) return true;
        // The second byte of the file may begin one too.
        if (r.in.inputPos < 2) {
            pass();
            continue;
        }
        pass(r.in.until([](char c) { return c == '\n'; }));
        pass();
    }
    return false;
}

// Reads the lines from the current one up to and including the first empty line into `q`. True
// when an empty line ended them.
bool readBlock(LineQueue& q) {
    LineBuilder line;
    while (!r.in.ended) {
        if (const std::size_t run = toLineEnd(); run > 0) {
            line.append(q, r.in.ahead(run));
            pass(run);
            continue;
        }
        if (r.in.atCrOfLineEnd()) {
            pass();
            continue;
        }
        if (r.in.current() != '\n') {
            line.add(q, r.in.current());
            pass();
            continue;
        }
        const bool empty = line.empty();
        line.end(q);
        pass();
        if (empty) return true;
    }
    line.endPartial(q);
    return false;
}

// All five of From, Date, Subject, Newsgroups and Message-ID are among the block's lines.
bool wholeHeader(const LineQueue& q) {
    unsigned seen = 0;
    bool lineStart = true;
    for (const qy::kit::MimeLine& e : q) {
        if (lineStart && !e.text.empty()) {
            const std::uint8_t k = HeaderKind(e.text);
            if (k == 1 || k == 2 || k == 4 || k == 5 || k == 6) seen |= 1u << k;
        }
        lineStart = !e.split;
    }
    return seen == 0b1110110;
}

// Reads the body into the article up to the next article's header block, which is left in the
// header queue, or to the end of the file.
void readBody() {
    LineBuilder line;
    while (!r.in.ended) {
        if (line.empty() && atHeaderLine()) {
            r.header.clear();
            if (readBlock(r.header) && wholeHeader(r.header)) return;
            for (qy::kit::MimeLine& l : r.header)
                if (r.article.size() < qy::import::client::kMaxEntries) r.article.push_back(std::move(l));
            r.header.clear();
            continue;
        }
        if (const std::size_t run = toLineEnd(); run > 0) {
            line.append(r.article, r.in.ahead(run));
            pass(run);
            continue;
        }
        if (r.in.current() == '\n')
            line.end(r.article);
        else if (!r.in.atCrOfLineEnd())
            line.add(r.article, r.in.current());
        pass();
    }
    // A last line without a line end is kept.
    line.endPartial(r.article);
}

}  // namespace

bool ImpGravity(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
    if (subState == 199) {
        r = ReaderState{};
        r.in.start();
        position = r.in.inputPos;
        return true;
    }
    qy::import::client::Recycle(r.article);
    bool found = !r.header.empty();
    if (found) {
        r.article.swap(r.header);
    } else if (findHeaderLine()) {
        readBlock(r.article);
        found = true;
    }
    r.header.clear();
    if (found) {
        readBody();
        qy::import::client::StageNewsArticle(queue, counter, r.article, nullptr);
    }
    qy::import::client::Recycle(r.article);
    subState = 99;
    position = r.in.inputPos;
    return r.in.ended && r.header.empty();
}
