// The import's file lists on real directories written by each test: the breadth-first directory
// scan with its size total, the file listing by masks, the queue of input files, and the choice of
// a newsgroup's database.

#include "library/tables/import_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/tables/import_request.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "tests/library/tables/tables_support.h"

namespace {

// Drives the import's directory scan, file listing, file queue and newsgroup choice, largely as
// tables of cases over directories made on disk. The scan and the queueing write through member
// pointers, so the two small row types here serve as the caller's queue records. ImpPath, ImpMasks
// and ImpFileNames are shared globals: a test sets those its call depends on and reads
// ImpFileNames back afterwards. Files are created with forward-slash paths through makeDir and
// writeFile, while sys gives the backslash form that the library calls take.
struct DirRow {
    rt::Str<254> DIRNAME;
    std::uint8_t EXPANDED;
};
// QueueImportFiles is handed pointers to these two members, so the record layout is the caller's
// choice. SIZE has 32 bits, while the total the call returns is compared as 64 bits.
struct FileRow {
    rt::Str<100> NAME;
    std::uint32_t SIZE;
};

class ImportFiles : public tablestest::TablesTest {
  protected:
    // Seeds the queue with the top directory as its first record, already marked expanded, and
    // lets ScanDirTree append what lies below. One test passes the same total to three scans and
    // expects a fresh sum from each, so the scan must reset it and not add to it.
    std::vector<std::pair<std::string, int>> scan(const std::string& top, std::uint64_t& total) {
        ImpPath = top;
        rt::Queue<DirRow> q;
        q.buf.DIRNAME = top;
        q.buf.EXPANDED = 1;
        q.add();
        ScanDirTree(q, &DirRow::DIRNAME, &DirRow::EXPANDED, total);
        std::vector<std::pair<std::string, int>> out;
        // Queue records count from 1, so the loop includes records() itself. The flag travels with
        // the name to show that no directory was left unexpanded.
        for (std::size_t i = 1; i <= q.records(); ++i) out.emplace_back(q[i].DIRNAME.str(), q[i].EXPANDED);
        return out;
    }
};

TEST_F(ImportFiles, ScanDirTreeListsEveryDirectoryBreadthFirstAndSumsTheMatchingFiles) {
    makeDir("top/B");
    makeDir("top/a/c");
    makeDir("top/a/c/d");
    writeFile("top/one.msg", 10);
    writeFile("top/skip.txt", 1000);
    writeFile("top/a/two.MSG", 20);
    writeFile("top/a/c/three.old", 40);
    writeFile("top/B/four.old", 80);
    writeFile("top/a/c/d/five.msg", 160);
    // A link back up the tree is listed once, and the walk ends.
    std::filesystem::create_directory_symlink(os("top"), os("top/a/c/up"));
    const std::string top = sys("top");

    // The masks are in upper case while the files are named one.msg and two.MSG, so matching has
    // to ignore case. The 1000 bytes of skip.txt fit neither mask and would stand out in the
    // expected sum of 310.
    ImpMasks = "*.MSG;*.OLD";
    std::uint64_t total = 0;
    const auto dirs = scan(top, total);
    // Names found below the top come back in upper case, though a, c and d are lower case on disk.
    // Levels follow one another, sorted within a level: A and B, then A\C, then A\C\D. The link up
    // adds no row of its own.
    const std::vector<std::pair<std::string, int>> want = {
        {top, 1}, {top + "\\A", 1}, {top + "\\B", 1}, {top + "\\A\\C", 1}, {top + "\\A\\C\\D", 1},
    };
    EXPECT_EQ(dirs, want);
    EXPECT_EQ(total, 10u + 20 + 40 + 80 + 160);

    // A mask of one character is a mask: "*" matches every file.
    ImpMasks = "*";
    EXPECT_EQ(scan(top, total), want);
    EXPECT_EQ(total, 10u + 1000 + 20 + 40 + 80 + 160);

    // A top directory that ends in its separator gets no second one.
    ImpMasks = "*.OLD";
    const auto rooted = scan(top + "\\", total);
    ASSERT_EQ(rooted.size(), 5u);
    EXPECT_EQ(rooted[1].first, top + "\\A");
    // 40 from three.old plus 80 from four.old.
    EXPECT_EQ(total, 120u);
}

// ListDirFiles looks in ImpPath and joins the names it finds with semicolons, in byte order:
// capitals come before small letters, so ODD.NAME. precedes a.msg, and READ.ME precedes READ_ME
// because a dot sorts below an underscore.
TEST_F(ImportFiles, ListDirFilesOnATableOfMasks) {
    makeDir("mail/SUB.MSG");  // a directory is never an input file
    writeFile("mail/b.msg", 1);
    writeFile("mail/a.msg", 1);
    writeFile("mail/c.old", 1);
    writeFile("mail/READ_ME", 1);
    writeFile("mail/READ.ME", 1);
    writeFile("mail/NOTE.", 1);      // a dot at the very end still counts as no dot
    writeFile("mail/ODD.NAME.", 1);  // this one has a dot before the end
    struct Case {
        const char* name;
        std::string path;
        std::string masks;
        std::uint8_t mode;
        int result;
        std::string names;  // ImpFileNames afterwards
    };
    const std::string mail = sys("mail");
    // A mask given twice lists c.old twice, since duplicates are not removed. The last row returns
    // 1 with an empty list, so a result of 1 does not promise a name. The mask with a path matches
    // nothing although it leads back to the same directory.
    const Case cases[] = {
        {"TwoMasksSortedByName", mail, "*.MSG;*.OLD", 0, 1, "a.msg;b.msg;c.old"},
        {"AMaskTwiceListsEachFileTwice", mail, "*.OLD;*.OLD", 0, 1, "c.old;c.old"},
        {"StarDotTakesNamesWithoutADot", mail, "*.", 0, 1, "NOTE.;READ_ME"},
        {"OneName", mail, "a.msg", 0, 1, "a.msg"},
        {"NothingMatches", mail, "*.XYZ", 0, 0, "before"},
        {"AMaskOfOneCharacterIsAMask", mail, "*", 0, 1, "NOTE.;ODD.NAME.;READ.ME;READ_ME;a.msg;b.msg;c.old"},
        {"NoMasks", mail, "", 0, 0, "before"},
        {"AMaskNamingAPathMatchesNothing", mail, "..\\mail\\*.msg", 0, 0, "before"},
        {"PathOfTwoCharacters", "C:", "*.MSG", 0, 0, "before"},
        {"MissingDirectory", sys("gone"), "*.MSG", 0, 0, "before"},
        {"OtherModesTakeOnlyMarkedFiles", mail, "*.MSG", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImpPath = c.path;
        // Set afresh so that an untouched list, expected with a result of 0, can be told from an
        // emptied one.
        ImpFileNames = "before";
        EXPECT_EQ(ListDirFiles(c.mode, c.masks), c.result);
        EXPECT_EQ(ImpFileNames.str(), c.names);
    }
}

// A semicolon separates the names in ImpFileNames and a backslash separates the parts of a path,
// so a file name holding either cannot be carried in the list. The optional third argument
// receives the number of matching files left out.
TEST_F(ImportFiles, ListDirFilesLeavesOutNamesThatWouldSplitTheList) {
    makeDir("mail");
    writeFile("mail/a.msg", 1);
    writeFile("mail/semi;colon.msg", 1);
    writeFile("mail/back\\slash.msg", 1);
    ImpPath = sys("mail");
    // Starts at 9 so that the expected 2 must have been written by the call. The second call gives
    // 1, so the count does not run on from one call to the next.
    std::size_t leftOut = 9;
    EXPECT_EQ(ListDirFiles(0, "*.msg", &leftOut), 1);
    EXPECT_EQ(ImpFileNames.str(), "a.msg");
    EXPECT_EQ(leftOut, 2u);
    // Only names that cannot be listed: nothing found, and still told.
    ImpFileNames = "before";
    EXPECT_EQ(ListDirFiles(0, "semi*", &leftOut), 0);
    EXPECT_EQ(ImpFileNames.str(), "before");
    EXPECT_EQ(leftOut, 1u);
}

// The list is taken from its end: a.mbx;b.mbx gives b.mbx with 5, then a.mbx with 300, and returns
// 305. A name without a file is still queued, with size 0.
TEST_F(ImportFiles, QueueImportFilesQueuesTheNamesFromTheLastWithTheirSizes) {
    makeDir("mail");
    writeFile("mail/a.mbx", 300);
    writeFile("mail/b.mbx", 5);
    struct Case {
        const char* name;
        std::string directory;
        std::string names;
        std::vector<std::pair<std::string, std::uint32_t>> rows;
        std::uint64_t total;
    };
    const std::string mail = sys("mail");
    // After the semicolon in "b.mbx;" comes an empty last name, which is queued first with size 0.
    // A wholly empty list is different and queues no row.
    const Case cases[] = {
        {"LastNameFirst", mail, "a.mbx;b.mbx", {{"b.mbx", 5}, {"a.mbx", 300}}, 305},
        {"DirectoryEndingInItsSeparator", mail + "\\", "a.mbx", {{"a.mbx", 300}}, 300},
        {"MissingFileHasSizeZero", mail, "a.mbx;gone.mbx", {{"gone.mbx", 0}, {"a.mbx", 300}}, 300},
        {"ListEndingInASemicolonQueuesAnEmptyName", mail, "b.mbx;", {{"", 0}, {"b.mbx", 5}}, 5},
        {"AOneLetterNameIsQueued", mail, "a", {{"a", 0}}, 0},
        {"EmptyListQueuesNothing", mail, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImpFileNames = c.names;
        rt::Queue<FileRow> q;
        // This old record must be gone afterwards: the call has to empty the queue before filling
        // it, or an extra row would show up in the comparison.
        q.buf.NAME = "left over";
        q.add();
        EXPECT_EQ(QueueImportFiles(q, &FileRow::NAME, &FileRow::SIZE, c.directory), c.total);
        std::vector<std::pair<std::string, std::uint32_t>> rows;
        for (std::size_t i = 1; i <= q.records(); ++i) rows.emplace_back(q[i].NAME.str(), q[i].SIZE);
        EXPECT_EQ(rows, c.rows);
    }
}

// FindAddressPart offers the comma-separated entries to the callback in order and returns the
// first one accepted. When none is accepted it falls back to the first entry.
TEST_F(ImportFiles, FindAddressPartOnATableOfNewsgroupLists) {
    struct Case {
        const char* name;
        std::string text;
        // How many characters of the text count. With 6, comp.a,comp.b is read as comp.a and has
        // no comma left; a negative length is treated as empty text.
        int length;
        std::vector<std::string> known;
        std::string result;
        // The entries the callback was given, in order. It is empty where the text has no comma
        // after its first character, because the text is then returned without asking.
        std::vector<std::string> offered;
    };
    // Blanks are part of an entry: " comp.b" is not the known comp.b, so that search falls back to
    // comp.a. An empty entry can be accepted like another, which ends the search before comp.b.
    // The 120 letters x are cut to 100 before the callback sees them.
    const Case cases[] = {
        {"SecondKnown", "comp.a,comp.b", 13, {"comp.b"}, "comp.b", {"comp.a", "comp.b"}},
        {"FirstKnownEndsTheSearch", "comp.a,comp.b", 13, {"comp.a", "comp.b"}, "comp.a", {"comp.a"}},
        {"NoneKnownGivesTheFirst", "comp.a,comp.b,comp.c", 20, {}, "comp.a", {"comp.a", "comp.b", "comp.c"}},
        {"BlankAfterTheCommaStays", "comp.a, comp.b", 14, {"comp.b"}, "comp.a", {"comp.a", " comp.b"}},
        {"BlankNamedAsItIs", "comp.a, comp.b", 14, {" comp.b"}, " comp.b", {"comp.a", " comp.b"}},
        {"NoCommaIsTheWholeText", "comp.only", 9, {}, "comp.only", {}},
        {"LeadingCommaIsNoSeparator", ",comp.a", 7, {}, ",comp.a", {}},
        {"LengthCutsTheText", "comp.a,comp.b", 6, {}, "comp.a", {}},
        {"EmptyEntryIsOffered", "comp.a,,comp.b", 14, {""}, "", {"comp.a", ""}},
        {"NegativeLengthIsEmpty", "comp.a,comp.b", -3, {}, "", {}},
        {"LongEntriesAreCutTo100",
         std::string(120, 'x') + ",y",
         122,
         {},
         std::string(100, 'x'),
         {std::string(100, 'x'), "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> offered;
        const rt::Str<100> got = FindAddressPart(
            c.length,
            [&](std::string_view entry) {
                // Recorded before the lookup, so the accepted entry is in the list as well.
                offered.emplace_back(entry);
                for (const std::string& k : c.known)
                    if (k == entry) return true;
                return false;
            },
            c.text);
        EXPECT_EQ(got.str(), rt::CLIP(c.result));
        EXPECT_EQ(offered, c.offered);
    }
}

}  // namespace
