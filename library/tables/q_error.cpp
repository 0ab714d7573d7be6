#include <string>

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "runtime/core/error.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

std::uint8_t QError(std::uint8_t mode) {
    const int code = rt::errorCode();
    if (code == 0 || code == rt::err::kEntryNotFound) return 0;
    const std::string errorText = rt::errorText();

    std::string text = errorText;
    std::string title = "Warning!";
    if (code == rt::err::kNoMemory) {
        text = "Insufficient memory!";
        title = "Fatal error!";
    } else if (code == 75) {
        text = "Invalid field type descriptor!";
        title = "Fatal error!";
    }

    if (mode == 7) {
        if (!Unattended()) rt::MESSAGE("Queue access error\r\n" + text, title);
    } else if (mode == 8) {
        rt::ROLLBACK();
        if (!Unattended())
            rt::MESSAGE("Queue access error\r\n" + text + "\r\nThe last transaction is rolled back.",
                        "Fatal error");
    }
    rt::setError(code, errorText);
    return 1;
}
