// Windows driven through the Qt backend as a user drives them: the procedures see the same
// events, and the model holds the same values, as when headless tests post the user's doing.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <atomic>
#include <set>

#include "runtime/qt/dialog_units.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace rt::build;
namespace hl = rt::headless;
using qttest::widget;

// Drives procedures through real Qt widgets. The tests start procedures on threads, act on their
// windows with QTest, widget calls or the model, and then poll with qttest::waitFor, because a
// procedure's answer reaches the log, the model and the widgets only later. Checks read three
// places: the events a procedure logged, the model through rt::getProp, and the widgets
// themselves. Logs and variables a procedure holds by reference are declared before JoinOnExit, so
// they are destroyed after it. The sample window is also run headless, and the Qt run has to
// repeat that log.
class QtWindows : public qttest::QtTest {};

// ---- A sample window: an entry, a list, a check box, a sheet and a button that asks.

enum { kNamePrompt = 1, kName = 10, kPeople, kSave, kKeep, kSheet, kTabOne, kTabTwo, kResult };

// The sample window's variables, kept outside the procedure so that the test can follow log while
// the window is open; the other values are checked through the model.
struct Sample {
    rt::Str<20> name;
    rt::Str<20> person;
    long keep = 0;
    // The number of the chosen tab, from one; QTabWidget counts the same tab from zero.
    long page = 1;
    rt::Str<30> result;
    uitest::Log log;
};

// Runs the window until it closes and logs what it sees. The controls are bound to s, so s has to
// live until this returns. The lines for the entry, list, check box and sheet carry the bound
// variable's value, which shows that it was up to date when the event came.
void SampleWindow(Sample& s) {
    rt::Window win(
        window("Sample", {0, 0, 220, 140})
            .system()
            .add(prompt(kNamePrompt, "&Name:", {5, 5, 30, 10}))
            .add(entry(kName, {40, 5, 100, 10}, "@s20").use(s.name))
            .add(list(kPeople, {5, 20, 135, 60}, "60L(2)|~Person~@s20@").from("Ann|Bob|Cid").use(s.person))
            .add(check(kKeep, "&Keep", {150, 20, 60, 10}).use(s.keep))
            .add(
                sheet(kSheet, {5, 85, 135, 30}).use(s.page).add(tab(kTabOne, "One")).add(tab(kTabTwo, "Two")))
            .add(string(kResult, "", {5, 122, 135, 10}).use(s.result))
            .add(button(kSave, "&Save", {150, 5, 50, 14}).defaultButton()));
    win.open();
    while (win.accept()) {
        const int f = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::Selected:
                s.log.event();
                break;
            case rt::event::Accepted:
                // The ids are spelled out as numbers here and in kSampleLog: 10 is kName, 11
                // kPeople, 12 kSave, 13 kKeep and 14 kSheet. A new id among them would shift the
                // enum away from both texts.
                if (f == kName) s.log.add("Accepted 10 " + s.name.str());
                if (f == kKeep) s.log.add("Accepted 13 " + std::to_string(s.keep));
                if (f == kSave) {
                    s.log.add("Accepted 12");
                    // MESSAGE returns once a button is chosen, so the Accepted line is logged
                    // before the box is answered and the answer line after. The default is No
                    // while both runs choose Yes, so an answer taken from the default would show
                    // in the log.
                    const int answer = rt::MESSAGE("Save " + s.name.str() + "?", "Sample", rt::icon::Question,
                                                   rt::button::Yes | rt::button::No, rt::button::No);
                    s.log.add("answer " + std::to_string(answer));
                    s.result = answer == rt::button::Yes ? "saved" : "kept";
                    rt::DISPLAY(kResult);
                }
                break;
            case rt::event::NewSelection:
                if (f == kPeople) s.log.add("NewSelection 11 " + s.person.str());
                if (f == kSheet) s.log.add("NewSelection 14 " + std::to_string(s.page));
                break;
            case rt::event::CloseWindow:
                win.close();
                break;
        }
    }
}

// Accepted 10 comes first because the entry's text is accepted when the focus leaves it for the
// list, ahead of Selected 11. The entry and the sheet get no Selected line. The count matters too:
// both runs wait for exactly nine lines.
const std::vector<std::string> kSampleLog = {
    "Accepted 10 Smith", "Selected 11", "NewSelection 11 Bob", "Selected 13", "Accepted 13 1",
    "NewSelection 14 2", "Selected 12", "Accepted 12",         "answer 2",
};

// Reads the model by window id, so one check serves both the headless and the Qt run. Selections
// count from one: 2 is Bob in the list and the tab Two.
void expectSampleModel(rt::WindowId w) {
    EXPECT_EQ(rt::getProp(w, kName, rt::prop::Value).text(), "Smith");
    EXPECT_EQ(rt::getProp(w, kPeople, rt::prop::Selected).num(), 2);
    EXPECT_EQ(rt::getProp(w, kKeep, rt::prop::Value).text(), "1");
    EXPECT_EQ(rt::getProp(w, kSheet, rt::prop::Selected).num(), 2);
    EXPECT_EQ(rt::getProp(w, kResult, rt::prop::Value).text(), "saved");
}

TEST_F(QtWindows, SampleWindowDrivenThroughWidgetsSeesWhatTheHeadlessDriverSees) {
    // Headless first: the model's own answer to the same doing.
    session_.reset();
    std::vector<std::string> headlessLog;
    {
        hl::reset();
        Sample s;
        uitest::JoinOnExit join;
        const int t = rt::start([&] { SampleWindow(s); });
        const rt::WindowId w = hl::waitForWindow(t, "Sample");
        // The answer is left ready before Save is pressed, since the procedure stops in MESSAGE
        // until it has one.
        hl::answerMessageBox(rt::button::Yes);
        ASSERT_TRUE(hl::type(w, kName, "Smith"));
        ASSERT_TRUE(hl::chooseRow(w, kPeople, 2));
        ASSERT_TRUE(hl::press(w, kKeep));
        ASSERT_TRUE(hl::chooseTab(w, kSheet, kTabTwo));
        ASSERT_TRUE(hl::press(w, kSave));
        // A full log is not yet a finished procedure: the answer line is logged before the result
        // is set and displayed, so the model is read only after waitIdle().
        ASSERT_TRUE(hl::waitFor([&] { return s.log.size() == kSampleLog.size(); }));
        ASSERT_TRUE(hl::waitIdle(t));
        headlessLog = s.log.read();
        expectSampleModel(w);
        // s belongs to this block, so the thread using it has to be gone before the block ends.
        rt::requestClose(t);
        rt::waitForAllThreads();
        hl::reset();
    }
    EXPECT_EQ(headlessLog, kSampleLog);

    session_ = std::make_unique<rt::qt::Session>();
    Sample s;
    qttest::JoinOnExit join;
    const int t = rt::start([&] { SampleWindow(s); });
    const rt::WindowId w = qttest::waitForWindow(t, "Sample");
    ASSERT_NE(w, rt::WindowId{});
    auto* name = widget<QLineEdit>(w, kName);
    auto* people = widget<QTreeView>(w, kPeople);
    auto* keep = widget<QCheckBox>(w, kKeep);
    auto* sheet = widget<QTabWidget>(w, kSheet);
    auto* save = widget<QPushButton>(w, kSave);
    ASSERT_TRUE(name && people && keep && sheet && save);
    EXPECT_EQ(people->model()->rowCount(), 3);
    EXPECT_EQ(widget<QLabel>(w, kNamePrompt)->buddy(), name) << "the prompt's mnemonic moves to the entry";

    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, "Smith");
    const QModelIndex bob = people->model()->index(1, 0);
    // visualRect() is in viewport coordinates, so the click goes to the viewport. It also takes
    // the focus from the entry, which is what makes the typed name accepted.
    QTest::mouseClick(people->viewport(), Qt::LeftButton, {}, people->visualRect(bob).center());
    // A click in the middle of the widget could fall beyond the short label, where a QCheckBox
    // does not react.
    QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(6, keep->height() / 2));  // on the box
    QTest::mouseClick(sheet->tabBar(), Qt::LeftButton, {}, sheet->tabBar()->tabRect(1).center());
    QTest::mouseClick(save, Qt::LeftButton);
    QMessageBox* box = qttest::waitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Sample");
    EXPECT_EQ(box->text(), "Save Smith?");
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    ASSERT_TRUE(qttest::waitFor([&] { return s.log.size() == kSampleLog.size(); }))
        << ::testing::PrintToString(s.log.read());
    ASSERT_TRUE(qttest::settle(t));

    EXPECT_EQ(s.log.read(), headlessLog);
    expectSampleModel(w);
    EXPECT_EQ(widget<QLabel>(w, kResult)->text(), "saved") << "what the procedure shows reaches the widget";
    // Qt counts rows and tabs from zero, so 1 here is the model's 2.
    EXPECT_EQ(people->currentIndex().row(), 1);
    EXPECT_TRUE(keep->isChecked());
    EXPECT_EQ(sheet->currentIndex(), 1);

    // The close box is a close request, which the procedure grants.
    rt::qt::windowWidget(w)->close();
    EXPECT_TRUE(qttest::waitFor([] { return rt::threadCount() == 0; }));
}

// ---- A long slice.

TEST_F(QtWindows, WindowsKeepShowingTheModelWhileAProcedureRunsALongSliceHoldingTheLock) {
    constexpr int kBar = 1, kStartSlice = rt::event::User + 1;
    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Indexing", {0, 0, 160, 30}).add(progress(kBar, {5, 10, 150, 8}, 0, 100)));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == kStartSlice) {
                // One slice that never waits, so the runtime lock is never given up.
                for (long i = 1; !stop; ++i) {
                    // Stays within the bar's range of 0 to 100: step 99 sets 99 and step 100
                    // starts again at 0.
                    rt::setProp(kBar, rt::prop::Value, i % 100);
                    // Set after the property, so a count above zero tells the test that the slice
                    // is running and has changed the bar's value.
                    steps = i;
                }
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    ASSERT_NE(qttest::waitForWindow(t, "Indexing"), rt::WindowId{});
    ASSERT_TRUE(rt::post(kStartSlice, 0, t));
    ASSERT_TRUE(qttest::waitFor([&] { return steps > 0; }));
    QProgressBar* bar = nullptr;
    ASSERT_TRUE(qttest::waitFor([&] {
        const rt::WindowId w = rt::topWindow(t);
        bar = qobject_cast<QProgressBar*>(rt::qt::controlWidget(w, kBar));
        return bar != nullptr;
    }));
    std::set<int> shown;
    // Collects what the widget shows, not what the model holds. Three different values need at
    // least two changes on screen, so a bar that jumps once and freezes does not pass.
    EXPECT_TRUE(qttest::waitFor([&] {
        shown.insert(bar->value());
        return shown.size() >= 3;
    })) << "the bar moves while the procedure holds the lock";
    // The loop ends only on this flag, and until then the procedure cannot get back to accept() to
    // be closed. The check above is an EXPECT, so a failure there still leads here.
    stop = true;
}

// ---- Dialog units.

TEST_F(QtWindows, DialogUnitsFollowTheWindowFontSoLayoutsKeepTheirProportions) {
    constexpr int kButton = 1;
    const rt::Rect at{10, 20, 40, 14};
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(
            window("Units", {0, 0, 160, 80}).font("MS Sans Serif", 8).add(button(kButton, "OK", at)));
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Units");
    ASSERT_NE(w, rt::WindowId{});
    auto* button = widget<QPushButton>(w, kButton);
    ASSERT_NE(button, nullptr);

    // Works out the expected pixels from the font the window has now, with the same DialogUnits
    // conversion for the button and the client area, and returns the button's rectangle so that
    // two sizes can be compared.
    const auto expectLaidOutIn = [&](int points) {
        const rt::qt::detail::DialogUnits units(button->window()->font());
        EXPECT_EQ(button->window()->font().pointSize(), points);
        EXPECT_EQ(button->geometry(), units.rect(at));
        EXPECT_EQ(rt::qt::clientWidget(w)->size(), QSize(units.x(160), units.y(80)));
        return button->geometry();
    };
    const QRect small = expectLaidOutIn(8);
    rt::setProp(w, 0, rt::prop::FontSize, 16);
    ASSERT_TRUE(qttest::waitFor([&] { return button->window()->font().pointSize() == 16; }));
    const QRect large = expectLaidOutIn(16);
    // Twice the point size should about double each measure. Font metrics and widget sizes come in
    // whole pixels, so the ratio is only held between 1.6 and 2.4: a width growing from 60 to 117
    // gives 1.95. The casts keep the division from dropping the fraction.
    for (const auto& [name, ratio] : {std::pair{"width", double(large.width()) / small.width()},
                                      std::pair{"height", double(large.height()) / small.height()},
                                      std::pair{"x", double(large.x()) / small.x()}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(ratio, 1.6);
        EXPECT_LT(ratio, 2.4);
    }
}

// ---- The application frame and a child window in it.

enum { kFirstNav = 2000, kLastNav = 2003, kChildEntry = 1, kWindowMenu = -200 };

TEST_F(QtWindows, ChildWindowLiesInTheFrameAndSwitchesTheFramesToolbar) {
    uitest::Log frameLog, childLog;
    int childThread = 0;
    qttest::JoinOnExit join;
    const int frame = rt::start([&] {
        auto desc =
            window("Quillery", {0, 0, 400, 220})
                .application()
                .status({-1, 60})
                .add(menubar().add(menu(kWindowMenu, "&Window").stdAction(rt::stdaction::WindowList)));
        rt::ControlDesc bar = toolbar({0, 0, 400, 16});
        // Four buttons, 2000 to 2003, at x 4, 20, 36 and 52: each is 14 wide, which leaves 2 units
        // between them. All start disabled and wait for a child to enable them.
        for (int b = kFirstNav; b <= kLastNav; ++b)
            bar.add(button(b, "", {4 + 16 * (b - kFirstNav), 1, 14, 14})
                        .icon(b == kFirstNav ? "~First" : "~Next")
                        .tip("Go")
                        .msg("Moves through the messages")
                        .disable());
        desc.add(bar);
        rt::Window win(desc);
        win.open();
        rt::setProp(0, rt::prop::StatusText, "Ready", 1);
        while (win.accept()) {
            frameLog.event();
            // The toolbar is the frame's but works for the child, so each press is passed on.
            // childThread is read at that time, after the test has set it.
            if (rt::EVENT() == rt::event::Accepted) rt::post(rt::event::Accepted, rt::FIELD(), childThread);
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    qttest::waitForWindow(frame, "Quillery");
    childThread = rt::start([&] {
        rt::Str<20> text;
        rt::Window win(window("Browse", {4, 4, 200, 100})
                           .child()
                           .system()
                           .add(entry(kChildEntry, {5, 5, 80, 10}).use(text)));
        win.open();
        // The child has no controls with these ids, so the calls reach the frame's toolbar. The
        // order counts: the range is enabled first, then 2000 is taken out again.
        rt::ENABLE(kFirstNav, kLastNav);
        rt::DISABLE(kFirstNav);
        while (win.accept()) {
            childLog.event();
            if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
        }
    });
    const rt::WindowId frameWin = rt::topWindow(frame);
    const rt::WindowId child = qttest::waitForWindow(childThread, "Browse");
    ASSERT_NE(child, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(childThread));

    auto* mdi = qobject_cast<QMdiArea*>(rt::qt::clientWidget(frameWin)->findChild<QMdiArea*>());
    ASSERT_NE(mdi, nullptr);
    ASSERT_EQ(mdi->subWindowList().size(), 1);
    EXPECT_EQ(mdi->subWindowList()[0], rt::qt::windowWidget(child)) << "the child lies in the frame";
    EXPECT_EQ(mdi->subWindowList()[0]->windowTitle(), "Browse");

    auto* first = widget<QToolButton>(frameWin, kFirstNav);
    auto* next = widget<QToolButton>(frameWin, kFirstNav + 1);
    ASSERT_TRUE(first && next);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(next->icon().isNull());
    EXPECT_EQ(next->toolTip(), "Go");

    const auto zones = rt::qt::windowWidget(frameWin)->findChild<QStatusBar*>()->findChildren<QLabel*>();
    ASSERT_EQ(zones.size(), 2);
    EXPECT_EQ(zones[0]->text(), "Ready");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(next, &enter);
    EXPECT_EQ(zones[0]->text(), "Moves through the messages") << "the hovered button's message";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(next, &leave);
    EXPECT_EQ(zones[0]->text(), "Ready");

    // The standard window list names the open child windows, the active one ticked.
    QMenu* windows = nullptr;
    for (QMenu* m : rt::qt::windowWidget(frameWin)->findChildren<QMenu*>())
        if (m->title() == "&Window") windows = m;
    ASSERT_NE(windows, nullptr);
    // Stands in for the user opening the menu, so that its entries are brought up to date without
    // a popup.
    emit windows->aboutToShow();
    ASSERT_EQ(windows->actions().size(), 1);
    EXPECT_EQ(windows->actions()[0]->text(), "&1 Browse");
    EXPECT_TRUE(windows->actions()[0]->isChecked());

    QTest::mouseClick(first, Qt::LeftButton);  // disabled: nothing
    QTest::mouseClick(next, Qt::LeftButton);
    // The frame logs the event before passing it on, so once the child has it both logs are
    // complete. A single line in each also shows that the click on the disabled button did
    // nothing.
    ASSERT_TRUE(qttest::waitFor([&] { return !uitest::only(childLog.read(), {"Accepted"}).empty(); }));
    EXPECT_EQ(uitest::only(frameLog.read(), {"Accepted"}), std::vector<std::string>{"Accepted 2001"});
    EXPECT_EQ(uitest::only(childLog.read(), {"Accepted"}), std::vector<std::string>{"Accepted 2001"});

    // The child's close box closes only the child.
    mdi->subWindowList()[0]->close();
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::isOpen(child); }));
    EXPECT_EQ(uitest::only(childLog.read(), {"CloseWindow"}), std::vector<std::string>{"CloseWindow"});
    EXPECT_TRUE(qttest::waitFor([&] { return mdi->subWindowList().isEmpty(); }));
    EXPECT_TRUE(rt::isOpen(frameWin));
}

// The titles of the menus the frame's own menu bar shows.
std::vector<std::string> frameMenus(rt::WindowId frame) {
    std::vector<std::string> out;
    const auto bars =
        rt::qt::windowWidget(frame)->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    // Gives a text no menu here is called, such as bars: 2, so that a wrong number of menu bars
    // fails the comparison and shows the count.
    if (bars.size() != 1) return {"bars: " + std::to_string(bars.size())};
    for (QAction* a : bars[0]->actions()) out.push_back(a->text().toStdString());
    return out;
}

TEST_F(QtWindows, ChildWindowsMenusJoinTheFramesMenuBarWhileTheChildIsActive) {
    enum { kFileMenu = -300, kMessageMenu = -301, kReply = -302, kThreadMenu = -303 };
    uitest::Log childLog;
    qttest::JoinOnExit join;
    const int frame = rt::start([&] {
        rt::Window win(
            window("Quillery", {0, 0, 400, 220}).application().add(menubar().add(menu(kFileMenu, "&File"))));
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
    });
    const rt::WindowId frameWin = qttest::waitForWindow(frame, "Quillery");
    ASSERT_NE(frameWin, rt::WindowId{});
    const auto childWith = [&](const char* title, rt::ControlDesc bar) {
        // The thread outlives this call, so title and bar are captured by value; title is a bare
        // pointer and needs a string literal behind it. childLog is shared by the children and
        // taken by reference.
        return rt::start([&childLog, title, bar] {
            rt::Window win(window(title, {4, 4, 200, 100}).child().system().add(bar));
            win.open();
            while (win.accept()) {
                if (rt::EVENT() == rt::event::Accepted)
                    childLog.add(std::string(title) + " " + std::to_string(rt::FIELD()));
                if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
            }
        });
    };
    const int mail =
        childWith("Mail", menubar().add(menu(kMessageMenu, "&Message").add(item(kReply, "&Reply"))));
    const rt::WindowId mailWin = qttest::waitForWindow(mail, "Mail");
    ASSERT_TRUE(qttest::settle(mail));
    EXPECT_EQ(frameMenus(frameWin), (std::vector<std::string>{"&File", "&Message"}));
    for (QMenuBar* own : rt::qt::windowWidget(mailWin)->findChildren<QMenuBar*>())
        EXPECT_FALSE(own->isVisible());

    // The item in the frame's bar is the child's.
    QAction* reply = nullptr;
    // The item is looked for under the child's widget, where the menu is still found while the
    // frame's bar shows it.
    for (QMenu* m : rt::qt::windowWidget(mailWin)->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->text() == "&Reply") reply = a;
    ASSERT_NE(reply, nullptr);
    reply->trigger();
    ASSERT_TRUE(qttest::waitFor([&] { return childLog.size() == 1; }));
    EXPECT_EQ(childLog.read()[0], "Mail " + std::to_string(kReply));

    // Another child's activation brings its menus instead; its close brings back the first's.
    const int news = childWith("News", menubar().add(menu(kThreadMenu, "&Thread")));
    const rt::WindowId newsWin = qttest::waitForWindow(news, "News");
    ASSERT_TRUE(qttest::settle(news));
    EXPECT_EQ(frameMenus(frameWin), (std::vector<std::string>{"&File", "&Thread"}));
    ASSERT_TRUE(rt::input::activate(mailWin));
    ASSERT_TRUE(qttest::waitFor([&] {
        return frameMenus(frameWin) == std::vector<std::string>{"&File", "&Message"};
    }));
    // News is made active again so that its closing is what has to bring Mail's menu back.
    ASSERT_TRUE(rt::input::activate(newsWin));
    ASSERT_TRUE(qttest::waitFor([&] {
        return frameMenus(frameWin) == std::vector<std::string>{"&File", "&Thread"};
    }));
    rt::requestClose(news);
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::isOpen(newsWin); }));
    ASSERT_TRUE(qttest::waitFor([&] {
        return frameMenus(frameWin) == std::vector<std::string>{"&File", "&Message"};
    }));
    rt::requestClose(mail);
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::isOpen(mailWin); }));
    ASSERT_TRUE(qttest::waitFor([&] { return frameMenus(frameWin) == std::vector<std::string>{"&File"}; }));
}

// ---- The splitter.

TEST_F(QtWindows, SplitterDraggedWithTheMouseDropsWhereItIsLetGo) {
    constexpr int kList = 1, kSplitter = 2, kText = 3;
    uitest::Log log;
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Browse", {0, 0, 300, 200})
                           .add(list(kList, {4, 4, 292, 100}, "100L~Subject~@s50@").dropId("NS"))
                           .add(splitter(kSplitter, {4, 104, 292, 4}).dragId("NS").cursor("~SPLTNS.CUR"))
                           .add(textBox(kText, {4, 110, 292, 86}).dropId("NS")));
        win.open();
        while (win.accept()) {
            // The splitter's dragId matches the dropId of the list and of the text box, so either
            // can take the drop. FIELD() tells which one did, and MOUSEY() gives the height in
            // dialog units.
            if (rt::EVENT() == rt::event::Drop) {
                log.add("Drop " + std::to_string(rt::FIELD()) + " at " + std::to_string(rt::MOUSEY()));
                // The list's top is at 4, so this height puts its lower edge where the bar was
                // dropped: a drop at 142 gives 138.
                rt::setProp(kList, rt::prop::Height, rt::MOUSEY() - 4);
            }
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Browse");
    ASSERT_NE(w, rt::WindowId{});
    QWidget* bar = rt::qt::controlWidget(w, kSplitter);
    QWidget* listWidget = rt::qt::controlWidget(w, kList);
    ASSERT_TRUE(bar && listWidget);
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
    const rt::qt::detail::DialogUnits units(bar->window()->font());
    const QPoint from = bar->rect().center();
    // The bar's centre is near 106 units, so 36 more is about 142, inside the text box, which
    // spans 110 to 196.
    const QPoint to = from + QPoint(0, units.y(36));  // into the text box
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, to);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 1; }));
    // Worked out from the pixel of the release, because rounding between pixels and units may move
    // it off a round 142.
    const int y = units.unitsY(bar->mapTo(rt::qt::clientWidget(w), to).y());
    EXPECT_EQ(log.read()[0], "Drop 3 at " + std::to_string(y));
    ASSERT_TRUE(qttest::waitFor([&] { return listWidget->height() == units.y(y - 4); }))
        << "the procedure's new pane size reaches the list";
}

}  // namespace

namespace {

TEST_F(QtWindows, MovingAndMinimisingAWindowReachTheModel) {
    qttest::JoinOnExit join;
    const int t = rt::start([] {
        rt::Window win(rt::build::window("Placed", {40, 30, 120, 60}).system().resizable().maxBox());
        win.open();
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Placed");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(t));
    QWidget* top = rt::qt::windowWidget(w)->window();
    const long x = rt::getProp(w, 0, rt::prop::Xpos).num();
    top->move(top->pos() + QPoint(60, 45));
    // Only the direction is checked, as the number of units that 60 pixels make depends on the
    // font.
    ASSERT_TRUE(qttest::waitFor([&] { return rt::getProp(w, 0, rt::prop::Xpos).num() > x; }))
        << "the model follows the window";
    EXPECT_GT(rt::getProp(w, 0, rt::prop::Ypos).num(), 30);

    top->showMinimized();
    ASSERT_TRUE(qttest::waitFor([&] { return rt::getProp(w, 0, rt::prop::Iconize).on(); }));
    top->showNormal();
    ASSERT_TRUE(qttest::waitFor([&] { return !rt::getProp(w, 0, rt::prop::Iconize).on(); }));
}

}  // namespace
