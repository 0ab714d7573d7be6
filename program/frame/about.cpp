// About: the program's name and version; any click closes it.

#include <cstdio>
#include <string>

#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "library/tables/window_pos.h"
#include "program/frame/frame.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace frame {

namespace {
// One window description is built, opened and run in a single event loop on the calling thread.
// The version is read from the settings as a whole number before the window opens, and its text
// replaces the line's plain caption afterwards. The thread is registered by name on OpenWindow and
// removed after the loop, so a second start of the same action finds the running window and brings
// it to the front.
enum AboutControl : int { kClickRegion = 1, kLogo = 2, kVersionLine = 5, kBitsLine = 6 };
}  // namespace

// The value counts hundredths: 205 gives "2.05" and 1200 gives "12.00". A negative value is taken
// as 0 and gives "0.00".
std::string VersionText(std::int32_t versionTimes100) {
    if (versionTimes100 < 0) versionTimes100 = 0;
    char text[24];
    std::snprintf(text, sizeof text, "%d.%02d", static_cast<int>(versionTimes100 / 100),
                  static_cast<int>(versionTimes100 % 100));
    return text;
}

rt::WindowDesc AboutWindow() {
    using namespace rt::build;
    return window(" About ..", {0, 0, 407, 186})
        .system()
        .help("~Support_and_future_updates")
        .add(panel(3, {6, 6, 110, 174}))
        .add(image(kLogo, "QYLOGO6", {18, 40, 86, 86}))
        .add(panel(4, {122, 6, 279, 174}))
        .add(string(7, "Quillery", {136, 30, 250, 14}).font("", 16, rt::color::None, 700))
        .add(string(8, "Message Archiver", {136, 50, 250, 12}))
        .add(string(kVersionLine, "Program version", {136, 84, 250, 10}))
        .add(string(kBitsLine, "", {136, 98, 250, 10}))
        .add(string(9, "June 1999", {136, 112, 250, 10}))
        // Last, so that it lies over everything and takes every click.
        .add(region(kClickRegion, {0, 0, 407, 186}).alert(rt::key::kMouseLeft));
}

}  // namespace frame

void About() {
    using namespace frame;
    std::int32_t version = 0;
    Konfig(3, 11, version);
    rt::Window win(AboutWindow());
    win.open();
    win.setProp(kVersionLine, rt::prop::Text, "Program version " + VersionText(version));
    win.setProp(kBitsLine, rt::prop::Text, "32-bit");
    rt::SETCURSOR();
    bool focused = false;
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                // The name must equal the one in the frame's action table, which is looked up
                // before another copy is started.
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "About", "", "NotToolsGroup");
                break;
            case rt::event::GainFocus:
                // The first gain of focus only sets the flag; later ones post Refocus.
                if (focused) rt::post(EVENT::Refocus);
                focused = true;
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::Accepted:
            case rt::event::AlertKey:
                // A click on the region is taken as either event, and both close the window.
                if (rt::FIELD() == kClickRegion) win.close();
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                win.close();
                break;
        }
    }
    TmDestroy(rt::THREAD());
}
