// The text display of a browse, driven without a window: pages, hits and the state of their
// buttons as the user steps through them.

#include "program/browse/message_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "library/tables/settings.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using qy::browse::HitSource;
using qy::browse::SearchMarking;
using qy::browse::TextDisplay;

// Drives one text display through showing, paging, hit stepping and clearing, and checks its
// public state after each call. The fixture fills the global character tables and a one-word
// phrase, and each test stores text number 5 before showing it, since the display loads it by
// number. Hits are kept as positions in the whole text while the selection is relative to the
// page, so tests compare them through the page offset.
class MessageTextTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        activate(1);
        // In these tables 0 lets a character start or continue a word. Only letters and digits do,
        // so the full stop in "zebra." ends the word and stays outside the hit.
        for (int c = 0; c < 256; ++c) {
            StartWordHash[c] = std::isalnum(c) ? 0 : 1;
            InWordHash[c] = std::isalnum(c) ? 0 : 1;
            EndWordHash[c] = 0;
        }
        marking.phraseMode = true;
        marking.phrase.buf.WSWORD = "ZEBRA";
        marking.phrase.add();
    }
    // A text of `length` characters of words, with "zebra" at each of `at`.
    static std::string text(std::size_t length, std::initializer_list<std::size_t> at) {
        // Positions count from 1. For a hit at p the seven characters cover p - 1 to p + 5, so the
        // z lands on p with a blank on either side. This needs p >= 2 and p + 5 <= length, or the
        // text would grow. The last character is made a letter so that clipping trailing blanks
        // cannot shorten the text.
        std::string s(length, ' ');
        for (std::size_t p = 1; p <= length; ++p) s[p - 1] = p % 8 == 0 ? ' ' : 'a';
        for (std::size_t p : at) s.replace(p - 2, 7, " zebra ");
        s.back() = 'a';
        return s;
    }
    // The selected text position, from the page's selection.
    long selected(const TextDisplay& d) const {
        // An end before the start means nothing is selected, reported as 0, which no 1-based
        // position can be.
        return d.selEnd < d.selStart ? 0 : d.selStart + d.pageOffset;
    }

    TextDisplay d;
    SearchMarking marking;
};

TEST_F(MessageTextTest, AOnePageTextHidesThePageButtonsAndMarksNothingWithoutASource) {
    addText(5, "Roses and a zebra.");
    d.show(5, "Subject line", HitSource::None, marking);
    EXPECT_EQ(std::string(d.page.clipped()), "Roses and a zebra.") << "no subject line without marking";
    EXPECT_FALSE(d.pageButtonsShown);
    EXPECT_FALSE(d.hitButtonsShown);
    EXPECT_EQ(d.hits.records(), 0u);
    d.show(5, "Zoo", HitSource::Search, marking);
    EXPECT_EQ(std::string(d.page.clipped()), "Subject: Zoo\r\n\r\nRoses and a zebra.");
    ASSERT_EQ(d.hits.records(), 1u);
    // The subject line and its two line breaks take 16 characters and "zebra" starts at 13 in the
    // text, so 16 + 13 = 29.
    EXPECT_EQ(d.selStart, 29);
    EXPECT_EQ(d.selEnd, 33);
    EXPECT_TRUE(d.hitButtonsShown);
    EXPECT_FALSE(d.prevHitEnabled) << "one hit disables both buttons";
    EXPECT_FALSE(d.nextHitEnabled);
    d.nextHit();
    EXPECT_FALSE(d.nextHitEnabled);
    EXPECT_EQ(d.selStart, 29) << "nothing after it";
}

TEST_F(MessageTextTest, ThePageButtonsStepThroughAThreePageText) {
    addText(5, text(60'000, {}));
    d.show(5, "", HitSource::None, marking);
    ASSERT_EQ(d.pageCount, 3);
    EXPECT_TRUE(d.pageButtonsShown);
    // Each step continues from the page the one before it left. The third and sixth press a button
    // already at its end and must change nothing.
    const struct {
        bool next;
        std::uint8_t page;
        bool prevEnabled, nextEnabled;
    } steps[] = {{true, 2, true, true},  {true, 3, true, false},  {true, 3, true, false},
                 {false, 2, true, true}, {false, 1, false, true}, {false, 1, false, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.page));
        s.next ? d.nextPage() : d.previousPage();
        EXPECT_EQ(d.pageShown, s.page);
        EXPECT_EQ(d.prevPageEnabled, s.prevEnabled);
        EXPECT_EQ(d.nextPageEnabled, s.nextEnabled);
        // Comparing the two conditions also proves that page 1 lacks the marker.
        EXPECT_EQ(std::string(d.page.clipped()).substr(0, 13) == "<CONTINUED>> ", s.page > 1);
    }
}

TEST_F(MessageTextTest, HitsOnLaterPagesAreReachedByPaging) {
    // Two hits on page 2, none on page 1.
    addText(5, text(40'000, {30'001, 35'001}));
    d.show(5, "", HitSource::Search, marking);
    ASSERT_EQ(d.hits.records(), 2u);
    EXPECT_EQ(d.pageShown, 2) << "the first hit is shown at once";
    EXPECT_EQ(selected(d), 30'001);
    EXPECT_FALSE(d.prevHitEnabled);
    EXPECT_TRUE(d.nextHitEnabled);

    d.previousPage();
    EXPECT_EQ(d.pageShown, 1);
    EXPECT_EQ(selected(d), 0) << "the first hit lies beyond page 1";
    // Index 0 stands before the first hit, so the next step goes to hit 1 and not past it.
    EXPECT_EQ(d.hitIndex, 0);
    EXPECT_TRUE(d.nextHitEnabled);
    d.nextHit();
    EXPECT_EQ(d.pageShown, 2) << "Next hit pages";
    EXPECT_EQ(selected(d), 30'001);
    // The selection start counts from 1 within the page, the view from 0.
    EXPECT_EQ(std::string(d.page.view().substr(static_cast<std::size_t>(d.selStart) - 1, 5)), "zebra");
    d.nextHit();
    EXPECT_EQ(selected(d), 35'001);
    EXPECT_TRUE(d.prevHitEnabled);
    EXPECT_FALSE(d.nextHitEnabled);
    d.previousHit();
    // The second call is made on the first hit and must leave the selection there.
    d.previousHit();
    EXPECT_EQ(selected(d), 30'001);
    EXPECT_FALSE(d.prevHitEnabled) << "none before the first";
}

TEST_F(MessageTextTest, PreviousHitGoesBackAcrossPages) {
    addText(5, text(40'000, {1'001, 30'001}));
    d.show(5, "", HitSource::Search, marking);
    ASSERT_EQ(d.hits.records(), 2u);
    EXPECT_EQ(d.pageShown, 1);
    d.nextHit();
    EXPECT_EQ(d.pageShown, 2);
    EXPECT_EQ(selected(d), 30'001);
    d.previousHit();
    EXPECT_EQ(d.pageShown, 1);
    EXPECT_EQ(selected(d), 1'001);
    EXPECT_EQ(d.hitIndex, 1);
    // A page button lands on the first hit of the page it shows.
    d.nextPage();
    EXPECT_EQ(selected(d), 30'001);
    // Paging moves the hit index along with the selection, so the hit buttons match the page now
    // shown.
    EXPECT_EQ(d.hitIndex, 2);
    EXPECT_TRUE(d.prevHitEnabled);
    EXPECT_FALSE(d.nextHitEnabled);
}

TEST_F(MessageTextTest, NoMessageClearsEverything) {
    // Two pages and one hit, so both button groups have something to lose when cleared.
    addText(5, text(40'000, {30'001}));
    d.show(5, "", HitSource::Search, marking);
    d.clear();
    EXPECT_TRUE(d.page.blank());
    EXPECT_EQ(d.hits.records(), 0u);
    EXPECT_FALSE(d.pageButtonsShown);
    EXPECT_FALSE(d.hitButtonsShown);
    EXPECT_EQ(d.shownText, 0u);
}

}  // namespace
