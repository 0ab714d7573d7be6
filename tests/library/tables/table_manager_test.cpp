// The table manager on real tables in a scratch installation: reference counts, the modes, file
// names for every directory kind, the word-index directory, the mending open loop and its halts
// (in child processes), changed layouts, the probe, and the import source tables.

#include "library/tables/table_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/owner_passwords.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/file/fields.h"
#include "runtime/file/file.h"
#include "runtime/headless/headless.h"
#include "tests/library/tables/halting.h"
#include "tests/library/tables/tables_support.h"

namespace {

namespace hl = rt::headless;
using tablestest::ChildEnd;
using tablestest::RunInChild;

// A record layout no table has, for files that a changed definition left behind.
#pragma pack(push, 1)
struct Alien {
    // The fields are packed with no padding because the record definition below takes
    // sizeof(Alien) as the record length and registers both fields by their place in this struct.
    // A field added here has to be registered there too.
    std::uint32_t A;
    rt::Str<6> B;
};
#pragma pack(pop)
// One buffer serves all the files opened with this layout. They reach it through callbacks without
// captures, which works because a thread_local at namespace scope needs no capture. Two such files
// on one thread therefore overwrite each other's current record.
thread_local Alien t_alien;

// The definition is built once, on the first call, and handed out by reference, so it outlives the
// files that use it. Its key lies on A, which writeAlien numbers from 1 upwards, so the key values
// of one file are distinct.
const rt::RecordDef& alienDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("ALN", sizeof(Alien));
        QY_FIELD(d, Alien, A, rt::FieldType::ULong);
        QY_FIELD(d, Alien, B, rt::FieldType::String);
        d.addKey("AKey", {"A"});
        return d;
    }();
    return def;
}

// The table files, their counts and the directory globals belong to the process and not to the
// fixture object. SetUp therefore sets the globals again for each test, and TearDown closes
// whatever a test left open.
class TableManager : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        Mem.Net = sys();
        Mem.FileDir = sys("DATA");
        Mem.TempDir = sys("TEMP");
        Mem.Dirnamn = "F3";
        // The word-index directory starts out equal to the data directory, which keeps the manager
        // from making a separate one. Tests that want them apart change MasIdxPath themselves.
        MasIdxPath = sys("DATA");
        makeDir("CFG");
        makeDir("TEMP");
        // Tables named through Mem.Dirnamn live in this subdirectory. It has to exist beforehand,
        // since an open that finds no such path halts the process, as the F9 case further down
        // shows.
        makeDir("DATA/F3");
    }
    // Tables are closed before the base class tears down, while the scratch directories are still
    // there. Mode 4 drops a table to zero in one call, whatever count a failed test left behind.
    void TearDown() override {
        for (int n = 1; n <= 43; ++n) {
            // The catalogue has gaps, 15 and 37 among them, and OP_CLOSE halts the whole process
            // on a number it does not know. The lookup skips these.
            if (TableCatalogue(n)) OP_CLOSE(4, n);
        }
        TablesTest::TearDown();
    }

    // The entry is dereferenced without a check, so `n` has to be a number the catalogue defines.
    static rt::File& file(int n) { return *TableCatalogue(n)->file; }

    // Writes a file of another layout where table `n` keeps its file.
    static void writeAlien(int n, int records) {
        // Driver, name and owner password are the table's own and just the record layout differs.
        // A later open by the manager thus gets past path, format and password and fails on the
        // layout alone. The ASSERTs leave this helper only; the calling test goes on after them.
        const TableEntry& t = *TableCatalogue(n);
        rt::File f(alienDef(), t.driver, [] { return static_cast<void*>(&t_alien); });
        f.setName(TableFileName(n).clipped());
        f.setOwner(OwnerPasswordOf(t.password));
        f.create();
        ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
        f.open();
        ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
        for (int i = 1; i <= records; ++i) {
            // The record goes into the shared buffer first, because add() writes what the
            // callback's buffer holds at that moment.
            t_alien = Alien{static_cast<std::uint32_t>(i), "alien"};
            f.add();
            ASSERT_EQ(rt::errorCode(), 0);
        }
        f.close();
    }
    // Opens the table's file with the alien layout and returns its record count, or -1 if the open
    // fails. The one result answers two questions: -1 after a recreation means the old layout is
    // gone, and an unchanged count after a halt means the file was left as it was.
    static long alienRecords(int n) {
        const TableEntry& t = *TableCatalogue(n);
        rt::File f(alienDef(), t.driver, [] { return static_cast<void*>(&t_alien); });
        f.setName(TableFileName(n).clipped());
        f.setOwner(OwnerPasswordOf(t.password));
        f.open(rt::access::kReadOnlyDenyNone);
        if (rt::errorCode() != 0) return -1;
        // The count is taken while the file is open and kept in a local, so the file can be closed
        // before returning.
        const long n2 = f.records();
        f.close();
        return n2;
    }
};

// ---------------------------------------------------------------------------------------------
// Counts and modes

TEST_F(TableManager, OpenAndCloseCountUsers) {
    struct Step {
        const char* name;
        std::uint8_t mode;
        std::vector<int> tables;
        int msgNmbr, msgText, person;  // counts of 3, 4 and 5 afterwards; open while above 0
    };
    // The steps build on one another, so their order matters. Table 3 goes 1, 2, 3 with three
    // opens, then 2, 1, 0 with three closes, and a fourth close leaves it at 0. Later tables 4 and
    // 5 both reach 2; mode 4 takes 5 straight to 0, and the joint close then brings 3 from 1 to 0,
    // brings 4 from 2 to 1 and leaves 5 at 0.
    const Step steps[] = {
        {"FirstOpenCreatesTheMissingFile", 1, {3}, 1, 0, 0},
        {"SecondOpenOnlyCounts", 1, {3}, 2, 0, 0},
        {"ExclusiveOpenOfAnOpenTableOnlyCounts", 2, {3}, 3, 0, 0},
        {"CloseKeepsItOpenForTheOthers", 0, {3}, 2, 0, 0},
        {"SecondClose", 0, {3}, 1, 0, 0},
        {"LastCloseClosesTheFile", 0, {3}, 0, 0, 0},
        {"CloseOfAClosedTableStaysAtZero", 0, {3}, 0, 0, 0},
        {"ThreeTablesInOneCall", 1, {3, 4, 5}, 1, 1, 1},
        {"AgainForTwoOfThem", 1, {4, 5}, 1, 2, 2},
        {"CloseAtOnceWhateverTheCount", 4, {5}, 1, 2, 0},
        {"ModesAbove7DoNothing", 8, {3, 4}, 1, 2, 0},
        {"ThreeClosesInOneCall", 0, {3, 4, 5}, 0, 1, 0},
        {"TheLastOne", 0, {4}, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(OP_CLOSE(s.mode, std::span<const int>(s.tables)));
        // Tables 3, 4 and 5 map to indexes 0, 1 and 2, hence the n - 3 below. A file must be open
        // exactly when its count is above zero.
        const int counts[] = {s.msgNmbr, s.msgText, s.person};
        for (int n : {3, 4, 5}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(TableReferenceCount(n), counts[n - 3]);
            EXPECT_EQ(file(n).isOpen(), counts[n - 3] > 0);
        }
    }
    EXPECT_TRUE(exists("DATA/F3/IDX003.TPS"));
    EXPECT_TRUE(exists("DATA/F3/IDX004.TPS"));
    EXPECT_TRUE(exists("DATA/F3/IDX005.TPS"));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TableManager, TablesAreTakenInTheOrderGiven) {
    EXPECT_TRUE(OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person));
    EXPECT_EQ(FileName, sys("DATA\\F3\\IDX005.TPS"));  // the last one named
    EXPECT_TRUE(OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Person));

    // A source that fails stops the list: what came before it is open, what follows untouched.
    FileTmpName = sys("NONE.TXT");
    // MsgText opens, the import source fails because its file is missing, and Person is not
    // reached. The failed call does not undo the open of MsgText, so a caller still owes one close
    // for it.
    EXPECT_FALSE(OP_CLOSE(1, TABLE::MsgText, TABLE::DOS, TABLE::Person));
    EXPECT_EQ(rt::errorCode(), rt::err::kFileNotFound);
    EXPECT_EQ(TableReferenceCount(TABLE::MsgText), 1);
    EXPECT_EQ(TableReferenceCount(TABLE::DOS), 0);
    EXPECT_EQ(TableReferenceCount(TABLE::Person), 0);
    EXPECT_FALSE(file(5).isOpen());
}

TEST_F(TableManager, TheFileNameIsTakenAtTheFirstOpenOnly) {
    // The second directory must exist before the last open, which creates the table's file there.
    makeDir("DATA/F4");
    ASSERT_TRUE(OP_CLOSE(1, TABLE::MsgNmbr));
    Mem.Dirnamn = "F4";
    ASSERT_TRUE(OP_CLOSE(1, TABLE::MsgNmbr));
    // The second open found the table in use and just raised its count, so neither FileName nor
    // the file's own name moved to F4, although Mem.Dirnamn had changed by then.
    EXPECT_EQ(FileName, sys("DATA\\F3\\IDX003.TPS"));
    EXPECT_EQ(file(3).name(), sys("DATA\\F3\\IDX003.TPS"));
    // Naming a table twice in one call counts twice: the two closes bring the count from 2 to 0.
    // Only then does the next open work out the name again and land in F4.
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgNmbr);
    ASSERT_TRUE(OP_CLOSE(1, TABLE::MsgNmbr));
    EXPECT_EQ(file(3).name(), sys("DATA\\F4\\IDX003.TPS"));
    EXPECT_TRUE(exists("DATA/F4/IDX003.TPS"));
}

TEST_F(TableManager, FieldsAreKnownToFiltersAfterTheFirstOpen) {
    // The registry is process-wide: another test of this process may have opened the table
    // already, so only what the open guarantees is checked.
    ASSERT_TRUE(OP_CLOSE(1, TABLE::TaskLogItem));
    EXPECT_TRUE(rt::fieldRegistered("TLI:TASKLOGID"));
    // The expression is compiled before the buffer is filled. matches() reads the buffer as it
    // stands at each call, so changing RESULTCODE from 2 to 1 turns the result around without a
    // new compile.
    auto filter = rt::Filter::compile("TLI:TASKLOGID = 7 AND TLI:RESULTCODE = 2");
    ASSERT_TRUE(filter);
    TLI = TaskLogItemBuffer{};
    TLI.TASKLOGID = 7;
    TLI.RESULTCODE = 2;
    EXPECT_TRUE(filter->matches());
    TLI.RESULTCODE = 1;
    EXPECT_FALSE(filter->matches());
}

TEST_F(TableManager, ExclusiveOpenDeniesOthersAndSharedOpenDoesNot) {
    // A second File object with the same definition and path plays the part of another user, whose
    // access the sharing mode of the first open decides.
    rt::File other(file(3).def(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&MSG); });
    other.setName(sys("DATA\\F3\\IDX003.TPS"));
    struct Case {
        const char* name;
        std::uint8_t mode;
        int otherOpen;
    };
    const Case cases[] = {{"Exclusive", 2, rt::err::kAccessDenied}, {"Shared", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OP_CLOSE(c.mode, TABLE::MsgNmbr));
        // After an exclusive first open this shared one raises the count to 2 and leaves the file
        // exclusive, so the other user is still refused. Since two users are now counted, the
        // round has to end with mode 4 and not with a single mode 0.
        ASSERT_TRUE(OP_CLOSE(1, TABLE::MsgNmbr));  // counts, but keeps the first open's way
        other.open(rt::access::kReadWriteDenyNone);
        EXPECT_EQ(rt::errorCode(), c.otherOpen);
        if (other.isOpen()) other.close();
        OP_CLOSE(4, TABLE::MsgNmbr);
    }
}

// Whether the keyed driver of this build encrypts under an owner password at all.
bool keyedFilesAreEncrypted(const std::string& path) {
    // Creates a file under an owner password and tries to open it without one. If that works, the
    // driver ignored the password and the result is false. The probe file is removed either way,
    // so it cannot disturb the test.
    rt::File f(alienDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_alien); });
    f.setName(path);
    f.setOwner("Probe Words!");
    f.create();
    rt::File plain(alienDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_alien); });
    plain.setName(path);
    plain.open(rt::access::kReadOnlyDenyNone);
    const bool readable = rt::errorCode() == 0;
    if (plain.isOpen()) plain.close();
    rt::REMOVE(path);
    return !readable;
}

TEST_F(TableManager, EncryptedTablesNeedTheirOwnerPassword) {
    if (!keyedFilesAreEncrypted(sys("PROBE.TPS"))) GTEST_SKIP() << "the keyed driver does not encrypt yet";
    for (int n : {8, 2, 13, 10}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(OP_CLOSE(1, n));
        rt::File& f = file(n);
        // A zeroed buffer of the table's own record size serves the second File. It is declared
        // before `plain` because the callback holds it by reference, so it has to live longer than
        // the file that uses it.
        std::vector<char> zero(f.def().size(), 0);
        EXPECT_EQ(f.records(), 0);
        OP_CLOSE(0, n);

        rt::File plain(f.def(), rt::DriverKind::Keyed, [&] { return static_cast<void*>(zero.data()); });
        // The directories have not changed since the open above, so asking for the name again
        // gives the path of the file just created.
        plain.setName(TableFileName(n).clipped());
        plain.open(rt::access::kReadOnlyDenyNone);
        EXPECT_NE(rt::errorCode(), 0);  // unreadable without the password
        if (plain.isOpen()) plain.close();

        EXPECT_TRUE(OP_CLOSE(1, n));  // and readable with it
        EXPECT_TRUE(f.isOpen());
        OP_CLOSE(0, n);
    }
}

TEST_F(TableManager, EmptyPackAndDeleteLeaveTheTableClosedAtZero) {
    // Two users are counted here and the first step adds a third, so a mode that merely took one
    // user away would leave the count at 2 instead of 0.
    ASSERT_TRUE(OP_CLOSE(1, TABLE::Codes, TABLE::Codes));
    for (std::uint32_t id : {1u, 2u, 3u}) {
        COD = CodesBuffer{};
        COD.TYPE = 1;
        COD.INDEX = "word" + std::to_string(id);
        COD.ID = id;
        Codes.add();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    // Three records were added and one is erased, which leaves the 2 that the pack step expects to
    // find.
    Codes.erase();  // the last one added

    struct Step {
        const char* name;
        std::uint8_t mode;
        bool fileExists;
        long records;  // after opening again; -1 when not opened
    };
    // The rows run in order on the same file: pack sees 2 records, empty brings them to 0, and
    // delete then removes the file itself.
    const Step steps[] = {
        {"PackKeepsTheRecords", 5, true, 2},
        {"EmptyDropsThem", 3, true, 0},
        {"DeleteRemovesTheFile", 6, false, -1},
        {"DeleteOfAMissingFile", 6, false, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Codes));  // one more user: the modes ignore the count
        EXPECT_TRUE(OP_CLOSE(s.mode, TABLE::Codes));
        EXPECT_EQ(TableReferenceCount(TABLE::Codes), 0);
        EXPECT_FALSE(Codes.isOpen());
        EXPECT_EQ(FileName, sys("DATA\\F3\\IDX001.TPS"));
        EXPECT_EQ(exists("DATA/F3/IDX001.TPS"), s.fileExists);
        // Rows with -1 are not opened again, since a shared open would create the missing file.
        if (s.records >= 0) {
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Codes));
            EXPECT_EQ(Codes.records(), s.records);
            OP_CLOSE(0, TABLE::Codes);
        }
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TableManager, DeletingAFileOpenElsewhereIsReported) {
    // Opening and closing once is enough to put the file on disk, so that the second File object
    // has something to hold open.
    ASSERT_TRUE(OP_CLOSE(1, TABLE::Codes));
    OP_CLOSE(0, TABLE::Codes);
    rt::File other(Codes.def(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&COD); });
    other.setName(sys("DATA\\F3\\IDX001.TPS"));
    other.open(rt::access::kReadOnlyDenyNone);
    ASSERT_EQ(rt::errorCode(), 0);
    // The failed removal still returns true. The caller learns of it through the box alone, and
    // the file stays in place.
    EXPECT_TRUE(OP_CLOSE(6, TABLE::Codes));
    EXPECT_TRUE(exists("DATA/F3/IDX001.TPS"));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].box.title, "File Deletion Error!");
    EXPECT_EQ(shown[0].box.text,
              "The file " + sys("DATA\\F3\\IDX001.TPS") + " is open and cannot be removed");
    other.close();
}

// ---------------------------------------------------------------------------------------------
// File names and directories

TEST_F(TableManager, TableFileNameForEveryDirectoryKind) {
    // The trailing blanks must vanish before the path is joined: "/q/Prog   " and table 8 give
    // "/q/Prog\CFG\IDX008.TPS". These directories need not exist, because with equal index and
    // data directories building a name creates nothing.
    Mem.Net = "/q/Prog   ";
    Mem.FileDir = "/q/Data";
    Mem.TempDir = "/q/Temp";
    Mem.Dirnamn = "F12";
    MasIdxPath = "/q/Data";  // the same as the data directory: nothing is created
    FileTmpName = "/in/Cis/MESSAGES.DBF";
    struct Case {
        int table;
        const char* path;
    };
    // Four sources of a name are covered: the CFG directory under Mem.Net, the temporary
    // directory, the import source taken word for word from FileTmpName, and Mem.FileDir joined
    // with Mem.Dirnamn. Tables 22, 28 and 33 carry a .DAT ending where the others in the data
    // directory have .TPS.
    const Case cases[] = {
        {2, "/q/Prog\\CFG\\IDX002.TPS"},  {8, "/q/Prog\\CFG\\IDX008.TPS"},  {18, "/q/Prog\\CFG\\IDX018.TPS"},
        {26, "/q/Prog\\CFG\\IDX026.TPS"}, {27, "/q/Prog\\CFG\\IDX027.TPS"}, {30, "/q/Prog\\CFG\\IDX030.TPS"},
        {34, "/q/Prog\\CFG\\IDX034.TPS"}, {35, "/q/Prog\\CFG\\IDX035.TPS"}, {41, "/q/Prog\\CFG\\IDX041.TPS"},
        {42, "/q/Prog\\CFG\\IDX042.TPS"}, {43, "/q/Prog\\CFG\\IDX043.TPS"}, {10, "/q/Temp\\IDX010.TPS"},
        {19, "/q/Temp\\IDX019.TPS"},      {24, "/q/Temp\\IDX024.TPS"},      {32, "/q/Temp\\IDX032.TPS"},
        {11, "/in/Cis/MESSAGES.DBF"},     {12, "/in/Cis/MESSAGES.DBF"},     {20, "/in/Cis/MESSAGES.DBF"},
        {21, "/in/Cis/MESSAGES.DBF"},     {31, "/in/Cis/MESSAGES.DBF"},     {40, "/in/Cis/MESSAGES.DBF"},
        {29, "/q/Data\\F12\\IDX029.TPS"}, {39, "/q/Data\\F12\\IDX039.TPS"}, {28, "/q/Data\\F12\\IDX028.DAT"},
        {33, "/q/Data\\F12\\IDX033.DAT"}, {22, "/q/Data\\F12\\IDX022.DAT"}, {1, "/q/Data\\F12\\IDX001.TPS"},
        {3, "/q/Data\\F12\\IDX003.TPS"},  {13, "/q/Data\\F12\\IDX013.TPS"}, {17, "/q/Data\\F12\\IDX017.TPS"},
        {25, "/q/Data\\F12\\IDX025.TPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(TableFileName(c.table).str(), c.path);
    }
    // Apart from the data, the word-index directory is made for the name.
    makeDir("Index");
    MasIdxPath = sys("Index");
    EXPECT_EQ(TableFileName(TABLE::WordSets).str(), sys("Index") + "\\F12\\IDX039.TPS");
    EXPECT_TRUE(exists("Index/F12"));
    // DbRef stays in the data directory even though the index directory now lies apart. A .DAT
    // ending alone does not make a file part of the word index.
    EXPECT_EQ(TableFileName(TABLE::DbRef).str(), "/q/Data\\F12\\IDX022.DAT");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TableManager, AnEmptySourceNameHaltsTableFileNameButFailsTheOpen) {
    // The halt ends the process it happens in, so the call runs in a child. Its exit status, boxes
    // and standard error come back in ChildEnd for the parent to check.
    const ChildEnd end = RunInChild([] { TableFileName(TABLE::HRE); });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    ASSERT_EQ(end.boxes.size(), 1u);
    EXPECT_EQ(end.boxes[0].title, "Invalid File Name Error");
    EXPECT_EQ(
        end.boxes[0].text,
        "The file  cannot be opened.\r\nThe filename is not a valid DOS file name or the path does not exist "
        "\r\nQuillery will terminate.");
    EXPECT_EQ(end.stderrText, "quillery: Invalid File Name Error\n");

    // The table manager never halts for a source: the caller skips the file.
    EXPECT_FALSE(OP_CLOSE(1, TABLE::HRE));
    EXPECT_EQ(rt::errorCode(), rt::err::kInvalidName);
}

TEST_F(TableManager, TheWordIndexDirectoryIsCreatedQuietlyOnlyApartFromTheDataDirectory) {
    makeDir("Data2");
    makeDir("INDEX");
    struct Case {
        const char* name;
        std::string fileDir;
        std::string masIdx;
        int table;
        bool created;  // INDEX/F5 or Data2/F5
    };
    // The two paths are compared without regard to case or trailing blanks, so "Data2" matches
    // both "DATA2" and "Data2   " and no directory is made. With truly different paths, tables 28,
    // 29, 33 and 39 cause INDEX/F5 to be created, while table 3 does not.
    const Case cases[] = {
        {"SameDirectory", sys("Data2"), sys("Data2"), 28, false},
        {"SameWithoutRegardToCase", sys("Data2"), sys("DATA2"), 28, false},
        {"SameWithTrailingBlanks", sys("Data2"), sys("Data2") + "   ", 29, false},
        {"ApartForWordList", sys("Data2"), sys("INDEX"), 28, true},
        {"ApartForMasIdx", sys("Data2"), sys("INDEX"), 29, true},
        {"ApartForPurge", sys("Data2"), sys("INDEX"), 33, true},
        {"ApartForWordSets", sys("Data2"), sys("INDEX"), 39, true},
        {"NotForADatabaseTable", sys("Data2"), sys("INDEX"), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both possible directories are cleared in each round, otherwise one made for an earlier
        // row would count as created by this one.
        std::filesystem::remove_all(os("INDEX/F5"));
        std::filesystem::remove_all(os("Data2/F5"));
        Mem.FileDir = c.fileDir;
        MasIdxPath = c.masIdx;
        Mem.Dirnamn = "F5";
        TableFileName(c.table);
        EXPECT_EQ(
            std::filesystem::is_directory(os("INDEX/F5")) || std::filesystem::is_directory(os("Data2/F5")),
            c.created);
    }
    // And the open that needs it finds it.
    ASSERT_TRUE(OP_CLOSE(1, TABLE::WordList));
    EXPECT_TRUE(exists("INDEX/F5/IDX028.DAT"));
    EXPECT_TRUE(boxes().empty());
}

// ---------------------------------------------------------------------------------------------
// The open loop

TEST_F(TableManager, DamagedKeysAreRebuiltAfterABoxThatUnattendedRunsDoNotShow) {
    for (std::uint8_t doTask : {0, 2, 6}) {
        SCOPED_TRACE(doTask);
        // Deleting first gives each round a new file, so records and keys of the round before
        // cannot affect the lookup at the end.
        OP_CLOSE(6, TABLE::Codes);
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Codes));
        COD = CodesBuffer{};
        COD.TYPE = 1;
        COD.INDEX = "kept";
        Codes.add();
        COD.INDEX = "appended";
        // append() writes the record without entering it in the keys, and the close that follows
        // leaves the file in that state. That is how the test gets bad keys without touching the
        // file's bytes.
        Codes.append();  // the keys do not know it yet
        OP_CLOSE(0, TABLE::Codes);

        // Boxes shown so far are dropped, so the count below covers the mending open alone. With
        // DoTask 0 it must show one box; with 2 and 6 the rebuild runs without any.
        hl::reset();
        Mem.DoTask = doTask;
        EXPECT_TRUE(OP_CLOSE(1, TABLE::Codes));
        Mem.DoTask = 0;
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), doTask == 0 ? 1u : 0u);
        if (doTask == 0) {
            EXPECT_EQ(shown[0].box.title, "File Open Error - Bad keys");
            EXPECT_EQ(shown[0].box.text,
                      "The file " + sys("DATA\\F3\\IDX001.TPS") +
                          " cannot be opened\r\ndue to corrupted indices.\r\nAutomatic rebuild "
                          "will take place.");
        }
        // Finding the appended record through ClassKey proves that the keys were rebuilt, because
        // the append had left it out of them. The upper-case search value also shows that this key
        // ignores case.
        COD.TYPE = 1;
        COD.INDEX = "APPENDED";
        Codes.get(CodesBuffer::ClassKey);
        EXPECT_EQ(rt::errorCode(), 0);
        EXPECT_EQ(TableReferenceCount(TABLE::Codes), 1);
        OP_CLOSE(0, TABLE::Codes);
    }
}

TEST_F(TableManager, AChangedLayoutIsRecreatedWhenTheFileHoldsNoRecords) {
    makeDir("DATA/F3");
    struct Case {
        const char* name;
        int table;
        int records;
    };
    // Table 32 is recreated even when its file holds 3 records. The other tables here are listed
    // with 0 records, and the next test shows 22, 8 and 1 halting as soon as there is something to
    // lose.
    const Case cases[] = {
        {"SearchWithRecords", 32, 3}, {"SearchEmpty", 32, 0}, {"EmptyDbRef", 22, 0},
        {"EmptyPurge", 33, 0},        {"EmptyCodes", 1, 0},   {"EmptyEncryptedControl", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAlien(c.table, c.records);
        hl::reset();
        EXPECT_TRUE(OP_CLOSE(1, c.table));
        EXPECT_TRUE(file(c.table).isOpen());
        EXPECT_EQ(file(c.table).records(), 0);
        EXPECT_TRUE(boxes().empty());
        OP_CLOSE(0, c.table);
        // -1 means the alien layout no longer opens the file, so it was really replaced and not
        // just opened in some tolerant way.
        EXPECT_EQ(alienRecords(c.table), -1);  // the file now has the table's own layout
    }
}

TEST_F(TableManager, AChangedLayoutWithRecordsHaltsAndKeepsTheFile) {
    struct Case {
        const char* name;
        int table;
        int records;
    };
    const Case cases[] = {
        {"DbRefWithItsRecord", 22, 1},
        {"ControlWithRecords", 8, 2},
        {"CodesWithRecords", 1, 2},
        {"EncryptedControlWithOneRecord", 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAlien(c.table, c.records);
        // The parent writes the file and the child opens it, so the halt costs only the child
        // while the file remains for the parent to inspect.
        const ChildEnd end = RunInChild([&] { OP_CLOSE(1, c.table); });
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.status, 1);
        ASSERT_EQ(end.boxes.size(), 1u);
        EXPECT_EQ(end.boxes[0].title, " File Open Error - Invalid record declaration");
        EXPECT_EQ(end.boxes[0].text,
                  "The file " + TableFileName(c.table).str() +
                      " cannot be opened\r\nas the file definition is incorrect.\r\nQuillery "
                      "will terminate.");
        EXPECT_EQ(end.stderrText, "quillery:  File Open Error - Invalid record declaration\n");
        // The file must still open with the alien layout and hold all its records: the halt comes
        // before anything on disk is changed.
        EXPECT_EQ(alienRecords(c.table), c.records);
    }
}

TEST_F(TableManager, ProbeSetsIndexingInProgressOnAChangedLayoutAndShowsNothing) {
    makeDir("DATA/F3");
    struct Case {
        const char* name;
        int table;
        std::function<void()> arrange;
        std::uint8_t flag;
        bool fileAfter;
    };
    const Case cases[] = {
        {"ChangedLayout", 28, [this] { writeAlien(28, 2); }, 1, true},
        {"ChangedKeyedLayout", 29, [this] { writeAlien(29, 0); }, 1, true},
        {"OwnLayout", 28,
         [] {
             // The delete clears away the alien file left by the first row. Opening twice then
             // creates a proper file with 2 users, so this row also shows that a probe takes an
             // open table down to zero and closes it.
             OP_CLOSE(6, TABLE::WordList);
             OP_CLOSE(1, TABLE::WordList, TABLE::WordList);
         },
         0, true},
        {"MissingFileIsNotCreated", 33, [] {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is cleared before each round, because the first rows set it to 1 and that value
        // could otherwise pass for the result of a later one.
        IndexingInProgress = 0;
        hl::reset();
        c.arrange();
        EXPECT_TRUE(OP_CLOSE(7, c.table));
        EXPECT_EQ(IndexingInProgress, c.flag);
        EXPECT_EQ(TableReferenceCount(c.table), 0);
        EXPECT_FALSE(file(c.table).isOpen());
        EXPECT_EQ(exists("DATA/F3/" + std::string(TableCatalogue(c.table)->fileName)), c.fileAfter);
        EXPECT_TRUE(boxes().empty());
    }
}

// One failure to provoke and what it must leave behind. The box text is checked by a predicate
// instead of a fixed string because one case contains wording that varies between its fixed
// beginning and end.
struct HaltCase {
    const char* name;
    // Changes to globals and open handles made here end with the child, but files it creates stay
    // on disk and are cleaned up by the loop.
    std::function<void()> arrange;  // in the child, before the open
    std::uint8_t mode;
    int table;
    std::string title;
    std::function<bool(const std::string&)> text;
    std::string halt;
};

TEST_F(TableManager, OpenFailuresHaltAfterTheirBox) {
    const std::string msgNmbr = sys("DATA\\F3\\IDX003.TPS");
    const std::string codes = sys("DATA\\F3\\IDX001.TPS");
    // The inner lambda keeps its own copy of the expected text, since it is called long after this
    // function's parameter is gone.
    auto is = [](std::string expected) { return [expected](const std::string& t) { return t == expected; }; };
    // The explicit length 4 keeps F, 3, the zero byte and x. Without it the string would end at
    // the zero byte and become the valid name "F3".
    const std::string badName = std::string("F3\0x", 4);
    const std::string badPath = rt::CLIP(sys("DATA")) + "\\" + badName + "\\IDX003.TPS";
    // Both lines are centred on their own in a width of 40, and the line break counts as part of
    // the first: 25 characters including \r\n are padded, not 23.
    const std::string center =
        rt::CENTER("File no 15 not defined!\r\n", 40) + rt::CENTER("Quillery will terminate!", 40);
    const HaltCase cases[] = {
        {"PathNotFound", [] { Mem.Dirnamn = "F9"; }, 1, 3, "Path Not Found",
         is("The path " + sys("DATA\\F9") + " does not exist.\r\nQuillery will terminate."),
         "Check your directory setup in Preferences and run File/Rebuild."},
        {"AccessDenied",
         [&] {
             // The open and close put the file on disk, so the open under test meets a locked file
             // and not a missing one.
             OP_CLOSE(1, TABLE::MsgNmbr);
             OP_CLOSE(0, TABLE::MsgNmbr);
             // The object is static so that the file stays open after this lambda returns. As a
             // local it would be gone before the open it is meant to block.
             static rt::File other(MsgNmbr.def(), rt::DriverKind::Keyed,
                                   [] { return static_cast<void*>(&MSG); });
             other.setName(msgNmbr);
             other.open(rt::access::kReadWriteDenyAll);
         },
         1, 3, " File Open Error - Access denied",
         is("The file " + msgNmbr + " cannot be opened!\r\nQuillery will terminate."),
         "Check your network access rights or the possible need for SHARE or VSHARE"},
        {"InvalidName", [&] { Mem.Dirnamn = badName; }, 2, 3, "Invalid File Name Error",
         is("The file " + badPath +
            " cannot be opened.\r\nThe filename is not a valid DOS file name \r\nQuillery will terminate."),
         "Invalid File Name Error"},
        {"NotAFileOfItsFormat", [this] { writeFile("DATA/F3/IDX003.TPS", 3000); }, 1, 3, "File Open Error",
         [&](const std::string& t) {
             // Beginning and end are fixed, and some text must stand between them. The size test
             // asks for more than both together, which also keeps the two from overlapping and the
             // subtraction in compare() from wrapping around.
             const std::string head = "The file " + msgNmbr + " cannot be opened.\r\nError no 90\r\n";
             const std::string tail = "\r\nQuillery will terminate.";
             return t.size() > head.size() + tail.size() && t.rfind(head, 0) == 0 &&
                    t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
         },
         "File Open Error"},
        {"MissingFileThatCannotBeCreated",
         [this] { std::filesystem::create_symlink(os("GONE/IDX003.TPS"), os("DATA/F3/IDX003.TPS")); }, 1, 3,
         "File Open Error",
         is("The file " + msgNmbr +
            " is missing!\r\nThis file cannot be created by the program\r\nand Quillery will terminate."),
         "File Open Error"},
        {"EmptyWhileLockedElsewhere",
         [&] {
             OP_CLOSE(1, TABLE::Codes);
             OP_CLOSE(0, TABLE::Codes);
             static rt::File other(Codes.def(), rt::DriverKind::Keyed,
                                   [] { return static_cast<void*>(&COD); });
             other.setName(codes);
             other.open(rt::access::kReadOnlyDenyNone);
             // The other user opened the file in a mode that denies nothing, so it is this lock
             // that keeps the emptying from getting exclusive access.
             other.lock(0);
         },
         3, 1, "File Empty Error",
         is("The file " + codes +
            " cannot be emptied.\r\nExclusive access not granted \r\nQuillery will terminate."),
         "File Empty Error"},
        {"TableNotInTheCatalogue", [] {}, 1, 15, "Program Failure!", is(center), "Program Failure!"},
        {"TableZero", [] {}, 0, 0, "Program Failure!",
         is(rt::CENTER("File no 0 not defined!\r\n", 40) + rt::CENTER("Quillery will terminate!", 40)),
         "Program Failure!"},
        {"ProbeOfAnUnassignedNumber", [] {}, 7, 37, "Program Failure!",
         is(rt::CENTER("File no 37 not defined!\r\n", 40) + rt::CENTER("Quillery will terminate!", 40)),
         "Program Failure!"},
        {"CloseAboveTheCatalogue", [] {}, 4, 44, "Program Failure!",
         is(rt::CENTER("File no 44 not defined!\r\n", 40) + rt::CENTER("Quillery will terminate!", 40)),
         "Program Failure!"},
    };
    for (const HaltCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildEnd end = RunInChild([&] {
            c.arrange();
            OP_CLOSE(c.mode, c.table);
        });
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.status, 1);
        ASSERT_EQ(end.boxes.size(), 1u);
        EXPECT_EQ(end.boxes[0].title, c.title);
        EXPECT_TRUE(c.text(end.boxes[0].text)) << end.boxes[0].text;
        EXPECT_EQ(end.stderrText, "quillery: " + c.halt + "\n");
        // Whatever the child left under this name goes before the next case. For the dangling link
        // this removes the link itself, which a later open would otherwise run into.
        std::filesystem::remove(os("DATA/F3/IDX003.TPS"));
    }
    // Modes above 7 look at nothing, not even the number.
    EXPECT_TRUE(OP_CLOSE(8, 15));
}

// ---------------------------------------------------------------------------------------------
// Import source tables

TEST_F(TableManager, ASourceThatCannotBeOpenedFailsBackToTheCaller) {
    writeFile("notes.txt", 500);
    struct Case {
        const char* name;
        int table;
        std::string source;
        int code;  // 0: any failure
    };
    // A missing directory and a missing file in an existing directory give different codes, and
    // callers can tell them apart. For a file that is there but has the wrong format, just some
    // failure is required.
    const Case cases[] = {
        {"MissingFile", 11, sys("CIS\\MESSAGES.DBF"), rt::err::kPathNotFound},
        {"MissingFileInAnExistingDirectory", 20, sys("FORUM.DBF"), rt::err::kFileNotFound},
        {"MissingRawFile", 12, sys("INBOX.MBX"), rt::err::kFileNotFound},
        {"MissingTableOfContents", 31, sys("IN.TOC"), rt::err::kFileNotFound},
        {"NotADbaseTable", 21, sys("notes.txt"), 0},
        {"NotADbaseTableEither", 40, sys("notes.txt"), 0},
        {"NoName", 11, "", rt::err::kInvalidName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileTmpName = c.source;
        // Shared and exclusive opens must fail alike: false, no user counted, the file closed, and
        // no box or halt.
        for (std::uint8_t mode : {1, 2}) {
            EXPECT_FALSE(OP_CLOSE(mode, c.table));
            if (c.code) {
                EXPECT_EQ(rt::errorCode(), c.code);
            } else {
                EXPECT_NE(rt::errorCode(), 0);
            }
            EXPECT_EQ(TableReferenceCount(c.table), 0);
            EXPECT_FALSE(file(c.table).isOpen());
        }
    }
    // An ordinary table is created when its file is missing. A source must not be, or the import
    // would leave empty files, or even a new directory, where the user's data was expected.
    EXPECT_FALSE(exists("CIS"));
    EXPECT_FALSE(exists("FORUM.DBF"));
    EXPECT_FALSE(exists("INBOX.MBX"));
    EXPECT_FALSE(exists("IN.TOC"));
    EXPECT_EQ(GetFSize(sys("notes.txt")), 500u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TableManager, ASourceIsOnlyEverRead) {
    const std::string bytes(12345, 'm');
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before the open.
    std::ofstream(os("INBOX.MBX"), std::ios::binary) << bytes;
    // The name differs in case from the file just written, and the open has to find it all the
    // same.
    FileTmpName = sys("inbox.mbx");
    ASSERT_TRUE(OP_CLOSE(1, TABLE::DOS));
    EXPECT_EQ(TableReferenceCount(TABLE::DOS), 1);
    // set() puts the reading position at the start, so the next() that follows delivers the first
    // record.
    DOSFile.set();
    DOSFile.next();
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(std::string(DOS.CHAR.data(), 10), std::string(10, 'm'));
    DOSFile.add();
    EXPECT_NE(rt::errorCode(), 0);  // opened for reading only
    OP_CLOSE(0, TABLE::DOS);

    // Emptying, packing and deleting are refused for a source with an error code and no box, and
    // the count stays at zero.
    for (std::uint8_t mode : {3, 5, 6}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(OP_CLOSE(mode, TABLE::DOS));
        EXPECT_EQ(rt::errorCode(), rt::err::kAccessDenied);
        EXPECT_EQ(TableReferenceCount(TABLE::DOS), 0);
    }
    // The whole file is compared and not just its size, so a write that kept the length would be
    // noticed too.
    std::ifstream in(os("INBOX.MBX"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
