#pragma once
// What the window tests share: a fixture that leaves no thread and no headless state behind, and
// an event log that window threads write and the test reads.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"

namespace uitest {

// Closes every window still open as its close box would, and waits for every thread to end.
inline void closeAll() {
    for (int i = 0; i < 50 && !rt::openWindows().empty(); ++i) {
        for (rt::WindowId w : rt::openWindows())
            rt::requestClose(static_cast<int>(rt::getProp(w, 0, rt::prop::Thread).num()));
        rt::headless::waitFor([] { return rt::openWindows().empty(); }, std::chrono::milliseconds(100));
    }
    rt::waitForAllThreads();
}

// Declared after what a test's window threads use, so that a test that fails half-way ends its
// threads before their variables go.
struct JoinOnExit {
    JoinOnExit() = default;
    JoinOnExit(const JoinOnExit&) = delete;
    JoinOnExit& operator=(const JoinOnExit&) = delete;
    ~JoinOnExit() { closeAll(); }
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override { rt::headless::reset(); }
    void TearDown() override {
        closeAll();
        EXPECT_EQ(rt::threadCount(), 0u);
        EXPECT_TRUE(rt::openWindows().empty());
        rt::headless::reset();
    }
};

// The name of an event as the logs write it: "Accepted 3", "OpenWindow", "1500 0".
inline std::string eventName(int event, int field) {
    const char* name = nullptr;
    switch (event) {
        case rt::event::Accepted:
            name = "Accepted";
            break;
        case rt::event::NewSelection:
            name = "NewSelection";
            break;
        case rt::event::Rejected:
            name = "Rejected";
            break;
        case rt::event::Selected:
            name = "Selected";
            break;
        case rt::event::AlertKey:
            name = "AlertKey";
            break;
        case rt::event::Dragging:
            name = "Dragging";
            break;
        case rt::event::Drag:
            name = "Drag";
            break;
        case rt::event::Drop:
            name = "Drop";
            break;
        case rt::event::Timer:
            return "Timer";
        case rt::event::OpenWindow:
            return "OpenWindow";
        case rt::event::CloseWindow:
            return "CloseWindow";
        case rt::event::CloseDown:
            return "CloseDown";
        case rt::event::GainFocus:
            return "GainFocus";
        case rt::event::LoseFocus:
            return "LoseFocus";
        default:
            return std::to_string(event) + " " + std::to_string(field);
    }
    return std::string(name) + " " + std::to_string(field);
}

// Written by window threads under the runtime lock; read by the test with read().
class Log {
  public:
    void add(std::string entry) { entries_.push_back(std::move(entry)); }
    void event() { add(eventName(rt::EVENT(), rt::FIELD())); }
    std::vector<std::string> read() const {
        rt::RuntimeLockGuard guard;
        return entries_;
    }
    std::size_t size() const { return read().size(); }

  private:
    std::vector<std::string> entries_;
};

// Keeps only the entries that start with one of the prefixes.
inline std::vector<std::string> only(const std::vector<std::string>& log, std::vector<std::string> prefixes) {
    std::vector<std::string> out;
    for (const std::string& e : log)
        for (const std::string& p : prefixes)
            if (e.rfind(p, 0) == 0) {
                out.push_back(e);
                break;
            }
    return out;
}

// The first control of the window that shows `text`, or of kind `kind` when no text is given.
inline int control(rt::WindowId win, std::string_view text, rt::ControlKind kind = rt::ControlKind::Button) {
    for (int feq : rt::controls(win)) {
        if (!text.empty() && rt::getProp(win, feq, rt::prop::Text).text() == text) return feq;
        if (text.empty() && rt::getProp(win, feq, rt::prop::Kind).num() == static_cast<long>(kind))
            return feq;
    }
    ADD_FAILURE() << "no control " << text;
    return -1;
}

}  // namespace uitest
