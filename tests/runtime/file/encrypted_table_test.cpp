// Owner-password tables end to end through File: what reaches the disk, what comes back, and what
// a wrong password, a plain file or a damaged page gives. The encryption layer's own cases (log
// frames, page swaps, nonces) are in crypt_vfs_test.cpp.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/file/file.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The wrong-password case opens with "Vesper Tolkb", one letter away, so a check that compared
// only part of the password would show up there.
constexpr char kPassword[] = "Vesper Tolka";
// mailOf puts this phrase in both SUBJECT and TEXT of each mail, so a search of the raw files
// finds clear text from the record, the memo or the subject key.
constexpr char kSubject[] = "Harbour Lights quarterly statement";
// The subject key folds case, so its table holds the subject in capitals.
constexpr char kSubjectFolded[] = "HARBOUR LIGHTS QUARTERLY STATEMENT";

#pragma pack(push, 1)
// Packed so that the fixed part is 4 + 4 + 60 = 68 bytes with no gaps. TEXT must stay last:
// mailDef passes its offset as the record length, and a plain field placed after it would fall
// outside the record.
struct MailRec {
    std::uint32_t MAILID;
    std::int32_t DATE;
    rt::Str<60> SUBJECT;
    rt::Str<1500> TEXT;  // memo
};
#pragma pack(pop)

// The one record buffer behind each File here: add() takes the record from it and next() leaves
// the record in it, so a value still needed after the next read has to be copied out first.
thread_local MailRec t_mail;

// Built on the first call and shared afterwards; the fixture's File and the second table of the
// transaction test use the same definition.
const rt::RecordDef& mailDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MAI", offsetof(MailRec, TEXT));
        QY_FIELD(d, MailRec, MAILID, rt::FieldType::ULong);
        QY_FIELD(d, MailRec, DATE, rt::FieldType::Long);
        QY_FIELD(d, MailRec, SUBJECT, rt::FieldType::String);
        d.addKey("IdKey", {"MAILID"});
        d.addKey("SubjectKey", {"SUBJECT", "-DATE"}, false, true);
        QY_MEMO(d, MailRec, TEXT);
        return d;
    }();
    return def;
}

// These numbers follow the order of the addKey calls in mailDef. Reordering those calls without
// changing these would make walk() file its results under the wrong key.
constexpr std::size_t kIdKey = 0, kSubjectKey = 1;
constexpr std::size_t kFileOrder = SIZE_MAX;  // a walk in file order, beside those by key

// Everything follows from the id, so walk() can rebuild the expected record from the MAILID it
// read instead of keeping a copy of what was added.
MailRec mailOf(std::uint32_t id) {
    MailRec m;
    m.MAILID = id;
    m.DATE = 72687 + static_cast<std::int32_t>(id % 400);
    m.SUBJECT = std::string(kSubject) + " " + std::to_string(id);
    // Padded to at least 1200 + id % 250 characters, so lengths differ between mails: id 249 asks
    // for 1449, id 250 for 1200. The filler is 24 characters long, so the text ends at 1472 at
    // most and fits the 1500 of TEXT uncut; a cut text would still compare equal and hide a loss.
    std::string text = "Dear customer, " + std::string(kSubject) + " no. " + std::to_string(id) + ".";
    while (text.size() < 1200 + id % 250) text += " Kind regards, accounts.";
    m.TEXT = text;
    return m;
}

bool sameMail(const MailRec& a, const MailRec& b) {
    return a.MAILID == b.MAILID && a.DATE == b.DATE && a.SUBJECT == b.SUBJECT && a.TEXT == b.TEXT;
}

// A file that cannot be opened gives an empty string, which lets the missing-file case compare
// before and after like the others.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The stream is a temporary, so the bytes are flushed and the file closed by the end of the
// statement, before the caller opens the table.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Big-endian. Each byte goes through uint8_t first, since a negative char would otherwise spread
// its sign over the higher bits. The caller must make sure that four bytes exist from `at` on.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

// The commit sizes of a write-ahead log's frames (0 for a frame of a transaction not committed).
std::vector<std::uint32_t> commitSizesOf(const std::string& log) {
    std::vector<std::uint32_t> sizes;
    if (log.size() < 32) return sizes;
    // A frame is a 24-byte header and one page, whose size stands at offset 8 of the log header:
    // with 16384-byte pages the step is 16408. A frame cut off at the end of the log is left out.
    const std::size_t frame = 24 + get32(log, 8);
    for (std::size_t at = 32; at + frame <= log.size(); at += frame) sizes.push_back(get32(log, at + 4));
    return sizes;
}

// Each test gets a new instance, and so its own scratch directory and a closed File that has only
// been given its name. make() fills the table and closes it again; walk() and add() expect it
// open.
class EncryptedTable : public ::testing::Test {
  protected:
    void SetUp() override { mail_.setName(path()); }
    // An ASSERT that fails leaves the test body at once, perhaps inside a transaction, so the
    // rollback comes first and the close after it.
    void TearDown() override {
        if (rt::inTransaction()) rt::ROLLBACK();
        if (mail_.isOpen()) mail_.close();
    }

    std::string path(const std::string& name = "IDX013.TPS") const { return dir_ + "/" + name; }

    // Creates the table under `password` (empty: plain) and adds mails 1..count in transactions
    // of 400; leaves it closed.
    void make(const char* password, std::uint32_t count) {
        // The owner set here stays with mail_, which is why tests can call open() after make()
        // without giving the password again.
        mail_.setOwner(password);
        mail_.create();
        ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
        mail_.open();
        ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
        ASSERT_TRUE(add(1, count, 400));
        mail_.close();
    }

    // Adds mails first..first+count-1, committing every `perTransaction` (0: in one transaction
    // left open).
    bool add(std::uint32_t first, std::uint32_t count, std::uint32_t perTransaction) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // With 400 per transaction, i = 0 opens the first and i = 400 commits it and opens the
            // second; the last one is committed after the loop. With 0 the first test alone holds,
            // and the second part is not evaluated, so there is no division by zero.
            if (i == 0 || (perTransaction && i % perTransaction == 0)) {
                if (i > 0) rt::COMMIT();
                rt::LOGOUT(1, {&mail_});
                // Returning early leaves the transaction open; TearDown rolls it back.
                if (rt::errorCode()) return false;
            }
            t_mail = mailOf(first + i);
            mail_.add();
            if (rt::errorCode()) return false;
        }
        if (perTransaction) rt::COMMIT();
        return rt::errorCode() == 0;
    }

    // Runs a writer process on the closed table that adds `committed` mails from `first` on in
    // transactions of 400, then `pending` more in a transaction it leaves open, and kills it
    // there. True when it got that far.
    bool killWriterInsideTransaction(std::uint32_t first, std::uint32_t committed, std::uint32_t pending) {
        int ready[2];
        if (pipe(ready) != 0) return false;
        const pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            // Opened after the fork, so the database handle belongs to the child alone; SQLite
            // connections must not be carried across a fork.
            mail_.open();
            const bool ok =
                rt::errorCode() == 0 && add(first, committed, 400) && add(first + committed, pending, 0);
            const char state = ok ? 'y' : 'n';
            if (write(ready[1], &state, 1) != 1) _exit(2);
            // The child must not return, or it would go on running the parent's test. pause()
            // comes back after a handled signal, hence the loop.
            for (;;) pause();  // killed here, transaction and all
        }
        char state = 0;
        // Blocks until the child has finished its adds, so the kill cannot come too early. A child
        // whose adds failed reports 'n' and is killed just the same.
        const bool got = read(ready[0], &state, 1) == 1;
        kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone also means its file locks are released before the parent
        // opens the table.
        waitpid(child, &status, 0);
        close(ready[0]);
        close(ready[1]);
        return got && state == 'y' && WIFSIGNALED(status);
    }

    // Gives names rather than a yes or no, so a failed check tells which file leaked. It looks at
    // whatever the directory holds, the write-ahead log included.
    std::set<std::string> filesHoldingTheSubject() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string bytes = bytesOf(entry.path().string());
            if (bytes.find(kSubject) != std::string::npos || bytes.find(kSubjectFolded) != std::string::npos)
                found.insert(entry.path().filename().string());
        }
        return found;
    }

    // Walks the open table in file order and by each key. Every record read must be the one
    // written; the first error ends the walk and is kept with its text.
    struct Walk {
        int code = 0;
        std::string text;
        std::map<std::size_t, std::vector<std::uint32_t>> ids;  // by key, and in file order
        bool exact = true;
    };
    Walk walk() {
        Walk w;
        for (std::size_t key : {kFileOrder, kIdKey, kSubjectKey}) {
            key == kFileOrder ? mail_.set() : mail_.set(key);
            for (mail_.next(); rt::errorCode() == 0; mail_.next()) {
                w.ids[key].push_back(t_mail.MAILID);
                w.exact = w.exact && sameMail(t_mail, mailOf(t_mail.MAILID));
            }
            // Running out of records also sets an error code, kNotAvailable, and that is the
            // normal end of a walk. Another code stops the remaining walks too, so `ids` may then
            // lack some keys.
            if (rt::errorCode() != rt::err::kNotAvailable) {
                w.code = rt::errorCode();
                w.text = mail_.fileErrorText();
                break;
            }
        }
        return w;
    }

    static std::vector<std::uint32_t> ids(std::uint32_t first, std::uint32_t last) {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = first; i <= last; ++i) v.push_back(i);
        return v;
    }

    testsupport::ScratchDir scratch_{"encrypted"};
    // Initialised from scratch_, so it must be declared after it. mail_ comes last and is
    // therefore destroyed first.
    std::string dir_ = scratch_.path();
    rt::File mail_{mailDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); }};
};

TEST_F(EncryptedTable, SubjectIsInNoFileOfItsDirectoryAndEveryRecordComesBack) {
    struct Case {
        const char* name;
        const char* password;
        std::uint32_t killedAfter;  // mails a killed writer committed after the first 300; 0: none
        std::set<std::string> holding;
    };
    // The plain table is the control: it proves that the search finds the subject when it is
    // there, without which the empty results of the encrypted cases would mean little.
    const Case cases[] = {
        {"plain table: the check sees clear text", "", 0, {"IDX013.TPS"}},
        {"encrypted, committed and closed", kPassword, 0, {}},
        {"encrypted, writer killed inside a transaction", kPassword, 400, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        make(c.password, 300);
        std::uint32_t last = 300;
        if (c.killedAfter) {
            // Mails 301 to 700 are committed, 701 to 12700 are not. SQLite writes pages of an open
            // transaction to the log once its cache is full, and 12000 mails carry over 14 MB of
            // text.
            ASSERT_TRUE(killWriterInsideTransaction(301, c.killedAfter, 12000));
            last += c.killedAfter;
            // It died with pages of its open transaction in the log.
            const auto sizes = commitSizesOf(bytesOf(path() + "-wal"));
            ASSERT_FALSE(sizes.empty());
            EXPECT_EQ(sizes.back(), 0u);
        } else {
            EXPECT_FALSE(fs::exists(path() + "-wal"));
        }
        // Searched before the table is opened again, while a killed writer's log is still as it
        // was left.
        EXPECT_EQ(filesHoldingTheSubject(), c.holding);

        mail_.open();
        ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
        EXPECT_EQ(mail_.records(), static_cast<long>(last));
        Walk w = walk();
        EXPECT_EQ(w.code, 0) << w.text;
        EXPECT_TRUE(w.exact);
        EXPECT_EQ(w.ids[kFileOrder], ids(1, last));
        EXPECT_EQ(w.ids[kIdKey], ids(1, last));
        // Just the count: subjects sort as text, where "statement 10" comes before "statement 2",
        // so the ids do not come in number order.
        EXPECT_EQ(w.ids[kSubjectKey].size(), last);
        mail_.close();
        EXPECT_EQ(filesHoldingTheSubject(), c.holding);
    }
}

TEST_F(EncryptedTable, WrongPasswordOrKindOfFileGivesItsOwnError) {
    struct Case {
        const char* name;
        const char* madeWith;  // "" plain; nullptr: no file
        const char* openedWith;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"wrong password", kPassword, "Vesper Tolkb", rt::err::kDriverError, "wrong owner password"},
        {"encrypted file without a password", kPassword, "", rt::err::kDriverError,
         "encrypted, but no owner password"},
        {"plain file with a password", "", kPassword, rt::err::kDriverError,
         "not encrypted, but an owner password was given"},
        {"missing file with a password", nullptr, kPassword, rt::err::kFileNotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path());
        if (c.madeWith) make(c.madeWith, 20);
        const std::string before = bytesOf(path());
        mail_.setOwner(c.openedWith);
        mail_.open();
        EXPECT_EQ(rt::errorCode(), c.code);
        EXPECT_NE(mail_.fileErrorText().find(c.text), std::string::npos) << mail_.fileErrorText();
        EXPECT_FALSE(mail_.isOpen());
        EXPECT_EQ(bytesOf(path()), before) << "the refused open changed the file";
        EXPECT_FALSE(fs::exists(path() + "-wal"));
        if (!c.madeWith) continue;
        // The same File object is used again, so this also shows that a refused open leaves it
        // usable.
        mail_.setOwner(c.madeWith);  // the right way still opens it
        mail_.open();
        EXPECT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
        EXPECT_EQ(mail_.records(), 20);
        mail_.close();
    }
}

TEST_F(EncryptedTable, FlippedByteGives90OnReadingItsPageNeverARecord) {
    constexpr std::uint32_t kMails = 250;  // 20 pages and more
    make(kPassword, kMails);
    const std::string pristine = bytesOf(path());
    // The page size is a two-byte big-endian number at offset 16; the shift drops the two bytes
    // read after it.
    const std::size_t pageSize = get32(pristine, 16) >> 16;
    ASSERT_EQ(pageSize, 16384u);
    const std::size_t pages = pristine.size() / pageSize;
    ASSERT_GE(pages, 20u);
    std::size_t failedOnRead = 0;
    for (std::size_t page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::string bytes = pristine;
        // The place moves with the page: byte 1237 of page 1, 2474 of page 2, and for page 14
        // 17318 wraps to 934. Page 1 thus keeps its page size field. The XOR flips one bit, so the
        // byte is sure to change.
        bytes[(page - 1) * pageSize + page * 1237 % pageSize] ^= 0x20;
        writeBytes(path(), bytes);
        const std::string why = page == 1 ? "wrong owner password or damaged file"
                                          : "page " + std::to_string(page) + " fails its check";
        mail_.open();
        // Pages that open() itself reads make it fail here; damage elsewhere has to surface in the
        // walk below.
        if (rt::errorCode() != 0) {
            EXPECT_EQ(rt::errorCode(), rt::err::kDriverError);
            EXPECT_NE(mail_.fileErrorText().find(why), std::string::npos) << mail_.fileErrorText();
            EXPECT_FALSE(mail_.isOpen());
            continue;
        }
        Walk w = walk();
        if (w.code == 0) {  // the page of the position counter is read only by an add
            t_mail = mailOf(kMails + 1);
            mail_.add();
            w.code = rt::errorCode();
            w.text = mail_.fileErrorText();
        }
        EXPECT_EQ(w.code, rt::err::kDriverError);
        EXPECT_NE(w.text.find(why), std::string::npos) << w.text;
        // Records returned before the walk met the damage must still be right.
        EXPECT_TRUE(w.exact);
        mail_.close();
        ++failedOnRead;
    }
    // Damage outside the pages an open touches must show at the read, not before.
    EXPECT_GT(failedOnRead, pages / 2);

    // The undamaged bytes must read in full again, which ties the failures above to the flipped
    // bit.
    writeBytes(path(), pristine);
    mail_.open();
    ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
    Walk w = walk();
    EXPECT_EQ(w.code, 0) << w.text;
    EXPECT_EQ(w.ids[kFileOrder], ids(1, kMails));
}

TEST_F(EncryptedTable, TransactionOverAnEncryptedAndAPlainTable) {
    make(kPassword, 10);
    // Shares t_mail with mail_, so one filled buffer serves both adds in the loop below.
    rt::File plain{mailDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); }};
    plain.setName(path("IDX014.TPS"));
    plain.create();
    ASSERT_EQ(rt::errorCode(), 0) << plain.fileErrorText();
    mail_.open();
    ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
    plain.open();
    ASSERT_EQ(rt::errorCode(), 0) << plain.fileErrorText();

    struct Case {
        const char* name;
        bool commit;
        long encryptedAfter, plainAfter;
    };
    // The counts build on each other: 10 and 0 at the start, unchanged by the first rollback, two
    // more each after the commit, and the same after the last rollback.
    const Case cases[] = {
        {"rolled back", false, 10, 0},
        {"committed", true, 12, 2},
        {"rolled back after a commit", false, 12, 2},
    };
    std::uint32_t next = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::LOGOUT(1, {&mail_, &plain});
        ASSERT_EQ(rt::errorCode(), 0);
        for (int i = 0; i < 2; ++i, ++next) {
            t_mail = mailOf(next);
            mail_.add();
            ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
            plain.add();
            ASSERT_EQ(rt::errorCode(), 0) << plain.fileErrorText();
        }
        c.commit ? rt::COMMIT() : rt::ROLLBACK();
        ASSERT_EQ(rt::errorCode(), 0);
        EXPECT_EQ(mail_.records(), c.encryptedAfter);
        EXPECT_EQ(plain.records(), c.plainAfter);
        // Ids of rolled back mails are used again: 11 and 12 are added, undone, then added and
        // committed, so the final walk expects 1 to 12 without a gap.
        if (!c.commit) next -= 2;
    }
    mail_.close();
    plain.close();

    // Each file stays what it was: only the plain one has SQLite's header and the subject.
    EXPECT_NE(bytesOf(path()).substr(0, 15), "SQLite format 3");
    EXPECT_EQ(bytesOf(path("IDX014.TPS")).substr(0, 15), "SQLite format 3");
    EXPECT_EQ(filesHoldingTheSubject(), std::set<std::string>{"IDX014.TPS"});
    // Opened afresh, so the walk reads what the commit left on disk.
    mail_.open();
    ASSERT_EQ(rt::errorCode(), 0) << mail_.fileErrorText();
    Walk w = walk();
    EXPECT_EQ(w.ids[kIdKey], ids(1, 12));
    EXPECT_TRUE(w.exact);
}

}  // namespace
