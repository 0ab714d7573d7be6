// The person name form driven headless on its own thread, as the person list calls it.

#include <gtest/gtest.h>

#include <atomic>

#include "library/tables/task_engine.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/keys.h"
#include "runtime/ui/ui.h"
#include "tests/program/maintenance/person_support.h"

namespace {

using namespace persontest;
using namespace qy::maintenance;
namespace hl = rt::headless;

// Runs UpdatePerson on a second thread while the test body types into its window and presses its
// buttons. A test fills the tables first, then start() loads the person, opens the form and
// returns its window once the thread is idle. The form's answer goes into response_ as the
// procedure returns, so done() has to succeed before a test reads that answer or looks at what was
// saved. The cases cover a saved name, a refused name, a record changed while the form was open,
// and Esc.
class UpdatePersonTest : public PersonTest {
  protected:
    // The form over person `id`, on a thread of its own.
    rt::WindowId start(std::uint32_t id) {
        thread_ = rt::start([this, id] {
            PER = PersonBuffer{};
            PER.PERSONID = id;
            Person.get(PersonBuffer::PersonKey);
            GlobalRequest = 2;
            UpdatePerson();
            response_ = GlobalResponse;
        });
        const rt::WindowId w = hl::waitForWindow(thread_);
        hl::waitIdle(thread_);
        return w;
    }
    bool done() {
        return hl::waitFor([&] { return !rt::threadRunning(thread_); });
    }
    // Replaces both names and then waits for the form thread to go idle, so that the typed text is
    // handled before the caller presses a button. A failed ASSERT leaves only this helper, and the
    // calling test carries on.
    void name(rt::WindowId w, const char* last, const char* first) {
        ASSERT_TRUE(hl::type(w, kUpdLast, last));
        ASSERT_TRUE(hl::type(w, kUpdFirst, first));
        ASSERT_TRUE(hl::waitIdle(thread_));
    }
    // Reads the active database's row from the table again instead of relying on what FOR held.
    // This overwrites FOR, and the result is a copy of its own because the buffer is reused.
    // Callers clip it before they compare.
    std::string databaseName() {
        FOR = ForumsBuffer{};
        FOR.ID = Mem.ForumNumber;
        Forums.get(ForumsBuffer::ForumKey);
        return std::string(FOR.DESCRIPTION.view());
    }

    // The person's id is also the second argument of open(), which makes this person the owner.
    // The stored last name is Smyth, so typing Smith is a real change in every case.
    void ownerCase(const char* first, const char* expected) {
        open(2, 500);
        addPerson(500, "Smyth", "", "me@home.org");
        const rt::WindowId w = start(500);
        EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Update Mail Partner name");
        name(w, "Smith", first);
        ASSERT_TRUE(hl::press(w, kUpdOk));
        ASSERT_TRUE(done());
        EXPECT_EQ(response_, 1);
        // The new name must reach both places that hold it: the row in the Forums table and the
        // description kept in Mem.
        EXPECT_EQ(rt::CLIP(databaseName()), expected);
        EXPECT_EQ(rt::CLIP(Mem.Description.view()), expected);
    }

    int thread_ = 0;
    // Atomic because the form thread writes it and the test thread reads it. It keeps the previous
    // answer until the next form returns.
    std::atomic<int> response_{0};
};

TEST_F(UpdatePersonTest, ALastNameChangeKeepsEveryMessageFoundAndAFirstNameChangeRewritesNone) {
    open(1);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    addPerson(502, "Gardener", "Gus", "gus@x.org");
    // n = 0, 3, 6 and 9 go from Gardener to Smith and the other eight from Smith to Gardener.
    // Person 501 therefore has 8 messages sent and 4 received, the counts expected after the
    // rename.
    for (std::uint32_t n = 0; n < 12; ++n)
        addMsg(701 + n, 1, 1, "T", n % 3 ? 501 : 502, n % 3 ? "Smith" : "Gardener", n % 3 ? 502 : 501,
               n % 3 ? "Gardener" : "Smith", 80'000);
    const auto before = messages();

    rt::WindowId w = start(501);
    EXPECT_EQ(rt::getProp(w, 0, rt::prop::Text).text(), " Update Forum Member name");
    name(w, "Smith", "Annie");
    ASSERT_TRUE(hl::press(w, kUpdOk));
    ASSERT_TRUE(done());
    EXPECT_EQ(response_, 1);
    // Only the first name changed, so the messages must equal the snapshot taken before the form
    // opened.
    EXPECT_EQ(messages(), before);
    ASSERT_TRUE(personExists(501));
    EXPECT_EQ(PER.FIRSTNAME.str(), "Annie");

    w = start(501);
    name(w, "Smithson-Vanderbilt", "Annie");
    ASSERT_TRUE(hl::press(w, kUpdOk));
    ASSERT_TRUE(done());
    EXPECT_EQ(response_, 1);
    EXPECT_EQ(sentBy("Smithson-Vanderbilt", 501).size(), 8u);
    EXPECT_EQ(receivedBy("Smithson-Vanderbilt", 501).size(), 4u);
    EXPECT_TRUE(sentBy("Smith", 501).empty());
    // Message 702 is n = 1, sent by 501. Its fromAlpha holds just the first ten characters of the
    // new last name.
    EXPECT_EQ(messages().at(702).fromAlpha, "Smithson-V");
}

TEST_F(UpdatePersonTest, AMailOwnerNamesItsDatabaseFirstNameBlankLastName) {
    ownerCase("Anna", "Anna Smith");
}

TEST_F(UpdatePersonTest, AMailOwnerWithoutAFirstNameNamesItsDatabaseWithALeadingBlank) {
    ownerCase("", " Smith");
}

TEST_F(UpdatePersonTest, AnotherDatabasesNameIsRefusedAndNothingChanges) {
    open(2, 500);
    addPerson(500, "Smyth", "Olga", "me@home.org");
    FOR = ForumsBuffer{};
    FOR.ID = 301;
    // This is exactly the name the rename below would give the owner's database, first name,
    // blank, last name, so the two collide.
    FOR.DESCRIPTION = "Olga Smith";
    FOR.TYPE = 2;
    FOR.DIRNUMBER = 9;
    Forums.add();
    ASSERT_EQ(rt::errorCode(), 0);
    const rt::WindowId w = start(500);
    name(w, "Smith", "Olga");
    ASSERT_TRUE(hl::press(w, kUpdOk));
    ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
    // The box alone does not show that the form survived. The thread is left to settle first, and
    // only then is it checked to be still running.
    hl::waitIdle(thread_);
    EXPECT_TRUE(rt::threadRunning(thread_)) << "the form stays open";
    ASSERT_TRUE(hl::pressKey(w, 0, rt::key::kEsc));
    ASSERT_TRUE(done());
    EXPECT_EQ(response_, 2);
    ASSERT_TRUE(personExists(500));
    EXPECT_EQ(PER.LASTNAME.str(), "Smyth");
    EXPECT_EQ(rt::CLIP(databaseName()), "Garden club");
}

TEST_F(UpdatePersonTest, ARecordChangedMeanwhileIsShownAndSavedOnlyOnTheNextOk) {
    open(1);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    const rt::WindowId w = start(501);
    // Another window recounts the person while the form is open.
    ASSERT_TRUE(personExists(501));
    // A change to a count, with both names left alone, is enough for the form to treat its copy of
    // the record as out of date.
    PER.FROMCOUNT = 7;
    Person.put();
    name(w, "Smithers", "Ann");
    ASSERT_TRUE(hl::press(w, kUpdOk));
    ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
    EXPECT_EQ(hl::messageBoxes()[0].box.title, "Warning!");
    hl::waitIdle(thread_);
    // The typed Smithers is gone and the field shows the stored name again. The table still has
    // Smith too, so the first OK wrote nothing.
    EXPECT_EQ(rt::getProp(w, kUpdLast, rt::prop::Value).text(), "Smith");
    ASSERT_TRUE(personExists(501));
    EXPECT_EQ(PER.LASTNAME.str(), "Smith");
    ASSERT_TRUE(hl::press(w, kUpdOk));
    ASSERT_TRUE(done());
    EXPECT_EQ(response_, 1);
    EXPECT_EQ(NextTask(13), 0);
}

TEST_F(UpdatePersonTest, EscapeAnswersTwoAndWritesNothing) {
    open(1);
    addPerson(501, "Smith", "Ann", "ann@x.org");
    const rt::WindowId w = start(501);
    // NextTask(13) is 1 while the form is open and must be back at 0 once it has closed, here by
    // Esc and in the test above by OK.
    EXPECT_EQ(NextTask(13), 1);
    name(w, "Jones", "Bob");
    ASSERT_TRUE(hl::pressKey(w, 0, rt::key::kEsc));
    ASSERT_TRUE(done());
    EXPECT_EQ(response_, 2);
    ASSERT_TRUE(personExists(501));
    EXPECT_EQ(PER.LASTNAME.str(), "Smith");
    EXPECT_EQ(NextTask(13), 0);
}

}  // namespace
