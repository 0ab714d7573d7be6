// The professional search window and the word finder driven as a user drives them, headless.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/wordindex/pro_search.h"
#include "library/wordindex/pro_search_windows.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/wordindex/word_list_support.h"

namespace {

using namespace qy::wordindex;
namespace hl = rt::headless;

class ProSearchWindowTest : public wordindextest::WordIndexTest {
  protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        useDatabase(4, 4, 1);
        for (auto [id, text] : std::vector<std::pair<std::uint32_t, const char*>>{
                 {1, "alpha beta"}, {2, "alpha gamma"}, {3, "beta gamma"}, {4, "alphabet soup"}})
            addMessage(id, text);
        wordindextest::indexInFull();
        hl::reset();
    }
    // Starts the search on its own thread; the finder opens by itself.
    rt::WindowId start() {
        thread_ = rt::start([this] {
            BUILDSEARCH(ids, hitWords, orX, andX, phrase, 1, found, state);
            response = GlobalResponse;
        });
        // The finder opens on top at once.
        if (hl::waitForWindow(thread_, "Find one or more Indexed Words") == rt::WindowId{}) return {};
        for (rt::WindowId w : rt::openWindows())
            if (rt::getProp(w, 0, rt::prop::Text).text() == " Professional Search ") win_ = w;
        return win_;
    }
    rt::WindowId finder() { return hl::waitForWindow(thread_, "Find one or more Indexed Words"); }
    void find(const std::string& text) {
        const rt::WindowId f = finder();
        ASSERT_NE(f, rt::WindowId{});
        ASSERT_TRUE(hl::type(f, kFwText, text));
        ASSERT_TRUE(hl::press(f, kFwOk));
        ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(thread_) == win_; }));
        hl::waitIdle(thread_);
    }
    bool tap(rt::WindowId w, int feq) {
        const bool ok = hl::press(w, feq);
        hl::waitIdle(thread_);
        return ok;
    }
    bool ended() {
        return hl::waitFor([&] { return rt::topWindow(thread_) == rt::WindowId{}; });
    }
    std::vector<std::uint32_t> result() const {
        std::vector<std::uint32_t> out;
        for (std::size_t i = 1; i <= ids.records(); ++i) out.push_back(ids[i].SYSID);
        return out;
    }

    int thread_ = 0;
    rt::WindowId win_{};
    int response = 0;
    rt::Queue<SearchIdQRow> ids;
    rt::Queue<HitWordQRow> hitWords;
    rt::Queue<SearchListRow> orX, andX;
    rt::Queue<PhraseWordQRow> phrase;
    rt::Queue<FoundWordQRow> found;
    SearchState state;
};

TEST_F(ProSearchWindowTest, FindMarkAndGetMessages) {
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    find("alpha");  // starts with: ALPHA and ALPHABET
    ASSERT_EQ(found.records(), 2u);
    ASSERT_TRUE(hl::chooseRow(win, kPsFound, 1));
    hl::waitIdle(thread_);
    ASSERT_TRUE(tap(win, kPsAnd));
    // A second word through Insert, to the OR list.
    ASSERT_TRUE(tap(win, kPsInsert));
    find("gamma");
    ASSERT_EQ(found.records(), 1u);
    ASSERT_TRUE(tap(win, kPsOr));
    // Not on the OR list, then back again.
    ASSERT_TRUE(hl::chooseRow(win, kPsOrList, 1));
    hl::waitIdle(thread_);
    ASSERT_TRUE(tap(win, kPsNot));
    ASSERT_TRUE(hl::chooseRow(win, kPsOrList, 1));
    hl::waitIdle(thread_);
    ASSERT_TRUE(tap(win, kPsNot));
    ASSERT_TRUE(hl::press(win, kPsGetMsgs));
    ASSERT_TRUE(ended());
    EXPECT_EQ(response, 1);
    EXPECT_EQ(result(), std::vector<std::uint32_t>{2});
    ASSERT_EQ(andX.records(), 1u);
    EXPECT_EQ(andX[1].THEWORD.str(), "ALPHA");
    ASSERT_EQ(orX.records(), 1u);
    EXPECT_TRUE(orX[1].CONDITION.blank());
}

TEST_F(ProSearchWindowTest, CancelEmptiesTheCallersLists) {
    andX.buf.THEWORD = "ALPHA";
    andX.add();
    const rt::WindowId win = start();
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(hl::press(finder(), kFwCancel));
    hl::waitIdle(thread_);
    ASSERT_TRUE(hl::press(win, kPsCancel));
    ASSERT_TRUE(ended());
    EXPECT_EQ(response, 2);
    EXPECT_EQ(andX.records(), 0u);
    EXPECT_EQ(state.DIRTYLIST, 1);
}

TEST_F(ProSearchWindowTest, APhraseRunsAtOnceAndClosesTheWindow) {
    state.PHRASEMODE = 1;
    ASSERT_NE(start(), rt::WindowId{});
    const rt::WindowId f = finder();
    ASSERT_TRUE(hl::type(f, kFwText, "alpha beta"));
    ASSERT_TRUE(hl::press(f, kFwOk));
    ASSERT_TRUE(ended());
    EXPECT_EQ(response, 1);
    EXPECT_EQ(result(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(andX.records(), 2u);
}

}  // namespace
