// A full word-indexing run (INDEXFILE1 driven by its own timer at the default speed, 4 messages a
// tick) over a generated forum database (the fixtures' word texts: Zipf vocabulary of 200,000,
// quotes, signatures), beside SQLite FTS5 indexing the same subjects and texts in one transaction
// and Xapian's TermGenerator with one commit, and beside the ceiling: the run's postings appended,
// sorted by key, into a bare SQLite table of the same key.
//
//   word_index_bench [scratch directory] [messages]

#include <sqlite3.h>
#if QY_HAVE_XAPIAN
#include <xapian.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/fixtures/mail_gen.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sums the sizes of the files directly in `dir` whose names begin with `stem`, so companions such
// as a write-ahead log beside a database are counted too. Subdirectories are not entered.
std::uint64_t filesStartingWith(const std::filesystem::path& dir, const std::string& stem) {
    std::uint64_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(stem, 0) == 0) n += e.file_size();
    return n;
}

// Runs SQL that returns no rows and ends the program with code 1 on failure, so callers need no
// check. SQLite allocates the message, hence sqlite3_free.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The fixed last folder name limits the two remove_all calls to this benchmark's own
    // directory, even when the argument names a shared one.
    const std::string root = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/word_index_bench";
    const std::uint32_t count = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 100'000;
    std::filesystem::remove_all(root);
    for (const char* d : {"CFG", "TEMP", "data/F1"}) std::filesystem::create_directories(root + "/" + d);

    // A fixed seed gives the same texts in every run.
    fixtures::WordTextGenerator generator(20240101);
    // The texts are made beforehand and kept in memory, so generating them is in none of the
    // timings and each engine gets identical input.
    std::vector<fixtures::WordTextGenerator::Text> messages;
    messages.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) messages.push_back(generator.next());

    {
        // The guard ends with this block, so it is not held while the indexing thread runs.
        rt::RuntimeLockGuard lock;
        // The paths and the forum are set before OP_CLOSE opens the tables, whose files are to lie
        // in data/F1.
        Mem.Net = root;
        Mem.FileDir = root + "/data";
        Mem.TempDir = root + "/TEMP";
        MasIdxPath = root + "/data";
        Mem.Dirnamn = "F1";
        Mem.ForumNumber = 1;
        Mem.ForumType = 1;
        Mem.Description = "Bench";
        Konfig(1);
        Konfig(6);
        WSVars(1);
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Threads);
        MsgNmbr.stream();
        MsgText.stream();
        Threads.stream();
        // Each message gets a thread of its own, because the subject is stored as the thread's
        // heading and the text in MsgText. Message i has number 1000 + i and thread i + 1.
        for (std::uint32_t i = 0; i < count; ++i) {
            THR = ThreadsBuffer{};
            THR.THREADNUMBER = i + 1;
            THR.HEADING = messages[i].subject;
            Threads.add();
            MSG = MsgNmbrBuffer{};
            MSG.MSGNUMBER = 1000 + i;
            MSG.THREADNUMBER = i + 1;
            MsgNmbr.add();
            TXT = MsgTextBuffer{};
            TXT.MSGNUMBER = 1000 + i;
            TXT.MsgText = messages[i].text;
            MsgText.add();
        }
        MsgNmbr.flush();
        MsgText.flush();
        Threads.flush();
        // The tables are closed again before the run, so the writing of the fixture is finished
        // when the clock starts.
        OP_CLOSE(4, TABLE::MsgNmbr, TABLE::MsgText, TABLE::Threads);
    }

    // The run, on a thread of its own as the indexing window's.
    double indexSeconds = 0;
    std::uint8_t result = 0;
    // The lambda writes to locals of main by reference, so main must wait for the thread before it
    // reads them or leaves.
    rt::start([&] {
        std::uint32_t position = 0, recs = 0;
        std::int32_t keyFlag = 1;
        // The clock starts inside the thread, which leaves thread creation out of the time.
        const auto start = std::chrono::steady_clock::now();
        result = INDEXFILE1(0, 4, position, 1, 1, keyFlag, recs);
        indexSeconds = seconds(start);
    });
    rt::waitForAllThreads();

    long postings = 0, words = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
    {
        rt::RuntimeLockGuard lock;
        OP_CLOSE(1, TABLE::MasIdx, TABLE::WordList);
        postings = MasIdx.records();
        words = WordList.records();
        keys.reserve(static_cast<std::size_t>(postings));
        MasIdx.set(MasIdxBuffer::by_SysID);
        // Reading through by_SysID yields the postings in key order until the first error,
        // normally the end of the table. The reference table below is filled in this same order.
        for (MasIdx.next(); rt::errorCode() == 0; MasIdx.next()) keys.emplace_back(MAS.SYSID, MAS.WORDID);
        OP_CLOSE(4, TABLE::MasIdx, TABLE::WordList);
    }
    const std::filesystem::path db = root + "/data/F1";
    // Measured after the tables are closed; both prefixes are summed.
    const std::uint64_t indexBytes = filesStartingWith(db, "IDX028") + filesStartingWith(db, "IDX029");

    // SQLite FTS5 over the same subjects and texts, one transaction.
    const std::string ftsFile = root + "/fts5.db";
    sqlite3* fts = nullptr;
    sqlite3_open(ftsFile.c_str(), &fts);
    exec(fts, "CREATE VIRTUAL TABLE m USING fts5(subject, body)");
    auto start = std::chrono::steady_clock::now();
    exec(fts, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    // The statement is compiled once and reused for each message, so SQL parsing does not weigh on
    // the measured time.
    sqlite3_prepare_v2(fts, "INSERT INTO m(rowid, subject, body) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        sqlite3_bind_int64(insert, 1, 1000 + i);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text; `messages`
        // stays unchanged until after the step, so the pointer remains valid.
        sqlite3_bind_text(insert, 2, messages[i].subject.data(), static_cast<int>(messages[i].subject.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, messages[i].text.data(), static_cast<int>(messages[i].text.size()),
                          SQLITE_STATIC);
        sqlite3_step(insert);
        // A stepped statement must be reset before it can be bound again; the old bindings are
        // replaced on the next turn.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The commit lies inside the timed span, as it is part of the cost of the index.
    exec(fts, "COMMIT");
    const double ftsSeconds = seconds(start);
    // Closing first lets SQLite finish with its side files before the sizes are taken.
    sqlite3_close(fts);
    const std::uint64_t ftsBytes = filesStartingWith(root, "fts5.db");

    // Xapian's term generator over the same subjects and texts, one commit.
    double xapianSeconds = 0;
    // Both Xapian figures stay 0 in a build without the library, and the report has to cope with
    // that.
    std::uint64_t xapianBytes = 0;
#if QY_HAVE_XAPIAN
    {
        const std::string dir = root + "/xapian";
        start = std::chrono::steady_clock::now();
        Xapian::WritableDatabase xdb(dir, Xapian::DB_CREATE_OR_OVERWRITE);
        Xapian::TermGenerator terms;
        for (std::uint32_t i = 0; i < count; ++i) {
            Xapian::Document doc;
            terms.set_document(doc);
            // The subject is indexed twice: with the prefix S for searches limited to subjects,
            // then without it for general ones.
            terms.index_text(messages[i].subject, 1, "S");
            terms.index_text(messages[i].subject);
            // Leaves a gap in the term positions, so a phrase cannot match across the end of the
            // subject and the start of the text.
            terms.increase_termpos();
            terms.index_text(messages[i].text);
            // Replacing by number gives the document the same id as the message, where adding
            // would number from 1.
            xdb.replace_document(1000 + i, doc);
        }
        xdb.commit();
        xdb.close();
        xapianSeconds = seconds(start);
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file()) xapianBytes += e.file_size();
    }
#endif

    // The ceiling: the same postings, sorted by key, appended into a bare table of that key.
    const std::string refFile = root + "/reference.db";
    sqlite3* ref = nullptr;
    sqlite3_open(refFile.c_str(), &ref);
    exec(ref, "PRAGMA journal_mode = WAL");
    // WITHOUT ROWID stores the rows in the primary key's own tree, so there is no second structure
    // to maintain. With sorted input each row goes in at the end.
    exec(ref, "CREATE TABLE p(sysid INTEGER, wordid INTEGER, PRIMARY KEY(sysid, wordid)) WITHOUT ROWID");
    start = std::chrono::steady_clock::now();
    exec(ref, "BEGIN");
    // `insert` was finalized after the FTS5 run, so the variable can take a new statement here.
    sqlite3_prepare_v2(ref, "INSERT INTO p VALUES(?1, ?2)", -1, &insert, nullptr);
    for (const auto& k : keys) {
        sqlite3_bind_int64(insert, 1, k.first);
        sqlite3_bind_int64(insert, 2, k.second);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(ref, "COMMIT");
    const double refSeconds = seconds(start);
    sqlite3_close(ref);

    // The rate counts messages, not postings; the reference rate printed below counts postings.
    const double perSecond = count / indexSeconds;
    // A speed ratio above 1 means the indexing run was faster: 20 s against 10 s for FTS5 prints
    // 0.50. time_to_reference is the other way round, the run's time as a multiple of the
    // ceiling's. The byte counts are raised to at least 1 to avoid dividing by zero.
    std::printf(
        "RESULT word_index_bench messages=%u result=%u index_s=%.2f messages_per_s=%.0f postings=%ld "
        "words=%ld "
        "index_bytes=%llu fts5_s=%.2f fts5_messages_per_s=%.0f fts5_bytes=%llu xapian_s=%.2f "
        "xapian_messages_per_s=%.0f xapian_bytes=%llu reference_s=%.2f reference_rows_per_s=%.0f "
        "speed_to_fts5=%.2f speed_to_xapian=%.2f time_to_reference=%.2f size_to_fts5=%.2f "
        "size_to_xapian=%.2f "
        "goal_messages_per_s=15000\n",
        count, result, indexSeconds, perSecond, postings, words, static_cast<unsigned long long>(indexBytes),
        ftsSeconds, count / ftsSeconds, static_cast<unsigned long long>(ftsBytes), xapianSeconds,
        xapianSeconds > 0 ? count / xapianSeconds : 0.0, static_cast<unsigned long long>(xapianBytes),
        refSeconds, static_cast<double>(postings) / refSeconds, ftsSeconds / indexSeconds,
        xapianSeconds / indexSeconds, indexSeconds / refSeconds,
        static_cast<double>(indexBytes) / static_cast<double>(std::max<std::uint64_t>(ftsBytes, 1)),
        static_cast<double>(indexBytes) / static_cast<double>(std::max<std::uint64_t>(xapianBytes, 1)));
    // The figures are already printed, so the generated data can go.
    std::filesystem::remove_all(root);
    return 0;
}
