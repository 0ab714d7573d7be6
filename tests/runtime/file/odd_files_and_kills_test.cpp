// What a kill or an odd name must never do to a record file: kills of a child process at seeded
// points of a keyed create and of a keyed transaction, pipes and devices where a file is expected,
// names too long for the system.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/file/file.h"

namespace {

namespace fs = std::filesystem;
using rt::DriverKind;
namespace err = rt::err;

#pragma pack(push, 1)
struct MailRec {
    std::uint32_t MAILID;
    rt::Str<40> SUBJECT;
    rt::Str<300> TEXT;  // memo
};
#pragma pack(pop)

thread_local MailRec t_mail;
thread_local char t_line[70'000];  // the buffer of every other layout below

constexpr std::size_t kIdKey = 0, kSubjectKey = 1;
constexpr char kPassword[] = "Tarn 7 hollow";

const rt::RecordDef& mailDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MAI", offsetof(MailRec, TEXT));
        QY_FIELD(d, MailRec, MAILID, rt::FieldType::ULong);
        QY_FIELD(d, MailRec, SUBJECT, rt::FieldType::String);
        d.addKey("IdKey", {"MAILID"});
        d.addKey("SubjectKey", {"SUBJECT"}, false, true);
        QY_MEMO(d, MailRec, TEXT);
        return d;
    }();
    return def;
}

// One STRING field: a name for the keyed, fixed-record and dBase drivers, a line for the
// text-line driver.
const rt::RecordDef& lineDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("LIN", 200);
        d.addField("NAME", rt::FieldType::String, 0, 200);
        d.addKey("NameKey", {"NAME"}, false);
        return d;
    }();
    return def;
}

const rt::RecordDef& blockDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("RAW", 10'000);
        d.addField("BLOCK", rt::FieldType::String, 0, 10'000);
        return d;
    }();
    return def;
}

std::unique_ptr<rt::File> mailFile(const std::string& path, bool encrypted) {
    auto f =
        std::make_unique<rt::File>(mailDef(), DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); });
    f->setName(path);
    f->setOwner(encrypted ? kPassword : "");
    return f;
}

MailRec mailOf(std::uint32_t id) {
    MailRec m;
    m.MAILID = id;
    m.SUBJECT = "Subject " + std::to_string(id % 7);
    std::string text = "Text of mail " + std::to_string(id) + ":";
    while (text.size() < 250) text += " and more";
    m.TEXT = text;
    return m;
}

class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qy-odd-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// --- kills at seeded points

// Counts the writes SQLite makes (through its default file layer, which the encryption layer
// stands on too) and kills the process at the write numbered g_killAt, before it is made.
namespace writes {
long g_killAt = 0;
long g_count = 0;
sqlite3_syscall_ptr g_pwrite64, g_pwrite, g_write;

void countOne() {
    if (++g_count == g_killAt) raise(SIGKILL);
}
ssize_t pwrite64Hook(int fd, const void* data, size_t n, off_t offset) {
    countOne();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite64)(fd, data, n, offset);
}
ssize_t pwriteHook(int fd, const void* data, size_t n, off_t offset) {
    countOne();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite)(fd, data, n, offset);
}
ssize_t writeHook(int fd, const void* data, size_t n) {
    countOne();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, data, n);
}

// In the child only: the table of system calls is the process's.
void killAt(long at) {
    g_killAt = at;
    g_count = 0;
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const auto hook = [&](const char* name, sqlite3_syscall_ptr& real, sqlite3_syscall_ptr ours) {
        real = vfs->xGetSystemCall(vfs, name);
        if (real) vfs->xSetSystemCall(vfs, name, ours);
    };
    hook("pwrite64", g_pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(pwrite64Hook));
    hook("pwrite", g_pwrite, reinterpret_cast<sqlite3_syscall_ptr>(pwriteHook));
    hook("write", g_write, reinterpret_cast<sqlite3_syscall_ptr>(writeHook));
}
}  // namespace writes

// DeferredKeys: the transaction's adds keep only IdKey, and the subject key is built after it.
enum class Scenario { Create, Transaction, DeferredKeys };

// Before every run the table holds mails 1..kBefore; a transaction adds kBefore+1..kAfter.
constexpr std::uint32_t kBefore = 3, kAfter = 40;
constexpr long kKillBeforeCommit = -1;

// The child's part: replaces the table, or adds mails in one transaction and closes the table.
// Tells the parent through `report` how far it got: 'c' once COMMIT returned, 'd' when done.
void runChild(Scenario scenario, const std::string& path, bool encrypted, long killAt, int report) {
    writes::killAt(killAt);
    const auto owned = mailFile(path, encrypted);
    rt::File& f = *owned;
    if (scenario == Scenario::Create) {
        f.create();
    } else {
        f.open();
        if (rt::errorCode()) _exit(3);
        if (scenario == Scenario::DeferredKeys) f.deferKeys({kIdKey});
        if (rt::errorCode()) _exit(3);
        rt::LOGOUT(1, {&f});
        for (std::uint32_t id = kBefore + 1; id <= kAfter && rt::errorCode() == 0; ++id) {
            t_mail = mailOf(id);
            f.add();
        }
        if (rt::errorCode()) _exit(3);
        if (killAt == kKillBeforeCommit) raise(SIGKILL);
        rt::COMMIT();
        if (rt::errorCode()) _exit(3);
        if (write(report, "c", 1) != 1) _exit(3);
        if (scenario == Scenario::DeferredKeys) f.build();
        if (rt::errorCode()) _exit(3);
        f.close();
    }
    if (rt::errorCode()) _exit(3);
    if (write(report, "d", 1) != 1) _exit(3);
    _exit(0);
}

struct ChildEnd {
    bool killed = false;
    bool committed = false;
    bool done = false;
    int exitCode = 0;
};

ChildEnd runKilled(Scenario scenario, const std::string& path, bool encrypted, long killAt) {
    int report[2];
    if (pipe(report) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        runChild(scenario, path, encrypted, killAt, report[1]);
    }
    close(report[1]);
    ChildEnd end;
    char c = 0;
    while (read(report[0], &c, 1) == 1) {
        end.committed = end.committed || c == 'c';
        end.done = end.done || c == 'd';
    }
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

// The mails of the open table, by a key or in file order; every one must be the mail written.
std::vector<std::uint32_t> idsOf(rt::File& f, int key, bool& exact) {
    std::vector<std::uint32_t> ids;
    key < 0 ? f.set() : f.set(static_cast<std::size_t>(key));
    for (f.next(); rt::errorCode() == 0; f.next()) {
        const std::uint32_t id = t_mail.MAILID;  // a copy: the packed field is not aligned
        ids.push_back(id);
        const MailRec want = mailOf(id);
        exact = exact && t_mail.SUBJECT == want.SUBJECT && t_mail.TEXT == want.TEXT;
    }
    return rt::errorCode() == err::kNotAvailable ? ids : std::vector<std::uint32_t>{0xFFFFFFFF};
}

std::vector<std::uint32_t> range(std::uint32_t last) {
    std::vector<std::uint32_t> r;
    for (std::uint32_t id = 1; id <= last; ++id) r.push_back(id);
    return r;
}

class KeyedKills : public ScratchDir {
  protected:
    // The table as every run finds it, made once and copied: mails 1..kBefore.
    void makeTemplate(bool encrypted) {
        const auto owned = mailFile(path("TEMPLATE.TPS"), encrypted);
        rt::File& f = *owned;
        f.create();
        f.open();
        ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
        for (std::uint32_t id = 1; id <= kBefore; ++id) {
            t_mail = mailOf(id);
            f.add();
        }
        f.close();
    }
    void restore(const std::string& target) {
        for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(target + side);
        fs::copy_file(path("TEMPLATE.TPS"), target);
    }

    // What the next open finds: the mails, or {} with `code` for a table that does not open. With
    // `mend`, keys that need building are built first, as the program's open does.
    std::vector<std::uint32_t> found(const std::string& target, bool encrypted, int& code, bool& keysAgree,
                                     bool mend = false) {
        const auto owned = mailFile(target, encrypted);
        rt::File& f = *owned;
        f.open();
        code = rt::errorCode();
        if (code == err::kKeysDamaged && mend) {
            f.build();
            code = rt::errorCode();
        }
        if (code != 0) return {};
        bool exact = true;
        const auto byFile = idsOf(f, -1, exact);
        auto byId = idsOf(f, kIdKey, exact);
        auto bySubject = idsOf(f, kSubjectKey, exact);
        std::sort(bySubject.begin(), bySubject.end());
        const long records = f.records();
        keysAgree = exact && byFile == byId && byId == bySubject && records == long(byId.size());
        f.close();
        return byId;
    }
};

TEST_F(KeyedKills, EveryKillLeavesTheLastCommittedStateOrAMissingFileToCreateAgain) {
    struct Case {
        const char* name;
        Scenario scenario;
        bool encrypted;
    } cases[] = {
        {"create over a table", Scenario::Create, false},
        {"encrypted create over a table", Scenario::Create, true},
        {"transaction and close", Scenario::Transaction, false},
        {"encrypted transaction and close", Scenario::Transaction, true},
        {"transaction with deferred keys, build and close", Scenario::DeferredKeys, false},
    };
    const std::string target = path("MAIL.TPS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeTemplate(c.encrypted);
        const auto before = range(kBefore);
        const auto after = c.scenario == Scenario::Create ? std::vector<std::uint32_t>{} : range(kAfter);
        long kills = 0;
        // Kill points: before COMMIT (transactions), then before each write of SQLite's in turn
        // until the child gets through all of them.
        for (long at = c.scenario != Scenario::Create ? kKillBeforeCommit : 1;; ++at) {
            if (at == 0) continue;
            SCOPED_TRACE("killed at write " + std::to_string(at));
            restore(target);
            const ChildEnd end = runKilled(c.scenario, target, c.encrypted, at);
            ASSERT_TRUE(end.killed || end.done) << "the child failed with " << end.exitCode;
            int code = 0;
            bool keysAgree = false;
            const auto ids =
                found(target, c.encrypted, code, keysAgree, c.scenario == Scenario::DeferredKeys);
            if (code == err::kFileNotFound && c.scenario == Scenario::Create) {
                const auto owned = mailFile(target, c.encrypted);
                rt::File& f = *owned;
                f.create();
                ASSERT_EQ(rt::errorCode(), 0) << "created again: " << f.fileErrorText();
                EXPECT_EQ(found(target, c.encrypted, code, keysAgree), std::vector<std::uint32_t>{});
                EXPECT_EQ(code, 0);
            } else {
                ASSERT_EQ(code, 0) << "the next open";
                EXPECT_TRUE(keysAgree);
                EXPECT_TRUE(ids == before || ids == after) << ids.size() << " mails";
                if (end.committed) {
                    EXPECT_EQ(ids, after) << "committed before the kill";
                }
                if (at == kKillBeforeCommit) {
                    EXPECT_EQ(ids, before) << "killed before COMMIT";
                }
            }
            if (end.done) break;
            ++kills;
            ASSERT_LT(kills, 400) << "the child never got through";
        }
        EXPECT_GT(kills, 3);
    }
}

TEST_F(ScratchDir, AnEmptyKeyedFileOpensAsMissingAndIsCreatedAgain) {
    const std::string target = path("MAIL.TPS");
    for (bool encrypted : {false, true}) {
        std::ofstream(target, std::ios::trunc).close();
        const auto owned = mailFile(target, encrypted);
        rt::File& f = *owned;
        f.open();
        EXPECT_EQ(rt::errorCode(), err::kFileNotFound) << encrypted;
        f.create();
        f.open();
        ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
        EXPECT_EQ(f.records(), 0);
        f.close();
    }
}

// --- pipes and devices where a file is expected

volatile sig_atomic_t g_alarmed = 0;

// A second's alarm: an open that waits is cut short (no SA_RESTART) and the test fails instead
// of stalling.
class UnderAlarm {
  public:
    UnderAlarm() {
        struct sigaction sa {};
        sa.sa_handler = [](int) { g_alarmed = 1; };
        sigaction(SIGALRM, &sa, &old_);
        g_alarmed = 0;
        alarm(1);
    }
    ~UnderAlarm() {
        alarm(0);
        sigaction(SIGALRM, &old_, nullptr);
    }

  private:
    struct sigaction old_ {};
};

struct DriverCase {
    const char* name;
    DriverKind kind;
    const rt::RecordDef& def;
    const char* extension;
};

const std::vector<DriverCase>& driverCases() {
    static const std::vector<DriverCase> cases = {
        {"keyed", DriverKind::Keyed, lineDef(), ".TPS"},
        {"fixed-record", DriverKind::Fixed, lineDef(), ".DAT"},
        {"dBase", DriverKind::DBase, lineDef(), ".DBF"},
        {"raw block", DriverKind::RawBlock, blockDef(), ".BIN"},
        {"text line", DriverKind::TextLine, lineDef(), ".TXT"},
    };
    return cases;
}

std::unique_ptr<rt::File> fileOf(const DriverCase& d, const std::string& name) {
    auto f = std::make_unique<rt::File>(d.def, d.kind, [] { return static_cast<void*>(t_line); });
    f->setName(name);
    return f;
}

// A dBase III table of one row with a memo column, and its .DBT beside it.
void writeDBaseWithMemo(const std::string& table) {
    std::string bytes(32, '\0');
    bytes[0] = char(0x83);
    bytes[4] = 1;  // one row
    const int headerLength = 32 + 2 * 32 + 1, rowLength = 1 + 10 + 10;
    bytes[8] = char(headerLength), bytes[9] = 0;
    bytes[10] = char(rowLength), bytes[11] = 0;
    const auto column = [&](const char* name, char type) {
        std::string d(32, '\0');
        std::memcpy(d.data(), name, std::strlen(name));
        d[11] = type;
        d[16] = 10;
        bytes += d;
    };
    column("NAME", 'C');
    column("TEXT", 'M');
    bytes += "\x0D";
    bytes += std::string(" first     ") + "         1" + "\x1A";
    std::ofstream(table, std::ios::binary) << bytes;
}

TEST_F(ScratchDir, PipesAndDevicesGive90AtOnce) {
    const std::string fifo = path("PIPE");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("MEMO.DBT").c_str(), 0600), 0);
    writeDBaseWithMemo(path("MEMO.DBF"));
    struct Case {
        std::string what;
        std::string name;
    } targets[] = {{"a pipe", fifo}, {"a device", "/dev/null"}};
    for (const DriverCase& d : driverCases()) {
        for (const Case& t : targets) {
            for (bool create : {false, true}) {
                if (create && d.kind == DriverKind::DBase) continue;  // read only: 5 before anything
                SCOPED_TRACE(std::string(d.name) + (create ? " create on " : " open of ") + t.what);
                const auto owned = fileOf(d, t.name);
                rt::File& f = *owned;
                {
                    UnderAlarm alarmed;
                    create ? f.create() : f.open();
                }
                EXPECT_EQ(g_alarmed, 0) << "it waited";
                EXPECT_EQ(rt::errorCode(), err::kDriverError) << f.fileErrorText();
                EXPECT_NE(f.fileErrorText().find("not a regular file"), std::string::npos)
                    << f.fileErrorText();
                if (f.isOpen()) f.close();
            }
        }
    }
    // A dBase table whose memo file is a pipe.
    const auto dbase = std::find_if(driverCases().begin(), driverCases().end(),
                                    [](const DriverCase& d) { return d.kind == DriverKind::DBase; });
    const auto owned = fileOf(*dbase, path("MEMO.DBF"));
    rt::File& f = *owned;
    {
        UnderAlarm alarmed;
        f.open();
    }
    EXPECT_EQ(g_alarmed, 0) << "it waited";
    EXPECT_EQ(rt::errorCode(), err::kDriverError) << f.fileErrorText();
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is still a device";
}

// --- names too long

TEST_F(ScratchDir, NameTooLongGives45InEveryDriver) {
    // Components past the system's limit; a whole path past it; a path within the system's limit
    // but past SQLite's, in directories that exist.
    std::string deep = dir_;
    for (int i = 0; i < 5; ++i) {
        deep += "/" + std::string(100, char('a' + i));
        fs::create_directory(deep);
    }
    std::string longPath = dir_;
    while (longPath.size() < 5000) longPath += "/sub";
    struct Case {
        const char* what;
        std::function<std::string(const char* extension)> name;
        bool keyedOnly;
    } names[] = {
        {"component", [&](const char* ext) { return dir_ + "/" + std::string(300, 'N') + ext; }, false},
        {"path", [&](const char* ext) { return longPath + "/F" + ext; }, false},
        {"path past SQLite's limit", [&](const char* ext) { return deep + "/F" + ext; }, true},
    };
    for (const DriverCase& d : driverCases()) {
        for (const Case& n : names) {
            if (n.keyedOnly && d.kind != DriverKind::Keyed) continue;
            for (bool create : {false, true}) {
                if (create && d.kind == DriverKind::DBase) continue;
                // Nothing is there to open: SQLite's limit shows where a file is made.
                if (!create && n.keyedOnly) continue;
                SCOPED_TRACE(std::string(d.name) + (create ? " create, " : " open, ") + n.what);
                const auto owned = fileOf(d, n.name(d.extension));
                rt::File& f = *owned;
                create ? f.create() : f.open();
                EXPECT_EQ(rt::errorCode(), err::kInvalidName) << f.fileErrorText();
            }
        }
    }
    rt::REMOVE(dir_ + "/" + std::string(300, 'N') + ".TPS");
    EXPECT_EQ(rt::errorCode(), err::kInvalidName) << "REMOVE";
}

// --- PACK of an encrypted table

TEST_F(ScratchDir, EncryptedPackKeepsEveryRecordAndShrinksTheFile) {
    // Enough records that the copy PACK makes outgrows SQLite's memory for temporary data.
    constexpr std::uint32_t kMails = 6000;
    const std::string target = path("MAIL.TPS");
    const auto owned = mailFile(target, true);
    rt::File& f = *owned;
    f.create();
    f.open();
    ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
    rt::LOGOUT(1, {&f});
    for (std::uint32_t id = 1; id <= kMails; ++id) {
        t_mail = mailOf(id);
        f.add();
    }
    rt::COMMIT();
    ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
    rt::LOGOUT(1, {&f});
    f.set();
    for (f.next(); rt::errorCode() == 0; f.next()) {
        if (t_mail.MAILID % 3 != 0) f.erase();
    }
    rt::COMMIT();
    f.close();
    const auto before = fs::file_size(target);

    f.open(rt::access::kReadWriteDenyAll);
    ASSERT_EQ(rt::errorCode(), 0);
    f.pack();
    ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
    f.close();
    EXPECT_LT(fs::file_size(target), before / 2);

    f.open();
    ASSERT_EQ(rt::errorCode(), 0) << f.fileErrorText();
    std::vector<std::uint32_t> expected;
    for (std::uint32_t id = 3; id <= kMails; id += 3) expected.push_back(id);
    bool exact = true;
    EXPECT_EQ(idsOf(f, kIdKey, exact), expected);
    EXPECT_EQ(idsOf(f, -1, exact), expected);
    EXPECT_TRUE(exact);
    EXPECT_EQ(f.records(), long(expected.size()));
    f.close();
}

}  // namespace
