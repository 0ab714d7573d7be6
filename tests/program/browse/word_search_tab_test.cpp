// What the browse does with a word-index search's result: the no-index box, the narrowing, the
// Search table and the marking of the searched words.

#include "program/browse/word_search_tab.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/headless/headless.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using namespace qy::browse;
using Ids = std::vector<std::uint32_t>;

class WordSearchTabTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        activate(1);
        for (int c = 0; c < 256; ++c) {
            StartWordHash[c] = std::isalnum(c) ? 0 : 1;
            InWordHash[c] = std::isalnum(c) ? 0 : 1;
            EndWordHash[c] = 0;
        }
    }
    void result(const Ids& ids, std::vector<const char*> words = {"ZEBRA"}) {
        s.ids.free();
        for (std::uint32_t id : ids) {
            s.ids.buf = {};
            s.ids.buf.SYSID = id;
            s.ids.add();
        }
        s.hitWords.free();
        for (const char* w : words) {
            s.hitWords.buf.THEWORD = w;
            s.hitWords.add();
        }
    }
    static Ids stored() {
        Ids out;
        OP_CLOSE(1, TABLE::Search);
        Search.set(SearchBuffer::IdKey);
        for (Search.next(); rt::errorCode() == 0; Search.next()) out.insert(out.begin(), SEA.ID);
        rt::clearError();
        OP_CLOSE(0, TABLE::Search);
        return out;
    }
    WordSearch s;
    SearchMarking marking;
};

TEST_F(WordSearchTabTest, WithoutAnIndexOnlyTheBoxIsShown) {
    rt::headless::reset();
    EXPECT_EQ(RunWordSearch(s, 1, {}, false, marking), WordSearchEnd::NoIndex);
    EXPECT_EQ(rt::headless::messageBoxes().size(), 1u);
}

TEST_F(WordSearchTabTest, TheResultIsNarrowedAndStored) {
    result({5, 6, 7});
    EXPECT_EQ(StoreWordSearch(
                  s, [](std::uint32_t id) { return id != 6; }, false, marking),
              WordSearchEnd::Found);
    OP_CLOSE(0, TABLE::Search);
    EXPECT_EQ(stored(), (Ids{5, 7}));
    EXPECT_EQ(s.ids.records(), 0u);
    ASSERT_EQ(marking.words.records(), 1u);
    EXPECT_FALSE(marking.phraseMode);

    // On the Search tab a new result is narrowed to the previous one.
    result({5, 6});
    const auto inPrevious = [](std::uint32_t id) {
        SEA.ID = id;
        Search.get(SearchBuffer::IdKey);
        return rt::errorCode() == 0;
    };
    EXPECT_EQ(StoreWordSearch(s, inPrevious, true, marking), WordSearchEnd::Found);
    OP_CLOSE(0, TABLE::Search);
    EXPECT_EQ(stored(), Ids{5});

    // Nothing left: another tab keeps the table, the Search tab empties it.
    result({9});
    EXPECT_EQ(StoreWordSearch(s, inPrevious, false, marking), WordSearchEnd::Nothing);
    EXPECT_EQ(stored(), Ids{5});
    result({9});
    EXPECT_EQ(StoreWordSearch(s, inPrevious, true, marking), WordSearchEnd::Nothing);
    EXPECT_EQ(stored(), Ids{});
}

TEST_F(WordSearchTabTest, TheSearchTabMarksTheSearchedWords) {
    addText(5, "a zebra and another zebra");
    result({5}, {"ZEBRA", "AND"});
    StoreWordSearch(s, {}, false, marking);
    OP_CLOSE(0, TABLE::Search);
    OP_CLOSE(1, TABLE::MsgText);
    TextDisplay d;
    d.show(5, "", HitSource::Search, marking);
    OP_CLOSE(0, TABLE::MsgText);
    ASSERT_EQ(d.hits.records(), 3u);
    EXPECT_EQ(d.hits[1].STARTPOS, 3);
    EXPECT_EQ(d.hits[1].ENDPOS, 7);
    EXPECT_TRUE(d.nextHitEnabled);
}

}  // namespace
