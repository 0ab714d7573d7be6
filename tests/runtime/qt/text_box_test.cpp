// The text box: the model counts CR LF as two characters, the widget one line break as one.

#include <QPlainTextEdit>
#include <QTextCursor>

#include "runtime/qt/text_positions.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace rt::build;
using namespace rt::qt::detail;

TEST(TextPositions, OffsetsMapBothWaysAroundLineBreaks) {
    const std::string text = "ab\r\ncd\r\n\r\nef\ng\rh";
    EXPECT_EQ(boxText(text), "ab\ncd\n\nef\ng\nh");
    EXPECT_EQ(modelText("ab\ncd\n"), "ab\r\ncd\r\n");
    struct Case {
        const char* name;
        long model;
        long box;
        long back;  // the model offset the box offset maps back to
    };
    const Case cases[] = {
        {"Start", 0, 0, 0},
        {"BeforeTheFirstBreak", 2, 2, 2},
        {"BetweenCrAndLfGoesAfterTheBreak", 3, 3, 4},
        {"AfterTheFirstBreak", 4, 3, 4},
        {"AfterTwoBreaksInARow", 10, 7, 10},
        {"LoneLfCountsOne", 13, 10, 13},
        {"LoneCrCountsOne", 15, 12, 15},
        {"End", 16, 13, 16},
        {"PastTheEndIsTheEnd", 99, 13, 16},
        {"BeforeTheStartIsTheStart", -5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toBoxOffset(text, c.model), c.box);
        EXPECT_EQ(toModelOffset(text, c.box), c.back);
    }
}

TEST(TextPositions, SelectionsMapBothWaysWithTheEndInclusiveInTheModel) {
    const std::string text = "ab\r\ncd\r\nef";  // a1 b2 CR3 LF4 c5 d6 CR7 LF8 e9 f10
    struct Case {
        const char* name;
        long selStart, selEnd;  // the model's
        long anchor, position;  // the box's
    };
    const Case cases[] = {
        {"SecondLine", 5, 6, 3, 5}, {"AcrossABreak", 2, 5, 1, 4},
        {"LastLine", 9, 10, 6, 8},  {"NothingSelectedIsACursor", 5, 4, 3, 3},
        {"All", 1, 10, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoxSelection b = toBoxSelection(text, c.selStart, c.selEnd);
        EXPECT_EQ(b.anchor, c.anchor);
        EXPECT_EQ(b.position, c.position);
        const ModelSelection m = toModelSelection(text, c.position, c.anchor);  // either direction
        EXPECT_EQ(m.start, c.selStart);
        EXPECT_EQ(m.end, c.selEnd);
    }
}

class QtTextBox : public qttest::QtTest {};

TEST_F(QtTextBox, SelectionAndTypedLinesKeepTheModelsCrLfPositions) {
    constexpr int kText = 1, kSelect = 2;
    rt::Str<100> note = "ab\r\ncd\r\nef";
    uitest::Log log;
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Window win(window("Note", {0, 0, 200, 100})
                           .add(textBox(kText, {4, 4, 192, 70}).use(note))
                           .add(button(kSelect, "Select", {4, 80, 40, 14})));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kSelect) rt::SELECT(kText, 5, 6);
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kText)
                log.add(std::string(note.clipped()));
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Note");
    ASSERT_NE(w, rt::WindowId{});
    auto* box = qttest::widget<QPlainTextEdit>(w, kText);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText(), "ab\ncd\nef");

    // The procedure selects "cd" by the model's positions.
    QTest::mouseClick(qttest::widget<QWidget>(w, kSelect), Qt::LeftButton);
    ASSERT_TRUE(qttest::waitFor([&] { return box->textCursor().selectedText() == "cd"; }));

    // The user selects "ef": the model's positions count both characters of each break.
    QTextCursor c = box->textCursor();
    c.setPosition(6);
    c.setPosition(8, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    ASSERT_TRUE(qttest::waitFor([&] { return rt::getProp(w, kText, rt::prop::SelStart).num() == 9; }));
    EXPECT_EQ(rt::getProp(w, kText, rt::prop::SelEnd).num(), 10);

    // A line typed at the end reaches the variable with CR LF once the box is left.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "gh");
    qttest::widget<QWidget>(w, kSelect)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(log.read()[0], "ab\r\ncd\r\nef\r\ngh");
    EXPECT_EQ(rt::getProp(w, kText, rt::prop::Value).text(), "ab\r\ncd\r\nef\r\ngh");
}

}  // namespace
