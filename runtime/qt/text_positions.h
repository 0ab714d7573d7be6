#pragma once
// Text box positions. The model's text breaks its lines with CR LF and its positions count both
// characters, as the system's text positions do; the text box holds one character per line
// break. Offsets count the characters before a place (0 is the start); an offset of the model's
// between a CR and its LF maps to the place after the line break.

#include <string>
#include <string_view>

namespace rt::qt::detail {

// The text as the text box holds it: CR LF, and a CR or LF alone, become one "\n".
std::string boxText(std::string_view modelText);
// The model's text from the text box's: every "\n" becomes CR LF.
std::string modelText(std::string_view boxText);

long toBoxOffset(std::string_view modelText, long modelOffset);
long toModelOffset(std::string_view modelText, long boxOffset);

// The model's selection (prop::SelStart, prop::SelEnd: 1-based, the end inclusive, an end
// below the start selecting nothing) as box offsets, and back.
struct BoxSelection {
    long anchor = 0;
    long position = 0;
};
BoxSelection toBoxSelection(std::string_view modelText, long selStart, long selEnd);
struct ModelSelection {
    long start = 1;
    long end = 0;
};
ModelSelection toModelSelection(std::string_view modelText, long anchor, long position);

}  // namespace rt::qt::detail
