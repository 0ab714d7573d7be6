// The desktop's clipboard, as code page 1252 text.

#include <QClipboard>
#include <QGuiApplication>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"

namespace rt::qt::detail {

std::string clipboardContents() { return fromQt(QGuiApplication::clipboard()->text()); }

void putOnClipboard(const std::string& text) { QGuiApplication::clipboard()->setText(toQt(text)); }

}  // namespace rt::qt::detail
