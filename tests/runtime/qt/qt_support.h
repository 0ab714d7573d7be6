#pragma once
// What the Qt backend's tests share: one QApplication for the process (on the offscreen platform
// unless another is set), a Session per test, and waits that keep the Qt event loop turning,
// since the views live on it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/headless/headless.h"
#include "runtime/qt/qt.h"
#include "runtime/ui/ui.h"
#include "tests/runtime/ui/ui_support.h"

namespace qttest {

inline QApplication& app() {
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The offscreen platform says so whenever a window asks for what it cannot do.
        static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.startsWith(QLatin1String("This plugin does not support"))) return;
            if (standard) standard(type, context, message);
        });
        static int argc = 1;
        static char name[] = "test_runtime_qt";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);  // lives as long as the process
    }();
    return *a;
}

inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    return rt::qt::processEventsUntil(condition, timeout);
}

// Waits until the thread sits in its accept loop with nothing to take, and the Qt side has read
// every notice it made.
inline bool settle(int thread) {
    const bool idle = waitFor([&] { return rt::headless::waitIdle(thread, std::chrono::milliseconds(0)); });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return idle;
}

// The thread's top window, once it is open (with the title, when one is given) and shown.
inline rt::WindowId waitForWindow(int thread, std::string_view title = {}) {
    rt::WindowId found{};
    waitFor([&] {
        const rt::WindowId w = rt::topWindow(thread);
        if (w == rt::WindowId{}) return false;
        if (!title.empty() && rt::getProp(w, 0, rt::prop::Text).text() != title) return false;
        QWidget* shown = rt::qt::windowWidget(w);
        if (!shown || !shown->isVisible()) return false;
        found = w;
        return true;
    });
    if (found != rt::WindowId{}) {
        QWidget* top = rt::qt::windowWidget(found)->window();
        top->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
    }
    return found;
}

template <class W>
W* widget(rt::WindowId window, int feq) {
    W* w = qobject_cast<W*>(rt::qt::controlWidget(window, feq));
    EXPECT_NE(w, nullptr) << "control " << feq;
    return w;
}

// The message box on the screen, once there is one.
inline QMessageBox* waitForMessageBox() {
    QMessageBox* box = nullptr;
    waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        return box != nullptr;
    });
    return box;
}

// Closes every window as its close box would and waits, with the event loop turning, for
// every thread to end.
inline void closeAll() {
    // A question left open would keep its procedure waiting.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    for (int i = 0; i < 50 && !rt::openWindows().empty(); ++i) {
        for (rt::WindowId w : rt::openWindows())
            rt::requestClose(static_cast<int>(rt::getProp(w, 0, rt::prop::Thread).num()));
        waitFor([] { return rt::openWindows().empty(); }, std::chrono::milliseconds(100));
    }
    waitFor([] { return rt::threadCount() == 0; });
    rt::waitForAllThreads();
    QCoreApplication::processEvents();
}

class QtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override { session_ = std::make_unique<rt::qt::Session>(); }
    void TearDown() override {
        closeAll();
        session_.reset();
        EXPECT_EQ(rt::threadCount(), 0u);
        EXPECT_TRUE(rt::openWindows().empty());
    }
    std::unique_ptr<rt::qt::Session> session_;
};

// Declared after what a test's window threads use, so that a test that fails half-way ends its
// threads before their variables go.
struct JoinOnExit {
    JoinOnExit() = default;
    JoinOnExit(const JoinOnExit&) = delete;
    JoinOnExit& operator=(const JoinOnExit&) = delete;
    ~JoinOnExit() { closeAll(); }
};

// Where pictures and documents for people to look at go: the build tree's screenshots/. Tests
// check their own copies, so that two runs at once cannot trip each other.
inline QString outputDir() {
    const QString dir = QStringLiteral(QY_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

inline void publish(const QString& file, const QString& name) {
    const QString target = outputDir() + QLatin1Char('/') + name;
    QFile::remove(target);
    QFile::copy(file, target);
}

// Draws a widget's whole window (a window's view, a message box) into screenshots/<name>, after
// checking that the picture reads back.
inline void shoot(QWidget* widget, const QString& name) {
    ASSERT_NE(widget, nullptr);
    QTemporaryDir out;
    const QPixmap shot = widget->window()->grab();
    ASSERT_TRUE(shot.save(out.filePath(name), "PNG"));
    EXPECT_EQ(QImage(out.filePath(name)).size(), shot.size());
    EXPECT_GT(shot.width(), 100);
    publish(out.filePath(name), name);
}

// The same for the top-level window that shows `win`.
inline void shootWindow(rt::WindowId win, const QString& name) { shoot(rt::qt::windowWidget(win), name); }

}  // namespace qttest
