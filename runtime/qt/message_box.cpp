// Message boxes, shown without blocking the Qt thread: the asking procedure waits for the
// button the user presses.

#include <QMessageBox>
#include <QPushButton>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/ui/dialogs.h"

namespace rt::qt::detail {

namespace {

// Shows a message box and sends back the button pressed as the model's number. kButtons pairs the
// model's button bits with Qt's and serves both ways: to add the requested buttons and to
// translate the clicked one. The answer travels through the shared Reply, from the finished signal
// or, failing that, from the box's destruction.
struct ButtonPair {
    int model;
    QMessageBox::StandardButton qt;
};

// In the order the system shows them.
constexpr ButtonPair kButtons[] = {
    {button::Ok, QMessageBox::Ok},         {button::Yes, QMessageBox::Yes},
    {button::No, QMessageBox::No},         {button::Abort, QMessageBox::Abort},
    {button::Retry, QMessageBox::Retry},   {button::Ignore, QMessageBox::Ignore},
    {button::Cancel, QMessageBox::Cancel}, {button::Help, QMessageBox::Help},
};

// NoIcon means the name is none of the four standard ones; showMessageBox then tries a non-empty
// name as a picture of its own.
QMessageBox::Icon standardIcon(std::string_view name) {
    if (name == icon::Exclamation) return QMessageBox::Warning;
    if (name == icon::Question) return QMessageBox::Question;
    if (name == icon::Asterisk) return QMessageBox::Information;
    if (name == icon::Hand) return QMessageBox::Critical;
    return QMessageBox::NoIcon;
}

}  // namespace

void showMessageBox(Gui& gui, const MessageBoxRequest& request, std::shared_ptr<Reply<int>> reply) {
    auto* box = new QMessageBox(gui.dialogParent(request.owner));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(toQt(request.title.empty() ? std::string(" ") : request.title));
    QStringList lines;
    for (const std::string& line : request.lines()) lines << toQt(line);
    box->setText(lines.join(QLatin1Char('\n')));
    // Plain text keeps Qt from reading tags in a message as markup.
    box->setTextFormat(Qt::PlainText);
    if (const QMessageBox::Icon i = standardIcon(request.icon); i != QMessageBox::NoIcon) {
        box->setIcon(i);
    } else if (!request.icon.empty()) {
        const QIcon own = iconFor(request.icon);
        if (!own.isNull()) box->setIconPixmap(own.pixmap(32, 32));
    }
    for (const ButtonPair& b : kButtons) {
        // buttons is a set of bits: Yes | No adds two buttons, in the table's order.
        if (!(request.buttons & b.model)) continue;
        QPushButton* pb = box->addButton(b.qt);
        if (b.model == request.defaultButton) box->setDefaultButton(pb);
    }
    // Escape and the close box answer Cancel (or No) when the box has it.
    for (int b : {button::Cancel, button::No})
        if (request.buttons & b) {
            for (const ButtonPair& p : kButtons)
                if (p.model == b) box->setEscapeButton(p.qt);
            // Cancel is tried first, so a box with both Cancel and No answers Cancel to Escape.
            break;
        }
    const int fallback = request.defaultButton;
    QObject::connect(box, &QMessageBox::finished, box, [box, reply, fallback](int) {
        const auto chosen = box->standardButton(box->clickedButton());
        for (const ButtonPair& b : kButtons)
            if (b.qt == chosen) {
                reply->answer(b.model);
                return;
            }
        // No button of the table was clicked, so the default stands as the answer.
        reply->answer(fallback);
    });
    // Covers a box destroyed without finishing, for instance along with its parent, so the asking
    // procedure is not left waiting. It captures no box, which is already going away by then.
    QObject::connect(box, &QObject::destroyed, [reply, fallback] { reply->answer(fallback); });
    box->open();
}

}  // namespace rt::qt::detail
