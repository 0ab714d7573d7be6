// The window of StartTask, the countdown before a scheduled run.

#include "library/setup/task_windows.h"
#include "runtime/ui/list.h"

namespace qy::setup {

rt::WindowDesc StartTaskWindow(CountdownVars& v) {
    using namespace rt::build;
    return window("", {0, 0, 250, 186})
        .system()
        .help("~Using_the_Task_Manager")
        .add(group(kCdInstrGroup, " Instructions ", {4, 2, 242, 62})
                 .boxed()
                 .add(textBox(kCdInstr, {8, 12, 234, 48}).readOnly().vscroll().use(v.instructions)))
        .add(option(kCdOptions, " Processing options ", {4, 66, 150, 66})
                 .boxed()
                 .use(v.option)
                 .add(radio(kCdRunNow, " Run now ", {10, 76, 120, 10}).value("0"))
                 .add(radio(kCdPostpone, " Postpone", {10, 87, 60, 10}).value("1"))
                 .add(radio(kCdSkip, " Skip this time", {10, 98, 120, 10}).value("2"))
                 .add(radio(kCdDeactivate, " Deactivate task", {10, 109, 120, 10}).value("3"))
                 .add(radio(kCdDeactivateAll, " Deactivate task manager", {10, 120, 140, 10}).value("4")))
        .add(spin(kCdHours, {72, 86, 26, 11}, "@n02", 1, 24).step(1).hide().use(v.hours))
        .add(prompt(kCdHoursLabel, "hour(s)", {101, 87, 40, 10}).hide())
        .add(list(kCdList, {4, 136, 242, 28},
                  "140L(2)|M~Task ~@s50@48L(2)|M~Next date~@D17@40L(2)|M~Next time~@T4@")
                 .from(v.rows,
                       rt::fields(&DueTaskRow::DESCRIPTION, &DueTaskRow::NEXTDATE, &DueTaskRow::NEXTTIME)))
        .add(button(kCdOk, "OK", {150, 168, 45, 14}).defaultButton())
        .add(button(kCdAbort, "Abort", {200, 168, 45, 14}));
}

}  // namespace qy::setup
