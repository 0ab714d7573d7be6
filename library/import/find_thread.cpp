/*
 * Finds a thread by scanning the section's rows that share the heading's short sort name and
 * comparing the longer headings, and adds a thread when none matches. The scan relies on SecKey
 * keeping such rows together.
 */
#include <cstring>
#include <string>

#include "library/import/engine_state.h"
#include "library/import/import.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

std::uint8_t FindThread(std::uint32_t section, std::string_view heading, std::uint32_t& thread,
                        std::size_t sortLength, char* sortName) {
    // The sort name is not unique: "Printer drivers" and "Printer drum" both give "Printer dr", so
    // the 50-character heading decides.
    const rt::Str<10> alpha(heading);
    const rt::Str<50> full(heading);
    const std::string alphaUpper = rt::UPPER(rt::CLIP(alpha.view()));
    // Fills the caller's field to its full length with blanks and writes no terminating zero; a
    // longer value is cut.
    auto giveSortName = [&](std::string_view value) {
        const std::size_t n = value.size() < sortLength ? value.size() : sortLength;
        std::memmove(sortName, value.data(), n);
        std::memset(sortName + n, ' ', sortLength - n);
    };

    THR = ThreadsBuffer{};
    THR.SECSYSID = section;
    THR.ALPHA = alpha;
    Threads.setFromBuffer(ThreadsBuffer::SecKey);
    // The key folds case, so sort names that differ only in case lie among each other.
    for (Threads.next(); rt::errorCode() == 0; Threads.next()) {
        if (THR.SECSYSID != section || rt::UPPER(rt::CLIP(THR.ALPHA.view())) != alphaUpper) break;
        // Unlike the sort name test, this one heeds case, so "Printer" and "PRINTER" are separate
        // threads.
        if (rt::CLIP(THR.HEADING.view()) == rt::CLIP(full.view())) {
            thread = THR.THREADNUMBER;
            giveSortName(THR.ALPHA.view());
            return 0;
        }
    }

    // Under the import's lock on Control the number comes from its private counter.
    const std::uint32_t number = qy::import::DrawId();
    if (number == 0) {
        if (!Unattended()) rt::MESSAGE("Transaction Frame Error!", "Warning!");
        if (rt::inTransaction()) rt::ROLLBACK();
        return 1;
    }
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = number;
    THR.SECSYSID = section;
    THR.HEADING = full;
    THR.MSGCOUNT = 0;
    THR.DUMMY = 0;
    // On failure thread and sortName are still as the caller passed them.
    if (UppDat(Threads, 1, 8) == 0) return 1;
    thread = number;
    giveSortName(alpha.view());
    return 0;
}
