// Quillery32: the program. It takes no arguments; its one procedure is the application frame.

#include "library/library.h"
#include "program/browse/browse_navigation.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/init.h"
#include "runtime/qt/qt.h"
#include "runtime/ui/events.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/signal_watch.h"

int main() {
    // First of all, so that no thread of the runtime or of Qt is ever ended by these signals: the
    // frame's Exit item ends the program instead, in order.
    rt::blockExitSignals();
    rt::watchExitSignals(rt::event::Accepted, frame::kExit, 1);
    rt::initialise();
    if (!QyFil32Loaded()) return 1;
    rt::TC_BRW_ExtVScrollDef = 0;
    qy::browse::auxiliaryProcedures().processMessages = ProcessMessages;
    return rt::qt::run(Main);
}
