// The duplicate merging window driven headless: its texts by database type, and the Abort
// question of a scheduled run with what it tells the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "library/tables/events.h"
#include "library/tables/task_engine.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/person_windows.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/program/maintenance/person_support.h"

namespace {

using namespace persontest;
using namespace qy::maintenance;
namespace hl = rt::headless;

// Runs the Duplicates window on a thread of its own beside a plain frame window that records the
// events it receives. startFrame() comes before start(), because the frame has to be thread 1.
// Tests then press buttons or post events to the window's thread and wait for it to leave the
// thread registry. What a scheduled run tells the rest of the program is read from the recorded
// events, Mem.DoTask and NextTask. The event list is shared between threads and guarded by guard_.
class DuplicatesWindowTest : public PersonTest {
  protected:
    void startFrame() {
        ASSERT_EQ(rt::start([this] {
                      rt::Window win(rt::build::window("Quillery", {0, 0, 500, 300}).application());
                      win.open();
                      while (win.accept()) {
                          // CloseDown leaves the loop before the lock is taken and is not
                          // recorded.
                          if (rt::EVENT() == rt::event::CloseDown) break;
                          // Held only while recording, not during accept(), so frameGot can read
                          // the list while the frame waits for its next event.
                          std::lock_guard lock(guard_);
                          frameEvents_.push_back(rt::EVENT());
                      }
                  }),
                  1);
        hl::waitForWindow(1);
    }
    int frameGot(int event) {
        std::lock_guard lock(guard_);
        return static_cast<int>(std::count(frameEvents_.begin(), frameEvents_.end(), event));
    }
    rt::WindowId start() {
        thread_ = rt::start(Duplicates, 50'000);
        const rt::WindowId w = hl::waitForWindow(thread_);
        // The window exists before it has worked through its opening events; texts and properties
        // are read only once it is idle.
        hl::waitIdle(thread_);
        return w;
    }
    bool closed() {
        // Gives false if the window is still registered when the wait runs out.
        return hl::waitFor([] { return TmGetId("Duplicates") == 0; });
    }

    int thread_ = 0;
    std::mutex guard_;
    std::vector<int> frameEvents_;
};

TEST_F(DuplicatesWindowTest, TextsFollowTheDatabaseType) {
    open(2);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    startFrame();
    const rt::WindowId w = start();
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Duplicate Merging [Garden club]");
    EXPECT_EQ(rt::getProp(w, kDupGroup, rt::prop::Text).text(), "Merge Duplicate Mail Partners");
    EXPECT_EQ(rt::getProp(w, kDupExistingPrompt, rt::prop::Text).text(),
              "Existing Mail Partners in database:");
    EXPECT_EQ(rt::getProp(w, kDupExisting, rt::prop::Text).text(), "1");
    EXPECT_TRUE(rt::getProp(w, kDupAbort, rt::prop::Hide).on());
    rt::post(rt::event::CloseWindow, 0, thread_);
    EXPECT_TRUE(closed());
    EXPECT_EQ(NextTask(13), 0) << "the job it never raised stays";
}

// The run starts at once; before its first slice it stands in the address repair, a writing step.
TEST_F(DuplicatesWindowTest, AbortAnsweredNoGoesOnAndYesEndsTheScheduledStep) {
    open(1);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    startFrame();
    // Set before the window starts, since this is what makes it open as a scheduled run, as its
    // title shows.
    Mem.DoTask = 2;
    const rt::WindowId w = start();
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Scheduled Duplicate Merging [Garden club]");
    EXPECT_EQ(NextTask(13), 1);
    // The answer is laid ready before the button is pressed, because the message box comes up on
    // the window's thread.
    hl::answerMessageBox(rt::button::No);
    ASSERT_TRUE(hl::press(w, kDupAbort));
    ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
    EXPECT_EQ(hl::messageBoxes()[0].box.title, "Duplicate Person elimination interrupted");
    hl::waitIdle(thread_);
    // After No the window is still registered, so the run was not ended.
    EXPECT_NE(TmGetId("Duplicates"), 0);

    hl::answerMessageBox(rt::button::Yes);
    ASSERT_TRUE(hl::press(w, kDupAbort));
    EXPECT_TRUE(closed());
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::TaskCleanUpDone) == 1; }));
    // Aborting changes DoTask from 2 to 6; a run that finishes normally leaves it at 2, as the
    // next test checks.
    EXPECT_EQ(Mem.DoTask, 6);
    EXPECT_EQ(NextTask(13), 0);
}

// The step's timer ticks come at once here: the engine's slices are what is tested, not its pace.
TEST_F(DuplicatesWindowTest, AScheduledRunReportsItsStepAndPostsTheNextStepsEvent) {
    open(1);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    addPerson(502, "Smith", "A.", "ann@x.org");
    addMsg(701, 1, 1, "T", 502, "Smith", 501, "Smith", 80'001);
    startFrame();
    Mem.DoTask = 2;
    TaskBuffer task{};
    task.ID = 7;
    task.DESCRIPTION = "night";
    task.ACTIVE = 1;
    // Two steps are switched on, so Duplicates comes first and Count has to be the one that
    // follows.
    task.DODUPELIM = 1;
    task.DOCOUNT = 1;
    NextTask(15, task);
    CleanUp(2, 0, 0, 0, Mem.ForumNumber);
    ASSERT_EQ(CleanUp(3), TaskStep::Duplicates);
    start();
    // Posted all at once, before the window has closed; closed() then waits until the run has got
    // through them.
    for (int i = 0; i < 12; ++i) rt::post(rt::event::Timer, 0, thread_);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(hl::waitFor([&] { return frameGot(EVENT::TaskCount) == 1; }));
    // Count is still to be done, so the frame must not be told yet that the whole clean-up is
    // over.
    EXPECT_EQ(frameGot(EVENT::TaskCleanUpDone), 0);
    EXPECT_EQ(Mem.DoTask, 2);
    EXPECT_EQ(NextTask(13), 0);
    EXPECT_EQ(personIds(), (std::set<std::uint32_t>{502})) << "the one that sent survives";
    BatchBuffer step{};
    NextTask(18, step);
    EXPECT_EQ(+step.TYPE, TaskStep::Count);
}

}  // namespace
