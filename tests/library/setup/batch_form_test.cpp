// The predefined import procedures: the form's defaults per file type, its reactions and checks,
// what its saves and deletes store, and the list whose rows go only to a task form.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/setup/list_form_support.h"
#include "tests/library/setup/mail_topic_support.h"
#include "tests/library/tables/task_support.h"
#include "tests/support/tool_window.h"

namespace {

using namespace tasktest;
using namespace qy::setup;
namespace hl = rt::headless;

// Each type is checked on two procedures. A new one gets all the defaults, while a stored one with
// everything set may lose only what the type fixes. Type 13 shows the difference: a new procedure
// gets method 2, but a stored method 1 is kept.
TEST(BatchDefaults, FixedValuesAlwaysAndDefaultsOnlyForANewType) {
    const struct {
        std::uint32_t code;
        int mail, forum, news, method;                      // as a new procedure of the type gets them
        int fixedMail, fixedForum, fixedNews, fixedMethod;  // over a procedure with all set: -1 kept
        bool methodPage, filter, forumTarget;
    } cases[] = {
        {2, 0, 1, 0, 2, -1, -1, 0, 2, false, false, true},
        {17, 1, 1, 0, 0, -1, -1, 0, -1, true, true, false},
        {3, 1, 1, 0, 2, -1, -1, 0, 2, false, true, false},
        {13, 1, 1, 0, 2, -1, -1, 0, -1, true, true, false},
        {26, 1, 0, 0, 2, -1, 0, 0, -1, true, false, false},
        {9, 0, 0, 1, 2, 0, 0, -1, -1, true, true, false},
        {16, 1, 1, 1, 0, -1, -1, -1, -1, true, true, false},
        {31, 1, 0, 1, 2, -1, -1, -1, 2, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        BatchBuffer b{};
        b.FILETYPE = static_cast<std::uint8_t>(c.code);
        // Put in before the defaults are applied, so the check below can tell whether the target
        // was kept. It stays 5 only for a type with a forum target and becomes 0 for the others.
        b.DATABASE = 5;
        ApplyBatchDefaults(b, true);
        EXPECT_EQ(b.MAILMSG, c.mail);
        EXPECT_EQ(b.FORUMMSG, c.forum);
        EXPECT_EQ(b.NEWSGROUPMSG, c.news);
        EXPECT_EQ(b.SELMETHOD, c.method);
        EXPECT_EQ(b.DATABASE, c.forumTarget ? 5u : 0u);

        BatchBuffer stored{};
        stored.FILETYPE = static_cast<std::uint8_t>(c.code);
        // Every kind is switched on and the method is 1, values that differ from the fixed 0 and 2
        // in the table. A fixed value therefore always shows as a change, and -1 in the table
        // means that the 1 must still be there.
        stored.MAILMSG = stored.FORUMMSG = stored.NEWSGROUPMSG = 1;
        stored.SELMETHOD = 1;
        ApplyBatchDefaults(stored, false);
        EXPECT_EQ(stored.MAILMSG, c.fixedMail < 0 ? 1 : c.fixedMail);
        EXPECT_EQ(stored.FORUMMSG, c.fixedForum < 0 ? 1 : c.fixedForum);
        EXPECT_EQ(stored.NEWSGROUPMSG, c.fixedNews < 0 ? 1 : c.fixedNews);
        EXPECT_EQ(stored.SELMETHOD, c.fixedMethod < 0 ? 1 : c.fixedMethod);

        const BatchTypeRules r = RulesOf(c.code);
        EXPECT_EQ(r.methodPage, c.methodPage);
        EXPECT_EQ(r.filter, c.filter);
        EXPECT_EQ(r.forumTarget, c.forumTarget);
    }
}

// Adds message texts and stored procedures to the list and form tests. The fixture's list_ is the
// thread the windows run on and is used for waiting, whereas openList and openForm return the
// windows themselves.
class BatchForms : public setuptest::ListFormTest {
  protected:
    void SetUp() override {
        ListFormTest::SetUp();
        OP_CLOSE(1, TABLE::Neo);
        for (std::uint32_t n : {31u, 32u, 44u, 45u}) {
            NEO = NeoBuffer{};
            NEO.ID = n;
            // Each text contains its own number, so a test can tell from a box such as "neo 31"
            // exactly which message was shown.
            NEO.NEOGROUP = "neo " + std::to_string(n);
            Neo.add();
        }
        OP_CLOSE(0, TABLE::Neo);
    }
    void TearDown() override {
        ListFormTest::TearDown();
        OP_CLOSE(4, TABLE::BatchFile, TABLE::Neo);
    }
    // Database 12 is the one storeProcedure puts into MAILBOX, and its directory number 2 matches
    // the folder F2 in the topic tests. These values have to stay in step.
    static void addMailDatabase() {
        ForumsBuffer f{};
        f.ID = 12;
        f.DESCRIPTION = "Home";
        f.DIRNUMBER = 2;
        f.TYPE = 2;
        addRow(TABLE::Forums, FOR, f);
        std::int32_t id = 12;
        Konfig(2, 19, id);  // the default mail database
    }
    static std::string typeShown(rt::WindowId form) {
        const long row = rt::getProp(form, kBfType, rt::prop::Selected).num();
        const auto rows = rt::listRows(form, kBfType);
        // The selected row counts from 1 and the vector from 0. No selection or a row past the end
        // gives an empty name instead of an access outside the list.
        return row >= 1 && static_cast<std::size_t>(row) <= rows.size() ? rows[row - 1].cells.at(0).text : "";
    }
    // Stores procedure 300 and one file row for each entry of files, joined by the same ID. With
    // an empty files there are no rows at all, which some tests need. The ID is fixed, so there
    // can be one such procedure at a time.
    static void storeProcedure(std::uint8_t type, std::uint8_t method, std::vector<std::string> files,
                               std::uint32_t topic = 0) {
        BatchBuffer b{};
        b.ID = 300;
        b.TYPE = 1;
        b.DESCRIPTION = "stored";
        b.FILETYPE = type;
        b.SELMETHOD = method;
        b.IMPPATH = "/mail";
        b.MAILMSG = 1;
        b.MAILBOX = 12;
        b.MAILTOPIC = topic;
        addRow(TABLE::Batch, BAT, b);
        for (const std::string& f : files) {
            BatchFileBuffer r{};
            r.ID = 300;
            r.FILESPEC = f;
            addRow(TABLE::BatchFile, FLI, r);
        }
    }
    rt::WindowId openList() { return ListFormTest::openList(BrowseBatch); }
    rt::WindowId openForm(rt::WindowId list, int button) {
        return ListFormTest::openForm(list, kBlList, button, button == kBlInsert);
    }
    // Picks the type by its visible name, so the tests do not depend on the order of the list.
    // chooseRow counts from 1, hence i + 1. The wait lets the form finish its reaction to the new
    // type before the test looks at other fields.
    void chooseType(rt::WindowId form, const std::string& name) {
        const auto rows = rt::listRows(form, kBfType);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].cells.at(0).text == name) {
                ASSERT_TRUE(hl::chooseRow(form, kBfType, static_cast<int>(i + 1)));
                ASSERT_TRUE(hl::waitIdle(list_));
                return;
            }
        FAIL() << name;
    }
    static long value(rt::WindowId w, int feq) { return rt::getProp(w, feq, rt::prop::Value).num(); }
    static bool on(rt::WindowId w, int feq, int p) { return rt::getProp(w, feq, p).on(); }
};

// Covers an insert from the first display to a refused save. The form has to come up with a type
// already chosen, that type's defaults in place and the mail database filled in from the settings.
TEST_F(BatchForms, ANewWinCimProcedureStartsWithItsDefaults) {
    addMailDatabase();
    const rt::WindowId list = openList();
    EXPECT_EQ(rt::getProp(list, 0, rt::prop::Text).text(), " Predefined Import Procedures [0]");
    const rt::WindowId form = openForm(list, kBlInsert);
    EXPECT_EQ(rt::getProp(form, 0, rt::prop::Text).text(), " Add New Import definition");
    EXPECT_EQ(typeShown(form), "WinCIM");
    EXPECT_EQ(value(form, kBfMailCheck), 1);
    EXPECT_EQ(value(form, kBfForumCheck), 1);
    EXPECT_EQ(value(form, kBfMethodOption), 0);
    EXPECT_FALSE(on(form, kBfMethod, rt::prop::Hide));
    EXPECT_FALSE(on(form, kBfFilter, rt::prop::Disable));
    EXPECT_EQ(rt::getProp(form, kBfMailName, rt::prop::Value).text(), "Home") << "the default mail database";

    // An insert needs its files chosen first.
    press(form, kBfOk);
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "neo 44");
    EXPECT_EQ(hl::messageBoxes()[0].box.title, "neo 45");
    EXPECT_EQ(rt::topWindow(list_), form);
}

// For such a type the procedure has one target, either mail or a forum. Switching one kind on has
// to switch the other off, and the database fields must follow, with only the chosen one enabled.
TEST_F(BatchForms, ForTypesWithAFixedTargetMailAndForumExcludeEachOther) {
    addMailDatabase();
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kBlInsert);
    chooseType(form, "CISCOMM");
    EXPECT_EQ(value(form, kBfMethodOption), 2);
    EXPECT_TRUE(on(form, kBfMethod, rt::prop::Hide));
    EXPECT_EQ(value(form, kBfForumCheck), 1);
    EXPECT_EQ(value(form, kBfMailCheck), 0);
    // The check boxes lie on this page of the sheet, so it is brought to the front before they are
    // pressed.
    ASSERT_TRUE(hl::chooseTab(form, kBfSheet, kBfKinds));
    ASSERT_TRUE(hl::waitIdle(list_));
    // Nothing clears the forum box by hand: the form has to do it in answer to the mail box. The
    // second press below checks the same the other way round.
    press(form, kBfMailCheck);
    EXPECT_EQ(value(form, kBfForumCheck), 0);
    EXPECT_FALSE(on(form, kBfMailName, rt::prop::Disable));
    EXPECT_TRUE(on(form, kBfForumName, rt::prop::Disable));
    press(form, kBfForumCheck);
    EXPECT_EQ(value(form, kBfMailCheck), 0);
    EXPECT_TRUE(on(form, kBfMailName, rt::prop::Disable));
    EXPECT_FALSE(on(form, kBfForumName, rt::prop::Disable));
}

// addMailDatabase is left out on purpose. Eudora needs a mail database, so the choice must be
// answered with a box and taken back, and the list has to show the former type again.
TEST_F(BatchForms, AMailTypeWithoutAMailDatabaseIsRefused) {
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kBlInsert);
    chooseType(form, "Eudora");
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "neo 31");
    EXPECT_EQ(typeShown(form), "WinCIM") << "the type stays";
}

TEST_F(BatchForms, StoredMasksShowAgainAndNoRowsShowTheTypesDefaults) {
    addMailDatabase();
    for (bool withRows : {true, false}) {
        SCOPED_TRACE(withRows);
        // The second round expects "*.*", so the mask rows of the first round must be gone before
        // procedure 300 is stored again.
        ASSERT_TRUE(OP_CLOSE(3, TABLE::Batch, TABLE::BatchFile));
        storeProcedure(26, 1,
                       withRows ? std::vector<std::string>{"*.mbx", "*.txt"} : std::vector<std::string>{});
        const rt::WindowId list = openList();
        const rt::WindowId form = openForm(list, kBlUpdate);
        // Stored masks are joined with ";" for display: the two rows appear as "*.mbx;*.txt". A
        // procedure without rows shows the default "*.*".
        EXPECT_EQ(rt::getProp(form, kBfMasksShown, rt::prop::Value).text(), withRows ? "*.mbx;*.txt" : "*.*");
        EXPECT_EQ(rt::getProp(form, kBfDirShown, rt::prop::Value).text(), "/mail");
        // The first request closes the form on top and the second the list beneath it. The wait
        // between them makes sure that the second one does not reach the form while it is still
        // closing.
        rt::requestClose(list_);
        hl::waitIdle(list_);
        rt::requestClose(list_);
        ASSERT_TRUE(hl::waitFor([&] { return !rt::threadRunning(list_); }));
        // The thread has ended, so its number is dropped before the next round opens a list on a
        // new one.
        list_ = 0;
    }
}

// The same procedure is saved twice: first without a file row, which must be refused, then with
// one, which must go through. Between the two the form is closed and opened again so that it reads
// the added row.
TEST_F(BatchForms, FileSelectionWithoutFilesIsRefusedAndAChangeKeepsTheRow) {
    addMailDatabase();
    storeProcedure(26, 2, {});
    const rt::WindowId list = openList();
    rt::WindowId form = openForm(list, kBlUpdate);
    press(form, kBfOk);
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.title, " File selection error!");
    EXPECT_EQ(rt::topWindow(list_), form);
    ASSERT_TRUE(hl::closeBox(form));
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(list_) == list; }));

    BatchFileBuffer r{};
    r.ID = 300;
    r.FILESPEC = "inbox.mbx";
    addRow(TABLE::BatchFile, FLI, r);
    ASSERT_TRUE(hl::waitIdle(list_));
    form = openForm(list, kBlUpdate);
    ASSERT_EQ(rt::listRows(form, kBfList).size(), 1u);
    ASSERT_TRUE(hl::type(form, kBfDesc, "renamed"));
    ASSERT_TRUE(hl::waitIdle(list_));
    press(form, kBfOk);
    // Box 0 is the refusal from the first half, as the list of boxes keeps growing. Any later one
    // means that the second save was refused too, and its text is reported before the wait below
    // runs out.
    for (std::size_t i = 1; i < hl::messageBoxes().size(); ++i)
        ADD_FAILURE() << hl::messageBoxes()[i].box.text;
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(list_) == list; }));
    const auto stored = rows(TABLE::Batch, BAT, BatchBuffer::IDKEY);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].DESCRIPTION.str(), "renamed");
    // Saving the form must neither lose the file row nor store it a second time.
    EXPECT_EQ(rows(TABLE::BatchFile, FLI, BatchFileBuffer::IDKEY).size(), 1u);
}

// The mail database F2 and the active database F1 both have a topic "Family", numbered 501 and
// 601. A lookup that reads the active database by mistake thus finds the right name with the wrong
// number, or no "Work" at all.
class BatchTopics : public BatchForms {
  protected:
    void SetUp() override {
        BatchForms::SetUp();
        makeDir("data/F2");
        makeDir("data/F1");
        Mem.FileDir = sys("data");
        addMailDatabase();
        setuptest::addCode("F2", 2, "Family", 501);
        setuptest::addCode("F2", 2, "Work", 503);
        setuptest::addCode("F1", 2, "Family", 601);
        // Another database is the active one.
        Mem.Dirnamn = "F1";
        Mem.ForumNumber = 11;
        Mem.Description = "Garden";
    }
    // The active database is held in globals, so it is set back here and does not reach the tests
    // that follow.
    void TearDown() override {
        BatchForms::TearDown();
        Mem.Dirnamn = "";
        Mem.ForumNumber = 0;
        Mem.Description = "";
    }
    // The stored procedure with `topic`, opened for a change on its "Options" page.
    rt::WindowId openWithTopic(std::uint32_t topic) {
        // Method 2 with a file row, since a save without files would be refused and the topic
        // tests press OK.
        storeProcedure(26, 2, {"inbox.mbx"}, topic);
        const rt::WindowId list = openList();
        const rt::WindowId form = openForm(list, kBlUpdate);
        EXPECT_TRUE(hl::chooseTab(form, kBfSheet, kBfOptions));
        EXPECT_TRUE(hl::waitIdle(list_));
        return form;
    }
    static std::string topicShown(rt::WindowId form) {
        return rt::getProp(form, kBfTopic, rt::prop::Value).text();
    }
    // To show topics the form has to read a database other than the active one. Afterwards the
    // globals that name the active database must be as before, so this is checked after each step
    // that looks something up.
    static void activeUnchanged() {
        EXPECT_EQ(Mem.Dirnamn.str(), "F1");
        EXPECT_EQ(Mem.ForumNumber, 11u);
        EXPECT_EQ(Mem.Description.str(), "Garden");
    }
};

// The stored number 501 must appear as its name, a typed beginning must find another topic, and
// the save must store that topic's number and not its text.
TEST_F(BatchTopics, TheStoredTopicShowsAndALookupChangesIt) {
    const rt::WindowId form = openWithTopic(501);
    EXPECT_EQ(value(form, kBfAttach), 1);
    EXPECT_EQ(topicShown(form), "Family");
    EXPECT_FALSE(on(form, kBfTopic, rt::prop::Disable));
    activeUnchanged();
    // The beginning "wo" is enough to find "Work", and capitals do not matter. The match is found
    // without a list being opened.
    type(form, kBfTopic, "wo");
    EXPECT_EQ(topicShown(form), "Work");
    EXPECT_EQ(value(form, kBfAttach), 1);
    activeUnchanged();
    press(form, kBfOk);
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(list_) != form; }));
    const auto stored = rows(TABLE::Batch, BAT, BatchBuffer::IDKEY);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].MAILTOPIC, 503u);
    // Checked after the form has closed: it must have given back every use of the topic table that
    // it took for the lookups.
    EXPECT_EQ(TableReferenceCount(TABLE::Codes), 0);
}

TEST_F(BatchTopics, ATopicNotFoundOrGoneIsDropped) {
    {
        SCOPED_TRACE("gone");
        // No topic has the number 999, so the form has to open as if none were attached: box off,
        // name empty, field disabled. The box itself stays enabled so that a new topic can be
        // chosen.
        const rt::WindowId form = openWithTopic(999);
        EXPECT_EQ(value(form, kBfAttach), 0);
        EXPECT_EQ(topicShown(form), "");
        EXPECT_TRUE(on(form, kBfTopic, rt::prop::Disable));
        EXPECT_FALSE(on(form, kBfAttach, rt::prop::Disable));
        press(form, kBfAttach);
        EXPECT_FALSE(on(form, kBfTopic, rt::prop::Disable));
        // Nothing begins with the text: the list of the mail database's topics, left with Escape.
        ASSERT_TRUE(hl::type(form, kBfTopic, "zz"));
        ASSERT_TRUE(hl::waitFor([&] {
            // The title shows which database the list reads: the 2 counts "Family" and "Work" of
            // the mail database, while the active one has a single topic.
            return rt::getProp(rt::topWindow(list_), 0, rt::prop::Text).text() == " Home Topics [2]";
        }));
        ASSERT_TRUE(hl::waitIdle(list_));
        hl::pressKey(rt::topWindow(list_), 0, rt::key::kEsc);
        ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(list_) == form; }));
        ASSERT_TRUE(hl::waitIdle(list_));
        // Leaving the list without a choice takes the attachment back altogether, and the focus
        // returns to the box that would start it again.
        EXPECT_EQ(value(form, kBfAttach), 0);
        EXPECT_EQ(topicShown(form), "");
        EXPECT_TRUE(on(form, kBfTopic, rt::prop::Disable));
        EXPECT_EQ(rt::getProp(form, 0, rt::prop::Focus).num(), kBfAttach);
        activeUnchanged();
        press(form, kBfOk);
        ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(list_) != form; }));
        // The save writes 0 over the stored 999, so the number of the lost topic does not stay in
        // the procedure.
        EXPECT_EQ(rows(TABLE::Batch, BAT, BatchBuffer::IDKEY).at(0).MAILTOPIC, 0u);
    }
}

// A topic belongs to the mail database, so it has no meaning once mail is switched off. The form
// must clear the attachment and disable the box and the lookup, otherwise a topic could be
// attached again without mail.
TEST_F(BatchTopics, ClearingTheMailKindDropsTheTopicAndDisablesTheBox) {
    const rt::WindowId form = openWithTopic(501);
    ASSERT_EQ(value(form, kBfAttach), 1);
    ASSERT_TRUE(hl::chooseTab(form, kBfSheet, kBfKinds));
    ASSERT_TRUE(hl::waitIdle(list_));
    press(form, kBfMailCheck);
    ASSERT_EQ(value(form, kBfMailCheck), 0);
    EXPECT_EQ(value(form, kBfAttach), 0);
    EXPECT_EQ(topicShown(form), "");
    EXPECT_TRUE(on(form, kBfAttach, rt::prop::Disable));
    EXPECT_TRUE(on(form, kBfTopicLookup, rt::prop::Disable));
    activeUnchanged();
}

TEST_F(BatchForms, ADeleteTakesTheProcedureOutOfEveryTask) {
    addMailDatabase();
    storeProcedure(26, 2, {"inbox.mbx"});
    // Procedure 300 is put into two tasks, and 301 is added to the first of them as well. After
    // the delete only the row for 301 may be left, which shows that rows are removed by procedure
    // and not by task.
    for (std::uint32_t t : {264100u, 264101u}) addTaskProcedure(t, 300);
    addTaskProcedure(264100, 301);
    const rt::WindowId list = openList();
    const rt::WindowId form = openForm(list, kBlDelete);
    EXPECT_EQ(rt::getProp(form, 0, rt::prop::Text).text(), " Delete Import definition");
    press(form, kBfOk);
    ASSERT_TRUE(hl::waitFor([&] { return rt::topWindow(list_) == list; }));
    ASSERT_TRUE(hl::waitIdle(list_));
    EXPECT_EQ(rt::getProp(list, 0, rt::prop::Text).text(), " Predefined Import Procedures [0]");
    EXPECT_TRUE(rows(TABLE::Batch, BAT, BatchBuffer::IDKEY).empty());
    // The file rows have to go with their procedure. Rows left behind would turn up again under a
    // later procedure with the same ID.
    EXPECT_TRUE(rows(TABLE::BatchFile, FLI, BatchFileBuffer::IDKEY).empty());
    const auto left = taskProcedures();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].BATCHID, 301u);
}

// The same drag is made twice, before and after a task list is running, onto a small window that
// records what each drop brings. Only the second drop may carry the number of the procedure.
TEST_F(BatchForms, ARowIsDraggedOnlyWhileATaskListRuns) {
    storeProcedure(26, 2, {"inbox.mbx"});
    const rt::WindowId list = openList();
    std::vector<std::string> drops;
    const int target = rt::start([&drops] {
        using namespace rt::build;
        rt::Window win(window("Target", {0, 0, 100, 60})
                           .add(rt::build::list(1, {2, 2, 96, 56}, "90L@s50@").dropId("BATCH")));
        win.open();
        while (win.accept()) {
            // The vector belongs to the test and is filled on the target's thread, so the test
            // waits for that thread to be idle before it reads the size.
            if (rt::EVENT() == rt::event::Drop) drops.push_back(rt::DROPID());
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId to = hl::waitForWindow(target, "Target");
    ASSERT_TRUE(hl::drag(list, kBlList, 1, to, 1));
    ASSERT_TRUE(hl::waitIdle(list_));
    ASSERT_TRUE(hl::waitIdle(target));
    // This window stands in for the task list. The running thread is looked up by the name
    // "BrowseTasks", so an empty window registered under that name is enough.
    const int tasks = testsupport::startToolWindow({.name = "BrowseTasks", .group = "NotToolsGroup"});
    // The drag has to wait for the registration. Made too early, it would find no task list and
    // bring the same result as the first.
    ASSERT_TRUE(hl::waitFor([] { return TmGetId("BrowseTasks") != 0; }));
    ASSERT_TRUE(hl::drag(list, kBlList, 1, to, 1));
    ASSERT_TRUE(hl::waitFor([&] { return hl::waitIdle(target) && drops.size() == 2; }));
    // Without a task list the drop carries no procedure.
    EXPECT_EQ(drops, (std::vector<std::string>{"BATCH", "300"}));
    rt::requestClose(target);
    rt::requestClose(tasks);
}

}  // namespace
