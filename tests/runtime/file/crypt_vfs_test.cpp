/*
 * Checks an encrypting storage layer under SQLite by writing known mail records through it and
 * then looking at the raw bytes on disk. The content of a record follows from its position alone,
 * so a walk over the table can verify it without a stored copy. Most tests build a file, close it
 * or kill its writer, perhaps damage some bytes, and open it again to compare the result code, the
 * error text and the records. The database file and its write-ahead log are parsed directly to aim
 * the damage. Some cases use the default VFS as a control, to show that the searches do find clear
 * text where there is some.
 */
#include "runtime/file/crypt_vfs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using rt::detail::cryptLastError;
using rt::detail::cryptLooksEncrypted;
using rt::detail::cryptOpen;

constexpr char kPassword[] = "Copper Kettle";
// Each subject starts with this text, so finding it in the raw bytes of a file means that records
// were written there in clear.
constexpr char kSubject[] = "Quarterly statement from Harbour Lights Ltd";
constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
// Tests count on this size: 800 records are two transactions and 1200 are three, which decides how
// many survive a kill or a damaged log.
constexpr long kPerTransaction = 400;

// sqlite3_close_v2 accepts a null handle, so an empty Db or one from a failed open needs no
// special case.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

using TempDir = testsupport::ScratchDir;

struct Opened {
    Db db;
    int rc = SQLITE_OK;
    std::string error;
};

Opened openEncrypted(const std::string& path, const char* password = kPassword, int flags = kFlags) {
    sqlite3* db = nullptr;
    Opened o;
    o.rc = cryptOpen(path, password, flags, &db, o.error);
    // Takes over the handle whatever the result code is, so one handed back by a failed open is
    // closed too.
    o.db.reset(db);
    return o;
}

// The null VFS name selects SQLite's default one, so nothing is encrypted. SQLite normally hands
// back a handle even when opening fails, which lets callers read the error from it.
Db openPlain(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, kFlags, nullptr);
    return Db(db);
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Gives the first column of the first row. A failed statement and one without rows both give
// "(error)", while SQL NULL gives an empty text.
std::string textOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string text = "(error)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* value = sqlite3_column_text(stmt, 0);
        text = value ? reinterpret_cast<const char*>(value) : "";
    }
    sqlite3_finalize(stmt);
    return text;
}

std::string subjectOf(long pos) { return std::string(kSubject) + " no. " + std::to_string(pos); }
// Adds whole sentences until the body has at least 180 + pos % 60 bytes, so lengths vary with the
// position. For position 1 the opening has 44 bytes and each addition 24, so six additions pass
// the limit of 181 and give 188 bytes.
std::string bodyOf(long pos) {
    std::string body = "Dear customer, your statement " + std::to_string(pos) + " is attached.";
    while (body.size() < size_t(180 + pos % 60)) body += " Kind regards, accounts.";
    return body;
}

// The index holds a second copy of each subject, so both table and index pages would show the text
// if they were written in clear.
void createTable(sqlite3* db) {
    exec(db,
         "CREATE TABLE mail(pos INTEGER PRIMARY KEY, subject TEXT NOT NULL, body TEXT NOT NULL);"
         "CREATE INDEX mail_subject ON mail(subject, pos)");
}

// Adds records first..first+count-1 in committed transactions of kPerTransaction, or with
// `leaveOpen` all in one transaction left open. SQLITE_OK or the first error.
int addRecords(sqlite3* db, long first, long count, bool leaveOpen = false) {
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "INSERT INTO mail(pos, subject, body) VALUES(?, ?, ?)", -1, &stmt, nullptr);
    for (long i = 0; rc == SQLITE_OK && i < count; ++i) {
        // With 500 records this begins at i = 0 and i = 400, and the commits below follow records
        // 400 and 500. With leaveOpen it begins once and nothing commits.
        if (i == 0 || (!leaveOpen && i % kPerTransaction == 0)) rc = exec(db, "BEGIN");
        const long pos = first + i;
        const std::string subject = subjectOf(pos), body = bodyOf(pos);
        sqlite3_bind_int64(stmt, 1, pos);
        // SQLITE_TRANSIENT makes SQLite take its own copy. The strings die at the end of this
        // pass, while the statement keeps its bindings after the reset.
        sqlite3_bind_text(stmt, 2, subject.c_str(), int(subject.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, body.c_str(), int(body.size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        // A statement that has been stepped must be reset before the next pass can bind new values
        // to it.
        sqlite3_reset(stmt);
        if (rc == SQLITE_OK && !leaveOpen && ((i + 1) % kPerTransaction == 0 || i + 1 == count)) {
            rc = exec(db, "COMMIT");
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Reads every record in position order, then counts the subject index's entries, so that every
// page of the file is read; stops at the first error.
struct Walk {
    int rc = SQLITE_OK;
    // Counts the rows read before the end or the first error. A walk that reads nothing still has
    // exact set, so a test that needs the records has to check this count as well.
    long records = 0;
    bool exact = true;  // each record read is the one written at its position
};
// The first query reads the table and the second the index, so damage in either comes out as an
// error. The second runs only if the first ended without one.
Walk walk(sqlite3* db) {
    Walk w;
    sqlite3_stmt* stmt = nullptr;
    w.rc = sqlite3_prepare_v2(db, "SELECT pos, subject, body FROM mail ORDER BY pos", -1, &stmt, nullptr);
    while (w.rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        ++w.records;
        const auto* subject = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const auto* body = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        // The count was raised just before, so it is also the position this row must have:
        // positions have to run 1, 2, 3 without a gap. The null checks come before the
        // comparisons, which would otherwise read through a null pointer.
        w.exact = w.exact && sqlite3_column_int64(stmt, 0) == w.records && subject && body &&
                  subject == subjectOf(w.records) && body == bodyOf(w.records);
    }
    // The loop ends alike on the last row and on an error. sqlite3_finalize returns the error of
    // the last step, which is how a damaged page reaches rc.
    if (w.rc == SQLITE_OK) w.rc = sqlite3_finalize(stmt);
    stmt = nullptr;
    if (w.rc == SQLITE_OK) {
        // INDEXED BY makes SQLite use this index or refuse the statement, so the count cannot be
        // taken from the table instead.
        w.rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM mail INDEXED BY mail_subject WHERE subject >= ''",
                                  -1, &stmt, nullptr);
    }
    if (w.rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        w.exact = w.exact && sqlite3_column_int64(stmt, 0) == w.records;
    }
    if (w.rc == SQLITE_OK) w.rc = sqlite3_finalize(stmt);
    return w;
}

// Opens an encrypted file and walks it: the first failure, with the layer's reason for it.
struct Outcome {
    int rc = SQLITE_OK;
    std::string why;
    bool exact = true;
};
Outcome openAndWalk(const std::string& path, const char* password = kPassword) {
    // Leaves out SQLITE_OPEN_CREATE, so a missing file is an error and not a new empty database.
    Opened o = openEncrypted(path, password, SQLITE_OPEN_READWRITE);
    if (o.rc != SQLITE_OK) return {o.rc, o.error, true};
    const Walk w = walk(o.db.get());
    // The reason is fetched while the connection is still open, since it closes when this function
    // returns.
    return {w.rc, cryptLastError(o.db.get()), w.exact};
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// XOR with 0x20 changes the byte whatever its value, and a second call at the same offset restores
// it.
void flipByte(const std::string& path, long long offset) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(offset);
    const char c = char(file.get());
    // Reading moved the position one byte on, so it has to be set back to overwrite the same byte.
    // A file stream also needs a seek between a read and a write.
    file.seekp(offset);
    file.put(char(c ^ 0x20));
}

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}
std::set<std::string> filesContaining(const std::string& dir, const std::string& text) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (bytesOf(entry.path().string()).find(text) != std::string::npos) {
            found.insert(entry.path().filename().string());
        }
    }
    return found;
}

// Reads a big-endian number: bytes 00 00 10 00 give 4096. The casts to uint8_t keep bytes from
// 0x80 up from being sign-extended where char is signed. The caller makes sure that four bytes are
// there.
uint32_t get32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// The frames of a write-ahead log: page number and commit size of each, and where its page starts.
struct Frame {
    uint32_t page;
    // Zero except in the frame that ends a transaction, where it is the size of the database in
    // pages after the commit.
    uint32_t commitSize;
    long long pageOffset;
};
// A log has a header of 32 bytes with the page size at offset 8, then frames of a 24-byte header
// and one page. With pages of 4096 bytes a frame takes 4120, so the first two pages start at
// offsets 56 and 4176. An incomplete frame at the end is left out, and checksums are not looked
// at, so damaged frames are listed too.
std::vector<Frame> framesOf(const std::string& log) {
    std::vector<Frame> frames;
    if (log.size() < 32) return frames;
    const long long pageSize = get32(log, 8), frameBytes = 24 + pageSize;
    for (long long at = 32; at + frameBytes <= (long long)log.size(); at += frameBytes) {
        frames.push_back({get32(log, at), get32(log, at + 4), at + 24});
    }
    return frames;
}

// An encrypted file with `count` records, closed (so its log is checkpointed away).
void makeEncrypted(const std::string& path, long count) {
    // A failed ASSERT here leaves only this helper. The calling test is marked as failed but goes
    // on.
    Opened o = openEncrypted(path);
    ASSERT_EQ(o.rc, SQLITE_OK) << o.error;
    exec(o.db.get(), "PRAGMA synchronous=NORMAL");
    createTable(o.db.get());
    ASSERT_EQ(addRecords(o.db.get(), 1, count), SQLITE_OK);
}

// Runs a writer in a child process that adds `committed` records from `first` on in committed
// transactions, then leaves `pending` more in an open transaction that spills into the log, and
// kills it there with SIGKILL. True when the child got that far.
bool runKilledWriter(const std::string& path, bool create, long first, long committed, long pending) {
    // Carries one byte from the child to the parent: 'R' once the open transaction is in place,
    // 'E' if any step failed.
    int ready[2];
    if (pipe(ready) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(ready[0]);
        sqlite3* db = nullptr;
        std::string error;
        char state = 'E';
        // The cache of 16 pages is far smaller than the pending records, so SQLite has to write
        // changed pages to the log before any commit.
        if (cryptOpen(path, kPassword, kFlags, &db, error) == SQLITE_OK &&
            exec(db, "PRAGMA synchronous=NORMAL; PRAGMA cache_size=16") == SQLITE_OK) {
            if (create) createTable(db);
            if (addRecords(db, first, committed) == SQLITE_OK &&
                addRecords(db, first + committed, pending, true) == SQLITE_OK) {
                state = 'R';
            }
        }
        // _exit ends the child without running the exit handlers and static destructors it
        // inherited from the test process.
        if (write(ready[1], &state, 1) != 1 || state != 'R') _exit(1);
        // Keeps the connection and its transaction open until the kill. Closing would checkpoint
        // the log and remove what the tests want to examine.
        for (;;) pause();
    }
    // With the parent's copy of the write end closed, the read below returns 0 if the child dies
    // without reporting. Otherwise it would wait for good.
    close(ready[1]);
    char state = 0;
    const bool got = read(ready[0], &state, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // WIFSIGNALED is false for a child that left through _exit, so only one that was killed while
    // it paused counts.
    return got && state == 'R' && WIFSIGNALED(status);
}

TEST(CryptVfs, SubjectIsInNoFileOfItsDirectory) {
    struct Case {
        const char* name;
        bool encrypted;
        bool keepOpen;  // look while the writer still holds the file and its log
        // The names of the files that must contain the subject in clear, exactly these and no
        // others.
        std::set<std::string> holding;
    };
    const Case cases[] = {
        {"plain file, closed: the check sees clear text", false, false, {"MAIL.TPS"}},
        {"plain file, log still open", false, true, {"MAIL.TPS-wal"}},
        {"encrypted file, closed", true, false, {}},
        {"encrypted file, log still open", true, true, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file("MAIL.TPS");
        Opened o;
        if (c.encrypted) {
            o = openEncrypted(path);
        } else {
            o.db = openPlain(path);
            exec(o.db.get(), "PRAGMA journal_mode=WAL");
        }
        ASSERT_EQ(o.rc, SQLITE_OK) << c.name << ": " << o.error;
        // Without automatic checkpoints the records stay in the log until the close. That is why
        // the open plain case finds the text in the -wal file only.
        exec(o.db.get(), "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0");
        createTable(o.db.get());
        ASSERT_EQ(addRecords(o.db.get(), 1, 2000), SQLITE_OK) << c.name;
        // Closing the last connection copies the log into the main file and deletes it, which
        // moves the clear text of the plain case to MAIL.TPS.
        if (!c.keepOpen) o.db.reset();
        EXPECT_EQ(filesContaining(dir.path(), kSubject), c.holding) << c.name;
        if (c.keepOpen) {
            // Shows that the log held records when it was searched. An empty log would pass the
            // search without proving anything.
            EXPECT_GT(fs::file_size(path + "-wal"), 100'000u) << c.name;
        }
        o.db.reset();
        if (!c.encrypted) continue;
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"MAIL.TPS"}) << c.name;
        Opened again = openEncrypted(path);
        ASSERT_EQ(again.rc, SQLITE_OK) << c.name << ": " << again.error;
        const Walk w = walk(again.db.get());
        EXPECT_EQ(w.rc, SQLITE_OK) << c.name;
        EXPECT_EQ(w.records, 2000) << c.name;
        EXPECT_TRUE(w.exact) << c.name;
    }
}

TEST(CryptVfs, KilledWriterLeavesNoClearTextAndLosesNoCommit) {
    struct Case {
        const char* name;
        long before;  // records committed and closed before the writer starts; 0: the writer creates
    };
    const Case cases[] = {{"existing file", 1000}, {"file created by the killed writer", 0}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file("MAIL.TPS");
        if (c.before > 0) makeEncrypted(path, c.before);
        // The writer goes on at the next free position. Its 800 records are two full transactions,
        // and the 3000 after them are never committed.
        ASSERT_TRUE(runKilledWriter(path, c.before == 0, c.before + 1, 800, 3000)) << c.name;
        // The writer died with pages of its open transaction in the log.
        const std::vector<Frame> frames = framesOf(bytesOf(path + "-wal"));
        ASSERT_FALSE(frames.empty()) << c.name;
        // A last frame without a commit size belongs to the unfinished transaction, so its pages
        // did reach the disk before the kill.
        EXPECT_EQ(frames.back().commitSize, 0u) << c.name;
        // No connection was closed, so the log and its shared index file are left behind.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"MAIL.TPS", "MAIL.TPS-shm", "MAIL.TPS-wal"}))
            << c.name;
        EXPECT_EQ(filesContaining(dir.path(), kSubject), std::set<std::string>{}) << c.name;

        // The first open after the kill recovers the log and drops the frames that follow the last
        // commit.
        Opened o = openEncrypted(path);
        ASSERT_EQ(o.rc, SQLITE_OK) << c.name << ": " << o.error;
        const Walk w = walk(o.db.get());
        EXPECT_EQ(w.rc, SQLITE_OK) << c.name;
        // The 800 committed records are kept and none of the 3000 pending ones, so the first case
        // gives 1800 and the second 800.
        EXPECT_EQ(w.records, c.before + 800) << c.name;
        EXPECT_TRUE(w.exact) << c.name;
        EXPECT_EQ(textOf(o.db.get(), "PRAGMA integrity_check"), "ok") << c.name;
    }
}

TEST(CryptVfs, WrongKindOfFileFailsCleanly) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*make)(const std::string& path);
        const char* password;  // nullptr: opened through the default VFS
        const char* why;       // in the error text
    };
    // The wrong password differs from kPassword in its last letter only. The two cuts leave a file
    // that is not a whole number of pages, and one of 100 bytes that does not even hold page 1.
    const Case cases[] = {
        {"wrong owner password", [](const std::string& p) { makeEncrypted(p, 300); }, "Copper Kettlf",
         "wrong owner password or damaged file"},
        {"plain file opened as encrypted",
         [](const std::string& p) {
             Db db = openPlain(p);
             exec(db.get(), "PRAGMA journal_mode=WAL");
             createTable(db.get());
             addRecords(db.get(), 1, 300);
         },
         kPassword, "file is not encrypted"},
        {"encrypted file opened plain", [](const std::string& p) { makeEncrypted(p, 300); }, nullptr,
         "file is not a database"},
        {"text file opened as encrypted", [](const std::string& p) { writeBytes(p, std::string(9000, 'x')); },
         kPassword, "page size is invalid"},
        {"file cut inside a page",
         [](const std::string& p) {
             makeEncrypted(p, 300);
             fs::resize_file(p, fs::file_size(p) - 1000);
         },
         kPassword, "is cut short"},
        {"file cut inside its first page",
         [](const std::string& p) {
             makeEncrypted(p, 300);
             fs::resize_file(p, 100);
         },
         kPassword, "cut short"},
        {"empty owner password", [](const std::string& p) { makeEncrypted(p, 300); }, "",
         "no owner password"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file("MAIL.TPS");
        c.make(path);
        // Taken after the file is made and before it is opened, so the comparison at the end
        // covers whatever the failed open does.
        const std::string before = bytesOf(path);
        Outcome out;
        if (c.password == nullptr) {
            // SQLite reads the file only when it is first used, so the failure shows in the walk
            // and not in the open.
            Db db = openPlain(path);
            const Walk w = walk(db.get());
            out = {w.rc, sqlite3_errmsg(db.get()), w.exact};
            EXPECT_TRUE(cryptLooksEncrypted(path)) << c.name;
        } else {
            out = openAndWalk(path, c.password);
        }
        EXPECT_NE(out.rc, SQLITE_OK) << c.name;
        EXPECT_NE(out.why.find(c.why), std::string::npos) << c.name << ": " << out.why;
        EXPECT_TRUE(out.exact) << c.name;
        EXPECT_EQ(bytesOf(path), before) << c.name << ": the failed open changed the file";
    }
}

TEST(CryptVfs, FlippedByteFailsOnReadingItsPage) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    makeEncrypted(path, 600);
    const std::string pristine = bytesOf(path);
    // The page size is a big-endian number at offset 16 and can be read without the password:
    // bytes 10 00 give 4096.
    const long long pageSize = uint8_t(pristine[16]) << 8 | uint8_t(pristine[17]);
    ASSERT_EQ(pageSize, 4096);
    const long long pages = (long long)pristine.size() / pageSize;
    ASSERT_GE(pages, 20);

    struct Case {
        std::string name;
        long long offset;
        std::string why;
    };
    const std::string wrong = "wrong owner password or damaged file", geometry = "page size is invalid";
    // Damage to the page size or the reserved-space size is reported as bad geometry. A flip
    // anywhere else in page 1 gives the same message as a wrong password, since the two cannot be
    // told apart there.
    std::vector<Case> cases = {
        {"page 1 salt", 3, wrong},
        {"page 1 page size", 16, geometry},
        {"page 1 format version", 18, wrong},
        {"page 1 reserved-space size", 20, geometry},
        {"page 1 sealed header", 28, wrong},
        {"page 1 schema", 200, wrong},
        {"page 1 spare reserved byte", pageSize - 30, wrong},
        {"page 1 nonce", pageSize - 28 + 5, wrong},
        {"page 1 tag", pageSize - 1, wrong},
    };
    for (long long page = 2; page <= pages; ++page) {
        // Multiplying by 1237 moves the damaged spot about from page to page. Page 2 is hit 2474
        // bytes in, at file offset 6570, and page 4 at 4948 % 4096 = 852, offset 13140. The
        // message must name the page that was hit.
        cases.push_back({"page " + std::to_string(page), (page - 1) * pageSize + page * 1237 % pageSize,
                         "damaged file: page " + std::to_string(page) + " fails its check"});
    }
    for (const auto& c : cases) {
        // Starts from the undamaged bytes again, so each case has exactly one changed byte.
        writeBytes(path, pristine);
        flipByte(path, c.offset);
        const Outcome out = openAndWalk(path);
        // The low byte of an extended SQLite result is its primary code, so any kind of I/O error
        // matches.
        EXPECT_EQ(out.rc & 0xff, SQLITE_IOERR) << c.name;
        EXPECT_NE(out.why.find(c.why), std::string::npos) << c.name << ": " << out.why;
        EXPECT_TRUE(out.exact) << c.name << ": records before the damage must be whole";
    }
    // The cases must not pass for a reason of their own.
    writeBytes(path, pristine);
    Opened o = openEncrypted(path, kPassword, SQLITE_OPEN_READWRITE);
    ASSERT_EQ(o.rc, SQLITE_OK) << o.error;
    const Walk w = walk(o.db.get());
    EXPECT_EQ(w.rc, SQLITE_OK);
    EXPECT_EQ(w.records, 600);
}

TEST(CryptVfs, PageCopiedOverAnotherFailsItsCheck) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    makeEncrypted(path, 600);
    const std::string pristine = bytesOf(path);
    constexpr long long kPage = 4096;
    // Pages are numbered from 1, so the page count is also the number of the last page.
    const long long last = (long long)pristine.size() / kPage;
    struct Case {
        const char* name;
        long long from, to;
        std::string why;
    };
    const Case cases[] = {
        {"neighbour", 3, 2, "page 2 fails its check"},
        {"last page over an inner one", last, 5, "page 5 fails its check"},
        {"over page 1", 2, 1, "damaged file"},
    };
    for (const auto& c : cases) {
        std::string bytes = pristine;
        // For the neighbour case, bytes 8192 to 12287 go over bytes 4096 to 8191. The copy is a
        // genuine page of this file under the same password, so it can fail only because the check
        // depends on the page's place.
        bytes.replace((c.to - 1) * kPage, kPage, pristine, (c.from - 1) * kPage, kPage);
        writeBytes(path, bytes);
        const Outcome out = openAndWalk(path);
        EXPECT_EQ(out.rc & 0xff, SQLITE_IOERR) << c.name;
        EXPECT_NE(out.why.find(c.why), std::string::npos) << c.name << ": " << out.why;
        EXPECT_TRUE(out.exact) << c.name;
    }
}

TEST(CryptVfs, FlippedByteInALogFrameFailsOnReadingItsPage) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    // Stays open for the whole test. Its log is therefore neither checkpointed nor recovered, and
    // the connections opened below read the damaged frames instead of dropping them.
    Opened writer = openEncrypted(path);
    ASSERT_EQ(writer.rc, SQLITE_OK) << writer.error;
    exec(writer.db.get(), "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0");
    createTable(writer.db.get());
    ASSERT_EQ(addRecords(writer.db.get(), 1, 600), SQLITE_OK);

    // Only the newest frame of each page is ever read.
    const std::vector<Frame> frames = framesOf(bytesOf(path + "-wal"));
    std::map<uint32_t, size_t> newest;  // page number: frame index
    // Later frames overwrite earlier entries for the same page, which leaves the newest one.
    for (size_t i = 0; i < frames.size(); ++i) newest[frames[i].page] = i;
    ASSERT_GE(newest.size(), 20u);
    for (const auto& [page, index] : newest) {
        const Frame& frame = frames[index];
        // Spreads the damage over the page: page 6 is hit at 4866 % 4096 = 770.
        const long long offset = frame.pageOffset + page * 811 % 4096;
        flipByte(path + "-wal", offset);
        const Outcome out = openAndWalk(path);
        EXPECT_EQ(out.rc & 0xff, SQLITE_IOERR) << "page " << page;
        // The message counts frames from 1, while the index counts from 0.
        const std::string expected = "damaged write-ahead log: frame " + std::to_string(index + 1) + " fails";
        EXPECT_NE(out.why.find(expected), std::string::npos) << "page " << page << ": " << out.why;
        EXPECT_TRUE(out.exact) << "page " << page;
        // The second flip puts the byte back, so the next round again has a single damaged frame.
        flipByte(path + "-wal", offset);
    }
    Opened reader = openEncrypted(path, kPassword, SQLITE_OPEN_READWRITE);
    ASSERT_EQ(reader.rc, SQLITE_OK) << reader.error;
    EXPECT_EQ(walk(reader.db.get()).records, 600);
}

TEST(CryptVfs, DamagedLogFrameEndsTheLogWhenRecovered) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    makeEncrypted(path, 400);
    ASSERT_TRUE(runKilledWriter(path, false, 401, 1200, 400));
    // Damage the first frame of the writer's second transaction: recovery keeps its first.
    const std::vector<Frame> frames = framesOf(bytesOf(path + "-wal"));
    // The first frame with a commit size ends the transaction of records 401 to 800.
    const auto firstCommit =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.commitSize != 0; });
    ASSERT_TRUE(firstCommit != frames.end() && firstCommit + 1 != frames.end());
    // The offset of 100 lies inside the page, so the frame's own header stays as written.
    flipByte(path + "-wal", (firstCommit + 1)->pageOffset + 100);

    Opened o = openEncrypted(path);
    ASSERT_EQ(o.rc, SQLITE_OK) << o.error;
    const Walk w = walk(o.db.get());
    EXPECT_EQ(w.rc, SQLITE_OK);
    // 400 from the closed file and 400 from the first transaction. The later transactions were
    // committed as well, but recovery stops at the first bad frame and takes nothing after it.
    EXPECT_EQ(w.records, 800);
    EXPECT_TRUE(w.exact);
    EXPECT_EQ(textOf(o.db.get(), "PRAGMA integrity_check"), "ok");
}

// What the process's open temporary files of SQLite hold, read through /proc: the files are
// deleted as they are opened.
std::vector<std::string> openTemporaryFiles() {
    std::vector<std::string> held;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        // For a deleted file the link still shows the old path with a suffix, so comparing the
        // start of the name finds it. Opening the /proc entry reaches the file's content although
        // its name is gone.
        if (!ec && target.filename().string().rfind("etilqs_", 0) == 0) held.push_back(bytesOf(entry.path()));
    }
    return held;
}

TEST(CryptVfs, TransactionsRollBackAndTemporaryFilesHoldOnlyCiphertext) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    makeEncrypted(path, 2000);
    Opened o = openEncrypted(path);
    ASSERT_EQ(o.rc, SQLITE_OK) << o.error;
    sqlite3* db = o.db.get();
    // Temporary files through the VFS, and a small cache, so that the statement journal and the
    // sort below outgrow memory.
    exec(db, "PRAGMA temp_store=FILE; PRAGMA cache_size=10");

    // These 500 records outgrow the cache of 10 pages, so the rollback also has to discard pages
    // already written to the log.
    ASSERT_EQ(addRecords(db, 2001, 500, true), SQLITE_OK);
    ASSERT_EQ(exec(db, "ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(textOf(db, "SELECT count(*) FROM mail"), "2000");

    // A statement that fails at its last record rolls back through its statement journal, and the
    // transaction around it goes on.
    ASSERT_EQ(addRecords(db, 2001, 1, true), SQLITE_OK);
    // Record 2001 gets NULL in a NOT NULL column after the subjects before it have had '!' added.
    // The walk below finds any subject that was not restored.
    EXPECT_EQ(exec(db, "UPDATE mail SET subject = CASE WHEN pos = 2001 THEN NULL ELSE subject || '!' END"),
              SQLITE_CONSTRAINT);
    ASSERT_EQ(exec(db, "COMMIT"), SQLITE_OK);
    Walk w = walk(db);
    EXPECT_EQ(w.records, 2001);
    EXPECT_TRUE(w.exact);

    // Sorts more than the sorter keeps in memory.
    std::vector<std::pair<std::string, long>> expected, sorted;
    for (long pos = 1; pos <= 2001; ++pos) {
        // Five copies of 2001 bodies make 10005 rows, matching the join with the five values in
        // the query.
        for (long copy = 0; copy < 5; ++copy) expected.emplace_back(bodyOf(pos), copy);
    }
    // std::string compares byte by byte, as SQLite's default collation does, so both sides sort
    // alike.
    std::sort(expected.begin(), expected.end());
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "WITH copies(n) AS (VALUES(0), (1), (2), (3), (4)) "
                                 "SELECT body, n FROM mail, copies ORDER BY body, n",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    std::vector<std::string> spilled;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The first row arrives when the sorting runs have been written, and they vanish when the
        // statement ends.
        if (sorted.empty()) spilled = openTemporaryFiles();  // the sorter's runs, while they exist
        sorted.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                            sqlite3_column_int(stmt, 1));
    }
    EXPECT_EQ(sqlite3_finalize(stmt), SQLITE_OK);
    EXPECT_TRUE(sorted == expected);
    std::size_t spilledBytes = 0;
    for (const std::string& bytes : spilled) {
        spilledBytes += bytes.size();
        EXPECT_EQ(bytes.find("Kind regards"), std::string::npos) << "a body in clear";
    }
    // Without this lower bound, the search for clear text would also pass if no temporary file had
    // been found.
    EXPECT_GT(spilledBytes, 100'000u) << "the sort spilled to disk";

    // The connection is still open, hence the log and the index file. No other file has appeared
    // in the directory.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"MAIL.TPS", "MAIL.TPS-shm", "MAIL.TPS-wal"}));
    o.db.reset();
    EXPECT_EQ(filesContaining(dir.path(), kSubject), std::set<std::string>{});
}

TEST(CryptVfs, VacuumKeepsTheFileEncrypted) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    makeEncrypted(path, 1500);
    Opened o = openEncrypted(path);
    ASSERT_EQ(o.rc, SQLITE_OK) << o.error;
    // Removes 500 of the 1500 records, so the VACUUM has free space to drop and rebuilds the file
    // from the remaining 1000.
    ASSERT_EQ(exec(o.db.get(), "DELETE FROM mail WHERE pos > 1000"), SQLITE_OK);
    ASSERT_EQ(exec(o.db.get(), "VACUUM"), SQLITE_OK) << sqlite3_errmsg(o.db.get());
    // A plain copy would need a database opened without the password.
    const std::string copy = dir.file("COPY.TPS");
    EXPECT_NE(exec(o.db.get(), ("VACUUM INTO '" + copy + "'").c_str()), SQLITE_OK);
    o.db.reset();
    // The refused command may leave an empty file behind, but not one with content.
    EXPECT_FALSE(fs::exists(copy) && fs::file_size(copy) > 0);
    EXPECT_EQ(filesContaining(dir.path(), kSubject), std::set<std::string>{});
    Opened again = openEncrypted(path);
    ASSERT_EQ(again.rc, SQLITE_OK) << again.error;
    const Walk w = walk(again.db.get());
    EXPECT_EQ(w.rc, SQLITE_OK);
    EXPECT_EQ(w.records, 1000);
    EXPECT_TRUE(w.exact);
    EXPECT_EQ(textOf(again.db.get(), "PRAGMA integrity_check"), "ok");
}

TEST(CryptVfs, RollbackJournalIsRefused) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    makeEncrypted(path, 300);
    Opened o = openEncrypted(path);
    ASSERT_EQ(o.rc, SQLITE_OK) << o.error;
    // Leaving the write-ahead log would need a rollback journal, which the layer refuses to open.
    // The connection stays in WAL mode and has to remain usable, as the insert below checks.
    EXPECT_EQ(exec(o.db.get(), "PRAGMA journal_mode=DELETE"), SQLITE_CANTOPEN);
    EXPECT_EQ(cryptLastError(o.db.get()), "an encrypted file keeps no rollback journal");
    EXPECT_EQ(textOf(o.db.get(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(addRecords(o.db.get(), 301, 100), SQLITE_OK);
    EXPECT_FALSE(fs::exists(path + "-journal"));
    o.db.reset();
    EXPECT_EQ(filesContaining(dir.path(), kSubject), std::set<std::string>{});
    Opened again = openEncrypted(path);
    const Walk w = walk(again.db.get());
    // 300 from the start and the 100 added after the refusal.
    EXPECT_EQ(w.records, 400);
    EXPECT_TRUE(w.exact);
}

TEST(CryptVfs, ConnectionsOfOneProcessShareTheFile) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    Opened a = openEncrypted(path);
    ASSERT_EQ(a.rc, SQLITE_OK) << a.error;
    createTable(a.db.get());
    ASSERT_EQ(addRecords(a.db.get(), 1, 500), SQLITE_OK);
    Opened b = openEncrypted(path);
    ASSERT_EQ(b.rc, SQLITE_OK) << b.error;
    EXPECT_EQ(walk(b.db.get()).records, 500);
    // The writers take turns: b adds on top of the pages a wrote, then a on top of those from b. A
    // connection working from stale pages would lose records or break the index. Both must end
    // with 500 + 500 + 500 = 1500.
    ASSERT_EQ(addRecords(b.db.get(), 501, 500), SQLITE_OK);
    ASSERT_EQ(addRecords(a.db.get(), 1001, 500), SQLITE_OK);
    const Walk wa = walk(a.db.get()), wb = walk(b.db.get());
    EXPECT_EQ(wa.records, 1500);
    EXPECT_EQ(wb.records, 1500);
    EXPECT_TRUE(wa.exact && wb.exact);
}

TEST(CryptVfs, RewrittenPageGetsAFreshNonce) {
    TempDir dir;
    const std::string path = dir.file("MAIL.TPS");
    makeEncrypted(path, 300);
    Opened o = openEncrypted(path);
    ASSERT_EQ(o.rc, SQLITE_OK) << o.error;
    // Keeps the frames of both updates in the log, where they can be compared.
    exec(o.db.get(), "PRAGMA wal_autocheckpoint=0");
    // Twice the same content: two frames of the same page with the same plain bytes.
    exec(o.db.get(), "UPDATE mail SET subject = subject WHERE pos = 150");
    exec(o.db.get(), "UPDATE mail SET subject = subject WHERE pos = 150");
    const std::string log = bytesOf(path + "-wal");
    const std::vector<Frame> frames = framesOf(log);
    // Two equal updates write the same pages in the same order, so the log splits into equal
    // halves. If each writes pages p and q, the frames are p, q, p, q, and frame 0 is compared
    // with frame 2.
    ASSERT_EQ(frames.size() % 2, 0u);
    ASSERT_FALSE(frames.empty());
    const size_t half = frames.size() / 2;
    for (size_t i = 0; i < half; ++i) {
        ASSERT_EQ(frames[i].page, frames[half + i].page);
        // Equal plain bytes under the same key and nonce would encrypt to the same page, so
        // differing bytes show that the nonce changed.
        EXPECT_NE(log.substr(frames[i].pageOffset, 4096), log.substr(frames[half + i].pageOffset, 4096))
            << "page " << frames[i].page;
    }
}

TEST(CryptVfs, LooksEncrypted) {
    TempDir dir;
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        bool encrypted;
    };
    const Case cases[] = {
        {"encrypted file", [](const std::string& p) { makeEncrypted(p, 10); }, true},
        {"plain file",
         [](const std::string& p) {
             Db db = openPlain(p);
             createTable(db.get());
         },
         false},
        {"empty file", [](const std::string& p) { writeBytes(p, ""); }, false},
        {"text file", [](const std::string& p) { writeBytes(p, std::string(9000, 'x')); }, false},
        {"missing file", [](const std::string&) {}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file name of its own, so the missing file is really missing and no case
        // sees what another one left.
        const std::string path = dir.file(std::to_string(++n) + ".TPS");
        c.make(path);
        EXPECT_EQ(cryptLooksEncrypted(path), c.encrypted) << c.name;
    }
}

}  // namespace
