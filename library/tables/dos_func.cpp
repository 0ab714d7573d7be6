/*
 * Deletes one file, deletes the files a pattern matches, or tests whether a pattern finds
 * anything, as the operation number says. Directory and name are first joined into one path. A
 * pattern deletion sends each file through the single-file routine, so a locked or protected file
 * gets its own box before the closing summary. Unattended runs show no boxes and have just the
 * result, where 0 also stands for an unknown operation.
 */
#include <string>

#include "library/tables/file_search.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"
#include "runtime/sys/path.h"
#include "runtime/ui/dialogs.h"

namespace {

constexpr std::string_view kDeletionTitle = "File Deletion Error!";

// An absolute name wins over the directory, and a blank directory leaves the name as it is.
// "C:\Data" and "a.txt" give "C:\Data\a.txt"; a separator already at the end is not doubled.
std::string joined(std::string_view directory, std::string_view name) {
    const std::string dir = rt::CLIP(directory);
    const std::string file = rt::CLIP(name);
    if (dir.empty() || rt::sys::isAbsolute(file)) return file;
    return dir.back() == '\\' || dir.back() == '/' ? dir + file : dir + "\\" + file;
}

// Removes one file with the system's reports. 1 when it is gone or never was.
std::uint8_t removeFile(const std::string& name) {
    rt::REMOVE(name);
    switch (rt::errorCode()) {
        case 0:
        case rt::err::kFileNotFound:
            return 1;
        case rt::err::kAccessDenied:
            if (!Unattended())
                rt::MESSAGE("No access rights - the file " + name + " cannot be removed", kDeletionTitle);
            return 0;
        case rt::err::kAlreadyOpen:
            if (!Unattended())
                rt::MESSAGE("The file " + name + " is open and cannot be removed", kDeletionTitle);
            return 0;
        // Other errors show no box here.
        default:
            return 0;
    }
}

std::uint8_t removeMatching(std::string_view directory, std::string_view pattern) {
    const std::string dir = rt::CLIP(directory);
    bool all = true;
    // The list is complete before the first removal, so deleting cannot disturb the directory
    // walk. No match counts as success.
    for (const FoundEntry& e : FindEntries(joined(dir, pattern))) {
        if (e.directory) continue;
        // A name that cannot be written back would be "not found", which counts as removed.
        if (!e.nameable) {
            all = false;
            continue;
        }
        if (!removeFile(joined(dir, e.name))) all = false;
    }
    if (!all && !Unattended())
        rt::MESSAGE("One or more files have not been \r\nremoved in subdirectory " + dir, kDeletionTitle);
    return all ? 1 : 0;
}

}  // namespace

std::uint8_t DOSFunc(std::uint8_t operation, std::string_view directory, std::string_view name) {
    switch (operation) {
        case 3:
            return removeFile(joined(directory, name));
        case 4:
            return removeMatching(directory, name);
        case 5:
            // Directories count as found too.
            return FindEntries(joined(directory, name)).empty() ? 0 : 1;
        default:
            return 0;
    }
}
