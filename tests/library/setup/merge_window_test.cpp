// The merge window driven headless: the Start rule, the kinds rule on choosing the target, the
// wait for the worker's group when it closes, and a whole merge through the window and MergeIt.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/library/tables/task_support.h"
#include "tests/support/tool_window.h"

namespace {

namespace hl = rt::headless;

// The `n`-th control (from 1) of `kind`.
int nthOfKind(rt::WindowId win, rt::ControlKind kind, int n) {
    for (int feq : rt::controls(win))
        if (rt::getProp(win, feq, rt::prop::Kind).num() == static_cast<long>(kind) && --n == 0) return feq;
    ADD_FAILURE() << "no such control";
    return -1;
}
int withText(rt::WindowId win, std::string_view text) {
    for (int feq : rt::controls(win))
        if (rt::getProp(win, feq, rt::prop::Text).text() == text) return feq;
    ADD_FAILURE() << "no control " << text;
    return -1;
}

class MergeWindowTest : public dblisttest::DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        addDatabase(31, "Source Forum", 31, 1);
        addDatabase(32, "Target Forum", 32, 1);
        addDatabase(33, "Mail Box", 33, 2);
        for (const char* d : {"data/F31", "data/F32", "data/F33"}) makeDir(d);
        frame_ = std::make_unique<tasktest::Frame>();
        ASSERT_EQ(frame_->thread(), 1);
        thread_ = rt::start(MergeMeny);
        win_ = hl::waitForWindow(thread_, " Merge databases");
        ASSERT_NE(win_, rt::WindowId{});
        idle();
    }
    void TearDown() override {
        if (rt::threadRunning(thread_)) rt::requestClose(thread_);
        hl::waitFor([] { return TmGetId("MergeMeny") == 0 && TmGetId("MergeIt") == 0; });
        frame_.reset();
        rt::waitForAllThreads();
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Sections, TABLE::Threads, TABLE::NewHR,
                 TABLE::TempID, TABLE::CCT, TABLE::SaveFile, TABLE::Codes, TABLE::MsgString);
        DatabaseListTest::TearDown();
    }
    void idle() { ASSERT_TRUE(hl::waitIdle(thread_)); }
    void choose(int side, const std::string& name) {
        ASSERT_TRUE(hl::type(win_, nthOfKind(win_, rt::ControlKind::Entry, side), name));
        idle();
    }
    std::string shown(int side) {
        return rt::CLIP(
            rt::getProp(win_, nthOfKind(win_, rt::ControlKind::Entry, side), rt::prop::Text).text());
    }
    // Start pressed: true when it beeped.
    bool startBeeps() {
        const std::size_t before = hl::beeps().size();
        EXPECT_TRUE(hl::press(win_, withText(win_, "S&tart")));
        hl::waitIdle(thread_);
        return hl::beeps().size() > before;
    }
    static std::size_t illegalBoxes() {
        std::size_t n = 0;
        for (const auto& b : hl::messageBoxes()) n += b.box.title == "Illegal selection!";
        return n;
    }

    std::unique_ptr<tasktest::Frame> frame_;
    int thread_ = 0;
    rt::WindowId win_{};
};

TEST_F(MergeWindowTest, StartGoesOnOnlyForTwoDatabasesOfOneKind) {
    EXPECT_TRUE(startBeeps());  // nothing chosen
    choose(2, "Target Forum");  // the target first: the kinds differ
    EXPECT_EQ(illegalBoxes(), 1u);
    EXPECT_EQ(shown(2), "");
    choose(1, "Source Forum");
    choose(2, "Source Forum");
    EXPECT_TRUE(startBeeps());  // the same database
    choose(2, "Mail Box");
    EXPECT_EQ(illegalBoxes(), 2u);
    EXPECT_TRUE(startBeeps());
    choose(2, "Target Forum");
    choose(1, "Mail Box");  // a source of another kind after the target: no box, but Start beeps
    EXPECT_EQ(illegalBoxes(), 2u);
    EXPECT_TRUE(startBeeps());
    // A worker of the import group running: Start beeps too.
    choose(1, "Source Forum");
    const int importer = testsupport::startToolWindow({.name = "ImportIt", .group = "ImportGroup"});
    ASSERT_TRUE(hl::waitIdle(importer));
    EXPECT_TRUE(startBeeps());
    rt::requestClose(importer);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("ImportIt") == 0; }));
    EXPECT_EQ(TmGetId("MergeIt"), 0);
}

TEST_F(MergeWindowTest, AWholeMergeEndsTheWindowAndTheFrameHearsOnce) {
    Mem.Dirnamn = "F31";
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText);
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = 1001;
    MsgNmbr.add();
    TXT = MsgTextBuffer{};
    TXT.MSGNUMBER = 1001;
    TXT.MsgText = "hello";
    MsgText.add();
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText);
    choose(1, "Source Forum");
    choose(2, "Target Forum");
    EXPECT_FALSE(startBeeps());
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("MergeMeny") == 0 && TmGetId("MergeIt") == 0; }));
    MergeParams p;
    StashMergeParams(3, sizeof p, &p);
    EXPECT_TRUE(p.ADDRESSTO.blank());  // a forum target has no address
    const std::vector<int> events = frame_->take();
    EXPECT_EQ(std::count(events.begin(), events.end(), EVENT::CloseDatabase), 1);
    EXPECT_EQ(NextTask(13), 0);  // the open-job count raised once, lowered once
    Mem.Dirnamn = "F32";
    OP_CLOSE(1, TABLE::MsgNmbr);
    EXPECT_EQ(MsgNmbr.records(), 1);
    OP_CLOSE(0, TABLE::MsgNmbr);
}

TEST_F(MergeWindowTest, ACloseWaitsForTheWorkersGroup) {
    // A worker that refuses the first request to close, as one in the middle of a tick.
    const int worker =
        testsupport::startToolWindow({.name = "MergeIt", .group = "ImportGroup", .refusals = 1});
    ASSERT_TRUE(hl::waitIdle(worker));
    rt::requestClose(thread_);
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("MergeMeny") == 0; }));
    EXPECT_EQ(TmGetId("MergeIt"), 0);  // gone before the window ended
    const std::vector<int> events = frame_->take();
    EXPECT_EQ(std::count(events.begin(), events.end(), EVENT::CloseDatabase), 1);
}

}  // namespace
