// The splitter: a bar the user drags across the window. Where the mouse lets go, the control
// below that takes the splitter's drag identifiers gets the drop (MOUSEX, MOUSEY), and the
// procedure moves its panes.

#include <QFrame>
#include <QMouseEvent>
#include <QRubberBand>

#include "runtime/qt/gui.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

QWidget* WindowView::makeSplitter(ControlView& c) {
    auto* bar = new QFrame(parentFor(c));
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    return bar;
}

bool WindowView::splitterEvent(ControlView& c, QEvent* e) {
    if (!c.widget || !client_) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const bool across = c.widget->width() >= c.widget->height();  // a bar across moves up and down
    const QPoint at = c.widget->mapTo(client_, me->position().toPoint());
    switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() != Qt::LeftButton) return false;
            c.pressed = true;
            c.pressAt = at;
            if (!c.band) c.band = new QRubberBand(QRubberBand::Line, client_);
            c.band->setGeometry(c.widget->geometry());
            c.band->show();
            return true;
        case QEvent::MouseMove:
            if (!c.pressed || !c.band) return false;
            {
                QRect r = c.widget->geometry();
                if (across) {
                    r.moveTop(at.y() - r.height() / 2);
                } else {
                    r.moveLeft(at.x() - r.width() / 2);
                }
                c.band->setGeometry(r);
            }
            return true;
        case QEvent::MouseButtonRelease: {
            if (!c.pressed) return false;
            c.pressed = false;
            if (c.band) c.band->hide();
            const std::string ids = getProp(id_, c.feq, prop::DragId).text();
            if (const int target = dropTargetAt(at, ids, c.feq))
                input::drag(id_, c.feq, 0, id_, target, units_.unitsX(at.x()), units_.unitsY(at.y()));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace rt::qt::detail
