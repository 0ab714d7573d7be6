#pragma once
// The end of the program after a fault it cannot mend: the box that says why, shown in every run
// mode, then the halt.

#include <string_view>

// Shows `text` in a box titled `title` with the one button OK, then ends the process at once with
// `haltText` (the title when it is empty) on standard error.
[[noreturn]] void HaltAfterBox(std::string_view text, std::string_view title, std::string_view haltText = {});
