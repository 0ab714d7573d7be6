// Lists in the Qt backend: many rows from a queue with colours per cell, chosen by the user and
// by the procedure.

#include <QHeaderView>
#include <QImage>
#include <QTreeView>

#include "runtime/core/queue.h"
#include "runtime/qt/list_model.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace rt::build;
using qttest::widget;

class QtLists : public qttest::QtTest {};

struct Row {
    rt::Str<20> SUBJECT;
    std::int32_t NFG, NBG, SFG, SBG;
    std::int32_t NUMBER;
};

constexpr int kRows = 5000;
constexpr long kKeep = rt::color::Green;
constexpr long kPurge = rt::color::Yellow;
constexpr long kSelectedFill = 0x804000;  // dark blue

// Every third row is kept (green text), every fifth is to be purged (yellow ground), and the
// rows to purge keep their own colour when selected.
long fgOf(int n) { return n % 3 == 0 ? kKeep : rt::color::None; }
long bgOf(int n) { return n % 5 == 0 ? kPurge : rt::color::None; }

enum { kList = 1, kJump = 2 };

TEST_F(QtLists, ListOfManyRowsShowsEachCellsColoursAndTheChosenRowBothWays) {
    uitest::Log log;
    qttest::JoinOnExit join;
    const int t = rt::start([&] {
        rt::Queue<Row> rows;
        for (int n = 1; n <= kRows; ++n) {
            rows.buf.SUBJECT = "Message " + std::to_string(n);
            rows.buf.NFG = static_cast<std::int32_t>(fgOf(n));
            rows.buf.NBG = static_cast<std::int32_t>(bgOf(n));
            rows.buf.SFG = static_cast<std::int32_t>(rt::color::White);
            rows.buf.SBG = static_cast<std::int32_t>(n % 5 == 0 ? kPurge : kSelectedFill);
            rows.buf.NUMBER = n;
            rows.add();
        }
        rt::Window win(
            window("Messages", {0, 0, 260, 160})
                .add(list(kList, {4, 4, 252, 130}, "120L(2)|M*~Subject~@s20@40R(2)~No.~@n6@").vscroll())
                .add(button(kJump, "Jump", {4, 140, 40, 14})));
        win.from(kList, rows,
                 rt::fields(&Row::SUBJECT, &Row::NFG, &Row::NBG, &Row::SFG, &Row::SBG, &Row::NUMBER));
        win.open();
        while (win.accept()) {
            if (rt::EVENT() == rt::event::NewSelection) log.add("row " + std::to_string(rt::CHOICE(kList)));
            if (rt::EVENT() == rt::event::Accepted && rt::FIELD() == kJump) rt::SELECT(kList, 4000);
            if (rt::EVENT() == rt::event::CloseWindow) win.close();
        }
    });
    const rt::WindowId w = qttest::waitForWindow(t, "Messages");
    ASSERT_NE(w, rt::WindowId{});
    auto* view = widget<QTreeView>(w, kList);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->rowCount(), kRows);
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Subject");
    EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::Interactive) << "M: resizable";
    EXPECT_EQ(view->header()->sectionResizeMode(1), QHeaderView::Fixed);

    for (int n : {1, 3, 5, 15, 4999, 5000}) {
        SCOPED_TRACE(n);
        const QModelIndex cell = m->index(n - 1, 0);
        EXPECT_EQ(m->data(cell).toString(), QString("Message %1").arg(n));
        EXPECT_EQ(
            m->data(m->index(n - 1, 1)).toString(),
            n < 1000 ? QString::number(n) : QString("%1,%2").arg(n / 1000).arg(n % 1000, 3, 10, QChar('0')));
        const QVariant fg = m->data(cell, Qt::ForegroundRole);
        const QVariant bg = m->data(cell, Qt::BackgroundRole);
        EXPECT_EQ(fg.isValid() ? fg.value<QColor>() : QColor(),
                  fgOf(n) < 0 ? QColor() : QColor(Qt::darkGreen));
        EXPECT_EQ(bg.isValid() ? bg.value<QColor>() : QColor(), bgOf(n) < 0 ? QColor() : QColor(Qt::yellow));
    }
    EXPECT_GT(rt::getProp(w, kList, rt::prop::Items).num(), 3) << "the rows the list shows at once";

    // The user chooses the fifth row: its own selected colours are painted.
    const QModelIndex fifth = m->index(4, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(fifth).center());
    ASSERT_TRUE(qttest::waitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(log.read()[0], "row 5");
    EXPECT_EQ(rt::getProp(w, kList, rt::prop::Selected).num(), 5);
    ASSERT_TRUE(qttest::settle(t));
    const QImage shot = view->viewport()->grab().toImage();
    const auto pixelLeftOf = [&](const QModelIndex& index) {
        const QRect r = view->visualRect(index);
        return shot.pixelColor(r.right() - 3, r.center().y());  // beyond the text
    };
    // The style may shade a selection; what counts is that it is the cell's yellow, not the blue
    // highlight of the list.
    const QColor chosen = pixelLeftOf(fifth);
    EXPECT_GT(chosen.red(), 200);
    EXPECT_GT(chosen.green(), 200);
    EXPECT_LT(chosen.blue(), 80) << "a row to purge stays yellow when chosen: " << qPrintable(chosen.name());
    const QColor plain = pixelLeftOf(m->index(4, 1));
    EXPECT_GT(plain.blue(), plain.red() + 80) << "a cell without colours has the list's highlight";
    EXPECT_EQ(pixelLeftOf(m->index(9, 0)), QColor(Qt::yellow));
    EXPECT_EQ(pixelLeftOf(m->index(1, 0)), view->palette().color(QPalette::Base));

    // The procedure chooses a row far down: the list scrolls to it.
    QTest::mouseClick(widget<QWidget>(w, kJump), Qt::LeftButton);
    ASSERT_TRUE(qttest::waitFor([&] { return view->currentIndex().row() == 3999; }));
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(m->index(3999, 0))));
    EXPECT_EQ(log.size(), 1u) << "what the procedure chooses is no event";
}

}  // namespace
