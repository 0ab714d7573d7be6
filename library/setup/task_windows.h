#pragma once
// The windows of the scheduled tasks: their control numbers, the rows they show and their
// descriptions. Private to library/setup.

#include <cstdint>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::setup {

// ---------------------------------------------------------------------------------------------
// The countdown before a scheduled run.

enum CountdownControl {
    kCdInstrGroup = 1,
    kCdInstr,
    kCdHours,
    kCdHoursLabel,
    kCdOptions,
    kCdRunNow,
    kCdPostpone,
    kCdSkip,
    kCdDeactivate,
    kCdDeactivateAll,
    kCdList,
    kCdOk,
    kCdAbort,
};

// The countdown's choices, as its option group holds them.
namespace CountdownOption {
constexpr std::uint8_t RunNow = 0, Postpone = 1, Skip = 2, Deactivate = 3, DeactivateAll = 4;
}

struct DueTaskRow {
    rt::Str<50> DESCRIPTION;
    std::int32_t NEXTDATE = 0;
    std::int32_t NEXTTIME = 0;
    std::uint32_t ID = 0;
};

struct CountdownVars {
    rt::Queue<DueTaskRow> rows;
    rt::Str<400> instructions;
    std::uint8_t option = CountdownOption::RunNow;
    std::int32_t hours = 0;
};

rt::WindowDesc StartTaskWindow(CountdownVars& v);

}  // namespace qy::setup
