/*
 * Tells whether SaveFile has a record for this database and message number, taking the error code
 * of the keyed read before the second OP_CLOSE.
 */
#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

bool InSaveFile(std::uint32_t database, std::uint32_t message) {
    OP_CLOSE(1, TABLE::SaveFile);
    IMP.FORUMNUMBER = database;
    IMP.MSGNUMBER = message;
    SaveFile.get(SaveFileBuffer::IDKEY);
    const bool found = rt::errorCode() == 0;
    OP_CLOSE(0, TABLE::SaveFile);
    return found;
}
