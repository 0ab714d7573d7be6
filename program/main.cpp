// Quillery32: the program. It takes no arguments; its one procedure is the application frame.

#include "library/library.h"
#include "program/frame/frame.h"
#include "runtime/core/init.h"
#include "runtime/qt/qt.h"
#include "runtime/ui/page_browse.h"

int main() {
    rt::initialise();
    if (!QyFil32Loaded()) return 1;
    rt::TC_BRW_ExtVScrollDef = 0;
    return rt::qt::run(Main);
}
