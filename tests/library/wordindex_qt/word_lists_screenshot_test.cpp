// The Ignore list and its form, the word list's two tabs and each page of the set-up wizard as Qt
// shows them, drawn on the offscreen platform into the build tree (screenshots/stop_list*.png,
// word_list_*.png, search_wz_page*.png).

#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/search_wz_windows.h"
#include "library/wordindex/stop_list_windows.h"
#include "library/wordindex/word_list_windows.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/thread.h"
#include "runtime/qt/gui.h"
#include "runtime/ui/input.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using namespace qy::wordindex;

// A missing icon gives a null image, which the caller can test with isNull(). The fixed size of 16
// by 16 makes two icons comparable as images.
QImage iconImage(std::string_view name) {
    const QIcon icon = rt::qt::detail::iconFor(name);
    return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
}

// SetUp() fills one database with three ignored words, four indexed words and one mark. The window
// titles the tests wait for carry these counts ([3] and [4]), so a word added there has to be
// followed in the titles.
class WordListsScreenshot : public qttest::QtTest {
  protected:
    void SetUp() override {
        {
            // The lock lasts to the end of this block and is released before the base class starts
            // the Qt session.
            rt::RuntimeLockGuard lock;
            dir_ = std::make_unique<QTemporaryDir>();
            const std::string root = dir_->path().toStdString();
            for (const char* d : {"CFG", "TEMP", "data/F1"})
                std::filesystem::create_directories(root + "/" + d);
            Mem = MemGroup{};
            Mem.Net = root;
            Mem.FileDir = root + "/data";
            Mem.TempDir = root + "/TEMP";
            MasIdxPath = root + "/data";
            ASSERT_EQ(Konfig(1), 1);
            ASSERT_EQ(Konfig(6), 1);
            ASSERT_EQ(WSVars(1), 1);
            Mem.Dirnamn = "F1";
            Mem.ForumNumber = 1;
            Mem.Description = "CIS:GARDEN";
            OP_CLOSE(1, TABLE::StopWords, TABLE::WordList, TABLE::Purge);
            for (const char* w : {"AND", "THE", "WITH"}) {
                STO.THEWORD = w;
                StopWords.add();
            }
            std::int32_t id = 0;
            // The first element names std::pair and the others take its type.
            for (const auto& [w, n] :
                 {std::pair{"ROSES", 12}, {"TULIPS", 7}, {"COMPOST", 31}, {"APHIDS", 3}}) {
                WOR = WordListBuffer{};
                WOR.WORDID = ++id;
                WOR.THEWORD = w;
                WOR.WORDCOUNT = n;
                WordList.add();
            }
            PUR = PurgeBuffer{};
            // Ids are given in list order from 1, so 3 is COMPOST, which both tabs show as marked.
            PUR.WORDID = 3;
            Purge.add();
            OP_CLOSE(0, TABLE::StopWords, TABLE::WordList, TABLE::Purge);
        }
        qttest::QtTest::SetUp();
    }
    void TearDown() override {
        qttest::QtTest::TearDown();
        rt::RuntimeLockGuard lock;
        // The list is longer than what SetUp() opened: it also takes in tables such as Forums and
        // WordSets.
        OP_CLOSE(4, TABLE::Forums, TABLE::StopWords, TABLE::WordList, TABLE::Purge, TABLE::MasIdx,
                 TABLE::WordSets, TABLE::Control);
        Mem = MemGroup{};
        MasIdxPath = "";
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

TEST_F(WordListsScreenshot, IgnoreListAndItsForm) {
    qttest::JoinOnExit join;
    const int thread = rt::start(StopList);
    const rt::WindowId list = qttest::waitForWindow(thread, " CIS:GARDEN Ignore List [3]");
    ASSERT_NE(list, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(list, "stop_list.png");
    ASSERT_TRUE(rt::input::press(list, kStopInsert));
    // The form opens on the list's own thread, so the same thread number is searched with another
    // title.
    const rt::WindowId form = qttest::waitForWindow(thread, " Add New Non Index Word");
    ASSERT_NE(form, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(form, "stop_list_form.png");
}

TEST_F(WordListsScreenshot, WordListTabs) {
    qttest::JoinOnExit join;
    // The qualified name is needed because WordList alone is also the name of the table.
    const int thread = rt::start(qy::wordindex::window::WordList);
    const rt::WindowId win = qttest::waitForWindow(thread, " CIS:GARDEN Word List [4]");
    ASSERT_NE(win, rt::WindowId{});
    ASSERT_TRUE(qttest::settle(thread));
    // The window opens on the count tab, so the first picture needs no choice of tab.
    qttest::shootWindow(win, "word_list_by_count.png");
    ASSERT_TRUE(rt::input::chooseTab(win, kWordSheet, kWordByWord));
    ASSERT_TRUE(qttest::settle(thread));
    qttest::shootWindow(win, "word_list_by_word.png");
}

TEST_F(WordListsScreenshot, SetUpWizardPages) {
    qttest::JoinOnExit join;
    const int thread = rt::start(SearchWz);
    const rt::WindowId win = qttest::waitForWindow(thread, "Word Index Setup Wizard");
    ASSERT_NE(win, rt::WindowId{});
    // Next is pressed on pages 1 to 5; page 6 is shot and the wizard is left there without being
    // completed.
    for (int page = 1; page <= 6; ++page) {
        ASSERT_TRUE(qttest::settle(thread));
        if (page == 4) {
            // The rule list marks each rule with a drawn tick (indexed) or cross (not indexed).
            const QImage yes = iconImage("~yes.ico"), no = iconImage("~no.ico");
            ASSERT_FALSE(yes.isNull());
            ASSERT_FALSE(no.isNull());
            EXPECT_FALSE(yes == no);
            const auto rows = rt::listRows(win, kWzRules);
            // There is one row for each character code. Code c is at index c and in list row c +
            // 1: A is 65, so it is rows[65] and row 66, while B and C are rows 67 and 68. Icon 1
            // is the tick, 2 the cross.
            ASSERT_EQ(rows.size(), 256u);
            EXPECT_EQ(rows[0].cells[2].icon, 2) << "code 0 starts no word";
            EXPECT_EQ(rows[65].cells[2].icon, 1) << "A starts one";
            // Rows with both marks in sight: the digits and the first capitals.
            ASSERT_TRUE(rt::input::chooseRow(win, kWzRules, 67));
            ASSERT_TRUE(qttest::settle(thread));
            // Clicks into the cells toggle the rules: B's Start in the chosen row, then C's Inside,
            // which takes its End with it.
            auto* view = qttest::widget<QTreeView>(win, kWzRules);
            ASSERT_NE(view, nullptr);
            const auto click = [&](int row, int column) {
                // Rows and columns count from 1 in the runtime's lists and from 0 in Qt's model,
                // hence the two subtractions.
                const QModelIndex cell = view->model()->index(row - 1, column - 1);
                // An item view takes its mouse events through its viewport, and visualRect() is in
                // the viewport's coordinates.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                ASSERT_TRUE(qttest::settle(thread));
            };
            click(67, kWzStartColumn);
            click(68, kWzStartColumn + 1);
            // The rows read earlier are a copy from before the clicks, so the list is read again.
            const auto now = rt::listRows(win, kWzRules);
            EXPECT_EQ(now[66].cells[2].icon, 2) << "B starts no word";
            // C's Start was not clicked and keeps its tick, although its Inside and End are now
            // crossed.
            EXPECT_EQ(now[67].cells[2].icon, 1);
            EXPECT_EQ(now[67].cells[3].icon, 2) << "C not inside";
            EXPECT_EQ(now[67].cells[4].icon, 2) << "nor at the end";
            // The click on C also moved the selection from row 67 to 68.
            EXPECT_EQ(rt::getProp(win, kWzRules, rt::prop::Selected).num(), 68);
        }
        // On page 4 the picture is taken after the clicks and shows the changed rules.
        qttest::shootWindow(win, QString("search_wz_page%1.png").arg(page));
        if (page < 6) {
            ASSERT_TRUE(rt::input::press(win, kWzNext));
        }
    }
}

}  // namespace
