#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

rt::Str<100> CallNeo(std::uint32_t number) {
    OP_CLOSE(1, TABLE::Neo);
    NEO = NeoBuffer{};
    NEO.ID = number;
    Neo.get(NeoBuffer::IDKey);
    rt::Str<100> text;
    if (rt::errorCode() == 0) text = NEO.NEOGROUP.view();
    OP_CLOSE(0, TABLE::Neo);
    return text;
}
