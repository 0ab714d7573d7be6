/*
 * Compares the free space of a disk with what a job needs and, when it falls short, lets the user
 * decide. 0 means go on; any other result is the free byte count and means stop.
 */
#include <string>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "runtime/core/picture.h"
#include "runtime/ui/dialogs.h"

std::uint64_t CheckSpace(std::uint64_t bytesNeeded, std::string_view path) {
    std::uint64_t freeBytes = 0, totalBytes = 0;
    // A disk whose space cannot be read does not stop the job, and nothing is asked.
    if (!DiskSpace(path, freeBytes, totalBytes)) return 0;
    if (freeBytes >= bytesNeeded) return 0;
    // A cancelled or failing step (6) still asks: only a running schedule has nobody to ask.
    if (Mem.DoTask == 2) return freeBytes;
    rt::BEEP();
    const std::string text =
        "You have only " + rt::FORMAT(freeBytes, "@N13") + " bytes free on disk " + MountPointOf(path) + " " +
        "This may be too little for this process. Running out of diskspace may corrupt the currently "
        "accessed "
        "data file(s).Press OK if you want to continue and Cancel if you want to abort this process!";
    const int answer =
        rt::MESSAGE(text, "Warning", {}, rt::button::Ok | rt::button::Cancel, rt::button::Cancel);
    return answer == rt::button::Ok ? 0 : freeBytes;
}
