/*
 * Runs countPerson over MsgNmbr twice, once along FromKey and once along ToKey, then hands both
 * totals to storeCounts, whose result is returned unless both totals are zero.
 */
#include <limits>

#include "library/import/import.h"
#include "library/import/person_counts.h"
#include "library/tables/catalogue.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

std::uint8_t CountPersMsg() {
    using qy::import::countPerson;
    OP_CLOSE(1, TABLE::MsgNmbr);
    // Sets the number to 4294967295, the largest value 32 bits hold, so no message number sorts
    // above it.
    auto highest = [](MsgNmbrBuffer& m) { m.MSGNUMBER = std::numeric_limits<std::uint32_t>::max(); };
    const std::uint32_t from = countPerson(MsgNmbr, MSG, MsgNmbrBuffer::FromKey, &MsgNmbrBuffer::FROMALPHA,
                                           &MsgNmbrBuffer::FROMID, highest);
    const std::uint32_t to = countPerson(MsgNmbr, MSG, MsgNmbrBuffer::ToKey, &MsgNmbrBuffer::TOALPHA,
                                         &MsgNmbrBuffer::TOID, highest);
    OP_CLOSE(0, TABLE::MsgNmbr);
    if (from == 0 && to == 0) return 3;
    return qy::import::storeCounts(from, to);
}
