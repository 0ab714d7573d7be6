/*
 * Rolls back when a runtime error is pending and returns 1, or returns 0 if there is none.
 */
#include <string>

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "runtime/core/error.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

std::uint8_t CheckTransaction() {
    const int code = rt::errorCode();
    if (code == 0) return 0;
    const std::string text = rt::errorText();
    if (!Unattended()) rt::MESSAGE("Transaction Frame Error!\r\n" + text, "Warning!");
    rt::ROLLBACK();
    // The caller still sees the error that led here, whatever the rollback left.
    rt::setError(code, text);
    return 1;
}
