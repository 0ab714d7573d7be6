// The standard search's walk driven without its window, over small databases written through the
// tables: where each tab's walk starts, in which order it goes and where its range ends.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/tables/browse_context.h"
#include "program/browse/standard_search.h"
#include "tests/program/browse/browse_support.h"

namespace {

using namespace browsetest;
using qy::browse::FindStep;
using qy::browse::FindWalk;
using Ids = std::vector<std::uint32_t>;

// The walk runs on the test's own thread here. A test writes a database, publishes a browse
// context, lets the walk fetch it and then runs passes, reading the hits from the global Find.
// Database and context must be in place before begin, because the walk takes its tab and filter
// from them.
class FindWalkTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        Find = FindGlobals{};
    }
    void TearDown() override {
        // The Search table is closed before the base tears down, and only if a test opened it: the
        // tests choose whether to write a database, and OP_CLOSE(0) has to pair with an
        // OP_CLOSE(1).
        if (searchOpen_) OP_CLOSE(0, TABLE::Search);
        Find = FindGlobals{};
        BrowseTest::TearDown();
    }
    void openSearch() {
        // The guard keeps the open and the close paired, however often this is called in one test.
        if (searchOpen_) return;
        ASSERT_TRUE(OP_CLOSE(1, TABLE::Search));
        searchOpen_ = true;
    }

    // Every subject holds an S; 605 has no text.
    void mailDatabase() {
        // By date, newest first, the mails run 604, 602, 603, 601, 605. 605 has the highest id but
        // the oldest date, and 602 has a partner without a name, which sorts before Jones and
        // Smith.
        activate(2);
        addMail(601, 80'001, "Roses", 501, "SMITH", 500, "OWNER", 501, "Smith");
        addMail(602, 80'003, "Apples", 500, "OWNER", 502, "", 502, "");
        addMail(603, 80'002, "Beans", 503, "JONES", 500, "OWNER", 503, "Jones");
        addMail(604, 80'004, "Carrots", 500, "OWNER", 501, "SMITH", 501, "Smith");
        addMail(605, 80'000, "Dahlias", 501, "SMITH", 500, "OWNER", 501, "Smith");
        for (std::uint32_t id = 601; id <= 604; ++id) addText(id, "Text of mail " + std::to_string(id));
        addLinks();
    }
    // Every heading holds an S; 705's thread is missing.
    void forumDatabase() {
        activate(1);
        addThread(21, 31, "PRUNING   Pruning in spring");
        addThread(22, 31, "APPLES    Apple trees");
        addThread(23, 32, "CLIMBERS  Climbing roses");
        // Number and date disagree on purpose: 705 is the highest number with the oldest date, and
        // 702 is newer than 703. An expected list therefore tells which of the two orders a tab
        // follows.
        addMsg(701, 31, 21, "PRUNING", 501, "SMITH", 502, "GARDENER", 80'001);
        addMsg(702, 31, 22, "APPLES", 502, "GARDENER", 501, "SMITH", 80'003);
        addMsg(703, 32, 23, "CLIMBERS", 502, "GARDENER", 0, "", 80'002);
        addMsg(704, 31, 21, "PRUNING", 501, "SMITH", 502, "GARDENER", 80'004);
        addMsg(705, 32, 29, "GONE", 501, "SMITH", 0, "", 79'990);
        for (std::uint32_t n = 701; n <= 705; ++n) addText(n, "Text of message " + std::to_string(n));
        addLinks();
    }
    // Key word 9 (twice) and topic 4 (with a row whose message is missing), and a search result.
    void addLinks() {
        // The database kind set by activate decides the base, so activate has to come first. The
        // same offsets then give 601 to 605 for mails and 701 to 705 for messages.
        const bool mail = Mem.ForumType == 2;
        const std::uint32_t base = mail ? 600 : 700;
        // The postings go in as base + 3, then base + 1. The key word walks must return them in
        // this order.
        for (std::uint32_t id : {base + 3, base + 1}) {
            MAS = MasIdxBuffer{id, 9};
            MasIdx.add();
        }
        // A posting under another word lies beside the wanted ones. A walk that ran past its key
        // would bring up base + 2.
        MAS = MasIdxBuffer{base + 2, 8};
        MasIdx.add();
        // base + 99 has no message behind it, so the topic walk must step over a dangling row and
        // still reach base + 5 and base + 2.
        for (std::uint32_t id : {base + 2, base + 5, base + 99}) {
            SIN = SIndexBuffer{4, id};
            SIndex.add();
        }
        // A row of topic 5 follows topic 4 in the index; it shows whether the walk stops at the
        // end of its topic.
        SIN = SIndexBuffer{5, base + 1};
        SIndex.add();
        // Search must be open before rows can be added. It stays open for the walk and is closed
        // in TearDown.
        openSearch();
        for (std::uint32_t id = base + 1; id <= base + 5; ++id) {
            SEA.ID = id;
            Search.add();
        }
    }

    // A walk on the published context, at the start of its range.
    static void begin(FindWalk& walk, std::uint8_t startAt = 1) {
        // The order counts: the dates and the context are taken first, then the direction is set,
        // and restart comes last because it places the walk at the start of the range these
        // describe.
        walk.openingDates();
        walk.fetchContext();
        walk.startAt = startAt;
        walk.restart();
    }

    // The found messages of passes until the end of the range (at most 20).
    static Ids walkToEnd(FindWalk& walk) {
        Ids found;
        // A range holds at most five messages, so a correct walk leaves by Ended long before 20.
        // The limit turns a walk that never ends into a wrong list instead of a hanging test.
        for (int pass = 0; pass < 20; ++pass) {
            walk.beginPass();
            FindStep r;
            // A step may return More without a decision, so a pass is a loop of steps until there
            // is a hit or the end.
            while ((r = walk.step()) == FindStep::More) {
            }
            // Stopping here is needed because the next beginPass after an end starts the range
            // again and would collect the same ids twice.
            if (r == FindStep::Ended) break;
            found.push_back(Find.MsgId);
        }
        return found;
    }

    bool searchOpen_ = false;
};

// Searching for one letter that every record holds turns each record of the range into a hit, so
// the list of hits is the order of the walk itself.
TEST_F(FindWalkTest, MailTabsWalkTheirViewFromEitherEnd) {
    mailDatabase();
    const struct {
        const char* name;
        std::function<void(MailBrowseContext&)> context;
        Ids forward, backward;
    } cases[] = {
        {"Date, newest first", [](MailBrowseContext& c) { c.SORTORDER = 1; }, Ids{604, 602, 603, 601, 605},
         Ids{605, 601, 603, 602, 604}},
        {"Subject", [](MailBrowseContext& c) { c.SORTORDER = 2; }, Ids{602, 603, 604, 605, 601},
         Ids{601, 605, 604, 603, 602}},
        {"Partner without a filter: every partner", [](MailBrowseContext& c) { c.SORTORDER = 3; },
         Ids{602, 603, 604, 601, 605}, Ids{605, 601, 604, 603, 602}},
        {"Partner Smith",
         [](MailBrowseContext& c) {
             // Partner 501 belongs to 604, 601 and 605. 603 is from Jones and 602 has no name, so
             // both fall outside, and the rest comes newest first.
             c.SORTORDER = 3;
             c.XPAIRALPHA = "Smith";
             c.XPAIRID = 501;
         },
         Ids{604, 601, 605}, Ids{605, 601, 604}},
        {"Sender Owner",
         [](MailBrowseContext& c) {
             // Owner sent 604 and 602; the other three mails are to Owner and appear under the
             // receiver tab.
             c.SORTORDER = 4;
             c.XSENDERALPHA = "OWNER";
             c.XSENDID = 500;
         },
         Ids{604, 602}, Ids{602, 604}},
        {"Receiver Owner",
         [](MailBrowseContext& c) {
             c.SORTORDER = 5;
             c.XRECEIVERALPHA = "OWNER";
             c.XRECEIVEID = 500;
         },
         Ids{603, 601, 605}, Ids{605, 601, 603}},
        {"KeyWord: the word's postings as listed",
         [](MailBrowseContext& c) {
             c.SORTORDER = 6;
             c.XSINDEXID = 9;
         },
         Ids{603, 601}, Ids{601, 603}},
        {"Topic: the missing message is skipped",
         [](MailBrowseContext& c) {
             c.SORTORDER = 7;
             c.XTOPICSID = 4;
         },
         Ids{605, 602}, Ids{602, 605}},
        {"Search: from the browse's current mail",
         [](MailBrowseContext& c) {
             // This walk begins at the current mail, not at an end of the result. From 603 it goes
             // down to 601 in one direction and up to 605 in the other, so the two lists share 603
             // and are not each other's reverse.
             c.SORTORDER = 8;
             c.XMAILID = 603;
         },
         Ids{603, 602, 601}, Ids{603, 604, 605}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint8_t startAt : {1, 2}) {
            // A fresh context for each run keeps the filter of one case from narrowing the next.
            MailBrowseContext context;
            c.context(context);
            // The context is published before begin, since fetchContext inside it picks up what is
            // published at that time.
            MailContext(2, context);
            FindWalk walk(true);
            begin(walk, startAt);
            // The lower-case letter is deliberate: the check after the walk expects the walk
            // itself to have raised it to "S".
            Find.Text = "s";
            EXPECT_EQ(walkToEnd(walk), startAt == 1 ? c.forward : c.backward) << "start at " << int(startAt);
            EXPECT_EQ(Find.Text, "S") << "compared in upper case";
        }
    }
}

// 705 has no heading to match, but its text "Text of message 705" holds an s, so it still appears
// in the lists.
TEST_F(FindWalkTest, ForumTabsWalkTheirViewFromEitherEnd) {
    forumDatabase();
    const struct {
        const char* name;
        std::function<void(MsgBrowseContext&)> context;
        Ids forward, backward;
    } cases[] = {
        {"MsgNo, highest first", [](MsgBrowseContext& c) { c.SORTORDER = 1; }, Ids{705, 704, 703, 702, 701},
         Ids{701, 702, 703, 704, 705}},
        {"Thread Pruning, oldest first",
         [](MsgBrowseContext& c) {
             // Within a thread the order is oldest first, unlike the mail tabs: 701 of day 80,001
             // comes before 704 of day 80,004.
             c.SORTORDER = 2;
             c.XTHREADALPHA = "PRUNING";
             c.XTHREADNUMBER = 21;
         },
         Ids{701, 704}, Ids{704, 701}},
        {"Thread without a filter", [](MsgBrowseContext& c) { c.SORTORDER = 2; },
         Ids{702, 703, 705, 701, 704}, Ids{704, 701, 705, 703, 702}},
        {"Section 31",
         [](MsgBrowseContext& c) {
             // Section 31 holds 701, 702 and 704. They go by thread name and then by age, so
             // APPLES with 702 precedes PRUNING with 701 and 704.
             c.SORTORDER = 3;
             c.XSECSYSID = 31;
         },
         Ids{702, 701, 704}, Ids{704, 701, 702}},
        {"Sender Gardener",
         [](MsgBrowseContext& c) {
             // The order here is by number, highest first, and not by date: 703 comes before 702
             // although 702 is a day newer.
             c.SORTORDER = 4;
             c.XSENDERALPHA = "GARDENER";
             c.XSENDID = 502;
         },
         Ids{703, 702}, Ids{702, 703}},
        {"Receiver Gardener",
         [](MsgBrowseContext& c) {
             c.SORTORDER = 5;
             c.XRECEIVERALPHA = "GARDENER";
             c.XRECEIVEID = 502;
         },
         Ids{704, 701}, Ids{701, 704}},
        {"Date, the whole default range", [](MsgBrowseContext& c) { c.SORTORDER = 6; },
         Ids{704, 702, 703, 701, 705}, Ids{705, 701, 703, 702, 704}},
        {"KeyWord",
         [](MsgBrowseContext& c) {
             c.SORTORDER = 7;
             c.XSINDEXID = 9;
         },
         Ids{703, 701}, Ids{701, 703}},
        {"Topic",
         [](MsgBrowseContext& c) {
             c.SORTORDER = 8;
             c.XTOPICSID = 4;
         },
         Ids{705, 702}, Ids{702, 705}},
        {"Search",
         [](MsgBrowseContext& c) {
             // As with the mails, the start is the current message: from 702 down to 701, or up to
             // 705.
             c.SORTORDER = 9;
             c.XMSGID = 702;
         },
         Ids{702, 701}, Ids{702, 703, 704, 705}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint8_t startAt : {1, 2}) {
            MsgBrowseContext context;
            c.context(context);
            Context(2, context);
            FindWalk walk(false);
            begin(walk, startAt);
            Find.Text = "S";
            EXPECT_EQ(walkToEnd(walk), startAt == 1 ? c.forward : c.backward) << "start at " << int(startAt);
        }
    }
}

TEST_F(FindWalkTest, DateRangesEndTheForumWalk) {
    forumDatabase();
    MsgBrowseContext context;
    context.SORTORDER = 6;
    Context(2, context);
    FindWalk walk(false);
    // The opening range reaches from the oldest message in the table to the current day, so by
    // default no message is shut out.
    walk.openingDates();
    EXPECT_EQ(walk.fromDate, 79'990) << "the oldest message";
    EXPECT_EQ(walk.toDate, kDay) << "today";
    walk.fetchContext();
    // The range leaves out 704, a day too new, and 705, which is too old, so one message lies
    // beyond either end.
    walk.fromDate = 80'001;
    walk.toDate = 80'003;
    // The walk has to be told of the new dates. This clears defaultRange, and with it the progress
    // bar goes, as the next restart shows.
    walk.datesChanged();
    EXPECT_FALSE(walk.defaultRange);
    for (std::uint8_t startAt : {1, 2}) {
        walk.startAt = startAt;
        walk.restart();
        EXPECT_FALSE(walk.progress.shown) << "the title's count is not the range's";
        Find.Text = "S";
        // Forward from the To date down to the first message before From, which ends the range.
        EXPECT_EQ(walkToEnd(walk), startAt == 1 ? (Ids{702, 703, 701}) : (Ids{701, 703, 702}));
    }
}

TEST_F(FindWalkTest, DateRangesOnlyFilterTheMailWalk) {
    mailDatabase();
    MailBrowseContext mailContext;
    mailContext.SORTORDER = 1;
    MailContext(2, mailContext);
    FindWalk mailWalk(true);
    mailWalk.openingDates();
    EXPECT_EQ(mailWalk.fromDate, 80'000);
    mailWalk.fetchContext();
    // The same bounds as in the forum test behave differently here: 604, the first mail of the
    // walk, is already too new, and a walk that ended at the first date outside would find
    // nothing.
    mailWalk.fromDate = 80'001;
    mailWalk.toDate = 80'003;
    mailWalk.restart();
    Find.Text = "S";
    // 604 and 605 lie outside and are passed over; the walk goes on to the oldest mail.
    EXPECT_EQ(walkToEnd(mailWalk), (Ids{602, 603, 601}));
}

TEST_F(FindWalkTest, TheSubjectIsTestedFirstAndSubjectOnlyReadsNoText) {
    mailDatabase();
    MailBrowseContext context;
    context.SORTORDER = 1;
    MailContext(2, context);
    FindWalk walk(true);
    begin(walk);

    // "Carrots" is in 604's subject, and "mail" in its text: the subject counts.
    Find.Text = "CARROTS";
    walk.beginPass();
    FindStep r;
    while ((r = walk.step()) == FindStep::More) {
    }
    EXPECT_EQ(r, FindStep::FoundInSubject);
    EXPECT_EQ(Find.MsgId, 604u);
    EXPECT_EQ(walk.hitKind, 1);

    Find.Text = "Mail";
    // The walk stands on 604 after the first hit. The restart makes it test that mail again, this
    // time for a word its subject lacks.
    walk.restart();
    walk.beginPass();
    while ((r = walk.step()) == FindStep::More) {
    }
    EXPECT_EQ(r, FindStep::FoundInText);
    EXPECT_EQ(walk.hitKind, 2);
    EXPECT_EQ(Find.MsgId, 604u);

    // Subject only: no text is ever read into the thread's buffer.
    walk.searchIn = 2;
    walk.restart();
    // The pass before has left 604 in the buffer. It is emptied so that a message number still 0
    // afterwards proves that no text was read.
    TXT = MsgTextBuffer{};
    EXPECT_TRUE(walkToEnd(walk).empty());
    EXPECT_EQ(TXT.MSGNUMBER, 0u);
}

TEST_F(FindWalkTest, CaseAndWholeWordDecideWhatTheTextsGive) {
    mailDatabase();
    MailBrowseContext context;
    context.SORTORDER = 1;
    MailContext(2, context);
    // "OF MAI" ends inside "mail" and "60" inside "602", so neither is a whole word there, while
    // "OF MAIL" and "602" end at a word's end. With case matching, "MAIL" misses the lower-case
    // texts.
    const struct {
        const char* text;
        std::uint8_t matchCase, word;
        Ids found;
    } cases[] = {
        {"mail", 0, 0, Ids{604, 602, 603, 601}},  // 605 has no text: tested as empty
        {"MAIL", 1, 0, Ids{}},
        {"mail", 1, 0, Ids{604, 602, 603, 601}},
        {"OF MAI", 0, 1, Ids{}},
        {"OF MAIL", 0, 1, Ids{604, 602, 603, 601}},
        {"60", 0, 1, Ids{}},  // digits are word characters of a number
        {"602", 0, 1, Ids{602}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new walk per case starts at 604 again, independent of where the case before stopped.
        FindWalk walk(true);
        begin(walk);
        // Text and both options are set for every case, because Find is global and keeps the
        // values of the one before.
        Find.Text = c.text;
        Find.MatchCase = c.matchCase;
        Find.WholeWord = c.word;
        EXPECT_EQ(walkToEnd(walk), c.found);
    }
}

TEST_F(FindWalkTest, TheWalkRestartsAfterItsEndAndOnAnotherTab) {
    mailDatabase();
    MailBrowseContext context;
    context.SORTORDER = 1;
    context.XMAILID = 604;
    MailContext(2, context);
    FindWalk walk(true);
    begin(walk);
    Find.Text = "S";

    // A pass after the end starts at the beginning of the range again.
    EXPECT_EQ(walkToEnd(walk).size(), 5u);
    EXPECT_TRUE(walk.ended);
    EXPECT_EQ(Find.Restart, 1);
    EXPECT_TRUE(walk.beginPass());
    while (walk.step() == FindStep::More) {
    }
    EXPECT_EQ(Find.MsgId, 604u);
    EXPECT_FALSE(walk.ended);

    // Next on another tab starts that tab's walk.
    walk.beginPass();
    while (walk.step() == FindStep::More) {
    }
    EXPECT_EQ(Find.MsgId, 602u) << "the date walk goes on";
    // The date walk stands on 602 and would give 603 next. The first subject, Apples, is 602
    // again, so the id checked below tells a real restart from a walk that merely went on.
    context.SORTORDER = 2;
    MailContext(2, context);
    EXPECT_TRUE(walk.beginPass());
    while (walk.step() == FindStep::More) {
    }
    EXPECT_EQ(Find.MsgId, 602u) << "the first subject";
    // A second pass on the same tab must go on to Beans, 603; a walk that restarted each time
    // would stay on 602.
    walk.beginPass();
    while (walk.step() == FindStep::More) {
    }
    EXPECT_EQ(Find.MsgId, 603u);
}

TEST_F(FindWalkTest, AnotherFilterOnTheSameTabEndsThePassAtTheFirstRecordOutside) {
    mailDatabase();
    MailBrowseContext context;
    context.SORTORDER = 4;
    context.XSENDERALPHA = "OWNER";
    context.XSENDID = 500;
    MailContext(2, context);
    FindWalk walk(true);
    begin(walk);
    Find.Text = "S";
    walk.beginPass();
    while (walk.step() == FindStep::More) {
    }
    EXPECT_EQ(Find.MsgId, 604u);

    // Only the filter changes while the tab stays the same, so beginPass does not restart the walk
    // and returns false. It goes on behind 604 in Owner's records, meets 602, which the new filter
    // rejects, and ends. The pass after that begins in Smith's range.
    context.XSENDERALPHA = "SMITH";
    context.XSENDID = 501;
    MailContext(2, context);
    EXPECT_FALSE(walk.beginPass());
    EXPECT_EQ(walk.step(), FindStep::Ended) << "602 is Owner's";
    EXPECT_EQ(walkToEnd(walk), (Ids{601, 605})) << "then Smith's range";
}

TEST_F(FindWalkTest, AMissingThreadSkipsTheSubjectTestOnly) {
    forumDatabase();
    MsgBrowseContext context;
    context.SORTORDER = 1;
    Context(2, context);
    FindWalk walk(false);
    begin(walk);
    // 705 is the highest number and so the first record visited. Its missing thread must not stop
    // the pass, which still has to reach 704 and 701 by their heading.
    Find.Text = "PRUNING";
    EXPECT_EQ(walkToEnd(walk), (Ids{704, 701}));
    // The second search is one that the text of 705 alone can satisfy, which shows that the text
    // is still tested when there is no heading.
    Find.Text = "MESSAGE 705";
    walk.restart();
    walk.beginPass();
    FindStep r;
    while ((r = walk.step()) == FindStep::More) {
    }
    EXPECT_EQ(r, FindStep::FoundInText);
    EXPECT_EQ(Find.MsgId, 705u);
}

TEST_F(FindWalkTest, TheBarCountsTheTitlesNumberAndNeverRunsPastItsEnd) {
    mailDatabase();
    // The counts are wrong for the five mails on purpose: 0 leaves nothing to divide by, 2 is
    // passed before the walk is over, and 100,000 does not fit into a signed 16-bit range.
    for (std::uint32_t count : {0u, 2u, 100'000u}) {
        SCOPED_TRACE(count);
        MailBrowseContext context;
        context.SORTORDER = 1;
        context.MAXNUMBER = count;
        MailContext(2, context);
        FindWalk walk(true);
        walk.openingDates();
        walk.fetchContext();
        walk.slice = 1;
        walk.restart();
        ASSERT_TRUE(walk.progress.shown);
        // 32,767 is the largest signed 16-bit value, so a count of 100,000 has to be scaled down
        // for the bar.
        EXPECT_LE(walk.progress.range, 32'767);
        // No subject or text holds this word, so the pass runs through the whole range and the bar
        // is checked along the way.
        Find.Text = "NOWHERE";
        walk.beginPass();
        while (walk.step() == FindStep::More) {
            EXPECT_GE(walk.progress.value, 0);
            // Taking at least 0 as the upper limit means that with a range of 0 or less the bar
            // has to stay at 0.
            EXPECT_LE(walk.progress.value, std::max<std::int16_t>(walk.progress.range, 0));
        }
    }
}

}  // namespace
