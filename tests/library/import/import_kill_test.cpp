// An import killed at any point keeps what its commits stored and stores nothing twice: a child
// process imports generated mail, forum and newsgroup messages and dies by SIGKILL at seeded points
// and around the storing commits of chosen batches; the import runs again until a run gets through,
// and then every message is stored once and every count equals a recount of the stored messages.
//
// A generated Unix mailbox goes the same way through the real reader and storing.
//
// QY_IMPORT_KILL_SEEDS=n runs n seeded sequences of kills instead of one (soak runs), and
// QY_IMPORT_KILL_SEED=s the sequence of seed s alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <source_location>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/catalogue.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "tests/fixtures/mail_gen.h"
#include "tests/library/import/import_run_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using importtest::ImportRunSetup;
using importtest::PluggedReader;
using qy::import::ImportRun;
using qy::import::StepResult;
namespace st = qy::import::state;
namespace fs = std::filesystem;

constexpr std::uint32_t kHome = 13;
constexpr std::uint8_t kForum = 1, kMail = 2, kNews = 3;
constexpr std::uint32_t kFirstForumNumber = 1000;

// --- the generated messages

// What a message's text begins with: its identity, then "|".
std::string identity(const std::string& kind, const std::string& database, int i) {
    return kind == "forum" ? "forum " + database + " " + std::to_string(i) : kind + " " + std::to_string(i);
}

// The reader of the input file: its first line "seed n", then lines "kind database count"; the
// messages follow from them alone, so that every run stages the same ones.
struct GeneratedReader {
    static constexpr int kPerCall = 50;
    struct Batch {
        std::string kind, database;
        int count = 0;
    };
    unsigned seed = 0;
    std::vector<Batch> batches;
    std::vector<std::pair<std::size_t, int>> order;  // batch, message
    std::size_t next = 0;

    std::string text(const std::string& id, int i) const {
        const auto filler = static_cast<std::size_t>((static_cast<unsigned>(i) * 2654435761u ^ seed) % 600);
        return id + "|" + std::string(filler, static_cast<char>('a' + (i + seed) % 26));
    }

    void stageMail(int i, ImportDbQueue& queue, std::uint32_t& counter) {
        NHR = NewHRBuffer{};
        NHR.FOR_DESCRIPTION = "Home";
        std::uint8_t kind = kMail, allowed = 0;
        if (!FindOrAddForum(5, "Home", queue, NHR.INTERNAL, kind, allowed)) return;
        if (!allowed) {
            ++ImportCounters.skipped;
            return;
        }
        NHR.MSGNUMBER = NHR.REFNUMBER = counter++;
        NHR.HEADING = "Mail " + std::to_string(i);
        const bool sent = i % 5 == 0;
        const std::string partner = std::to_string((i * 7 + seed) % 41);
        (sent ? NHR.R_CISADRESS : NHR.S_CISADRESS) = "p" + partner + "@x.example";
        (sent ? NHR.R_NAME : NHR.S_NAME) = "Partner " + partner;
        (sent ? NHR.S_CISADRESS : NHR.R_CISADRESS) = "me@home.example";
        (sent ? NHR.S_NAME : NHR.R_NAME) = "Home";
        NHR.MAILTYPE = sent ? 2 : 1;
        NHR.RECIPTYPE = "TO";
        NHR.DATE = 80000 + i / 1000;
        NHR.TIME = (i % 1000) * 6000 + 1;
        NHR.MSGTEXT = text(identity("mail", "", i), i);
        UppDat(NewHR, 4, 7);
        if (i % 10 != 3) return;
        // A copy to another person is kept, the one to the owner passed over.
        for (const char* address : {"cc@x.example", "me@home.example"}) {
            CCT = CCTBuffer{};
            CCT.MAILID = NHR.MSGNUMBER;
            CCT.R_NAME = "Copy";
            CCT.R_CISADRESS = address;
            CCT.RECIPTYPE = "CC";
            UppDat(CCTFile, 4, 7);
        }
    }

    void stageForum(const std::string& database, int i, ImportDbQueue& queue) {
        NHR = NewHRBuffer{};
        std::uint8_t kind = kForum, allowed = 0;
        if (!FindOrAddForum(5, database, queue, NHR.INTERNAL, kind, allowed)) return;
        const std::uint32_t number = kFirstForumNumber + static_cast<std::uint32_t>(i);
        if (!allowed || InSaveFile(NHR.INTERNAL, number)) {
            ++ImportCounters.skipped;
            return;
        }
        NHR.MSGNUMBER = number;
        if (i % 4 != 0) NHR.REFNUMBER = number - 1 - static_cast<std::uint32_t>((i + seed) % 3 % i);
        NHR.FOR_DESCRIPTION = database;
        NHR.SECTIONNUMBER = static_cast<std::uint8_t>(1 + i % 2);
        NHR.SEC_DESCRIPTION = i % 2 == 0 ? "Roses" : "Trees";
        NHR.HEADING = (i % 4 == 0 ? "Topic " : "Re: Topic ") + std::to_string(i / 4);
        NHR.S_CISADRESS = "7000," + std::to_string(i % 23);
        NHR.S_NAME = "User " + std::to_string(i % 23);
        NHR.R_CISADRESS = "7000,1";
        NHR.R_NAME = "All";
        NHR.DATE = 80000 + i / 100;
        NHR.MSGTEXT = text(identity("forum", database, i), i);
        UppDat(NewHR, 4, 7);
    }

    static void stageId(std::uint32_t number, const std::string& id) {
        TID = TempIDBuffer{};
        TID.MSGNUMBER = number;
        TID.IDSTRING = id;
        UppDat(TempID, 4, 7);
    }

    // Two of three refer to a parent, now and then to one that comes later.
    void stageNews(const std::string& group, int i, int count, ImportDbQueue& queue, std::uint32_t& counter) {
        NHR = NewHRBuffer{};
        std::uint8_t kind = kNews, allowed = 0;
        if (!FindOrAddForum(5, group, queue, NHR.INTERNAL, kind, allowed)) return;
        if (!allowed) {
            ++ImportCounters.skipped;
            return;
        }
        NHR.MSGNUMBER = counter++;
        stageId(NHR.MSGNUMBER, "<n" + std::to_string(i) + "@crash>");
        if (i % 3 != 0) {
            const int parent = (i + static_cast<int>(seed)) % 7 == 0 && i + 2 < count ? i + 2 : i - 1;
            NHR.REFNUMBER = counter++;
            stageId(NHR.REFNUMBER, "<n" + std::to_string(parent) + "@crash>");
        }
        NHR.FOR_DESCRIPTION = group;
        NHR.SECTIONNUMBER = 1;
        NHR.SEC_DESCRIPTION = group;
        NHR.HEADING = "News " + std::to_string(i / 3);
        NHR.S_CISADRESS = "u" + std::to_string(i % 19) + "@news.example";
        NHR.S_NAME = "Poster " + std::to_string(i % 19);
        NHR.DATE = 80000;
        NHR.MSGTEXT = text(identity("news", group, i), i);
        UppDat(NewHR, 4, 7);
    }

    void start() {
        std::uint16_t windowPos = 0;
        std::int32_t inputPos = 0;
        batches.clear();
        order.clear();
        next = 0;
        if (!qy::import::StartInWindow(windowPos, inputPos)) return;
        std::istringstream in(
            std::string(InWindow.data(), std::min<std::size_t>(InFileSize, InWindow.size())));
        std::string word;
        in >> word >> seed;
        Batch b;
        while (in >> b.kind >> b.database >> b.count) batches.push_back(b);
        for (std::size_t k = 0; k < batches.size(); ++k)
            for (int i = 0; i < batches[k].count; ++i) order.emplace_back(k, i);
    }

    bool call(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, double& position) {
        if (subState == 199) {
            start();
            position = 0;
            return order.empty();
        }
        for (int n = 0; n < kPerCall && next < order.size(); ++n, ++next) {
            const Batch& b = batches[order[next].first];
            const int i = order[next].second;
            if (b.kind == "mail") stageMail(i, queue, counter);
            if (b.kind == "forum") stageForum(b.database, i, queue);
            if (b.kind == "news") stageNews(b.database, i, b.count, queue, counter);
        }
        position =
            static_cast<double>(InFileSize) * static_cast<double>(next) / static_cast<double>(order.size());
        return next >= order.size();
    }

    ReaderEntry entry() {
        ReaderEntry e;
        e.raw = [this](std::uint8_t& s, ImportDbQueue& q, std::uint32_t& c, double& p) {
            return call(s, q, c, p);
        };
        return e;
    }
};

// --- the child

// Where the child dies. At a tick: at the `write`-th SQLite write from its start (0: before it).
// At a chosen batch, the first storing commit into a database of `commitKind`: `point` 0 before
// its COMMIT, n at the first write to the n-th file the COMMIT writes, or after it returned once
// n is past its files.
struct Plan {
    int tick = 0;
    long write = 0;
    std::uint8_t commitKind = 0;
    int point = 0;
};

namespace child {

Plan g_plan;
int g_marks = -1;
long g_writes = 0;
long g_killAt = -1;
bool g_watching = false;  // within a commit
bool g_chosen = false;    // ... of the chosen batch
bool g_batchDone = false;
std::vector<int> g_files;
std::uint8_t g_stepState = 0;
const ImportRun* g_run = nullptr;

void die() { ::kill(::getpid(), SIGKILL); }

// The child's progress, line by line: "S<tick>" storing begins, "C<n>" a commit begins and "D<n>"
// it returned with n messages imported, "F<path>" the commit writes to that file, "X" the chosen
// commit wrote fewer files than the point, "E<result>" the run finished.
void mark(const std::string& line) {
    const std::string l = line + "\n";
    if (::write(g_marks, l.data(), l.size()) != static_cast<ssize_t>(l.size())) ::_exit(4);
}

// A child that fails where it should not says where and ends with 3, which fails the test.
void must(bool ok, std::source_location at = std::source_location::current()) {
    if (ok) return;
    std::fprintf(stderr, "child failed at line %u\n", static_cast<unsigned>(at.line()));
    ::_exit(3);
}

void onWrite(int fd) {
    ++g_writes;
    if (g_killAt >= 0 && g_writes >= g_killAt) die();
    if (g_watching && std::find(g_files.begin(), g_files.end(), fd) == g_files.end()) {
        g_files.push_back(fd);
        char path[512];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
        mark("F" + std::string(path, static_cast<std::size_t>(std::max<ssize_t>(n, 0))));
        if (g_chosen && static_cast<int>(g_files.size()) == g_plan.point) die();
    }
}

sqlite3_syscall_ptr g_pwrite64, g_pwrite, g_write;
ssize_t pwrite64Hook(int fd, const void* data, size_t n, off_t offset) {
    onWrite(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite64)(fd, data, n, offset);
}
ssize_t pwriteHook(int fd, const void* data, size_t n, off_t offset) {
    onWrite(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite)(fd, data, n, offset);
}
ssize_t writeHook(int fd, const void* data, size_t n) {
    onWrite(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, data, n);
}

// Every write of SQLite's default file layer passes onWrite first.
void hookWrites() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const auto hook = [&](const char* name, sqlite3_syscall_ptr& real, sqlite3_syscall_ptr ours) {
        real = vfs->xGetSystemCall(vfs, name);
        if (real) vfs->xSetSystemCall(vfs, name, ours);
    };
    hook("pwrite64", g_pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(pwrite64Hook));
    hook("pwrite", g_pwrite, reinterpret_cast<sqlite3_syscall_ptr>(pwriteHook));
    hook("write", g_write, reinterpret_cast<sqlite3_syscall_ptr>(writeHook));
}

void onCommit(bool committed) {
    mark((committed ? "D" : "C") + std::to_string(ImportCounters.imported));
    g_watching = !committed;
    g_files.clear();
    if (!committed) {
        g_chosen = !g_batchDone && g_plan.commitKind != 0 && g_stepState == st::kStore &&
                   g_run->databaseKind == g_plan.commitKind;
        if (g_chosen && g_plan.point == 0) die();
        return;
    }
    if (!g_chosen) return;
    g_batchDone = true;
    mark("X");
    die();
}

[[noreturn]] void import(int marks, const Plan& plan) {
    g_marks = marks;
    g_plan = plan;
    hookWrites();
    qy::import::ImportView view;
    ImportRun run(view);
    g_run = &run;
    qy::import::g_storingCommitHook = onCommit;
    run.start();
    bool storing = false;
    StepResult r = StepResult::More;
    for (int tick = 1; r == StepResult::More; ++tick) {
        must(tick < 100'000);
        if (tick == plan.tick) {
            if (plan.write == 0) die();
            g_killAt = g_writes + plan.write;
        }
        if (!storing && run.state == st::kNextDatabase) {
            storing = true;
            mark("S" + std::to_string(tick));
        }
        g_stepState = run.state;
        r = run.step();
    }
    must(r == StepResult::Finished);
    run.close();
    mark("E" + std::to_string(run.result));
    ::_exit(0);
}

}  // namespace child

struct ChildRun {
    bool killed = false;
    bool finished = false;
    int result = 0;
    int storingTick = 0;             // 0: storing never began
    long committed = 0;              // the messages imported at the last commit that returned
    long begun = -1;                 // ... at a commit begun and not returned; -1 none
    bool pastTheFiles = false;       // the chosen commit wrote fewer files than the point
    std::vector<std::string> files;  // what the last commit begun wrote, in order
};

ChildRun runChild(const Plan& plan) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        child::import(fds[1], plan);
    }
    ::close(fds[1]);
    std::string marks;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        marks.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildRun r;
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!r.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    }
    std::istringstream lines(marks);
    for (std::string l; std::getline(lines, l);) {
        if (l[0] == 'F') {
            r.files.push_back(l.substr(1));
            continue;
        }
        const long n = l.size() > 1 ? std::stol(l.substr(1)) : 0;
        switch (l[0]) {
            case 'S':
                r.storingTick = static_cast<int>(n);
                break;
            case 'C':
                r.begun = n;
                r.files.clear();
                break;
            case 'D':
                r.committed = n;
                r.begun = -1;
                break;
            case 'X':
                r.pastTheFiles = true;
                break;
            case 'E':
                r.finished = true;
                r.result = static_cast<int>(n);
                break;
        }
    }
    return r;
}

// --- the parent

// What the databases hold: each message by its identity with the number of times it is stored,
// and what must never be.
struct Stored {
    std::map<std::string, int> messages;
    std::vector<std::string> faults;
    long count() const {
        long n = 0;
        for (const auto& [id, times] : messages) n += times;
        return n;
    }
};

class ImportKillTest : public ImportRunSetup {
  protected:
    void SetUp() override {
        ImportRunSetup::SetUp();
        addDatabase(kHome, "Home", 3, kMail);
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = kHome;
        Forums.get(ForumsBuffer::ForumKey);
        FOR.MAILADDRESS = "me@home.example";
        Forums.put();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        OP_CLOSE(0, TABLE::Forums);
        makeDir("data/F3");
        chooseFiles("messages.txt");
        ASSERT_TRUE(noTableOpen());
        fs::copy(os(), base_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        OP_CLOSE(4, TABLE::MsgText, TABLE::Sections, TABLE::CCR, TABLE::SIndex);
        ImportRunSetup::TearDown();
    }

  public:
    using ImportRunSetup::expectCountsOfMessages;

    // The program directory as it was before the first import.
    void restore() const {
        for (const auto& e : fs::directory_iterator(os())) fs::remove_all(e.path());
        fs::copy(base_.path(), os(), fs::copy_options::recursive);
    }

    // A child must not share an open database with its parent.
    static bool noTableOpen() {
        for (const TableEntry& t : TableCatalogue())
            if (t.file != nullptr && t.file->isOpen()) return false;
        return true;
    }

    // The databases' rows, by name.
    static std::map<std::string, ForumsBuffer> listed() {
        std::map<std::string, ForumsBuffer> all;
        OP_CLOSE(1, TABLE::Forums);
        for (const ForumsBuffer& f : rows(Forums, FOR)) all.emplace(f.DESCRIPTION.str(), f);
        OP_CLOSE(0, TABLE::Forums);
        return all;
    }

    // The identity each stored text begins with, by its message number.
    static std::map<std::uint32_t, std::string> texts() {
        std::map<std::uint32_t, std::string> all;
        MsgText.set();
        for (MsgText.next(); rt::errorCode() == 0; MsgText.next()) {
            const std::string_view t = TXT.MsgText.view();
            const std::string id(t.substr(0, t.find('|')));
            all.emplace(TXT.MSGNUMBER, id.empty() ? "(no identity)" : id);
        }
        return all;
    }

    void open(const ForumsBuffer& f) {
        useDatabase(f.ID, f.DIRNUMBER, f.TYPE);
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                 TABLE::Sections, TABLE::CCR, TABLE::MsgString);
    }
    static void closeDatabase() {
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                 TABLE::Sections, TABLE::CCR, TABLE::MsgString);
    }

    Stored snapshot() {
        Stored s;
        auto fault = [&s](const std::string& what) { s.faults.push_back(what); };
        std::set<std::string> names;
        for (const auto& [name, f] : listed()) {
            if (!names.insert(rt::UPPER(name)).second) fault("database " + name + " listed twice");
            if (f.NOIMPORT != 0) continue;
            open(f);
            std::map<std::uint32_t, std::string> text = texts();
            // What a header finds of its text; the texts left over have no header.
            auto textOf = [&text](std::uint32_t number) {
                const auto it = text.find(number);
                if (it == text.end()) return std::string();
                std::string id = std::move(it->second);
                text.erase(it);
                return id;
            };
            std::set<std::uint32_t> headers;
            if (f.TYPE == kMail) {
                for (const MailBuffer& m : rows(Mail, MAI)) {
                    headers.insert(m.MAILID);
                    const std::string id = textOf(m.MAILID);
                    std::string subject = m.SUBJECT.str();
                    if (mbox_) {
                        // A mailbox's mails are known by subject, date and sender.
                        PER = PersonBuffer{};
                        PER.PERSONID = m.FROMID;
                        Person.get(PersonBuffer::PersonKey);
                        subject += " | " + std::to_string(m.DATE) + " " + std::to_string(m.TIME) + " | " +
                                   (rt::errorCode() == 0 ? PER.ADDRESS.str() : "no sender");
                        if (id.empty()) fault(subject + " without its text");
                        ++s.messages[subject];
                        continue;
                    }
                    subject[0] = 'm';
                    if (id.empty()) {
                        fault(m.SUBJECT.str() + " without its text");
                    } else if (id != subject) {
                        fault(m.SUBJECT.str() + " with the text of " + id);
                    }
                    ++s.messages[subject];
                }
                std::set<std::pair<std::uint32_t, std::string>> copies;
                for (const CCRBuffer& c : rows(CCRFile, CCR)) {
                    const std::string to = c.R_CISADRESS.str();
                    if (!copies.emplace(c.MAILID, to).second)
                        fault("a copy of " + std::to_string(c.MAILID) + " twice");
                    if (headers.count(c.MAILID) == 0) fault("a copy of a mail not stored");
                    if (to == "me@home.example") fault("a copy to the owner");
                }
            } else {
                for (const MsgNmbrBuffer& m : rows(MsgNmbr, MSG)) {
                    const std::string id = textOf(m.MSGNUMBER);
                    if (id.empty()) {
                        fault(name + " " + std::to_string(m.MSGNUMBER) + " without its text");
                        continue;
                    }
                    if (f.TYPE == kForum &&
                        id != identity("forum", name, static_cast<int>(m.MSGNUMBER - kFirstForumNumber)))
                        fault(name + " " + std::to_string(m.MSGNUMBER) + " with the text of " + id);
                    if (f.TYPE == kNews) {
                        // The next import knows the message by its id alone.
                        MST = MsgStringBuffer{};
                        MST.IDSTRING = "<n" + id.substr(id.find(' ') + 1) + "@crash>";
                        MsgString.get(MsgStringBuffer::IDStringKey);
                        if (rt::errorCode() != 0 || MST.MSGNUMBER != m.MSGNUMBER)
                            fault(id + " without its id registered");
                    }
                    ++s.messages[id];
                }
            }
            for (const auto& [number, id] : text) fault(name + " text " + id + " without its message");
            closeDatabase();
        }
        for (const auto& [id, times] : s.messages)
            if (times != 1) fault(id + " stored " + std::to_string(times) + " times");
        return s;
    }

    void writeInput(unsigned seed) const {
        std::ofstream out(os("in/messages.txt"), std::ios::binary);
        out << "seed " << seed << "\n"
            << "mail Home 1000\n"
            << "forum CIS:GARDEN 600\n"
            << "forum CIS:NEW 400\n"
            << "news alt.crash 1000\n";
    }

    // One run of the child and what the databases hold after it, against what they held before.
    ChildRun runOnce(const Plan& plan, Stored& stored) {
        EXPECT_TRUE(noTableOpen());
        const ChildRun r = runChild(plan);
        Stored now = snapshot();
        const std::set<std::string> known(stored.faults.begin(), stored.faults.end());
        std::vector<std::string> fresh;
        for (const std::string& f : now.faults)
            if (known.count(f) == 0) fresh.push_back(f);
        if (!fresh.empty()) {
            std::string files;
            for (const std::string& f : r.files) files += " " + f.substr(f.rfind('/') + 1);
            ADD_FAILURE() << fresh.size() << " faults, as " << fresh.front() << " and " << fresh.back()
                          << (r.begun >= 0 ? ", after a kill inside a commit that had begun to write" + files
                                           : std::string(", after a kill outside a commit"));
        }
        for (const auto& [id, times] : stored.messages) {
            if (now.messages.count(id) == 0) ADD_FAILURE() << id << " was stored and is lost";
        }
        const long added = now.count() - stored.count();
        if (r.begun >= 0) {
            // Killed inside a commit: all of it or none.
            EXPECT_TRUE(added == r.committed || added == r.begun)
                << added << " stored, " << r.committed << " or " << r.begun << " committed";
        } else {
            EXPECT_EQ(added, r.committed) << "what the commits stored";
        }
        stored = std::move(now);
        return r;
    }

    // `count` mails of the generator's seed `seed` as one mailbox.
    void writeMailbox(unsigned seed, int count) const {
        std::ofstream out(os("in/mail.mbox"), std::ios::binary | std::ios::trunc);
        fixtures::MailGenerator mails(seed);
        for (int i = 0; i < count; ++i) out << fixtures::MboxEntry(mails.next());
    }

    testsupport::ScratchDir base_{"import-kill-base"};
    bool mbox_ = false;
};

// The seeds to run: 1 to QY_IMPORT_KILL_SEEDS, or QY_IMPORT_KILL_SEED alone (to replay one).
std::vector<int> seeds() {
    const auto number = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr ? std::max(std::atoi(v), 0) : 0;
    };
    if (const int one = number("QY_IMPORT_KILL_SEED"); one > 0) return {one};
    std::vector<int> all;
    for (int seed = 1; seed <= std::max(number("QY_IMPORT_KILL_SEEDS"), 1); ++seed) all.push_back(seed);
    return all;
}

// A kill point past every file of the chosen commit: the child dies after it returned.
constexpr int kAfterTheCommit = 1000;

// The kind whose first storing commit a seed's kills go round: the mails' at the first seed.
std::uint8_t chosenKind(int seed) {
    const std::uint8_t kinds[] = {kMail, kNews, kForum};
    return kinds[(seed - 1) % 3];
}

std::string kindName(std::uint8_t kind) {
    return kind == kMail ? "mail" : kind == kNews ? "newsgroup" : "forum";
}

// One seed's runs over the same databases: killed ones, then one that gets through.
class Sequence {
  public:
    Sequence(ImportKillTest& test) : test_(test), stored_(test.snapshot()) {}

    ChildRun kill(const Plan& plan, const std::string& where) {
        SCOPED_TRACE("run " + std::to_string(++runs_) + ", killed " + where);
        const ChildRun r = test_.runOnce(plan, stored_);
        if (r.storingTick != 0) storingTick_ = r.storingTick;
        if (r.killed) ++kills_;
        return r;
    }
    // At random SQLite writes of seeded ticks, in conversion and storing alike.
    void killAtRandom(std::mt19937& random, int times) {
        for (int i = 0; i < times; ++i) {
            const int tick = 1 + static_cast<int>(random() % static_cast<unsigned>(storingTick_ + 60));
            const long write = static_cast<long>(random() % 400);
            kill({.tick = tick, .write = write},
                 "at write " + std::to_string(write) + " of tick " + std::to_string(tick));
        }
    }
    // The run that gets through, and what the databases hold then.
    void finish(int leastKills, long messages = 3000) {
        ChildRun last;
        for (int i = 0; i < 3 && !last.finished; ++i) last = kill({}, "never");
        ASSERT_TRUE(last.finished);
        EXPECT_EQ(last.result, 1);
        EXPECT_GE(kills_, leastKills);
        EXPECT_EQ(stored_.count(), messages);
        for (const auto& [name, f] : ImportKillTest::listed()) {
            if (f.NOIMPORT != 0) continue;
            SCOPED_TRACE(name);
            test_.open(f);
            ImportKillTest::expectCountsOfMessages(f.ID, f.TYPE);
            ImportKillTest::closeDatabase();
        }
    }

  private:
    ImportKillTest& test_;
    Stored stored_;
    int runs_ = 0;
    int kills_ = 0;
    int storingTick_ = 40;  // where storing began in the last run that got there
};

// Each seed's runs, from the databases as they were before the first import.
void forEachSeed(ImportKillTest& test, const std::function<void(int seed, Sequence& runs)>& kills) {
    GeneratedReader reader;
    PluggedReader plug("VirtualAccess", reader.entry());
    bool first = true;
    for (const int seed : seeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (!first) test.restore();
        first = false;
        test.writeInput(static_cast<unsigned>(seed));
        Sequence runs(test);
        kills(seed, runs);
    }
}

TEST_F(ImportKillTest, AnImportKilledAnywhereAndRunAgainStoresEveryMessageOnceWithTrueCounts) {
    forEachSeed(*this, [](int seed, Sequence& runs) {
        std::mt19937 random(static_cast<unsigned>(seed));
        const std::uint8_t kind = chosenKind(seed);
        runs.kill({.commitKind = kind, .point = 0}, "before the first storing commit into " + kindName(kind));
        runs.kill({.commitKind = kind, .point = kAfterTheCommit},
                  "after the first storing commit into " + kindName(kind));
        runs.killAtRandom(random, 3);
        runs.finish(4);
    });
}

// A kill between the files of one commit: each file must hold all of the commit or none of it.
TEST_F(ImportKillTest, AnImportKilledAtEachFileOfACommitKeepsTheCommitWholeOrNotAtAll) {
    forEachSeed(*this, [](int seed, Sequence& runs) {
        const std::uint8_t kind = chosenKind(seed);
        for (int file = 1; file < 20; ++file) {
            const ChildRun r = runs.kill(
                {.commitKind = kind, .point = file},
                "at file " + std::to_string(file) + " of the first storing commit into " + kindName(kind));
            if (!r.killed || r.pastTheFiles) break;
        }
        runs.finish(3);
    });
}

// The mailbox, read by the Unix mail reader into the one mail database.
TEST_F(ImportKillTest, AMailboxImportKilledAnywhereAndRunAgainStoresEveryMailOnceWithTrueCounts) {
    constexpr int kMails = 300;
    mbox_ = true;
    ImpFileType = "Unix Mail";
    ImpForumMsg = 0;
    ImpNewsMsg = 0;
    ImpMailMsg = 1;
    ImpTargetKind = kMail;
    ImpTargetName = "Home";
    chooseFiles("mail.mbox");
    bool first = true;
    for (const int seed : seeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (!first) restore();
        first = false;
        writeMailbox(static_cast<unsigned>(seed), kMails);
        // The reader tells the owner's mails by the owner the wizard loaded.
        std::uint8_t unused = 0;
        rt::Str<60> a, b;
        OwnAddress(2, kHome, unused, a, b);
        Sequence runs(*this);
        // All the mails go in one storing commit: the kills at random fall mostly before it, and the
        // runs after it find every mail stored and must store none again.
        std::mt19937 random(static_cast<unsigned>(seed));
        for (int file = 0; file < 4; ++file) {
            const ChildRun r = runs.kill({.commitKind = kMail, .point = file},
                                         "at file " + std::to_string(file) + " of the first storing commit");
            if (!r.killed || r.pastTheFiles) break;
        }
        runs.killAtRandom(random, 2);
        runs.kill({.commitKind = kMail, .point = kAfterTheCommit}, "after the first storing commit");
        runs.finish(5, kMails);
    }
}

}  // namespace
