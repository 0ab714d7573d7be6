// Reports: bands laid out on pages, the document as text, and printing through the backend.

#include "runtime/ui/report.h"

#include <algorithm>

#include "runtime/core/picture.h"
#include "runtime/core/str.h"
#include "runtime/ui/backend.h"

namespace rt {

// An empty name or a size of 0 makes place() use the report's font for that part. The style has no
// such fallback: it is printed as set here, and leaving it out resets it to 0.
ReportField& ReportField::font(std::string_view name, long size, long style) {
    fontName = name;
    fontSize = size;
    fontStyle = style;
    return *this;
}

ReportBand& ReportBand::add(ReportField field) {
    fields.push_back(std::move(field));
    return *this;
}

ReportDesc& ReportDesc::add(ReportBand band) {
    bands.push_back(std::move(band));
    return *this;
}

ReportDesc& ReportDesc::page(int width, int height) {
    pageWidth = width;
    pageHeight = height;
    return *this;
}

ReportDesc& ReportDesc::margins(int left, int top, int right, int bottom) {
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    return *this;
}

ReportDesc& ReportDesc::font(std::string_view name, long size) {
    fontName = name;
    fontSize = size;
    return *this;
}

// The page size is read from desc_, not desc, because desc has already been moved from. Margins
// are not copied to the document; place() works them into each item's position.
Report::Report(ReportDesc desc) : desc_(std::move(desc)) {
    doc_.title = desc_.title;
    doc_.pageWidth = desc_.pageWidth;
    doc_.pageHeight = desc_.pageHeight;
}

// The id counts only for details. When several bands match, the first one added wins. The pointer
// leads into desc_.bands, which stays unchanged after construction.
const ReportBand* Report::band(BandKind kind, int id) const {
    for (const ReportBand& b : desc_.bands)
        if (b.kind == kind && (kind != BandKind::Detail || b.id == id)) return &b;
    return nullptr;
}

// Needs a page in doc_.pages, so startPage() must have run. Variables are read here, so later
// changes to them do not alter items already placed.
void Report::place(const ReportBand& b, int y) {
    ReportPage& page = doc_.pages.back();
    for (const ReportField& f : b.fields) {
        ReportItem item;
        item.kind = f.kind;
        // With a left margin of 500 and the band at y = 800, a field at (100, 50) lands at (600,
        // 850) on the page.
        item.at = {desc_.marginLeft + f.at.x, y + f.at.y, f.at.w, f.at.h};
        item.align = f.align;
        item.fontName = f.fontName.empty() ? desc_.fontName : f.fontName;
        item.fontSize = f.fontSize ? f.fontSize : desc_.fontSize;
        item.fontStyle = f.fontStyle;
        if (f.kind == ReportField::Kind::Text) {
            // A page number takes precedence over a bound variable, and a bound variable over the
            // fixed text.
            if (f.pageNumber) {
                item.text = std::to_string(pageNumber_);
            } else if (f.var.bound()) {
                item.text =
                    f.picture.empty() ? f.var.get() : std::string(trimmed(FORMAT(f.var.get(), f.picture)));
            } else {
                item.text = f.text;
            }
        }
        page.items.push_back(std::move(item));
    }
}

// The page is added and counted before the header is placed, so that the header's items go onto
// the new page and show its number.
void Report::startPage() {
    doc_.pages.emplace_back();
    ++pageNumber_;
    pageOpen_ = true;
    pageHasDetail_ = false;
    y_ = desc_.marginTop;
    if (const ReportBand* header = band(BandKind::PageHeader)) {
        place(*header, y_);
        y_ += header->height;
    }
}

// Does nothing when no page is open, so close() after endPage() does not print a second footer.
void Report::finishPage() {
    if (!pageOpen_) return;
    if (const ReportBand* footer = band(BandKind::PageFooter))
        place(*footer, desc_.pageHeight - desc_.marginBottom - footer->height);
    pageOpen_ = false;
}

bool Report::print(int id) {
    const ReportBand* detail = band(BandKind::Detail, id);
    if (!detail) return false;
    if (!pageOpen_) startPage();
    const ReportBand* footer = band(BandKind::PageFooter);
    // The lowest edge a detail may reach: 11000 - 500 - 200 = 10300 for the default page with a
    // footer 200 high. A band of 200 at y = 10100 just fits; at 10101 it moves to a new page.
    const int bottom = desc_.pageHeight - desc_.marginBottom - (footer ? footer->height : 0);
    // Only a page that already holds a detail can be full; otherwise a band taller than the page
    // would start new pages for ever.
    if (pageHasDetail_ && y_ + detail->height > bottom) {
        finishPage();
        startPage();
    }
    place(*detail, y_);
    y_ += detail->height;
    pageHasDetail_ = true;
    return true;
}

void Report::endPage() { finishPage(); }

// Moves the pages out, so this is the last call on a report. If nothing was printed the document
// has no pages, not even one with a header.
ReportDocument Report::close() {
    finishPage();
    return std::move(doc_);
}

std::vector<std::string> textPages(const ReportDocument& document) {
    constexpr int kColumn = 100;  // thousandths of an inch per character
    // Rounds to the nearest line: y = 800 gives 5300 / 1000 = row 5. Columns are cut down instead,
    // so x = 590 is column 5.
    const auto row = [](int y) { return (y * 6 + 500) / 1000; };
    const int width = std::max(1, document.pageWidth / kColumn);
    const int height = std::max(1, row(document.pageHeight));
    std::vector<std::string> out;
    for (const ReportPage& page : document.pages) {
        std::vector<std::string> grid(static_cast<std::size_t>(height), std::string(width, ' '));
        // Drops whatever falls outside the grid. Where items overlap, the later one overwrites the
        // earlier, blanks included.
        const auto put = [&](int r, int c, std::string_view s) {
            if (r < 0 || r >= height) return;
            for (std::size_t i = 0; i < s.size(); ++i) {
                const long col = static_cast<long>(c) + static_cast<long>(i);
                if (col >= 0 && col < width) grid[r][col] = s[i];
            }
        };
        for (const ReportItem& item : page.items) {
            const int r = row(item.at.y);
            const int c = item.at.x / kColumn;
            const int cols = item.at.w / kColumn;
            if (item.kind == ReportField::Kind::Line) {
                if (item.at.h == 0 && cols > 0) put(r, c, std::string(cols, '-'));
                continue;
            }
            if (item.kind != ReportField::Kind::Text) continue;
            std::string text = CLIP(item.text);
            // Without a width there is nothing to align in or cut to, so the text runs on from its
            // left edge.
            if (item.at.w <= 0) {
                put(r, c, text);
                continue;
            }
            // Cutting first keeps spare from going negative. A width of 1000 gives 10 columns; a
            // text of 4 leaves 6 spare, so it starts 6 columns in for R and 3 for C.
            if (static_cast<int>(text.size()) > cols) text.resize(std::max(0, cols));
            const int spare = cols - static_cast<int>(text.size());
            const int lead = item.align == 'R' ? spare : item.align == 'C' ? spare / 2 : 0;
            put(r, c + lead, text);
        }
        std::string text;
        std::size_t last = 0;
        // Blank rows below the last printed one are dropped, while those in between stay as empty
        // lines. A blank page still yields an empty text, keeping one entry per page.
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (grid[i].find_last_not_of(' ') != std::string::npos) last = i + 1;
        for (std::size_t i = 0; i < last; ++i) {
            const std::size_t end = grid[i].find_last_not_of(' ');
            text += end == std::string::npos ? std::string() : grid[i].substr(0, end + 1);
            if (i + 1 < last) text += '\n';
        }
        out.push_back(std::move(text));
    }
    return out;
}

bool printReport(const ReportDocument& document, std::string_view pdfFile) {
    auto reply = std::make_shared<Reply<bool>>();
    backend().printReport(document, pdfFile, reply);
    return reply->wait();
}

namespace build {

ReportDesc report(std::string_view title) {
    ReportDesc d;
    d.title = title;
    return d;
}

namespace {
ReportBand makeBand(BandKind kind, int id, int height) {
    ReportBand b;
    b.kind = kind;
    b.id = id;
    b.height = height;
    return b;
}
ReportField makeField(ReportField::Kind kind, Rect at) {
    ReportField f;
    f.kind = kind;
    f.at = at;
    return f;
}
}  // namespace

ReportBand pageHeader(int height) { return makeBand(BandKind::PageHeader, 0, height); }
ReportBand detailBand(int id, int height) { return makeBand(BandKind::Detail, id, height); }
ReportBand pageFooter(int height) { return makeBand(BandKind::PageFooter, 0, height); }

ReportField reportText(Rect at, std::string_view text) {
    ReportField f = makeField(ReportField::Kind::Text, at);
    f.text = text;
    return f;
}

// With an empty picture, place() shows the variable's text as it is, without trimming.
ReportField reportField(Rect at, UseVar var, std::string_view picture) {
    ReportField f = makeField(ReportField::Kind::Text, at);
    f.var = var;
    f.picture = picture;
    return f;
}

// Only a flag is set, because the number is known only when place() puts the field on a page.
ReportField pageNumber(Rect at) {
    ReportField f = makeField(ReportField::Kind::Text, at);
    f.pageNumber = true;
    return f;
}

// textPages() draws the line only if its height is 0 and its width at least 100.
ReportField reportLine(Rect at) { return makeField(ReportField::Kind::Line, at); }
ReportField reportBox(Rect at) { return makeField(ReportField::Kind::Box, at); }

}  // namespace build

}  // namespace rt
