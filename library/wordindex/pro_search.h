#pragma once
// The professional search over the word index: the lists a message browse keeps between calls,
// the search state with its saved block positions, the engine that evaluates the lists against
// the postings (MasIdx) block by block, and the phrase filter. The engine takes the queues and the
// state as plain structures and asks its questions through SearchView, so that tests drive it
// without a window; BUILDSEARCH is its window.

#include <cstdint>
#include <string>

#include "library/wordindex/lexer.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"

// A result id (TXT.MSGNUMBER) of a search run.
struct SearchIdQRow {
    std::uint32_t SYSID = 0;
    rt::Str<1> CONDITION;
};

// A word of the text last typed in the word finder, in order; FILTERED 1: not indexed.
struct PhraseWordQRow {
    rt::Str<40> WSWORD;
    std::int16_t FILTERED = 0;
};

// A row of the OR or the AND list.
struct SearchListRow {
    rt::Str<3> CONDITION;  // "NOT", or blank
    rt::Str<40> THEWORD;
    std::int32_t WORDCOUNT = 0;
    std::int32_t WORDID = 0;
    std::uint8_t MARKFLAG = 0;
};

// A row of the found-word list.
struct FoundWordQRow {
    std::int32_t WORDCOUNT = 0;
    rt::Str<40> THEWORD;
    std::int32_t WORDID = 0;
    std::uint8_t MARKFLAG = 0;
};

// What a browse keeps between searches; positions blank: no block to continue.
struct SearchState {
    std::int16_t DIRTYLIST = 0;
    rt::Str<6> LASTLIST;
    rt::Str<256> LEFTOFFAT;
    std::int32_t ANDLISTINITIALLOADDONE = 0;
    rt::Str<256> ORMASPOSITION;
    rt::Str<256> ANDMASPOSITION;
    std::int32_t ANDLISTDONE = 0;
    std::int32_t ANDLISTPTR = 0;
    std::int32_t ANDLISTCOUNT = 0;
    std::int32_t ORLISTDONE = 0;
    std::int32_t ORLISTCOUNT = 0;
    std::int32_t ORLISTPTR = 0;
    std::int16_t PHRASEMODE = 0;
    rt::Str<256> SEARCHSTRING;

    void blankPositions() {
        LEFTOFFAT = "";
        ORMASPOSITION = "";
        ANDMASPOSITION = "";
    }
    bool positionSaved() const {
        return !LEFTOFFAT.blank() || !ORMASPOSITION.blank() || !ANDMASPOSITION.blank();
    }
};

// Narrows `ids` to the messages whose subject or text holds the phrase's words one after the
// other. kind 1 or 3: forum or newsgroup (MsgNmbr and Threads must be open); 2: mail. MsgText,
// and Mail for kind 2, are opened for the call.
void PhraseFilter(const rt::Queue<PhraseWordQRow>& phrase, rt::Queue<SearchIdQRow>& ids, std::uint8_t kind);

namespace qy::wordindex {
// True when `text` (trailing blanks ignored) holds the phrase's words one after the other, cut
// into words as the indexer cuts them; a word that breaks a partial match may begin the phrase.
bool HoldsPhrase(std::string_view text, const rt::Queue<PhraseWordQRow>& phrase);
}  // namespace qy::wordindex

namespace qy::wordindex {

// What a search run shows while it works: the progress window " Building Message List".
class SearchView {
  public:
    virtual ~SearchView() = default;
    virtual void opened() {}
    virtual void count(long /*found*/) {}
    virtual void phraseMatching() {}
    virtual void closed() {}
};

// The caller's queues and state, as BUILDSEARCH receives them.
struct SearchLists {
    rt::Queue<SearchIdQRow>& ids;
    rt::Queue<HitWordQRow>& hitWords;
    rt::Queue<SearchListRow>& orList;
    rt::Queue<SearchListRow>& andList;
    rt::Queue<PhraseWordQRow>& phrase;
    SearchState& state;
    std::uint8_t kind = 1;  // for the phrase filter
};

constexpr long kScanAllBlock = 1000;

// One search run: the lists evaluated against the postings, one block of at most `pauseRecords`
// postings at a time with the "Search More?" question between blocks, or the scan over all
// messages when no word can drive. MsgText and MasIdx must be open. Returns the ids found.
long BuildMessageList(SearchLists& lists, long pauseRecords, SearchView& view);

// The word of the AND list that drives, and the OR list's sum (the start of a new search).
void InitAndList(SearchLists& lists);
void InitOrList(SearchLists& lists);

}  // namespace qy::wordindex

// The professional search window " Professional Search " on the calling thread (modal there).
// GlobalResponse 1 when it closed after a search run, 2 when cancelled. The queues and the state
// are the caller's and live as long as its browse.
void BUILDSEARCH(rt::Queue<SearchIdQRow>& ids, rt::Queue<HitWordQRow>& hitWords,
                 rt::Queue<SearchListRow>& orX, rt::Queue<SearchListRow>& andX,
                 rt::Queue<PhraseWordQRow>& phrase, std::uint8_t kind, rt::Queue<FoundWordQRow>& found,
                 SearchState& state);

namespace qy::wordindex {
// Adds a word to an OR or AND list unless it is there; the list stays sorted by word.
void AddToSearchList(rt::Queue<SearchListRow>& list, const FoundWordQRow& word);
}  // namespace qy::wordindex
