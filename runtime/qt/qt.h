#pragma once
// runtime/qt: the Qt 6 Widgets backend, which shows the window model of runtime/ui as real
// windows. Nothing in library/ or program/ knows which backend runs; the program only starts
// through run().
//
// Threads. Qt runs on the process's main thread and procedures on their own; no procedure
// thread touches a widget. The model's notices are collected as they happen and reach the Qt
// thread as one queued call, where the views read what changed through the model's functions
// (getProp, listRows, windowSnapshot), which hand out copies: the Qt side never takes the runtime
// lock. What the user does goes to runtime/ui/input.h, which changes the model and posts the
// events to the window's own thread. Questions (message boxes, popups, the colour, font and
// printer dialogs) are shown without blocking the Qt thread; the asking procedure waits for the
// answer, so the program stays responsive while a procedure runs a long slice.
//
// Geometry and text. Dialog units become pixels through each window's font (a quarter of its
// average character width across, an eighth of its height down). The model's code page 1252
// shows as Unicode; a text box's positions count CR LF as two characters in the model.
//
// Resources. Help pages are resources/help/<Topic>.html for the topic "~Topic"; a missing topic
// shows resources/help/Contents.html. Icons and cursors named by the system are drawn by the
// backend itself, or read from resources/icons/<name>.png.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/thread.h"
#include "runtime/ui/props.h"
#include "runtime/ui/report.h"

class QAction;
class QImage;
class QWidget;

namespace rt::qt {

// The program's whole life, called on the main thread: makes the QApplication, installs the Qt
// backend, starts `mainProcedure` as thread 1, runs the Qt event loop until every procedure
// thread has ended, and returns the process's exit code.
int run(Procedure mainProcedure);

// The Qt backend installed for as long as it lives, on the main thread, with a QApplication
// made before it. run() makes one; tests make their own. Windows already open are shown at once.
// It must outlive every procedure thread; questions still open when it ends get their defaults.
class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// The directory holding help/ and icons/. Default: $QUILLERY_RESOURCES, else resources/ beside
// the program, else the source tree's.
void setResourceDir(std::string dir);
std::string resourceDir();

// The page shown for a help topic ("~Topic"): an existing resources/help/<Topic>.html, else the
// contents page (empty when there is none either).
std::string helpPage(std::string_view topic);

// Writes a report as a PDF file (a path of this machine); false when the file cannot be
// written. Qt thread.
bool writePdf(const ReportDocument& document, const std::string& file);
// A page (0-based) of a report as a picture at `dpi` dots to the inch, as a preview shows it.
QImage pageImage(const ReportDocument& document, std::size_t page, int dpi = 96);

// For tests and tools, on the Qt thread while a Session lives: the widgets that show the model.
// nullptr for what is not shown (yet).
QWidget* windowWidget(WindowId window);  // the window as a whole (its frame inside the MDI area)
QWidget* clientWidget(WindowId window);  // the area the controls lie in
QWidget* controlWidget(WindowId window, int feq);
QAction* itemAction(WindowId window, int feq);  // menu items
QWidget* helpWindow();
// Runs the Qt event loop until `condition` holds (checked every few milliseconds); false when
// the time ran out first.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

}  // namespace rt::qt
