// The professional search's two hot paths: the keyword scans (Soundex, approximate with degrees
// 1 and 2, a prefix pattern) over a word list of the record driver's own format, and search runs
// over a generated forum database indexed by the indexer: an AND of two common words, their OR,
// the first without the second, the OR of a prefix's words and a phrase, each from "Get Msgs" to
// the Search tab's first page, the engine's first block and the Search table's part apart.
// Beside them on the same texts: SQLite FTS5 (the newest 30 by MATCH) and, when installed,
// `notmuch search --limit=30` over the texts written as a maildir, each index built once.
// Medians of warm runs; notmuch's, a process each, of fewer. The set-up's parts are timed too.
//
//   pro_search_bench [scratch directory] [words] [messages]

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/find_keyword.h"
#include "library/wordindex/index_run.h"
#include "library/wordindex/pro_search.h"
#include "program/browse/word_search_tab.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/dialogs.h"
#include "tests/fixtures/mail_gen.h"

namespace {

constexpr int kRuns = 20;
constexpr int kProcessRuns = 5;
// Messages the indexer reads a tick. It flushes at most once a tick, and each flush adds its
// postings to MasIdx's keys at a cost that grows with the index, so fewer and larger flushes
// index faster: 10,000 a tick indexed 100,000 messages in half the time 7 a tick took (much
// larger flushes got slower again).
constexpr std::int32_t kIndexSlice = 10'000;

double msSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double medianMs(const std::function<void()>& run) {
    std::vector<double> ms;
    run();  // warm
    for (int i = 0; i < kRuns; ++i) {
        const auto t = std::chrono::steady_clock::now();
        run();
        ms.push_back(msSince(t));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct NoView : qy::wordindex::IndexView {};

// --- SQLite FTS5

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        std::exit(1);
    }
}

// The ids a MATCH gives, all of them (`limit` 0) or the newest `limit`.
std::vector<std::int64_t> match(sqlite3* db, const std::string& query, int limit) {
    const std::string sql = limit > 0 ? "SELECT rowid FROM m WHERE m MATCH ?1 ORDER BY rowid DESC LIMIT ?2"
                                      : "SELECT rowid FROM m WHERE m MATCH ?1";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_bind_text(st, 1, query.data(), static_cast<int>(query.size()), SQLITE_STATIC);
    if (limit > 0) sqlite3_bind_int(st, 2, limit);
    std::vector<std::int64_t> ids;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s for %s\n", sqlite3_errmsg(db), query.c_str());
        std::exit(1);
    }
    sqlite3_finalize(st);
    return ids;
}

// --- notmuch, a child process each

struct Command {
    bool ran = false;  // started and exited with 0
    double ms = 0;     // wall time from the start to its exit
    std::string out;
};

// Runs argv with HOME set to `home` (so that nothing of the user's own set-up is read), its
// standard output captured and its errors appended to `log`.
Command run(const std::vector<std::string>& argv, const std::string& home, const std::string& log) {
    Command c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env{"HOME=" + home, "PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto t = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc == 0) {
        char buffer[65536];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            c.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid) {
        c.ms = msSince(t);
        c.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return c;
}

// One message of the maildir: plain RFC 822, LF line ends, dated a minute a message so that the
// newest by date are the highest ids.
void writeMail(const std::filesystem::path& dir, std::uint32_t id, const std::string& text) {
    const std::time_t when = 1'577'836'800 + static_cast<std::time_t>(id) * 60;
    std::tm tm{};
    gmtime_r(&when, &tm);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    std::string mail = "From: Bench <bench@forum.example>\nTo: forum@forum.example\nMessage-ID: <" +
                       std::to_string(id) + "@pro-search.bench>\nDate: " + date +
                       "\nSubject: " + std::to_string(id) +
                       "\nContent-Type: text/plain; charset=us-ascii\n\n";
    mail.reserve(mail.size() + text.size());
    for (char c : text)
        if (c != '\r') mail += c;
    std::FILE* f = std::fopen((dir / (std::to_string(id) + ".bench:2,S")).c_str(), "wb");
    if (f == nullptr || std::fwrite(mail.data(), 1, mail.size(), f) != mail.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "pro_search_bench: cannot write the maildir's message %u\n", id);
        std::exit(1);
    }
}

namespace hl = rt::headless;

}  // namespace

int main(int argc, char** argv) {
    using namespace qy::wordindex;
    const std::string root = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/pro_search_bench";
    const std::uint32_t words = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 1'000'000;
    const std::uint32_t messages = argc > 3 ? static_cast<std::uint32_t>(std::stoul(argv[3])) : 500'000;
    std::filesystem::remove_all(root);
    rt::RuntimeLockGuard lock;
    if (!bench::UseProgramDirectory(root, "data/F1") || WSVars(1) != 1) return 1;
    std::filesystem::create_directories(root + "/index/F1");
    Mem.Dirnamn = "F1";
    Mem.ForumNumber = 1;
    Mem.ForumType = 1;
    Mem.Description = "Bench";

    // The word list: generated words in the driver's own file.
    const auto wordListStart = std::chrono::steady_clock::now();
    OP_CLOSE(2, TABLE::WordList);
    WordList.stream();
    std::uint32_t written = 0;
    for (std::uint32_t i = 1; written < words && i < words * 4; ++i) {
        WOR = WordListBuffer{};
        WOR.WORDID = static_cast<std::int32_t>(i);
        WOR.THEWORD = "W" + std::to_string(i * 2654435761u % 1'000'000'007u) + (i % 7 ? "SMITH" : "ROSE");
        WOR.WORDCOUNT = 1;
        WordList.add();
        if (rt::errorCode() == 0) ++written;
        rt::clearError();
    }
    WordList.flush();
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
    if (ReadDatHeader(WordList, fields, desc) != 1) return 1;
    OP_CLOSE(0, TABLE::WordList);
    const double wordListSeconds = msSince(wordListStart) / 1000;
    const auto scan = [&](ScanRequest r) {
        return medianMs([&] {
            rt::Queue<HitPtrQRow> hits;
            KeywordScan s(hits, desc, fields[1], r);
            if (!s.open()) std::exit(1);
            while (!s.step()) {
            }
        });
    };
    const double soundex = scan({1, 0, false, 0, "S53"});
    const double approx1 = scan({2, 1, false, 0, "SMYTH"});
    const double approx2 = scan({2, 2, false, 0, "SMYTH"});
    const double prefix = scan({4, 0, false, 0, "W12"});
    std::printf(
        "scans over %u words: soundex %.1f ms, approximate 1 %.1f ms, approximate 2 %.1f ms, prefix %.1f "
        "ms\n",
        written, soundex, approx1, approx2, prefix);

    // A forum database indexed by the indexer, and the same texts in FTS5 and a maildir. The texts
    // are made a batch at a time and each batch goes to all three, so that none is held whole.
    struct SetUp {
        double generate = 0, store = 0, fts5 = 0, maildir = 0, index = 0, notmuch = 0;
    } setUp;
    const auto timed = [](double& into, const auto& part) {
        const auto t = std::chrono::steady_clock::now();
        part();
        into += msSince(t) / 1000;
    };
    const bool withNotmuch = run({"notmuch", "--version"}, root, "/dev/null").ran;
    const std::filesystem::path notmuchHome = root + "/notmuch", maildir = notmuchHome / "mail";
    if (withNotmuch) {
        for (const char* sub : {"cur", "new", "tmp"}) std::filesystem::create_directories(maildir / sub);
        std::filesystem::create_directories(notmuchHome / "db");
    } else {
        std::printf("notmuch not installed (scripts/setup.sh bench installs it): its figures are left out\n");
    }
    sqlite3* fts = nullptr;
    if (sqlite3_open((root + "/fts5.db").c_str(), &fts) != SQLITE_OK) return 1;
    exec(fts, "CREATE VIRTUAL TABLE m USING fts5(body)");
    exec(fts, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(fts, "INSERT INTO m(rowid, body) VALUES(?1, ?2)", -1, &insert, nullptr);
    OP_CLOSE(4, TABLE::WordList);
    OP_CLOSE(6, TABLE::WordList);
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText);
    MsgNmbr.stream();
    MsgText.stream();
    fixtures::WordTextGenerator texts(7, 20'000);
    constexpr std::uint32_t kBatch = 10'000;
    std::vector<std::string> batch;
    for (std::uint32_t first = 1; first <= messages; first += kBatch) {
        const std::uint32_t n = std::min(kBatch, messages - first + 1);
        timed(setUp.generate, [&] {
            batch.resize(n);
            for (std::uint32_t i = 0; i < n; ++i) batch[i] = texts.next().text;
        });
        timed(setUp.store, [&] {
            for (std::uint32_t i = 0; i < n; ++i) {
                MSG = MsgNmbrBuffer{};
                MSG.MSGNUMBER = first + i;
                MsgNmbr.add();
                TXT = MsgTextBuffer{};
                TXT.MSGNUMBER = first + i;
                TXT.MsgText = batch[i];
                MsgText.add();
            }
        });
        timed(setUp.fts5, [&] {
            for (std::uint32_t i = 0; i < n; ++i) {
                sqlite3_bind_int64(insert, 1, first + i);
                sqlite3_bind_text(insert, 2, batch[i].data(), static_cast<int>(batch[i].size()),
                                  SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE) {
                    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(fts));
                    std::exit(1);
                }
                sqlite3_reset(insert);
            }
        });
        if (withNotmuch)
            timed(setUp.maildir, [&] {
                for (std::uint32_t i = 0; i < n; ++i) writeMail(maildir / "cur", first + i, batch[i]);
            });
    }
    batch = {};
    timed(setUp.store, [&] {
        MsgNmbr.flush();
        MsgText.flush();
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText);
    });
    timed(setUp.fts5, [&] {
        sqlite3_finalize(insert);
        exec(fts, "COMMIT");
    });
    // notmuch indexes its maildir beside our indexer, in a process of its own.
    const std::string notmuchConfig = (notmuchHome / "config").string(),
                      notmuchLog = (notmuchHome / "log").string();
    Command notmuchNew;
    std::thread notmuchRun;
    if (withNotmuch) {
        std::ofstream(notmuchConfig) << "[database]\npath=" << (notmuchHome / "db").string()
                                     << "\nmail_root=" << maildir.string()
                                     << "\n[user]\nname=Bench\nprimary_email=bench@forum.example\n"
                                        "[new]\ntags=inbox;\n[search]\nexclude_tags=\n"
                                        "[maildir]\nsynchronize_flags=false\n";
        notmuchRun = std::thread([&] {
            notmuchNew = run({"notmuch", "--config=" + notmuchConfig, "new", "--quiet"}, notmuchHome.string(),
                             notmuchLog);
        });
    }
    // The real indexer, as its window runs it but with a large slice a tick.
    timed(setUp.index, [&] {
        std::uint32_t last = 0, recs = 0;
        std::int32_t keyFlag = 0;
        NoView view;
        IndexRun run(view, 1, kIndexSlice, last, 1, keyFlag, recs);
        if (!run.readSettings() || !run.open()) std::exit(1);
        while (run.step() == StepResult::More) {
        }
        run.finish();
    });
    if (notmuchRun.joinable()) notmuchRun.join();
    const bool notmuchBuilt = notmuchNew.ran;
    setUp.notmuch = notmuchNew.ms / 1000;
    if (withNotmuch && !notmuchBuilt)
        std::printf("notmuch new failed (see %s): its figures are left out\n", notmuchLog.c_str());
    std::printf(
        "set-up: word list %.1f s; of %u messages: generating %.1f s, MsgNmbr and MsgText %.1f s, "
        "indexer %.1f s, FTS5 %.1f s",
        wordListSeconds, messages, setUp.generate, setUp.store, setUp.index, setUp.fts5);
    if (withNotmuch)
        std::printf(", maildir %.1f s, notmuch new (beside the indexer) %.1f s", setUp.maildir,
                    setUp.notmuch);
    std::printf("\n");
    std::fflush(stdout);
    OP_CLOSE(1, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
    rt::Queue<SearchListRow> common;
    WordList.set(WordListBuffer::by_WordCount);
    // The commonest words below a fifth of the messages, as a typical query's.
    for (WordList.previous(); rt::errorCode() == 0 && common.records() < 2; WordList.previous()) {
        if (WOR.WORDCOUNT > static_cast<std::int32_t>(messages / 5)) continue;
        common.buf = {};
        common.buf.THEWORD = WOR.THEWORD;
        common.buf.WORDCOUNT = WOR.WORDCOUNT;
        common.buf.WORDID = WOR.WORDID;
        common.add();
    }
    rt::clearError();
    if (common.records() < 2) return 1;
    const std::string stem = common[1].THEWORD.str().substr(0, 2);
    rt::Queue<SearchListRow> prefixWords;
    WordList.set(WordListBuffer::by_WordId);
    for (WordList.next(); rt::errorCode() == 0; WordList.next())
        if (WOR.THEWORD.str().rfind(stem, 0) == 0)
            AddToSearchList(prefixWords, {WOR.WORDCOUNT, WOR.THEWORD, WOR.WORDID, 0});
    rt::clearError();
    const auto indexed = [&](const std::string& w, SearchListRow& row) {
        WOR.THEWORD = w;
        WordList.get(WordListBuffer::by_theWord);
        const bool found = rt::errorCode() == 0;
        rt::clearError();
        row = {"", WOR.THEWORD, WOR.WORDCOUNT, WOR.WORDID, 0};
        return found;
    };
    // A phrase of two indexed words as the first generated message has them.
    SearchListRow phraseA, phraseB;
    {
        fixtures::WordTextGenerator again(7, 20'000);
        std::string text = again.next().text, prev;
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::size_t p = 0;
        bool found = false;
        while (!found && p < text.size()) {
            const std::size_t e = text.find(' ', p);
            const std::string w = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
            const bool word =
                w.size() > 2 && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            found = word && !prev.empty() && indexed(prev, phraseA) && indexed(w, phraseB);
            prev = word ? w : "";
            p = e == std::string::npos ? text.size() : e + 1;
        }
        if (!found) return 1;
    }

    qy::browse::WordSearch ws;
    qy::browse::SearchMarking marking;
    SearchLists lists{ws.ids, ws.hitWords, ws.orX, ws.andX, ws.phrase, ws.state, 1};
    SearchView quiet;
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Threads);
    OP_CLOSE(6, TABLE::Search);
    struct Figures {
        double engine = 0, table = 0;
        std::size_t ids = 0;
    };
    // From "Get Msgs" to the Search tab's first page: the engine's first block ("Search More?"
    // answered Cancel), then the table part: Search written and its first page read.
    const auto query = [&](const std::vector<SearchListRow>& orRows,
                           const std::vector<SearchListRow>& andRows, bool phrase) {
        std::vector<double> engine, table;
        Figures f;
        for (int i = 0; i <= kRuns; ++i) {
            ws.orX.free();
            ws.andX.free();
            ws.phrase.free();
            for (const auto& r : orRows) ws.orX.buf = r, ws.orX.add();
            for (const auto& r : andRows) ws.andX.buf = r, ws.andX.add();
            if (phrase)
                for (const auto& r : andRows) ws.phrase.buf = {r.THEWORD, 0}, ws.phrase.add();
            ws.state = SearchState{};
            ws.state.DIRTYLIST = 1;
            ws.state.PHRASEMODE = phrase ? 1 : 0;
            hl::reset();
            hl::answerMessageBox(rt::button::Cancel);
            const auto t0 = std::chrono::steady_clock::now();
            BuildMessageList(lists, 10'000, quiet);
            f.ids = ws.ids.records();
            const auto t1 = std::chrono::steady_clock::now();
            if (qy::browse::StoreWordSearch(ws, {}, true, marking) == qy::browse::WordSearchEnd::Found) {
                Search.set(SearchBuffer::IdKey);
                Search.next();
                for (int row = 0; row < 30 && rt::errorCode() == 0; ++row, Search.next()) {
                    MSG.MSGNUMBER = SEA.ID;
                    MsgNmbr.get(MsgNmbrBuffer::IdKey);
                }
                rt::clearError();
                OP_CLOSE(0, TABLE::Search);
            }
            const auto t2 = std::chrono::steady_clock::now();
            if (i == 0) continue;  // warm
            engine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            table.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
        std::sort(engine.begin(), engine.end());
        std::sort(table.begin(), table.end());
        f.engine = engine[engine.size() / 2];
        f.table = table[table.size() / 2];
        return f;
    };
    SearchListRow notB = common[2];
    notB.CONDITION = "NOT";
    std::vector<SearchListRow> prefixRows;
    for (std::size_t i = 1; i <= prefixWords.records(); ++i) prefixRows.push_back(prefixWords[i]);
    const Figures andQ = query({}, {common[1], common[2]}, false);
    const Figures orQ = query({common[1], common[2]}, {}, false);
    const Figures notQ = query({}, {common[1], notB}, false);
    // The prefix's words go to the OR list as the word finder's "Starts With" hands them over.
    const Figures prefixQ = query(prefixRows, {}, false);
    const Figures phraseQ = query({}, {phraseA, phraseB}, true);
    OP_CLOSE(0, TABLE::Search, TABLE::MsgNmbr, TABLE::Threads);
    const auto show = [&](const char* name, const std::string& words, const Figures& f) {
        std::printf("%-6s %s: %zu ids, engine %.2f ms, table %.2f ms, total %.2f ms\n", name, words.c_str(),
                    f.ids, f.engine, f.table, f.engine + f.table);
    };
    const std::string a = common[1].THEWORD.str(), b = common[2].THEWORD.str();
    std::printf("over %u messages (%s in %d, %s in %d):\n", messages, a.c_str(), common[1].WORDCOUNT,
                b.c_str(), common[2].WORDCOUNT);
    show("AND", a + " " + b, andQ);
    show("OR", a + " " + b, orQ);
    show("NOT", a + " NOT " + b, notQ);
    show("prefix", stem + "* (" + std::to_string(prefixRows.size()) + " words)", prefixQ);
    show("phrase", "\"" + phraseA.THEWORD.str() + " " + phraseB.THEWORD.str() + "\"", phraseQ);
    OP_CLOSE(0, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);

    // The peers: the same five queries, the newest 30 each. Their words as the texts have them.
    const auto lower = [](std::string w) {
        for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return w;
    };
    const std::string la = lower(a), lb = lower(b), ls = lower(stem), pa = lower(phraseA.THEWORD.str()),
                      pb = lower(phraseB.THEWORD.str());
    struct Peer {
        const char *name, *key;
        std::string fts5, notmuch;
        double fts5Ms = 0, notmuchMs = 0;
        std::size_t fts5Ids = 0, notmuchIds = 0;
    };
    Peer peers[] = {{"AND", "and", "\"" + la + "\" \"" + lb + "\"", la + " and " + lb},
                    {"OR", "or", "\"" + la + "\" OR \"" + lb + "\"", la + " or " + lb},
                    {"NOT", "not", "\"" + la + "\" NOT \"" + lb + "\"", la + " and not " + lb},
                    {"prefix", "prefix", ls + "*", ls + "*"},
                    {"phrase", "phrase", "\"" + pa + " " + pb + "\"", "\"" + pa + " " + pb + "\""}};
    std::printf("peers, the newest 30 (all matches in brackets):\n");
    for (Peer& p : peers) {
        p.fts5Ids = match(fts, p.fts5, 0).size();
        p.fts5Ms = medianMs([&] {
            if (match(fts, p.fts5, 30).empty()) std::exit(1);
        });
        std::printf("%-6s FTS5 %s: %.2f ms (%zu)", p.name, p.fts5.c_str(), p.fts5Ms, p.fts5Ids);
        if (notmuchBuilt) {
            const Command count = run({"notmuch", "--config=" + notmuchConfig, "count", p.notmuch},
                                      notmuchHome.string(), notmuchLog);
            p.notmuchIds = count.ran ? std::stoul("0" + count.out) : 0;
            std::vector<double> ms;
            for (int i = 0; i <= kProcessRuns; ++i) {
                const Command c =
                    run({"notmuch", "--config=" + notmuchConfig, "search", "--limit=30", p.notmuch},
                        notmuchHome.string(), notmuchLog);
                if (!c.ran || c.out.empty()) {
                    std::fprintf(stderr, "notmuch search %s failed (see %s)\n", p.notmuch.c_str(),
                                 notmuchLog.c_str());
                    return 1;
                }
                if (i > 0) ms.push_back(c.ms);  // the first warms the page cache
            }
            std::sort(ms.begin(), ms.end());
            p.notmuchMs = ms[ms.size() / 2];
            std::printf(", notmuch %s: %.1f ms (%zu)", p.notmuch.c_str(), p.notmuchMs, p.notmuchIds);
        }
        std::printf("\n");
    }
    sqlite3_close(fts);
    const double ourAnd = andQ.engine + andQ.table;
    std::printf("AND ours / peer: FTS5 %.2f", ourAnd / peers[0].fts5Ms);
    if (notmuchBuilt) std::printf(", notmuch %.3f", ourAnd / peers[0].notmuchMs);
    std::printf("\n");

    std::printf(
        "RESULT soundex_ms=%.1f approx1_ms=%.1f approx2_ms=%.1f prefix_scan_ms=%.1f and_ms=%.2f "
        "and_engine_ms=%.2f "
        "and_table_ms=%.2f or_engine_ms=%.2f or_table_ms=%.2f not_engine_ms=%.2f not_table_ms=%.2f "
        "prefix_engine_ms=%.2f prefix_table_ms=%.2f phrase_engine_ms=%.2f phrase_table_ms=%.2f words=%u "
        "messages=%u",
        soundex, approx1, approx2, prefix, ourAnd, andQ.engine, andQ.table, orQ.engine, orQ.table,
        notQ.engine, notQ.table, prefixQ.engine, prefixQ.table, phraseQ.engine, phraseQ.table, written,
        messages);
    for (const Peer& p : peers) std::printf(" fts5_%s_ms=%.2f", p.key, p.fts5Ms);
    if (notmuchBuilt)
        for (const Peer& p : peers) std::printf(" notmuch_%s_ms=%.1f", p.key, p.notmuchMs);
    std::printf(" and_vs_fts5=%.2f", ourAnd / peers[0].fts5Ms);
    if (notmuchBuilt) std::printf(" and_vs_notmuch=%.3f", ourAnd / peers[0].notmuchMs);
    std::printf("\n");
    return 0;
}
