// The import's conversion phase and its end.

#include "library/import/import_run.h"

namespace qy::import {

void ImportRun::start() {}
bool ImportRun::abortRequested() { return true; }
void ImportRun::closeRequested() {}
void ImportRun::close() {}

StepResult ImportRun::setupStep() { return finishStep(); }
StepResult ImportRun::nextDirectoryStep() { return finishStep(); }
StepResult ImportRun::nextFileStep() { return finishStep(); }
StepResult ImportRun::convertStep() { return finishStep(); }
StepResult ImportRun::finishStep() { return StepResult::Finished; }
StepResult ImportRun::abortRun() {
    close();
    return StepResult::Aborted;
}

}  // namespace qy::import
