// The professional search's windows as Qt shows them, drawn on the offscreen platform into the
// build tree (screenshots/pro_search.png, word_finder.png, finding_keyword.png,
// building_message_list.png).

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <functional>

#include "library/wordindex/pro_search_windows.h"
#include "runtime/core/thread.h"
#include "runtime/qt/gui.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace qy::wordindex;

// Each test hands shootOne() a function that builds a window description. The window is opened on
// a thread of its own with no procedure behind it, filled if asked, and kept alive by a plain
// event loop until the picture is taken.
class ProSearchScreenshot : public qttest::QtTest {
  protected:
    // Opens the window `make` builds on its own thread, lets `fill` set it up, and shoots it.
    void shootOne(std::string_view title, const QString& file, std::function<rt::WindowDesc()> make,
                  std::function<void(rt::Window&)> fill = {}) {
        // Declared before the thread starts, so its destructor runs on every way out, a failed
        // ASSERT included.
        qttest::JoinOnExit join;
        // Both functions are captured by value because the lambda runs on another thread than the
        // one that holds the parameters.
        const int thread = rt::start([make, fill] {
            rt::WindowDesc desc = make();
            // With the timer at 0 no timer event changes the window between filling and shooting.
            desc.set(rt::prop::Timer, 0);
            rt::Window win(desc);
            win.open();
            // Runs after open(), when the controls exist to take their values. An empty function
            // tests false and is skipped.
            if (fill) fill(win);
            while (win.accept()) {
                if (rt::EVENT() == rt::event::CloseWindow || rt::EVENT() == rt::event::CloseDown) win.close();
            }
        });
        const rt::WindowId win = qttest::waitForWindow(thread, title);
        ASSERT_NE(win, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(thread));
        qttest::shootWindow(win, file);
    }
};

// A marked row is drawn in the selection's colours.
template <class Row>
void mark(Row& r) {
    r.NFG = r.SFG = 0xFFFFFF;
    r.NBG = r.SBG = 0x800000;
}
void word(rt::Queue<ShownFoundRow>& q, const char* w, int count, bool marked = false) {
    // The buffer is emptied first so that a marked row's colours do not pass to the next row.
    q.buf = {};
    q.buf.THEWORD = w;
    q.buf.WORDCOUNT = count;
    if (marked) mark(q.buf);
    q.add();
}
void entry(rt::Queue<ShownListRow>& q, const char* w, const char* condition = "") {
    q.buf = {};
    q.buf.THEWORD = w;
    q.buf.CONDITION = condition;
    q.add();
}

TEST_F(ProSearchScreenshot, SearchWindowWithItsLists) {
    // Static, so the lambda without captures can name the queues and they outlive the window's
    // thread.
    static rt::Queue<ShownFoundRow> found;
    static rt::Queue<ShownListRow> orList, andList;
    // Static queues keep their rows when the test is repeated in one process, hence the emptying
    // before they are filled.
    found.free();
    orList.free();
    andList.free();
    word(found, "GARDEN", 412);
    word(found, "GARDENER", 57, true);
    word(found, "GARDENING", 133, true);
    entry(orList, "ROSES");
    entry(orList, "TULIPS");
    entry(andList, "GARDEN");
    entry(andList, "WEEDS", "NOT");
    shootOne(" Professional Search ", "pro_search.png",
             [] { return ProSearchWindow(found, orList, andList); });
}

TEST_F(ProSearchScreenshot, WordFinder) {
    static FinderVars v;
    v.text = "garden* roses";
    shootOne("Find one or more Indexed Words", "word_finder.png", [] { return FinderWindow(v); });
}

TEST_F(ProSearchScreenshot, TheTwoProgressWindows) {
    // The window itself shows no progress, as nothing is being searched; the second function puts
    // the bar at 60.
    shootOne(
        " Finding a Keyword", "finding_keyword.png", [] { return FindingKeywordWindow(); },
        [](rt::Window& w) { w.setProp(kFkProgress, rt::prop::Value, 60L); });
    shootOne(
        " Building Message List", "building_message_list.png", [] { return BuildingListWindow(); },
        [](rt::Window& w) { w.setProp(kBmCount, rt::prop::Text, "1250"); });
}

// The found words' drag cursors, our own drawings, side by side (screenshots/drag_cursors.png).
TEST_F(ProSearchScreenshot, TheDragCursorsAreDrawnApart) {
    std::vector<QImage> images;
    for (const char* name : {kKeyCursor, kMultKeyCursor, kMultDropCursor}) {
        const auto cursor = rt::qt::detail::cursorFor(name);
        ASSERT_TRUE(cursor) << name;
        images.push_back(cursor->pixmap().toImage());
        ASSERT_FALSE(images.back().isNull()) << name;
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    // Three cells of 40 and a margin of 8 on either side make 136 pixels. Image i starts at 8 + 40
    // * i, that is at 8, 48 and 88.
    QPixmap sheet(40 * 3 + 16, 48);
    sheet.fill(Qt::white);
    {
        // The painter lives in a block of its own because it must have finished with the pixmap
        // before the label takes it.
        QPainter p(&sheet);
        for (std::size_t i = 0; i < images.size(); ++i)
            p.drawImage(8 + 40 * static_cast<int>(i), 8, images[i]);
    }
    QLabel label;
    label.setPixmap(sheet);
    label.resize(sheet.size());
    qttest::shoot(&label, "drag_cursors.png");
}

}  // namespace
