#include "runtime/qt/dialog_units.h"

#include <QFontMetricsF>
#include <cmath>

namespace rt::qt::detail {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF m(font);
    // The average over the letters, as the desktop the system was drawn on measured it.
    baseX_ =
        m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    baseY_ = std::ceil(m.height());
    if (baseX_ <= 0) baseX_ = 6;
    if (baseY_ <= 0) baseY_ = 13;
}

int DialogUnits::x(int units) const { return static_cast<int>(std::lround(units * baseX_ / 4.0)); }
int DialogUnits::y(int units) const { return static_cast<int>(std::lround(units * baseY_ / 8.0)); }
int DialogUnits::unitsX(int pixels) const { return static_cast<int>(std::lround(pixels * 4.0 / baseX_)); }
int DialogUnits::unitsY(int pixels) const { return static_cast<int>(std::lround(pixels * 8.0 / baseY_)); }

}  // namespace rt::qt::detail
