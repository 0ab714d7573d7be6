// The import's target databases: the queue of candidates, the databases an import creates, the
// identifier counter it holds while staging, and the staging tables' keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/settings.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "tests/library/import/import_support.h"

namespace {

using importtest::ImportTest;

// Exercises FindOrAddForum, ImportLock and the message counts without running an import. The
// queue_ member is the shared state: mode 2 loads the existing databases into it, mode 5 looks a
// name up and may add an entry, mode 4 drops what was not touched, mode 1 opens an entry and makes
// its database if needed, and mode 0 ends its use. ImportLock 1 hands out a private copy of the
// identifier counter, and ImportLock 2 writes the result back and builds the staging keys.
class TargetsTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        addDatabase(11, "CIS:GARDEN", 1, 1);
        // The last argument makes this database disallowed: lookups still find it, but report
        // allowed as 0.
        addDatabase(12, "Closed Forum", 2, 1, 1);
        addDatabase(13, "Home", 3, 2);
        addDatabase(14, "comp.lang.c", 4, 3);
        makeDir("data/F1");
        setCounter(300000);
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        ASSERT_EQ(FindOrAddForum(2, "", queue_, id, kind, allowed), 1);
    }
    void TearDown() override {
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        FindOrAddForum(0, "", queue_, id, kind, allowed);
        ImportTest::TearDown();
    }

    struct Found {
        std::uint8_t result;
        std::uint32_t id;
        std::uint8_t kind;
        std::uint8_t allowed;
    };
    Found find(const std::string& name, std::uint8_t kindIn) {
        // The 99s are values that no case expects, so an output the call leaves unset shows up as
        // a failure.
        Found f{0, 99, kindIn, 99};
        f.result = FindOrAddForum(5, name, queue_, f.id, f.kind, f.allowed);
        return f;
    }
    std::uint8_t mode(std::uint8_t m, const std::string& name = {}) {
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        return FindOrAddForum(m, name, queue_, id, kind, allowed);
    }
    // Looks the entry up by its name in capitals, the queue's key, and gives an empty entry if
    // there is none, so its DIRNUMBER then matches no expected value.
    ImportDbEntry entry(const std::string& name) {
        queue_.buf = ImportDbEntry{};
        queue_.buf.DESCUPR = rt::UPPER(name);
        return queue_.get(rt::asc(&ImportDbEntry::DESCUPR)) ? queue_.buf : ImportDbEntry{};
    }

    ImportDbQueue queue_;
};

TEST_F(TargetsTest, NamesFindTheirDatabaseWithoutRegardToCase) {
    struct Case {
        const char* name;
        std::string lookup;
        std::uint8_t kindIn;
        Found expected;
    };
    // A failed lookup has to set id and allowed to 0 and leave the kind as it was passed in.
    const Case cases[] = {
        {"forum in another case", "cis:Garden", 1, {1, 11, 1, 1}},
        {"newsgroup in capitals", "COMP.LANG.C", 3, {1, 14, 3, 1}},
        {"disallowed database", "closed forum", 1, {1, 12, 1, 0}},
        {"mail into its mail database", "HOME", 2, {1, 13, 2, 1}},
        {"mail never into a forum database", "CIS:GARDEN", 2, {0, 0, 2, 0}},
        {"mail never makes a database", "Unknown Box", 2, {0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Found f = find(c.lookup, c.kindIn);
        EXPECT_EQ(f.result, c.expected.result);
        EXPECT_EQ(f.id, c.expected.id);
        EXPECT_EQ(f.kind, c.expected.kind);
        EXPECT_EQ(f.allowed, c.expected.allowed);
    }
    // Mode 6 also reports an unknown name without adding it, so the queue keeps its 4 entries.
    EXPECT_EQ(mode(6, "unknown box"), 0);
    EXPECT_EQ(queue_.records(), 4u);
    EXPECT_EQ(counter(), 300000u) << "no identifier drawn";
}

TEST_F(TargetsTest, NewDatabaseTakesTheFirstFormAndIsMadeOnlyWhenOpened) {
    // Directories 1 to 4 belong to the databases of SetUp. The first new one gets 5, and the next
    // has to pass over this leftover 6 and take 7.
    makeDir("data/F6");  // left over by a removed database
    const Found first = find("New Forum", 1);
    const Found again = find("NEW FORUM", 1);
    const Found news = find("alt.test", 3);
    ASSERT_EQ(first.result, 1);
    EXPECT_EQ(first.id, 300000u);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(news.kind, 3);
    EXPECT_EQ(news.id, 300001u);
    EXPECT_EQ(entry("new forum").DESCRIPTION.view(), rt::Str<100>("New Forum").view());
    EXPECT_EQ(entry("new forum").DIRNUMBER, 5u);
    // 5 is taken at this point although its directory does not exist yet, so the numbers given out
    // in the queue count as well as those on disk.
    EXPECT_EQ(entry("alt.test").DIRNUMBER, 7u) << "a leftover directory is passed over";

    EXPECT_EQ(database(300000).ID, 0u) << "nothing made before the database is opened";
    EXPECT_FALSE(exists("data/F5"));
    ASSERT_EQ(mode(1, "new forum"), 1);
    const ForumsBuffer made = database(300000);
    EXPECT_EQ(rt::CLIP(made.DESCRIPTION.view()), "New Forum");
    EXPECT_EQ(made.DIRNUMBER, 5u);
    EXPECT_EQ(made.TYPE, 1);
    EXPECT_EQ(made.WORDLISTINDEXNEEDSUPDATE, 1);
    EXPECT_TRUE(exists("data/F5"));
    // Opening also makes the database the current one, with its number, directory and type in Mem.
    EXPECT_EQ(Mem.ForumNumber, 300000u);
    EXPECT_EQ(rt::CLIP(Mem.Dirnamn.view()), "F5");
    EXPECT_EQ(Mem.ForumType, 1);
    ASSERT_EQ(mode(1, "New Forum"), 1) << "opened again, not added again";
    // The four from SetUp and "New Forum". "alt.test" was queued but never opened, so it has no
    // record.
    EXPECT_EQ(databases(), 5);
    EXPECT_EQ(mode(1, "Not Queued"), 0);
}

TEST_F(TargetsTest, OnlyTouchedDatabasesAreKeptAndADisallowedOneNever) {
    EXPECT_EQ(mode(4), 0) << "nothing touched";
    // Loads the queue afresh, with nothing touched.
    ASSERT_EQ(mode(2), 1);
    // Touched, but disallowed, so mode 4 must drop it all the same.
    find("Closed Forum", 1);
    find("cis:garden", 1);
    find("cis:GARDEN", 1);
    ASSERT_EQ(mode(4), 1);
    ASSERT_EQ(queue_.records(), 1u);
    queue_.get(1);
    EXPECT_EQ(queue_.buf.ID, 11u);
}

TEST_F(TargetsTest, IdentifiersUnderTheLockAreNeverIssuedTwice) {
    struct Case {
        const char* name;
        int newDatabases;
        std::uint32_t storedMeanwhile;  // 0: untouched
        std::uint32_t expectedStored;
    };
    const Case cases[] = {
        {"private counter ahead", 3, 0, 300003},
        {"stored counter ahead", 1, 390000, 390000},
        {"nothing drawn", 0, 0, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCounter(300000);
        // Loading the queue again removes the entries of the previous case, so that "Forum 0" is
        // new each time and draws a number.
        ASSERT_EQ(mode(2), 1);
        ASSERT_EQ(UpdateForumCount(24), 1);
        std::uint32_t privateCounter = 0;
        ASSERT_EQ(ImportLock(1, privateCounter), 1);
        EXPECT_EQ(privateCounter, 300000u);
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < c.newDatabases; ++i) ids.push_back(find("Forum " + std::to_string(i), 1).id);
        // Stands for another user of the stored counter while the import holds its private one.
        if (c.storedMeanwhile != 0) {
            CTL = ControlBuffer{};
            CTL.ID = 1;
            Control.get(ControlBuffer::IdKey);
            CTL.NEXTNUMBER = c.storedMeanwhile;
            Control.put();
        }
        ASSERT_EQ(ImportLock(2, privateCounter), 1);
        // The higher of the two counters wins: 300000 plus 3 draws gives 300003, while a stored
        // 390000 beats a private 300001.
        EXPECT_EQ(counter(), c.expectedStored);
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], 300000u + i);
        OP_CLOSE(1, TABLE::Control);
        const std::uint32_t next = NextNr();
        OP_CLOSE(0, TABLE::Control);
        EXPECT_EQ(next, c.expectedStored) << "the next draw after the import";
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
    }
}

TEST_F(TargetsTest, StagedRowsGetTheirKeysAndADuplicateKeyIsTolerated) {
    ASSERT_EQ(UpdateForumCount(24), 1);
    std::uint32_t privateCounter = 0;
    ASSERT_EQ(ImportLock(1, privateCounter), 1);
    for (const char* id : {"<a@x>", "<b@x>"}) {
        TID = TempIDBuffer{};
        TID.MSGNUMBER = 300000;  // the same number twice: a duplicate in a unique key
        TID.IDSTRING = id;
        TempID.append();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    EXPECT_EQ(ImportLock(2, privateCounter), 1);
    TID = TempIDBuffer{};
    TID.MSGNUMBER = 300000;
    TempID.get(TempIDBuffer::IDKEY);
    EXPECT_EQ(rt::errorCode(), 0) << "read by its key";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TargetsTest, AMissingCounterStopsTheImportWithABoxOnlyWhenAttended) {
    for (std::uint8_t doTask : {0, 2, 6}) {
        SCOPED_TRACE(int(doTask));
        // Clears the boxes of the previous pass, which would otherwise be counted again.
        rt::headless::reset();
        Mem.DoTask = doTask;
        setCounter(0);
        // Starts at a value other than 0, to show that a failed lock really sets the counter to 0.
        std::uint32_t privateCounter = 77;
        EXPECT_EQ(ImportLock(1, privateCounter), 0);
        EXPECT_EQ(privateCounter, 0u);
        const auto shown = boxes();
        if (doTask == 0) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].box.text, "No access to Control File!\r\nImport will not proceed!\r\n");
            EXPECT_EQ(shown[0].box.title, "Warning!");
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    Mem.DoTask = 0;
}

TEST_F(TargetsTest, SaveFileTellsWhichForumMessagesCameBefore) {
    OP_CLOSE(1, TABLE::SaveFile);
    IMP.FORUMNUMBER = 11;
    IMP.MSGNUMBER = 42;
    SaveFile.add();
    ASSERT_EQ(rt::errorCode(), 0);
    EXPECT_TRUE(InSaveFile(11, 42));
    // The other message and then the other forum: both parts of the key have to match.
    EXPECT_FALSE(InSaveFile(11, 43));
    EXPECT_FALSE(InSaveFile(12, 42));
    OP_CLOSE(0, TABLE::SaveFile);
}

TEST_F(TargetsTest, CountsAreMarkedStaleUntilTheCountIsStored) {
    // The count modes below take no database, so they work on the one made current here.
    useDatabase(13, 3, 2);
    // Starts as true, so that the false after the first call must come from the call itself.
    bool wasSet = true;
    ASSERT_EQ(qy::import::MarkCountsStale(13, wasSet), 1);
    EXPECT_FALSE(wasSet);
    EXPECT_EQ(database(13).COUNTFLAG, 1);
    ASSERT_EQ(qy::import::MarkCountsStale(13, wasSet), 1);
    EXPECT_TRUE(wasSet) << "a run that ended before its count leaves the flag";

    OP_CLOSE(1, TABLE::Mail);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        MAI = MailBuffer{};
        MAI.MAILID = i;
        Mail.add();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    OP_CLOSE(0, TABLE::Mail);
    // Mode 25 counts the Mail rows, stores 3 and clears the stale flag in the same go.
    ASSERT_EQ(UpdateForumCount(25), 1);
    EXPECT_EQ(database(13).MSGCOUNT, 3u);
    EXPECT_EQ(database(13).COUNTFLAG, 0);
    // Mode 23 counts MsgNmbr instead and overwrites the 3 with 0, so the mode has to fit the type
    // of the database.
    EXPECT_EQ(UpdateForumCount(23), 1);
    EXPECT_EQ(database(13).MSGCOUNT, 0u) << "MsgNmbr of a mail database is empty";
    EXPECT_EQ(UpdateForumCount(22), 0);
}

}  // namespace
