#include <string>

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"

std::uint8_t HoldRec(rt::File& table, std::size_t key, std::uint8_t byKey, std::string_view position) {
    table.hold(1);
    if (byKey) {
        table.get(key);
    } else {
        table.reget(position);
    }
    const int code = rt::errorCode();
    if (code == 0) return 1;
    const std::string text = rt::errorText();
    // A failed read leaves the hold armed for the next one: nothing may stay held.
    table.release();

    if (!Unattended()) {
        switch (code) {
            case rt::err::kNotFound:
                rt::MESSAGE(
                    "The record has been deleted by another user!\r\n                   Update is cancelled!",
                    rt::CLIP(table.name()));
                break;
            case rt::err::kHeld:
                rt::MESSAGE("The record is locked by another user!\r\nUpdate is cancelled, try again later!",
                            "The record is not accessible!");
                break;
            default:
                rt::MESSAGE(
                    "               The record cannot be read!\r\nUpdate is cancelled, try again later!",
                    "The record is not accessible!");
                break;
        }
    }
    rt::setError(code, text);
    return 0;
}
