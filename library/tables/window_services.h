#pragma once
// Small services of the windows: stopwatches, progress scaling, the type-ahead text of list
// searches, the date and time display formats of the settings, the instruction pages of the
// wizards and help boxes, and the start-up dialog that asks for a new top directory when the saved
// one has gone.
//
// The stopwatches and the type-ahead text are process-wide and have no lock of their own: the
// runtime lock gives them to one procedure thread at a time. One thread at a time uses a
// stopwatch number; the type-ahead text is shared by every list.

#include <cstddef>
#include <cstdint>

#include "runtime/core/str.h"

// Twenty stopwatches, 1-20. Operation 0 clears all of them, 1 starts `stopwatch` at the current
// date and time, 2 stops it and returns the whole seconds since its start, across midnight and
// days (0 for a stopwatch cleared and not started since). Any other operation or stopwatch number
// returns 0 and changes nothing.
std::int32_t StartStop(std::uint8_t operation, std::uint8_t stopwatch = 0);

// Scales a count for a progress bar of at most 32,767 steps: `divisor` becomes the smallest n of
// at least 1 for which count / n is at most 32,767, `scaled` count / n cut toward zero (a count
// that is no number gives 1 and 0; a negative one stops at -32,768).
void CalcMax(double count, std::int32_t& divisor, std::int16_t& scaled);

// Type-ahead of lists: takes the key of the calling thread's current event (KEYCODE()) into the
// type-ahead text of up to 10 characters. The keypad's digits count as digits; digits, the
// capital letters and the punctuation between them are taken, with or without Shift, and so are
// Space and a few more of the system's keys. A key that comes within the type-ahead delay (general
// settings item 3 as read when the text began, in tenths of a second; 15 when it cannot be read or
// is above 35) after the last one taken is appended; a later one, or one after the clock was set
// back, starts a new text. Keys are timed by date and clock, so a text goes on across midnight.
// Returns 1 when the key was taken, and then copies the text into `text`, `length` bytes padded
// with blanks (cut when shorter); 0 for any other key, leaving `text` alone.
std::uint8_t IncrementStep(std::size_t length, char* text);
template <std::size_t N>
std::uint8_t IncrementStep(rt::Str<N>& text) {
    return IncrementStep(N, text.data());
}
// The same for a key code given by the caller.
std::uint8_t IncrementStep(std::size_t length, char* text, int keycode);

// The date and time display formats of the settings (general items 10 and 13, Konfig get): fill
// the label shown to the user and the runtime's display picture, each padded or cut to its length,
// and return the item's value. A value without a format leaves both blank.
//   date: 2 "mm-dd-yyyy" @D2-, 6 "dd-mm-yyyy" @D6-, 10 "yyyy-mm-dd" @D10-, 17 "Windows setting" @D17
//   time: 1 "hh:mm" @T1, 3 "hh:mmXM" @T3, 7 "Windows setting" @T7
std::int32_t SetDate(std::size_t labelLength, char* label, std::size_t pictureLength, char* picture);
std::int32_t SetTime(std::size_t labelLength, char* label, std::size_t pictureLength, char* picture);
template <std::size_t N, std::size_t M>
std::int32_t SetDate(rt::Str<N>& label, rt::Str<M>& picture) {
    return SetDate(N, label.data(), M, picture.data());
}
template <std::size_t N, std::size_t M>
std::int32_t SetTime(rt::Str<N>& label, rt::Str<M>& picture) {
    return SetTime(N, label.data(), M, picture.data());
}

// The instruction page `number` of the wizards, the task forms, the preferences and the indexing
// window, 2,500 characters padded with blanks; blank for a number without a page (7, 14, 39, 40
// and those above 41).
rt::Str<2500> GetMenuText(std::uint8_t number);

// The start-up dialog "Update file path", called on the caller's thread when a saved top directory
// no longer exists: `kind` 1 asks for the directory below which the database directories lie
// (AutoPath item 18 and Mem.FileDir), 2 for the word-index directory (WSVars item 44 and
// MasIdxPath). The dialog prefills the saved value (and sets the global to it); "Save changes" is
// enabled once the path typed exists, and stores it in the item, the global and the settings
// record: 1. "Exit Quillery", Escape or the close box: 0, and the caller ends the program. The
// settings group must be loaded.
std::uint8_t NewPath(std::uint8_t kind);
