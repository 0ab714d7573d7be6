// Crashes of the fixed-record driver: a child process does the work and dies at each of the
// driver's changes to its files in turn, or where it tells the parent to kill it; the next open
// must find every file holding exactly its last committed state.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

#include "runtime/file/driver.h"
#include "runtime/file/file.h"
#include "runtime/file/fixed_journal.h"
#include "runtime/file/joint_commit.h"
#include "tests/support/scratch_dir.h"

namespace rt::detail {
namespace {

#pragma pack(push, 1)
struct WordRec {
    std::uint32_t WORDID;
    char THEWORD[40];
    std::uint32_t WORDCOUNT;
};
struct PageRec {
    std::uint32_t PAGEID;
    char TEXT[3000];
};
struct MailRec {
    std::uint32_t MAILID;
    char SUBJECT[20];
};
#pragma pack(pop)

// Built once at the first call and kept, so the pointer handed over in OpenParams stays valid.
// by_WordCount has to accept equal values: the base gives its 30 records only the counts 0 to 3.
const RecordDef& wordDef() {
    static const RecordDef def = [] {
        RecordDef d("WOR", sizeof(WordRec));
        QY_FIELD(d, WordRec, WORDID, FieldType::ULong);
        QY_FIELD(d, WordRec, THEWORD, FieldType::String);
        QY_FIELD(d, WordRec, WORDCOUNT, FieldType::ULong);
        d.addKey("by_WordId", {"WORDID"});
        d.addKey("by_theWord", {"THEWORD"}, true, true);
        d.addKey("by_WordCount", {"WORDCOUNT"}, false);
        return d;
    }();
    return def;
}

// Records of 3 KB, so that a pack moves them in several blocks.
const RecordDef& pageDef() {
    static const RecordDef def = [] {
        RecordDef d("PAG", sizeof(PageRec));
        QY_FIELD(d, PageRec, PAGEID, FieldType::ULong);
        QY_FIELD(d, PageRec, TEXT, FieldType::String);
        d.addKey("by_PageId", {"PAGEID"});
        return d;
    }();
    return def;
}

const RecordDef& mailDef() {
    static const RecordDef def = [] {
        RecordDef d("MAI", sizeof(MailRec));
        QY_FIELD(d, MailRec, MAILID, FieldType::ULong);
        QY_FIELD(d, MailRec, SUBJECT, FieldType::String);
        d.addKey("IdKey", {"MAILID"});
        d.addKey("SubjectKey", {"SUBJECT"}, false, true);
        return d;
    }();
    return def;
}

// Fills the field with blanks and then copies at most its size, so short text is padded, long text
// is cut and no zero byte is added at the end.
void setText(char* field, std::size_t size, const std::string& text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

WordRec word(std::uint32_t id, const std::string& text, std::uint32_t count) {
    WordRec r{};
    r.WORDID = id;
    setText(r.THEWORD, sizeof r.THEWORD, text);
    r.WORDCOUNT = count;
    return r;
}

PageRec page(std::uint32_t id) {
    PageRec r{};
    r.PAGEID = id;
    // The letter follows the id, 'b' for 1 and 'a' for 26, so neighbouring records differ and one
    // moved to a wrong place changes the snapshot.
    setText(r.TEXT, sizeof r.TEXT, std::string(sizeof r.TEXT, static_cast<char>('a' + id % 26)));
    return r;
}

MailRec mail(std::uint32_t id, const std::string& subject) {
    MailRec r{};
    r.MAILID = id;
    setText(r.SUBJECT, sizeof r.SUBJECT, subject);
    return r;
}

// --- the child

int g_killAt = 0;  // the change that kills the child; 0 none
int g_changes = 0;
int g_marks = -1;  // the child's end of the pipe to the parent

// Runs as the driver's change hook in the child. SIGKILL cannot be handled, so no destructor or
// cleanup runs, as in a real crash. The count is raised before it is compared, so the first change
// is 1 and a g_killAt of 0 kills nothing.
void countChange() {
    if (++g_changes == g_killAt) ::kill(::getpid(), SIGKILL);
}

// 'C' a commit begins, 'D' it returned, 'W' the child waits to be killed.
void mark(char c) {
    // Goes straight to the pipe with no buffer in the process, so a mark made before the kill
    // still reaches the parent.
    if (::write(g_marks, &c, 1) != 1) ::_exit(4);
}

// A child that fails where it should not says where and ends with 3, which fails the test.
void must(bool ok, std::source_location at = std::source_location::current()) {
    if (ok) return;
    // The default argument is evaluated at the call, so this is the caller's line.
    std::fprintf(stderr, "child failed at line %u\n", static_cast<unsigned>(at.line()));
    ::_exit(3);
}

struct ChildRun {
    bool killed = false;
    std::string marks;
};

// `atWait` runs in the parent when the child says 'W', before the parent kills it there.
ChildRun runChild(const std::function<void()>& work, int killAt, const std::function<void()>& atWait = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        g_marks = fds[1];
        // Set after the fork and so in the child alone: the parent's own driver calls, such as
        // those in snapshot(), are neither counted nor killed.
        g_killAt = killAt;
        g_changes = 0;
        g_fixedChangeHook = countChange;
        // The child leaves through _exit() right after the work, so it does not return into its
        // copy of the test or run the destructors there.
        work();
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildRun r;
    char c;
    // Ends when the last write end of the pipe is closed, which happens when the child dies. The
    // parent closed its own copy above; otherwise this read would keep waiting.
    while (::read(fds[0], &c, 1) == 1) {
        r.marks += c;
        if (c != 'W') continue;
        // The child sits in pause() now, so the callback meets its unfinished transaction. The
        // kill then closes the pipe and ends the loop.
        if (atWait) atWait();
        ::kill(pid, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // A child that was not killed must have ended with 0; a failed must() gives 3 and a failed
    // mark 4.
    if (!r.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    }
    return r;
}

// --- the parent

// What an open finds: the count, every record with its position in file order, and the
// positions in every key's order; or the open's error.
std::string snapshot(DriverKind kind, const RecordDef& def, const std::string& p) {
    auto d = kind == DriverKind::Keyed ? makeKeyedDriver() : makeFixedDriver();
    // An open error becomes the text itself, so a file that does not exist is a state to compare
    // like any other.
    if (const int rc = d->open(OpenParams{p, access::kReadWriteDenyNone, "", &def})) {
        return "open gives " + std::to_string(rc);
    }
    long n = -1;
    d->count(n);
    std::string out = std::to_string(n) + " records:";
    std::vector<char> rec(def.size());
    RecordPosition pos = 0;
    SeekBound b;
    // The first call passes no bound and starts at the beginning; later ones pass the position
    // just found, and the first non-zero result ends the walk.
    for (const SeekBound* at = nullptr; d->seekFile(at, true, rec.data(), pos) == 0; at = &b) {
        // A short hash stands for the content, which keeps a failure readable with 3 KB records.
        // The position is in the text too, so the same record in another place makes a different
        // state.
        out += " " + std::to_string(pos) + "=" + std::to_string(fnv64(rec.data(), rec.size()) % 100000);
        b.position = pos;
    }
    for (std::size_t k = 0; k < def.keys().size(); ++k) {
        out += "\nkey " + std::to_string(k) + ":";
        std::string enc;
        SeekBound kb;
        for (const SeekBound* at = nullptr; d->seekKey(k, at, true, rec.data(), pos, enc) == 0; at = &kb) {
            out += " " + std::to_string(pos);
            // The position goes with the key value to tell records with equal keys apart, such as
            // those that share a WORDCOUNT.
            kb = SeekBound{enc, pos, false};
        }
    }
    d->close();
    // Looked for after the close, so a journal that is still there makes the state differ from a
    // committed one.
    if (kind == DriverKind::Fixed && std::filesystem::exists(FixedJournal::pathOf(p)))
        out += "\njournal left";
    return out;
}

class FixedKillTest : public testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directory(base()); }

    std::string base() const { return scratch_.file("base"); }
    std::string run() const { return scratch_.file("run"); }
    // The run directory as the base directory holds it.
    void restore() const {
        // Clears the directory first, since copying alone could leave a journal or side file of
        // the killed run beside the fresh data.
        std::filesystem::remove_all(run());
        std::filesystem::copy(base(), run(), std::filesystem::copy_options::recursive);
    }

    testsupport::ScratchDir scratch_{"fixed-kill"};
};

int openOn(FileDriver& d, const RecordDef& def, const std::string& p) {
    return d.open(OpenParams{p, access::kReadWriteDenyNone, "", &def});
}

template <class Rec>
bool add(FileDriver& d, const Rec& r) {
    RecordPosition pos = 0;
    return d.insert(&r, true, pos) == 0;
}

// A step runs its operations on the driver; a transaction's step runs between begin() and
// commit(), the driver open. Other steps are one operation that commits by itself.
struct Step {
    bool transaction;
    std::function<void(FileDriver& d, const std::string& p)> ops;
};

struct KillCase {
    const char* name;
    const RecordDef& def;
    std::function<void(const std::string& p)> base;  // writes the file as it is before the steps
    std::vector<Step> steps;
};

void runSteps(const KillCase& c, const std::string& p, std::size_t steps) {
    auto d = makeFixedDriver();
    for (std::size_t i = 0; i < steps; ++i) {
        const Step& s = c.steps[i];
        if (s.transaction) {
            long n = 0;
            // count() fails while the driver is closed, so only the first transaction opens the
            // file and a later one runs on the same open.
            if (d->count(n) != 0) must(openOn(*d, c.def, p) == 0);
            must(d->begin() == 0);
            s.ops(*d, p);
            // Comes after the writes, so a death during them does not leave 'C' as the last mark,
            // and the test then demands the old state. A step without a transaction may commit
            // anywhere in its operation, so there the mark comes first.
            mark('C');
            must(d->commit() == 0);
        } else {
            mark('C');
            s.ops(*d, p);
        }
        mark('D');
    }
    d->close();
}

void wordBase(const std::string& p) {
    auto d = makeFixedDriver();
    ASSERT_EQ(d->create(OpenParams{p, access::kReadWriteDenyAll, "", &wordDef()}), 0);
    ASSERT_EQ(openOn(*d, wordDef(), p), 0);
    for (std::uint32_t i = 1; i <= 30; ++i) ASSERT_TRUE(add(*d, word(i, "W" + std::to_string(i), i % 4)));
    // Leaves 26 records and gaps in the file, at single positions and at two in a row, which a
    // pack then has to close.
    for (RecordPosition gone : {3, 10, 11, 25}) ASSERT_EQ(d->remove(gone), 0);
    d->close();
}

void pageBase(const std::string& p) {
    auto d = makeFixedDriver();
    ASSERT_EQ(d->create(OpenParams{p, access::kReadWriteDenyAll, "", &pageDef()}), 0);
    ASSERT_EQ(openOn(*d, pageDef(), p), 0);
    ASSERT_EQ(d->stream(), 0);
    for (std::uint32_t i = 1; i <= 1200; ++i) ASSERT_TRUE(add(*d, page(i)));
    // Every second record goes, so 600 of 1200 stay and a pack has gaps to close from the start of
    // the file to its end.
    for (RecordPosition gone = 2; gone <= 1200; gone += 2) ASSERT_EQ(d->remove(gone), 0);
    ASSERT_EQ(d->flush(), 0);
    d->close();
}

// Adds, puts and deletes over the word base.
void wordWrites(FileDriver& d, std::uint32_t from) {
    for (std::uint32_t i = from; i < from + 20; ++i) must(add(d, word(i, "N" + std::to_string(i), i % 3)));
    // These positions and the ones removed below still hold records after wordBase(), which
    // removes 3, 10, 11 and 25.
    for (RecordPosition at : {1, 2, 4, 30}) {
        WordRec r = word(static_cast<std::uint32_t>(at), "PUT" + std::to_string(at + from), 7);
        must(d.update(at, &r) == 0);
    }
    for (RecordPosition gone : {5, 6, 29}) must(d.remove(gone) == 0);
}

TEST_F(FixedKillTest, EveryFileHoldsItsLastCommittedStateAfterAKillAtAnyChange) {
    // The open belongs to the step, because runSteps() opens the file only for transactions.
    const Step pageOpenAndPack{false, [](FileDriver& d, const std::string& p) {
                                   must(openOn(d, pageDef(), p) == 0);
                                   must(d.pack() == 0);
                               }};
    const Step createWords{false, [](FileDriver& d, const std::string& p) {
                               must(d.create(OpenParams{p, access::kReadWriteDenyAll, "", &wordDef()}) == 0);
                           }};
    const KillCase cases[] = {
        {"adds, puts and deletes in a transaction",
         wordDef(),
         wordBase,
         {{true, [](FileDriver& d, const std::string&) { wordWrites(d, 100); }}}},
        {"a pack between the writes of a transaction",
         wordDef(),
         wordBase,
         {{true,
           [](FileDriver& d, const std::string&) {
               // The file holds 43 records when the pack runs: 26, plus 20 added, less 3 removed.
               // Position 20 therefore still exists for the update below, whichever record the
               // pack put there, and the id 999 clashes with no other.
               wordWrites(d, 100);
               must(d.pack() == 0);
               for (std::uint32_t i = 200; i < 210; ++i) must(add(d, word(i, "P" + std::to_string(i), 1)));
               WordRec r = word(999, "MOVED", 9);
               must(d.update(20, &r) == 0);
           }}}},
        {"an empty, then adds, in a transaction",
         wordDef(),
         wordBase,
         {{true,
           [](FileDriver& d, const std::string&) {
               must(d.empty() == 0);
               for (std::uint32_t i = 1; i <= 5; ++i) must(add(d, word(i, "E" + std::to_string(i), 1)));
           }}}},
        {"a second transaction after a committed one",
         wordDef(),
         wordBase,
         {{true, [](FileDriver& d, const std::string&) { wordWrites(d, 100); }},
          {true,
           [](FileDriver& d, const std::string&) {
               for (std::uint32_t i = 200; i < 210; ++i) must(add(d, word(i, "S" + std::to_string(i), 2)));
               WordRec r = word(7, "SECOND", 9);
               must(d.update(7, &r) == 0);
               must(d.remove(8) == 0);
           }}}},
        {"a pack on its own", pageDef(), pageBase, {pageOpenAndPack}},
        {"a create over a file with records", wordDef(), wordBase, {createWords}},
        {"a create where there was no file", wordDef(), [](const std::string&) {}, {createWords}},
        {"a create where only the journal of a lost file was left",
         wordDef(),
         [](const std::string& p) {
             wordBase(p);
             auto d = makeFixedDriver();
             ASSERT_EQ(openOn(*d, wordDef(), p), 0);
             ASSERT_EQ(d->begin(), 0);
             ASSERT_EQ(d->pack(), 0);
             // The journal is copied while the transaction is still open and put back at the end,
             // so it is there whatever close() does with the original. What remains is a journal
             // without the data file and without its first side file.
             std::filesystem::copy_file(FixedJournal::pathOf(p), p + ".keep");
             d->close();
             std::filesystem::remove(p);
             std::filesystem::remove(sideFiles(DriverKind::Fixed, p).front());
             std::filesystem::rename(p + ".keep", FixedJournal::pathOf(p));
         },
         {createWords}},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(base());
        std::filesystem::create_directory(base());
        c.base(base() + "/T.DAT");
        const std::string p = run() + "/T.DAT";
        // The committed states, one after each step.
        std::vector<std::string> states;
        // states[i] is the file after i whole steps, so states[0] is the base and there is one
        // more state than steps. Nothing is killed here.
        for (std::size_t i = 0; i <= c.steps.size(); ++i) {
            restore();
            runChild([&] { runSteps(c, p, i); }, 0);
            states.push_back(snapshot(DriverKind::Fixed, c.def, p));
        }
        // If the steps left no trace, a lost commit would look right.
        ASSERT_NE(states.front(), states.back());
        for (const std::string& s : states) {
            // An open error of 2 is accepted for the create cases whose base leaves no data file.
            ASSERT_TRUE(s == "open gives 2" || s.find(" records:") != std::string::npos) << s;
            ASSERT_EQ(s.find("journal"), std::string::npos) << s;
        }

        int kills = 0;
        // Each round starts from the base again and kills one change later than the last. The
        // first run that finishes by itself ends the loop, as n is then past the last change.
        for (int n = 1; n < 200; ++n) {
            restore();
            const ChildRun r = runChild([&] { runSteps(c, p, c.steps.size()); }, n);
            const std::string got = snapshot(DriverKind::Fixed, c.def, p);
            const auto done = static_cast<std::size_t>(std::count(r.marks.begin(), r.marks.end(), 'D'));
            if (!r.killed) {
                EXPECT_EQ(got, states.back());
                break;
            }
            ++kills;
            SCOPED_TRACE("killed at change " + std::to_string(n) + " after \"" + r.marks + "\"");
            // With the marks "CDC" one step is done and the second was committing, so states[1]
            // and states[2] are both right. With "CD" only states[1] is.
            const bool inside = !r.marks.empty() && r.marks.back() == 'C';
            ASSERT_LT(done, states.size());
            if (inside && (got == states[done + 1])) continue;
            EXPECT_EQ(got, states[done]);
        }
        // Without this the test would pass if the hook were not called, because the first round
        // would finish unharmed and end the loop.
        EXPECT_GT(kills, 3) << "the child dies at every change it makes";
        // A killed create leaves nothing that stops the next one.
        auto d = makeFixedDriver();
        EXPECT_EQ(d->create(OpenParams{p, access::kReadWriteDenyAll, "", &c.def}), 0) << d->errorText();
    }
}

TEST_F(FixedKillTest, TransactionOfAnotherOpenThatDiesIsUndoneAtTheNextBegin) {
    wordBase(base() + "/T.DAT");
    restore();
    const std::string p = run() + "/T.DAT";
    const std::string before = snapshot(DriverKind::Fixed, wordDef(), p);
    auto d = makeFixedDriver();
    const ChildRun r = runChild(
        [&] {
            auto w = makeFixedDriver();
            must(openOn(*w, wordDef(), p) == 0);
            must(w->begin() == 0);
            wordWrites(*w, 100);
            must(w->pack() == 0);
            mark('W');
            ::pause();
        },
        0,
        [&] { ASSERT_EQ(openOn(*d, wordDef(), p), 0) << "the open leaves the running transaction alone"; });
    ASSERT_TRUE(r.killed);
    // The child died before it could undo anything, so its journal has to be there for the next
    // begin() to find.
    ASSERT_TRUE(std::filesystem::exists(FixedJournal::pathOf(p)));
    // begin() undoes the dead transaction and still fails, since the file is no longer as this
    // driver read it at its open. The file has to be opened again, as the snapshot below does.
    EXPECT_EQ(d->begin(), err::kDriverError) << "what the open read is gone";
    EXPECT_FALSE(std::filesystem::exists(FixedJournal::pathOf(p)));
    d->close();
    EXPECT_EQ(snapshot(DriverKind::Fixed, wordDef(), p), before);
}

// --- a transaction over a keyed and a fixed file

thread_local MailRec t_mail;
thread_local WordRec t_word;

TEST_F(FixedKillTest, TransactionOverAKeyedAndAFixedFileIsWholeInEachFile) {
    const std::string mails = "/IDX013.TPS", words = "/T.DAT";
    {
        auto d = makeKeyedDriver();
        ASSERT_EQ(d->create(OpenParams{base() + mails, access::kReadWriteDenyAll, "", &mailDef()}), 0);
        ASSERT_EQ(d->open(OpenParams{base() + mails, access::kReadWriteDenyAll, "", &mailDef()}), 0);
        for (std::uint32_t i = 1; i <= 10; ++i) ASSERT_TRUE(add(*d, mail(i, "S" + std::to_string(i))));
        d->close();
    }
    wordBase(base() + words);

    // The transaction: adds, puts and deletes in both files; 'W' where the parent kills it.
    auto work = [&](bool fixedFirst, bool wait) {
        File m(mailDef(), DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); });
        File w(wordDef(), DriverKind::Fixed, [] { return static_cast<void*>(&t_word); });
        m.setName(run() + mails);
        w.setName(run() + words);
        m.open(access::kReadWriteDenyNone);
        must(errorCode() == 0);
        w.open(access::kReadWriteDenyNone);
        must(errorCode() == 0);
        // The caller varies the order of the list, since the result must not depend on which file
        // comes first.
        LOGOUT(1, fixedFirst ? std::vector<File*>{&w, &m} : std::vector<File*>{&m, &w});
        must(errorCode() == 0);
        for (std::uint32_t i = 0; i < 20; ++i) {
            t_mail = mail(100 + i, "new");
            m.add();
            must(errorCode() == 0);
            t_word = word(100 + i, "N" + std::to_string(i), i);
            w.add();
            must(errorCode() == 0);
        }
        for (File* f : {&m, &w}) {
            // erase() takes no position and works on the record that get() fetched, so the two
            // calls belong together.
            f->get(RecordPosition{2});
            must(errorCode() == 0);
            f->erase();
            must(errorCode() == 0);
        }
        // Stops before the 'C': the writes are made but nothing is committed, so both files must
        // come back as they were.
        if (wait) {
            mark('W');
            ::pause();
        }
        mark('C');
        COMMIT();
        must(errorCode() == 0);
        mark('D');
        m.close();
        w.close();
    };
    auto states = [&] {
        // As File's open does, before the drivers read the files.
        std::string why;
        // snapshot() uses the drivers directly, below File, so a joint commit left half-way has to
        // be settled here for each file first.
        for (const std::string& p : {run() + mails, run() + words}) {
            EXPECT_EQ(settleJointCommit(
                          p, [](const std::string&) { return false; }, why),
                      0)
                << why;
        }
        // The two states are compared as one pair, so a new state in one file with an old state in
        // the other equals neither before nor after.
        return std::make_pair(snapshot(DriverKind::Keyed, mailDef(), run() + mails),
                              snapshot(DriverKind::Fixed, wordDef(), run() + words));
    };
    restore();
    const auto before = states();
    restore();
    runChild([&] { work(false, false); }, 0);
    const auto after = states();
    // Both files have to change, or a commit that reached only one of them could go unnoticed.
    ASSERT_NE(before.first, after.first);
    ASSERT_NE(before.second, after.second);

    for (bool fixedFirst : {false, true}) {
        SCOPED_TRACE(fixedFirst ? "fixed file listed first" : "keyed file listed first");
        restore();
        ChildRun r = runChild([&] { work(fixedFirst, true); }, 0);
        ASSERT_TRUE(r.killed);
        EXPECT_EQ(states(), before) << "killed after the writes, before the commit";

        int kills = 0;
        for (int n = 1; n < 100; ++n) {
            restore();
            r = runChild([&] { work(fixedFirst, false); }, n);
            const auto got = states();
            if (!r.killed) {
                EXPECT_EQ(got, after);
                break;
            }
            ++kills;
            SCOPED_TRACE("killed at change " + std::to_string(n) + " after \"" + r.marks + "\"");
            // The 'D' is written after COMMIT() returned, so this kill fell in the closes and the
            // transaction must stand in full.
            if (r.marks.find('D') != std::string::npos) {
                EXPECT_EQ(got, after);
                continue;
            }
            // Inside COMMIT the two files commit as one.
            EXPECT_TRUE(got == before || got == after) << got.first << "\n" << got.second;
            // Without a 'C' the child died while opening or writing, so the new state is not
            // allowed even if both files agree on it.
            if (r.marks.find('C') == std::string::npos) {
                EXPECT_EQ(got, before);
            }
        }
        EXPECT_GT(kills, 3);
    }
}

}  // namespace
}  // namespace rt::detail
