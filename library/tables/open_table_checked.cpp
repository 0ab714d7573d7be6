#include <set>
#include <string>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/halt_box.h"
#include "library/tables/stored_records.h"
#include "library/tables/table_manager.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

namespace {

constexpr std::string_view kTerminate = "Quillery will terminate.";

std::string fileName() { return rt::CLIP(FileName); }

std::string directoryOfFileName() {
    const std::string f = fileName();
    const std::size_t sep = f.find_last_of('\\');
    return sep == std::string::npos ? std::string() : f.substr(0, sep);
}

[[noreturn]] void cannotCreate() {
    HaltAfterBox("The file " + fileName() + " is missing!\r\n" +
                     "This file cannot be created by the program\r\n" + "and Quillery will terminate.",
                 "File Open Error");
}

[[noreturn]] void cannotRebuild() {
    HaltAfterBox("The file " + fileName() + " cannot be rebuilt.\r\n" + std::string(kTerminate),
                 "File Rebuild Error");
}

[[noreturn]] void layoutIncorrect() {
    HaltAfterBox("The file " + fileName() + " cannot be opened\r\n" +
                     "as the file definition is incorrect.\r\n" + std::string(kTerminate),
                 " File Open Error - Invalid record declaration");
}

// The Search table is thrown away on every browse open, so a changed layout never costs data.
bool mayRecreate(const TableEntry& t) {
    if (t.number == TABLE::Search) return true;
    const auto records = StoredRecords(t, fileName());
    return records && *records == 0;
}

// A source file that cannot be opened goes back to the caller, closed, with the open's error.
bool sourceFails(rt::File& f, int code) {
    const std::string text = rt::errorText();
    if (f.isOpen()) f.close();
    rt::setError(code, text);
    return false;
}

}  // namespace

bool OpenTableChecked(const TableEntry& t, int accessCode, int mode) {
    rt::File& f = *t.file;
    const bool source = IsSourceTable(t.number);
    // Each mending step is tried once: a code that comes back after it was mended cannot be mended.
    std::set<int> mended;
    for (;;) {
        f.open(accessCode);
        const int code = rt::errorCode();
        if (code == 0 || code == rt::err::kAlreadyOpen) break;
        if (source) return sourceFails(f, code);
        const bool again = !mended.insert(code).second;

        switch (code) {
            case rt::err::kFileNotFound:
                if (again) cannotCreate();
                f.create();
                if (rt::errorCode() != 0) cannotCreate();
                continue;
            case rt::err::kPathNotFound:
                HaltAfterBox(
                    "The path " + directoryOfFileName() + " does not exist.\r\n" + std::string(kTerminate),
                    "Path Not Found", "Check your directory setup in Preferences and run File/Rebuild.");
            case rt::err::kAccessDenied:
                HaltAfterBox("The file " + fileName() + " cannot be opened!\r\n" + std::string(kTerminate),
                             " File Open Error - Access denied",
                             "Check your network access rights or the possible need for SHARE or VSHARE");
            case rt::err::kInvalidName:
                HaltAfterBox("The file " + fileName() + " cannot be opened.\r\n" +
                                 "The filename is not a valid DOS file name \r\n" + std::string(kTerminate),
                             "Invalid File Name Error");
            case rt::err::kKeysDamaged: {
                if (again) cannotRebuild();
                if (!Unattended()) {
                    rt::MESSAGE("The file " + fileName() + " cannot be opened\r\n" +
                                    "due to corrupted indices.\r\n" + "Automatic rebuild will take place.",
                                "File Open Error - Bad keys");
                }
                f.build();
                // A duplicate in a unique key leaves the file readable with the rest of its keys built.
                const int built = rt::errorCode();
                if (built != 0 && built != rt::err::kDuplicateKey) cannotRebuild();
                f.close();
                continue;
            }
            case rt::err::kLayoutDiffers:
                if (again || !mayRecreate(t)) layoutIncorrect();
                // The next open finds no file and creates it with the table's layout.
                DOSFunc(3, {}, fileName());
                continue;
            default: {
                std::string why = f.fileErrorText();
                if (why.empty()) why = rt::errorText();
                HaltAfterBox("The file " + fileName() + " cannot be opened.\r\n" + "Error no " +
                                 std::to_string(code) + "\r\n" + why + "\r\n" + std::string(kTerminate),
                             "File Open Error");
            }
        }
    }

    if (mode == 3) {
        f.empty();
        if (rt::errorCode() != 0) {
            HaltAfterBox("The file " + fileName() + " cannot be emptied.\r\n" +
                             "Exclusive access not granted \r\n" + std::string(kTerminate),
                         "File Empty Error");
        }
    } else if (mode == 5) {
        f.pack();
    }
    return true;
}
