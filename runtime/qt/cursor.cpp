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

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

std::optional<QCursor> cursorFor(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name == cursor::Wait) return QCursor(Qt::WaitCursor);
    const std::string s = resourceStem(name);
    if (has(s, "SPLT") || has(s, "SPLIT"))
        return QCursor(has(s, "EW") || has(s, "WE") || has(s, "H") ? Qt::SplitHCursor : Qt::SplitVCursor);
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
        if (!pm.isNull()) return QCursor(pm, 0, 0);
    }
    return std::nullopt;
}

}  // namespace rt::qt::detail
