#pragma once
// The import window's description and controls. Private to library/import.

#include "runtime/ui/builder.h"

namespace qy::import {

enum ImportItControl {
    kImpFilePrompt = 1,
    kImpFile,
    kImpTargetPrompt,
    kImpTarget,
    kImpExistingPrompt,
    kImpExisting,
    kImpSkippedPrompt,
    kImpSkipped,
    kImpConvertedPrompt,
    kImpConverted,
    kImpImportedPrompt,
    kImpImported,
    kImpHeading = 15,
    kImpCaption = 16,
    kImpProgress = 17,
    kImpAbort = 18,
};

// The window over the process-wide fields (ImportFileField, ImportTargetField, ImportCounters).
rt::WindowDesc ImportItWindow();

// Where the progress bar goes each time it is made again.
inline constexpr rt::Rect kImpProgressAt{6, 114, 268, 10};

}  // namespace qy::import
