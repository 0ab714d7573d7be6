// The message browses as Qt shows them in the frame, each on page 1 of a paged text with its page
// buttons (the forum and newsgroup ones with the current message's date and numbers above it), drawn on the
// offscreen platform into the build tree (screenshots/browse_mail.png, browse_forum.png,
// browse_newsgroup.png). The mail database holds the shared corpus's mailboxes, imported as the Import Wizard
// imports them, beside the mails written here.

#include <stdlib.h>

#include <QPixmap>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/browse/browse_window.h"
#include "program/frame/frame.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"
#include "tests/support/corpus.h"

namespace {

using namespace browsetest;

// Builds a small database through the tables, starts the whole program on it and saves a picture
// of the browse that opens. The work has two stages that must stay in order: prepare() writes the
// data under the runtime lock and only then begins the Qt session, and shoot() runs the program,
// sets a bookmark, changes the tab and checks the window before drawing it. This address links the
// database record, the imported mails and the owner's person record. A separate test at the end
// checks the help pages of the browses.
constexpr const char* kOwnerAddress = "olga@home.example";

// A long letter: paged in two.
std::string longText() {
    // Grows to at least 30,000 characters, enough for a second page, which shoot() checks by the
    // next-page button.
    std::string s = "Dear all,\r\n\r\n";
    for (int line = 1; s.size() < 30'000; ++line)
        s += "Line " + std::to_string(line) +
             " of the spring newsletter: roses, apples and the garden show.\r\n";
    return s + "\r\nYours, Ann";
}

// Every test gets a temporary folder as its data home, so the databases written here stay out of
// the user's own and do not carry over between tests.
class BrowseScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        // The session ends first, while the data folder it was using is still set.
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    // Before the Qt session: the database the frame activates, written through the tables.
    void prepare(std::uint8_t type, const char* name) {
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            // A result of 0 means the start failed. The tables can be used only after this call.
            EXPECT_NE(InitProgram(), 0);
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 1;
            FOR.DESCRIPTION = name;
            // Number 1 goes with the folder F1 created below.
            FOR.DIRNUMBER = 1;
            FOR.TYPE = type;
            if (type == 2) FOR.MAILADDRESS = kOwnerAddress;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            if (type == 2) {
                // A copy, because the import works with the same global buffer; afterwards the
                // database is made active again from it.
                const ForumsBuffer row = FOR;
                importCorpus(name);
                SetActiveDatabase(row);
            }
            OP_CLOSE(1, TABLE::Person, TABLE::MsgText, TABLE::Mail, TABLE::MsgNmbr, TABLE::Threads,
                     TABLE::Sections);
            if (type == 2)
                mails();
            else
                forumMessages(type == 3);
            OP_CLOSE(0, TABLE::Person, TABLE::MsgText, TABLE::Mail, TABLE::MsgNmbr, TABLE::Threads,
                     TABLE::Sections, TABLE::Forums);
            // Leaves no database active, so the program started by shoot() has to activate it by
            // itself.
            Mem.ForumNumber = 0;
        }
        // Comes last, after the block above has given up the runtime lock.
        qttest::QtTest::SetUp();
    }
    // The corpus's mailboxes, read in place through the Unix mailbox reader, when the corpus is there.
    void importCorpus(const char* database) {
        const std::filesystem::path dir = testsupport::corpusDir("mbox");
        // Without the corpus imported_ stays 0, and the mail browse shows just the nine mails
        // written here.
        if (dir.empty()) return;
        ImpFileType = "Unix Mail";
        ImpPath = std::filesystem::canonical(dir).string();
        ImpSelMethod = 1;
        ImpMasks = "*.*";
        ImpFileNames = "";
        ImpMailMsg = 1;
        // Imports into the mail database alone; forum and newsgroup messages are switched off.
        ImpForumMsg = ImpNewsMsg = 0;
        ImpTargetKind = 2;
        ImpTargetName = database;
        std::uint8_t unused = 0;
        rt::Str<1> a, b;
        OwnAddress(2, 1, unused, a, b);
        qy::import::ImportView view;
        qy::import::ImportRun run(view);
        run.start();
        qy::import::StepResult result = qy::import::StepResult::More;
        // The bound turns an import that does not end into a failure: after 100,000 steps the
        // result is still More and the check below reports it.
        for (int i = 0; i < 100'000 && result == qy::import::StepResult::More; ++i) result = run.step();
        run.close();
        EXPECT_EQ(result, qy::import::StepResult::Finished) << rt::errorText();
        // A corpus that is there but yields no mail is a failure, unlike a missing one.
        EXPECT_GT(ImportCounters.imported, 0u);
        // Kept for the window title, which shows the total number of mails.
        imported_ = ImportCounters.imported;
        rt::clearError();
    }
    static void mails() {
        // The owner is the person the import made for the owner's address, if it ran.
        std::uint32_t owner = 500;
        std::string ownerAlpha = "OWNER";
        PER = PersonBuffer{};
        PER.ADDRESS = kOwnerAddress;
        // Looks for the owner by address, so that an owner made by the import is used and not
        // added a second time.
        Person.get(PersonBuffer::AddressKey);
        if (rt::errorCode() == 0) {
            owner = PER.PERSONID;
            ownerAlpha = PER.LASTNAME.str();
        } else {
            // Nobody has the address yet, so the owner is added under the number 500 set above.
            addPerson(owner, "Owner", "Olga", kOwnerAddress);
        }
        addPerson(501, "Smith", "Ann", "ann.smith@garden.example", 0, 2, 1);
        addPerson(502, "", "", "newsletter@roses.example", 2);
        addPerson(503, "Jones", "", "jones@apples.example");
        const char* subjects[] = {"Spring newsletter",   "Re: Pruning the climbers", "Apple tree order",
                                  "Garden show tickets", "Re: Garden show tickets",  "Seed catalogue",
                                  "Weekly roses digest", "Compost question",         "Re: Compost question"};
        const char* alphas[] = {"SMITH", "", "JONES"};
        for (std::uint32_t i = 0; i < std::size(subjects); ++i) {
            // The partners take turns: i = 0, 3 and 6 go with 501, i = 1, 4 and 7 with 502. alphas
            // follows the same order and must be kept in step.
            const std::uint32_t partner = 501 + i % 3;
            // Odd mails are sent by the owner and even ones received, which swaps the sender and
            // receiver below.
            const bool sent = i % 2 == 1;
            const char* partnerAlpha = alphas[i % 3];
            // The dates fall as the numbers rise, so 601, the one with the long text, is the
            // newest of these mails. Smith is the sender of 601 and 607 (i = 0 and 6), while 604
            // goes to Smith; that gives the sender filter its two rows.
            addMail(601 + i, 82'000 - static_cast<std::int32_t>(i), subjects[i], sent ? owner : partner,
                    sent ? ownerAlpha.c_str() : partnerAlpha, sent ? partner : owner,
                    sent ? partnerAlpha : ownerAlpha.c_str(), partner, partnerAlpha,
                    i == 2   ? 1
                    : i == 4 ? 2
                             : 0);  // a kept and a deleted mail
            addText(601 + i, i == 0 ? longText() : std::string("A short note about ") + subjects[i] + ".");
        }
    }
    static void forumMessages(bool newsgroup) {
        addPerson(501, "Smith", "Ann", newsgroup ? "ann@garden.example" : "76543.210");
        addPerson(502, "Gardener", "Gus", newsgroup ? "gus@roses.example" : "71234.567");
        addSection(31, 1, "General");
        // A newsgroup has the one section 31 for all its threads; a forum gets one section for
        // each of the three.
        if (!newsgroup) {
            addSection(32, 2, "Roses", 1);
            addSection(33, 3, "Fruit", 2);
        }
        const char* headings[] = {"PRUNING   Pruning in spring", "CLIMBERS  Climbing roses",
                                  "APPLES    Apple trees"};
        for (std::uint32_t t = 0; t < 3; ++t) addThread(21 + t, newsgroup ? 31 : 31 + t, headings[t], 0, 3);
        for (std::uint32_t i = 0; i < 9; ++i) {
            // The first ten characters of a heading are its padded sort name, "PRUNING   " for the
            // first thread.
            const std::string alpha = std::string(headings[i % 3]).substr(0, 10);
            // Numbers and dates fall together, so 709 is the newest. Thread 21 gets 709, 706 and
            // 703, each answering the next: i = 0 refers to 709 - 3 = 706, while i = 6 has no
            // earlier message and refers to 0. Senders alternate between 501 and 502, with the
            // other one as receiver, except that every fourth message has none.
            addMsg(709 - i, newsgroup ? 31 : 31 + i % 3, 21 + i % 3, alpha.c_str(), 501 + i % 2,
                   i % 2 ? "GARDENER" : "SMITH", i % 4 == 0 ? 0 : 502 - i % 2, i % 2 ? "SMITH" : "GARDENER",
                   82'000 - static_cast<std::int32_t>(i), i == 4 ? 1 : 0,
                   i + 3 < 9 ? 709 - (i + 3) : 0);  // a reply to the one before it in its thread
            addText(709 - i, i == 0 ? longText() : "A reply in the thread.");
        }
    }
    // Starts the program, which opens the browse of the database, and draws it with a bookmark set on
    // a filter tab (its caption shown).
    void shoot(const char* name, const char* title, const char* file, std::uint8_t tab, const char* caption) {
        // Declared first and so destroyed last, also when a failed ASSERT leaves the function
        // early.
        qttest::JoinOnExit join;
        ASSERT_EQ(rt::start(Main), 1);
        // The browse registers itself some time after the start, so its thread number can be read
        // only once the name is known.
        ASSERT_TRUE(qttest::waitFor([&] { return TmGetId(name) != 0; }));
        const int thread = static_cast<int>(TmGetId(name));
        const rt::WindowId w = qttest::waitForWindow(thread, title);
        ASSERT_NE(w, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        // The bookmark is set before the tab changes; its tip then offers the way back.
        ASSERT_TRUE(rt::input::press(w, qy::browse::kBookmark));
        // Tabs count from 1, so tab 4 is control kFirstTab + 3.
        ASSERT_TRUE(rt::input::chooseTab(w, qy::browse::kSheet, qy::browse::kFirstTab + tab - 1));
        ASSERT_TRUE(qttest::settle(thread));
        EXPECT_EQ(rt::getProp(w, qy::browse::kBookmark, rt::prop::Tip).text(), "Reset to BookMark");
        EXPECT_EQ(rt::getProp(w, qy::browse::kCaption, rt::prop::Text).text(), caption);
        // The button shows only if the long text is still the current one after the change of tab.
        EXPECT_FALSE(rt::getProp(w, qy::browse::kNextPage, rt::prop::Hide).on()) << "page 1 of a paged text";
        EXPECT_GE(rt::listRows(w, qy::browse::kList).size(), 2u) << "the filter's rows";
        if (std::string_view(name) == "BrowseMsgNmbr") {
            // The current message above its text: the newest, a reply to the one before it.
            EXPECT_EQ(rt::getProp(w, qy::browse::kMsgNumberField, rt::prop::Value).text(), "709");
            // 709 answers the message three numbers below it, the previous one in thread 21.
            EXPECT_EQ(rt::getProp(w, qy::browse::kRefMsgField, rt::prop::Value).text(), "706");
            EXPECT_FALSE(rt::getProp(w, qy::browse::kMsgDateField, rt::prop::Value).text().empty());
        }
        QTemporaryDir out;
        // Draws the widget into a picture directly, which needs no visible screen.
        const QPixmap shot = rt::qt::windowWidget(w)->grab();
        ASSERT_TRUE(shot.save(out.filePath(file), "PNG"));
        // Has to happen before the function ends, as the temporary folder goes with it.
        qttest::publish(out.filePath(file), file);
    }
    std::unique_ptr<QTemporaryDir> dir_;
    std::uint32_t imported_ = 0;
};

TEST_F(BrowseScreenshot, TheMailBrowse) {
    prepare(2, "Office mail");
    // Put together after prepare(), which sets imported_; without the corpus the title ends in
    // [9].
    const std::string title = " Mail database: Office mail [" + std::to_string(9 + imported_) + "]";
    shoot("BrowseMail", title.c_str(), "browse_mail.png", 4, "Filter Sender");
}

TEST_F(BrowseScreenshot, TheForumBrowse) {
    prepare(1, "CIS:GARDEN");
    // Tab 2 filters by the thread of 709, which leaves 709, 706 and 703.
    shoot("BrowseMsgNmbr", " Forum database: CIS:GARDEN Messages [9]", "browse_forum.png", 2,
          " Filter Thread ");
}

TEST_F(BrowseScreenshot, TheNewsgroupBrowse) {
    prepare(3, "rec.gardens.roses");
    shoot("BrowseMsgNmbr", " Newsgroup database: rec.gardens.roses Messages [9]", "browse_newsgroup.png", 2,
          " Filter Thread ");
}

}  // namespace

namespace {

// Topics carry a leading "~" that the page names lack. The two forum spellings, with a small and a
// capital m, must lead to the same page.
TEST(BrowseHelp, EveryTopicOfTheBrowsesHasItsPage) {
    const struct {
        const char* topic;
        const char* page;
    } cases[] = {
        {"~Browsing_Mail_Messages", "Browsing_Mail_Messages"},
        {"~Browsing_CompuServe_Forum_messages", "Browsing_CompuServe_Forum_messages"},
        {"~Browsing_CompuServe_Forum_Messages", "Browsing_CompuServe_Forum_messages"},
        {"~Browsing_Usenet_Newsgroup_Messages", "Browsing_Usenet_Newsgroup_Messages"},
    };
    for (const auto& c : cases) {
        const std::string page = rt::qt::helpPage(c.topic);
        // Compares the file name without folder and extension, so a topic that gives an empty path
        // fails as well.
        EXPECT_EQ(std::filesystem::path(page).stem(), std::string(c.page)) << c.topic;
    }
}

}  // namespace
