// Record input and output with the system's reports: UppDat's boxes in modes 7 and 8, attended and
// unattended; holds against another thread; SaveRec's check for a change by another thread; queue
// errors and transaction starts. On the real Sections table in a scratch database.

#include "library/tables/record_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/queue.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/dialogs.h"
#include "tests/library/tables/tables_support.h"

namespace {

namespace hl = rt::headless;

// The tests call the record functions on a real table and judge each call by its return value, the
// error code left behind, the message boxes the headless runtime recorded and what is then stored.
// State passes through globals: the SEC and PER buffers, Mem.DoTask, GlobalRequest and the table's
// current record. Conflicts come from threads begun with rt::start, which either run to their end
// or park on a wait point while they keep a hold or a transaction. The SaveRec tests depend on
// call order: a first call prepares the queue and returns a position, and later calls hand both
// back.
constexpr std::string_view kRolledBack = "\r\nThe last transaction is rolled back.";

// The fixture gives each test the Person and Sections tables already open, and cleans up after
// tests that stopped halfway.
class RecordIo : public tablestest::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        // The directory settings and the F1 directory are in place before the tables are opened,
        // because title_ expects the Sections file inside F1.
        Mem.FileDir = sys();
        Mem.Dirnamn = "F1";
        makeDir("F1");
        // Action 1 opens the tables. A failed ASSERT here in SetUp keeps the test body from
        // running on closed tables.
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Person, TABLE::Sections));
        title_ = sys("F1\\IDX006.TPS");
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT can leave its transaction running, so it is
        // undone before the tables are closed.
        if (rt::inTransaction()) rt::ROLLBACK();
        rt::waitForAllThreads();
        OP_CLOSE(4, TABLE::Person, TABLE::Sections);
        TablesTest::TearDown();
    }

    // Fills this thread's SEC buffer from scratch, so nothing from an earlier record slips in.
    // SECTIONNUMBER takes only the low 8 bits of the id, which is enough for the small ids used
    // here. A failed ASSERT leaves this helper only; the calling test goes on.
    static void addSection(std::uint32_t id, const char* name) {
        SEC = SectionsBuffer{};
        SEC.SECSYSID = id;
        SEC.SECTIONNUMBER = static_cast<std::uint8_t>(id);
        SEC.DESCRIPTION = name;
        Sections.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    // The key field in SEC selects the record, and a successful get loads SEC and makes that
    // record the current one for a later put or erase. Unsaved changes in SEC are therefore lost,
    // which is why tests edit the buffer after this call.
    static bool readSection(std::uint32_t id) {
        SEC.SECSYSID = id;
        Sections.get(SectionsBuffer::SysIdKey);
        return rt::errorCode() == 0;
    }
    // The description stored for a section, read on a thread of its own so that this thread's
    // buffer and current record stay as they are.
    static std::string storedName(std::uint32_t id) {
        // Stays in place when the read fails, so tests compare with "(none)" to prove that a
        // record is absent.
        std::string name = "(none)";
        // The lambda writes to a local by reference and the value is returned straight afterwards,
        // so this counts on the new thread having done its read by the time rt::start returns.
        rt::start([&] {
            if (readSection(id)) name = SEC.DESCRIPTION.str();
        });
        return name;
    }

    // Expected title of boxes about a failed write or a deleted record: the path of the Sections
    // file. Other boxes have fixed titles.
    std::string title_;
};

// ---------------------------------------------------------------------------------------------
// UppDat

struct UppDatCase {
    const char* name;
    std::function<void()> arrange;  // leaves the buffer (and current record) for the operation
    // 1 adds, 2 puts, 3 deletes and 4 appends.
    std::uint8_t operation;
    std::string text;  // the two lines of the box
};

TEST_F(RecordIo, UppDatReportsEachFailureInModes7And8AttendedOrNot) {
    // The runtime's own text is expected cut to 50 characters; a shorter text stays whole.
    const std::string notOpen =
        "Record add error!\r\n" + std::string(rt::standardErrorText(rt::err::kNotOpen)).substr(0, 50);
    const UppDatCase cases[] = {
        {"AddWithAKeyThatExists", [] { SEC.SECSYSID = 2; }, 1,
         "Record add error!\r\nA record with identical key already exists!"},
        {"PutAfterAnotherThreadDeletedTheRecord",
         [] {
             // Makes record 1 current on this thread before the other thread erases it, so the put
             // has a target that no longer exists.
             readSection(1);
             rt::start([] {
                 readSection(1);
                 Sections.erase();
             });
             SEC.DESCRIPTION = "too late";
         },
         2, "Record update error!\r\nRecord not available!"},
        {"DeleteWithoutACurrentRecord",
         [] {
             readSection(2);
             Sections.erase();  // the current record is gone: nothing left to delete
         },
         3, "Record delete error!\r\nRecord not available!"},
        {"AnyOtherErrorGivesTheRuntimeText", [] { Sections.close(); }, 1, notOpen},
    };
    // Two modes, three DoTask values and four cases give 24 runs, each on freshly filled tables.
    for (std::uint8_t mode : {7, 8}) {
        // 0 is the attended run that shows boxes; 2 and 6 both stand for unattended runs, where
        // the result must be the same but no box may appear.
        for (std::uint8_t doTask : {0, 2, 6}) {
            for (const UppDatCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + " DoTask " +
                             std::to_string(doTask));
                // Every run starts over, since the cases delete records and the last one leaves
                // Sections closed.
                OP_CLOSE(3, TABLE::Person, TABLE::Sections);  // empty
                ASSERT_TRUE(OP_CLOSE(1, TABLE::Person, TABLE::Sections));
                addSection(1, "one");
                addSection(2, "two");
                hl::reset();
                // Runs before the transaction starts, so the staged failure is not part of what
                // gets rolled back. The Person record added below uses its own buffer and leaves
                // SEC as arranged.
                c.arrange();
                if (mode == 8) {
                    // The transaction's own change, on another table: it must be undone.
                    rt::LOGOUT(5, {&Person});
                    ASSERT_EQ(rt::errorCode(), 0);
                    PER = PersonBuffer{};
                    PER.PERSONID = 8;
                    PER.PERSONSTRING = "in the transaction";
                    Person.add();
                    ASSERT_EQ(rt::errorCode(), 0);
                }
                Mem.DoTask = doTask;

                // 0 means the operation failed, in both modes and with or without a box.
                EXPECT_EQ(UppDat(Sections, c.operation, mode), 0);
                EXPECT_NE(rt::errorCode(), 0);  // the caller may still ask why
                Mem.DoTask = 0;
                const auto shown = boxes();
                if (doTask == 0) {
                    ASSERT_EQ(shown.size(), 1u);
                    EXPECT_EQ(shown[0].box.title, title_);
                    // Mode 8 adds a third line: for the add of an existing key the box reads
                    // "Record add error!", then the identical key line, then the rollback line.
                    EXPECT_EQ(shown[0].box.text, mode == 8 ? c.text + std::string(kRolledBack) : c.text);
                    EXPECT_EQ(shown[0].box.buttons, rt::button::Ok);
                } else {
                    EXPECT_TRUE(shown.empty());
                }
                if (mode == 8) {
                    // Rolled back also when nobody is told.
                    EXPECT_FALSE(rt::inTransaction());
                    EXPECT_EQ(Person.records(), 0);
                }
                OP_CLOSE(4, TABLE::Person, TABLE::Sections);
            }
        }
    }
}

TEST_F(RecordIo, UppDatWritesAndReportsNothingWhenTheOperationSucceeds) {
    addSection(1, "one");
    // Only the key is changed before the add, so the new record differs from section 1 by its
    // SECSYSID.
    SEC.SECSYSID = 2;
    EXPECT_EQ(UppDat(Sections, 1, 7), 1);
    // Reading section 2 makes it the current record, which the put below writes to.
    ASSERT_TRUE(readSection(2));
    SEC.DESCRIPTION = "changed";
    EXPECT_EQ(UppDat(Sections, 2, 7), 1);
    // Read on another thread, so the check does not depend on what this thread still has in its
    // buffer.
    EXPECT_EQ(storedName(2), "changed");
    ASSERT_TRUE(readSection(1));
    // Mode 8 with no transaction running: a delete that succeeds still gives 1 and shows nothing.
    EXPECT_EQ(UppDat(Sections, 3, 8), 1);
    EXPECT_EQ(storedName(1), "(none)");
    SEC.SECSYSID = 3;
    SEC.DESCRIPTION = "appended";
    EXPECT_EQ(UppDat(Sections, 4, 7), 1);  // found once the keys are built
    Sections.build();
    EXPECT_EQ(storedName(3), "appended");
    // An unknown operation gives 0 without a box, so a 0 alone does not prove that the user was
    // told something.
    EXPECT_EQ(UppDat(Sections, 9, 7), 0);  // no such operation
    EXPECT_TRUE(boxes().empty());
}

// A failed put must not leave the record held. The test holds record 1, makes its put fail on a
// duplicate key, then lets another thread try to hold the same record.
TEST_F(RecordIo, UppDatMode7LetsGoOfTheHeldRecord) {
    addSection(1, "one");
    addSection(2, "two");
    SEC.SECSYSID = 1;
    ASSERT_EQ(HoldRec(Sections, SectionsBuffer::SysIdKey, 1, {}), 1);
    SEC.SECSYSID = 2;  // a key that exists: the put fails
    EXPECT_EQ(UppDat(Sections, 2, 7), 0);
    EXPECT_EQ(boxes().at(0).box.text, "Record update error!\r\nA record with identical key already exists!");
    // Another thread may hold record 1 now.
    int otherHold = -1;
    rt::start([&] {
        SEC.SECSYSID = 1;
        // The hold takes effect with the get that follows, and that get's error code tells whether
        // the record was free.
        Sections.hold(0);
        Sections.get(SectionsBuffer::SysIdKey);
        otherHold = rt::errorCode();
        Sections.release();
    });
    EXPECT_EQ(otherHold, 0);
}

// ---------------------------------------------------------------------------------------------
// HoldRec

TEST_F(RecordIo, HoldRecAgainstARecordHeldByAnotherThread) {
    addSection(1, "one");
    rt::RuntimeLockGuard guard;
    rt::WaitPoint wp;
    // The two flags are the handshake: held tells this thread that the record is taken, done tells
    // the other thread to let go.
    bool held = false, done = false;
    rt::start([&] {
        SEC.SECSYSID = 1;
        Sections.hold(0);
        Sections.get(SectionsBuffer::SysIdKey);
        // held becomes true only if the get succeeded. If it failed, the wait below runs out after
        // 5 seconds and the test stops there.
        wp.update([&] { held = rt::errorCode() == 0; });
        wp.wait([&] { return done; });
        Sections.release();
    });
    ASSERT_TRUE(wp.wait([&] { return held; }, std::chrono::seconds(5)));

    for (std::uint8_t doTask : {0, 2}) {
        SCOPED_TRACE(doTask);
        hl::reset();
        Mem.DoTask = doTask;
        SEC.SECSYSID = 1;
        EXPECT_EQ(HoldRec(Sections, SectionsBuffer::SysIdKey, 1, {}), 0);
        // The error stays readable after HoldRec returns, so a caller in an unattended run can
        // still tell a held record from a missing one.
        EXPECT_EQ(rt::errorCode(), rt::err::kHeld);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), doTask ? 0u : 1u);
        if (!doTask) {
            EXPECT_EQ(shown[0].box.title, "The record is not accessible!");
            EXPECT_EQ(shown[0].box.text,
                      "The record is locked by another user!\r\nUpdate is cancelled, try again later!");
        }
    }
    Mem.DoTask = 0;
    // Must come before waitForAllThreads: the other thread ends only once done is set, and waiting
    // for it first would never return.
    wp.update([&] { done = true; });
    rt::waitForAllThreads();
    SEC.SECSYSID = 1;
    // Success both reads and holds the record: SEC is filled from the table, and the caller has to
    // release it.
    EXPECT_EQ(HoldRec(Sections, SectionsBuffer::SysIdKey, 1, {}), 1);  // free once the other let go
    EXPECT_EQ(SEC.DESCRIPTION, "one");
    Sections.release();
}

TEST_F(RecordIo, HoldRecReportsAGoneOrUnreadableRecordAndHoldsNothing) {
    addSection(1, "one");
    addSection(2, "two");
    ASSERT_TRUE(readSection(2));
    // Taken while record 2 still exists, so after the erase it is a well-formed position that
    // leads to a deleted record.
    const std::string positionOfTwo = Sections.position();
    rt::start([] {
        readSection(2);
        Sections.erase();
    });
    // The leading spaces belong to the box text and are compared exactly.
    const std::string gone =
        "The record has been deleted by another user!\r\n                   Update is cancelled!";
    const std::string unreadable =
        "               The record cannot be read!\r\nUpdate is cancelled, try again later!";
    struct Case {
        const char* name;
        std::function<std::uint8_t()> hold;
        std::string title;
        std::string text;
    };
    // TableNotOpen has to stay last, because it closes Sections and nothing in the loop opens it
    // again.
    const Case cases[] = {
        {"ByKeyAfterAnotherThreadDeletedIt",
         [] {
             SEC.SECSYSID = 2;
             return HoldRec(Sections, SectionsBuffer::SysIdKey, 1, {});
         },
         title_, gone},
        {"ByPositionAfterAnotherThreadDeletedIt", [&] { return HoldRec(Sections, 0, 0, positionOfTwo); },
         title_, gone},
        {"ByAPositionThatIsNoPosition", [] { return HoldRec(Sections, 0, 0, "x"); }, title_, gone},
        {"TableNotOpen",
         [] {
             Sections.close();
             return HoldRec(Sections, 0, 0, "1");
         },
         "The record is not accessible!", unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        EXPECT_EQ(c.hold(), 0);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].box.title, c.title);
        EXPECT_EQ(shown[0].box.text, c.text);
        // With the table closed there is no record to test for a leftover hold.
        if (!Sections.isOpen()) continue;
        // Nothing stays held, and the next plain read does not hold either.
        ASSERT_TRUE(readSection(1));
        int otherHold = -1;
        rt::start([&] {
            SEC.SECSYSID = 1;
            Sections.hold(0);
            Sections.get(SectionsBuffer::SysIdKey);
            otherHold = rt::errorCode();
            Sections.release();
        });
        EXPECT_EQ(otherHold, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// SaveRec

using EditRow = SectionsBuffer;

// The fourth argument 1 asks SaveRec to prepare: it refills the queue with two copies of the
// record in SEC. It returns the record's position for a change or a delete (2 and 3), and an empty
// string for requests 1 and 9, which have no stored record to find again.
TEST_F(RecordIo, SaveRecPreparesRowsAndThePositionByRequest) {
    addSection(1, "one");
    struct Case {
        const char* name;
        std::uint8_t request;
        bool position;
    };
    const Case cases[] = {
        {"Insert", 1, false}, {"Change", 2, true}, {"Delete", 3, true}, {"Other", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(readSection(1));
        rt::Queue<EditRow> edit;
        edit.buf.SECSYSID = 77;  // leftovers of an earlier form
        edit.add();
        // Set to the same value as the request argument, as in the other SaveRec tests.
        GlobalRequest = c.request;
        const std::string pos = SaveRec(&SEC, sizeof SEC, edit, 1, c.request, Sections, {});
        EXPECT_EQ(pos, c.position ? Sections.position() : std::string());
        // One leftover row plus two new ones would make 3, so a count of 2 shows that the queue
        // was emptied first.
        ASSERT_EQ(edit.records(), 2u);
        for (std::size_t row : {1u, 2u}) {
            edit.get(row);
            EXPECT_EQ(edit.buf.SECSYSID, 1u);
            EXPECT_EQ(edit.buf.DESCRIPTION, "one");
        }
    }
}

// Follows one conflict through the queue. The reference copy starts as "one"; the other thread
// stores "theirs"; the first accept finds the difference, warns and makes "theirs" the new
// reference; the second accept finds stored record and reference equal and writes "mine again".
TEST_F(RecordIo, SaveRecFindsAChangeByAnotherThreadThenWritesOnTheSecondAccept) {
    addSection(1, "one");
    ASSERT_TRUE(readSection(1));
    rt::Queue<EditRow> edit;
    GlobalRequest = 2;
    const std::string pos = SaveRec(&SEC, sizeof SEC, edit, 1, 2, Sections, {});
    ASSERT_FALSE(pos.empty());

    // Another user changes the record while this form is open.
    rt::start([] {
        readSection(1);
        SEC.DESCRIPTION = "theirs";
        Sections.put();
    });
    SEC.DESCRIPTION = "mine";
    // With 0 as the fourth argument SaveRec checks and writes. The empty string means that nothing
    // was written and the form stays open to another try.
    EXPECT_EQ(SaveRec(&SEC, sizeof SEC, edit, 0, 2, Sections, pos), "");
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].box.title, "Warning!");
    EXPECT_EQ(shown[0].box.text, "The record has just been changed by another user!\r\nTry again!");
    EXPECT_EQ(storedName(1), "theirs");
    EXPECT_EQ(SEC.DESCRIPTION, "theirs");     // the form shows the stored version
    EXPECT_EQ(edit.buf.DESCRIPTION, "mine");  // the save area holds the working copy
    // This get overwrites edit.buf, so the working copy has to be checked before it.
    edit.get(1);
    EXPECT_EQ(edit.buf.DESCRIPTION, "theirs");  // the new reference copy
    // Nothing is held while the user looks at the warning.
    int otherHold = -1;
    rt::start([&] {
        SEC.SECSYSID = 1;
        Sections.hold(0);
        Sections.get(SectionsBuffer::SysIdKey);
        otherHold = rt::errorCode();
        Sections.release();
    });
    EXPECT_EQ(otherHold, 0);

    // The user accepts again: written over the version the warning showed.
    hl::reset();
    SEC.DESCRIPTION = "mine again";
    // The position from the preparing call is still valid after the warning; the form does not
    // have to prepare again.
    EXPECT_EQ(SaveRec(&SEC, sizeof SEC, edit, 0, 2, Sections, pos), "OK");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(storedName(1), "mine again");
}

TEST_F(RecordIo, SaveRecDeletesAnUnchangedRecordAndReportsAGoneOne) {
    addSection(1, "one");
    addSection(2, "two");
    rt::Queue<EditRow> edit;
    GlobalRequest = 3;
    ASSERT_TRUE(readSection(1));
    // Prepares the delete; the same queue is prepared anew for section 2 further down.
    const std::string pos1 = SaveRec(&SEC, sizeof SEC, edit, 1, 3, Sections, {});
    EXPECT_EQ(SaveRec(&SEC, sizeof SEC, edit, 0, 3, Sections, pos1), "OK");
    EXPECT_EQ(storedName(1), "(none)");

    ASSERT_TRUE(readSection(2));
    // The second half tests a change, so the request is switched before its preparing call.
    GlobalRequest = 2;
    const std::string pos2 = SaveRec(&SEC, sizeof SEC, edit, 1, 2, Sections, {});
    rt::start([] {
        readSection(2);
        Sections.erase();
    });
    // A record that is gone gives the empty string, with the same box that HoldRec shows for it;
    // "0" is kept for a write that was tried and failed.
    EXPECT_EQ(SaveRec(&SEC, sizeof SEC, edit, 0, 2, Sections, pos2), "");
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].box.title, title_);
    EXPECT_EQ(shown[0].box.text,
              "The record has been deleted by another user!\r\n                   Update is cancelled!");
}

TEST_F(RecordIo, SaveRecGivesZeroWhenTheWriteFails) {
    addSection(1, "one");
    addSection(2, "two");
    rt::Queue<EditRow> edit;
    GlobalRequest = 2;
    ASSERT_TRUE(readSection(1));
    const std::string pos = SaveRec(&SEC, sizeof SEC, edit, 1, 2, Sections, {});
    // The stored record 1 is untouched, so the check for another thread's change passes and it is
    // the put itself that fails on the duplicate key.
    SEC.SECSYSID = 2;  // the key of another record
    EXPECT_EQ(SaveRec(&SEC, sizeof SEC, edit, 0, 2, Sections, pos), "0");
    EXPECT_EQ(boxes().at(0).box.text, "Record update error!\r\nA record with identical key already exists!");
    EXPECT_EQ(storedName(1), "one");
}

// ---------------------------------------------------------------------------------------------
// QError and CheckTransaction

TEST_F(RecordIo, QErrorReportsQueueErrorsButNotAMissingEntry) {
    struct Case {
        const char* name;
        // Leaves the thread's error code set, which is the input that QError judges.
        std::function<void()> arrange;
        std::uint8_t mode;
        std::uint8_t doTask;
        // 1 means a queue error. It does not depend on the box: the Unattended and NoReport cases
        // give 1 and show nothing.
        std::uint8_t result;
        const char* title;  // nullptr: no box
        std::string text;
    };
    const std::string other = "Queue access error\r\nthe queue's own words";
    const Case cases[] = {
        {"Success", [] { rt::clearError(); }, 7, 0, 0, nullptr, ""},
        {"EntryNotFound",
         [] {
             rt::Queue<EditRow> q;
             // The queue is new and empty, so entry 3 cannot be found; that counts as an ordinary
             // outcome and gives 0.
             q.get(3);
         },
         7, 0, 0, nullptr, ""},
        {"NoMemory", [] { rt::setError(rt::err::kNoMemory); }, 7, 0, 1, "Fatal error!",
         "Queue access error\r\nInsufficient memory!"},
        {"BadFieldType", [] { rt::setError(75); }, 7, 0, 1, "Fatal error!",
         "Queue access error\r\nInvalid field type descriptor!"},
        {"OtherError", [] { rt::setError(33, "the queue's own words"); }, 7, 0, 1, "Warning!", other},
        {"RollBack", [] { rt::setError(33, "the queue's own words"); }, 8, 0, 1, "Fatal error",
         other + std::string(kRolledBack)},
        {"Unattended", [] { rt::setError(rt::err::kNoMemory); }, 7, 2, 1, nullptr, ""},
        {"NoReport", [] { rt::setError(rt::err::kNoMemory); }, 0, 0, 1, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::reset();
        Mem.DoTask = c.doTask;
        // Comes last before the call, so that no other runtime call can replace the error code in
        // between.
        c.arrange();
        EXPECT_EQ(QError(c.mode), c.result);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), c.title ? 1u : 0u);
        if (c.title) {
            // Titles are compared exactly: "Fatal error!" in mode 7, but "Fatal error" without the
            // exclamation mark when mode 8 rolls back.
            EXPECT_EQ(shown[0].box.title, c.title);
            EXPECT_EQ(shown[0].box.text, c.text);
        }
    }
}

TEST_F(RecordIo, QErrorMode8RollsBackAlsoUnattended) {
    for (std::uint8_t doTask : {0, 2}) {
        SCOPED_TRACE(doTask);
        rt::LOGOUT(5, {&Sections});
        ASSERT_EQ(rt::errorCode(), 0);
        // Both passes add id 8. If the first were not rolled back, the second add would fail on
        // the existing key.
        addSection(8, "in the transaction");
        Mem.DoTask = doTask;
        // Set after the add, because addSection ends with the error code at 0 and QError would
        // then have nothing to report.
        rt::setError(rt::err::kNoMemory);
        EXPECT_EQ(QError(8), 1);
        Mem.DoTask = 0;
        EXPECT_FALSE(rt::inTransaction());
        EXPECT_EQ(storedName(8), "(none)");
    }
}

TEST_F(RecordIo, CheckTransactionRollsBackAFailedStart) {
    rt::LOGOUT(5, {&Sections});
    // A start that succeeded gives 0 and leaves the transaction running for the caller.
    EXPECT_EQ(CheckTransaction(), 0);
    EXPECT_TRUE(rt::inTransaction());
    addSection(3, "first transaction");

    // A second start on the same thread fails; the transaction that runs is undone.
    rt::LOGOUT(5, {&Sections});
    // Saved straight after the failed start, since the box must quote this error and the calls
    // that follow may change it.
    const std::string why = rt::errorText();
    EXPECT_EQ(CheckTransaction(), 1);
    EXPECT_FALSE(rt::inTransaction());
    EXPECT_EQ(storedName(3), "(none)");
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].box.title, "Warning!");
    EXPECT_EQ(shown[0].box.text, "Transaction Frame Error!\r\n" + why);

    // Another thread's transaction makes the start wait, then fail: nothing shown unattended.
    // The other thread shares its wait point, which outlives this test however the threads meet.
    struct Shared {
        rt::WaitPoint wp;
        bool started = false, finish = false, done = false;
    };
    const auto shared = std::make_shared<Shared>();
    rt::RuntimeLockGuard guard;
    rt::start([shared] {
        rt::LOGOUT(1, {&Sections});
        // started tells that the other transaction really runs; the lock test below would mean
        // nothing without it.
        shared->wp.update([&] { shared->started = rt::errorCode() == 0; });
        shared->wp.wait([&] { return shared->finish; });
        rt::COMMIT();
        shared->wp.update([&] { shared->done = true; });
    });
    ASSERT_TRUE(shared->wp.wait([&] { return shared->started; }, std::chrono::seconds(5)));
    hl::reset();
    Mem.DoTask = 6;
    // Tries with a wait of 0 while the other thread has Sections in its transaction, so it fails
    // with kLocked.
    rt::LOGOUT(0, {&Sections});
    EXPECT_EQ(rt::errorCode(), rt::err::kLocked);
    EXPECT_EQ(CheckTransaction(), 1);
    EXPECT_TRUE(boxes().empty());
    Mem.DoTask = 0;
    // The other thread commits only after this, which keeps its transaction open through the
    // checks above. The last wait then confirms that it got past its commit.
    shared->wp.update([&] { shared->finish = true; });
    EXPECT_TRUE(shared->wp.wait([&] { return shared->done; }, std::chrono::seconds(5)));
}

}  // namespace
