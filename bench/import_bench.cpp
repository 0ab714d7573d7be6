// Imports mail end to end through the import engine. With DIR alone: 100,000 generated mails
// (tests/fixtures/mail_gen) written as an LF mbox and as a maildir of the same bytes; the mbox
// imported into a new mail database in a child process; notmuch, mu and mairix indexing the
// maildir, each in a fresh directory and a child process, after a read of every file (a warm page
// cache); peak RSS of each child from wait4; then the parsing kit alone over the same mails in
// memory. With DIR FILE [TYPE]: that file alone imported as the type the Import Wizard lists
// ("Unix Mail" when left out), ending with its counts.
//
// IMPORT_BENCH_MESSAGES makes a shorter generated run.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/import/kit/kit.h"
#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "tests/fixtures/mail_gen.h"

namespace fs = std::filesystem;

namespace {

// The record id of the one database, apart from its directory number 3: records carry 13 while its
// files lie in F3.
constexpr std::uint32_t kHome = 13;
constexpr const char* kOwner = "me@home.example";

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Ends the process with status 2 without unwinding, so an open run or table is not closed on the
// way out. As it does not return, importFile can use `row` after its null check.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "import_bench: %s\n", what.c_str());
    std::exit(2);
}

// Reads the runtime's current error, so it has to be called before another runtime call replaces
// the one to be reported.
void failRuntime(const char* what) {
    fail(std::string(what) + " failed: " + std::to_string(rt::errorCode()) + " " + rt::errorText());
}

// --- one file through the engine

// The program, data and index directories below `dir` with the mail database "Home" (its owner
// me@home.example) listed and empty.
void setUpPrograms(const std::string& dir) {
    // The subdirectory has to agree with FOR.DIRNUMBER below: recordsInDatabases builds "/F" and
    // the number, and passes over a database whose directory is missing.
    if (!bench::UseProgramDirectory(dir, "data/F3")) failRuntime("Konfig");
    OP_CLOSE(1, TABLE::Forums);
    // Starts from a blank record so that no field of an earlier one is stored along with the new
    // one.
    FOR = ForumsBuffer{};
    FOR.ID = kHome;
    FOR.DESCRIPTION = "Home";
    FOR.DIRNUMBER = 3;
    FOR.TYPE = 2;
    FOR.MAILADDRESS = kOwner;
    Forums.add();
    // add() is checked through the runtime's error code, which is why nothing may come between the
    // two lines.
    if (rt::errorCode() != 0) failRuntime("Forums");
    OP_CLOSE(0, TABLE::Forums);
}

// The records of `table` summed over every database of the list that keeps it (a mail database
// keeps no threads).
long recordsInDatabases(int table) {
    // A copy of what is needed from each list record, so that the list is closed again before the
    // per-database tables are opened and counted.
    struct Db {
        std::uint32_t id, dir;
        std::uint8_t type;
    };
    std::vector<Db> all;
    OP_CLOSE(1, TABLE::Forums);
    Forums.set();
    // The walk ends when next() sets an error, which at the end of the list is the normal way out;
    // the error is cleared below so that it is not taken for a failure.
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) all.push_back({FOR.ID, FOR.DIRNUMBER, FOR.TYPE});
    OP_CLOSE(0, TABLE::Forums);
    rt::clearError();
    long n = 0;
    for (const Db& d : all) {
        if (!fs::is_directory(Mem.FileDir.str() + "/F" + std::to_string(d.dir))) continue;
        if (table == TABLE::Threads && d.type == 2) continue;
        // The three fields name the current database and must be set before OP_CLOSE opens its
        // table. For directory 3, Dirnamn becomes "F3".
        Mem.Dirnamn = "F" + std::to_string(d.dir);
        Mem.ForumNumber = d.id;
        Mem.ForumType = d.type;
        if (!OP_CLOSE(1, table)) continue;
        // Any table other than Person is counted as Threads; the two calls in importFile pass just
        // these two.
        n += table == TABLE::Person ? Person.records() : Threads.records();
        OP_CLOSE(0, table);
    }
    rt::clearError();
    return n;
}

// Overrides nothing, so the engine runs with the default answers of ImportView and no window.
class NoView : public qy::import::ImportView {};

// Checks the type and the path first, so that a wrong argument ends the run before any database is
// made. Then it fills the request globals the engine reads, steps the run to its end and prints
// the RESULT line that fullRun parses from the child's output.
int importFile(const std::string& dir, const std::string& file, const std::string& type) {
    const qy::import::FileType* row = qy::import::FindFileType(type);
    if (row == nullptr) {
        std::string known;
        for (const qy::import::FileType& t : qy::import::FileTypes())
            if (qy::import::ReaderLanded(t.name))
                known += (known.empty() ? "\"" : ", \"") + std::string(t.name) + "\"";
        fail("no file type is named \"" + type + "\"; the types with a reader: " + known);
    }
    // A type can be in the list and still have no reader, so finding its row above is not enough.
    if (!qy::import::ReaderLanded(type)) fail("the file type \"" + type + "\" has no reader yet");
    std::error_code ec;
    const fs::path path = fs::absolute(file, ec);
    if (ec || !fs::is_regular_file(path, ec)) fail("not a file: " + file);
    const std::string folder = path.parent_path().string(), name = path.filename().string();
    if (name.find(';') != std::string::npos) fail("a file name with \";\" cannot be imported: " + name);
    // ImpPath has not been filled yet: its size() serves here as the capacity of the fixed-length
    // string, not as the length of a stored path.
    if (folder.size() > ImpPath.size()) fail("the folder's path is longer than 254 characters: " + folder);

    setUpPrograms(dir);
    ImpFileType = type;
    ImpSelMethod = 2;
    ImpPath = folder;
    ImpFileNames = name;
    ImpMailMsg = ImpForumMsg = ImpNewsMsg = 1;
    ImpTargetName = "Home";
    ImpTargetKind = 2;
    std::uint8_t unused = 0;
    rt::Str<1> a, b;
    // The last three arguments are there because the call needs them; their contents are not read
    // afterwards.
    OwnAddress(2, kHome, unused, a, b);

    NoView view;
    qy::import::ImportRun run(view);
    // Taken before start(), so the set-up of the run counts in the conversion time and in the
    // rate.
    const auto t0 = std::chrono::steady_clock::now();
    run.start();
    std::uint32_t readerSkipped = 0;
    double convertSeconds = 0;
    bool converted = false;
    qy::import::StepResult r;
    while ((r = run.step()) == qy::import::StepResult::More) {
        // The first arrival at this state marks the end of conversion. The flag keeps later
        // arrivals from moving the mark, and the skipped count is saved now so that it holds the
        // reader's skips without what storing may add.
        if (!converted && run.state == qy::import::state::kNextDatabase) {
            converted = true;
            convertSeconds = seconds(t0);
            readerSkipped = ImportCounters.skipped;
        }
    }
    const double took = seconds(t0);
    // A run that ended without reaching the storing state has no saved count, so the final one is
    // used.
    if (!converted) readerSkipped = ImportCounters.skipped;
    // Copied before close() so that the figures do not depend on what closing does to the
    // counters.
    const ImportCountersGroup counts = ImportCounters;
    run.close();
    if (r != qy::import::StepResult::Finished) fail("the import was aborted: " + rt::errorText());
    // What was converted but not stored: 1,000 converted and 990 imported make 10 duplicates.
    const std::uint32_t duplicates = counts.converted - counts.imported;
    const long persons = recordsInDatabases(TABLE::Person);
    const long threads = recordsInDatabases(TABLE::Threads);
    // The rate covers all messages read, stored or not: 1,000 converted and 20 skipped in 2 s give
    // 510 msg/s.
    const double read = counts.converted + readerSkipped;
    std::printf("conversion %.2f s, storing and counts %.2f s\n", convertSeconds, took - convertSeconds);
    // fullRun looks for "RESULT " and then for a space, a name and "=", so the names stored and
    // msg_per_s and the spaces before them must stay as they are.
    std::printf("RESULT stored=%u duplicates=%u skipped=%u persons=%ld threads=%ld msg_per_s=%.0f\n",
                counts.imported, duplicates, readerSkipped, persons, threads, took > 0 ? read / took : 0.0);
    return 0;
}

// --- children

struct ChildRun {
    // True when the program exited by itself with code 0; a failed pipe, fork or exec, a signal or
    // another exit code leaves it false.
    bool ran = false;
    int status = 0;
    double seconds = 0;
    long rssKiB = 0;
    std::string out;  // stdout, when captured
};

// Runs argv in a child process (stdout captured or sent to `log`, stderr to `log`). The child is
// this program afresh (--measure), which runs argv in a grandchild and reports its wait4 figures:
// a child forked from this process would count the mails it holds in its peak RSS.
ChildRun runChild(const std::vector<std::string>& argv, const std::string& log, bool capture,
                  const std::string& home = {}) {
    ChildRun c;
    const std::string figures = log + ".wait4";
    // Figures of an earlier run in the same directory would otherwise be read as this one's if the
    // launcher failed before writing its own.
    fs::remove(figures);
    int pipeFds[2] = {-1, -1};
    if (capture && pipe(pipeFds) != 0) return c;
    const pid_t pid = fork();
    if (pid < 0) return c;
    if (pid == 0) {
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (logFd >= 0) {
            dup2(logFd, 2);
            if (!capture) dup2(logFd, 1);
        }
        if (capture) {
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
        }
        if (!home.empty()) setenv("HOME", home.c_str(), 1);
        // After the fork /proc/self/exe still names this program, so execv starts a fresh copy of
        // it. The order, file first and then the command, is the one main passes on to measure().
        std::vector<std::string> all{"/proc/self/exe", "--measure", figures};
        all.insert(all.end(), argv.begin(), argv.end());
        std::vector<char*> args;
        // The pointers refer to the strings in `all`, which must not change from here until execv;
        // the array has to end with a null pointer.
        for (const std::string& a : all) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached when execv fails. _exit leaves the stdio buffers copied from the parent
        // unwritten, so its pending output does not appear twice.
        _exit(127);
    }
    if (capture) {
        // As long as the parent holds the write end, read() below would not see the end of the
        // output and the loop would hang. The pipe is drained before waitpid because a child that
        // fills it blocks until someone reads.
        close(pipeFds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) c.out.append(buf, static_cast<std::size_t>(n));
        close(pipeFds[0]);
    }
    int launcher = 0;
    if (waitpid(pid, &launcher, 0) != pid) return c;
    std::ifstream in(figures);
    // The three values come in the order measure() writes them. A missing or short file makes the
    // read fail, and `ran` stays false.
    if (!(in >> c.status >> c.seconds >> c.rssKiB)) return c;
    c.ran = WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
    return c;
}

// --measure FILE PROGRAM ARGS...: runs the program and writes its wait status, seconds and peak
// RSS (KiB) into FILE.
int measure(const char* file, char** argv) {
    // The clock starts before the fork, so the program's start-up is part of its time.
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        // Searches PATH, so the indexers can be given by bare name, while a path with a slash is
        // run as it stands.
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Unlike getrusage for all children, wait4 gives the figures of this one process, including
    // descendants it has waited for; on Linux ru_maxrss is in KiB.
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    const double took = seconds(t0);
    std::ofstream(file) << status << ' ' << took << ' ' << usage.ru_maxrss << '\n';
    // Zero even when the program failed: its own result travels in the wait status written to the
    // file.
    return 0;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // Without a further colon the count is npos and substr takes the whole rest, so the last
        // directory is tried too.
        const std::string d(rest.substr(0, colon));
        if (access((d + "/" + program).c_str(), X_OK) == 0) return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

// Every file read once, so that each indexer starts with the same warm page cache.
void warm(const fs::path& root) {
    std::vector<char> buf(1 << 20);
    auto readAll = [&](const fs::path& p) {
        const int fd = open(p.c_str(), O_RDONLY);
        // A file that cannot be opened is passed over; warming has no result to report.
        if (fd < 0) return;
        while (read(fd, buf.data(), buf.size()) > 0) {
        }
        close(fd);
    };
    if (fs::is_regular_file(root)) return readAll(root);
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) readAll(e.path());
}

// The leading space makes the name match from its start. In "RESULT stored=98 ..." the match is at
// 6, and 6 + 6 + 2 = 14 is where the digits begin; strtod stops at the next space.
std::optional<double> field(const std::string& result, const std::string& name) {
    const std::size_t at = result.find(" " + name + "=");
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(result.c_str() + at + name.size() + 2, nullptr);
}

// --- the kit alone

struct KitFigures {
    double seconds = 0;
    std::size_t bytes = 0, textBytes = 0;
};

// Handed to ParseMailHeaders as its callback; the middle argument belongs to that signature and is
// not needed here.
std::string boundaryOf(std::size_t start, std::string_view, std::string_view raw) {
    std::string boundary;
    GetMimeBoundary(start, raw, boundary);
    return boundary;
}

// What a mailbox reader asks of the kit for one message: lines into queue entries, the header
// block, sender, receiver, date and subject, the MIME walk and the kept text decoded.
std::size_t kitPass(std::string_view mail, std::vector<qy::kit::MimeLine>& lines,
                    std::vector<std::string_view>& views) {
    // The caller owns both vectors and passes them for every mail, so their memory is reused and
    // not allocated anew.
    lines.clear();
    for (std::size_t pos = 0; pos < mail.size();) {
        std::size_t end = mail.find('\n', pos);
        // A last line without a line feed ends at the end of the mail; pos then passes the size
        // and the loop stops.
        if (end == std::string_view::npos) end = mail.size();
        const qy::kit::LinePieces pieces = qy::kit::SplitLine(mail.substr(pos, end - pos));
        // One line of the mail can give several entries, each with its own split flag.
        for (std::size_t i = 0; i < pieces.count; ++i)
            lines.push_back({std::string(pieces.text[i]), pieces.split[i]});
        pos = end + 1;
    }
    views.clear();
    // The views point into the strings of `lines`, so they are made after it is complete: growing
    // the vector would move short strings and leave the views dangling.
    for (const qy::kit::MimeLine& l : lines) views.push_back(l.text);
    const qy::kit::MailHeaderFields f =
        ParseMailHeaders(std::span<const std::string_view>(views), 1, boundaryOf);
    if (!f.ok) return 0;
    // nextLine counts from 1, with 0 for none, while `lines` counts from 0: 12 becomes index 11.
    const std::size_t next = f.nextLine == 0 ? 0 : f.nextLine - 1;
    const qy::kit::DateTime when = ParseMailDate(f.date, false);
    std::string subject = f.subject;
    DecodeEncodedWord(100, subject);
    subject = NormalizeSubject(subject);
    qy::kit::AddressParts from = SplitAddress(f.from), to = SplitAddress(f.to);
    DecodeEncodedWord(60, from.name);
    DecodeEncodedWord(60, to.name);
    qy::kit::MimeBody body;
    if (!f.boundary.empty()) {
        body = MarkMimeParts(lines, next, f.boundary);
    } else {
        // Without a boundary the whole body is one part. Its encoding is searched for in the
        // header lines, the last one that names an encoding wins, and decoding starts at the first
        // body line.
        body.kind = f.contentKind;
        for (std::size_t i = 0; i < next; ++i)
            if (const auto e = qy::kit::ParseTransferEncoding(lines[i].text);
                e != qy::kit::TransferEncoding::None)
                body.encoding = e;
        body.encodedFrom = next;
    }
    const std::string text = BuildMessageText(body.kind, lines, next, lines.size(), body);
    // More than the text's length: a text of 2,000, a subject of 20, addresses of 15 and 17 and a
    // valid date give 2,053.
    return text.size() + subject.size() + from.address.size() + to.address.size() +
           static_cast<std::size_t>(when.date != 0);
}

KitFigures kitAlone(const std::vector<std::string>& mails) {
    KitFigures k;
    std::vector<qy::kit::MimeLine> lines;
    std::vector<std::string_view> views;
    // Summed before the clock starts, so that it does not count as parsing time.
    for (const std::string& m : mails) k.bytes += m.size();
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& m : mails) k.textBytes += kitPass(m, lines, views);
    k.seconds = seconds(t0);
    return k;
}

// --- the generated run

struct Peer {
    // `ran` stays false both for a program that is not installed and for one that failed; the
    // closing RESULT line prints "skipped" for either.
    const char* name;
    const char* program;
    const char* package;
    bool ran = false;
    double seconds = 0;
    long rssKiB = 0;
    std::string note;
};

// Generates the mails, then runs our import and each peer one after another in child processes,
// and last the kit in this process. `self` is the program path for the import child. A failed
// import ends the run with 1, a failed peer does not.
int fullRun(const std::string& dir, const char* self) {
    std::uint32_t count = 100'000;
    if (const char* n = std::getenv("IMPORT_BENCH_MESSAGES"))
        count = static_cast<std::uint32_t>(std::stoul(n));
    const fs::path mbox = fs::path(dir) / "mail" / "generated.mbox";
    const fs::path maildir = fs::path(dir) / "mail" / "maildir";
    // A maildir needs all three directories. Creating them also makes dir/mail, where the mbox is
    // opened below.
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir / sub);

    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> mails;
    mails.reserve(count);
    {
        fixtures::MailGenerator gen(16);
        // Lives in an inner block so that it is closed, and its last bytes written, before
        // file_size reads the mbox.
        std::ofstream out(mbox, std::ios::binary);
        for (std::uint32_t i = 0; i < count; ++i) {
            fixtures::GeneratedMail m = gen.next();
            out << fixtures::MboxEntry(m);
            char name[64];
            // The counter appears twice and keeps the names distinct; ":2,S" is the maildir mark
            // for a seen mail. For i = 5 the name is "1420070405.M5P1.bench:2,S".
            std::snprintf(name, sizeof name, "%u.M%uP1.bench:2,S", 1420070400u + i, i);
            std::ofstream(maildir / "cur" / name, std::ios::binary) << m.bytes;
            // Moved last, because the mbox entry and the maildir file above still need the bytes.
            mails.push_back(std::move(m.bytes));
        }
        if (!out) fail("writing " + mbox.string());
    }
    const double genSeconds = seconds(t0);
    const double mboxMiB = static_cast<double>(fs::file_size(mbox)) / (1 << 20);
    std::printf("generated %u mails in %.1f s: mbox %.0f MiB, maildir of the same bytes\n", count, genSeconds,
                mboxMiB);
    std::fflush(stdout);

    // Ours, in a child: the single-file mode of this program.
    warm(mbox);
    const std::string ourDir = (fs::path(dir) / "quillery").string();
    fs::create_directories(ourDir);
    // These four strings give the child argc 4, which main sends to importFile. Stdout is captured
    // for its RESULT line, stderr goes to the log.
    const ChildRun ours = runChild({self, ourDir, mbox.string(), "Unix Mail"}, ourDir + "/import.log", true);
    const std::size_t at = ours.out.find("RESULT ");
    const std::string ourResult = at == std::string::npos ? std::string() : ours.out.substr(at);
    if (!ours.ran || ourResult.empty()) {
        std::fprintf(stderr, "the import failed (status %d):\n%s", ours.status, ours.out.c_str());
        std::ifstream log(ourDir + "/import.log");
        std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(log), {}).c_str());
        return 1;
    }
    const double stored = field(ourResult, "stored").value_or(0);
    // Uses the wall time of the whole child process, as for the peers, so it includes start-up and
    // table set-up; the engine's own msg_per_s leaves these out.
    const double ourMsgS = count / ours.seconds;
    std::printf("quillery   %7.1f s  %7.0f msg/s (engine alone %.0f)  peak RSS %5ld MiB  %s", ours.seconds,
                ourMsgS, field(ourResult, "msg_per_s").value_or(0), ours.rssKiB / 1024, ourResult.c_str());
    if (stored != count) std::printf("           stored %.0f of %u mails\n", stored, count);
    std::fflush(stdout);

    // The peers, each in a fresh directory.
    Peer peers[] = {{"notmuch", "notmuch", "notmuch", false, 0, 0, {}},
                    {"mu", "mu", "maildir-utils", false, 0, 0, {}},
                    {"mairix", "mairix", "mairix", false, 0, 0, {}}};
    for (Peer& p : peers) {
        if (!onPath(p.program)) {
            p.note = std::string("not installed (scripts/setup.sh bench installs ") + p.package + ")";
            std::printf("%-10s skipped: %s\n", p.name, p.note.c_str());
            continue;
        }
        const fs::path home = fs::path(dir) / p.name;
        fs::create_directories(home);
        const std::string log = (home / "run.log").string();
        std::vector<ChildRun> steps;
        // Repeated for each peer, since the one before may have pushed mail files out of the page
        // cache.
        warm(maildir);
        if (std::string_view(p.name) == "notmuch") {
            const fs::path config = home / "config";
            std::ofstream(config) << "[database]\npath=" << (home / "db").string()
                                  << "\nmail_root=" << maildir.string()
                                  << "\n[user]\nname=Me at home\nprimary_email=" << kOwner
                                  << "\n[new]\ntags=unread;inbox;\n[search]\nexclude_tags=\n"
                                     "[maildir]\nsynchronize_flags=true\n";
            fs::create_directories(home / "db");
            steps.push_back(
                runChild({"notmuch", "--config=" + config.string(), "new"}, log, false, home.string()));
        } else if (std::string_view(p.name) == "mu") {
            const std::string muhome = "--muhome=" + (home / "mu").string();
            steps.push_back(runChild({"mu", "init", muhome, "--maildir=" + maildir.string(),
                                      std::string("--my-address=") + kOwner},
                                     log, false, home.string()));
            // Indexing needs the database that init makes. If init failed, its single step makes
            // the peer count as failed. The index step has its own log because runChild empties
            // the log it is given.
            if (steps.back().ran)
                steps.push_back(
                    runChild({"mu", "index", muhome}, (home / "index.log").string(), false, home.string()));
        } else {
            const fs::path rc = home / "mairixrc";
            std::ofstream(rc) << "base=" << maildir.parent_path().string()
                              << "\nmaildir=" << maildir.filename().string()
                              << "\nmfolder=" << (home / "found").string()
                              << "\ndatabase=" << (home / "mairix.db").string() << "\n";
            steps.push_back(runChild({"mairix", "-f", rc.string()}, log, false, home.string()));
        }
        p.ran = true;
        for (const ChildRun& s : steps) {
            // One failed step fails the peer. Times add up while the peak is the larger one: steps
            // of 0.5 s and 20 s make 20.5 s.
            p.ran = p.ran && s.ran;
            p.seconds += s.seconds;
            p.rssKiB = std::max(p.rssKiB, s.rssKiB);
        }
        if (!p.ran) {
            p.note = "failed (see " + log + ")";
            std::printf("%-10s %s\n", p.name, p.note.c_str());
            continue;
        }
        // The ratio is their time over ours, so above 1 means the import here was faster: 30 s
        // against 10 s prints 3.00.
        std::printf("%-10s %7.1f s  %7.0f msg/s  peak RSS %5ld MiB  speed ratio ours/theirs %.2f\n", p.name,
                    p.seconds, count / p.seconds, p.rssKiB / 1024, p.seconds / ours.seconds);
        std::fflush(stdout);
    }

    const KitFigures kit = kitAlone(mails);
    // Decimal megabytes, whereas the mbox size is given in MiB of 1,048,576 bytes.
    const double kitMBs = static_cast<double>(kit.bytes) / 1e6 / kit.seconds;
    std::printf("kit alone  %7.2f s over %.0f MB in memory: %.0f MB/s (%.0f msg/s)\n", kit.seconds,
                kit.bytes / 1e6, kitMBs, count / kit.seconds);

    // The line is put together from several printf calls, and the last one ends it; nothing else
    // may print to stdout in between.
    std::printf("RESULT import_bench msg_s=%.0f peak_rss_mib=%ld", ourMsgS, ours.rssKiB / 1024);
    for (const Peer& p : peers) {
        if (p.ran)
            std::printf(" %s_msg_s=%.0f %s_peak_rss_mib=%ld ratio_%s=%.2f", p.name, count / p.seconds, p.name,
                        p.rssKiB / 1024, p.name, p.seconds / ours.seconds);
        else
            std::printf(" %s=skipped", p.name);
    }
    std::printf(
        " kit_mb_s=%.0f messages=%u mbox_mib=%.0f goal_msg_s=20000 goal_rss_mib=300 goal_kit_mb_s=200\n",
        kitMBs, count, mboxMiB);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the argument counts are looked at, since "--measure FILE PROGRAM" also has
    // argc 4 and would be taken for an import. argv ends with a null pointer, so argv + 3 can go
    // to execvp unchanged.
    if (argc > 3 && std::string_view(argv[1]) == "--measure") return measure(argv[2], argv + 3);
    if (argc == 3 || argc == 4) {
        // Held for the whole import, which works on the runtime's tables; the other two modes open
        // none in this process.
        rt::RuntimeLockGuard lock;
        return importFile(argv[1], argv[2], argc == 4 ? argv[3] : "Unix Mail");
    }
    if (argc > 4) fail("usage: import_bench DIR [FILE [TYPE]]");
    // The path is resolved in the process that executes it. That is the --measure copy, itself
    // this program, so the import child is this program again.
    return fullRun(argc > 1 ? argv[1] : "/tmp", "/proc/self/exe");
}
