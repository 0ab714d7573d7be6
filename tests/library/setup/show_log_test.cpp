// The Task Log: durations, the order and colours of a run's steps, and choosing a task by its row
// or by a typed description.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/task_support.h"

namespace {

using namespace tasktest;
using namespace qy::setup;
namespace hl = rt::headless;

constexpr std::int32_t hours(int h, int m = 0) { return h * 360'000 + m * 6'000 + 1; }

TEST(LogDurationText, FinishAfterStartWithinADay) {
    const std::int32_t day = 82'000;
    const struct {
        std::int32_t sd, st, fd, ft;
        const char* shown;
    } cases[] = {
        {day, hours(9), day, hours(9, 30), "00:30:00"},
        {day, hours(23, 50), day + 1, hours(0, 20), "00:30:00"},
        {day, hours(9), day, hours(9), "N.A."},
        {day, hours(9), day, hours(8), "N.A."},
        {day, hours(9), day - 1, hours(10), "N.A."},
        {day, hours(9), 0, 0, "N.A."},
        {day, hours(9), day + 1, hours(9), "N.A."},
    };
    for (const auto& c : cases) EXPECT_EQ(LogDuration(c.sd, c.st, c.fd, c.ft), c.shown) << c.ft;
}

class TaskLogWindow : public TaskTest {
  protected:
    void SetUp() override {
        TaskTest::SetUp();
        ASSERT_EQ(Konfig(1), 1);
        ASSERT_EQ(Konfig(6), 1);
        hl::reset();
        Konfig(8, 25, deleteColour_);
    }
    void TearDown() override {
        if (thread_) rt::requestClose(thread_);
        rt::waitForAllThreads();
        hl::reset();
        TaskTest::TearDown();
    }
    static void addNamedTask(std::uint32_t id, const char* name) {
        TaskBuffer t = task(id);
        t.DESCRIPTION = name;
        addTask(t);
    }
    static void addRun(std::uint32_t run, std::uint32_t taskId, std::uint8_t result) {
        TaskLogBuffer r{};
        r.TASKLOGID = run;
        r.TASKID = taskId;
        r.DATESTARTED = static_cast<std::int32_t>(kMonday);
        r.TIMESTARTED = hours(23, 50);
        r.DATEFINISHED = static_cast<std::int32_t>(kMonday + 1);
        r.TIMEFINISHED = hours(0, 20);
        r.RESULTCODE = result;
        addRow(TABLE::TaskLog, TLO, r);
    }
    static void addItem(std::uint32_t run, std::uint32_t type, std::uint32_t batch, std::int32_t start,
                        std::uint8_t result) {
        TaskLogItemBuffer i{};
        i.TASKLOGID = run;
        i.TYPE = type;
        i.BATCHID = batch;
        i.DATESTARTED = static_cast<std::int32_t>(kMonday);
        i.TIMESTARTED = start;
        i.DATEFINISHED = static_cast<std::int32_t>(kMonday);
        i.TIMEFINISHED = start + 6'000;
        i.RESULTCODE = result;
        addRow(TABLE::TaskLogItem, TLI, i);
    }
    rt::WindowId open() {
        thread_ = rt::start(ShowLog);
        const rt::WindowId win = hl::waitForWindow(thread_, " Task Log");
        EXPECT_TRUE(hl::waitIdle(thread_));
        return win;
    }
    static std::vector<std::string> column(rt::WindowId win, int list, std::size_t col) {
        std::vector<std::string> out;
        for (const auto& r : rt::listRows(win, list)) out.push_back(r.cells.at(col).text);
        return out;
    }

    int thread_ = 0;
    std::int32_t deleteColour_ = 0;
};

TEST_F(TaskLogWindow, ARunsStepsInTheirOrderWithErrorsInTheDeleteColour) {
    addNamedTask(265000, "Nightly");
    addNamedTask(265001, "Backup");
    addProcedure(300);
    addRun(7, 265000, 2);
    // In key order (by type) the clean-up steps come 2, 4, 6; they show 6, 2, 4.
    addItem(7, 1, 301, hours(23, 52), 1);  // a procedure deleted since
    addItem(7, 1, 300, hours(23, 51), 1);
    addItem(7, 2, 0, hours(23, 55), 2);
    addItem(7, 4, 0, hours(23, 58), 1);
    addItem(7, 6, 0, hours(23, 53), 1);
    const rt::WindowId win = open();
    EXPECT_EQ(rt::getProp(win, kLgTask, rt::prop::Value).text(), "Backup") << "the first by description";
    EXPECT_TRUE(rt::listRows(win, kLgRuns).empty());
    EXPECT_TRUE(rt::getProp(win, kLgRunGroup, rt::prop::Disable).on());

    ASSERT_TRUE(hl::chooseRow(win, kLgTask, 2));
    ASSERT_TRUE(hl::waitIdle(thread_));
    const auto runs = rt::listRows(win, kLgRuns);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cells.at(4).text, "00:30:00");
    EXPECT_EQ(runs[0].cells.at(5).text, "Error");
    EXPECT_EQ(runs[0].cells.at(0).fg, deleteColour_);
    EXPECT_EQ(runs[0].cells.at(0).selectedBg, deleteColour_) << "also when highlighted";
    EXPECT_FALSE(rt::getProp(win, kLgRunGroup, rt::prop::Disable).on());
    EXPECT_EQ(column(win, kLgSteps, 0),
              (std::vector<std::string>{"Import", "Import", "CleanUp", "CleanUp", "CleanUp"}));
    EXPECT_EQ(column(win, kLgSteps, 1),
              (std::vector<std::string>{"procedure 300", "", "Merging Duplicate Persons", "Purging messages",
                                        "Word indexing"}));
    const auto steps = rt::listRows(win, kLgSteps);
    EXPECT_EQ(steps[3].cells.at(3).text, "Error");
    EXPECT_EQ(steps[3].cells.at(1).fg, deleteColour_);
    EXPECT_EQ(steps[3].cells.at(1).selectedBg, deleteColour_);
    EXPECT_EQ(steps[2].cells.at(1).fg, -1);
}

TEST_F(TaskLogWindow, TheRowPickedIsThatTasksAndATypedNameMustMatch) {
    addNamedTask(265010, "Same");
    addNamedTask(265011, "Same");
    addRun(1, 265010, 1);
    addRun(2, 265011, 0);
    addRun(3, 265011, 1);
    const rt::WindowId win = open();
    // Each row shows its own task's runs, though both read "Same".
    std::vector<std::size_t> counts;
    for (int row : {2, 1}) {
        ASSERT_TRUE(hl::chooseRow(win, kLgTask, row));
        ASSERT_TRUE(hl::waitIdle(thread_));
        counts.push_back(rt::listRows(win, kLgRuns).size());
    }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));
    ASSERT_TRUE(hl::type(win, kLgTask, "Nothing like it"));
    ASSERT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(hl::beeps().size(), 1u);
    EXPECT_EQ(rt::getProp(win, kLgTask, rt::prop::Value).text(), "");
    EXPECT_EQ(rt::listRows(win, kLgRuns).size(), 1u) << "the rows stay until the next reload";
}

}  // namespace
