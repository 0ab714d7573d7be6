// The header blocks of news, forum and mixed files into the staged record: kinds, numbered ids,
// what an overview record adds, and the sender and receiver sides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "tests/library/import/import_support.h"

namespace {

using importtest::StagingTest;

// Cuts each line with SplitLine() and keeps the split flag beside every piece, so a long line
// reaches the parser as several entries that it can tell from separate lines. The pieces are
// copied into strings, and the queue therefore does not depend on the vector it was built from.
LineQueue queueOf(const std::vector<std::string>& lines) {
    LineQueue q;
    for (const std::string& l : lines) {
        const qy::kit::LinePieces p = qy::kit::SplitLine(l);
        for (std::size_t k = 0; k < p.count; ++k) q.push_back({std::string(p.text[k]), p.split[k]});
    }
    return q;
}

class HeaderBlockTest : public StagingTest {
  protected:
    void SetUp() override {
        StagingTest::SetUp();
        addDatabase(14, "alt.test", 4, 3);
        // A known start makes the numbers in the tests exact: the first id staged gets 700000 and
        // the next new one 700001.
        setCounter(700000);
        loadTargets();
        ASSERT_EQ(UpdateForumCount(24), 1);
        ASSERT_EQ(ImportLock(1, counter_), 1);
        ImpFileType = "Unix News";
    }

    // The kind is what ParseHeaderBlock() returns, and the other members are filled through its
    // reference parameters. In these tests kind 1 is a forum message, 2 a mail and 3 a news
    // article, and next is the index of the first entry behind the header block.
    struct Parsed {
        std::uint8_t kind;
        std::size_t next;
        std::uint32_t lines;
        qy::kit::MimeBody body;
    };
    Parsed parse(LineQueue q, const NewsIndexEntry* overview = nullptr) {
        // The parser writes into the global NHR, so it is emptied first, or a field left by an
        // earlier parse could satisfy a check. The TempID rows and counter_ are not reset, and a
        // test that parses twice sees the ids of both calls.
        NHR = NewHRBuffer{};
        Parsed p{};
        p.kind = ParseHeaderBlock(p.body, queue_, q, overview, p.lines, counter_, p.next, 0);
        return p;
    }
    // The TempID rows staged so far, in order.
    std::vector<std::pair<std::string, std::uint32_t>> ids() {
        std::vector<std::pair<std::string, std::uint32_t>> out;
        // This has to be an EXPECT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(ImportLock(2, counter_), 1);
        TempID.set();
        // Running out of rows shows up as an error code, which is what ends the loop. It is
        // cleared afterwards so that the next table access does not start with a stale error.
        for (TempID.next(); rt::errorCode() == 0; TempID.next())
            out.emplace_back(TID.IDSTRING.str(), TID.MSGNUMBER);
        rt::clearError();
        return out;
    }

    std::uint32_t counter_ = 0;
};

TEST_F(HeaderBlockTest, ANewsArticleNumbersItsIdAndItsLastReference) {
    const Parsed p =
        parse(queueOf({"Path: news!x", "From: Joe Bloggs <Joe@X.org>", "Newsgroups: comp.lang.c,alt.test",
                       "Subject: Re: topic", "Message-ID: <m1@x>", "References: <a@x> <b@x>", "\t<c@x>",
                       "Lines: 12", "Date: Tue, 5 Jan 1999 10:20:30 GMT", "", "", "body"}));
    EXPECT_EQ(p.kind, 3);
    // The nine header entries take 0 to 8, with the folded References line counted as an entry of
    // its own, and the two blank lines take 9 and 10. The body is therefore entry 11.
    EXPECT_EQ(p.next, 11u) << "blank lines behind the block are passed";
    EXPECT_EQ(p.lines, 12u);
    EXPECT_EQ(NHR.FOR_DESCRIPTION.str(), "alt.test") << "the group the import knows";
    EXPECT_EQ(NHR.HEADING.str(), "topic");
    EXPECT_EQ(NHR.S_CISADRESS.str(), "joe@x.org");
    EXPECT_EQ(NHR.S_NAME.str(), "Joe Bloggs");
    EXPECT_EQ(NHR.R_CISADRESS.str(), "");
    EXPECT_EQ(NHR.R_NAME.str(), "Unknown");
    EXPECT_NE(NHR.DATE, 0);
    // The article's own id is numbered before its parent's. Of the three references only <c@x>
    // gets a number, so <a@x> and <b@x> leave no row in TempID.
    EXPECT_EQ(NHR.MSGNUMBER, 700000u);
    EXPECT_EQ(NHR.REFNUMBER, 700001u);
    // A folded References line names its parent on the continuation line.
    EXPECT_EQ(ids(),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"<m1@x>", 700000}, {"<c@x>", 700001}}));
}

TEST_F(HeaderBlockTest, AReferenceOverThreeEntriesIsTakenFromTheLastTwo) {
    std::string refs = "References:";
    // Grows the line past 1100 bytes, which SplitLine() cuts into three pieces.
    for (int i = 0; refs.size() < 1100; ++i) refs += " <ref" + std::to_string(i) + "@example.org>";
    const LineQueue q = queueOf({"Newsgroups: alt.test", refs, ""});
    // Checks the premise: one entry for Newsgroups, three for the reference line and one for the
    // empty line. If the piece length changed, the test would stop here instead of passing on a
    // line that no longer spans three entries.
    ASSERT_EQ(q.size(), 5u);
    ASSERT_TRUE(q[1].split && q[2].split);
    parse(q);
    const auto rows = ids();
    // The block has no Message-ID, so the parent is the only id staged.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, refs.substr(refs.rfind(' ') + 1));
    EXPECT_EQ(NHR.R_NAME.str(), "Unknown");
}

TEST_F(HeaderBlockTest, TheOverviewFillsWhatTheLinesLackUnlessTheIdsDiffer) {
    NewsIndexEntry overview;
    overview.MSGID = "<m1@x>";
    overview.SUBJECT = "from the overview";
    overview.SENDER = "ann@x.org";
    overview.REFERENCES = "<p@x> <q@x>";
    overview.NEWSGROUPS = "alt.test";
    // The block itself holds nothing but a line count, so every field checked below must have come
    // from the overview. Its references follow the same rule as a header's: the last one, <q@x>,
    // is the parent.
    Parsed p = parse(queueOf({"Lines: 3", "", "body"}), &overview);
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(NHR.HEADING.str(), "from the overview");
    EXPECT_EQ(NHR.S_CISADRESS.str(), "ann@x.org");
    EXPECT_EQ(NHR.FOR_DESCRIPTION.str(), "alt.test");
    EXPECT_EQ(NHR.MSGNUMBER, 700000u);
    EXPECT_EQ(NHR.REFNUMBER, 700001u);

    // The id in the lines is not the overview's <m1@x>, so the overview describes another article.
    // With its references refused there is no parent, which leaves REFNUMBER at 0 and the receiver
    // at "All" instead of "Unknown".
    p = parse(queueOf({"Message-ID: <other@x>", "", "body"}), &overview);
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(NHR.HEADING.str(), "") << "a mismatched overview adds nothing";
    EXPECT_EQ(NHR.REFNUMBER, 0u);
    EXPECT_EQ(NHR.R_NAME.str(), "All");
    // Both parses are in this list. The second one went on from the counter of the first, which is
    // why <other@x> gets 700002.
    EXPECT_EQ(ids(), (std::vector<std::pair<std::string, std::uint32_t>>{
                         {"<m1@x>", 700000}, {"<q@x>", 700001}, {"<other@x>", 700002}}));
}

TEST_F(HeaderBlockTest, KindsSidesAndWhereTheBlockEnds) {
    struct Case {
        const char* name;
        const char* fileType;
        std::vector<std::string> lines;
        std::uint8_t kind;
        std::size_t next;
        std::string sender, senderName, receiver, receiverName;
        int mailType;
    };
    // In the second case the mail has neither To nor Date, so blank lines do not end its header:
    // the parser runs through all five entries and next is 5, the end of the queue. In the Young
    // case a To line is enough to stop at the first blank line, at index 2, and next is 3.
    // MAILTYPE is 2 for a sent mail, where the home address becomes the sender, and 0 for the mail
    // in a news file type.
    const Case cases[] = {
        {"a forum block opens with its subject",
         "VirtualAccess",
         {"Subject: hello", "Fm: Joe Bloggs 76543,210", "To: All", "", "text"},
         1,
         4,
         "76543,210",
         "Joe Bloggs",
         "",
         "All",
         1},
        {"a mail without To and Date reads on past blank lines",
         "VirtualAccess",
         {"From: joe@x.org", "", "Subject: s", "", "text"},
         2,
         5,
         "joe@x.org",
         "joe",
         "me@home.org",
         "Home Mail",
         1},
        {"a mail from You is sent",
         "VirtualAccess",
         {"From: You", "To: Ann <ann@x.org>", "Subject: s", "", "text"},
         2,
         4,
         "me@home.org",
         "Home Mail",
         "ann@x.org",
         "Ann",
         2},
        {"Young is not You",
         "VirtualAccess",
         {"From: Young <young@x.org>", "To: me@home.org", "", "text"},
         2,
         3,
         "young@x.org",
         "Young",
         "me@home.org",
         "Home Mail",
         1},
        {"a news file type splits a mail's texts as addresses",
         "Agent News",
         {"From: Ann <Ann@X.org>", "To: Bob <bob@y.org> (X)", "", "text"},
         2,
         3,
         "ann@x.org",
         "Ann",
         "bob@y.org",
         "Bob",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before parse(), since the result depends on it: under "Agent News" the
        // trailing "(X)" is dropped from the receiver and MAILTYPE is 0.
        ImpFileType = c.fileType;
        const Parsed p = parse(queueOf(c.lines));
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.next, c.next);
        EXPECT_EQ(NHR.S_CISADRESS.str(), c.sender);
        EXPECT_EQ(NHR.S_NAME.str(), c.senderName);
        EXPECT_EQ(NHR.R_CISADRESS.str(), c.receiver);
        EXPECT_EQ(NHR.R_NAME.str(), c.receiverName);
        EXPECT_EQ(NHR.MAILTYPE, c.mailType);
    }
}

TEST_F(HeaderBlockTest, AMultipartBodyKeepsItsTextPart) {
    const Parsed p =
        parse(queueOf({"Newsgroups: alt.test", "Content-Type: multipart/alternative;", " boundary=\"XX\"", "",
                       "--XX", "Content-Type: text/html", "", "<p>x</p>", "--XX--"}));
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(p.body.kind, 1);
    // The folded boundary line is entry 2 and the empty line entry 3, so next is the first "--XX"
    // line. The part's own Content-Type line is left unread behind it.
    EXPECT_EQ(p.next, 4u);
}

}  // namespace
