// RebuildIt: the database list rebuild and the next-identifier check.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/events.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/import_files.h"
#include "library/tables/rebuild.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/settings_group.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/halt.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "runtime/file/record.h"
#include "runtime/ui/ui.h"

namespace {

// Brings the database list into line with the numbered directories below the data directory, then
// raises the identifier counter above the highest identifier found. RebuildIt owns the window and
// the timer; each tick runs one RebuildRun::step, which checks directories, corrects listed rows,
// attaches unlisted directories and finally checks the counter. Per-database work depends on
// Mem.Dirnamn being set before the tables are named, probed or opened. List rows are copied out of
// the shared buffer FOR before the work on them starts, since that work reuses the buffer and the
// file position. Findings go to a RebuildLog, whose failure ends the list steps.
constexpr std::uint8_t kForum = 1, kMail = 2, kNewsgroup = 3;

#pragma pack(push, 1)
// The record definition takes sizeof(LogBuffer) as the record length, so the struct is packed and
// holds nothing but the text line.
struct LogBuffer {
    rt::Str<1024> LINE;
};
#pragma pack(pop)

// One buffer per thread; RebuildLog::line fills it just before the add that writes it out.
thread_local LogBuffer LOG;

const rt::RecordDef& logDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("LOG", sizeof(LogBuffer));
        QY_FIELD(d, LogBuffer, LINE, rt::FieldType::String);
        return d;
    }();
    return def;
}

// One file object serves the whole process, while its buffer callback is evaluated on the calling
// thread and so yields that thread's LOG. RebuildLog objects therefore share this file, which is
// why RebuildLog::open closes it before renaming it.
rt::File& logFile() {
    static rt::File file(logDef(), rt::DriverKind::TextLine, [] { return static_cast<void*>(&LOG); });
    return file;
}

std::string clip(std::string_view s) { return rt::CLIP(s); }

// The number is written without padding, so 12 gives "F12". databaseDirectoryNumber accepts just
// this form, which keeps the two conversions inverse to each other.
std::string directoryName(std::uint32_t number) { return "F" + std::to_string(number); }

std::string belowDataDirectory(std::string_view name) {
    return clip(Mem.FileDir.view()) + "\\" + std::string(name);
}

// "Unknown:F12": the name the rebuild gives a database it cannot name, which the database
// selection offers to change.
std::string unknownName(std::uint32_t number) { return "Unknown:" + directoryName(number); }

// Reads the runtime error state at the moment of the call, so it must run before any further file
// operation, including the log write that its result is passed to.
std::string withError(std::string text) {
    return text + " (error " + std::to_string(rt::errorCode()) + ": " + rt::errorText() + ")";
}

// The name comes from the table number alone, so the directory tested is the one in force through
// Mem.Dirnamn; callers set that first.
bool exists(int table) { return DOSFunc(5, {}, clip(TableFileName(table).view())) != 0; }

void warning(const std::string& text) {
    rt::BEEP(rt::beep::Exclamation);
    rt::MESSAGE(text, "Warning!", rt::icon::Exclamation);
}

// Each label ends in "F" because the caller appends the directory number directly: kind 2 and
// number 12 log as "Mail       F12". Kind 0, the result of a failed detection, takes the default
// label.
const char* kindLabel(std::uint8_t kind) {
    switch (kind) {
        case kForum:
            return "Forum      F";
        case kMail:
            return "Mail       F";
        case kNewsgroup:
            return "Newsgroup  F";
        default:
            return "Invalid DB F";
    }
}

// The directory number of a database directory's name: "F" (either case) and the digits of a
// number above 0 that fits 32 bits, written without leading zeros (so that "F" + number names
// the same directory again). 0 for any other name.
std::uint32_t databaseDirectoryNumber(std::string_view name) {
    // Refusing a leading zero rejects both "F0" and "F012"; otherwise "F012" would become 12 and
    // later be looked for as "F12", a different directory.
    if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f') || name[1] == '0') return 0;
    std::uint32_t number = 0;
    const char* first = name.data() + 1;
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, number);
    // Both tests are needed: "F4294967296" fails with a range error, while "F12a" parses as 12
    // without error but stops before the end of the name.
    if (ec != std::errc() || end != last) return 0;
    return number;
}

// Pairs a table with the words the log uses for it, so that one loop can test the tables of every
// database kind.
struct Probe {
    int table;
    const char* label;
};

}  // namespace

namespace qy::tables {

RebuildLog::RebuildLog() = default;
RebuildLog::~RebuildLog() { close(); }

std::string RebuildLog::path() const { return clip(Mem.Net.view()) + "\\CFG\\TestDB.Txt"; }

// Starts the log anew and opens it so that others cannot write to it. A single test after both
// calls covers a failed create and a failed open, since the open is tried only when the create
// left no error.
bool RebuildLog::open() {
    rt::File& f = logFile();
    f.close();
    f.setName(path());
    f.create();
    if (rt::errorCode() == 0) f.open(rt::access::kReadWriteDenyWrite);
    if (rt::errorCode() != 0) {
        failed_ = true;
        rt::MESSAGE("The log file " + path() + " could not be created.\r\n" + rt::errorText() +
                        "\r\nThe rebuild has stopped.",
                    "Rebuild Utility", rt::icon::Hand);
        return false;
    }
    // Set only after a successful open, so close and the destructor leave the shared file alone
    // when this log never got hold of it.
    open_ = true;
    return true;
}

// After the first failure each further call returns false at once, so the user sees one box and
// not one per line. Callers may ignore the result and ask failed() at the points where they can
// stop.
bool RebuildLog::line(std::string_view text) {
    if (!open_ || failed_) return false;
    LOG.LINE = text;
    logFile().add();
    if (rt::errorCode() == 0) return true;
    failed_ = true;
    rt::MESSAGE("The log file " + path() + " could not be written.\r\n" + rt::errorText() +
                    "\r\nThe rebuild has stopped.",
                "Rebuild Utility", rt::icon::Hand);
    return false;
}

void RebuildLog::close() {
    if (open_) logFile().close();
    open_ = false;
}

}  // namespace qy::tables

// Works in two stages: which files exist suggests a kind, then every table that kind needs must
// open. Returns 1 forum, 2 mail, 3 newsgroup, or 0 when either stage fails, with the reasons in
// the log. Mem.Dirnamn must already name the database's directory.
std::uint8_t DetectDatabaseType(qy::tables::RebuildLog& log) {
    const bool messages = exists(TABLE::MsgNmbr), threads = exists(TABLE::Threads),
               mail = exists(TABLE::Mail), ids = exists(TABLE::MsgString), persons = exists(TABLE::Person);
    std::uint8_t kind = 0;
    bool personsAlone = false;
    // A mail table without a message number table decides for mail, whatever else is there. With
    // both present no branch matches, because the forum and newsgroup tests also demand that the
    // mail table be absent.
    if (mail && !messages) {
        kind = kMail;
    } else if (ids && messages && threads && !mail) {
        // The message string table is the only thing that tells a newsgroup from a forum here:
        // both need the message number and thread tables.
        kind = kNewsgroup;
    } else if (messages && threads && !mail && !ids) {
        kind = kForum;
    } else if (persons && !messages && !threads && !mail && !ids) {
        // A person table on its own is not decided by presence; its row count settles the matter
        // below.
        personsAlone = true;
    } else {
        log.line("Error .. Database type not recognizable");
        for (int table : {TABLE::MsgNmbr, TABLE::Threads, TABLE::Mail, TABLE::MsgString, TABLE::Person})
            log.line(".. " + clip(TableFileName(table).view()) +
                     (exists(table) ? " exists" : " does not exist"));
        log.line("This database may contains surplus files that do not belong there.");
        log.line("Please remove them (see below) and run Rebuild again.");
        log.line("1. A Mail database should never contain idx003.tps,idx007.tps or idx025.tps.");
        log.line("2. A Forum message database should never contain idx013.tps or idx025.tps.");
        log.line("3. A Newsgroup database should never contain idx013.tps.");
        log.line("");
        return 0;
    }

    if (personsAlone) {
        const std::string path = clip(TableFileName(TABLE::Person).view());
        if (!ProbeTable(TABLE::Person)) {
            log.line(withError("Faling test single person file " + path));
            return 0;
        }
        OP_CLOSE(1, TABLE::Person);
        const long rows = Person.records();
        OP_CLOSE(0, TABLE::Person);
        // Exactly one person row makes it a mail database, and the further mail probes are skipped
        // because its other tables do not exist. With no row, or two or more, the result is 0.
        if (rows == 1) {
            log.line("OK .. testing single person file " + path);
            return kMail;
        }
        log.line("Faling test multi person file " + path);
        return 0;
    }

    static constexpr Probe kMailProbes[] = {
        {TABLE::Mail, "mail header"}, {TABLE::MsgText, "mail text"}, {TABLE::Person, "mail partner"}};
    static constexpr Probe kForumProbes[] = {{TABLE::MsgNmbr, "Forum msg header"},
                                             {TABLE::MsgText, "Forum msg text"},
                                             {TABLE::Sections, "Forum section"},
                                             {TABLE::Threads, "Forum thread"},
                                             {TABLE::Person, "Forum member"}};
    static constexpr Probe kNewsProbes[] = {{TABLE::MsgNmbr, "newsgroup header"},
                                            {TABLE::MsgText, "newsgroup text"},
                                            {TABLE::Sections, "newsgroup section"},
                                            {TABLE::Threads, "newsgroup thread"},
                                            {TABLE::Person, "newsgroup participant"}};
    std::span<const Probe> probes = kind == kMail    ? std::span<const Probe>(kMailProbes)
                                    : kind == kForum ? std::span<const Probe>(kForumProbes)
                                                     : std::span<const Probe>(kNewsProbes);
    bool allOpened = true;
    // The loop goes on after a failed probe, so one run logs the state of all the needed tables
    // and not just the first bad one.
    for (const Probe& p : probes) {
        const bool opened = ProbeTable(p.table);
        const std::string text = std::string(opened ? "OK .. testing " : "Faling test ") + p.label +
                                 " file " + clip(FileName.view());
        log.line(opened ? text : withError(text));
        // One failure is enough to turn the result into 0, and a later success cannot undo it.
        allOpened = allOpened && opened;
    }
    return allOpened ? kind : 0;
}

namespace qy::tables {

RebuildRun::RebuildRun(std::uint8_t request) : request_(request) {}

RebuildRun::~RebuildRun() { log_.close(); }

void RebuildRun::show(std::size_t line, std::string text) { progress_[line] = std::move(text); }

// Does one stage per call and returns true while another call is wanted. Request 50 goes from the
// directory checks straight to the identifier check; other requests pass through the list check
// and attaching first. State 7 is the end.
bool RebuildRun::step() {
    switch (step_) {
        case 1: {
            // The end state is set before the work, so each early return below leaves the run
            // finished; only the success paths set another step.
            step_ = 7;
            if (!log_.open()) return false;
            log_.line(kRebuildDashes);
            log_.line(" Databases recorded in the IDX002.TPS file\r\n");
            log_.line(kRebuildDashes);
            show(0, "Checking the Quillery directory structure ...");
            if (!directoryChecks() || log_.failed()) return false;
            show(0, "Checking the Quillery directory structure ...OK!");
            if (request_ == 50) {
                step_ = 2;
                return true;
            }
            if (!listCheck()) return false;
            // attach itself chooses the next step: 2 leads to the identifier check, 7 ends the
            // run.
            step_ = attach();
            return step_ != 7;
        }
        case 2:
            show(3, "Checking for highest existing ID ...");
            nextIdentifierCheck();
            show(3, "Checking for highest existing ID ...OK!");
            step_ = 7;
            return false;
        default:
            step_ = 7;
            return false;
    }
}

// Returns false when the data, index or temporary directory is missing, which ends the run. Along
// the way it offers to remove list rows whose directory is gone, and that pass also takes place
// when only the index or temporary directory is missing.
bool RebuildRun::directoryChecks() {
    bool ok = true;
    const std::string data = clip(Mem.FileDir.view());
    const std::string index = clip(MasIdxPath.view());
    const std::string temp = clip(Mem.TempDir.view());
    const bool dataExists = ExistPath(1, 0, 1, data) != 0;
    if (!dataExists) {
        warning("Database directory path " + data + " does not exist!\r\n" +
                "Check the directory for database files in Preferences.");
        ok = false;
    }
    const bool indexExists = ExistPath(1, 0, 1, index) != 0;
    if (!indexExists) {
        warning("Lexiscan index file directory path " + index + " does not exist!\r\n" +
                "Check the directory for Lexiscan index files in Preferences.");
        ok = false;
    }
    if (ExistPath(1, 0, 1, temp) == 0) {
        warning("The temporary file directory path " + temp + " does not exist!\r\n" +
                "Check the directory for temporary files in Preferences.");
        ok = false;
    }
    // Without the data directory every listed database would seem to have lost its own directory,
    // and the loop below would offer to remove them all.
    if (!dataExists) return false;

    // The rows are copied first because removing a record below reuses FOR and the file's
    // position, which would disturb a loop still reading the list.
    std::vector<ForumsBuffer> listed;
    Forums.set(ForumsBuffer::ForumKey);
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) listed.push_back(FOR);
    // The paths are compared without regard to case. When index and data directory are the same,
    // the per-database directory has already been checked and needs no second call.
    const bool separateIndex = indexExists && rt::UPPER(index) != rt::UPPER(data);
    for (const ForumsBuffer& row : listed) {
        const std::string path = belowDataDirectory(directoryName(row.DIRNUMBER));
        if (ExistPath(1, 0, 1, path) == 0) {
            rt::BEEP(rt::beep::Exclamation);
            const int answer = rt::MESSAGE(
                "Directory path " + path + " for database " + clip(row.DESCRIPTION.view()) +
                    " does not exist! If you press OK this database "
                    "definition will be removed. If you press Cancel Quillery will be "
                    "aborted.",
                "Warning!", rt::icon::Exclamation, rt::button::Ok | rt::button::Cancel, rt::button::Ok);
            if (answer != rt::button::Ok) rt::HALT("Program aborted!");
            // HoldRec finds the record by the key values in the buffer, so the saved row must be
            // back in FOR before the call. The delete then applies to the record just held.
            FOR = row;
            if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {}) && UppDat(Forums, 3, 7)) {
                log_.line("Removed from the list: " + clip(row.DESCRIPTION.view()) + ", its directory " +
                          path + " does not exist");
            } else {
                log_.line(withError("Could not remove " + clip(row.DESCRIPTION.view()) + " from the list"));
            }
            continue;
        }
        if (separateIndex) ExistPath(3, 0, 1, index + "\\" + directoryName(row.DIRNUMBER));
    }
    return ok;
}

// The first record of the directory's self-description file; false (and `self` blank) when there
// is none or it cannot be read, which the log tells.
bool RebuildRun::readSelfDescription(DbRefBuffer& self) {
    self = DbRefBuffer{};
    if (!exists(TABLE::DbRef)) return false;
    const std::string path = clip(TableFileName(TABLE::DbRef).view());
    if (!ProbeTable(TABLE::DbRef)) {
        log_.line(withError("Could not read the self-description " + path));
        return false;
    }
    OP_CLOSE(1, TABLE::DbRef);
    DbRef.set();
    DbRef.next();
    // The outcome is kept before the log write and the closing call, either of which may change
    // the error code.
    const bool found = rt::errorCode() == 0;
    if (found) {
        self = REF;
    } else if (rt::errorCode() != rt::err::kNotAvailable && rt::errorCode() != rt::err::kNotFound) {
        log_.line(withError("Could not read the self-description " + path));
    }
    OP_CLOSE(0, TABLE::DbRef);
    return found;
}

// Only tells the user; the list and the files are not touched here. `listed` picks the sentence
// about what happens to the list entry.
void RebuildRun::unrecognised(const std::string& name, const std::string& directory, bool listed) {
    warning("Database " + name + " in directory " + directory +
            " is not a recognizable current version Quillery database.\r\n" +
            (listed
                 ? "The database definition is kept in the database list and the database is left as is.\r\n"
                 : "It is not added to the database list and the database is left as is.\r\n") +
            "Please check the log file testdb.txt in directory cfg for details.");
}

// Settles each listed database from three sources: its row, its self-description and the kind its
// files show. Decisions are collected in rows_ and written in a second loop, so a log failure
// during the inspection returns before any row has changed. Returns false when the log has failed.
bool RebuildRun::listCheck() {
    show(1, "Checking the existing Quillery database list ...");
    std::vector<ForumsBuffer> listed;
    Forums.set(ForumsBuffer::ForumKey);
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) listed.push_back(FOR);

    for (const ForumsBuffer& row : listed) {
        WorkRow w;
        w.id = row.ID;
        w.dirNumber = row.DIRNUMBER;
        w.name = clip(row.DESCRIPTION.view());
        w.list = row;
        Mem.Dirnamn = directoryName(row.DIRNUMBER);
        DbRefBuffer stored{};
        const bool described = readSelfDescription(stored);
        // Only the name, the type and, for mail, the person number are compared. A difference in
        // the addresses alone does not count, and the row's values are then used.
        const bool differs =
            described && (clip(stored.DESCRIPTION.view()) != w.name || stored.TYPE != row.TYPE ||
                          (row.TYPE == kMail && stored.PERSONID != static_cast<std::int32_t>(row.PERSONID)));
        if (differs) {
            w.self = stored;
        } else {
            // With no self-description, or one that agrees, the row stands in for it, so in the
            // comparisons below r equals t.
            w.self.TYPE = row.TYPE;
            w.self.DESCRIPTION = row.DESCRIPTION;
            if (row.TYPE == kMail) {
                w.self.PERSONID = static_cast<std::int32_t>(row.PERSONID);
                w.self.MAILADDRESS = row.MAILADDRESS;
                for (std::size_t i = 0; i < 10; ++i) w.self.ALTADDRESS[i] = row.ALTADDRESS[i];
            }
        }
        w.kind = DetectDatabaseType(log_);
        log_.line(kindLabel(w.kind) + std::to_string(w.dirNumber) + " " + w.name + "\r\n");
        if (log_.failed()) return false;
        if (w.kind == 0) {
            // Its row stays as it was: deleting it would lose the database, which nothing attaches again.
            unrecognised(w.name, directoryName(w.dirNumber), true);
            continue;
        }

        // k is the kind the files show, t the kind in the list, r the kind in the
        // self-description; k wins in the end, and the other two decide where the name and mail
        // details come from.
        const std::uint8_t k = w.kind, t = row.TYPE, r = w.self.TYPE;
        const auto takeSelf = [&] {
            w.name = clip(w.self.DESCRIPTION.view());
            w.list.TYPE = w.self.TYPE;
            w.list.PERSONID = static_cast<std::uint32_t>(w.self.PERSONID);
            w.list.MAILADDRESS = w.self.MAILADDRESS;
            for (std::size_t i = 0; i < 10; ++i) w.list.ALTADDRESS[i] = w.self.ALTADDRESS[i];
        };
        if (k != t) {
            // The list is wrong about the kind. With files 3, list 1 and description 3, the
            // description is taken over; with files 3, list 1 and description 1, neither fits, so
            // the row is blanked and named like "Unknown:F12".
            if (r == k) {
                takeSelf();
            } else {
                w.name = unknownName(w.dirNumber);
                w.list = ForumsBuffer{};
            }
        } else if (r == k && k == kMail) {
            // List and description agree on mail but name different persons, so the person table
            // decides. If the list's person is in it, the row stays; if only the description's
            // person is, the description is taken; if neither is, differing names give way to the
            // unknown name.
            if (w.list.PERSONID != static_cast<std::uint32_t>(w.self.PERSONID)) {
                OP_CLOSE(1, TABLE::Person);
                PER = PersonBuffer{};
                PER.PERSONID = w.list.PERSONID;
                Person.get(PersonBuffer::PersonKey);
                if (rt::errorCode() != 0) {
                    PER = PersonBuffer{};
                    PER.PERSONID = static_cast<std::uint32_t>(w.self.PERSONID);
                    Person.get(PersonBuffer::PersonKey);
                    if (rt::errorCode() == 0) {
                        takeSelf();
                    } else if (clip(w.self.DESCRIPTION.view()) != w.name) {
                        w.name = unknownName(w.dirNumber);
                    }
                }
                OP_CLOSE(0, TABLE::Person);
            }
        } else if (r == k) {
            // For forums and newsgroups nothing else can decide between two different names, so
            // neither is kept.
            if (clip(w.self.DESCRIPTION.view()) != w.name) w.name = unknownName(w.dirNumber);
        }
        if (w.name.empty()) w.name = unknownName(w.dirNumber);
        // Set last for every outcome, because the row may have been blanked above: the identifier
        // and directory number survive, and the type becomes the detected one.
        w.list.ID = w.id;
        w.list.DIRNUMBER = w.dirNumber;
        w.list.DESCRIPTION = w.name;
        w.list.TYPE = k;
        rows_.push_back(w);
    }

    for (const WorkRow& w : rows_) {
        FOR = ForumsBuffer{};
        FOR.ID = w.id;
        Forums.get(ForumsBuffer::ForumKey);
        if (rt::errorCode() != 0) {
            log_.line(withError("Could not read the list row of " + w.name));
            continue;
        }
        // Byte-for-byte comparison with the stored row, so rows that need no change are neither
        // held nor written.
        if (std::memcmp(&FOR, &w.list, sizeof FOR) == 0) continue;
        if (!HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) {
            log_.line(withError("Could not change the list row of " + w.name));
            continue;
        }
        // HoldRec has just read the stored record into FOR, so the new values must go in after the
        // hold and before the write.
        FOR = w.list;
        if (!UppDat(Forums, 2, 7)) log_.line(withError("Could not change the list row of " + w.name));
    }
    show(1, "Checking the existing Quillery database list ...OK!");
    return !log_.failed();
}

// Adds one unlisted directory as a new row. False tells attach to stop: the log failed or no
// identifier could be drawn. An unrecognised database or a failed add returns true, so the
// remaining directories still get their turn.
bool RebuildRun::addAttached(std::uint32_t number) {
    DbRefBuffer self{};
    readSelfDescription(self);
    std::string name = clip(self.DESCRIPTION.view());
    const std::uint8_t kind = DetectDatabaseType(log_);
    log_.line(kindLabel(kind) + std::to_string(number) + " " + name + "\r\n");
    if (log_.failed()) return false;
    if (kind == 0) {
        unrecognised(name, directoryName(number), false);
        return true;
    }
    // The described name is trusted only if the described type matches the files. A missing
    // description leaves `self` blank, so such a database gets the unknown name.
    if (kind != self.TYPE || name.empty()) name = unknownName(number);

    ForumsBuffer row{};
    row.TYPE = self.TYPE;
    row.PERSONID = static_cast<std::uint32_t>(self.PERSONID);
    row.MAILADDRESS = self.MAILADDRESS;
    for (std::size_t i = 0; i < 10; ++i) row.ALTADDRESS[i] = self.ALTADDRESS[i];
    // Draws numbers until one is not found in the list: if 40 and 41 are already taken by rows,
    // they are used up and 42 becomes the identifier.
    for (;;) {
        const std::uint32_t id = NextNr();
        if (id == 0) {
            rt::MESSAGE("No identifier could be drawn for the database in " + directoryName(number) +
                            ".\r\n" + rt::errorText() +
                            "\r\nAttaching the new database directories has stopped.",
                        "Rebuild Utility", rt::icon::Hand);
            log_.line(withError("No identifier for " + directoryName(number)));
            return false;
        }
        FOR = ForumsBuffer{};
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        if (rt::errorCode() != 0) {
            row.ID = id;
            break;
        }
    }
    row.DIRNUMBER = number;
    // A second lookup, by name: if another row already carries it, the new one becomes "Unknown:F"
    // and its number, which differs per directory.
    FOR = ForumsBuffer{};
    FOR.DESCRIPTION = name;
    Forums.get(ForumsBuffer::AlphaKey);
    if (rt::errorCode() == 0) name = unknownName(number);
    row.DESCRIPTION = name;
    row.TYPE = kind;
    FOR = row;
    if (!UppDat(Forums, 1, 7)) log_.line(withError("Could not add " + name + " in " + directoryName(number)));
    return true;
}

// Returns the next step for step(): 2 to go on with the identifier check, 7 to end. Stopping early
// for want of an identifier does not by itself end the run; databases added before that are still
// processed.
std::uint8_t RebuildRun::attach() {
    show(2, "Attaching new database directories");
    const std::string data = clip(Mem.FileDir.view());
    std::vector<std::uint32_t> numbers;
    for (const std::string& name : import_files_detail::SubdirectoryNames(data))
        if (const std::uint32_t n = databaseDirectoryNumber(name)) numbers.push_back(n);
    if (numbers.empty()) {
        rt::MESSAGE(
            rt::errorText() + "\r\nNo database available at " + data + ".\r\nRebuild process aborted.",
            "No databases!", rt::icon::Exclamation);
        return 7;
    }
    std::sort(numbers.begin(), numbers.end());
    // Names that differ only in the case of the F give the same number, and a repeated number
    // would be attached twice. unique removes only neighbours, hence the sort before it.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // What remains are the directories that no list row refers to.
    std::erase_if(numbers, [](std::uint32_t n) {
        FOR = ForumsBuffer{};
        FOR.DIRNUMBER = n;
        Forums.get(ForumsBuffer::DirKey);
        return rt::errorCode() == 0;
    });
    if (numbers.empty()) {
        show(2, "Attaching new database directories ... OK!");
        log_.line(kRebuildDashes);
        log_.line(" All databases are connected\r\n");
        log_.line(kRebuildDashes);
        if (log_.failed()) return 7;
        // With nothing to attach, the self-descriptions are not rewritten, and an empty list
        // leaves the identifier check nothing to do.
        return Forums.records() > 0 ? 2 : 7;
    }
    log_.line(kRebuildDashes);
    log_.line(" Databases not recorded in the IDX002.TPS file\r\n");
    log_.line(kRebuildDashes);
    for (std::uint32_t n : numbers) {
        Mem.Dirnamn = directoryName(n);
        if (!addAttached(n)) break;
    }
    if (log_.failed()) return 7;

    // Read again after the additions, so the self-descriptions of the old and the new databases
    // are both written.
    std::vector<ForumsBuffer> listed;
    Forums.set(ForumsBuffer::ForumKey);
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) listed.push_back(FOR);
    for (const ForumsBuffer& row : listed) {
        // UpdREF is given only the report mode, so the row and the directory are set for it
        // beforehand.
        FOR = row;
        Mem.Dirnamn = directoryName(row.DIRNUMBER);
        if (!UpdREF(7))
            log_.line(withError("Could not write the self-description of " + clip(row.DESCRIPTION.view())));
    }
    show(2, "Attaching new database directories ... OK!");
    return log_.failed() ? 7 : 2;
}

// Gathers the highest identifier from the list, the databases' tables, and the task and batch
// tables, then raises the counter past it. The list is locked meanwhile if possible; a failed lock
// is logged and the check goes on.
void RebuildRun::nextIdentifierCheck() {
    std::uint32_t highest = 0;
    const auto raise = [&](std::uint32_t value) { highest = std::max(highest, value); };
    // A table that is missing or cannot be opened is passed over: opening it the ordinary way would
    // create it in the database directory, or stop the program on a damaged one.
    const auto usable = [&](int table) {
        if (!exists(table)) return false;
        if (ProbeTable(table)) return true;
        log_.line(withError("Passed over in the identifier check: " + clip(FileName.view())));
        return false;
    };
    // The highest value of a key whose first component is the identifier: the last in key order,
    // or the first when the key runs downwards.
    const auto highestOf = [&](int table, rt::File& file, std::size_t key, bool descending, auto value) {
        if (!usable(table)) return;
        OP_CLOSE(1, table);
        file.set(key);
        if (descending) {
            file.next();
        } else {
            file.previous();
        }
        if (rt::errorCode() == 0) raise(value());
        OP_CLOSE(0, table);
    };
    // Walks through all the rows in file order instead of taking the end of a key, so the maximum
    // does not depend on the order of the rows.
    const auto highestCode = [&] {
        if (!usable(TABLE::Codes)) return;
        OP_CLOSE(1, TABLE::Codes);
        Codes.set();
        for (Codes.next(); rt::errorCode() == 0; Codes.next()) raise(COD.ID);
        OP_CLOSE(0, TABLE::Codes);
    };

    Forums.lock(5);
    const bool locked = rt::errorCode() == 0;
    if (!locked) log_.line(withError("The database list could not be held for the identifier check"));
    std::vector<ForumsBuffer> listed;
    Forums.set();
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) listed.push_back(FOR);
    for (const ForumsBuffer& row : listed) {
        // Counted before the tests below, so the database's own identifier is included even if its
        // tables are then passed over.
        raise(row.ID);
        Mem.Dirnamn = directoryName(row.DIRNUMBER);
        Mem.ForumNumber = row.ID;
        Mem.Description = row.DESCRIPTION;
        if (!usable(TABLE::MsgText)) continue;
        OP_CLOSE(1, TABLE::MsgText);
        const long texts = MsgText.records();
        OP_CLOSE(0, TABLE::MsgText);
        // A database without message texts contributes its list identifier alone; its person, code
        // and thread tables are not read.
        if (texts == 0) continue;
        highestOf(TABLE::Person, Person, PersonBuffer::PersonKey, false, [] { return PER.PERSONID; });
        highestCode();
        if (row.TYPE == kMail) {
            highestOf(TABLE::MsgText, MsgText, MsgTextBuffer::IdKey, false, [] { return TXT.MSGNUMBER; });
            continue;
        }
        highestOf(TABLE::Threads, Threads, ThreadsBuffer::ThreadKey, false, [] { return THR.THREADNUMBER; });
        highestOf(TABLE::Sections, Sections, SectionsBuffer::SysIdKey, false, [] { return SEC.SECSYSID; });
        if (row.TYPE == kNewsgroup) {
            // This key runs downwards, so its first entry is the highest; the other calls take the
            // last entry.
            highestOf(TABLE::MsgNmbr, MsgNmbr, MsgNmbrBuffer::IdKey, true, [] { return MSG.MSGNUMBER; });
            highestOf(TABLE::MsgString, MsgString, MsgStringBuffer::IDKey, false,
                      [] { return MST.MSGNUMBER; });
        }
    }
    OP_CLOSE(1, TABLE::Task, TABLE::Batch);
    Task.set();
    for (Task.next(); rt::errorCode() == 0; Task.next()) raise(TAS.ID);
    Batch.set();
    for (Batch.next(); rt::errorCode() == 0; Batch.next()) raise(BAT.ID);
    OP_CLOSE(0, TABLE::Task, TABLE::Batch);

    // The counter only rises: identifiers already drawn stay behind it, and it keeps its floor.
    Control.lock(settings_detail::kCounterLockWait);
    if (rt::errorCode() != 0) {
        log_.line(withError("The identifier counter could not be held"));
    } else {
        CTL = ControlBuffer{};
        CTL.ID = settings_detail::kGeneralRecord;
        Control.get(ControlBuffer::IdKey);
        if (rt::errorCode() == 0) {
            // At 4294967295 adding one would wrap to 0, so the value stays there. Otherwise a
            // highest of 812 gives 813, and a stored counter of 500 rises to 813 if the floor is
            // lower; a stored 900 stays and nothing is written.
            const std::uint32_t wanted =
                highest == std::numeric_limits<std::uint32_t>::max() ? highest : highest + 1;
            const std::uint32_t next = std::max({CTL.NEXTNUMBER, wanted, settings_detail::kCounterFloor});
            if (next != CTL.NEXTNUMBER) {
                CTL.NEXTNUMBER = next;
                Control.put();
                if (rt::errorCode() != 0) log_.line(withError("The identifier counter could not be written"));
            }
        } else {
            log_.line(withError("The identifier counter could not be read"));
        }
        // Reached after a failed read or write too, so the counter is not left locked.
        Control.unlock();
    }
    if (locked) Forums.unlock();
}

}  // namespace qy::tables

namespace {

// The four progress lines take the numbers 3 to 6 counted from kLine1, so kAbort must stay at 7 or
// above.
enum RebuildControl : int { kHeading = 1, kWait = 2, kLine1 = 3, kAbort = 7 };

}  // namespace

// Request 50 changes only the title and heading. The timer set here is what drives
// RebuildRun::step, so without it the window would open and do no work.
rt::WindowDesc qy::tables::RebuildProgressWindow(std::uint8_t request) {
    using namespace rt::build;
    const bool nextId = request == 50;
    rt::WindowDesc w = window(nextId ? " Next ID check" : " Rebuilding database list", {0, 0, 240, 110})
                           .system()
                           .help("~Rebuilding_the_database_lists")
                           .timer(1);
    w.add(string(kHeading, nextId ? "Checking for highest ID number" : "Rebuilding Database List",
                 {8, 6, 224, 10}));
    w.add(string(kWait, "Please wait ..", {8, 18, 224, 10}));
    for (int i = 0; i < 4; ++i) w.add(string(kLine1 + i, "", {8, 34 + 12 * i, 224, 10}));
    w.add(button(kAbort, "Abort", {98, 88, 44, 14}));
    return w;
}

// Takes its request from GlobalRequest and clears it; anything but 50 means the full rebuild. The
// caller's database selection in Mem is saved first, because the steps overwrite it, and is put
// back at the end.
void RebuildIt() {
    const std::uint8_t request = GlobalRequest == 50 ? 50 : 51;
    GlobalRequest = 0;
    const rt::Str<254> dirnamn = Mem.Dirnamn;
    const std::uint32_t forumNumber = Mem.ForumNumber;
    const rt::Str<100> description = Mem.Description;
    // The list and the counter table stay open for the whole run; the steps use Forums and Control
    // without opening them themselves.
    OP_CLOSE(1, TABLE::Forums, TABLE::Control);
    qy::tables::RebuildRun run(request);
    rt::Window win(qy::tables::RebuildProgressWindow(request));
    win.open();
    bool aborted = false;
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "RebuildIt", "", "ImportGroup");
                break;
            case rt::event::Timer: {
                // A step runs to its end inside this event, so a press of Abort is handled between
                // steps and does not cut one short.
                const bool more = run.step();
                for (int i = 0; i < 4; ++i)
                    win.setProp(kLine1 + i, rt::prop::Text, run.progress()[static_cast<std::size_t>(i)]);
                if (!more) win.close();
                break;
            }
            case rt::event::Accepted:
                if (rt::FIELD() != kAbort) break;
                aborted = true;
                win.close();
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                aborted = true;
                win.close();
                break;
        }
    }
    // `aborted` is set only by the user or a close request. A run that stopped on an error still
    // sends CloseWindow to the menu thread, just like a completed one. Without a registered menu
    // nothing is posted.
    if (const long menu = TmGetId("RebuildMeny"))
        rt::post(aborted ? EVENT::WorkerDone : rt::event::CloseWindow, 0, static_cast<int>(menu));
    TmDestroy(rt::THREAD());
    OP_CLOSE(0, TABLE::Forums, TABLE::Control);
    Mem.Dirnamn = dirnamn;
    Mem.ForumNumber = forumNumber;
    Mem.Description = description;
}
