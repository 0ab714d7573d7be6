/*
 * Writes one line to standard error, flushes it and ends the process through _Exit without running
 * destructors.
 */
#include "runtime/core/halt.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

void HALT(std::string_view text) {
    const std::string line = text.empty() ? "quillery: halted\n" : "quillery: " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace rt
