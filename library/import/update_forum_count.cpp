/*
 * Keeps the message count and the stale flag in a database's Forums record. An import raises the
 * flag before it stores anything, and storing the message table's record count takes it down
 * again. Both go through one helper that opens Forums, holds the record, changes it and closes the
 * table.
 */
#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace {

// Holds the database's Forums record, lets `change` set it and writes it back.
template <class Change>
std::uint8_t rewrite(std::uint32_t database, Change change) {
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = database;
    std::uint8_t done = 0;
    // Without a held record nothing is changed and the result stays 0.
    if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {}) == 1) {
        change();
        done = UppDat(Forums, 2, 7);
    }
    OP_CLOSE(0, TABLE::Forums);
    return done;
}

std::uint8_t storeCount(int table, rt::File& file) {
    OP_CLOSE(1, table);
    const long records = file.records();
    // Read while the table is still open. On an error or a negative number the old count and flag
    // are left alone.
    const bool counted = rt::errorCode() == 0 && records >= 0;
    OP_CLOSE(0, table);
    if (!counted) return 0;
    return rewrite(Mem.ForumNumber, [records] {
        FOR.MSGCOUNT = static_cast<std::uint32_t>(records);
        FOR.COUNTFLAG = 0;
    });
}

}  // namespace

std::uint8_t UpdateForumCount(std::uint8_t mode) {
    switch (mode) {
        case 23:
            return storeCount(TABLE::MsgNmbr, MsgNmbr);
        case 25:
            return storeCount(TABLE::Mail, Mail);
        case 24:
            OP_CLOSE(6, TABLE::NewHR, TABLE::CCT, TABLE::TempID);
            OP_CLOSE(1, TABLE::NewHR, TABLE::SaveFile, TABLE::TempID, TABLE::CCT);
            // The staging tables are used only if NewHR can be locked.
            NewHR.lock(1);
            if (rt::errorCode() != 0) return 0;
            NewHR.stream();
            CCTFile.stream();
            TempID.stream();
            return rt::errorCode() == 0 ? 1 : 0;
        default:
            return 0;
    }
}

std::uint8_t qy::import::MarkCountsStale(std::uint32_t database, bool& wasSet) {
    bool before = false;
    const std::uint8_t done = rewrite(database, [&before] {
        before = FOR.COUNTFLAG != 0;
        FOR.COUNTFLAG = 1;
    });
    // False as well when no record could be held, so the return value must be tested first.
    wasSet = before;
    return done;
}
