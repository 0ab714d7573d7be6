#pragma once
// What the table tests share: a scratch directory per test, and the library's globals and the
// headless records cleared before and after.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/library.h"
#include "library/tables/globals.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "tests/support/scratch_dir.h"

namespace tablestest {

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetLibraryGlobals();
        rt::headless::reset();
        rt::clearError();
    }
    void TearDown() override {
        rt::waitForAllThreads();
        ResetLibraryGlobals();
        rt::headless::reset();
    }

    // A path below the scratch directory, written as the system writes paths.
    std::string sys(const std::string& rel = {}) const {
        std::string p = dir_;
        if (!rel.empty()) p += "\\" + rel;
        return p;
    }
    std::string os(const std::string& rel = {}) const { return rel.empty() ? dir_ : dir_ + "/" + rel; }

    void writeFile(const std::string& rel, std::size_t bytes) const {
        std::ofstream(os(rel), std::ios::binary) << std::string(bytes, 'x');
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(os(rel)); }
    void makeDir(const std::string& rel) const { std::filesystem::create_directories(os(rel)); }

    static std::vector<rt::headless::ShownMessageBox> boxes() { return rt::headless::messageBoxes(); }

    testsupport::ScratchDir scratch_{"tables"};
    std::string dir_ = scratch_.path();
};

}  // namespace tablestest
