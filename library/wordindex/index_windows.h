#pragma once
// The windows of the indexer and of the indexing window: their control numbers and
// descriptions (one file each, beside the procedure). Private to library/wordindex and its tests.

#include <string>
#include <string_view>

#include "runtime/ui/builder.h"

namespace qy::wordindex {

// INDEXFILE1's progress window. Numbers of their own: it opens on the indexing window's thread.
enum IndexingControl {
    kIdxCaption = 801,
    kIdxRead,
    kIdxOutOf,
    kIdxRange,
    kIdxProgress,
    kIdxStatus,
    kIdxBreak
};

// " PRO Word Indexing [name]", or " Scheduled PRO Word Indexing [name]".
std::string IndexingTitle(std::string_view description, bool scheduled);
rt::WindowDesc IndexingWindow(std::string_view title);

// AutoIndex's window.
enum AutoIndexControl {
    kAutoInstructionsGroup = 821,
    kAutoInstructions,
    kAutoAdvice,
    kAutoOptionsGroup,
    kAutoPartial,
    kAutoFull,
    kAutoRecount,
    kAutoCancel
};

struct AutoIndexLook {
    std::string instructions;
    std::string entryFace;  // display item 35
    long entrySize = 0;
    long readOnlyColor = 0;  // display item 23; 0 or below: the default
};

rt::WindowDesc AutoIndexWindow(const AutoIndexLook& look);

}  // namespace qy::wordindex

namespace qy::wordindex {
// The word list, the Ignore list and the set-up wizard stay shut while the indexer runs: true
// after a box under `title` says why.
bool RefusedWhileIndexing(std::string_view title);
}  // namespace qy::wordindex
