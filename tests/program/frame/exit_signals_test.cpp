// A signal asks the frame to exit as its Exit item does, so while the word indexer runs it gets
// "Exit Not Allowed" like the item, and the next signal after that asks again. Run in a child
// process of its own, since the signals must be blocked before any thread of it exists.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "library/tables/globals.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "program/frame/startup.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/signal_watch.h"
#include "runtime/ui/ui.h"

namespace {

namespace hl = rt::headless;

std::size_t exitRefusals() {
    std::size_t n = 0;
    for (const auto& b : hl::messageBoxes())
        if (b.box.title == "Exit Not Allowed") ++n;
    return n;
}

// The number of the step that went wrong, 0 when all went as it should.
int refusedWhileIndexingThenEnds() {
    if (InitProgram() == 0) return 1;
    IndexingInProgress = 1;
    rt::start(Main);
    if (hl::waitForWindow(1) == rt::WindowId{} || !hl::waitIdle(1)) return 2;
    for (std::size_t refusal = 1; refusal <= 2; ++refusal) {
        ::kill(::getpid(), SIGTERM);
        if (!hl::waitFor([&] { return exitRefusals() == refusal; })) return 3;
        if (!hl::waitIdle(1) || !rt::threadRunning(1)) return 4;
    }
    IndexingInProgress = 0;
    ::kill(::getpid(), SIGINT);
    if (!hl::waitFor([] { return !rt::threadRunning(1); })) return 5;
    return exitRefusals() == 2 ? 0 : 6;
}

[[noreturn]] void inChild() {
    rt::blockExitSignals();
    rt::watchExitSignals(rt::event::Accepted, frame::kExit, 1);
    char tmpl[] = "/tmp/qy-signal-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const int code = refusedWhileIndexingThenEnds();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ::_exit(code);
}

TEST(ExitSignals, RefusedWhileIndexingLikeTheExitItemThenTheNextOneEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
