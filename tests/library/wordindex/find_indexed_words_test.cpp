// The word finder's logic: cutting the text, the option rules and OK with a recorded scan.

#include "library/wordindex/find_indexed_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/headless/headless.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

using namespace qy::wordindex;
using Words = std::vector<std::string>;

// Runs FinderOk against a recording scan, so the tests see which words would be searched, in which
// mode and with which boxes, without reading a word list. SetUp puts THE and AND on the stop list,
// and the table stays open until TearDown because the finder is tested against it.
class FinderTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        OP_CLOSE(1, TABLE::StopWords);
        for (const char* w : {"THE", "AND"}) {
            STO.THEWORD = w;
            StopWords.add();
        }
    }
    void TearDown() override {
        OP_CLOSE(0, TABLE::StopWords);
        WordIndexTest::TearDown();
    }
    // OK with a scan that records its requests and finds `hitsPerScan` records each.
    FinderOutcome ok(FinderOptions o, int hitsPerScan = 1) {
        // Boxes, scans and hits start empty on each call, so a test can call ok() repeatedly and
        // check one search at a time. phrase and state are not cleared here and carry over into
        // the next call.
        rt::headless::reset();
        scans.clear();
        hits.free();
        return FinderOk(o, hits, phrase, state, [&](rt::Queue<HitPtrQRow>& h, const ScanRequest& r) {
            // Mode, text and the whole-word flag go into one string, so a single comparison covers
            // the requests and their order, as in "4:END whole".
            scans.push_back(std::to_string(r.mode) + ":" + r.text + (r.wholeWord ? " whole" : ""));
            for (int i = 0; i < hitsPerScan; ++i) {
                h.buf.HITPTR = i + 1;
                h.add();
            }
            return true;
        });
    }
    Words titles() const {
        Words out;
        for (const auto& b : boxes()) out.push_back(b.box.title);
        return out;
    }
    Words scans;
    rt::Queue<HitPtrQRow> hits;
    rt::Queue<PhraseWordQRow> phrase;
    SearchState state;
};

// Letters are raised to upper case, blanks and punctuation cut the text, and ? and * stay in the
// word. Runs of blanks give no empty words, and a word of 50 letters is cut to 40.
TEST_F(FinderTest, SplittingKeepsWildcards) {
    EXPECT_EQ(SplitSearchWords("sm?th *son  ab*"), (Words{"SM?TH", "*SON", "AB*"}));
    EXPECT_EQ(SplitSearchWords("hello, world."), (Words{"HELLO", "WORLD"}));
    EXPECT_EQ(SplitSearchWords("   "), Words{});
    EXPECT_EQ(SplitSearchWords(std::string(50, 'x')).at(0).size(), 40u);
}

// The steps share o and c, so each expectation builds on the calls before it and the order
// matters.
TEST_F(FinderTest, TheOptionRules) {
    FinderOptions o;
    FinderControls c;
    o.soundex = true;
    ApplySoundexRule(o, c);
    EXPECT_FALSE(c.wholeWord || c.startsWith || c.approximate);
    o.soundex = false;
    ApplySoundexRule(o, c);
    EXPECT_TRUE(c.wholeWord && c.startsWith && c.approximate);
    o.approximate = true;
    ApplyApproximateRule(o, c);
    EXPECT_TRUE(c.degree);
    EXPECT_FALSE(c.startsWith);
    o.text = "SM*TH";
    ApplyStarRule(o, c);
    EXPECT_FALSE(c.soundex || c.startsWith || c.approximate || c.phrase || c.degree);
    o.text = "SMITH";
    // Without the star the controls come back, but startsWith stays off because approximate is
    // still set.
    ApplyStarRule(o, c);
    EXPECT_TRUE(c.soundex && c.approximate && c.phrase && c.degree);
    EXPECT_FALSE(c.startsWith);
    o.phrase = true;
    // A phrase changes the options themselves, not just the controls: soundex and approximate are
    // cleared, wholeWord and startsWith set.
    ApplyPhraseRule(o, c, true);
    EXPECT_TRUE(o.wholeWord && o.startsWith && !o.soundex && !o.approximate);
    EXPECT_TRUE(c.next);
    EXPECT_FALSE(c.wholeWord || c.degree);
}

TEST_F(FinderTest, OkScansEachWordByItsMode) {
    struct Case {
        FinderOptions o;
        Words scans;
        Words boxes;
    };
    FinderOptions soundex;
    soundex.soundex = true;
    FinderOptions approx;
    approx.approximate = true;
    approx.degree = 2;
    FinderOptions exact;
    exact.wholeWord = true;
    FinderOptions anywhere;
    anywhere.startsWith = false;
    auto with = [](FinderOptions o, std::string t) {
        o.text = std::move(t);
        return o;
    };
    // A refused word gives its box and the others are still scanned: "smith a" scans SMITH and
    // reports A as too short. THE is refused as a whole word but scanned as a beginning.
    const Case cases[] = {
        {with(soundex, "smith robert pfister"), {"1:S53", "1:R163", "1:P1236"}, {}},
        {with(soundex, "sm?th"), {}, {"Search Problem"}},
        {with(soundex, "a1 x"), {}, {"Only Letters Please", "Too Few Letters"}},
        {with(FinderOptions{}, "sm?th"), {"4:SM?TH"}, {}},
        {with(approx, "smith a"), {"2:SMITH"}, {"Too Few Letters"}},
        {with(anywhere, "ab"), {"3:AB"}, {}},
        {with(exact, "the end"), {"4:END whole"}, {"Non-Indexed Word"}},
        {with(FinderOptions{}, "the"), {"4:THE"}, {}},
        {with(FinderOptions{}, "  "), {}, {"Blank Search"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.o.text);
        ok(c.o);
        EXPECT_EQ(scans, c.scans);
        EXPECT_EQ(titles(), c.boxes);
    }
}

TEST_F(FinderTest, PhraseWordsOffTheIndexAreFilteredNotSearched) {
    FinderOptions o;
    o.phrase = true;
    o.wholeWord = true;
    o.text = "the end at 10:30";
    FinderOutcome out = ok(o);
    EXPECT_EQ(scans, (Words{"4:END whole", "4:AT whole"}));
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(phrase.records(), 4u);
    // Rows count from 1: THE is filtered as a stop word and 10:30 is filtered too, while END is
    // searched.
    EXPECT_EQ(phrase[1].FILTERED, 1);
    EXPECT_EQ(phrase[2].FILTERED, 0);
    EXPECT_EQ(phrase[4].FILTERED, 1);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(state.PHRASEMODE, 1);
    EXPECT_EQ(state.SEARCHSTRING.str(), "the end at 10:30");

    // With both words on the stop list nothing is left to scan, and the window stays open.
    o.text = "the and";
    out = ok(o);
    EXPECT_EQ(titles(), Words{"No valid searchwords"});
    EXPECT_FALSE(out.close);

    o.text = "lost words";
    // LOST finds nothing, so the phrase cannot match and WORDS is not scanned. The phrase mode set
    // by the first search goes back to 0.
    out = ok(o, 0);
    EXPECT_EQ(titles(), Words{"No matches"});
    EXPECT_EQ(boxes()[0].box.text,
              "One of the words in the phrase was not found in any document.|Word: LOST");
    EXPECT_EQ(scans.size(), 1u);
    EXPECT_EQ(state.PHRASEMODE, 0);
    EXPECT_EQ(out.result, 2);
}

}  // namespace
