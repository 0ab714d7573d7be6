#pragma once
// A tool window as every window procedure of the system is written, on a thread of its own: it
// opens, registers with the thread registry under its name and group, and on a close request or
// the close-down unregisters and closes.

#include <functional>
#include <string>

#include "runtime/core/thread.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/window.h"

namespace testsupport {

struct ToolWindow {
    std::string name;
    std::string group;
    bool child = false;               // an MDI child of the frame
    bool unregisters = true;          // false: it forgets to unregister as it closes
    std::function<void()> onEvent{};  // sees every event first, on the window's thread
    int refusals = 0;                 // close requests it turns down first (a window still busy)
    std::function<void()> onClose{};  // runs as it closes, on its thread
};

// Starts it; returns its thread.
inline int startToolWindow(ToolWindow tool) {
    return rt::start([tool = std::move(tool)] {
        rt::WindowDesc desc = rt::build::window(tool.name, {10, 10, 100, 50});
        if (tool.child) desc.child();
        rt::Window win(desc);
        win.open();
        TmCreate(rt::THREAD(), static_cast<long>(win.id()), tool.name, "", tool.group);
        int refused = 0;
        while (win.accept()) {
            if (tool.onEvent) tool.onEvent();
            if (rt::EVENT() == rt::event::CloseWindow && refused < tool.refusals) {
                ++refused;
                continue;
            }
            if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) {
                if (tool.onClose) tool.onClose();
                if (tool.unregisters) TmDestroy(rt::THREAD());
                win.close();
            }
        }
    });
}

}  // namespace testsupport
