// The import window, headless: what it shows while it converts, and each way it ends, as the
// Import Wizard and the user see them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_it_window.h"
#include "library/tables/events.h"
#include "library/tables/window_pos.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "tests/library/import/import_run_support.h"

namespace {

using importtest::ImportRunSetup;
using importtest::PluggedReader;
namespace hl = rt::headless;
using namespace qy::import;

class ImportItTest : public ImportRunSetup {
  protected:
    void SetUp() override {
        ImportRunSetup::SetUp();
        writeInput("a.txt", {"Closed Forum;1"});
        chooseFiles("a.txt");
    }
    // Keeps the thread number in thread_, which ended() and the posted events need, and then waits
    // for the window. Callers compare the result with an empty WindowId before they use it. A run
    // that never opens a window has to start the thread itself.
    rt::WindowId startImport() {
        thread_ = rt::start(ImportIt, 50'000);
        return hl::waitForWindow(thread_);
    }
    // Waits for the import thread to stop. Checks on saved positions, counters and tables come
    // after this, when the thread can no longer change them.
    bool ended() {
        return hl::waitFor([this] { return !rt::threadRunning(thread_); });
    }
    // Control number 0 addresses the window itself, so text(w, 0) is its title.
    static std::string text(rt::WindowId w, int feq) { return rt::getProp(w, feq, rt::prop::Text).text(); }
    static bool disabled(rt::WindowId w, int feq) { return rt::getProp(w, feq, rt::prop::Disable).on(); }

    int thread_ = 0;
};

TEST_F(ImportItTest, ConvertingShowsTheFileAndTheCountersOfConversion) {
    // This reader never finishes, so the window stays in the conversion step for as long as the
    // checks need, and only the abort ends the run.
    PluggedReader plug("VirtualAccess", importtest::endlessReader());
    importtest::Wizard wizard;
    const rt::WindowId w = startImport();
    ASSERT_NE(w, rt::WindowId{});
    EXPECT_EQ(text(w, 0), " Import Wizard");
    EXPECT_EQ(text(w, kImpHeading), "VirtualAccess Import Processing");
    // The import runs on its own thread, so the file name may not be there yet when the window
    // opens. Once it is, the rest can be read without waiting.
    ASSERT_TRUE(hl::waitFor(
        [&] { return rt::getProp(w, kImpFile, rt::prop::Value).text() == sys("in") + "\\a.txt"; }));
    EXPECT_EQ(text(w, kImpCaption), "Pre-import message conversion");
    EXPECT_EQ(text(w, kImpFilePrompt), " Converting from: ");
    EXPECT_EQ(rt::getProp(w, kImpTarget, rt::prop::Value).text(), "Temporary File");
    // These two counters belong to the storing step and stay disabled while files are being
    // converted.
    for (int feq : {kImpExistingPrompt, kImpExisting, kImpImportedPrompt, kImpImported})
        EXPECT_TRUE(disabled(w, feq)) << feq;
    for (int feq : {kImpSkipped, kImpConverted}) EXPECT_FALSE(disabled(w, feq)) << feq;
    // The only file holds "Closed Forum;1", 14 characters, and its line end makes it 15 bytes.
    EXPECT_EQ(rt::getProp(w, kImpProgress, rt::prop::RangeHigh).num(), 15) << "the sizes of all files";
    // The import is registered under its name while it runs. The lookup after the end must give 0,
    // or a finished import would still seem to be running.
    EXPECT_EQ(TmGetId("ImportIt", "", "ImportGroup"), thread_);

    ASSERT_TRUE(hl::setState(w, hl::WindowState::Minimized));
    // The event goes to the thread, not to a control, and must restore a minimized window.
    rt::post(EVENT::BringToFront, 0, thread_);
    EXPECT_TRUE(hl::waitFor([&] { return !rt::getProp(w, 0, rt::prop::Iconize).on(); }));

    // Moved just before the abort, so that the position read back below can only be the one saved
    // when the window closed.
    ASSERT_TRUE(hl::move(w, 31, 27));
    ASSERT_TRUE(hl::press(w, kImpAbort));
    ASSERT_TRUE(ended());
    EXPECT_TRUE(hl::messageBoxes().empty()) << "an abort in conversion asks nothing";
    EXPECT_TRUE(wizard.received(EVENT::WorkerDone));
    EXPECT_EQ(TmGetId("ImportIt"), 0);
    WindowPosition at;
    ASSERT_EQ(WindowPos(3, 17, at), 1);
    EXPECT_EQ(at.left, 31);
    EXPECT_EQ(at.top, 27);
    EXPECT_FALSE(exists("TEMP/IDX010.TPS"));
}

TEST_F(ImportItTest, ARunWithoutMessagesEndsWithItsBoxAndClosesTheWizard) {
    // The setup's single line names a closed forum, so this reader finishes with nothing to
    // import.
    importtest::LineReader reader;
    PluggedReader plug("VirtualAccess", reader.entry());
    importtest::Wizard wizard;
    ASSERT_NE(startImport(), rt::WindowId{});
    ASSERT_TRUE(ended());
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text,
              "No messages found in selected file(s)!\r\nImport unsuccessful!");
    // With nothing imported the wizard is told to close. The other endings send it WorkerDone
    // instead, and exactly one of the two may arrive.
    EXPECT_TRUE(wizard.received(rt::event::CloseWindow));
    EXPECT_FALSE(wizard.log.received(EVENT::WorkerDone));
    EXPECT_EQ(databases(), 2);
}

TEST_F(ImportItTest, AScheduledRunClosedEarlyIsCancelled) {
    struct Case {
        const char* name;
        // Gets both the window and the thread, since one case closes through the window and the
        // other through an event to the thread. The result tells whether the request was
        // delivered, not whether the import ended.
        std::function<bool(rt::WindowId, int)> close;
    };
    const Case cases[] = {
        {"close box", [](rt::WindowId w, int) { return hl::closeBox(w); }},
        {"the frame's deferred command",
         [](rt::WindowId, int t) { return rt::post(EVENT::MenuAction, 0, t); }},
    };
    PluggedReader plug("VirtualAccess", importtest::endlessReader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the headless state left by the case before, so that the check for no message
        // boxes covers this run alone.
        hl::reset();
        importtest::Wizard wizard;
        // Set before the start, because the value 2 makes this a scheduled run, as the window
        // title shows. Closing it early must turn the value into 6.
        Mem.DoTask = 2;
        const rt::WindowId w = startImport();
        ASSERT_NE(w, rt::WindowId{});
        EXPECT_EQ(text(w, 0), "Scheduled import");
        // Waits until conversion is under way, so that the close reaches a running import and not
        // one still starting up.
        ASSERT_TRUE(hl::waitFor([&] { return text(w, kImpCaption) == "Pre-import message conversion"; }));
        ASSERT_TRUE(c.close(w, thread_));
        ASSERT_TRUE(ended());
        EXPECT_EQ(Mem.DoTask, 6);
        EXPECT_TRUE(wizard.received(EVENT::WorkerDone));
        EXPECT_TRUE(hl::messageBoxes().empty());
    }
}

TEST_F(ImportItTest, AbortWhileStoringAsksAndOnYesKeepsWhatWasStored) {
    importtest::LineReader reader;
    // At 200 messages a call, the 1200 lines take several calls, which leaves room for two aborts
    // while messages are being stored.
    reader.perCall = 200;
    PluggedReader plug("VirtualAccess", reader.entry());
    std::vector<std::string> lines;
    for (int n = 1; n <= 1200; ++n) lines.push_back("CIS:GARDEN;" + std::to_string(n));
    writeInput("a.txt", lines);
    importtest::Wizard wizard;
    const rt::WindowId w = startImport();
    ASSERT_NE(w, rt::WindowId{});
    ASSERT_TRUE(hl::waitFor([&] { return text(w, kImpCaption) == "Importing messages"; }));

    // The answer is queued before the button is pressed, because the box opens on the import
    // thread and takes the answer waiting there.
    hl::answerMessageBox(rt::button::No);
    ASSERT_TRUE(hl::press(w, kImpAbort));
    ASSERT_TRUE(hl::waitFor([] { return hl::messageBoxes().size() == 1; }));
    // Taken once the box has appeared. The count has to rise above it, which shows that No resumed
    // the import instead of ending it.
    const std::uint32_t atNo = ImportCounters.imported;
    ASSERT_TRUE(hl::waitFor([&] { return ImportCounters.imported > atNo; })) << "No goes on";
    ASSERT_TRUE(rt::threadRunning(thread_));

    hl::answerMessageBox(rt::button::Yes);
    ASSERT_TRUE(hl::press(w, kImpAbort));
    ASSERT_TRUE(ended());
    ASSERT_EQ(hl::messageBoxes().size(), 2u);
    for (const auto& b : hl::messageBoxes()) EXPECT_EQ(b.box.title, "Import process interrupted");
    EXPECT_TRUE(wizard.received(EVENT::WorkerDone));
    EXPECT_FALSE(wizard.log.received(rt::event::CloseWindow));

    // Read after the thread has ended, so the number is final. It must lie above atNo and below
    // 1200, or the second abort would not have fallen in the middle of storing.
    const std::uint32_t kept = ImportCounters.imported;
    ASSERT_GT(kept, atNo);
    ASSERT_LT(kept, 1200u) << "the abort came while storing";
    useDatabase(11, 1, 1);
    // The first argument is 1 to open the tables and 0 to close them, and the record counts are
    // read in between.
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText);
    // Each stored message has one row in both tables, so an abort that fell between the two writes
    // would show as unequal counts.
    EXPECT_EQ(MsgNmbr.records(), static_cast<long>(kept)) << "what was stored when Yes was chosen";
    EXPECT_EQ(MsgText.records(), static_cast<long>(kept));
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText);
    EXPECT_TRUE(InSaveFile(11, 1)) << "SaveFile's key is built";
    EXPECT_EQ(database(11).COUNTFLAG, 1) << "the counts are known to be stale";
}

TEST_F(ImportItTest, ARefusedTypeEndsTheWindowAndTellsTheWizard) {
    importtest::Wizard wizard;
    // Plugs an empty reader in for the type, so the import finds nothing that could read it.
    const importtest::PluggedReader noReader("Gravity", {});
    ImpFileType = "Gravity";
    // Started without startImport(), which would wait for a window, while this run ends with only
    // a message box. The wizard still has to receive WorkerDone, or it would go on waiting for an
    // import that has stopped.
    thread_ = rt::start(ImportIt, 50'000);
    ASSERT_TRUE(ended());
    ASSERT_EQ(hl::messageBoxes().size(), 1u);
    EXPECT_EQ(hl::messageBoxes()[0].box.text, "Gravity files cannot be imported yet.");
    EXPECT_TRUE(wizard.received(EVENT::WorkerDone));
}

}  // namespace
