/*
 * Tests whether a directory exists and may be entered, and in modes 3 and 4 tries to create it
 * when it does not. Modes 1 and 3 take the directory from the caller, 2 and 4 from the file name
 * of a table. The result is 1 only for a directory that was there beforehand; one created by this
 * call still gives 0.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/halt_box.h"
#include "library/tables/table_manager.h"
#include "runtime/core/str.h"
#include "runtime/sys/path.h"
#include "runtime/ui/dialogs.h"

namespace {

// What making the directory current proved: it exists and may be entered.
bool enterable(const std::string& osDir) {
    struct stat st {};
    return ::stat(osDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(osDir.c_str(), X_OK) == 0;
}

}  // namespace

std::uint8_t ExistPath(std::uint8_t mode, std::uint8_t table, std::uint8_t quiet, std::string_view path,
                       std::string_view extra) {
    std::string dir;
    switch (mode) {
        case 1:
        case 3:
            dir = rt::CLIP(path);
            // A relative path ends here, without a box or a creation.
            if (!rt::sys::isAbsolute(dir)) return 0;
            break;
        case 2:
        case 4: {
            const std::string file = TableFileName(table).str();
            const std::size_t sep = file.find_last_of('\\');
            // A file name without a backslash leaves the directory empty, which counts as not
            // found.
            dir = sep == std::string::npos ? std::string() : file.substr(0, sep);
            break;
        }
        default:
            return 0;
    }

    const std::string osDir = rt::sys::osPath(dir);
    if (!dir.empty() && enterable(osDir)) return 1;

    // The quiet flag silences this box only, not a failed creation below.
    if (!quiet && !Unattended()) {
        rt::BEEP();
        rt::MESSAGE("The specified path " + dir + " does not exist.\r\n" + std::string(extra),
                    " Path Not Found");
    }
    if (mode == 3 || mode == 4) {
        // Only the last directory of the path is created, so a missing parent makes this fail.
        if (dir.empty() || ::mkdir(osDir.c_str(), 0777) != 0) {
            rt::BEEP();
            HaltAfterBox(
                "The specified directory " + dir + " could not be created.\r\nQuillery will be halted.",
                " Directory Creation Error", "Probable access rights violation");
        }
    }
    return 0;
}
