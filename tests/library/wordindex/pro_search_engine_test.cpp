// The search run over an index the indexer built: the driving word, the filters, the blocks and
// the scan over all messages.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "library/tables/table_manager.h"
#include "library/wordindex/pro_search.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/dialogs.h"
#include "tests/library/wordindex/word_list_support.h"

namespace {

using namespace qy::wordindex;
using Ids = std::vector<std::uint32_t>;

// Keeps one set of queues and one search state, indexes small texts and runs the search over them.
// Each test calls index() first, since add() looks words up in the finished word list.
class ProSearchEngineTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        useDatabase(3, 3, 1);
    }
    void TearDown() override {
        OP_CLOSE(0, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
        WordIndexTest::TearDown();
    }
    // Stores each text with its message record, closes both tables, runs the indexer over them and
    // then opens the tables the search reads. Those stay open until TearDown. The map hands out
    // the ids in ascending order.
    void index(const std::map<std::uint32_t, std::string>& texts) {
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText);
        for (const auto& [id, text] : texts) {
            MSG = MsgNmbrBuffer{};
            MSG.MSGNUMBER = id;
            MsgNmbr.add();
            TXT = MsgTextBuffer{};
            TXT.MSGNUMBER = id;
            TXT.MsgText = text;
            MsgText.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText);
        wordindextest::indexInFull();
        OP_CLOSE(1, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
    }
    // A list row for the indexed word; "-WORD" is a NOT entry.
    static void add(rt::Queue<SearchListRow>& list, std::string word) {
        // Clearing the buffer also clears CONDITION; otherwise a NOT entry would turn the words
        // added after it into NOT entries too.
        list.buf = {};
        if (word[0] == '-') {
            list.buf.CONDITION = "NOT";
            word.erase(0, 1);
        }
        // The key field is set first and the record is then fetched by it, which fills WOR with
        // the word's count and id. A word that was not indexed fails the check below.
        WOR.THEWORD = word;
        WordList.get(WordListBuffer::by_theWord);
        EXPECT_EQ(rt::errorCode(), 0) << word;
        list.buf.THEWORD = word;
        list.buf.WORDCOUNT = WOR.WORDCOUNT;
        list.buf.WORDID = WOR.WORDID;
        list.add();
    }
    // Forgets earlier boxes and queued answers before the run, so titles() afterwards shows this
    // run only. The pause is the number of postings read before the user is asked whether to go
    // on; the default is far above what these small indexes hold.
    long run(long pause = 10'000) {
        rt::headless::reset();
        SearchView view;
        return BuildMessageList(lists, pause, view);
    }
    Ids found() const {
        Ids out;
        for (std::size_t i = 1; i <= ids.records(); ++i) out.push_back(ids[i].SYSID);
        return out;
    }
    std::vector<std::string> hits() const {
        std::vector<std::string> out;
        for (std::size_t i = 1; i <= hitWords.records(); ++i) out.push_back(hitWords[i].THEWORD.str());
        return out;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& b : boxes()) out.push_back(b.box.title);
        return out;
    }
    // Marks the lists as changed and blanks the saved positions, so that the next run starts at
    // the beginning instead of going on with the last block.
    void newSearch() {
        state.DIRTYLIST = 1;
        state.blankPositions();
    }

    rt::Queue<SearchIdQRow> ids;
    rt::Queue<HitWordQRow> hitWords;
    rt::Queue<SearchListRow> orList, andList;
    rt::Queue<PhraseWordQRow> phrase;
    SearchState state;
    // Refers to the queues and the state above instead of holding its own, so it has to be
    // declared after them. Changes to the queues in a test are seen by the next run.
    SearchLists lists{ids, hitWords, orList, andList, phrase, state, 1};
};

TEST_F(ProSearchEngineTest, ListsAgainstThePostings) {
    // ALPHA is in 1, 2 and 4, BETA in 1, 3 and 4, GAMMA in 2, 3 and 4, and DELTA in 5 alone.
    index({{1, "alpha beta"}, {2, "alpha gamma"}, {3, "beta gamma"}, {4, "alpha beta gamma"}, {5, "delta"}});
    struct Case {
        std::vector<std::string> orWords, andWords;
        Ids ids;
        std::vector<std::string> hits;
    };
    // Traced for BETA or DELTA without GAMMA: BETA gives 1, 3 and 4, of which 3 and 4 hold GAMMA,
    // and DELTA adds 5, which leaves 1 and 5. A NOT word is not listed among the hit words. DELTA
    // together with ALPHA finds nothing, as message 5 has no ALPHA.
    const Case cases[] = {
        {{}, {"ALPHA", "BETA"}, {1, 4}, {"ALPHA", "BETA"}},         {{}, {"ALPHA", "-BETA"}, {2}, {"ALPHA"}},
        {{"ALPHA", "BETA"}, {}, {1, 2, 3, 4}, {"ALPHA", "BETA"}},  // each id once
        {{"BETA", "DELTA"}, {"-GAMMA"}, {1, 5}, {"BETA", "DELTA"}}, {{"DELTA"}, {"ALPHA"}, {}, {}},
    };
    for (const Case& c : cases) {
        orList.free();
        andList.free();
        for (const auto& w : c.orWords) add(orList, w);
        for (const auto& w : c.andWords) add(andList, w);
        newSearch();
        run();
        EXPECT_EQ(found(), c.ids);
        // The hit words are compared only where something was found; for an empty result the table
        // makes no statement about them.
        if (!c.ids.empty()) {
            EXPECT_EQ(hits(), c.hits);
        }
        EXPECT_EQ(titles(),
                  c.ids.empty() ? std::vector<std::string>{"No Matches"} : std::vector<std::string>{});
    }
}

TEST_F(ProSearchEngineTest, TheRarestAndWordDrivesAndEqualCountsKeepTheFirst) {
    index({{1, "alpha beta common"}, {2, "alpha beta common"}, {3, "common"}});
    add(andList, "ALPHA");
    add(andList, "BETA");
    add(andList, "COMMON");
    InitAndList(lists);
    // ALPHA and BETA each occur twice and COMMON three times. The lowest count wins, and on a tie
    // the earlier row stays, so the pointer is 1 and not 2.
    EXPECT_EQ(state.ANDLISTPTR, 1);
    EXPECT_EQ(state.ANDLISTCOUNT, 2);
    // The OR list with the same count: the AND list still drives.
    add(orList, "ALPHA");
    InitOrList(lists);
    EXPECT_EQ(state.ORLISTCOUNT, 2);
    newSearch();
    run();
    EXPECT_EQ(found(), (Ids{1, 2}));
    // The flag of the AND list is set at the end of the run, which shows that this list was the
    // one read through.
    EXPECT_EQ(state.ANDLISTINITIALLOADDONE, 1);
}

TEST_F(ProSearchEngineTest, BlocksContinueWhereTheyStopped) {
    // ALPHA has the postings 1, 2 and 3, BETA has 3, 4 and 5. With blocks of two, the first block
    // ends inside ALPHA and a later one crosses over to BETA.
    index({{1, "alpha"}, {2, "alpha"}, {3, "alpha beta"}, {4, "beta"}, {5, "beta"}});
    add(orList, "ALPHA");
    add(orList, "BETA");
    newSearch();
    // Blocks of two postings: stop at the first question.
    rt::headless::reset();
    rt::headless::answerMessageBox(rt::button::Cancel);
    SearchView view;
    BuildMessageList(lists, 2, view);
    EXPECT_EQ(found(), (Ids{1, 2}));
    EXPECT_EQ(titles(), std::vector<std::string>{"Search More?"});
    EXPECT_EQ(boxes()[0].box.text,
              "2 search hits found!|But there are more records to search.|Would you like to search more "
              "records now?");
    // Stopping at the question keeps the position on the OR list, and the lists no longer count as
    // changed. Both are needed for the next call to go on from there.
    EXPECT_FALSE(state.ORMASPOSITION.blank());
    EXPECT_EQ(state.DIRTYLIST, 0);

    // Next Block: the rest of ALPHA, then BETA, none skipped; only new ids.
    Ids all;
    // Each call empties the id queue before it fills it, so the ids are gathered here across
    // blocks. The limit of four rounds ends the loop even if the position were never cleared.
    // Cancel is queued anew each time because the reset drops it.
    for (int block = 0; block < 4 && state.positionSaved(); ++block) {
        rt::headless::reset();
        rt::headless::answerMessageBox(rt::button::Cancel);
        BuildMessageList(lists, 2, view);
        for (std::uint32_t id : found()) all.push_back(id);
    }
    EXPECT_FALSE(state.positionSaved());
    EXPECT_EQ(all, (Ids{3, 4, 5}));  // 3 holds BETA too: found once, in the block of its ALPHA posting

    // Yes goes on in the same run.
    newSearch();
    // No answer is queued this time, and the run still passes its questions and collects all five
    // ids.
    rt::headless::reset();
    BuildMessageList(lists, 2, view);
    EXPECT_EQ(found(), (Ids{1, 2, 3, 4, 5}));
}

TEST_F(ProSearchEngineTest, WithoutADrivingWordEveryMessageIsTestedNewestFirst) {
    std::map<std::uint32_t, std::string> texts;
    // Ids 1 to 1005 give 503 odd and 502 even messages. Only message 1 holds "lonely".
    for (std::uint32_t id = 1; id <= 1005; ++id)
        texts[id] = id == 1 ? "odd lonely" : id % 2 ? "odd words here" : "even words here";
    index(texts);
    add(andList, "-ODD");
    newSearch();
    rt::headless::reset();
    SearchView view;
    BuildMessageList(lists, 10'000, view);
    EXPECT_EQ(titles(), std::vector<std::string>{"Too Many Matches"});
    // The even ids below 1006 are 502: all of them, in one block of at most 1000.
    ASSERT_EQ(ids.records(), 502u);
    // Messages are read from the newest down, yet the queue ends up in ascending order, so the
    // first row is the lowest id found.
    EXPECT_EQ(ids[1].SYSID, 2u);
    EXPECT_TRUE(state.LEFTOFFAT.blank());

    // A word only the first message holds: the newest 1000 others, then Next Block goes on
    // without asking with the rest.
    andList.free();
    add(andList, "-LONELY");
    newSearch();
    rt::headless::reset();
    BuildMessageList(lists, 10'000, view);
    ASSERT_EQ(ids.records(), 1000u);
    // Without message 1 there are 1004 matches. The newest 1000 are 1005 down to 6, which leaves
    // 2, 3, 4 and 5 for the next block.
    EXPECT_EQ(ids[1].SYSID, 6u);
    EXPECT_EQ(ids[1000].SYSID, 1005u);
    EXPECT_FALSE(state.LEFTOFFAT.blank());
    EXPECT_EQ(state.DIRTYLIST, 0);
    rt::headless::reset();
    BuildMessageList(lists, 10'000, view);
    // The warning about too many matches belongs to the start of such a scan; going on with a
    // saved LEFTOFFAT shows no box.
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(found(), (Ids{2, 3, 4, 5}));
    EXPECT_TRUE(state.LEFTOFFAT.blank());
}

TEST_F(ProSearchEngineTest, CancelAndNothingToSearch) {
    index({{1, "alpha"}, {2, "beta"}});
    // A NOT entry cannot drive the search, so this list alone leads to the scan over all messages
    // and its warning.
    add(orList, "-ALPHA");
    newSearch();
    rt::headless::reset();
    rt::headless::answerMessageBox(rt::button::Cancel);
    SearchView view;
    BuildMessageList(lists, 10, view);
    EXPECT_EQ(titles(), std::vector<std::string>{"Too Many Matches"});
    EXPECT_EQ(ids.records(), 0u);
    // Cancel at the warning leaves the lists marked as changed, so the next run starts afresh.
    EXPECT_EQ(state.DIRTYLIST, 1);

    orList.free();
    newSearch();
    run();
    // With both lists empty the run ends with its own message instead of scanning everything.
    EXPECT_EQ(titles(), std::vector<std::string>{"No Search"});
}

TEST_F(ProSearchEngineTest, APhraseSearchKeepsTheWordsInOrder) {
    index({{1, "alpha beta"}, {2, "beta alpha"}, {3, "alpha alpha beta"}});
    add(andList, "ALPHA");
    add(andList, "BETA");
    // The phrase queue is filled separately from the AND list: the list finds the messages holding
    // both words, and the phrase then decides by their order.
    for (const char* w : {"ALPHA", "BETA"}) {
        phrase.buf = {};
        phrase.buf.WSWORD = w;
        phrase.add();
    }
    state.PHRASEMODE = 1;
    newSearch();
    run();
    // Message 2 holds both words and passes the AND list, but not in this order. In message 3 the
    // second "alpha" is followed by "beta".
    EXPECT_EQ(found(), (Ids{1, 3}));
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
