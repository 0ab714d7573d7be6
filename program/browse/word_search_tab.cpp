// The word-index search from a browse: no index, the search itself, the narrowing to the view and
// the Search table that holds the result for the Search tab.

#include "program/browse/word_search_tab.h"

#include <string>

#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/halt.h"
#include "runtime/ui/dialogs.h"

namespace qy::browse {

namespace {

constexpr int kSearchWait = 5;

std::string neo(std::uint32_t n) { return CallNeo(n).str(); }

// Emptied through the open file: the standard search window may hold it open too, and closing it
// under that window would leave it without its file.
// The caller has it open.
void emptySearch() {
    Search.empty();
    rt::clearError();
}

// Appends the ids in one transaction and builds the key once; a transaction that does not start
// appends nothing.
void store(const rt::Queue<SearchIdQRow>& ids) {
    emptySearch();
    rt::LOGOUT(kSearchWait, {&Search});
    if (CheckTransaction() != 0) return;
    bool ok = true;
    for (std::size_t i = 1; i <= ids.records() && ok; ++i) {
        SEA.ID = ids[i].SYSID;
        ok = UppDat(Search, 4, 8) == 1;
    }
    if (ok) rt::COMMIT();
    Search.lock();
    Search.build();
    const int rc = rt::errorCode();
    Search.unlock();
    if (rc != 0 && rc != 40) rt::HALT(rt::errorText());
    rt::clearError();
}

}  // namespace

WordSearchEnd RunWordSearch(WordSearch& s, std::uint8_t kind, const std::function<bool(std::uint32_t)>& keep,
                            bool onSearchTab, SearchMarking& marking) {
    OP_CLOSE(1, TABLE::MasIdx);
    const bool indexed = MasIdx.records() > 0;
    OP_CLOSE(0, TABLE::MasIdx);
    if (!indexed) {
        OP_CLOSE(1, TABLE::Neo);
        const std::string text = neo(46) + "\r\n" + neo(47), title = neo(48);
        OP_CLOSE(0, TABLE::Neo);
        rt::MESSAGE(text, title, rt::icon::Asterisk);
        return WordSearchEnd::NoIndex;
    }
    BUILDSEARCH(s.ids, s.hitWords, s.orX, s.andX, s.phrase, kind, s.found, s.state);
    return StoreWordSearch(s, keep, onSearchTab, marking);
}

WordSearchEnd StoreWordSearch(WordSearch& s, const std::function<bool(std::uint32_t)>& keep, bool onSearchTab,
                              SearchMarking& marking) {
    OP_CLOSE(1, TABLE::Search);
    if (keep)
        for (std::size_t i = s.ids.records(); i >= 1; --i)
            if (!keep(s.ids[i].SYSID)) s.ids.erase(i);
    rt::clearError();
    marking.phraseMode = s.state.PHRASEMODE != 0;
    marking.phrase.free();
    for (std::size_t i = 1; i <= s.phrase.records(); ++i) {
        marking.phrase.buf.WSWORD = s.phrase[i].WSWORD;
        marking.phrase.buf.FILTERED = s.phrase[i].FILTERED;
        marking.phrase.add();
    }
    marking.words.free();
    for (std::size_t i = 1; i <= s.hitWords.records(); ++i) {
        marking.words.buf = s.hitWords[i];
        marking.words.add();
    }
    if (s.ids.records() == 0) {
        if (onSearchTab) emptySearch();
        OP_CLOSE(0, TABLE::Search);
        return WordSearchEnd::Nothing;
    }
    store(s.ids);
    s.ids.free();
    return WordSearchEnd::Found;
}

void ClearWorkingContext(MailBrowseContext& mail, MsgBrowseContext& msg, FilterValues& values) {
    mail = MailBrowseContext{};
    msg = MsgBrowseContext{};
    values = FilterValues{};
}

}  // namespace qy::browse
