#pragma once
// The windows of the scheduled tasks: their control numbers, the rows they show and their
// descriptions. Private to library/setup.

#include <cstdint>

#include "library/setup/setup.h"
#include "library/tables/tables.h"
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

namespace qy::setup {

// ---------------------------------------------------------------------------------------------
// The task list and the task form.

enum TaskListControl { kTlList = 1, kTlInsert, kTlUpdate, kTlDelete };

struct TaskListRow {
    rt::Str<50> DESCRIPTION;
    rt::Str<6> ACTIVE;
    rt::Str<15> NEXTDATE;
    rt::Str<10> NEXTTIME;
    rt::Str<15> LASTDATE;
    rt::Str<10> LASTTIME;
    std::uint32_t ID = 0;
    rt::Str<512> POSITION;
};

rt::WindowDesc BrowseTasksWindow(rt::Queue<TaskListRow>& rows);

enum TaskFormControl {
    kTfSheet = 1,
    kTfBasics,
    kTfRepeat,
    kTfProcedures,
    kTfCleanup,
    kTfInstrGroup,
    kTfInstr,
    kTfOk,
    // " Basics "
    kTfDescGroup = 20,
    kTfDesc,
    kTfDeactivate,
    kTfDeactivateAll,
    kTfRunNow,
    kTfNextPrompt,
    kTfNextDate,
    kTfNextTime,
    kTfLastPrompt,
    kTfLastDate,
    kTfLastTime,
    // " Repeat schedule "
    kTfWeekGroup = 40,
    kTfWeekPrompt,
    kTfWeekTime,
    kTfSunday,  // to kTfSunday + 6, Saturday
    kTfMonthGroup = 50,
    kTfMonthPrompt,
    kTfMonthTime,
    kTfDay1,  // to kTfDay1 + 4
    // " Import procedures "
    kTfProcGroup = 60,
    kTfProcList,
    kTfProcInsert,
    kTfProcUpdate,
    kTfProcSelect,
    kTfProcRemove,
    // " Cleanup procedures "
    kTfCleanGroup = 70,
    kTfDupElim,
    kTfPurge,
    kTfCount,
    kTfIndex,
};

// A procedure of the task form: status 0 stored, 1 to add, 3 to delete.
struct TaskProcedureRow {
    rt::Str<50> DESCRIPTION;
    std::uint32_t TASKID = 0;
    std::uint32_t BATCHID = 0;
    std::uint8_t STATUS = 0;
};

struct TaskFormVars {
    std::uint8_t deactivate = 0;
    std::uint8_t runNow = 0;
    std::uint8_t allDeactivated = 0;
    std::uint8_t days[7] = {};
    std::uint8_t monthDays[5] = {};
    std::int32_t weekTime = 0, monthTime = 0;
    rt::Queue<TaskProcedureRow> procedures;
    rt::Str<2500> instructions;
    rt::Str<20> datePicture, timePicture;
};

rt::WindowDesc UpdateTaskWindow(TaskFormVars& v);

}  // namespace qy::setup

namespace qy::setup {

// ---------------------------------------------------------------------------------------------
// The procedure list and the procedure form.

enum BatchListControl { kBlList = 1, kBlInsert, kBlUpdate, kBlDelete };

struct BatchListRow {
    rt::Str<50> DESCRIPTION;
    std::uint32_t ID = 0;
    rt::Str<512> POSITION;
};

rt::WindowDesc BrowseBatchWindow(rt::Queue<BatchListRow>& rows);

enum BatchFormControl {
    kBfSheet = 1,
    kBfGeneral,
    kBfKinds,
    kBfMethod,
    kBfFiles,
    kBfOptions,
    kBfInstrGroup,
    kBfInstr,
    kBfOk,
    kBfDescGroup = 20,
    kBfDesc,
    kBfTypeGroup,
    kBfType,
    kBfMailCheck = 30,
    kBfMailName,
    kBfMailLookup,
    kBfForumCheck,
    kBfForumName,
    kBfForumLookup,
    kBfNewsCheck,
    kBfFilter,
    kBfAllMsg,
    kBfNoMsg,
    kBfMethodOption = 45,
    kBfTree,
    kBfDir,
    kBfFile,
    kBfDirGroup = 50,
    kBfDirShown,
    kBfLookup,
    kBfMasksGroup,
    kBfMasksShown,
    kBfListGroup,
    kBfList,
    kBfReimport = 60,
    kBfAttach,
    kBfTopicGroup,
    kBfTopic,
    kBfTopicLookup,
};

struct BatchFileRow {
    rt::Str<100> FILENAME;
    std::uint64_t SIZE = 0;
};

struct BatchFormVars {
    rt::Str<22> typeName;
    FileTypeQueue types;
    rt::Str<100> mailName, forumName;
    rt::Str<254> dir, masks;
    rt::Queue<BatchFileRow> files;
    std::uint8_t attachTopic = 0;
    rt::Str<40> topicName;
    rt::Str<2500> instructions;
};

rt::WindowDesc UpdateBatchWindow(BatchFormVars& v);

// What the procedure form shows for a file type (code 1 to 31).
struct BatchTypeRules {
    bool known = false;
    bool forumTarget = false;  // the forum database entry shown
    bool filter = false;       // "Import all messages" / "Import no messages ..." enabled
    bool methodPage = false;
    bool mailLine = false, forumLine = false, newsLine = false;
    bool mailEntry = true;     // shown
    bool fixedMethod = false;  // file selection, the option disabled
};
BatchTypeRules RulesOf(std::uint32_t code);

// The fixed message kinds and method of the type of the Batch record, and with `isNew` (a new
// procedure, or one whose type just changed) its defaults too. Unlike the wizard's presets, which
// set everything whenever a type is chosen.
void ApplyBatchDefaults(BatchBuffer& b, bool isNew);

}  // namespace qy::setup

namespace qy::setup {

// ---------------------------------------------------------------------------------------------
// The task log.

enum TaskLogControl { kLgTaskGroup = 1, kLgTask, kLgRunGroup, kLgRuns, kLgStepGroup, kLgSteps };

struct TaskChoiceRow {
    rt::Str<50> DESCRIPTION;
    std::uint32_t ID = 0;
};

// Each text column carries its colours: normal text and background, selected text and
// background (-1 the default).
struct LogRunRow {
    rt::Str<15> DATESTARTED;
    std::int32_t DATESTARTED_NFG = -1, DATESTARTED_NBG = -1, DATESTARTED_SFG = -1, DATESTARTED_SBG = -1;
    rt::Str<10> TIMESTARTED;
    std::int32_t TIMESTARTED_NFG = -1, TIMESTARTED_NBG = -1, TIMESTARTED_SFG = -1, TIMESTARTED_SBG = -1;
    rt::Str<15> DATEFINISHED;
    std::int32_t DATEFINISHED_NFG = -1, DATEFINISHED_NBG = -1, DATEFINISHED_SFG = -1, DATEFINISHED_SBG = -1;
    rt::Str<10> TIMEFINISHED;
    std::int32_t TIMEFINISHED_NFG = -1, TIMEFINISHED_NBG = -1, TIMEFINISHED_SFG = -1, TIMEFINISHED_SBG = -1;
    rt::Str<10> DURATION;
    std::int32_t DURATION_NFG = -1, DURATION_NBG = -1, DURATION_SFG = -1, DURATION_SBG = -1;
    rt::Str<7> RESULT;
    std::int32_t RESULT_NFG = -1, RESULT_NBG = -1, RESULT_SFG = -1, RESULT_SBG = -1;
    std::uint32_t TASKLOGID = 0;
};

struct LogStepRow {
    rt::Str<10> TYPE;
    std::int32_t TYPE_NFG = -1, TYPE_NBG = -1, TYPE_SFG = -1, TYPE_SBG = -1;
    rt::Str<50> DESCRIPTION;
    std::int32_t DESCRIPTION_NFG = -1, DESCRIPTION_NBG = -1, DESCRIPTION_SFG = -1, DESCRIPTION_SBG = -1;
    rt::Str<10> DURATION;
    std::int32_t DURATION_NFG = -1, DURATION_NBG = -1, DURATION_SFG = -1, DURATION_SBG = -1;
    rt::Str<7> RESULT;
    std::int32_t RESULT_NFG = -1, RESULT_NBG = -1, RESULT_SFG = -1, RESULT_SBG = -1;
    std::uint32_t TASKLOGID = 0;
    std::uint8_t ORDER = 0;
    std::uint32_t BATCHID = 0;
    std::int32_t DATESTARTED = 0, TIMESTARTED = 0;
};

struct TaskLogVars {
    rt::Queue<TaskChoiceRow> tasks;
    rt::Str<50> task;
    rt::Queue<LogRunRow> runs;
    rt::Queue<LogStepRow> steps;
};

rt::WindowDesc ShowLogWindow(TaskLogVars& v);

// A run's or step's duration: "N.A." unless it finished after it started and within a day.
std::string LogDuration(std::int32_t startDate, std::int32_t startTime, std::int32_t finishDate,
                        std::int32_t finishTime);

}  // namespace qy::setup
