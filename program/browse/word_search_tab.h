#pragma once
// The word-index search run from a message browse: the professional search's lists and state,
// kept for the browse's life, and the storing of its result in the Search table that the Search
// tab shows.

#include <cstdint>
#include <functional>

#include "library/tables/browse_context.h"
#include "library/wordindex/pro_search.h"
#include "program/browse/browse_window.h"
#include "program/browse/message_text.h"

namespace qy::browse {

struct WordSearch {
    rt::Queue<SearchIdQRow> ids;
    rt::Queue<HitWordQRow> hitWords;
    rt::Queue<SearchListRow> orX, andX;
    rt::Queue<PhraseWordQRow> phrase;
    rt::Queue<FoundWordQRow> found;
    SearchState state;
};

// What a word-index search left for the browse.
enum class WordSearchEnd { NoIndex, Nothing, Found };

// Runs the search (kind 2 from the mail browse, 1 from the forum browse), narrows the result with
// `keep` when given (the ids the current view holds), and stores what is left in Search; the
// marking of the Search tab follows the result. `onSearchTab`: an empty result empties Search.
WordSearchEnd RunWordSearch(WordSearch& s, std::uint8_t kind, const std::function<bool(std::uint32_t)>& keep,
                            bool onSearchTab, SearchMarking& marking);
// What follows the search: the narrowing, the marking and the Search table.
WordSearchEnd StoreWordSearch(WordSearch& s, const std::function<bool(std::uint32_t)>& keep, bool onSearchTab,
                              SearchMarking& marking);

// A search's result is a view of its own: the browse starts it, and a return to tab 1 after an
// empty one, without the context and the filter values it stood on. Both contexts are cleared,
// each browse keeping its own in one of them.
void ClearWorkingContext(MailBrowseContext& mail, MsgBrowseContext& msg, FilterValues& values);

}  // namespace qy::browse
