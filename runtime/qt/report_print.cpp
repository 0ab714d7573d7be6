// Reports on paper and in PDF: each page of the document painted at its size, a thousandth of
// an inch at a time.

#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/qt/qt.h"

namespace rt::qt {

namespace {

QPageLayout pageLayout(const ReportDocument& doc) {
    const QSizeF inches(std::max(1, doc.pageWidth) / 1000.0, std::max(1, doc.pageHeight) / 1000.0);
    const QPageSize size(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch);
    const QPageLayout::Orientation o =
        inches.width() > inches.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, o, QMarginsF(0, 0, 0, 0));
}

// Paints one page; `scale` is device pixels to the thousandth of an inch.
void paintPage(QPainter& painter, const ReportPage& page, double scale) {
    const QFont base = painter.font();
    for (const ReportItem& item : page.items) {
        const QRectF r(item.at.x * scale, item.at.y * scale, item.at.w * scale, item.at.h * scale);
        switch (item.kind) {
            case ReportField::Kind::Line:
                painter.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ReportField::Kind::Box:
                painter.drawRect(r);
                break;
            case ReportField::Kind::Text: {
                painter.setFont(detail::toFont(base, item.fontName, item.fontSize, item.fontStyle));
                const Qt::Alignment h = item.align == 'R'   ? Qt::AlignRight
                                        : item.align == 'C' ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
                // A field without a width is as wide as its text.
                const QRectF box = item.at.w > 0 ? r : QRectF(r.x(), r.y(), 1e6, r.height());
                painter.drawText(box, static_cast<int>(h | Qt::AlignTop | Qt::TextSingleLine),
                                 detail::toQt(item.text));
                break;
            }
        }
    }
    painter.setFont(base);
}

// Paints every page; `next` starts the pages after the first.
template <class Next>
void paint(QPainter& painter, const ReportDocument& doc, double scale, Next next) {
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        if (p > 0) next();
        paintPage(painter, doc.pages[p], scale);
    }
}

}  // namespace

bool writePdf(const ReportDocument& document, const std::string& file) {
    QPdfWriter writer(QString::fromStdString(file));
    writer.setTitle(detail::toQt(document.title));
    writer.setCreator(QStringLiteral("Quillery"));
    writer.setResolution(1200);
    writer.setPageLayout(pageLayout(document));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    paint(painter, document, writer.resolution() / 1000.0, [&] { writer.newPage(); });
    return painter.end();
}

QImage pageImage(const ReportDocument& document, std::size_t page, int dpi) {
    const double scale = dpi / 1000.0;
    QImage image(std::max(1, static_cast<int>(document.pageWidth * scale)),
                 std::max(1, static_cast<int>(document.pageHeight * scale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Points on paper: the picture counts as many dots to the inch as it is drawn at.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    if (page >= document.pages.size()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, document.pages[page], scale);
    return image;
}

namespace detail {

bool printDocument(QPrinter& printer, const ReportDocument& document) {
    printer.setFullPage(true);
    printer.setDocName(toQt(document.title));
    printer.setPageLayout(pageLayout(document));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    paint(painter, document, printer.resolution() / 1000.0, [&] { printer.newPage(); });
    return painter.end();
}

}  // namespace detail
}  // namespace rt::qt
