// The message-set walk: which messages each scope gives, in which order, for both database kinds.

#include "library/tables/message_set_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/program/maintenance/msgset_support.h"

namespace {

using namespace msgsettest;
using qy::tables::MessageSetWalk;

class MessageSetWalkTest : public MsgSetTest {
  protected:
    // The ids the walk of `scope` gives from `current`, and how many gone entries it passed.
    static std::vector<std::uint32_t> walk(
        std::uint8_t scope, std::uint32_t current, int* gone = nullptr,
        MessageSetWalk::ThreadMatch match = MessageSetWalk::ThreadMatch::Number) {
        MessageSetWalk w;
        std::vector<std::uint32_t> ids;
        if (!w.readCurrent(Mem.ForumType, current)) return {0};
        if (!w.start(scope, match)) return ids;
        for (int guard = 0; guard < 100; ++guard) {
            switch (w.next()) {
                case MessageSetWalk::Step::End:
                    return ids;
                case MessageSetWalk::Step::Gone:
                    if (gone) ++*gone;
                    break;
                case MessageSetWalk::Step::Message:
                    ids.push_back(Mem.ForumType == kMail ? MAI.MAILID : MSG.MSGNUMBER);
                    break;
            }
        }
        ADD_FAILURE() << "the walk does not end";
        return ids;
    }
};

TEST_F(MessageSetWalkTest, EveryScopeOfBothKindsInItsOrder) {
    using Ids = std::vector<std::uint32_t>;
    struct Case {
        std::uint8_t type;
        std::uint8_t scope;
        std::uint32_t current;
        Ids ids;
        int gone;
    };
    const std::vector<Case> cases = {
        {kForum, 2, 1, {5, 3, 1}, 0},        // sender: newest first
        {kForum, 3, 1, {5, 4, 1}, 0},        // receiver: newest first
        {kForum, 4, 1, {1, 2, 5}, 0},        // thread from its first message: all of it, lowest first
        {kForum, 4, 5, {1, 2, 5}, 0},        // the same from its last
        {kForum, 5, 2, {3, 1, 2, 5}, 0},     // section: thread by thread ("Cables" sorts first)
        {kForum, 6, 3, {4, 1, 2, 3, 5}, 0},  // database: oldest first
        {kForum, 7, 1, {2, 5}, 1},           // key word: a posting of a gone message is passed over
        {kForum, 8, 1, {3, 1}, 1},           // topic: newest first
        {kForum, 9, 1, {4, 1}, 1},           // search result: highest id first
        {kNews, 2, 1, {5, 3, 1}, 0},
        {kNews, 6, 1, {4, 1, 2, 3, 5}, 0},
        {kMail, 2, 1, {1, 3}, 0},  // every mail scope oldest first
        {kMail, 3, 1, {1, 5}, 0},
        {kMail, 4, 1, {4, 1, 2}, 0},  // partner: the mail dated 0 at time 0 included
        {kMail, 6, 2, {4, 1, 2, 3, 5}, 0},
        {kMail, 7, 1, {2, 5}, 1},
        {kMail, 8, 1, {3, 1}, 1},
        {kMail, 9, 1, {4, 1}, 1},
    };
    for (const std::uint8_t type : {kForum, kNews, kMail}) {
        open(type);
        for (const Case& c : cases) {
            if (c.type != type) continue;
            int gone = 0;
            EXPECT_EQ(walk(c.scope, c.current, &gone), c.ids) << int(type) << " scope " << int(c.scope);
            EXPECT_EQ(gone, c.gone) << int(type) << " scope " << int(c.scope);
        }
        // Topics and statuses tell the thread by sort name and number: the same set here.
        if (type != kMail) {
            EXPECT_EQ(walk(4, 2, nullptr, MessageSetWalk::ThreadMatch::AlphaAndNumber), (Ids{1, 2, 5}));
        }
    }
}

TEST_F(MessageSetWalkTest, ScopesTheTypeLacksAndEmptySets) {
    open(kMail);
    MessageSetWalk w;
    ASSERT_TRUE(w.readCurrent(kMail, 1));
    EXPECT_FALSE(w.start(5));  // no sections in mail databases
    EXPECT_FALSE(w.start(1));
    EXPECT_FALSE(w.start(10));
    // A search that found nothing ends at the first step.
    Search.set();
    while (Search.next(), rt::errorCode() == 0) Search.erase();
    ASSERT_TRUE(w.readCurrent(kMail, 1));
    ASSERT_TRUE(w.start(9));
    EXPECT_EQ(w.next(), MessageSetWalk::Step::End);
    // A word without postings, a topic without links.
    browseShows(4242, 4242);
    EXPECT_TRUE(walk(7, 1).empty());
    EXPECT_TRUE(walk(8, 1).empty());
}

TEST_F(MessageSetWalkTest, CurrentMessageThatIsGoneCannotBeRead) {
    open(kForum);
    MessageSetWalk w;
    EXPECT_FALSE(w.readCurrent(kForum, kGone));
    EXPECT_TRUE(w.readCurrent(kForum, 3));
    EXPECT_EQ(MSG.MSGNUMBER, 3u);
}

TEST(MessageSetRange, BothEndsBelong) {
    const long from = day(1);
    const long to = day(31);
    EXPECT_TRUE(qy::tables::InMessageSetRange(true, from, from, to));
    EXPECT_TRUE(qy::tables::InMessageSetRange(true, to, from, to));
    EXPECT_FALSE(qy::tables::InMessageSetRange(true, from - 1, from, to));
    EXPECT_FALSE(qy::tables::InMessageSetRange(true, to + 1, from, to));
    EXPECT_TRUE(qy::tables::InMessageSetRange(false, to + 1, from, to));
}

}  // namespace
