#pragma once
// The runtime's error state: every runtime call that can fail sets the calling thread's error code,
// and services test it afterwards, as the original runtime's ERRORCODE() worked.

#include <string>
#include <string_view>

namespace rt {

namespace err {
constexpr int kNone = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNoMemory = 8;
constexpr int kEntryNotFound = 30;  // queue GET by position or key found nothing
}  // namespace err

// The calling thread's last error code, 0 after a successful call.
int errorCode();
// Its text: the one given with the code, else the runtime's standard text for the code.
std::string errorText();
void setError(int code, std::string_view text = {});
void clearError();

// The standard text of a code ("" when the runtime has none).
std::string_view standardErrorText(int code);

}  // namespace rt
