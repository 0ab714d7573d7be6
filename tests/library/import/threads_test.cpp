// Threads by heading, the message-id registry of a newsgroup database, and the person recounts.

#include <gtest/gtest.h>

#include <string>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "runtime/headless/headless.h"
#include "tests/library/import/import_support.h"

namespace {

using importtest::ImportTest;

// FindThread looks a thread up by section and heading and draws a new number when it finds none.
// The rows run in order against one table, so a later row can expect a number drawn by an earlier
// one: "Roses in wine" draws 300002 and gets it back two rows later.
TEST_F(ImportTest, ThreadsAreFoundBySectionAndTheFirstFiftyCharacters) {
    setCounter(300000);
    useDatabase(11, 1, 1);
    OP_CLOSE(1, TABLE::Threads, TABLE::Control);
    const std::string fifty(50, 'h');
    struct Case {
        const char* name;
        std::uint32_t section;
        std::string heading;
        std::uint32_t thread;  // 0: a new one, the next number drawn
        std::string sortName;
    };
    // Mirrors the counter set above and moves on just at the rows with thread 0. A new row of that
    // kind put in the middle shifts the numbers written out in the rows after it.
    std::uint32_t next = 300000;
    const Case cases[] = {
        {"first of a thread", 1, "Roses in winter", 0, "Roses in w"},
        {"same heading same section", 1, "Roses in winter", 300000, "Roses in w"},
        {"same heading other section", 2, "Roses in winter", 0, "Roses in w"},
        {"same sort name other heading", 1, "Roses in wine", 0, "Roses in w"},
        {"other case is another heading", 1, "ROSES IN WINTER", 0, "ROSES IN W"},
        {"after the case variant", 1, "Roses in wine", 300002, "Roses in w"},
        {"long heading", 1, fifty + " first", 0, "hhhhhhhhhh"},
        {"agrees in fifty characters", 1, fifty + " second", 300004, "hhhhhhhhhh"},
        {"empty heading", 1, "", 0, ""},
        {"empty heading again", 1, "", 300005, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t thread = 0;
        // Starts as "x" so that the rows with an empty heading prove the sort name is overwritten,
        // not left alone.
        rt::Str<10> sortName("x");
        ASSERT_EQ(FindThread(c.section, c.heading, thread, sortName), 0);
        EXPECT_EQ(thread, c.thread == 0 ? next++ : c.thread);
        EXPECT_EQ(rt::CLIP(sortName.view()), c.sortName);
    }
    // Six of the ten rows draw a number, 300000 to 300005; the other four must add no record.
    EXPECT_EQ(Threads.records(), 6);
    // The record is read back by number to show what was stored: the heading was cut to fifty
    // characters, so " first" is gone and " second" could match it.
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = 300004;
    Threads.get(ThreadsBuffer::ThreadKey);
    EXPECT_EQ(rt::CLIP(THR.HEADING.view()), fifty);
    OP_CLOSE(0, TABLE::Threads, TABLE::Control);
}

// With the counter at the top of its 32 bits no further number can be drawn. FindThread then
// answers 1 instead of 0 and ends the transaction its caller opened, so a caller must not go on as
// if it were still inside.
TEST_F(ImportTest, ThreadWithoutAnIdentifierFailsAndRollsBack) {
    setCounter(0xFFFFFFFFu);
    useDatabase(11, 1, 1);
    OP_CLOSE(1, TABLE::Threads, TABLE::Control);
    rt::LOGOUT(1, {&Threads});
    std::uint32_t thread = 0;
    rt::Str<10> sortName;
    EXPECT_EQ(FindThread(1, "Roses", thread, sortName), 1);
    EXPECT_FALSE(rt::inTransaction());
    bool warned = false;
    // The warning is searched among all boxes shown, so another box before or after it does not
    // matter.
    for (const auto& b : boxes()) warned = warned || b.box.text == "Transaction Frame Error!";
    EXPECT_TRUE(warned);
    EXPECT_EQ(Threads.records(), 0);
    OP_CLOSE(0, TABLE::Threads, TABLE::Control);
}

// ImportLock(1) ties numbering to the caller's variable: the value assigned after the call is the
// one FindThread draws. The variable therefore has to outlive the lock, until ImportLock(2) hands
// the count back.
TEST_F(ImportTest, ThreadNumbersUnderTheImportLockComeFromItsCounter) {
    setCounter(300000);
    useDatabase(11, 1, 1);
    ASSERT_EQ(UpdateForumCount(24), 1);
    std::uint32_t privateCounter = 0;
    ASSERT_EQ(ImportLock(1, privateCounter), 1);
    privateCounter = 300010;  // the staging drew ten
    OP_CLOSE(1, TABLE::Threads);
    std::uint32_t thread = 0;
    rt::Str<10> sortName;
    ASSERT_EQ(FindThread(1, "Roses", thread, sortName), 0);
    EXPECT_EQ(thread, 300010u);
    ASSERT_EQ(ImportLock(2, privateCounter), 1);
    // One thread took 300010, so the shared counter goes on at 300011; the ten numbers drawn
    // before it are covered too.
    EXPECT_EQ(counter(), 300011u);
    OP_CLOSE(0, TABLE::Threads);
}

// Sets up the tables MsgIdLup works with. An import's ids are staged in TempID under provisional
// numbers, the lookup turns them into lasting numbers through MsgString, and for a parent it also
// reads the stored message and its sender. The tests play the storing step themselves through
// store().
class MsgIdTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        useDatabase(14, 4, 3);
        OP_CLOSE(1, TABLE::TempID, TABLE::MsgString, TABLE::MsgNmbr, TABLE::Person);
        addPerson(500, "Ann", "Author", "ann@news.example");
    }
    void TearDown() override {
        // The tables are closed before the base class tears down what they were opened on.
        OP_CLOSE(0, TABLE::TempID, TABLE::MsgString, TABLE::MsgNmbr, TABLE::Person);
        ImportTest::TearDown();
    }
    // A new import: the staged ids of its messages and references.
    static void stage(std::initializer_list<std::pair<std::uint32_t, const char*>> ids) {
        // Just the staging is emptied. MsgString keeps its ids, which is what lets a second
        // stage() in one test stand for a later import.
        TempID.empty();
        for (const auto& [number, id] : ids) {
            TID = TempIDBuffer{};
            TID.MSGNUMBER = number;
            TID.IDSTRING = id;
            TempID.add();
            // A failed ASSERT leaves this helper but not the test that called it, so the test's
            // later checks still run and may fail as a consequence.
            ASSERT_EQ(rt::errorCode(), 0);
        }
    }
    // Stores a message under the number MsgIdLup gave. Until this is done an id may be registered
    // while its message is still missing.
    static void store(std::uint32_t number, std::uint32_t ref, std::uint32_t thread) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = number;
        MSG.REFNUMBER = ref;
        MSG.THREADNUMBER = thread;
        MSG.THREADALPHA = "Parent sub";
        MSG.FROMID = 500;
        MsgNmbr.add();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    // The result is 1 when the message is to be stored, 0 when it is not (a duplicate, or no
    // staged id) and 2 when the registration failed.
    struct Answer {
        std::uint8_t result;
        std::uint32_t number;
        std::uint8_t flag;
    };
    static Answer own(std::uint32_t n) {
        // The flag starts at 9, a value no test expects, so a lookup that leaves it unset shows
        // up. The number goes in as the staged one and comes back as the registered one.
        Answer a{0, n, 9};
        a.result = MsgIdLup(1, a.number, a.flag);
        return a;
    }
};

TEST_F(MsgIdTest, ReplyBeforeItsParentAcrossTwoImports) {
    // First import: the reply 1001 refers to a parent nobody has stored.
    stage({{1001, "<reply@x>"}, {1002, "<parent@x>"}});
    Answer a = own(1001);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.number, 1001u);
    EXPECT_EQ(a.flag, 1);
    // The thread starts at 7 so that the 0 expected below proves the lookup clears it for a
    // missing parent.
    std::uint32_t ref = 1002, thread = 7;
    std::uint8_t missing = 0;
    rt::Str<60> address("a"), name("n");
    rt::Str<10> sortName("s");
    EXPECT_EQ(MsgIdLup(2, ref, missing, thread, address, name, sortName), 1);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(ref, 1002u) << "the placeholder takes the reply's reference number";
    EXPECT_EQ(thread, 0u);
    // The reply is stored pointing to 1002 before that message exists. When the parent arrives and
    // takes 1002, the link holds without the reply being written again.
    store(1001, ref, 0);

    // Second import: the parent comes as 2001 and takes the number its reply points to.
    stage({{2001, "<PARENT@x>"}, {2002, "<reply2@x>"}, {2003, "<parent@x>"}, {2004, "<gone@x>"}});
    // The id differs from the registered one in case alone and must still match, so 2001 becomes
    // 1002.
    a = own(2001);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.number, 1002u);
    EXPECT_EQ(a.flag, 1);
    store(1002, 0, 88);

    // 2003 is staged with the same id as the parent, now stored as 1002. The lookup therefore
    // reports nothing missing and fills thread and sort name from the message, and name and
    // address from person 500.
    ref = 2003;
    EXPECT_EQ(MsgIdLup(2, ref, missing, thread, address, name, sortName), 1);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(ref, 1002u);
    EXPECT_EQ(thread, 88u);
    EXPECT_EQ(rt::CLIP(sortName.view()), "Parent sub");
    EXPECT_EQ(rt::CLIP(name.view()), "Ann Author");
    EXPECT_EQ(rt::CLIP(address.view()), "ann@news.example");

    ref = 9999;
    EXPECT_EQ(MsgIdLup(2, ref, missing, thread, address, name, sortName), 0) << "no reference staged";
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(own(9999).result, 0) << "a message without its id is not stored";
}

TEST_F(MsgIdTest, MessageImportedAgainIsADuplicateUnlessReimported) {
    stage({{1001, "<m@x>"}});
    ASSERT_EQ(own(1001).result, 1);
    store(1001, 0, 1);
    stage({{3001, "<m@x>"}});
    struct Case {
        std::uint8_t reimport;
        Answer expected;
    };
    // Both rows come back with the old number 1001 and flag 0. The result alone tells whether the
    // message is dropped or stored again under that number.
    for (const Case& c : {Case{0, {0, 1001, 0}}, Case{1, {1, 1001, 0}}}) {
        SCOPED_TRACE(int(c.reimport));
        ImpReimport = c.reimport;
        const Answer a = own(3001);
        EXPECT_EQ(a.result, c.expected.result);
        EXPECT_EQ(a.number, c.expected.number);
        EXPECT_EQ(a.flag, c.expected.flag);
    }
}

TEST_F(MsgIdTest, FailedRegistrationIsAnErrorNeverADuplicateOrNoParent) {
    stage({{1001, "<own@x>"}, {1002, "<parent@x>"}});
    Mem.DoTask = 2;
    // A registry that cannot be written: opened for reading only.
    MsgString.close();
    MsgString.open(rt::access::kReadOnlyDenyNone);
    ASSERT_EQ(rt::errorCode(), 0);
    // 2 has to stay apart from 0: taken for a duplicate, the message would be dropped silently,
    // and in the parent lookup below 0 would read as a message without a reference.
    EXPECT_EQ(own(1001).result, 2);
    std::uint32_t ref = 1002, thread = 0;
    std::uint8_t missing = 0;
    rt::Str<60> address, name;
    rt::Str<10> sortName;
    EXPECT_EQ(MsgIdLup(2, ref, missing, thread, address, name, sortName), 2);
    MsgString.close();
    MsgString.open(rt::access::kReadWriteDenyNone);
    // Neither failed call left an id behind, so a later attempt starts from an empty registry.
    EXPECT_EQ(MsgString.records(), 0);
    Mem.DoTask = 0;
}

class PersonCountTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        useDatabase(13, 3, 2);
        OP_CLOSE(1, TABLE::Person, TABLE::Mail, TABLE::MsgNmbr);
        // Sort names hold ten characters, so both surnames become "Andersson-" and just the
        // person's number can tell these two apart.
        addPerson(1, "Ann", "Andersson-Berg", "ann@x");
        addPerson(2, "Bo", "Andersson-Bergh", "bo@x");  // the same sort name
        addPerson(3, "Name", "Unknown", "");
        addPerson(4, "Nobody", "Nothing", "n@x");
    }
    void TearDown() override {
        OP_CLOSE(0, TABLE::Person, TABLE::Mail, TABLE::MsgNmbr);
        ImportTest::TearDown();
    }
    static void mail(std::uint32_t id, std::uint32_t from, const char* fromAlpha, std::uint32_t to,
                     const char* toAlpha, std::uint8_t ccr = 0) {
        MAI = MailBuffer{};
        MAI.MAILID = id;
        MAI.DATE = 80000 + static_cast<std::int32_t>(id);
        MAI.TIME = 6001;
        MAI.FROMID = from;
        MAI.FROMALPHA = fromAlpha;
        MAI.TOID = to;
        MAI.TOALPHA = toAlpha;
        MAI.CCR = ccr;
        Mail.add();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    static void message(std::uint32_t id, std::uint32_t from, const char* fromAlpha, std::uint32_t to,
                        const char* toAlpha) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = id;
        MSG.FROMID = from;
        MSG.FROMALPHA = fromAlpha;
        MSG.TOID = to;
        MSG.TOALPHA = toAlpha;
        MsgNmbr.add();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    // Loads the person into PER and sets the counts there without writing the record. The recount
    // functions compare with this buffer and correct it in place.
    static void person(std::uint32_t id, std::uint32_t from, std::uint32_t to) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        ASSERT_EQ(rt::errorCode(), 0);
        PER.FROMCOUNT = from;
        PER.TOCOUNT = to;
    }
};

TEST_F(PersonCountTest, MailCountsOfSendersCarbonCopiesAndNameUnknown) {
    mail(1, 1, "andersson-", 3, "Unknown");
    mail(2, 1, "Andersson-", 2, "Andersson-");
    mail(3, 2, "Andersson-", 1, "ANDERSSON-");
    // One mail to two more recipients is stored once per copy, each with CCR set.
    mail(4, 1, "Andersson-", 3, "Unknown", 1);
    mail(5, 1, "Andersson-", 2, "Andersson-", 1);
    struct Case {
        const char* name;
        std::uint32_t person, storedFrom, storedTo;
        std::uint8_t mode, result;
        std::uint32_t from, to;
    };
    // Person 1 sends mails 1, 2, 4 and 5 and receives mail 3, which gives 4 and 1; the odd case of
    // the names in mails 1 and 3 must not matter. Result 0 means nothing was changed, 2 that the
    // counts were corrected, 3 that mode 0 found no mails.
    const Case cases[] = {
        {"counts right", 1, 4, 1, 0, 0, 4, 1},
        {"counts wrong", 1, 0, 0, 0, 2, 4, 1},
        {"same sort name, other person", 2, 1, 1, 0, 2, 1, 2},
        {"Name Unknown as receiver", 3, 0, 0, 0, 2, 0, 2},
        {"no mails, mode 0 leaves them", 4, 5, 6, 0, 3, 5, 6},
        {"no mails, mode 1 clears them", 4, 5, 6, 1, 2, 0, 0},
        {"no mails, another mode", 4, 5, 6, 7, 0, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        person(c.person, c.storedFrom, c.storedTo);
        EXPECT_EQ(CFromToMail(c.mode), c.result);
        EXPECT_EQ(PER.FROMCOUNT, c.from);
        EXPECT_EQ(PER.TOCOUNT, c.to);
    }
}

TEST_F(PersonCountTest, MessageCountsOfSendersAndReceivers) {
    message(10, 1, "Andersson-", 2, "Andersson-");
    message(11, 1, "Andersson-", 3, "Unknown");
    message(12, 2, "Andersson-", 1, "Andersson-");
    struct Case {
        const char* name;
        std::uint32_t person, storedFrom, storedTo;
        std::uint8_t result;
        std::uint32_t from, to;
    };
    // Person 1 sends 10 and 11 and receives 12. There is no mode here: a person without messages
    // gives 3 and keeps the counts 5 and 6.
    const Case cases[] = {
        {"counts right", 1, 2, 1, 0, 2, 1},
        {"counts wrong", 2, 0, 0, 2, 1, 1},
        {"receiver only", 3, 9, 9, 2, 0, 1},
        {"no messages", 4, 5, 6, 3, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        person(c.person, c.storedFrom, c.storedTo);
        EXPECT_EQ(CountPersMsg(), c.result);
        EXPECT_EQ(PER.FROMCOUNT, c.from);
        EXPECT_EQ(PER.TOCOUNT, c.to);
    }
}

}  // namespace
