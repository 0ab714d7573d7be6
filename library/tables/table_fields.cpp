/*
 * Links a table's field definitions to the buffer holding its current record, so that text filters
 * can evaluate them. RegisterTableFields finds the buffer function by table number and passes it
 * on with the definition of the table's File.
 */
#include "library/tables/table_fields.h"

#include "library/tables/tables.h"
#include "runtime/file/fields.h"

namespace {

// The buffer is named inside the function so that each call finds the calling thread's own.
#define QY_BUFFER(n, buffer) \
    case n:                  \
        return [] { return static_cast<void*>(&buffer); }

// An address returned here instead would tie the fields to the buffer of the thread that
// registered them. Gaps such as 14 to 16 and 36 to 38 give an empty function, so a new table has
// no filter fields until it gets a case here.
rt::BufferFn bufferOf(int table) {
    switch (table) {
        QY_BUFFER(1, COD);
        QY_BUFFER(2, FOR);
        QY_BUFFER(3, MSG);
        QY_BUFFER(4, TXT);
        QY_BUFFER(5, PER);
        QY_BUFFER(6, SEC);
        QY_BUFFER(7, THR);
        QY_BUFFER(8, CTL);
        QY_BUFFER(9, SIN);
        QY_BUFFER(10, NHR);
        QY_BUFFER(11, HRE);
        QY_BUFFER(12, DOS);
        QY_BUFFER(13, MAI);
        QY_BUFFER(17, CCR);
        QY_BUFFER(18, IMP);
        QY_BUFFER(19, CCT);
        QY_BUFFER(20, CCO);
        QY_BUFFER(21, CMA);
        QY_BUFFER(22, REF);
        QY_BUFFER(23, PLI);
        QY_BUFFER(24, TID);
        QY_BUFFER(25, MST);
        QY_BUFFER(26, TAS);
        QY_BUFFER(27, FLI);
        QY_BUFFER(28, WOR);
        QY_BUFFER(29, MAS);
        QY_BUFFER(30, STO);
        QY_BUFFER(31, TOC);
        QY_BUFFER(32, SEA);
        QY_BUFFER(33, PUR);
        QY_BUFFER(34, BAT);
        QY_BUFFER(35, TIM);
        QY_BUFFER(39, WD);
        QY_BUFFER(40, OUI);
        QY_BUFFER(41, TLO);
        QY_BUFFER(42, TLI);
        QY_BUFFER(43, NEO);
        default:
            return {};
    }
}

#undef QY_BUFFER

}  // namespace

void RegisterTableFields(const TableEntry& table) {
    // A table without a buffer function or without a File is passed over silently, as there is
    // nothing to register.
    if (rt::BufferFn buffer = bufferOf(table.number); buffer && table.file)
        rt::registerFields(table.file->def(), std::move(buffer));
}
