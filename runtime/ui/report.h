#pragma once
// Reports: what a procedure prints, as bands of fields laid out on pages.
//
// A report description gives the page (size and margins in thousandths of an inch), the font and
// the bands: the page header, printed at the top of every page; details, printed by the
// procedure one at a time; the page footer, printed at the foot of every page. A field lies in
// its band at a position in thousandths of an inch and shows a fixed text, a variable through its
// picture, or the page number:
//
//   using namespace rt::build;
//   rt::Report rep(report("Messages")
//                      .add(pageHeader(300).add(reportText({0, 0, 4000, 200}, "Subject")))
//                      .add(detailBand(kLine, 200).add(reportField({0, 0, 4000, 200}, subject)))
//                      .add(pageFooter(200).add(pageNumber({0, 0, 7500, 200}).center())));
//   for (...) rep.print(kLine);
//   rt::printReport(rep.close());  // the printer set up last, or printReport(doc, "out.pdf")
//
// A band takes its variables' values when it is printed (a page header and footer when their
// page begins and ends), on the procedure's thread under the runtime lock. What comes out is a
// ReportDocument, a value of its own that a backend prints or writes, and that textPages renders
// as text for tests.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/builder.h"
#include "runtime/ui/use_var.h"

namespace rt {

struct ReportField {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    Rect at;  // inside the band; a line runs from (x, y) to (x + w, y + h)
    std::string text;
    UseVar var;  // bound: the variable's value instead of the text
    std::string picture;
    bool pageNumber = false;
    char align = 'L';      // L, R or C within the field's width
    std::string fontName;  // empty: the report's
    long fontSize = 0;
    long fontStyle = 0;

    ReportField& right() {
        align = 'R';
        return *this;
    }
    ReportField& center() {
        align = 'C';
        return *this;
    }
    ReportField& font(std::string_view name, long size, long style = 0);
};

enum class BandKind { PageHeader, Detail, PageFooter };

struct ReportBand {
    BandKind kind = BandKind::Detail;
    int id = 0;  // what print() names a detail by
    int height = 0;
    std::vector<ReportField> fields;

    ReportBand& add(ReportField field);
};

struct ReportDesc {
    std::string title;
    int pageWidth = 8500;  // US letter
    int pageHeight = 11000;
    int marginLeft = 500;
    int marginTop = 500;
    int marginRight = 500;
    int marginBottom = 500;
    std::string fontName = "Arial";
    long fontSize = 10;
    std::vector<ReportBand> bands;

    ReportDesc& add(ReportBand band);
    ReportDesc& page(int width, int height);
    ReportDesc& margins(int left, int top, int right, int bottom);
    ReportDesc& font(std::string_view name, long size);
};

// A printed field, placed on its page: positions in thousandths of an inch from the page's top
// left corner, text in code page 1252 and already through its picture.
struct ReportItem {
    ReportField::Kind kind = ReportField::Kind::Text;
    Rect at;
    std::string text;
    char align = 'L';
    std::string fontName;
    long fontSize = 0;
    long fontStyle = 0;
    friend bool operator==(const ReportItem&, const ReportItem&) = default;
};

struct ReportPage {
    std::vector<ReportItem> items;
};

struct ReportDocument {
    std::string title;
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<ReportPage> pages;
};

class Report {
  public:
    explicit Report(ReportDesc desc);

    // Prints a detail band below the one before; a band that does not fit above the page footer
    // starts a new page (a band taller than a whole page is printed on a page of its own and cut
    // off). False for a number that names no detail band.
    bool print(int band);
    // Ends the page: the next detail starts a new one.
    void endPage();
    // The number of the page being printed, 0 before the first.
    long page() const { return pageNumber_; }
    // Ends the last page and hands over what was printed.
    ReportDocument close();

  private:
    const ReportBand* band(BandKind kind, int id = 0) const;
    void place(const ReportBand& band, int y);
    void startPage();
    void finishPage();

    ReportDesc desc_;
    ReportDocument doc_;
    long pageNumber_ = 0;
    bool pageOpen_ = false;
    bool pageHasDetail_ = false;
    int y_ = 0;
};

// The document as text, one text per page: ten characters to the inch across, six lines to the
// inch down, each field aligned in its width; lines drawn across as dashes, boxes left out.
std::vector<std::string> textPages(const ReportDocument& document);

// Sends the document to the printer set up last (PRINTERDIALOG), or writes it as a PDF file when
// `pdfFile` (a path of this machine, UTF-8) is given. Waits, without the runtime lock, until it
// is done; true when it was printed or written.
bool printReport(const ReportDocument& document, std::string_view pdfFile = {});

namespace build {

ReportDesc report(std::string_view title);
ReportBand pageHeader(int height);
ReportBand detailBand(int id, int height);
ReportBand pageFooter(int height);
ReportField reportText(Rect at, std::string_view text);
ReportField reportField(Rect at, UseVar var, std::string_view picture = {});
ReportField pageNumber(Rect at);
ReportField reportLine(Rect at);
ReportField reportBox(Rect at);

}  // namespace build

}  // namespace rt
