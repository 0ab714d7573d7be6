// A transaction over a plain and a fixed-record file in one directory and an encrypted file in
// another commits as one: a child process is killed at every step of its commit and at seeded
// points of its writes, a commit fails on its second file, and the next open finds all three
// files before the transaction or all three after it.

#include "runtime/file/joint_commit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <source_location>
#include <string>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/file/crypt_vfs.h"
#include "runtime/file/file.h"
#include "runtime/file/fixed_journal.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using rt::DriverKind;
using rt::File;
namespace detail = rt::detail;

#pragma pack(push, 1)
struct MailRec {
    std::uint32_t MAILID;
    rt::Str<20> SUBJECT;
};
struct TextRec {
    std::uint32_t MAILID;
    rt::Str<400> TEXT;
};
struct WordRec {
    std::uint32_t WORDID;
    rt::Str<20> THEWORD;
    std::uint32_t WORDCOUNT;
};
#pragma pack(pop)

thread_local MailRec t_mail;
thread_local TextRec t_text;
thread_local WordRec t_word;

constexpr char kOwner[] = "Moss 4 lantern";

const rt::RecordDef& mailDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MAI", sizeof(MailRec));
        QY_FIELD(d, MailRec, MAILID, rt::FieldType::ULong);
        QY_FIELD(d, MailRec, SUBJECT, rt::FieldType::String);
        d.addKey("IdKey", {"MAILID"});
        d.addKey("SubjectKey", {"SUBJECT"}, false, true);
        return d;
    }();
    return def;
}

const rt::RecordDef& textDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("TXT", sizeof(TextRec));
        QY_FIELD(d, TextRec, MAILID, rt::FieldType::ULong);
        QY_FIELD(d, TextRec, TEXT, rt::FieldType::String);
        d.addKey("IdKey", {"MAILID"});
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
        d.addKey("by_theWord", {"THEWORD"}, true, true);
        return d;
    }();
    return def;
}

// The three files of a run: mails and words in the database directory, texts (encrypted) in the
// configuration directory.
struct Files {
    explicit Files(const std::string& root)
        : mail(mailDef(), DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); }),
          text(textDef(), DriverKind::Keyed, [] { return static_cast<void*>(&t_text); }),
          words(wordDef(), DriverKind::Fixed, [] { return static_cast<void*>(&t_word); }) {
        mail.setName(root + "/DB/IDX003.TPS");
        text.setName(root + "/CFG/TEXTS.TPS");
        text.setOwner(kOwner);
        words.setName(root + "/DB/IDX028.DAT");
    }
    std::vector<File*> all() { return {&mail, &text, &words}; }
    bool open() {
        for (File* f : all()) {
            f->open(rt::access::kReadWriteDenyNone);
            if (rt::errorCode()) return false;
        }
        return true;
    }
    void close() {
        for (File* f : all()) f->close();
    }
    // Adds mail `id` with its text and word, and rewrites mail 1, text 1 and word 1 in place.
    bool write(std::uint32_t id) {
        t_mail = MailRec{id, "Subject " + std::to_string(id)};
        mail.add();
        t_text = TextRec{id, "Text of mail " + std::to_string(id) + std::string(300, 'x')};
        if (rt::errorCode() == 0) text.add();
        t_word = WordRec{id, "W" + std::to_string(id), id};
        if (rt::errorCode() == 0) words.add();
        if (rt::errorCode()) return false;
        for (File* f : all()) {
            f->get(rt::RecordPosition{1});
            if (rt::errorCode()) return false;
        }
        t_mail.SUBJECT = "Changed by " + std::to_string(id);
        t_text.TEXT = "Changed by " + std::to_string(id);
        t_word.WORDCOUNT = id * 10;
        for (File* f : all()) {
            f->put();
            if (rt::errorCode()) return false;
        }
        return true;
    }
    File mail, text, words;
};

// What an open finds in one file: every record in file order, then the positions in each key's
// order; or the open's error.
std::string stateOf(File& f, void* buffer, std::size_t size) {
    f.open(rt::access::kReadWriteDenyNone);
    if (rt::errorCode()) return "open gives " + std::to_string(rt::errorCode()) + ": " + f.fileErrorText();
    std::string out = std::to_string(f.records()) + ":";
    f.set();
    for (f.next(); rt::errorCode() == 0; f.next()) {
        out += " " + std::to_string(f.currentPosition()) + "=" +
               std::to_string(detail::fnv64(static_cast<const char*>(buffer), size) % 100000);
    }
    for (std::size_t k = 0; k < f.def().keys().size(); ++k) {
        out += " |";
        f.set(k);
        for (f.next(); rt::errorCode() == 0; f.next()) out += " " + std::to_string(f.currentPosition());
    }
    f.close();
    return out;
}

std::string stateOf(const std::string& root) {
    Files f(root);
    std::string out = stateOf(f.mail, &t_mail, sizeof t_mail) + "\n" +
                      stateOf(f.text, &t_text, sizeof t_text) + "\n" +
                      stateOf(f.words, &t_word, sizeof t_word);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().string();
        if (name.ends_with("-commit") || name.ends_with("-journal")) out += "\nleft: " + name;
    }
    return out;
}

// --- the child

// Every change the child makes to a file counts (SQLite's writes, the fixed-record driver's
// changes, the joint commit's steps); it dies at the one numbered g_killAt. A joint step kills only
// when g_stepKill matches its number among the steps.
long g_killAt = 0, g_events = 0;
int g_stepKill = 0, g_steps = 0;
bool g_counting = false;
sqlite3_syscall_ptr g_pwrite64, g_write;
// Makes SQLite's writes fail as on a full disk while set.
bool g_full = false;

void event() {
    if (g_counting && ++g_events == g_killAt) ::raise(SIGKILL);
}
ssize_t pwrite64Hook(int fd, const void* data, size_t n, off_t offset) {
    event();
    if (g_full) {
        errno = ENOSPC;
        return -1;
    }
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite64)(fd, data, n, offset);
}
ssize_t writeHook(int fd, const void* data, size_t n) {
    event();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, data, n);
}

void hookWrites(bool on) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!g_pwrite64) {
        g_pwrite64 = vfs->xGetSystemCall(vfs, "pwrite64");
        g_write = vfs->xGetSystemCall(vfs, "write");
    }
    vfs->xSetSystemCall(vfs, "pwrite64",
                        on ? reinterpret_cast<sqlite3_syscall_ptr>(pwrite64Hook) : g_pwrite64);
    vfs->xSetSystemCall(vfs, "write", on ? reinterpret_cast<sqlite3_syscall_ptr>(writeHook) : g_write);
}

void onStep(detail::JointStep, std::size_t) {
    if (g_counting && ++g_steps == g_stepKill) ::raise(SIGKILL);
    event();
}

// Folds each keyed file's whole log into it from a second connection, so that the next
// transaction's first write starts the log again over the old frames.
bool checkpoint(const std::string& root) {
    for (const bool encrypted : {false, true}) {
        const std::string path = root + (encrypted ? "/CFG/TEXTS.TPS" : "/DB/IDX003.TPS");
        sqlite3* db = nullptr;
        std::string why;
        const int rc = encrypted ? detail::cryptOpen(path, kOwner, SQLITE_OPEN_READWRITE, &db, why)
                                 : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        int log = -1, done = -2;
        // The first read puts the connection in the file's WAL mode.
        const bool ok =
            rc == SQLITE_OK &&
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done) == SQLITE_OK &&
            log > 0 && log == done;
        sqlite3_close_v2(db);
        if (!ok) return false;
    }
    return true;
}

enum class Scenario {
    One,      // one transaction over the three files
    Restart,  // a transaction, a checkpoint, and the one that counts
};

constexpr std::uint32_t kBefore = 3, kAdded = 4;
// The steps of a commit over three files: three records, three commits, before and after the
// commit point, three files settled.
constexpr int kSteps = 11;

// A child that fails where it should not says where, and ends with 3.
[[noreturn]] void childFailed(Files& f, std::source_location at = std::source_location::current()) {
    std::fprintf(stderr, "child failed at line %u: %d %s / %s / %s\n", static_cast<unsigned>(at.line()),
                 rt::errorCode(), f.mail.fileErrorText().c_str(), f.text.fileErrorText().c_str(),
                 f.words.fileErrorText().c_str());
    ::_exit(3);
}

// The child's work: the counted transaction adds mails kBefore+1.. (after a first one in Restart).
// Writes 'C' before the counted COMMIT, 'D' once it returned, and the events it counted.
void work(const std::string& root, Scenario scenario, std::uint32_t next, int report) {
    Files f(root);
    if (!f.open()) childFailed(f);
    if (scenario == Scenario::Restart) {
        rt::LOGOUT(1, f.all());
        for (std::uint32_t i = 0; i < kAdded; ++i) {
            if (!f.write(next++)) childFailed(f);
        }
        rt::COMMIT();
        if (rt::errorCode() || !checkpoint(root)) childFailed(f);
    }
    g_counting = true;
    rt::LOGOUT(1, f.all());
    for (std::uint32_t i = 0; i < kAdded; ++i) {
        if (!f.write(next++)) childFailed(f);
    }
    if (::write(report, "C", 1) != 1) childFailed(f);
    rt::COMMIT();
    if (rt::errorCode()) childFailed(f);
    g_counting = false;
    if (::write(report, "D", 1) != 1) childFailed(f);
    f.close();
    const std::string events = std::to_string(g_events);
    if (::write(report, events.data(), events.size()) != static_cast<ssize_t>(events.size())) childFailed(f);
    ::_exit(0);
}

struct ChildEnd {
    bool killed = false;
    bool committing = false;  // COMMIT had begun
    bool committed = false;   // COMMIT had returned
    long events = 0;
};

// The counted transaction adds mails from `first` on.
ChildEnd runChild(const std::string& root, Scenario scenario, long killAt, int stepKill,
                  std::uint32_t first = kBefore + 1) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        g_killAt = killAt;
        g_stepKill = stepKill;
        hookWrites(true);
        detail::g_fixedChangeHook = event;
        detail::g_jointCommitHook = onStep;
        work(root, scenario, first, fds[1]);
    }
    ::close(fds[1]);
    std::string said;
    char c;
    while (::read(fds[0], &c, 1) == 1) said += c;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildEnd end;
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!end.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    }
    end.committing = said.find('C') != std::string::npos;
    end.committed = said.find('D') != std::string::npos;
    if (end.committed) end.events = std::atol(said.substr(said.find('D') + 1).c_str());
    return end;
}

class JointCommitTest : public ::testing::Test {
  protected:
    // The files as every run finds them: kBefore mails, texts and words.
    void SetUp() override {
        fs::create_directories(base() + "/DB");
        fs::create_directories(base() + "/CFG");
        Files f(base());
        for (File* file : f.all()) file->create();
        ASSERT_TRUE(f.open()) << rt::errorText();
        for (std::uint32_t id = 1; id <= kBefore; ++id) {
            t_mail = MailRec{id, "Subject " + std::to_string(id)};
            f.mail.add();
            t_text = TextRec{id, "Text " + std::to_string(id)};
            f.text.add();
            t_word = WordRec{id, "W" + std::to_string(id), id};
            f.words.add();
            ASSERT_EQ(rt::errorCode(), 0);
        }
        f.close();
    }
    std::string base() const { return scratch_.file("base"); }
    std::string run() const { return scratch_.file("run"); }
    void restore() const {
        fs::remove_all(run());
        fs::copy(base(), run(), fs::copy_options::recursive);
    }

    // Kills the child at every step of the counted commit and at seeded points of its writes; the
    // next open must find all three files before it or all three after it.
    void killEverywhere(Scenario scenario) {
        // The states a kill may leave: killed before the counted transaction commits, and after.
        restore();
        const ChildEnd whole = runChild(run(), scenario, 0, 0);
        ASSERT_TRUE(whole.committed);
        const std::string after = stateOf(run());
        restore();
        runChild(run(), scenario, 0, 1);  // at the first step of the commit: nothing stands yet
        const std::string before = stateOf(run());
        ASSERT_NE(before, after);
        EXPECT_EQ(before.find("left:"), std::string::npos) << before;

        std::vector<std::pair<long, int>> kills;  // (event, step)
        for (int step = 1; step <= kSteps; ++step) kills.push_back({0, step});
        std::mt19937 random(20261229);
        for (int i = 0; i < 6; ++i)
            kills.push_back({std::uniform_int_distribution<long>(1, whole.events)(random), 0});
        int beforeSeen = 0, afterSeen = 0;
        for (std::size_t k = 0; k < kills.size(); ++k) {
            const auto [event, step] = kills[k];
            SCOPED_TRACE("killed at event " + std::to_string(event) + ", step " + std::to_string(step));
            restore();
            const ChildEnd end = runChild(run(), scenario, event, step);
            ASSERT_TRUE(end.killed);
            const std::string got = stateOf(run());
            EXPECT_TRUE(got == before || got == after) << got << "\nbefore:\n"
                                                       << before << "\nafter:\n"
                                                       << after;
            if (end.committed) {
                EXPECT_EQ(got, after);
            }
            if (!end.committing) {
                EXPECT_EQ(got, before);
            }
            (got == before ? beforeSeen : afterSeen)++;
            // The files take the next transaction as usual.
            if (k % 4 == 0) {
                EXPECT_TRUE(runChild(run(), Scenario::One, 0, 0, 100).committed);
            }
        }
        EXPECT_GT(beforeSeen, 2);
        EXPECT_GT(afterSeen, 2);
    }

    testsupport::ScratchDir scratch_{"joint"};
};

TEST_F(JointCommitTest, EveryKillLeavesAllThreeFilesBeforeOrAfterTheTransaction) {
    killEverywhere(Scenario::One);
}

TEST_F(JointCommitTest, EveryKillAfterACheckpointRestartedTheLogsLeavesAllOrNothing) {
    killEverywhere(Scenario::Restart);
}

TEST_F(JointCommitTest, ACommitThatFailsOnTheSecondFileLeavesEveryFileAsBefore) {
    restore();
    const std::string before = stateOf(run());
    {
        Files f(run());
        ASSERT_TRUE(f.open());
        hookWrites(true);
        detail::g_jointCommitHook = [](detail::JointStep step, std::size_t file) {
            g_full = step == detail::JointStep::Committing && file == 1;
        };
        rt::LOGOUT(1, f.all());
        for (std::uint32_t id = kBefore + 1; id <= kBefore + kAdded; ++id) ASSERT_TRUE(f.write(id));
        rt::COMMIT();
        const int code = rt::errorCode();
        g_full = false;
        detail::g_jointCommitHook = nullptr;
        hookWrites(false);
        EXPECT_NE(code, 0);
        EXPECT_NE(f.text.fileErrorText(), "");
        EXPECT_FALSE(rt::inTransaction());
        // Still open, and as before: the mails that had committed were taken back.
        EXPECT_EQ(f.mail.records(), static_cast<long>(kBefore));
        EXPECT_EQ(f.text.records(), static_cast<long>(kBefore));
        EXPECT_EQ(f.words.records(), static_cast<long>(kBefore));
        f.close();
    }
    EXPECT_EQ(stateOf(run()), before);
    // And they commit the next transaction.
    EXPECT_TRUE(runChild(run(), Scenario::One, 0, 0, 100).committed);
    EXPECT_NE(stateOf(run()), before);
}

// A file of the transaction that this process had open before the kill (as a second instance of
// the program would) cannot be settled under it: the other files' opens say so and change nothing
// until it is closed.
TEST_F(JointCommitTest, AnInterruptedTransactionWaitsWhileOneOfItsFilesIsOpenHere) {
    restore();
    const std::string before = stateOf(run());
    Files here(run());
    here.words.open(rt::access::kReadWriteDenyNone);
    ASSERT_EQ(rt::errorCode(), 0);
    // Killed as the third file commits: the mails and texts have committed.
    ASSERT_TRUE(runChild(run(), Scenario::One, 0, 3 + 3).killed);
    here.mail.open(rt::access::kReadWriteDenyNone);
    EXPECT_EQ(rt::errorCode(), rt::err::kDriverError);
    EXPECT_NE(here.mail.fileErrorText().find("IDX028.DAT"), std::string::npos) << here.mail.fileErrorText();
    EXPECT_FALSE(here.mail.isOpen());
    here.words.close();
    EXPECT_EQ(stateOf(run()), before);
}

}  // namespace
