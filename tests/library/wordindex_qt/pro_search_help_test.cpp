// The professional search's windows name a help topic that has its page.

#include <filesystem>
#include <string>

#include "runtime/qt/qt.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

TEST(ProSearchHelp, EveryTopicOfTheWindowsHasItsPage) {
    // The search window and the word finder share their topic.
    for (const char* topic : {"~Professional_Search"}) {
        const std::string page = rt::qt::helpPage(topic);
        EXPECT_EQ(std::filesystem::path(page).stem(), std::string(topic + 1)) << topic;
    }
}

}  // namespace
