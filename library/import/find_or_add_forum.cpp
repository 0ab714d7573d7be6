/*
 * Resolves database names to identifiers for an import and later makes each chosen database the
 * current one. Mode 2 fills the caller's queue from Forums, mode 5 looks names up or adds entries
 * and collects the allowed ones in the touched queue, mode 4 reduces the caller's queue to those,
 * and mode 1 writes a new entry's record and fills Mem. The touched queue and the directory
 * counter live between calls, so mode 2 has to come before mode 5.
 */
#include <string>

#include "library/import/engine_state.h"
#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"

namespace {

// The databases that received a staged message in this import, by ID.
ImportDbQueue touched;
// Candidate for the next new directory; load() sets the starting value, and takeDirNumber() moves
// it on.
std::uint32_t nextDirNumber = 0;

const auto byName = rt::QueueKey<ImportDbEntry>(rt::asc(&ImportDbEntry::DESCUPR));
const auto byId = rt::QueueKey<ImportDbEntry>(rt::asc(&ImportDbEntry::ID));

// On a hit the whole entry is left in queue.buf, where the callers read it.
bool lookUp(ImportDbQueue& queue, std::string_view name) {
    queue.buf = ImportDbEntry{};
    queue.buf.DESCUPR = rt::UPPER(name);
    return queue.get(byName);
}

// Works through touched.buf, so a caller that adds an entry afterwards must fill that buffer anew.
bool isTouched(std::uint32_t id) {
    touched.buf.ID = id;
    return touched.get(byId);
}

// A blank top directory counts as holding nothing, so no path such as "\F12" is tested at the
// root.
bool directoryThere(std::string_view top, std::uint32_t number) {
    return !rt::CLIP(top).empty() && ExistPath(1, 0, 1, rt::CLIP(top) + "\\F" + std::to_string(number)) == 1;
}

// The next number whose directory is not left over below the data or word-index directory.
std::uint32_t takeDirNumber() {
    // A number must be free in both places. With the counter at 12 and F12 present in either one,
    // 13 is returned and the counter becomes 14.
    while (directoryThere(Mem.FileDir.view(), nextDirNumber) ||
           directoryThere(MasIdxPath.view(), nextDirNumber))
        ++nextDirNumber;
    return nextDirNumber++;
}

void load(ImportDbQueue& queue) {
    queue.free();
    touched.free();
    OP_CLOSE(1, TABLE::Forums);
    Forums.set();
    for (Forums.next(); rt::errorCode() == 0; Forums.next()) {
        queue.buf = ImportDbEntry{};
        queue.buf.ID = FOR.ID;
        queue.buf.DESCRIPTION = FOR.DESCRIPTION;
        queue.buf.DESCUPR = rt::UPPER(FOR.DESCRIPTION.view());
        queue.buf.DIRNUMBER = FOR.DIRNUMBER;
        queue.buf.ALLOWIMPORT = FOR.NOIMPORT == 0 ? 1 : 0;
        queue.buf.FORUMTYPE = FOR.TYPE;
        queue.add(byName);
    }
    OP_CLOSE(0, TABLE::Forums);
    // New entries have no Forums record until mode 1 writes it, so numbers already given out are
    // tracked by this counter in memory.
    nextDirNumber = NextDirNumber();
}

bool findOrAdd(std::string_view name, ImportDbQueue& queue, std::uint32_t& id, std::uint8_t& kind,
               std::uint8_t& allowed) {
    // Noted at the start because kind is also an output and is overwritten at the end.
    const bool mail = kind == 2;
    if (!lookUp(queue, name)) {
        // A mail database has an owner, which a staged mail cannot give.
        if (mail) {
            id = 0;
            allowed = 0;
            return false;
        }
        const std::uint32_t newId = qy::import::DrawId();
        if (newId == 0) {
            id = 0;
            allowed = 0;
            return false;
        }
        queue.buf = ImportDbEntry{};
        queue.buf.ID = newId;
        queue.buf.DESCRIPTION = name;
        queue.buf.DESCUPR = rt::UPPER(name);
        queue.buf.DIRNUMBER = takeDirNumber();
        queue.buf.NEWITEM = 1;
        queue.buf.ALLOWIMPORT = 1;
        // Mail has already returned above, so each kind other than 3 becomes a forum here.
        queue.buf.FORUMTYPE = kind == 3 ? 3 : 1;
        queue.add(byName);
    } else if (mail && queue.buf.FORUMTYPE != 2) {
        // The name exists but belongs to a forum or newsgroup, so the mail is refused and no
        // second entry of that name is made.
        id = 0;
        allowed = 0;
        return false;
    }
    const ImportDbEntry entry = queue.buf;
    id = entry.ID;
    allowed = entry.ALLOWIMPORT;
    // The entry's own type wins: a message passed in as kind 3 whose name matches a forum leaves
    // with kind 1.
    kind = entry.FORUMTYPE;
    // A database closed to imports still gives true, so the caller has to look at allowed as well.
    // The lookup keeps each database in touched once.
    if (allowed && !isTouched(entry.ID)) {
        touched.buf = entry;
        touched.add(byId);
    }
    return true;
}

bool keepTouched(ImportDbQueue& queue) {
    // Runs from the end so that erasing a row does not shift those still to be visited. An empty
    // queue starts at 0 and skips the loop, and the unsigned position never goes below 0.
    for (std::size_t pos = queue.records(); pos >= 1; --pos) {
        queue.get(pos);
        if (!isTouched(queue.buf.ID)) {
            queue.erase(pos);
        } else if (Mem.DoTask != 0) {
            CleanUp(2, 0, 0, 0, queue.buf.ID);
        }
    }
    return queue.records() > 0;
}

bool openAsCurrent(std::string_view name, ImportDbQueue& queue) {
    if (!lookUp(queue, name)) return false;
    const std::size_t pos = queue.pointer();
    ImportDbEntry entry = queue.buf;
    OP_CLOSE(1, TABLE::Forums);
    bool ok = true;
    if (entry.NEWITEM) {
        FOR = ForumsBuffer{};
        FOR.ID = entry.ID;
        FOR.DESCRIPTION = entry.DESCRIPTION;
        FOR.DIRNUMBER = entry.DIRNUMBER;
        FOR.CREATED = static_cast<std::int32_t>(rt::TODAY());
        FOR.TYPE = entry.FORUMTYPE;
        FOR.WORDLISTINDEXNEEDSUPDATE = 1;
        FOR.INDEXTYPE = 0;
        ok = UppDat(Forums, 1, 7) == 1;
        if (ok) {
            entry.NEWITEM = 0;
            // Fetches the row again by its saved position so that put() rewrites that one. With
            // NEWITEM now 0, a later mode 1 call reads the Forums record instead of adding it
            // twice.
            queue.get(pos);
            queue.buf = entry;
            queue.put();
        }
    } else {
        FOR = ForumsBuffer{};
        FOR.ID = entry.ID;
        Forums.get(ForumsBuffer::ForumKey);
        ok = rt::errorCode() == 0;
    }
    if (ok) {
        const std::string dirName = "F" + std::to_string(entry.DIRNUMBER);
        if (ExistPath(3, 0, 1, rt::CLIP(Mem.FileDir.view()) + "\\" + dirName) == 0) {
            // UpdREF(7) is given no name, so the directory name has to stand in Mem beforehand.
            Mem.Dirnamn = dirName;
            UpdREF(7);
        }
        // Reached only when the record was read or added; after a failure these fields keep their
        // previous values.
        Mem.Description = entry.DESCRIPTION;
        Mem.Dirnamn = dirName;
        Mem.ForumNumber = entry.ID;
        Mem.ForumType = entry.FORUMTYPE;
    }
    OP_CLOSE(0, TABLE::Forums);
    return ok;
}

}  // namespace

void qy::import::ResetTargets() {
    touched.free();
    nextDirNumber = 0;
}

// Only mode 5 uses id, kind and allowed; the other modes leave them alone. An unlisted mode such
// as 3 returns 0.
std::uint8_t FindOrAddForum(std::uint8_t mode, std::string_view name, ImportDbQueue& queue, std::uint32_t& id,
                            std::uint8_t& kind, std::uint8_t& allowed) {
    switch (mode) {
        case 0:
            queue.free();
            touched.free();
            return 1;
        case 1:
            return openAsCurrent(name, queue) ? 1 : 0;
        case 2:
            load(queue);
            return 1;
        case 4:
            return keepTouched(queue) ? 1 : 0;
        case 5:
            return findOrAdd(name, queue, id, kind, allowed) ? 1 : 0;
        case 6:
            return lookUp(queue, name) ? 1 : 0;
        default:
            return 0;
    }
}
