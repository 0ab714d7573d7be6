// The database list services without their forms: the lookup by typed name (with the selection
// list it opens when the text names no one database), the next directory number, the removal of
// a database from the list and the procedures, and the self-description file.

#include "library/tables/database_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace dblisttest;
namespace hl = rt::headless;

// The names the list shows, in order.
std::vector<std::string> shownNames(rt::WindowId win) {
    std::vector<std::string> names;
    // The list box is looked up by its kind alone, with no label given.
    const int list = uitest::control(win, {}, rt::ControlKind::List);
    // The name is the first cell of a row. Row order is kept, so a caller can index the result
    // with the selected row number less one.
    for (const rt::RowView& r : rt::listRows(win, list)) names.push_back(r.cells.at(0).text);
    return names;
}

// Five databases of three types. Two names share the prefix "CIS:GA", only types 1 and 3 are left
// out by the mail filter, and identifiers (11 to 15) differ from directory numbers (1 to 5), so a
// mix-up of the two would show.
class ForumLupTest : public DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        addDatabase(11, "CIS:GARDEN", 1, 1);
        addDatabase(12, "CIS:GAMES", 2, 1);
        addDatabase(13, "Home", 3, 2);
        addDatabase(14, "Work", 4, 2);
        addDatabase(15, "comp.lang.c", 5, 3);
    }
};

// Runs ForumLup once per case and checks its result, its three in-out arguments and, if the list
// opens, the proposed row. A result of 0 does not mean unchanged arguments: "cis:ga" left by
// Escape returns 0, yet the identifier is 12, the proposed CIS:GAMES.
TEST_F(ForumLupTest, FindsUniquePrefixOrOpensTheListAtProposal) {
    struct Case {
        const char* name;
        std::string typed;
        // 1 restricts the lookup to mail databases, which are type 2 here.
        std::uint8_t filter;
        // 1 opens the list even if the text names one database.
        std::uint8_t always;
        // The type passed in; 0 makes the test pass 9, a type no row has, so an untouched argument
        // can be told apart.
        std::uint8_t kindIn;
        bool listOpens;
        std::string current;  // the list's current row, when it opens
        std::uint8_t result;  // with the list left by Escape
        // 99 is the value passed in, so it stands for "not written".
        std::uint32_t id;
        std::string fullName;
        std::uint8_t kind;
    };
    // Names sort without regard to case: CIS:GAMES, CIS:GARDEN, comp.lang.c, Home, Work. "cis:zz"
    // falls between CIS:GARDEN and comp.lang.c, and the one before is proposed. The text starting
    // with byte 0xFF sorts behind them all, so the last name, Work, is proposed.
    const Case cases[] = {
        {"unique prefix", "cis:gar", 0, 0, 0, false, "", 1, 11, "CIS:GARDEN", 1},
        {"two names start with it", "cis:ga", 0, 0, 0, true, "CIS:GAMES", 0, 12, "CIS:GAMES", 1},
        {"no name starts with it: the one before", "cis:zz", 0, 0, 0, true, "CIS:GARDEN", 0, 11, "CIS:GARDEN",
         1},
        {"mail filter never proposes a forum", "cis:gar", 1, 0, 2, true, "Home", 0, 99, "untouched", 2},
        {"mail filter unique", "wo", 1, 0, 2, false, "", 1, 14, "Work", 2},
        {"always list", "cis:gar", 0, 1, 0, true, "CIS:GARDEN", 0, 11, "CIS:GARDEN", 1},
        {"empty text", "", 0, 0, 0, false, "", 1, 99, "untouched", 9},
        {"bytes of any kind are only a key", "\xff'; DROP TABLE x; \x01", 0, 0, 0, true, "Work", 0, 14,
         "Work", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        // Written by the lookup's thread and read here; -1 would show that the lookup never
        // returned.
        std::atomic<int> result{-1};
        std::uint32_t id = 99;
        rt::Str<100> name = c.typed;
        std::uint8_t kind = c.kindIn ? c.kindIn : 9;
        // The lookup waits in its window while the list is open, so it runs on a thread of its own
        // and the test plays the user. The lambda holds references to this pass's locals, so they
        // may be read only after the thread has ended.
        const int thread = rt::start([&] { result = ForumLup(id, name, c.filter, c.always, kind); });
        if (c.listOpens) {
            const rt::WindowId win = hl::waitForWindow(thread);
            ASSERT_NE(win, rt::WindowId{});
            // The list must be filled and its row selected before either is read.
            ASSERT_TRUE(hl::waitIdle(thread));
            const std::vector<std::string> shown = shownNames(win);
            const int list = uitest::control(win, {}, rt::ControlKind::List);
            // Selected counts from 1, so the range is checked before 1 is taken off for the vector
            // index.
            const long row = rt::getProp(win, list, rt::prop::Selected).num();
            ASSERT_GE(row, 1);
            ASSERT_LE(static_cast<std::size_t>(row), shown.size());
            EXPECT_EQ(shown[static_cast<std::size_t>(row) - 1], c.current);
            if (c.filter) {
                for (const std::string& n : shown) EXPECT_TRUE(n == "Home" || n == "Work") << n;
            }
            // Ends the lookup without a choice; the wait below relies on the window closing.
            hl::pressKey(win, 0, rt::key::kEsc);
        }
        rt::waitForAllThreads();
        EXPECT_EQ(result.load(), c.result);
        EXPECT_EQ(id, c.id);
        if (c.fullName != "untouched") {
            EXPECT_EQ(name.str(), c.fullName);
        }
        EXPECT_EQ(kind, c.kind);
        // The list table must be closed again on each way out, with or without the window.
        EXPECT_EQ(TableReferenceCount(TABLE::Forums), 0);
    }
}

// The next number is one above the highest listed directory, moved on while a directory of that
// number exists under data or index. With 7 listed, data/F8 and index/f9 present, 8 and 9 are
// passed over and 10 results. F3.txt is not F3, so 3 stays free.
TEST_F(DatabaseListTest, NextDirectoryNumberPassesOverLeftoverDirectories) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> listed;
        std::vector<std::string> dirs;  // below the test directory
        std::uint32_t next;
    };
    const Case cases[] = {
        {"empty list", {}, {}, 1},
        {"highest directory, not highest identifier", {7, 3}, {}, 8},
        {"unlisted data directory", {7}, {"data/F8"}, 9},
        {"unlisted word-index directory, any case", {7}, {"data/F8", "index/f9"}, 10},
        {"a file of that name too", {2}, {"data/F3.txt"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty list: a row for directory 7 left from the case before would
        // turn the last case's 3 into 8. The table is closed before its directory is deleted.
        OP_CLOSE(3, TABLE::Forums);
        std::filesystem::remove_all(os("data"));
        std::filesystem::remove_all(os("index"));
        makeDir("data");
        makeDir("index");
        // Identifiers count down from 100, so {7, 3} stores directory 7 under 100 and directory 3
        // under 99.
        std::uint32_t id = 100;
        // The highest identifier gets the lower directory, as a rebuild may leave it.
        for (std::uint32_t dir : c.listed) addDatabase(id--, "DB" + std::to_string(dir), dir);
        for (const std::string& d : c.dirs) makeDir(d);
        // FOR is the one record buffer shared by all users of the list. The marker shows that
        // NextDirNumber leaves the caller's record as it was, although it has to read the list.
        FOR = ForumsBuffer{};
        FOR.DESCRIPTION = "caller's";
        EXPECT_EQ(NextDirNumber(), c.next);
        EXPECT_EQ(FOR.DESCRIPTION.str(), "caller's");
    }
}

// Two databases, four procedures that refer to them in different ways, and task rows that tie
// tasks to procedures.
class RemoveDatabaseTest : public DatabaseListTest {
  protected:
    // The forum and mail flags follow from the identifiers: a nonzero database sets FORUMMSG to 1,
    // zero leaves it 0, and MAILBOX governs MAILMSG likewise.
    static void addBatch(std::uint32_t id, std::uint32_t forum, std::uint32_t mailbox,
                         std::uint8_t newsgroups) {
        OP_CLOSE(1, TABLE::Batch);
        BAT = BatchBuffer{};
        BAT.ID = id;
        BAT.DESCRIPTION = "procedure " + std::to_string(id);
        BAT.DATABASE = forum;
        BAT.FORUMMSG = forum ? 1 : 0;
        BAT.MAILBOX = mailbox;
        BAT.MAILMSG = mailbox ? 1 : 0;
        BAT.NEWSGROUPMSG = newsgroups;
        Batch.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Batch);
    }
    static void addTaskRow(std::uint32_t task, std::uint32_t batch) {
        OP_CLOSE(1, TABLE::TaskBatch);
        TIM = TaskBatchBuffer{};
        TIM.TASKID = task;
        TIM.BATCHID = batch;
        TaskBatch.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::TaskBatch);
    }
    // Returns a copy, since the next read overwrites the shared buffer BAT; empty when the row
    // cannot be read.
    static std::optional<BatchBuffer> batch(std::uint32_t id) {
        OP_CLOSE(1, TABLE::Batch);
        BAT = BatchBuffer{};
        BAT.ID = id;
        Batch.get(BatchBuffer::IDKEY);
        std::optional<BatchBuffer> row;
        if (rt::errorCode() == 0) row = BAT;
        OP_CLOSE(0, TABLE::Batch);
        return row;
    }
    static long taskRows() {
        OP_CLOSE(1, TABLE::TaskBatch);
        const long n = TaskBatch.records();
        OP_CLOSE(0, TABLE::TaskBatch);
        return n;
    }
    void SetUp() override {
        DatabaseListTest::SetUp();
        addDatabase(21, "CIS:GARDEN", 1);
        addDatabase(22, "Home", 2, 2);
        addBatch(1, 21, 0, 0);   // imports only into the database
        addBatch(2, 21, 22, 1);  // also newsgroups and mail
        addBatch(3, 0, 22, 0);   // another database only
        addBatch(4, 0, 0, 0);    // nothing at all: not this removal's business
        // Task 100 runs procedures 1 and 2, so task rows must be removed by procedure and not by
        // task: of three rows, only (100, 2) may remain once procedure 1 is gone.
        addTaskRow(100, 1);
        addTaskRow(101, 1);
        addTaskRow(100, 2);
    }
};

// Called without an argument, RemoveDatabase takes the identifier from Mem.ForumNumber. Procedure
// 1 had no other work and is deleted; procedure 2 still has mail and newsgroups, so only its
// DATABASE and FORUMMSG are cleared.
TEST_F(RemoveDatabaseTest, OnlyTargetProcedureGoesOthersLoseTheReference) {
    Mem.ForumNumber = 21;
    RemoveDatabase();
    EXPECT_EQ(database(21).ID, 0u);
    EXPECT_EQ(database(22).ID, 22u);
    EXPECT_FALSE(batch(1).has_value());
    ASSERT_TRUE(batch(2).has_value());
    EXPECT_EQ(batch(2)->DATABASE, 0u);
    EXPECT_EQ(batch(2)->FORUMMSG, 0);
    EXPECT_EQ(batch(2)->MAILBOX, 22u);
    EXPECT_EQ(batch(2)->NEWSGROUPMSG, 1);
    EXPECT_TRUE(batch(3).has_value());
    EXPECT_TRUE(batch(4).has_value());
    EXPECT_EQ(taskRows(), 1) << "only the deleted procedure's task rows go";
    EXPECT_TRUE(boxes().empty());
    for (int t : {TABLE::Forums, TABLE::Batch, TABLE::TaskBatch}) EXPECT_EQ(TableReferenceCount(t), 0);
}

// Procedures 3 and 4 hold DATABASE 0, meaning none. A removal that searched for identifier 0 would
// match them, so both ways of passing 0 must do nothing.
TEST_F(RemoveDatabaseTest, IdentifierZeroChangesNothing) {
    Mem.ForumNumber = 0;
    RemoveDatabase();
    RemoveDatabase(0);
    EXPECT_EQ(databases(), 2);
    for (std::uint32_t id : {1u, 2u, 3u, 4u}) EXPECT_TRUE(batch(id).has_value()) << id;
    EXPECT_EQ(batch(3)->DATABASE, 0u);
    EXPECT_EQ(taskRows(), 3);
}

// UpdREF copies the database record in FOR to the DbRef table of the current directory, here
// data/F4, where it is stored as IDX022.DAT.
class UpdREFTest : public DatabaseListTest {
  protected:
    void SetUp() override {
        DatabaseListTest::SetUp();
        makeDir("data/F4");
        useDirectory("F4");
    }
    // Fills FOR only; no row is added to the list. The gaps between address slots 0, 2 and 9 are
    // deliberate, to show whether positions survive.
    static void mailDatabase() {
        FOR = ForumsBuffer{};
        FOR.ID = 41;
        FOR.TYPE = 2;
        FOR.DESCRIPTION = "Home";
        FOR.PERSONID = 250001;
        FOR.MAILADDRESS = "me@home";
        FOR.ALTADDRESS[0] = "one@home";
        FOR.ALTADDRESS[2] = "three@home";
        FOR.ALTADDRESS[9] = "ten@home";
    }
    static std::vector<DbRefBuffer> stored() {
        std::vector<DbRefBuffer> out;
        OP_CLOSE(1, TABLE::DbRef);
        DbRef.set();
        // Reads until the first error, which also marks the end of the table. REF is overwritten
        // on the way.
        for (DbRef.next(); rt::errorCode() == 0; DbRef.next()) out.push_back(REF);
        OP_CLOSE(0, TABLE::DbRef);
        return out;
    }
    std::filesystem::file_time_type written() const {
        return std::filesystem::last_write_time(os("data/F4/IDX022.DAT"));
    }
};

// Covers three calls in a row: a first write, the same record again, and a changed one. Slot 1
// must stay blank, so "three@home" is not moved up from slot 2.
TEST_F(UpdREFTest, MailAddressesKeepTheirPositionsAndUnchangedIsNotWritten) {
    mailDatabase();
    ASSERT_EQ(UpdREF(7), 1);
    std::vector<DbRefBuffer> refs = stored();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].TYPE, 2);
    EXPECT_EQ(refs[0].DESCRIPTION.str(), "Home");
    EXPECT_EQ(refs[0].PERSONID, 250001);
    EXPECT_EQ(refs[0].MAILADDRESS.str(), "me@home");
    EXPECT_EQ(refs[0].ALTADDRESS[0].str(), "one@home");
    EXPECT_TRUE(refs[0].ALTADDRESS[1].blank());
    EXPECT_EQ(refs[0].ALTADDRESS[2].str(), "three@home");
    EXPECT_EQ(refs[0].ALTADDRESS[9].str(), "ten@home");

    const auto first = written();
    // Two writes in quick succession could carry the same time stamp. Setting the file back an
    // hour makes a second write visible.
    std::filesystem::last_write_time(os("data/F4/IDX022.DAT"), first - std::chrono::hours(1));
    // Read back rather than computed, as the file system may round the time it was given.
    const auto backdated = written();
    mailDatabase();
    ASSERT_EQ(UpdREF(7), 1);
    EXPECT_EQ(written(), backdated) << "the same record is not written again";

    mailDatabase();
    FOR.DESCRIPTION = "Home renamed";
    ASSERT_EQ(UpdREF(7), 1);
    refs = stored();
    // Still one record: the change replaces the old description and is not added beside it.
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].DESCRIPTION.str(), "Home renamed");
}

// For type 1 the mail address is dropped even when the buffer still holds one.
TEST_F(UpdREFTest, ForumCarriesNoMailFields) {
    FOR = ForumsBuffer{};
    FOR.TYPE = 1;
    FOR.DESCRIPTION = "CIS:GARDEN";
    FOR.MAILADDRESS = "stray";
    ASSERT_EQ(UpdREF(8), 1);
    const std::vector<DbRefBuffer> refs = stored();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].TYPE, 1);
    EXPECT_TRUE(refs[0].MAILADDRESS.blank());
}

TEST_F(UpdREFTest, UnreadableFirstRecordIsWrittenOver) {
    // Two records, the first deleted: the file holds records, but record 1 cannot be read.
    OP_CLOSE(1, TABLE::DbRef);
    REF = DbRefBuffer{};
    REF.DESCRIPTION = "stale one";
    DbRef.add();
    REF.DESCRIPTION = "stale two";
    DbRef.add();
    // Erasing position 1 leaves "stale two" at position 2, so a record count above zero does not
    // mean that record 1 can be read.
    DbRef.get(rt::RecordPosition{1});
    DbRef.erase();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    OP_CLOSE(0, TABLE::DbRef);

    mailDatabase();
    ASSERT_EQ(UpdREF(7), 1);
    const std::vector<DbRefBuffer> refs = stored();
    // "stale two" must be gone as well, and the new record must sit at position 1, which the read
    // below checks.
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].DESCRIPTION.str(), "Home");
    OP_CLOSE(1, TABLE::DbRef);
    DbRef.get(rt::RecordPosition{1});
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(REF.DESCRIPTION.str(), "Home");
    OP_CLOSE(0, TABLE::DbRef);
}

// The table is opened while F1 is current and stays bound to it after the switch to F4. Writing
// then would put F4's description into F1, so UpdREF must return 0 and show a message.
TEST_F(UpdREFTest, SelfDescriptionOpenOnAnotherDatabaseIsNotWritten) {
    makeDir("data/F1");
    useDirectory("F1");
    OP_CLOSE(1, TABLE::DbRef);
    useDirectory("F4");
    mailDatabase();
    EXPECT_EQ(UpdREF(7), 0);
    EXPECT_EQ(DbRef.records(), 0) << "the other database's description untouched";
    EXPECT_FALSE(boxes().empty());
    // Needed before stored(), which has to open the table anew, this time in F4, to show that
    // nothing was written there either.
    OP_CLOSE(0, TABLE::DbRef);
    EXPECT_TRUE(stored().empty());
}

// Unlike a table open on another database, an unusable file is replaced without any message.
TEST_F(UpdREFTest, DamagedFileIsWrittenAnew) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The explicit length 3 keeps the final zero byte, which a plain C string would lose.
    const Case cases[] = {
        {"not a record file", std::string(700, 'x')},
        {"cut short", std::string("\x21\x43\x00", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before UpdREF opens it. Truncation clears the good file that the case before left
        // behind.
        std::ofstream(os("data/F4/IDX022.DAT"), std::ios::binary | std::ios::trunc) << c.bytes;
        mailDatabase();
        ASSERT_EQ(UpdREF(7), 1);
        const std::vector<DbRefBuffer> refs = stored();
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(refs[0].DESCRIPTION.str(), "Home");
        EXPECT_TRUE(boxes().empty());
    }
}

}  // namespace
