/*
 * Translates text, colours and fonts between the runtime's forms and Qt's, without keeping any
 * state. Text goes through toQt and fromQt, which the font functions also use for family names.
 * Desktop colours and replacement fonts are looked up in the running application when asked for,
 * so the QApplication must exist by then. A round trip is not exact: a desktop colour comes back
 * from fromColor as plain RGB, and a replaced font family comes back under its new name.
 */
#include "runtime/qt/convert.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

#include "runtime/core/cp1252.h"
#include "runtime/core/str.h"

namespace rt::qt::detail {

QString toQt(std::string_view cp1252) {
    // Every character of the code page lies in the basic plane: one byte, one UTF-16 unit.
    QString out(static_cast<qsizetype>(cp1252.size()), Qt::Uninitialized);
    QChar* p = out.data();
    // The cast to an unsigned byte matters where char is signed: 0xE9 would otherwise turn into a
    // negative number.
    for (char c : cp1252)
        *p++ = QChar(static_cast<char16_t>(cp1252::toUnicode(static_cast<std::uint8_t>(c))));
    return out;
}

std::string fromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return cp1252::fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

namespace {

// The desktop colour indexes the system's windows use, as this desktop's palette has them.
std::optional<QColor> desktopColor(int index) {
    const QPalette p = QApplication::palette();
    switch (index) {
        case 1:   // the desktop
        case 12:  // the MDI background
            return p.color(QPalette::Dark);
        case 4:   // menus
        case 15:  // button faces
            return p.color(QPalette::Button);
        case 5:  // window backgrounds
            return p.color(QPalette::Base);
        case 7:  // menu text
        case 8:  // window text
            return p.color(QPalette::Text);
        case 13:
            return p.color(QPalette::Highlight);
        case 14:
            return p.color(QPalette::HighlightedText);
        case 16:
            return p.color(QPalette::Shadow);
        case 17:
            return p.color(QPalette::Disabled, QPalette::Text);
        case 18:
            return p.color(QPalette::ButtonText);
        case 20:
            return p.color(QPalette::Light);
        case 23:
            return p.color(QPalette::ToolTipText);
        case 24:
            return p.color(QPalette::ToolTipBase);
        default:
            return p.color(QPalette::Window);
    }
}

}  // namespace

std::optional<QColor> toColor(long colour) {
    const unsigned long v = static_cast<unsigned long>(colour) & 0xFFFFFFFFul;
    // Tested before the desktop bit, which -1 has set as well. The mask above makes a 64-bit -1
    // equal to 0xFFFFFFFF.
    if (v == 0xFFFFFFFFul) return std::nullopt;
    if (v & 0x80000000ul) return desktopColor(static_cast<int>(v & 0xFF));
    // Red is the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

std::optional<QColor> toColor(const PropValue& colour) {
    if (colour.empty()) return std::nullopt;
    return toColor(colour.num());
}

// Undoes the plain RGB case of toColor; alpha is dropped.
long fromColor(const QColor& c) {
    return static_cast<long>(c.red()) | (static_cast<long>(c.green()) << 8) |
           (static_cast<long>(c.blue()) << 16);
}

QFont toFont(const QFont& base, std::string_view name, long size, long style) {
    QFont f = base;
    if (!name.empty()) {
        // Some families match on part of the upper-cased name, so "Courier New" takes the fixed
        // font. "Arial" must match whole, so "Arial Narrow" keeps its own name.
        const std::string upper = UPPER(name);
        if (upper.find("COURIER") != std::string::npos || upper.find("FIXEDSYS") != std::string::npos ||
            upper.find("TERMINAL") != std::string::npos || upper.find("CONSOLAS") != std::string::npos) {
            f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        } else if (upper.find("TIMES") != std::string::npos || upper.find("GEORGIA") != std::string::npos) {
            f.setFamily(QStringLiteral("serif"));
            f.setStyleHint(QFont::Serif);
        } else if (upper.find("SANS SERIF") != std::string::npos || upper == "ARIAL" || upper == "TAHOMA" ||
                   upper == "VERDANA" || upper == "SYSTEM" || upper.find("MS SHELL") != std::string::npos ||
                   upper.find("HELV") != std::string::npos) {
            f.setFamily(QApplication::font().family());
        } else {
            f.setFamily(toQt(name));
        }
    }
    if (size > 0) f.setPointSize(static_cast<int>(size));
    if (style) {
        // The low twelve bits hold the weight: 700 gives bold, 400 normal. With 0 the base's
        // weight stays, while the flags below are still set or cleared.
        const long weight = style & 0xFFF;
        if (weight) f.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
        f.setItalic(style & font::Italic);
        f.setUnderline(style & font::Underline);
        f.setStrikeOut(style & font::Strikeout);
    }
    return f;
}

FontChoice fromFont(const QFont& f, long colour) {
    FontChoice c;
    c.name = fromQt(f.family());
    // Qt reports -1 for a font sized in pixels, which toFont takes as keeping the base's size.
    c.size = f.pointSize();
    c.color = colour;
    c.style = (f.bold() ? font::Bold : font::Regular) | (f.italic() ? font::Italic : 0) |
              (f.underline() ? font::Underline : 0) | (f.strikeOut() ? font::Strikeout : 0);
    return c;
}

}  // namespace rt::qt::detail
