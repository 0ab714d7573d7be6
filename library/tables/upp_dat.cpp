/*
 * Carries out one write on a table and turns a failure into a result of 0, with a message and
 * clean-up chosen by `mode`. Mode 7 reports and lets go of the record, mode 8 rolls the
 * transaction back and reports, and any other mode stays silent. Messages are left out when the
 * program runs unattended, but the release and the rollback still happen.
 */
#include <string>

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"

namespace {

// The default serves both ways of adding, operations 1 and 4.
std::string_view firstLine(std::uint8_t operation) {
    switch (operation) {
        case 2:
            return "Record update error!";
        case 3:
            return "Record delete error!";
        default:
            return "Record add error!";
    }
}

std::string cause(int code, const std::string& text) {
    switch (code) {
        case rt::err::kAccessDenied:
        case rt::err::kNotAvailable:
        case rt::err::kNotFound:
            return "Record not available!";
        case rt::err::kDuplicateKey:
            return "A record with identical key already exists!";
        default:
            return text.substr(0, 50);
    }
}

}  // namespace

std::uint8_t UppDat(rt::File& table, std::uint8_t operation, std::uint8_t mode) {
    switch (operation) {
        case 1:
            table.add();
            break;
        case 2:
            table.put();
            break;
        case 3:
            table.erase();
            break;
        case 4:
            table.append();
            break;
        default:
            // An unknown operation touches nothing and gives no message or rollback, even in mode
            // 8.
            return 0;
    }
    const int code = rt::errorCode();
    if (code == 0) return 1;
    // Taken now, because the release, rollback or message below may change the current error; it
    // is set again at the end so that the caller can still examine it.
    const std::string text = rt::errorText();

    std::string message = std::string(firstLine(operation)) + "\r\n" + cause(code, text);
    if (mode == 7) {
        if (operation == 2 || operation == 3) table.release();
        if (!Unattended()) rt::MESSAGE(message, rt::CLIP(table.name()));
    } else if (mode == 8) {
        rt::ROLLBACK();
        message += "\r\nThe last transaction is rolled back.";
        if (!Unattended()) rt::MESSAGE(message, rt::CLIP(table.name()));
    }
    rt::setError(code, text);
    return 0;
}
