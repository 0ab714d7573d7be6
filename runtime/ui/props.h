#pragma once
// What the window model is made of: window and control kinds, property numbers, and the value a
// property holds.
//
// Every property of a window or control is addressed by its number (and, for the properties of
// a column, a zone or an icon, by an index as well). Values are texts that read as numbers where a
// number is meant, as the original runtime's properties were; PropValue converts both ways.

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/core/str.h"

namespace rt {

// A window in the model. Numbers are never reused within a process; 0 (kSystem) addresses the
// program-wide properties (tool tips on or off, the default window icon, the mouse cursor).
enum class WindowId : int {};
constexpr WindowId kSystem{0};

enum class WindowKind {
    Window,       // a plain (dialog) window
    Application,  // the application frame: menu bar, toolbar, status bar; child windows open in it
    Child,        // a window inside the application frame
};

enum class ControlKind {
    Button,
    Entry,   // one line of typed text bound to a USE variable, shown through its picture
    Prompt,  // a label
    String,  // a text shown, or a USE variable shown through its picture
    Text,    // a multi-line text box
    Check,
    Option,  // holds radios; its value is the chosen radio's value
    Radio,
    List,  // a list or tree list fed from a queue; with prop::Drop a drop list
    Combo,
    Spin,
    Sheet,  // holds tabs
    Tab,
    Group,
    Panel,
    Image,
    Region,  // an invisible area
    Progress,
    Splitter,  // a bar the user drags between two panes
    Menubar,
    Menu,
    Item,
    Separator,
    Toolbar,
};

std::string_view kindName(ControlKind kind);

namespace prop {
// Any window or control.
constexpr int Text = 1;      // title, caption, label; an image's file name
constexpr int Value = 2;     // what the control shows and the user edits (entries, check boxes...)
constexpr int Hide = 3;      // 1 = hidden
constexpr int Disable = 4;   // 1 = disabled
constexpr int ReadOnly = 5;  // 1 = shown but not editable
constexpr int Xpos = 6;      // position and size in dialog units
constexpr int Ypos = 7;
constexpr int Width = 8;
constexpr int Height = 9;
constexpr int FontName = 10;
constexpr int FontSize = 11;
constexpr int FontColor = 12;  // colours are the runtime's colour numbers; -1 = the default
constexpr int FontStyle = 13;  // font::Bold, font::Italic ...
constexpr int Color = 14;      // background
constexpr int SelectedColor = 15;
constexpr int SelectedFillColor = 16;
constexpr int Tip = 17;   // tool tip
constexpr int Msg = 18;   // status-bar message while the mouse is over it
constexpr int Icon = 19;  // icon of a window, button or toolbar button
constexpr int Cursor = 20;
constexpr int Help = 21;  // help topic ("~Topic")
constexpr int Picture = 22;
constexpr int Default = 23;  // 1 = the window's default button
constexpr int Std = 24;      // a standard action the runtime performs itself (stdaction::)

// Lists, drop lists, combos, tree lists.
constexpr int Format = 30;         // the list format string
constexpr int Items = 31;          // rows visible at once (set by the backend that knows)
constexpr int Selected = 32;       // selected row (lists), tab (sheets), radio (options); 1-based
constexpr int ColumnWidth = 33;    // index = column
constexpr int ColumnPicture = 34;  // index = column
constexpr int ColumnHeader = 35;   // index = column
constexpr int Columns = 36;        // number of columns (read only)
constexpr int IconList = 37;       // index = icon number
constexpr int Drop = 38;           // rows of a drop list when dropped; 0 = not a drop list
constexpr int Imm = 39;            // 1 = scrolling keys become events instead of moving the selection
constexpr int Rows = 40;           // rows the list shows (read only)
constexpr int Contents = 41;       // not a value: notified when the rows a list shows changed
constexpr int Vscroll = 42;
constexpr int Hscroll = 43;
constexpr int TreeRow = 44;  // tree lists: the row of the latest Expanded or Contracted (read only)
// Lists: the column (1-based) of the click that chose the row; 0 when it was chosen otherwise (read only).
constexpr int ClickColumn = 45;

// Other control kinds.
constexpr int RangeLow = 50;  // progress bars, spin boxes
constexpr int RangeHigh = 51;
constexpr int Step = 52;
constexpr int TrueValue = 53;  // check boxes
constexpr int FalseValue = 54;
constexpr int RadioValue = 55;     // a radio's value; empty = its position in the option
constexpr int SelStart = 56;       // text boxes: 1-based, CR LF counting two
constexpr int SelEnd = 57;         // last selected position; below SelStart = nothing selected
constexpr int KeepSelection = 58;  // 1 = the selection stays shown without the focus
constexpr int NoSheet = 59;        // sheets: 1 = the tabs are not shown (a wizard)
constexpr int DragId = 60;         // drag identifiers, comma separated
constexpr int DropId = 61;         // drop identifiers accepted, comma separated
constexpr int Alert = 62;          // index = n: the n-th alerted key code (0 = none)
constexpr int Boxed = 63;          // groups: drawn with a frame
constexpr int Upper = 64;          // entries: typed text becomes upper case
constexpr int Kind = 65;           // the ControlKind (a window: its WindowKind) as a number (read only)
constexpr int Parent = 66;         // the containing control, 0 = the window (read only)

// Windows.
constexpr int Timer = 70;  // hundredths of a second; 0 = off; 1 = whenever nothing else waits
constexpr int MinWidth = 71;
constexpr int MinHeight = 72;
constexpr int Maximize = 73;
constexpr int Iconize = 74;
constexpr int Topmost = 75;  // always on top
constexpr int Modal = 76;    // 1 = no other window of the program takes input while it is open
constexpr int Resize = 77;
constexpr int System = 78;  // has a system menu and close box
constexpr int MaxBox = 79;
constexpr int StatusText = 80;   // index = zone
constexpr int StatusWidth = 81;  // index = zone; the number of zones is the number of widths set
constexpr int Focus = 82;        // the control that has (or last had) the focus
constexpr int Active = 83;       // 1 while it is the window the user works in (read only)
constexpr int Thread = 84;       // the owning thread (read only)
constexpr int Auto = 85;         // 1 = its USE variables are shown again after every event

// The program (WindowId kSystem).
constexpr int Tips = 90;  // 1 = tool tips are shown
}  // namespace prop

namespace font {
constexpr long Regular = 400;
constexpr long Bold = 700;
constexpr long Italic = 0x1000;
constexpr long Underline = 0x2000;
constexpr long Strikeout = 0x4000;
}  // namespace font

// Colour numbers: 0xBBGGRR.
namespace color {
constexpr long None = -1;
constexpr long Black = 0x000000;
constexpr long White = 0xFFFFFF;
constexpr long Red = 0x0000FF;
constexpr long Green = 0x008000;
constexpr long Blue = 0xFF0000;
constexpr long Yellow = 0x00FFFF;
constexpr long Gray = 0x808080;
}  // namespace color

// Standard actions of buttons and menu items (prop::Std).
namespace stdaction {
constexpr int Close = 1;       // the window's close request
constexpr int PrintSetup = 2;  // the printer set-up dialog
constexpr int HelpIndex = 3;   // the help contents
constexpr int HelpSearch = 4;
constexpr int HelpOnHelp = 5;
constexpr int WindowList = 6;  // the list of open windows (the backend's business)
}  // namespace stdaction

// A property's value: a text that reads as a number where a number is meant.
class PropValue {
  public:
    PropValue() = default;
    PropValue(std::string_view s) : text_(s) {}          // NOLINT: values convert as the runtime's do
    PropValue(const char* s) : text_(s) {}               // NOLINT
    PropValue(const std::string& s) : text_(s) {}        // NOLINT
    PropValue(std::string&& s) : text_(std::move(s)) {}  // NOLINT
    template <std::size_t N>
    PropValue(const Str<N>& s) : text_(s.clipped()) {}  // NOLINT
    template <std::integral T>
    requires(!std::same_as<T, char>) PropValue(T n) : text_(std::to_string(n)) {}  // NOLINT
    PropValue(double d);                                                           // NOLINT

    const std::string& text() const { return text_; }
    long num() const { return toLong(text_); }
    double real() const { return toNumber(text_); }
    bool on() const { return num() != 0; }
    bool empty() const { return text_.empty(); }

    friend bool operator==(const PropValue&, const PropValue&) = default;

  private:
    std::string text_;
};

}  // namespace rt
