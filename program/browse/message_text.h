#pragma once
// The text of a browse's current message below its list: page by page, with the search hits of
// the text marked one at a time. The engine keeps what the text box, its page and hit buttons and
// the hit count show, so that a test drives it without a window; the browse shows it after every
// step (browse_window.cpp).

#include <cstdint>

#include "library/wordindex/lexer.h"
#include "program/browse/browse.h"
#include "runtime/core/str.h"

namespace qy::browse {

// Where the hits of a text come from; the standard search, the key-word tab and the word-index
// search each fill the queue in their own way (fillHits).
enum class HitSource { None, Found, KeyWord, Search };

// What the word-index search left for the Search tab's marking.
struct SearchMarking {
    bool phraseMode = false;
    PhraseWordQueue phrase;
    rt::Queue<HitWordQRow> words;  // the searched words, marked when not a phrase
};

struct TextDisplay {
    rt::Str<kPageChars> page;  // the text box's variable
    std::uint8_t pageCount = 0;
    std::uint8_t pageShown = 0;  // 0 for a one-page text, else 1 to 3
    bool paged = false;
    std::int32_t pageStart = 0, pageEnd = 0, pageOffset = 0;
    WordPosQueue hits;
    long hitIndex = 0;
    // The selection in the text box, in page positions (end below start: none).
    long selStart = 0, selEnd = -1;
    // The buttons: shown and enabled.
    bool pageButtonsShown = false, prevPageEnabled = false, nextPageEnabled = false;
    bool hitButtonsShown = false, prevHitEnabled = false, nextHitEnabled = false;
    std::uint32_t shownText = 0;  // the text number loaded last (0: none)

    // A new current message: its text loaded, page 1 shown and, with a source of hits, the hits
    // built and the first one selected (paging to it). MsgText must be open.
    void show(std::uint32_t textNumber, std::string_view subject, HitSource source,
              const SearchMarking& marking);
    // No current message: everything empty and hidden.
    void clear();

    // The buttons.
    void nextHit();
    void previousHit();
    void nextPage();
    void previousPage();

    // Pages until text position s is shown and selects s to e.
    void showHit(std::int32_t s, std::int32_t e);

  private:
    void stepPage(int by);
    void afterPageButton();
    void fillHits(HitSource source, const SearchMarking& marking);
    void selectHit(std::size_t row);
    long textPos(long pagePos) const { return pagePos + pageOffset; }
};

}  // namespace qy::browse
