// The import process's dispatch on its state.

#include "library/import/import_run.h"

namespace qy::import {

ImportRun::ImportRun(ImportView& view) : view_(view) {}

StepResult ImportRun::step() {
    switch (state) {
        case state::kSetup:
            return setupStep();
        case state::kNextDirectory:
            return nextDirectoryStep();
        case state::kNextFile:
            return nextFileStep();
        case state::kConvert:
            return convertStep();
        case state::kNextDatabase:
            return nextDatabaseStep();
        case state::kStore:
            return storeSliceStep();
        case state::kCarbonCopies:
            return carbonCopiesStep();
        case state::kCountPersons:
            return countPersonsStep();
        case state::kCountThreads:
            return countThreadsStep();
        case state::kCountSections:
            return countSectionsStep();
        case state::kSaveFileIndex:
            return saveFileIndexStep();
        default:
            return finishStep();
    }
}

}  // namespace qy::import
