// The directory selection dialog on a fixture tree, driven headless, and its marking rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/setup_windows.h"
#include "library/tables/import_request.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"
#include "tests/library/tables/database_list_support.h"
#include "tests/runtime/ui/ui_support.h"

namespace {

using namespace qy::setup;
namespace hl = rt::headless;

// One flag per character: 'x' gives a marked row and every other character an unmarked one, so
// "xx...." is six rows with the first two marked.
std::vector<bool> marks(std::string_view pattern) {
    std::vector<bool> out;
    for (char c : pattern) out.push_back(c == 'x');
    return out;
}
// The inverse of marks(), so that a failed comparison prints the rows as text instead of a list of
// flags.
std::string pattern(const std::vector<bool>& m) {
    std::string out;
    for (bool b : m) out.push_back(b ? 'x' : '.');
    return out;
}

// MarkFiles changes the marks in place and returns the anchor for the next call; rows count from
// 0. The shift cases show that the anchor can move to the end of an existing block: with rows 0 to
// 2 marked and the current row at 3, the anchor goes from 0 to 2 and rows 2 to 3 end up marked.
TEST(MarkFiles, FollowsClickShiftAndCtrl) {
    const struct {
        const char* name;
        const char* before;
        std::size_t anchor, current;
        bool shift, ctrl;
        const char* after;
        // A plain click returns the anchor it was given: the click on row 3 with anchor 0 still
        // gives 0.
        std::size_t newAnchor;
    } cases[] = {
        {"click", "xx....", 0, 3, false, false, "...x..", 0},
        {"shift click", "......", 1, 4, true, false, ".xxxx.", 1},
        {"shift down after a block", "xxx...", 0, 3, true, false, "..xx..", 2},
        {"anchor widened backward", "..xxx.", 4, 0, true, false, "xxx...", 2},
        {"ctrl keeps the marks", ".x..x.", 1, 3, false, true, ".x..x.", 1},
        {"ctrl shift adds a range", "x.....", 2, 4, true, true, "x.xxx.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> m = marks(c.before);
        // This call must come before the pattern is compared, because it rewrites m.
        EXPECT_EQ(MarkFiles(m, c.anchor, c.current, c.shift, c.ctrl), c.newAnchor);
        EXPECT_EQ(pattern(m), c.after);
    }
}

// Runs DirSelect on a thread of its own while the test thread plays the user. The fields carry the
// arguments in and the results out.
class DirSelectTest : public dblisttest::DatabaseListTest {
  protected:
    // The base fixture is set up first, then the tree is built. READ_ME has no extension and
    // READ.ME has one, which separates the masks "*." and "*.mbx" from an empty mask. A file name
    // with a semicolon is included because ';' joins the names in a selection; the listings
    // expected below leave it out.
    void SetUp() override {
        DatabaseListTest::SetUp();
        makeDir("top/data/mail/deep");
        makeDir("top/data/news");
        makeDir("top/other");
        writeFile("top/data/mail/READ_ME", 3);
        writeFile("top/data/mail/READ.ME", 3);
        writeFile("top/data/mail/a.mbx", 3);
        writeFile("top/data/mail/b.mbx", 3);
        writeFile("top/data/mail/c.mbx", 3);
        writeFile("top/data/mail/d.mbx", 3);
        writeFile("top/data/mail/semi;colon.mbx", 3);
    }
    // Windows still open after a failed test are closed before the base fixture goes.
    void TearDown() override {
        uitest::closeAll();
        DatabaseListTest::TearDown();
    }
    // Starts the dialog and returns once its window is up and idle. The start path and masks are
    // copied into fields because the dialog still works on them after this function has returned.
    rt::WindowId open(std::uint8_t mode, const std::string& start, const std::string& masks,
                      std::uint8_t option = 0) {
        path_ = start;
        masks_ = masks;
        thread_ =
            rt::start([this, mode, option] { result_ = DirSelect(mode, path_, masks_, option, "Test"); });
        const rt::WindowId win = hl::waitForWindow(thread_);
        // EXPECT is used, since a gtest ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(hl::waitIdle(thread_));
        return win;
    }
    // A snapshot of the first cell of each row, in list order. It has to be taken again after an
    // event that changes the list.
    std::vector<std::string> column(rt::WindowId win, int feq) {
        std::vector<std::string> out;
        for (const rt::RowView& r : rt::listRows(win, feq)) out.push_back(r.cells.at(0).text);
        return out;
    }
    // Has to come before result_, path_ and masks_ are read, as the dialog's thread writes them up
    // to its end.
    void finish() {
        EXPECT_TRUE(hl::waitFor([&] { return !rt::threadRunning(thread_); }));
    }
    rt::Str<254> path_;
    rt::Str<254> masks_;
    // Written by the dialog's thread and read by the test's. The initial -1 means that DirSelect
    // has not returned; 0 is a cancel and 1 a selection.
    std::atomic<int> result_{-1};
    int thread_ = 0;
};

TEST_F(DirSelectTest, OpensAlongADeepPath) {
    const rt::WindowId win = open(1, os("top/data/mail"), "*.mbx");
    EXPECT_EQ(rt::getProp(win, 0, rt::prop::Text).text(), " Directory Selection Dialog - Test");
    const std::vector<rt::RowView> rows = rt::listRows(win, kDsTree);
    // Selected counts rows from 1 and the vector from 0, hence the current - 1 below; 0 would mean
    // that no row is selected.
    const long current = rt::getProp(win, kDsTree, rt::prop::Selected).num();
    ASSERT_GT(current, 0);
    EXPECT_EQ(rows.at(static_cast<std::size_t>(current - 1)).cells.at(0).text, "mail");
    EXPECT_EQ(rows.at(static_cast<std::size_t>(current - 1)).cells.at(0).icon, 6);
    // The root first, shown in brackets; data is open (its children listed, its folder open) and
    // mail's subdirectory is not read yet.
    EXPECT_EQ(rows.at(0).cells.at(0).text.front(), '(');
    EXPECT_EQ(rows.at(0).cells.at(0).text.back(), ')');
    // Searches from a given position, so that two calls can be chained to find a name below
    // another one.
    const auto named = [&](auto from, const char* name) {
        return std::find_if(from, rows.end(),
                            [&](const rt::RowView& r) { return r.cells.at(0).text == name; });
    };
    // The scratch directory has a "data" of its own: top's comes after top.
    const auto data = named(named(rows.begin(), "top"), "data");
    ASSERT_NE(data, rows.end());
    EXPECT_EQ(data->cells.at(0).icon, 6);
    std::vector<std::string> names = column(win, kDsTree);
    EXPECT_NE(std::find(names.begin(), names.end(), "news"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "deep"), names.end());
    EXPECT_EQ(column(win, kDsFiles), (std::vector<std::string>{"a.mbx", "b.mbx", "c.mbx", "d.mbx"}));
    // "*." matches names without an extension, so READ_ME stays and READ.ME goes.
    ASSERT_TRUE(hl::type(win, kDsMasks, "*."));
    EXPECT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(column(win, kDsFiles), std::vector<std::string>{"READ_ME"});
    ASSERT_TRUE(hl::type(win, kDsMasks, ""));
    EXPECT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(column(win, kDsFiles),
              (std::vector<std::string>{"READ.ME", "READ_ME", "a.mbx", "b.mbx", "c.mbx", "d.mbx"}));
    // Empty masks cannot be chosen.
    ASSERT_TRUE(hl::press(win, kDsSelect));
    EXPECT_TRUE(hl::waitIdle(thread_));
    // The size is asserted before the box is read, because indexing an empty list would be
    // undefined.
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "No file extension(s) specified");
    // A value is put in so that the blank check at the end proves that Cancel clears the list.
    ImpFileNames = "chosen before";
    ASSERT_TRUE(hl::press(win, kDsCancel));
    finish();
    EXPECT_EQ(result_.load(), 0);
    EXPECT_TRUE(path_.blank());
    EXPECT_TRUE(masks_.blank());
    EXPECT_TRUE(ImpFileNames.blank());
}

TEST_F(DirSelectTest, AMissingPathOpensAtHome) {
    const rt::WindowId win = open(1, os("nowhere"), "*.*");
    const char* home = std::getenv("HOME");
    // The fallback is the HOME directory, or the root when that variable is not set.
    EXPECT_EQ(rt::getProp(win, kDsPath, rt::prop::Value).text(), home ? home : "/");
    ASSERT_TRUE(hl::press(win, kDsCancel));
    finish();
}

TEST_F(DirSelectTest, FileModeReturnsTheMarkedFiles) {
    ImpFileNames = "stale";
    const rt::WindowId win = open(2, os("top/data/mail"), "*.mbx");
    // The old selection is dropped when the dialog opens, before the user has marked a file.
    EXPECT_TRUE(ImpFileNames.blank());
    // With no row marked, Select shows a box and the dialog stays open for the steps that follow.
    ASSERT_TRUE(hl::press(win, kDsSelect));
    EXPECT_TRUE(hl::waitIdle(thread_));
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "No file(s) selected");
    const auto marked = [&] { return rt::getProp(win, kDsSelection, rt::prop::Value).text(); };
    const struct {
        const char* name;
        int row;
        int keycode;  // 0: a click; a key when row is 0
        const char* selection;
    } steps[] = {
        {"click", 1, 0, "a.mbx"},
        {"shift click", 3, rt::key::kMouseLeft | rt::key::kShift, "a.mbx;b.mbx;c.mbx"},
        {"click again", 2, 0, "b.mbx"},
        {"ctrl click keeps the marks", 4, rt::key::kMouseLeft | rt::key::kCtrl, "b.mbx"},
        {"shift up from there", 0, rt::key::shift(rt::key::kUp), "c.mbx;d.mbx"},
    };
    // The steps build on each other, so their order matters. After the click on row 2, the Ctrl
    // click on row 4 keeps b.mbx as the only mark but makes row 4 current; Shift+Up from there
    // marks rows 3 and 4, which gives "c.mbx;d.mbx".
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        if (st.row) {
            ASSERT_TRUE(hl::chooseRow(win, kDsFiles, st.row, st.keycode));
        } else {
            ASSERT_TRUE(hl::pressKey(win, kDsFiles, st.keycode));
        }
        EXPECT_TRUE(hl::waitIdle(thread_));
        EXPECT_EQ(marked(), st.selection);
    }
    // Back to the two first.
    ASSERT_TRUE(hl::chooseRow(win, kDsFiles, 1));
    EXPECT_TRUE(hl::waitIdle(thread_));
    ASSERT_TRUE(hl::pressKey(win, kDsFiles, rt::key::shift(rt::key::kDown)));
    EXPECT_TRUE(hl::waitIdle(thread_));
    EXPECT_EQ(marked(), "a.mbx;b.mbx");
    ASSERT_TRUE(hl::press(win, kDsSelect));
    finish();
    EXPECT_EQ(result_.load(), 1);
    // The names come back without their directory, joined with ';'. The directory is returned
    // apart from them, in path_.
    EXPECT_EQ(ImpFileNames.str(), "a.mbx;b.mbx");
    EXPECT_EQ(path_.str(), os("top/data/mail"));
}

// Option 2 turns mode 1 into a choice of a directory alone, with the mask and selection groups
// hidden.
TEST_F(DirSelectTest, DirectoryOnlyHidesMasksAndSelection) {
    const rt::WindowId win = open(1, os("top"), "", 2);
    EXPECT_TRUE(rt::getProp(win, kDsMaskGroup, rt::prop::Hide).on());
    EXPECT_TRUE(rt::getProp(win, kDsSelGroup, rt::prop::Hide).on());
    // The path's own subdirectories are read once the user opens it.
    std::vector<std::string> names = column(win, kDsTree);
    EXPECT_EQ(std::find(names.begin(), names.end(), "other"), names.end());
    const long top = rt::getProp(win, kDsTree, rt::prop::Selected).num();
    ASSERT_TRUE(hl::doubleClickRow(win, kDsTree, static_cast<int>(top)));
    EXPECT_TRUE(hl::waitIdle(thread_));
    names = column(win, kDsTree);
    EXPECT_NE(std::find(names.begin(), names.end(), "other"), names.end());
    EXPECT_EQ(rt::getProp(win, kDsPath, rt::prop::Value).text(), os("top"));
    ASSERT_TRUE(hl::press(win, kDsSelect));
    finish();
    EXPECT_EQ(result_.load(), 1);
    // The masks are empty here too, but with this option Select accepts that without a box.
    EXPECT_TRUE(hl::messageBoxes().empty());
}

}  // namespace
