// build_neo run as the build runs it, on sources the tests write; the tables it writes are read
// back through the library's Neo file under password A.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/owner_passwords.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "tests/support/scratch_dir.h"

// Runs the build_neo tool as a child process on sources written into a scratch directory, then
// checks its exit code, its stderr and the table it leaves. build() writes the source and calls
// run(), which spawns the tool and waits for it; readBack() opens the result through the global
// Neo table and collects its rows. That table is shared by all tests, so it has to be closed again
// before the scratch directory goes.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, without an error.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolRun {
    // Stays -1 when the tool could not be started, and is -1 too when a signal ended it, so
    // neither can pass for an exit code of the tool.
    int exitCode = -1;
    std::string errors;  // what it wrote to stderr
};

class BuildNeo : public ::testing::Test {
  protected:
    // An assertion or a read that ends early may leave the table open. TearDown runs before the
    // fixture's members are destroyed, so the file is closed while its directory still exists.
    void TearDown() override {
        if (Neo.isOpen()) Neo.close();
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    ToolRun run(std::vector<std::string> args) const {
        args.insert(args.begin(), QY_BUILD_NEO);
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must not change or grow from here
        // until the child has been spawned.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errors = path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Stderr goes to a file rather than a pipe, so the tool cannot block on a full pipe while
        // waitpid waits for it.
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ToolRun r;
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(child, &status, 0);
            r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        r.errors = bytesOf(errors);
        fs::remove(errors);
        return r;
    }

    // Writes `source` as neo.txt and runs the tool on it into IDX043.TPS.
    ToolRun build(const std::string& source) const {
        // The temporary stream closes at the end of this statement, so the source is completely
        // written before the tool starts. Binary mode keeps line ends such as \r\n exactly as the
        // test gives them.
        std::ofstream(path("neo.txt"), std::ios::binary | std::ios::trunc) << source;
        return run({path("neo.txt"), path("IDX043.TPS")});
    }

    // The table's texts in key order, opened under `password`; the error code of a failed open.
    int readBack(std::string_view password, std::vector<std::pair<std::uint32_t, std::string>>& texts) {
        texts.clear();
        Neo.setName(path("IDX043.TPS"));
        Neo.setOwner(password);
        Neo.open(rt::access::kReadOnlyDenyNone);
        // A wrong password shows here, at the open, and texts is then empty because it was cleared
        // first.
        if (const int rc = rt::errorCode(); rc != 0) return rc;
        Neo.set(NeoBuffer::IDKey);
        for (Neo.next(); rt::errorCode() == 0; Neo.next()) texts.emplace_back(NEO.ID, NEO.NEOGROUP.str());
        // Running past the last row sets kNotAvailable, the normal end of the loop, and becomes 0.
        // Another code means that reading broke off and is passed on.
        const int rc = rt::errorCode() == rt::err::kNotAvailable ? 0 : rt::errorCode();
        Neo.close();
        return rc;
    }

    testsupport::ScratchDir scratch_{"neo"};
    // Must stay below scratch_: members are initialised in order of declaration, and this copies
    // the path scratch_ has just made.
    std::string dir_ = scratch_.path();
};

const std::string kPasswordA(OwnerPasswordOf(OwnerPassword::A));

TEST_F(BuildNeo, WritesEveryTextInCodePage1252UnderPasswordA) {
    ASSERT_EQ(TableCatalogue(43)->password, OwnerPassword::A);
    // The field's limit counts characters, not bytes of the source: 100 times é is 200 bytes of
    // UTF-8 but fills the field exactly, as 100 bytes of 0xE9.
    std::string fullField(100, 'x'), fullInUtf8;
    for (int i = 0; i < 100; ++i) fullInUtf8 += "\xC3\xA9";  // 100 characters, 200 bytes of UTF-8
    // One source gathers the forms the tool must accept: a byte order mark, a comment, an empty
    // line, both kinds of line end, numbers out of order, the largest 32-bit number and a last
    // line without an end.
    const ToolRun r = build(
        "\xEF\xBB\xBF# texts of the test\n"
        "\n"
        "27\tThe settings could not be loaded.\r\n"
        "3\tCaf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC 5\n"
        "28\t" +
        fullField + "\n5\t" + fullInUtf8 + "\n4294967295\tlast, without a line end");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_FALSE(fs::exists(path("IDX043.TPS.part")));

    std::vector<std::pair<std::uint32_t, std::string>> texts;
    ASSERT_EQ(readBack(kPasswordA, texts), 0) << Neo.fileErrorText();
    // Rows come back by number, not in source order: 27, 3, 28, 5 is read as 3, 5, 27, 28.
    // Characters are single bytes of the code page, the dash 0x96 and the euro sign 0x80.
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {3, "Caf\xE9 \x96 \x93quoted\x94 \x80 5"}, {5, std::string(100, '\xE9')},
        {27, "The settings could not be loaded."}, {28, fullField},
        {4294967295u, "last, without a line end"},
    };
    EXPECT_EQ(texts, expected);

    // The text must not be readable in the raw file, which shows that the password protects the
    // contents and not just the open.
    EXPECT_EQ(bytesOf(path("IDX043.TPS")).find("settings could not"), std::string::npos);
    EXPECT_EQ(readBack("", texts), rt::err::kDriverError);
    EXPECT_EQ(readBack(OwnerPasswordOf(OwnerPassword::B), texts), rt::err::kDriverError);
}

TEST_F(BuildNeo, BadSourcesFailWithTheirLineAndLeaveTheTableAsItWas) {
    // A good table comes first, so that each failing run has something it could damage.
    ASSERT_EQ(build("1\tthe table before\n").exitCode, 0);
    const std::string before = bytesOf(path("IDX043.TPS"));
    struct Case {
        const char* name;
        std::string source;
        std::string error;
    };
    const Case cases[] = {
        {"text longer than the field", "27\tshort\n28\t" + std::string(101, 'x') + "\n",
         ":2: text 28 has 101 characters, more than the 100 of the field"},
        {"letters in the number", "2x\ttext\n", ":1: bad number \"2x\""},
        {"negative number", "# c\n-1\ttext\n", ":2: bad number \"-1\""},
        {"number zero", "0\ttext\n", ":1: bad number \"0\""},
        {"number beyond a ULONG", "4294967296\ttext\n", ":1: bad number \"4294967296\""},
        {"no number", "\ttext\n", ":1: bad number \"\""},
        {"number twice", "27\tone\n# between\n27\ttwo\n", ":3: number 27 again, first on line 1"},
        {"no tab", "27 text\n", ":1: expected the text's number, a tab and the text"},
        {"character outside the code page", "27\t\xE4\xB8\xAD\n",
         ":1: text 27 is not UTF-8 or has characters"},
        {"malformed UTF-8", "27\tab\xFF\n", ":1: text 27 is not UTF-8"},
        {"empty text", "27\t  \n", ":1: text 27 is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = build(c.source);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.errors.find(path("neo.txt") + c.error), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find("not written"), std::string::npos) << r.errors;
        // Some sources hold a good line before the bad one, such as 27 with "short". Equal bytes
        // prove that not even that row was written.
        EXPECT_EQ(bytesOf(path("IDX043.TPS")), before);
        EXPECT_FALSE(fs::exists(path("IDX043.TPS.part")));
    }
    // Every bad line is reported, not only the first.
    const ToolRun r = build("x\ta\n1\tgood\ny\tb\n");
    EXPECT_NE(r.errors.find(":1: bad number"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(":3: bad number"), std::string::npos) << r.errors;

    std::vector<std::pair<std::uint32_t, std::string>> texts;
    ASSERT_EQ(readBack(kPasswordA, texts), 0) << Neo.fileErrorText();
    EXPECT_EQ(texts, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "the table before"}}));
}

TEST_F(BuildNeo, RefusesWhatItCannotReadOrWrite) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    };
    // This source is valid, so the case with the missing output directory can fail only on its
    // output.
    std::ofstream(path("neo.txt")) << "1\ttext\n";
    // Exit code 2 is for a wrong call, 1 for files that cannot be read or created.
    const Case cases[] = {
        {"no arguments", {}, 2, "usage:"},
        {"missing source", {path("none.txt"), path("IDX043.TPS")}, 1, "cannot read " + path("none.txt")},
        {"missing output directory", {path("neo.txt"), path("no/IDX043.TPS")}, 1, "creating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << r.errors;
    }
}

}  // namespace
