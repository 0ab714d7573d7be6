#pragma once
// The window descriptions of the person windows and their controls' equates.

#include <cstdint>

#include "runtime/ui/builder.h"

namespace qy::maintenance {

// Duplicates.
enum DuplicatesControl : int {
    kDupGroup = 4,
    kDupExistingPrompt = 6,
    kDupExisting = 7,
    kDupRemovedPrompt = 8,
    kDupRemoved = 9,
    kDupMergedPrompt = 10,
    kDupMerged = 11,
    kDupRemainingPrompt = 12,
    kDupRemaining = 13,
    kDupCaption = 14,
    kDupStart = 15,
    kDupAbort = 16,
    kDupProgress = 17,
    kDupLogo = 18,
};

// The texts that change with the database type.
struct PersonWords {
    const char* help;
    const char* group;
    const char* existing;
    const char* removed;
    const char* merged;
    const char* remaining;
};
const PersonWords& personWords(std::uint8_t databaseType);

rt::WindowDesc DuplicatesWindow();

}  // namespace qy::maintenance

namespace qy::maintenance {

// UpdatePerson.
enum UpdatePersonControl : int {
    kUpdString = 3,
    kUpdLast = 6,
    kUpdFirst = 8,
    kUpdAddress = 10,
    kUpdSent = 13,
    kUpdReceived = 15,
    kUpdOk = 16,
};

// The form over the calling thread's Person buffer.
rt::WindowDesc UpdatePersonWindow(std::uint8_t databaseType);

}  // namespace qy::maintenance
