// Adding and walking 100,000 mail-like records in an encrypted and in a plain keyed file, with the
// keyed driver's settings (WAL, synchronous NORMAL, transactions of 400 records).
//
//   g++ -std=c++20 -O2 -I. bench/crypt_bench.cpp runtime/file/crypt_vfs.cpp -lsqlite3 -lcrypto -o /tmp/cb
//   /tmp/cb /tmp/somedir
//
// Each figure is the best of five runs; the files made in the directory are removed afterwards.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/file/crypt_vfs.h"

namespace {

// Measures what encryption costs by putting the same rows through the same SQLite statements on
// two files that differ only in how they are opened. Each run creates a file, fills it, closes it,
// reopens it, walks it twice and deletes it; the lowest time of each stage collects in one Figures
// per kind of file. The reopen matters, since the walks then run on a new connection with an empty
// page cache. A checked failure ends the process with status 1, so the table and the RESULT line
// appear only after complete runs.
constexpr long kRecords = 100'000;
constexpr long kPerTransaction = 400;
constexpr int kRuns = 5;
constexpr char kPassword[] = "Copper Kettle";

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Exits without closing the database or deleting the files; the removeFile at the start of the
// next run clears what is left.
[[noreturn]] void die(sqlite3* db, const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
    std::exit(1);
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql);
}

sqlite3* open(const std::string& path, bool encrypted) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (encrypted) {
        std::string error;
        if (rt::detail::cryptOpen(path, kPassword, flags, &db, error) != SQLITE_OK) {
            std::fprintf(stderr, "open: %s\n", error.c_str());
            std::exit(1);
        }
    } else {
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) die(db, "open");
        exec(db, "PRAGMA journal_mode=WAL");
    }
    // This setting belongs to the connection, not to the file, so it has to be given again after
    // every open.
    exec(db, "PRAGMA synchronous=NORMAL");
    return db;
}

// Appends whole 45-byte phrases until 300 bytes are reached, so lengths vary a little: for pos 1
// the 11-byte head and seven phrases give 326.
std::string bodyOf(long pos) {
    std::string body = "Message " + std::to_string(pos) + ": ";
    while (body.size() < 300) body += "the quick brown fox jumps over the lazy dog; ";
    return body;
}

double add(sqlite3* db) {
    // Created before the clock starts, but also before the rows, so the timed inserts include the
    // upkeep of both indexes.
    exec(db,
         "CREATE TABLE mail(pos INTEGER PRIMARY KEY, date INTEGER, subject TEXT, sender TEXT, body TEXT);"
         "CREATE INDEX mail_date ON mail(date, pos); CREATE INDEX mail_subject ON mail(subject, pos)");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO mail VALUES(?, ?, ?, ?, ?)", -1, &stmt, nullptr) != SQLITE_OK) {
        die(db, "prepare");
    }
    const auto start = Clock::now();
    for (long pos = 1; pos <= kRecords; ++pos) {
        // Transactions open at 1, 401, 801 and close at 400, 800, 1200. The test for kRecords
        // below commits a shorter last batch if the count is ever no multiple of 400.
        if (pos % kPerTransaction == 1) exec(db, "BEGIN");
        // 7919 shares no factor with 100,000, so every subject number occurs once and in scattered
        // order (7919, 15838, 23757), which spreads the inserts over the subject index.
        const std::string subject = "Statement " + std::to_string(pos * 7919 % kRecords);
        const std::string sender = "accounts" + std::to_string(pos % 97) + "@example.org";
        const std::string body = bodyOf(pos);
        sqlite3_bind_int64(stmt, 1, pos);
        // Yields 9,000 different dates, from 72687 to 81686, so about eleven rows share each one
        // and pos decides their order in mail_date.
        sqlite3_bind_int64(stmt, 2, 72687 + pos * 31 % 9000);
        // The bindings outlive these strings, which die at the end of the iteration, so SQLite
        // must take its own copy.
        sqlite3_bind_text(stmt, 3, subject.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, sender.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, body.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) die(db, "insert");
        sqlite3_reset(stmt);
        if (pos % kPerTransaction == 0 || pos == kRecords) exec(db, "COMMIT");
    }
    sqlite3_finalize(stmt);
    return msSince(start);
}

double walk(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) die(db, "prepare");
    const auto start = Clock::now();
    long rows = 0, bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        bytes += sqlite3_column_bytes(stmt, 4);
    }
    // The loop also ends on an error; finalize returns the error of the last step, and the row
    // count catches a walk that stopped short.
    if (sqlite3_finalize(stmt) != SQLITE_OK || rows != kRecords) die(db, "walk");
    const double ms = msSince(start);
    if (bytes == 0) die(db, "walk read nothing");
    return ms;
}

struct Figures {
    double add = 1e9, fileOrder = 1e9, keyOrder = 1e9, open = 1e9;
};

void removeFile(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// One run into `best`: adds the records to a new file, then walks them after a reopen.
void measure(const std::string& path, bool encrypted, Figures& best) {
    removeFile(path);
    sqlite3* db = open(path, encrypted);
    best.add = std::min(best.add, add(db));
    sqlite3_close_v2(db);

    const auto start = Clock::now();
    db = open(path, encrypted);
    best.open = std::min(best.open, msSince(start));
    best.fileOrder = std::min(best.fileOrder, walk(db, "SELECT * FROM mail ORDER BY pos"));
    // INDEXED BY makes the prepare fail rather than let the planner scan the table and sort. Each
    // index entry then costs a lookup of its row by pos, so the table is read out of file order.
    best.keyOrder =
        std::min(best.keyOrder, walk(db, "SELECT * FROM mail INDEXED BY mail_date ORDER BY date, pos"));
    sqlite3_close_v2(db);
    removeFile(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    // Alternating, so that the machine's load changes hit both alike.
    Figures plain, encrypted;
    for (int run = 0; run < kRuns; ++run) {
        measure(std::string(argv[1]) + "/BENCH-PLAIN.TPS", false, plain);
        measure(std::string(argv[1]) + "/BENCH-ENCRYPTED.TPS", true, encrypted);
    }
    std::printf("%ld records, transactions of %ld, best of %d runs (ms)\n", kRecords, kPerTransaction, kRuns);
    std::printf("%-26s %10s %10s %7s\n", "", "plain", "encrypted", "ratio");
    const auto row = [](const char* name, double p, double e) {
        std::printf("%-26s %10.1f %10.1f %6.2fx\n", name, p, e, e / p);
    };
    row("add", plain.add, encrypted.add);
    row("walk in file order", plain.fileOrder, encrypted.fileOrder);
    row("walk in key order", plain.keyOrder, encrypted.keyOrder);
    row("open (with key derivation)", plain.open, encrypted.open);
    std::printf(
        "RESULT crypt_bench add_plain_ms=%.1f add_encrypted_ms=%.1f add_ratio=%.2f "
        "key_order_ratio=%.2f file_order_ratio=%.2f open_encrypted_ms=%.1f\n",
        plain.add, encrypted.add, encrypted.add / plain.add, encrypted.keyOrder / plain.keyOrder,
        encrypted.fileOrder / plain.fileOrder, encrypted.open);
    return 0;
}
