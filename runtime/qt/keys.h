#pragma once
// The runtime's key codes (runtime/core/keys.h) for what the user presses.

#include <Qt>

namespace rt::qt::detail {

// The code of a key with its Shift, Ctrl and Alt; 0 for a key that has none (a modifier alone).
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// The code of a mouse button (key::kMouseLeft ...); 0 for the others.
int mouseCode(Qt::MouseButton button, bool doubleClick);

}  // namespace rt::qt::detail
