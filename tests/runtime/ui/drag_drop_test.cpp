// Drag and drop of a list row from one window to another's, and a splitter dragged in a window.

#include <gtest/gtest.h>

#include "runtime/core/queue.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace rt::build;
namespace hl = rt::headless;

class DragDrop : public uitest::UiTest {};

// The source and the target thread hold separate queues of this row. The one-column list format
// shows DESCRIPTION, and ID is what crosses between the threads, as text in the drop id.
struct BatchRow {
    rt::Str<50> DESCRIPTION;
    std::uint32_t ID;
};

// Control numbers count per window, so the two lists, which sit in different windows, can both be
// 1.
enum { kBatchList = 1, kTaskList = 1, kOtherTarget = 2 };

TEST_F(DragDrop, RowDraggedFromOneWindowIsDroppedOnTheListOfAnotherThreadsWindow) {
    // Both threads write to these logs by reference. Locals are destroyed in reverse order, so
    // declaring the logs before join keeps them alive until join is gone.
    uitest::Log sourceLog, targetLog;
    uitest::JoinOnExit join;
    const int tasks = rt::start([&] {
        rt::Queue<BatchRow> taken;
        rt::Window win(
            window("Task", {0, 0, 200, 100})
                .add(list(kTaskList, {4, 4, 190, 60}, "150L(2)|~Description~@s50@").dropId("BATCH"))
                .add(region(kOtherTarget, {4, 70, 190, 20}).dropId("TOPIC")));
        win.from(kTaskList, taken, rt::fields(&BatchRow::DESCRIPTION, &BatchRow::ID));
        win.open();
        while (win.accept()) {
            // Dropping row 2 logs "Drop 1 BATCH 9": the control it landed on, the drag id of the
            // source list and the text the source set with SETDROPID.
            if (rt::EVENT() == rt::event::Drop) {
                targetLog.add("Drop " + std::to_string(rt::FIELD()) + " " + rt::DRAGID() + " " +
                              rt::DROPID());
                taken.buf.ID = static_cast<std::uint32_t>(rt::toLong(rt::DROPID()));
                taken.buf.DESCRIPTION = "procedure " + rt::DROPID();
                taken.add();
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const int batches = rt::start([&] {
        rt::Queue<BatchRow> procedures;
        for (std::uint32_t id : {4u, 9u, 12u}) {
            procedures.buf.ID = id;
            procedures.buf.DESCRIPTION = "Weekly " + std::to_string(id);
            procedures.add();
        }
        rt::Window win(
            window("Batches", {0, 0, 200, 100})
                .add(list(kBatchList, {4, 4, 190, 90}, "150L(2)|~Description~@s50@").dragId("BATCH")));
        win.from(kBatchList, procedures, rt::fields(&BatchRow::DESCRIPTION, &BatchRow::ID));
        win.open();
        while (win.accept()) {
            switch (rt::EVENT()) {
                case rt::event::Dragging:
                    sourceLog.add("Dragging " + rt::DRAGID());
                    rt::SETCURSOR();  // over a target that takes it
                    break;
                case rt::event::Drag:
                    // Read the chosen row back into the buffer, which was last filled with id 12
                    // while the queue was built; row 2 gives 9.
                    procedures.get(rt::CHOICE(kBatchList));
                    // The queue belongs to this thread, so the target gets the id as text and
                    // makes a row of its own from it.
                    rt::SETDROPID(std::to_string(procedures.buf.ID));
                    sourceLog.add("Drag " + rt::DRAGID());
                    break;
                case rt::event::CloseWindow:
                    win.close();
                    break;
            }
        }
    });
    const rt::WindowId source = hl::waitForWindow(batches, "Batches");
    const rt::WindowId target = hl::waitForWindow(tasks, "Task");
    ASSERT_NE(source, rt::WindowId{});
    ASSERT_NE(target, rt::WindowId{});

    // The region takes TOPIC, not BATCH. The exact check of sourceLog below also shows that this
    // refused drag raises neither Dragging nor Drag.
    EXPECT_FALSE(hl::drag(source, kBatchList, 2, target, kOtherTarget)) << "the target takes other drags";
    ASSERT_TRUE(hl::drag(source, kBatchList, 2, target, kTaskList, 30, 12));
    // The drop is handled on the target's thread, so its row must be waited for. That thread logs
    // before it adds the row, so targetLog is complete once the row shows.
    ASSERT_TRUE(hl::waitFor([&] { return rt::listRows(target, kTaskList).size() == 1; }));
    EXPECT_EQ(rt::listRows(target, kTaskList)[0].cells[0].text, "procedure 9");
    EXPECT_EQ(targetLog.read(), std::vector<std::string>{"Drop 1 BATCH 9"});
    EXPECT_EQ(sourceLog.read(), (std::vector<std::string>{"Dragging BATCH", "Drag BATCH"}));
    EXPECT_EQ(rt::getProp(source, kBatchList, rt::prop::Selected).num(), 2) << "the dragged row is chosen";
    rt::requestClose(batches);
    rt::requestClose(tasks);
    rt::waitForAllThreads();
}

TEST_F(DragDrop, SplitterDroppedInItsWindowTellsWhereTheMouseLetGo) {
    constexpr int kList = 1, kSplitter = 2, kText = 3;
    uitest::Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Browse", {0, 0, 300, 200})
                           .add(list(kList, {4, 4, 292, 100}, "100L~Subject~@s50@").dropId("NS"))
                           .add(splitter(kSplitter, {4, 104, 284, 4}).dragId("NS").cursor("~SPLTNS.CUR"))
                           .add(textBox(kText, {4, 110, 292, 86}).dropId("NS")));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Drop) {
                const int listTop = static_cast<int>(rt::getProp(kList, rt::prop::Ypos).num());
                // With the list's top at 4 and the mouse at 140 the height becomes 136. The lower
                // bound matters near the top: at 30 the difference is 26 and the height is 33.
                rt::setProp(kList, rt::prop::Height, std::max(33, rt::MOUSEY() - listTop));
                // Logged after the height is set, because the test waits for this entry and then
                // reads the height.
                log.add("Drop at " + std::to_string(rt::MOUSEY()));
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Browse");
    // The point lies in the text box, which spans 110 to 196. It comes back as MOUSEY 140, so it
    // is measured from the window and not from the box.
    ASSERT_TRUE(hl::drag(win, kSplitter, 0, win, kText, 150, 140));
    ASSERT_TRUE(hl::waitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(log.read()[0], "Drop at 140");
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::Height).num(), 136);
    rt::requestClose(t);
    rt::waitForAllThreads();
}

}  // namespace
