#pragma once
// The Ignore list and its form: control numbers, the list row and the window descriptions.
// Private to library/wordindex and its tests.

#include <cstdint>
#include <string>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::wordindex {

enum StopListControl { kStopList = 901, kStopInsert, kStopChange, kStopDelete };

struct StopRow {
    rt::Str<40> THEWORD;
    rt::Str<255> POSITION;
};

// The list font (display item 33) or the entry font (35); an empty face keeps the default.
struct ListFont {
    std::string face;
    long size = 0;
};
ListFont DisplayFontOf(std::uint8_t item);

rt::WindowDesc StopListWindow(rt::Queue<StopRow>& rows);

enum StopFormControl { kStopFormGroup = 911, kStopWord, kStopOk };

rt::WindowDesc UpdateStopWordWindow(std::uint8_t request, rt::Str<40>& word);

}  // namespace qy::wordindex

// The form over one stop word, on its caller's thread: GlobalRequest 1 adds, 2 changes, 3 deletes
// the row in STO (an addition starts from a cleared buffer). GlobalResponse 1 when it was done,
// else 2. Words are stored in upper case, as the indexer compares them.
void UpdateStopWord();
