#pragma once
// Dialog units, in which the system's windows were drawn: across, a quarter of the window font's
// average character width; down, an eighth of its height. Converting through the font keeps a
// layout's proportions at any font size.

#include <QFont>
#include <QRect>

#include "runtime/ui/builder.h"

namespace rt::qt::detail {

class DialogUnits {
  public:
    DialogUnits() = default;
    explicit DialogUnits(const QFont& font);

    int x(int units) const;  // pixels across
    int y(int units) const;  // pixels down
    int unitsX(int pixels) const;
    int unitsY(int pixels) const;
    QRect rect(const Rect& r) const { return QRect(x(r.x), y(r.y), x(r.w), y(r.h)); }

    double baseX() const { return baseX_; }  // the average character width in pixels
    double baseY() const { return baseY_; }  // the character height in pixels

  private:
    double baseX_ = 6;
    double baseY_ = 13;
};

}  // namespace rt::qt::detail
