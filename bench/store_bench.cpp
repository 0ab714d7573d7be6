// Stores staged messages through the import's storing states: 100,000 generated mails (40%
// replies, 3,000 persons, 2 KiB median text) into a new mail database, the same mails again (all
// duplicates), and 100,000 forum messages, at the import's commit rhythm. The same writes go
// through raw SQLite as the reference: prepared statements, 400 changes per transaction, WAL, one
// file per database, and the keys the run never reads built after it.
//
// Staging (NewHR appends and its key) is timed apart; each phase's msg/s counts the staged
// messages handled, from the first database step to the SaveFile step.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"

namespace {

// Must be final before makeMails and makeForum run: it sizes both vectors, and it is also the
// offset that keeps forum texts apart from mail texts.
std::uint32_t messageCount = 100'000;  // a second argument makes a short run
constexpr std::uint32_t kPersons = 3'000;
// Record ids that setUp writes: kHome and kGarden for the two forums, kOwner for the person behind
// the home address. The reference also writes kGarden into its savefile rows.
constexpr std::uint32_t kHome = 13, kGarden = 11, kOwner = 700;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// VmHWM is the high-water mark of the whole process and does not fall when memory is freed, so a
// later phase's figure includes the earlier ones. substr(6) drops the label, and stol skips the
// blanks and stops before the unit. Without such a line the result is 0.
long peakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// A xorshift generator with a fixed seed, so each run makes the same messages. The state must
// never be zero, because zero would only ever produce zero.
struct Rng {
    std::uint64_t s = 88172645463325252ull;
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 11);
    }
    // n must not be zero, since it is the divisor.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

struct PersonGen {
    std::string name, address, cisId;
};

struct Msg {
    std::uint8_t type = 1;  // mail: 1 received, 2 sent
    std::uint32_t number = 0, ref = 0;
    std::uint32_t from = 0, to = 0;  // person index; kPersons = "All" / the owner
    std::uint8_t section = 0;
    bool reply = false;
    std::string subject;
    std::int32_t date = 0, time = 0;
};

// The text of message `i`, made again wherever it is needed so that the texts never sit in memory.
std::string textOf(std::uint32_t i, bool reply) {
    Rng rng;
    // Gives each message its own start state, so a text depends on nothing but its index and can
    // be made again in any order. The + 1 keeps message 0 from using the bare seed.
    rng.s ^= (std::uint64_t{i} + 1) * 0x9E3779B97F4A7C15ull;
    static const char* words[] = {"garden",  "rose",  "winter",  "the",  "and",      "import",
                                  "message", "reply", "about",   "sent", "tomorrow", "letter",
                                  "weather", "plans", "meeting", "of"};
    // 256 to 3,840 bytes: a median of 2 KiB.
    const std::size_t length = 256 + rng.below(3585);
    // The index stands in the first line, so two different messages already differ near the start
    // and a comparison of their texts ends early.
    std::string t = (reply ? "> quoted line of message " : "Message ") + std::to_string(i) + "\r\n";
    while (t.size() < length) {
        t += words[rng.below(16)];
        t += rng.below(12) == 0 ? "\r\n" : " ";
    }
    // The loop stops once the length is reached or passed, so this only ever cuts the end of the
    // last word or line break.
    t.resize(length);
    return t;
}

std::vector<PersonGen> makePersons() {
    std::vector<PersonGen> persons;
    for (std::uint32_t i = 0; i < kPersons; ++i) {
        std::string last;
        // Writes three base-26 digits, lowest first. 7919 shares no factor with 17576 (26 cubed),
        // so different persons get different surnames. Person 1: 7919 gives 15, 18 and 11, hence
        // "psl" and the name "Fred1 Smpslson".
        for (std::uint32_t n = i * 7919 % 17576, k = 0; k < 3; ++k, n /= 26)
            last += static_cast<char>('a' + n % 26);
        persons.push_back({"Fred" + std::to_string(i % 97) + " Sm" + last + "son",
                           "user" + std::to_string(i) + "@example" + std::to_string(i % 50) + ".com",
                           "7000," + std::to_string(1000 + i)});
    }
    return persons;
}

std::vector<Msg> makeMails() {
    Rng rng;
    std::vector<Msg> mails(messageCount);
    for (std::uint32_t i = 0; i < messageCount; ++i) {
        Msg& m = mails[i];
        // Seven in ten are received. The partner goes on one side and kPersons, standing for the
        // owner, on the other.
        m.type = rng.below(10) < 7 ? 1 : 2;
        const std::uint32_t partner = rng.below(kPersons);
        m.from = m.type == 1 ? partner : kPersons;
        m.to = m.type == 1 ? kPersons : partner;
        // The test for i > 0 must come first: message 0 has no earlier mail to answer, and
        // below(0) would divide by zero.
        const bool reply = i > 0 && rng.below(10) < 4;
        // A reply quotes the subject of a mail already made, so chains such as "Re: Re: Topic 5"
        // occur. Cutting at 40 before adding four characters keeps a reply's subject within 44,
        // under the 50 at which the reference cuts.
        m.subject = reply ? "Re: " + mails[rng.below(i)].subject.substr(0, 40) : "Topic " + std::to_string(i);
        m.date = 80000 + static_cast<std::int32_t>(i / 100);
        // A random minute of the day plus a random part of that minute, in hundredths of a second
        // counted from 1. The result lies between 1 and 1439 * 6000 + 1 + 5999 = 8,640,000.
        m.time = static_cast<std::int32_t>(rng.below(1440)) * 6000 + 1 +
                 static_cast<std::int32_t>(rng.below(6000));
        m.reply = reply;
    }
    return mails;
}

std::vector<Msg> makeForum() {
    Rng rng;
    // A different seed from the mails, so the two sets do not follow the same sequence of draws.
    rng.s = 0x9E3779B97F4A7C15ull;
    std::vector<Msg> msgs(messageCount);
    for (std::uint32_t i = 0; i < messageCount; ++i) {
        Msg& m = msgs[i];
        m.number = i + 1;
        const bool reply = i > 0 && rng.below(10) < 4;
        if (reply) {
            // The vector has its full size from the start, so this reference stays valid, and only
            // messages before i are chosen. A parent therefore always has a lower number and is
            // staged and stored before its replies.
            const Msg& parent = msgs[rng.below(i)];
            m.ref = parent.number;
            m.section = parent.section;
            // Unlike the mails, a reply to a reply keeps the single "Re: ", so all replies below
            // one topic share one heading.
            m.subject = parent.subject.rfind("Re: ", 0) == 0 ? parent.subject : "Re: " + parent.subject;
            m.to = parent.from;
        } else {
            m.section = static_cast<std::uint8_t>(1 + rng.below(20));
            // Headings whose first ten characters vary as real ones do, so that a thread lookup
            // reads a few candidates, not thousands.
            static const char* topics[] = {"roses", "tulips", "winter", "compost", "seeds", "pruning",
                                           "ponds", "lawns",  "frost",  "soil",    "herbs", "pests",
                                           "trees", "tools",  "bulbs",  "fruit"};
            // The running number makes each new topic's heading distinct, while the two words
            // spread the first ten characters: "roses tulips 12" has the key "roses tuli".
            m.subject =
                std::string(topics[rng.below(16)]) + " " + topics[rng.below(16)] + " " + std::to_string(i);
            m.to = kPersons;
        }
        m.from = rng.below(kPersons);
        m.date = 80000 + static_cast<std::int32_t>(i / 100);
        m.reply = reply;
    }
    return msgs;
}

// --- through the import's storing states

void fail(const char* what) {
    // Does not return, so callers go on as if the step had succeeded.
    std::fprintf(stderr, "%s failed: %d %s\n", what, rt::errorCode(), rt::errorText().c_str());
    std::exit(1);
}

// Figures of one import run. The rates use storeSeconds alone, and rssKiB is the process peak
// reached by the end of the phase.
struct Phase {
    double stageSeconds = 0;
    double storeSeconds = 0;
    std::uint32_t imported = 0, skipped = 0;
    long rssKiB = 0;
};

// Overrides nothing, so the run uses the view's default behaviour and no display work is added
// here.
class NoView : public qy::import::ImportView {};

// Runs one whole import. For each message, stage fills the shared NHR buffer and NewHR.append()
// writes it as a record; then the import's state machine is stepped over the staged records. The
// stage function must set the buffer afresh each time, as nothing is cleared here.
template <class Stage>
Phase runImport(const std::vector<Msg>& msgs, const std::vector<PersonGen>& persons, Stage stage) {
    NoView view;
    qy::import::ImportRun run(view);
    // Falls back to 30 when the setting is zero or negative, so the slice is always positive.
    run.sliceSize = SpeedVal(3, 30) > 0 ? SpeedVal(3, 30) : 30;
    // The counters are global and are copied into the Phase at the end, so they start from zero
    // for each run.
    ImportCounters = ImportCountersGroup{};
    Phase phase;
    auto t0 = std::chrono::steady_clock::now();
    if (UpdateForumCount(24) != 1) fail("UpdateForumCount(24)");
    if (ImportLock(1, run.counter) != 1) fail("ImportLock(1)");
    std::uint32_t id = 0;
    std::uint8_t kind = 0, allowed = 0;
    // The FindOrAddForum calls keep a fixed order around the run: 2 before the first message, 5
    // for each message in the stage functions, 4 after the last one, and 0 once storing is over.
    FindOrAddForum(2, "", run.databases, id, kind, allowed);
    std::uint8_t unused = 0;
    rt::Str<1> a, b;
    OwnAddress(2, kHome, unused, a, b);
    for (std::uint32_t i = 0; i < msgs.size(); ++i) {
        stage(run, msgs[i], persons);
        NewHR.append();
        // Checked after each append, so that a failure ends the program instead of giving a rate
        // for fewer messages.
        if (rt::errorCode() != 0) fail("NewHR append");
    }
    if (ImportLock(2, run.counter) != 1) fail("ImportLock(2)");
    FindOrAddForum(4, "", run.databases, id, kind, allowed);
    phase.stageSeconds = seconds(t0);

    t0 = std::chrono::steady_clock::now();
    // Enters the state machine directly at its storing part, because the loop above has already
    // done the staging. The clock was restarted just before, so staging does not count.
    run.state = qy::import::state::kNextDatabase;
    qy::import::StepResult r;
    // Each call does one portion of the work and returns More until the run ends. What ends the
    // loop may also be a failure, hence the test for Finished and a result of 1 below.
    while ((r = run.step()) == qy::import::StepResult::More) {
    }
    phase.storeSeconds = seconds(t0);
    if (r != qy::import::StepResult::Finished || run.result != 1) fail("storing");
    phase.imported = ImportCounters.imported;
    phase.skipped = ImportCounters.skipped;
    phase.rssKiB = peakRssKiB();
    // Closing work comes after the counters and times are taken and is in neither timing.
    FindOrAddForum(0, "", run.databases, id, kind, allowed);
    OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
    return phase;
}

const Msg* first = nullptr;  // of the mails, whose index makes their text

void stageMail(qy::import::ImportRun& run, const Msg& m, const std::vector<PersonGen>& persons) {
    // The buffer is global, so it is emptied first; otherwise fields that this function does not
    // set would carry over from the message before.
    NHR = NewHRBuffer{};
    std::uint32_t id = 0;
    std::uint8_t kind = 2, allowed = 0;
    FindOrAddForum(5, "Home", run.databases, id, kind, allowed);
    NHR.INTERNAL = id;
    // A generated mail has no number of its own, so the run's counter supplies one, the same for
    // both fields, and moves on.
    NHR.MSGNUMBER = NHR.REFNUMBER = run.counter++;
    NHR.HEADING = m.subject;
    // Picks the side that is a real person. The other index is kPersons, one past the end of the
    // vector, and must not be used here. For a received mail the partner fills the S_ fields and
    // the home address the R_ fields; for a sent one it is the reverse.
    const PersonGen& partner = persons[m.type == 1 ? m.from : m.to];
    (m.type == 1 ? NHR.S_CISADRESS : NHR.R_CISADRESS) = partner.address;
    (m.type == 1 ? NHR.S_NAME : NHR.R_NAME) = partner.name;
    (m.type == 1 ? NHR.R_CISADRESS : NHR.S_CISADRESS) = "me@home.example";
    (m.type == 1 ? NHR.R_NAME : NHR.S_NAME) = "Home";
    NHR.MAILTYPE = m.type;
    NHR.RECIPTYPE = "TO";
    NHR.DATE = m.date;
    NHR.TIME = m.time;
    // The index comes from pointer distance, so m must be an element of the very vector that first
    // points into, not a copy. The second pass thus gets the same texts again, which makes its
    // mails duplicates.
    NHR.MSGTEXT = textOf(static_cast<std::uint32_t>(&m - first), m.reply);
}

void stageForum(qy::import::ImportRun& run, const Msg& m, const std::vector<PersonGen>& persons) {
    NHR = NewHRBuffer{};
    std::uint32_t id = 0;
    std::uint8_t kind = 1, allowed = 0;
    FindOrAddForum(5, "CIS:GARDEN", run.databases, id, kind, allowed);
    NHR.INTERNAL = id;
    NHR.MSGNUMBER = m.number;
    // 0 marks a message that answers nothing.
    NHR.REFNUMBER = m.ref;
    NHR.SECTIONNUMBER = m.section;
    NHR.SEC_DESCRIPTION = "Section " + std::to_string(m.section);
    NHR.HEADING = m.subject;
    NHR.S_CISADRESS = persons[m.from].cisId;
    NHR.S_NAME = persons[m.from].name;
    // The index kPersons has no entry in persons; it becomes an empty address with the name "All".
    NHR.R_CISADRESS = m.to < kPersons ? persons[m.to].cisId : "";
    NHR.R_NAME = m.to < kPersons ? persons[m.to].name : "All";
    NHR.DATE = m.date;
    // Numbers start at 1. With 100,000 messages, the first forum message takes text 100,000, just
    // after the last mail text, 99,999, so no text is used twice.
    NHR.MSGTEXT = textOf(m.number - 1 + messageCount, m.reply);
}

// Prepares the records the runs rely on and must come before the first runImport: a mail forum, a
// message forum and the owner. The descriptions and the mail address must match the literals in
// stageMail and stageForum.
void setUp(const std::string& dir) {
    if (!bench::UseProgramDirectory(dir)) fail("Konfig");
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = kHome;
    FOR.DESCRIPTION = "Home";
    FOR.DIRNUMBER = 3;
    FOR.TYPE = 2;
    FOR.MAILADDRESS = "me@home.example";
    FOR.PERSONID = kOwner;
    Forums.add();
    FOR = ForumsBuffer{};
    FOR.ID = kGarden;
    FOR.DESCRIPTION = "CIS:GARDEN";
    FOR.DIRNUMBER = 1;
    FOR.TYPE = 1;
    Forums.add();
    if (rt::errorCode() != 0) fail("Forums");
    OP_CLOSE(0, TABLE::Forums);
    // The 3 is the DIRNUMBER given to the home forum above, so the two have to change together.
    std::filesystem::create_directories(dir + "/data/F3");
    Mem.Dirnamn = "F3";
    OP_CLOSE(1, TABLE::Person);
    PER = PersonBuffer{};
    PER.PERSONID = kOwner;
    // Upper-case name, a blank and the address: the same form that RefPersons::get builds for its
    // key.
    PER.PERSONSTRING = "HOME ME@HOME.EXAMPLE";
    PER.LASTNAME = "Home";
    PER.ADDRESS = "me@home.example";
    Person.add();
    OP_CLOSE(0, TABLE::Person);
}

// --- the reference: the same writes through raw SQLite

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const std::string& path) {
        // Each run starts from an empty database. A second pass over the same data must therefore
        // reuse the Db object, as a new one would delete the file.
        std::filesystem::remove(path);
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(1);
        // The page size has to come before WAL, which fixes it. A negative cache size counts KiB,
        // so this is 64 MiB. A checkpoint is due after 10,000 pages of 16 KiB, about 156 MiB, and
        // with NORMAL the commits in between do not wait for a sync.
        exec(
            "PRAGMA page_size=16384; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
            "PRAGMA cache_size=-65536; PRAGMA wal_autocheckpoint=10000;");
    }
    // SQLite refuses to close a connection that still has open statements, so every Stmt must be
    // gone before its Db.
    ~Db() { sqlite3_close(db); }
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", err);
            std::exit(1);
        }
    }
};

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(Db& d, const char* sql) {
        if (sqlite3_prepare_v3(d.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(d.db));
            std::exit(1);
        }
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes, so the string must
    // stay alive and unchanged until the statement has run.
    Stmt& bind(int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        return *this;
    }
    // Leaves the statement open on its row. Call reset() before binding again, since SQLite
    // rejects a bind on a statement that is still being read.
    bool row() { return sqlite3_step(s) == SQLITE_ROW; }
    // For writes: steps once and resets, so the statement can be bound again at once. Any result
    // other than done or a row ends the program.
    void run() {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
            std::exit(1);
        }
        sqlite3_reset(s);
    }
    void reset() { sqlite3_reset(s); }
    std::int64_t i(int c) { return sqlite3_column_int64(s, c); }
    // The text is fetched before its size, as SQLite asks, and the size is used instead of a
    // terminator, so embedded zero bytes survive. NULL becomes an empty string. Columns count from
    // 0, while bind counts from 1.
    std::string t(int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string();
    }
};

// Changes ASCII letters only, the same range that NOCASE folds in SQLite.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}
// For a name without a blank, rfind gives npos and adding 1 wraps to 0, so the whole name is
// returned: "Home" stays "Home".
std::string lastName(const std::string& name) { return name.substr(name.rfind(' ') + 1); }

// The person table of the reference. Its statements are prepared on construction, so the schema
// must exist by then.
struct RefPersons {
    Stmt find, add, count;
    // Starts again at 1000 for each object, so a pass over a database that already holds persons
    // must meet no new ones, or the ids would collide.
    std::int64_t next = 1000;
    // Sent and received counts by person id, gathered in memory; the rows are inserted with zeros,
    // and writeCounts adds these once at the end.
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> counts;
    explicit RefPersons(Db& d)
        : find(d, "SELECT id, lastname FROM person WHERE personstring=? COLLATE NOCASE"),
          add(d,
              "INSERT INTO person(id, personstring, lastname, firstname, address, fromcount, tocount) "
              "VALUES(?,?,?,?,?,0,0)"),
          count(d, "UPDATE person SET fromcount=fromcount+?, tocount=tocount+? WHERE id=?") {}
    // The id and sort name; adds the person when new (a change).
    std::pair<std::int64_t, std::string> get(const std::string& address, const std::string& name,
                                             std::uint32_t& changes) {
        const std::string key = upper(name + " " + address);
        find.bind(1, key);
        if (find.row()) {
            // Copied before the reset, which ends the life of the column values.
            auto r = std::make_pair(find.i(0), find.t(1));
            find.reset();
            return r;
        }
        find.reset();
        const std::int64_t id = next++;
        const std::string last = lastName(name);
        add.bind(1, id)
            .bind(2, key)
            .bind(3, last)
            .bind(4, name.substr(0, name.rfind(' ')))
            .bind(5, address)
            .run();
        ++changes;
        return {id, last};
    }
};

// Creates only the tables and the indexes that the run itself searches: person_string for the
// person lookup, mail_date for the duplicate walk and threads_sec for the thread lookup. The rest
// follows in laterKeys.
void schema(Db& d, bool mail) {
    d.exec(
        "CREATE TABLE person(id INTEGER PRIMARY KEY, personstring TEXT, lastname TEXT, firstname TEXT, "
        "address TEXT, fromcount INT, tocount INT);"
        "CREATE UNIQUE INDEX person_string ON person(personstring COLLATE NOCASE);"
        "CREATE TABLE msgtext(id INTEGER PRIMARY KEY, date INT, time INT, text BLOB);");
    if (mail) {
        d.exec(
            "CREATE TABLE mail(id INTEGER PRIMARY KEY, date INT, time INT, subject TEXT, fromid INT, "
            "fromalpha TEXT, toid INT, toalpha TEXT, pairid INT, pairalpha TEXT, reciptype TEXT, ccr INT, "
            "dummy INT);"
            "CREATE INDEX mail_date ON mail(date DESC, time DESC, id DESC);");
    } else {
        d.exec(
            "CREATE TABLE msgnmbr(id INTEGER PRIMARY KEY, secsysid INT, refnumber INT, threadnumber INT, "
            "threadalpha TEXT, fromid INT, fromalpha TEXT, toid INT, toalpha TEXT, date INT, dummy INT);"
            "CREATE TABLE threads(id INTEGER PRIMARY KEY, secsysid INT, alpha TEXT, heading TEXT, msgcount "
            "INT);"
            "CREATE INDEX threads_sec ON threads(secsysid, alpha COLLATE NOCASE);"
            "CREATE TABLE sections(id INTEGER PRIMARY KEY, number INT, description TEXT, msgcount INT);"
            "CREATE TABLE savefile(forum INT, msgnumber INT);");
    }
}

// The keys the run never read, built at its end.
void laterKeys(Db& d, bool mail) {
    // Built once over the full tables instead of being kept up on each insert. The callers read
    // the clock after this, so the cost is part of the reference time.
    d.exec(
        "CREATE INDEX person_address ON person(address COLLATE NOCASE);"
        "CREATE INDEX person_name ON person(lastname COLLATE NOCASE, firstname COLLATE NOCASE);");
    if (mail) {
        d.exec(
            "CREATE INDEX mail_pair ON mail(pairalpha COLLATE NOCASE, pairid, date DESC, time DESC, id DESC);"
            "CREATE INDEX mail_from ON mail(fromalpha COLLATE NOCASE, fromid, date DESC, time DESC, id DESC);"
            "CREATE INDEX mail_to ON mail(toalpha COLLATE NOCASE, toid, date DESC, time DESC, id DESC);"
            "CREATE INDEX mail_subject ON mail(subject COLLATE NOCASE, date DESC, time DESC, id DESC);"
            "CREATE INDEX mail_status ON mail(dummy);");
    } else {
        d.exec(
            "CREATE INDEX msg_thread ON msgnmbr(threadalpha COLLATE NOCASE, threadnumber, id);"
            "CREATE INDEX msg_sec ON msgnmbr(secsysid, threadalpha, threadnumber, id);"
            "CREATE INDEX msg_from ON msgnmbr(fromalpha COLLATE NOCASE, fromid, id DESC);"
            "CREATE INDEX msg_to ON msgnmbr(toalpha COLLATE NOCASE, toid, id DESC);"
            "CREATE INDEX msg_date ON msgnmbr(date DESC, id DESC);"
            "CREATE INDEX msg_status ON msgnmbr(dummy);"
            "CREATE INDEX threads_alpha ON threads(alpha COLLATE NOCASE);"
            "CREATE UNIQUE INDEX savefile_key ON savefile(forum, msgnumber);");
    }
}

// Opens its own transaction, so the caller must have committed. The map yields ids in ascending
// order, so the updates pass through the table in key order.
void writeCounts(Db& d, RefPersons& persons) {
    std::uint32_t n = 0;
    d.exec("BEGIN");
    for (const auto& [id, c] : persons.counts) {
        persons.count.bind(1, c.first).bind(2, c.second).bind(3, id).run();
        if (++n % 400 == 0) d.exec("COMMIT; BEGIN");
    }
    d.exec("COMMIT");
}

// With fresh, creates the tables, stores all mails and builds the late keys. Without it, the same
// mails meet a filled database and should all be found again. Returns the seconds taken, and
// stored receives the number of mails inserted.
double referenceMail(Db& d, const std::vector<Msg>& mails, const std::vector<PersonGen>& persons, bool fresh,
                     std::uint32_t& stored) {
    if (fresh) schema(d, true);
    // Started after the schema is made, so creating the empty tables is not timed.
    auto t0 = std::chrono::steady_clock::now();
    RefPersons people(d);
    Stmt walk(
        d,
        "SELECT id, subject, fromid, toid FROM mail WHERE date=? AND time=? ORDER BY date DESC, time DESC, "
        "id DESC");
    Stmt text(d, "SELECT text FROM msgtext WHERE id=?");
    Stmt addMail(d, "INSERT INTO mail VALUES(?,?,?,?,?,?,?,?,?,?,'TO',0,0)");
    Stmt addText(d, "INSERT INTO msgtext VALUES(?,?,?,?)");
    // An empty table gives 0 and so a first id of 1; a filled one continues after its highest id.
    Stmt maxId(d, "SELECT coalesce(max(id), 0) FROM mail");
    maxId.row();
    std::int64_t nextId = maxId.i(0) + 1;
    maxId.reset();
    std::uint32_t changes = 0;
    // -1 means not looked up yet. The owner is fetched once, at the first mail, and reused for the
    // rest.
    std::pair<std::int64_t, std::string> owner{-1, ""};
    stored = 0;
    d.exec("BEGIN");
    for (const Msg& m : mails) {
        const std::string body = textOf(static_cast<std::uint32_t>(&m - mails.data()), m.reply);
        const PersonGen& partner = persons[m.type == 1 ? m.from : m.to];
        auto other = people.get(partner.address, partner.name, changes);
        if (owner.first < 0) owner = people.get("me@home.example", "Home", changes);
        const auto& from = m.type == 1 ? other : owner;
        const auto& to = m.type == 1 ? owner : other;
        // Rounds down to the start of the minute and adds 1: 12,345 becomes 12,001. The second
        // modulo keeps the remainder from being negative. Mails of the same minute thus share one
        // key in the walk below.
        const std::int32_t time = m.time - ((m.time % 6000 + 6000) % 6000) + 1;
        const std::string subject = m.subject.substr(0, 50);
        bool duplicate = false;
        walk.bind(1, m.date).bind(2, time);
        while (!duplicate && walk.row()) {
            // The cheap comparisons go first, so a stored text is read only when both persons and
            // the subject agree.
            if (walk.i(2) != from.first || walk.i(3) != to.first || upper(walk.t(1)) != upper(subject))
                continue;
            text.bind(1, walk.i(0));
            if (text.row()) {
                const std::string known = text.t(0);
                const std::size_t shorter = std::min(known.size(), body.size());
                // Texts count as equal when the shorter one is the start of the longer and the
                // lengths differ by less than 20: 300 and 319 bytes can match, 300 and 320 cannot.
                duplicate = known.compare(0, shorter, body, 0, shorter) == 0 &&
                            std::max(known.size(), body.size()) - shorter < 20;
            }
            text.reset();
        }
        walk.reset();
        if (!duplicate) {
            const std::int64_t id = nextId++;
            addMail.bind(1, id).bind(2, m.date).bind(3, time).bind(4, subject).bind(5, from.first);
            addMail.bind(6, from.second.substr(0, 10)).bind(7, to.first).bind(8, to.second.substr(0, 10));
            addMail.bind(9, other.first).bind(10, other.second).run();
            addText.bind(1, id).bind(2, 80123).bind(3, 4242).bind(4, body).run();
            ++people.counts[from.first].first;
            ++people.counts[to.first].second;
            ++changes;
            ++stored;
        }
        // Tested after counting, so the commit falls on the 401st change or just after. New
        // persons and new mails count; duplicates do not, so a pass of duplicates alone stays in
        // one transaction.
        if (changes > 400) {
            d.exec("COMMIT; BEGIN");
            changes = 0;
        }
    }
    d.exec("COMMIT");
    writeCounts(d, people);
    if (fresh) laterKeys(d, true);
    return seconds(t0);
}

double referenceForum(Db& d, const std::vector<Msg>& msgs, const std::vector<PersonGen>& persons) {
    schema(d, false);
    auto t0 = std::chrono::steady_clock::now();
    RefPersons people(d);
    Stmt header(d, "SELECT threadnumber, threadalpha FROM msgnmbr WHERE id=?");
    Stmt thread(d, "SELECT id, alpha, heading FROM threads WHERE secsysid=? AND alpha=? COLLATE NOCASE");
    Stmt addThread(d, "INSERT INTO threads VALUES(?,?,?,?,0)");
    Stmt addSection(d, "INSERT INTO sections VALUES(?,?,?,0)");
    Stmt addMsg(d, "INSERT INTO msgnmbr VALUES(?,?,?,?,?,?,?,?,?,?,0)");
    Stmt addText(d, "INSERT INTO msgtext VALUES(?,?,?,?)");
    Stmt addSave(d, "INSERT INTO savefile VALUES(?,?)");
    Stmt threadCount(d, "UPDATE threads SET msgcount=msgcount+? WHERE id=?");
    Stmt sectionCount(d, "UPDATE sections SET msgcount=msgcount+? WHERE id=?");
    // Section number to row id. A first access creates the entry with 0, which the loop takes to
    // mean that the section has no row yet.
    std::map<std::uint8_t, std::int64_t> sections;
    std::map<std::int64_t, std::int64_t> threadCounts, sectionCounts;
    std::int64_t nextId = 5'000'000;
    std::uint32_t changes = 0;
    d.exec("BEGIN");
    for (const Msg& m : msgs) {
        auto& section = sections[m.section];
        if (section == 0) {
            section = nextId++;
            addSection.bind(1, section)
                .bind(2, m.section)
                .bind(3, "Section " + std::to_string(m.section))
                .run();
        }
        header.bind(1, m.number);
        // Message numbers are the primary key and addMsg is a plain INSERT, so a repeated number
        // would end the program; the generated ones run from 1 without repeats.
        const bool isNew = !header.row();
        header.reset();
        std::int64_t threadId = 0;
        std::string threadAlpha;
        // A reply joins its parent's thread without a search by heading. The parent's row is
        // visible even before the commit, because it was written on the same connection.
        if (m.ref != 0) {
            header.bind(1, m.ref);
            if (header.row()) {
                threadId = header.i(0);
                threadAlpha = header.t(1);
            }
            header.reset();
        }
        if (threadId == 0) {
            // The ten-character key narrows the search through the threads_sec index, and the
            // heading then decides among the candidates.
            const std::string alpha = m.subject.substr(0, 10), heading = m.subject.substr(0, 50);
            thread.bind(1, section).bind(2, alpha);
            while (threadId == 0 && thread.row())
                if (thread.t(2) == heading) threadId = thread.i(0), threadAlpha = thread.t(1);
            thread.reset();
            if (threadId == 0) {
                threadId = nextId++;
                threadAlpha = alpha;
                addThread.bind(1, threadId).bind(2, section).bind(3, alpha).bind(4, heading).run();
            }
        }
        const PersonGen& sender = persons[m.from];
        auto from = people.get(sender.cisId, sender.name, changes);
        // "All" has no address, so its key is "ALL " with a trailing blank, and every message to
        // everyone shares that one person.
        auto to = m.to < kPersons ? people.get(persons[m.to].cisId, persons[m.to].name, changes)
                                  : people.get("", "All", changes);
        addMsg.bind(1, m.number).bind(2, section).bind(3, m.ref).bind(4, threadId).bind(5, threadAlpha);
        addMsg.bind(6, from.first).bind(7, from.second.substr(0, 10)).bind(8, to.first);
        addMsg.bind(9, to.second.substr(0, 10)).bind(10, m.date).run();
        const std::string body = textOf(m.number - 1 + messageCount, m.reply);
        addText.bind(1, m.number).bind(2, 80123).bind(3, 4242).bind(4, body).run();
        addSave.bind(1, kGarden).bind(2, m.number).run();
        if (isNew) {
            ++people.counts[from.first].first;
            ++people.counts[to.first].second;
            ++threadCounts[threadId];
            ++sectionCounts[section];
        }
        if (++changes > 400) {
            d.exec("COMMIT; BEGIN");
            changes = 0;
        }
    }
    d.exec("COMMIT");
    writeCounts(d, people);
    d.exec("BEGIN");
    // Adds each total with one update per thread and section instead of one per message; until
    // here the rows hold zero.
    for (const auto& [id, n] : threadCounts) threadCount.bind(1, n).bind(2, id).run();
    for (const auto& [id, n] : sectionCounts) sectionCount.bind(1, n).bind(2, id).run();
    d.exec("COMMIT");
    laterKeys(d, false);
    return seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
    // Held until main returns, so it covers every use of the runtime's tables and buffers.
    rt::RuntimeLockGuard lock;
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    if (argc > 2) messageCount = static_cast<std::uint32_t>(std::stoul(argv[2]));
    const auto persons = makePersons();
    const auto mails = makeMails();
    const auto forum = makeForum();
    // Must be set before stageMail runs, and mails must keep its storage while the pointer is in
    // use.
    first = mails.data();
    setUp(dir);

    // The order matters: the second run finds duplicates only because the first has stored the
    // same mails.
    const Phase newMail = runImport(mails, persons, stageMail);
    const Phase dupMail = runImport(mails, persons, stageMail);
    const Phase forumPhase = runImport(forum, persons, stageForum);
    // Read before the reference starts, so that its SQLite cache does not add to the import's
    // figure.
    const long storingRss = peakRssKiB();

    std::uint32_t refStored = 0, refDupStored = 0;
    double refNew = 0, refDup = 0, refForum = 0;
    {
        Db mailDb(dir + "/ref_mail.db");
        refNew = referenceMail(mailDb, mails, persons, true, refStored);
        refDup = referenceMail(mailDb, mails, persons, false, refDupStored);
        Db forumDb(dir + "/ref_forum.db");
        refForum = referenceForum(forumDb, forum, persons);
    }
    // The ratios compare like with like only if both sides stored the same number of new mails and
    // none on the second pass. A difference is reported, but the run goes on.
    if (refStored != newMail.imported || refDupStored != 0 || dupMail.imported != 0)
        std::fprintf(stderr, "the reference stored %u and %u, the import %u and %u\n", refStored,
                     refDupStored, newMail.imported, dupMail.imported);

    const double n = messageCount;
    // The ratio divides reference time by import time, which equals import rate over reference
    // rate: 4 s against 5 s gives 0.80, and values above 1 mean the import was faster.
    auto line = [&](const char* name, const Phase& p, double ref) {
        std::printf(
            "%-16s stage %6.2f s  store %6.2f s  %7.0f msg/s  (stored %u, duplicates %u)  reference "
            "%7.0f msg/s  ratio %.2f  peak RSS %ld MiB\n",
            name, p.stageSeconds, p.storeSeconds, n / p.storeSeconds, p.imported, p.skipped, n / ref,
            ref / p.storeSeconds, p.rssKiB / 1024);
    };
    line("new mail", newMail, refNew);
    line("duplicate mail", dupMail, refDup);
    line("forum", forumPhase, refForum);
    // One line of key=value pairs for the whole run. The goals are fixed text that nothing here
    // compares with the results, so the exit status is 0 whether or not they are met.
    std::printf(
        "RESULT store_bench new_mail_msg_s=%.0f dup_mail_msg_s=%.0f forum_msg_s=%.0f ref_new_mail_msg_s=%.0f "
        "ref_dup_mail_msg_s=%.0f ref_forum_msg_s=%.0f ratio_new_mail=%.2f ratio_dup_mail=%.2f "
        "ratio_forum=%.2f peak_rss_mib=%ld goal_msg_s=25000 goal_ratio=0.8\n",
        n / newMail.storeSeconds, n / dupMail.storeSeconds, n / forumPhase.storeSeconds, n / refNew,
        n / refDup, n / refForum, refNew / newMail.storeSeconds, refDup / dupMail.storeSeconds,
        refForum / forumPhase.storeSeconds, storingRss / 1024);
    return 0;
}
