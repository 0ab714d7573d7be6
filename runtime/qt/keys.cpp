/*
 * Turns Qt's key and mouse button values into the runtime's own codes. A key is first reduced to a
 * base code without modifiers, then Shift, Ctrl and Alt are added to it as bits. Zero means no
 * code throughout, and callers have to test for it.
 */
#include "runtime/qt/keys.h"

#include "runtime/core/keys.h"
#include "runtime/ui/events.h"

namespace rt::qt::detail {

namespace {

int baseCode(int k, bool keypad) {
    // Has to come before the plain digits: Qt gives both the same key value and tells them apart
    // by the keypad modifier alone.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return key::keypad(k - Qt::Key_0);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return key::digit(k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return key::letter(static_cast<char>('A' + (k - Qt::Key_A)));
    // Function keys count from 1, so Key_F1 gives function(1).
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return key::function(k - Qt::Key_F1 + 1);
    switch (k) {
        case Qt::Key_Backspace:
            return key::kBackspace;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return key::kTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return key::kEnter;
        case Qt::Key_Escape:
            return key::kEsc;
        case Qt::Key_Space:
            return key::kSpace;
        case Qt::Key_PageUp:
            return key::kPageUp;
        case Qt::Key_PageDown:
            return key::kPageDown;
        case Qt::Key_End:
            return key::kEnd;
        case Qt::Key_Home:
            return key::kHome;
        case Qt::Key_Left:
            return key::kLeft;
        case Qt::Key_Up:
            return key::kUp;
        case Qt::Key_Right:
            return key::kRight;
        case Qt::Key_Down:
            return key::kDown;
        case Qt::Key_Insert:
            return key::kInsert;
        case Qt::Key_Delete:
            return key::kDelete;
        case Qt::Key_Asterisk:
            return keypad ? key::kKeypadMultiply : '*';
        case Qt::Key_Plus:
            return keypad ? key::kKeypadPlus : '+';
        case Qt::Key_Minus:
            return keypad ? key::kKeypadMinus : '-';
        case Qt::Key_Period:
            return keypad ? key::kKeypadPoint : '.';
        case Qt::Key_Slash:
            return keypad ? key::kKeypadDivide : '/';
        default:
            // Other printable keys keep their character code.
            return k >= Qt::Key_Space && k < 0x100 ? k : 0;
    }
}

}  // namespace

int keyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const int code = baseCode(qtKey, modifiers & Qt::KeypadModifier);
    // Leaves before the modifiers are added; otherwise Shift pressed alone would return a bare
    // Shift bit instead of 0.
    if (code == 0) return 0;
    int mods = 0;
    // Qt reports Shift+Tab as Backtab, which baseCode folds into Tab, so the Shift is put back
    // here even if the modifier is not set.
    if (modifiers & Qt::ShiftModifier || qtKey == Qt::Key_Backtab) mods |= key::kShift;
    if (modifiers & Qt::ControlModifier) mods |= key::kCtrl;
    if (modifiers & Qt::AltModifier) mods |= key::kAlt;
    return code | mods;
}

int mouseCode(Qt::MouseButton button, bool doubleClick) {
    switch (button) {
        case Qt::LeftButton:
            // The left button alone has a code of its own for a double click; a double right click
            // gives the same code as a single one.
            return doubleClick ? key::kMouseLeft2 : key::kMouseLeft;
        case Qt::RightButton:
            return key::kMouseRight;
        default:
            return 0;
    }
}

}  // namespace rt::qt::detail
