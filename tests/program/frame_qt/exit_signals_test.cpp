// The program ends on SIGTERM, SIGINT and SIGHUP as through its Exit item: quillery32 runs on the
// offscreen platform against a scratch data directory, is sent the signal, and must end with code
// 0 and the frame's position saved just as a run ended through File > Exit saves it.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/window_pos.h"
#include "program/frame/frame.h"
#include "program/frame/frame_controls.h"
#include "program/frame/startup.h"
#include "runtime/core/thread.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

extern "C" char** environ;

constexpr auto kDeadline = std::chrono::seconds(30);

// The frame's slot as the program left it in the settings below `dataHome`.
WindowPosition savedFramePosition(const std::string& dataHome) {
    rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    EXPECT_NE(InitProgram(), 0);
    WindowPosition at;
    EXPECT_EQ(WindowPos(3, 2, at), 1);
    return at;
}

// Where the frame opens: not maximised, at the place stored for it.
constexpr WindowPosition kOpensAt{17, 9, 420, 190};
// What a test writes over the stored place while the program runs: a program that ended without
// saving would leave it.
constexpr WindowPosition kWrittenMeanwhile{3, 4, 333, 166};

// A data directory whose settings exist, as after an earlier start.
std::string prepareDataHome(QTemporaryDir& dir) {
    rt::RuntimeLockGuard lock;
    const std::string home = dir.path().toStdString();
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    EXPECT_NE(InitProgram(), 0);
    std::int32_t atStoredPlace = 1;
    Konfig(7, 42, atStoredPlace);
    Konfig(9);
    WindowPosition at = kOpensAt;
    WindowPos(2, 2, at);
    WindowPos(4);
    return home;
}

// The program has loaded its settings and opened its frame once the frame's first look for a
// database has made the database list.
bool frameOpen(const std::string& dataHome) {
    return std::filesystem::exists(dataHome + "/quillery/CFG/IDX002.TPS");
}

// True when the process blocks all three signals: from then on a signal can no longer kill it.
bool blocksExitSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        const unsigned long long wanted =
            (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
        return (mask & wanted) == wanted;
    }
    return false;
}

pid_t startProgram(const std::string& dataHome) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("XDG_DATA_HOME=", 0) != 0 && var.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(var);
    }
    env.push_back("XDG_DATA_HOME=" + dataHome);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string program = std::string(QY_BUILD_DIR) + "/program/quillery32";
    const pid_t pid = ::fork();
    if (pid == 0) {
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    return pid;
}

// The exit status, or nothing when the program had not ended by the deadline (it is killed then).
std::optional<int> waitForEnd(pid_t pid) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return std::nullopt;
}

class ExitSignals : public qttest::QtTest {
  protected:
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
};

TEST_F(ExitSignals, EachEndsTheProgramAsTheExitItemDoes) {
    // What File > Exit leaves behind, on the same platform.
    QTemporaryDir byItem;
    const std::string itemHome = prepareDataHome(byItem);
    {
        qttest::JoinOnExit join;
        ASSERT_EQ(rt::start(Main), 1);
        const rt::WindowId frame = qttest::waitForWindow(1);
        ASSERT_NE(frame, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(1));
        QAction* exit = rt::qt::itemAction(frame, frame::kExit);
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        ASSERT_TRUE(qttest::waitFor([] { return !rt::threadRunning(1); }));
    }
    const WindowPosition expected = savedFramePosition(itemHome);
    ASSERT_NE(expected.width, kWrittenMeanwhile.width);

    const struct {
        int signal;
        const char* name;
        bool whileStarting;  // sent as soon as it can no longer kill the program
    } cases[] = {
        {SIGTERM, "SIGTERM", false},
        {SIGINT, "SIGINT", false},
        {SIGHUP, "SIGHUP", false},
        {SIGTERM, "SIGTERM", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.whileStarting ? " while starting" : " while running"));
        QTemporaryDir dir;
        const std::string home = prepareDataHome(dir);
        const pid_t pid = startProgram(home);
        ASSERT_GT(pid, 0);
        // A failed assertion must not leave the program running: it would hold the test's output.
        struct KillOnFailure {
            pid_t pid;
            ~KillOnFailure() {
                if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
        } killOnFailure{pid};
        ASSERT_TRUE(qttest::waitFor([&] { return blocksExitSignals(pid); }, kDeadline));
        if (!c.whileStarting) {
            ASSERT_TRUE(qttest::waitFor([&] { return frameOpen(home); }, kDeadline));
            rt::RuntimeLockGuard lock;
            WindowPosition meanwhile = kWrittenMeanwhile;
            ASSERT_EQ(WindowPos(2, 2, meanwhile), 1);
            ASSERT_EQ(WindowPos(4), 1);
        }
        // A second signal during the exit adds nothing.
        ::kill(pid, c.signal);
        ::kill(pid, c.signal);
        const std::optional<int> code = waitForEnd(pid);
        ASSERT_TRUE(code.has_value()) << "the program did not end";
        EXPECT_EQ(*code, 0);
        const WindowPosition saved = savedFramePosition(home);
        EXPECT_EQ(saved.left, expected.left);
        EXPECT_EQ(saved.top, expected.top);
        EXPECT_EQ(saved.width, expected.width);
        EXPECT_EQ(saved.height, expected.height);
    }
}

}  // namespace
