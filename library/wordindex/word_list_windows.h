#pragma once
// The indexed-word list window: control numbers, the list row and the window description.
// Private to library/wordindex and its tests.

#include <cstdint>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::wordindex {

enum WordListControl { kWordSheet = 921, kWordByCount, kWordByWord, kWordListBox, kWordDelete };

// One row of the page shown; the four colours of each cell are -1 for the default.
struct WordRow {
    rt::Str<40> THEWORD;
    std::int32_t W_NORMALFG = -1;
    std::int32_t W_NORMALBG = -1;
    std::int32_t W_SELECTEDFG = -1;
    std::int32_t W_SELECTEDBG = -1;
    std::int32_t WORDCOUNT = 0;
    std::int32_t C_NORMALFG = -1;
    std::int32_t C_NORMALBG = -1;
    std::int32_t C_SELECTEDFG = -1;
    std::int32_t C_SELECTEDBG = -1;
    std::int32_t WORDID = 0;
    std::uint8_t PURGE = 0;  // 1: marked for deletion
    rt::Str<255> POSITION;
};

rt::WindowDesc WordListWindow(rt::Queue<WordRow>& rows);

}  // namespace qy::wordindex
