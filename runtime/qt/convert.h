#pragma once
// The edge between the model and Qt: text (code page 1252 in the model, UTF-16 in Qt), the
// runtime's colour numbers and its fonts.

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/ui/backend.h"
#include "runtime/ui/props.h"

namespace rt::qt::detail {

QString toQt(std::string_view cp1252);
// Characters the code page does not have become "?".
std::string fromQt(const QString& text);

// A colour number: 0xBBGGRR, or a desktop colour (0x80000000 plus the desktop's colour index,
// which this desktop's palette answers). Nothing for -1 (the default).
std::optional<QColor> toColor(long colour);
// A colour property: nothing when it is not set.
std::optional<QColor> toColor(const PropValue& colour);
long fromColor(const QColor& colour);

// A font as the model names it. The system's desktop fonts ("MS Sans Serif", "Arial"...) become
// this desktop's sans serif, serif or fixed font; an empty name or size keeps `base`'s.
QFont toFont(const QFont& base, std::string_view name, long size, long style);
FontChoice fromFont(const QFont& font, long colour);

}  // namespace rt::qt::detail
