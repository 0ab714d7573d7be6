// Pictures of a sample frame for people to look at: the application frame with its menu bar,
// toolbar and status bar, and a child window holding a coloured list, a sheet and a text box,
// drawn on the offscreen platform into the build tree (screenshots/).

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "runtime/core/queue.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace rt::build;

// Draws two sample pictures, checks a few widget values and publishes each picture as a PNG. Every
// window belongs to a procedure begun with rt::start, which sets up its variables, builds the
// window from nested descriptions, opens it and loops on accept() until it closes. Meanwhile the
// test body waits for the window by title, lets the thread settle and only then grabs the widget,
// since a picture taken sooner could lack controls or values. In the first test two procedures run
// at once, and the frame has to be open before the child starts.
class QtScreenshots : public qttest::QtTest {};

struct MailRow {
    rt::Str<12> DATE;
    // Colours of the date cell; -1 is stored in those the sample leaves unset.
    std::int32_t NFG, NBG, SFG, SBG;
    rt::Str<24> FROM;
    rt::Str<50> SUBJECT;
    // Picks from the names given to iconList(), counting from one: 1 is ~Mail and 2 is ~Folder.
    std::int16_t ICON;
};

// Three runs of ids that must not meet: menus count up from -100, which makes kReply -94, toolbar
// buttons from 2000, and the child's controls from 1, which makes kProgress 10. Inserting a name
// shifts those after it in its run, and 0 has to stay free because it addresses the window itself.
enum {
    kFile = -100,
    kOpen,
    kPrintSetup,
    kExit,
    kWindowMenu,
    kMessageMenu,
    kReply,
    kToolFirst = 2000,
    kToolPrior,
    kToolNext,
    kToolLast,
    kToolFind,
    kToolPrint,
    kList = 1,
    kSheet,
    kTabMessage,
    kTabHeaders,
    kText,
    kFindPrompt,
    kFind,
    kGo,
    kKeep,
    kProgress,
};

TEST_F(QtScreenshots, SampleFrameWithAChildWindowIsDrawnAsPng) {
    qttest::JoinOnExit join;
    int childThread = 0;
    const int frame = rt::start([&] {
        rt::Window win(
            window("Quillery", {0, 0, 440, 290})
                .application()
                .icon("~Quillery")
                .status({-1, 70, 50})
                .add(menubar()
                         .add(menu(kFile, "&File")
                                  .add(item(kOpen, "&Open Database...").msg("Opens another database"))
                                  .add(item(kPrintSetup, "Print &Setup...")
                                           .stdAction(rt::stdaction::PrintSetup))
                                  .add(separator())
                                  .add(item(kExit, "E&xit")))
                         .add(menu(kWindowMenu, "&Window").stdAction(rt::stdaction::WindowList)))
                .add(
                    toolbar({0, 0, 440, 16})
                        .add(button(kToolFirst, "", {2, 1, 14, 14}).icon("~First").tip("First message"))
                        .add(button(kToolPrior, "", {16, 1, 14, 14}).icon("~Prior").tip("Previous message"))
                        .add(button(kToolNext, "", {30, 1, 14, 14}).icon("~Next").tip("Next message"))
                        .add(button(kToolLast, "", {44, 1, 14, 14}).icon("~Last").tip("Last message"))
                        .add(button(kToolFind, "", {64, 1, 14, 14}).icon("~Find").tip("Find"))
                        .add(button(kToolPrint, "", {78, 1, 14, 14}).icon("~Print").tip("Print").disable())));
        win.open();
        // The last argument is the status zone, counted from one, so the three texts fill the
        // zones laid out by status({-1, 70, 50}) in order.
        rt::setProp(0, rt::prop::StatusText, "3 messages", 1);
        rt::setProp(0, rt::prop::StatusText, "Mail", 2);
        rt::setProp(0, rt::prop::StatusText, "Ready", 3);
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow ||
                (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kExit))
                win.close();
    });
    // The child is drawn inside the frame, so its thread must not start before the frame is there
    // to take it.
    ASSERT_NE(qttest::waitForWindow(frame, "Quillery"), rt::WindowId{});
    // The queue and the variables bound with use() and from() are declared ahead of the window, so
    // they outlive it: C++ destroys locals in reverse order.
    childThread = rt::start([&] {
        rt::Queue<MailRow> rows;
        // The dates are plain text. In the fourth subject \xe9 is a single byte, e acute in
        // Latin-1 and not UTF-8, so the rows also carry a character outside ASCII; the space after
        // it ends the escape.
        const struct {
            const char* date;
            const char* from;
            const char* subject;
            long colour;
            std::int16_t icon;
        } mail[] = {
            {"01/01/2000", "Ann Archer", "Happy new year", rt::color::None, 1},
            {"02/01/2000", "Bob Baker", "Re: Happy new year", rt::color::Green, 2},
            {"03/01/2000", "Cid Carter", "Minutes of the meeting", rt::color::Red, 1},
            {"04/01/2000", "Dee Dunn", "Caf\xe9 opening hours", rt::color::None, 1},
            {"05/01/2000", "Eve Evans", "Re: Minutes of the meeting", rt::color::Blue, 2},
        };
        // buf is one record used again for each row, so every field is set each time; a field left
        // out would carry over the value of the row before.
        for (const auto& m : mail) {
            rows.buf.DATE = m.date;
            rows.buf.FROM = m.from;
            rows.buf.SUBJECT = m.subject;
            rows.buf.NFG = static_cast<std::int32_t>(m.colour);
            rows.buf.NBG = static_cast<std::int32_t>(m.colour == rt::color::Red ? 0xD0E0FF : -1);
            rows.buf.SFG = -1;
            rows.buf.SBG = -1;
            rows.buf.ICON = m.icon;
            rows.add();
        }
        rt::Str<30> findText = "meeting";
        rt::Str<2000> body = "Dear all,\r\n\r\nthe minutes of Tuesday's meeting are attached.\r\n\r\nCid";
        long keep = 1;
        long done = 60;
        rt::Window win(window("Mail - Inbox", {6, 6, 330, 200})
                           .child()
                           .system()
                           .resizable()
                           .add(menubar().add(menu(kMessageMenu, "&Message").add(item(kReply, "&Reply"))))
                           .add(prompt(kFindPrompt, "F&ind:", {4, 4, 24, 10}))
                           .add(entry(kFind, {30, 4, 120, 10}).use(findText))
                           .add(button(kGo, "&Go", {154, 3, 36, 13}).defaultButton())
                           .add(check(kKeep, "&Keep", {196, 4, 40, 10}).use(keep))
                           .add(progress(kProgress, {240, 5, 86, 8}).use(done))
                           .add(list(kList, {4, 18, 322, 80},
                                     "50L(2)|M*I~Date~@s10@70L(2)|M~From~@s24@200L(2)|M~Subject~@s50@")
                                    .iconList({"~Mail", "~Folder"})
                                    .vscroll())
                           .add(sheet(kSheet, {4, 102, 322, 94})
                                    .add(tab(kTabMessage, "Message")
                                             .add(textBox(kText, {8, 118, 314, 74}).use(body).vscroll()))
                                    .add(tab(kTabHeaders, "Headers"))));
        // The order is that of the list's format: the Date column, marked with * and I, takes
        // DATE, the four colours and ICON, and the next two columns take one field each. Moving a
        // field would hand its value to the wrong column.
        win.from(kList, rows,
                 rt::fields(&MailRow::DATE, &MailRow::NFG, &MailRow::NBG, &MailRow::SFG, &MailRow::SBG,
                            &MailRow::ICON, &MailRow::FROM, &MailRow::SUBJECT));
        win.open();
        // Row 3, counted from one, is the message whose text fills the box, so list and text agree
        // in the picture.
        rt::SELECT(kList, 3);
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
    });
    const rt::WindowId child = qttest::waitForWindow(childThread, "Mail - Inbox");
    ASSERT_NE(child, rt::WindowId{});
    // Both threads have to settle, because opening the child also changes the frame, whose menu
    // bar takes in the child's menu.
    ASSERT_TRUE(qttest::settle(childThread));
    ASSERT_TRUE(qttest::settle(frame));

    const rt::WindowId frameWin = rt::topWindow(frame);
    QTemporaryDir dir;
    const QPixmap shot = rt::qt::windowWidget(frameWin)->grab();
    ASSERT_TRUE(shot.save(dir.filePath("sample_frame.png"), "PNG"));
    const QImage back(dir.filePath("sample_frame.png"));
    EXPECT_EQ(back.size(), shot.size());
    EXPECT_GT(back.width(), rt::qt::windowWidget(child)->width()) << "the child lies inside the frame";
    std::vector<std::string> menus;
    // The child window is a descendant of the frame's widget and may have a menu bar itself, so
    // the search stops at direct children to count only the bar the frame shows.
    for (QMenuBar* bar :
         rt::qt::windowWidget(frameWin)->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction* a : bar->actions()) menus.push_back(a->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Window", "&Message"}))
        << "the child's menu joins the frame's";
    // This has to happen while dir exists, because QTemporaryDir deletes its directory when it
    // goes out of scope.
    qttest::publish(dir.filePath("sample_frame.png"), "sample_frame.png");
}

// A form with the other kinds of control: an option of radios, a group of check boxes, a spin
// box, a drop list, a combo, a tree list with icons, a panel, an image and a progress bar.
TEST_F(QtScreenshots, SampleFormWithTheOtherKindsOfControlIsDrawnAsPng) {
    enum {
        kOption = 1,
        kDaily,
        kWeekly,
        kMonthly,
        kGroup,
        kMail,
        kNews,
        kDays,
        kType,
        kServer,
        kTree,
        kPanel,
        kLogo,
        kDone,
        kOk,
        kCancel,
    };
    struct Node {
        rt::Str<40> TEXT;
        std::int16_t ICON;
        // Depth in the tree, from 0. A row lies under the nearest earlier row one level up: Inbox
        // at 2 under Mail at 1, which lies under Archive at 0.
        std::int32_t LEVEL;
    };
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        // The option's variable holds the number of the chosen radio as text, so 2 checks the
        // second, kWeekly.
        rt::Str<10> schedule = "2";
        long mail = 1, news = 0;
        long days = 5;
        rt::Str<22> type = "WinCIM";
        rt::Str<40> server = "news.example.org";
        long done = 35;
        rt::Queue<Node> nodes;
        const struct {
            const char* text;
            std::int16_t icon;
            std::int32_t level;
        } tree[] = {{"Archive", 2, 0}, {"Mail", 2, 1}, {"Inbox", 1, 2},
                    {"Sent", 1, 2},    {"News", 2, 1}, {"comp.archives", 1, 2}};
        for (const auto& n : tree) {
            nodes.buf.TEXT = n.text;
            nodes.buf.ICON = n.icon;
            nodes.buf.LEVEL = n.level;
            nodes.add();
        }
        // Controls nested in the option and the group are still placed in window coordinates: the
        // group spans x 108 to 198, and its check boxes start at 114.
        rt::Window win(
            window("Import Schedule", {0, 0, 300, 170})
                .system()
                .icon("~Quillery")
                .add(option(kOption, "Run the import", {6, 4, 96, 50})
                         .boxed()
                         .use(schedule)
                         .add(radio(kDaily, "&Daily", {12, 16, 60, 10}))
                         .add(radio(kWeekly, "&Weekly", {12, 27, 60, 10}))
                         .add(radio(kMonthly, "&Monthly", {12, 38, 60, 10})))
                .add(group(kGroup, "Import", {108, 4, 90, 50})
                         .boxed()
                         .add(check(kMail, "Mai&l", {114, 16, 60, 10}).use(mail))
                         .add(check(kNews, "&News", {114, 27, 60, 10}).use(news)))
                .add(prompt(0, "Every", {6, 60, 24, 10}))
                .add(spin(kDays, {32, 59, 40, 12}, "@n3", 1, 31).use(days))
                .add(prompt(0, "days", {76, 60, 24, 10}))
                .add(list(kType, {108, 59, 90, 12}, "").from("AUTOSIG|CISCOMM|WinCIM").drop(5).use(type))
                .add(prompt(0, "&Server:", {6, 78, 30, 10}))
                .add(combo(kServer, {40, 77, 158, 12}, "")
                         .from("news.example.org|mail.example.org")
                         .drop(5)
                         .use(server))
                .add(list(kTree, {204, 4, 90, 92}, "100LIT~Folders~@s40@")
                         .iconList({"~File.ico", "~Folder.ico"}))
                .add(panel(kPanel, {6, 96, 192, 40}).color(0xF0E8E0))
                .add(image(kLogo, "~Quillery", {10, 100, 32, 32}))
                .add(string(0, "Messages stay readable for good.", {46, 110, 150, 10}))
                .add(progress(kDone, {6, 142, 192, 8}).use(done))
                .add(button(kOk, "&OK", {204, 150, 42, 14}).icon("~Mail").defaultButton())
                .add(button(kCancel, "Cancel", {250, 150, 44, 14})));
        win.from(kTree, nodes, rt::fields(&Node::TEXT, &Node::ICON, &Node::LEVEL));
        win.open();
        // Any accepted control closes the form, so the test reads its widgets without pressing
        // anything.
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::Accepted) win.close();
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Import Schedule");
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(t));
    // These read the Qt widgets and not the model, so they show that the values bound with use()
    // arrived on screen before the picture is taken.
    EXPECT_TRUE(qttest::widget<QRadioButton>(w, kWeekly)->isChecked()) << "the option's value";
    EXPECT_FALSE(qttest::widget<QRadioButton>(w, kDaily)->isChecked());
    EXPECT_TRUE(qttest::widget<QCheckBox>(w, kMail)->isChecked());
    EXPECT_EQ(qttest::widget<QSpinBox>(w, kDays)->value(), 5);
    EXPECT_EQ(qttest::widget<QComboBox>(w, kType)->currentText(), "WinCIM");
    EXPECT_EQ(qttest::widget<QComboBox>(w, kServer)->currentText(), "news.example.org");
    EXPECT_FALSE(qttest::widget<QLabel>(w, kLogo)->pixmap().isNull());
    EXPECT_EQ(qttest::widget<QProgressBar>(w, kDone)->value(), 35);
    QTemporaryDir dir;
    ASSERT_TRUE(rt::qt::windowWidget(w)->grab().save(dir.filePath("sample_form.png"), "PNG"));
    qttest::publish(dir.filePath("sample_form.png"), "sample_form.png");
}

}  // namespace
