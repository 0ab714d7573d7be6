#pragma once
// What the user does to a window, as a backend reports it: each call changes the model as the
// user's action would and posts the events it causes to the window's thread. Any thread may
// call them, without the runtime lock. The headless backend hands them to tests; the Qt backend
// calls them from its widgets' signals.
//
// Each returns false, and does nothing, when the user could not have done it: the window is not
// open, hidden, or below a called window on its thread, another window is modal, the control is
// missing, hidden or disabled (itself or what contains it, a tab not chosen included), or the
// action does not fit the control.
//
// A control that gets the focus by the action gets a Selected event first.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/props.h"

namespace rt::input {

// A button, menu item, toolbar button, check box (ticks or unticks it), radio (chooses it in its
// option) or tab: Accepted (a radio's for its option; a tab: as chooseTab).
bool press(WindowId window, int feq);
// Replaces the text of an entry, combo, spin box or text box and accepts it. A spin box takes
// a number outside its range as the nearest end of the range.
bool type(WindowId window, int feq, std::string_view text);
// Chooses a row (1-based) of a list, not one hidden below a closed tree row: NewSelection; of a
// drop list or combo also Accepted. A click with Shift or Ctrl held gives the NewSelection the
// KEYCODE() key::kMouseLeft with those bits (a list that marks ranges reads them); 0 otherwise.
bool chooseRow(WindowId window, int feq, int row, int keycode = 0);
// A click into a cell of a list row (the column 1-based, as the format counts them): as chooseRow,
// and prop::ClickColumn names the column until a row is chosen otherwise (then it is 0).
bool clickCell(WindowId window, int feq, int row, int column, int keycode = 0);
// Chooses the row and double-clicks it: Accepted with KEYCODE() kMouseLeft2.
bool doubleClickRow(WindowId window, int feq, int row);
// Chooses a tab (its control number) of a sheet that shows its tabs: NewSelection of the sheet.
bool chooseTab(WindowId window, int sheet, int tab);
// Opens (open) or closes the level of a tree row (1-based): the row must have rows below it and a
// level other than 0, and be closed or open. Its thread gets Expanded or Contracted, and before
// the event is delivered the row's level field in the queue changes its sign (a level below 0
// is a closed row, whose rows below are not shown).
bool expand(WindowId window, int feq, int row, bool open);
// A key on a control (0: the focused one). An alerted key (the control's or the window's) makes
// AlertKey; Esc is the close request (CloseWindow); on a list the scrolling keys move the
// selection over the rows shown (NewSelection), or with prop::Imm make the scroll events, and
// Enter accepts the row; F1 shows the help topic.
bool pressKey(WindowId window, int feq, int keycode);
// The identifiers of a drag or drop list (prop::DragId, prop::DropId): separated by commas, without
// the blanks around them, upper case (they match without regard to case); empty ones left out.
std::vector<std::string> dragIds(std::string_view list);

// Drags a list row (0 for a control that is no list) onto a control of a window, possibly
// another thread's: the drag identifiers of the source must meet the drop identifiers of the
// target. The source gets Dragging and then Drag; once it has handled Drag the target gets Drop
// with what the source set (SETDROPID), at (x, y) in the target window.
bool drag(WindowId from, int source, int row, WindowId to, int target, int x = 0, int y = 0);
// The window's close box: CloseWindow.
bool closeBox(WindowId window);
// New size in dialog units (kept at least the minimum size): Sized.
bool resize(WindowId window, int width, int height);
// The user moved it to (x, y) in dialog units, as prop::Xpos and prop::Ypos hold them: Moved.
bool move(WindowId window, int x, int y);
// The user maximised, minimised or restored it: Maximized, Iconized or Restored, with
// prop::Maximize and prop::Iconize telling the state it is in.
enum class WindowState { Normal, Maximized, Minimized };
bool setState(WindowId window, WindowState state);
// Makes it the active window: LoseFocus to the one before, GainFocus to it.
bool activate(WindowId window);
// Moves the focus to a control: Selected.
bool focus(WindowId window, int feq);
// Selects text in a text box (1-based positions, CR LF counting two). No event.
bool selectText(WindowId window, int feq, long start, long end);
// Drags a column's border: ColumnResize.
bool resizeColumn(WindowId window, int feq, int column, int width);

}  // namespace rt::input
