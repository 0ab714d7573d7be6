// Drag and drop between controls, of one window or of two: a drag starts from a control with
// drag identifiers (a list drags the row under the mouse) and goes to the control under the
// mouse whose drop identifiers meet them. The model does the rest (runtime/ui/input.h, drag).

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeView>

#include "runtime/qt/gui.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

namespace {

// Starts drags from controls and decides where they land. dragSourceEvent notes a left press in
// the ControlView and, once the mouse has moved far enough, runs a QDrag whose data is three
// numbers: window, control and row. dropEvent decodes them with sourceOf, reads the source's drag
// identifiers from the model again and asks dropTargetAt for a taker. Only a Drop event reaches
// input::drag; the moves before it just tell Qt whether a drop there would be taken.
const QString kDragFormat = QStringLiteral("application/x-quillery-drag");

struct DragSource {
    WindowId window{};
    int feq = 0;
    int row = 0;
};

// The text "2 14 5" gives window 2, control 14, row 5. Data of another format, or without exactly
// three parts, gives nothing, and dropEvent then leaves the event alone.
std::optional<DragSource> sourceOf(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(kDragFormat)) return std::nullopt;
    const QList<QByteArray> parts = mime->data(kDragFormat).split(' ');
    if (parts.size() != 3) return std::nullopt;
    return DragSource{WindowId{parts[0].toInt()}, parts[1].toInt(), parts[2].toInt()};
}

}  // namespace

int WindowView::dropTargetAt(QPoint clientPos, const std::string& dragIds, int except) const {
    const auto drags = input::dragIds(dragIds);
    if (drags.empty()) return 0;
    // Backwards, because later siblings lie over earlier ones: the first match is the topmost.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        const ControlView& c = **it;
        // geometry() is relative to the parent widget, so only direct children of the client area
        // can be compared with clientPos.
        if (c.feq == except || !c.widget || c.inBar || c.widget->parentWidget() != client_) continue;
        if (!c.widget->isVisibleTo(client_) || !c.widget->isEnabled() ||
            !c.widget->geometry().contains(clientPos))
            continue;
        // One shared identifier is enough. A control without one does not end the search, so a
        // control beneath it can still take the drop.
        for (const std::string& id : input::dragIds(getProp(id_, c.feq, prop::DropId).text()))
            if (std::find(drags.begin(), drags.end(), id) != drags.end()) return c.feq;
    }
    return 0;
}

bool WindowView::dragSourceEvent(ControlView& c, QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() != Qt::LeftButton || getProp(id_, c.feq, prop::DragId).empty()) return false;
            c.pressed = true;
            c.pressAt = me->globalPosition().toPoint();
            c.pressRow = 0;
            if (auto* tree = qobject_cast<QTreeView*>(c.widget)) {
                const QModelIndex index = tree->indexAt(me->position().toPoint());
                // A press beside the rows must not start a drag. Rows count from 1 in the model,
                // hence the + 1 below; 0 stands for a source that is no tree view.
                if (!index.isValid()) c.pressed = false;
                c.pressRow = index.row() + 1;
            }
            // Not consumed, so the widget still handles the press as an ordinary click.
            return false;
        case QEvent::MouseMove: {
            if (!c.pressed || !(me->buttons() & Qt::LeftButton)) return false;
            // With a start distance of 10, a move by (6, 3) counts 9 and is still a click; (6, 4)
            // counts 10 and starts the drag.
            if ((me->globalPosition().toPoint() - c.pressAt).manhattanLength() <
                QApplication::startDragDistance())
                return false;
            // Disarmed before exec, which keeps control until the drag ends; the button's release
            // may never come here.
            c.pressed = false;
            auto* mime = new QMimeData;
            mime->setData(kDragFormat, QByteArray::number(static_cast<int>(id_)) + ' ' +
                                           QByteArray::number(c.feq) + ' ' + QByteArray::number(c.pressRow));
            auto* drag = new QDrag(c.widget);
            drag->setMimeData(mime);
            drag->setPixmap(iconFor("~Drag").pixmap(24, 24));
            // Set before the index 1 cursor, which is for the same action and so replaces this one
            // when it exists.
            if (auto cursor = cursorFor(getProp(id_, c.feq, prop::Cursor).text()))
                drag->setDragCursor(cursor->pixmap(), Qt::MoveAction);
            // A source's own drag cursors: index 1 over a target that takes the drop, 2 over none.
            if (auto over = cursorFor(getProp(id_, c.feq, prop::Cursor, 1).text()))
                drag->setDragCursor(over->pixmap(), Qt::MoveAction);
            if (auto elsewhere = cursorFor(getProp(id_, c.feq, prop::Cursor, 2).text()))
                drag->setDragCursor(elsewhere->pixmap(), Qt::IgnoreAction);
            drag->exec(Qt::MoveAction);
            return true;
        }
        case QEvent::MouseButtonRelease:
            c.pressed = false;
            return false;
        default:
            return false;
    }
}

// The cast needs an enter, move or drop event, which all derive from QDropEvent. False means the
// drag is not one of ours; true means it was dealt with, even if refused.
bool WindowView::dropEvent(QEvent* e) {
    auto* de = static_cast<QDropEvent*>(e);
    const auto source = sourceOf(de->mimeData());
    if (!source) return false;
    if (e->type() == QEvent::DragEnter) {
        // Taken in, so that the moves come and tell whether the place under the mouse takes it.
        de->acceptProposedAction();
        return true;
    }
    const QPoint at = de->position().toPoint();
    const std::string ids = getProp(source->window, source->feq, prop::DragId).text();
    // A control number counts only within its window, so the source is left out only when the drag
    // stays in this one.
    const int target = dropTargetAt(at, ids, source->window == id_ ? source->feq : 0);
    if (!target) {
        de->ignore();
        return true;
    }
    de->acceptProposedAction();
    if (e->type() == QEvent::Drop)
        input::drag(source->window, source->feq, source->row, id_, target, units_.unitsX(at.x()),
                    units_.unitsY(at.y()));
    return true;
}

}  // namespace rt::qt::detail
