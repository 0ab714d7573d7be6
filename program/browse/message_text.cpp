// The text display of a browse: pages and hits.

#include "program/browse/message_text.h"

#include "library/tables/tables.h"
#include "program/browse/standard_search.h"

namespace qy::browse {

// Keeps the state of a message text shown in pages, and which search hit in it is selected. A load
// through ShowMsgText fills the memo and the per-thread pager, and the hits are then built from
// that memo. Hits hold positions in the whole text, while the selection holds positions in the
// page, and pageOffset converts between them. Stepping a page drops the selection, so hit moves
// page first and select afterwards. Page steps redraw from the pager, so they must run on the
// thread that loaded the text.
void TextDisplay::clear() {
    page = "";
    TXT.MsgText = "";
    pageCount = pageShown = 0;
    paged = false;
    pageStart = pageEnd = pageOffset = 0;
    hits.free();
    hitIndex = 0;
    selStart = 0;
    selEnd = -1;
    pageButtonsShown = prevPageEnabled = nextPageEnabled = false;
    hitButtonsShown = prevHitEnabled = nextHitEnabled = false;
    shownText = 0;
}

// Must run after ShowMsgText has loaded the text: that call puts the subject line into the memo,
// so positions counted here match the paged text. The queue is emptied first, so a source without
// a branch below ends with no hits and hidden buttons.
void TextDisplay::fillHits(HitSource source, const SearchMarking& marking) {
    hits.free();
    // The standard search's and the word index's builders fill the queue here from the memo the
    // pager left, once they exist; the phrase of a word-index search is marked already.
    if (source == HitSource::Found) BuildFindPosQ(hits, Find.Text.view(), TXT.MsgText.view());
    if (source == HitSource::Search && marking.phraseMode)
        PhraseSearch(hits, TXT.MsgText.data(), TXT.MsgText.size(), marking.phrase);
    if (source == HitSource::Search && !marking.phraseMode) {
        rt::Queue<WordPosQRow> words;
        BUILDWORDPOSQ1(words, TXT.MsgText.clipped(), marking.words);
        for (std::size_t i = 1; i <= words.records(); ++i) {
            hits.buf.STARTPOS = words[i].STARTPOS;
            hits.buf.ENDPOS = words[i].ENDPOS;
            hits.add();
        }
    }
    hitButtonsShown = hits.records() > 0;
    prevHitEnabled = false;
    nextHitEnabled = hits.records() >= 2;
}

void TextDisplay::show(std::uint32_t textNumber, std::string_view subject, HitSource source,
                       const SearchMarking& marking) {
    const bool marking_ = source != HitSource::None;
    selStart = 0;
    selEnd = -1;
    hitIndex = 0;
    // Mode 1 returns 0 for a one-page text and leaves pageCount as it was, hence the reset in the
    // else branch.
    const std::uint8_t result =
        ShowMsgText(1, textNumber, pageCount, page, pageEnd, pageStart, pageOffset, marking_ ? subject : "");
    shownText = textNumber;
    if (result == 1) {
        pageShown = 1;
        paged = true;
        pageButtonsShown = true;
        prevPageEnabled = false;
        nextPageEnabled = true;
    } else {
        pageShown = pageCount = 0;
        paged = false;
        pageButtonsShown = prevPageEnabled = nextPageEnabled = false;
    }
    if (!marking_) {
        hits.free();
        hitButtonsShown = prevHitEnabled = nextHitEnabled = false;
        return;
    }
    fillHits(source, marking);
    if (hits.records() > 0) {
        showHit(hits[1].STARTPOS, hits[1].ENDPOS);
        hitIndex = 1;
    }
}

void TextDisplay::stepPage(int by) {
    if (!paged) return;
    const int to = pageShown + by;
    if (to < 1 || to > pageCount) return;
    pageShown = static_cast<std::uint8_t>(to);
    // Mode 1 would load the text again, so pages 1, 2 and 3 are redrawn with modes 2, 3 and 4.
    const std::uint8_t mode = to == 1 ? 2 : to == 2 ? 3 : 4;
    ShowMsgText(mode, shownText, pageCount, page, pageEnd, pageStart, pageOffset, "");
    prevPageEnabled = pageShown > 1;
    nextPageEnabled = pageShown < pageCount;
    selStart = 0;
    selEnd = -1;
}

void TextDisplay::showHit(std::int32_t s, std::int32_t e) {
    while (paged && s < pageStart && pageShown > 1) stepPage(-1);
    while (paged && pageEnd < s && pageShown < pageCount) stepPage(1);
    // With a first cut at 23,960, page 2 starts at text position 23,961 behind a 15-character
    // marker, so pageOffset is 23,945 and a hit at 23,961 is selected from 16.
    selStart = s - pageOffset;
    selEnd = e - pageOffset;
}

void TextDisplay::selectHit(std::size_t row) {
    showHit(hits[row].STARTPOS, hits[row].ENDPOS);
    hitIndex = static_cast<long>(row);
    prevHitEnabled = hitIndex >= 2;
    nextHitEnabled = hitIndex < static_cast<long>(hits.records());
}

void TextDisplay::nextHit() {
    // The search starts from the selection, not from hitIndex. Without a selection the end is -1,
    // which matches no hit's end.
    const long from = textPos(selStart), to = selEnd < selStart ? -1 : textPos(selEnd);
    for (std::size_t row = 1; row <= hits.records(); ++row) {
        if (hits[row].STARTPOS > from || (hits[row].STARTPOS == from && hits[row].ENDPOS != to)) {
            selectHit(row);
            return;
        }
    }
    nextHitEnabled = false;
}

void TextDisplay::previousHit() {
    const long from = textPos(selStart), to = selEnd < selStart ? -1 : textPos(selEnd);
    // Rows count from 1, so the unsigned counter ends the loop at 0 without wrapping.
    for (std::size_t row = hits.records(); row >= 1; --row) {
        if (hits[row].STARTPOS < from || (hits[row].STARTPOS == from && hits[row].ENDPOS != to)) {
            selectHit(row);
            return;
        }
    }
    prevHitEnabled = false;
}

// The first hit from the page's start on is selected when it is on the page.
void TextDisplay::afterPageButton() {
    const long from = pageStart;
    for (std::size_t row = 1; row <= hits.records(); ++row) {
        if (hits[row].STARTPOS > from || (hits[row].STARTPOS == from && hits[row].ENDPOS != from)) {
            // The next hit lies on a later page: nothing is selected, and hitIndex names the hit
            // before it.
            if (hits[row].STARTPOS > pageEnd) {
                selStart = 0;
                selEnd = -1;
                hitIndex = static_cast<long>(row) - 1;
            } else {
                selStart = hits[row].STARTPOS - pageOffset;
                selEnd = hits[row].ENDPOS - pageOffset;
                hitIndex = static_cast<long>(row);
            }
            prevHitEnabled = hitIndex >= 2;
            nextHitEnabled = hitIndex < static_cast<long>(hits.records());
            return;
        }
    }
    nextHitEnabled = false;
    prevHitEnabled = hits.records() > 0;
}

void TextDisplay::nextPage() {
    stepPage(1);
    afterPageButton();
}

void TextDisplay::previousPage() {
    stepPage(-1);
    afterPageButton();
}

}  // namespace qy::browse
