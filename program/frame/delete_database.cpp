// The deletion of a database marked for deletion, once every window using it has closed: every
// check first, so that a database is deleted whole or not at all, and only ever the one the frame
// was asked about, inside the data directory.

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/owner_passwords.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/actions.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/error.h"
#include "runtime/core/queue.h"
#include "runtime/sys/path.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kTitle = "Database Not Deleted";
constexpr int kReadOnlyDenyAll = 0x10;

// Below a database directory: its tables and the files of the older key formats.
constexpr std::string_view kFirstMask = "*.TPS";
constexpr std::string_view kOtherMasks[] = {"*.DAT", "*.K*", "*.I*"};

// A directory of one database below a top directory, in the system's form and the machine's.
struct Place {
    std::string dir;  // top + "\F" + n
    std::string os;   // its path on this machine
    bool exists = false;
};

std::string clipped(const rt::Str<254>& s) { return std::string(s.clipped()); }

bool sameDirectory(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Empty when `n`'s directory below `top` may be deleted (or is not there); else why not.
std::string checkPlace(const std::string& top, std::uint32_t n, const char* what, Place& place) {
    if (!rt::sys::isAbsolute(top))
        return "The " + std::string(what) + " \"" + top + "\" is not an absolute path.";
    const std::string name = "F" + std::to_string(n);
    place.dir = top + "\\" + name;
    place.os = rt::sys::osPath(place.dir);
    struct stat st {};
    if (::lstat(place.os.c_str(), &st) != 0) return {};  // gone already: nothing of it to delete
    place.exists = true;
    if (!S_ISDIR(st.st_mode))
        return place.dir + " is not a directory of its own (a link or a file) below the " + what + ".";
    // Its real place must be directly below the real top directory, whatever links lead there.
    std::error_code ec;
    const fs::path real = fs::canonical(place.os, ec);
    if (ec) return place.dir + " cannot be read: " + rt::cp1252::fromUtf8(ec.message());
    const fs::path realTop = fs::canonical(rt::sys::osPath(top), ec);
    if (ec || real.parent_path() != realTop)
        return place.dir + " does not lie directly below the " + std::string(what) + ".";
    return {};
}

bool importRuns() {
    rt::Queue<TmQueueRow> rows;
    const bool any = TmQuery(rows, "", "", "ImportGroup") != 0;
    rows.free();
    return any;
}

// The name of a table file of the place that this or another process has open, else empty. An
// open that others may not share fails while any open of the file lasts. The word-index tables
// lie in the database's directory too unless their directory is set apart.
std::string openTableFile(const Place& place) {
    if (!place.exists) return {};
    for (int number = 1; number <= 43; ++number) {
        const TableEntry* t = TableCatalogue(number);
        if (!t || (t->dir != TableDir::Db && t->dir != TableDir::Wi) || !t->fileName) continue;
        const std::string file = place.dir + "\\" + t->fileName;
        if (!DOSFunc(5, {}, file)) continue;
        std::vector<char> buffer(t->recordSize);
        rt::File probe(t->file->def(), t->driver, [&buffer] { return static_cast<void*>(buffer.data()); });
        probe.setName(file);
        probe.setOwner(OwnerPasswordOf(t->password));
        probe.open(kReadOnlyDenyAll);
        const int code = rt::errorCode();
        if (probe.isOpen()) probe.close();
        rt::clearError();
        // Any other failure (a damaged file) is no reason to keep it.
        if (code == rt::err::kAccessDenied) return file;
    }
    return {};
}

// Empty when the database may be deleted; else why not.
std::string check(const DatabaseToDelete& db, Place& data, Place& words) {
    if (db.id == 0) return "No database was active when its deletion was asked for.";
    if (db.dirNumber == 0) return "The database's directory name is not \"F\" and a number above 0.";
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = db.id;
    Forums.get(ForumsBuffer::ForumKey);
    const bool found = rt::errorCode() == 0;
    const ForumsBuffer row = FOR;
    OP_CLOSE(0, TABLE::Forums);
    const std::string name = "F" + std::to_string(db.dirNumber);
    if (!found) return "The database in " + name + " is no longer in the database list.";
    if (row.DUMMY != 2)
        return "\"" + std::string(row.DESCRIPTION.clipped()) + "\" is no longer marked for deletion.";
    if (row.DIRNUMBER != db.dirNumber)
        return "\"" + std::string(row.DESCRIPTION.clipped()) + "\" no longer lies in " + name + ".";
    const std::string top = clipped(Mem.FileDir);
    if (std::string why = checkPlace(top, db.dirNumber, "data directory", data); !why.empty()) return why;
    // The word-index files lie in the database's own directory unless set apart.
    const std::string wordTop = clipped(MasIdxPath);
    if (!wordTop.empty() && !sameDirectory(rt::sys::osPath(wordTop), rt::sys::osPath(top))) {
        if (std::string why = checkPlace(wordTop, db.dirNumber, "word-index directory", words); !why.empty())
            return why;
    }
    if (importRuns()) return "An import is running.";
    for (const Place* place : {&data, &words})
        if (std::string file = openTableFile(*place); !file.empty()) return file + " is in use.";
    return {};
}

// Deletes the files of the masks; the directory goes when it is empty then. False when a file of
// the first mask stayed.
bool deletePlace(const Place& place) {
    if (!place.exists) return true;
    if (!DOSFunc(4, place.dir, kFirstMask)) return false;
    for (std::string_view mask : kOtherMasks)
        if (!DOSFunc(4, place.dir, mask)) return true;
    std::error_code ec;
    fs::remove(place.os, ec);  // only an empty one: nothing the system did not write goes
    return true;
}

}  // namespace

std::uint32_t DirectoryNumber(std::string_view dirName) {
    const std::string name = rt::CLIP(dirName);
    if (name.size() < 2 || name.size() > 11 || (name[0] != 'F' && name[0] != 'f')) return 0;
    std::uint64_t n = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(n) : 0;
}

void DeleteMarkedDatabase(const DatabaseToDelete& db) {
    Place data, words;
    if (const std::string why = check(db, data, words); !why.empty()) {
        rt::MESSAGE(why + "\r\nNothing was deleted; the database stays marked for deletion.", kTitle,
                    rt::icon::Exclamation);
    } else if (deletePlace(data)) {
        deletePlace(words);
        RemoveDatabase(db.id);
    }
    Mem.ForumNumber = 0;
}
