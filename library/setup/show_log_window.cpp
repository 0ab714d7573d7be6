// The window of ShowLog, the task log.

#include "library/setup/task_windows.h"
#include "runtime/ui/list.h"

namespace qy::setup {

rt::WindowDesc ShowLogWindow(TaskLogVars& v) {
    using namespace rt::build;
    using R = LogRunRow;
    using S = LogStepRow;
    constexpr const char* kRunFormat =
        "56L(2)|M*~Date started~@s15@"
        "44L(2)|M*~Time started~@s10@"
        "56L(2)|M*~Date finished~@s15@"
        "44L(2)|M*~Time finished~@s10@"
        "40L(2)|M*~Duration~@s10@"
        "28L(2)|M*~Result~@s7@";
    constexpr const char* kStepFormat =
        "40L(2)|M*~Type~@s10@"
        "150L(2)|M*~Description~@s50@"
        "40L(2)|M*~Duration~@s10@"
        "28L(2)|M*~Result~@s7@";
    return window(" Task Log", {0, 0, 290, 200})
        .system()
        .resizable()
        .maxBox()
        .minSize(220, 160)
        .help("~Using_the_Task_Manager")
        .add(group(kLgTaskGroup, " Task ", {4, 2, 282, 26})
                 .boxed()
                 .add(combo(kLgTask, {10, 12, 200, 12}, "200L@s50@")
                          .from(v.tasks, rt::fields(&TaskChoiceRow::DESCRIPTION))
                          .drop(1)
                          .msg("Task list")))
        .add(group(kLgRunGroup, " Logged task runs ", {4, 30, 282, 86})
                 .boxed()
                 .add(list(kLgRuns, {10, 40, 270, 72}, kRunFormat)
                          .from(v.runs,
                                rt::fields(&R::DATESTARTED, &R::DATESTARTED_NFG, &R::DATESTARTED_NBG,
                                           &R::DATESTARTED_SFG, &R::DATESTARTED_SBG, &R::TIMESTARTED,
                                           &R::TIMESTARTED_NFG, &R::TIMESTARTED_NBG, &R::TIMESTARTED_SFG,
                                           &R::TIMESTARTED_SBG, &R::DATEFINISHED, &R::DATEFINISHED_NFG,
                                           &R::DATEFINISHED_NBG, &R::DATEFINISHED_SFG, &R::DATEFINISHED_SBG,
                                           &R::TIMEFINISHED, &R::TIMEFINISHED_NFG, &R::TIMEFINISHED_NBG,
                                           &R::TIMEFINISHED_SFG, &R::TIMEFINISHED_SBG, &R::DURATION,
                                           &R::DURATION_NFG, &R::DURATION_NBG, &R::DURATION_SFG,
                                           &R::DURATION_SBG, &R::RESULT, &R::RESULT_NFG, &R::RESULT_NBG,
                                           &R::RESULT_SFG, &R::RESULT_SBG))
                          .imm()
                          .vscroll()
                          .msg("List of logged task runs")))
        .add(group(kLgStepGroup, " Log details", {4, 118, 282, 78})
                 .boxed()
                 .add(list(kLgSteps, {10, 128, 270, 64}, kStepFormat)
                          .from(v.steps,
                                rt::fields(&S::TYPE, &S::TYPE_NFG, &S::TYPE_NBG, &S::TYPE_SFG, &S::TYPE_SBG,
                                           &S::DESCRIPTION, &S::DESCRIPTION_NFG, &S::DESCRIPTION_NBG,
                                           &S::DESCRIPTION_SFG, &S::DESCRIPTION_SBG, &S::DURATION,
                                           &S::DURATION_NFG, &S::DURATION_NBG, &S::DURATION_SFG,
                                           &S::DURATION_SBG, &S::RESULT, &S::RESULT_NFG, &S::RESULT_NBG,
                                           &S::RESULT_SFG, &S::RESULT_SBG))
                          .vscroll()
                          .msg("Log detail list")));
}

}  // namespace qy::setup
