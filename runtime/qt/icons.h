#pragma once
// What the drawn icons share (icons.cpp, icons_program.cpp): the grid they are drawn on and
// their palette. iconFor paints a stem from the runtime's own drawings first, then from the
// program's.

#include <QColor>
#include <QPainter>
#include <QString>
#include <functional>

namespace rt::qt::detail {

using IconDrawing = std::function<void(QPainter&)>;  // on a 16 by 16 grid

namespace palette {
inline constexpr QColor kInk(40, 44, 52);
inline constexpr QColor kPaper(252, 252, 248);
inline constexpr QColor kBlue(38, 98, 196);
inline constexpr QColor kYellow(246, 196, 48);
inline constexpr QColor kRed(206, 48, 40);
inline constexpr QColor kGreen(46, 148, 72);   // what moves: arrows in and out, ticks
inline constexpr QColor kRule(150, 160, 176);  // lines of text on a page
inline constexpr QColor kMetal(176, 182, 192);
inline constexpr QColor kGlass(210, 230, 250);
}  // namespace palette

// The drawing the program's frame names by this stem ("IMPORT" for "~IMPORT.ICO"); null when
// it names none. The drawings live as long as the process.
const IconDrawing* programIcon(const QString& stem);

}  // namespace rt::qt::detail
