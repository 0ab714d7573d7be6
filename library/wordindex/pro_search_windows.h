#pragma once
// The control numbers of the professional search's windows. Private to library/wordindex and its
// tests.

#include <cstdint>

#include "library/wordindex/pro_search.h"
#include "runtime/ui/builder.h"

namespace qy::wordindex {

// " Professional Search ".
enum SearchControl {
    kPsStep1 = 901,
    kPsStep2,
    kPsStep3,
    kPsFound,
    kPsInsert,
    kPsSelectAll,
    kPsFoundDelete,
    kPsOrGroup,
    kPsOrList,
    kPsAddPrompt1,
    kPsAddPrompt2,
    kPsOr,
    kPsAnd,
    kPsDelete,
    kPsDeleteAll,
    kPsNot,
    kPsAndGroup,
    kPsAndList,
    kPsGetMsgs,
    kPsNextBlock,
    kPsCancel,
    kPsBox1,
    kPsBox2,
    kPsBox3
};

// " Building Message List".
enum ProgressControl { kBmText1 = 951, kBmText2, kBmFoundPrompt, kBmCount, kBmPhrase };

// "Find one or more Indexed Words".
enum FinderControl {
    kFwGroup = 881,
    kFwText,
    kFwWhole,
    kFwSoundex,
    kFwStarts,
    kFwApprox,
    kFwPhrase,
    kFwDegreePrompt,
    kFwDegree,
    kFwOk,
    kFwNext,
    kFwCancel
};

// " Finding a Keyword".
enum FindKeywordControl { kFkMoment = 861, kFkProgress, kFkCancel };

// The word finder's variables.
struct FinderVars {
    rt::Str<256> text;
    std::int16_t whole = 0, soundex = 0, approx = 0, phrase = 0;
    std::uint16_t starts = 1, degree = 1;
};

// The rows of the three lists as the window shows them: the caller's rows with the colours that
// show their marks.
struct ShownFoundRow {
    std::int32_t WORDCOUNT = 0;
    rt::Str<40> THEWORD;
    std::int32_t NFG = -1, NBG = -1, SFG = -1, SBG = -1;
};
struct ShownListRow {
    rt::Str<3> CONDITION;
    rt::Str<40> THEWORD;
    std::int32_t NFG = -1, NBG = -1, SFG = -1, SBG = -1;
};

// The drag identifier of found words, and the cursors of their drag: prop::Cursor index 1 over a
// list that takes them, index 2 elsewhere.
inline constexpr const char* kFoundDragId = "LIST";
inline constexpr const char* kKeyCursor = "~Key.cur";
inline constexpr const char* kMultKeyCursor = "~MultKey.cur";
inline constexpr const char* kMultDropCursor = "~MultDrop.cur";

rt::WindowDesc ProSearchWindow(rt::Queue<ShownFoundRow>& found, rt::Queue<ShownListRow>& orList,
                               rt::Queue<ShownListRow>& andList);
rt::WindowDesc BuildingListWindow();
rt::WindowDesc FinderWindow(FinderVars& v);
rt::WindowDesc FindingKeywordWindow();

}  // namespace qy::wordindex
