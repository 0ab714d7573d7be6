// Icons and the logo, drawn here: the system names its icons ("~File.ico", "~Exclamation"),
// and this backend paints its own for those names. A name it does not paint is read from
// resources/icons when a file of that name is there. The program's frame names its own
// (icons_program.cpp).

#include "runtime/qt/icons.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

#include "runtime/qt/gui.h"
#include "runtime/qt/resources.h"

namespace rt::qt::detail {

namespace {

using namespace palette;
using Drawing = IconDrawing;

// Paints icons by name and hands them out through iconFor. The helpers and the table in drawings()
// work on a grid of 16 by 16 units, which draw scales to the pixel size wanted; logo has its own
// grid of 32. iconFor tries a resource file, the logo's names, the table and programIcon, in that
// order, and caches the result. The helpers change pen, brush or font without restoring them, so a
// drawing that goes on after calling one must set its own.
void glyph(QPainter& p, const QRectF& r, const QString& text, const QColor& colour) {
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

void page(QPainter& p) {
    QPainterPath sheet;
    sheet.moveTo(3, 1);
    sheet.lineTo(10, 1);
    sheet.lineTo(13, 4);
    sheet.lineTo(13, 15);
    sheet.lineTo(3, 15);
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    // The turned-down corner, over the edge cut from (10, 1) to (13, 4).
    p.drawPolyline(QPolygonF({QPointF(10, 1), QPointF(10, 4), QPointF(13, 4)}));
    p.setPen(QPen(kRule, 1));
    // Three lines of writing, at 7, 9 and 11.
    for (int y = 7; y <= 12; y += 2) p.drawLine(QPointF(5, y), QPointF(11, y));
}

void circleWith(QPainter& p, const QColor& fill, const QString& text) {
    // The rim is derived from the fill, so a new colour needs no second one.
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    glyph(p, QRectF(1, 1, 14, 14), text, Qt::white);
}

void arrow(QPainter& p, bool left, bool bar) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double tip = left ? 4 : 12;
    const double back = left ? 11 : 5;
    p.drawPolygon(QPolygonF({QPointF(tip, 8), QPointF(back, 3), QPointF(back, 13)}));
    // The bar touches the tip: it spans 2 to 4 for a left arrow with its tip at 4, and 12 to 14
    // for a right one with its tip at 12.
    if (bar) p.drawRect(QRectF(left ? 2 : 12, 3, 2, 10));
}

void folder(QPainter& p) {
    p.setPen(QPen(kYellow.darker(160), 1));
    p.setBrush(kYellow.darker(110));
    // The tab comes first; the front, from 5 down, then covers its lower edge.
    p.drawRect(QRectF(1, 3, 6, 3));
    p.setBrush(kYellow);
    p.drawRect(QRectF(1, 5, 14, 9));
}

// Built on the first call and shared afterwards. iconFor looks names up by their stem as
// resourceStem returns it, so a new key must be spelled exactly like that, in capitals as here.
const QHash<QString, Drawing>& drawings() {
    static const QHash<QString, Drawing> all = {
        {QStringLiteral("FILE"), page},
        {QStringLiteral("FOLDER"), folder},
        {QStringLiteral("FLDRCLSD"), folder},  // the directory dialog's closed folder
        {QStringLiteral("MAIL"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(1, 4, 14, 9));
             p.drawPolyline(QPolygonF({QPointF(1, 4), QPointF(8, 10), QPointF(15, 4)}));
         }},
        {QStringLiteral("FIND"),
         [](QPainter& p) {
             p.setBrush(kGlass);
             p.setPen(QPen(kInk, 2));
             p.drawEllipse(QRectF(2, 2, 8, 8));
             p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(10, 10), QPointF(14, 14));
         }},
        {QStringLiteral("COPY"),
         [](QPainter& p) {
             p.save();
             // The shift is in full grid units because it precedes the scaling. The sheet's 3 to
             // 13 becomes 2.4 to 10.4 and lands at 0.5 to 8.5; the second sheet lands at 7.4 to
             // 15.4, lower and on top. Restoring between them keeps the second shift from adding
             // to this one.
             p.translate(-1.9, 0);
             p.scale(0.8, 0.8);
             page(p);
             p.restore();
             p.save();
             p.translate(5, 3.5);
             p.scale(0.8, 0.8);
             page(p);
             p.restore();
         }},
        {QStringLiteral("PRINT"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(4, 1, 8, 5));
             p.setBrush(kMetal);
             p.drawRect(QRectF(1, 6, 14, 6));
             // The printed sheet is painted last, so that it hangs out over the body, which ends
             // at 12.
             p.setBrush(kPaper);
             p.drawRect(QRectF(4, 10, 8, 5));
         }},
        {QStringLiteral("HELP"), [](QPainter& p) { circleWith(p, kBlue, QStringLiteral("?")); }},
        {QStringLiteral("QUESTION"), [](QPainter& p) { circleWith(p, kBlue, QStringLiteral("?")); }},
        {QStringLiteral("ASTERISK"), [](QPainter& p) { circleWith(p, kBlue, QStringLiteral("i")); }},
        {QStringLiteral("INFORMATION"), [](QPainter& p) { circleWith(p, kBlue, QStringLiteral("i")); }},
        {QStringLiteral("HAND"), [](QPainter& p) { circleWith(p, kRed, QStringLiteral("\u00d7")); }},
        {QStringLiteral("STOP"), [](QPainter& p) { circleWith(p, kRed, QStringLiteral("\u00d7")); }},
        {QStringLiteral("EXCLAMATION"),
         [](QPainter& p) {
             p.setPen(QPen(kYellow.darker(170), 1));
             p.setBrush(kYellow);
             p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 14.5), QPointF(1, 14.5)}));
             // The box starts at 4 rather than 1, which moves the mark down into the wide part of
             // the triangle.
             glyph(p, QRectF(1, 4, 14, 11), QStringLiteral("!"), kInk);
         }},
        {QStringLiteral("DELETE"),
         [](QPainter& p) {
             p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(3, 3), QPointF(13, 13));
             p.drawLine(QPointF(13, 3), QPointF(3, 13));
         }},
        {QStringLiteral("DRAG"),
         [](QPainter& p) {
             p.save();
             // Shrinks the page to end at 9.75 across and 11.25 down, leaving the lower right
             // corner to the pointer.
             p.scale(0.75, 0.75);
             page(p);
             p.restore();
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF({QPointF(9, 9), QPointF(15, 12), QPointF(12, 12.5), QPointF(11, 15.5)}));
         }},
        {QStringLiteral("FIRST"), [](QPainter& p) { arrow(p, true, true); }},
        {QStringLiteral("PRIOR"), [](QPainter& p) { arrow(p, true, false); }},
        {QStringLiteral("PREVIOUS"), [](QPainter& p) { arrow(p, true, false); }},
        {QStringLiteral("NEXT"), [](QPainter& p) { arrow(p, false, false); }},
        {QStringLiteral("LAST"), [](QPainter& p) { arrow(p, false, true); }},
    };
    return all;
}

QPixmap draw(const Drawing& d, int size) {
    QPixmap pm(size, size);
    // A new pixmap's contents are undefined; without this the unpainted parts could show anything.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // At size 24 a unit is 1.5 pixels, so the page's left edge at 3 falls on 4.5; antialiasing
    // smooths such edges.
    p.scale(size / 16.0, size / 16.0);
    d(p);
    return pm;
}

}  // namespace

QPixmap logo(int size) {
    // A quill over a written page, on the program's blue.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // Given in grid units like the shapes, so the gradient scales with the logo and spans its
    // height at any size.
    QLinearGradient sky(0, 0, 0, 32);
    sky.setColorAt(0, QColor(52, 120, 212));
    sky.setColorAt(1, QColor(24, 64, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 8, 14, 19));
    p.setPen(QPen(kRule, 1));
    // Five lines, at 12, 15, 18, 21 and 24.
    for (int y = 12; y <= 24; y += 3) p.drawLine(QPointF(8, y), QPointF(18, y));
    QPainterPath vane;
    vane.moveTo(28, 2);
    // One curve runs from the tip down to (13, 22) and the next returns to the tip, which closes
    // the outline.
    vane.cubicTo(20, 4, 14, 12, 13, 22);
    vane.cubicTo(18, 17, 24, 12, 28, 2);
    p.setPen(QPen(QColor(120, 70, 20), 0.8));
    p.setBrush(QColor(236, 160, 60));
    p.drawPath(vane);
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Drawn after the vane to lie on it, and past its lower end at (13, 22) so that the point
    // reaches the paper.
    p.drawLine(QPointF(27, 3), QPointF(11, 26));
    return pm;
}

QIcon iconFor(std::string_view name) {
    static auto* cache = new QHash<QString, QIcon>;  // never destroyed: it may outlive the application
    const QString stem = QString::fromStdString(resourceStem(name));
    if (auto it = cache->find(stem); it != cache->end()) return *it;
    QIcon icon;
    // Looked for first, so a file in resources/icons takes the place of a painted icon of the same
    // name, the logo included.
    const QString file = findResource("icons", name, {"png", "ico", "svg", "gif", "bmp"});
    if (!file.isEmpty()) {
        icon = QIcon(file);
    } else if (stem == QStringLiteral("QUILLERY") || stem == QStringLiteral("LOGO") ||
               stem == QStringLiteral("QYLOGO6") ||
               stem == QStringLiteral("AASYSTEM")) {  // the last is the frame's window icon
        // Several sizes are painted, so that Qt can choose a near one instead of stretching a
        // single picture.
        for (int size : {16, 24, 32, 48}) icon.addPixmap(logo(size));
    } else if (auto d = drawings().find(stem); d != drawings().end()) {
        for (int size : {16, 24, 32}) icon.addPixmap(draw(*d, size));
    } else if (const IconDrawing* own = programIcon(stem)) {
        for (int size : {16, 24, 32}) icon.addPixmap(draw(*own, size));
    }
    // An unknown name is cached too, as a null icon: callers can test isNull, as
    // Gui::systemChanged does, and the file search is not repeated. A file added while the program
    // runs is therefore not seen for a name already asked for.
    cache->insert(stem, icon);
    return icon;
}

}  // namespace rt::qt::detail
