// The merge driven tick by tick without a window, over fixture databases of each kind: what the
// writer stores and skips, the transactions, Abort, and the merge window's Start rule.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/setup/merge_run.h"
#include "library/setup/setup.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "tests/library/import/import_support.h"
#include "tests/library/setup/merge_support.h"

namespace {

using namespace qy::setup;

constexpr std::uint8_t kForum = 1, kMail = 2, kNews = 3;

using mergetest::addPersonRow;

// The Abort question answered as the test says, and how often it was asked.
class TestView final : public MergeView {
  public:
    bool answer = true;
    int asked = 0;
    bool confirmAbort(std::string_view) override {
        ++asked;
        return answer;
    }
};

struct Message {
    std::uint32_t number = 0, ref = 0, section = 0, thread = 0, from = 0, to = 0;
    std::string text;
    std::uint8_t status = 0;
};

struct MailRow {
    std::uint32_t id = 0, from = 0, to = 0, pair = 0;
    std::string subject;
    std::int32_t date = 80000, time = 0;
    std::string text;
};

class MergeTest : public importtest::ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        setCounter(500000);
        ImpReimport = 1;  // as an import that allowed re-import left it
    }
    void TearDown() override {
        OP_CLOSE(4, TABLE::MsgText, TABLE::Sections, TABLE::CCR, TABLE::SIndex, TABLE::Codes);
        ImpReimport = 0;
        ImportTest::TearDown();
    }

    void addDb(std::uint32_t id, const std::string& name, std::uint8_t kind,
               const std::string& address = "") {
        addDatabase(id, name, id, kind);
        makeDir("data/F" + std::to_string(id));
        if (address.empty()) return;
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = id;
        Forums.get(ForumsBuffer::ForumKey);
        FOR.MAILADDRESS = address;
        FOR.PERSONID = id * 1000;
        Forums.put();
        OP_CLOSE(0, TABLE::Forums);
    }
    void openDb(std::uint32_t id, std::uint8_t kind) {
        useDatabase(id, id, kind);
        OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                 TABLE::Sections, TABLE::MsgString, TABLE::Codes, TABLE::PLINK);
    }
    static void closeDb() {
        OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                 TABLE::Sections, TABLE::MsgString, TABLE::Codes, TABLE::PLINK);
    }
    static void addSection(std::uint32_t sysId, std::uint8_t number, const std::string& description) {
        SEC = SectionsBuffer{};
        SEC.SECSYSID = sysId;
        SEC.SECTIONNUMBER = number;
        SEC.DESCRIPTION = description;
        Sections.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    static void addThread(std::uint32_t number, std::uint32_t section, const std::string& heading) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = number;
        THR.SECSYSID = section;
        THR.HEADING = heading;
        Threads.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    static void addText(std::uint32_t number, const std::string& text) {
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = number;
        TXT.MsgText = text;
        MsgText.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    static void addMessage(const Message& m) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = m.number;
        MSG.REFNUMBER = m.ref;
        MSG.SECSYSID = m.section;
        MSG.THREADNUMBER = m.thread;
        MSG.FROMID = m.from;
        MSG.TOID = m.to;
        MSG.DATE = 80000;
        MSG.DUMMY = m.status;
        MsgNmbr.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        addText(m.number, m.text);
    }
    static void addId(std::uint32_t number, const std::string& id) {
        MST = MsgStringBuffer{};
        MST.MSGNUMBER = number;
        MST.IDSTRING = id;
        MsgString.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    static void addMail(const MailRow& m) {
        MAI = MailBuffer{};
        MAI.MAILID = m.id;
        MAI.FROMID = m.from;
        MAI.TOID = m.to;
        MAI.PAIRID = m.pair;
        MAI.SUBJECT = m.subject;
        MAI.DATE = m.date;
        MAI.TIME = m.time;
        MAI.CCR = 1;
        MAI.DUMMY = 1;
        Mail.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        addText(m.id, m.text);
    }
    static void addCode(std::uint32_t id, const std::string& name) {
        COD = CodesBuffer{};
        COD.TYPE = 2;
        COD.INDEX = name;
        COD.ID = id;
        COD.DATE = 80000;
        COD.TIME = 100;
        Codes.add();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }

    static void choose(std::uint32_t from, std::uint32_t to, std::uint8_t kind,
                       const std::string& toName = "", const std::string& address = "") {
        MergeParams p;
        p.SAVEFFORUMNO = from;
        p.SAVETFORUMNO = to;
        p.TYPEFROM = p.TYPETO = kind;
        p.FORUMTO = toName;
        p.ADDRESSTO = address;
        StashMergeParams(2, sizeof p, &p);
    }

    // Runs the merge to its end; the number of ticks.
    MergeResult merge(TestView& view, int* ticks = nullptr) {
        MergeRun run(view);
        run.start();
        MergeResult r = MergeResult::More;
        int n = 0;
        while (r == MergeResult::More && n < 100000) {
            r = run.step();
            ++n;
        }
        if (ticks) *ticks = n;
        return r;
    }

    template <class Buffer>
    std::vector<Buffer> all(std::uint32_t id, std::uint8_t kind, rt::File& file, Buffer& buffer) {
        openDb(id, kind);
        std::vector<Buffer> rows = ImportTest::rows(file, buffer);
        closeDb();
        return rows;
    }
    std::string textIn(std::uint32_t id, std::uint8_t kind, std::uint32_t number) {
        openDb(id, kind);
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = number;
        MsgText.get(MsgTextBuffer::IdKey);
        const std::string t = rt::errorCode() == 0 ? TXT.MsgText.str() : "(none)";
        closeDb();
        return t;
    }
    std::string personName(std::uint32_t db, std::uint8_t kind, std::uint32_t id) {
        openDb(db, kind);
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        const std::string a = rt::errorCode() == 0 ? PER.ADDRESS.str() : "(none)";
        closeDb();
        return a;
    }

    // Source 31 and target 32, forum databases.
    void forumFixture() {
        addDb(31, "Source Forum", kForum);
        addDb(32, "Target Forum", kForum);
        openDb(31, kForum);
        addSection(401, 1, "Roses");
        addSection(402, 2, "Trees");
        addSection(403, 1, "Other Roses");
        addThread(501, 401, "Pruning");
        addThread(502, 402, "Oaks");
        addPersonRow(601, "Ann", "Archer", "100,1");
        addPersonRow(602, "Bob", "Baker", "100,2");
        addMessage({1001, 0, 401, 501, 601, 602, "source 1001", 2});
        addMessage({1002, 1001, 401, 501, 602, 601, "source 1002"});
        addMessage({1003, 0, 402, 502, 601, 0, "source 1003"});
        addMessage({1004, 0, 403, 0, 0, 0, ""});                   // no thread, no persons, no text
        addMessage({1005, 999, 999, 0, 601, 601, "source 1005"});  // its section and parent gone
        closeDb();
        openDb(32, kForum);
        addSection(701, 1, "Roses");
        addThread(702, 701, "Pruning");
        addPersonRow(703, "Zed", "Zulu", "100,9");
        addMessage({1003, 0, 701, 702, 703, 703, "target 1003"});
        addCode(801, "Garden");
        closeDb();
    }
};

TEST(MergeParamsTest, TheStartRuleAndTheKeptBlock) {
    struct Case {
        std::uint32_t from, to;
        std::uint8_t typeFrom, typeTo;
        bool valid;
    } cases[] = {
        {1, 2, 1, 1, true},  {1, 1, 1, 1, false},  // the same database
        {1, 2, 1, 2, false},                       // kinds differ
        {0, 2, 0, 1, false}, {1, 0, 1, 0, false},  // one side missing
        {2, 3, 3, 3, true},  {2, 3, 2, 2, true},
    };
    for (const Case& c : cases) {
        MergeParams p;
        p.SAVEFFORUMNO = c.from;
        p.SAVETFORUMNO = c.to;
        p.TYPEFROM = c.typeFrom;
        p.TYPETO = c.typeTo;
        EXPECT_EQ(MergeChoiceValid(p), c.valid) << c.from << " " << c.to;
    }
    MergeParams in;
    in.SAVEFFORUMNO = 7;
    in.FORUMTO = "Target";
    in.ADDRESSTO = "me@x.example";
    in.TYPETO = 2;
    StashMergeParams(2, sizeof in, &in);
    MergeParams out;
    StashMergeParams(9, sizeof out, &out);  // no operation: nothing copied
    EXPECT_EQ(out.SAVEFFORUMNO, 0u);
    StashMergeParams(3, sizeof out, &out);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

TEST_F(MergeTest, ForumMessagesMergeOnceWithTheirSectionsThreadsAndPersons) {
    forumFixture();
    choose(31, 32, kForum);
    TestView view;
    ASSERT_EQ(merge(view), MergeResult::Finished);
    EXPECT_EQ(MergeCounters.converted, 5u);
    EXPECT_EQ(MergeCounters.imported, 4u);
    EXPECT_EQ(MergeCounters.skipped, 1u);
    EXPECT_EQ(view.asked, 0);
    EXPECT_EQ(textIn(32, kForum, 1003), "target 1003");  // present: skipped, unchanged
    EXPECT_EQ(textIn(32, kForum, 1001), "source 1001");
    EXPECT_EQ(rt::CLIP(textIn(32, kForum, 1004)), "");

    const auto messages = all(32, kForum, MsgNmbr, MSG);
    ASSERT_EQ(messages.size(), 5u);
    const auto sections = all(32, kForum, Sections, SEC);
    std::map<std::uint32_t, std::string> sectionName;
    for (const auto& s : sections)
        sectionName[s.SECSYSID] = std::to_string(s.SECTIONNUMBER) + " " + s.DESCRIPTION.str();
    std::map<std::uint32_t, MsgNmbrBuffer> byNumber;
    for (const auto& m : messages) byNumber[m.MSGNUMBER] = m;
    EXPECT_EQ(byNumber[1001].SECSYSID, 701u);      // same number and description: the target's section
    EXPECT_EQ(byNumber[1001].THREADNUMBER, 702u);  // found by heading
    EXPECT_EQ(byNumber[1001].DUMMY, 0);            // status not carried over
    EXPECT_EQ(byNumber[1002].THREADNUMBER, byNumber[1001].THREADNUMBER);  // the parent's thread
    EXPECT_EQ(byNumber[1002].REFNUMBER, 1001u);
    EXPECT_EQ(sectionName[byNumber[1004].SECSYSID], "1 Other Roses");  // another description: new
    EXPECT_EQ(sectionName[byNumber[1005].SECSYSID], "0 ");             // a missing section: number 0, blank
    EXPECT_EQ(byNumber[1005].REFNUMBER, 999u);  // a parent not in the target keeps its number
    EXPECT_EQ(personName(32, kForum, byNumber[1001].FROMID), "100,1");
    EXPECT_EQ(personName(32, kForum, byNumber[1002].TOID), "100,1");

    const ForumsBuffer target = database(32);
    EXPECT_EQ(target.COUNTFLAG, 1);  // counts owed
    for (const auto& c : all(32, kForum, Codes, COD)) {
        EXPECT_EQ(c.DATE, 0);
        EXPECT_EQ(c.TIME, 0);
    }
    // The source is only read.
    EXPECT_EQ(all(31, kForum, MsgNmbr, MSG).size(), 5u);
    EXPECT_EQ(all(31, kForum, MsgNmbr, MSG)[0].DUMMY, 2);
    EXPECT_EQ(ImpReimport, 1);  // given back as the import left it

    // A second merge skips every message.
    ASSERT_EQ(merge(view), MergeResult::Finished);
    EXPECT_EQ(MergeCounters.imported, 0u);
    EXPECT_EQ(MergeCounters.skipped, 5u);
}

TEST_F(MergeTest, AnEmptySourceEndsWithNothingToMerge) {
    addDb(31, "Empty", kForum);
    addDb(32, "Target", kForum);
    choose(31, 32, kForum);
    struct Captions : MergeView {
        std::string last;
        void caption(std::string_view t) override { last = t; }
    } view;
    MergeRun run(view);
    run.start();
    MergeResult r = MergeResult::More;
    while (r == MergeResult::More) r = run.step();
    EXPECT_EQ(r, MergeResult::Finished);
    EXPECT_EQ(view.last, "No messages to merge!");
}

TEST_F(MergeTest, AGoneSourceOrTargetFails) {
    addDb(32, "Target", kForum);
    choose(99, 32, kForum);
    TestView view;
    EXPECT_EQ(merge(view), MergeResult::Failed);
    addDb(31, "Source", kForum);
    openDb(31, kForum);
    addMessage({1, 0, 0, 0, 0, 0, "x"});
    closeDb();
    const std::uint32_t before = counter();
    choose(31, 98, kForum);
    EXPECT_EQ(merge(view), MergeResult::Failed);
    EXPECT_GE(counter(), before);
}

TEST_F(MergeTest, ATableOpenOnAnotherDatabaseStopsTheMergeBeforeItWrites) {
    forumFixture();
    addDb(33, "Shown", kForum);
    useDatabase(33, 33, kForum);
    OP_CLOSE(1, TABLE::MsgNmbr);  // as a browse of the active database holds it
    choose(31, 32, kForum);
    TestView view;
    EXPECT_EQ(merge(view), MergeResult::Failed);
    EXPECT_EQ(MsgNmbr.records(), 0);
    OP_CLOSE(0, TABLE::MsgNmbr);
    EXPECT_EQ(all(32, kForum, MsgNmbr, MSG).size(), 1u);
}

TEST_F(MergeTest, NewsgroupRepliesJoinTheirParentsAndASecondMergeSkipsAll) {
    addDb(41, "alt.source", kNews);
    addDb(42, "alt.target", kNews);
    openDb(41, kNews);
    addSection(401, 1, "alt.source");
    addThread(501, 401, "Question");
    addPersonRow(601, "Ann", "Archer", "ann@x.example");
    addPersonRow(602, "Bob", "Baker", "bob@x.example");
    addMessage({300001, 0, 401, 501, 601, 0, "question"});
    addId(300001, "<q@x>");
    addMessage({300002, 300001, 401, 501, 602, 0, "answer"});
    addId(300002, "<a@x>");
    addMessage({300003, 0, 401, 501, 602, 0, "no id"});
    closeDb();
    choose(41, 42, kNews);
    TestView view;
    ASSERT_EQ(merge(view), MergeResult::Finished);
    EXPECT_EQ(MergeCounters.imported, 3u);
    std::map<std::uint32_t, MsgNmbrBuffer> byNumber;
    for (const auto& m : all(42, kNews, MsgNmbr, MSG)) byNumber[m.MSGNUMBER] = m;
    ASSERT_EQ(byNumber.size(), 3u);
    EXPECT_EQ(byNumber[300002].THREADNUMBER, byNumber[300001].THREADNUMBER);
    EXPECT_EQ(byNumber[300002].REFNUMBER, 300001u);
    EXPECT_EQ(personName(42, kNews, byNumber[300002].TOID), "ann@x.example");  // the parent's author
    EXPECT_EQ(all(42, kNews, MsgString, MST).size(), 2u);

    ASSERT_EQ(merge(view), MergeResult::Finished);
    EXPECT_EQ(MergeCounters.imported, 0u);
    EXPECT_EQ(MergeCounters.skipped, 3u);
}

TEST_F(MergeTest, MailDuplicatesAndTheOwnersSide) {
    addDb(51, "Old Mail", kMail, "me@old.example");
    addDb(52, "New Mail", kMail, "me@new.example");
    openDb(51, kMail);
    addPersonRow(51000, "Me", "Old", "me@old.example");
    addPersonRow(611, "Ann", "Archer", "ann@x.example");
    addPersonRow(612, "Bob", "Baker", "bob@x.example");
    const std::string text = "Hello there, this is the text of the mail.";
    // received from Ann: the target has it with another case, the same minute, a text 10 shorter
    addMail({700001, 611, 51000, 611, "Lunch", 80000, 6000 * 60 + 1234, text + "0123456789"});
    // received from Bob: the target has Ann's
    addMail({700002, 612, 51000, 612, "Lunch", 80000, 6000 * 60 + 1, text});
    // sent to Ann
    addMail({700003, 51000, 611, 611, "Re: Lunch", 80001, 6000 * 61 + 1, "sent text"});
    // received from Ann, a text 30 longer: not a duplicate
    addMail({700004, 611, 51000, 611, "Lunch", 80000, 6000 * 60 + 1, text + std::string(30, 'x')});
    closeDb();
    openDb(52, kMail);
    addPersonRow(52000, "New", "Mail", "me@new.example");
    addPersonRow(621, "Ann", "Archer", "ann@x.example");
    addMail({400001, 621, 52000, 621, "LUNCH", 80000, 6000 * 60 + 1, text});
    closeDb();
    const std::uint32_t before = counter();
    choose(51, 52, kMail, "New Mail", "me@new.example");
    TestView view;
    ASSERT_EQ(merge(view), MergeResult::Finished);
    EXPECT_EQ(MergeCounters.converted, 4u);
    EXPECT_EQ(MergeCounters.skipped, 1u);
    EXPECT_EQ(MergeCounters.imported, 3u);
    const auto mails = all(52, kMail, Mail, MAI);
    ASSERT_EQ(mails.size(), 4u);
    std::uint32_t newPersons = static_cast<std::uint32_t>(all(52, kMail, Person, PER).size()) - 2;
    EXPECT_EQ(counter(), before + 4 + newPersons);
    for (const MailBuffer& m : mails) {
        if (m.MAILID == 400001) continue;
        EXPECT_EQ(m.CCR, 0);
        EXPECT_EQ(m.DUMMY, 0);
        EXPECT_GE(m.MAILID, before);
        EXPECT_EQ((m.TIME - 1) % 6000, 0);  // cut to the minute
        if (m.SUBJECT.str() == "Re: Lunch") {
            EXPECT_EQ(personName(52, kMail, m.FROMID), "me@new.example");  // the target's owner
            EXPECT_EQ(personName(52, kMail, m.TOID), "ann@x.example");
            EXPECT_EQ(m.PAIRID, m.TOID);
            EXPECT_EQ(textIn(52, kMail, m.MAILID), "sent text");
        }
    }
}

TEST_F(MergeTest, MoreThan400AddsCommitAfterThatTick) {
    addDb(31, "Source", kForum);
    addDb(32, "Target", kForum);
    openDb(31, kForum);
    addSection(401, 1, "General");
    for (std::uint32_t i = 1; i <= 450; ++i) addMessage({i, 0, 401, 0, 0, 0, "m" + std::to_string(i)});
    closeDb();
    choose(31, 32, kForum);
    static std::vector<std::uint32_t> commits;
    commits.clear();
    g_mergeCommitHook = [](bool committed) {
        if (committed) commits.push_back(MergeCounters.imported);
    };
    TestView view;
    EXPECT_EQ(merge(view), MergeResult::Finished);
    g_mergeCommitHook = nullptr;
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_GT(commits[0], 400u);
    EXPECT_LE(commits[0], 400u + 32);  // within the tick after the 400th
    EXPECT_EQ(commits[1], 450u);
}

TEST_F(MergeTest, AbortBeforeWritingChangesNothingAndDuringWritingAsks) {
    addDb(31, "Source", kForum);
    addDb(32, "Target", kForum);
    openDb(31, kForum);
    addSection(401, 1, "General");
    for (std::uint32_t i = 1; i <= 200; ++i) addMessage({i, 0, 401, 0, 0, 0, "m"});
    closeDb();
    choose(31, 32, kForum);
    {
        TestView view;
        MergeRun run(view);
        run.start();
        while (run.state != merge_step::kConvert) ASSERT_EQ(run.step(), MergeResult::More);
        run.step();
        EXPECT_TRUE(run.abortRequested());
        EXPECT_EQ(view.asked, 0);
        run.close();
        EXPECT_EQ(all(32, kForum, MsgNmbr, MSG).size(), 0u);
        EXPECT_EQ(database(32).COUNTFLAG, 0);
    }
    {
        TestView view;
        MergeRun run(view);
        run.start();
        while (run.state != merge_step::kWrite) ASSERT_EQ(run.step(), MergeResult::More);
        run.step();
        view.answer = false;
        EXPECT_FALSE(run.abortRequested());  // No goes on
        run.step();
        view.answer = true;
        const std::uint32_t written = MergeCounters.imported;
        EXPECT_GT(written, 0u);
        EXPECT_TRUE(run.abortRequested());
        EXPECT_EQ(view.asked, 2);
        run.close();
        EXPECT_EQ(all(32, kForum, MsgNmbr, MSG).size(), written);  // what was written stays
    }
    {
        // A close request during writing keeps what the open transaction holds, as Abort does.
        TestView view;
        MergeRun run(view);
        run.start();
        while (run.state != merge_step::kWrite) ASSERT_EQ(run.step(), MergeResult::More);
        const std::size_t before = all(32, kForum, MsgNmbr, MSG).size();
        // The first rows are those the merge before wrote: on until new ones are written.
        for (int i = 0; i < 50 && MergeCounters.imported == 0; ++i) ASSERT_EQ(run.step(), MergeResult::More);
        EXPECT_TRUE(run.inTransaction);
        const std::uint32_t written = MergeCounters.imported;
        EXPECT_GT(written, 0u);
        run.close();
        EXPECT_EQ(all(32, kForum, MsgNmbr, MSG).size(), before + written);
    }
}

}  // namespace
