// The multi-line text box. The model's text breaks lines with CR LF and counts both characters
// in its positions; the box holds one "\n" per break (text_positions.h maps between them).

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/qt/text_positions.h"
#include "runtime/ui/input.h"

namespace rt::qt::detail {

namespace {

// The text the box's positions count in, in the model's form: the model's own text, or what the
// user has typed and not accepted yet.
std::string shownText(WindowId window, int feq, QPlainTextEdit* box) {
    if (box->document()->isModified()) return modelText(fromQt(box->toPlainText()));
    return getProp(window, feq, prop::Value).text();
}

}  // namespace

QWidget* WindowView::makeTextBox(ControlView& c) {
    const int feq = c.feq;
    auto* box = new QPlainTextEdit(parentFor(c));
    box->setTabChangesFocus(true);
    QObject::connect(box, &QPlainTextEdit::selectionChanged, this, [this, feq] {
        if (ControlView* cv = control(feq); cv && !mirroring()) userSelectedText(*cv);
    });
    QObject::connect(box, &QPlainTextEdit::cursorPositionChanged, this, [this, feq] {
        if (ControlView* cv = control(feq); cv && !mirroring()) userSelectedText(*cv);
    });
    return box;
}

void WindowView::applyTextBoxValue(ControlView& c) {
    auto* box = qobject_cast<QPlainTextEdit*>(c.widget);
    if (!box) return;
    const QString text = toQt(boxText(getProp(id_, c.feq, prop::Value).text()));
    if (box->toPlainText() != text) box->setPlainText(text);
    box->document()->setModified(false);
    applyTextBoxSelection(c);
}

void WindowView::applyTextBoxSelection(ControlView& c) {
    auto* box = qobject_cast<QPlainTextEdit*>(c.widget);
    if (!box) return;
    const PropValue start = getProp(id_, c.feq, prop::SelStart);
    if (start.empty()) return;
    const BoxSelection s =
        toBoxSelection(shownText(id_, c.feq, box), start.num(), getProp(id_, c.feq, prop::SelEnd).num());
    const QTextCursor now = box->textCursor();
    if (std::min(now.anchor(), now.position()) == std::min(s.anchor, s.position) &&
        std::max(now.anchor(), now.position()) == std::max(s.anchor, s.position))
        return;
    const int length = box->document()->characterCount() - 1;  // without the final paragraph mark
    QTextCursor cursor(box->document());
    cursor.setPosition(std::clamp(static_cast<int>(s.anchor), 0, length));
    cursor.setPosition(std::clamp(static_cast<int>(s.position), 0, length), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

void WindowView::userSelectedText(ControlView& c) {
    auto* box = qobject_cast<QPlainTextEdit*>(c.widget);
    if (!box) return;
    const QTextCursor cursor = box->textCursor();
    const ModelSelection s = toModelSelection(shownText(id_, c.feq, box), cursor.anchor(), cursor.position());
    if (s.start == getProp(id_, c.feq, prop::SelStart).num() &&
        s.end == getProp(id_, c.feq, prop::SelEnd).num())
        return;
    input::selectText(id_, c.feq, s.start, s.end);
}

void WindowView::commitTextBox(ControlView& c) {
    auto* box = qobject_cast<QPlainTextEdit*>(c.widget);
    if (!box || !box->document()->isModified()) return;
    box->document()->setModified(false);
    input::type(id_, c.feq, modelText(fromQt(box->toPlainText())));
}

}  // namespace rt::qt::detail
