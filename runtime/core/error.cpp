/*
 * Keeps the last error of each thread as a code with an optional text in a fixed buffer. setError
 * stores both and clearError resets them; errorCode and errorText read them back later on the same
 * thread, so no lock is needed. When no text came with the code, errorText falls back on the table
 * in standardErrorText.
 */
#include "runtime/core/error.h"

#include <algorithm>
#include <cstring>

namespace rt {
namespace {

// Trivially destructible, so that a table closed while the process exits (after the thread-locals
// have gone) still finds its error state usable. A longer text is cut.
struct ErrorState {
    int code = 0;
    std::size_t length = 0;
    char text[2048];
};

thread_local ErrorState t_error;

}  // namespace

int errorCode() { return t_error.code; }

std::string errorText() {
    // A length of 0 is the mark for "no text given"; the buffer may still hold the bytes of an
    // earlier error.
    if (t_error.length != 0) return std::string(t_error.text, t_error.length);
    return std::string(standardErrorText(t_error.code));
}

void setError(int code, std::string_view text) {
    t_error.code = code;
    t_error.length = std::min(text.size(), sizeof t_error.text);
    // An empty view may carry a null pointer, which memcpy must not be given even for 0 bytes.
    if (t_error.length != 0) std::memcpy(t_error.text, text.data(), t_error.length);
}

void clearError() {
    t_error.code = 0;
    t_error.length = 0;
}

// The results are views of string literals, so they stay valid for good.
std::string_view standardErrorText(int code) {
    switch (code) {
        case err::kNone:
            return "";
        case err::kFileNotFound:
            return "File Not Found";
        case err::kPathNotFound:
            return "Path Not Found";
        case err::kAccessDenied:
            return "Access Denied";
        case err::kNoMemory:
            return "Insufficient Memory";
        case err::kEntryNotFound:
            return "Entry Not Found";
        // The record-file codes (runtime/file).
        case 4:
            return "Too Many Open Files";
        case 32:
            return "File Is Already Locked";
        case 33:
            return "Record Not Available";
        case 35:
            return "Record Not Found";
        case 37:
            return "File Not Open";
        case 40:
            return "Creates Duplicate Key";
        case 43:
            return "Record Is Already Held";
        case 45:
            return "Invalid Filename";
        case 46:
            return "Keys Must Be Rebuilt";
        case 47:
            return "Invalid Record Declaration";
        case 52:
            return "File Already Open";
        case 56:
            return "Transaction Already Active";
        case 90:
            return "File System Error";
        default:
            return "";
    }
}

}  // namespace rt
