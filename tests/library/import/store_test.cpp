// The storing phase of an import: staged records written database by database, duplicates,
// carbon copies, the commit rhythm, the counts, and what a failed write leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "runtime/core/error.h"
#include "runtime/file/file.h"
#include "tests/library/import/import_support.h"

namespace {

using qy::import::ImportRun;
using qy::import::StepResult;
namespace state = qy::import::state;

// Runs an import's storing phase against real tables and reads back what it left. A test calls
// newImport, stages records straight into the staging tables, then calls store(), which closes the
// staging and steps the run until it finishes or aborts. The checks follow inside an Open scope,
// which holds one database's tables open. newImport has to come before the stage helpers, since
// they draw numbers and look up databases through run_. The record buffers such as NHR, MSG, MAI
// and TXT are shared globals, so each lookup or staging call overwrites what the last one left
// there.
class CaptionView : public qy::import::ImportView {
  public:
    void caption(std::string_view text) override { captions.emplace_back(text); }
    std::vector<std::string> captions;
};

// Identifiers of the databases SetUp adds. The directory and type go with them as separate
// arguments, so kHome is opened with 3 and 2, kGarden with 1 and 1, and kNews with 4 and 3.
constexpr std::uint32_t kGarden = 11, kHome = 13, kNews = 14;
// The mailbox owner's person, named both by the mailbox's record and by a row in its Person table.
constexpr std::uint32_t kOwner = 700;

class StoreTest : public importtest::ImportTest {
  protected:
    // Builds one forum, one mailbox and one newsgroup, then makes the mailbox's owner known in two
    // places: the database record, with a main and an alternate address, and the Person table.
    void SetUp() override {
        ImportTest::SetUp();
        addDatabase(kGarden, "CIS:GARDEN", 1, 1);
        addDatabase(kHome, "Home", 3, 2);
        addDatabase(kNews, "comp.lang.c", 4, 3);
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = kHome;
        // The record is read by its key first, so that the put below changes this row and keeps
        // the fields not set here.
        Forums.get(ForumsBuffer::ForumKey);
        FOR.MAILADDRESS = "me@home.example";
        FOR.ALTADDRESS[0] = "me@work.example";
        FOR.PERSONID = kOwner;
        Forums.put();
        OP_CLOSE(0, TABLE::Forums);
        // The mailbox is made the current database before Person is opened, so that the owner's
        // row lands in its tables.
        useDatabase(kHome, 3, 2);
        OP_CLOSE(1, TABLE::Person);
        PER = PersonBuffer{};
        PER.PERSONID = kOwner;
        // The name and then the address, both in capitals, the same form the mail test expects for
        // a sender without a name.
        PER.PERSONSTRING = "HOME ME@HOME.EXAMPLE";
        PER.LASTNAME = "Home";
        PER.ADDRESS = "me@home.example";
        Person.add();
        ASSERT_EQ(rt::errorCode(), 0);
        OP_CLOSE(0, TABLE::Person);
        setCounter(300000);
        // These are globals that outlive a test; a reimport flag left at 1 would turn skipped
        // duplicates into updates.
        ImpReimport = 0;
        ImpMailTopic = 0;
        Mem.DoTask = 0;
    }
    // run_ is still null if a test stops before newImport, hence the two guards. The run is ended
    // before the staging tables and the base fixture go away.
    void TearDown() override {
        if (run_) run_->endStoring();
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        if (run_) FindOrAddForum(0, "", run_->databases, id, kind, allowed);
        OP_CLOSE(4, TABLE::MsgText, TABLE::Sections, TABLE::SIndex, TABLE::CCR);
        Mem.DoTask = 0;
        ImpReimport = 0;
        ImportTest::TearDown();
    }

    // A new import: staging tables, the counter taken, the database queue loaded.
    void newImport() {
        // A second call in the same test drops the old run with its queue but leaves the stored
        // databases alone, which is how an import over existing data is tested.
        run_ = std::make_unique<ImportRun>(view_);
        run_->sliceSize = 30;
        // The import's own stamp. It differs from the date 80000 of the staged mails, so a check
        // can tell which of the two a text row carries.
        run_->importDate = 80123;
        run_->importTime = 4242;
        // The counters are global, so without this a second import would add to the first one's
        // figures.
        ImportCounters = ImportCountersGroup{};
        ASSERT_EQ(UpdateForumCount(24), 1);
        ASSERT_EQ(ImportLock(1, run_->counter), 1);
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        ASSERT_EQ(FindOrAddForum(2, "", run_->databases, id, kind, allowed), 1);
        std::uint8_t unused = 0;
        rt::Str<1> a, b;
        OwnAddress(2, kHome, unused, a, b);
    }
    // Looking a name up also marks its database as touched, and store() keeps just the touched
    // ones in the queue through mode 4.
    std::uint32_t target(const std::string& name, std::uint8_t kind) {
        std::uint32_t id = 0;
        std::uint8_t allowed = 0;
        EXPECT_EQ(FindOrAddForum(5, name, run_->databases, id, kind, allowed), 1);
        return id;
    }
    static void append() {
        NewHR.append();
        ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }

    // The date stands last with a default, so that the cases can leave it out of their braces.
    struct MailCase {
        std::string subject;
        std::uint8_t type;  // 1 received, 2 sent
        std::string partnerAddress, partnerName;
        std::int32_t time;
        std::string text;
        std::int32_t date = 80000;
    };
    // Staged as the readers stage a mail: the owner's side already named by OwnAddress 3.
    std::uint32_t stageMail(const MailCase& m) {
        NHR = NewHRBuffer{};
        NHR.INTERNAL = target("Home", 2);
        // The mail refers to itself. With the counter at 300000 the first mail gets 300000 in both
        // fields and the counter moves on to 300001.
        NHR.MSGNUMBER = NHR.REFNUMBER = run_->counter++;
        NHR.HEADING = m.subject;
        // The conditional expressions pick the field to assign to: a sent mail has the partner as
        // receiver and the owner as sender, a received one the reverse. The owner's address is the
        // MAILADDRESS from SetUp.
        const bool sent = m.type == 2;
        (sent ? NHR.R_CISADRESS : NHR.S_CISADRESS) = m.partnerAddress;
        (sent ? NHR.R_NAME : NHR.S_NAME) = m.partnerName;
        (sent ? NHR.S_CISADRESS : NHR.R_CISADRESS) = "me@home.example";
        (sent ? NHR.S_NAME : NHR.R_NAME) = "Home";
        NHR.MAILTYPE = m.type;
        NHR.RECIPTYPE = "TO";
        NHR.DATE = m.date;
        NHR.TIME = m.time;
        NHR.MSGTEXT = m.text;
        append();
        return NHR.MSGNUMBER;
    }
    static void stageCopy(std::uint32_t mail, const std::string& name, const std::string& address,
                          const char* type) {
        CCT = CCTBuffer{};
        // The staged number of the mail is the link, so the mail has to be staged first and its
        // returned number passed in.
        CCT.MAILID = mail;
        CCT.R_NAME = name;
        CCT.R_CISADRESS = address;
        CCT.RECIPTYPE = type;
        CCTFile.append();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    // The tests choose these numbers themselves instead of drawing them from the counter; a ref of
    // 0 means no parent.
    struct ForumCase {
        std::uint32_t number, ref;
        std::uint8_t section;
        std::string sectionName, heading, sender;
        std::string text = "A forum text";
    };
    void stageForum(const ForumCase& f) {
        NHR = NewHRBuffer{};
        NHR.INTERNAL = target("CIS:GARDEN", 1);
        NHR.MSGNUMBER = f.number;
        NHR.REFNUMBER = f.ref;
        NHR.SECTIONNUMBER = f.section;
        NHR.SEC_DESCRIPTION = f.sectionName;
        NHR.HEADING = f.heading;
        NHR.S_CISADRESS = "7000," + f.sender;
        NHR.S_NAME = f.sender;
        NHR.R_CISADRESS = "7000,1";
        NHR.R_NAME = "All";
        NHR.DATE = 80000;
        NHR.MSGTEXT = f.text;
        append();
    }
    // Ties a drawn number to the text identifier of a news message, for the message itself or for
    // the one it refers to.
    static void stageId(std::uint32_t number, const std::string& id) {
        TID = TempIDBuffer{};
        TID.MSGNUMBER = number;
        TID.IDSTRING = id;
        TempID.append();
        ASSERT_EQ(rt::errorCode(), 0);
    }
    // A newsgroup message with its own id and the id it refers to (none when empty).
    void stageNews(const std::string& id, const std::string& refId, const std::string& heading,
                   const std::string& sender) {
        NHR = NewHRBuffer{};
        NHR.INTERNAL = target("comp.lang.c", 3);
        // The number is new at each staging, even for an identifier staged or stored before, so
        // the store has to recognise a message by its IDSTRING.
        NHR.MSGNUMBER = run_->counter++;
        stageId(NHR.MSGNUMBER, id);
        if (!refId.empty()) {
            // The parent gets a number even if it is not staged itself. With the counter at 300000
            // the message takes 300000 and its parent's identifier 300001.
            NHR.REFNUMBER = run_->counter++;
            stageId(NHR.REFNUMBER, refId);
        }
        NHR.SECTIONNUMBER = 1;
        NHR.SEC_DESCRIPTION = "comp.lang.c";
        NHR.HEADING = heading;
        NHR.S_CISADRESS = sender + "@news.example";
        // The last word becomes the person's last name, so "Ann" is checked later as "Poster".
        NHR.S_NAME = sender + " Poster";
        NHR.DATE = 80000;
        NHR.MSGTEXT = "news text of " + id;
        append();
    }

    // Conversion's end, then the storing states tick by tick. `tick` sees the run after each one.
    template <class Tick>
    StepResult store(Tick tick) {
        // Closes the staging and gives the staged rows their keys, so nothing may be staged after
        // this point.
        EXPECT_EQ(ImportLock(2, run_->counter), 1);
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        // Reduces the queue to the databases touched while staging, which are then the ones the
        // run visits.
        EXPECT_EQ(FindOrAddForum(4, "", run_->databases, id, kind, allowed), 1);
        // The records are already staged by hand, so the run enters directly at its first storing
        // state.
        run_->state = state::kNextDatabase;
        // The bound turns a run that never ends into a failed test instead of a hang.
        for (int i = 0; i < 100000; ++i) {
            const StepResult r = run_->step();
            if (r != StepResult::More) return r;
            // Not called after the step that ends the run, so a tick only ever sees a run that
            // wants to go on.
            tick(*run_);
        }
        ADD_FAILURE() << "storing does not end";
        return StepResult::More;
    }
    StepResult store() {
        return store([](ImportRun&) {});
    }

    // Opens a database's tables for the checks, and closes them again.
    struct Open {
        Open(StoreTest& t, std::uint32_t id, std::uint32_t dir, std::uint8_t type) {
            // The database is chosen first, because the tables opened next belong to the current
            // one.
            t.useDatabase(id, dir, type);
            OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                     TABLE::Sections, TABLE::CCR, TABLE::MsgString);
        }
        ~Open() {
            OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Threads,
                     TABLE::Sections, TABLE::CCR, TABLE::MsgString);
        }
    };
    static std::string text(std::uint32_t number) {
        TXT.MSGNUMBER = number;
        MsgText.get(MsgTextBuffer::IdKey);
        return rt::errorCode() == 0 ? TXT.MsgText.str() : "<none>";
    }
    // Returns a copy of the shared buffer, so a later lookup does not change the result.
    static PersonBuffer personOf(std::uint32_t id) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        return PER;
    }

    bool boxShown(const std::string& start) const {
        for (const auto& b : boxes())
            if (b.box.text.rfind(start, 0) == 0) return true;
        return false;
    }

    // Declared before run_ and so destroyed after it, since the run is constructed on this view.
    CaptionView view_;
    std::unique_ptr<ImportRun> run_;
};

TEST_F(StoreTest, ForumThreadsBySectionHeadingAndParent) {
    // The two headings built on this agree in their first fifty characters and differ only after
    // them, in "one" and "two".
    const std::string fifty(50, 'h');
    struct Case {
        const char* name;
        ForumCase staged;
        std::uint32_t threadOf;  // the message whose thread it joins; itself for a new one
        std::uint32_t storedRef;
    };
    // The order matters, because a message can join only what is stored before it: 101 opens a
    // thread that 102 and 104 join, 103 opens one in the other section, and 105 opens one that 106
    // joins.
    const Case cases[] = {
        {"first of a thread", {101, 0, 1, "Roses", "Roses in winter", "Ann"}, 101, 0},
        {"reply joins its parent's thread", {102, 101, 1, "Roses", "Re: roses", "Bo"}, 101, 101},
        {"same heading, other section", {103, 0, 2, "Trees", "Roses in winter", "Ann"}, 103, 0},
        {"missing parent joins by heading", {104, 999, 1, "Roses", "Roses in winter", "Cy"}, 101, 999},
        {"own number as parent is none", {105, 105, 1, "Roses", fifty + " one", "Ann"}, 105, 0},
        {"agrees in fifty characters", {106, 0, 1, "Roses", fifty + " two", "Bo"}, 105, 0},
    };
    newImport();
    for (const Case& c : cases) stageForum(c.staged);
    EXPECT_EQ(store(), StepResult::Finished);
    EXPECT_EQ(run_->result, 1);
    EXPECT_EQ(ImportCounters.imported, 6u);
    EXPECT_TRUE(InSaveFile(kGarden, 104)) << "SaveFile's key is built";
    {
        Open open(*this, kGarden, 1, 1);
        std::map<std::uint32_t, MsgNmbrBuffer> stored;
        for (const MsgNmbrBuffer& m : rows(MsgNmbr, MSG)) stored[m.MSGNUMBER] = m;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(stored.count(c.staged.number), 1u);
            EXPECT_EQ(stored[c.staged.number].THREADNUMBER, stored[c.threadOf].THREADNUMBER);
            // A parent that is not there keeps its number, 999 for message 104, while a message
            // naming itself as parent gets 0.
            EXPECT_EQ(stored[c.staged.number].REFNUMBER, c.storedRef);
            EXPECT_EQ(text(c.staged.number), "A forum text");
        }
        EXPECT_NE(stored[101].SECSYSID, stored[103].SECSYSID);
        EXPECT_EQ(Sections.records(), 2);
        // The threads of 101, 103 and 105.
        EXPECT_EQ(Threads.records(), 3);
        expectCountsOfMessages(kGarden, 1);

        // The user marks 101 to keep; a re-import updates it in place and counts nothing again.
        MSG.MSGNUMBER = 101;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
        MSG.DUMMY = 1;
        MsgNmbr.put();
    }
    // With this set, a message that is already stored is written again instead of being skipped.
    ImpReimport = 1;
    newImport();
    ForumCase again = cases[0].staged;
    again.text = "The corrected text";
    stageForum(again);
    EXPECT_EQ(store(), StepResult::Finished);
    // The update counts as imported although the table keeps its 6 rows.
    EXPECT_EQ(ImportCounters.imported, 1u);
    Open open(*this, kGarden, 1, 1);
    EXPECT_EQ(MsgNmbr.records(), 6);
    EXPECT_EQ(text(101), "The corrected text");
    MSG.MSGNUMBER = 101;
    MsgNmbr.get(MsgNmbrBuffer::IdKey);
    EXPECT_EQ(MSG.DUMMY, 1) << "the user's mark survives";
    expectCountsOfMessages(kGarden, 1);
}

// A reply arrives one import earlier than its parent. The number given to the absent parent has to
// be remembered under its identifier, so that the parent can take it when it comes.
TEST_F(StoreTest, NewsReplyBeforeItsParentAcrossTwoImports) {
    newImport();
    stageNews("<reply@x>", "<parent@x>", "Re: pointers", "Bo");
    EXPECT_EQ(store(), StepResult::Finished);
    std::uint32_t parentNumber = 0;
    {
        Open open(*this, kNews, 4, 3);
        const auto stored = rows(MsgNmbr, MSG);
        ASSERT_EQ(stored.size(), 1u);
        parentNumber = stored[0].REFNUMBER;
        // Only the parent's identifier was staged, yet the reply already holds a number for it.
        EXPECT_NE(parentNumber, 0u);
    }

    newImport();
    stageNews("<parent@x>", "", "Pointers", "Ann");
    // The capitals show that identifiers are matched without regard to case.
    stageNews("<second@x>", "<PARENT@x>", "Re: pointers", "Cy");
    stageNews("<reply@x>", "<parent@x>", "Re: pointers", "Bo");  // stored already
    EXPECT_EQ(store(), StepResult::Finished);
    // The parent and the second reply; the repeated reply is the one skipped.
    EXPECT_EQ(ImportCounters.imported, 2u);
    EXPECT_EQ(ImportCounters.skipped, 1u);
    Open open(*this, kNews, 4, 3);
    std::map<std::uint32_t, MsgNmbrBuffer> stored;
    for (const MsgNmbrBuffer& m : rows(MsgNmbr, MSG)) stored[m.MSGNUMBER] = m;
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_EQ(stored.count(parentNumber), 1u) << "the parent takes the number its reply refers to";
    const MsgNmbrBuffer parent = stored[parentNumber];
    MsgNmbrBuffer first{}, second{};
    for (const auto& [number, m] : stored) {
        EXPECT_EQ(m.SECSYSID, 1u);
        // Tells the two replies apart by their addressee. The first was stored when the parent's
        // author was still unknown, so its TOID cannot be that author, while the second one's is.
        if (number != parentNumber) (m.TOID == parent.FROMID ? second : first) = m;
    }
    EXPECT_EQ(first.REFNUMBER, parentNumber);
    EXPECT_EQ(second.REFNUMBER, parentNumber) << "a reply whose parent is stored is addressed to its author";
    EXPECT_EQ(second.THREADNUMBER, parent.THREADNUMBER);
    EXPECT_EQ(personOf(parent.FROMID).LASTNAME.str(), "Poster");
    EXPECT_EQ(Sections.records(), 1);
    expectCountsOfMessages(kNews, 3);
}

TEST_F(StoreTest, MailDuplicatesNamesAndMinutes) {
    const std::string body(2000, 't');
    // The first three share sender and minute, and their subjects differ only in case, so the text
    // length decides. The texts have 2000, 2020 and 2019 characters: 20 apart from the first makes
    // a new mail, 19 apart a duplicate.
    const MailCase mails[] = {
        {"Hello", 1, "ann@x.example", "Ann Smith", 12345, body},
        {"Hello", 1, "ann@x.example", "Ann Smith", 12001, body + std::string(20, 'u')},  // 20 apart
        {"HELLO", 1, "ann@x.example", "Ann Smith", 12346, body + std::string(19, 'u')},  // a duplicate
        {"No names", 1, "nobody@x.example", "", 50000, "x"},
        {"Sent", 2, "bob@x.example", "Bob Brown", 6001, "y"},
    };
    newImport();
    std::vector<std::uint32_t> ids;
    for (const MailCase& m : mails) ids.push_back(stageMail(m));
    EXPECT_EQ(store(), StepResult::Finished);
    EXPECT_EQ(ImportCounters.imported, 4u);
    EXPECT_EQ(ImportCounters.skipped, 1u);
    {
        Open open(*this, kHome, 3, 2);
        std::map<std::uint32_t, MailBuffer> stored;
        for (const MailBuffer& m : rows(Mail, MAI)) stored[m.MAILID] = m;
        ASSERT_EQ(stored.size(), 4u);
        EXPECT_EQ(stored.count(ids[2]), 0u);
        // Times count hundredths of a second from 1, with 6000 to the minute. 12345 holds two
        // whole minutes, and 2 * 6000 + 1 gives 12001; 6001 is already a full minute and stays.
        EXPECT_EQ(stored[ids[0]].TIME, 12001) << "cut to the minute";
        EXPECT_EQ(stored[ids[4]].TIME, 6001);
        EXPECT_EQ(stored[ids[0]].TOID, kOwner);
        // The pair fields name the partner whatever the direction: the sender of a received mail,
        // the receiver of a sent one.
        EXPECT_EQ(stored[ids[0]].PAIRID, stored[ids[0]].FROMID);
        EXPECT_EQ(stored[ids[4]].FROMID, kOwner);
        EXPECT_EQ(stored[ids[4]].FROMALPHA.str(), "Home");
        EXPECT_EQ(stored[ids[4]].PAIRALPHA.str(), "Brown");
        // A sender without a name is stored under a substitute name, with the address still
        // telling such people apart.
        EXPECT_EQ(personOf(stored[ids[3]].FROMID).PERSONSTRING.str(), "NAME UNKNOWN NOBODY@X.EXAMPLE");
        EXPECT_EQ(text(ids[1]).size(), 2020u);
        TXT.MSGNUMBER = ids[1];
        MsgText.get(MsgTextBuffer::IdKey);
        // The text row carries the import's stamp and not the mail's own date and time.
        EXPECT_EQ(TXT.DATE, 80123);
        EXPECT_EQ(TXT.TIME, 4242);
        expectCountsOfMessages(kHome, 2);
    }

    // The mails get new numbers this time, so the duplicates can be found only by their content.
    newImport();
    for (const MailCase& m : mails) stageMail(m);
    EXPECT_EQ(store(), StepResult::Finished);
    EXPECT_EQ(ImportCounters.imported, 0u);
    EXPECT_EQ(ImportCounters.skipped, 5u) << "the same mails again are all duplicates";
    Open open(*this, kHome, 3, 2);
    EXPECT_EQ(Mail.records(), 4);
    expectCountsOfMessages(kHome, 2);
}

TEST_F(StoreTest, CarbonCopiesPassOverTheOwnerAndDuplicates) {
    newImport();
    const MailCase mail{"Plans", 1, "ann@x.example", "Ann Smith", 6001, "the plans"};
    const std::uint32_t stored = stageMail(mail);
    stageCopy(stored, "Carl", "carl@x.example", "CC");
    // The owner's alternate address in another case; the copy is passed over, because the owner
    // already has the mail.
    stageCopy(stored, "Me", "ME@work.example", "CC");
    stageCopy(stored, "Dora", "dora@x.example", "BC");
    // A duplicate within the same import. Its copy to Eve must go with it and not be attached to
    // the stored mail.
    const std::uint32_t duplicate = stageMail(mail);
    stageCopy(duplicate, "Eve", "eve@x.example", "CC");
    EXPECT_EQ(store(), StepResult::Finished);
    EXPECT_NE(std::find(view_.captions.begin(), view_.captions.end(), "Adding InBox CarbonCopies"),
              view_.captions.end());
    Open open(*this, kHome, 3, 2);
    const auto copies = rows(CCRFile, CCR);
    ASSERT_EQ(copies.size(), 2u);
    for (const CCRBuffer& c : copies) EXPECT_EQ(c.MAILID, stored);
    EXPECT_EQ(copies[0].R_CISADRESS.str(), "carl@x.example");
    EXPECT_EQ(copies[1].RECIPTYPE.str(), "BC");
    MAI.MAILID = stored;
    Mail.get(MailBuffer::IdKey);
    // Two copies are stored and the field is still 1, so it is a flag and not a count.
    EXPECT_EQ(MAI.CCR, 1);
    expectCountsOfMessages(kHome, 2);
}

TEST_F(StoreTest, CommitsEveryFourHundredChangesAndAFailedWriteKeepsWhatWasCommitted) {
    newImport();
    // Every mail has its own subject and its own minute, so none is taken for a duplicate, while
    // the 40 people recur. 900 mails leave some over after the second commit at 806.
    for (int i = 0; i < 900; ++i)
        stageMail({"Mail " + std::to_string(i), 1, "p" + std::to_string(i % 40) + "@x.example",
                   "Person " + std::to_string(i % 40), 6001 + 6000 * (i % 1000),
                   "text " + std::to_string(i)});
    std::vector<std::uint32_t> commits;
    const StepResult r = store([&](ImportRun& run) {
        // Between two steps of the storing state a closed transaction means that a commit has just
        // happened; a count of 0 is the moment before the first record.
        if (run.state != state::kStore || rt::inTransaction() || ImportCounters.imported == 0) return;
        commits.push_back(ImportCounters.imported);
        if (commits.size() == 2) {
            // The disk refuses the next text.
            MsgText.close();
            // Only the text table becomes read-only. The run goes on normally until it adds the
            // next text, and that add fails.
            MsgText.open(rt::access::kReadOnlyDenyNone);
        }
    });
    EXPECT_EQ(r, StepResult::Aborted);
    // Both batches hold 403 mails, 2 * 403 being 806, and there is no third entry because the run
    // aborts before another commit.
    EXPECT_EQ(commits, (std::vector<std::uint32_t>{403, 806}));
    EXPECT_FALSE(rt::inTransaction());
    EXPECT_TRUE(boxShown("Record add error!"));
    EXPECT_EQ(ImportCounters.imported, 806u) << "the counters say what was committed";
    {
        Open open(*this, kHome, 3, 2);
        EXPECT_EQ(Mail.records(), 806);
        // The same figure as for Mail: the rollback leaves no mail without its text and no text
        // without its mail.
        EXPECT_EQ(MsgText.records(), 806);
        EXPECT_EQ(database(kHome).COUNTFLAG, 1) << "the counts are known to be stale";
    }

    // The next import into it recounts the whole database instead of adding.
    newImport();
    stageMail({"After", 1, "p1@x.example", "Person 1", 9001, "later"});
    EXPECT_EQ(store(), StepResult::Finished);
    Open open(*this, kHome, 3, 2);
    EXPECT_EQ(Mail.records(), 807);
    expectCountsOfMessages(kHome, 2);
}

TEST_F(StoreTest, ForumImportEndingEarlyStillBuildsSaveFilesKey) {
    newImport();
    // The numbers run from 1 in staging order, so the message number equals the count of messages
    // stored so far. That makes 403 and 404 the two sides of the commit below.
    for (std::uint32_t n = 1; n <= 450; ++n)
        stageForum({n, 0, 1, "Roses", "Heading " + std::to_string(n), "P" + std::to_string(n % 9)});
    const StepResult r = store([&](ImportRun& run) {
        // Acts right after the first commit, so the abort falls into the second batch.
        if (run.state == state::kStore && !rt::inTransaction() && ImportCounters.imported > 0) {
            MsgText.close();
            MsgText.open(rt::access::kReadOnlyDenyNone);
        }
    });
    EXPECT_EQ(r, StepResult::Aborted);
    EXPECT_EQ(ImportCounters.imported, 403u);
    // The key has to exist even after an abort, or the messages that were committed could not be
    // found here. The first one that was rolled back must be missing.
    EXPECT_TRUE(InSaveFile(kGarden, 403));
    EXPECT_FALSE(InSaveFile(kGarden, 404));
    Open open(*this, kGarden, 1, 1);
    EXPECT_EQ(MsgNmbr.records(), 403);
}

TEST_F(StoreTest, NewsWhoseIdCannotBeRegisteredAbortsAndIsNoDuplicate) {
    newImport();
    stageNews("<own@x>", "", "Pointers", "Ann");
    const StepResult r = store([&](ImportRun& run) {
        // A count of 0 picks the time before the first message is stored, when the table of
        // identifiers can still be swapped for a read-only one.
        if (run.state == state::kStore && !rt::inTransaction() && ImportCounters.imported == 0) {
            MsgString.close();
            MsgString.open(rt::access::kReadOnlyDenyNone);
        }
    });
    EXPECT_EQ(r, StepResult::Aborted);
    // A failed add of the identifier must not be read as "already there", which would skip the
    // message silently and let the run finish.
    EXPECT_EQ(ImportCounters.skipped, 0u);
    EXPECT_FALSE(rt::inTransaction());
    Open open(*this, kNews, 4, 3);
    EXPECT_EQ(MsgNmbr.records(), 0);
}

TEST_F(StoreTest, MailboxWhoseRecordNamesNoOwnerPersonKeepsOneOwner) {
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = kHome;
    Forums.get(ForumsBuffer::ForumKey);
    // The record no longer names the owner, but the person row from SetUp is still there with the
    // owner's address. This is done before newImport, so that the run starts from the changed
    // record.
    FOR.PERSONID = 0;
    Forums.put();
    OP_CLOSE(0, TABLE::Forums);
    newImport();
    stageMail({"One", 1, "ann@x.example", "Ann Smith", 6001, "a"});
    // The sent mail in the middle puts the owner on the sender's side once, so both directions
    // have to arrive at the same person.
    stageMail({"Two", 2, "bob@x.example", "Bob Brown", 12001, "b"});
    stageMail({"Three", 1, "cy@x.example", "Cy Young", 18001, "c"});
    EXPECT_EQ(store(), StepResult::Finished);
    Open open(*this, kHome, 3, 2);
    const auto stored = rows(Mail, MAI);
    ASSERT_EQ(stored.size(), 3u);
    // The owner's person, as its address found it, on the owner's side of every mail.
    EXPECT_EQ(stored[0].TOID, kOwner);
    EXPECT_EQ(stored[1].FROMID, kOwner);
    EXPECT_EQ(stored[2].TOID, kOwner);
    expectCountsOfMessages(kHome, 2);
}

}  // namespace
