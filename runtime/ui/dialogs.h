#pragma once
// What a procedure asks of the user outside its windows, and the desktop's other services:
// message boxes, popup menus, the colour, font and printer dialogs, the clipboard, the cursor,
// sounds and help. The calls that wait for an answer give up the runtime lock while they wait;
// the thread's events stay queued until they return.

#include <string>
#include <string_view>

#include "runtime/ui/backend.h"

namespace rt {

namespace button {
constexpr int Ok = 1;
constexpr int Yes = 2;
constexpr int No = 4;
constexpr int Abort = 8;
constexpr int Retry = 16;
constexpr int Ignore = 32;
constexpr int Cancel = 64;
constexpr int Help = 128;
}  // namespace button

namespace icon {
constexpr std::string_view Exclamation = "~Exclamation";
constexpr std::string_view Question = "~Question";
constexpr std::string_view Asterisk = "~Asterisk";  // information
constexpr std::string_view Hand = "~Hand";          // stop
}  // namespace icon

// System sounds for BEEP.
namespace beep {
constexpr int Default = 0;
constexpr int Hand = 0x10;
constexpr int Question = 0x20;
constexpr int Exclamation = 0x30;
constexpr int Asterisk = 0x40;
}  // namespace beep

namespace cursor {
constexpr std::string_view Normal = "";
constexpr std::string_view Wait = "~Wait";
}  // namespace cursor

// A message box; "|" and CR LF break the text's lines. Returns the button chosen. Without
// buttons the box has OK; without a default its first button is the default.
int MESSAGE(std::string_view text, std::string_view title = {}, std::string_view icon = {},
            int buttons = button::Ok, int defaultButton = 0);

// A popup menu at the mouse: items separated by "|", "-" a separator, a leading "~" a disabled
// item, a leading "+" a ticked one. Returns the number of the item chosen, counting only items
// that are not separators, or 0 when the menu was dismissed.
int POPUP(std::string_view menu);

// The colour dialog; true with the colour chosen in `colour`.
bool COLORDIALOG(std::string_view title, long& colour);
// The font dialog; true with the font chosen in `font`.
bool FONTDIALOG(std::string_view title, FontChoice& font);
// The printer set-up dialog; true when the user confirmed it.
bool PRINTERDIALOG(std::string_view title = {});

void SETCLIPBOARD(std::string_view text);
std::string CLIPBOARD();

// The mouse cursor of the whole program: cursor::Wait, cursor::Normal or a cursor file name.
void SETCURSOR(std::string_view name = cursor::Normal);

void BEEP(int sound = beep::Default);

// Shows the help page of a topic ("~Topic").
void HELP(std::string_view topic);

}  // namespace rt
