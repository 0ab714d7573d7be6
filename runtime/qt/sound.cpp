// Sounds. The desktop has one: every sound the system asks for is its beep.

#include <QApplication>

#include "runtime/qt/gui.h"

namespace rt::qt::detail {

void playSound(int) { QApplication::beep(); }

}  // namespace rt::qt::detail
