#pragma once
// Key codes as windows receive them: a key's own code (the character code for digits and capital
// letters), plus 256 with Shift, 512 with Ctrl and 1024 with Alt.

namespace rt::key {

constexpr int kShift = 0x100;
constexpr int kCtrl = 0x200;
constexpr int kAlt = 0x400;

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kSpace = 32;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kInsert = 45;
constexpr int kDelete = 46;

// '0'-'9' and 'A'-'Z' are their own codes.
constexpr int digit(int d) { return '0' + d; }
constexpr int letter(char capital) { return capital; }

// The numeric keypad's digits 0-9.
constexpr int kKeypad0 = 96;
constexpr int kKeypad9 = 105;
constexpr int keypad(int d) { return kKeypad0 + d; }
constexpr int kKeypadMultiply = 106;
constexpr int kKeypadPlus = 107;
constexpr int kKeypadMinus = 109;
constexpr int kKeypadPoint = 110;
constexpr int kKeypadDivide = 111;

constexpr int kF1 = 112;
constexpr int function(int n) { return kF1 + n - 1; }  // F1-F12

constexpr int kShiftTab = kShift | kTab;
constexpr int kShiftDelete = kShift | kDelete;
constexpr int kCtrlUp = kCtrl | kUp;
constexpr int kCtrlDown = kCtrl | kDown;
constexpr int kCtrlPageUp = kCtrl | kPageUp;
constexpr int kCtrlPageDown = kCtrl | kPageDown;
constexpr int kCtrlHome = kCtrl | kHome;
constexpr int kCtrlEnd = kCtrl | kEnd;

constexpr int shift(int k) { return kShift | k; }
constexpr int ctrl(int k) { return kCtrl | k; }
constexpr int alt(int k) { return kAlt | k; }

// The key without its Shift, Ctrl and Alt bits.
constexpr int base(int k) { return k & 0xFF; }

}  // namespace rt::key
