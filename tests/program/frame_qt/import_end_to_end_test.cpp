// The whole import as a user makes it, under Qt's offscreen platform: the frame with its active
// mail database, the Import Wizard driven page by page, the directory dialog marking the corpus
// mailboxes (then choosing their directory), the import window storing them (the second time
// nothing), and the frame taking its database back after each.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "library/setup/setup_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/frame_controls.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "runtime/ui/thread_registry.h"
#include "tests/program/frame_qt/frame_qt_support.h"
#include "tests/runtime/qt/qt_support.h"
#include "tests/support/corpus.h"
#include "tests/support/tool_window.h"

namespace {

using namespace qy::setup;

constexpr std::uint8_t kDefaultImportPathItem = 14, kDefaultMailItem = 19;

class ImportEndToEnd : public frameqt::FrameQtTest {
  protected:
    // A user whose mailboxes lie in the corpus and whose default mail database is the active one;
    // the frame reads these settings as it starts.
    static void settings(const std::filesystem::path& mbox) {
        rt::RuntimeLockGuard lock;
        std::int32_t value = 1;
        Konfig(2, kDefaultMailItem, value);
        rt::Str<100> path = mbox.string();
        value = 0;
        Konfig(2, kDefaultImportPathItem, value, path);
        ASSERT_EQ(Konfig(4), 1);
    }
    static bool press(rt::WindowId win, int feq, int thread) {
        const bool pressed = rt::input::press(win, feq);
        EXPECT_TRUE(qttest::settle(thread));
        return pressed;
    }
};

TEST_F(ImportEndToEnd, TheWizardImportsTheCorpusMailboxesIntoTheActiveMailDatabase) {
    const std::filesystem::path mbox = testsupport::corpusDir("mbox");
    if (mbox.empty()) GTEST_SKIP() << "no corpus";
    settings(std::filesystem::canonical(mbox));
    qttest::JoinOnExit join;
    const rt::WindowId frame = startFrame();
    ASSERT_NE(frame, rt::WindowId{});

    // The frame's own browse gives way to a stand-in in the registry; a Browse Messages that is not
    // refused brings it to the front.
    ASSERT_TRUE(qttest::waitFor([] { return TmGetId("BrowseMail") != 0; }));
    TmDestroyGroup("NotToolsGroup");
    ASSERT_TRUE(qttest::waitFor([] { return TmGetId("BrowseMail") == 0; }));
    ASSERT_TRUE(qttest::settle(1));
    std::atomic<int> fronted = 0;
    const int browse = testsupport::startToolWindow({
        .name = "BrowseMail",
        .group = "",
        .onEvent =
            [&fronted] {
                if (rt::EVENT() == EVENT::BringToFront) ++fronted;
            },
    });
    ASSERT_TRUE(qttest::settle(browse));
    ASSERT_TRUE(press(frame, frame::kBrowseMessages, 1));
    ASSERT_TRUE(qttest::waitFor([&] { return fronted == 1; }));

    // Files marked one by one, then their directory again: the second import finds them all stored.
    struct Round {
        const char* name;
        int method;
    };
    for (const Round& round : {Round{"marked files", kFileRadio}, Round{"their directory", kDirRadio}}) {
        SCOPED_TRACE(round.name);
        const int before = fronted;
        ASSERT_TRUE(press(frame, frame::kImportButton, 1));
        ASSERT_TRUE(qttest::waitFor([] { return TmGetId("ImportMeny") != 0; }));
        const int wizard = static_cast<int>(TmGetId("ImportMeny"));
        const rt::WindowId win = qttest::waitForWindow(wizard, "Import Wizard");
        ASSERT_NE(win, rt::WindowId{});
        ASSERT_TRUE(qttest::settle(wizard));
        // The frame's menus wait for the wizard; a window closing meanwhile has the frame check its
        // database again, which enables them but starts no browse.
        press(frame, frame::kBrowseMessages, 1);
        ASSERT_TRUE(rt::post(EVENT::ToolClosed, 0, 1));
        ASSERT_TRUE(qttest::settle(1));
        EXPECT_TRUE(press(frame, frame::kBrowseMessages, 1));
        EXPECT_EQ(fronted, before) << "Browse Messages is refused while the wizard runs";

        ASSERT_TRUE(press(win, kNext1, wizard));
        const auto types = rt::listRows(win, kTypeList);
        const auto unix = std::find_if(types.begin(), types.end(), [](const rt::RowView& r) {
            return r.cells.at(0).text == "Unix Mail";
        });
        ASSERT_NE(unix, types.end());
        ASSERT_TRUE(rt::input::chooseRow(win, kTypeList, static_cast<int>(unix - types.begin()) + 1));
        ASSERT_TRUE(qttest::settle(wizard));
        ASSERT_TRUE(press(win, kNext2, wizard));
        EXPECT_EQ(rt::getProp(win, kMailName, rt::prop::Value).text(), "Office mail");
        ASSERT_TRUE(press(win, kNext3, wizard));
        ASSERT_TRUE(press(win, round.method, wizard));
        ASSERT_TRUE(press(win, kNext4, wizard));
        ASSERT_TRUE(press(win, kSelect, wizard));

        // The dialog lists the corpus mailboxes; a click and a Shift+click mark all three.
        ASSERT_TRUE(qttest::waitFor([&] { return rt::topWindow(wizard) != win; }));
        const rt::WindowId dialog = rt::topWindow(wizard);
        ASSERT_TRUE(qttest::settle(wizard));
        std::vector<std::string> listed;
        for (const rt::RowView& r : rt::listRows(dialog, kDsFiles)) listed.push_back(r.cells.at(0).text);
        ASSERT_EQ(listed.size(), 3u);
        if (round.method == kFileRadio) {
            ASSERT_TRUE(rt::input::chooseRow(dialog, kDsFiles, 1, rt::key::kMouseLeft));
            ASSERT_TRUE(qttest::settle(wizard));
            ASSERT_TRUE(rt::input::chooseRow(dialog, kDsFiles, 3, rt::key::kMouseLeft | rt::key::kShift));
            ASSERT_TRUE(qttest::settle(wizard));
        }
        ASSERT_TRUE(press(dialog, kDsSelect, wizard));
        ASSERT_TRUE(press(win, kNext5, wizard));
        ASSERT_TRUE(press(win, kStart, wizard));
        press(frame, frame::kBrowseMessages, 1);
        EXPECT_EQ(fronted, before) << "Browse Messages is refused while the import runs";

        // The import ends, the wizard closes with it, and the frame's re-check of its database
        // brings the browse back.
        const bool ended =
            qttest::waitFor([] { return TmGetId("ImportMeny") == 0; }, std::chrono::seconds(30));
        if (QMessageBox* box = ended ? nullptr : qttest::waitForMessageBox())
            FAIL() << box->text().toStdString();
        ASSERT_TRUE(ended);
        ASSERT_TRUE(qttest::waitFor([&] { return fronted == before + 1; }));
        ASSERT_TRUE(qttest::settle(1));
        EXPECT_EQ(rt::getProp(frame, 0, rt::prop::Text).text(), "Quillery [Office mail]");
    }

    rt::RuntimeLockGuard lock;
    EXPECT_EQ(Mem.ForumNumber, 1u);
    ASSERT_TRUE(OP_CLOSE(1, TABLE::Mail));
    std::vector<std::string> subjects;
    Mail.set(MailBuffer::SubjectKey);
    for (Mail.next(); rt::errorCode() == 0; Mail.next()) subjects.push_back(MAI.SUBJECT.str());
    OP_CLOSE(0, TABLE::Mail);
    ASSERT_TRUE(OP_CLOSE(1, TABLE::Forums));
    FOR = ForumsBuffer{};
    FOR.ID = 1;
    Forums.get(ForumsBuffer::ForumKey);
    EXPECT_EQ(FOR.MSGCOUNT, 3u) << "the second import stored nothing again";
    OP_CLOSE(0, TABLE::Forums);
    EXPECT_EQ(subjects, (std::vector<std::string>{"Only one Subject header allowed, don't store this",
                                                  "unquoted From in body; extra info on From line",
                                                  "unquoted From in body; invalid extra info on From"}));
}

}  // namespace
