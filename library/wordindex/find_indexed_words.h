#pragma once
// The word finder "Find one or more Indexed Words": the typed text cut into words, each checked
// against the stop list and scanned for in the word list by the chosen mode. The logic takes its
// scan as a function so that tests drive it without windows; FindIndexedWords is its dialog.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/wordindex/find_keyword.h"
#include "library/wordindex/pro_search.h"

namespace qy::wordindex {

// The words of a typed text, upper case, "?" and "*" counted as word characters.
std::vector<std::string> SplitSearchWords(std::string_view text);

struct FinderOptions {
    bool wholeWord = false;
    bool soundex = false;
    bool startsWith = true;
    bool approximate = false;
    bool phrase = false;
    std::int32_t degree = 1;
    std::string text;
};

// Which option controls are enabled and shown, after the option rules.
struct FinderEnabled {
    bool wholeWord = true, soundex = true, startsWith = true, approximate = true, phrase = true;
    bool degree = false;  // the degree prompt and spin box, shown and enabled
};
struct FinderControls : FinderEnabled {
    bool next = false;     // "Next" shown
    bool starred = false;  // the text holds "*"
    FinderEnabled saved;   // the states before the first "*"; only read while starred
};

// The rules after a change of a box (the box's new value already in `o`); `continues` when the
// search state holds a saved position.
void ApplySoundexRule(FinderOptions& o, FinderControls& c);
void ApplyApproximateRule(const FinderOptions& o, FinderControls& c);
void ApplyPhraseRule(FinderOptions& o, FinderControls& c, bool continues);
void ApplyStarRule(const FinderOptions& o, FinderControls& c);

// One word scan: true when it completed (GlobalResponse 1).
using FinderScan = std::function<bool(rt::Queue<HitPtrQRow>&, const ScanRequest&)>;

struct FinderOutcome {
    std::uint8_t result = 2;
    bool close = false;       // at least one scan ran
    bool focusEntry = false;  // the entry field gets the focus
};

// "OK": StopWords must be open. Empties and fills `phrase`, records the text and the phrase option
// in `state`, and collects the hits of every word in `hits`.
FinderOutcome FinderOk(FinderOptions& o, rt::Queue<HitPtrQRow>& hits, rt::Queue<PhraseWordQRow>& phrase,
                       SearchState& state, const FinderScan& scan);

}  // namespace qy::wordindex

// The dialog, on the calling thread; GlobalResponse 1 after a completed scan or "Next", else 2.
void FindIndexedWords(rt::Queue<HitPtrQRow>& hits, rt::File& wordList, const rt::Queue<DatFieldQRow>& fields,
                      SearchState& state, rt::Queue<PhraseWordQRow>& phrase, DatFileDesc& desc);
