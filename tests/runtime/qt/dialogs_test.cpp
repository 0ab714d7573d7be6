// Questions a procedure asks through the Qt backend, answered in their dialogs, and the help
// window.

#include <QAbstractButton>
#include <QClipboard>
#include <QColorDialog>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <atomic>

#include "tests/runtime/qt/qt_support.h"

namespace {

// The questions are asked on a procedure thread, where they block until answered, while the test's
// own thread finds the dialog and plays the user.
class QtDialogs : public qttest::QtTest {};

// Runs `ask` on a procedure thread with a window open, and returns what it returned once
// `answer` has done what the user does.
template <class Ask, class Answer>
int askAndAnswer(Ask ask, Answer answer) {
    // -1 stands for no answer yet, so `ask` must return something else; even a dismissed menu
    // gives 0. It is atomic because one thread writes it while the other polls it.
    std::atomic<int> result{-1};
    // Declared after the result, so it is destroyed first, while the variables that the thread
    // refers to still exist.
    qttest::JoinOnExit join;
    rt::start([&] {
        rt::Window win(rt::build::window("Asking", {0, 0, 100, 40}));
        win.open();
        result = ask();
    });
    answer();
    // If no answer ever comes, -1 is returned, which matches none of the answers the tests expect.
    qttest::waitFor([&] { return result != -1; });
    return result;
}

TEST_F(QtDialogs, MessageBoxAnswersWithTheButtonPressedOrItsEscapeButton) {
    struct Case {
        const char* name;
        int buttons;
        int defaultButton;
        std::function<void(QMessageBox*)> user;
        int answer;
    };
    // In the cases for a pressed button and for Escape the default is a different button from the
    // expected one, so a box that simply answered with its default would fail them.
    const Case cases[] = {
        {"PressedButton", rt::button::Yes | rt::button::No, rt::button::No,
         [](QMessageBox* b) { QTest::mouseClick(b->button(QMessageBox::Yes), Qt::LeftButton); },
         rt::button::Yes},
        {"EnterPressesTheDefault", rt::button::Yes | rt::button::No, rt::button::No,
         [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, rt::button::No},
        {"EscapeIsCancel", rt::button::Ok | rt::button::Cancel, rt::button::Ok,
         [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, rt::button::Cancel},
        {"RetryOfThree", rt::button::Abort | rt::button::Retry | rt::button::Ignore, rt::button::Abort,
         [](QMessageBox* b) { QTest::mouseClick(b->button(QMessageBox::Retry), Qt::LeftButton); },
         rt::button::Retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        const int answer = askAndAnswer(
            [&] {
                // The bar divides the text into lines, and the single byte e9 has to appear in the
                // dialog as the Unicode character é.
                return rt::MESSAGE("Caf\xe9 is closed.|Try again?", "Import", rt::icon::Exclamation,
                                   c.buttons, c.defaultButton);
            },
            [&] {
                QMessageBox* box = qttest::waitForMessageBox();
                ASSERT_NE(box, nullptr);
                // Copied while the box is open, because the action of the user below ends it.
                shown = box->text();
                EXPECT_EQ(box->icon(), QMessageBox::Warning);
                c.user(box);
            });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(shown, QString::fromUtf8("Caf\u00e9 is closed.\nTry again?")) << "lines, in Unicode";
        qttest::closeAll();
    }
}

TEST_F(QtDialogs, PopupMenuAnswersWithTheItemChosenCountingNoSeparators) {
    const int answer =
        askAndAnswer([] { return rt::POPUP("Allow import|~Disallow import|-|+Change database name"); },
                     [] {
                         ASSERT_TRUE(qttest::waitFor([] { return QApplication::activePopupWidget(); }));
                         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                         ASSERT_NE(menu, nullptr);
                         // The marks in the menu text become states: ~ disables an item, + checks
                         // it, and a lone - is a separator. The separator is an action of the menu
                         // but has no number, so triggering the fourth action answers 3.
                         const auto actions = menu->actions();
                         ASSERT_EQ(actions.size(), 4);
                         EXPECT_FALSE(actions[1]->isEnabled());
                         EXPECT_TRUE(actions[2]->isSeparator());
                         EXPECT_TRUE(actions[3]->isChecked());
                         actions[3]->trigger();
                         // Triggering an action from code does not close the menu, so it is hidden
                         // to end the question.
                         menu->hide();
                     });
    EXPECT_EQ(answer, 3);
    qttest::closeAll();
    const int dismissed =
        askAndAnswer([] { return rt::POPUP("One|Two"); },
                     [] {
                         ASSERT_TRUE(qttest::waitFor([] { return QApplication::activePopupWidget(); }));
                         // Closing the menu without a choice answers 0, which no item has, as they
                         // are numbered from 1.
                         QApplication::activePopupWidget()->close();
                     });
    EXPECT_EQ(dismissed, 0);
}

TEST_F(QtDialogs, ColourDialogClipboardAndCursorWorkInTheModelsTerms) {
    // Goes both ways: the dialog opens at this colour, and the one chosen is written back to it.
    long colour = rt::color::Yellow;
    bool chosen = false;
    askAndAnswer(
        [&] {
            chosen = rt::COLORDIALOG("Choose Keep status color", colour);
            // The real result is in `chosen`; this value only tells askAndAnswer that the question
            // is over.
            return 1;
        },
        [] {
            QColorDialog* dialog = nullptr;
            qttest::waitFor([&] {
                // Top-level widgets can include hidden ones, so only a visible colour dialog ends
                // the wait.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible()) dialog = d;
                return dialog != nullptr;
            });
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Choose Keep status color");
            EXPECT_EQ(dialog->currentColor(), QColor(Qt::yellow)) << "opens at the old colour";
            dialog->setCurrentColor(QColor(0, 128, 0));
            dialog->accept();
        });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(colour, rt::color::Green);
    qttest::closeAll();

    std::string pasted;
    askAndAnswer(
        [&] {
            // The text is converted in both directions: the byte e9 becomes U+00E9 on the system
            // clipboard and is the single byte again when read back.
            rt::SETCLIPBOARD("Subject: Caf\xe9");
            pasted = rt::CLIPBOARD();
            return 1;
        },
        [] {});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Subject: Caf\u00e9"));
    EXPECT_EQ(pasted, "Subject: Caf\xe9");

    // The wait cursor covers the whole program while it is set.
    rt::SETCURSOR(rt::cursor::Wait);
    EXPECT_TRUE(qttest::waitFor([] {
        // There is no override cursor at all until one is set, so the pointer is tested before its
        // shape.
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }));
    rt::SETCURSOR();
    EXPECT_TRUE(qttest::waitFor([] { return !QApplication::overrideCursor(); }));
}

class QtHelp : public qttest::QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkdir("help");
        write("help/Contents.html", "<h1>Contents</h1>");
        write("help/Standard_Search_and_Find.html", "<h1>Standard Search and Find</h1>");
        // Set only once both pages are written, so a lookup in this folder finds them.
        rt::qt::setResourceDir(dir_.path().toStdString());
    }
    void TearDown() override {
        // The setting outlives the fixture, so it is reset before the temporary folder goes away.
        rt::qt::setResourceDir({});
        QtTest::TearDown();
    }
    void write(const QString& name, const QByteArray& text) {
        QFile f(dir_.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // An absolute path, to match the local file name that the help window reports for its source.
    QString page(const char* file) const { return QDir(dir_.path()).absoluteFilePath(file); }

    QTemporaryDir dir_;
};

TEST_F(QtHelp, TopicShowsItsPageAndAMissingOneTheContents) {
    struct Case {
        const char* name;
        const char* topic;
        const char* page;
    };
    const Case cases[] = {
        {"Topic", "~Standard_Search_and_Find", "help/Standard_Search_and_Find.html"},
        {"AnyCase", "~standard_search_and_find", "help/Standard_Search_and_Find.html"},
        {"MissingTopic", "~No_Such_Topic", "help/Contents.html"},
        {"OutsideTheFolder", "~../help/Contents", "help/Contents.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is checked twice: as the lookup finds it, and then as the window shows it.
        EXPECT_EQ(QString::fromStdString(rt::qt::helpPage(c.topic)), page(c.page));
        rt::HELP(c.topic);
        ASSERT_TRUE(qttest::waitFor([&] {
            auto* help = qobject_cast<QTextBrowser*>(rt::qt::helpWindow());
            // The window can still be visible from the case before, so the wait has to look at the
            // page and not only at visibility.
            return help && help->isVisible() && help->source().toLocalFile() == page(c.page);
        }));
    }
    // The last case fell back to the contents, so that is the page still showing.
    EXPECT_EQ(qobject_cast<QTextBrowser*>(rt::qt::helpWindow())->toPlainText(), "Contents");
}

TEST_F(QtHelp, F1ShowsTheTopicOfTheWindow) {
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(rt::build::window("Find", {0, 0, 120, 40})
                           .help("~Standard_Search_and_Find")
                           .add(rt::build::entry(1, {5, 5, 80, 10})));
        win.open();
        // The loop keeps the window open and handling events while the test presses keys in it,
        // until a close is asked for.
        while (win.accept())
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Find");
    ASSERT_NE(w, rt::WindowId{});
    // The key goes to the entry, which was given no topic of its own, so the topic has to come
    // from the window around it.
    QTest::keyClick(rt::qt::controlWidget(w, 1), Qt::Key_F1);
    ASSERT_TRUE(qttest::waitFor([&] {
        auto* help = qobject_cast<QTextBrowser*>(rt::qt::helpWindow());
        return help && help->isVisible();
    }));
    EXPECT_EQ(qobject_cast<QTextBrowser*>(rt::qt::helpWindow())->source().toLocalFile(),
              page("help/Standard_Search_and_Find.html"));
}

}  // namespace
