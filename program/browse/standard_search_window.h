#pragma once
// The window of the standard search (standard_search_window.cpp), shared by MailFind and FindText
// and by their tests.

#include <cstdint>

#include "runtime/ui/builder.h"

namespace qy::browse {

enum FindControl : int {
    kFindTextEntry = 1,
    kFindNext = 2,
    kFindOptions = 3,
    kFindPanel = 4,
    kFindSheet = 5,
    kFindSearchTab = 6,  // the four option tabs in order
    kFindStartTab = 7,
    kFindMatchTab = 8,
    kFindDateTab = 9,
    kFindSearchIn = 10,
    kFindSearchInBoth = 11,
    kFindSearchInSubject = 12,
    kFindStartAt = 13,
    kFindStartNewest = 14,
    kFindStartOldest = 15,
    kFindCase = 16,
    kFindWord = 17,
    kFindFromPrompt = 18,
    kFindFromDate = 19,
    kFindToPrompt = 20,
    kFindToDate = 21,
    kFindProgress = 30,  // made at every restart that shows it
};

// The window's two sizes in dialog units.
constexpr int kFindWidth = 167;
constexpr int kFindCollapsed = 40;
constexpr int kFindExpanded = 98;

// What sets the twins' windows apart.
struct FindTwinTexts {
    const char* searchBoth;
    const char* searchSubject;
    const char* startNewest;
    const char* startOldest;
    const char* tipNewest;  // the tooltip of the radio of value 1
    const char* tipOldest;
};

struct FindWindowVars {
    std::uint8_t& searchIn;
    std::uint8_t& startAt;
    std::int32_t& fromDate;
    std::int32_t& toDate;
};

rt::WindowDesc FindWindow(const FindTwinTexts& texts, FindWindowVars vars);

}  // namespace qy::browse
