#include "runtime/sys/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

TEST(Path, BackslashesBecomeSlashesAndCaseIsResolved) {
    const testsupport::ScratchDir scratch("path");
    const std::string root = scratch.path();
    ::mkdir((root + "/Data").c_str(), 0700);
    ::mkdir((root + "/Data/F12").c_str(), 0700);
    std::ofstream(root + "/Data/F12/IDX003.TPS") << "x";
    std::ofstream(root + "/Data/F12/idx004.tps") << "x";

    struct Case {
        const char* name;
        std::string given;
        std::string expected;
    };
    const Case cases[] = {
        {"exact", root + "/Data/F12/IDX003.TPS", root + "/Data/F12/IDX003.TPS"},
        {"backslashes", root + "\\Data\\F12\\IDX003.TPS", root + "/Data/F12/IDX003.TPS"},
        {"other case in every component", root + "\\DATA\\f12\\idx003.tps", root + "/Data/F12/IDX003.TPS"},
        {"lower-case file found by upper-case name", root + "/data/F12/IDX004.TPS",
         root + "/Data/F12/idx004.tps"},
        {"missing file keeps its written name", root + "\\data\\F12\\IDX005.TPS",
         root + "/Data/F12/IDX005.TPS"},
        {"missing directory keeps the rest", root + "/data/New/IDX001.TPS", root + "/Data/New/IDX001.TPS"},
        {"doubled separators and trailing blanks", root + "\\\\Data\\F12\\IDX003.TPS   ",
         root + "/Data/F12/IDX003.TPS"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::sys::osPath(c.given), c.expected) << c.name;

    EXPECT_TRUE(rt::sys::isAbsolute("/home/x"));
    EXPECT_TRUE(rt::sys::isAbsolute("\\data"));
    EXPECT_FALSE(rt::sys::isAbsolute("data\\F1"));
    EXPECT_FALSE(rt::sys::isAbsolute(""));
    std::system(("rm -rf " + root).c_str());
}

TEST(Path, Cp1252NamesReachTheSystemAsUtf8) {
    EXPECT_EQ(rt::sys::osPath("/tmp/no-such-dir-qy/Caf\xE9.txt"), "/tmp/no-such-dir-qy/Caf\xC3\xA9.txt");
}

}  // namespace
