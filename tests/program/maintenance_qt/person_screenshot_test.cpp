// The person windows as Qt shows them, drawn on the offscreen platform into the build tree
// (screenshots/duplicates.png ...), over a small forum database written through the tables.

#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/error.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/browse/browse_support.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace browsetest;

// Opens the duplicate, list, merge, name and alias windows over one small forum database and draws
// each into a picture. SetUp writes three persons, one message and one address link under the
// runtime lock, closes the tables and then starts the Qt part. Each test starts a window procedure
// on its own thread, finds the window by its exact caption and lets it settle before drawing it.
// It then posts a close and waits until the procedure is gone.
class PersonScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_DATA_HOME", dir_->path().toLocal8Bit().constData(), 1);
        {
            rt::RuntimeLockGuard lock;  // this main thread is the window system's and holds no lock
            EXPECT_NE(InitProgram(), 0);
            ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
            FOR = ForumsBuffer{};
            FOR.ID = 1;
            FOR.DESCRIPTION = "CIS:GARDEN";
            FOR.DIRNUMBER = 1;
            FOR.TYPE = 1;
            Forums.add();
            EXPECT_EQ(rt::errorCode(), 0);
            std::filesystem::create_directories(dir_->path().toStdString() + "/quillery/F1");
            SetActiveDatabase(FOR);
            OP_CLOSE(1, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK);
            // 501 and 502 share a last name and the same number, written once with a comma and
            // once with a point, so they look like one person entered twice. 503 differs in both.
            addPerson(501, "Smith", "Ann", "76543,210");
            addPerson(502, "Smith", "A.", "76543.210");
            addPerson(503, "Gardener", "Gus", "71234,567");
            addMsg(701, 31, 21, "PRUNING", 501, "Smith", 503, "Gardener", 82'000);
            PLI = PLINKBuffer{};
            // The link string is made of the name in capitals and the address, and leads to person
            // 501.
            PLI.PERSONSTRING = "ANN SMITH 76543,210";
            PLI.PERSONID = 501;
            PLINK.add();
            // Forums was opened before the others and is closed here with them, so the window
            // threads find no table left open by the setup.
            OP_CLOSE(0, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK, TABLE::Forums);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(PersonScreenshot, DuplicateMerging) {
    qttest::JoinOnExit join;
    const int thread = rt::start(Duplicates, 50'000);
    const rt::WindowId w = qttest::waitForWindow(thread, " Duplicate Merging [CIS:GARDEN]");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(w, "duplicates.png");
    rt::post(rt::event::CloseWindow, 0, thread);
    // Waits on the registered name, so the test does not end while the procedure is still at work.
    EXPECT_TRUE(qttest::waitFor([] { return TmGetId("Duplicates") == 0; }));
}

TEST_F(PersonScreenshot, PersonListAndMergeWindow) {
    qttest::JoinOnExit join;
    const int list = rt::start(BrowsePerson, 50'000);
    // The caption carries the number of persons, so finding it also shows that the list counted
    // all three.
    const rt::WindowId w = qttest::waitForWindow(list, " CIS:GARDEN Forum Members [3]");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(list));
    qttest::shootWindow(w, "person_list.png");
    ASSERT_TRUE(rt::input::press(w, qy::maintenance::kPerMerge));
    ASSERT_TRUE(qttest::waitFor([] { return TmGetId("MergePersons") != 0; }));
    // The registered id is the number of the thread that the button started. It is the only handle
    // on the merge window, because the test did not start that thread itself.
    const int merge = static_cast<int>(TmGetId("MergePersons"));
    const rt::WindowId m = qttest::waitForWindow(merge, " Merge duplicate persons");
    ASSERT_TRUE(qttest::settle(merge));
    // Rows are dragged one at a time, and both threads settle after each drop because the drag
    // begins in one window and ends in the other. The second drag would otherwise meet a list
    // still busy with the first.
    for (int row : {2, 3}) {
        ASSERT_TRUE(rt::input::drag(w, qy::maintenance::kPerList, row, m, qy::maintenance::kMergeList));
        ASSERT_TRUE(qttest::settle(list));
        ASSERT_TRUE(qttest::settle(merge));
    }
    EXPECT_EQ(rt::listRows(m, qy::maintenance::kMergeList).size(), 2u);
    qttest::shootWindow(m, "person_merge.png");
    rt::post(rt::event::CloseWindow, 0, merge);
    rt::post(rt::event::CloseWindow, 0, list);
    // Both windows were told to close, in whichever order they finish, so a single wait covers the
    // two names.
    EXPECT_TRUE(qttest::waitFor([] { return TmGetId("BrowsePerson") == 0 && TmGetId("MergePersons") == 0; }));
}

TEST_F(PersonScreenshot, NameFormAndAliasWindow) {
    qttest::JoinOnExit join;
    // The form works on the record already in PER, so this thread opens the table and loads person
    // 501 before the call, and closes the table after it.
    const int form = rt::start([] {
        OP_CLOSE(1, TABLE::Person);
        PER = PersonBuffer{};
        PER.PERSONID = 501;
        Person.get(PersonBuffer::PersonKey);
        GlobalRequest = 2;
        UpdatePerson();
        OP_CLOSE(0, TABLE::Person);
    });
    const rt::WindowId f = qttest::waitForWindow(form, " Update Forum Member name");
    ASSERT_NE(f, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(form));
    qttest::shootWindow(f, "person_name.png");
    rt::post(rt::event::CloseWindow, 0, form);
    // Waits for the thread itself, which still has the table to close after the form has returned.
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::threadRunning(form); }));

    {
        // The alias window takes its owner and rows from globals. They are filled under the lock
        // before its thread starts.
        rt::RuntimeLockGuard lock;
        using namespace qy::maintenance;
        AliasPerson = AliasOwner{};
        AliasPerson.NAME = "Smith,Ann";
        AliasPerson.ADDRESS = "76543,210";
        AliasPerson.PERSONSTRING = "76543,210 501";
        AliasPerson.PERSONID = 501;
        // Empties the queue first, so the window shows the two rows added below and nothing from
        // earlier.
        AliasQueue.free();
        for (const char* address : {"ann@garden.example", "ann.smith@roses.example"}) {
            AliasQueue.buf.ADDRESS = address;
            AliasQueue.buf.PERSONSTRING = std::string("ANN SMITH ") + rt::UPPER(address);
            // Rows are put in ascending order of ADDRESS, whatever order the loop adds them in.
            AliasQueue.add(rt::asc(&AliasRow::ADDRESS));
        }
    }
    const int alias = rt::start(ShowAlias, 30'000);
    const rt::WindowId a = qttest::waitForWindow(alias, " Show Alias Address Strings");
    ASSERT_NE(a, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(alias));
    qttest::shootWindow(a, "person_alias.png");
    rt::post(rt::event::CloseWindow, 0, alias);
    EXPECT_TRUE(qttest::waitFor([] { return TmGetId("ShowAlias") == 0; }));
}

}  // namespace
