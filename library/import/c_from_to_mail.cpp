/*
 * Counts the current person's mail as sender and as receiver through two keys of the Mail table
 * and stores both totals.
 */
#include <limits>

#include "library/import/import.h"
#include "library/import/person_counts.h"
#include "library/tables/catalogue.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"

std::uint8_t CFromToMail(std::uint8_t mode) {
    using qy::import::countPerson;
    OP_CLOSE(1, TABLE::Mail);
    // Fills the remaining key fields with their largest values, so a search starts at the person's
    // last possible entry.
    auto highest = [](MailBuffer& m) {
        m.DATE = std::numeric_limits<std::int32_t>::max();
        m.TIME = std::numeric_limits<std::int32_t>::max();
        m.MAILID = std::numeric_limits<std::uint32_t>::max();
    };
    const std::uint32_t from =
        countPerson(Mail, MAI, MailBuffer::FromKey, &MailBuffer::FROMALPHA, &MailBuffer::FROMID, highest);
    const std::uint32_t to =
        countPerson(Mail, MAI, MailBuffer::ToKey, &MailBuffer::TOALPHA, &MailBuffer::TOID, highest);
    OP_CLOSE(0, TABLE::Mail);
    // Without mail, mode 0 returns 3, mode 1 clears both counts and returns 2, others return 0.
    if (from == 0 && to == 0) {
        if (mode == 0) return 3;
        if (mode == 1) {
            PER.FROMCOUNT = 0;
            PER.TOCOUNT = 0;
            return 2;
        }
        return 0;
    }
    return qy::import::storeCounts(from, to);
}
