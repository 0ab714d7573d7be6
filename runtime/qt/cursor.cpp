// Cursors the system names: the wait cursor, the splitters', the drag's, and files of
// resources/icons for the rest.

#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include "runtime/qt/gui.h"
#include "runtime/qt/resources.h"
#include "runtime/ui/dialogs.h"

namespace rt::qt::detail {

namespace {

// An arrow carrying a page.
QCursor dragCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        // The painter has its own block so that it is finished with the pixmap before the cursor
        // is made from it.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 17), QPointF(5, 13), QPointF(8, 20),
                                 QPointF(10, 19), QPointF(7, 12), QPointF(12, 12)}));
        p.drawPixmap(12, 14, iconFor("~Drag").pixmap(16, 16));
    }
    return QCursor(pm, 1, 1);
}

// The arrow of the drag cursors, carrying `keys` keys (the words dragged) or, with `pages`, a pile
// of pages (words over a place that takes them).
QCursor carrying(int keys, bool pages) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The drag cursor's arrow without its page.
        p.setClipRect(0, 0, 12, 21);
        // The page starts at x = 12, so a clip 12 pixels wide leaves it out.
        p.drawPixmap(0, 0, dragCursor().pixmap());
        p.setClipping(false);
        if (pages) {
            // Drawn from the back, at 18, 15 and then 12, so the front page covers the others; the
            // rearmost, 14 wide, just fits the 32 pixels.
            for (int i = 2; i >= 0; --i)
                p.drawPixmap(12 + 3 * i, 12 + 3 * i, iconFor("~Drag").pixmap(14, 14));
        }
        for (int i = 0; i < keys; ++i) {
            // Keys climb to the right: (9, 20), (12, 15), (15, 10). Each is 16 wide, so the third
            // ends at x = 31 and a fourth would be cut off.
            const QPointF at(9 + 3 * i, 20 - 5 * i);
            p.setPen(QPen(QColor(120, 90, 0), 1));
            p.setBrush(QColor(230, 190, 40));
            p.drawEllipse(QRectF(at.x(), at.y(), 7, 7));
            p.drawRect(QRectF(at.x() + 7, at.y() + 2.5, 9, 2));
            p.drawRect(QRectF(at.x() + 13, at.y() + 4.5, 2, 3));
        }
    }
    return QCursor(pm, 1, 1);
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

// Tries the names known here first and an icon file last, so a file never replaces a known name.
// Nothing comes back when neither gives a cursor.
std::optional<QCursor> cursorFor(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name == cursor::Wait) return QCursor(Qt::WaitCursor);
    const std::string s = resourceStem(name);
    // An H anywhere in the stem is enough for the horizontal shape, as is EW or WE; other splitter
    // names get the vertical one.
    if (has(s, "SPLT") || has(s, "SPLIT"))
        return QCursor(has(s, "EW") || has(s, "WE") || has(s, "H") ? Qt::SplitHCursor : Qt::SplitVCursor);
    if (s == "KEY") return carrying(1, false);
    if (s == "MULTKEY") return carrying(3, false);
    // Must come before the next test, which the DROP in this name would also satisfy.
    if (s == "MULTDROP") return carrying(0, true);
    if (has(s, "DRAG") || has(s, "DROP")) return dragCursor();
    if (s == "WAIT" || s == "HOURGLASS") return QCursor(Qt::WaitCursor);
    if (s == "APPSTARTING") return QCursor(Qt::BusyCursor);
    if (s == "IBEAM") return QCursor(Qt::IBeamCursor);
    if (s == "CROSS") return QCursor(Qt::CrossCursor);
    if (s == "HAND" || s == "POINT") return QCursor(Qt::PointingHandCursor);
    if (s == "SIZENS") return QCursor(Qt::SizeVerCursor);
    if (s == "SIZEWE") return QCursor(Qt::SizeHorCursor);
    if (s == "SIZEALL") return QCursor(Qt::SizeAllCursor);
    if (s == "NO") return QCursor(Qt::ForbiddenCursor);
    if (s == "UPARROW") return QCursor(Qt::UpArrowCursor);
    if (s == "ARROW") return QCursor(Qt::ArrowCursor);
    const QString file = findResource("icons", name, {"png", "cur", "ico"});
    if (!file.isEmpty()) {
        const QPixmap pm(file);
        // A file that does not load counts as no cursor; one that does points with its top left
        // corner.
        if (!pm.isNull()) return QCursor(pm, 0, 0);
    }
    return std::nullopt;
}

}  // namespace rt::qt::detail
