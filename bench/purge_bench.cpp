// The purge and the recount of a large forum database, and the mail steps on a mail database:
// records per second of a purge run tick after tick at the default speed and of a full recount,
// beside raw SQLite deleting the same rows by key; for each speed choice the largest and the
// longest tick of every step.
//
//   purge_bench DIR [MESSAGES]   (default 1,000,000 forum messages; mails are a fifth of them)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/maintenance/purge_run.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using qy::maintenance::PurgeResult;
using qy::maintenance::PurgeRun;
using qy::maintenance::PurgeView;

// Every table the two fills write, apart from Forums, which activate opens and closes on its own.
// Forum and mail databases open the same list, so a table a fill newly writes has to be added here
// too.
constexpr int kTables[] = {TABLE::MsgText, TABLE::Person,   TABLE::Mail,   TABLE::MsgNmbr,
                           TABLE::Threads, TABLE::Sections, TABLE::SIndex, TABLE::MasIdx,
                           TABLE::Codes,   TABLE::PLINK,    TABLE::CCR,    TABLE::WordList};
// Counted in calls of Batcher::row, not in records: a forum message counts once, though it brings
// its text and about twenty postings with it.
constexpr long kBatch = 20'000;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Repeats one sentence until the text has at least 1500 bytes. With a seven-digit number the
// sentence is 58 bytes, so 26 repeats give 1508. The result depends on n alone, so raw() stores
// the same bodies as forum().
std::string text(std::uint32_t n) {
    std::string t;
    while (t.size() < 1500)
        t += "Message " + std::to_string(n) + " about roses, pruning and the spring show. ";
    return t;
}

// Adds in transactions of kBatch rows.
struct Batcher {
    long rows = 0;
    // The tables each transaction covers. WordList is absent from the forum's list because it is
    // filled after end().
    std::vector<rt::File*> files;
    // Call it after the last add belonging to a message or mail, so that a commit never splits
    // one. It opens the next transaction at once, because more adds or the commit in end() follow.
    void row() {
        if (++rows % kBatch == 0) {
            rt::COMMIT();
            rt::LOGOUT(5, files);
        }
    }
    void begin() { rt::LOGOUT(5, files); }
    void end() { rt::COMMIT(); }
};

// Registers a database, makes its directory, makes it the active one and opens its tables, in that
// order. The tables stay open for the caller, who ends with closeTables().
void activate(std::uint32_t id, std::uint8_t type, std::uint32_t owner) {
    OP_CLOSE(1, TABLE::Forums);
    // The record buffers are global and keep their last values; a fresh one stops fields of the
    // previous database from reaching this record. The fills do the same with most of their
    // buffers.
    FOR = ForumsBuffer{};
    FOR.ID = id;
    FOR.DESCRIPTION = "Bench " + std::to_string(id);
    FOR.TYPE = type;
    FOR.DIRNUMBER = id;
    FOR.PERSONID = owner;
    Forums.add();
    OP_CLOSE(0, TABLE::Forums);
    std::filesystem::create_directories(std::string(Mem.FileDir.clipped()) + "/F" + std::to_string(id));
    SetActiveDatabase(FOR);
    OP_CLOSE(1, std::span<const int>(kTables));
}

void closeTables() { OP_CLOSE(0, std::span<const int>(kTables)); }

// The forum database: threads of ten messages, twenty sections (the last one marked), every 50th
// thread marked, every 15th message marked; topics on every tenth message, about twenty postings
// a message. The identifiers of the messages the purge removes go to `gone`.
void forum(std::uint32_t id, long messages, std::vector<std::uint32_t>* gone) {
    activate(id, 1, 0);
    // The lower bounds keep small runs varied and the divisors below above zero. A million
    // messages give 100,000 persons and 50,000 words.
    const long persons = std::max(messages / 10, 10L);
    const long words = std::max(messages / 20, 100L);
    Batcher b{0, {&MsgText, &MsgNmbr, &Threads, &Sections, &Person, &SIndex, &MasIdx, &Codes}};
    b.begin();
    for (std::uint32_t s = 0; s < 20; ++s) {
        SEC = SectionsBuffer{};
        SEC.SECSYSID = 10 + s;
        SEC.SECTIONNUMBER = static_cast<std::uint8_t>(s + 1);
        // The twentieth section, SECSYSID 29, carries the mark; the test that fills `gone` relies
        // on that number.
        SEC.DUMMY = s == 19 ? 2 : 0;
        Sections.add();
    }
    for (long p = 1; p <= persons; ++p) {
        PER = PersonBuffer{};
        PER.PERSONID = static_cast<std::uint32_t>(p);
        PER.PERSONSTRING = "P" + std::to_string(p);
        // Only a thousand different last names, so many persons share one. FROMALPHA and TOALPHA
        // below are formed by the same rule and therefore match the person's LASTNAME.
        PER.LASTNAME = "P" + std::to_string(p % 1000);
        Person.add();
        b.row();
    }
    for (std::uint32_t c = 1; c <= 50; ++c) {
        COD = CodesBuffer{};
        COD.ID = 500'000 + c;
        COD.TYPE = 2;
        COD.INDEX = "Topic " + std::to_string(c);
        Codes.add();
    }
    // Postings stored per word, collected while the messages are added, so that WordList can be
    // written once with final counts.
    std::map<std::uint32_t, std::int32_t> counts;
    for (long i = 0; i < messages; ++i) {
        // For i = 1234: message 1,001,234 in thread 2,000,123, section 10 + 123 % 20 = 13; 123 %
        // 50 is 23, so the thread is not marked.
        const auto n = static_cast<std::uint32_t>(1'000'000 + i);
        const auto thread = static_cast<std::uint32_t>(2'000'000 + i / 10);
        const std::uint32_t section = 10 + static_cast<std::uint32_t>((i / 10) % 20);
        const bool markedThread = (i / 10) % 50 == 7;
        // The first message of each ten brings the thread record, so a thread is added once and
        // before its messages.
        if (i % 10 == 0) {
            THR = ThreadsBuffer{};
            THR.THREADNUMBER = thread;
            THR.SECSYSID = section;
            THR.HEADING = "T" + std::to_string(thread);
            THR.DUMMY = markedThread ? 2 : 0;
            Threads.add();
        }
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = n;
        MSG.SECSYSID = section;
        MSG.THREADNUMBER = thread;
        MSG.THREADALPHA = "T" + std::to_string(thread);
        MSG.FROMID = static_cast<std::uint32_t>(1 + i % persons);
        MSG.TOID = static_cast<std::uint32_t>(1 + (i * 7) % persons);
        MSG.FROMALPHA = "P" + std::to_string(MSG.FROMID % 1000);
        MSG.TOALPHA = "P" + std::to_string(MSG.TOID % 1000);
        MSG.DATE = 80'000 + static_cast<std::int32_t>(i / 1000);
        MSG.DUMMY = i % 15 == 3 ? 2 : 0;
        // A message goes when it, its thread or its section is marked, and is listed once even if
        // several hold. The last section takes 5% and the marked threads 2%, never the same ones;
        // with a fifteenth of the rest that is about 132,000 of a million. The speed runs pass
        // null, as they need no list.
        if (gone && (MSG.DUMMY == 2 || markedThread || section == 29)) gone->push_back(n);
        MsgNmbr.add();
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = n;
        TXT.MsgText = text(n);
        MsgText.add();
        if (i % 10 == 4) {
            SIN.ID = 500'001 + static_cast<std::uint32_t>(i % 50);
            SIN.MSGNUMBER = n;
            SIndex.add();
        }
        for (std::uint32_t w = 0; w < 20; ++w) {
            MAS.SYSID = n;
            // Spreads a message's words by a fixed stride. With 50,000 words, message i = 100 gets
            // word 3101 for w = 0, 5604 for w = 1 and, wrapped around, 658 for w = 19. raw() uses
            // the same formula.
            MAS.WORDID = static_cast<std::uint32_t>(1 + (i * 31 + w * 2'503) % words);
            MasIdx.add();
            // Only a posting that was really added counts, so WORDCOUNT agrees with the rows in
            // MasIdx even if an add is refused.
            if (rt::errorCode() == 0) ++counts[MAS.WORDID];
        }
        b.row();
    }
    b.end();
    // Starts after the last commit, since WordList is outside the transactions; flush() ends it
    // before the tables are closed.
    WordList.stream();
    for (const auto& [word, n] : counts) {
        WOR = WordListBuffer{};
        WOR.WORDID = static_cast<std::int32_t>(word);
        WOR.THEWORD = "W" + std::to_string(word);
        WOR.WORDCOUNT = n;
        WordList.add();
    }
    WordList.flush();
    closeTables();
}

// The mail database: partners with ten mails each, every 30th partner marked, every 15th mail.
void mailDb(std::uint32_t id, long mails) {
    activate(id, 2, 1);
    Batcher b{0, {&MsgText, &Mail, &Person, &CCRFile, &MasIdx}};
    b.begin();
    PER = PersonBuffer{};
    PER.PERSONID = 1;
    PER.LASTNAME = "Owner";
    Person.add();
    for (long i = 0; i < mails; ++i) {
        // Person 1 is the owner, so partners start at 2: mails 0 to 9 belong to partner 2, mails
        // 280 to 289 to partner 30, the first marked one.
        const auto pair = static_cast<std::uint32_t>(2 + i / 10);
        if (i % 10 == 0) {
            PER = PersonBuffer{};
            PER.PERSONID = pair;
            PER.PERSONSTRING = "P" + std::to_string(pair);
            PER.LASTNAME = "P" + std::to_string(pair);
            PER.DUMMY = pair % 30 == 0 ? 2 : 0;
            Person.add();
        }
        MAI = MailBuffer{};
        MAI.MAILID = static_cast<std::uint32_t>(3'000'000 + i);
        MAI.DATE = 80'000 + static_cast<std::int32_t>(i % 900);
        // Scatters the times over 1 to 8,640,000; the added one keeps 0 out. Mail 10,000 gives
        // 9,770,000 % 8,640,000 + 1 = 1,130,001.
        MAI.TIME = static_cast<std::int32_t>((i * 977) % 8'640'000) + 1;
        MAI.SUBJECT = "Subject " + std::to_string(i % 5000);
        MAI.FROMID = pair;
        MAI.TOID = 1;
        MAI.PAIRID = pair;
        MAI.PAIRALPHA = "P" + std::to_string(pair);
        MAI.DUMMY = i % 15 == 3 ? 2 : 0;
        Mail.add();
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = MAI.MAILID;
        TXT.MsgText = text(MAI.MAILID);
        MsgText.add();
        if (i % 8 == 0) {
            CCR = CCRBuffer{};
            CCR.MAILID = MAI.MAILID;
            CCR.R_CISADRESS = "cc@x.example";
            CCRFile.add();
        }
        b.row();
    }
    b.end();
    closeTables();
}

// Figures of one purge step over all its ticks. The two maxima are taken separately and may come
// from different ticks; totalMs is the sum.
struct StepTicks {
    long records = 0;
    double ms = 0;
    double totalMs = 0;
};

struct RunFigures {
    double seconds = 0;
    long records = 0;
    long deleted = 0;
    std::map<int, StepTicks> worst;
};

// Runs one PurgeRun over an existing database until it no longer answers More. main passes mode 1
// for the purge and 2 for the recount. A slice of 0 keeps the one the run has after open().
RunFigures run(std::uint32_t id, std::uint8_t mode, long slice) {
    FOR.ID = id;
    OP_CLOSE(1, TABLE::Forums);
    Forums.get(ForumsBuffer::ForumKey);
    OP_CLOSE(0, TABLE::Forums);
    SetActiveDatabase(FOR);
    PurgeView view;
    PurgeRun r(view, mode);
    r.open();
    if (slice) r.slice = slice;
    r.start(true);
    RunFigures f;
    const auto start = Clock::now();
    for (PurgeResult res = PurgeResult::More; res == PurgeResult::More;) {
        // Read before the call, because step() may move on to the next step; the tick is charged
        // to the step it began in.
        const int step = r.purgeStep;
        const auto t = Clock::now();
        res = r.step();
        const double ms = seconds(t) * 1000;
        StepTicks& w = f.worst[step];
        w.records = std::max(w.records, r.lastTickRecords);
        w.ms = std::max(w.ms, ms);
        w.totalMs += ms;
        f.records += r.lastTickRecords;
    }
    f.seconds = seconds(start);
    f.deleted = r.deletedCount;
    r.closeTables();
    return f;
}

// Raw SQLite: a plain copy of the rows with the same keys as indexes; the same rows deleted by key,
// committing every `every` changes (0: one commit).
double raw(const std::string& file, long messages, const std::vector<std::uint32_t>& gone, long every,
           long& changes) {
    // Starts from an empty file, as the CREATE statements expect.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // In WAL mode with synchronous=NORMAL an ordinary commit does not wait for a sync, so frequent
    // commits cost mainly the writing of pages.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE msg(id INTEGER PRIMARY KEY, thread, status);"
                 "CREATE INDEX msg_thread ON msg(thread, id); CREATE INDEX msg_status ON msg(status);"
                 "CREATE TABLE txt(id INTEGER PRIMARY KEY, body);"
                 "CREATE TABLE mas(sysid, wordid, PRIMARY KEY(sysid, wordid));"
                 "CREATE INDEX mas_word ON mas(wordid);"
                 "CREATE TABLE sin(code, msg, PRIMARY KEY(code, msg)); CREATE INDEX sin_msg ON sin(msg);",
                 nullptr, nullptr, nullptr);
    // One transaction for the whole load, which is not timed; otherwise each insert would commit
    // by itself.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *im, *it, *ip, *is;
    sqlite3_prepare_v2(db, "INSERT INTO msg VALUES(?,?,0)", -1, &im, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO txt VALUES(?,?)", -1, &it, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO mas VALUES(?,?)", -1, &ip, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO sin VALUES(?,?)", -1, &is, nullptr);
    const long words = std::max(messages / 20, 100L);
    for (long i = 0; i < messages; ++i) {
        const auto n = 1'000'000 + i;
        const std::string body = text(static_cast<std::uint32_t>(n));
        sqlite3_bind_int64(im, 1, n);
        sqlite3_bind_int64(im, 2, i / 10);
        sqlite3_step(im);
        sqlite3_reset(im);
        sqlite3_bind_int64(it, 1, n);
        // SQLITE_TRANSIENT makes SQLite take its own copy. The binding outlasts sqlite3_reset,
        // while `body` is gone at the end of the pass.
        sqlite3_bind_text(it, 2, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
        sqlite3_step(it);
        sqlite3_reset(it);
        for (long w = 0; w < 20; ++w) {
            sqlite3_bind_int64(ip, 1, n);
            sqlite3_bind_int64(ip, 2, 1 + (i * 31 + w * 2'503) % words);
            sqlite3_step(ip);
            sqlite3_reset(ip);
        }
        if (i % 10 == 4) {
            sqlite3_bind_int64(is, 1, 500'001 + i % 50);
            sqlite3_bind_int64(is, 2, n);
            sqlite3_step(is);
            sqlite3_reset(is);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* s : {im, it, ip, is}) sqlite3_finalize(s);
    // The postings are found through the front of their primary key. The key of `sin` begins with
    // the code, so its delete by message needs the index sin_msg.
    const char* deletes[] = {"DELETE FROM txt WHERE id=?", "DELETE FROM mas WHERE sysid=?",
                             "DELETE FROM sin WHERE msg=?", "DELETE FROM msg WHERE id=?"};
    sqlite3_stmt* del[4];
    for (int k = 0; k < 4; ++k) sqlite3_prepare_v2(db, deletes[k], -1, &del[k], nullptr);
    changes = 0;
    long pending = 0;
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (std::uint32_t id : gone) {
        for (sqlite3_stmt* s : del) {
            sqlite3_bind_int64(s, 1, id);
            sqlite3_step(s);
            // Rows removed by this one statement, 0 if none matched. A message usually gives 22:
            // text, twenty postings and header, or 23 with a topic.
            const int n = sqlite3_changes(db);
            changes += n;
            pending += n;
            sqlite3_reset(s);
        }
        // Tested after all four deletes, so a message is never split between commits. At 22 rows
        // each and a limit of 400, 18 messages make 396 and the 19th brings 418, which commits.
        if (every > 0 && pending > every) {
            sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
            pending = 0;
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Taken after the final commit but before closing, so the checkpoint SQLite may run on close
    // is not counted.
    const double s = seconds(start);
    for (sqlite3_stmt* st : del) sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

void printWorst(const char* what, int speed, long slice, const RunFigures& f) {
    for (const auto& [step, w] : f.worst)
        std::printf("%s speed %d (slice %ld) step %d: largest tick %ld records, longest %.1f ms\n", what,
                    speed, slice, step, w.records, w.ms);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: purge_bench DIR [MESSAGES]\n");
        return 2;
    }
    // A subdirectory of its own, because it is wiped below; the rest of DIR is left alone.
    const std::string dir = std::string(argv[1]) + "/purge";
    // atol gives 0 for text that is no number, which then becomes the minimum of 1000.
    const long messages = argc > 2 ? std::max(std::atol(argv[2]), 1000L) : 1'000'000;
    const long mails = messages / 5;
    std::filesystem::remove_all(dir);
    rt::RuntimeLockGuard lock;
    if (!bench::UseProgramDirectory(dir)) return 1;
    SpeedVal(2);
    const long defaultSlice = SpeedVal(3, 27);

    std::vector<std::uint32_t> gone;
    auto t = Clock::now();
    forum(1, messages, &gone);
    std::printf("generated %ld forum messages (%zu to purge) in %.1f s\n", messages, gone.size(), seconds(t));
    const RunFigures purge = run(1, 1, 0);
    // Runs on what the purge left over, so it counts the reduced database.
    const RunFigures count = run(1, 2, 0);
    std::printf(
        "purge at the default speed (slice %ld): %ld records in %.1f s, %.0f records/s, %ld deleted\n",
        defaultSlice, purge.records, purge.seconds, purge.records / purge.seconds, purge.deleted);
    for (const auto& [step, w] : purge.worst)
        std::printf("  step %d: %.2f s in all\n", step, w.totalMs / 1000);
    std::printf("recount: %ld records in %.1f s, %.0f records/s\n", count.records, count.seconds,
                count.records / count.seconds);
    long rawChanges = 0;
    // The same list of messages is deleted twice, each time from a newly built file: first with
    // commits about every 400 rows, then with a single one.
    const double raw400 = raw(dir + "/raw.db", messages, gone, 400, rawChanges);
    long rawChangesOnce = 0;
    const double rawOnce = raw(dir + "/raw1.db", messages, gone, 0, rawChangesOnce);
    std::printf(
        "raw SQLite: %ld rows by key in %.1f s committing every 400 (%.0f rows/s), %.1f s in one commit\n",
        rawChanges, raw400, rawChanges / raw400, rawOnce);

    // The ticks of every speed choice, on a tenth of the databases.
    const long small = std::max(messages / 10, 1000L);
    double worst4 = 0, worst7 = 0;
    long overSlice = 0;
    for (int speed = 1; speed <= 7; ++speed) {
        std::int32_t choice = speed;
        Konfig(7, 27, choice);
        // Called after the choice is stored and before the slice is read, in the same order as at
        // the start of main.
        SpeedVal(2);
        const long slice = SpeedVal(3, 27);
        // Each speed gets new databases, 11 to 17 for forums and 21 to 27 for mails, because a
        // purge uses up the marked records and a second run would find little to do.
        forum(10 + speed, small, nullptr);
        mailDb(20 + speed, small / 5);
        const RunFigures runs[] = {run(10 + speed, 1, 0), run(20 + speed, 1, 0)};
        for (const RunFigures& f : runs) {
            // The loop variable is a reference into `runs`, so comparing addresses tells the forum
            // run from the mail run.
            printWorst(&f == &runs[0] ? "forum" : "mail", speed, slice, f);
            for (const auto& [step, w] : f.worst) {
                // One record over the slice is tolerated. As w.records is a maximum, a step counts
                // once per run, however many of its ticks went over.
                if (w.records > slice + 1) ++overSlice;
                if (speed == 4) worst4 = std::max(worst4, w.ms);
                if (speed == 7) worst7 = std::max(worst7, w.ms);
            }
        }
    }
    std::printf(
        "RESULT purge_records_per_s=%.0f recount_records_per_s=%.0f purge_s=%.1f raw400_s=%.1f "
        "raw_one_commit_s=%.1f purge_vs_raw=%.2f worst_tick_ms_speed4=%.1f worst_tick_ms_speed7=%.1f "
        "steps_over_slice=%ld messages=%ld mails=%ld\n",
        purge.records / purge.seconds, count.records / count.seconds, purge.seconds, raw400, rawOnce,
        purge.seconds / raw400, worst4, worst7, overSlice, messages, mails);
    return 0;
}
