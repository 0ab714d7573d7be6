// Quillery32: the program.

#include <cstdio>

#include "library/library.h"
#include "runtime/core/init.h"

int main() {
    rt::initialise();
    if (!QyFil32Loaded()) return 1;
    std::fputs("quillery32: no main window yet; nothing to show.\n", stderr);
    return 0;
}
