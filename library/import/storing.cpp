// The import's storing phase and its count passes.

#include "library/import/import_run.h"

namespace qy::import {

StepResult ImportRun::nextDatabaseStep() { return finishStep(); }
StepResult ImportRun::storeSliceStep() { return finishStep(); }
StepResult ImportRun::carbonCopiesStep() { return finishStep(); }
StepResult ImportRun::countPersonsStep() { return finishStep(); }
StepResult ImportRun::countThreadsStep() { return finishStep(); }
StepResult ImportRun::countSectionsStep() { return finishStep(); }
StepResult ImportRun::saveFileIndexStep() { return finishStep(); }

}  // namespace qy::import
