// A merge killed anywhere loses nothing: a child process merges a generated database of each kind
// and dies by SIGKILL during the conversion, between two writing ticks and between two files of a
// commit; a second merge then runs to its end, and the target holds every message of both
// databases exactly once, with its text, persons, section and thread, and the source is as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/setup/merge_run.h"
#include "library/setup/setup.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/file/joint_commit.h"
#include "tests/library/import/import_support.h"
#include "tests/library/setup/merge_support.h"

namespace {

using namespace qy::setup;

constexpr std::uint8_t kForum = 1, kMail = 2, kNews = 3;

using mergetest::addPersonRow;
// Each number serves as the database id, as the person number of its owner, and as the base of the
// section, thread and person numbers built in fill.
constexpr std::uint32_t kSource = 61, kTarget = 62;
constexpr int kMessages = 650;  // 600 to add: two writing commits

// Where a child dies: Converting is checked in the loop of child, the two commit cases in the
// hooks below, and Never lets the merge finish.
enum class Kill { Never, Converting, AfterFirstCommit, InsideCommit };

// SIGKILL cannot be caught, so no destructor, exit handler or buffered write gets to tidy up after
// the merge.
void die() { ::kill(::getpid(), SIGKILL); }

// Set only in a forked child, so the parent's copy stays Never.
Kill g_kill = Kill::Never;
void onCommit(bool committed) {
    if (committed && g_kill == Kill::AfterFirstCommit) die();
}
void onJointStep(rt::detail::JointStep step, std::size_t file) {
    if (g_kill == Kill::InsideCommit && step == rt::detail::JointStep::Committing && file == 1) die();
}

// Runs the merge stashed by SetUp. It must not return, or the child would carry on with the
// parent's test; _exit also skips the exit handlers inherited from the parent.
[[noreturn]] void child(Kill kill) {
    g_kill = kill;
    g_mergeCommitHook = onCommit;
    rt::detail::g_jointCommitHook = onJointStep;
    MergeView view;
    MergeRun run(view);
    run.start();
    MergeResult r = MergeResult::More;
    int converting = 0;
    while (r == MergeResult::More) {
        // Counts only steps about to run in the convert state: two of them run, and the child dies
        // before the third. A conversion of fewer steps would end normally and fail the test.
        if (run.state == merge_step::kConvert && kill == Kill::Converting && ++converting == 3) die();
        r = run.step();
    }
    ::_exit(r == MergeResult::Finished ? 0 : 3);
}

// What a database holds: each message by its text, with what it names.
struct Content {
    // Keyed by text because the same mail has a different number in each database.
    std::map<std::string, int> times;
    std::vector<std::string> faults;
    // Persons for every kind, with message numbers for mail, or section and thread numbers for the
    // other kinds.
    std::set<std::uint32_t> ids;  // every identifier stored
};

class MergeKillTest : public importtest::ImportTest, public ::testing::WithParamInterface<std::uint8_t> {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        // The highest fixture number is the target's last thread, 62 * 10000 + 740 = 620740, so a
        // number from 900000 up was drawn later.
        setCounter(900000);  // above every fixture number
        kind_ = GetParam();
        for (std::uint32_t id : {kSource, kTarget}) {
            addDatabase(id, id == kSource ? "Source" : "Target", id, kind_);
            makeDir("data/F" + std::to_string(id));
            OP_CLOSE(1, TABLE::Forums);
            FOR = ForumsBuffer{};
            FOR.ID = id;
            // Loads the row made by addDatabase, so that the put below changes just the address
            // and the person.
            Forums.get(ForumsBuffer::ForumKey);
            FOR.MAILADDRESS = "me@home.example";
            FOR.PERSONID = id;
            Forums.put();
            OP_CLOSE(0, TABLE::Forums);
        }
        // The ranges are 0 to 649 and 600 to 749, so messages 600 to 649 are in both and the
        // merged target should hold 750.
        fill(kSource, 0, kMessages);
        fill(kTarget, kMessages - 50, kMessages + 100);  // 50 in both
        MergeParams p;
        p.SAVEFFORUMNO = kSource;
        p.SAVETFORUMNO = kTarget;
        p.TYPEFROM = p.TYPETO = kind_;
        p.FORUMTO = "Target";
        p.ADDRESSTO = "me@home.example";
        // Stashed before any fork, so each child starts from the same parameters.
        StashMergeParams(2, sizeof p, &p);
    }
    void TearDown() override {
        OP_CLOSE(4, TABLE::MsgText, TABLE::Sections, TABLE::CCR, TABLE::SIndex, TABLE::Codes);
        ImportTest::TearDown();
    }

    // Selects the database before opening its tables; kind_ must already be set. Pair it with
    // close, so that no table is open in the parent when it forks.
    void open(std::uint32_t id) {
        useDatabase(id, id, kind_);
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                 TABLE::Sections, TABLE::MsgString, TABLE::PLINK);
    }
    static void close() {
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                 TABLE::Sections, TABLE::MsgString, TABLE::PLINK);
    }

    // Messages `from` to `to` - 1 (the same numbers, ids and texts in both databases).
    void fill(std::uint32_t db, int from, int to) {
        open(db);
        addPersonRow(db, "", "Target", "me@home.example");
        // Both databases have the same seven names and addresses under different numbers: U3 is
        // 6103 in the source and 6203 in the target.
        for (int p = 0; p < 7; ++p)
            addPersonRow(db * 100 + p, "User", "U" + std::to_string(p), "u" + std::to_string(p) + "@x");
        if (kind_ != kMail) {
            SEC = SectionsBuffer{};
            SEC.SECSYSID = db * 10;
            SEC.SECTIONNUMBER = 1;
            SEC.DESCRIPTION = "General";
            Sections.add();
        }
        for (int i = from; i < to; ++i) {
            const std::uint32_t number = 100000 + static_cast<std::uint32_t>(i);
            const std::uint32_t other = db * 100 + static_cast<std::uint32_t>(i % 7);
            const std::string text = "message " + std::to_string(i);
            if (kind_ == kMail) {
                MAI = MailBuffer{};
                // Message 620 is mail 100620 in the source but 200620 in the target, so equal
                // numbers cannot reveal a mail held by both.
                MAI.MAILID = db == kSource ? number : 200000 + static_cast<std::uint32_t>(i);
                // Every third mail goes from the owner to the other person, the rest come in;
                // PAIRID names the other person either way.
                const bool sent = i % 3 == 0;
                MAI.FROMID = sent ? db : other;
                MAI.TOID = sent ? other : db;
                MAI.PAIRID = other;
                MAI.SUBJECT = "Subject " + std::to_string(i);
                MAI.DATE = 80000 + i;
                MAI.TIME = 6001;
                Mail.add();
                TXT = MsgTextBuffer{};
                TXT.MSGNUMBER = MAI.MAILID;
            } else {
                // The thread row is written with its first message, so `from` must be a multiple
                // of ten, or the first messages would name a thread that is not there.
                if (i % 10 == 0) {
                    THR = ThreadsBuffer{};
                    THR.THREADNUMBER = db * 10000 + static_cast<std::uint32_t>(i);
                    THR.SECSYSID = db * 10;
                    THR.HEADING = "Thread " + std::to_string(i / 10);
                    Threads.add();
                }
                MSG = MsgNmbrBuffer{};
                MSG.MSGNUMBER = number;
                // Replies form a chain within the thread: message 637 refers to 100636, and its
                // thread is 610630 in the source. Message 630 opens that thread and refers to
                // nothing.
                MSG.REFNUMBER = i % 10 == 0 ? 0 : number - 1;
                MSG.SECSYSID = db * 10;
                MSG.THREADNUMBER = db * 10000 + static_cast<std::uint32_t>(i / 10 * 10);
                MSG.FROMID = other;
                MSG.TOID = db;
                MSG.DATE = 80000;
                MsgNmbr.add();
                if (kind_ == kNews) {
                    MST = MsgStringBuffer{};
                    MST.MSGNUMBER = number;
                    MST.IDSTRING = "<" + std::to_string(i) + "@kill>";
                    MsgString.add();
                }
                TXT = MsgTextBuffer{};
                TXT.MSGNUMBER = number;
            }
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
            TXT.MsgText = text;
            MsgText.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        close();
    }

    // Reads the whole database into memory and closes it again. Texts, sections and threads are
    // collected before the messages that are checked against them.
    Content content(std::uint32_t db) {
        Content c;
        open(db);
        std::map<std::uint32_t, std::string> texts;
        for (const MsgTextBuffer& t : rows(MsgText, TXT)) texts[t.MSGNUMBER] = rt::CLIP(t.MsgText.view());
        // The lookup overwrites the shared PER buffer, so the walk over Person waits until the
        // last message is checked.
        const auto personThere = [&](std::uint32_t id) {
            PER = PersonBuffer{};
            PER.PERSONID = id;
            Person.get(PersonBuffer::PersonKey);
            return rt::errorCode() == 0;
        };
        // A message without a text is recorded as a fault and not counted, since the text is its
        // key.
        const auto note = [&](std::uint32_t number, std::uint32_t from, std::uint32_t to) {
            const auto t = texts.find(number);
            if (t == texts.end()) {
                c.faults.push_back(std::to_string(number) + " without its text");
                return;
            }
            ++c.times[t->second];
            if (!personThere(from) || !personThere(to)) c.faults.push_back(t->second + " without a person");
        };
        if (kind_ == kMail) {
            for (const MailBuffer& m : rows(Mail, MAI)) {
                note(m.MAILID, m.FROMID, m.TOID);
                c.ids.insert(m.MAILID);
            }
        } else {
            std::set<std::uint32_t> sections, threads;
            for (const SectionsBuffer& s : rows(Sections, SEC)) {
                sections.insert(s.SECSYSID);
                c.ids.insert(s.SECSYSID);
            }
            for (const ThreadsBuffer& t : rows(Threads, THR)) {
                threads.insert(t.THREADNUMBER);
                c.ids.insert(t.THREADNUMBER);
            }
            for (const MsgNmbrBuffer& m : rows(MsgNmbr, MSG)) {
                note(m.MSGNUMBER, m.FROMID, m.TOID);
                if (sections.count(m.SECSYSID) == 0 || threads.count(m.THREADNUMBER) == 0)
                    c.faults.push_back(std::to_string(m.MSGNUMBER) + " without its section or thread");
            }
        }
        for (const PersonBuffer& p : rows(Person, PER)) c.ids.insert(p.PERSONID);
        close();
        return c;
    }

    // Runs a child to its kill or its end: true when it was killed.
    static bool runChild(Kill kill) {
        // The child works on a copy of the parent's memory; only what it writes to the files
        // outlives it.
        const pid_t pid = ::fork();
        if (pid == 0) child(kill);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Death by another signal is not the planned kill and fails the check below.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
        return false;
    }

    std::uint8_t kind_ = 0;
};

TEST_P(MergeKillTest, KilledMergesAndASecondRunStoreEveryMessageOnce) {
    const Content source = content(kSource);
    const std::uint32_t before = counter();
    // The files are not reset between runs, so each child meets what the last one left. The order
    // matters: AfterFirstCommit leaves the second writing commit for InsideCommit to die in.
    for (Kill kill : {Kill::Converting, Kill::AfterFirstCommit, Kill::InsideCommit}) {
        SCOPED_TRACE(static_cast<int>(kill));
        EXPECT_TRUE(runChild(kill));
    }
    EXPECT_FALSE(runChild(Kill::Never));

    const Content target = content(kTarget);
    // The message is built only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(target.faults.empty()) << target.faults.size() << " faults, as " << target.faults.front();
    // Counts distinct texts, 650 + 100 = 750; the loop below then rules out copies.
    EXPECT_EQ(target.times.size(), static_cast<std::size_t>(kMessages + 100));
    for (const auto& [text, times] : target.times) EXPECT_EQ(times, 1) << text;
    // Every identifier drawn during the merges lies below the counter, and none twice.
    const std::uint32_t after = counter();
    // A stored number at or above the counter would be handed out again by a later draw.
    for (std::uint32_t id : target.ids) {
        if (id >= before) {
            EXPECT_LT(id, after) << id;
        }
    }
    const Content again = content(kSource);
    EXPECT_EQ(again.times, source.times);
    EXPECT_EQ(again.ids, source.ids);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, MergeKillTest, ::testing::Values(kForum, kMail, kNews), [](const auto& info) {
        return std::string(info.param == kForum ? "Forum" : info.param == kMail ? "Mail" : "News");
    });

}  // namespace
