// The main of the test programs: a test runs on the process's main thread (number 0) holding the
// runtime lock, as a procedure does between two of its waits, so that what needs the lock can be
// called straight from a test. The waits a test makes (WaitPoint, waitForAllThreads, rt::sleep,
// the headless waits) give the lock up, and rt::start hands it to the thread it starts.

#include <gtest/gtest.h>

#include "runtime/core/thread.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    rt::RuntimeLockGuard lock;
    return RUN_ALL_TESTS();
}
