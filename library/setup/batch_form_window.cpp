// The windows of BrowseBatch, the Predefined Import Procedures list, and UpdateBatch, the
// procedure form.

#include "library/setup/task_windows.h"
#include "library/tables/tables.h"
#include "runtime/ui/list.h"

namespace qy::setup {

rt::WindowDesc BrowseBatchWindow(rt::Queue<BatchListRow>& rows) {
    using namespace rt::build;
    return window(" Predefined Import Procedures [0]", {0, 0, 240, 130})
        .system()
        .resizable()
        .maxBox()
        .minSize(186, 70)
        .help("~Predefining_an_import_procedure_for_the_Task_Manager")
        .add(list(kBlList, {4, 4, 232, 104}, "200L(2)|M~Description~@s50@")
                 .from(rows, rt::fields(&BatchListRow::DESCRIPTION))
                 .dragId("BATCH")
                 .imm()
                 .vscroll())
        .add(button(kBlInsert, "&Insert", {98, 112, 42, 14}).tip("Add a new import definition"))
        .add(button(kBlUpdate, "&Update", {144, 112, 42, 14}).tip("Update highlighted import definition"))
        .add(button(kBlDelete, "&Delete", {190, 112, 42, 14}).tip("Delete highlighted import definition"));
}

rt::WindowDesc UpdateBatchWindow(BatchFormVars& v) {
    using namespace rt::build;
    rt::ControlDesc general = tab(kBfGeneral, "General");
    general
        .add(
            group(kBfDescGroup, " Import Batch Description ", {8, 20, 246, 26})
                .boxed()
                .add(entry(kBfDesc, {14, 31, 234, 11}, "@s50").use(BAT.DESCRIPTION).tip("Import definition")))
        .add(group(kBfTypeGroup, " Import file type ", {8, 50, 246, 26})
                 .boxed()
                 .add(list(kBfType, {14, 61, 140, 12}, "88L@s22@")
                          .from(v.types, rt::fields(&FileTypeRow::TYPESTRING))
                          .drop(31)
                          .use(v.typeName)
                          .tip("Import file type")));

    rt::ControlDesc kinds = tab(kBfKinds, "Msg types");
    kinds
        .add(check(kBfMailCheck, " Mail import to:", {8, 22, 90, 10})
                 .use(BAT.MAILMSG)
                 .tip("Mail message import"))
        .add(entry(kBfMailName, {100, 21, 130, 11}, "@s100").use(v.mailName).tip("Target mail database"))
        .add(button(kBfMailLookup, "...", {234, 20, 14, 13}).tip("Lookup mail database"))
        .add(check(kBfForumCheck, " Forum message import to:", {8, 38, 90, 10})
                 .use(BAT.FORUMMSG)
                 .tip("Forum message import"))
        .add(entry(kBfForumName, {100, 37, 130, 11}, "@s100").use(v.forumName).tip("Target Forum database"))
        .add(button(kBfForumLookup, "...", {234, 36, 14, 13}).tip("Lookup Forum database"))
        .add(check(kBfNewsCheck, " Newsgroup message import", {8, 54, 150, 10})
                 .use(BAT.NEWSGROUPMSG)
                 .tip("Newsgroup message import"))
        .add(option(kBfFilter, "", {8, 68, 240, 30})
                 .boxed()
                 .use(BAT.MSGFILTER)
                 .add(radio(kBfAllMsg, " Import all messages", {14, 74, 200, 10}).value("0"))
                 .add(radio(kBfNoMsg, " Import no messages (database creation only)", {14, 85, 220, 10})
                          .value("2")));

    rt::ControlDesc method = tab(kBfMethod, "Method");
    method.add(option(kBfMethodOption, " Preferred file selection method ", {8, 20, 200, 50})
                   .boxed()
                   .use(BAT.SELMETHOD)
                   .add(radio(kBfTree, " Directory Tree selection", {14, 32, 160, 10})
                            .value("0")
                            .tip("Select all files in directory tree"))
                   .add(radio(kBfDir, " Directory selection", {14, 43, 160, 10})
                            .value("1")
                            .tip("Select all files in directory"))
                   .add(radio(kBfFile, " File selection", {14, 54, 160, 10})
                            .value("2")
                            .tip("Select files manually")));

    rt::ControlDesc files = tab(kBfFiles, "File spec");
    files
        .add(group(kBfDirGroup, "Directory for import files: ", {8, 20, 246, 26})
                 .boxed()
                 .add(entry(kBfDirShown, {14, 31, 212, 11}, "@s254").readOnly().use(v.dir))
                 .add(button(kBfLookup, "...", {232, 30, 16, 13}).tip("Directory lookup")))
        .add(group(kBfMasksGroup, "", {8, 50, 246, 26})
                 .boxed()
                 .add(entry(kBfMasksShown, {14, 61, 234, 11}, "@s100").readOnly().use(v.masks)))
        .add(group(kBfListGroup, " File list ", {8, 50, 246, 58})
                 .boxed()
                 .hide()
                 .add(list(kBfList, {14, 61, 234, 44}, "200L(2)|M~FileName~@s100@")
                          .from(v.files, rt::fields(&BatchFileRow::FILENAME))
                          .vscroll()));

    rt::ControlDesc options = tab(kBfOptions, "Options");
    options
        .add(check(kBfReimport, " Allow reimport", {8, 22, 150, 10})
                 .use(BAT.ALLOWREIMP)
                 .tip("Update existing messages"))
        .add(check(kBfAttach, " Attach a topic to all imported mail messages", {8, 36, 220, 10})
                 .use(v.attachTopic)
                 .tip("Attach a topic"))
        .add(group(kBfTopicGroup, " Topic ", {8, 50, 246, 26})
                 .boxed()
                 .add(entry(kBfTopic, {14, 61, 212, 11}, "@s40").use(v.topicName).tip("Selected topic"))
                 .add(button(kBfTopicLookup, "...", {232, 60, 16, 13}).tip("Lookup topic")));

    return window(" Update Import definition", {0, 0, 262, 170})
        .system()
        .help("~Predefining_an_import_procedure_for_the_Task_Manager")
        .add(sheet(kBfSheet, {4, 4, 254, 110})
                 .add(std::move(general))
                 .add(std::move(kinds))
                 .add(std::move(method))
                 .add(std::move(files))
                 .add(std::move(options)))
        .add(group(kBfInstrGroup, " Instructions ", {4, 116, 200, 50})
                 .boxed()
                 .add(textBox(kBfInstr, {8, 126, 192, 36}).readOnly().vscroll().use(v.instructions)))
        .add(button(kBfOk, "OK", {210, 150, 45, 14}).defaultButton());
}

}  // namespace qy::setup
