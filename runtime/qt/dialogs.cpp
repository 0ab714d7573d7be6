// The colour, font and printer dialogs, shown without blocking the Qt thread.

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"

namespace rt::qt::detail {

// Returns at once; the answer comes through `reply` when the dialog finishes. The slots share
// ownership of the reply and hold nothing of `request`, which may be gone by then.
void showColorDialog(Gui& gui, const ColorRequest& request,
                     std::shared_ptr<Reply<std::optional<long>>> reply) {
    // A request for the default colour (-1) opens on white.
    auto* dialog = new QColorDialog(toColor(request.color).value_or(Qt::white), gui.dialogParent({}));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(toQt(request.title));
    QObject::connect(dialog, &QColorDialog::finished, dialog, [dialog, reply](int result) {
        if (result == QDialog::Accepted) {
            reply->answer(fromColor(dialog->selectedColor()));
        } else {
            reply->answer(std::nullopt);
        }
    });
    // Covers a dialog destroyed without finishing, for example along with its parent. It also runs
    // after a normal finish, so the first answer has to be the one that counts.
    QObject::connect(dialog, &QObject::destroyed, [reply] { reply->answer(std::nullopt); });
    dialog->open();
}

void showFontDialog(Gui& gui, const FontRequest& request,
                    std::shared_ptr<Reply<std::optional<FontChoice>>> reply) {
    const QFont initial =
        toFont(QApplication::font(), request.font.name, request.font.size, request.font.style);
    auto* dialog = new QFontDialog(initial, gui.dialogParent({}));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(toQt(request.title));
    // The dialog picks no colour, so the request's is copied here and handed back unchanged with
    // the font.
    const long colour = request.font.color;
    QObject::connect(dialog, &QFontDialog::finished, dialog, [dialog, reply, colour](int result) {
        if (result == QDialog::Accepted) {
            reply->answer(fromFont(dialog->selectedFont(), colour));
        } else {
            reply->answer(std::nullopt);
        }
    });
    QObject::connect(dialog, &QObject::destroyed, [reply] { reply->answer(std::nullopt); });
    dialog->open();
}

void showPrinterDialog(Gui& gui, const std::string& title, std::shared_ptr<Reply<bool>> reply) {
    // The dialog works on the Gui's own printer, which holds the choices afterwards and must
    // outlive it; the reply only says whether they were accepted.
    auto* dialog = new QPrintDialog(&gui.printer(), gui.dialogParent({}));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!title.empty()) dialog->setWindowTitle(toQt(title));
    QObject::connect(dialog, &QPrintDialog::finished, dialog,
                     [reply](int result) { reply->answer(result == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [reply] { reply->answer(false); });
    dialog->open();
}

}  // namespace rt::qt::detail
