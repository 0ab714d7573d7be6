// A purge killed anywhere is finished by the next one: a child process purges and dies by
// SIGKILL at a named point of the run (or at a write inside a commit), a new process purges
// again, and then no row points at a missing one, every count equals a recount, every message
// marked keep is there and every marked one is gone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/program/maintenance/purge_support.h"

namespace {

using namespace purgetest;
using qy::maintenance::kForumDb;
using qy::maintenance::kMailDb;

namespace child {

// These are plain globals because SQLite's write calls and the purge hook are bare function
// pointers that carry no context. They are set only after the fork, in the child's copy of memory,
// so the parent's values stay at their start and each child begins to count from zero.
std::string g_point;
int g_occurrence = 0;
long g_writeAfter = 0;  // with "commit": die at this write after the commit began
int g_seen = 0;
long g_writes = 0;
// An absolute value of g_writes, not a distance; -1 means that no write kills yet.
long g_killAt = -1;

// SIGKILL can't be caught, so no destructor, rollback or flush runs and the database files stay
// exactly as the last write left them.
void die() { ::kill(::getpid(), SIGKILL); }

// The real calls, kept so that the hooks can pass the data on; one stays null if SQLite has no
// such call to give.
sqlite3_syscall_ptr g_pwrite64, g_pwrite, g_write;
// Runs before the real write, so the write that reaches the limit never happens. With 40 writes
// counted and a distance of 3, g_killAt is 43: writes 41 and 42 go out, and the child dies in
// place of number 43.
void onWrite() {
    ++g_writes;
    if (g_killAt >= 0 && g_writes >= g_killAt) die();
}
// SQLite keeps its system calls under one generic pointer type, so each hook must have the exact
// signature of the call it replaces and cast the saved pointer back to it.
ssize_t pwrite64Hook(int fd, const void* data, size_t n, off_t offset) {
    onWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite64)(fd, data, n, offset);
}
ssize_t pwriteHook(int fd, const void* data, size_t n, off_t offset) {
    onWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite)(fd, data, n, offset);
}
ssize_t writeHook(int fd, const void* data, size_t n) {
    onWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, data, n);
}
// Swaps the write calls in the default VFS of this process. Which of the three SQLite uses depends
// on the platform and its build, so all are hooked and share one counter.
void hookWrites() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const auto hook = [&](const char* name, sqlite3_syscall_ptr& real, sqlite3_syscall_ptr ours) {
        real = vfs->xGetSystemCall(vfs, name);
        // A name without a call behind it is left alone, as the hook would have nothing to pass
        // the write on to.
        if (real) vfs->xSetSystemCall(vfs, name, ours);
    };
    hook("pwrite64", g_pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(pwrite64Hook));
    hook("pwrite", g_pwrite, reinterpret_cast<sqlite3_syscall_ptr>(pwriteHook));
    hook("write", g_write, reinterpret_cast<sqlite3_syscall_ptr>(writeHook));
}

// The order of the test matters: g_seen goes up only when the name matches, so the occurrence
// counts visits to this one point, starting at 1, and not all points passed.
void onPoint(std::string_view point) {
    if (point != g_point || ++g_seen != g_occurrence) return;
    // With a distance the child survives the point and only arms the write counter, so that death
    // comes partway through the writes that follow.
    if (g_writeAfter > 0) {
        g_killAt = g_writes + g_writeAfter;
        return;
    }
    die();
}

// Purges to the end; with a point, dies there. Never returns.
[[noreturn]] void purge(const std::string& point, int occurrence, long writeAfter) {
    // Everything the hooks read is set before they are installed. An empty point with occurrence 0
    // can't kill, because g_seen is at least 1 whenever it is compared.
    g_point = point;
    g_occurrence = occurrence;
    g_writeAfter = writeAfter;
    hookWrites();
    qy::maintenance::g_purgeHook = onPoint;
    qy::maintenance::PurgeView view;
    qy::maintenance::PurgeRun run(view, 1);
    run.open();
    // A small slice spreads the purge over many ticks, which gives the later occurrences of a
    // point a chance to come up.
    run.slice = 50;
    run.start(true);
    qy::maintenance::PurgeResult r = qy::maintenance::PurgeResult::More;
    // The limit keeps a purge that never ends from hanging the parent in waitpid; it leaves the
    // result at More, which becomes exit code 3.
    for (int tick = 0; tick < 100'000 && r == qy::maintenance::PurgeResult::More; ++tick) r = run.step();
    // Called by hand since _exit runs no destructors. _exit in turn keeps the child from running
    // the exit handlers it inherited from the test program.
    run.closeTables();
    ::_exit(r == qy::maintenance::PurgeResult::Finished ? 0 : 3);
}

}  // namespace child

// 0 the child finished, 9 it was killed, anything else a failure.
int runChild(const std::string& point, int occurrence, long writeAfter) {
    const pid_t pid = ::fork();
    // purge() never returns, so only the parent gets to the wait below.
    if (pid == 0) child::purge(point, occurrence, writeAfter);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal comes back as its bare number and an exit code times 100, so the two can't be mixed
    // up: SIGKILL gives 9, while an exit code of 9 would give 900 and the failure code 3 gives
    // 300.
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) * 100 : -1;
}

class PurgeKillTest : public PurgeTest {
  protected:
    // Every table closed, so that no child inherits an open file of the parent.
    static void closeEverything() {
        // Catalogue entries may have no file, and only open ones are closed. SQLite does not allow
        // a connection to be carried across a fork.
        for (const TableEntry& t : TableCatalogue())
            if (t.file != nullptr && t.file->isOpen()) OP_CLOSE(4, t.number);
    }

    // A forum database whose purge takes many ticks and commits: marked threads, messages and a
    // section, kept ones, links, postings and aliases.
    void forum(std::uint32_t id, std::uint32_t dir) {
        activate(kForumDb, 0, id, dir);
        addSection(10);
        addSection(20, 2);
        addCode(500, 1, "KEY");
        addCode(501, 2, "TOPIC");
        for (std::uint32_t p = 1; p <= 20; ++p) {
            addPerson(p, "P" + std::to_string(p));
            addAlias(p, "ALIAS " + std::to_string(p));
        }
        // Tallies the postings as they are added, so that the word rows written at the end start
        // with true counts.
        std::map<std::uint32_t, std::int32_t> words;
        std::uint32_t number = 10'000;
        for (std::uint32_t t = 0; t < 40; ++t) {
            const std::uint32_t thread = 100 + t;
            const std::string alpha = "T" + std::to_string(t);
            // Threads 4, 13, 22 and 31 are marked for deletion, 6, 19 and 32 are kept. Thread 32
            // lies in section 20, which is itself marked, so a kept thread inside a marked section
            // is covered too.
            const std::uint8_t status = t % 9 == 4 ? 2 : t % 13 == 6 ? 1 : 0;
            addThread(thread, t < 32 ? 10 : 20, alpha, status);
            for (std::uint32_t m = 0; m < 8; ++m, ++number) {
                // The mark wins over the keep: 10'010 divides by both 7 and 11 and gets 2, so it
                // does not enter kept_; 10'021 divides by 11 only and gets 1.
                const std::uint8_t ms = number % 7 == 0 ? 2 : number % 11 == 0 ? 1 : 0;
                // Both stay within persons 1 to 20: message 10'000 goes from 1 to 14, as 10'000 /
                // 3 is 3333 and 3333 % 20 is 13.
                const std::uint32_t from = 1 + number % 20, to = 1 + (number / 3) % 20;
                addMsg(number, t < 32 ? 10 : 20, thread, alpha, from, "P" + std::to_string(from), to,
                       "P" + std::to_string(to), kDay - static_cast<std::int32_t>(m), ms,
                       number % 17 == 0 ? "" : "text " + std::to_string(number));
                if (ms == 1) kept_.insert(number);
                for (std::uint32_t w = 0; w < 6; ++w) {
                    // Message 10'000 gets words 1001, 1012, 1023 and so on to 1056; the remainder
                    // wraps the ids at 3000.
                    const std::uint32_t word = 1 + (number * 37 + w * 11) % 3000;
                    MAS.SYSID = number;
                    MAS.WORDID = word;
                    MasIdx.get(MasIdxBuffer::by_SysID);
                    // A pair that is already there is neither added nor tallied, so the tally
                    // equals the rows.
                    if (rt::errorCode() == 0) continue;
                    addPosting(number, word);
                    ++words[word];
                }
                if (number % 5 == 0) addLink(number % 10 == 0 ? 500 : 501, number);
            }
        }
        // Code 0 has no row in Codes. faults() accepts such a link as long as its message exists,
        // and 10'001 has no mark of its own, its thread's or its section's.
        addLink(0, 10'001);
        for (const auto& [word, n] : words)
            addWord(static_cast<std::int32_t>(word), "W" + std::to_string(word), n);
    }

    void mail(std::uint32_t id, std::uint32_t dir) {
        activate(kMailDb, 0, id, dir, 1);
        addPerson(1, "Owner");
        std::uint32_t number = 20'000;
        for (std::uint32_t p = 2; p <= 30; ++p) {
            const std::string alpha = "P" + std::to_string(p);
            addPerson(p, alpha, p % 3 == 0 ? 2 : 0);
            addAlias(p, "ALIAS " + std::to_string(p));
            for (std::uint32_t m = 0; m < 10; ++m, ++number) {
                const std::uint8_t ms = number % 7 == 0 ? 2 : number % 11 == 0 ? 1 : 0;
                // The times lie 17 apart within one minute, so the purge has times to cut. Subject
                // and text hold the mail's number, which keeps a mail from being dropped as a
                // duplicate of another.
                addMail(number, kDay - static_cast<std::int32_t>(m),
                        360'001 + static_cast<std::int32_t>(m) * 17, "Subject " + std::to_string(number), p,
                        alpha, 1, "Owner", p, alpha, ms, "mail text " + std::to_string(number));
                if (ms == 1) kept_.insert(number);
                if (number % 4 == 0) addCopy(number, "cc@x.example");
                addPosting(number, 1 + number % 30);
            }
        }
        for (std::uint32_t w = 1; w <= 30; ++w) {
            long n = 0;
            MAS.WORDID = w;
            MasIdx.setFromBuffer(MasIdxBuffer::by_WordId);
            // Walks in word order from the first posting of w and stops at the first row of
            // another word or at the end.
            for (MasIdx.next(); rt::errorCode() == 0 && MAS.WORDID == w; MasIdx.next()) ++n;
            addWord(static_cast<std::int32_t>(w), "W" + std::to_string(w), static_cast<std::int32_t>(n));
        }
    }

    // Kills a purge at the point, purges again in a new process, checks the database.
    void killAndFinish(std::uint8_t type, const std::string& point, int occurrence, long writeAfter = 0) {
        // The fixture gives back its own references first, then whatever is still open is closed,
        // both before the first fork.
        closeAll();
        closeEverything();
        const int killed = runChild(point, occurrence, writeAfter);
        EXPECT_EQ(killed, SIGKILL) << "the child never reached " << point;
        // The second child shares nothing with the first but the files on disk, so it must find
        // out from them what is left to do.
        EXPECT_EQ(runChild("", 0, 0), 0) << "the second purge did not finish";
        // The parent opens the tables only after both children are gone; the flag lets TearDown
        // close them again.
        ASSERT_TRUE(OP_CLOSE(1, std::span<const int>(kAllTables)));
        purgeOpen_ = true;
        EXPECT_EQ(faults(type), std::vector<std::string>{});
        for (std::uint32_t id : kept_) EXPECT_TRUE(type == kMailDb ? hasMail(id) : hasMsg(id)) << id;
        rt::File& messages = type == kMailDb ? Mail : MsgNmbr;
        EXPECT_EQ(countRows(messages, [&] { return (type == kMailDb ? MAI.DUMMY : MSG.DUMMY) == 2; }), 0);
        // The purges ran in the children, so this process has to name and open the work table
        // itself. A finished purge leaves no record in it.
        rt::File& work = qy::maintenance::PurgeWork();
        work.setName(qy::maintenance::PurgeWorkName());
        work.open(rt::access::kReadWriteDenyNone);
        EXPECT_EQ(work.records(), 0);
        work.close();
    }

    // Numbers of the messages or mails with status 1 in the current case, which must outlive both
    // purges; cleared before each new database is filled.
    std::set<std::uint32_t> kept_;
};

TEST_F(PurgeKillTest, ForumPurgeKilledAtEachPoint) {
    // The row {"commit", 3, 3} lets the third commit point pass and dies at the third write after
    // it; a row with 0 in the last column dies at the point itself.
    const struct {
        const char* point;
        int occurrence;
        long writeAfter;
    } points[] = {
        {"step16", 3, 0},         {"commit", 3, 3},           {"commit", 5, 12},
        {"step13-counted", 2, 0}, {"step10-committed", 1, 0}, {"step19", 2, 0},
    };
    // A new id and directory per case, so that nothing a killed purge left behind can reach the
    // next one.
    std::uint32_t id = 300, dir = 4;
    for (const auto& p : points) {
        SCOPED_TRACE(std::string(p.point) + " " + std::to_string(p.occurrence) + " " +
                     std::to_string(p.writeAfter));
        kept_.clear();
        forum(id++, dir++);
        killAndFinish(kForumDb, p.point, p.occurrence, p.writeAfter);
    }
}

TEST_F(PurgeKillTest, MailPurgeKilledInsideItsDeletingSteps) {
    const struct {
        const char* point;
        int occurrence;
        long writeAfter;
    } points[] = {{"step4", 4, 0}, {"commit", 2, 5}, {"step13-counted", 1, 0}};
    std::uint32_t id = 300, dir = 4;
    for (const auto& p : points) {
        SCOPED_TRACE(std::string(p.point) + " " + std::to_string(p.occurrence));
        kept_.clear();
        mail(id++, dir++);
        killAndFinish(kMailDb, p.point, p.occurrence, p.writeAfter);
    }
}

}  // namespace
