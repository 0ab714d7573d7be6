#pragma once
// What the tests of the task list and the procedure list share: the list on a thread of its own
// beside a stand-in frame, its form opened from a button, and the user's presses and typing.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "library/tables/settings.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/task_support.h"

namespace setuptest {

class ListFormTest : public tasktest::TaskTest {
  protected:
    void SetUp() override {
        TaskTest::SetUp();
        ASSERT_EQ(Konfig(1), 1);
        ASSERT_EQ(Konfig(6), 1);
        rt::headless::reset();
        frame_.emplace();
    }
    void TearDown() override {
        // The form first, then its list.
        for (int i = 0; i < 3 && list_ && rt::threadRunning(list_); ++i) {
            const rt::WindowId top = rt::topWindow(list_);
            rt::requestClose(list_);
            rt::headless::waitFor([&] { return !rt::threadRunning(list_) || rt::topWindow(list_) != top; });
        }
        frame_.reset();
        rt::waitForAllThreads();
        rt::headless::reset();
        TaskTest::TearDown();
    }

    rt::WindowId openList(void (*procedure)()) {
        list_ = rt::start(procedure);
        const rt::WindowId win = rt::headless::waitForWindow(list_);
        EXPECT_TRUE(rt::headless::waitIdle(list_));
        return win;
    }
    // The form of the list's first row, or with `insert` a new one.
    rt::WindowId openForm(rt::WindowId list, int listControl, int button, bool insert) {
        if (!insert) {
            EXPECT_TRUE(rt::headless::chooseRow(list, listControl, 1));
        }
        EXPECT_TRUE(rt::headless::press(list, button));
        EXPECT_TRUE(rt::headless::waitFor([&] { return rt::topWindow(list_) != list; }));
        EXPECT_TRUE(rt::headless::waitIdle(list_));
        return rt::topWindow(list_);
    }
    void press(rt::WindowId win, int feq) {
        ASSERT_TRUE(rt::headless::press(win, feq)) << feq;
        ASSERT_TRUE(rt::headless::waitIdle(list_));
    }
    void type(rt::WindowId win, int feq, const std::string& text) {
        ASSERT_TRUE(rt::headless::type(win, feq, text)) << feq;
        ASSERT_TRUE(rt::headless::waitIdle(list_));
    }
    // The form gone and the list back, with no box but those expected.
    bool formClosed(rt::WindowId list) {
        const auto boxes = rt::headless::messageBoxes();
        for (std::size_t i = boxesExpected_; i < boxes.size(); ++i) ADD_FAILURE() << boxes[i].box.text;
        return rt::headless::waitFor([&] { return rt::topWindow(list_) == list; }) &&
               rt::headless::waitIdle(list_);
    }

    int list_ = 0;
    std::size_t boxesExpected_ = 0;
    std::optional<tasktest::Frame> frame_;
};

}  // namespace setuptest
