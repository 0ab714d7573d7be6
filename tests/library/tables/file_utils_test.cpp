// File sizes, directory tests and creation, file removal and the free-space check, on real files
// in a scratch directory.

#include "library/tables/file_utils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "runtime/core/picture.h"
#include "runtime/file/file.h"
#include "runtime/headless/headless.h"
#include "runtime/sys/path.h"
#include "runtime/ui/dialogs.h"
#include "tests/library/tables/halting.h"
#include "tests/library/tables/tables_support.h"

namespace {

namespace hl = rt::headless;
using tablestest::TablesTest;

// Checks name matching on plain strings, then runs the file functions on real files in a scratch
// directory. The tested functions mostly get paths from sys(), while os(), exists() and the
// standard library look at the result from outside. Mem.DoTask influences whether a message box
// appears; the loops that count boxes reset the headless backend for each row. Some tables depend
// on row order, since a row works on what earlier rows created or removed. The case that halts
// runs in a child process.
TEST(NameMatches, PatternsMatchAsTheDirectorySearchDoes) {
    struct Case {
        const char* name;
        const char* file;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"ExtensionWithoutCase", "IDX001.TPS", "*.tps", true},
        {"OtherExtension", "IDX022.DAT", "*.TPS", false},
        {"LongerExtension", "IDX001.TPS.BAK", "*.TPS", false},
        {"QuestionMarksAreOneCharacterEach", "IDX001.TPS", "IDX0??.TPS", true},
        {"QuestionMarkIsNotZeroCharacters", "IDX01.TPS", "IDX0??.TPS", false},
        {"StarDotMatchesANameWithoutADot", "README", "*.", true},
        {"StarDotMissesANameWithADot", "Read.me", "*.", false},
        {"StarDotStarMatchesEverything", "README", "*.*", true},
        {"StarDotStarWithADot", "a.b.c", "*.*", true},
        {"StarsInTheMiddle", "inbox.mbx", "*b*.m?x", true},
        {"ExactNameWithoutCase", "TestDB.Txt", "TESTDB.TXT", true},
        {"AccentedLettersFoldInCodePage1252", "M\xFCll.txt", "M\xDCLL.*", true},
        {"StarMatchesNothingToo", "a", "a*", true},
        {"PrefixIsNotEnough", "abc", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameMatches(c.file, c.pattern), c.matches);
    }
}

class FileUtils : public TablesTest {};

// The sizes of the matches are added: 100 + 250 = 350 for *.TPS, and 7 more for *.*. No match, a
// missing directory and a directory's own name give 0, the same as empty files would.
TEST_F(FileUtils, GetFSizeAddsTheFilesThePatternFinds) {
    writeFile("IDX001.TPS", 100);
    writeFile("idx003.tps", 250);
    writeFile("IDX022.DAT", 7);
    makeDir("F1.TPS");  // a directory is no file, whatever its name
    struct Case {
        const char* name;
        std::string path;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"Pattern", sys("*.TPS"), 350},
        {"All", sys("*.*"), 357},
        {"OneFileWithoutCase", sys("IDX003.TPS"), 250},
        {"DirectoryComponentWithoutCase", dir_ + "\\.\\IDX022.dat", 7},
        {"NoMatch", sys("*.MBX"), 0},
        {"MissingDirectory", sys("NONE\\*.TPS"), 0},
        {"ADirectoryByName", sys("F1.TPS"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFSize(c.path), c.size);
    }
}

TEST_F(FileUtils, GetFSizeCountsBeyondFourGibibytes) {
    // A sparse file: its size is what counts, not the blocks it takes.
    const int fd = ::open(os("BIG.MBX").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // This is 5368709123, more than 32 bits hold; cut to 32 bits it would be 1073741827. The
    // 64-bit 5 is needed because the shift would overflow an int.
    const std::uint64_t size = (std::uint64_t{5} << 30) + 3;
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
    writeFile("SMALL.MBX", 10);
    EXPECT_EQ(GetFSize(sys("*.MBX")), size + 10);
}

// Mode 1 only tests the directory, mode 3 also creates a missing one. The result tells whether it
// was there before the call, so a directory just created still gives 0.
TEST_F(FileUtils, ExistPathTestsAndCreatesDirectories) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::uint8_t quiet;
        std::uint8_t doTask;
        std::string path;
        std::uint8_t result;
        bool existsAfter;
        bool box;
    };
    makeDir("DATA");
    // Keep the order: CreatedQuietly makes F3, which CreatedOnceThenFound then finds, giving 1 and
    // no box. F1 appears with mode 1 only and so stays missing. A relative path gives 0 without a
    // box even when quiet is off.
    const Case cases[] = {
        {"ExistingDirectory", 1, 0, 0, sys("DATA"), 1, true, false},
        {"ExistingWithoutCase", 1, 0, 0, sys("data"), 1, true, false},
        {"MissingIsReported", 1, 0, 0, sys("F1"), 0, false, true},
        {"MissingQuietly", 1, 1, 0, sys("F1"), 0, false, false},
        {"MissingInAScheduledRun", 1, 0, 2, sys("F1"), 0, false, false},
        {"RelativePathIsNotTested", 1, 0, 0, "DATA", 0, false, false},
        {"RelativePathIsNotCreated", 3, 1, 0, "F2", 0, false, false},
        {"CreatedQuietly", 3, 1, 0, sys("F3"), 0, true, false},
        {"CreatedAfterTheBox", 3, 0, 0, sys("F4"), 0, true, true},
        {"CreatedOnceThenFound", 3, 0, 0, sys("F3"), 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        Mem.DoTask = c.doTask;
        EXPECT_EQ(ExistPath(c.mode, 0, c.quiet, c.path, "Check your set-up."), c.result);
        // A relative path would have been tested or made in the current directory.
        const std::string where = rt::sys::isAbsolute(c.path) ? rt::sys::osPath(c.path) : c.path;
        EXPECT_EQ(std::filesystem::is_directory(where), c.existsAfter);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(shown[0].box.title, " Path Not Found");
            EXPECT_EQ(shown[0].box.text,
                      "The specified path " + c.path + " does not exist.\r\nCheck your set-up.");
            EXPECT_EQ(hl::beeps().size(), 1u);
        }
    }
}

TEST_F(FileUtils, ExistPathOfATableTestsTheDirectoryOfItsFile) {
    Mem.FileDir = sys();
    Mem.Dirnamn = "F7";
    // Modes 2 and 4 test and create the directory named by Mem.FileDir and Mem.Dirnamn, so the
    // path stays empty. The three calls find it missing, create it but still give 0, then find it.
    EXPECT_EQ(ExistPath(2, 3, 1, {}), 0);
    EXPECT_FALSE(exists("F7"));
    EXPECT_EQ(ExistPath(4, 3, 1, {}), 0);
    EXPECT_TRUE(std::filesystem::is_directory(os("F7")));
    EXPECT_EQ(ExistPath(2, 3, 1, {}), 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FileUtils, ExistPathHaltsWhenADirectoryCannotBeCreated) {
    const std::string path = sys("NONE\\F1");  // one level only: its parent is missing too
    // Halting would end the test program, so the call runs in a forked child. Had ExistPath
    // returned, the child would exit with 99 (kReturned), not 1.
    const auto end = tablestest::RunInChild([&] { ExistPath(3, 0, 1, path); });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    // The box appears although quiet is 1: that flag silences the missing-path message, not a
    // failed creation.
    ASSERT_EQ(end.boxes.size(), 1u);
    EXPECT_EQ(end.boxes[0].title, " Directory Creation Error");
    EXPECT_EQ(end.boxes[0].text,
              "The specified directory " + path + " could not be created.\r\nQuillery will be halted.");
    EXPECT_EQ(end.stderrText, "quillery: Probable access rights violation\n");
    EXPECT_FALSE(exists("NONE"));
}

TEST_F(FileUtils, RemovingFiles) {
    writeFile("IDX001.TPS", 1);
    writeFile("IDX003.TPS", 1);
    writeFile("IDX022.DAT", 1);
    struct Case {
        const char* name;
        std::uint8_t operation;
        std::string directory;
        std::string file;
        std::uint8_t result;
        const char* gone;
        const char* kept;
    };
    // Operation 3 gives 1 when the file is gone afterwards, even if it was not there before.
    // Operation 5 only tests, and accepts a pattern. With an empty directory the file argument
    // carries the whole path. Order counts: the second row removes IDX001.TPS, which the sixth
    // expects to be missing.
    const Case cases[] = {
        {"NoSuchFileIsRemovedAlready", 3, "", sys("IDX009.TPS"), 1, nullptr, "IDX001.TPS"},
        {"OneFileByItsName", 3, "", sys("idx001.tps"), 1, "IDX001.TPS", "IDX003.TPS"},
        {"OneFileInADirectory", 3, sys(), "IDX003.TPS", 1, "IDX003.TPS", "IDX022.DAT"},
        {"ExistsTestFindsAFile", 5, "", sys("IDX022.DAT"), 1, nullptr, "IDX022.DAT"},
        {"ExistsTestWithAPattern", 5, sys(), "*.DAT", 1, nullptr, "IDX022.DAT"},
        {"ExistsTestFindsNothing", 5, "", sys("IDX001.TPS"), 0, nullptr, "IDX022.DAT"},
        {"OtherOperationsDoNothing", 2, "", sys("IDX022.DAT"), 0, nullptr, "IDX022.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DOSFunc(c.operation, c.directory, c.file), c.result);
        if (c.gone) {
            EXPECT_FALSE(exists(c.gone));
        }
        if (c.kept) {
            EXPECT_TRUE(exists(c.kept));
        }
    }
    EXPECT_TRUE(boxes().empty());
}

#pragma pack(push, 1)
// A one-field record that lets the next test hold a real table file open. Its record length comes
// from sizeof, so the struct is packed to have no padding.
struct Small {
    std::uint32_t ID;
};
#pragma pack(pop)
thread_local Small t_small;

const rt::RecordDef& smallDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("SML", sizeof(Small));
        QY_FIELD(d, Small, ID, rt::FieldType::ULong);
        d.addKey("IdKey", {"ID"});
        return d;
    }();
    return def;
}

TEST_F(FileUtils, AFileThisProcessHasOpenIsNotRemoved) {
    rt::File open(smallDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_small); });
    open.setName(sys("IDX005.TPS"));
    open.create();
    open.open();
    ASSERT_EQ(rt::errorCode(), 0);
    writeFile("IDX006.TPS", 1);
    writeFile("IDX007.DAT", 1);

    struct Case {
        const char* name;
        std::uint8_t doTask;
        std::uint8_t operation;
        std::string file;
        std::vector<std::string> texts;
    };
    const std::string openText = "The file " + sys("IDX005.TPS") + " is open and cannot be removed";
    // An open file blocks only its own removal: the pattern rows still delete IDX006.TPS, but
    // return 0. Operation 4 shows one box for the file and a second for the directory. With DoTask
    // 2 or 6 there is no box, and the result alone tells of the failure.
    const Case cases[] = {
        {"OneFile", 0, 3, sys("IDX005.TPS"), {openText}},
        {"OneFileUnattended", 2, 3, sys("IDX005.TPS"), {}},
        {"ByPattern",
         0,
         4,
         "*.TPS",
         {openText, "One or more files have not been \r\nremoved in subdirectory " + sys()}},
        {"ByPatternUnattended", 6, 4, "*.TPS", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        Mem.DoTask = c.doTask;
        writeFile("IDX006.TPS", 1);
        EXPECT_EQ(DOSFunc(c.operation, sys(), c.file), 0);
        EXPECT_TRUE(exists("IDX005.TPS"));
        if (c.operation == 4) {
            EXPECT_FALSE(exists("IDX006.TPS"));  // the others go
        }
        EXPECT_TRUE(exists("IDX007.DAT"));
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), c.texts.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].box.title, "File Deletion Error!");
            EXPECT_EQ(shown[i].box.text, c.texts[i]);
        }
    }
    open.close();
    // The last row left 6 here. The same pattern now gives 1, which shows that the open file was
    // the obstacle.
    Mem.DoTask = 0;
    EXPECT_EQ(DOSFunc(4, sys(), "*.TPS"), 1);
    EXPECT_FALSE(exists("IDX005.TPS"));
}

TEST_F(FileUtils, DiskSpaceOfAbsolutePathsOnly) {
    std::uint64_t freeBytes = 1, total = 1;
    EXPECT_EQ(DiskSpace(sys("NOT\\YET\\THERE"), freeBytes, total), 1);  // the disk it would be on
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeBytes, total);
    // The first call left total above zero, so the zero found in it below shows that a refused
    // path clears the outputs.
    EXPECT_EQ(DiskSpace("relative\\path", freeBytes, total), 0);
    EXPECT_EQ(freeBytes, 0u);
    EXPECT_EQ(total, 0u);

    const std::string mount = MountPointOf(sys("NOT\\THERE"));
    ASSERT_FALSE(mount.empty());
    EXPECT_EQ(mount.front(), '/');
    // Searching at position 0 only makes this a starts-with test. The path is made canonical
    // because a symbolic link could hide the prefix.
    EXPECT_EQ(std::filesystem::canonical(dir_).string().rfind(mount, 0), 0u) << mount;
}

// CheckSpace gives 0 when the job may go on and the free bytes when it should stop.
TEST_F(FileUtils, CheckSpaceAsksOnlyWhenShortAndNotInAScheduledRun) {
    constexpr std::uint64_t kMore = std::numeric_limits<std::uint64_t>::max();  // more than any disk has
    std::uint64_t freeBytes = 0, total = 0;
    ASSERT_EQ(DiskSpace(sys(), freeBytes, total), 1);
    struct Case {
        const char* name;
        std::uint64_t needed;
        std::uint8_t doTask;
        std::optional<int> answer;
        bool box;
        bool returnsFree;
    };
    // Without a prepared answer the box takes its default, Cancel, and the free bytes come back.
    // DoTask 2 stops without asking. DoTask 6 still asks here, although it silences the file
    // deletion boxes.
    const Case cases[] = {
        {"EnoughSpace", 1, 0, std::nullopt, false, false},
        {"NothingNeeded", 0, 2, std::nullopt, false, false},
        {"ShortCancelIsTheDefault", kMore, 0, std::nullopt, true, true},
        {"ShortUserGoesOn", kMore, 0, rt::button::Ok, true, false},
        {"ShortInAScheduledRun", kMore, 2, std::nullopt, false, true},
        {"ShortInACancelledRunStillAsks", kMore, 6, rt::button::Cancel, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        Mem.DoTask = c.doTask;
        if (c.answer) hl::answerMessageBox(*c.answer);
        const std::uint64_t result = CheckSpace(c.needed, sys());
        if (c.returnsFree) {
            // Free space moves while the tests run; the result is what the disk had then.
            EXPECT_GT(result, 0u);
        } else {
            EXPECT_EQ(result, 0u);
        }
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
        if (!c.box) continue;
        const auto& box = shown[0].box;
        EXPECT_EQ(box.title, "Warning");
        EXPECT_EQ(box.buttons, rt::button::Ok | rt::button::Cancel);
        EXPECT_EQ(box.defaultButton, rt::button::Cancel);
        const std::string head = "You have only ";
        const std::string tail =
            " bytes free on disk " + MountPointOf(sys()) +
            " This may be too little for this process. Running out of diskspace may corrupt "
            "the currently accessed data file(s).Press OK if you want to continue and Cancel "
            "if you want to abort this process!";
        // The amount fills 13 characters, so the text can be cut at fixed places. Checking the
        // length first keeps those cuts in range.
        ASSERT_EQ(box.text.size(), head.size() + 13 + tail.size()) << box.text;
        EXPECT_EQ(box.text.substr(0, head.size()), head);
        EXPECT_EQ(box.text.substr(head.size() + 13), tail);
        // Only a stopped job returns the amount the box showed; after OK the result is 0, with
        // nothing to compare.
        if (c.returnsFree) {
            EXPECT_EQ(box.text.substr(head.size(), 13), rt::FORMAT(result, "@N13"));
        }
        EXPECT_EQ(hl::beeps().size(), 1u);
    }
    Mem.DoTask = 0;
    EXPECT_EQ(CheckSpace(kMore, "relative"), 0u);  // no free space to tell: the job goes on
}

}  // namespace
