// Popup menus at the mouse, shown without blocking the Qt thread.

#include <QCursor>
#include <QMenu>
#include <QTimer>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"

namespace rt::qt::detail {

void showPopup(Gui& gui, const PopupRequest& request, std::shared_ptr<Reply<int>> reply) {
    auto* menu = new QMenu(gui.dialogParent(request.owner));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const PopupItem& item : request.items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(toQt(item.text));
        a->setEnabled(item.enabled);
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
        const int choice = item.choice;
        QObject::connect(a, &QAction::triggered, menu, [reply, choice] { reply->answer(choice); });
    }
    // The menu hides before its action triggers: the dismissal waits until that is done.
    QObject::connect(menu, &QMenu::aboutToHide, menu,
                     [reply] { QTimer::singleShot(0, [reply] { reply->answer(0); }); });
    QObject::connect(menu, &QObject::destroyed, [reply] { reply->answer(0); });
    menu->popup(QCursor::pos());
}

}  // namespace rt::qt::detail
