// The database list rebuild on fixture trees of database directories written through the tables:
// what becomes of each listed row, which directories are attached, the identifier counter, and
// the log.

#include "library/tables/rebuild.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/tables/database_list.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/dialogs.h"
#include "tests/library/tables/database_list_support.h"

namespace {

namespace hl = rt::headless;
// Builds database directories named F and a number, runs the rebuild over them and compares the
// Forums rows, the identifier counter, the log and the message boxes with what is expected. The
// tables in a directory, its self-description and its row in the list are made separately by
// makeDatabase, describe and list, so a test can leave one out or make them disagree. makeDatabase
// and describe also change the directory in use, and later calls on the per-database tables work
// on the one chosen last. Request 51 runs the full rebuild, and request 50 the identifier check.
constexpr std::uint8_t kForum = 1, kMail = 2, kNews = 3;

// The helpers that open tables with code 1 close them again with code 0, so the set-up does not
// leave its tables open when the rebuild starts.
class RebuildTest : public dblisttest::DatabaseListTest {
  protected:
    void TearDown() override {
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Sections, TABLE::Threads, TABLE::Mail,
                 TABLE::MsgString, TABLE::Codes, TABLE::Task);
        DatabaseListTest::TearDown();
    }

    // A database directory with the tables of its kind; `persons` rows in its Person table.
    void makeDatabase(std::uint32_t dir, std::uint8_t kind, int persons = 1, std::uint32_t firstId = 1000) {
        makeDir("data/F" + std::to_string(dir));
        useDirectory("F" + std::to_string(dir));
        // The kind shows in which tables exist. Mail has Mail and MsgText; a forum has MsgNmbr,
        // MsgText, Sections and Threads; news has those four and MsgString. Opening and closing
        // them is enough to leave empty tables behind.
        if (kind == kMail) {
            OP_CLOSE(1, TABLE::Mail, TABLE::MsgText);
            OP_CLOSE(0, TABLE::Mail, TABLE::MsgText);
        } else {
            OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Sections, TABLE::Threads);
            OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Sections, TABLE::Threads);
            if (kind == kNews) {
                OP_CLOSE(1, TABLE::MsgString);
                OP_CLOSE(0, TABLE::MsgString);
            }
        }
        // Runs for all three kinds, so even a count of 0 gives the directory a Person table, with
        // no rows in it.
        addPersons(persons, firstId);
    }
    // Identifiers count up from firstId, and PERSONSTRING is made from the identifier to keep it
    // different in each row. The rows go to the directory in use, so F4 and F5 can have persons
    // without the other tables.
    static void addPersons(int count, std::uint32_t firstId) {
        OP_CLOSE(1, TABLE::Person);
        for (int i = 0; i < count; ++i) {
            PER = PersonBuffer{};
            PER.PERSONID = firstId + static_cast<std::uint32_t>(i);
            PER.PERSONSTRING = "p" + std::to_string(PER.PERSONID);
            Person.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        OP_CLOSE(0, TABLE::Person);
    }
    // Adds one text under a chosen number to the directory in use. The identifier check looks at
    // these numbers: 410000 here makes 410001 the next one free.
    static void addText(std::uint32_t number) {
        OP_CLOSE(1, TABLE::MsgText);
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = number;
        MsgText.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::MsgText);
    }
    // The self-description of directory `dir`, as UpdREF writes it.
    static void describe(std::uint32_t dir, std::uint8_t type, const std::string& name,
                         std::uint32_t owner = 0, const std::string& address = {}) {
        useDirectory("F" + std::to_string(dir));
        FOR = ForumsBuffer{};
        FOR.TYPE = type;
        FOR.DESCRIPTION = name;
        FOR.PERSONID = owner;
        FOR.MAILADDRESS = address;
        // UpdREF takes its values from the global FOR record and writes to the directory in use,
        // so both must be set before this call.
        ASSERT_EQ(UpdREF(7), 1);
    }
    // Writes a row without looking at the directory, which lets a test list one that does not
    // exist. The status goes into DUMMY, where 2 marks a row for deletion.
    void list(std::uint32_t id, const std::string& name, std::uint32_t dir, std::uint8_t type,
              std::uint8_t status = 0) {
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        FOR.DESCRIPTION = name;
        FOR.DIRNUMBER = dir;
        FOR.TYPE = type;
        FOR.DUMMY = status;
        Forums.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
    }
    // Walks the table in DirKey order until next reports an error, which is how the end shows. The
    // rows are copies, so they stay valid after the table is closed and the FOR record is used
    // again.
    static std::vector<ForumsBuffer> rows() {
        std::vector<ForumsBuffer> out;
        OP_CLOSE(1, TABLE::Forums);
        Forums.set(ForumsBuffer::DirKey);
        for (Forums.next(); rt::errorCode() == 0; Forums.next()) out.push_back(FOR);
        OP_CLOSE(0, TABLE::Forums);
        return out;
    }
    // The pointer leads into the vector passed in, so that vector must outlive it. Null means that
    // no row has this directory number.
    static const ForumsBuffer* inDirectory(const std::vector<ForumsBuffer>& rows, std::uint32_t dir) {
        for (const ForumsBuffer& r : rows)
            if (r.DIRNUMBER == dir) return &r;
        return nullptr;
    }
    // Runs the rebuild as its window does, step by step, with Forums and Control open.
    void rebuild(std::uint8_t request) {
        OP_CLOSE(1, TABLE::Forums, TABLE::Control);
        qy::tables::RebuildRun run(request);
        // step returns true while there is more to do. Nine such steps are let through; a run that
        // never ends then fails at the tenth and does not hang.
        int steps = 0;
        while (run.step()) ASSERT_LT(++steps, 10);
        OP_CLOSE(0, TABLE::Forums, TABLE::Control);
    }
    // Opened in binary mode so that the \r\n line ends can be compared as they were written. If
    // the file cannot be opened, the result is an empty string.
    std::string log() const {
        std::ifstream in(os("CFG/TestDB.Txt"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool logHas(const std::string& part) const { return log().find(part) != std::string::npos; }
    static bool boxSays(const std::string& part) {
        for (const auto& b : hl::messageBoxes())
            if (b.box.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(RebuildTest, DirectoriesOfEveryKindAreToldAndAttachedUnderTheirOwnNames) {
    makeDatabase(1, kForum);
    describe(1, kForum, "CIS:GARDEN");
    makeDatabase(2, kMail, 1, 2000);
    describe(2, kMail, "Home", 2000, "me@example.org");
    makeDatabase(3, kNews);
    describe(3, kNews, "comp.lang.c");
    // A person table alone: one row is a mail database, two are not a database.
    makeDir("data/F4");
    useDirectory("F4");
    addPersons(1, 3000);
    describe(4, kMail, "Single");
    makeDir("data/F5");
    useDirectory("F5");
    // The second person is what rules F5 out. F4 differs by having one, and is attached as a mail
    // database.
    addPersons(2, 4000);
    describe(5, kMail, "Double");
    // Two whose self-descriptions carry one name.
    makeDatabase(6, kForum);
    describe(6, kForum, "Twin");
    makeDatabase(7, kForum);
    describe(7, kForum, "Twin");
    // Names that are no database directory's, and one in lower case that is.
    for (const char* odd : {"F0", "FX1", "F12a", "F-3", "F99999999999", "F007"}) {
        makeDir(std::string("data/") + odd);
        useDirectory(odd);
        // These directories get the full set of forum tables, so the name is the one thing that
        // can keep them out of the list.
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Sections, TABLE::Threads, TABLE::Person);
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Sections, TABLE::Threads, TABLE::Person);
    }
    makeDatabase(12, kForum);
    // The tables are created under F12 and the directory is renamed afterwards. The describe call
    // below still asks for F12, so it relies on names being matched without regard to case.
    std::filesystem::rename(os("data/F12"), os("data/f12"));
    describe(12, kForum, "Lower");

    // No row was listed beforehand, so the rows found afterwards were attached by this run.
    rebuild(51);
    const std::vector<ForumsBuffer> after = rows();
    struct Want {
        std::uint32_t dir;
        std::uint8_t type;
        std::string name;
    };
    // F5 and the six odd names are absent. Of the twins, F6 keeps the name they share and F7
    // becomes Unknown:F7, since two databases in the list may not carry the same name.
    const Want wanted[] = {{1, kForum, "CIS:GARDEN"}, {2, kMail, "Home"},  {3, kNews, "comp.lang.c"},
                           {4, kMail, "Single"},      {6, kForum, "Twin"}, {7, kForum, "Unknown:F7"},
                           {12, kForum, "Lower"}};
    ASSERT_EQ(after.size(), std::size(wanted));
    for (const Want& w : wanted) {
        SCOPED_TRACE(w.dir);
        const ForumsBuffer* r = inDirectory(after, w.dir);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->TYPE, w.type);
        EXPECT_EQ(r->DESCRIPTION.clipped(), w.name);
        // New rows draw their identifiers from the counter, which the rebuild keeps at 250000 or
        // above.
        EXPECT_GE(r->ID, 250'000u);
    }
    EXPECT_EQ(inDirectory(after, 2)->MAILADDRESS.clipped(), "me@example.org");
    EXPECT_EQ(inDirectory(after, 2)->PERSONID, 2000u);
    EXPECT_TRUE(logHas("Invalid DB F5 Double"));
    EXPECT_TRUE(logHas("Faling test multi person file"));
    EXPECT_TRUE(logHas("OK .. testing single person file"));
    EXPECT_TRUE(logHas(" Databases not recorded in the IDX002.TPS file"));
    EXPECT_TRUE(boxSays("is not a recognizable current version Quillery database."));
}

TEST_F(RebuildTest, ListedRowsAreCorrectedFromWhatTheirDirectoriesHold) {
    // A listed forum whose directory now holds a mail database that says so.
    makeDatabase(1, kMail, 1, 500);
    describe(1, kMail, "Moved Mail", 500, "moved@example.org");
    // The list says forum and the directory says mail. The directory decides type, name and
    // address, while the row keeps its identifier 300001.
    list(300'001, "Old Forum", 1, kForum);
    // A listed forum whose directory is no database: its row stays as it was.
    makeDir("data/F2");
    // The directory exists and holds a file that is no table, so this is a damaged database and
    // not a missing one: no question is asked and the row stays.
    std::ofstream(os("data/F2/IDX003.TPS")) << "garbage";
    list(300'002, "Damaged", 2, kForum);
    // One with a table of garbage: kept, and the log names the file.
    makeDatabase(3, kForum);
    describe(3, kForum, "Broken Text");
    list(300'003, "Broken Text", 3, kForum);
    useDirectory("F3");
    // Asked while F3 is the directory in use. The part after the last backslash is the bare file
    // name, which is needed to reach the file through os and to look for it in the log.
    const std::string path = rt::CLIP(TableFileName(TABLE::MsgText).view());
    const std::string text = path.substr(path.rfind('\\') + 1);
    // Replaces a good table with 3000 letters, so the file is present but cannot be opened as a
    // table.
    std::ofstream(os("data/F3/" + text), std::ios::trunc) << std::string(3000, 'x');
    // A row marked for deletion, and a listed forum whose self-description has another name.
    makeDatabase(4, kForum);
    describe(4, kForum, "Renamed");
    list(300'004, "Deleted Soon", 4, kForum, 2);
    // A blank name.
    makeDatabase(5, kForum);
    // F5 has no self-description either, so no name can be found and the directory number supplies
    // one, Unknown:F5.
    list(300'005, "", 5, kForum);

    rebuild(51);
    const std::vector<ForumsBuffer> after = rows();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(inDirectory(after, 1)->TYPE, kMail);
    EXPECT_EQ(inDirectory(after, 1)->DESCRIPTION.clipped(), "Moved Mail");
    EXPECT_EQ(inDirectory(after, 1)->MAILADDRESS.clipped(), "moved@example.org");
    EXPECT_EQ(inDirectory(after, 1)->ID, 300'001u);
    EXPECT_EQ(inDirectory(after, 2)->DESCRIPTION.clipped(), "Damaged");
    EXPECT_EQ(inDirectory(after, 3)->DESCRIPTION.clipped(), "Broken Text");
    // Neither the listed name Deleted Soon nor the described name Renamed is used. The row ends as
    // Unknown:F4 and keeps its deletion mark.
    EXPECT_EQ(inDirectory(after, 4)->DESCRIPTION.clipped(), "Unknown:F4");
    EXPECT_EQ(inDirectory(after, 4)->DUMMY, 2);
    EXPECT_EQ(inDirectory(after, 5)->DESCRIPTION.clipped(), "Unknown:F5");
    EXPECT_TRUE(logHas("Faling test Forum msg text file"));
    EXPECT_TRUE(logHas("F3\\" + text));
    EXPECT_TRUE(logHas("(error "));
    EXPECT_TRUE(logHas("Mail       F1 Old Forum"));
    // The listed databases have their word-index directories now.
    for (int dir = 1; dir <= 5; ++dir) EXPECT_TRUE(exists("index/F" + std::to_string(dir))) << dir;
}

TEST_F(RebuildTest, AMissingDirectoryGoesOnlyAfterItsOk) {
    makeDatabase(1, kForum);
    list(300'001, "Here", 1, kForum);
    list(300'002, "Gone", 2, kForum);
    // The answer is set before the run, because the rebuild asks its question in the middle of a
    // step and the test cannot act until that step returns.
    hl::answerMessageBox(rt::button::Ok);
    rebuild(51);
    const std::vector<ForumsBuffer> after = rows();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].DIRNUMBER, 1u);
    EXPECT_TRUE(boxSays(
        " for database Gone does not exist! If you press OK this database definition will be removed."));
}

// Cancel ends the whole program, so the rebuild runs in a child process that can end without
// taking the tests along. Both processes work on the same files, which is why the parent can read
// the list afterwards and see that it still has both rows.
TEST_F(RebuildTest, CancelOnAMissingDirectoryEndsTheProgramWithTheListUnchanged) {
    makeDatabase(1, kForum);
    list(300'001, "Here", 1, kForum);
    list(300'002, "Gone", 2, kForum);
    // Carries the child's standard error to the parent, which searches it for the closing message.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 2);
        hl::answerMessageBox(rt::button::Cancel);
        rebuild(51);
        // Reached only if the rebuild returns. The 99 then differs from the expected 1, and _Exit
        // keeps the child from going on with the rest of the tests or their clean-up.
        std::_Exit(99);
    }
    ::close(fds[1]);
    std::string err;
    char buf[512];
    // Reading stops when the last write end is closed, so the parent has to close its own first or
    // it would wait forever. Reading before waitpid also keeps the child from blocking on a full
    // pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("Program aborted!"), std::string::npos);
    EXPECT_EQ(rows().size(), 2u);
}

// The highest number that counts is the text 410000 in F1, above its persons 400000 and 400001. A
// counter of 250000 therefore rises to 410001, while 500000 is already higher and stays. Person
// 420000 in F2 would have given 420001.
TEST_F(RebuildTest, TheIdentifierCheckRaisesTheCounterButNeverLowersIt) {
    makeDatabase(1, kMail, 2, 400'000);
    addText(410'000);
    list(300'001, "Mail", 1, kMail);
    makeDatabase(2, kForum, 1, 420'000);  // no texts: its persons do not count
    list(300'002, "Empty Forum", 2, kForum);
    struct Case {
        std::uint32_t before;
        std::uint32_t after;
    };
    for (const Case c : {Case{250'000, 410'001}, Case{500'000, 500'000}}) {
        SCOPED_TRACE(c.before);
        setCounter(c.before);
        rebuild(50);
        EXPECT_EQ(counter(), c.after);
    }
    // Request 50 checks only: the log holds its three heading lines.
    EXPECT_EQ(log(), std::string(qy::tables::kRebuildDashes) +
                         "\r\n Databases recorded in the IDX002.TPS file\r\n\r\n" +
                         std::string(qy::tables::kRebuildDashes) + "\r\n");
    EXPECT_EQ(rows().size(), 2u);
}

// With no database to look at, a counter of 1 is still raised to 250000, the lowest value the
// check leaves behind.
TEST_F(RebuildTest, TheFloorHoldsWithNothingInUse) {
    setCounter(1);
    rebuild(50);
    EXPECT_EQ(counter(), 250'000u);
}

TEST_F(RebuildTest, IndexingInProgressIsLeftAsItWas) {
    makeDatabase(1, kForum);
    list(300'001, "Forum", 1, kForum);
    for (std::uint8_t flag : {0, 1}) {
        IndexingInProgress = flag;
        rebuild(51);
        // Tried with 0 and with 1, so a run that changes the flag must put back the value it found
        // and not simply clear it.
        EXPECT_EQ(IndexingInProgress, flag);
    }
    // The loop leaves the global at 1, which would carry over into later tests.
    IndexingInProgress = 0;
}

TEST_F(RebuildTest, ALogThatCannotBeCreatedEndsTheRunWithTheListUnchanged) {
    makeDatabase(1, kForum);
    list(300'001, "Forum", 1, kForum);
    list(300'002, "Gone", 2, kForum);
    // A directory under the log's name makes it impossible to create the file.
    makeDir("CFG/TestDB.Txt");
    rebuild(51);
    EXPECT_EQ(rows().size(), 2u);
    // One box, about the log, shows that the run ended before it came to the missing F2: that
    // would have brought up a question of its own and could have cost the row.
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_NE(hl::messageBoxes()[0].box.text.find("TestDB.Txt"), std::string::npos);
}

// Both boxes must appear, so finding the first directory missing does not stop the check of the
// second. The listed row is still there because the run ends before the list is touched.
TEST_F(RebuildTest, MissingTopDirectoriesEndTheRunAfterTheirBoxes) {
    std::filesystem::remove_all(os("index"));
    std::filesystem::remove_all(os("TEMP"));
    makeDatabase(1, kForum);
    list(300'001, "Forum", 1, kForum);
    rebuild(51);
    EXPECT_TRUE(boxSays("Lexiscan index file directory path "));
    EXPECT_TRUE(boxSays("The temporary file directory path "));
    EXPECT_EQ(rows().size(), 1u);
}

}  // namespace
