#pragma once
// PurgeMess's window: its control numbers and description (purge_mess_window.cpp, beside the
// procedure). Private to program/maintenance and its tests.

#include <string>

#include "runtime/ui/builder.h"

namespace qy::maintenance {

enum PurgeControl {
    kPurgeGroup = 1101,
    kPurgePrompt1,
    kPurgeCounter1,
    kPurgePrompt2,
    kPurgeCounter2,
    kPurgePrompt3,
    kPurgeCounter3,
    kPurgeAged,
    kPurgeWeeks,
    kPurgeWeeksPrompt,
    kPurgeCaption,
    kPurgeProgress,
    kPurgeStart,
    kPurgeAbort,
    kPurgeNormalColor,
    kPurgeLogo
};

struct PurgeLook {
    bool count = false;  // count mode: the texts of counting
    bool mail = false;
    std::string counterFace;  // display item 35
    long counterSize = 0;
    long readOnlyColor = 0;  // display item 23; 0 or below: the default
};

rt::WindowDesc PurgeMessWindow(const PurgeLook& look);

}  // namespace qy::maintenance
