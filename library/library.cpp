/*
 * Resets the process-wide globals by assigning them one by one, so a new global needs its own line
 * here. The import engine's state is cleared through its own functions.
 */
#include "library/library.h"

#include "library/import/engine_state.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"

bool QyFil32Loaded() { return true; }

void ResetLibraryGlobals() {
    // A fresh group resets its fields together; a field added to MemGroup needs no line here.
    Mem = MemGroup{};
    MasIdxPath = "";
    FileName = "";
    FileTmpName = "";
    GlobalRequest = 0;
    GlobalResponse = 0;
    IndexingInProgress = 0;

    ImpFileType = "";
    ImpSelMethod = 0;
    ImpPath = "";
    ImpMasks = "";
    ImpFileNames = "";
    ImpMailMsg = 0;
    ImpForumMsg = 0;
    ImpNewsMsg = 0;
    ImpNoMessages = 0;
    ImpReimport = 0;
    ImpMailTopic = 0;
    ImpTargetName = "";
    ImpTargetKind = 0;
    ImpSaveSession = 0;

    ASCFileName = "";
    EXPFileName = "";
    TaskPostponeDate = 0;
    TaskPostponeTime = 0;

    qy::import::SetLockedCounter(nullptr);
    qy::import::ResetTargets();
    qy::import::ResetOwner();
    qy::import::ResetBadRecords();
}
