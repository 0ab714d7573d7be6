// The File front over real drivers: sequences, positions, holds between threads, transactions
// across a keyed and a fixed-record file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "tests/support/scratch_dir.h"

namespace {

#pragma pack(push, 1)
// Packed to one byte, so the size and field offsets given to the record definition contain no
// padding. The field order is also the initialiser order: MailRec{100, 5, "b", 1} is date, time,
// subject and id, while addMail takes the id first.
struct MailRec {
    std::int32_t DATE;
    std::int32_t TIME;
    rt::Str<20> SUBJECT;
    std::uint32_t MAILID;
};
struct WordRec {
    std::uint32_t WORDID;
    rt::Str<40> THEWORD;
    std::uint32_t WORDCOUNT;
};
#pragma pack(pop)

// Each thread has its own record buffers. The lambdas handed to the File objects take the address
// on whichever thread runs them, so a get on a started thread does not overwrite what the test's
// own thread has in its buffer.
thread_local MailRec t_mail;
thread_local WordRec t_word;

const rt::RecordDef& mailDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MAI", sizeof(MailRec));
        QY_FIELD(d, MailRec, DATE, rt::FieldType::Long);
        QY_FIELD(d, MailRec, TIME, rt::FieldType::Long);
        QY_FIELD(d, MailRec, SUBJECT, rt::FieldType::String);
        QY_FIELD(d, MailRec, MAILID, rt::FieldType::ULong);
        d.addKey("IdKey", {"MAILID"});
        // The minus signs make both parts descending, so the newest mail comes first. The false
        // lets several mails share one date and time; addThree depends on that, storing three
        // mails with the same pair.
        d.addKey("DateKey", {"-DATE", "-TIME"}, false);
        // Not unique, and the last argument makes it ignore case: "HELLO" finds the mail stored as
        // "Hello". Being added last, this key has number 2, and its table is the one that the
        // half-way add test drops.
        d.addKey("SubjectKey", {"SUBJECT"}, false, true);
        return d;
    }();
    return def;
}

const rt::RecordDef& wordDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("WOR", sizeof(WordRec));
        QY_FIELD(d, WordRec, WORDID, rt::FieldType::ULong);
        QY_FIELD(d, WordRec, THEWORD, rt::FieldType::String);
        QY_FIELD(d, WordRec, WORDCOUNT, rt::FieldType::ULong);
        d.addKey("by_WordId", {"WORDID"});
        // Unique and case-insensitive, unlike the subject key of the mails.
        d.addKey("by_theWord", {"THEWORD"}, true, true);
        return d;
    }();
    return def;
}

// These numbers follow the order of the addKey calls in mailDef. Moving a key there without
// changing them makes the tests walk and search by the wrong key.
constexpr std::size_t kIdKey = 0, kDateKey = 1, kSubjectKey = 2;

// Gives each test a fresh keyed file and a fresh fixed-record file, both open for sharing.
// Positions, holds and transactions are then exercised through the same File calls for both
// drivers, with t_mail and t_word as the buffers.
class FileFront : public ::testing::Test {
  protected:
    void SetUp() override {
        mail_.setName(dir_ + "\\IDX013.TPS");
        words_.setName(dir_ + "\\IDX028.DAT");
        mail_.create();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText() << " " << mail_.fileErrorText();
        words_.create();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText() << " " << words_.fileErrorText();
        // Sharing denies nothing, because some tests open the same file a second time, through
        // another File or through SQLite directly.
        mail_.open(rt::access::kReadWriteDenyNone);
        ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
        words_.open(rt::access::kReadWriteDenyNone);
        ASSERT_EQ(rt::errorCode(), 0) << words_.fileErrorText();
    }
    void TearDown() override {
        // A test stopped by a failed assertion can leave its transaction open, so that is ended
        // first. The threads are then waited for before the files they use are closed.
        if (rt::inTransaction()) rt::ROLLBACK();
        rt::waitForAllThreads();
        mail_.close();
        words_.close();
    }

    void addMail(std::uint32_t id, std::int32_t date, std::int32_t time, const char* subject) {
        // The record stays in the buffer after the add, and tests build on that. A failed
        // assertion here leaves only this helper, not the test that called it.
        t_mail = MailRec{date, time, subject, id};
        mail_.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }

    // A transaction over both files with writes in it: mail 2 added, mail 1 deleted, word 6 added.
    void writeInTransaction() {
        // Expects mail 1 to be stored already and leaves the transaction open: the caller commits
        // it, rolls it back or lets its thread end with it.
        rt::LOGOUT(5, {&mail_, &words_});
        ASSERT_EQ(rt::errorCode(), 0);
        addMail(2, 11, 1, "uncommitted");
        t_mail.MAILID = 1;
        mail_.get(kIdKey);
        mail_.erase();
        t_word = WordRec{6, "beta", 1};
        words_.add();
        ASSERT_EQ(rt::errorCode(), 0);
    }

    void addThree() {
        for (std::uint32_t id = 4; id <= 6; ++id) addMail(id, 2, 1, "added");
    }
    void eraseMail(std::uint32_t id) {
        t_mail.MAILID = id;
        mail_.get(kIdKey);
        ASSERT_EQ(rt::errorCode(), 0);
        mail_.erase();
        ASSERT_EQ(rt::errorCode(), 0);
    }

    // Returns the mail ids in the order of one key, from its first record forward or from its last
    // backward. The buffer then holds the last record read and the error code is kNotAvailable, so
    // callers must not take that code for a failure of their own.
    std::vector<std::uint32_t> walk(std::size_t key, bool forward) {
        std::vector<std::uint32_t> ids;
        mail_.set(key);
        for (;;) {
            forward ? mail_.next() : mail_.previous();
            if (rt::errorCode()) break;
            ids.push_back(t_mail.MAILID);
        }
        // Running off the end is the one accepted way to stop; a walk cut short by another error
        // fails here instead of returning a short list unnoticed.
        EXPECT_EQ(rt::errorCode(), rt::err::kNotAvailable);
        return ids;
    }

    // Members are initialised in this order, so the directory has to come before the path taken
    // from it, and the files are destroyed before the directory object.
    testsupport::ScratchDir scratch_{"front"};
    std::string dir_ = scratch_.path();
    rt::File mail_{mailDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); }};
    rt::File words_{wordDef(), rt::DriverKind::Fixed, [] { return static_cast<void*>(&t_word); }};
};

TEST_F(FileFront, NewestFirstKeyAndPartialKeyStart) {
    addMail(1, 100, 5, "b");
    addMail(2, 102, 1, "a");
    addMail(3, 100, 9, "c");
    addMail(4, 101, 1, "d");
    // Date 102 comes first, then 101; of the two mails dated 100, the one with time 9 precedes the
    // one with time 5. That gives 2, 4, 3, 1.
    EXPECT_EQ(walk(kDateKey, true), (std::vector<std::uint32_t>{2, 4, 3, 1}));
    EXPECT_EQ(walk(kDateKey, false), (std::vector<std::uint32_t>{1, 3, 4, 2}));

    // From a buffer holding only the date: the first record at or after it, newest first.
    t_mail = MailRec{};
    t_mail.DATE = 101;
    // Time is descending too, so the largest time sorts ahead of every mail of that date. With
    // time 0 the start would lie behind mail 4, which has time 1, and next would give mail 3.
    t_mail.TIME = std::numeric_limits<std::int32_t>::max();
    mail_.setFromBuffer(kDateKey);
    mail_.next();
    EXPECT_EQ(t_mail.MAILID, 4u);
    mail_.next();
    EXPECT_EQ(t_mail.MAILID, 3u);
    mail_.previous();
    EXPECT_EQ(t_mail.MAILID, 4u);

    // Time 0 sorts behind times 9 and 5 of the same date, so this start lies past mail 1, the last
    // record of the key.
    t_mail.DATE = 100;
    t_mail.TIME = 0;
    mail_.setFromBuffer(kDateKey);
    mail_.previous();  // the last record at or before (100, 0) in newest-first order
    EXPECT_EQ(t_mail.MAILID, 1u);
}

TEST_F(FileFront, GetByKeyPositionAndReget) {
    addMail(7, 100, 1, "Hello");
    // An add makes the new record the current one, so its position can be taken without reading it
    // back.
    const std::string pos = mail_.position();
    ASSERT_FALSE(pos.empty());
    // Mails 8 to 19 are dated 108 to 119, all newer than mail 7, which makes mail 7 the last
    // record of the date key.
    for (std::uint32_t id = 8; id < 20; ++id) addMail(id, 100 + id, 1, "later");

    t_mail.MAILID = 7;
    mail_.get(kIdKey);
    ASSERT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(t_mail.SUBJECT, "Hello");

    // The buffer is cleared so that the id seen after reget must have come from the file.
    t_mail = MailRec{};
    rt::Str<255> stored = pos;  // callers keep positions in a fixed text
    mail_.reget(stored);
    ASSERT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(t_mail.MAILID, 7u);

    t_mail.SUBJECT = "HELLO";  // case-insensitive key
    mail_.get(kSubjectKey);
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(t_mail.MAILID, 7u);

    t_mail.MAILID = 99;
    mail_.get(kIdKey);
    EXPECT_EQ(rt::errorCode(), rt::err::kNotFound);
    EXPECT_EQ(t_mail.MAILID, 99u);  // a failed get leaves the buffer alone
    // Text that is no position at all gives the same code as a record that is missing.
    mail_.reget("garbage");
    EXPECT_EQ(rt::errorCode(), rt::err::kNotFound);

    // reset then next reads the record at the position itself.
    mail_.reset(kDateKey, stored);
    mail_.next();
    EXPECT_EQ(t_mail.MAILID, 7u);
    mail_.previous();
    // Stepping back from the oldest mail gives the next newer one, mail 8 of date 108.
    EXPECT_EQ(t_mail.MAILID, 8u);
}

// exists() answers as get() finds, for the keyed and the fixed-record driver alike, and leaves
// the current record where it was.
TEST_F(FileFront, ExistsAnswersAsGetFindsWithoutReading) {
    addMail(7, 100, 1, "Hello");
    addMail(9, 101, 1, "World");
    t_word = WordRec{3, "alpha", 1};
    words_.add();
    ASSERT_EQ(rt::errorCode(), 0);
    // Mail 9 was added last and is current here; the search for mail 7 below must not move this
    // position.
    const std::string current = mail_.position();

    t_mail.SUBJECT = "HELLO";
    EXPECT_TRUE(mail_.exists(kSubjectKey));
    EXPECT_EQ(mail_.position(), current);
    // The ids are neither ascending nor all present, so the answers have to come back in the order
    // asked: 9 yes, 8 no, 7 yes, 1 no.
    const std::uint32_t ids[] = {9, 8, 7, 1};
    std::vector<char> found;
    // The callback puts the i-th value into the key fields of the buffer, and `found` gets one
    // entry for each question.
    mail_.exists(
        kIdKey, std::size(ids), [&](std::size_t i) { t_mail.MAILID = ids[i]; }, found);
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(found, (std::vector<char>{1, 0, 1, 0}));

    // "ALPHA" matches because the key ignores case, while "alp" is only a beginning of the stored
    // word and must not match. `found` still has four entries from the call before and must end
    // with three.
    const char* words[] = {"ALPHA", "alp", "beta"};
    words_.exists(
        1, std::size(words), [&](std::size_t i) { t_word.THEWORD = words[i]; }, found);
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(found, (std::vector<char>{1, 0, 0}));

    // There is no key 7. The answer false is the same as for a record not found, so only the error
    // code tells a failed question from a negative one.
    EXPECT_FALSE(mail_.exists(7));
    EXPECT_EQ(rt::errorCode(), rt::err::kDriverError);
    mail_.close();
    EXPECT_FALSE(mail_.exists(kIdKey));
    EXPECT_EQ(rt::errorCode(), rt::err::kNotOpen);
}

// Reads together read what reads alone would and leave nothing open behind them: a write or a
// transaction among them is what it would be without them, and inside a transaction they change
// nothing of it.
TEST_F(FileFront, ReadsTogetherReadAsAloneAndHoldNothingAfter) {
    for (std::uint32_t id = 1; id <= 4; ++id) addMail(id, 100 + static_cast<std::int32_t>(id), 1, "m");
    // A connection apart from the File sees only what has been committed, and it can tell whether
    // reads are still open on the database.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/IDX013.TPS").c_str(), &other), SQLITE_OK);
    const auto firstColumn = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(other, sql, -1, &s, nullptr);
        // Yields -1 when the statement fails or gives no row, which matches no count and no flag
        // expected below.
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    };
    const auto stored = [&] { return firstColumn("SELECT count(*) FROM records"); };
    // A log folded back and emptied needs every reader of this process gone.
    const auto foldable = [&] { return firstColumn("PRAGMA wal_checkpoint(TRUNCATE)") == 0; };
    {
        // Naming the same file twice is allowed.
        const rt::ReadTogether reads{&mail_, &words_, &mail_};
        EXPECT_EQ(walk(kDateKey, true), (std::vector<std::uint32_t>{4, 3, 2, 1}));
        EXPECT_EQ(walk(kIdKey, false), (std::vector<std::uint32_t>{4, 3, 2, 1}));
        EXPECT_FALSE(foldable());
        addMail(9, 50, 1, "written among them");
        EXPECT_EQ(stored(), 5);  // committed at once
        // Mail 9 has the oldest date, 50, and so comes last. Seeing it at all shows that the open
        // reads do not stay on the state from before the write.
        EXPECT_EQ(walk(kDateKey, true), (std::vector<std::uint32_t>{4, 3, 2, 1, 9}));
        rt::LOGOUT(1, {&mail_});
        ASSERT_EQ(rt::errorCode(), 0);
        eraseMail(9);
        rt::ROLLBACK();
        ASSERT_EQ(rt::errorCode(), 0);
        // The last id in the key is 9 again, so the erase was undone although reads were open
        // around the transaction.
        mail_.set(kIdKey);
        mail_.previous();
        EXPECT_EQ(t_mail.MAILID, 9u);
        // Starts from a zero code, so an error found after the block can only come from the end of
        // the reads.
        rt::clearError();
    }
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_TRUE(foldable());

    rt::LOGOUT(1, {&mail_});
    addMail(10, 40, 1, "uncommitted");
    {
        const rt::ReadTogether reads{&mail_};
        // The uncommitted mail 10, dated 40, is visible because these reads belong to the
        // transaction. Their end must leave it open, as the check after the block shows.
        EXPECT_EQ(walk(kDateKey, true), (std::vector<std::uint32_t>{4, 3, 2, 1, 9, 10}));
    }
    EXPECT_TRUE(rt::inTransaction());
    rt::ROLLBACK();
    EXPECT_EQ(walk(kIdKey, true), (std::vector<std::uint32_t>{1, 2, 3, 4, 9}));

    // A file closed among them.
    {
        const rt::ReadTogether reads{&mail_, &words_};
        EXPECT_EQ(walk(kIdKey, true).size(), 5u);
        // The reads still cover this file when it is closed, so their end has to cope with it and
        // leave no reader behind.
        mail_.close();
    }
    EXPECT_TRUE(foldable());
    sqlite3_close(other);
    mail_.open(rt::access::kReadWriteDenyNone);
}

#pragma pack(push, 1)
struct NoteRec {
    std::uint32_t ID;
    rt::Str<30> TEXT;  // memo
    rt::Str<8> TAG;    // memo
};
#pragma pack(pop)
thread_local NoteRec t_note;

// getText reads one memo into a text of its own, as get would read it into the buffer, and leaves
// that memo's bytes of the buffer alone.
TEST(FileText, GetTextReadsOneMemoApartFromTheBuffer) {
    testsupport::ScratchDir dir{"text"};
    // The record proper stops where the first memo begins, so only ID counts towards its size. The
    // memos are declared separately below and numbered in that order: TEXT is 0 and TAG is 1.
    rt::RecordDef def("NOT", offsetof(NoteRec, TEXT));
    QY_FIELD(def, NoteRec, ID, rt::FieldType::ULong);
    def.addKey("IdKey", {"ID"});
    QY_MEMO(def, NoteRec, TEXT);
    QY_MEMO(def, NoteRec, TAG);
    rt::File notes{def, rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_note); }};
    notes.setName(dir.path() + "\\IDX040.TPS");
    notes.create();
    notes.open();
    ASSERT_EQ(rt::errorCode(), 0) << notes.fileErrorText();
    // Fills the memo to its full 30 characters, so no padding marks where the text ends.
    const std::string full(30, 'x');
    const struct {
        std::uint32_t id;
        const char* text;
        const char* tag;
    } rows[] = {{1, "hello world   ", "one"}, {2, full.c_str(), "two"}, {3, "", "three"}};
    for (const auto& r : rows) {
        t_note = NoteRec{r.id, r.text, r.tag};
        notes.add();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    // What getText should give for each row: the trailing blanks of the first are dropped, while
    // the full memo comes back whole.
    const struct {
        std::uint32_t id;
        std::string text;
        const char* tag;
    } cases[] = {{1, "hello world", "one"}, {2, full, "two"}, {3, "", "three"}};
    std::string text = "stale";
    for (const auto& c : cases) {
        // Both memos start with text that is not in the file. TEXT, the memo asked for, has to
        // keep "kept", and TAG has to be replaced by the stored value.
        t_note = NoteRec{c.id, "kept", "old"};
        notes.getText(0, 0, text);
        ASSERT_EQ(rt::errorCode(), 0) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
        EXPECT_EQ(t_note.TEXT, "kept") << c.id;
        EXPECT_EQ(t_note.TAG, c.tag) << c.id;  // the other memo as get reads it
        // The rows were added to a new file as 1, 2 and 3, so record positions and ids agree.
        EXPECT_EQ(notes.currentPosition(), c.id) << c.id;
    }
    // The second memo apart; then failures: no such record, no such memo.
    t_note = NoteRec{2, "", ""};
    // The roles are swapped: memo 1 goes into the text, and TEXT is now the one read into the
    // buffer.
    notes.getText(0, 1, text);
    EXPECT_EQ(text, "two");
    EXPECT_EQ(t_note.TEXT, full);
    // No record has id 7. The text is emptied, so an old value cannot pass for a result, while the
    // buffer keeps everything it held.
    t_note = NoteRec{7, "kept", "old"};
    notes.getText(0, 0, text);
    EXPECT_EQ(rt::errorCode(), rt::err::kNotFound);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(t_note.ID, 7u);
    EXPECT_EQ(t_note.TAG, "old");
    text = "stale";
    // Only memos 0 and 1 exist; an unknown number is a driver error rather than a record not
    // found.
    notes.getText(0, 2, text);
    EXPECT_EQ(rt::errorCode(), rt::err::kDriverError);
    EXPECT_TRUE(text.empty());
    notes.close();
}

TEST_F(FileFront, WalkVisitsEveryRemainingRecordOnceAfterDeleteAndPut) {
    for (std::uint32_t id = 1; id <= 6; ++id) addMail(id, 0, 0, "x");
    std::vector<std::uint32_t> seen;
    mail_.set(kIdKey);
    for (mail_.next(); rt::errorCode() == 0; mail_.next()) {
        seen.push_back(t_mail.MAILID);
        if (t_mail.MAILID == 2) {
            // Removes the very record the walk stands on; the next step still has to find mail 3.
            mail_.erase();
        } else if (t_mail.MAILID == 3) {
            // As 30 the record sorts behind mail 6. The expected list ends at 6, so the moved
            // record is not visited a second time.
            t_mail.MAILID = 30;  // moves ahead of the walk
            mail_.put();
            ASSERT_EQ(rt::errorCode(), 0);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(mail_.records(), 5);
}

TEST_F(FileFront, HoldAgainstAnotherThread) {
    addMail(1, 0, 0, "held");
    rt::RuntimeLockGuard guard;
    rt::WaitPoint wp;
    bool held = false, done = false;
    int otherHold = -1, otherPut = -1;
    rt::start([&] {
        t_mail.MAILID = 1;
        // The hold is only asked for here; the get that follows takes it, and any refusal shows in
        // the error code of that get.
        mail_.hold(0);
        mail_.get(kIdKey);
        wp.update([&] { held = rt::errorCode() == 0; });
        wp.wait([&] { return done; });
        mail_.release();
    });
    ASSERT_TRUE(wp.wait([&] { return held; }, std::chrono::seconds(5)));
    t_mail.MAILID = 1;
    // Waits up to a second for the record and then gives up with kHeld.
    mail_.hold(1);
    mail_.get(kIdKey);
    otherHold = rt::errorCode();
    t_mail.MAILID = 1;
    mail_.get(kIdKey);  // reading without a hold works
    ASSERT_EQ(rt::errorCode(), 0);
    t_mail.SUBJECT = "changed";
    // Another thread's hold stops this write even though the read before it was allowed.
    mail_.put();
    otherPut = rt::errorCode();
    wp.update([&] { done = true; });
    rt::waitForAllThreads();
    EXPECT_EQ(otherHold, rt::err::kHeld);
    EXPECT_EQ(otherPut, rt::err::kHeld);
    mail_.hold(1);
    mail_.get(kIdKey);
    EXPECT_EQ(rt::errorCode(), 0);  // free once the other thread released it
    mail_.release();
}

TEST_F(FileFront, RollbackRestoresAKeyedAndAFixedRecordFile) {
    addMail(1, 10, 1, "kept");
    t_word = WordRec{5, "alpha", 1};
    words_.add();
    ASSERT_EQ(rt::errorCode(), 0);

    // Adds mail 2 and word 6, deletes mail 1, and leaves the transaction open for the change to
    // word 5 below.
    writeInTransaction();
    t_word.WORDID = 5;
    // The type is spelled out to choose the get that takes a key number; another get takes a
    // RecordPosition.
    words_.get(std::size_t{0});
    t_word.WORDCOUNT = 99;
    words_.put();
    ASSERT_EQ(rt::errorCode(), 0);
    rt::ROLLBACK();
    ASSERT_EQ(rt::errorCode(), 0);
    EXPECT_FALSE(rt::inTransaction());

    // Both the added mail 2 and the deleted mail 1 are back as they were. The word file likewise
    // has its single record, with count 1 instead of 99.
    EXPECT_EQ(walk(kIdKey, true), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(words_.records(), 1);
    t_word.WORDID = 5;
    words_.get(std::size_t{0});
    EXPECT_EQ(t_word.WORDCOUNT, 1u);

    // The same two files can take part in a new transaction right after the rollback, and this
    // time the writes stay.
    rt::LOGOUT(5, {&mail_, &words_});
    addMail(3, 12, 1, "committed");
    t_word = WordRec{7, "gamma", 1};
    words_.add();
    rt::COMMIT();
    ASSERT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(walk(kIdKey, true), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(words_.records(), 2);
}

TEST_F(FileFront, TransactionsOfOtherThreadsMakeWritesWaitThenFail) {
    rt::RuntimeLockGuard guard;
    rt::WaitPoint wp;
    bool started = false, finish = false;
    rt::start([&] {
        rt::LOGOUT(1, {&mail_});
        wp.update([&] { started = rt::errorCode() == 0; });
        wp.wait([&] { return finish; });
        rt::COMMIT();
    });
    ASSERT_TRUE(wp.wait([&] { return started; }, std::chrono::seconds(5)));
    // With no time to wait, a second transaction on the file is refused at once.
    rt::LOGOUT(0, {&mail_});
    EXPECT_EQ(rt::errorCode(), rt::err::kLocked);
    t_mail = MailRec{1, 1, "late", 1};
    mail_.hold(0);  // its writes wait the minimum of one second
    mail_.add();
    EXPECT_EQ(rt::errorCode(), rt::err::kLocked);
    wp.update([&] { finish = true; });
    rt::waitForAllThreads();
    // The refused add left the buffer as it was, so the same mail goes in without being filled
    // again.
    mail_.add();
    EXPECT_EQ(rt::errorCode(), 0);
    rt::LOGOUT(1, {&mail_});
    rt::LOGOUT(1, {&mail_});
    // A thread has one transaction at a time. The refused second LOGOUT leaves the first running,
    // and the COMMIT below ends that one.
    EXPECT_EQ(rt::errorCode(), rt::err::kTransactionActive);
    rt::COMMIT();
}

// A thread that ends with something in hand: the next thread, which is given the same number,
// and the test's own thread find it free at once, and a transaction left open is rolled back.
TEST_F(FileFront, WhatAThreadHoldsWhenItEndsIsFreeForTheNextAtOnce) {
    addMail(1, 10, 1, "kept");
    addMail(3, 12, 1, "kept too");
    t_word = WordRec{5, "alpha", 1};
    words_.add();
    ASSERT_EQ(rt::errorCode(), 0);
    // Waits no time at all, so the expected 0 means that the record was already free when asked
    // for.
    auto holdMail = [&](int expected) {
        t_mail.MAILID = 1;
        mail_.hold(0);
        mail_.get(kIdKey);
        EXPECT_EQ(rt::errorCode(), expected);
    };
    struct Case {
        const char* name;
        std::function<void()> leave;  // on a thread that ends right after it
        std::function<void()> here;   // then on the test's thread
        std::function<void()> next;   // then on the next thread
    };
    // The cases share the files and run in this order. Mail 4, added in the case of the locked
    // file, is part of the walk expected after the transaction case, so moving or removing a case
    // changes what later ones must expect.
    const std::vector<Case> cases = {
        {"holding a record", [&] { holdMail(0); },
         [&] {
             holdMail(0);
             t_mail.SUBJECT = "changed";
             mail_.put();
             EXPECT_EQ(rt::errorCode(), 0);
         },
         [&] { holdMail(0); }},
        {"holding the file locked",
         [&] {
             mail_.lock(0);
             EXPECT_EQ(rt::errorCode(), 0);
         },
         [&] {
             mail_.lock(0);
             EXPECT_EQ(rt::errorCode(), 0);
             mail_.unlock();
         },
         [&] {
             t_mail = MailRec{0, 0, "written at once", 4};
             mail_.add();
             EXPECT_EQ(rt::errorCode(), 0);
         }},
        {"inside LOGOUT with writes", [&] { writeInTransaction(); }, [&] { holdMail(0); },
         [&] {
             // Mail 2 is gone and mail 1 is back, although the thread that wrote them ended
             // without a ROLLBACK.
             EXPECT_EQ(walk(kIdKey, true), (std::vector<std::uint32_t>{1, 3, 4})) << "rolled back";
             EXPECT_EQ(words_.records(), 1);
             holdMail(0);
             EXPECT_FALSE(rt::inTransaction());
             rt::LOGOUT(0, {&mail_, &words_});
             EXPECT_EQ(rt::errorCode(), 0);
             rt::ROLLBACK();
         }},
        {"within a sequence",
         [&] {
             mail_.set(kIdKey);
             mail_.next();
             EXPECT_EQ(rt::errorCode(), 0);
         },
         [] {},
         [&] {
             // This thread has the number of the one that set the sequence, yet must not inherit
             // its place in the file.
             mail_.next();
             EXPECT_EQ(rt::errorCode(), rt::err::kNotAvailable) << "no sequence was set on this thread";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ended = rt::start(c.leave);
        ASSERT_FALSE(rt::threadRunning(ended));
        c.here();
        // Gives up what the middle step took on this thread; otherwise the next thread would be
        // refused because of the test itself.
        mail_.release();
        EXPECT_EQ(rt::start(c.next), ended);
        rt::waitForAllThreads();
    }
}

TEST_F(FileFront, AFileClosedInsideAnotherThreadsTransactionLeavesItUndoneAndTheCommitGoesOn) {
    rt::WaitPoint wp;
    bool written = false, closed = false;
    // Starts at -1, so a commit that never ran cannot pass for a successful one.
    int commit = -1;
    rt::start([&] {
        rt::LOGOUT(1, {&mail_, &words_});
        addMail(1, 10, 1, "undone");
        t_word = WordRec{5, "kept", 1};
        words_.add();
        wp.update([&] { written = true; });
        wp.wait([&] { return closed; });
        rt::COMMIT();
        commit = rt::errorCode();
    });
    ASSERT_TRUE(wp.wait([&] { return written; }, std::chrono::seconds(5)));
    // Closes the file from outside while the other thread's transaction has an uncommitted mail in
    // it. That mail is dropped, and the word written in the same transaction is still committed.
    mail_.close();
    wp.update([&] { closed = true; });
    rt::waitForAllThreads();
    EXPECT_EQ(commit, 0);
    mail_.open(rt::access::kReadWriteDenyNone);
    EXPECT_EQ(mail_.records(), 0);
    EXPECT_EQ(words_.records(), 1);
}

TEST(FileLockCheckDeathTest, AFileOperationWithoutTheRuntimeLockAborts) {
#if QY_LOCK_CHECKS
    // This style runs the test program anew for the dying part instead of only forking, which
    // matters in a process that may have several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The file is never opened, so the lock check has to come before any check that it is open.
    rt::File f{mailDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); }};
    EXPECT_DEATH(
        {
            rt::detail::releaseRuntimeLock();
            f.records();
        },
        "called without the runtime lock");
#else
    GTEST_SKIP() << "built without QY_LOCK_CHECKS";
#endif
}

TEST_F(FileFront, AppendWithoutBuildOpensWith46AndBuildMendsIt) {
    addMail(1, 1, 1, "a");
    t_mail = MailRec{2, 2, "b", 1};  // a duplicate id: appended, found by the build
    // An append does not keep the keys up, so the second mail with id 1 is accepted here, where an
    // add would be refused.
    mail_.append();
    ASSERT_EQ(rt::errorCode(), 0);
    mail_.close();
    mail_.open();
    ASSERT_EQ(rt::errorCode(), rt::err::kKeysDamaged);
    // The error code is only a notice about the keys: the file is open, and build needs it open.
    ASSERT_TRUE(mail_.isOpen());
    mail_.build();
    EXPECT_EQ(rt::errorCode(), rt::err::kDuplicateKey);
    EXPECT_EQ(walk(kDateKey, true), (std::vector<std::uint32_t>{1, 1}));  // still readable
    mail_.close();
    // The build reported the duplicate but finished the keys, so the file now opens without an
    // error and with both mails in it.
    mail_.open();
    EXPECT_EQ(rt::errorCode(), 0);
}

// An add that fails after its first write (here at its last key's table, gone from the file)
// leaves nothing of itself, in a transaction as outside one; in one, it takes the whole
// transaction with it, and a commit says so instead of storing half a record.
TEST_F(FileFront, AnAddFailingHalfWayLeavesNothingOfIt) {
    struct Case {
        const char* name;
        bool inTransaction;
        bool commit;
    } cases[] = {
        {"outside a transaction", false, false},
        {"then ROLLBACK", true, false},
        {"then COMMIT", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Creates the file anew for each case, as the one before left it without its subject
        // table. It has to be closed for that, and again while SQLite drops the table.
        mail_.close();
        mail_.create();
        mail_.open(rt::access::kReadWriteDenyNone);
        addMail(1, 10, 1, "kept");
        mail_.close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/IDX013.TPS").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "DROP TABLE k2", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        mail_.open(rt::access::kReadWriteDenyNone);
        ASSERT_EQ(rt::errorCode(), rt::err::kKeysDamaged);

        if (c.inTransaction) {
            rt::LOGOUT(5, {&mail_, &words_});
            ASSERT_EQ(rt::errorCode(), 0);
        }
        t_mail = MailRec{20, 1, "half", 2};
        mail_.add();
        EXPECT_NE(rt::errorCode(), 0);
        // Nor does a write after it commit on its own (this one keeps away from the missing key).
        t_mail.MAILID = 1;
        mail_.get(kIdKey);
        ASSERT_EQ(rt::errorCode(), 0);
        // Only the date changes, so the put has no need of the missing subject table. It succeeds
        // outside a transaction and is refused inside one, which the failed add has already
        // spoiled.
        t_mail.DATE = 99;
        mail_.put();
        EXPECT_EQ(rt::errorCode() != 0, c.inTransaction);
        if (!c.inTransaction) {
            // Puts the old date back, so that all three cases can share the checks at the end.
            t_mail.DATE = 10;
            mail_.put();
            ASSERT_EQ(rt::errorCode(), 0);
        }
        if (c.inTransaction) {
            c.commit ? rt::COMMIT() : rt::ROLLBACK();
            // ROLLBACK succeeds and COMMIT reports the failure, but either way the transaction is
            // over.
            EXPECT_EQ(rt::errorCode() != 0, c.commit);
            EXPECT_FALSE(rt::inTransaction());
        }
        EXPECT_EQ(mail_.records(), 1);
        EXPECT_EQ(walk(kIdKey, true), (std::vector<std::uint32_t>{1}));
        EXPECT_EQ(walk(kDateKey, true), (std::vector<std::uint32_t>{1}));
        // The walk left the stored record in the buffer, so this is the date from the file and not
        // the 99 set above.
        EXPECT_EQ(t_mail.DATE, 10);
    }
}

// The record count that a stream or transaction keeps while it runs: what RECORDS says inside it,
// after its end, and after the file is opened again.
TEST_F(FileFront, RecordsCountsExactlyThroughTransactionsAndStreams) {
    struct Case {
        const char* name;
        std::function<void()> run;  // starts with mails 1 to 3 stored
        long inside;                // RECORDS before the end
        std::function<void()> end;
        long after;
    } cases[] = {
        {"adds, then COMMIT", [this] { addThree(); }, 6, [] { rt::COMMIT(); }, 6},
        {"adds, then ROLLBACK", [this] { addThree(); }, 6, [] { rt::ROLLBACK(); }, 3},
        {"adds and deletes, then COMMIT",
         [this] {
             // One deleted mail was stored before and one was added inside, so both kinds have to
             // be taken off: 3 + 3 - 2 = 4.
             addThree();
             eraseMail(1);
             eraseMail(4);
         },
         4, [] { rt::COMMIT(); }, 4},
        {"a refused duplicate counts nothing",
         [this] {
             addMail(7, 1, 1, "new");
             // A refused duplicate does not spoil the transaction, unlike an add that fails
             // half-way: mail 7 is still committed, making 3 + 1 = 4.
             t_mail = MailRec{1, 1, "duplicate", 2};
             mail_.add();
             EXPECT_EQ(rt::errorCode(), rt::err::kDuplicateKey);
         },
         4, [] { rt::COMMIT(); }, 4},
        {"adds, a build, more adds, then COMMIT",
         [this] {
             addThree();
             mail_.build();
             ASSERT_EQ(rt::errorCode(), 0);
             addMail(9, 1, 1, "after the build");
         },
         7, [] { rt::COMMIT(); }, 7},
        {"adds, a build, then ROLLBACK",
         [this] {
             addThree();
             mail_.build();
         },
         6, [] { rt::ROLLBACK(); }, 3},
        {"adds, EMPTY, one add, then COMMIT",
         [this] {
             addThree();
             // Drops the stored mails and the added ones alike, so counting starts from zero and
             // the one add after it gives 1.
             mail_.empty();
             addMail(9, 1, 1, "after the empty");
         },
         1, [] { rt::COMMIT(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs twice. In a stream its own ending is not used; flush takes its place, so
        // the ROLLBACK cases are expected to keep their adds.
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(streamed ? "in a stream" : "in a transaction");
            mail_.close();
            mail_.create();
            mail_.open(rt::access::kReadWriteDenyNone);
            for (std::uint32_t id = 1; id <= 3; ++id) addMail(id, 1, 1, "stored");
            streamed ? mail_.stream() : rt::LOGOUT(5, {&mail_});
            ASSERT_EQ(rt::errorCode(), 0);
            c.run();
            EXPECT_EQ(mail_.records(), c.inside);
            // A stream has no rollback: it keeps what it wrote, by flush or by close.
            const long after = streamed ? c.inside : c.after;
            if (streamed) {
                mail_.flush();
            } else {
                c.end();
            }
            ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
            EXPECT_EQ(mail_.records(), after);
            if (streamed) {
                // Leaves a second stream running, so that the close has to store the mail and
                // count it. This is where the one more expected after reopening comes from.
                mail_.stream();
                addMail(50, 1, 1, "closed in the stream");
            }
            mail_.close();
            mail_.open(rt::access::kReadWriteDenyNone);
            ASSERT_EQ(rt::errorCode(), 0);
            EXPECT_EQ(mail_.records(), after + (streamed ? 1 : 0));
            // Compares the count with the records actually found, which would show up a count
            // wrong in the same way as the expectation.
            EXPECT_EQ(long(walk(kIdKey, true).size()), mail_.records());
        }
    }
}

// Writes with keys deferred end, after build(), with the keys that the same writes give with
// every key kept up; until then a read by a deferred key gives 46.
TEST_F(FileFront, DeferredKeysBuiltAtTheEndEqualKeysKeptUp) {
    struct Case {
        const char* name;
        std::vector<std::size_t> kept;
        bool append;            // one record appended among the adds
        bool closeBeforeBuild;  // the next open finds the keys stale
    } cases[] = {
        {"keeping the id key", {kIdKey}, false, false},
        {"keeping the date key", {kDateKey}, false, false},
        {"keeping no key", {}, false, false},
        {"with an append among the adds", {kIdKey}, true, false},
        {"closed before the build", {kIdKey}, false, true},
    };
    // The writes: mails 1-4 stored before, 5-12 added in a transaction, old and new mails
    // changed and deleted (found by position: mail n is at n). Returns the walks by every key
    // after the build; without `defer`, of the same writes with every key kept up.
    const auto run = [this](const Case& c, bool defer) {
        mail_.close();
        mail_.create();
        mail_.open(rt::access::kReadWriteDenyNone);
        for (std::uint32_t id = 1; id <= 4; ++id) addMail(id, 10 + std::int32_t(id % 3), 1, "Before");
        if (defer) {
            // Has to come before LOGOUT, since deferring keys is refused inside a transaction.
            mail_.deferKeys(c.kept);
            EXPECT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
        }
        rt::LOGOUT(5, {&mail_});
        // "Alpha" and "alpha", like "Before" and "BEFORE", are equal to the subject key. The
        // comparison of the walks therefore also covers the order of records with equal keys.
        const char* subjects[] = {"zeta", "Alpha", "alpha", "mid", "BEFORE"};
        for (std::uint32_t id = 5; id <= 12; ++id) addMail(id, 9 + std::int32_t(id % 4), 2, subjects[id % 5]);
        if (c.append) {
            t_mail = MailRec{11, 3, "appended", 13};
            mail_.append();
            EXPECT_EQ(rt::errorCode(), 0);
        }
        for (std::uint32_t id : {2u, 6u}) {
            // Goes by position because any key may be out of date while it is deferred.
            mail_.get(rt::RecordPosition{id});
            EXPECT_EQ(rt::errorCode(), 0);
            t_mail.DATE = 20;
            t_mail.SUBJECT = "changed";
            mail_.put();
            EXPECT_EQ(rt::errorCode(), 0);
        }
        for (std::uint32_t id : {3u, 7u}) {
            mail_.get(rt::RecordPosition{id});
            mail_.erase();
            EXPECT_EQ(rt::errorCode(), 0);
        }
        rt::COMMIT();
        EXPECT_EQ(rt::errorCode(), 0);
        // Four stored and eight added less two deleted make 10, and the appended mail makes 11.
        EXPECT_EQ(mail_.records(), c.append ? 11 : 10);
        if (defer) {
            for (std::size_t k = 0; k < 3; ++k) {
                mail_.set(k);
                mail_.next();
                const bool kept = std::find(c.kept.begin(), c.kept.end(), k) != c.kept.end();
                EXPECT_EQ(rt::errorCode(), kept ? 0 : rt::err::kKeysDamaged) << "key " << k;
            }
            if (c.closeBeforeBuild) {
                mail_.close();
                mail_.open(rt::access::kReadWriteDenyNone);
                EXPECT_EQ(rt::errorCode(), rt::err::kKeysDamaged);
            }
        }
        // An append leaves the keys behind even when none are deferred, so the reference run needs
        // the build as well in that case.
        if (defer || c.append) {
            mail_.build();
            EXPECT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
        }
        std::vector<std::vector<std::uint32_t>> walks;
        for (std::size_t k = 0; k < 3; ++k) walks.push_back(walk(k, true));
        mail_.close();
        mail_.open(rt::access::kReadWriteDenyNone);
        EXPECT_EQ(rt::errorCode(), 0) << "the keys are built";
        return walks;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference run keeps every key up; the second run makes the same writes with keys
        // deferred and must give the same three walks.
        const auto want = run(c, false);
        EXPECT_EQ(run(c, true), want);
    }
}

TEST_F(FileFront, DeferringKeysIsRefusedInsideTransactionsAndAUniqueKeyIsCheckedByTheBuild) {
    addMail(1, 1, 1, "one");
    rt::LOGOUT(5, {&mail_});
    mail_.deferKeys({kIdKey});
    EXPECT_EQ(rt::errorCode(), rt::err::kTransactionActive);
    rt::COMMIT();
    // A stream counts as a transaction for this rule, until the flush ends it.
    mail_.stream();
    mail_.deferKeys({kIdKey});
    EXPECT_EQ(rt::errorCode(), rt::err::kTransactionActive);
    mail_.flush();
    mail_.deferKeys({7});
    EXPECT_EQ(rt::errorCode(), rt::err::kDriverError);

    mail_.deferKeys({kDateKey});  // the unique id key is deferred: a duplicate goes in
    ASSERT_EQ(rt::errorCode(), 0);
    rt::LOGOUT(5, {&mail_});
    addMail(1, 2, 1, "two");
    // With keys deferred, a build is refused inside the transaction and has to wait for the
    // COMMIT; with no key deferred it is allowed in one.
    mail_.build();
    EXPECT_EQ(rt::errorCode(), rt::err::kTransactionActive);
    rt::COMMIT();
    // The duplicate id went in unnoticed while its key was deferred, so it is first reported here.
    // The build still completes the keys.
    mail_.build();
    EXPECT_EQ(rt::errorCode(), rt::err::kDuplicateKey);
    EXPECT_EQ(walk(kIdKey, true), (std::vector<std::uint32_t>{1, 1}));  // readable, as after a build
    mail_.close();
    mail_.open(rt::access::kReadWriteDenyNone);
    EXPECT_EQ(rt::errorCode(), 0);
}

TEST_F(FileFront, OpenTwiceRemoveWhileOpenAndSharing) {
    mail_.open();
    EXPECT_EQ(rt::errorCode(), rt::err::kAlreadyOpen);
    rt::REMOVE(dir_ + "/IDX013.TPS");
    EXPECT_EQ(rt::errorCode(), rt::err::kAlreadyOpen);

    rt::File second(mailDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); });
    // Lower case and a forward slash instead of a backslash still name the same file, so the
    // sharing rules apply between the two File objects.
    second.setName(dir_ + "/idx013.tps");
    // Denying others all access conflicts with the first File, which already has the file open;
    // the shared read-only open below does not.
    second.open(rt::access::kReadWriteDenyAll);
    EXPECT_EQ(rt::errorCode(), rt::err::kAccessDenied);
    second.open(rt::access::kReadOnlyDenyNone);
    EXPECT_EQ(rt::errorCode(), 0);
    second.close();

    // Closing the second File was not enough, as the file counts as open until the first one lets
    // go of it too.
    mail_.close();
    rt::REMOVE(dir_ + "\\IDX013.TPS");
    EXPECT_EQ(rt::errorCode(), 0);
    rt::REMOVE(dir_ + "\\IDX013.TPS");
    EXPECT_EQ(rt::errorCode(), rt::err::kFileNotFound);
    mail_.setName("");
    mail_.open();
    EXPECT_EQ(rt::errorCode(), rt::err::kInvalidName);
}

}  // namespace
