// The phrase filter over forum and mail databases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables/table_manager.h"
#include "library/wordindex/pro_search.h"
#include "tests/library/wordindex/wordindex_support.h"

namespace {

class PhraseFilterTest : public wordindextest::WordIndexTest {
  protected:
    // Turns words into phrase rows in the given order, which is the order the filter looks for.
    // The buffer is cleared before each row so that no field carries over from the one before.
    static rt::Queue<PhraseWordQRow> phrase(const std::vector<std::string>& words) {
        rt::Queue<PhraseWordQRow> q;
        for (const std::string& w : words) {
            q.buf = {};
            q.buf.WSWORD = w;
            q.add();
        }
        return q;
    }
    // Runs PhraseFilter, which deletes rows from the id queue in place, and returns the ids that
    // are left in queue order. The caller compares them with what went in.
    static std::vector<std::uint32_t> filter(const std::vector<std::string>& words,
                                             const std::vector<std::uint32_t>& ids, std::uint8_t kind) {
        rt::Queue<SearchIdQRow> q;
        for (std::uint32_t id : ids) {
            q.buf = {};
            q.buf.SYSID = id;
            q.add();
        }
        PhraseFilter(phrase(words), q, kind);
        std::vector<std::uint32_t> out;
        for (std::size_t i = 1; i <= q.records(); ++i) out.push_back(q[i].SYSID);
        return out;
    }
};

TEST_F(PhraseFilterTest, ForumMessagesKeepThePhraseInOrder) {
    useDatabase(1, 1, 1);
    addMessage(1, "first alpha beta then", "", 1);
    addMessage(2, "beta before alpha", "", 1);
    addMessage(3, "alpha alpha beta", "", 1);
    addMessage(4, "alpha, beta with a comma", "", 1);
    addMessage(5, "nothing here", "An alpha beta heading", 2);
    addText(6, "alpha beta without a header");
    addMessage(7, "alpha gamma beta", "", 1);
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Threads);
    // The browse's loaded message stays in the buffer, number and text together.
    TXT = MsgTextBuffer{};
    TXT.MSGNUMBER = 2;
    TXT.MsgText = "beta before alpha";
    // Message 2 has the words in the wrong order and 7 has a word between them; 99 does not exist.
    // Message 3 passes through its second "alpha", 4 in spite of the comma, 5 by its heading and 6
    // by its text alone.
    EXPECT_EQ(filter({"ALPHA", "BETA"}, {1, 2, 3, 4, 5, 6, 7, 99}, 1),
              (std::vector<std::uint32_t>{1, 3, 4, 5, 6}));
    EXPECT_EQ(TXT.MSGNUMBER, 2u);
    EXPECT_EQ(TXT.MsgText.clipped(), "beta before alpha");
    EXPECT_TRUE(boxes().empty());
    // The mail header table stays as it was.
    EXPECT_FALSE(Mail.isOpen());
    // None of the three holds "beta gamma" in a row, so the queue ends up empty and the user is
    // told, exactly once.
    EXPECT_EQ(filter({"BETA", "GAMMA"}, {1, 2, 3}, 1), std::vector<std::uint32_t>{});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].box.title, "Try again");
    EXPECT_EQ(boxes()[0].box.text, "No documents contain the phrase. Sorry!");
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Threads);
}

TEST_F(PhraseFilterTest, MailSubjectsCountAndOtherKindsKeepNothing) {
    useDatabase(2, 2, 2);
    addMail(10, "Alpha beta subject", "text without it");
    addMail(11, "", "then alpha beta in the text");
    addMail(12, "beta alpha", "alpha and beta");
    // Mail 10 passes by its subject and 11 by its text. In 12 the words are reversed in one and
    // parted in the other.
    EXPECT_EQ(filter({"ALPHA", "BETA"}, {10, 11, 12}, 2), (std::vector<std::uint32_t>{10, 11}));
    EXPECT_FALSE(Mail.isOpen());
    // The same two mails passed a moment ago as kind 2, so it is the kind that empties the result
    // here.
    EXPECT_EQ(filter({"ALPHA", "BETA"}, {10, 11}, 7), std::vector<std::uint32_t>{});
}

}  // namespace
