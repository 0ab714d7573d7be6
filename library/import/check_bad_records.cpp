/*
 * Counts the unreadable records of an input file and decides whether reading goes on. Mode 0
 * starts a new count, mode 1 adds one bad record, and false tells the caller to give the file up.
 * The count is shared by all callers.
 */
#include <string>

#include "library/import/engine_state.h"
#include "library/import/import.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"

namespace {
std::uint8_t badRecords = 0;
}

void qy::import::ResetBadRecords() { badRecords = 0; }

bool CheckBadRecords(std::uint8_t mode, std::uint32_t position, std::uint32_t records,
                     std::string_view readError) {
    if (mode == 0) {
        badRecords = 0;
        return true;
    }
    if (mode != 1) return true;
    // Stops at 255, since a wrap to 0 would let reading resume.
    if (badRecords < 255) ++badRecords;
    // Four bad records are tolerated; the fifth ends the file.
    if (badRecords <= 4) return true;
    const std::string type = rt::CLIP(ImpFileType.view());
    const bool navcis = type == "NavCIS 1.7x-" || type == "NavCIS 1.6x";
    if (!Unattended() && (navcis || type == "OUI")) {
        const std::string product = navcis ? "NavCIS" : "OUI";
        // Multiplied in 64 bits: position 50,000,000 times 100 would overflow 32.
        const unsigned long percent =
            records == 0 ? 0 : static_cast<unsigned long>(std::uint64_t{position} * 100 / records);
        rt::MESSAGE(
            "Quillery has processed " + std::to_string(percent) + " % of this " + product + " file " +
                "and have encountered 5 bad records! They are probably deleted records that are still " +
                "retained in the file. To ensure data integrity this file will be skipped! \r\n\r\n" +
                "To physically remove deleted records from your " + product +
                " file, always use the EXIT and PACK " + "option when closing your " + product +
                " session after records have been purged!",
            readError, rt::icon::Exclamation);
    }
    return false;
}
