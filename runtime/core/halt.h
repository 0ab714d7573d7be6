#pragma once

#include <string_view>

namespace rt {

// Ends the whole process at once, without closing windows or files in order: the text goes to
// standard error and the exit code is 1. What the system calls halting.
[[noreturn]] void HALT(std::string_view text = {});

}  // namespace rt
