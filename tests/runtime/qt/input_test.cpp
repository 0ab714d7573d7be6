// What the user types and clicks in the Qt backend, read back from the model: tree rows opened
// and closed by their expand boxes, entries that take what their picture allows, spin boxes held
// to their range, and Esc as the close request.

#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <array>

#include "runtime/core/date.h"
#include "runtime/core/queue.h"
#include "runtime/qt/list_model.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace rt::build;
using qttest::widget;

// Drives windows of the Qt backend from both ends: each test starts a window thread whose accept
// loop notes its events in a log, while the test's own thread sends clicks and keys to the
// widgets. Results are checked both in what the widgets show and in what the thread's queue,
// variables or log hold. The two sides run at the same time, so an input is usually followed by a
// wait for its effect, then by settle, before anything is read. What a thread refers to is
// declared ahead of JoinOnExit, whose destructor therefore ends the thread before those variables
// go.
class QtInput : public qttest::QtTest {};

struct Folder {
    rt::Str<30> NAME;
    std::int16_t ICON;
    // The absolute value is the depth and a negative sign marks a closed row: Work at -1 stands at
    // depth 1 with Notes, at depth 2, hidden below it.
    std::int32_t LEVEL;
};

// One tree is carried through the whole test, and each expectation rests on the state the step
// before it left, including the running count of log entries. A step added or moved shifts the
// indexes and sizes checked after it.
TEST_F(QtInput, TreeShowsExpandBoxesThatOpenAndCloseItsLevels) {
    constexpr int kTree = 1;
    uitest::Log log;
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        // Declared ahead of the window, so that the window fed from the queue is destroyed first.
        rt::Queue<Folder> folders;
        const struct {
            const char* name;
            std::int32_t level;
        } tree[] = {{"C:", 0},   {"Data", 1}, {"Mail", 2},  {"Old", 3},
                    {"News", 2}, {"Temp", 1}, {"Work", -1}, {"Notes", 2}};
        for (const auto& f : tree) {
            folders.buf.NAME = f.name;
            folders.buf.ICON = f.level == 0 ? 1 : 2;
            folders.buf.LEVEL = f.level;
            folders.add();
        }
        rt::Window win(window("Directories", {0, 0, 130, 110})
                           .add(list(kTree, {4, 4, 122, 102}, "120LIT~Folders~@s30@")
                                    .iconList({"~File.ico", "~Folder.ico"})));
        win.from(kTree, folders, rt::fields(&Folder::NAME, &Folder::ICON, &Folder::LEVEL));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Expanded || rt::EVENT() == rt::event::Contracted)
                log.add(std::string(rt::EVENT() == rt::event::Expanded ? "Expanded " : "Contracted ") +
                        std::to_string(rt::getProp(win.id(), kTree, rt::prop::TreeRow).num()));
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Directories");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(t));
    auto* view = widget<QTreeView>(w, kTree);
    ASSERT_NE(view, nullptr);
    auto* delegate = dynamic_cast<rt::qt::detail::CellDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QAbstractItemModel* m = view->model();
    // One character for each model row, 'h' for hidden, so a whole tree state compares as a
    // string. Rows closed away stay in the model, which keeps row numbers the same throughout.
    const auto hidden = [&] {
        std::string out;
        for (int r = 0; r < m->rowCount(); ++r) out += view->isRowHidden(r, {}) ? 'h' : '-';
        return out;
    };
    // Takes the row number counted from 1, as the events report it, and reads the level from the
    // list's rows rather than from the view, sign included.
    const auto level = [&](int row) {
        return rt::listRows(w, kTree)[static_cast<std::size_t>(row - 1)].cells[0].level;
    };
    // Works out the box from where the row lies now, so it must be asked again after rows open or
    // close. The sign is dropped because a closed row is indented like an open one.
    const auto box = [&](int row) {
        const QModelIndex index = m->index(row - 1, 0);
        return rt::qt::detail::expandBox(view->visualRect(index), static_cast<int>(std::abs(level(row))),
                                         delegate->indent());
    };
    const auto clickBox = [&](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box(row).center());
    };
    EXPECT_EQ(hidden(), "-------h") << "Notes lies below the closed Work";
    // Temp stays visible whichever of the other levels closes, so its selection can show that a
    // click on a box chooses nothing.
    ASSERT_TRUE(rt::input::chooseRow(w, kTree, 6));
    ASSERT_TRUE(qttest::settle(t));

    // The mouse on Data's box closes its level; the selection stays where it was.
    clickBox(2);
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(log.read()[0], "Contracted 2");
    ASSERT_TRUE(qttest::settle(t));
    EXPECT_EQ(level(2), -1) << "the queue holds the closed level";
    EXPECT_EQ(hidden(), "--hhh--h");
    EXPECT_EQ(rt::getProp(w, kTree, rt::prop::Selected).num(), 6);

    // Work's box opens it; a click beside the box chooses the row instead.
    clickBox(7);
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log.read()[1], "Expanded 7");
    ASSERT_TRUE(qttest::settle(t));
    EXPECT_EQ(hidden(), "--hhh---");
    // Data has to be open again before Mail, at model row 2 and list row 3, can be clicked.
    clickBox(2);
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 3; }));
    ASSERT_TRUE(qttest::settle(t));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(2, 0)).center());
    ASSERT_TRUE(qttest::waitFor([&] { return rt::getProp(w, kTree, rt::prop::Selected).num() == 3; }));
    EXPECT_EQ(log.size(), 3u);

    // Left closes the chosen row, Right opens it again; the root of level 0 has no box.
    QTest::keyClick(view, Qt::Key_Left);
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 4; }));
    EXPECT_EQ(log.read()[3], "Contracted 3");
    ASSERT_TRUE(qttest::settle(t));
    // Only Old hangs below Mail, so row 4 alone disappears; News is Mail's sibling and stays.
    EXPECT_EQ(hidden(), "---h----");
    EXPECT_EQ(m->index(0, 0).data(rt::qt::detail::ListModel::BranchRole).toInt(),
              rt::qt::detail::ListModel::FixedOpen);

    // The tree's lines run on from a row to its next sibling, past what hangs between.
    std::vector<unsigned long long> lines;
    for (int r = 0; r < m->rowCount(); ++r)
        lines.push_back(m->index(r, 0).data(rt::qt::detail::ListModel::LinesRole).toULongLong());
    // Bit n stands for a line running on at depth n. Mail has 0b110: News follows it at depth 2
    // and Temp follows Data at depth 1. News has only bit 1, being the last at its depth, and Old
    // is hidden at this point and has none.
    EXPECT_EQ(lines, (std::vector<unsigned long long>{0, 0b10, 0b110, 0, 0b10, 0b10, 0, 0}));

    // Both kinds of box are drawn: a frame around each, none beside a row without rows below.
    const QImage shot = view->viewport()->grab().toImage();
    // Samples the top edge of the place where a box would be, one pixel in from the corner. For a
    // row without a box the same spot must show the plain background.
    const auto framed = [&](int row) {
        const QRect b = box(row);
        return shot.pixelColor(b.left() + 1, b.top()) != view->palette().color(QPalette::Base);
    };
    EXPECT_TRUE(framed(2)) << "Data, open";
    EXPECT_TRUE(framed(3)) << "Mail, closed";
    EXPECT_FALSE(framed(6)) << "Temp has nothing below it";
    QTemporaryDir dir;
    ASSERT_TRUE(rt::qt::windowWidget(w)->grab().save(dir.filePath("qt_tree.png"), "PNG"));
    qttest::publish(dir.filePath("qt_tree.png"), "qt_tree.png");

    // Mail is opened again only after the picture is taken, which needed one open and one closed
    // box.
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 5; }));
    EXPECT_EQ(log.read()[4], "Expanded 3");
}

TEST_F(QtInput, EntriesTakeWhatTheirPictureAllowsAndGiveTheVariableItsValue) {
    const struct {
        const char* picture;
        const char* typed;
        const char* text;   // what the entry holds before it is accepted
        // Kept as text because every variable is a string. A time counts hundredths of a second
        // from midnight, plus one: 13:45 gives (46800 + 2700) * 100 + 1 = 4950001.
        std::string value;  // its variable afterwards
        const char* shown;  // what the entry shows then
    } cases[] = {
        {"@n6", "12a3", "123", "123", "123"},
        {"@n-9.2", "-1x2.5", "-12.5", "-12.5", "-12.50"},
        {"@d6", "31a/12/2000", "31/12/2000", std::to_string(rt::DATE(12, 31, 2000)), "31/12/2000"},
        {"@d3", "Jan 5,2001", "Jan 5,2001", std::to_string(rt::DATE(1, 5, 2001)), "JAN 05,2001"},
        {"@t1", "13:4z5", "13:45", std::to_string((13 * 3600 + 45 * 60) * 100 + 1), "13:45"},
        {"@s5", "abcdefg", "abcde", "abcde", "abcde"},
        {"@p###-####p", "555x1234", "555-1234", "5551234", "555-1234"},
        {"@p###-####p", "55", "55 -", "55", "-  55"},  // the places keep their positions
    };
    constexpr int kCases = static_cast<int>(std::size(cases));
    std::array<rt::Str<20>, kCases> values;
    uitest::Log log;
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::WindowDesc desc = window("Pictures", {0, 0, 120, 12 * kCases + 8});
        // Control numbers start at 1, so case i belongs to control i + 1 and the loop below finds
        // its variable at FIELD() - 1.
        for (int i = 0; i < kCases; ++i)
            desc.add(entry(i + 1, {4, 4 + 12 * i, 80, 10}, cases[i].picture)
                         .use(values[static_cast<std::size_t>(i)]));
        rt::Window win(desc);
        win.open();
        while (win.accept()) {
            // Rejections are logged too, so a refused entry ends the wait at once and fails on the
            // comparison instead of running into the timeout.
            if (rt::EVENT() == rt::event::Accepted || rt::EVENT() == rt::event::Rejected)
                log.add(uitest::eventName(rt::EVENT(), rt::FIELD()) + " " +
                        values[static_cast<std::size_t>(rt::FIELD() - 1)].str());
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Pictures");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(t));
    for (int i = 0; i < kCases; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.picture);
        auto* edit = widget<QLineEdit>(w, i + 1);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        // Trimming drops the blank places at the ends but not those inside: with 55 typed into the
        // seven-place picture, the blank before the dash remains.
        EXPECT_EQ(edit->displayText().trimmed(), c.text);
        const std::size_t before = log.size();
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(qttest::waitFor([&] { return log.size() == before + 1; }));
        EXPECT_EQ(log.read().back(), "Accepted " + std::to_string(i + 1) + " " + c.value);
        // The log entry is written while the thread is still handling the event; the entry's
        // reformatted text is read only once the thread is idle again.
        ASSERT_TRUE(qttest::settle(t));
        EXPECT_EQ(edit->displayText().trimmed(), c.shown);
    }
}

TEST_F(QtInput, SpinBoxHoldsATypedNumberToItsRangeWhetherAcceptedOrLeft) {
    // The button gives Tab another control to move to, so the spin box can be left without Return.
    constexpr int kSpin = 1, kOther = 2;
    long days = 20;
    uitest::Log log;
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Schedule", {0, 0, 100, 40})
                           .add(spin(kSpin, {4, 4, 40, 12}, "", 10, 50).use(days))
                           .add(button(kOther, "OK", {50, 4, 40, 14})));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kSpin) log.add(std::to_string(days));
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Schedule");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(t));
    auto* spin = widget<QSpinBox>(w, kSpin);
    ASSERT_NE(spin, nullptr);
    // The variable goes from 20 to 50, 10, 50, 10 and 33, so each case changes it and a value left
    // over from the case before would be noticed.
    const struct {
        const char* typed;
        Qt::Key leave;
        const char* value;
    } cases[] = {
        {"99", Qt::Key_Return, "50"}, {"5", Qt::Key_Return, "10"},  {"75", Qt::Key_Tab, "50"},
        {"3", Qt::Key_Tab, "10"},     {"33", Qt::Key_Return, "33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, c.typed);
        // Counted after the typing, so the one new entry awaited comes from the key that leaves
        // the box.
        const std::size_t before = log.size();
        QTest::keyClick(spin, c.leave);
        ASSERT_TRUE(qttest::waitFor([&] { return log.size() == before + 1; }));
        EXPECT_EQ(log.read().back(), c.value);
        ASSERT_TRUE(qttest::settle(t));
        EXPECT_EQ(spin->text(), c.value);
    }
}

TEST_F(QtInput, EscIsTheWindowsCloseRequestAndGivesUpWhatWasTyped) {
    constexpr int kName = 1;
    rt::Str<20> name = "Ann";
    uitest::Log log;
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Person", {0, 0, 100, 30}).add(entry(kName, {4, 4, 80, 10}, "@s20").use(name)));
        win.open();
        while (win.accept()) {
            // Every event is logged, so an Accepted sent on the way out would show up beside
            // CloseWindow.
            log.event();
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Person");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(t));
    auto* edit = widget<QLineEdit>(w, kName);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, " Bee");
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::isOpen(w); }));
    // The thread writes both the log and the name, so it must have ended before they are read. The
    // wait above keeps Qt's events turning until the window is gone.
    rt::waitForAllThreads();
    EXPECT_EQ(uitest::only(log.read(), {"CloseWindow", "Accepted"}), std::vector<std::string>{"CloseWindow"});
    EXPECT_EQ(name.clipped(), "Ann");
}

}  // namespace
