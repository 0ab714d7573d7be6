// The windows of BrowseTasks, the Scheduled Tasks list, and UpdateTask, the task form.

#include "library/setup/task_windows.h"
#include "library/tables/tables.h"
#include "runtime/ui/list.h"

namespace qy::setup {

// Describes the task list and the task form as data; opening them and handling their events is
// left to the callers. The list takes its rows from the caller's queue. The form's controls are
// bound partly to the caller's TaskFormVars and partly straight to the shared record TAS, so
// typing changes those variables directly and both must outlive the window. The control numbers
// given here are the ones the form's event loop and its enable and disable ranges work with.
rt::WindowDesc BrowseTasksWindow(rt::Queue<TaskListRow>& rows) {
    using namespace rt::build;
    using R = TaskListRow;
    // The columns must stand in the same order as the members in the fields call below, since
    // nothing else links a heading to its value. Their widths add up to 110 + 26 + 50 + 36 + 50 +
    // 36 = 308, inside the list's 322.
    constexpr const char* kFormat =
        "110L(2)|M~Description~@s50@"
        "26C(2)|M~Active~@s6@"
        "50L(2)|M~Next date~@s15@"
        "36L(2)|M~Next time~@s10@"
        "50L(2)|M~Last date~@s15@"
        "36L(2)|M~Last time~@s10@";
    return window(" Scheduled Tasks [0]", {0, 0, 330, 130})
        .system()
        .resizable()
        .maxBox()
        .minSize(186, 70)
        .help("~Setting_up_a_task")
        .add(list(kTlList, {4, 4, 322, 104}, kFormat)
                 .from(rows, rt::fields(&R::DESCRIPTION, &R::ACTIVE, &R::NEXTDATE, &R::NEXTTIME, &R::LASTDATE,
                                        &R::LASTTIME))
                 .imm()
                 .vscroll())
        .add(button(kTlInsert, "&Insert", {188, 112, 42, 14}).tip("Add a new task"))
        .add(button(kTlUpdate, "&Update", {234, 112, 42, 14}).tip("Update highlighted task"))
        .add(button(kTlDelete, "&Delete", {280, 112, 42, 14}).tip("Delete highlighted task"));
}

// The description, run dates and clean-up choices edit TAS directly. The activity boxes and repeat
// days go through v, because TaskForm has to apply its rules before they reach the record.
rt::WindowDesc UpdateTaskWindow(TaskFormVars& v) {
    using namespace rt::build;
    // Copied once with trailing blanks removed, for all the date and time entries below. The
    // caller must have set both pictures by now.
    const std::string date(v.datePicture.clipped()), time(v.timePicture.clipped());

    rt::ControlDesc basics = tab(kTfBasics, " Basics ");
    basics
        .add(group(kTfDescGroup, " Task description ", {8, 20, 246, 26})
                 .boxed()
                 .add(entry(kTfDesc, {14, 31, 234, 11}, "@s50").use(TAS.DESCRIPTION).tip("Task description")))
        .add(check(kTfDeactivate, " Deactivate this task ", {8, 50, 120, 10})
                 .use(v.deactivate)
                 .tip("Deactivate task"))
        .add(check(kTfDeactivateAll, " Deactivate all tasks ", {130, 50, 120, 10}).use(v.allDeactivated))
        .add(check(kTfRunNow, " Run task when exiting the Task Manager ", {8, 62, 200, 10})
                 .use(v.runNow)
                 .tip("Run task when exciting the Task Manager"))
        .add(prompt(kTfNextPrompt, "Run next date and time:", {8, 78, 100, 10}))
        .add(entry(kTfNextDate, {110, 77, 60, 11}, date)
                 .use(TAS.RUNNEXTDATE)
                 .tip("Next date the task should run"))
        .add(entry(kTfNextTime, {174, 77, 40, 11}, time)
                 .use(TAS.RUNNEXTTIME)
                 .tip("Next time the task should run"))
        .add(prompt(kTfLastPrompt, " Last ran date and time: ", {8, 92, 100, 10}))
        .add(entry(kTfLastDate, {110, 91, 60, 11}, date).readOnly().use(TAS.LASTRUNDATE))
        .add(entry(kTfLastTime, {174, 91, 40, 11}, time).readOnly().use(TAS.LASTRUNTIME));

    // The order fixes the meaning of v.days: index 0 is Sunday, and control kTfSunday + d belongs
    // to index d. Changing it would shift the days in stored tasks.
    static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    rt::ControlDesc weekly = group(kTfWeekGroup, "", {8, 20, 246, 48}).boxed();
    // The time is read-only because it repeats the next run time, which is edited on the Basics
    // tab.
    weekly.add(prompt(kTfWeekPrompt, "Repeat daily at ", {14, 30, 60, 10}))
        .add(entry(kTfWeekTime, {76, 29, 40, 11}, time).readOnly().use(v.weekTime));
    // Four boxes to a row. Friday is d = 5, so it goes to x = 14 + 1 * 60 = 74 and y = 43 + 1 * 11
    // = 54, below Monday.
    for (int d = 0; d < 7; ++d)
        weekly.add(check(kTfSunday + d, kDays[d], {14 + (d % 4) * 60, 43 + (d / 4) * 11, 58, 10})
                       .use(v.days[d])
                       .tip(std::string("Repeat task each ") + kDays[d]));
    rt::ControlDesc monthly = group(kTfMonthGroup, "", {8, 72, 246, 36}).boxed();
    monthly.add(prompt(kTfMonthPrompt, "Repeat monthly at ", {14, 82, 60, 10}))
        .add(entry(kTfMonthTime, {76, 81, 40, 11}, time).readOnly().use(v.monthTime));
    // Five days, 24 units apart, the last starting at x = 110. The picture has two digits and so
    // admits 32 to 99, which TaskForm::monthDayChanged refuses. A 0 means the place is not used.
    for (int d = 0; d < 5; ++d)
        monthly.add(entry(kTfDay1 + d, {14 + d * 24, 94, 20, 11}, "@n02")
                        .use(v.monthDays[d])
                        .msg("Day of month")
                        .tip("Repeat task on this day each month"));
    rt::ControlDesc repeat = tab(kTfRepeat, " Repeat schedule ");
    repeat.add(std::move(weekly)).add(std::move(monthly));

    rt::ControlDesc procedures = tab(kTfProcedures, " Import procedures ");
    // The list shows the description alone, while the identifier stays in the queue row for the
    // form to work with. The "BATCH" drop identifier lets procedures be dropped here as well as
    // added with the buttons.
    procedures.add(
        group(kTfProcGroup, " Import procedures that run in this task ", {8, 20, 246, 88})
            .boxed()
            .add(list(kTfProcList, {14, 31, 170, 72}, "170L(2)|M~Description~@s50@")
                     .from(v.procedures, rt::fields(&TaskProcedureRow::DESCRIPTION))
                     .dropId("BATCH")
                     .vscroll())
            .add(button(kTfProcInsert, "&Insert", {190, 31, 58, 14}).tip("Define a new import procedure"))
            .add(button(kTfProcUpdate, "&Update", {190, 48, 58, 14})
                     .tip("Update the highlighted import procedure"))
            .add(button(kTfProcSelect, "&Select", {190, 65, 58, 14})
                     .msg("Select a predefined import procedure")
                     .tip("Include a predefined import procedure"))
            .add(
                button(kTfProcRemove, "&Remove", {190, 82, 58, 14}).tip("Remove the highlighted procedure")));

    rt::ControlDesc cleanup = tab(kTfCleanup, " Cleanup procedures ");
    // These boxes write to TAS and need no handler of their own. kTfIndex closes the range that
    // starts at kTfProcGroup, which the form disables for a delete, so a control added to these
    // two tabs should be numbered between them.
    cleanup.add(
        group(kTfCleanGroup, " Procedures to run after import on each affected database", {8, 20, 246, 66})
            .boxed()
            .add(check(kTfDupElim, " Merge duplicate persons ", {14, 32, 200, 10})
                     .use(TAS.DODUPELIM)
                     .tip("Run the Merge Duplicate procedure"))
            .add(check(kTfPurge, " Purge deleted messages ", {14, 45, 200, 10})
                     .use(TAS.DOPURGE)
                     .tip("Run the Purg Deleted Messages procedure"))
            .add(check(kTfCount, " Count messages, persons etc ", {14, 58, 200, 10})
                     .use(TAS.DOCOUNT)
                     .tip("Run the Count procedure"))
            .add(check(kTfIndex, " Index words ", {14, 71, 200, 10})
                     .use(TAS.DOINDEX)
                     .tip("Run the Word Indexing procedure")));

    // The tabs are counted in the order they are added: TaskForm::tabChanged takes 3 to be the
    // procedures and picks the instruction text by this position. OK is the one button outside the
    // tabs; closing the window leaves without saving.
    return window(" Update Task", {0, 0, 262, 170})
        .system()
        .help("~Setting_up_a_task")
        .add(sheet(kTfSheet, {4, 4, 254, 110})
                 .add(std::move(basics))
                 .add(std::move(repeat))
                 .add(std::move(procedures))
                 .add(std::move(cleanup)))
        .add(group(kTfInstrGroup, " Instructions ", {4, 116, 200, 50})
                 .boxed()
                 .add(textBox(kTfInstr, {8, 126, 192, 36}).readOnly().vscroll().use(v.instructions)))
        .add(button(kTfOk, "OK", {210, 150, 45, 14}).defaultButton());
}

}  // namespace qy::setup
