// The icons the program's frame names for its toolbar and its lists' paging buttons, and those of
// its windows, drawn in the runtime's palette on its 16 by 16 grid. Lines lie on half pixels so
// that they stay sharp at 16 and 32 pixels.

#include <QHash>
#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <numbers>

#include "runtime/qt/icons.h"

namespace rt::qt::detail {

namespace {

using namespace palette;

// A brown the shared palette in icons.h does not have: the hammer's handle in ADMIN and the door
// in EXIT1 are painted with it.
const QColor kWood(164, 104, 48);

// A filled arrow from `from` to its tip `to`: what goes in or out.
void motion(QPainter& p, QPointF from, QPointF to, double head = 4.5, double width = 2.4) {
    // The two ends must differ, since the direction is found by dividing by the line's length.
    // IMPORT's arrow from (8, 0.5) to (8, 11) is 10.5 long, which gives d = (0, 1) and n = (-1,
    // 0), the unit vectors along and across it.
    const QLineF line(from, to);
    const QPointF d = (to - from) / line.length();
    const QPointF n(-d.y(), d.x());
    // The head begins here, `head` short of the tip, so an arrow shorter than its head would fold
    // back on itself. With IMPORT's head of 5 and width of 3 the base is (8, 6), the shaft runs
    // 1.5 to either side of x 8 and the head 4, from x 4 to 12.
    const QPointF base = to - d * head;
    const double s = width / 2;
    const double w = head * 0.8;
    p.setPen(QPen(kPaper, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));  // keeps it off what lies under
    p.setBrush(kGreen);
    // Seven corners in one outline, along one side to the tip and back along the other. Shaft and
    // head have to be a single polygon, or the pale pen would draw a seam between them.
    p.drawPolygon(
        QPolygonF({from + n * s, base + n * s, base + n * w, to, base - n * w, base - n * s, from - n * s}));
}

// `at` is the top left corner of the mark, not its centre. The stroke starts halfway down, dips to
// 0.85 of the size and ends at the top right: at (8.5, 8.5) with size 7 it runs (8.5, 12), (10.95,
// 14.45), (15.5, 8.5). The pen's width comes on top of that, so leave half of it free at the
// edges.
void tick(QPainter& p, QPointF at, double size, double width = 2) {
    p.setPen(QPen(kGreen, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(
        {at + QPointF(0, size * 0.5), at + QPointF(size * 0.35, size * 0.85), at + QPointF(size, 0)}));
}

// Head and shoulders, the head's centre at (x, y).
void person(QPainter& p, double x, double y, const QColor& colour) {
    // The figure reaches 4.5 to either side of x, from y - 2.6 at the crown to y + 9 at the foot;
    // a caller needs that much room or a clip. With y = 6 the foot lies at 15, one short of the
    // grid's end.
    QPainterPath body;
    body.moveTo(x - 4.5, y + 9);
    body.lineTo(x - 4.5, y + 7);
    // The control points lie at y + 3.2 but the curve itself rises no higher than y + 4.15, so the
    // shoulders stay clear of the head, which ends at y + 2.6.
    body.cubicTo(x - 4.5, y + 3.2, x + 4.5, y + 3.2, x + 4.5, y + 7);
    body.lineTo(x + 4.5, y + 9);
    body.closeSubpath();
    body.addEllipse(QPointF(x, y), 2.6, 2.6);
    // The pale outline parts one figure from another where they overlap, as in PERS2 and DUPL;
    // whoever stands in front has to be drawn last.
    p.setPen(QPen(kPaper, 1));
    p.setBrush(colour);
    p.drawPath(body.simplified());
}

// Both states share one geometry, so nothing shifts when a mark is set or cleared; the ribbon's
// pen and fill are all that change.
void bookmark(QPainter& p, bool set) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 2.5, 11, 12));
    QPainterPath ribbon;
    // The ribbon starts above the page's top edge (0.5 against 2.5) and ends below its foot (15.5
    // against 14.5), with a notch cut up to 12.5. The page has to be drawn first for it to hang
    // over.
    ribbon.moveTo(6.5, 0.5);
    ribbon.lineTo(11.5, 0.5);
    ribbon.lineTo(11.5, 15.5);
    ribbon.lineTo(9, 12.5);
    ribbon.lineTo(6.5, 15.5);
    ribbon.closeSubpath();
    p.setPen(QPen(set ? kRed.darker(140) : kRule, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // A transparent fill lets the page and its edges show through the ribbon that is not set.
    p.setBrush(set ? kRed : QColor(Qt::transparent));
    p.drawPath(ribbon);
}

void magnifier(QPainter& p, const QRectF& lens) {
    const QPointF c = lens.center();
    // The radius comes from the width alone, so the lens must be square for the handle to meet its
    // rim.
    const double r = lens.width() / 2;
    // The point on the rim at 45 degrees down to the right: a radius times half the root of two
    // along both axes. For SEARCH2 the centre is (6, 6) and the radius 4.5, so the rim point is
    // about (9.18, 9.18) and the handle ends at about (13.18, 13.18).
    const QPointF edge = c + QPointF(r, r) * std::numbers::sqrt2 / 2;
    p.setPen(QPen(kInk, 3.2, Qt::SolidLine, Qt::RoundCap));
    // The handle goes before the lens, which then covers the round cap at its inner end.
    p.drawLine(edge + QPointF(0.5, 0.5), edge + QPointF(4, 4));
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(kGlass);
    p.drawEllipse(lens);
    p.setPen(QPen(kPaper, 1.2, Qt::SolidLine, Qt::RoundCap));
    // The glint on the glass. drawArc counts in sixteenths of a degree, anticlockwise from three
    // o'clock, so this runs from 100 to 170 degrees, in the upper left.
    p.drawArc(lens.adjusted(2, 2, -2, -2), 100 * 16, 70 * 16);
}

void star(QPainter& p, QPointF c, double outer) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, tips and notches in turn. The angle starts at minus a
        // quarter turn because y grows downwards, which puts the first tip straight up. For
        // SEARCH3, centred on (12, 4) with radius 4, that tip is (12, 0) and the next corner, at
        // radius 1.8, about (13.06, 2.54).
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 ? outer * 0.45 : outer;
        points << c + QPointF(std::cos(a) * r, std::sin(a) * r);
    }
    p.setPen(QPen(kYellow.darker(170), 0.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(kYellow);
    p.drawPolygon(points);
}

// A funnel whose top is `width` wide, centred on x.
void funnel(QPainter& p, double x, double width) {
    const double h = width / 2;
    p.setPen(QPen(kBlue.darker(150), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(kBlue);
    // The cone narrows to a spout 3 wide whatever the width, and the spout's lower end is cut at a
    // slant. With a width of 14 centred on 8 the rim runs from x 1 to 15.
    p.drawPolygon(QPolygonF({QPointF(x - h, 1.5), QPointF(x + h, 1.5), QPointF(x + 1.5, 8.5),
                             QPointF(x + 1.5, 13.5), QPointF(x - 1.5, 15), QPointF(x - 1.5, 8.5)}));
    p.setPen(QPen(kGlass, 1));
    // A highlight under the rim, 2 in from either end, so the funnel has to be wider than 4.
    p.drawLine(QPointF(x - h + 2, 3), QPointF(x + h - 2, 3));
}

// The list's paging buttons: `count` triangles pointing up (or down), with a bar before them
// for the list's end.
void paging(QPainter& p, bool up, int count, bool bar) {
    p.save();
    // Turns the picture upside down by y' = 16 - y, so that one set of shapes serves both
    // directions and the bar moves to the foot. `true` combines this with the painter's transform;
    // replacing it would lose the scale from the grid to the icon's real size.
    if (!up) p.setTransform(QTransform(1, 0, 0, -1, 0, 16), true);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double height = count == 1 ? 7 : 5.5;
    // Centres the stack on y 8. One triangle of height 7 starts at 4.5 and ends at 11.5; two of
    // 5.5 start at 2.5 and end at 13.5. With a bar the start is 1.25, the bar fills 1.25 to 3.25
    // and the triangles follow from 4.25 to 15.25.
    double top = 8 - (count * height + (bar ? 2.5 : 0)) / 2;
    if (bar) {
        p.drawRect(QRectF(2.5, top, 11, 2));
        top += 3;
    }
    for (int i = 0; i < count; ++i, top += height)
        p.drawPolygon(QPolygonF({QPointF(8, top), QPointF(13.5, top + height), QPointF(2.5, top + height)}));
    p.restore();
}

void envelope(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(kPaper);
    p.drawRect(r);
    // The flap is an open line from corner to corner through a point 0.6 of the way down. In
    // EXPMSG, 8 high from y 2.5, that point is (6.5, 7.3).
    p.drawPolyline(
        QPolygonF({r.topLeft(), QPointF(r.center().x(), r.top() + r.height() * 0.6), r.topRight()}));
}

void card(QPainter& p, const QRectF& r, const QColor& face) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 1, 1);
    p.save();
    // The figure is larger than the card: it starts 1 left of the card's edge and would end 12.2
    // below its top, where EXPADR's card is 9 high. The clip cuts it off half a unit inside, which
    // spares the frame already drawn, and the restore lifts the clip again before the lines of
    // text.
    p.setClipRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    person(p, r.left() + 3.5, r.top() + 3.2, face);
    p.restore();
    p.setPen(QPen(kRule, 1));
    // As many lines as the height allows, 2 apart. On EXPADR's card, from y 1.5 to 10.5, they fall
    // at 4, 6 and 8.
    for (double y = r.top() + 2.5; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 7, y), QPointF(r.right() - 1.5, y));
}

void cylinder(QPainter& p, const QRectF& r, const QColor& colour) {
    // A quarter of the height goes to the ellipse at either end. TIDNING's cylinder is 12 high
    // from y 1.5, so its ends are 3 high and its straight sides run from 3 to 12.
    const double e = r.height() / 4;  // the height of its ends
    QPainterPath body;
    body.moveTo(r.left(), r.top() + e / 2);
    body.lineTo(r.left(), r.bottom() - e / 2);
    // Round the bottom from left to right, then up and over the top from right to left. arcTo
    // takes whole degrees, while drawArc below takes sixteenths, hence its factor of 16.
    body.arcTo(QRectF(r.left(), r.bottom() - e, r.width(), e), 180, 180);
    body.lineTo(r.right(), r.top() + e / 2);
    body.arcTo(QRectF(r.left(), r.top(), r.width(), e), 0, 180);
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(colour.lighter(130));
    // The lighter lid goes on after the body and covers its upper end; without it the shape would
    // look like a solid block.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), e));
    p.setBrush(Qt::NoBrush);
    const double mid = r.top() + r.height() / 2 - e / 2;
    p.drawArc(QRectF(r.left(), mid, r.width(), e), 180 * 16, 180 * 16);
}

QPainterPath gear(QPointF c, int teeth, double outer, double inner, double hole) {
    QPainterPath g;
    g.addEllipse(c, inner, inner);
    for (int i = 0; i < teeth; ++i) {
        QPainterPath t;
        // A tooth is a bar from the centre straight up to the outer radius. It starts at the
        // centre, well inside the disc, so that joining the two leaves no gap.
        t.addRect(QRectF(-1.3, -outer, 2.6, outer));
        // The mapping turns the tooth about the origin first and moves it to the gear's centre
        // afterwards, though the calls read the other way round. SETUP's 8 teeth stand 45 degrees
        // apart.
        g = g.united(QTransform().translate(c.x(), c.y()).rotate(360.0 * i / teeth).map(t));
    }
    QPainterPath h;
    h.addEllipse(c, hole, hole);
    // The hole is cut last because the teeth reach the centre and would fill it again.
    return g.subtracted(h);
}

// The table is built on the first call and stays constant from then on, which keeps pointers into
// it valid. A drawing leaves its pen and brush behind in the painter, so a new one must set its
// own; one that turns, moves or clips the painter must also save and restore it. Stems are matched
// exactly, letter case included.
const QHash<QString, IconDrawing>& drawings() {
    static const QHash<QString, IconDrawing> all = {
        {QStringLiteral("IMPORT"),
         [](QPainter& p) {
             QPainterPath tray;
             tray.moveTo(1.5, 9.5);
             tray.lineTo(5, 9.5);
             tray.lineTo(6, 11.5);
             tray.lineTo(10, 11.5);
             tray.lineTo(11, 9.5);
             tray.lineTo(14.5, 9.5);
             tray.lineTo(14.5, 14.5);
             tray.lineTo(1.5, 14.5);
             tray.closeSubpath();
             p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kMetal);
             p.drawPath(tray);
             // The arrow comes after the tray, and its tip at y 11 stops just above the dip in the
             // tray's rim at 11.5.
             motion(p, QPointF(8, 0.5), QPointF(8, 11), 5, 3);
         }},
        {QStringLiteral("TIDNING"),
         [](QPainter& p) {
             cylinder(p, QRectF(0.5, 1.5, 8, 12), kYellow);
             // The heads are 5.6 across but the shafts just 4.5 apart. They fit because they point
             // opposite ways: one head fills x 12 to 15.5, the other 8 to 11.5.
             motion(p, QPointF(8, 9), QPointF(15.5, 9), 3.5, 2);
             motion(p, QPointF(15.5, 13.5), QPointF(8, 13.5), 3.5, 2);
         }},
        {QStringLiteral("QUI7"),
         [](QPainter& p) {
             // Databases side by side, the one chosen ticked.
             cylinder(p, QRectF(0.5, 1.5, 7, 10), kBlue.lighter(150));
             cylinder(p, QRectF(5.5, 3.5, 7, 10), kYellow);
             tick(p, QPointF(8.5, 8.5), 7, 2.2);
         }},
        {QStringLiteral("SETUP"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kMetal);
             p.drawPath(gear(QPointF(8, 8), 8, 7.5, 5, 2));
         }},
        {QStringLiteral("TASK"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(1.5, 2.5, 13, 12));
             p.setBrush(kRed);
             p.drawRect(QRectF(1.5, 2.5, 13, 3));
             p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(4.5, 1), QPointF(4.5, 4));
             p.drawLine(QPointF(11.5, 1), QPointF(11.5, 4));
             tick(p, QPointF(4.5, 7.5), 7);
         }},
        {QStringLiteral("PERS2"),
         [](QPainter& p) {
             person(p, 10.5, 3.5, kBlue.lighter(150));
             person(p, 6, 6, kBlue);
         }},
        {QStringLiteral("DUPL"),
         [](QPainter& p) {
             // The duplicate, faded, goes into the one that stays.
             person(p, 4.5, 2.5, kBlue.lighter(170));
             person(p, 11, 4.5, kBlue);
             motion(p, QPointF(0.5, 13), QPointF(7.5, 13), 4, 2.2);
         }},
        {QStringLiteral("EXPADR"),
         [](QPainter& p) {
             card(p, QRectF(0.5, 1.5, 13, 9), kBlue);
             // The arrow's head reaches up to y 9.4, over the card's lower edge at 10.5, so the
             // card has to be drawn before it.
             motion(p, QPointF(6, 13), QPointF(15.5, 13), 4.5, 2.4);
         }},
        {QStringLiteral("COUNT"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
             // Four strokes, at x 3, 6, 9 and 12. These steps are exact in a double, so the last
             // one is not lost to rounding; the red stroke across them makes the fifth of the
             // tally.
             for (double x = 3; x <= 12; x += 3) p.drawLine(QPointF(x, 3), QPointF(x, 13));
             p.setPen(QPen(kRed, 1.8, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(1.5, 11.5), QPointF(14.5, 4.5));
         }},
        {QStringLiteral("TRASH1"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kMetal);
             p.drawPolygon(
                 QPolygonF({QPointF(3.5, 5.5), QPointF(12.5, 5.5), QPointF(11.5, 15.5), QPointF(4.5, 15.5)}));
             p.drawRect(QRectF(1.5, 3.5, 13, 2));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(6.5, 1.5, 3, 2));
             p.setPen(QPen(kInk.lighter(200), 1));
             for (double x = 6; x <= 10; x += 2) p.drawLine(QPointF(x, 7.5), QPointF(x, 13.5));
         }},
        {QStringLiteral("ATTACH"),
         [](QPainter& p) {
             QPainterPath tag;
             tag.moveTo(1, 8);
             tag.lineTo(5.5, 3.5);
             tag.lineTo(14.5, 3.5);
             tag.lineTo(14.5, 12.5);
             tag.lineTo(5.5, 12.5);
             tag.closeSubpath();
             QPainterPath hole;
             // This hole is cut out of the path, so whatever lies behind the icon shows through
             // it.
             hole.addEllipse(QPointF(5.5, 8), 1.3, 1.3);
             p.save();
             // Turns about the middle of the grid rather than its corner. A negative angle is
             // anticlockwise on the screen, so the tag's point and hole swing down to the lower
             // left.
             p.translate(8, 8);
             p.rotate(-30);
             p.translate(-8, -8);
             p.setPen(QPen(kYellow.darker(170), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kYellow);
             p.drawPath(tag.subtracted(hole));
             p.restore();
         }},
        // The topic tree's tag on a topic the current message carries: a label with its string.
        {QStringLiteral("TOPTAG"),
         [](QPainter& p) {
             QPainterPath tag;
             tag.moveTo(1.5, 8);
             tag.lineTo(5.5, 4.5);
             tag.lineTo(14.5, 4.5);
             tag.lineTo(14.5, 11.5);
             tag.lineTo(5.5, 11.5);
             tag.closeSubpath();
             p.setPen(QPen(kYellow.darker(170), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kYellow);
             p.drawPath(tag);
             p.setBrush(kPaper);
             // Painted over the tag rather than cut out as in ATTACH, so the hole stays pale on a
             // background of another colour.
             p.drawEllipse(QPointF(5.5, 8), 1.2, 1.2);
         }},
        {QStringLiteral("EXPMSG"),
         [](QPainter& p) {
             envelope(p, QRectF(0.5, 2.5, 12, 8));
             motion(p, QPointF(6, 13), QPointF(15.5, 13), 4.5, 2.4);
         }},
        {QStringLiteral("SKRIV7"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kPaper);
             // Back to front: the rear sheet, the body over its lower edge, then the front sheet
             // over the body.
             p.drawRect(QRectF(3.5, 0.5, 9, 6));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
             p.setBrush(kPaper);
             p.drawRect(QRectF(3.5, 10.5, 9, 5));
             p.setPen(QPen(kRule, 1));
             for (double y = 12.5; y <= 14.5; y += 2) p.drawLine(QPointF(5, y), QPointF(11, y));
             p.setPen(Qt::NoPen);
             p.setBrush(kYellow);
             p.drawEllipse(QPointF(12.5, 8), 1, 1);
         }},
        {QStringLiteral("KONTROLL"),
         [](QPainter& p) {
             for (double y = 2; y <= 12; y += 5) {
                 tick(p, QPointF(1, y), 4.5, 1.6);
                 // tick leaves its own green pen in the painter, so the ink pen has to be set
                 // again in each of the three rows.
                 p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
                 p.drawLine(QPointF(7.5, y + 2.5), QPointF(14.5, y + 2.5));
             }
         }},
        {QStringLiteral("ADMIN"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(0.5, 0.5, 10, 13));
             p.setPen(QPen(kRule, 1));
             for (double y = 3.5; y <= 11.5; y += 2) p.drawLine(QPointF(2.5, y), QPointF(8.5, y));
             // A hammer, its handle rising to the right and its head across the handle's top.
             p.save();
             // The hammer is drawn upright about its own origin, then turned 45 degrees clockwise
             // and set at (12, 8). The handle's foot, 9 below the origin, lands at about (5.6,
             // 14.4). The head is drawn second and hides the handle's top.
             p.translate(12, 8);
             p.rotate(45);
             p.setPen(QPen(kInk, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kWood);
             p.drawRect(QRectF(-1.1, 0, 2.2, 9));
             p.setBrush(kMetal);
             p.drawRect(QRectF(-4, -2.2, 8, 3));
             p.restore();
         }},
        {QStringLiteral("SEARCH2"), [](QPainter& p) { magnifier(p, QRectF(1.5, 1.5, 9, 9)); }},
        {QStringLiteral("SEARCH3"),
         [](QPainter& p) {
             // The lens is smaller and lower than in SEARCH2 to leave the corner to the star,
             // which still overlaps its rim and so comes last.
             magnifier(p, QRectF(1.5, 3.5, 8, 8));
             star(p, QPointF(12, 4), 4);
         }},
        {QStringLiteral("EXIT1"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
             p.setBrush(kInk.lighter(180));
             p.drawRect(QRectF(1.5, 1.5, 8, 13));
             p.setBrush(kWood);
             // The door hangs on the frame's left side; its free edge sits lower, from 3.5 to
             // 15.5, which makes it look swung open.
             p.drawPolygon(
                 QPolygonF({QPointF(1.5, 1.5), QPointF(6.5, 3.5), QPointF(6.5, 15.5), QPointF(1.5, 14.5)}));
             p.setPen(Qt::NoPen);
             p.setBrush(kYellow);
             p.drawEllipse(QPointF(5.3, 9), 0.8, 0.8);
             motion(p, QPointF(7, 8), QPointF(15.5, 8), 4.5, 2.4);
         }},
        {QStringLiteral("VCRFIRST"), [](QPainter& p) { paging(p, true, 2, true); }},
        {QStringLiteral("VCRPRIOR"), [](QPainter& p) { paging(p, true, 2, false); }},
        {QStringLiteral("VCRUP"), [](QPainter& p) { paging(p, true, 1, false); }},
        {QStringLiteral("VCRDOWN"), [](QPainter& p) { paging(p, false, 1, false); }},
        {QStringLiteral("VCRNEXT"), [](QPainter& p) { paging(p, false, 2, false); }},
        {QStringLiteral("VCRLAST"), [](QPainter& p) { paging(p, false, 2, true); }},
        {QStringLiteral("PREVFILT"),
         [](QPainter& p) {
             // The mirror image of NEXTFILT about x 8: the funnel's centre moves from 5.5 to 10.5
             // and the arrow starts just outside the spout on the other side.
             funnel(p, 10.5, 10);
             motion(p, QPointF(8.5, 12.5), QPointF(0.5, 12.5));
         }},
        {QStringLiteral("FILTER"), [](QPainter& p) { funnel(p, 8, 14); }},
        {QStringLiteral("NEXTFILT"),
         [](QPainter& p) {
             funnel(p, 5.5, 10);
             motion(p, QPointF(7.5, 12.5), QPointF(15.5, 12.5));
         }},
        // The directory dialog's drives and folders.
        {QStringLiteral("FLDROPEN"),
         [](QPainter& p) {
             p.setPen(QPen(kYellow.darker(160), 1));
             p.setBrush(kYellow.darker(110));
             p.drawRect(QRectF(1.5, 3.5, 12, 10));
             p.setBrush(kYellow);
             // The front leans 3 to the right at its top while its foot stays on the back's lower
             // edge, which shows the folder open.
             p.drawPolygon(
                 QPolygonF({QPointF(1.5, 13.5), QPointF(4.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 13.5)}));
         }},
        {QStringLiteral("DISK16"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kMetal);
             p.drawRect(QRectF(0.5, 5.5, 15, 6));
             p.setBrush(kGreen);
             p.drawRect(QRectF(11.5, 8, 2, 1.5));
         }},
        {QStringLiteral("DSKET16"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kBlue);
             p.drawRect(QRectF(2.5, 1.5, 11, 13));
             p.setBrush(kPaper);
             p.drawRect(QRectF(4.5, 8.5, 7, 6));
             p.setBrush(kMetal);
             p.drawRect(QRectF(5.5, 1.5, 5, 4));
         }},
        {QStringLiteral("NTWRK16"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kMetal);
             p.drawRect(QRectF(0.5, 2.5, 15, 6));
             p.drawLine(QPointF(8, 8.5), QPointF(8, 13.5));
             p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 13.5));
         }},
        {QStringLiteral("CD16"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kGlass);
             p.drawEllipse(QPointF(8, 8), 7, 7);
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(8, 8), 2, 2);
         }},
        {QStringLiteral("RAM"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kGreen);
             p.drawRect(QRectF(0.5, 4.5, 15, 6));
             p.setBrush(kInk);
             // Chips 2 wide at x 2, 5.5, 9 and 12.5; the last ends at 14.5, inside the board's
             // edge at 15.5.
             for (int i = 0; i < 4; ++i) p.drawRect(QRectF(2 + i * 3.5, 6, 2, 3));
         }},
        // The browse's bookmark: a ribbon hung over a page edge, red while set, a pale outline before.
        {QStringLiteral("ALERT"), [](QPainter& p) { bookmark(p, true); }},
        {QStringLiteral("ALERTNO"), [](QPainter& p) { bookmark(p, false); }},
        // The word rules' marks: a green tick where a character is indexed, a red cross where not.
        {QStringLiteral("YES"), [](QPainter& p) { tick(p, QPointF(2.5, 3.5), 11, 2.6); }},
        {QStringLiteral("NO"),
         [](QPainter& p) {
             p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(4, 4), QPointF(12, 12));
             p.drawLine(QPointF(12, 4), QPointF(4, 12));
         }},
    };
    return all;
}

}  // namespace

// The table is constant, so this find neither copies nor changes it, and the address handed out is
// that of the entry itself.
const IconDrawing* programIcon(const QString& stem) {
    const auto it = drawings().find(stem);
    return it == drawings().end() ? nullptr : &*it;
}

}  // namespace rt::qt::detail
