// Lists and tree lists fed from queues through their formats.

#include "runtime/ui/list.h"

#include <gtest/gtest.h>

#include "runtime/core/date.h"
#include "runtime/core/queue.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace rt::build;
namespace hl = rt::headless;

class Lists : public uitest::UiTest {};

// A mail browse row: every shown column carries four colours (-1: the list's own).
struct MailRow {
    std::int32_t DATE;
    // The order is normal foreground, normal background, selected foreground, selected background.
    // The list takes the colours by position after the value, so the binding must keep it.
    std::int32_t D_NFG, D_NBG, D_SFG, D_SBG;
    std::int32_t TIME;
    std::int32_t T_NFG, T_NBG, T_SFG, T_SBG;
    rt::Str<50> SUBJECT;
    std::int32_t S_NFG, S_NBG, S_SFG, S_SBG;
    // Lies behind the fields the three columns use, so it stays in the queue without a cell of its
    // own.
    std::uint32_t MAILID;
};

constexpr long kKeep = rt::color::Green;
constexpr long kDelete = rt::color::Red;

void addMail(rt::Queue<MailRow>& q, long date, long time, const char* subject, long colour,
             std::uint32_t id) {
    // Clears what the previous row left in the buffer, so a member not set below is zero.
    q.buf = MailRow{};
    q.buf.DATE = static_cast<std::int32_t>(date);
    q.buf.TIME = static_cast<std::int32_t>(time);
    q.buf.SUBJECT = subject;
    q.buf.MAILID = id;
    // The status colour goes into the normal foreground and the selected background.
    for (std::int32_t* c :
         {&q.buf.D_NFG, &q.buf.T_NFG, &q.buf.S_NFG, &q.buf.D_SBG, &q.buf.T_SBG, &q.buf.S_SBG})
        *c = static_cast<std::int32_t>(colour);
    // The other six colours get -1. Zero, which the cleared buffer holds, would not stand for the
    // list's own colour.
    for (std::int32_t* c :
         {&q.buf.D_NBG, &q.buf.T_NBG, &q.buf.S_NBG, &q.buf.D_SFG, &q.buf.T_SFG, &q.buf.S_SFG})
        *c = -1;
    q.add();
}

enum { kList = 1, kRecolour = 2 };

TEST_F(Lists, ListFedFromAQueueShowsItsColumnsThroughTheirPicturesWithCellColours) {
    const char* format = "40L(2)|M*~Date~C(0)@D06@20L(2)|M*~Time~C(0)@T1@115L(2)|M*~Subject~C(0)@s50@";
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Queue<MailRow> rows;
        // Times are hundredths of a second since midnight plus one: 8:30 is 1 + 100 * 30600 =
        // 3060001, and the plain 1 of the third row is midnight, shown as "0:00".
        addMail(rows, rt::DATE(1, 1, 2000), 1 + 100 * (8 * 3600 + 30 * 60), "Hello", rt::color::None, 7);
        addMail(rows, rt::DATE(2, 29, 2000), 1 + 100 * (23 * 3600 + 5 * 60), "Keep this", kKeep, 8);
        addMail(rows, rt::DATE(12, 31, 1999), 1, "Purge me", kDelete, 9);
        rt::Window win(window("Mail", {0, 0, 300, 120})
                           .add(list(kList, {4, 4, 292, 80}, format).vscroll())
                           .add(button(kRecolour, "Recolour", {4, 90, 40, 12})));
        // Fields are matched to columns by position: a value and its four colours for each of the
        // three columns, 15 in all, then MAILID, which no column takes. Swapping two entries would
        // show a colour as a value or the reverse.
        win.from(kList, rows,
                 rt::fields(&MailRow::DATE, &MailRow::D_NFG, &MailRow::D_NBG, &MailRow::D_SFG,
                            &MailRow::D_SBG, &MailRow::TIME, &MailRow::T_NFG, &MailRow::T_NBG,
                            &MailRow::T_SFG, &MailRow::T_SBG, &MailRow::SUBJECT, &MailRow::S_NFG,
                            &MailRow::S_NBG, &MailRow::S_SFG, &MailRow::S_SBG, &MailRow::MAILID));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kRecolour) {
                // The row keeps its status; the user picked another date picture.
                rows.get(3);
                // Changes the normal foreground of the subject alone. The other cells of the row,
                // and the selected background of this one, keep the delete colour.
                rows.buf.S_NFG = kKeep;
                // Writes the buffer back over the row that get(3) read; without it the change
                // would stay in the buffer and the list would not show it.
                rows.put();
                // The trailing 1 picks the first column. This comes after the put, so the test can
                // wait for the new dates and then find the new colour as well.
                rt::setProp(kList, rt::prop::ColumnPicture, "@D10-", 1);
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Mail");
    ASSERT_NE(win, rt::WindowId{});

    // One colour pair serves for a whole row, because addMail gives its three cells the same
    // colours.
    struct Want {
        const char* date;
        const char* time;
        const char* subject;
        long fg;
        long selectedBg;
    };
    // A failing ASSERT in here leaves the lambda and not the test, which then goes on with the
    // checks that follow.
    auto check = [&](std::vector<Want> want) {
        const auto rows = rt::listRows(win, kList);
        ASSERT_EQ(rows.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            ASSERT_EQ(rows[i].cells.size(), 3u);
            EXPECT_EQ(rows[i].cells[0].text, want[i].date);
            EXPECT_EQ(rows[i].cells[1].text, want[i].time);
            EXPECT_EQ(rows[i].cells[2].text, want[i].subject);
            // The two colours that addMail leaves at -1 must come through as -1 in the rows with a
            // status too.
            for (const rt::CellView& c : rows[i].cells) {
                EXPECT_EQ(c.fg, want[i].fg);
                EXPECT_EQ(c.bg, -1);
                EXPECT_EQ(c.selectedFg, -1);
                EXPECT_EQ(c.selectedBg, want[i].selectedBg);
            }
        }
    };
    check({{"01/01/2000", "8:30", "Hello", -1, -1},
           {"29/02/2000", "23:05", "Keep this", kKeep, kKeep},
           {"31/12/1999", "0:00", "Purge me", kDelete, kDelete}});
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::Columns).num(), 3);
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::ColumnWidth, 3).num(), 115);
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::ColumnHeader, 2).text(), "Time");
    // Items tells how many rows fit into the list, not how many it has: the queue holds three.
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::Items).num(), 7) << "80 units under a header";
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::Selected).num(), 1);

    ASSERT_TRUE(hl::chooseRow(win, kList, 3));
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::Selected).num(), 3);
    ASSERT_TRUE(hl::press(win, kRecolour));
    // The button's event is handled on the window's thread. The first row's date is a good sign to
    // wait for, since the picture is the last thing that event changes.
    ASSERT_TRUE(hl::waitFor([&] { return rt::listRows(win, kList)[0].cells[0].text == "2000-01-01"; }));
    const auto rows = rt::listRows(win, kList);
    EXPECT_EQ(rows[2].cells[0].text, "1999-12-31");
    EXPECT_EQ(rows[2].cells[2].fg, kKeep);
    EXPECT_EQ(rows[2].cells[0].fg, kDelete) << "only the cell whose colour changed";
    // The picture set at run time is written into the format text of column 1; the rest of the
    // text is as it was given.
    EXPECT_EQ(rt::getProp(win, kList, rt::prop::Format).text(),
              "40L(2)|M*~Date~C(0)@D10-@20L(2)|M*~Time~C(0)@T1@115L(2)|M*~Subject~C(0)@s50@");
    EXPECT_FALSE(hl::chooseRow(win, kList, 4)) << "no such row";
    rt::requestClose(t);
    rt::waitForAllThreads();
}

// A thread tree's display row.
struct TreeRow {
    // The single column "800L*IT" takes seven fields by position: the text, four colours, the icon
    // and the level. MSGNMBR is an eighth that the list does not show.
    rt::Str<200> DISPLAY;
    std::int32_t NORMALFG, NORMALBG, SELECTEDFG, SELECTEDBG;
    std::int16_t ICON;
    std::int32_t LEVEL;
    std::uint32_t MSGNMBR;
};

TEST_F(Lists, TreeListShowsLevelsAndIconsOfItsRows) {
    constexpr int kTree = 1;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Queue<TreeRow> nodes;
        // Message 10 answered by 11 and 13, 11 answered by 12, after the empty first row.
        const struct {
            const char* text;
            int level;
            std::uint32_t msg;
        } shown[] = {{"", 0, 0}, {"Ann 10", 0, 10}, {"Bob 11", 1, 11}, {"Cid 12", 2, 12}, {"Dee 13", 1, 13}};
        for (const auto& s : shown) {
            nodes.buf = TreeRow{};
            nodes.buf.DISPLAY = s.text;
            // TreeRow{} has just set these to zero, so they must be set to -1 to get the list's
            // own colours.
            nodes.buf.NORMALFG = nodes.buf.NORMALBG = nodes.buf.SELECTEDFG = nodes.buf.SELECTEDBG = -1;
            // Icons count from 1 in the list's iconList, and 0 means none. The empty row gets 0,
            // Ann at level 0 gets 1 and Bob at level 1 gets 2.
            nodes.buf.ICON = s.msg == 0 ? 0 : (s.level == 0 ? 1 : 2);
            nodes.buf.LEVEL = s.level;
            nodes.buf.MSGNMBR = s.msg;
            nodes.add();
        }
        rt::Window win(
            window(" Thread Tree", {0, 0, 120, 60})
                .add(list(kTree, {2, 2, 116, 56}, "800L*IT@s200@").iconList({"~File.ico", "~Folder.ico"})));
        win.from(kTree, nodes,
                 rt::fields(&TreeRow::DISPLAY, &TreeRow::NORMALFG, &TreeRow::NORMALBG, &TreeRow::SELECTEDFG,
                            &TreeRow::SELECTEDBG, &TreeRow::ICON, &TreeRow::LEVEL, &TreeRow::MSGNMBR));
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
    });
    // The blank at the start of the title belongs to it and must be given here as well.
    const rt::WindowId win = hl::waitForWindow(t, " Thread Tree");
    const auto rows = rt::listRows(win, kTree);
    ASSERT_EQ(rows.size(), 5u);
    const struct {
        const char* text;
        long level;
        long icon;
    } want[] = {{"", 0, 0}, {"Ann 10", 0, 1}, {"Bob 11", 1, 2}, {"Cid 12", 2, 2}, {"Dee 13", 1, 2}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The seven fields make up one cell: colours, icon and level are properties of it and not
        // cells of their own.
        ASSERT_EQ(rows[i].cells.size(), 1u);
        EXPECT_EQ(rows[i].cells[0].text, want[i].text);
        EXPECT_EQ(rows[i].cells[0].level, want[i].level);
        EXPECT_EQ(rows[i].cells[0].icon, want[i].icon);
        EXPECT_EQ(rows[i].cells[0].fg, -1);
    }
    EXPECT_EQ(rt::getProp(win, kTree, rt::prop::IconList, 1).text(), "~File.ico");
    EXPECT_EQ(rt::getProp(win, kTree, rt::prop::IconList, 2).text(), "~Folder.ico");
    // Scrolling keys move the selection of a list that handles them itself.
    ASSERT_TRUE(hl::pressKey(win, kTree, rt::key::kEnd));
    // End goes to the last of the five rows; Up then steps back to row 4.
    EXPECT_EQ(rt::getProp(win, kTree, rt::prop::Selected).num(), 5);
    ASSERT_TRUE(hl::pressKey(win, kTree, rt::key::kUp));
    EXPECT_EQ(rt::getProp(win, kTree, rt::prop::Selected).num(), 4);
    rt::requestClose(t);
    rt::waitForAllThreads();
}

TEST_F(Lists, TreeRowsOpenAndCloseTheirLevelsThroughTheirQueue) {
    constexpr int kTree = 1;
    uitest::Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Queue<TreeRow> nodes;
        // A drive, two open levels below Data, a closed Work with one row below it.
        const struct {
            const char* text;
            // The absolute value is the depth. A minus sign marks a closed row, which hides the
            // deeper rows that follow it: Work at -1 hides Notes at 2.
            int level;
        } shown[] = {{"C:", 0},   {"Data", 1},  {"Mail", 2}, {"Old", 3},
                     {"Temp", 1}, {"Work", -1}, {"Notes", 2}};
        for (const auto& s : shown) {
            nodes.buf = TreeRow{};
            nodes.buf.DISPLAY = s.text;
            nodes.buf.LEVEL = s.level;
            nodes.add();
        }
        rt::Window win(window("Tree", {0, 0, 120, 100}).add(list(kTree, {2, 2, 116, 96}, "100L*IT@s20@")));
        win.from(kTree, nodes,
                 rt::fields(&TreeRow::DISPLAY, &TreeRow::NORMALFG, &TreeRow::NORMALBG, &TreeRow::SELECTEDFG,
                            &TreeRow::SELECTEDBG, &TreeRow::ICON, &TreeRow::LEVEL));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Expanded || rt::EVENT() == rt::event::Contracted) {
                // The queue holds the new level by the time the procedure hears of it.
                const long row = rt::getProp(win.id(), kTree, rt::prop::TreeRow).num();
                // The row is read anew from the queue, so the log shows the level stored there:
                // closing Data gives "Contracted 2 -1".
                nodes.get(static_cast<std::size_t>(row));
                log.add(std::string(rt::EVENT() == rt::event::Expanded ? "Expanded" : "Contracted") + " " +
                        std::to_string(row) + " " + std::to_string(nodes.buf.LEVEL));
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Tree");
    // The cases build on one another and must run in this order. Old can be refused because Data
    // was closed just before, and Mail can be closed because Data was opened again.
    const struct {
        const char* what;
        int row;
        bool open;
        const char* logged;  // nullptr: refused
    } cases[] = {
        {"a row of level 0 has no sign to carry", 1, false, nullptr},
        {"a row with nothing below it", 5, false, nullptr},
        {"a row already open", 2, true, nullptr},
        {"no such row", 8, true, nullptr},
        {"closes Data", 2, false, "Contracted 2 -1"},
        {"Old lies below the closed Data", 4, true, nullptr},
        {"opens Work", 6, true, "Expanded 6 1"},
        {"opens Data again", 2, true, "Expanded 2 1"},
        {"closes Mail", 3, false, "Contracted 3 -2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the action, so the wait below asks for one entry more than there was,
        // whatever the earlier cases logged.
        const std::size_t before = log.size();
        // expand tells whether the list took the action, which must agree with whether an event is
        // expected.
        ASSERT_EQ(hl::expand(win, kTree, c.row, c.open), c.logged != nullptr);
        if (!c.logged) continue;
        ASSERT_TRUE(hl::waitFor([&] { return log.size() == before + 1; }));
        EXPECT_EQ(log.read().back(), c.logged);
        // The list shows the queue's new level.
        ASSERT_TRUE(hl::waitIdle(t));
        // The expected level is the number after the last blank of the entry: "Contracted 3 -2"
        // gives -2. Work is looked up as row 6 while Data is closed, so listRows counts hidden
        // rows too.
        EXPECT_EQ(rt::listRows(win, kTree)[static_cast<std::size_t>(c.row - 1)].cells[0].level,
                  std::stol(std::string(c.logged).substr(std::string(c.logged).rfind(' ') + 1)));
    }
    // Mail is closed: Old cannot be chosen, and the keys pass over it.
    EXPECT_FALSE(hl::chooseRow(win, kTree, 4));
    ASSERT_TRUE(hl::chooseRow(win, kTree, 3));
    ASSERT_TRUE(hl::pressKey(win, kTree, rt::key::kDown));
    // Down from Mail at row 3 skips the hidden Old at row 4 and lands on Temp at row 5; Up goes
    // the same way back.
    EXPECT_EQ(rt::getProp(win, kTree, rt::prop::Selected).num(), 5);
    ASSERT_TRUE(hl::pressKey(win, kTree, rt::key::kUp));
    EXPECT_EQ(rt::getProp(win, kTree, rt::prop::Selected).num(), 3);
    // A posted Expanded is the procedure's own and changes no queue.
    ASSERT_TRUE(rt::post(rt::event::Expanded, kTree, t));
    ASSERT_TRUE(hl::waitIdle(t));
    // Had the posted event opened Mail, its level would be 2 by now. waitIdle comes first so that
    // the event has been taken before the row is read.
    EXPECT_EQ(rt::listRows(win, kTree)[2].cells[0].level, -2);
    rt::requestClose(t);
    rt::waitForAllThreads();
}

TEST_F(Lists, DropListWithFixedRowsGivesItsVariableTheChosenRow) {
    constexpr int kType = 1;
    // Bound to the list with use() and written on the window's thread. The test does not read it
    // while that thread runs but learns its value from the log.
    rt::Str<22> typeName = "WinCIM";
    uitest::Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(
            window("Types", {0, 0, 120, 60})
                .add(list(kType, {2, 2, 100, 10}, "").from("AUTOSIG|CISCOMM|WinCIM").drop(10).use(typeName)));
        win.open();
        while (win.accept()) {
            // The variable already holds the new choice when Accepted arrives, so the procedure
            // can use it without asking for the row.
            if (rt::EVENT() == rt::event::Accepted) log.add("chose " + typeName.str());
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Types");
    // No row was chosen yet: the variable's initial text equals the third entry of the fixed rows,
    // and that entry is selected when the window opens.
    EXPECT_EQ(rt::getProp(win, kType, rt::prop::Selected).num(), 3) << "the variable's row shows";
    ASSERT_TRUE(hl::chooseRow(win, kType, 2));
    ASSERT_TRUE(hl::waitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(log.read().back(), "chose CISCOMM");
    rt::requestClose(t);
    rt::waitForAllThreads();
}

TEST_F(Lists, AClickIntoACellNamesItsColumnUntilARowIsChosenOtherwise) {
    constexpr int kGrid = 1;
    uitest::Log log;
    uitest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Grid", {0, 0, 120, 60})
                           .add(list(kGrid, {2, 2, 100, 50}, "20L~A~20L~B~20L~C~").from("1|2|3")));
        win.open();
        while (win.accept()) {
            // A second click into the chosen row must raise this event again, or the change from
            // column 3 to column 1 would go unseen.
            if (rt::EVENT() == rt::event::NewSelection)
                log.add(std::to_string(rt::CHOICE(kGrid)) + " column " +
                        rt::getProp(win.id(), kGrid, rt::prop::ClickColumn).text());
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId win = hl::waitForWindow(t, "Grid");
    // The procedure reads the column when it takes the event, so each waits for the one before.
    const auto act = [&](bool done) {
        // The click or key has already been sent, as the argument is evaluated before the call;
        // what is left is to see that it was accepted and to let the window finish with it.
        ASSERT_TRUE(done);
        ASSERT_TRUE(hl::waitIdle(t));
    };
    // The third argument is the row and the fourth the column, so this logs "2 column 3".
    act(hl::clickCell(win, kGrid, 2, 3));
    act(hl::clickCell(win, kGrid, 2, 1));  // the chosen row again
    // A key names no column, so the one left by the click before is cleared and the entry ends
    // after "column ".
    act(hl::pressKey(win, kGrid, rt::key::kDown));
    act(hl::clickCell(win, kGrid, 1, 2));
    // Choosing a row without a cell clears the column in the same way as a key does.
    act(hl::chooseRow(win, kGrid, 2));
    EXPECT_FALSE(hl::clickCell(win, kGrid, 1, 4)) << "no such column";
    EXPECT_FALSE(hl::clickCell(win, kGrid, 4, 1)) << "no such row";
    // Five accepted actions give five entries. The exact comparison that follows also shows that
    // the two refused clicks raised no event.
    ASSERT_TRUE(hl::waitFor([&] { return log.size() == 5; }));
    EXPECT_EQ(log.read(),
              (std::vector<std::string>{"2 column 3", "2 column 1", "3 column ", "1 column 2", "2 column "}));
    rt::requestClose(t);
    rt::waitForAllThreads();
}

}  // namespace
