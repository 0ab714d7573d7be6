// The program's start: the QApplication on the main thread, the Qt backend, the main procedure
// as thread 1, and the Qt event loop until every procedure thread has ended.

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTextBrowser>
#include <QTimer>
#include <thread>

#include "runtime/qt/gui.h"
#include "runtime/qt/qt.h"

namespace rt::qt {

// Starts the program and ties the Qt widgets to the runtime. run() builds the application, then a
// session that installs the backend, then the first procedure; the event loop runs on the calling
// thread while a watcher thread waits for the procedures to end. The lookups at the end go from
// window to view to control and give null at the first missing link. The gui stays ahead of the
// backend here because the backend is built from it and must be destroyed first.
struct Session::Impl {
    detail::Gui gui;
    detail::QtBackend backend{gui};
};

namespace {
detail::Gui* g_gui = nullptr;  // the session's, on the Qt thread
}

Session::Session() : impl_(std::make_unique<Impl>()) {
    g_gui = &impl_->gui;
    setBackend(&impl_->backend);
    // Windows already open sent this backend no notice, so they are announced to it now.
    for (WindowId w : openWindows()) impl_->backend.windowOpened(w);
}

Session::~Session() {
    // The backend is taken out while impl_ still exists; members are destroyed after this body.
    setBackend(nullptr);
    g_gui = nullptr;
}

int run(Procedure mainProcedure) {
    // QApplication keeps using argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "quillery32";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillery"));
    // The program ends with its last procedure, not with its last window.
    QApplication::setQuitOnLastWindowClosed(false);
    Session session;
    if (rt::start(std::move(mainProcedure)) == 0) return 1;
    std::thread watcher([&app] {
        waitForAllThreads();
        // Queued, the quit runs on the application's thread and waits its turn even when the
        // procedures end before exec() starts.
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    const int code = QApplication::exec();
    watcher.join();
    return code;
}

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    if (condition()) return true;
    const auto end = std::chrono::steady_clock::now() + timeout;
    bool met = false;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Tested before the clock, so a condition that holds on the last tick still counts.
        met = condition();
        if (met || std::chrono::steady_clock::now() >= end) loop.quit();
    });
    tick.start();
    loop.exec();
    return met;
}

QWidget* windowWidget(WindowId window) {
    detail::WindowView* v = g_gui ? g_gui->view(window) : nullptr;
    return v ? v->outer() : nullptr;
}

QWidget* clientWidget(WindowId window) {
    detail::WindowView* v = g_gui ? g_gui->view(window) : nullptr;
    return v ? v->client() : nullptr;
}

QWidget* controlWidget(WindowId window, int feq) {
    detail::WindowView* v = g_gui ? g_gui->view(window) : nullptr;
    detail::ControlView* c = v ? v->control(feq) : nullptr;
    return c ? c->widget.data() : nullptr;
}

QAction* itemAction(WindowId window, int feq) {
    detail::WindowView* v = g_gui ? g_gui->view(window) : nullptr;
    detail::ControlView* c = v ? v->control(feq) : nullptr;
    return c ? c->action.data() : nullptr;
}

QWidget* helpWindow() { return g_gui ? g_gui->helpWindow() : nullptr; }

}  // namespace rt::qt
